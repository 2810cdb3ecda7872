#pragma once
// The node of one 2D view in the file's view list, bound to the scan it shows. This is
// what the cursors read of it: the view's type code, the two cursors it follows, the
// scan (by name, and the scan itself while its list element lives), its settings (the
// count setting) and its encoder position, whose snapped values the following cursor
// points take.
//
//     auto* view = new ViewNode(worker->itemsC, QStringLiteral("view1"));
//     view->setScan(entry);                      // the name follows
//     view->viewType.setValue(2);

#include "model/state/encoderpositionnode.h"
#include "param/param.h"
#include "param/valueleaf.h"

#include <QPointer>

namespace hmi::model {

class ScanEntry;
class ScanNode;

// An element of a file's view list.
class ViewItemNode : public hmi::param::Param
{
public:
    using hmi::param::Param::Param;

    // 1 for a view node; 0 for any other item.
    virtual int nodeKind() const { return 0; }
};

// The settings of a view that the cursors read.
class ViewSettingsNode : public hmi::param::Param
{
public:
    ViewSettingsNode(hmi::param::Param* parent, const QString& name);

    hmi::param::IntLeaf countSetting;
};

class ViewNode : public ViewItemNode
{
public:
    ViewNode(hmi::param::Param* parent, const QString& name);
    ~ViewNode() override;

    int nodeKind() const override { return 1; }
    // The scan's list element; the name follows it.
    void setScan(ScanEntry* entry);
    // The scan the view shows; null once its element is gone or when it has none.
    ScanNode* scan() const;
    EncoderPositionNode* encoderPosition() { return &position; }

    hmi::param::IntLeaf viewType;
    // The names of the cursor the view follows and of its secondary cursor.
    hmi::param::TextLeaf followedCursor;
    hmi::param::TextLeaf secondaryCursor;
    hmi::param::TextLeaf scanName;
    ViewSettingsNode settings;
    EncoderPositionNode position;

private:
    QPointer<ScanEntry> m_scan;
};

} // namespace hmi::model

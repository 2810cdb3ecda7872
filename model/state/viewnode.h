#pragma once
// The node of one 2D view in the file's view list, bound to the scan it shows: the
// view's type code, the two cursors it follows, the scan (by name, and the scan itself
// while its list element lives), a few values of the view, its display settings and
// its encoder position, whose snapped values the following cursor points take. The
// view list's elements are created by class name (ViewItemNode's registry).
//
//     auto* view = new ViewNode(worker->itemsC, QStringLiteral("view1"));
//     view->setScan(entry);                      // the name follows
//     view->viewType.setValue(2);
//     view->followCursor(gate);                  // false when refused

#include "model/config/modelnode.h"
#include "model/state/encoderpositionnode.h"
#include "model/state/viewsettingsnode.h"
#include "param/derivedleaf.h"
#include "param/derivednodes.h"
#include "param/listparam.h"
#include "param/param.h"
#include "param/paramref.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <QPointer>

namespace hmi::model {

class CursorNode;
class ScanEntry;
class ScanNode;

// The number of members of a view-list item, which tells the views the items' kinds apart.
class ItemIndexLeaf : public hmi::param::DerivedLeaf<qint32>
{
public:
    using hmi::param::DerivedLeaf<qint32>::DerivedLeaf;

protected:
    bool recompute() const override;
};

// An element of a file's view list. It is write-protected: a transaction other than the
// one that created it changes it, or anything below it, only after
// unprotectForTransaction() on the item.
class ViewItemNode : public ModelNode<ViewItemNode>
{
public:
    static constexpr char storedClassName[] = "model::ViewItemNode";
    static constexpr int storedVersion = 1;

    ViewItemNode(hmi::param::Param* parent, const QString& name);

    // 1 for a view node; 0 for any other item.
    virtual int nodeKind() const { return 0; }
    // Marks itemIndex for a new count once a subclass has built its members.
    void refreshItemIndex();

    ItemIndexLeaf itemIndex;
    hmi::param::TextLeaf itemTitle;
    hmi::param::OwnerDerivedParam ownerLink;
    // The name of the scan the item shows.
    hmi::param::TextLeaf scanName;
};

// The tree lock for a change that the code showing a view-list item makes to the item:
// it lifts the item's protection for the transaction it runs in (its own, or the
// caller's when the lock is already held).
//
//     ViewItemWriteLock locker(view);
//     view->settings.scaleMode.setValue(1);
class ViewItemWriteLock
{
public:
    explicit ViewItemWriteLock(ViewItemNode* item);
    ViewItemWriteLock(const ViewItemWriteLock&) = delete;
    ViewItemWriteLock& operator=(const ViewItemWriteLock&) = delete;

private:
    hmi::param::ParamSysLocker m_locker;
};

// A file's view list: its elements are created by class name through the registry of
// ViewItemNode, which holds ViewNode and ViewContainerItemNode once the state model's
// types are registered.
class ViewNode;

class ViewItemList : public hmi::param::ListParam
{
public:
    ViewItemList(hmi::param::Param* parent, const QString& name)
        : hmi::param::ListParam(parent, name, 0)
    {
    }

    QString elementTypeName() const override { return ViewItemNode::staticClassName(); }
    hmi::param::TypeRegistry* elementRegistry() const override { return ownRegistry<ViewItemNode>(); }
    // The list applies in every configuration mode and state (all flags up to 0x40); it
    // holds no value and offers no editor.
    Flags flags() const override { return Flags(listFlags); }
    static constexpr int listFlags = 0x7F;
    // Written only into state copies and diagnostics: stored files and plain copies
    // leave the views out.
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }

    // From any thread; the children are walked under one hold of the tree lock, so a
    // view removed meanwhile is never touched. ParamNotFoundException (naming this
    // list and the id) when no view has the id.
    ViewNode* viewNodeById(int id) const;
    // Every view of that name, in child order; empty when none.
    QList<ViewNode*> viewNodesByName(const QString& name) const;
};

// A view's reference to a cursor of its file (the file worker's cursor list).
class ViewCursorRef : public hmi::param::ParamRef
{
public:
    // The parent is the view node in its file's view list; code 3 when the view is in
    // no list of a worker.
    ViewCursorRef(hmi::param::Param* parent, const QString& name);

    // The designated cursor node; null for any failure of the lookup.
    hmi::param::Param* targetOrNull() const;
    // Null without a lookup when the reference is unset.
    hmi::param::Param* targetIfSet() const;
    // Whether the name is the default one (empty): the view follows no cursor.
    bool isUnset() const;
    // Whether the owning view's type follows a cursor (4 to 7, 19, 25, 36, 40); code 3
    // without a parent.
    bool isActiveForView() const;
    QString defaultValue() const override { return QString(); }
    // Whether the views that candidate's view follows, and so on, lead back to this
    // reference's view. Walked step by step, each view once; a list item that is no view
    // follows nothing and ends its branch.
    bool leadsBackToView(const hmi::param::Param* candidate) const;
    // The choices an editor offers leave out the cursors whose link would lead back.
    hmi::param::NamedValueList values(bool onlyAccepted) const override;

protected:
    // A gate cursor (kind 5) on the view's own scan; code 3 without a parent, code 1 when
    // the candidate has no view or scan.
    bool isGateOnViewScan(hmi::param::Param* candidate) const;
};

class FollowedCursorRef : public ViewCursorRef
{
public:
    using ViewCursorRef::ViewCursorRef;
    bool acceptsTarget(hmi::param::Param* candidate) const override;
};

class SecondaryCursorRef : public ViewCursorRef
{
public:
    // The name that marks the reference as not in use.
    static constexpr char placeholderName[] = "unused";

    using ViewCursorRef::ViewCursorRef;
    // Only the views that follow a cursor check the candidate; the others take any.
    bool acceptsTarget(hmi::param::Param* candidate) const override;
    bool isPlaceholder() const;
};

class ViewNode : public ModelNode<ViewNode, ViewItemNode>
{
public:
    static constexpr char storedClassName[] = "model::ViewNode";
    static constexpr int storedVersion = 1;
    // The type code of a merged view.
    static constexpr int mergedViewType = 40;

    ViewNode(hmi::param::Param* parent, const QString& name);
    ~ViewNode() override;

    int nodeKind() const override { return 1; }
    // The scan's list element; the name follows it.
    void setScan(ScanEntry* entry);
    // The scan the view shows; null once its element is gone or when it has none.
    ScanNode* scan() const;
    // The scan's flag (its data follow sound paths); false without a scan.
    bool scanFlag() const;
    EncoderPositionNode* encoderPosition() { return &position; }
    bool isMergedKind() const;
    // Whether node is this view or a view whose chain of followed cursors' views comes
    // back to this view. Each view is walked once, so a cycle elsewhere ends the walk.
    bool isLinkedFrom(const hmi::param::Param* node) const;
    // Follows the cursor, unless the reference refuses it or its view's chain of
    // followed views leads back here; false then.
    bool followCursor(CursorNode* cursor);

    // The view object that shows the node; null once it is deleted.
    QPointer<QObject> view;
    // Whether the frame around the view shows a range bar over the scan axis; read under
    // the tree lock when the frame is restored. The scan image views ask for one.
    bool rangeBarRequested = false;

    hmi::param::IntLeaf viewType;
    FollowedCursorRef followedCursor;
    SecondaryCursorRef secondaryCursor;
    hmi::param::DoubleLeaf value1;
    hmi::param::DoubleLeaf value2;
    hmi::param::DoubleLeaf value3;
    hmi::param::DoubleLeaf value4;
    hmi::param::DoubleLeaf value5;
    ViewSettingsNode settings;
    EncoderPositionNode position;
    // Unique in the process, drawn from the counter the cursors' ids share; a stored
    // view reads its own back.
    hmi::param::IntLeaf viewId;
    // While set, the view's cursors are being edited: deleting the selected gate-like
    // cursor is refused.
    hmi::param::BoolValueLeaf editFlag;
    // While set, cursors read samples at their plain positions, without the view's data offset.
    hmi::param::BoolValueLeaf dataOffsetFlag;

private:
    QPointer<ScanEntry> m_scan;
};

} // namespace hmi::model

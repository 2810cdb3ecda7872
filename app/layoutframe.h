#pragma once
// The program's frame around an item in a sheet: the library frame with a title bar
// across the top (maximise, close, the active frame in blue), the bridges that bind the
// main window's shared actions to the shown view while the frame is the active one, and
// analysis bars below the item. The 2D and 3D view frames derive from it and bind their
// own actions in enableAction and disableAction.
//
//     frame->bridge(leaf, actionInWindow("view_viewproperties", frame));   // while active
//
// GUI thread only.

#include "layout/analysisdescriptor.h"
#include "layout/layoutitem.h"

#include <QList>

class QAction;

namespace hmi::param {
class Param;
}

namespace hmi::ui {
class BridgeParamAndAction;
}

namespace hmi::app {

class AnalysisBar;
class LayoutFrameMenuBar;

class LayoutFrame : public hmi::layout::LayoutFrameBase
{
    Q_OBJECT
public:
    explicit LayoutFrame(QWidget* parent);
    ~LayoutFrame() override;

    LayoutFrameMenuBar* titleBar() const { return m_titleBar; }
    void setTitle(const QString& title);
    void setMaximized(bool maximized) override;
    void enableCloseButton();

    // writeScope: the protected node whose protection the action's writes lift (a view's
    // list item); none by default.
    void bridge(hmi::param::Param* leaf, QAction* action, hmi::param::Param* writeScope = nullptr);
    void clearBridges();
    int bridgeCount() const { return m_bridges.size(); }
    // Each bar goes directly below the item, above the bars added before.
    void addCursorAnalysisBar(const hmi::layout::AnalysisDescriptor& descriptor, bool showPlay);
    void addParamAnalysisBar(const QString& parameterPath, bool showPlay);
    void clearAnalysisBars();
    const QList<AnalysisBar*>& analysisBars() const { return m_analysisBars; }

    void setActive(bool active) override;
    // The item's state, then the title and, as tooltip, the file's name.
    void restore(const hmi::layout::LayoutItemRecord& record, const hmi::layout::StLayoutContext& context) override;

protected:
    // Binds the view's actions when the frame becomes the active one; nothing here.
    virtual void enableAction() {}
    // Unbinds them when it stops being active.
    virtual void disableAction() { clearBridges(); }

private:
    void insertAnalysisBar(AnalysisBar* bar);

    LayoutFrameMenuBar* m_titleBar = nullptr;
    QList<hmi::ui::BridgeParamAndAction*> m_bridges;
    QList<AnalysisBar*> m_analysisBars;
};

} // namespace hmi::app

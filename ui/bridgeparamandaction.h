#pragma once
// Keeps one action and one leaf of the parameter tree in step, both ways: a checkable
// action for a boolean leaf, an ActionChoiceList for an enumerated leaf, an
// ActionSpinBox for an integer leaf. The action is enabled exactly while the leaf is
// active. Leaf changes arrive through a queued connection, after their transaction has
// committed; the action's trigger writes the leaf under the tree lock.
//
//     auto* bridge = new BridgeParamAndAction(lockedLeaf, registry.action("cursorprop_lock"));
//
// Destroying the bridge leaves the action disabled and neutral (unchecked, without
// choices, or range 0 to 1 and value 0); the leaf is not touched. GUI thread only.

#include <QObject>
#include <QPointer>

class QAction;

namespace hmi::param {
class Param;
}

namespace hmi::ui {

class BridgeParamAndAction : public QObject
{
    Q_OBJECT
public:
    BridgeParamAndAction(hmi::param::Param* leaf, QAction* action);
    ~BridgeParamAndAction() override;

    // The write-protected node the leaf lies in whose protection each write from the
    // action lifts for its own transaction: the view-list item a view's frame shows,
    // which only the code showing it may change. None by default.
    void setWriteScope(hmi::param::Param* node);

private slots:
    // Leaf to action.
    void slotParamSysChanged();
    // Action to leaf.
    void slotActionTriggered();

private:
    QPointer<hmi::param::Param> m_leaf;
    QPointer<QAction> m_action;
    QPointer<hmi::param::Param> m_writeScope;
};

} // namespace hmi::ui

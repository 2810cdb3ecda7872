#pragma once
// An action that shows a list of choices as its sub-menu: the entry of the current
// choice carries a dot, picking an entry remembers its value and triggers the action.
// A bridge (BridgeParamAndAction) fills it from an enumerated leaf and writes the pick
// back.

#include <QAction>
#include <QVariant>

class QMenu;

namespace hmi::ui {

class ActionChoiceList : public QAction
{
    Q_OBJECT
public:
    // The icon of the current choice's entry.
    static constexpr char currentChoiceIcon[] = ":/icons/menus/dot.png";

    ActionChoiceList(const QString& text, QObject* parent);
    ActionChoiceList(const QIcon& icon, const QString& text, QObject* parent);
    ~ActionChoiceList() override;

    // Rebuilds the sub-menu: one entry per name, carrying the value of the same place;
    // values holds at least as many entries as names.
    void setChoices(int currentIndex, QStringList names, QList<QVariant> values);
    // Drops the sub-menu (deleted on a later pass of the event loop) and the picked value.
    void clearChoices();
    // The value of the entry picked last; invalid until a pick.
    QVariant selectedValue() const { return m_selectedValue; }

public slots:
    void menuItemTriggered(QAction* item);

private:
    QMenu* m_menu = nullptr;
    QVariant m_selectedValue;
};

} // namespace hmi::ui

/*
 * Builds a sub-menu from parallel lists of names and values and turns a pick into a trigger of the
 * action itself. setChoices replaces the menu as a whole; a pick passes through menuItemTriggered,
 * which stores the value before the slots connected to triggered run.
 */
#include "ui/actionchoicelist.h"

#include <QIcon>
#include <QMenu>

namespace hmi::ui {

ActionChoiceList::ActionChoiceList(const QString& text, QObject* parent)
    : QAction(text, parent)
{
    setStatusTip(text);
}

ActionChoiceList::ActionChoiceList(const QIcon& icon, const QString& text, QObject* parent)
    : QAction(icon, text, parent)
{
    setStatusTip(text);
}

ActionChoiceList::~ActionChoiceList()
{
    delete m_menu;
}

void ActionChoiceList::setChoices(int currentIndex, QStringList names, QList<QVariant> values)
{
    clearChoices();
    // The menu has no parent and setMenu does not take ownership, so the destructor and
    // clearChoices have to delete it.
    m_menu = new QMenu;
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new QAction(names.at(i), m_menu);
        item->setData(i < values.size() ? values.at(i) : QVariant());
        if (i == currentIndex)
            item->setIcon(QIcon(QLatin1String(currentChoiceIcon)));
        m_menu->addAction(item);
    }
    connect(m_menu, &QMenu::triggered, this, &ActionChoiceList::menuItemTriggered);
    setMenu(m_menu);
}

void ActionChoiceList::clearChoices()
{
    if (m_menu) {
        // The menu may be the sender of the pick that led here.
        m_menu->deleteLater();
        m_menu = nullptr;
    }
    setMenu(nullptr);
    m_selectedValue = QVariant();
}

void ActionChoiceList::menuItemTriggered(QAction* item)
{
    if (!item)
        return;
    m_selectedValue = item->data();
    trigger();
}

} // namespace hmi::ui

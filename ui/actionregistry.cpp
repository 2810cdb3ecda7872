/*
 * Keeps a window's actions in a hash from name to guarded pointer and lets widgets reach them
 * through their parent chain. Actions come in through addAction, which creates them, or
 * registerAction, which adopts them; both store the flags that setEnabledByFlags later reads. The
 * free functions climb to the nearest main window, ask it for its registry, and do nothing or
 * answer null when a step finds nothing.
 */
#include "ui/actionregistry.h"

#include "base/exception.h"
#include "base/logger.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>

namespace hmi::ui {

ActionRegistry::ActionRegistry() = default;

ActionRegistry::~ActionRegistry()
{
    while (!m_actions.isEmpty()) {
        const auto first = m_actions.begin();
        QPointer<QAction> action = first.value();
        // The entry leaves the table before the delete, so a throwing destructor cannot bring the
        // loop back to the same action. The guarded pointer is null if the action was already
        // destroyed elsewhere, for instance by its parent, and deleting null does nothing.
        m_actions.erase(first);
        try {
            delete action.data();
        } catch (const std::exception& error) {
            // A destructor further down that throws must not keep the other actions alive.
            logWarning(QStringLiteral("Deleting an action failed: %1").arg(QString::fromLocal8Bit(error.what())));
        } catch (...) {
            logWarning(QStringLiteral("Deleting an action failed."));
        }
    }
}

bool ActionRegistry::addAction(const QString& name, const QString& iconPath, QString text,
                               const QKeySequence& shortcut, const QString& statusTip, const int& flags,
                               bool enabled, bool checked, bool checkable)
{
    if (m_actions.contains(name))
        return false;
    auto* action = new QAction(QIcon(iconPath), text, this);
    // The action already has its own copy of the text, so removing the marks here changes only the
    // status tip: "&New File" gives "New File".
    action->setStatusTip(statusTip.isEmpty() ? text.remove(QLatin1Char('&')) : statusTip);
    action->setShortcut(shortcut);
    action->setCheckable(checkable);
    action->setChecked(checked);
    // A menu draws a checkable entry's icon in place of its check box, where a checked
    // entry differs only by a faint frame: the menus show the check box, the toolbars
    // keep the icon.
    if (checkable)
        action->setIconVisibleInMenu(false);
    action->setProperty(flagsProperty, flags);
    action->setEnabled(enabled);
    m_actions.insert(name, action);
    return true;
}

void ActionRegistry::registerAction(const QString& name, QAction* action, const int& flags)
{
    if (!action)
        return;
    // One action under one name only: the destructor would delete it twice.
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        if (it.value() == action && it.key() != name)
            it = m_actions.erase(it);
        else
            ++it;
    }
    action->setProperty(flagsProperty, flags);
    m_actions.insert(name, action);
}

QAction* ActionRegistry::action(const QString& name) const
{
    if (m_actions.isEmpty())
        return nullptr;
    return m_actions.value(name).data();
}

void ActionRegistry::setActionEnabled(const QString& name, bool enabled)
{
    setActionEnabledOf(action(name), enabled);
}

void ActionRegistry::setEnabledByFlags(int mask, bool enabled)
{
    for (const QPointer<QAction>& action : qAsConst(m_actions)) {
        if (!action)
            continue;
        bool numeric = false;
        int flags = action->property(flagsProperty).toInt(&numeric);
        if (!numeric)
            flags = 0;
        // With mask 5, flags 7 match because 7 & 5 is 5, while flags 4 do not because 4 & 5 is 4.
        // Mask 0 needs its own case, since (flags & 0) == 0 would select every action.
        const bool selected = mask == 0 ? flags == 0 : (flags & mask) == mask;
        if (selected)
            action->setEnabled(enabled);
    }
}

ActionRegistryOwner::~ActionRegistryOwner() = default;

ActionRegistry* actionRegistryOf(QWidget* widget)
{
    for (QWidget* current = widget; current; current = current->parentWidget()) {
        if (qobject_cast<QMainWindow*>(current)) {
            // The search ends at the first main window even if it owns no registry, so an outer
            // window is not asked.
            auto* owner = dynamic_cast<ActionRegistryOwner*>(current);
            return owner ? owner->actionRegistry() : nullptr;
        }
    }
    return nullptr;
}

QAction* actionInWindow(const QString& name, QWidget* widget)
{
    ActionRegistry* registry = actionRegistryOf(widget);
    return registry ? registry->action(name) : nullptr;
}

void setActionEnabledInWindow(const QString& name, QWidget* widget, bool enabled)
{
    setActionEnabledOf(actionInWindow(name, widget), enabled);
}

void setActionEnabledOf(QAction* action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

} // namespace hmi::ui

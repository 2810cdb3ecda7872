#pragma once
// The table through which the commands of a window are created and found by name. Each
// main window owns one and fills it when it builds its commands ("file_newFile",
// "layout_splitHor", ...); sheets, frames and trees inside the window find the shared
// actions through the free functions below instead of holding pointers. Every action
// carries an int of flags ("actionflags") so that whole groups can be switched at once.
//
//     registry.addAction("file_newFile", ":/icons/new.png", tr("&New File"), QKeySequence::New,
//                        QString(), 1, true, false, false);
//     registry.setEnabledByFlags(1, false);  // every action whose flags hold bit 1
//
// GUI thread only.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QKeySequence;
class QWidget;

namespace hmi::ui {

class ActionRegistry : public QObject
{
    Q_OBJECT
public:
    // The dynamic property that holds an action's flags.
    static constexpr char flagsProperty[] = "actionflags";

    ActionRegistry();
    // Deletes every stored action, also those it did not create.
    ~ActionRegistry() override;

    // False, creating nothing, when the name is taken. An empty status tip becomes the
    // text without its "&" marks.
    bool addAction(const QString& name, const QString& iconPath, QString text, const QKeySequence& shortcut,
                   const QString& statusTip, const int& flags, bool enabled, bool checked, bool checkable);
    // Takes ownership of an action made elsewhere. An action stored under the name before
    // is dropped from the table, neither deleted nor changed.
    void registerAction(const QString& name, QAction* action, const int& flags);
    // Null for an unknown name.
    QAction* action(const QString& name) const;
    int count() const { return int(m_actions.size()); }
    void setActionEnabled(const QString& name, bool enabled);
    // Enables or disables every action whose flags hold all bits of mask; a zero mask
    // selects the actions whose flags are 0.
    void setEnabledByFlags(int mask, bool enabled);

private:
    QHash<QString, QPointer<QAction>> m_actions;
};

// What a main window answers so that widgets inside it find its registry.
class ActionRegistryOwner
{
public:
    virtual ~ActionRegistryOwner();
    virtual ActionRegistry* actionRegistry() = 0;
};

// The registry of the first main window among the widget and its parents; null when
// there is none or that window has no registry.
ActionRegistry* actionRegistryOf(QWidget* widget);
// Null without a main window, with an empty registry or for an unknown name.
QAction* actionInWindow(const QString& name, QWidget* widget);
void setActionEnabledInWindow(const QString& name, QWidget* widget, bool enabled);
void setActionEnabledOf(QAction* action, bool enabled);

} // namespace hmi::ui

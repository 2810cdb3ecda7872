#pragma once
// The commands of a main window as data: one row per command (its registry name, text,
// icon, shortcut, kind, state after construction, enable group and the window slot it is
// connected to), the popup menus that hang on some commands, and the menu bar and the two
// toolbars as lists of names. The window builds itself from these tables alone.
//
// Texts are translated in the context "hmi::app::VorlanMainWindow".

#include <QKeySequence>
#include <QVector>

namespace hmi::app {

enum class CommandKind {
    Action,     // a plain QAction made by the registry
    MenuAction, // a plain QAction whose popup menu lists other commands
    Choice,     // an ActionChoiceList (values of a list parameter)
    SpinBox     // an ActionSpinBox (a numeric parameter)
};

// The state after construction, as bits.
enum CommandState : unsigned { Disabled = 0, Enabled = 1, Checkable = 2, Checked = 4 };

// Enable groups ("actionflags"): what must be current for the command to apply.
enum CommandGroup : int { NoGroup = 0, FileGroup = 1, ViewGroup = 2, CursorGroup = 4 };

// Who connects the command's triggered() signal.
enum class CommandConnection {
    Elsewhere, // the sheets, frames, tab widget or annotation table look it up by name
    Window,    // the window's slot, queued
    Host       // the window container's quit
};

struct CommandRow
{
    const char* name;
    const char* text;
    const char* statusTip; // null: the text without its "&" marks
    const char* icon;      // a resource path; null: no icon
    QKeySequence::StandardKey standardKey;
    const char* shortcut;        // a key text when there is no standard key; null: none
    const char* shortcutComment; // set when the key text is translated
    CommandKind kind;
    unsigned state;
    int group;
    const char* slot; // the window's slot, SLOT() spelling without the code prefix
    CommandConnection connection;
};

// Every command, in creation order.
const QVector<CommandRow>& commandRows();
// The row of that name; null when there is none.
const CommandRow* commandRow(const QString& name);

// A popup menu set on a command.
struct CommandPopup
{
    const char* command;
    QVector<const char*> entries;
};
const QVector<CommandPopup>& commandPopups();

// The commands in the cursor action group, in order.
const QVector<const char*>& cursorGroupCommands();

// Menu bar and toolbar entries: a command name, or one of these markers.
namespace entry {
inline constexpr char separator[] = "|";
// "submenu:<title>" opens a submenu up to submenuEnd.
inline constexpr char submenu[] = "submenu:";
inline constexpr char submenuEnd[] = "end";
// "dock:<object name>" is that dock's toggle action; "toolbar:<object name>" a toolbar's.
inline constexpr char dock[] = "dock:";
inline constexpr char toolbar[] = "toolbar:";
// "popup:<command>" on a toolbar: a button that opens the command's menu at once.
inline constexpr char popup[] = "popup:";
} // namespace entry

struct BarLayout
{
    const char* title;      // translated
    const char* objectName; // toolbars only
    QVector<const char*> entries;
};
const QVector<BarLayout>& menuBarLayout();
const QVector<BarLayout>& toolBarLayout();

// The number of recent-file and recent-session entries.
inline constexpr int recentEntryCount = 10;

} // namespace hmi::app

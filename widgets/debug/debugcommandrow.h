#pragma once

// One button or menu entry of the parameter debug window. The window builds its control
// row and its menus from tables of these rows and connects each one to a slot of the object
// that serves the command, looked up by name, so a row whose slot does not exist is found
// by a test instead of being silently dead.

namespace hmi::widgets {

enum class DebugPlace {
    Button, ///< `index` is the button's number in the control row (1 = B1 ... 12 = B12)
    Menu    ///< `index` is the menu's number (1 = M1 ... 8 = M8); a row with no slot is a separator
};

struct DebugCommandRow {
    const char* text;      ///< the button's or entry's text (translated at use)
    const char* slot;      ///< normalised slot signature without arguments, e.g. "addWorker()"
    DebugPlace place;
    int index;
    const char* shortcut;  ///< key sequence as text, or nullptr
};

} // namespace hmi::widgets

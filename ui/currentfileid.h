#pragma once
// Which file a widget works on: the current file of the main window it sits in. The main
// window answers the property below; widgets ask through currentFileIdOf, so that no
// library below the executable needs the window's class.

#include <QString>

class QWidget;

namespace hmi::ui {

// The property a main window keeps equal to the id of the file it shows (empty: none).
inline constexpr char currentFileIdProperty[] = "currentFileId";

// The property of the nearest ancestor of widget (widget itself not included) that has
// it; an empty text when no ancestor has it.
QString currentFileIdOf(const QWidget* widget);

} // namespace hmi::ui

#pragma once
// The texts of the failures the tree reports name its nodes by path
// ("/files/config_File1/config/part/thickness: ..."): right for the log, meaningless in a
// box. userErrorText() puts the title the user sees for each such node in its place:
//
//     showError(title, tr("Error saving file %1:\n%2").arg(name, hmi::ui::userErrorText(e.message())));
//
// Only paths that lead into the live tree are changed, so call it while the nodes still
// exist (before a failed load's node is discarded). Takes the tree lock.

#include <QString>

namespace hmi::ui {

// text with every node path replaced by the quoted display text of the node it names; a
// path whose last names no longer lead anywhere takes the title of the deepest node that
// still exists, a file node its file's name (nothing, with the ": " after it, while it has
// none). A file path or a path into no section stays as it is.
QString userErrorText(const QString& text);

} // namespace hmi::ui

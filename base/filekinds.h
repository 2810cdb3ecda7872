#pragma once
// Kinds of files with their name extensions, an icon for a file by its extension,
// and the next free number of a numbered file name ("scan_0007.vlcfg").

#include <QIcon>
#include <QString>
#include <QStringList>

namespace hmi {

// The kind names in kind order; a kind's index is its position.
const QStringList& fileKindNames();
// Lower case, without dot; a name that is not a kind gives the extensions of kind 0,
// which are all of them.
QStringList fileKindExtensions(const QString& kindName);
// By the path's suffix, in any letter case; a default icon for any other suffix.
QIcon fileTypeIcon(const QString& path);
// One more than the number of the last "<name>_NNNN.<extension>" of the directory, by
// name order; 1 when there is none.
int nextFileNumber(const QString& directory, const QString& name, const QString& extension);

} // namespace hmi

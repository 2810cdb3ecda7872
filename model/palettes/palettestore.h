#pragma once
// Every colour palette the program knows, by name, for the whole run: filled at start-up
// from the built-in palettes and the user's palette folder, then changed by the palette
// editor through the map's own operations. GUI thread only.
//
//     loadPaletteDirectory(":/palettes", true);
//     loadPaletteDirectory(userFolder, false);
//     const Palette palette = paletteStore().value(name);   // a copy for a worker

#include "model/palettes/palette.h"

#include <QMap>
#include <QString>

namespace hmi::model {

// Ordered by the plain comparison of the names; each entry's name equals its key.
using PaletteStore = QMap<QString, Palette>;

PaletteStore& paletteStore();

// The name filter of palette files: the files the editor writes.
inline constexpr char paletteFileFilter[] = "*.xml";

// Reads every palette file of the folder, in file-name order without regard to case,
// into the store. Built-in palettes replace an entry of the same name; a user palette
// whose name is taken is skipped with a warning. A file that cannot be read is logged
// and skipped. Also makes the default-palette preferences offer the store's names.
void loadPaletteDirectory(const QString& directory, bool builtIn);

} // namespace hmi::model

#pragma once
// The naming rules of the palette editor: which file a palette name is saved to, and
// which free name a palette gets when its own is taken ("Rainbow (Copy)", "Rainbow
// (Copy 2)", ...). The palette folder is where the editor keeps the user's palettes.
//
//     const QString path = freeFilePath(paletteFolder(), paletteFileBase(name), ".xml");
//     const QString name = uniquePaletteName(asked, paletteStore());

#include "model/palettes/palettestore.h"

#include <QString>

namespace hmi::palettes {

// The user files folder followed by "/db/palettes".
QString paletteFolder();

// The name without the characters a file name should not hold (white space and
// ~!@#$%&*[]{}/;:<>,|?=\"` and a few Latin-1 signs) and without leading dots, which
// would hide the file from the start-up loading; a name with nothing left gives a fixed
// base so that the file is still found.
QString paletteFileBase(const QString& name);
inline constexpr char fallbackPaletteFileBase[] = "palette";

// The name without a trailing " (Copy)" or " (Copy n)"; only the untranslated word is
// recognised.
QString withoutCopySuffix(const QString& name);
// The first free name of the series base (Copy), base (Copy 2), base (Copy 3), ...,
// starting at copy n.
QString copyName(const QString& base, int n, const hmi::model::PaletteStore& store);
// The name itself when it is free, else the first free copy name of its base.
QString uniquePaletteName(const QString& name, const hmi::model::PaletteStore& store);

// folder/base + ending when no file is there, else folder/base2 + ending, base3, ...
QString freeFilePath(const QString& folder, const QString& base, const QString& ending);

} // namespace hmi::palettes

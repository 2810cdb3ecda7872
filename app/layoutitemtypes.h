#pragma once
// Fills the item and frame registries with the kinds the program makes, in the order of
// the kind table (layout/layoutkinds.h). Start-up calls it once, after creating both
// registries; a second call raises the duplicate-name exception on its first row. It also
// gives the sheet's reports the 3D item's picture renderer.

namespace hmi::app {

void registerLayoutItemTypes();

} // namespace hmi::app

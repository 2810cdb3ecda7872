#pragma once
// The view base's change collectors, shared by its sources: each is a private flag that
// turns true when one of its sources changes, and its reader sets it back.

namespace hmi::views2d {

enum Collector {
    CursorDataCollector,
    PartGeometryCollector,
    ConfigurationCollector,
    DisplayCollector,
    ScanAxesCollector,
    OutlineCollector,
    PaletteCollector,
    ViewFlagCollector,
    CollectorCount
};

inline constexpr const char* collectorNames[CollectorCount] = {
    "cursorData", "partGeometry", "configuration", "display", "scanAxes", "outline", "palette", "viewFlag"};

} // namespace hmi::views2d

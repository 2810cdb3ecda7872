#pragma once
// The view base's change collectors, shared by its sources: each is a private flag that
// turns true when one of its sources changes, and its reader sets it back.

namespace hmi::model {
class LawRangeOutline;
class ScanNode;
} // namespace hmi::model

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

namespace hmi::views2d {

// The scan's outline of an outline mode: the law-range group's (A for 1, B for 2, C for
// 3) of a scan that has law ranges; null for any other mode or scan. Caller holds the
// tree lock.
hmi::model::LawRangeOutline* scanOutline(hmi::model::ScanNode* scan, int mode);

} // namespace hmi::views2d

#pragma once
// The file's measurement pool: the list node in which cursors publish their readings as
// values that tables and exports read ("measurementsPool", a child of the file node).

namespace hmi::param {
class ListParam;
}

namespace hmi::model {
class FileNode;
}

namespace hmi::views2d {

inline constexpr char measurementPoolName[] = "measurementsPool";

// The pool; null when the file has none yet. Caller holds the tree lock.
hmi::param::ListParam* findMeasurementPool(hmi::model::FileNode* file);
// The pool, added to the file when it is missing. Caller holds the tree lock.
hmi::param::ListParam* measurementPool(hmi::model::FileNode* file);

} // namespace hmi::views2d

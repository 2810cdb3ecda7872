#pragma once
// How a node below a cursor finds its cursor and the scan that the cursor's view shows,
// whether two nodes are on the same scan, and how a point's values leave their link
// chains:
//
//     CursorNode* cursor = findAncestorOfType(leaf);   // Exception code 1 outside a cursor
//     ScanNode* scan = cursorScanOf(leaf);

namespace hmi::param {
class Param;
}

namespace hmi::model {

class CursorMeasurements;
class CursorNode;
class ScanNode;

// The node itself or its nearest ancestor that is a cursor node; Exception code 1 when
// there is none.
CursorNode* findAncestorOfType(hmi::param::Param* node);
// The same for a point, which keeps its cursor once found.
CursorNode* findAncestorOfType(CursorMeasurements* point);
// The scan of the node's cursor (CursorNode::scan).
ScanNode* cursorScanOf(hmi::param::Param* node);
ScanNode* cursorScanOf(CursorMeasurements* point);
// Whether the scans of both nodes' cursors have equal names.
bool sameScan(hmi::param::Param* a, hmi::param::Param* b);
// Takes every linkable value of a point out of its chain (not yIndex and not the frame sets).
void unlinkAllMembers(CursorMeasurements* point);

} // namespace hmi::model

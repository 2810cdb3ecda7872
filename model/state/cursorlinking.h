#pragma once
// Links a gate cursor (kind 5) with a box cursor (kind 6) of one file, as the views' link
// command does: the box's point 0 follows the gate's point 0 and its point 3 the gate's
// point 1 along the path distance, and the two points 0 share their level (the
// unit-scaled value). Each box value joins the gate value's chain and takes its value.
// A file can hold a gate or a box of any point count: a gate without two points or a box
// without four is logged and nothing is linked.
//
//     if (linkGateWithBox(a, b) == CursorPairLink::Linked) ...   // a and b in either order

namespace hmi::model {

class CursorNode;

enum class CursorPairLink {
    NotGateAndBox, // nothing done: the pair is not one gate and one box
    Refused,       // a point count the link needs is not there (logged)
    Linked
};

// Under the tree lock.
CursorPairLink linkGateWithBox(CursorNode* a, CursorNode* b);

} // namespace hmi::model

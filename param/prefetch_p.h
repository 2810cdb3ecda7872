#pragma once
// Passes over the pending changes read a few lines of every node, and tens of thousands
// of nodes do not stay in the cache from one pass to the next: each pass asks for the
// memory of the nodes ahead of it, so that it waits for many at once instead of one
// after the other.

namespace hmi::param {

// How many places ahead of its turn a pass asks for a node's memory: far enough for the
// memory to arrive in time, near enough for it to be still there when its turn comes.
inline constexpr int prefetchDistance = 8;

} // namespace hmi::param

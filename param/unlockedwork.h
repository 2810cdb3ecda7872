#pragma once
// Work that must not run while the calling thread holds the tree lock, asked for under it.

#include <functional>

namespace hmi::param {

// Runs action once the calling thread no longer holds the tree lock: at once when it
// does not hold it, else right after its outermost release (or park). For work that
// waits on another thread, such as the join of a thread whose owner a commit deletes.
// An action's exception is logged, not passed on.
void runUnlocked(std::function<void()> action);

} // namespace hmi::param

#pragma once
// The memory of the node objects made one after another (the children a constructor
// makes, say), so that a change about to reach them all can ask for it at once rather
// than meet each node's memory in its turn. Node objects made together lie together
// (see nodearena_p.h); a span that did not come out whole from one chunk stays empty,
// and so does every span where nodes come from the general heap (under the sanitizers).

namespace hmi::param {

// Asks for the memory from one address up to another, a line at a time: only a hint.
void prefetchRange(const void* from, const void* to);

class NodeSpan
{
public:
    // Before the first node of the span is made, and after the last.
    void begin();
    void end();
    // Asks for the part of the span from one object up to another, so that a change that
    // reads only some of the nodes does not bring in the others. Nothing when either end
    // lies outside the span (a node made in a freed block elsewhere). Only a hint; it
    // changes nothing.
    void prefetch(const void* from, const void* to) const;
    bool covers(const void* object) const { return object >= m_begin && object < m_end; }

private:
    const char* m_begin = nullptr;
    const char* m_end = nullptr;
};

} // namespace hmi::param

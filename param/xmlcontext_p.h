#pragma once
// Writing the elements of single nodes one after another, for the undo journal: a commit
// writes hundreds of small elements and compares each with the one it holds.

#include "param/xmlcontext.h"

#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hmi::param {

#if defined(__SSE2__)
// Whether any of the UTF-16 units or-ed together into seen is 0x80 or more: such a unit
// sets a bit outside the low seven of its lane. Names are read eight units at a time.
inline bool xmlcontextBeyondAscii(__m128i seen)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(seen, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128()))
        != 0xFFFF;
}
#endif

// Writes node elements one at a time, each as XmlContext::elementBytes(node, level, shape)
// gives it, into one buffer that every element reuses: making a context, a buffer and a
// document type line for each element cost as much as the elements' own texts. A writer
// may be kept for many passes; a pass that writes many elements holds an ActivityMemo
// around them, as elementBytes does around each.
class XmlElementWriter
{
public:
    explicit XmlElementWriter(int level);
    ~XmlElementWriter();
    XmlElementWriter(const XmlElementWriter&) = delete;
    XmlElementWriter& operator=(const XmlElementWriter&) = delete;

    // Writes node's element in place of the one before and says what it holds.
    XmlContext::ElementShape write(const Param* node);
    // The text written, valid until the next write: elementBytes' text, except that the
    // document type line is left out where the element is written from the nodes.
    const char* data() const;
    int size() const;
    // The context the elements are written in.
    const XmlContext& context() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace hmi::param

#pragma once
// A scan of one XML start tag in raw text, before or without a parser: the document
// limits check and the undo journal both count a tag's attributes this way, on bytes
// or on characters.

#include <QChar>

namespace hmi::param::xmlstarttag {

inline ushort codeOf(char unit)
{
    return uchar(unit);
}

inline ushort codeOf(QChar unit)
{
    return unit.unicode();
}

// Counts the attributes of the start tag whose '<' is at start: the '=' signs outside
// quoted values, up to the tag's '>'. No start tag holds a '<', not even in a quoted
// value, so the scan also stops at one and never runs past the tag. Counting stops
// once it passes stopAbove. *stop is where the scan stopped: the '>', a '<' or size.
template <typename Unit>
int countAttributes(const Unit* text, int size, int start, int stopAbove, int* stop)
{
    int attributes = 0;
    ushort quote = 0;
    int i = start + 1;
    for (; i < size && codeOf(text[i]) != '<'; ++i) {
        const ushort c = codeOf(text[i]);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '=') {
            if (++attributes > stopAbove)
                break;
        } else if (c == '>') {
            break;
        }
    }
    *stop = i;
    return attributes;
}

} // namespace hmi::param::xmlstarttag

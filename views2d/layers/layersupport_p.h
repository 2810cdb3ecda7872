#pragma once
// What the render layers share: the painter-context bracket, the two ways a layer hands
// on, the reads and writes of the current line's colours, and the once-per-pass checks
// that the maps and colours cover what a layer will touch.

#include "views2d/datagrid.h"
#include "views2d/viewimage.h"

#include <QString>

namespace hmi::views2d::layers {

// Holds the painter context's lock for direct image work; released on every exit.
class ContextBracket
{
public:
    explicit ContextBracket(PainterContext& context)
        : m_context(context)
    {
        m_context.lock();
    }
    ~ContextBracket() { m_context.unlock(); }
    ContextBracket(const ContextBracket&) = delete;
    ContextBracket& operator=(const ContextBracket&) = delete;

private:
    PainterContext& m_context;
};

inline void passThrough(const void* input, int count, const void** output, int* outputCount)
{
    *output = input;
    *outputCount = count;
}

inline void endPass(const void** output, int* outputCount)
{
    *output = nullptr;
    *outputCount = 0;
}

// Logs that a layer skips its pass because what it reads or writes does not fit; false.
bool refusePass(const char* layer, const QString& why);

// The colour table holds its 8193 entries.
bool colourTableReady(const ViewImage& image, const char* layer);
// The first n entries of a map exist.
bool mapCovers(const QVector<int>& map, qint64 n, const char* layer, const char* name);
// The largest of the first n entries of a map (n entries must exist); -1 for n <= 0.
int mapMaximum(const QVector<int>& map, int n);

// Entry i of lineColours; the background colour while the list is empty.
inline QRgb lineColourAt(const ViewImage& image, qint64 i)
{
    return image.lineColours.isEmpty() ? image.background : image.lineColours.at(int(i));
}
// Whether entries [first, first + count) can be read: an empty list reads as background
// everywhere, else they must exist.
bool lineColoursReadable(const ViewImage& image, qint64 first, qint64 count, const char* layer);
// Makes an empty list lineColourCount entries of the background colour; then whether
// entries [first, first + count) exist to be written.
bool lineColoursWritable(ViewImage& image, qint64 first, qint64 count, const char* layer);

// The grid cell of the current position along axis 0 or 1.
int currentCell(const DataGrid& grid, int axis);

// The colour of a code under the amplitude threshold rule.


} // namespace hmi::views2d::layers

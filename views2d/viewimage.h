#pragma once
// What a 2D view caches for drawing its picture: the pixel size and window, the visible
// line, sample and amplitude-code ranges, the orientation, the lookup tables from pixels
// to data and back, the painter context, the palette and colour table, the current line's
// colours, the scales, overlays and grid entries. The view fills it from the tree; the
// drawing routines read only this record, the DataGrid and the layout.
//
//     ViewImage image;
//     image.painter = std::make_unique<PainterContext>(widget, 640, 480);
//     image.layout = std::make_unique<LineGridLayout>();
//
// Orientations 0 and 1 lay the lines out along x, 2 and 3 along y; 1 and 3 run them the
// other way.

#include "views2d/imagelayout.h"
#include "views2d/paintercontext.h"

#include <QColor>
#include <QGradientStops>
#include <QList>
#include <QPolygonF>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

namespace hmi::views2d {

struct DataGrid;
struct ViewImage;
// Draws the grid entries; belongs to the cursors.
class GridLineFlags;

// One stage of a view's render plan: takes the previous stage's output, hands on its own.
using RenderLayer = bool (*)(const DataGrid& grid, ViewImage& image, const void* input, int inputCount,
                             const void** output, int* outputCount, void* extra);
// Takes an incoming line (n samples) into the view's line buffer; hands out the buffer
// part to draw (null and 0 when the line lies outside the grid).
using LineCallback = void (*)(const DataGrid& grid, ViewImage& image, const qint16* line, int n,
                              const qint16** output, int* outputCount);

// Watches the codes a picture is drawn from for one amplitude among them all: the pass
// that colours the pixels adds each code it colours; marker codes (a magnitude of 32753 or
// more) are no amplitude and count as none.
class OneCodeWatch
{
public:
    void add(qint16 code)
    {
        if (code > 32752 || code < -32752)
            return;
        if (!m_seen) {
            m_seen = true;
            m_code = code;
        } else if (code != m_code) {
            m_mixed = true;
        }
    }
    // The one code, when every amplitude added was it; none when they differed or none came.
    std::optional<qint16> code() const { return m_seen && !m_mixed ? std::optional<qint16>(m_code) : std::nullopt; }

private:
    qint16 m_code = 0;
    bool m_seen = false;
    bool m_mixed = false;
};

struct ViewImage
{
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
    int firstLine = 0;
    int lastLine = 0;
    int firstSample = 0;
    int lastSample = 0;
    // The amplitude code range.
    int firstCode = 0;
    int lastCode = 0;
    int orientation = 0;
    std::unique_ptr<ImageLayout> layout;
    QVector<int> coordMap;
    QVector<int> indexMap;
    QVector<int> extraMap;
    // The first line index of each pixel segment.
    QVector<int> segmentStarts;
    std::unique_ptr<PainterContext> painter;
    QString paletteName;
    QGradientStops paletteStops;
    // 8193 entries: 8190 is the no-data colour, 8192 the below-threshold colour.
    QVector<QRgb> colourTable;
    // The one amplitude code every sample of the last picture had (the picture is one
    // colour then); none when they differed, or before a picture.
    std::optional<qint16> uniformCode;
    QRgb background = 0;
    int lineColourCount = 0;
    // One colour per sample of the current line.
    QVector<QRgb> lineColours;
    int reservedValue = 0;
    double paletteLow = 0.0;
    double paletteHigh = 0.0;
    GridLineFlags* positionLines = nullptr;
    bool antiAliasing = false;
    bool freshlyReset = true;
    LineCallback lineCallback = nullptr;
    RenderLayer referenceLayer = nullptr;
    bool layerSwitchA = false;
    bool outlineFlag = false;
    bool layerSwitchB = false;
    QVector<qint16> envelopeMaximum;
    QVector<qint16> envelopeMinimum;
    QVector<qint16> referenceAScan;
    QVector<int> peakPositions;
    bool displayModeC = false;
    int axisStyleMode = 0;
    double valueWindowStart = 0.0;
    double valueWindowExtent = 0.0;
    int reservedCount1 = 0;
    int reservedCount2 = 0;
    // Samples per line as the view keeps it.
    int viewLineLength = 1;
    // Value units per pixel.
    double horizontalScale = 0.0;
    double extraScale = 0.0;
    double verticalScale = 0.0;
    int displayModeA = 0;
    int displayModeB = 0;
    bool overlayPainting = false;
    QList<QPolygonF> overlayPolygons;
    QList<QColor> overlayColours;
    qint16 amplitudeThreshold = 0;
    QList<int> horizontalGridEntries;
    QList<int> verticalGridEntries;
    QRgb gateColours[4] = {0, 0, 0, 0};
    float extentScale = 0.0f;
    bool highlightMode = false;
    bool highlightExtra = false;

    // The image layers': which pixel segments still wait for their lines, the window
    // that turns a depth or position into a fraction, the newest line replacing the
    // previous one, and the pixel lines one band of lineBandLayer spans.
    QVector<char> pendingFlags;
    double depthOffset = 0.0;
    double depthSpan = 1.0;
    bool scrollFlag = false;
    float linesPerBand = 1.0f;
    // The curve layers': the main trace's layer (the envelope's drawing calls it), the
    // two envelope switches (either accumulates) and the trace pens (the display
    // preferences', copied by the view kind; colours 0xRRGGBB).
    RenderLayer curveLayer = nullptr;
    bool envelopeSwitches[2] = {false, false};
    int aScanWidth = 1;
    QRgb aScanColour = 0x00FF00;
    QRgb aScanContrastColour = 0x000000;
    int envelopeWidth = 2;
    QRgb envelopeColour = 0xFF00FF;
};

// The image's layout as the variant T, or null when it carries another one or none.
template <typename T>
T* layoutOf(const ViewImage& image)
{
    return dynamic_cast<T*>(image.layout.get());
}

// The pixel size of the painter context's front image; 0 x 0 without a context.
inline int frontWidth(const ViewImage& image)
{
    return image.painter ? image.painter->size().width() : 0;
}
inline int frontHeight(const ViewImage& image)
{
    return image.painter ? image.painter->size().height() : 0;
}

} // namespace hmi::views2d

#include "views2d/scalebar.h"

#include "base/unitlabels.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace hmi::views2d {

namespace {

using hmi::model::StyleHandle;
using hmi::model::ValueRecordPtr;

// The step values of the two tables. They share everything but the five steps between
// 0.005 and 0.5, where the second one (inches and areas) steps in binary fractions.
constexpr double stepValuesA[27] = {0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01,  0.02,  0.05,
                                    0.1,    0.2,    0.5,    1.0,   2.0,   5.0,   10.0,  20.0,  50.0,
                                    100.0,  200.0,  500.0,  1e3,   2e3,   5e3,   1e4,   2e4,   5e4};
constexpr double stepValuesB[27] = {0.0001, 0.0002, 0.0005, 0.001,   0.002, 0.005, 0.015625, 0.03125, 0.0625,
                                    0.125,  0.25,   0.5,    1.0,     2.0,   5.0,   10.0,     20.0,    50.0,
                                    100.0,  200.0,  500.0,  1e3,     2e3,   5e3,   1e4,      2e4,     5e4};

// The offset, in fractions of the extent, at which the step selection probes the slope.
constexpr double slopeProbeOffset = stepValuesA[6];
// The divisor of the step estimate for a record whose slope varies.
constexpr double varyingSlopeDivisor = stepValuesA[14];

// Tick lengths as fractions of the ruler's thickness.
constexpr double longTickFraction = 0.75;
constexpr double middleTickFraction = 0.5;
constexpr double shortTickFraction = 0.25;
// Intermediate ticks divide a step into this many parts, the middle one longer.
constexpr int intermediatesPerStep = 4;
// Intermediate ticks are drawn only this many pixels apart or more, on average.
constexpr int intermediateSpacing = 3;
// The gap between a tick and its label.
constexpr int labelOffset = 2;
// A label as wide as the widest the ruler shows with four significant digits.
const char sampleLabel[] = "-0000.00";
// Pixels beyond this are outside any screen.
constexpr double pixelLimit = 1 << 28;

QVector<StepInterval> intervalsOf(const double (&values)[27])
{
    QVector<StepInterval> table;
    table.reserve(26);
    for (int i = 0; i + 1 < 27; ++i)
        table.append({values[i], values[i + 1]});
    return table;
}

const QVector<StepInterval> stepTableA = intervalsOf(stepValuesA);
const QVector<StepInterval> stepTableB = intervalsOf(stepValuesB);

QFont rulerFont()
{
    return QFont(QStringLiteral("Sans Serif"), 8, QFont::Normal);
}

int roundToPixel(double pixel)
{
    if (!std::isfinite(pixel))
        return 0;
    return int(std::round(std::clamp(pixel, -pixelLimit, pixelLimit)));
}

bool isValidMarkerIndex(int index)
{
    return index >= 0 && index < ScaleBar::markerCount;
}

} // namespace

ScaleBar::ScaleBar(QWidget* parent)
    : ScaleBar(parent, 1, StyleHandle(hmi::model::StyleKind::XAxis))
{
    m_unit = 0;
}

ScaleBar::ScaleBar(QWidget* parent, int side, const StyleHandle& style)
    : QFrame(parent)
    , m_style(style)
    , m_unit(style.unit())
    , m_side(side)
{
    setFont(rulerFont());
    m_markers.reserve(markerCount);
    m_markers.resize(markerCount);
    applyMinimumThickness();
    setMouseTracking(true);
}

ScaleBar::~ScaleBar() = default;

// --- geometry -------------------------------------------------------------------------

int ScaleBar::extentAlongFor(const QSize& size) const
{
    int length = 0;
    if (m_side == 0 || m_side == 1)
        length = size.width();
    else if (m_side == 2 || m_side == 3)
        length = size.height();
    else
        return 0;
    return length > 0 ? length - 1 : length;
}

int ScaleBar::widgetExtentAcrossAxis() const
{
    int length = 0;
    if (m_side == 0 || m_side == 1)
        length = height();
    else if (m_side == 2 || m_side == 3)
        length = width();
    else
        return 0;
    return length > 0 ? length - 1 : length;
}

double ScaleBar::fractionToPixel(double fraction) const
{
    const double extent = widgetExtentAlongAxis();
    return m_reversed ? extent * (1.0 - fraction) : extent * fraction;
}

int ScaleBar::fractionToPixelRounded(double fraction) const
{
    return roundToPixel(fractionToPixel(fraction));
}

void ScaleBar::applyMinimumThickness()
{
    const int h = QFontMetrics(font()).height();
    if (m_side == 0 || m_side == 1)
        setMinimumSize(0, 2 * h - 5);
    else if (m_side == 2 || m_side == 3)
        setMinimumSize(2 * h - 5, 0);
}

QSize ScaleBar::sizeHint() const
{
    const int thickness = 2 * QFontMetrics(font()).height() - 5;
    return isVertical() ? QSize(thickness, 100) : QSize(100, thickness);
}

void ScaleBar::keepMarkerFractions(int oldExtent, bool oldReversed, int newExtent, bool newReversed) const
{
    if (oldExtent <= 0 || newExtent <= 0 || (oldExtent == newExtent && oldReversed == newReversed))
        return;
    auto moved = [=](double pixel) {
        const double fraction = pixel / oldExtent;
        const double kept = oldReversed ? 1.0 - fraction : fraction;
        return newReversed ? newExtent * (1.0 - kept) : newExtent * kept;
    };
    for (RulerMarker& marker : m_markers) {
        marker.startPixel = moved(marker.startPixel);
        marker.endPixel = moved(marker.endPixel);
    }
}

void ScaleBar::syncMarkerExtent() const
{
    // An empty extent keeps the one the pixels belong to, so that they come back with it.
    const int extent = widgetExtentAlongAxis();
    if (extent == m_markerExtent || extent <= 0)
        return;
    keepMarkerFractions(m_markerExtent, m_reversed, extent, m_reversed);
    m_markerExtent = extent;
}

RulerMarker& ScaleBar::markerRecord(int index)
{
    syncMarkerExtent();
    return m_markers[index];
}

void ScaleBar::resizeEvent(QResizeEvent* event)
{
    syncMarkerExtent();
    invalidateTicks();
    QFrame::resizeEvent(event);
}

// --- settings -------------------------------------------------------------------------

bool ScaleBar::setStyle(const StyleHandle& style)
{
    if (style.kind() == m_style.kind())
        return false;
    m_style = style;
    invalidateTicks();
    update();
    return true;
}

bool ScaleBar::setUnit(int unit)
{
    if (unit == m_unit)
        return false;
    m_unit = unit;
    invalidateTicks();
    update();
    return true;
}

bool ScaleBar::setValueRecord(const ValueRecordPtr& record)
{
    const bool same = record == m_valueRecord || (record && m_valueRecord && *record == *m_valueRecord);
    if (same)
        return false;
    m_valueRecord = record;
    invalidateTicks();
    placeOrigin();
    update();
    return true;
}

bool ScaleBar::setSide(int side)
{
    if (side == m_side)
        return false;
    syncMarkerExtent();
    const int oldExtent = m_markerExtent;
    m_side = side;
    const bool reversed = reversedForSide(side, m_reversed);
    keepMarkerFractions(oldExtent, m_reversed, widgetExtentAlongAxis(), reversed);
    m_reversed = reversed;
    if (widgetExtentAlongAxis() > 0)
        m_markerExtent = widgetExtentAlongAxis();
    invalidateTicks();
    applyMinimumThickness();
    update();
    return true;
}

bool ScaleBar::reversedForSide(int /*side*/, bool current) const
{
    return current;
}

bool ScaleBar::setReversed(bool reversed)
{
    if (reversed == m_reversed)
        return false;
    syncMarkerExtent();
    keepMarkerFractions(m_markerExtent, m_reversed, m_markerExtent, reversed);
    m_reversed = reversed;
    invalidateTicks();
    return true;
}

void ScaleBar::setInverted(bool inverted)
{
    if (setReversed(inverted))
        update();
}

void ScaleBar::invalidateTicks()
{
    m_tickCache.clear();
    m_intermediateCache.clear();
    m_tickCacheValid = false;
}

bool ScaleBar::setRange(double low, double high)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        return false;
    ValueRecordPtr record = hmi::model::makeValueRecord();
    record->setSegment(Vector2(0.0, low), Vector2(1.0, high));
    return setValueRecord(record);
}

void ScaleBar::setOrigin(double value)
{
    if (!std::isfinite(value))
        return;
    // The item sets the origin again on every poll of the encoder: a ruler whose origin
    // marker stays where it is has nothing to paint again.
    const bool had = m_hasOrigin;
    const RulerMarker before = markerRecord(originMarker);
    m_hasOrigin = true;
    m_origin = value;
    placeOrigin();
    const RulerMarker& after = markerRecord(originMarker);
    if (had && before.visible == after.visible && before.kind == after.kind && before.handlesShown == after.handlesShown
        && before.startPixel == after.startPixel && before.endPixel == after.endPixel)
        return;
    update();
}

void ScaleBar::clearOrigin()
{
    if (!m_hasOrigin)
        return;
    m_hasOrigin = false;
    hideMarker(originMarker);
}

void ScaleBar::placeOrigin()
{
    if (!m_hasOrigin)
        return;
    RulerMarker& origin = markerRecord(originMarker);
    double fraction = 0.0;
    // An origin the record cannot place stays hidden until a record can.
    origin.visible = fractionOf(m_origin, fraction);
    if (!origin.visible)
        return;
    origin.kind = 0;
    origin.handlesShown = false;
    origin.startPixel = origin.endPixel = fractionToPixelRounded(fraction);
}

void ScaleBar::setNegativeColour(const QColor& colour)
{
    m_negativeColour = colour;
    update();
}

void ScaleBar::setPositiveColour(const QColor& colour)
{
    m_positiveColour = colour;
    update();
}

void ScaleBar::setTickColour(const QColor& colour)
{
    m_tickColour = colour;
    update();
}

void ScaleBar::setPaintMode(int mode)
{
    m_paintMode = mode;
    update();
}

void ScaleBar::setVisible(bool visible)
{
    QFrame::setVisible(visible);
    if (!visible)
        emit ticksChanged();
}

// --- value record ---------------------------------------------------------------------

bool ScaleBar::valueAt(double fraction, double& value) const
{
    if (!m_valueRecord || m_valueRecord->isEmpty())
        return false;
    try {
        value = m_valueRecord->valueAt(fraction);
    } catch (const std::exception&) {
        return false;
    }
    return std::isfinite(value);
}

bool ScaleBar::fractionOf(double value, double& fraction) const
{
    if (!m_valueRecord || m_valueRecord->isEmpty())
        return false;
    try {
        fraction = m_valueRecord->valueAt2(value);
    } catch (const std::exception&) {
        return false;
    }
    return std::isfinite(fraction);
}

bool ScaleBar::valueAtShare(double share, double& value) const
{
    double read = 0.0;
    if (!valueAt(m_reversed ? 1.0 - share : share, read))
        return false;
    value = read;
    return true;
}

bool ScaleBar::shareOfValue(double value, double& share) const
{
    double fraction = 0.0;
    if (!fractionOf(value, fraction))
        return false;
    share = m_reversed ? 1.0 - fraction : fraction;
    return true;
}

// --- markers --------------------------------------------------------------------------

const RulerMarker& ScaleBar::marker(int index) const
{
    static const RulerMarker none;
    if (!isValidMarkerIndex(index))
        return none;
    syncMarkerExtent();
    return m_markers[index];
}

double ScaleBar::markerStartFraction(int index) const
{
    const int extent = widgetExtentAlongAxis();
    return extent != 0 ? marker(index).startPixel / extent : 0.0;
}

double ScaleBar::markerEndFraction(int index) const
{
    const int extent = widgetExtentAlongAxis();
    return extent != 0 ? marker(index).endPixel / extent : 0.0;
}

double ScaleBar::markerStartValue(int index) const
{
    double value = 0.0;
    return valueAt(markerStartFraction(index), value) ? value : 0.0;
}

double ScaleBar::markerEndValue(int index) const
{
    double value = 0.0;
    return valueAt(markerEndFraction(index), value) ? value : 0.0;
}

bool ScaleBar::setMarkerStart(int index, double value)
{
    double fraction = 0.0;
    return isValidMarkerIndex(index) && fractionOf(value, fraction) && setMarkerStartFraction(index, fraction);
}

bool ScaleBar::setMarkerEnd(int index, double value)
{
    double fraction = 0.0;
    return isValidMarkerIndex(index) && fractionOf(value, fraction) && setMarkerEndFraction(index, fraction);
}

bool ScaleBar::setMarkerStartFraction(int index, double fraction)
{
    if (!isValidMarkerIndex(index) || !std::isfinite(fraction))
        return false;
    markerRecord(index).startPixel = fractionToPixelRounded(fraction);
    update();
    return true;
}

bool ScaleBar::setMarkerEndFraction(int index, double fraction)
{
    if (!isValidMarkerIndex(index) || !std::isfinite(fraction))
        return false;
    markerRecord(index).endPixel = fractionToPixelRounded(fraction);
    update();
    return true;
}

bool ScaleBar::setMarkerKind(int index, int kind)
{
    if (!isValidMarkerIndex(index))
        return false;
    markerRecord(index).kind = kind;
    update();
    return true;
}

bool ScaleBar::setMarkerColour(int index, const QColor& colour)
{
    if (!isValidMarkerIndex(index))
        return false;
    if (markerRecord(index).colour == colour)
        return true;
    markerRecord(index).colour = colour;
    update();
    return true;
}

bool ScaleBar::setMarkerHandlesShown(int index, bool shown)
{
    if (!isValidMarkerIndex(index))
        return false;
    markerRecord(index).handlesShown = shown;
    update();
    return true;
}

bool ScaleBar::showMarker(int index)
{
    if (!isValidMarkerIndex(index) || markerRecord(index).visible)
        return false;
    markerRecord(index).visible = true;
    update();
    return true;
}

bool ScaleBar::hideMarker(int index)
{
    if (!isValidMarkerIndex(index) || !markerRecord(index).visible)
        return false;
    markerRecord(index).visible = false;
    update();
    return true;
}

void ScaleBar::hideAllMarkers()
{
    for (RulerMarker& marker : m_markers)
        marker.visible = false;
    update();
}

bool ScaleBar::resetMarker(int index)
{
    if (!isValidMarkerIndex(index))
        return false;
    RulerMarker& marker = markerRecord(index);
    marker = RulerMarker();
    marker.visible = true;
    marker.startPixel = fractionToPixel(0.0);
    marker.endPixel = fractionToPixel(1.0);
    update();
    return true;
}

// --- hit test and mouse ---------------------------------------------------------------

MarkerHit ScaleBar::markerHandleAt(const QPoint& point) const
{
    const int along = alongOf(point);
    syncMarkerExtent();
    const int half = handleWidth / 2;
    auto inHandle = [=](double pixel) {
        const int left = roundToPixel(pixel) - half;
        return along >= left && along < left + handleWidth;
    };
    MarkerHit hit;
    for (int index = 0; index < markerCount; ++index) {
        const RulerMarker& marker = m_markers[index];
        if (!marker.visible || !marker.handlesShown)
            continue;
        // A handle wins over a body, and over the handle of a marker of a lower kind.
        auto takesHandle = [&] {
            return hit.isNone() || hit.part == WholeMarker || m_markers[hit.marker].kind < marker.kind;
        };
        if (inHandle(marker.startPixel) && takesHandle()) {
            hit = {index, StartHandle};
            continue;
        }
        if (marker.kind != 2)
            continue;
        if (inHandle(marker.endPixel) && takesHandle()) {
            hit = {index, EndHandle};
            continue;
        }
        const int lowLeft = roundToPixel(std::min(marker.startPixel, marker.endPixel)) - half;
        const int highLeft = roundToPixel(std::max(marker.startPixel, marker.endPixel)) - half;
        if (hit.isNone() && along >= lowLeft + 5 && along < highLeft - 5)
            hit = {index, WholeMarker};
    }
    return hit;
}

void ScaleBar::setCursorForHit(const MarkerHit& hit)
{
    if (hit.isNone())
        unsetCursor();
    else if (hit.part == WholeMarker)
        setCursor(Qt::SizeAllCursor);
    else
        setCursor(isVertical() ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

void ScaleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const MarkerHit hit = markerHandleAt(event->pos());
    setDragState(hit.marker, hit.part);
    if (!hit.isNone()) {
        m_dragPosition = event->pos();
        setCursorForHit(hit);
    }
    event->accept();
}

void ScaleBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragMarker == noMarker) {
        setCursorForHit(markerHandleAt(event->pos()));
        return;
    }
    const double delta = alongOf(event->pos()) - alongOf(m_dragPosition);
    RulerMarker& marker = markerRecord(m_dragMarker);
    if (m_dragPart == StartHandle || m_dragPart == WholeMarker)
        marker.startPixel += delta;
    if (m_dragPart == EndHandle || m_dragPart == WholeMarker)
        marker.endPixel += delta;
    m_dragPosition = event->pos();
    invalidateTicks();
    update();
    emit rangeChanged(m_dragMarker);
}

void ScaleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setDragState(noMarker, NoPart);
    unsetCursor();
}

// --- ticks ----------------------------------------------------------------------------

const QVector<StepInterval>& ScaleBar::stepTable(int unit)
{
    return unit == 8 || unit == 12 ? stepTableB : stepTableA;
}

int ScaleBar::labelSpacing()
{
    static const int spacing = QFontMetrics(rulerFont()).horizontalAdvance(QLatin1String(sampleLabel));
    return spacing;
}

double ScaleBar::chooseTickStep(double start, double pixelsPerStep) const
{
    const int length = widgetExtentAlongAxis();
    if (length <= 0 || !m_valueRecord)
        return 0.0;
    const QVector<StepInterval>& table = stepTable(m_unit);
    try {
        const double f = pixelsPerStep / length;
        const double v = m_valueRecord->valueAt2(start);
        const double a = m_valueRecord->valueAt3(v + slopeProbeOffset);
        const double b = m_valueRecord->valueAt3(v + f);
        if (a == b) {
            // A record from high to low falls: its ticks are as far apart as rising ones.
            const double raw = std::abs((a + b) * 0.5 * f);
            for (const StepInterval& interval : table)
                if (interval.lower <= raw && raw < interval.upper)
                    return raw - interval.lower < interval.upper - raw ? interval.lower : interval.upper;
            return 0.0;
        }
        const double x0 = m_valueRecord->valueAt(0.0);
        const double x1 = m_valueRecord->valueAt(1.0);
        const double y0 = m_valueRecord->valueAt2(x0);
        const double y1 = m_valueRecord->valueAt2(x1);
        const double raw = std::abs((x1 - x0) / ((y1 - y0) * varyingSlopeDivisor));
        for (const StepInterval& interval : table)
            if (interval.lower <= raw && raw < interval.upper)
                return interval.lower;
    } catch (const std::exception&) {
    }
    return 0.0;
}

QVector<double> ScaleBar::tickValues(double start, double end, double step, int maxCount)
{
    QVector<double> values;
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(start) || !std::isfinite(end) || end < start)
        return values;
    double first = start - std::fmod(start, step);
    if (first > start)
        first -= step;
    // Counted before anything is made: a step far below the range's size would otherwise
    // make one value per step.
    const double count = std::floor((end - first) / step) + 1.0;
    if (!std::isfinite(count) || count > maxCount)
        return values;
    values.reserve(int(count));
    for (int i = 0; i < int(count); ++i) {
        const double value = first + i * step;
        // A multiple of the step that should be 0 but carries the rounding of the others.
        values.append(std::abs(value) < step * 1e-9 ? 0.0 : value);
    }
    return values;
}

void ScaleBar::computeTicks()
{
    const int length = widgetExtentAlongAxis();
    double start = 0.0;
    double end = 0.0;
    if (length <= 0 || !valueAt(0.0, start) || !valueAt(1.0, end))
        return;
    if (start > end)
        std::swap(start, end);
    if (!(end > start))
        return;
    const double step = chooseTickStep(start, labelSpacing());
    auto cacheOf = [this](const QVector<double>& values) {
        QList<RulerTick> ticks;
        for (double value : values) {
            double fraction = 0.0;
            if (fractionOf(value, fraction))
                ticks.append({value, fractionToPixelRounded(fraction)});
        }
        // Vertical rulers read bottom to top.
        if (isVertical())
            std::reverse(ticks.begin(), ticks.end());
        return ticks;
    };
    // At most one tick per pixel of the ruler.
    const QVector<double> values = tickValues(start, end, step, length + 1);
    if (values.isEmpty())
        return;
    m_tickCache = cacheOf(values);
    // From the first labelled value on, so that the step below the start is divided too.
    m_intermediateCache =
        cacheOf(tickValues(values.first(), end, step / intermediatesPerStep, (length + 1) / intermediateSpacing));
}

void ScaleBar::ensureTicks()
{
    if (m_tickCacheValid)
        return;
    m_tickCache.clear();
    m_intermediateCache.clear();
    computeTicks();
    m_tickCacheValid = true;
    emit ticksChanged();
}

const QList<RulerTick>& ScaleBar::ticks()
{
    ensureTicks();
    return m_tickCache;
}

QList<int> ScaleBar::tickPixels()
{
    ensureTicks();
    const int extent = widgetExtentAlongAxis();
    QList<int> pixels;
    for (const RulerTick& tick : qAsConst(m_tickCache))
        if (tick.pixel >= 0 && tick.pixel <= extent)
            pixels.append(tick.pixel);
    return pixels;
}

QVector<TickMark> ScaleBar::tickMarks()
{
    ensureTicks();
    QVector<TickMark> marks;
    if (m_tickCache.isEmpty())
        return marks;
    const int thickness = widgetExtentAcrossAxis();
    const int longLength = qRound(thickness * longTickFraction);
    const int middleLength = qRound(thickness * middleTickFraction);
    const int shortLength = qRound(thickness * shortTickFraction);
    for (const RulerTick& tick : qAsConst(m_tickCache))
        marks.append({tick.pixel, longLength});
    const double step = m_tickCache.size() > 1 ? std::abs(m_tickCache[1].value - m_tickCache[0].value) : 0.0;
    const double intermediateStep = step / intermediatesPerStep;
    if (!(intermediateStep > 0.0))
        return marks;
    for (const RulerTick& tick : qAsConst(m_intermediateCache)) {
        // The place of the position within its step: 0 is a labelled value, skipped; the
        // lengths alternate from there, short first.
        const double index = std::round(tick.value / intermediateStep);
        int place = int(std::fmod(index, double(intermediatesPerStep)));
        if (place < 0)
            place += intermediatesPerStep;
        if (place == 0)
            continue;
        marks.append({tick.pixel, (place - 1) % 2 == 0 ? shortLength : middleLength});
    }
    return marks;
}

QVector<RulerLabel> ScaleBar::labelPlacements()
{
    ensureTicks();
    QVector<RulerLabel> labels;
    if (!m_style.isVisible() || m_tickCache.isEmpty())
        return labels;
    const QFontMetrics metrics(font());
    const int length = widgetExtentAlongAxis() + 1;
    const int band = metrics.height();
    const QString unitText = labelTableText(m_unit, true);
    bool unitDrawn = unitText.isEmpty();
    const bool vertical = isVertical();
    // Labels run right on horizontal rulers and up on vertical ones; a label may take the
    // room up to the next tick that way, or to the ruler's end.
    auto roomAt = [&](int pixel) {
        int room = vertical ? pixel + 1 : length - pixel;
        for (const RulerTick& other : qAsConst(m_tickCache)) {
            const int distance = vertical ? pixel - other.pixel : other.pixel - pixel;
            if (distance > 0)
                room = std::min(room, distance);
        }
        return room;
    };
    auto boxOf = [&](int pixel, int width) {
        const int along = vertical ? pixel - labelOffset - width + 1 : pixel + labelOffset;
        return QRect(along, 0, width, band);
    };
    auto fits = [&](const QRect& alongBox, int room) {
        return alongBox.width() < room && alongBox.left() >= 0 && alongBox.right() < length;
    };
    for (const RulerTick& tick : qAsConst(m_tickCache)) {
        const int room = roomAt(tick.pixel);
        const QString text = QString::number(tick.value, 'g', 4);
        QString shown;
        if (!unitDrawn && fits(boxOf(tick.pixel, metrics.horizontalAdvance(text + unitText)), room)) {
            shown = text + unitText;
            unitDrawn = true;
        } else if (fits(boxOf(tick.pixel, metrics.horizontalAdvance(text)), room)) {
            shown = text;
        } else {
            continue;
        }
        const QRect alongBox = boxOf(tick.pixel, metrics.horizontalAdvance(shown));
        const int thickness = widgetExtentAcrossAxis() + 1;
        // The band of the outer edge, away from the view.
        QRect box;
        switch (m_side) {
        case 0:
            box = QRect(alongBox.left(), thickness - band, alongBox.width(), band);
            break;
        case 1:
            box = QRect(alongBox.left(), 0, alongBox.width(), band);
            break;
        case 2:
            box = QRect(thickness - band, alongBox.left(), band, alongBox.width());
            break;
        default:
            box = QRect(0, alongBox.left(), band, alongBox.width());
            break;
        }
        labels.append({shown, box, tick.value});
    }
    return labels;
}

// --- painting -------------------------------------------------------------------------

void ScaleBar::paintBackground(QPainter* painter)
{
    painter->fillRect(rect(), isEnabled() ? m_style.color() : m_style.darkColor());
}

void ScaleBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paintBackground(&painter);
    paintTicks(&painter);
    paintLabels(&painter);
    paintMarkers(&painter);
}

namespace {

// The widget point of a place along the ruler and across it, across counted from the view
// edge outwards.
QPoint widgetPoint(int side, int thickness, int along, int fromViewEdge)
{
    switch (side) {
    case 0:
        return QPoint(along, fromViewEdge);
    case 1:
        return QPoint(along, thickness - fromViewEdge);
    case 2:
        return QPoint(fromViewEdge, along);
    default:
        return QPoint(thickness - fromViewEdge, along);
    }
}

} // namespace

void ScaleBar::paintTicks(QPainter* painter)
{
    const int thickness = widgetExtentAcrossAxis();
    for (const TickMark& mark : tickMarks()) {
        if (mark.length <= 0)
            continue;
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode(m_paintMode));
        painter->setPen(m_tickColour);
        painter->drawLine(widgetPoint(m_side, thickness, mark.pixel, 0),
                          widgetPoint(m_side, thickness, mark.pixel, mark.length - 1));
        painter->restore();
    }
}

void ScaleBar::paintLabels(QPainter* painter)
{
    for (const RulerLabel& label : labelPlacements()) {
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode(m_paintMode));
        QColor colour = m_tickColour;
        if (m_paintMode == 0)
            colour = label.value < 0.0 ? m_negativeColour : m_positiveColour;
        painter->setPen(colour);
        if (isVertical()) {
            painter->translate(label.box.left(), label.box.bottom() + 1);
            painter->rotate(-90.0);
            painter->drawText(QRect(0, 0, label.box.height(), label.box.width()), Qt::AlignLeft | Qt::AlignVCenter,
                              label.text);
        } else {
            painter->drawText(label.box, Qt::AlignLeft | Qt::AlignVCenter, label.text);
        }
        painter->restore();
    }
}

void ScaleBar::paintMarkers(QPainter* painter)
{
    syncMarkerExtent();
    const int thickness = widgetExtentAcrossAxis();
    const int half = handleWidth / 2;
    // A rectangle along [from, to] and across [0, depth) from the view edge.
    auto bandRect = [&](int from, int to, int depth) {
        return QRect(widgetPoint(m_side, thickness, std::min(from, to), 0),
                     widgetPoint(m_side, thickness, std::max(from, to), std::max(depth - 1, 0)))
            .normalized();
    };
    for (const RulerMarker& marker : qAsConst(m_markers)) {
        if (!marker.visible)
            continue;
        const int start = roundToPixel(marker.startPixel);
        const int end = roundToPixel(marker.endPixel);
        painter->save();
        if (marker.kind == 2)
            painter->fillRect(bandRect(start, end, 3), marker.colour);
        else
            painter->fillRect(bandRect(start, start, thickness + 1), marker.colour);
        if (marker.handlesShown) {
            painter->setCompositionMode(QPainter::CompositionMode(m_paintMode));
            painter->setPen(marker.colour);
            painter->setBrush(m_tickColour);
            painter->drawRect(bandRect(start - half, start + half - 1, thickness + 1));
            if (marker.kind == 2)
                painter->drawRect(bandRect(end - half, end + half - 1, thickness + 1));
        }
        painter->restore();
    }
}

} // namespace hmi::views2d

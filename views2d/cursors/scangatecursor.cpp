/*
 * Keeps the two points of the A-scan's gate in step with the view's gate settings, in both
 * directions. The hub is updatePixelPositions: it reads the axis spans, places the points from the
 * settings unless a user move is pending, lets the base class build the pixels and then writes a
 * pending move back. The user actions set two flags before they hand on to the base class, and
 * these flags tell the next update which side wins. A change of the settings comes in through
 * updateFromScan instead. Placement and write-back each take the tree lock themselves.
 */
#include "views2d/cursors/scangatecursor.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scannode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/scangatesettings.h"
#include "model/state/viewnode.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <cmath>

namespace hmi::views2d {

using hmi::model::CursorNode;
using hmi::model::ScanGateSettings;
using hmi::param::ParamSysLocker;

namespace {

// What the gate is computed from: the view's gate settings, the start of the shown sample
// axis and the axis factor. Caller holds the tree lock; throws the tree's exception when
// the cursor's scan is gone.
struct GateSources
{
    ScanGateSettings settings;
    // A position on the sample axis, not a time: it is divided by the factor before it meets a
    // setting.
    double axisStart = 0.0;
    // Axis units per unit of one-way time: position / factor is a time, time x factor a position.
    double factor = 0.0;
};

// False means that nothing may be placed or written back, and sources may then be only partly
// filled. A scan that is gone throws instead, so both callers wrap the call in a catch-all.
bool readSources(CursorNode* cursor, ViewBase* view, GateSources& sources)
{
    hmi::model::ViewNode* viewNode = view->viewNode();
    if (!cursor || !viewNode || cursor->points->elementCount() < 2)
        return false;
    sources.settings = ScanGateSettings::of(*viewNode);
    if (!sources.settings.isComplete())
        return false;
    hmi::model::ScanNode* scan = cursor->scan();
    sources.axisStart = scan->rangeStart().value();
    sources.factor = hmi::model::scanGateAxisFactor(*scan);
    // Without a factor, or with one that is no number, every position is inf or NaN: the
    // file would save them.
    return sources.factor != 0.0 && std::isfinite(sources.factor) && std::isfinite(sources.axisStart);
}

// Where the points are: their paths along the sample axis, then their levels. Caller
// holds the tree lock.
std::array<double, 4> pointsOf(CursorNode* cursor)
{
    return {cursor->point(0)->pathDistance->value(), cursor->point(1)->pathDistance->value(),
            cursor->point(0)->extractionLevel->value(), cursor->point(1)->extractionLevel->value()};
}

} // namespace

ScanGateCursor::ScanGateCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles)
    : GateCursor(cursorNumber, view, styles, ScanGateKind)
{
    try {
        ParamSysLocker locker;
        auto* gate = dynamic_cast<hmi::model::ExtendedCursorNode*>(node());
        if (!gate)
            throw Exception(QStringLiteral("the scan gate's node is gone"), NotFoundError);
        if (!gate->color.isWriteProtected() && gate->color.value() != colorIndex)
            gate->color.setValue(colorIndex);
        if (!gate->absoluteDetection.isWriteProtected() && gate->absoluteDetection.value())
            gate->absoluteDetection.setValue(false);
        hmi::model::ViewNode* viewNode = view->viewNode();
        if (!viewNode)
            throw Exception(QStringLiteral("the view's node is gone"), NotFoundError);
        const ScanGateSettings settings = ScanGateSettings::of(*viewNode);
        if (!settings.isComplete())
            throw Exception(QStringLiteral("the view has no gate settings"), NotFoundError);
        for (hmi::param::Param* leaf : {static_cast<hmi::param::Param*>(settings.start),
                                        static_cast<hmi::param::Param*>(settings.width),
                                        static_cast<hmi::param::Param*>(settings.level)})
            leaf->connectChanged(this, SLOT(updateFromScan()));
    } catch (const std::exception& e) {
        // A failure does not stop the construction, and what was set before it stays. If it came
        // before the connections, a changed setting reaches the gate only at the next geometry
        // update.
        logPrintfError("[%s] scan gate %s: %s", currentThreadName(), qPrintable(id()), e.what());
    } catch (...) {
        logPrintfError("[%s] scan gate %s: not fully set up", currentThreadName(), qPrintable(id()));
    }
    // A new cursor shows the gate its settings define, never a default placement.
    placeFromScan();
}

bool ScanGateCursor::placeFromScan()
{
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        GateSources sources;
        if (!readSources(cursor, view(), sources))
            return false;
        const double f = sources.factor;
        // The settings are halved to one-way time, added to the axis start as a time and scaled
        // back to the axis. With axisStart 10, factor 2, start 4 and width 3, the gate starts at
        // (5 + 2) x 2 = 14 and ends at (5 + 2 + 1.5) x 2 = 17.
        const double start = (sources.axisStart / f + sources.settings.start->value() * oneWay) * f;
        const double end = ((sources.axisStart / f + sources.settings.start->value() * oneWay)
                            + sources.settings.width->value() * oneWay)
                           * f;
        const double level = sources.settings.level->value();
        // Finite sources can still give an unusable result through the settings, so this is tested
        // before the first point is written.
        if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(level))
            return false;
        const std::array<double, 5> inputs{sources.axisStart, f, sources.settings.start->value(),
                                           sources.settings.width->value(), level};
        // The points are compared as well as the inputs: after a move that was not written back
        // the inputs are the same but the points are not, and the gate has to be put back.
        if (m_lastPlacement.valid && m_lastPlacement.sources == inputs && m_lastPlacement.points == pointsOf(cursor))
            return true;
        // Point 0 takes point 1 along (the gate keeps its width): the end goes second.
        cursor->point(0)->pathDistance->setValue(start);
        cursor->point(1)->pathDistance->setValue(end);
        // The gate has one level, on both ends.
        cursor->point(0)->extractionLevel->setValue(level);
        cursor->point(1)->extractionLevel->setValue(level);
        // The points are read back rather than taken from start and end: if the point model shifts
        // them onto samples, comparing with the computed values would fail each time and every
        // update would write again.
        m_lastPlacement = {inputs, pointsOf(cursor), true};
        m_placedFromScan = true;
        return true;
    } catch (...) {
        return false;
    }
}

void ScanGateCursor::updateFromScan()
{
    // Also true when the placement found nothing to change, so a repaint is then requested all the
    // same.
    if (placeFromScan())
        view()->requestRepaint();
}

void ScanGateCursor::updatePixelPositions()
{
    // Comes first because pixelOf maps through these spans, and because the view lock has to be
    // taken before the tree lock.
    readPlainSpans();
    // A user move holds off the placement for one update only. The flag starts out true, so the
    // first update keeps what the constructor placed.
    if (!m_movedByUser)
        placeFromScan();
    m_movedByUser = false;
    GateCursor::updatePixelPositions();
    // Points that were never placed from the settings say nothing about them, so the move stays
    // due until a placement has succeeded. The flag is cleared before the attempt: a write-back
    // that gives up is not repeated, and the next update returns the gate to its settings.
    if (m_placedFromScan && m_writeBackDue) {
        m_writeBackDue = false;
        writeBackToScan();
    }
}

void ScanGateCursor::writeBackToScan()
{
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        GateSources sources;
        if (!readSources(cursor, view(), sources))
            return;
        const double f = sources.factor;
        const double x0 = cursor->point(0)->pathDistance->value();
        const double x1 = cursor->point(1)->pathDistance->value();
        // Point 0 speaks for both ends; the next placement gives point 1 the same level.
        const double level = cursor->point(0)->extractionLevel->value();
        // The exact inverse of the placement (2 = 1 / 0.5): settings placed and written back
        // unchanged stay as they were.
        const double start = (x0 / f - sources.axisStart / f) * 2.0;
        double width = (x1 / f - x0 / f) * 2.0;
        // Written as a negated comparison so that a NaN width also becomes the minimum. With
        // factor 2, points at 14 and 13 give (6.5 - 7) x 2 = -1, which is stored as 0.01.
        if (!(width > minimumWidth))
            width = minimumWidth;
        if (!std::isfinite(start) || !std::isfinite(width) || !std::isfinite(level))
            return;
        // The settings are the view's: its cursor writes them as the view does.
        hmi::model::ViewItemWriteLock write(view()->viewNode());
        // All three values are worked out before the first write, because each changed setting can
        // call updateFromScan, which moves the points they were read from.
        sources.settings.start->setValue(start);
        sources.settings.width->setValue(width);
        sources.settings.level->setValue(level);
    } catch (...) {
    }
}

// Called before the base class moves anything, so that an update running during the move already
// finds the flags set. They are separate because each geometry update clears the first, while the
// second lasts until a write-back is tried.
void ScanGateCursor::markMovedByUser()
{
    m_movedByUser = true;
    m_writeBackDue = true;
}

void ScanGateCursor::nudge(int steps, int axis)
{
    markMovedByUser();
    GateCursor::nudge(steps, axis);
}

void ScanGateCursor::stepAlongScan(bool forward)
{
    markMovedByUser();
    GateCursor::stepAlongScan(forward);
}

void ScanGateCursor::beginDrag(int x, int y, int grabDetail)
{
    markMovedByUser();
    readPlainSpans();
    GateCursor::beginDrag(x, y, grabDetail);
}

void ScanGateCursor::dragTo(const int& part, int x, int y, int pointIndex)
{
    markMovedByUser();
    readPlainSpans();
    // Set only around the base call, so that moveX and moveY add the offset shift to a drag's
    // moves and leave other moves, such as a nudge, as they are.
    m_dragging = true;
    GateCursor::dragTo(part, x, y, pointIndex);
    m_dragging = false;
}

// Without an A-scan the spans and shifts keep their previous values.
void ScanGateCursor::readPlainSpans()
{
    AScanView* a = ascan();
    if (!a)
        return;
    const hmi::model::StylePair* shown = a->cursors().stylePair();
    const int sampleAxis = int(hmi::model::StyleKind::MetalPathAxis);
    // The worker lays the trace out again, image size included, under the view lock.
    ViewLocker locker(a);
    std::array<AxisSpan*, 2> spans = {&m_plainSpanX, &m_plainSpanY};
    for (int i = 0; i < 2; ++i) {
        const bool horizontal = i == 0;
        float low = 0.0f;
        float high = 0.0f;
        float shiftedLow = 0.0f;
        float shiftedHigh = 0.0f;
        // The last argument selects the range without the data offset; false gives the range as
        // the view shows it.
        a->axisValueRange(horizontal, low, high, true);
        a->axisValueRange(horizontal, shiftedLow, shiftedHigh, false);
        *spans[size_t(i)] = {double(low), double(high), horizontal ? a->image().width : a->image().height, nullptr};
        const bool alongSamples = shown && shown->handle(horizontal ? 1 : 2).kind() == sampleAxis;
        // If the plain axis begins at 0 and the shown one at 12, the shift is -12 and a drag's
        // move of 15 becomes 3. An axis that does not carry the samples gets 0.
        m_offsetShift[size_t(i)] = alongSamples ? double(low) - double(shiftedLow) : 0.0;
    }
}

// Leaves from and to untouched when there is no A-scan; rangeY does the same.
void ScanGateCursor::rangeX(float& from, float& to)
{
    if (AScanView* a = ascan())
        a->axisValueRange(true, from, to, true);
}

void ScanGateCursor::rangeY(float& from, float& to)
{
    if (AScanView* a = ascan())
        a->axisValueRange(false, from, to, true);
}

// Works from the stored spans, so it is only as current as the last readPlainSpans. Mirroring
// comes last because it acts on finished pixels; a missing node or point gives (0, 0).
void ScanGateCursor::pixelOf(hmi::param::Param* point, int& x, int& y)
{
    CursorNode* cursor = node();
    if (!cursor || !point) {
        x = y = 0;
        return;
    }
    x = m_plainSpanX.pixelOf(cursor->styles.first.coordinateOf(point));
    y = m_plainSpanY.pixelOf(cursor->styles.second.coordinateOf(point));
    view()->mirrorPixel(x, y);
}

void ScanGateCursor::moveX(CursorNode* node, hmi::param::Param* point, double delta)
{
    GateCursor::moveX(node, point, m_dragging ? delta + m_offsetShift[0] : delta);
}

void ScanGateCursor::moveY(CursorNode* node, hmi::param::Param* point, double delta)
{
    GateCursor::moveY(node, point, m_dragging ? delta + m_offsetShift[1] : delta);
}

} // namespace hmi::views2d

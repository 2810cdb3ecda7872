#include "views2d/cursors/gatecursor.h"

#include "views2d/ascanview.h"
#include "views2d/axisranges.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/gatelabel.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scannode.h"
#include "model/curves/scanlevels.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/displaypreferences.h"
#include "model/state/gatepublishedvalues.h"
#include "model/state/scangatesettings.h"
#include "model/state/viewnode.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <limits>
#include <typeinfo>

namespace hmi::views2d {

using hmi::model::CursorNode;
using hmi::model::ExtendedCursorNode;
using hmi::param::ParamSysLocker;

namespace {

// The gate's node; the standard bad-cast error for a node of another class, null when gone.
ExtendedCursorNode* gateNodeOf(CursorNode* cursor)
{
    if (!cursor)
        return nullptr;
    return &dynamic_cast<ExtendedCursorNode&>(*cursor);
}

// The gate's level on a point: the point's level in percent of full screen height, which
// the box views read as well. The unit-scaled amplitude coordinate cannot hold it: the
// point model bounds that by the unit factor.
hmi::param::DoubleLeaf* levelOf(hmi::model::CursorMeasurements* point)
{
    return point->extractionLevel;
}

// Both ends take the level: the gate has one.
void setLevel(CursorNode* cursor, double level)
{
    levelOf(cursor->point(0))->setValue(level);
    levelOf(cursor->point(1))->setValue(level);
}

} // namespace

GateCursor::GateCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, int kind)
    : FreehandCursor(cursorNumber, view, styles, kind)
{
    m_endMarkStyle = TickEnds;
    try {
        ParamSysLocker locker;
        ExtendedCursorNode* gate = gateNodeOf(node());
        if (!gate)
            throw Exception(QStringLiteral("the gate's node is gone"), NotFoundError);
        // The point model keeps the gate's points in the scan: an end given a place past its
        // law's last sample stays a point of that law instead of leaving the data (where the
        // ordering of the ends would pull it back onto the start).
        gate->repositionFlag.setValue(true);
        if (!gate->color.isWriteProtected() && gate->color.value() != colorIndex)
            gate->color.setValue(colorIndex);
        // The view draws the gate's marks anew when its display mode or detection changes.
        gate->gateDisplayMode.connectChanged(view, SLOT(requestRepaint()));
        gate->absoluteDetection.connectChanged(view, SLOT(requestRepaint()));
    } catch (const std::exception& e) {
        logPrintfError("[%s] gate %s: %s", currentThreadName(), qPrintable(id()), e.what());
    } catch (...) {
        logPrintfError("[%s] gate %s: not fully set up", currentThreadName(), qPrintable(id()));
    }
    // The freehand label the base put in goes for the gate's own.
    pointsObserved();
}

GatePlacement GateCursor::placement(int gatesOnView, double start, double range, bool scanGate)
{
    GatePlacement p;
    const double width = range / widthDivisor;
    const double w = std::trunc(start);
    double first = w;
    if (scanGate) {
        p.level = firstLevel + scanGateLevelStep * (gatesOnView / 3);
    } else {
        const int k = gatesOnView % 3 + 1;
        first = std::trunc(w + k * range * placementFraction);
        p.level = firstLevel + levelStepPerCycle * (gatesOnView / 3);
    }
    if (p.level > highestLevel - 1)
        p.level = highestLevel;
    p.start = int(first);
    p.end = int(std::trunc(std::min(w + range, first + width)));
    return p;
}

double GateCursor::levelFactor() const
{
    const int fullScale = view()->grid().fullScaleCode;
    return fullScale > 0 ? fullScale / amplitudeFullScalePercent : 0.0;
}

double GateCursor::amplitudeFactor() const
{
    return amplitudePerCode();
}

qint16 GateCursor::levelCode(double level, double factor)
{
    const double code = std::floor(level * factor + 0.5);
    if (!(code == code))
        return 0;
    return qint16(std::clamp(code, double(std::numeric_limits<qint16>::min()),
                             double(std::numeric_limits<qint16>::max())));
}

bool GateCursor::sampleAxisVertical() const
{
    ParamSysLocker locker;
    CursorNode* cursor = node();
    return cursor && cursor->styles.first.kind() == int(hmi::model::StyleKind::AmplitudeAxis);
}

AScanView* GateCursor::ascan() const
{
    auto* a = qobject_cast<AScanView*>(view());
    if (!a)
        logError(QStringLiteral("Gate %1 lies on a view that is no A-scan").arg(id()));
    return a;
}

void GateCursor::followViewLaw(CursorNode* cursor) const
{
    // Both ends measure on the law whose trace the A-scan shows: their depths and lateral
    // places are that law's, not the first law's.
    auto* a = qobject_cast<AScanView*>(view());
    int law = -1;
    try {
        law = a ? a->followedLaw() : -1;
    } catch (const Exception& e) {
        logError(QStringLiteral("Gate %1: the law its view shows is unknown: %2").arg(id(), e.message()));
    }
    if (law < 0)
        return;
    for (int i = 0; i < 2; ++i)
        if (cursor->point(i)->pathIndex->value() != law)
            cursor->point(i)->pathIndex->setValue(law);
}

int GateCursor::gatesOnView() const
{
    // The gates of the view's list: the node of the cursor the view follows is of kind 5
    // as well, but no gate the user placed.
    const CursorList& list = view()->cursors();
    int n = 0;
    for (int i = 0; i < list.count(); ++i)
        n += list.at(i) != this && list.at(i)->kind() == GateKind ? 1 : 0;
    return n;
}

void GateCursor::prepareRefresh()
{
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (!cursor || cursor->placed.value() || cursor->points->elementCount() < 2)
        return;
    const int n = gatesOnView();
    hmi::model::ScanNode* scan = cursor->scan();
    const hmi::model::ViewNode* viewNode = cursor->view();
    const bool scanGate = viewNode && hmi::model::ScanGateSettings::of(*viewNode).isOn();
    const GatePlacement p = placement(n, scan->rangeStart().value(), scan->range().value(), scanGate);
    setLevel(cursor, p.level);
    cursor->point(0)->pathDistance->setValue(p.start);
    cursor->point(1)->pathDistance->setValue(p.end);
}

void GateCursor::updateFromModel()
{
    CursorBase::updateFromModel();
    try {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->points->elementCount() < 2)
            return;
        followViewLaw(cursor);
        // The end takes the start's level: a change made through either point's leaf
        // alone reaches the other here.
        const double level = levelOf(cursor->point(0))->value();
        if (levelOf(cursor->point(1))->value() != level)
            levelOf(cursor->point(1))->setValue(level);
    } catch (const std::exception& e) {
        logPrintfError("[%s] gate %s: its level is not linked: %s", currentThreadName(), qPrintable(id()), e.what());
    } catch (...) {
        logPrintfError("[%s] gate %s: its level is not linked", currentThreadName(), qPrintable(id()));
    }
}

void GateCursor::updatePixelPositions()
{
    AScanView* a = ascan();
    if (!a)
        return;
    const bool vertical = sampleAxisVertical();
    const double factor = levelFactor();
    // The scan's own gate counts from the trace's first sample: the view's data offset
    // does not move it.
    const bool unshifted = kind() == ScanGateKind;
    {
        ViewLocker viewLocker(a);
        ParamSysLocker locker;
        QMutexLocker guard(&mutex());
        CursorNode* cursor = node();
        if (!cursor || !cursor->placed.value() || cursor->points->elementCount() < 2)
            return;
        for (int i = 0; i < 2; ++i) {
            hmi::model::CursorMeasurements* point = cursor->point(i);
            const double level = levelOf(point)->value();
            const int sample = point->stepIndex->value();
            m_pixel[size_t(i) + 1] = a->pixelOfTracePoint(levelCode(level, factor), sample, unshifted);
            m_mirroredEnds[size_t(i)] = a->pixelOfTracePoint(levelCode(-level, factor), sample, unshifted);
        }
        m_pixel[0] = m_pixel[1];
        const QPoint p1 = m_pixel[1];
        const QPoint p2 = m_pixel[2];
        const int h = m_handleHalfSize;
        const QRect whole = p1.x() >= p2.x() && p1.y() >= p2.y()
                                ? QRect(QPoint(p2.x() - h, p2.y() - h), QPoint(p1.x() + h, p1.y() + h))
                                : QRect(QPoint(p1.x() - h, p1.y() - h), QPoint(p2.x() + h, p2.y() + h));
        auto square = [h](const QPoint& p) { return QPolygon(QRect(QPoint(p.x() - h, p.y() - h), QPoint(p.x() + h, p.y() + h))); };
        m_hitRegions.clear();
        m_hitRegions.append({2, QPolygon(whole), 0});
        m_hitRegions.append({vertical ? 5 : 4, square(p1), 0});
        m_hitRegions.append({vertical ? 3 : 6, square(p2), 0});
    }
    a->requestRepaint();
}

void GateCursor::draw(QPainter* painter)
{
    if (!painter || !hasDrawableView("a gate drawing"))
        return;
    // The level line with a tick across each end, or the square at the end the arrow keys
    // move, and the label: the freehand drawing over the gate's pixels.
    FreehandCursor::draw(painter);
    AScanView* a = ascan();
    if (!a)
        return;
    const bool vertical = sampleAxisVertical();
    const bool signedTrace = a->grid().signedAmplitude == 0;
    const auto& preferences = hmi::model::DisplayPreferences::instance();
    const QColor colour = QColor::fromRgba(m_color);
    painter->save();
    {
        ParamSysLocker locker;
        ExtendedCursorNode* gate = gateNodeOf(node());
        if (gate && signedTrace && gate->absoluteDetection.value()) {
            QColor faint = colour;
            faint.setAlpha(mirroredAlpha);
            painter->setPen(QPen(QBrush(faint), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawLine(m_mirroredEnds[0], m_mirroredEnds[1]);
            for (const QPoint& p : m_mirroredEnds) {
                if (vertical)
                    painter->drawLine(p.x() - markHalfSize, p.y(), p.x() + markHalfSize, p.y());
                else
                    painter->drawLine(p.x(), p.y() - markHalfSize, p.x(), p.y() + markHalfSize);
            }
        }
        // The diamond on the reading the display mode shows; other modes show none.
        const int mode = gate ? gate->gateDisplayMode.value() : -1;
        const MeasurementSample& shown = keptSample(mode == ExtendedCursorNode::FirstCrossingMode);
        if (gate && gate->measurementValid.value() && (mode == 0 || mode == 1) && shown.valid) {
            ViewLocker viewLocker(a);
            const QPoint p = a->pixelOfTracePoint(levelCode(shown.value, levelFactor()), shown.firstIndex,
                                                  kind() == ScanGateKind);
            const int d = markHalfSize;
            painter->setPen(QPen(colour, 2 * int(preferences.cursorLineWidth)));
            painter->setBrush(Qt::NoBrush);
            painter->drawLines(QVector<QLine>{QLine(p.x() - d, p.y(), p.x(), p.y() - d),
                                              QLine(p.x(), p.y() - d, p.x() + d, p.y()),
                                              QLine(p.x() + d, p.y(), p.x(), p.y() + d),
                                              QLine(p.x(), p.y() + d, p.x() - d, p.y())});
        }
    }
    painter->restore();
}

void GateCursor::stepAlongScan(bool forward)
{
    const bool vertical = sampleAxisVertical();
    if (isLastPointActive()) {
        nudge(forward ? 1 : -1, vertical ? 2 : 1);
        return;
    }
    // The level moves by one pixel of the amplitude axis.
    readAxisSpans();
    const AxisSpan& amplitude = vertical ? spanX() : spanY();
    if (amplitude.pixels <= 0)
        return;
    const double step = std::abs(amplitude.high - amplitude.low) / amplitude.pixels;
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->points->elementCount() < 2)
            return;
        clearStoredMeasurements(cursor);
        setLevel(cursor, levelOf(cursor->point(0))->value() + (forward ? step : -step));
    }
    afterMove();
}

void GateCursor::beginDrag(int x, int y, int grabDetail)
{
    CursorBase::beginDrag(x, y, grabDetail);
    m_grabPixel = QPoint(x, y);
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (cursor && cursor->points->elementCount() >= 2)
        m_grabLevel = levelOf(cursor->point(0))->value();
}

void GateCursor::dragTo(const int& part, int x, int y, int pointIndex)
{
    CursorBase::dragTo(part, x, y, pointIndex);
    AScanView* a = part == 2 ? ascan() : nullptr;
    if (!a)
        return;
    const QPoint to(std::clamp(x, 0, a->image().width), std::clamp(y, 0, a->image().height));
    int grabbed = 0;
    int now = 0;
    int sample = 0;
    {
        ViewLocker viewLocker(a);
        if (!a->tracePointAtPixel(m_grabPixel, grabbed, sample) || !a->tracePointAtPixel(to, now, sample))
            return;
    }
    const double level = m_grabLevel + (now - grabbed) * amplitudeFactor();
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->points->elementCount() < 2)
            return;
        setLevel(cursor, level);
    }
    afterMove();
}

std::unique_ptr<PositionLabel> GateCursor::makeReadingLabel(hmi::model::CursorMeasurements* point)
{
    return std::make_unique<GateLabel>(this, id(), point, PositionLabel::BesidePoint);
}

void GateCursor::nameChanged()
{
    setupDerivedNodes();
    hmi::model::PublishedValues values;
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || !fileNode())
            return;
        ExtendedCursorNode& gate = *gateNodeOf(cursor);
        try {
            hmi::model::publishGateValues(values, gate, hmi::model::gateValueChoice(gate));
        } catch (const Exception& e) {
            // What was made stays published: the gate removes it with its next name.
            logError(QStringLiteral("Gate %1: its readings could not all be published: %2").arg(id(), e.message()));
        }
    }
    for (const QPointer<hmi::param::Param>& value : qAsConst(values))
        registerDerivedNode(value);
}

void GateCursor::storeInvalidSamples()
{
    storeSample(false, false, 0, 0, 0, 0.0, 0.0);
    storeSample(true, false, 0, 0, 0, 0.0, 0.0);
    flushSamples();
}

bool carriesTrace(const ViewBase* view, int dataMode)
{
    const auto* shown = qobject_cast<const AScanView*>(view);
    return dataMode == 1 || (shown && dataMode == shown->firstStageCode());
}

void GateCursor::viewNotification(const QList<SampleBuffer>& buffers, const int& dataMode1, const int& /*dataMode2*/)
{
    if (!carriesTrace(view(), dataMode1))
        return;
    const bool hasData = !buffers.isEmpty() && buffers.first().count() > 0;
    bool enabled = false;
    {
        ParamSysLocker locker;
        CursorNode* cursor = node();
        if (!cursor || cursor->points->elementCount() < 2)
            return;
        // A gate measures from the first trace it hears of on.
        hmi::param::FlagLeaf* flag = cursor->point(0)->gateEnabled;
        if (hasData && !m_heardData && !flag->value())
            flag->setValue(true);
        m_heardData = m_heardData || hasData;
        enabled = flag->value();
        if (hasData)
            followViewLaw(cursor);
    }
    if (!enabled || !hasData) {
        storeInvalidSamples();
        return;
    }
    bool rectified = false;
    if (AScanView* a = qobject_cast<AScanView*>(view())) {
        ViewLocker viewLocker(a);
        rectified = a->grid().signedAmplitude != 0;
    }
    const SampleBuffer& trace = buffers.first();
    const int length = int(std::min<quint32>(trace.count(), quint32(std::numeric_limits<int>::max())));
    bool tracking = false;
    bool levelTracking = false;
    GateWindow window;
    double level = 0.0;
    int sampleCount = 0;
    int line = 0;
    double currentLevel = 0.0;
    double levelOffset = 0.0;
    {
        ParamSysLocker locker;
        auto* gate = dynamic_cast<ExtendedCursorNode*>(node());
        if (!gate)
            return;
        tracking = gate->tracking.value();
        levelTracking = gate->levelTracking.value();
        // A rectified A-scan shows the samples' magnitudes: its gate reads them, both
        // half-waves, as it shows them.
        window.absolute = gate->absoluteDetection.value() || rectified;
        window.start = gate->point(0)->stepIndex->value();
        window.end = gate->point(1)->stepIndex->value();
        line = gate->point(0)->pathIndex->value();
        level = levelOf(gate->point(0))->value();
        hmi::model::ScanNode* scan = gate->scan();
        const hmi::param::Param* count = scan->child(40);
        sampleCount = count ? count->toVariant().toInt() : 0;
        currentLevel = hmi::model::scanCurrentLevel(*scan);
        levelOffset = hmi::model::scanLevelOffset(*scan, line);
        hmi::model::ViewNode* viewNode = gate->view();
        const bool ownOffset = (viewNode && viewNode->dataOffsetFlag.value()) || kind() == ScanGateKind;
        window.offset = ownOffset ? 0 : view()->dataOffset();
    }
    if (tracking && !hasFirstMeasurement()) {
        // A tracking gate that lost its echo looks for it over the whole trace.
        window.start = 0;
        window.end = sampleCount - 1;
    }
    window.threshold = levelCode(level, levelFactor());
    const double alpha = amplitudeFactor();
    const qint16* samples = trace.constData();
    const int peak = gatePeak(samples, length, window);
    const bool found = peak >= 0;
    const int index = found ? peak : 0;
    // On a rectified A-scan a reading is the height the trace shows there.
    const auto reading = [samples, alpha, rectified](int at) {
        const double sample = samples[at];
        return (rectified ? std::abs(sample) : sample) * alpha;
    };
    const double value = found ? reading(index + window.offset) : 0.0;
    // Without a reference curve the reading is the sample at the peak (or at the window's
    // start when there is none) over the scan's level.
    const qint64 extraAt = qint64(index) + window.offset;
    const qint16 extraSample = extraAt >= 0 && extraAt < length ? samples[extraAt] : qint16(0);
    double extra = gateLevelValue(extraSample, currentLevel, levelOffset, alpha);
    // The last reference curve of the list that answers gives the peak's relative amplitude.
    const CursorList& list = view()->cursors();
    for (int i = 0; i < list.count(); ++i) {
        CursorBase* other = list.at(i);
        if (other->kind() != RecordedCurveKind && other->kind() != ComputedCurveKind)
            continue;
        if (auto* curve = dynamic_cast<GateCurveReference*>(other))
            extra = curve->amplitudeRelativeToCurve(trace, index, window.offset);
    }
    storeSample(false, found, 0, index, line, value, extra);
    const int crossing = gateCrossing(samples, length, window);
    if (crossing >= 0)
        storeSample(true, true, 0, crossing, line, reading(crossing + window.offset), 0.0);
    else
        storeSample(true, false, 0, 0, 0, 0.0, 0.0);
    flushSamples();
    if (!tracking || !found)
        return;
    ParamSysLocker locker;
    CursorNode* cursor = node();
    if (!cursor || cursor->points->elementCount() < 2)
        return;
    const int width = cursor->point(1)->stepIndex->value() - cursor->point(0)->stepIndex->value();
    cursor->point(0)->stepIndex->setValue(trackedGateStart(peak, width, sampleCount));
    if (levelTracking)
        setLevel(cursor, level + (value - level) * 0.5);
}

} // namespace hmi::views2d

/*
 * Draws a law's reference curves over an A-scan and measures the incoming trace against them.
 * Curve values are percentages that amplitudeScale turns into sample codes; curvePixel then turns
 * codes into pixels for drawing, while viewNotification compares them with the trace. Changes to
 * the curves or levels only mark the cursor dirty, and the next draw rebuilds what it keeps. Model
 * data is copied under the tree lock, and painting and sample evaluation work on the copies. A
 * derived kind supplies the curve map and feeds its settings in through applyKindSettings.
 */
#include "views2d/cursors/amplitudecurvecursor.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/indexmaps.h"
#include "views2d/pixelmath_p.h"
#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/curves/curveparametersnode.h"
#include "model/curves/itemmapparam.h"
#include "model/curves/sampledcurve.h"
#include "model/curves/scanlevels.h"
#include "model/document/filenode.h"
#include "model/document/rootsection.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace hmi::views2d {

using hmi::model::AxisPointList;
using hmi::model::MapItemHandle;
using hmi::model::SampledCurve;
using hmi::param::ParamSysLocker;

// A difference of 0 gives 1, 20 gives 10 and -20 gives 0.1, so a negated argument undoes a factor.
double curvelevel::levelFactor(double levelDifference)
{
    return std::pow(base, levelDifference / divisor);
}

hmi::model::CurveParametersNode* curvelevel::parametersOf(const hmi::model::ScanNode& scan)
{
    return scan.entry() ? hmi::model::curveParametersOf(scan.entry()) : nullptr;
}

namespace {

// The main curve's colour by the program's background mode: white, black, else none.
QColor mainCurveColour()
{
    hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
    // Without the preferences node or its palette leaf the mode counts as 0, so the curve is
    // white.
    const int mode = prefs && prefs->uiPalette() ? int(prefs->uiPalette()->value()) : 0;
    switch (mode) {
    case 0: return QColor::fromRgba(0xFFFFFFFF);
    case 1: return QColor::fromRgba(0xFF000000);
    default: return QColor::fromRgba(0);
    }
}

// Marks a point that cannot be drawn. It cannot be mistaken for a real result, because curvePixel
// rejects negative coordinates.
constexpr QPoint invalidPixel(-1, -1);

} // namespace

const QVector<QColor>& AmplitudeCurveCursor::offsetCurveColours()
{
    // The order matters: assignColours hands these out by rank, so the lowest curve is red, the
    // next orange and the third yellow.
    static const QVector<QColor> colours{QColor(Qt::red), QColor(255, 128, 0, 255), QColor(Qt::yellow)};
    return colours;
}

AmplitudeCurveCursor::AmplitudeCurveCursor(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles,
                                           int kind)
    : PolyCursorBase(cursorNumber, view, styles, kind)
    , m_curveColours(offsetCurveColours())
{
    // Both levels enter amplitudeScale, so a change of either must mark the cursor dirty. A
    // standard exception here is logged and construction goes on, keeping the connections already
    // made.
    try {
        ParamSysLocker locker;
        if (hmi::model::ScanNode* scan = scanOrNull()) {
            if (hmi::model::CurveParametersNode* parameters = curvelevel::parametersOf(*scan))
                parameters->referenceLevel.connectChanged(this, SLOT(markDirty()));
            if (hmi::param::DoubleLeaf* level = hmi::model::scanCurrentLevelLeaf(*scan))
                level->connectChanged(this, SLOT(markDirty()));
        }
    } catch (const std::exception& e) {
        logPrintfError("[%s] curve cursor %s: %s", currentThreadName(), qPrintable(id()), e.what());
    }
}

AmplitudeCurveCursor::~AmplitudeCurveCursor() = default;

int AmplitudeCurveCursor::fullScaleCode() const
{
    return aScan() ? amplitudeFullScale(aScan()->grid()) : 0;
}

double AmplitudeCurveCursor::amplitudeScale()
{
    // With a full scale of 1000 codes this is 10 codes per percent, so a curve value of 80 lies at
    // code 800. With the correction on and the scan 20 dB above the reference level, the factor is
    // 10 and the same value lies at 8000.
    const double full = fullScaleCode() * curvelevel::percentOfFullScale;
    if (!m_levelCorrection)
        return full;
    ParamSysLocker locker;
    hmi::model::ScanNode* scan = scanOrNull();
    if (!scan)
        return full;
    const hmi::model::CurveParametersNode* parameters = curvelevel::parametersOf(*scan);
    const double factor = parameters
        ? curvelevel::levelFactor(hmi::model::scanCurrentLevel(*scan) - parameters->referenceLevel.value())
        : 1.0;
    // An infinite or undefined factor would spoil every pixel and threshold computed from it, so
    // the uncorrected scale is used instead.
    return std::isfinite(factor) ? full * factor : full;
}

int AmplitudeCurveCursor::sampleCount() const
{
    const AScanView* ascan = aScan();
    return ascan ? ascan->traceLength() : 0;
}

int AmplitudeCurveCursor::lastSampleIndex(const AxisPointList& points) const
{
    // Relies on the points being in rising order of index. Without points the trace's last sample
    // is the limit, and without a trace the answer is -1, which keeps loops starting at 0 from
    // running.
    const int last = sampleCount() - 1;
    return points.isEmpty() ? last : std::min(last, points.constLast().index);
}

MapItemHandle AmplitudeCurveCursor::addCurveSet(int frame)
{
    ParamSysLocker locker;
    m_dirty = true;
    hmi::model::ItemMapParam* map = curveMap();
    if (!map)
        return MapItemHandle();
    // A refresh still due would drop what is added to the set now.
    map->refreshIfNeeded();
    return map->addItem(frame);
}

MapItemHandle AmplitudeCurveCursor::addCurveSet()
{
    return addCurveSet(frameIndex());
}

void AmplitudeCurveCursor::clearCurveSet()
{
    if (!canEdit())
        return;
    ParamSysLocker locker;
    MapItemHandle item;
    if (!shownCurve(&item))
        return;
    // An interpolated set is left as it is, and so is an item whose curve is of another type;
    // neither marks the cursor dirty.
    if (auto* curve = dynamic_cast<SampledCurve*>(item->curve().data()); curve && !item->isInterpolated()) {
        curve->clearPoints();
        m_dirty = true;
    }
}

// The reading is overwritten as soon as a gate cursor is found, so after NoReading it holds the
// kept sample and not the caller's old value; after NoGate it is untouched. Valid needs both the
// kept sample and the gate node's own flag.
AmplitudeCurveCursor::GateReadingState AmplitudeCurveCursor::gateReading(MeasurementSample& reading) const
{
    ParamSysLocker locker;
    hmi::model::CursorNode* gate = findGateCursorNode();
    const CursorBase* gateCursor = gate ? view()->cursors().at(view()->cursors().indexOfId(gate->objectName())) : nullptr;
    if (!gateCursor)
        return GateReadingState::NoGate;
    reading = gateCursor->keptSample(false);
    return reading.valid && gate->measurementValid.value() ? GateReadingState::Valid : GateReadingState::NoReading;
}

bool AmplitudeCurveCursor::canEdit()
{
    if (!m_enabled || !curveMap())
        return false;
    ParamSysLocker locker;
    hmi::model::FileNode* file = fileNode();
    // A missing file node counts as not editable, just like a file that already holds data.
    return file && !file->hasData();
}

// The item is handed out before the cast, so it can be set although the result is null. Callers
// must test the returned curve, not the item.
SampledCurve* AmplitudeCurveCursor::shownCurve(MapItemHandle* item)
{
    hmi::model::ItemMapParam* map = curveMap();
    const int key = frameIndex();
    if (!map || map->hasNoPoints() || !map->contains(key))
        return nullptr;
    MapItemHandle found = map->itemRef(key);
    if (!found)
        return nullptr;
    if (item)
        *item = found;
    return dynamic_cast<SampledCurve*>(found->curve().data());
}

QPoint AmplitudeCurveCursor::curvePixel(int sample, double amplitude) const
{
    const AScanView* ascan = aScan();
    // The finite test is needed besides the limits, because a NaN passes both comparisons and
    // converting it to int is undefined. The limits are those of a 16-bit sample code.
    if (!ascan || sample < 0 || sample >= ascan->traceLength() || !std::isfinite(amplitude)
        || amplitude < std::numeric_limits<qint16>::min() || amplitude > std::numeric_limits<qint16>::max())
        return invalidPixel;
    const QPoint p = ascan->pixelOfTracePoint(int(amplitude), sample);
    const ViewImage& image = const_cast<AScanView*>(ascan)->image();
    if (p.x() < 0 || p.y() < 0 || p.x() > image.width || p.y() > image.height)
        return invalidPixel;
    return p;
}

QVector<QPoint> AmplitudeCurveCursor::pointPixels(const SampledCurve& set, const AxisPointList& points,
                                                  double scale) const
{
    QVector<QPoint> pixels;
    pixels.reserve(points.size());
    for (const hmi::model::AxisPoint& point : points) {
        // A point of 50 percent with step factor 1 and scale 10 lies at code 500. Points outside
        // are dropped, so a position in the result need not be the point's position in the list.
        const double amplitude = std::nearbyint(set.stepFactorAt(point.index) * point.value * scale);
        const QPoint p = curvePixel(point.index, amplitude);
        if (p != invalidPixel)
            pixels.append(p);
    }
    return pixels;
}

// Collects the sample indices worth drawing, sorts them, then walks them once while accumulating
// the gain steps. The points keep the corners exact, and the grid follows the curve between them.
QVector<QPoint> AmplitudeCurveCursor::densePixels(const SampledCurve& set, const AxisPointList& points,
                                                  const QVector<double>& values, double scale, int reduction) const
{
    QVector<QPoint> pixels;
    if (points.isEmpty())
        return pixels;
    const int first = std::max(0, points.constFirst().index);
    const int last = std::min(lastSampleIndex(points), int(values.size()) - 1);
    QVector<int> indices;
    for (const hmi::model::AxisPoint& point : points)
        indices.append(point.index);
    // Both sides of a step are taken so that the jump is drawn between neighbouring samples. For a
    // step at 200, sample 199 still has the old factor and sample 200 the new one.
    for (int step : set.steps())
        indices << step - 1 << step;
    // With 1000 samples and a reduction of 200 the stride is 6. Adding 1 keeps the stride positive
    // when there are fewer samples than steps; a stride of 0 would never end the loop below.
    const int gridStep = sampleCount() / std::max(1, reduction) + 1;
    for (int i = first; i <= last; i += gridStep)
        indices.append(i);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    const QList<int>& steps = set.steps();
    int nextStep = 0;
    double factor = 1.0;
    for (int i : indices) {
        // Needs both lists in rising order. It runs before the range check so that steps lying
        // ahead of the first drawn sample still count.
        while (nextStep < steps.size() && steps.at(nextStep) <= i) {
            factor *= SampledCurve::stepFactor;
            ++nextStep;
        }
        // The range tests come first because they guard the access to the values; step edges may
        // lie outside the curve.
        if (i < first || i > last || values.at(i) < 0.0)
            continue;
        const QPoint p = curvePixel(i, std::nearbyint(values.at(i) * factor * scale));
        if (p != invalidPixel)
            pixels.append(p);
    }
    return pixels;
}

QVector<int> AmplitudeCurveCursor::slotsByLevel(const SampledCurve& set, int count)
{
    QVector<int> order;
    for (int i = 0; i < count; ++i)
        order.append(i);
    // Factors of 2.0, 0.5 and 1.0 in slots 0 to 2 give the order 1, 2, 0. The stable sort keeps
    // equal levels in slot order, so their colours do not swap between calls.
    std::stable_sort(order.begin(), order.end(),
                     [&set](int a, int b) { return set.curveFactor(quint8(a)) < set.curveFactor(quint8(b)); });
    return order;
}

void AmplitudeCurveCursor::assignColours()
{
    ParamSysLocker locker;
    SampledCurve* set = shownCurve();
    if (!set)
        return;
    const QVector<int> order = slotsByLevel(*set, m_curveCount);
    m_curveColours.resize(m_curveCount);
    const QVector<QColor>& colours = offsetCurveColours();
    // Colours are stored by slot but chosen by rank. Slots ranked past the last colour keep what
    // the vector held for them.
    for (int rank = 0; rank < std::min(int(order.size()), int(colours.size())); ++rank)
        m_curveColours[order[rank]] = colours[rank];
}

void AmplitudeCurveCursor::modelChanged()
{
    // Cleared before the early returns, so a disabled cursor or a frame without a set keeps no
    // pixels of an earlier curve.
    m_curvePixels.clear();
    m_vertexPixels.clear();
    if (!m_enabled)
        return;
    {
        // The view is locked before the tree, here and in draw. Keep this order in both, since
        // opposite orders on two threads can deadlock.
        ViewLocker viewLocker(view());
        ParamSysLocker locker;
        MapItemHandle item;
        SampledCurve* set = shownCurve(&item);
        if (!set)
            return;
        m_dashed = item->isInterpolated();
        m_curvePixels = pointPixels(*set, set->points(), amplitudeScale());
        if (m_dirty) {
            set->refresh();
            m_curveCount = set->curveCount();
        }
    }
    m_vertexPixels = m_curvePixels;
    // Keeps the selection within the visible vertices: index 5 of 3 vertices becomes 2. With no
    // vertices it is 0, so check that the list is not empty before using it.
    if (m_selectedVertex < 0 || m_vertexPixels.isEmpty())
        m_selectedVertex = 0;
    else if (m_selectedVertex >= m_vertexPixels.size())
        m_selectedVertex = m_vertexPixels.size() - 1;
}

void AmplitudeCurveCursor::draw(QPainter* painter)
{
    // The flag is cleared only after modelChanged, which reads it to decide whether to refresh the
    // set and take its curve count.
    if (m_dirty) {
        modelChanged();
        m_dirty = false;
    }
    assignColours();
    QColor mainColour;
    QVector<QPoint> mainPoints;
    QVector<QPoint> mainDense;
    QVector<QVector<QPoint>> offsetPoints;
    QVector<QVector<QPoint>> offsetDense;
    {
        ViewLocker viewLocker(view());
        ParamSysLocker locker;
        mainColour = mainCurveColour();
        MapItemHandle item;
        SampledCurve* set = shownCurve(&item);
        if (!set)
            return;
        m_dashed = item->isInterpolated();
        const double scale = amplitudeScale();
        // A quarter of the longer image side: an 800 by 400 image gives a grid of about 200 steps
        // per curve.
        const int reduction = std::max(view()->image().width, view()->image().height) / 4;
        mainPoints = pointPixels(*set, set->points(), scale);
        mainDense = densePixels(*set, set->points(), set->samples(), scale, reduction);
        // An empty curve still gets an entry in both lists, so that the position stays the slot
        // number by which the colour is looked up.
        for (quint8 i = 0; i < m_curveCount; ++i) {
            const AxisPointList points = set->furtherPoints(i);
            offsetPoints.append(points.isEmpty() ? QVector<QPoint>() : pointPixels(*set, points, scale));
            offsetDense.append(points.isEmpty() ? QVector<QPoint>()
                                                : densePixels(*set, points, set->furtherSamples(i), scale, reduction));
        }
    }
    drawCurve(painter, mainPoints, isCurrent(), mainColour, &mainDense);
    for (int i = 0; i < offsetPoints.size(); ++i) {
        if (offsetPoints[i].isEmpty() && offsetDense[i].isEmpty())
            continue;
        const QColor colour = i < m_curveColours.size() ? m_curveColours[i] : mainColour;
        drawCurve(painter, offsetPoints[i], false, colour, &offsetDense[i]);
    }
}

// Copies the reference curve, gain steps and scales under the tree lock, then scans the trace once
// without it. The scan finds the first sample that reaches the curve and the one with the highest
// ratio to it, and each goes into its own measurement slot.
void AmplitudeCurveCursor::viewNotification(const QList<SampleBuffer>& buffers, const int& gateMode,
                                            const int& dataMode)
{
    PolyCursorBase::viewNotification(buffers, gateMode, dataMode);
    if (!carriesTrace(view(), gateMode))
        return;
    QVector<double> reference;
    QList<int> steps;
    int first = 0;
    int last = -1;
    int law = 0;
    double scale = 0.0;
    double levelOffset = 0.0;
    {
        ParamSysLocker locker;
        SampledCurve* set = shownCurve();
        if (!set)
            return;
        // The offset curve of the lowest level is the reference; without offset curves the
        // main curve is.
        const QVector<int> order = slotsByLevel(*set, set->curveCount());
        reference = order.isEmpty() ? set->samples() : set->furtherSamples(quint8(order.first()));
        const AxisPointList points = order.isEmpty() ? set->points() : set->furtherPoints(quint8(order.first()));
        steps = set->steps();
        first = points.isEmpty() ? 0 : std::max(0, points.constFirst().index);
        // Without points the range is 0 to -1, which the check below treats as having no curve.
        last = points.isEmpty() ? -1 : lastSampleIndex(points);
        law = frameIndex();
        scale = amplitudeScale();
        if (hmi::model::ScanNode* scan = scanOrNull())
            levelOffset = hmi::model::scanLevelOffset(*scan, law);
    }
    const bool hasValues = std::any_of(reference.cbegin(), reference.cend(), [](double v) { return v >= 0.0; });
    // Both slots are stored as invalid, so a reading of an earlier trace does not stay on as
    // current.
    if (buffers.isEmpty() || buffers.first().count() == 0 || !hasValues || last < first) {
        storeSample(false, false, 0, 0, 0, 0.0, 0.0);
        storeSample(true, false, 0, 0, 0, 0.0, 0.0);
        flushSamples();
        return;
    }
    const SampleBuffer& trace = buffers.first();
    const int offset = m_noSampleOffset ? 0 : m_sampleOffset;
    const int count = int(std::min<quint32>(trace.count(), quint32(std::numeric_limits<int>::max())));
    // Bounds the loop by the curve's points, its values and the trace. With 1000 trace samples and
    // an offset of 10 the last curve index is 989, which reads sample 999.
    last = std::min({last, int(reference.size()) - 1, count - 1 - offset});
    int nextStep = 0;
    double factor = 1.0;
    int firstReach = -1;
    int best = -1;
    double bestRatio = 0.0;
    for (int i = first; i <= last; ++i) {
        // Advanced before any sample is skipped, since a step must count even where the curve has
        // no value or the sample is not measurable.
        while (nextStep < steps.size() && steps.at(nextStep) <= i) {
            factor *= SampledCurve::stepFactor;
            ++nextStep;
        }
        const double value = reference.at(i);
        if (value <= 0.0 || i + offset < 0)
            continue;
        const qint16 sample = trace.at(quint32(i + offset));
        if (!isMeasurable(sample))
            continue;
        // An echo reaches the curve whichever way it swings: the curve is drawn over the
        // samples' size.
        const int size = std::abs(int(sample));
        const double threshold = std::nearbyint(value * factor * scale * curvelevel::reachFactor);
        if (size < threshold)
            continue;
        if (firstReach < 0)
            firstReach = i;
        // Codes per percent of curve: size 600 on a curve value of 50 with factor 1 gives 12. The
        // scale is the same for all samples, so leaving it out does not change which is largest.
        // The strict comparison keeps the earliest of equal peaks.
        const double ratio = double(size) / (value * factor);
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = i;
        }
    }
    if (best < 0) {
        storeSample(false, false, 0, 0, 0, 0.0, 0.0);
        storeSample(true, false, 0, 0, 0, 0.0, 0.0);
        flushSamples();
        return;
    }
    const double percentPerCode = fullScaleCode() > 0 ? 1.0 / (fullScaleCode() * curvelevel::percentOfFullScale) : 0.0;
    // Continuing with a full scale of 1000 codes, each code is 0.1 percent, so a ratio of 12
    // becomes 120 percent of the curve. The law's level offset is then taken out of the result.
    const double level = std::nearbyint(bestRatio) * percentPerCode * 100.0 * curvelevel::levelFactor(-levelOffset);
    const auto sizeAt = [&](int i) { return std::abs(int(trace.at(quint32(i + offset)))) * percentPerCode; };
    // The false slot takes the peak with its level, the true slot the first sample reaching the
    // curve, stored with level 0. Both amplitudes are percent of full scale.
    storeSample(false, true, 0, best, law, sizeAt(best), level);
    storeSample(true, true, 0, firstReach, law, sizeAt(firstReach), 0.0);
    flushSamples();
}

// Uses the same arithmetic as the level in viewNotification, but against the main curve even when
// offset curves exist. An index outside the curve or the trace, a curve value not above 0 and a
// result that is not finite all give 0.
double AmplitudeCurveCursor::amplitudeRelativeToCurve(const SampleBuffer& trace, int sampleIndex, int offset)
{
    double curveValue = 0.0;
    double stepFactor = 1.0;
    double levelOffset = 0.0;
    {
        ParamSysLocker locker;
        SampledCurve* set = shownCurve();
        if (!set || sampleIndex < 0 || sampleIndex >= set->samples().size())
            return 0.0;
        curveValue = set->samples().at(sampleIndex);
        stepFactor = set->stepFactorAt(sampleIndex);
        if (hmi::model::ScanNode* scan = scanOrNull())
            levelOffset = hmi::model::scanLevelOffset(*scan, frameIndex());
    }
    // Added in 64 bits, because the sum of two ints could overflow before the range check sees it.
    const qint64 at = qint64(sampleIndex) + offset;
    if (curveValue <= 0.0 || at < 0 || at >= qint64(trace.count()))
        return 0.0;
    const double ratio = std::nearbyint(std::abs(double(trace.at(quint32(at)))) / (stepFactor * curveValue));
    const double full = fullScaleCode() * curvelevel::percentOfFullScale;
    const double relative = full > 0.0 ? ratio / full * 100.0 * curvelevel::levelFactor(-levelOffset) : 0.0;
    return std::isfinite(relative) ? relative : 0.0;
}

// Each row group is published by its own call, so a logged failure in the first does not stop the
// second.
void AmplitudeCurveCursor::nameChanged()
{
    setupDerivedNodes();
    publishCurveRows(hmi::model::curveGroupRows());
    publishCurveRows(hmi::model::curveValueRows());
}

hmi::model::ScanNode& AmplitudeCurveCursor::watchViewAndCurves()
{
    hmi::model::ViewNode* viewNode = viewNodeOrNull();
    hmi::model::ScanNode* scan = viewNode ? viewNode->scan() : nullptr;
    // Checked before anything is connected, so a throw leaves no connections made here. A missing
    // curve map is no error: the cursor then just does not follow one.
    if (!viewNode || !scan)
        throw Exception(QStringLiteral("the view's node or scan is gone"), NotFoundError);
    viewNode->editFlag.connectChanged(this, SLOT(slotSettingsChanged()));
    if (hmi::model::ItemMapParam* map = curveMap())
        map->connectChanged(this, SLOT(markDirty()));
    m_viewEditFlag = viewNode->editFlag.value();
    return *scan;
}

void AmplitudeCurveCursor::publishCurveRows(const hmi::model::CurveValueRows& rows)
{
    // Declared outside the lock and the try block so that values made before a failure survive it
    // and are registered once the lock is released.
    hmi::model::PublishedValues values;
    {
        ParamSysLocker locker;
        hmi::model::CursorNode* cursor = node();
        if (!cursor || !fileNode())
            return;
        auto* curve = dynamic_cast<hmi::model::ExtendedCursorNode*>(cursor);
        if (!curve) {
            logPrintfError("[%s] curve cursor %s: its node keeps no measurement records", currentThreadName(),
                           qPrintable(id()));
            return;
        }
        try {
            hmi::model::publishCurveValues(values, *curve, rows);
        } catch (const Exception& e) {
            logPrintfError("[%s] curve cursor %s: its values could not all be published: %s", currentThreadName(),
                           qPrintable(id()), qPrintable(e.message()));
        }
    }
    for (const QPointer<hmi::param::Param>& value : qAsConst(values))
        registerDerivedNode(value);
}

// The reader is a plain function pointer, so a lambda passed here cannot capture; it must take all
// it needs from the scan. Without a scan nothing changes, not even the dirty flag.
void AmplitudeCurveCursor::applyKindSettings(KindSettings (*readKind)(const hmi::model::ScanNode& scan))
{
    ParamSysLocker locker;
    hmi::model::ViewNode* viewNode = viewNodeOrNull();
    hmi::model::ScanNode* scan = viewNode ? viewNode->scan() : nullptr;
    if (!scan)
        return;
    m_viewEditFlag = viewNode->editFlag.value();
    const KindSettings read = readKind(*scan);
    // When the settings are absent, the enabled state and curve count stay as they were, but the
    // level correction is still taken, which is off unless the reader set it. The count must fit
    // in 8 bits, as the cast would wrap a larger one.
    if (read.present) {
        setEnabled(read.enabled);
        m_curveCount = quint8(read.curveCount);
    }
    m_levelCorrection = read.levelCorrection;
    m_dirty = true;
}

} // namespace hmi::views2d

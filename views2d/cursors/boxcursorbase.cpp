#include "views2d/cursors/boxcursorbase.h"

#include "views2d/cursors/cursorkinds.h"
#include "views2d/cursors/cursorlist.h"

#include "views2d/truegeometryview.h"
#include "views2d/viewbase.h"
#include "views2d/viewlocker.h"

#include "base/logger.h"
#include "base/unitlabels.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/state/annotationcursornode.h"
#include "model/state/viewnode.h"
#include "param/listparam.h"
#include "param/paramsys.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace hmi::views2d {

using hmi::model::AnnotationCursorNode;
using hmi::model::CursorNode;
using hmi::param::ParamSysLocker;

namespace {

std::atomic<BoxCursorBase::PassObserver> passObserver{nullptr};

// The view's grid as the frame pass reads it, taken under the view lock before the tree
// lock (the lock order of the cursors).
struct GridAxes
{
    double scanFirst = 0.0;
    double scanLast = 0.0;
    double scanStep = 0.0;
    double sampleStart = 0.0;
    double sampleEnd = 0.0;
    int samplesPerLine = 0;
    int firstIndex = 0;
    // The value ranges of the view's two axes (the C-scan's lines).
    float horizontalLow = 0.0f;
    float horizontalHigh = 0.0f;
    float verticalLow = 0.0f;
    float verticalHigh = 0.0f;
    // The style kinds and unit codes the two screen axes show.
    int horizontalKind = -1;
    int verticalKind = -1;
    int horizontalUnit = 0;
    int verticalUnit = 0;
};

GridAxes readGridAxes(ViewBase* view, bool planLines)
{
    GridAxes axes;
    ViewLocker locker(view);
    const DataGrid& grid = view->grid();
    axes.scanFirst = grid.first0;
    axes.scanLast = grid.last0;
    axes.scanStep = grid.step0;
    axes.sampleStart = grid.sampleStart;
    axes.sampleEnd = grid.sampleEnd;
    axes.samplesPerLine = grid.samplesPerLine;
    axes.firstIndex = view->firstIndex();
    axes.horizontalKind = view->horizontalAxisStyle().kind();
    axes.verticalKind = view->verticalAxisStyle().kind();
    axes.horizontalUnit = view->horizontalAxisUnit();
    axes.verticalUnit = view->verticalAxisUnit();
    if (planLines) {
        view->horizontalValueRange(axes.horizontalLow, axes.horizontalHigh);
        view->verticalValueRange(axes.verticalLow, axes.verticalHigh);
    }
    return axes;
}

// The C-scan hands its cursors its picture's result: one buffer of a line of the laws per
// shown position.
bool composesPlanLines(int viewType, const QList<SampleBuffer>& frames)
{
    constexpr int cScanViewType = 7;
    return viewType == cScanViewType && frames.size() == 1;
}

// The beam pass walks each law's samples as the frame holds them (the view's samples per
// line, the file's count) along the sound path the true-geometry view draws them on: law k
// between its two boundaries, sample c at the c-th of the samples spread evenly from the
// scan's path start to its end. Each law's line is laid so that the pass's sample
// position (start + step x (c + fraction)) is that point. Laws without a boundary keep
// the law table's line. Caller holds the tree lock.
void readSoundPaths(hmi::model::ScanNode* scan, int samples, BoxPassRecord& record)
{
    if (samples < 2)
        return;
    const ScanBeams beams = scanBeamsOf(scan);
    const QVector<QVector3D> points = beamBoundaryPoints(beams.outlines, beams.start, beams.end, 2);
    const int laws = int(beams.outlines.size());
    if (laws == 0 || points.size() != 2 * (laws + 1))
        return;
    const auto scene = [](const QVector3D& p) { return QPointF(p.x(), p.z()); };
    record.beams.resize(laws);
    for (int k = 0; k < laws; ++k) {
        const QPointF first = (scene(points[2 * k]) + scene(points[2 * k + 2])) / 2.0;
        const QPointF last = (scene(points[2 * k + 1]) + scene(points[2 * k + 3])) / 2.0;
        const QPointF step = (last - first) / (samples - 1);
        const QPointF start = first - step * BoxPassConstants::positionFraction;
        record.beams[k] = {start, start + step * samples};
    }
    record.samplesPerBeam = samples;
}

} // namespace

BoxCursorBase::BoxCursorBase(int cursorNumber, ViewBase* view, const hmi::model::StylePair& styles, const int& kind,
                             bool isAnnotation)
    : CursorBase(cursorNumber, view, styles, kind, 4, isAnnotation)
{
    if (!isAnnotation)
        return;
    ParamSysLocker locker;
    if (auto* box = dynamic_cast<AnnotationCursorNode*>(node()))
        box->setViewAxesForViewType(view->typeCode());
}

void BoxCursorBase::viewNotification(const QList<SampleBuffer>& buffers, const int& dataKind, const int& unused)
{
    Q_UNUSED(unused)
    const auto [first, second] = view()->cursors().snapshotFields();
    computeMeasurements(buffers, dataKind, first, second);
}

void BoxCursorBase::nameChanged()
{
    removeDerivedNodes();
}

void BoxCursorBase::setPassObserver(PassObserver observer)
{
    passObserver.store(observer);
}

std::pair<QRectF, QRectF> BoxCursorBase::boxRect(CursorNode* node)
{
    if (!node || node->points->elementCount() < 4)
        return {};
    const auto* first = node->point(0);
    const auto* last = node->point(3);
    const auto corner = [node](const hmi::model::CursorMeasurements* point) {
        auto* p = const_cast<hmi::model::CursorMeasurements*>(point);
        return QPointF(node->styles.first.coordinateOf(p), node->styles.second.coordinateOf(p));
    };
    // An empty rectangle united with the two corners: width and height never negative.
    const QRectF rect = QRectF(corner(first), corner(last)).normalized();
    return {rect, rect};
}

bool BoxCursorBase::readPassRecord(int dataKind, int frameCount, BoxPassRecord& record, int planLaws)
{
    const bool planLines = planLaws > 0;
    const GridAxes axes = readGridAxes(view(), planLines);
    ParamSysLocker locker;
    auto* box = dynamic_cast<AnnotationCursorNode*>(node());
    hmi::model::FileNode* file = fileNode();
    if (!box || !file)
        return false;
    hmi::model::ScanNode* scan = box->scan();
    hmi::model::ConfigNode* config = file->config();
    const hmi::model::InspectionNode* inspection = config ? config->inspection() : nullptr;
    const hmi::model::EncoderSetupNode* encoder = config ? config->encoderSetup() : nullptr;
    if (!scan || !inspection || !encoder)
        return false;

    record.viewType = view()->typeCode();
    record.dataKind = dataKind;
    record.depthData = view()->isDepthData();
    record.absoluteDepth = !view()->isZeroOffset();
    const auto rects = boxRect(box);
    record.rect = rects.first;
    record.extentRect = rects.second;

    DefectZoneSettings& settings = record.settings;
    settings.absoluteMode = int(inspection->annotationDetectionMode()->value()) == 1;
    // The file keeps the amplitude bounds as shares of full scale, the pass compares percent.
    settings.lowerAmplitude = inspection->annotationMinAmpl()->value() * 100.0;
    settings.upperAmplitude = inspection->annotationMaxAmpl()->value() * 100.0;
    settings.rectified = inspection->annotationAmplAbsolute()->value();
    settings.attenuation = inspection->annotationDbAtt()->value();
    settings.inverted = inspection->annotationDbInverted()->value();
    settings.lowerDepth = inspection->annotationMinDepth()->value();
    settings.upperDepth = inspection->annotationMaxDepth()->value();
    settings.bondingReference = inspection->bondingRatioReference()->value();

    if (const hmi::model::ViewNode* viewNode = view()->viewNode())
        record.secondCursorUnset = viewNode->secondaryCursor.isUnset();
    record.samplesPerBeam = scan->samplePoints().value();
    for (const hmi::model::LawRecord& law : scan->lawTable().records()) {
        record.beams.append({QPointF(law.exitPoint[0], law.exitPoint[2]), QPointF(law.endPoint[0], law.endPoint[2])});
        record.beamPositions.append(QPointF(law.position[0], law.position[1]));
    }
    if (isBeamView(record.viewType))
        readSoundPaths(scan, axes.samplesPerLine, record);

    // Frame i of the snapshot lies at its share of the scan axis the view shows.
    record.scanStep = frameCount > 0 ? (axes.scanLast - axes.scanFirst) / frameCount : 0.0;
    record.framePositions.resize(frameCount);
    for (int i = 0; i < frameCount; ++i)
        record.framePositions[i] = axes.scanFirst + record.scanStep * (i + BoxPassConstants::positionFraction);
    record.sampleStart = axes.sampleStart;
    record.sampleStep = axes.samplesPerLine > 0 ? (axes.sampleEnd - axes.sampleStart) / axes.samplesPerLine : 0.0;
    // Frames mark the axis of style kind 6 (the frame extractor's), shown as kind 8 while
    // the scan is not encoded; x unless y has it.
    const auto showsFrames = [](int kind) { return kind == 6 || kind == 8; };
    record.scanAlongX = showsFrames(box->styles.first.kind()) || !showsFrames(box->styles.second.kind());
    record.samplesAreLaws = planLines;
    if (planLines) {
        // Line i is the view's i-th shown position, at the scan axis' own step; the laws
        // fill the other axis in equal bands, as the picture draws them.
        record.scanStep = axes.scanStep;
        for (int i = 0; i < frameCount; ++i)
            record.framePositions[i] = axes.scanFirst + axes.scanStep * i;
        const float low = record.scanAlongX ? axes.verticalLow : axes.horizontalLow;
        const float high = record.scanAlongX ? axes.verticalHigh : axes.horizontalHigh;
        record.sampleStart = low;
        record.sampleStep = (double(high) - double(low)) / planLaws;
    }
    record.boxArea = box->planeArea.value();

    // A coordinate shown as the laws' beam angles keeps its unit in the box's extent.
    const auto angleUnitOf = [&axes](int kind) {
        const int unit = kind == axes.horizontalKind ? axes.horizontalUnit
                         : kind == axes.verticalKind ? axes.verticalUnit
                                                     : 0;
        return unit == hmi::Degrees ? unit : 0;
    };

    PublishContext context;
    context.circular = encoder->mode()->isValue1or2();
    context.positionCount = encoder->axis(0) ? encoder->axis(0)->count()->value() : 0;
    context.frameOffset = axes.firstIndex;
    context.divisor = int(scan->sampleDivisor().value());
    context.coordinateUnits = {angleUnitOf(box->styles.first.kind()), angleUnitOf(box->styles.second.kind())};
    m_publishContext = context;

    // Without samples per beam a beam has no step, and a circular scan without positions
    // no wrap: nothing is computed.
    if (record.samplesPerBeam <= 0)
        return false;
    if (context.circular && context.positionCount <= 0)
        return false;
    return true;
}

void BoxCursorBase::computeMeasurements(const QList<SampleBuffer>& frames, int dataKind, int snapshotFirst,
                                        int snapshotSecond)
{
    if (frames.isEmpty())
        return;
    if (isListView(view()->typeCode())) {
        try {
            measureMembers();
        } catch (const Exception& e) {
            logError(QStringLiteral("Box %1: its member cursors are not read: %2").arg(id(), e.message()));
        }
        return;
    }
    // The C-scan's lines point into its composed buffer, which outlives the pass.
    int planLaws = 0;
    QList<SampleBuffer> lines;
    if (composesPlanLines(view()->typeCode(), frames)) {
        {
            ViewLocker locker(view());
            planLaws = view()->grid().lineCount;
        }
        lines = splitComposedLines(frames.first(), planLaws);
        if (lines.isEmpty())
            return;
    }
    const QList<SampleBuffer>& snapshot = planLaws > 0 ? lines : frames;
    BoxPassRecord record;
    try {
        if (!readPassRecord(dataKind, int(snapshot.size()), record, planLaws))
            return;
    } catch (const Exception& e) {
        logError(QStringLiteral("Box %1: its measurement is not read: %2").arg(id(), e.message()));
        return;
    }
    record.snapshotFirst = snapshotFirst;
    record.snapshotSecond = snapshotSecond;
    if (PassObserver observer = passObserver.load())
        observer();
    const BoxPassResult result = runBoxPass(record, snapshot);
    publish(record, result, snapshot);
}

void BoxCursorBase::measureMembers()
{
    ParamSysLocker locker;
    auto* box = dynamic_cast<AnnotationCursorNode*>(node());
    if (!box)
        return;
    const QRectF rect = boxRect(box).first;
    QStringList ids;
    QVector<QPointF> points;
    const CursorList& list = view()->cursors();
    for (int i = 0; i < list.count(); ++i) {
        CursorBase* cursor = list.at(i);
        CursorNode* member = cursor && cursor->kind() == HyperbolicKind ? cursor->node() : nullptr;
        if (!member || member->points->elementCount() < 1)
            continue;
        const QPointF first(box->styles.first.coordinateOf(member->point(0)),
                            box->styles.second.coordinateOf(member->point(0)));
        // Edges included.
        if (first.x() < rect.left() || first.x() > rect.right() || first.y() < rect.top()
            || first.y() > rect.bottom())
            continue;
        ids << cursor->id();
        points << first;
    }
    box->memberCursorIds.setValue(ids);
    if (ids.isEmpty())
        return;
    box->evalBoxValue.setValue(convexHullArea(points));
    QPointF low = points.first();
    QPointF high = points.first();
    for (const QPointF& p : std::as_const(points)) {
        low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
        high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
    }
    box->setBoxBounds(low, high);
}

void BoxCursorBase::publish(const BoxPassRecord& record, const BoxPassResult& result,
                            const QList<SampleBuffer>& frames)
{
    const BoxStatistics& stats = result.statistics;
    if (stats.count == 0)
        return;
    const PublishContext& context = m_publishContext;
    {
        ParamSysLocker locker;
        auto* box = dynamic_cast<AnnotationCursorNode*>(node());
        if (!box)
            return;
        box->invalidateEvaluation();
        if (!record.depthData) {
            const qint16 maximum = qint16(int(stats.maximum));
            box->evalAmplitude1.setValue(amplitudePercentOf(maximum));
            box->minimumAmplitude.setValue(amplitudePercentOf(qint16(int(stats.minimum))));
            box->evalAmplitude2.setValue(stats.mean);
            box->standardDeviation.setValue(stats.stdDev);
            box->bondingRatio.setValue(stats.ratio);
            double decibels = 0.0;
            // A maximum of 0 has no decibel value: the leaf takes its lowest value.
            if (!amplitudeToDecibels(maximum, context.divisor, context.gain, decibels))
                decibels = box->evalAmplitudeDb.minimum();
            box->evalAmplitudeDb.setValue(decibels);
        }
        box->boundUnits = {};
        box->boundUnits[size_t(std::clamp(box->horizontalAxis.value(), 0, 2))] = context.coordinateUnits[0];
        box->boundUnits[size_t(std::clamp(box->verticalAxis.value(), 0, 2))] = context.coordinateUnits[1];
        box->evalBoxValue.setValue(result.extent.area);
        const BoxExtent& extent = result.extent;
        if (extent.x1 != extent.x0 && extent.y1 != extent.y0)
            box->setBoxBounds(QPointF(extent.x0, extent.y0), QPointF(extent.x1, extent.y1));
    }

    // The maximum as the slot's sample: the first slot, the second on depth views; on
    // depth views the minimum goes to the third record.
    const bool second = record.depthData;
    SamplePlace place;
    int maximumLaw = -1;
    int maximumStep = 0;
    bool maximumPlaced = false;
    if (placeOf(record, frames, stats.maxFrame, stats.maxSample, QPointF(stats.maxX, stats.maxY), place)) {
        maximumPlaced = true;
        maximumLaw = place.law;
        maximumStep = place.step;
        // Kept (mode 0) as well as written: the flush at the end of the pass puts a slot's
        // record where its kept sample stands, and clears it when none was kept.
        const double value = amplitudePercentOf(qint16(int(stats.maximum)));
        if (place.inScanUnits)
            storeSample(second, true, 0, place.position, place.firstIndex, place.secondIndex, value, 0.0);
        else
            storeSample(second, true, 0, place.firstIndex, place.secondIndex, value, 0.0);
    }
    // The pass keeps no physical position of the minimum: data kind 0 has no third record.
    if (record.depthData && record.dataKind != 0
        && placeOf(record, frames, stats.minFrame, stats.minSample, QPointF(), place)) {
        ParamSysLocker locker;
        if (auto* box = dynamic_cast<AnnotationCursorNode*>(node())) {
            hmi::model::CursorMeasurements& third = box->evalMeasurements3;
            try {
                if (place.inScanUnits) {
                    placeRecordInView(&third, place.firstIndex, place.secondIndex);
                    third.setPosition(place.position[0], place.position[1], place.position[2]);
                } else {
                    third.setPositionFromView(place.firstIndex, place.secondIndex);
                }
                third.sizingAmplitude->setValue(amplitudePercentOf(qint16(int(stats.minimum))));
            } catch (const Exception& e) {
                logError(QStringLiteral("Box %1: its minimum is not placed: %2").arg(id(), e.message()));
            }
        }
    }
    flushSamples();
    if (maximumLaw >= 0)
        placeOnLaw(second, maximumLaw, maximumStep);
    else if (record.dataKind == 0 && isBeamView(record.viewType) && maximumPlaced)
        // The beam pass's maximum is a law's sample of the frame: the record stands on
        // them, as a point cursor put there would.
        placeOnLaw(second, stats.maxFrame, stats.maxSample);
    if (maximumPlaced)
        storeMaximumPosition(second);
}

void BoxCursorBase::storeMaximumPosition(bool second)
{
    ParamSysLocker locker;
    auto* box = dynamic_cast<AnnotationCursorNode*>(node());
    hmi::model::CursorMeasurements* at = box ? slotRecord(box, second) : nullptr;
    if (!at)
        return;
    // The maximum where the view's two axes place it, on the data axes they show; the axis
    // the view does not show keeps no position.
    hmi::model::AnnotationValueLeaf* positions[] = {&box->evalPosition0, &box->evalPosition1, &box->evalPosition2};
    const auto store = [&](int axis, const hmi::model::StyleHandle& style) {
        const double value = style.coordinateOf(at);
        if (std::isfinite(value))
            positions[std::clamp(axis, 0, 2)]->setValue(value);
    };
    try {
        store(box->horizontalAxis.value(), box->styles.first);
        store(box->verticalAxis.value(), box->styles.second);
    } catch (const Exception& e) {
        logError(QStringLiteral("Box %1: the position of its maximum is not stored: %2").arg(id(), e.message()));
    }
}

void BoxCursorBase::placeOnLaw(bool second, int law, int step)
{
    ParamSysLocker locker;
    CursorNode* box = node();
    hmi::model::CursorMeasurements* record = box ? slotRecord(box, second) : nullptr;
    if (!record)
        return;
    // The flush put the record at its frame's position; a law's strongest gated value
    // stands at the step it was found at (the law's first where its line keeps none).
    try {
        record->setPositionFromView(step, law);
    } catch (const Exception& e) {
        logError(QStringLiteral("Box %1: its maximum is not placed on its law: %2").arg(id(), e.message()));
    }
}

bool BoxCursorBase::placeOf(const BoxPassRecord& record, const QList<SampleBuffer>& frames, int frame, int sample,
                            const QPointF& physical, SamplePlace& place) const
{
    const PublishContext& context = m_publishContext;
    place = SamplePlace();
    int frameIndex = 0;
    if (!wrapFrameIndex(frame, context.frameOffset, context.circular, context.positionCount, frameIndex))
        return false;
    const SampleBuffer buffer = frames.value(frame);
    const int index = sampleIndexAt(buffer, sample, isStripView(record.viewType));
    switch (record.dataKind) {
    case 0:
        if (record.samplesAreLaws) {
            // The C-scan's value of a law and position: the record stands on that law at
            // the frame's position (placeOnLaw), as the picture and the table show it.
            place.law = index;
            place.firstIndex = index;
            place.secondIndex = frameIndex;
            // The line keeps the sample of each law's trace its value was found at.
            if (int found = -1; indexTableEntry(buffer, 3, index, found) && found >= 0)
                place.step = found;
            return true;
        }
        // The beam pass's positions are (lateral, depth): the record's x and z.
        place.inScanUnits = true;
        place.position = {{physical.x(), 0.0, physical.y()}};
        place.firstIndex = index;
        place.secondIndex = frameIndex;
        return true;
    case 1: {
        const quint32 count = buffer.count();
        place.firstIndex = count > 0 ? int(qint64(index) * record.samplesPerBeam / qint64(count)) : index;
        place.secondIndex = frameIndex;
        return true;
    }
    case 3: {
        int v = 0;
        if (!indexTableEntry(buffer, 0, sample, v))
            return false;
        place.firstIndex = v % record.samplesPerBeam;
        place.secondIndex = v / record.samplesPerBeam;
        return true;
    }
    case 4: {
        int t1 = 0;
        int t2 = 0;
        int t3 = 0;
        if (!indexTableEntry(buffer, 0, sample, t1) || !indexTableEntry(buffer, 1, sample, t2)
            || !indexTableEntry(buffer, 2, sample, t3))
            return false;
        if (record.secondCursorUnset) {
            place.firstIndex = t3 - t2;
            place.secondIndex = t1;
            return true;
        }
        // In scan units: the beam's two position coordinates and the depth at the sample's
        // share of the beam.
        if (t1 < 0 || t1 >= record.beams.size() || t1 >= record.beamPositions.size())
            return false;
        const BeamLine& beam = record.beams.at(t1);
        const QPointF& position = record.beamPositions.at(t1);
        const double share = std::abs(double(t3) - double(t2)) / record.samplesPerBeam;
        place.inScanUnits = true;
        place.position = {{position.x(), position.y(), beam.start.y() + (beam.end.y() - beam.start.y()) * share}};
        place.firstIndex = index;
        place.secondIndex = frameIndex;
        return true;
    }
    default: return false;
    }
}

hmi::model::CursorMeasurements* BoxCursorBase::slotRecord(CursorNode* cursor, bool second) const
{
    // A box's first and second records are its node's first two evaluation records.
    if (second) {
        if (auto* box = dynamic_cast<AnnotationCursorNode*>(cursor))
            return &box->evalMeasurements2;
    }
    return CursorBase::slotRecord(cursor, second);
}

} // namespace hmi::views2d

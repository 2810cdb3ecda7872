#include "views2d/ascanview.h"

#include "views2d/axisranges.h"
#include "views2d/cursorframe.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/echowindow.h"
#include "views2d/indexmaps.h"
#include "views2d/layers/beampaths.h"
#include "views2d/layers/curvelayers.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/layers/tracereader.h"
#include "views2d/measurementmapping.h"
#include "views2d/pixelconversions.h"
#include "views2d/samples/samplebuffer.h"
#include "views2d/tracetime.h"
#include "views2d/viewkinds.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "base/valuestore.h"
#include "model/config/partnode.h"
#include "model/config/scanarrays.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/valuerecord.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/curvegroups.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"
#include "ui/csvdataexporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

namespace {

// The trace's chain: the stored frame's beam, the newest one kept, the gain on the way out.
QList<StageFactory*> aScanStages()
{
    static NamedStageFactory decoder(QStringLiteral("AscanDecoder"), 0);
    static NamedStageFactory accumulator(QStringLiteral("LatestAccumulator"), 0);
    static NamedStageFactory gain(QStringLiteral("GainStage"), 0);
    return {&decoder, &accumulator, &gain};
}

hmi::model::FileNode* fileOf(const QString& fileId)
{
    return dynamic_cast<hmi::model::FileNode*>(hmi::model::FilesSection::instance()->tryChild(fileId));
}

// The followed cursor's first point. Caller holds the tree lock; throws the tree's
// exception when the cursor or its point is gone.
hmi::model::CursorMeasurements* boundPoint(const ViewBase& view)
{
    hmi::model::CursorNode* cursor = view.boundCursorNode();
    if (cursor->points->elementCount() == 0)
        throw Exception(QStringLiteral("The cursor %1 has no point").arg(cursor->objectName()), 2);
    return cursor->point(0);
}

template <typename Leaf>
Leaf* roleLeaf(const hmi::model::ViewNode& node, hmi::model::ViewRoleDefinitions::Row row)
{
    return hmi::model::viewRoleSetting<Leaf>(node.settings, row);
}

// Whether the view node asks for the followed cursor's law; a node without the setting
// follows it. Caller holds the tree lock.
bool followsCursorLaw(const hmi::model::ViewNode* node)
{
    const auto* follow = node ? roleLeaf<hmi::model::SwitchableBoolLeaf>(*node, hmi::model::ViewRoleDefinitions::LawOverride)
                              : nullptr;
    return !follow || follow->value();
}

// A role setting's double; 0 without the setting. Caller holds the tree lock.
double roleValue(const hmi::model::ViewNode& node, hmi::model::ViewRoleDefinitions::Row row)
{
    const auto* leaf = roleLeaf<hmi::model::SwitchableDoubleLeaf>(node, row);
    return leaf ? leaf->value() : 0.0;
}

// The curve cursor of each of the scan's reference-curve groups, in the groups' order.
struct CurveGroupCursor
{
    int kind;
    QString (CursorList::*add)();
};
constexpr CurveGroupCursor curveGroupCursors[hmi::model::CurveGroupCount] = {
    {RecordedCurveKind, &CursorList::addRecordedCurveCursor},
    {ComputedCurveKind, &CursorList::addComputedCurveCursor},
    {CorrectionCurveKind, &CursorList::addCorrectionCurveCursor},
};

// A sample position from microseconds at a rate, rounded half up and held to the int range.
int samplesOf(double microseconds, double samplesPerMicrosecond)
{
    return traceSamplesOf(microseconds / AScanView::synchronisationTimeFactor, samplesPerMicrosecond);
}

// Whether the view mirrors its x axis, by orientation: the painter context mirrors the
// picture alike.
constexpr bool aScanMirrorsX[4] = {false, true, false, false};

// The entry of a monotone map (rising or falling over 0..count-1) whose pixel is nearest
// to p; -1 for an empty map.
template <typename PixelOf>
int nearestEntry(int count, PixelOf pixelOf, int p)
{
    if (count <= 0)
        return -1;
    const bool rising = pixelOf(0) <= pixelOf(count - 1);
    int low = 0;
    int high = count - 1;
    // The first entry at or beyond p in the map's direction.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (rising ? pixelOf(middle) < p : pixelOf(middle) > p)
            low = middle + 1;
        else
            high = middle;
    }
    if (low > 0 && std::abs(pixelOf(low - 1) - p) <= std::abs(pixelOf(low) - p))
        return low - 1;
    return low;
}

// A trace position of a data-window sample: the window counts the recorded samples, the
// view every divisor-th one.
double traceFraction(qint64 sample, int samples)
{
    return samples > 0 ? double(sample) / double(samples) : 0.0;
}

} // namespace

AScanView::AScanView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : ViewBase(typeCode, fileId, scanId, ViewKindArgs(typeCode).scanAxisEncoded, ViewKindArgs(typeCode).cursorStyleFlag,
               ViewKindArgs(typeCode).firstAxis, ViewKindArgs(typeCode).secondAxis, nodeName, aScanStages())
{
    setBufferSizeRule(ViewKindArgs(typeCode).rule);
    {
        ViewLocker locker(this);
        image().curveLayer = &aScanCurveLayer;
        image().referenceLayer = &aScanCurveLayer;
        image().layout = std::make_unique<CurveLayout>();
        image().coordMap.fill(0, 65536);
    }
    orientationChanging(orientation());
    computeState();
    // The trace is the followed cursor's frame and, while the view follows the cursor's
    // law, its law: a move that keeps both shows nothing new.
    m_frames = std::make_unique<CursorFrameFollower>(this, [this] {
        CursorFrameKey key;
        key.frame = boundFrameNumber();
        ParamSysLocker locker;
        if (followsCursorLaw(viewNode()))
            key.law = boundPoint(*this)->pathIndex->value();
        return key;
    });
}

AScanView::~AScanView()
{
    shutdown();
}

int AScanView::followedLaw() const
{
    return followsCursorLaw(viewNode()) ? boundPoint(*this)->pathIndex->value() : -1;
}

// --- configuration ---------------------------------------------------------------------

void AScanView::registerDependencies()
{
    ViewBase::registerDependencies();
    ParamSysLocker locker;
    hmi::model::ViewNode* node = viewNode();
    hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
    hmi::model::FileNode* file = fileOf(fileId());
    if (!node || !scan || !file)
        return;
    const char* slot = SLOT(configurationChanged());
    scan->dataWindowFlag().connectChanged(this, slot);
    scan->dataWindowStart().connectChanged(this, slot);
    scan->dataWindowWidth().connectChanged(this, slot);
    scan->dataWindowCentre().connectChanged(this, slot);
    scan->dataWindowLevel().connectChanged(this, slot);
    scan->sampleDivisor().connectChanged(this, slot);
    file->config()->part()->thickness()->connectChanged(this, slot);
    using Roles = hmi::model::ViewRoleDefinitions;
    if (auto* synchronised = roleLeaf<hmi::model::SwitchableBoolLeaf>(*node, Roles::Synchronised))
        synchronised->connectChanged(this, slot);
    // A new search looks at the trace again, and a new band is drawn with it; another law
    // brings another trace.
    const char* search = SLOT(configurationAndTraceChanged());
    for (const Roles::Row row : {Roles::Synchronisation, Roles::SynchronisationStart, Roles::SynchronisationLength,
                                 Roles::SynchronisationThreshold})
        if (hmi::param::Param* leaf = node->settings.tryChild(QLatin1String(Roles::tags[row])))
            leaf->connectChanged(this, search);
    for (const Roles::Row row : {Roles::Band, Roles::BandStart, Roles::BandWidth})
        if (hmi::param::Param* leaf = node->settings.tryChild(QLatin1String(Roles::tags[row])))
            leaf->connectChanged(this, search);
    if (auto* follow = roleLeaf<hmi::model::SwitchableBoolLeaf>(*node, Roles::LawOverride))
        follow->connectChanged(this, SLOT(refresh()));
    for (int group = 0; group < hmi::model::CurveGroupCount; ++group) {
        const auto curveGroup = hmi::model::CurveGroup(group);
        const auto switchRow = hmi::model::curveGroupDisplaySwitch(curveGroup);
        if (auto* display = roleLeaf<hmi::model::SwitchableBoolLeaf>(*node, switchRow))
            display->connectChanged(this, slot);
        const hmi::model::CurveGroupLeaves leaves = hmi::model::curveGroupLeaves(*scan, curveGroup);
        if (leaves.mode)
            leaves.mode->connectChanged(this, slot);
        if (leaves.active)
            leaves.active->connectChanged(this, slot);
    }
    m_frames->follow();
    // The automatic cursors the configuration asks for stand from the start: a view made
    // again from a layout shows the curves its scan keeps on.
    QMetaObject::invokeMethod(this, "configurationChanged", Qt::QueuedConnection);
}

void AScanView::applyConfiguration()
{
    ViewLocker locker(this);
    ViewBase::applyConfiguration();
    computeState();
    layoutTrace();
    callChangeCallback();
}

void AScanView::configurationChanged()
{
    ViewLocker locker(this);
    bool noSearch = false;
    bool gateShown = false;
    bool curveShown[hmi::model::CurveGroupCount] = {};
    {
        ParamSysLocker treeLocker;
        hmi::model::ViewNode* node = viewNode();
        hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
        if (node && scan) {
            // The synchronised mode is offered only while the view looks for the echo.
            auto* synchronised = roleLeaf<hmi::model::SwitchableBoolLeaf>(*node, hmi::model::ViewRoleDefinitions::Synchronised);
            const bool searching = searchesEcho(*node);
            if (synchronised && synchronised->isSwitchedOn() != searching)
                synchronised->setSwitchedOn(searching);
            noSearch = !searching || (synchronised && synchronised->value());
            gateShown = !noSearch;
            if (noSearch)
                m_state.syncSampleIndex = 0;
            // A curve's switch is offered while its group asks for the curve; observers
            // hear of a changed offer only.
            for (int group = 0; group < hmi::model::CurveGroupCount; ++group) {
                const auto curveGroup = hmi::model::CurveGroup(group);
                auto* display =
                    roleLeaf<hmi::model::SwitchableBoolLeaf>(*node, hmi::model::curveGroupDisplaySwitch(curveGroup));
                const bool asked = hmi::model::isCurveGroupAsked(*scan, curveGroup);
                if (display && display->isSwitchedOn() != asked) {
                    display->setSwitchedOn(asked);
                    display->notifyObservers();
                }
                curveShown[group] = asked && display && display->value();
            }
        }
    }
    // No echo is looked for: the owner and the cursors hear that the trace starts at 0.
    if (noSearch) {
        callChangeCallback();
        cursors().updateCursors();
    }
    computeState();
    layoutTrace();
    // The search window is a cursor of its own while the view looks for the echo.
    if (gateShown)
        cursors().addScanGateCursor();
    else
        cursors().removeCursorsOfKind(ScanGateKind);
    for (int group = 0; group < hmi::model::CurveGroupCount; ++group) {
        const CurveGroupCursor& row = curveGroupCursors[group];
        if (!curveShown[group])
            cursors().removeCursorsOfKind(row.kind);
        else if (!cursors().hasKind(row.kind))
            (cursors().*row.add)();
    }
    if (isLeadStageMode())
        requestRepaint();
}

void AScanView::configurationAndTraceChanged()
{
    configurationChanged();
    refresh();
}

void AScanView::computeState()
{
    ViewLocker locker(this);
    ParamSysLocker treeLocker;
    hmi::model::FileNode* file = fileOf(fileId());
    hmi::model::ViewNode* node = viewNode();
    hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
    AScanState& s = m_state;
    if (!file || !scan) {
        s.surfacePosition = s.backWallPosition = s.windowStart = s.windowEnd = 0.0;
        s.rangeValid = false;
        s.windowPositive = true;
        return;
    }
    computeLawLines(fileId(), *scan);

    // The scan's data window, the window its traces are aligned on.
    const GateSlot window = dataWindowOf(*scan);
    const int samples = grid().samplesPerLine;
    if (window.present && samples > 0) {
        s.windowStart = traceFraction(window.start, samples);
        s.windowEnd = traceFraction(window.end, samples);
        s.windowPositive = window.level >= 0;
        s.windowValid = true;
    } else {
        s.windowStart = s.windowEnd = 0.0;
        s.windowPositive = true;
        s.windowValid = false;
    }
    // The band the view node marks over the trace, from its start to start + width.
    using Roles = hmi::model::ViewRoleDefinitions;
    const auto* band = node ? roleLeaf<hmi::model::SwitchableBoolLeaf>(*node, Roles::Band) : nullptr;
    if (band && band->value() && samples > 0) {
        const double perMicrosecond = traceSamplesPerMicrosecond(*scan);
        const double start = roleValue(*node, Roles::BandStart);
        s.bandStart = traceFraction(samplesOf(start, perMicrosecond), samples);
        s.bandEnd = traceFraction(samplesOf(start + roleValue(*node, Roles::BandWidth), perMicrosecond), samples);
        s.bandValid = true;
    } else {
        s.bandStart = s.bandEnd = 0.0;
        s.bandValid = false;
    }
}

void AScanView::computeLawLines(const QString& fileId, hmi::model::ScanNode& scan)
{
    AScanState& s = m_state;
    s.rangeValid = false;
    s.surfacePosition = s.backWallPosition = 0.0;
    hmi::model::ValueRecordPtr mapping = hmi::model::makeValueRecord();
    try {
        hmi::model::makeFileValueSource2(mapping, fileId, scanId(), false);
        const int law = boundLawIndex();
        hmi::model::ScanValuesRecord* values = hmi::model::ScanValuesRecord::of(&scan);
        const QVector<hmi::model::PathPolyline>& paths = values->pathList().records();
        if (!mapping->isEmpty() && law >= 0 && law < paths.size() && !paths.at(law).isEmpty()) {
            int legs = 0;
            const double surface = paths.at(law).first().cumulativeLength;
            const double backWall = surface + legGeometry(legs);
            // The scan's depth source reads a sound path back into a trace position with
            // its third mapping (its second is the depth's rate); a line scan's segment
            // with its second.
            const auto position = [&mapping](double path) {
                return mapping->isScan() ? mapping->valueAt3(path) : mapping->valueAt2(path);
            };
            s.surfacePosition = position(surface);
            s.backWallPosition = position(backWall);
            s.rangeValid = std::isfinite(s.surfacePosition) && std::isfinite(s.backWallPosition);
        }
    } catch (const Exception& error) {
        // A scan without its timing or its laws yet, or a view without its cursor, has no
        // metal path along the trace: no lines.
        logDebug(QStringLiteral("View %1 draws no surface or back wall: %2").arg(viewId(), error.message()));
    }
    if (!s.rangeValid)
        s.surfacePosition = s.backWallPosition = 0.0;
    hmi::model::releaseValueSourcePtr(mapping);
}

void AScanView::readDataLayout(DataLayoutRecord& record)
{
    ViewBase::readDataLayout(record);
    ParamSysLocker locker;
    // Without the law of the cursor the decoder keeps the base's beam.
    if (followsCursorLaw(viewNode()))
        record.selectedBeam = quint32(std::max(0, boundPoint(*this)->pathIndex->value()));
    record.requestedBlock = quint32(std::max(0, dataGroupIndex()));
    record.maxBeams = quint32(std::max(0, record.lineCount));
    record.expectedSamples = quint32(std::max(0, grid().samplesPerLine));
}

void AScanView::fillCursorBuffer1(StageRecord& record)
{
    // The one frame the followed cursor stands on.
    m_frames->noteRequested();
    record = boundCursorFrameSource(*this);
}

void AScanView::fillCursorBuffer2(StageRecord& record)
{
    // The followed cursor may stand on another law now: its lines with it.
    computeState();
    layoutTrace();
    DataLayoutRecord layout;
    try {
        readDataLayout(layout);
    } catch (const Exception& error) {
        logWarning(QStringLiteral("View %1 keeps its decoder's record: %2").arg(viewId(), error.message()));
        return;
    }
    record = QVariant::fromValue(static_cast<const DecoderSettings&>(layout));
}

// --- the followed cursor's trace ----------------------------------------------------------

qint64 AScanView::boundFrameNumber() const
{
    return boundCursorFrame(*this);
}

int AScanView::boundLawIndex() const
{
    ParamSysLocker locker;
    return boundPoint(*this)->pathIndex->value();
}

int AScanView::dataGroupIndex() const
{
    ParamSysLocker locker;
    hmi::model::FileNode* file = fileOf(fileId());
    if (!file)
        return 0;
    const auto scans = file->config()->scans()->children();
    for (int i = 0; i < scans.size(); ++i)
        if (scans.at(i)->objectName() == scanId())
            return i;
    return 0;
}

int AScanView::shownLawIndex() const
{
    return std::max(0, boundLawIndex());
}

bool AScanView::readTrace(QVector<qint16>& out) const
{
    const qint64 frame = boundFrameNumber();
    const int law = shownLawIndex();
    const int group = dataGroupIndex();
    QByteArray bytes;
    {
        ParamSysLocker locker;
        hmi::model::FileNode* file = fileOf(fileId());
        ValueStore* store = file ? file->store() : nullptr;
        if (!store || frame < 0)
            return false;
        bytes = store->readBlock(frame);
    }
    return views2d::readTrace(bytes, quint32(group), law, out);
}

// --- synchronisation ---------------------------------------------------------------------

void AScanView::updateSyncSample(const QList<SampleBuffer>& traces)
{
    const int before = m_lastSample;
    const int n = grid().samplesPerLine;
    const SampleBuffer newest = traces.isEmpty() ? SampleBuffer() : traces.constLast();
    bool searched = false;
    {
        ParamSysLocker locker;
        hmi::model::ViewNode* node = viewNode();
        hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
        if (!scan)
            return;
        auto* synchronised = roleLeaf<hmi::model::SwitchableBoolLeaf>(*node, hmi::model::ViewRoleDefinitions::Synchronised);
        if (!searchesEcho(*node)) {
            m_lastSample = n - 1;
        } else if (synchronised && synchronised->value()) {
            m_lastSample = newest.isNull() ? n - 1 : lastValidSample(newest);
            m_state.syncSampleIndex = 0;
        } else {
            EchoWindow window;
            echoWindowOf(*node, *scan, window);
            m_state.syncSampleIndex = echoSampleIn(newest, window);
            m_lastSample = n - 1;
            searched = true;
        }
    }
    // The echo found moves what the cursors measure from: the owner and the cursors hear
    // of it (the cursors on their own thread), and the cursors may take any sample of the
    // trace.
    if (searched) {
        callChangeCallback();
        cursors().setSampleLimit(n - 1);
        cursors().updateCursors();
    }
    if (m_lastSample != before) {
        layoutTrace();
        requestRepaint();
    }
}

double AScanView::legGeometry(int& legCount) const
{
    ParamSysLocker locker;
    hmi::model::FileNode* file = fileOf(fileId());
    hmi::model::ViewNode* node = viewNode();
    hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
    if (!file || !node || !scan)
        throw Exception(QStringLiteral("View %1 has no scan").arg(viewId()), 2);
    hmi::model::PartNode* part = file->config()->part();
    LegPart leg;
    leg.thickness = part->thickness()->value();
    leg.radius = part->radius()->value();
    const int shape = part->shape()->toVariant().toInt();
    leg.curved = shape == 1 || shape == 2;
    const int law = boundPoint(*this)->pathIndex->value();
    const QVector<hmi::model::LawRecord> laws = scan->lawTable().records();
    const double angle = law >= 0 && law < laws.size() ? laws.at(law).beamAngle : 0.0;
    legCount = node->settings.countSetting.value() + 1;
    return views2d::legGeometry(leg, qDegreesToRadians(angle));
}

// --- envelope, reference, accumulators ----------------------------------------------------------

void AScanView::clearAccumulators()
{
    ViewLocker locker(this);
    m_codeAccumulator.fill(0, 65536);
    m_sampleAccumulator.fill(0, std::max(0, grid().samplesPerLine));
    layoutTrace();
}

void AScanView::resetEnvelope()
{
    ViewLocker locker(this);
    views2d::resetEnvelope(image(), grid().samplesPerLine, m_envelopeMode);
}

void AScanView::resetReference()
{
    ViewLocker locker(this);
    image().referenceAScan.fill(0, std::max(0, grid().samplesPerLine));
}

void AScanView::setReferenceTrace(const QVector<qint16>& trace)
{
    ViewLocker locker(this);
    image().referenceAScan = trace;
    if (!isReleased())
        requestRefresh();
}

void AScanView::copyEnvelope(QVector<qint16>* target, bool maximum)
{
    if (!target)
        return;
    ViewLocker locker(this);
    *target = maximum ? image().envelopeMaximum : image().envelopeMinimum;
}

void AScanView::saveEnvelopeToReferenceAScan(QVector<qint16>* target, bool maximum)
{
    copyEnvelope(target, maximum);
}

// --- exports -------------------------------------------------------------------------------

bool AScanView::saveTrace(const QString& fileName, bool raw, QVector<short>* target)
{
    const auto translated = [](const char* text) { return QCoreApplication::translate("hmi::views2d::AScanView", text); };
    qint64 frame = 0;
    int law = 0;
    QVector<qint16> shown;
    try {
        frame = boundFrameNumber();
        law = shownLawIndex();
        if (frame < 0 || frame >= std::numeric_limits<int>::max())
            throw Exception(translated("the cursor stands on no recorded frame"), 3);
        // What the view draws is what the file gets: a frame that does not hold the law
        // would have the exporter write another law's samples, or none.
        if (!readTrace(shown) || shown.isEmpty())
            throw Exception(translated("frame %1 holds no samples of law %2").arg(frame + 1).arg(law + 1), 3);
    } catch (const Exception& error) {
        // The actions reach here from the event loop: the user hears why nothing was written.
        showCritical(translated("The A-scan could not be exported: %1").arg(error.message()));
        return false;
    }
    const int group = dataGroupIndex();
    hmi::ui::CsvDataExporter exporter(host(), group, int(frame), int(frame) + 1, law, law + 1, raw);
    QVector<short> written;
    exporter.setTarget(&written);
    // A write error or a cancelled export leaves no file: the user must not take the
    // missing file for a saved one.
    if (!exporter.save(fileName)) {
        showCritical(translated("The A-scan could not be written to %1.").arg(QDir::toNativeSeparators(fileName)));
        return false;
    }
    // Nor a file without the trace for one that holds it.
    if (written != shown) {
        QFile::remove(fileName);
        showCritical(translated("The A-scan could not be written to %1: the file would not hold the %2 samples of law "
                                "%3 of frame %4.")
                         .arg(QDir::toNativeSeparators(fileName))
                         .arg(shown.size())
                         .arg(law + 1)
                         .arg(frame + 1));
        return false;
    }
    if (target)
        *target += written;
    return true;
}

bool AScanView::exportToCsv(const QString& fileName)
{
    return saveTrace(fileName, false, nullptr);
}

bool AScanView::saveReferenceTrace(const QString& fileName, QVector<short>* target)
{
    return saveTrace(fileName, true, target);
}

void AScanView::saveReferenceAScan(const QString& target, bool flag)
{
    Q_UNUSED(flag)
    saveReferenceTrace(target, nullptr);
}

QList<MeasurementBinding> AScanView::boundMeasurements() const
{
    return measurementBindings(measurementCodes);
}

// --- screen axes ----------------------------------------------------------------------------

bool AScanView::mirrorsX() const
{
    const int o = orientation();
    return o >= 0 && o < 4 && aScanMirrorsX[o];
}

bool AScanView::mirrorsY() const
{
    // The amplitude axis's pixels grow downwards: the cursors' amplitudes are turned up.
    const int o = orientation();
    return o == 0 || o == 1 || o == 3;
}

void AScanView::axisValueRange(bool horizontal, float& low, float& high, bool unshifted)
{
    if (horizontal)
        ViewBase::horizontalValueRange(low, high);
    else
        ViewBase::verticalValueRange(low, high);
    ViewLocker locker(this);
    const bool sampleAxis = (image().orientation == 2 || image().orientation == 3) != horizontal;
    const int offset = dataOffset();
    if (unshifted || !sampleAxis || offset == 0 || grid().samplesPerLine < 1)
        return;
    const double perSample = (double(grid().sampleEnd) - grid().sampleStart) / grid().samplesPerLine;
    low = float(double(low) - perSample * offset);
    high = float(double(high) - perSample * offset);
}

void AScanView::horizontalValueRange(float& low, float& high)
{
    axisValueRange(true, low, high, false);
}

void AScanView::verticalValueRange(float& low, float& high)
{
    axisValueRange(false, low, high, false);
}

QPoint AScanView::pixelOfTracePoint(int amplitude, int sample, bool unshifted) const
{
    if (!unshifted)
        sample += dataOffset();
    auto* self = const_cast<AScanView*>(this);
    const ViewImage& im = self->image();
    QPoint pixel;
    // The maps give the picture's pixel (amplitudes already rising upwards); the screen
    // mirrors the metal path where the painter context does.
    if (im.orientation == 0 || im.orientation == 1) {
        ascanPointToPixel(pixel, im, amplitude, sample, true);
        if (mirrorsX())
            pixel.setX(im.width - pixel.x());
    } else if (im.orientation == 2 || im.orientation == 3) {
        ascanPointToPixelTurned(pixel, im, amplitude, sample, true);
        if (mirrorsY())
            pixel.setY(im.height - pixel.y());
    }
    return pixel;
}

void AScanView::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    measurementToPixel(point, x, y, false);
}

void AScanView::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y, bool withoutExtra)
{
    ViewLocker locker(this);
    const ViewImage& im = image();
    // The amplitude map already rises upwards: only the metal path is mirrored, as the
    // painter context mirrors it.
    if (im.orientation == 0 || im.orientation == 1) {
        if (pixelOfAScanPoint(point, grid(), im, withoutExtra, x, y) && mirrorsX())
            x = im.width - x;
    } else if (im.orientation == 2 || im.orientation == 3) {
        if (pixelOfAScanPointTurned(point, grid(), im, withoutExtra, x, y) && mirrorsY())
            y = im.height - y;
    }
}

bool AScanView::tracePointAtPixel(const QPoint& pixel, int& amplitude, int& sample) const
{
    auto* self = const_cast<AScanView*>(this);
    const ViewImage& im = self->image();
    const int n = std::min(self->grid().samplesPerLine, int(im.indexMap.size()));
    const bool alongX = im.orientation == 0 || im.orientation == 1;
    if ((!alongX && im.orientation != 2 && im.orientation != 3) || n < 1 || im.coordMap.size() < 65536
        || !QRect(0, 0, im.width, im.height).contains(pixel))
        return false;
    QPoint p = pixel;
    if (alongX && mirrorsX())
        p.setX(im.width - p.x());
    if (!alongX && mirrorsY())
        p.setY(im.height - p.y());
    const int along = alongX ? p.x() : p.y();
    const int across = alongX ? p.y() : p.x();
    const auto* layout = layoutOf<AScanLayout>(im);
    const int offset = layout ? layout->sampleOffset : 0;
    const int k = nearestEntry(n, [&](int i) { return im.indexMap.at(i); }, along);
    const int span = amplitudeCodeHighest - amplitudeCodeLowest + 1;
    const int code = nearestEntry(
        span, [&](int i) { return im.coordMap.at(int(quint16(qint16(amplitudeCodeLowest + i)))); }, across);
    if (k < 0 || code < 0)
        return false;
    sample = k - offset;
    amplitude = amplitudeCodeLowest + code;
    return true;
}

void AScanView::beforeCursorData(const CursorDataRecord& record)
{
    updateSyncSample(record.buffers);
}

int AScanView::traceLength() const
{
    return const_cast<AScanView*>(this)->grid().samplesPerLine;
}

// --- drawing ---------------------------------------------------------------------------------

void AScanView::addBackgroundRoutines(RenderPlan& plan)
{
    plan.layers << &clearLayer << &aScanPenLayer;
}

void AScanView::addDataRoutines(RenderPlan& plan)
{
    // Two-byte samples are the only ones the trace layers read.
    if (grid().sampleDivisor == 1)
        plan.layers << &envelopeAccumulateLayer << &aScanCurveLayer;
}

void AScanView::addLineRoutines(RenderPlan& plan)
{
    plan.layers << &envelopeCurveLayer;
}

void AScanView::addOverlayRoutines(RenderPlan& plan)
{
    plan.layers << &referenceCurveLayer;
}

void AScanView::afterResize()
{
    layoutTrace();
}

void AScanView::orientationChanging(int orientation)
{
    // The metal path runs along x for orientations 0 and 1, along y for 2 and 3.
    if (orientation == 2 || orientation == 3)
        setAxisRanges(&amplitudeRangeScaled, &sampleAxisRange);
    else
        setAxisRanges(&sampleAxisRange, &amplitudeRangeScaled);
    layoutTrace();
}

void AScanView::layoutTrace()
{
    ViewLocker locker(this);
    ViewImage& im = image();
    auto* layout = layoutOf<CurveLayout>(im);
    if (!layout)
        return;
    // The markers the trace layer draws over the trace.
    layout->markers = m_state.rangeValid || m_state.windowValid || m_state.bandValid;
    layout->cursorFraction = m_state.surfacePosition;
    layout->box = m_state.windowValid;
    layout->boxFractions[0] = m_state.windowStart;
    layout->boxFractions[1] = m_state.windowEnd;
    layout->band = m_state.bandValid;
    layout->bandFractions[0] = m_state.bandStart;
    layout->bandFractions[1] = m_state.bandEnd;
    // Beyond the trace (above 1) no back-wall line.
    layout->levelFraction = m_state.rangeValid ? m_state.backWallPosition : 2.0;

    const int n = grid().samplesPerLine;
    if (n < 1 || !im.painter)
        return;
    const QSize size = im.painter->size();
    im.width = size.width();
    im.height = size.height();
    const bool alongX = im.orientation == 0 || im.orientation == 1;
    const int along = alongX ? im.width : im.height;
    im.firstSample = 0;
    im.lastSample = n - 1;
    layout->pixelsPerSample = n > 1 ? float(double(along - 1) / double(n - 1)) : 0.0f;
    const MapInputs inputs{amplitudeFullScale(grid()), grid().signedAmplitude, im.orientation, im.width, im.height, n,
                           im.firstSample, layout->pixelsPerSample};
    if (m_mapInputs && *m_mapInputs == inputs && im.coordMap.size() == 65536 && im.indexMap.size() == n)
        return;
    im.coordMap.resize(65536);
    im.indexMap.resize(n);
    if (buildAmplitudeMaps(grid(), im))
        m_mapInputs = inputs;
    else
        m_mapInputs.reset();
}

} // namespace hmi::views2d

#include "views2d/viewkinds.h"

#include "views2d/ascanview.h"
#include "views2d/axisranges.h"
#include "views2d/gatedscanviews.h"
#include "views2d/cursorframe.h"
#include "views2d/depthsectionviews.h"
#include "views2d/elementindexview.h"
#include "views2d/lawamplitudeviews.h"
#include "views2d/lawmetalpathview.h"
#include "views2d/mergedviews.h"
#include "views2d/plangate.h"
#include "views2d/slicecscanview.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/linetraceviews.h"
#include "views2d/samples/accumulatorstages.h"
#include "views2d/samples/samplebuffer.h"
#include "views2d/samples/sourcestage.h"
#include "views2d/topendviews.h"
#include "views2d/truegeometryview.h"
#include "views2d/viewlocker.h"
#include "views2d/viewworkerthread.h"

#include "base/exception.h"
#include "base/messagebox.h"
#include "model/config/scannode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/state/cursornode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"
#include "base/valuestore.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

namespace {

using hmi::model::ViewBufferRule;

struct RuleMapping
{
    ViewBufferRule catalogued;
    BufferSizeRule rule;
};

// The catalogue's rules are rows of the view base's rule table: E the extent (L), P the
// positions shown (C0), F the view's frame count (frameCount), S the samples, N the lines.
constexpr RuleMapping ruleMappings[] = {
    {ViewBufferRule::None, BufferSizeRule::None},
    {ViewBufferRule::ExtentByPositions, BufferSizeRule::ViewLineAxis0},
    {ViewBufferRule::Slice, BufferSizeRule::ViewLineCount},
    {ViewBufferRule::LineSlice, BufferSizeRule::ViewLineByLines},
    {ViewBufferRule::Trace, BufferSizeRule::SamplesPerLine},
    {ViewBufferRule::Frame, BufferSizeRule::AllSamples},
    {ViewBufferRule::DepthSection, BufferSizeRule::SamplesAxis0},
    {ViewBufferRule::FilledDepthSection, BufferSizeRule::ScanLines},
    {ViewBufferRule::BScan, BufferSizeRule::FrameSamples},
    {ViewBufferRule::Plan, BufferSizeRule::LinesAxis0},
    {ViewBufferRule::LineValues, BufferSizeRule::BytesFromLines},
};

const hmi::model::ViewKindRow& classRow(int typeCode)
{
    const hmi::model::ViewKindRow* row = hmi::model::viewKindRow(typeCode);
    if (!row || !row->className)
        throw Exception(QStringLiteral("No view class has the type code %1").arg(typeCode), 3);
    return *row;
}

// Puts the lines of one request side by side in one buffer: limit lines of lineLength
// values each, a line that did not arrive (or came short) left at the no-data code. The
// picture reads that one buffer, so the composed result goes on as a list of one once the
// last line is in; every recompute starts a new buffer.
class LineComposer : public AccumulatorStage
{
public:
    using AccumulatorStage::AccumulatorStage;

    void setParameters(const AccumulatorSettings& settings) override
    {
        AccumulatorStage::setParameters(settings);
        restart();
    }
    void process() override { restart(); }
    void onBuffer(const SampleBuffer& buffer) override
    {
        if (m_line >= m_lines || m_plan.isNull())
            return;
        const qint64 n = std::min<qint64>(buffer.isNull() ? 0 : buffer.count(), m_length);
        if (n > 0) {
            std::copy_n(buffer.constData(), n, m_plan.data() + qint64(m_line) * m_length);
            // Where in its law's trace each value was found, which a box's maximum reads.
            const QVector<int>& found = buffer.side(SampleBuffer::FifthSide);
            if (found.size() >= n) {
                QVector<int>& places = m_plan.sideForWrite(SampleBuffer::FifthSide);
                if (places.isEmpty())
                    places.fill(-1, m_lines * m_length);
                std::copy_n(found.constData(), n, places.data() + qint64(m_line) * m_length);
            }
        }
        if (++m_line == m_lines) {
            m_history = {m_plan};
            emit buffersReady(m_history);
        }
    }

private:
    void restart()
    {
        const qint64 lines = std::max(0, m_settings.limit);
        const qint64 length = std::isfinite(m_settings.lineLength) ? qint64(std::max(0.0, m_settings.lineLength)) : 0;
        m_line = 0;
        m_history.clear();
        if (lines * length <= 0 || lines * length > ScanImageView::maxComposedSamples) {
            m_lines = 0;
            m_length = 0;
            m_plan = SampleBuffer();
            return;
        }
        m_lines = int(lines);
        m_length = int(length);
        m_plan = SampleBuffer::zeros(quint32(lines * length));
        std::fill_n(m_plan.data(), lines * length, qint16(ScanImageView::noDataSample));
    }

    SampleBuffer m_plan;
    int m_lines = 0;
    int m_length = 0;
    int m_line = 0;
};

class LineComposerFactory : public StageFactory
{
public:
    BufferStage* create() const override { return new LineComposer; }
    int stageCode() const override { return 0; }
};

// The chains of the kinds: the stored frames the view asks for (the lead stage the worker
// adds), a decoder of each frame and the composer of the picture's lines.
QList<StageFactory*> composedStages(NamedStageFactory& decoder)
{
    return {&decoder, lineComposerFactory()};
}

QList<StageFactory*> bScanStages()
{
    static NamedStageFactory decoder(QStringLiteral("FrameDecoder"), 0);
    return composedStages(decoder);
}

QList<StageFactory*> cScanStages()
{
    static NamedStageFactory decoder(QStringLiteral("ParallelPeakDecoder"), 0);
    return composedStages(decoder);
}

QList<StageFactory*> metalPathStages()
{
    static NamedStageFactory decoder(QStringLiteral("AscanDecoder"), 0);
    return composedStages(decoder);
}

template <typename View>
ViewBase* makeView(const QString& fileId, const QString& scanId, const QString& nodeName)
{
    return new View(fileId, scanId, nodeName);
}

struct CreatorRow
{
    int code;
    ViewCreator create;
};

constexpr CreatorRow creatorRows[] = {
    {BScanView::typeCode, &makeView<BScanView>},
    {CScanView::typeCode, &makeView<CScanView>},
    {MetalPathScanView::typeCode, &makeView<MetalPathScanView>},
    {AScanView::typeCode, &makeView<AScanView>},
    {LawAmplitudeView::typeCode, &makeView<LawAmplitudeView>},
    {LawAmplitudeViewB::typeCode, &makeView<LawAmplitudeViewB>},
    {LawMetalPathView::typeCode, &makeView<LawMetalPathView>},
    {GeometryViewKind46::typeCode, &makeView<GeometryViewKind46>},
    {TopView::typeCode, &makeView<TopView>},
    {EndView::typeCode, &makeView<EndView>},
    {SliceTopView::typeCode, &makeView<SliceTopView>},
    {SliceEndView::typeCode, &makeView<SliceEndView>},
    {LineTopView::typeCode, &makeView<LineTopView>},
    {LineEndView::typeCode, &makeView<LineEndView>},
    {LineCScanView::typeCode, &makeView<LineCScanView>},
    {ThicknessBScanView::typeCode, &makeView<ThicknessBScanView>},
    {GatedScanViewKind5::typeCode, &makeView<GatedScanViewKind5>},
    {GatedScanViewKind6::typeCode, &makeView<GatedScanViewKind6>},
    {ScaledScanView::typeCode, &makeView<ScaledScanView>},
    {DepthBandView::typeCode, &makeView<DepthBandView>},
    {FilledDepthView::typeCode, &makeView<FilledDepthView>},
    {FocalLawFrameView::typeCode, &makeView<FocalLawFrameView>},
    {LineTraceView::typeCode, &makeView<LineTraceView>},
    {LineDepthTraceView::typeCode, &makeView<LineDepthTraceView>},
    {MergedCScanView::typeCode, &makeView<MergedCScanView>},
    {MergedTopView::typeCode, &makeView<MergedTopView>},
    {SliceCScanView::typeCode, &makeView<SliceCScanView>},
    {ElementIndexView::typeCode, &makeView<ElementIndexView>},
    {TrueGeometryView::typeCode, &makeView<TrueGeometryView>},
};

} // namespace

StageFactory* lineComposerFactory()
{
    static LineComposerFactory composer;
    return &composer;
}

BufferSizeRule bufferSizeRuleOf(hmi::model::ViewBufferRule rule)
{
    for (const RuleMapping& mapping : ruleMappings)
        if (mapping.catalogued == rule)
            return mapping.rule;
    return BufferSizeRule::None;
}

ViewKindArgs::ViewKindArgs(int typeCode)
    : code(typeCode)
    , scanAxisEncoded(classRow(typeCode).scanAxisEncoded)
    , cursorStyleFlag(classRow(typeCode).cursorStyleFlag)
    , firstAxis(classRow(typeCode).firstAxis)
    , secondAxis(classRow(typeCode).secondAxis)
    , rule(bufferSizeRuleOf(classRow(typeCode).bufferRule))
{
}

ViewCreator viewCreatorOf(int typeCode)
{
    for (const CreatorRow& row : creatorRows)
        if (row.code == typeCode)
            return row.create;
    return nullptr;
}

ViewBase* createView(int typeCode, const QString& fileId, const QString& scanId, const QString& nodeName)
{
    const ViewCreator create = viewCreatorOf(typeCode);
    return create ? create(fileId, scanId, nodeName) : nullptr;
}

// --- the scan image kinds ------------------------------------------------------------------

CataloguedScanImageView::CataloguedScanImageView(int typeCode, const QString& fileId, const QString& scanId,
                                                 const QString& nodeName, const QList<StageFactory*>& stages)
    : CataloguedScanImageView(ViewKindArgs(typeCode), fileId, scanId, nodeName, stages)
{
}

CataloguedScanImageView::CataloguedScanImageView(const ViewKindArgs& args, const QString& fileId,
                                                 const QString& scanId, const QString& nodeName,
                                                 const QList<StageFactory*>& stages)
    : ScanImageView(args.code, fileId, scanId, args.scanAxisEncoded, args.cursorStyleFlag, args.firstAxis,
                    args.secondAxis, nodeName, stages)
{
    setBufferSizeRule(args.rule);
}

void CataloguedScanImageView::addDataRoutines(RenderPlan& plan)
{
    // The views' samples are always two bytes wide: the picture is the composed lines'
    // codes through the pixel layout.
    plan.layers << clearLayer << amplitudeImageLayer;
}

void CataloguedScanImageView::fillCursorBuffer1(StageRecord& record)
{
    SourceSettings settings;
    {
        ParamSysLocker locker;
        auto* file = dynamic_cast<hmi::model::FileNode*>(hmi::model::FilesSection::instance()->tryChild(fileId()));
        if (file)
            settings.store = file->store();
    }
    settings.keys = neededFrames();
    record = QVariant::fromValue(settings);
}

void CataloguedScanImageView::fillCursorBuffer2(StageRecord& record)
{
    DataLayoutRecord layout;
    readDataLayout(layout);
    int lines = 0;
    int lineLength = 0;
    fillDecoder(layout, lines, lineLength);
    setLineShape(lines, lineLength);
    record = QVariant::fromValue(static_cast<const DecoderSettings&>(layout));
}

void CataloguedScanImageView::fillCursorRequest(StageRecord& record)
{
    // One line of the composer per frame: the picture's lines are split over the frames.
    const qint64 frames = neededFrames().size();
    const qint64 values = qint64(shapeLines()) * shapeLineLength();
    {
        // The image routines read how many frames the picture is made of.
        ViewLocker locker(this);
        renderParams().count = qint32(frames);
    }
    AccumulatorSettings settings;
    if (frames > 0 && values > 0 && values % frames == 0) {
        settings.limit = int(frames);
        settings.lineLength = double(values / frames);
    }
    record = QVariant::fromValue(settings);
}

int CataloguedScanImageView::boundLaw(int laws) const
{
    return boundCursorLaw(*this, laws);
}

ViewData CataloguedScanImageView::currentViewData()
{
    ViewLocker locker(this);
    ViewData data;
    data.items = worker()->heldResults();
    data.first = 0;
    data.last = data.items.size() - 1;
    return data;
}

bool CataloguedScanImageView::saveExport(CsvViewDataExporter& exporter, const QString& fileName)
{
    // A write error or a cancelled export leaves no file: the user must not take the
    // missing file for a saved one.
    if (exporter.save(fileName))
        return true;
    showCritical(QCoreApplication::translate("hmi::views2d::ViewKinds", "The data of the view could not be written to %1.")
                     .arg(QDir::toNativeSeparators(fileName)));
    return false;
}

BScanView::BScanView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : CataloguedScanImageView(typeCode, fileId, scanId, nodeName, bScanStages())
{
    // Its frames are its own count from its cursor's, not the zoom's window.
    requestRangeBar(false);
    m_frames = std::make_unique<CursorFrameFollower>(this, [this] { return CursorFrameKey{boundCursorFrame(*this), -1}; });
}

BScanView::~BScanView()
{
    shutdown();
}

void BScanView::registerDependencies()
{
    CataloguedScanImageView::registerDependencies();
    m_frames->follow();
}

QList<qint64> BScanView::neededFrames()
{
    QList<qint64> frames = shownFrames(m_frameCount);
    // A B-scan shows the laws of the frame its cursor stands on: stepping along the scan
    // shows each frame in turn.
    const QList<qint64> cursor = boundCursorFrameKeys(*this);
    if (!cursor.isEmpty() && !frames.isEmpty()) {
        const qint64 shift = cursor.first() - frames.first();
        for (qint64& frame : frames)
            frame += shift;
    }
    return frames;
}

void BScanView::fillCursorBuffer1(StageRecord& record)
{
    m_frames->noteRequested();
    CataloguedScanImageView::fillCursorBuffer1(record);
}

void BScanView::setFrameCount(int count)
{
    {
        ViewLocker locker(this);
        m_frameCount = std::clamp(count, 1, maxShownFrames);
    }
    applyBufferSizeRule();
    refresh();
}

void BScanView::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    // Every law of each frame: the lines are the laws, frame after frame.
    record.maxBeams = quint32(std::max(0, record.lineCount));
    record.expectedSamples = quint32(std::max(0, record.totalSamples));
    const qint64 frameLines = record.lineCount > 0 ? record.lineCount : 0;
    const qint64 length = frameLines > 0 ? record.stride : 0;
    const qint64 all = frameLines * m_frameCount;
    if (frameLines * length != record.totalSamples || all * length > maxComposedSamples || all > INT_MAX) {
        lines = lineLength = 0;
        return;
    }
    lines = int(all);
    lineLength = int(length);
}

// The laws run across and the samples along: the axes are the laws' and the samples'.
void BScanView::horizontalValueRange(float& low, float& high)
{
    ViewLocker locker(this);
    if (isOrientationHorizontal())
        lineBandRange(grid(), image(), low, high);
}

int BScanView::horizontalAxisUnit() const
{
    if (!isOrientationHorizontal())
        return CataloguedScanImageView::horizontalAxisUnit();
    return lineAxisUnit(const_cast<BScanView*>(this)->grid());
}

QPoint BScanView::pixelOfGridPoint(const int& line, const int& sample)
{
    // The picture's lines are the laws, frame after frame: the first frame's laws come first.
    return pixelOfLineValue(line, sample);
}

void BScanView::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    ViewLocker locker(this);
    LineScales scales;
    if (!pictureScales(scales))
        return;
    // This B-scan lays the laws of a frame across where the routine lays the grid points
    // of the scan axis: its axis is the law number, one law per step, and the measured
    // point passed it at its own law, in the middle of the law's cell.
    MeasurementValues m = readMeasurementValues(point);
    m.first = m.line + 0.5;
    m.soundPath = 0.0;
    DataGrid lawAxis = grid();
    lawAxis.axisMode = 1;
    lawAxis.modeFlag = 0;
    lawAxis.first0 = 0.0;
    lawAxis.step0 = 1.0;
    lawAxis.lineAxisPixelOffset = 0;
    const ViewImage& im = image();
    int px = x;
    int py = y;
    // The routine mirrors as for a picture drawn mirrored; this one is laid out plain and
    // the painter context mirrors it on the way out, as mirrorPixel does.
    if (!pixelOfPathScanSample(m, lawAxis, im, scales, px, py)
        || !mirrorByOrientation(im.orientation, im.width, im.height, px, py))
        return;
    mirrorPixel(px, py);
    x = px;
    y = py;
}

void BScanView::verticalValueRange(float& low, float& high)
{
    ViewLocker locker(this);
    if (isOrientationHorizontal())
        sampleAxisRange(grid(), image(), low, high);
}

CScanView::CScanView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : CataloguedScanImageView(typeCode, fileId, scanId, nodeName, cScanStages())
{
    setSecondAxisRange(&lineBandRange);
}

CScanView::~CScanView()
{
    shutdown();
}

QList<qint64> CScanView::neededFrames()
{
    return cursorRowFrames();
}

void CScanView::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    planMeasurementToPixel(*this, point, x, y);
}

void CScanView::setGate(int first, int end)
{
    {
        ViewLocker locker(this);
        m_gateFirst = first;
        m_gateEnd = end;
    }
    refresh();
}

void CScanView::registerDependencies()
{
    CataloguedScanImageView::registerDependencies();
    m_lines.registerDependencies();
}

void CScanView::readDataLayout(DataLayoutRecord& record)
{
    CataloguedScanImageView::readDataLayout(record);
    m_gates = m_lines.layoutStep(record);
}

void CScanView::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    const PlanGate gate = planGateOf(record, m_gateFirst, m_gateEnd, m_gates.second);
    m_usedFirst = gate.first;
    m_usedEnd = gate.end;
    const QList<qint64> frames = shownFrames();
    {
        // The cursors' lines start at the window's first frame: a box publishes its
        // maximum's frame from there.
        ViewLocker locker(this);
        setFirstIndex(frames.isEmpty() ? 0 : int(frames.first()));
    }
    fillPlanGateDecoder(record, gate, int(frames.size()), lines, lineLength);
}

bool CataloguedScanImageView::exportGateDistances(const QString& fileName)
{
    bool noSecondCursor = true;
    {
        hmi::param::ParamSysLocker locker;
        if (hmi::model::ViewNode* node = viewNode())
            noSecondCursor = node->secondaryCursor.isPlaceholder();
    }
    CsvGateDifferenceExporter exporter(host(), currentViewData(), noSecondCursor);
    return saveExport(exporter, fileName);
}

bool CScanView::exportToCsv(const QString& fileName)
{
    if (displayModeA() == 1)
        return exportGateDistances(fileName);
    CsvAmplitudeExporter exporter(host(), currentViewData(), false);
    return saveExport(exporter, fileName);
}

MetalPathScanView::MetalPathScanView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : CataloguedScanImageView(typeCode, fileId, scanId, nodeName, metalPathStages())
{
    setSecondAxisRange(&sampleAxisRange);
}

MetalPathScanView::~MetalPathScanView()
{
    shutdown();
}

QList<qint64> MetalPathScanView::neededFrames()
{
    return cursorRowFrames();
}

void MetalPathScanView::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    record.selectedBeam = quint32(boundLaw(record.lineCount));
    record.maxBeams = quint32(std::max(0, record.lineCount));
    lines = record.lineCount > 0 ? shownFrames().size() : 0;
    lineLength = lines > 0 ? std::max(0, record.stride) : 0;
}

void MetalPathScanView::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    ViewLocker locker(this);
    LineScales scales;
    if (!pictureScales(scales))
        return;
    // The view takes no position from the scan's length: no length is read.
    if (pixelOfScanSample(readMeasurementValues(point), grid(), image(), scales, 0.0, x, y))
        mirrorPixel(x, y);
}

bool MetalPathScanView::exportToCsv(const QString& fileName)
{
    CsvAmplitudeExporter exporter(host(), currentViewData(), true);
    return saveExport(exporter, fileName);
}

} // namespace hmi::views2d

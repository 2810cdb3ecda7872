/*
 * Merges the frames of a scan into one grid of scan positions, shows it as an image and writes it
 * out as CSV. Frame blocks go through a decoder that reduces each frame to one line across the
 * laws, and then through MergedGridStage, which lays the lines into the grid. readMergedLayout
 * gathers the geometry from the tree, and both the record sizes and the grid settings are derived
 * from it, so the two stay in step. The CSV export builds the same two stages again on its own
 * thread, and its finished grid comes back through a queued signal to be written on the view's
 * thread. Tree values are read under ParamSysLocker and the view's own state under ViewLocker.
 */
#include "views2d/mergedviews.h"

#include "views2d/elementplacement.h"
#include "views2d/plangate.h"
#include "views2d/samples/decoderstages.h"
#include "views2d/viewdataexport.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "base/valuestore.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scanarrays.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/derivednodes.h"
#include "param/paramsys.h"

#include <QCoreApplication>
#include <QDir>
#include <QProgressDialog>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

namespace {

class MergedGridFactory : public StageFactory
{
public:
    BufferStage* create() const override { return new MergedGridStage; }
    int stageCode() const override { return 0; }
};

// Each frame's line across the laws, then the grid merge: the class-wide list the views
// and the Merged C-Scan's export build their chains from. The first stage's code makes the
// view base size the extent by the kind's group.
QList<StageFactory*> mergedStages()
{
    // The list holds plain pointers, so the factories must be static to outlive it. Their
    // initialization is thread-safe, which matters because the export's thread calls this function
    // too. The order counts: MergedCsvExport::run takes the decoder as entry 0.
    static NamedStageFactory decoder(QStringLiteral("BeamLineDecoder"), 3);
    static MergedGridFactory grid;
    return {&decoder, &grid};
}

// The Merged C-Scan's document: the grid's amplitudes as the C-scan writes them, headed by
// a text row when the view gives one (its export setting, in the alternative mode).
class MergedCsvExporter : public CsvAmplitudeExporter
{
public:
    MergedCsvExporter(QWidget* parent, const ViewData& data, const QString& heading)
        : CsvAmplitudeExporter(parent, data, false)
        , m_heading(heading)
    {
    }

protected:
    void writeTitleRows() override
    {
        // The heading goes above the base class's title rows; an empty one adds no row at all.
        if (!m_heading.isEmpty())
            m_document.writeSingleFieldRow(m_heading);
        CsvAmplitudeExporter::writeTitleRows();
    }

private:
    QString m_heading;
};

// Turns a size computed in floating point into an int without an out-of-range conversion, which
// would be undefined. Zero, negative, infinite and NaN values give 0, fractions are cut off and
// large values are capped: 12.9 gives 12 and 1e12 gives 2147483647.
int countOf(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return 0;
    return int(std::min(value, double(std::numeric_limits<int>::max())));
}

} // namespace

AccumulatorSettings gridSettingsOf(const MergedLayout& layout)
{
    AccumulatorSettings s;
    s.limit = layout.lineCount;
    // The position count is handed on as it stands, without subtracting one: a count of 100 makes
    // a grid of 101 lines, the same number fillDecoder announces.
    s.lineCountMinusOne = layout.positionCount;
    s.wrapPeriod = layout.scanStep;
    s.wrap = layout.scanFlag;
    s.firstOrigin = layout.param1;
    s.firstStep = layout.param2;
    // Only the C-scan has a band width in its layout; for the other view fillCursorRequest
    // replaces this with the image's line length.
    s.lineLength = layout.bandPixels;
    s.secondOrigin = layout.param3;
    s.secondStep = layout.param4;
    s.secondExtentA = layout.elementSpan;
    s.secondExtentB = layout.indexExtent;
    s.selectBySideValue = layout.gateSync;
    s.handOnWithValue = layout.multiLine;
    return s;
}

int mergedBandLines(double elementSpan, double indexExtent, int size)
{
    // The elements' share of the full index width, scaled to the pixels available. An element span
    // of 20 with an index extent of 80 over 500 pixels gives 20 / 100 x 500 = 100 lines. When both
    // lengths are zero the division gives NaN, which ends as 0 lines below.
    const double share = elementSpan / (indexExtent + elementSpan) * std::max(0, size);
    return std::isfinite(share) ? countOf(std::round(share)) : 0;
}

// --- the grid stage ------------------------------------------------------------------------

MergedGridStage::MergedGridStage(QObject* parent)
    : AccumulatorStage(parent)
    , m_merge(std::make_unique<GridMergeStage>())
{
    // Direct connections run these slots in the thread that emits, before the emit returns. The
    // stage therefore needs no event loop, and works on the export's plain std::thread.
    connect(m_merge.get(), &BufferStage::valueReady, this, &BufferStage::valueReady, Qt::DirectConnection);
    connect(m_merge.get(), &BufferStage::buffersReady, this, [this](const QList<SampleBuffer>& lines) {
        m_grid = lines;
        qint64 total = 0;
        for (const SampleBuffer& line : lines)
            total += line.count();
        SampleBuffer flat = SampleBuffer::zeros(quint32(total));
        qint64 at = 0;
        for (const SampleBuffer& line : lines) {
            std::copy_n(line.constData(), line.count(), flat.data() + at);
            at += line.count();
        }
        m_history = {flat};
        emit buffersReady(m_history);
    }, Qt::DirectConnection);
}

void MergedGridStage::setParameters(const AccumulatorSettings& settings)
{
    AccumulatorStage::setParameters(settings);
    // Results gathered under the previous settings are dropped, so that a grid of the old shape
    // cannot be read back before the first new frame arrives.
    m_grid.clear();
    m_history.clear();
    m_merge->setGridParameters(settings);
}

void MergedGridStage::onBuffer(const SampleBuffer& buffer)
{
    // The inner merge stage does the work; its result returns through the connections made in the
    // constructor.
    m_merge->onBuffer(buffer);
}

// --- the views -----------------------------------------------------------------------------

template <int Code>
MergedView<Code>::MergedView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : CataloguedScanImageView(Code, fileId, scanId, nodeName, mergedStages())
    , m_cursorStamp(std::make_unique<hmi::param::StampParam>(nullptr, QStringLiteral("mergedCursorPoint")))
{
    // Only the C-scan has a line layout helper. In the other view the pointer stays null, which
    // registerDependencies tests for.
    if constexpr (isCScan)
        m_lines = std::make_unique<LineLayoutHelper>(this);
    // The queued connection lets the parameter change that raised the signal finish first; the
    // view then follows it from its event loop.
    connect(m_cursorStamp.get(), &hmi::param::Param::signalChanged, this, [this] { cursorPointChanged(); },
            Qt::QueuedConnection);
}

template <int Code>
MergedView<Code>::~MergedView()
{
    // The view is shut down while its members still exist. The stamp depends on tree parameters,
    // so it is removed under the tree lock.
    shutdown();
    ParamSysLocker locker;
    m_cursorStamp.reset();
}

template <int Code>
void MergedView<Code>::cursorPointChanged()
{
    try {
        // The top view's threshold comes from the cursor's point and is stored by
        // applyConfiguration, so it has to be read again before the refresh. Exceptions end here
        // because this runs from the event loop, which must not see them.
        if constexpr (!isCScan)
            applyConfiguration();
        refresh();
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1 could not follow its cursor: %2").arg(viewId(), QString::fromUtf8(e.what())));
    }
}

template <int Code>
MergedLayout MergedView<Code>::readMergedLayout(bool exportVariant)
{
    MergedLayout m;
    int across = 0;
    bool alternative = false;
    {
        // This scope releases the view's lock before the tree lock is taken below.
        ViewLocker locker(this);
        across = isOrientationHorizontal() ? image().height : image().width;
        alternative = alternativeMode();
    }
    ParamSysLocker locker;
    hmi::model::ViewNode* node = viewNode();
    hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
    // A view without its node or scan gets the layout's default values, not an exception.
    if (!scan)
        return m;
    const QVector<hmi::model::BeamOutlineRecord> records = scanElementRecords(*scan);
    m.elementSpan = hmi::model::vectorExtentMax(records) - hmi::model::vectorExtentMin(records);
    hmi::model::EncoderSetupNode* setup = scan->config()->encoderSetup();
    const hmi::model::EncoderAxisNode* scanAxis = setup->axis(0);
    const hmi::model::EncoderAxisNode* indexAxis = setup->axis(1);
    // lineCount holds the number of frames, and sampleIndices turns it into one store key per
    // frame.
    m.lineCount = setup->frameCount()->value();
    m.positionCount = scanAxis->count()->value();
    if constexpr (isCScan) {
        m.scanStep = setup->wrapPeriod()->value();
        m.scanFlag = setup->wrapFlag()->value();
    }
    m.param1 = scanAxis->origin()->value();
    m.param2 = scanAxis->step()->value();
    m.param3 = indexAxis->origin()->value();
    m.param4 = indexAxis->step()->value();
    m.indexExtent = indexAxis->end()->value() - indexAxis->start()->value();
    const bool singleLine = scan->isKind2or3();
    // Scans of kind 2 or 3 contribute a single line per frame, so their band is as wide as the
    // index axis has positions. The others fill the image across the scan axis: its height in a
    // horizontal orientation, its width otherwise.
    if constexpr (isCScan)
        m.bandPixels = singleLine ? std::max(0, indexAxis->count()->value()) : std::max(0, across);
    // Three conditions must hold together: the followed cursor is an extended one, it displays the
    // first crossing, and the view is in its alternative mode. With no followed cursor the cast
    // gives null and the flag stays false.
    const auto* gate = dynamic_cast<const hmi::model::ExtendedCursorNode*>(node->followedCursor.targetOrNull());
    m.gateSync = gate && gate->gateDisplayMode.value() == hmi::model::ExtendedCursorNode::FirstCrossingMode
        && alternative;
    m.multiLine = !singleLine;
    if (exportVariant) {
        // The exported table does not depend on the size of the image: each index position gets
        // one column per element record, so 200 positions and 64 records make 12800. The product
        // is formed in double, which keeps it from overflowing an int.
        if (!singleLine)
            m.bandPixels = double(std::max(0, indexAxis->count()->value())) * records.size();
        m.multiLine = false;
    }
    return m;
}

template <int Code>
QList<qint64> MergedView<Code>::sampleIndices()
{
    const MergedLayout m = readMergedLayout(false);
    QList<qint64> frames;
    // Keys run from 0 up to the frame count, at most maxShownFrames of them. A count of zero or
    // less gives an empty list, on which exportToCsv declines to start. The export uses this list
    // too, so it covers the same frames as the view.
    const int count = std::min(std::max(0, m.lineCount), maxShownFrames);
    frames.reserve(count);
    for (int i = 0; i < count; ++i)
        frames << i;
    return frames;
}

// Fills the record in a fixed order: the base class's values first, then the gate that replaces
// theirs, and last the length of the line across the laws. The export variant changes only that
// length.
template <int Code>
void MergedView<Code>::readLayout(DataLayoutRecord& record, bool exportVariant)
{
    CataloguedScanImageView::readDataLayout(record);
    if constexpr (isCScan) {
        const LineLayoutHelper::Gates gates = m_lines->layoutStep(record);
        // The line across the laws reads the followed gate's sample when it is there. With
        // no gate to follow, each law's strongest sample over the scan's data window (the
        // whole trace without one), as the C-scan reads it: a gate of no samples read each
        // law's first sample, noise.
        record.secondGate.present = gates.second;
        if (!gates.second) {
            const PlanGate plan = planGateOf(record, 0, 0, false);
            GateSlot strongest;
            // The plan's end is exclusive and the slot's inclusive: a plan from 100 to 200 gives a
            // slot from 100 to 199. An empty plan leaves the slot marked absent.
            strongest.present = plan.end > plan.first;
            strongest.start = plan.first;
            strongest.end = std::max(plan.first, plan.end - 1);
            strongest.mode = GateSlot::Peak;
            strongest.absolute = true;
            record.secondGate = strongest;
        }
    } else {
        // The top view's gate is the whole trace, at its cursor's threshold.
        GateSlot all;
        all.present = true;
        all.start = 0;
        // The end is the index of the last sample, so a stride of 1000 gives a gate from 0 to 999.
        // The level is the one applyConfiguration stored last.
        all.end = std::max(0, record.stride - 1);
        all.level = m_threshold;
        all.mode = GateSlot::Peak;
        all.absolute = true;
        record.secondGate = all;
    }
    // The window's echo would move the gate law by law: the gate is in recorded samples.
    record.window = GateSlot();
    record.resampledLine = true;
    int records = 0;
    bool singleLine = false;
    {
        // The scan is read in a scope of its own, so the tree lock is released before the layout
        // is recomputed.
        ParamSysLocker locker;
        hmi::model::ViewNode* node = viewNode();
        if (hmi::model::ScanNode* scan = node ? node->scan() : nullptr) {
            singleLine = scan->isKind2or3();
            records = scanElementRecords(*scan).size();
        }
    }
    recomputeLayout();
    const MergedLayout m = readMergedLayout(false);
    int across = 0;
    {
        ViewLocker locker(this);
        across = isCScan ? int(m.bandPixels) : image().viewLineLength;
    }
    // On screen the line gets as many samples as the elements cover pixels. The export takes one
    // sample per element record instead, and a single-line scan has one sample in both cases.
    int lines = singleLine ? 1 : mergedBandLines(m.elementSpan, m.indexExtent, across);
    if (exportVariant && !singleLine)
        lines = records;
    record.resampledLength = quint32(std::max(0, lines));
    applyBufferSizeRule();
}

template <int Code>
void MergedView<Code>::readDataLayout(DataLayoutRecord& record)
{
    readLayout(record, false);
}

template <int Code>
void MergedView<Code>::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    record.maxBeams = quint32(std::max(0, record.lineCount));
    record.expectedSamples = quint32(std::max(0, record.totalSamples));
    const MergedLayout m = readMergedLayout(false);
    // Positions are counted as steps, so the grid has one line more than the count: 999 steps make
    // 1000 lines. A count below 1 makes no grid.
    const qint64 gridLines = m.positionCount >= 1 ? qint64(m.positionCount) + 1 : 0;
    qint64 length = 0;
    if constexpr (isCScan) {
        length = countOf(m.bandPixels);
    } else {
        ViewLocker locker(this);
        length = std::max(0, image().viewLineLength);
    }
    // Both factors are 64-bit, so the product cannot overflow before it is compared. An empty
    // grid, or one above the stage's limit, is announced as 0 by 0.
    if (gridLines * length <= 0 || gridLines * length > GridMergeStage::maxGridSamples) {
        lines = lineLength = 0;
        return;
    }
    lines = int(gridLines);
    lineLength = int(length);
}

template <int Code>
void MergedView<Code>::fillCursorRequest(StageRecord& record)
{
    AccumulatorSettings settings = gridSettingsOf(readMergedLayout(false));
    // The top view's layout carries no band width, so its line length is taken from the image, as
    // in fillDecoder.
    if constexpr (!isCScan) {
        ViewLocker locker(this);
        settings.lineLength = std::max(0, image().viewLineLength);
    }
    {
        ViewLocker locker(this);
        // The grid stage hands on a single flat buffer holding the whole grid, not one buffer per
        // frame.
        renderParams().count = 1;
    }
    record = QVariant::fromValue(settings);
}

template <int Code>
void MergedView<Code>::registerDependencies()
{
    CataloguedScanImageView::registerDependencies();
    if (m_lines)
        m_lines->registerDependencies();
    ParamSysLocker locker;
    // Cleared before the cursor is looked up, so that a view which has lost its cursor, or changed
    // to another, stops reacting to the old point.
    m_cursorStamp->clearDependencies();
    hmi::model::CursorNode* cursor = nullptr;
    try {
        cursor = boundCursorNode();
    } catch (const std::exception&) {
        // A view without its cursor follows nothing of it.
    }
    hmi::model::CursorMeasurements* point = cursor && cursor->points->elementCount() > 0 ? cursor->point(0) : nullptr;
    if (!point)
        return;
    // Both views follow the point's xIndex. The top view also follows the point's position and
    // extraction level, the latter being the source of its gate threshold.
    QList<hmi::param::Param*> sources{point->xIndex};
    if constexpr (!isCScan)
        sources << point->pointX << point->pointY << point->extractionLevel;
    for (hmi::param::Param* source : sources)
        if (source)
            m_cursorStamp->addDependency(source);
    m_cursorStamp->setStamp(hmi::param::nextSerial());
}

template <int Code>
void MergedView<Code>::applyConfiguration()
{
    ViewLocker locker(this);
    CataloguedScanImageView::applyConfiguration();
    if constexpr (!isCScan) {
        applyBufferSizeRule();
        // Every line of the extent is shown.
        image().firstLine = 0;
        image().lastLine = extent() - 1;
        // The level stays 0 when there is no cursor, point or extraction level, and also when
        // reading it throws. That case is only logged, so the rest of the configuration still
        // applies.
        double level = 0.0;
        try {
            // The tree lock is taken while the view's lock is held. Code that needs both at once
            // should keep this order, because the reverse order on another thread could deadlock.
            ParamSysLocker treeLocker;
            hmi::model::CursorNode* cursor = boundCursorNode();
            hmi::model::CursorMeasurements* point = cursor ? cursor->point(0) : nullptr;
            if (point && point->extractionLevel)
                level = point->extractionLevel->value();
        } catch (const std::exception& e) {
            logWarning(QStringLiteral("View %1 reads no threshold: %2").arg(viewId(), QString::fromUtf8(e.what())));
        }
        m_threshold = LineLayoutHelper::levelCode(level);
    }
}

template <int Code>
QList<MeasurementBinding> MergedView<Code>::boundMeasurements() const
{
    if constexpr (isCScan) {
        return {};
    } else {
        static constexpr int codes[1] = {5};
        return measurementBindings(codes);
    }
}

template <int Code>
void MergedView<Code>::horizontalValueRange(float& low, float& high)
{
    elementViewAxisRange(*this, true, low, high);
}

template <int Code>
void MergedView<Code>::verticalValueRange(float& low, float& high)
{
    elementViewAxisRange(*this, false, low, high);
}

// The member templates are defined in this source file, so each code in use has to be instantiated
// here; a view with another code would not link.
template class MergedView<36>;
template class MergedView<37>;

// --- the Merged C-Scan's export ------------------------------------------------------------

MergedCsvExport::MergedCsvExport(const SourceSettings& source, const DecoderSettings& decoder,
                                 const AccumulatorSettings& grid)
    : m_source(source)
    , m_decoder(decoder)
    , m_grid(grid)
{
}

MergedCsvExport::~MergedCsvExport()
{
    // Cancelling first lets the thread leave its loop before the next frame, so the join waits for
    // the frame in progress at most. The join itself is required: destroying a std::thread that is
    // still joinable ends the program.
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void MergedCsvExport::start()
{
    // To be called once per object, since assigning over a thread that is still joinable
    // terminates the program.
    m_thread = std::thread([this] { run(); });
}

// Runs on the export's thread with stages of its own, apart from those of the view. A cancelled
// run emits no result; a failed one is logged and emits an empty table, so the receiver can still
// close its dialog.
void MergedCsvExport::run()
{
    QList<SampleBuffer> table;
    try {
        std::unique_ptr<BufferStage> decoder(mergedStages().at(0)->create());
        MergedGridStage grid;
        // Both stages get their settings, and are connected, before the first block goes in.
        applyStageRecord(decoder.get(), QVariant::fromValue(m_decoder));
        grid.setParameters(m_grid);
        if (!decoder->connectToNext(&grid))
            throw Exception(QStringLiteral("the decoder does not feed the grid"), 3);
        int done = 0;
        for (qint64 key : m_source.keys) {
            if (m_cancelled.load())
                return;
            // The view's worker reads the same store from its own thread: reads need no lock.
            const QByteArray bytes = m_source.store ? m_source.store->readBlock(key) : QByteArray();
            // The chain points into bytes without copying them, so bytes has to outlive the
            // takeBlocks call.
            const BlockChain chain{bytes.constData(), bytes.size()};
            // A frame that is missing or has no valid head goes in as an empty chain. The decoder
            // is thus called once per key, and the progress still reaches the full count.
            decoder->takeBlocks(!bytes.isEmpty() && chain.hasValidHead() ? chain : BlockChain());
            emit progress(++done);
        }
        table = grid.gridLines();
    } catch (const std::exception& e) {
        logError(QStringLiteral("The merged export stopped: %1").arg(QString::fromUtf8(e.what())));
        table.clear();
    }
    if (!m_cancelled.load())
        emit finished(table);
}

MergedCScanView::MergedCScanView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : MergedView<36>(fileId, scanId, nodeName)
{
}

MergedCScanView::~MergedCScanView()
{
    // The export reads the file's frames: it ends before the view does.
    m_export.reset();
    delete m_dialog.data();
}

// Starts the export and returns; true means it is running, not that the file is written. It
// returns false while another export runs, or when there is no store or no frame to read.
bool MergedCScanView::exportToCsv(const QString& fileName)
{
    if (m_export)
        return false;
    SourceSettings source;
    {
        ParamSysLocker locker;
        auto* file = dynamic_cast<hmi::model::FileNode*>(hmi::model::FilesSection::instance()->tryChild(fileId()));
        if (file)
            source.store = file->store();
    }
    source.keys = sampleIndices();
    if (!source.store || source.keys.isEmpty())
        return false;
    DataLayoutRecord layout;
    readLayout(layout, true);
    // The same two limits fillDecoder sets for the view; the export does not go through that
    // method, so it sets them itself.
    layout.maxBeams = quint32(std::max(0, layout.lineCount));
    layout.expectedSamples = quint32(std::max(0, layout.totalSamples));
    const AccumulatorSettings grid = gridSettingsOf(readMergedLayout(true));

    // Removes a dialog left from an earlier export; deleting a null pointer does nothing.
    delete m_dialog.data();
    m_exportFile = fileName;
    m_dialog = new QProgressDialog(tr("Exporting the merged C-scan..."), tr("Cancel"), 0, source.keys.size(), host());
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    // The dialog's own setValue processes events while it is modal: the export's end could
    // then delete the dialog under it. The progress goes to the bar directly.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_bar = new QProgressBar(m_dialog);
    m_bar->setRange(0, source.keys.size());
    m_bar->setValue(0);
    m_dialog->setBar(m_bar);
    connect(m_dialog.data(), &QProgressDialog::canceled, this, &MergedCScanView::cancelExport);
    m_dialog->show();

    // Only the decoder's part of the layout record is copied. The thread works on its own copies
    // of the settings and does not look at the view.
    m_export = std::make_unique<MergedCsvExport>(source, static_cast<const DecoderSettings&>(layout), grid);
    // The signals are emitted on the export's thread. Queued connections bring them to the view's
    // thread, where widgets may be touched.
    connect(m_export.get(), &MergedCsvExport::progress, this, &MergedCScanView::slotExportProgress, Qt::QueuedConnection);
    connect(m_export.get(), &MergedCsvExport::finished, this, &MergedCScanView::slotExportFinished, Qt::QueuedConnection);
    m_export->start();
    return true;
}

QString MergedCScanView::exportHeading()
{
    if (!alternativeMode())
        return {};
    ParamSysLocker locker;
    hmi::model::ViewNode* node = viewNode();
    const auto* setting = node ? hmi::model::viewRoleSetting<hmi::model::SwitchableTextLeaf>(
                                     node->settings, hmi::model::ViewRoleDefinitions::ExportSetting)
                               : nullptr;
    // A text still at its default counts as not set and gives no heading row.
    if (!setting || setting->value() == setting->defaultValue())
        return {};
    return setting->value();
}

void MergedCScanView::slotExportProgress(int value)
{
    if (m_bar)
        m_bar->setValue(value);
}

void MergedCScanView::cancelExport()
{
    endExport();
}

void MergedCScanView::endExport()
{
    // Destroying the export cancels it and joins its thread, so this call can block until the
    // current frame is done.
    m_export.reset();
    delete m_dialog.data();
    m_exportFile.clear();
}

void MergedCScanView::slotExportFinished(const QList<SampleBuffer>& table)
{
    // Only the running export's result: one cancelled or replaced since sends nothing here.
    if (!m_export || sender() != m_export.get())
        return;
    try {
        // The name is copied first because endExport clears the member. The table survives the
        // export's destruction, as a queued signal delivers its own copy of the arguments.
        const QString fileName = m_exportFile;
        endExport();
        if (table.isEmpty()) {
            showWarning(tr("The merged C-scan holds no data: nothing was written to %1.")
                            .arg(QDir::toNativeSeparators(fileName)));
            return;
        }
        ViewData data;
        data.items = table;
        data.first = 0;
        // The last index is inclusive: a table of 101 lines is written from 0 to 100. The empty
        // table, which would give -1, has already returned above.
        data.last = table.size() - 1;
        MergedCsvExporter exporter(host(), data, exportHeading());
        saveExport(exporter, fileName);
    } catch (const Exception& e) {
        logError(QStringLiteral("View %1: the merged export could not be written: %2").arg(viewId(), e.message()));
    }
}

} // namespace hmi::views2d


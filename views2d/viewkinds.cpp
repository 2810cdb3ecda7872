#include "views2d/viewkinds.h"

#include "views2d/ascanview.h"

#include "views2d/viewlocker.h"
#include "views2d/viewworkerthread.h"

#include "base/exception.h"
#include "base/messagebox.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"

#include <QCoreApplication>
#include <QDir>

#include <array>

namespace hmi::views2d {

namespace {

using hmi::model::ViewBufferRule;

struct RuleMapping
{
    ViewBufferRule catalogued;
    BufferSizeRule rule;
};

// The catalogue's rules are rows of the view base's rule table: E the extent (L), P the
// positions shown (C0), F the frame count (C1), S the samples, N the lines.
constexpr RuleMapping ruleMappings[] = {
    {ViewBufferRule::None, BufferSizeRule::None},
    {ViewBufferRule::ExtentByPositions, BufferSizeRule::ViewLineAxis0},
    {ViewBufferRule::Slice, BufferSizeRule::ViewLineCount},
    {ViewBufferRule::LineSlice, BufferSizeRule::ViewLineByLines},
    {ViewBufferRule::Trace, BufferSizeRule::SamplesPerLine},
    {ViewBufferRule::Frame, BufferSizeRule::AllSamples},
    {ViewBufferRule::DepthSection, BufferSizeRule::SamplesAxis0},
    {ViewBufferRule::FilledDepthSection, BufferSizeRule::ScanLines},
    {ViewBufferRule::BScan, BufferSizeRule::SamplesAxis1},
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

// The chains of the kinds: a decoder of the frames, an accumulator of its results and the
// gain on the way out.
QList<StageFactory*> bScanStages()
{
    static NamedStageFactory decoder(QStringLiteral("FrameDecoder"), 0);
    static NamedStageFactory accumulator(QStringLiteral("LatestAccumulator"), 0);
    static NamedStageFactory gain(QStringLiteral("GainStage"), 0);
    return {&decoder, &accumulator, &gain};
}

QList<StageFactory*> cScanStages()
{
    static NamedStageFactory decoder(QStringLiteral("GatePeakDecoder"), 0);
    static NamedStageFactory accumulator(QStringLiteral("CollectAccumulator"), 0);
    static NamedStageFactory gain(QStringLiteral("GainStage"), 0);
    return {&decoder, &accumulator, &gain};
}

QList<StageFactory*> metalPathStages()
{
    static NamedStageFactory decoder(QStringLiteral("AscanDecoder"), 0);
    static NamedStageFactory accumulator(QStringLiteral("CollectAccumulator"), 0);
    static NamedStageFactory gain(QStringLiteral("GainStage"), 0);
    return {&decoder, &accumulator, &gain};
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
};

} // namespace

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
}

BScanView::~BScanView()
{
    shutdown();
}

CScanView::CScanView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : CataloguedScanImageView(typeCode, fileId, scanId, nodeName, cScanStages())
{
}

CScanView::~CScanView()
{
    shutdown();
}

bool CScanView::exportToCsv(const QString& fileName)
{
    const ViewData data = currentViewData();
    if (displayModeA() != 1) {
        CsvAmplitudeExporter exporter(host(), data, false);
        return saveExport(exporter, fileName);
    }
    bool noSecondCursor = true;
    {
        hmi::param::ParamSysLocker locker;
        if (hmi::model::ViewNode* node = viewNode())
            noSecondCursor = node->secondaryCursor.isPlaceholder();
    }
    CsvGateDifferenceExporter exporter(host(), data, noSecondCursor);
    return saveExport(exporter, fileName);
}

MetalPathScanView::MetalPathScanView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : CataloguedScanImageView(typeCode, fileId, scanId, nodeName, metalPathStages())
{
}

MetalPathScanView::~MetalPathScanView()
{
    shutdown();
}

bool MetalPathScanView::exportToCsv(const QString& fileName)
{
    CsvAmplitudeExporter exporter(host(), currentViewData(), true);
    return saveExport(exporter, fileName);
}

} // namespace hmi::views2d

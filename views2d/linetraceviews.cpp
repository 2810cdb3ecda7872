/*
 * Defines the two line trace kinds, 18 and 23, as one template whose kind differences are ordinary
 * tests on Code, so both branches must compile for both kinds. A data pass goes through
 * fillCursorBuffer2, which runs the virtual readDataLayout, sets the line shape from the result
 * and hands the decoder stage its settings. What the layout and the point mapping depend on is
 * watched by m_follower, fed in registerDependencies under the tree lock.
 */
#include "views2d/linetraceviews.h"

#include "views2d/axisranges.h"
#include "views2d/cursorframe.h"
#include "views2d/depthsectionviews.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/measurementmapping.h"
#include "views2d/viewkinds.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scannode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

namespace {

// One law of each frame and the composer of the picture's lines.
QList<StageFactory*> traceStages()
{
    // Static because the returned list holds its address: the factory has to outlive the call, and
    // views of both kinds share this one.
    static NamedStageFactory decoder(QStringLiteral("AscanDecoder"), 0);
    return {&decoder, lineComposerFactory()};
}

} // namespace

template <int Code>
LineTraceKindView<Code>::LineTraceKindView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : AlternateViewBase(Code, fileId, scanId, ViewKindArgs(Code).cursorStyleFlag, ViewKindArgs(Code).firstAxis,
                        ViewKindArgs(Code).secondAxis, nodeName, traceStages())
    , m_follower(this)
{
    setBufferSizeRule(ViewKindArgs(Code).rule);
    // Across the positions each line's samples, as the A-scan's sample axis shows them.
    setRowAxisRanges(&sampleAxisRange);
}

template <int Code>
LineTraceKindView<Code>::~LineTraceKindView()
{
    // Called here and not left to the base's destructor, since by then this class's overrides
    // would no longer be reached and m_follower would be destroyed.
    shutdown();
}

template <int Code>
void LineTraceKindView<Code>::readDataLayout(DataLayoutRecord& record)
{
    // The base step comes first because boundCursorLaw is given the lineCount it fills in.
    ViewBase::readDataLayout(record);
    if (Code == 18)
        record.selectedBeam = quint32(boundCursorLaw(*this, record.lineCount));
}

template <int Code>
void LineTraceKindView<Code>::addDataRoutines(RenderPlan& plan)
{
    // The order is the drawing order: the clearing layer goes in ahead of the image. With other
    // sample sizes this adds neither of them.
    if (twoByteSamples())
        plan.layers << clearLayer << amplitudeImageLayer;
}

template <int Code>
void LineTraceKindView<Code>::fillCursorBuffer2(StageRecord& record)
{
    DataLayoutRecord layout;
    readDataLayout(layout);
    // Clamped before the cast, as a lineCount of -1 would otherwise become 4294967295 beams.
    layout.maxBeams = quint32(std::max(0, layout.lineCount));
    const int frames = int(rowPositionFrames().size());
    // Without laws there is nothing to draw, however many frames there are: 200 frames with
    // lineCount 32 and stride 512 give a shape of 200 by 512, with lineCount 0 a shape of 0 by 0.
    const int lines = layout.lineCount > 0 ? frames : 0;
    setLineShape(lines, lines > 0 ? std::max(0, layout.stride) : 0);
    // The cast copies just the DecoderSettings part, so the variant holds exactly that type and
    // not the larger layout record.
    record = QVariant::fromValue(static_cast<const DecoderSettings&>(layout));
}

template <int Code>
QList<MeasurementBinding> LineTraceKindView<Code>::boundMeasurements() const
{
    static constexpr int codes[2] = {3, 7};
    return Code == 18 ? measurementBindings(codes) : QList<MeasurementBinding>();
}

template <int Code>
QString LineTraceKindView<Code>::addExtraKindCursor(int number)
{
    return Code == 23 ? cursors().addPointCursor(number) : AlternateViewBase::addExtraKindCursor(number);
}

template <int Code>
void LineTraceKindView<Code>::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    if (Code != 23)
        return;
    // The view lock comes before the tree lock that readMeasurementValues takes; keep this order.
    ViewLocker locker(this);
    const MeasurementValues m = readMeasurementValues(point);
    double fraction = 0.0;
    if (!depthFractionOf(*this, m.second, grid().samplesPerLine, fraction))
        return;
    const ViewImage& im = image();
    const int w = im.painter ? frontWidth(im) : im.width;
    const int h = im.painter ? frontHeight(im) : im.height;
    int along = 0;
    int px = x;
    int py = y;
    // The work is done on px and py, so a failure leaves the caller's pixel alone. For orientation
    // 0, a fraction of 0.25 and a height of 400, along is 100 and the pixel is (scanIndex, 100)
    // before mirroring.
    if (!fractionPixel(im.orientation < 2 ? h : w, fraction, ValueInterval{0.0, 1.0}, along)
        || !placeByOrientation(im.orientation, m.scanIndex, along, px, py))
        return;
    mirrorPixel(px, py);
    x = px;
    y = py;
}

template <int Code>
void LineTraceKindView<Code>::registerDependencies()
{
    ViewBase::registerDependencies();
    ParamSysLocker locker;
    hmi::model::ViewNode* node = viewNode();
    if (Code == 23) {
        if (hmi::model::ScanNode* scan = node ? node->scan() : nullptr)
            m_follower.followLeaves({&scan->dataWindowFlag(), &scan->dataWindowStart(), &scan->dataWindowWidth()});
        return;
    }
    if (!node)
        return;
    QList<hmi::param::Param*> leaves;
    leaves << hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(node->settings,
                                                                           hmi::model::ViewRoleDefinitions::LawOverride);
    // A failure to find the cursor is logged and not passed on: the view then still follows the
    // law switch already in the list. The same leaf alone is followed when there is no cursor or
    // it has no points.
    try {
        hmi::model::CursorNode* cursor = boundCursorNode();
        if (hmi::model::CursorMeasurements* first =
                cursor && cursor->points->elementCount() > 0 ? cursor->point(0) : nullptr)
            leaves << first->pathIndex << first->xIndex;
    } catch (const Exception& e) {
        logWarning(QStringLiteral("View %1 follows no cursor law: %2").arg(viewId(), e.message()));
    }
    m_follower.followLeaves(leaves);
}

namespace {

// The metal path is shown as depth on the rulers.
hmi::model::StyleHandle traceRulerStyle(const hmi::model::StyleHandle& style)
{
    if (style.kind() == int(hmi::model::StyleKind::MetalPathAxis))
        return hmi::model::StyleHandle(hmi::model::StyleKind::ZAxis);
    return style;
}

} // namespace

template <int Code>
hmi::model::StyleHandle LineTraceKindView<Code>::horizontalAxisStyle() const
{
    const hmi::model::StyleHandle style = AlternateViewBase::horizontalAxisStyle();
    return Code == 18 ? traceRulerStyle(style) : style;
}

template <int Code>
hmi::model::StyleHandle LineTraceKindView<Code>::verticalAxisStyle() const
{
    const hmi::model::StyleHandle style = AlternateViewBase::verticalAxisStyle();
    return Code == 18 ? traceRulerStyle(style) : style;
}

// The member definitions live in this source file, so another kind code links only once it has its
// own instantiation here.
template class LineTraceKindView<18>;
template class LineTraceKindView<23>;

} // namespace hmi::views2d

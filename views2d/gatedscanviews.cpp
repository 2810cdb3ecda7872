/*
 * Drives scan pictures whose decoding depends on gate cursors, and one scaled view that shares the
 * same line shaping. GateDrivenState ties a view to its two cursor references: a change in the
 * tree reaches one of its slots, which registers the dependencies anew or rereads the display
 * flag, then queues a refresh. fillRecord copies the gates, the law and the colours into the
 * layout record. The tree is read under ParamSysLocker and the picture under ViewLocker; the point
 * mappings take the view lock first and the tree lock inside it.
 */
#include "views2d/gatedscanviews.h"

#include "views2d/axisranges.h"
#include "views2d/cursors/gatecursor.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/viewlocker.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/gatecolours.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/derivednodes.h"
#include "param/paramsys.h"

#include <QMetaObject>

#include <algorithm>
#include <climits>
#include <cmath>

namespace hmi::views2d {

using hmi::model::ExtendedCursorNode;
using hmi::model::ViewRoleDefinitions;
using hmi::param::ParamSysLocker;

namespace {

// The order matters: fillRecord stores the colour of row i at index i of m_colours.
constexpr ViewRoleDefinitions::Row colourRows[GateDrivenState::colourCount] = {
    ViewRoleDefinitions::Colour1, ViewRoleDefinitions::Colour2, ViewRoleDefinitions::Colour3,
    ViewRoleDefinitions::Colour4};

// The node must not be null. The result may be, when the node has no such setting, so callers test
// it. Caller holds the tree lock.
hmi::param::Param* roleOf(hmi::model::ViewNode* node, ViewRoleDefinitions::Row row)
{
    return node->settings.tryChild(QLatin1String(ViewRoleDefinitions::tags[row]));
}

// The second reference names a cursor only once it holds a name of its own.
hmi::param::Param* secondaryTarget(hmi::model::ViewNode* node)
{
    const hmi::model::SecondaryCursorRef& ref = node->secondaryCursor;
    return ref.isUnset() || ref.isPlaceholder() ? nullptr : ref.targetOrNull();
}

// The leaves of a gate whose change changes what the view reads of it.
QList<hmi::param::Param*> gateSources(ExtendedCursorNode& gate)
{
    QList<hmi::param::Param*> sources;
    // A gate is read through its end points: the first gives start and level, the last gives the
    // end. This must list the same leaves as gateCursorValues reads, or a change would go
    // unnoticed. With one point both ends are that point; with none, just the mode and the
    // detection flag are followed.
    const int points = gate.points->elementCount();
    if (points > 0) {
        hmi::model::CursorMeasurements* first = gate.point(0);
        hmi::model::CursorMeasurements* last = gate.point(points - 1);
        sources << first->stepIndex << last->stepIndex << first->extractionLevel;
    }
    sources << &gate.gateDisplayMode << &gate.absoluteDetection;
    return sources;
}

QList<StageFactory*> thicknessStages()
{
    // The factory is static because the returned list carries its address out of this call.
    // ThicknessBScanView and GatedScanViewKind5 share this one.
    static NamedStageFactory decoder(QStringLiteral("GateDistanceDecoder"), 0);
    return {&decoder, lineComposerFactory()};
}

QList<StageFactory*> scaledStages()
{
    static NamedStageFactory decoder(QStringLiteral("AscanDecoder"), 0);
    return {&decoder, lineComposerFactory()};
}

QList<StageFactory*> kind6Stages()
{
    static NamedStageFactory decoder(QStringLiteral("GateDistanceDecoder"), 0);
    return {&decoder, lineComposerFactory()};
}

// The lines of the pictures of one law: one per frame asked for, each one A-scan long.
void fillGatedDecoder(DataLayoutRecord& record, int frames, int& lines, int& lineLength)
{
    record.maxBeams = quint32(std::max(0, record.lineCount));
    const qint64 length = std::max(0, record.stride);
    // The product is taken in 64 bits: 100000 frames of 50000 samples make 5000000000, which an
    // int cannot hold. A picture over the limit gets no lines at all rather than a shortened set.
    if (record.lineCount <= 0 || length == 0 || qint64(frames) * length > ScanImageView::maxComposedSamples) {
        lines = lineLength = 0;
        return;
    }
    lines = frames;
    lineLength = int(length);
}

// The start sample of the gate the view node's second reference holds; false without one.
// Takes the tree lock.
bool firstGateStart(ViewBase& view, int& start)
{
    // Called by the point mappings while they hold the view lock, so the tree lock is the inner
    // one here.
    ParamSysLocker locker;
    hmi::model::ViewNode* node = view.viewNode();
    ExtendedCursorNode* gate = node ? gateCursorNode(secondaryTarget(node)) : nullptr;
    if (!gate)
        return false;
    start = gateCursorValues(*gate).start;
    return true;
}

} // namespace

// --- the gates --------------------------------------------------------------------------------

ExtendedCursorNode* gateCursorNode(hmi::param::Param* target)
{
    // The cast yields null for a null target as well as for another node type, so callers pass an
    // unresolved reference straight in. A cursor of the right type but another kind is refused
    // too.
    auto* gate = dynamic_cast<ExtendedCursorNode*>(target);
    return gate && gate->kindValue() == hmi::model::CursorNode::GateKind ? gate : nullptr;
}

GateCursorValues gateCursorValues(const ExtendedCursorNode& gate)
{
    GateCursorValues values;
    const int points = gate.points->elementCount();
    // Without points, start, end and level keep the defaults of GateCursorValues, while mode and
    // detection flag are still read.
    if (points > 0) {
        const hmi::model::CursorMeasurements* first = gate.point(0);
        const hmi::model::CursorMeasurements* last = gate.point(points - 1);
        values.start = first->stepIndex->value();
        values.end = last->stepIndex->value();
        values.level = first->extractionLevel->value();
    }
    values.mode = gate.gateDisplayMode.value();
    values.absolute = gate.absoluteDetection.value();
    return values;
}

void fillGateSlot(GateSlot& slot, const GateCursorValues& gate, double levelFactor)
{
    slot.start = gate.start;
    slot.end = gate.end;
    slot.level = GateCursor::levelCode(gate.level, levelFactor);
    // A mode other than Crossing, including a value the slot does not know, is taken as Peak. The
    // slot's present flag is not touched here; it stays with the caller.
    slot.mode = gate.mode == GateSlot::Crossing ? GateSlot::Crossing : GateSlot::Peak;
    slot.absolute = gate.absolute;
}

// Replaces the law chosen by the base, so it must run after the base has filled the record. The
// override applies when the setting is on and the bound cursor has a first point with a path index
// of 0 or more; otherwise selectedBeam is kept.
void applyLawOverride(ViewBase& view, DataLayoutRecord& record)
{
    ParamSysLocker locker;
    hmi::model::ViewNode* node = view.viewNode();
    const hmi::param::Param* lawOverride = node ? roleOf(node, ViewRoleDefinitions::LawOverride) : nullptr;
    if (!lawOverride || !lawOverride->toVariant().toBool())
        return;
    try {
        hmi::model::CursorNode* cursor = view.boundCursorNode();
        hmi::model::CursorMeasurements* point = cursor && cursor->points->elementCount() > 0 ? cursor->point(0) : nullptr;
        if (point && point->pathIndex && point->pathIndex->value() >= 0)
            record.selectedBeam = quint32(point->pathIndex->value());
    } catch (const Exception&) {
        // Without its cursor the view keeps the law the base chose.
    }
}

bool gateOriginShift(int extent, int gateStart, int samplesPerLine, int& shift)
{
    if (samplesPerLine <= 0)
        return false;
    // A gate starting at sample 250 of a 1000-sample line, on a picture 400 pixels long, gives 400
    // x 250 / 1000 = 100 pixels. Doubles keep the product from overflowing an int.
    const double pixels = double(extent) * double(gateStart) / double(samplesPerLine);
    // qRound has to land inside the int range, hence the half added before the upper comparison.
    // On failure shift keeps its value.
    if (!std::isfinite(pixels) || pixels < double(INT_MIN) || pixels + 0.5 >= double(INT_MAX))
        return false;
    shift = qRound(pixels);
    return true;
}

void depthMeasurementToPixel(ScanImageView& view, const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    ViewLocker locker(&view);
    LineScales scales;
    if (!view.pictureScales(scales))
        return;
    // The mapping works on copies, so x and y stay as they were when it fails.
    int px = x;
    int py = y;
    if (!pixelOfScanDepth(readMeasurementValues(point), view.grid(), view.image(), scales, px, py))
        return;
    // The composed picture is laid out plain; the painter context mirrors it on the way out.
    view.mirrorPixel(px, py);
    x = px;
    y = py;
}

// --- GateDrivenState --------------------------------------------------------------------------

GateDrivenState::GateDrivenState(ViewBase* view, std::function<void()> registration, std::function<void()> reapply)
    : m_view(view)
    , m_registration(std::move(registration))
    , m_reapply(std::move(reapply))
{
    // The stamps are made and connected under the tree lock. Nothing is followed yet: start adds
    // the first dependencies.
    ParamSysLocker locker;
    m_configStamp = std::make_unique<hmi::param::StampParam>(nullptr, QLatin1String(configStampName));
    m_displayStamp = std::make_unique<hmi::param::StampParam>(nullptr, QLatin1String(displayStampName));
    m_configStamp->connectChanged(this, SLOT(slotConfigChanged()));
    m_displayStamp->connectChanged(this, SLOT(slotDisplayChanged()));
}

GateDrivenState::~GateDrivenState()
{
    // The stamps go under the tree lock too, while the rest of this object still exists, rather
    // than later in the member destructors, where the lock would be gone.
    ParamSysLocker locker;
    m_configStamp.reset();
    m_displayStamp.reset();
}

hmi::model::ViewNode* GateDrivenState::node() const
{
    return m_view->viewNode();
}

void GateDrivenState::start()
{
    {
        // This lock ends with the block, so the registration and reapply callbacks further down do
        // not run inside it. A missing node throws here, whereas slotConfigChanged later just logs
        // the failure.
        ParamSysLocker locker;
        hmi::model::ViewNode* view = node();
        if (!view)
            throw Exception(QStringLiteral("The node of view %1 is missing").arg(m_view->viewId()), 5);
        if (hmi::param::Param* display = roleOf(view, ViewRoleDefinitions::GateDisplay))
            m_displayStamp->addDependency(display);
        m_displayStamp->setStamp(hmi::param::nextSerial());
    }
    readDisplayFlag();
    // Called directly for the first registration. It also sets m_hasSecondaryGate, and reapplies
    // the configuration if that differs from the value held before.
    slotConfigChanged();
    m_view->requestRefresh();
}

void GateDrivenState::readDisplayFlag()
{
    ParamSysLocker locker;
    hmi::model::ViewNode* view = node();
    const hmi::param::Param* display = view ? roleOf(view, ViewRoleDefinitions::GateDisplay) : nullptr;
    // The flag is kept as a member so that building the layer list needs no tree access. It is
    // false without a node or without the setting.
    m_displayFlag = display && display->toVariant().toBool();
}

void GateDrivenState::registerGateDependencies()
{
    ParamSysLocker locker;
    // Clearing first drops the leaves of gates no longer referenced. When the node is missing the
    // stamp ends up following nothing, and m_hasSecondaryGate keeps its last value.
    m_configStamp->clearDependencies();
    hmi::model::ViewNode* view = node();
    if (!view)
        return;
    if (ExtendedCursorNode* followed = gateCursorNode(view->followedCursor.targetOrNull()))
        for (hmi::param::Param* source : gateSources(*followed))
            m_configStamp->addDependency(source);
    // The references themselves are followed even while they name no gate. Pointing one at a gate
    // later then raises the slot, which comes back here and picks up that gate's leaves.
    m_configStamp->addDependency(&view->followedCursor);
    m_configStamp->addDependency(&view->secondaryCursor);
    ExtendedCursorNode* second = gateCursorNode(secondaryTarget(view));
    if (second)
        for (hmi::param::Param* source : gateSources(*second))
            m_configStamp->addDependency(source);
    m_hasSecondaryGate = second != nullptr;
    // The display setting feeds both stamps, so switching it raises the configuration slot as well
    // as the display slot.
    if (hmi::param::Param* display = roleOf(view, ViewRoleDefinitions::GateDisplay))
        m_configStamp->addDependency(display);
    for (ViewRoleDefinitions::Row row : colourRows)
        if (hmi::param::Param* colour = roleOf(view, row))
            m_configStamp->addDependency(colour);
    m_configStamp->setStamp(hmi::param::nextSerial());
}

void GateDrivenState::slotConfigChanged()
{
    if (m_view->isReleased())
        return;
    // Taken before m_registration runs, because the registration overwrites the member through
    // registerGateDependencies.
    const bool hadSecondaryGate = m_hasSecondaryGate;
    try {
        m_registration();
    } catch (const Exception& e) {
        // A slot: the view whose node went keeps its gates until it is closed.
        logWarning(QStringLiteral("View %1 keeps its gates: %2").arg(m_view->viewId(), e.message()));
        return;
    }
    // Queued, so the refresh runs from the event loop after this slot has returned, not in the
    // middle of the change being notified.
    QMetaObject::invokeMethod(m_view, "refresh", Qt::QueuedConnection);
    // Reapplying is for a second gate that appears or goes. Moving the reference from one gate to
    // another leaves the flag true on both sides, so the refresh alone carries the new values.
    if (m_hasSecondaryGate != hadSecondaryGate) {
        ++m_reapplications;
        m_reapply();
    }
}

void GateDrivenState::slotDisplayChanged()
{
    if (m_view->isReleased())
        return;
    // The flag is reread before the routines are rebuilt, since addDataRoutines of the views picks
    // its layers by it.
    readDisplayFlag();
    m_view->rebuildImageRoutines();
    QMetaObject::invokeMethod(m_view, "refresh", Qt::QueuedConnection);
}

void GateDrivenState::fillRecord(DataLayoutRecord& record)
{
    // Level codes per percent of full scale, used for both gates below.
    const double levelFactor = m_view->grid().fullScaleCode / amplitudeFullScalePercent;
    applyLawOverride(*m_view, record);
    ParamSysLocker locker;
    hmi::model::ViewNode* view = node();
    if (!view)
        return;
    // The names cross over: the followed cursor fills secondGate and the second reference fills
    // firstGate, the one whose echo starts the lines. secondGate.present is not set here, while
    // firstGate.present is written either way so that no old value survives.
    if (ExtendedCursorNode* followed = gateCursorNode(view->followedCursor.targetOrNull()))
        fillGateSlot(record.secondGate, gateCursorValues(*followed), levelFactor);
    if (ExtendedCursorNode* second = gateCursorNode(secondaryTarget(view))) {
        fillGateSlot(record.firstGate, gateCursorValues(*second), levelFactor);
        record.firstGate.present = true;
    } else {
        record.firstGate.present = false;
    }
    const hmi::param::Param* displayMode = roleOf(view, ViewRoleDefinitions::DisplayMode);
    // Law order is on for the value 1 alone; a missing setting or another number turns it off.
    record.lawOrder = displayMode && displayMode->toVariant().toInt() == 1;
    for (int i = 0; i < colourCount; ++i) {
        const hmi::param::Param* colour = roleOf(view, colourRows[i]);
        m_colours[size_t(i)] = colour ? hmi::model::gateColourOfName(colour->toVariant().toString()) : 0;
    }
}

void GateDrivenState::valueRange(bool horizontal, float& low, float& high)
{
    ViewLocker locker(m_view);
    const int o = m_view->orientation();
    if (o < 0 || o > 3)
        return;
    // The samples run along y for orientations 0 and 1, along x for 2 and 3.
    const bool metalPath = horizontal == (o == 2 || o == 3);
    const AxisRange range = metalPath ? &sampleAxisRange : m_scanRange;
    // The locals start from the caller's values because a range function may return without
    // writing, as secondAxisValueRange does for bounds that are not finite.
    float outLow = low;
    float outHigh = high;
    range(m_view->grid(), m_view->image(), outLow, outHigh);
    // With a second gate the samples count from its echo, so the axis starts at zero: 20 to 80
    // becomes 0 to 60. The length must be taken before outLow is cleared.
    if (metalPath && m_hasSecondaryGate) {
        outHigh -= outLow;
        outLow = 0.0f;
    }
    low = outLow;
    high = outHigh;
}

// --- ThicknessBScanView ---------------------------------------------------------------------

ThicknessBScanView::ThicknessBScanView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : GateDrivenView(typeCode, fileId, scanId, nodeName, thicknessStages())
{
    // Its registration follows the scan image base alone: a change of the gates only
    // follows the gates again.
    startGates([this] { m_gates->registerGateDependencies(); });
}

ThicknessBScanView::~ThicknessBScanView()
{
    // shutdown is called from the destructor of the class itself, while its overrides still answer
    // virtual calls; in a base destructor they no longer would. The other views here do the same.
    shutdown();
}

void ThicknessBScanView::registerDependencies()
{
    // The gates are left out on purpose of this path: the callback given to startGates registers
    // them, so a gate change does not repeat the base registration.
    ScanImageView::registerDependencies();
}

void ThicknessBScanView::applyConfiguration()
{
    ViewBase::applyConfiguration();
}

void ThicknessBScanView::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    // The frames are fetched once so that the count kept and the lines asked for agree.
    // m_positionsShown holds the frame count even when fillGatedDecoder refuses the picture and
    // returns zero lines.
    const QList<qint64> frames = neededFrames();
    m_positionsShown = frames.size();
    fillGatedDecoder(record, frames.size(), lines, lineLength);
}

void ThicknessBScanView::addDataRoutines(RenderPlan& plan)
{
    plan.layers << clearLayer;
    // With the display off the list holds just the clear layer, which leaves an empty picture.
    if (displayFlag())
        plan.layers << amplitudeImageLayer;
}

hmi::model::StyleHandle ThicknessBScanView::rulerStyle(hmi::model::StyleHandle style) const
{
    // Swaps the metal path ruler for a depth ruler and passes other styles through. Both axis
    // overrides use it, since the orientation decides which of them carries the samples. The view
    // flag tells the style whether values count from a second gate.
    if (style.kind() != int(hmi::model::StyleKind::MetalPathAxis))
        return style;
    hmi::model::StyleHandle depth(hmi::model::StyleKind::ZAxis);
    depth.setViewFlag(hasSecondaryGate());
    return depth;
}

hmi::model::StyleHandle ThicknessBScanView::horizontalAxisStyle() const
{
    return rulerStyle(CataloguedScanImageView::horizontalAxisStyle());
}

hmi::model::StyleHandle ThicknessBScanView::verticalAxisStyle() const
{
    return rulerStyle(CataloguedScanImageView::verticalAxisStyle());
}

void ThicknessBScanView::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    ViewLocker locker(this);
    LineScales scales;
    if (!pictureScales(scales))
        return;
    const MeasurementValues m = readMeasurementValues(point);
    int px = x;
    int py = y;
    // The picture takes no position from the scan's length: no length is read.
    if (!pixelOfScanSample(m, grid(), image(), scales, 0.0, px, py))
        return;
    if (hasSecondaryGate()) {
        // Each line starts at the first gate's echo; the gate's start stands for it, so a
        // point shows where it lies past the start.
        int gateStart = 0;
        if (!firstGateStart(*this, gateStart))
            return;
        const ViewImage& im = image();
        const bool samplesAlongY = im.orientation < 2;
        // The extent must be that of the axis the samples run along, and the front size when the
        // image has a painter, or the shift would be scaled to the wrong length.
        const int extent = samplesAlongY ? (im.painter ? frontHeight(im) : im.height)
                                         : (im.painter ? frontWidth(im) : im.width);
        int shift = 0;
        if (!gateOriginShift(extent, gateStart, shapeLineLength(), shift))
            return;
        (samplesAlongY ? py : px) -= shift;
    }
    // The shift is measured in the plain layout, so it is taken off before mirroring; afterwards
    // the axis may run the other way and the point would move in the wrong direction.
    mirrorPixel(px, py);
    x = px;
    y = py;
}

bool ThicknessBScanView::exportToCsv(const QString& fileName)
{
    CsvAmplitudeExporter exporter(host(), currentViewData(), true);
    return saveExport(exporter, fileName);
}

// --- GatedScanViewKind5 ---------------------------------------------------------------------

GatedScanViewKind5::GatedScanViewKind5(const QString& fileId, const QString& scanId, const QString& nodeName)
    : GateDrivenView(typeCode, fileId, scanId, nodeName, thicknessStages())
{
    // Unlike in ThicknessBScanView, a gate change here repeats the whole registration, base
    // included.
    startGates([this] { registerDependencies(); });
}

GatedScanViewKind5::~GatedScanViewKind5()
{
    shutdown();
}

void GatedScanViewKind5::registerDependencies()
{
    ScanImageView::registerDependencies();
    // The test lets the registration run while there is no gate state yet; the base's dependencies
    // are then the ones followed.
    if (m_gates)
        m_gates->registerGateDependencies();
}

void GatedScanViewKind5::applyConfiguration()
{
    ViewLocker locker(this);
    BufferedPositionImageView::applyConfiguration();
    // The samples are allocated after the base has applied the configuration, and the buffer size
    // rule comes last. The view lock spans the three steps, so other holders of it do not see them
    // half done.
    allocateSamples();
    applyBufferSizeRule();
}

void GatedScanViewKind5::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    fillGatedDecoder(record, neededFrames().size(), lines, lineLength);
}

RenderLayer GatedScanViewKind5::pictureRoutine(bool modeOn, int orientation)
{
    // While the second layout mode is on, the positions are laid out by orientation; otherwise the
    // plain amplitude image is drawn.
    return modeOn ? PositionImageView::orientationRoutine(orientation) : &amplitudeImageLayer;
}

void GatedScanViewKind5::addDataRoutines(RenderPlan& plan)
{
    plan.layers << clearLayer;
    if (!displayFlag())
        return;
    // A null routine, should the orientation have none, is left out of the plan.
    if (const RenderLayer routine = pictureRoutine(!isModeBOff(), orientation()))
        plan.layers << routine;
}

// --- GatedScanViewKind6 ---------------------------------------------------------------------

GatedScanViewKind6::GatedScanViewKind6(const QString& fileId, const QString& scanId, const QString& nodeName)
    : GateDrivenView(typeCode, fileId, scanId, ViewKindArgs(typeCode).cursorStyleFlag,
                     ViewKindArgs(typeCode).firstAxis, ViewKindArgs(typeCode).secondAxis, nodeName, kind6Stages())
{
    setBufferSizeRule(ViewKindArgs(typeCode).rule);
    startGates([this] { registerDependencies(); });
    // One pixel per recorded position of the row along the Y axis.
    m_gates->setScanAxisRange(&rowPositionRange);
}

GatedScanViewKind6::~GatedScanViewKind6()
{
    shutdown();
}

void GatedScanViewKind6::registerDependencies()
{
    ViewBase::registerDependencies();
    if (m_gates)
        m_gates->registerGateDependencies();
}

void GatedScanViewKind6::applyConfiguration()
{
    ViewLocker locker(this);
    AlternateViewBase::applyConfiguration();
}

RenderLayer GatedScanViewKind6::stripRoutine(bool display, bool twoByteSamples)
{
    // The display flag works differently here than in the other gated views: off still draws the
    // amplitude image, on draws the threshold image for two-byte samples. On with other samples
    // gives null, and addDataRoutines then adds nothing after the clear layer.
    if (!display)
        return &amplitudeImageLayer;
    return twoByteSamples ? &thresholdImageLayer : nullptr;
}

void GatedScanViewKind6::fillCursorBuffer2(StageRecord& record)
{
    DataLayoutRecord layout;
    readDataLayout(layout);
    int lines = 0;
    int lineLength = 0;
    fillGatedDecoder(layout, int(rowPositionFrames().size()), lines, lineLength);
    // The shape is stored on the view because measurementToPixel later reads the line length from
    // it to scale its points.
    setLineShape(lines, lineLength);
    // The cast narrows the layout to its DecoderSettings base, so the variant holds a copy of that
    // part and the rest of the layout ends with this call.
    record = QVariant::fromValue(static_cast<const DecoderSettings&>(layout));
}

void GatedScanViewKind6::measurementToPixel(const hmi::model::CursorMeasurements& point, int& x, int& y)
{
    ViewLocker locker(this);
    const ViewImage& im = image();
    const int o = im.orientation;
    // One strip per position, each its whole line across the picture (the line-slice
    // table's layout).
    const int across = o < 2 ? (im.painter ? frontHeight(im) : im.height) : (im.painter ? frontWidth(im) : im.width);
    // Guards the division below, and keeps x and y when there is no line or no picture to place
    // the point on.
    if (shapeLineLength() <= 0 || across <= 0)
        return;
    LineScales scales;
    // A line of 2000 samples across 500 pixels gives 4 samples per pixel.
    scales.samplesPerPixel = double(shapeLineLength()) / across;
    MeasurementValues m = readMeasurementValues(point);
    if (hasSecondaryGate()) {
        // Each line starts at the first gate's echo, for which the gate's start stands: the
        // window of samples the picture shows starts there.
        int gateStart = 0;
        if (!firstGateStart(*this, gateStart))
            return;
        // The start is taken off in samples before the mapping, where ThicknessBScanView takes it
        // off in pixels afterwards. Sample 700 with a gate start of 200 becomes 500, which at 4
        // samples per pixel is 125 pixels along the line. The flag is set after flaggedSample has
        // been read, as it marks the value now stored.
        m.sample = m.flaggedSample() - gateStart;
        m.sampleFlag = true;
    }
    int px = x;
    int py = y;
    if (!pixelOfRawScanShiftedSample(m, im, scales, px, py))
        return;
    mirrorPixel(px, py);
    x = px;
    y = py;
}

void GatedScanViewKind6::addDataRoutines(RenderPlan& plan)
{
    plan.layers << clearLayer;
    if (const RenderLayer routine = stripRoutine(displayFlag(), twoByteSamples()))
        plan.layers << routine;
}

// --- ScaledScanView --------------------------------------------------------------------------

ScaledScanView::ScaledScanView(const QString& fileId, const QString& scanId, const QString& nodeName)
    : BufferedPositionImageView(typeCode, fileId, scanId, nodeName, scaledStages())
{
    ViewLocker locker(this);
    // The whole of recordScales is copied, so the scales array of the render parameters must be at
    // least as long.
    std::copy(std::begin(recordScales), std::end(recordScales), renderParams().scales);
    setSecondAxisRange(&sampleAxisRange);
}

ScaledScanView::~ScaledScanView()
{
    shutdown();
}

void ScaledScanView::applyConfiguration()
{
    ViewLocker locker(this);
    BufferedPositionImageView::applyConfiguration();
    // Same order as in GatedScanViewKind5: the base configuration, the samples, then the size
    // rule, under one view lock.
    allocateSamples();
    applyBufferSizeRule();
}

void ScaledScanView::readDataLayout(DataLayoutRecord& record)
{
    BufferedPositionImageView::readDataLayout(record);
    // This view has no GateDrivenState to call fillRecord, so it applies the law override itself,
    // after the base has chosen its law.
    applyLawOverride(*this, record);
}

void ScaledScanView::fillDecoder(DataLayoutRecord& record, int& lines, int& lineLength)
{
    // One line per needed frame, under the same size limit as the gated pictures.
    fillGatedDecoder(record, neededFrames().size(), lines, lineLength);
}

} // namespace hmi::views2d

#include "layout/viewlayoutitem.h"

#include "model/state/gatepublishedvalues.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/unitlabels.h"
#include "base/viewdrawing.h"
#include "layout/itemstatemerge.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "layout/stlayoutcontext.h"
#include "layout/viewfactory.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/referenceascanlist.h"
#include "model/document/rootsection.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/palettes/palettestore.h"
#include "model/state/cursorvariants.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/gatepublishedvalues.h"
#include "model/state/palettemanager.h"
#include "model/state/style.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewenums.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "model/state/viewsettingsnode.h"
#include "param/changeflag.h"
#include "param/displayunits.h"
#include "param/leaf.h"
#include "param/xmlcontext.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"
#include "ui/scopedupdatesoff.h"
#include "views2d/ascanview.h"
#include "views2d/axisranges.h"
#include "views2d/colourscalebar.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/headerbar.h"
#include "views2d/scalebar.h"
#include "views2d/valuelabel.h"
#include "views2d/gridlineflags.h"
#include "views2d/viewlocker.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVector>

#include <array>
#include <cmath>
#include <initializer_list>

namespace hmi::layout {

using hmi::model::SwitchableBoolLeaf;
using hmi::model::ViewNode;
using hmi::model::ViewRoleDefinitions;
using hmi::param::ParamSysLocker;
using hmi::views2d::ViewBase;

namespace {

static_assert(ViewLayoutItem::RefreshAllEvent == 1666 && ViewLayoutItem::ReapplyLayoutEvent == 1674,
              "the item's event numbers are fixed");

constexpr char layoutMarkerName[] = "viewLayoutFlagsChanged";

// The event of each notifier code. The view base sends 0 (layout or settings changed),
// 5 (orientation changed: the rulers swap, so the layout word is applied again), 8 (data
// arriving: the view's own handling) and 9 (position or data changed).
constexpr ViewLayoutItem::EventType codeEvents[ViewLayoutItem::notifierCodeCount] = {
    ViewLayoutItem::RefreshAllEvent,        ViewLayoutItem::RefreshHorizontalEvent,
    ViewLayoutItem::RefreshVerticalEvent,   ViewLayoutItem::RulerScalesEvent,
    ViewLayoutItem::HideViewEvent,          ViewLayoutItem::ReapplyLayoutEvent,
    ViewLayoutItem::ShowViewEvent,          ViewLayoutItem::RulerScalesEvent,
    ViewLayoutItem::HostEvent,              ViewLayoutItem::RefreshAllEvent,
};

bool isRefreshEvent(QEvent::Type type)
{
    return type == QEvent::Type(ViewLayoutItem::RefreshAllEvent) ||
           type == QEvent::Type(ViewLayoutItem::RefreshHorizontalEvent) ||
           type == QEvent::Type(ViewLayoutItem::RefreshVerticalEvent);
}

bool isOneOf(int value, std::initializer_list<int> values)
{
    for (int candidate : values)
        if (candidate == value)
            return true;
    return false;
}

// The leaves of the layout-flag word, bit 0 first: the four rulers (top, bottom, left,
// right), the three display switches, the seventh-bit switch. Caller holds the tree lock.
std::array<SwitchableBoolLeaf*, 8> layoutLeaves(ViewNode* node)
{
    hmi::model::ViewSettingsNode& s = node->settings;
    return {&s.selectorAFlag3,
            &s.selectorAFlag4,
            &s.selectorAFlag1,
            &s.selectorAFlag2,
            &s.selectorBFlag1,
            &s.selectorBFlag2,
            &s.selectorBFlag3,
            hmi::model::viewRoleSetting<SwitchableBoolLeaf>(s, ViewRoleDefinitions::SeventhBitSwitch)};
}

// --- capabilities ----------------------------------------------------------------------------

// A role setting switched on for the view types a test accepts, off for the others.
struct CapabilityRow
{
    ViewRoleDefinitions::Row role;
    bool (*applies)(int type, int scanMode);
};

bool isAScan(int type, int)
{
    return type == 1;
}
bool isGateDriven(int type, int)
{
    return isOneOf(type, {25, 26, 27, 28, 29, 40});
}
bool followsGates(int type, int)
{
    return isOneOf(type, {6, 18, 19, 20, 21, 22, 23});
}
bool isLineChart(int type, int)
{
    return isOneOf(type, {43, 44, 45, 46});
}
bool hasOwnAxisStyles(int type, int)
{
    return type != 0 && type != 9 && (type < 4 || type > 6);
}
bool showsAmplitudeImage(int type, int)
{
    return !isOneOf(type, {1, 2, 8, 16, 18, 20, 22, 26, 29});
}
bool hasPositionWindow(int type, int)
{
    return isOneOf(type, {7, 14, 16, 19, 20, 21, 25, 28, 29, 36, 37, 40, 41});
}
bool paintsOverSamples(int type, int scanMode)
{
    return isOneOf(type, {1, 2, 4, 5, 6, 8, 18, 22, 26}) && scanMode < 2;
}
bool zooms(int type, int)
{
    return hmi::model::isZoomCapableViewType(type);
}
bool hasColourScale(int type, int)
{
    return type != 1 && !isLineChart(type, 0);
}

constexpr CapabilityRow capabilityRows[] = {
    {ViewRoleDefinitions::Synchronised, &isAScan},
    {ViewRoleDefinitions::GateGroup1Display, &isAScan},
    {ViewRoleDefinitions::GateGroup2Display, &isAScan},
    {ViewRoleDefinitions::GateGroup3Display, &isAScan},
    {ViewRoleDefinitions::GateDisplay, &isGateDriven},
    {ViewRoleDefinitions::Colour1, &isGateDriven},
    {ViewRoleDefinitions::Colour2, &isGateDriven},
    {ViewRoleDefinitions::Colour3, &isGateDriven},
    {ViewRoleDefinitions::Colour4, &isGateDriven},
    {ViewRoleDefinitions::FollowedGateMode, &followsGates},
    {ViewRoleDefinitions::ShowOverlay, &isLineChart},
    {ViewRoleDefinitions::AxisStyleMode, &hasOwnAxisStyles},
    {ViewRoleDefinitions::StyleExchange, &hasOwnAxisStyles},
    {ViewRoleDefinitions::AmplitudeMode, &showsAmplitudeImage},
    {ViewRoleDefinitions::AmplitudeValue, &showsAmplitudeImage},
    {ViewRoleDefinitions::WindowFlag, &hasPositionWindow},
    {ViewRoleDefinitions::OverlayPainting, &paintsOverSamples},
    {ViewRoleDefinitions::ZoomEnabled, &zooms},
    {ViewRoleDefinitions::ColourScalePosition, &hasColourScale},
};

// The role settings are switchable leaves of four value types.
void switchSetting(hmi::param::Param* setting, bool on)
{
    if (auto* flag = dynamic_cast<SwitchableBoolLeaf*>(setting))
        flag->setSwitchedOn(on);
    else if (auto* number = dynamic_cast<hmi::model::SwitchableIntLeaf*>(setting))
        number->setSwitchedOn(on);
    else if (auto* text = dynamic_cast<hmi::model::SwitchableTextLeaf*>(setting))
        text->setSwitchedOn(on);
    else if (auto* real = dynamic_cast<hmi::model::SwitchableDoubleLeaf*>(setting))
        real->setSwitchedOn(on);
}

// The types that show a fixed palette without the amplitude mode.
bool hasFixedPalette(int type)
{
    return isOneOf(type, {23, 27, 31});
}

// The types whose view flag the layout word raises.
bool raisesViewFlag(int type)
{
    return isOneOf(type, {2, 4, 5, 6, 7, 8, 14, 16, 18, 20, 21, 22, 36, 37, 38, 40, 41, 42});
}

bool isEncoderAxisStyle(int kind)
{
    return kind == int(hmi::model::StyleKind::YAxis) || kind == int(hmi::model::StyleKind::SecondXAxis);
}

// The A-scan-like views, whose header shows fixed labels of the scan.
bool hasFixedHeader(int type)
{
    return isOneOf(type, {0, 1, 9});
}

// The view kinds whose header shows no labels at all.
constexpr int headerlessViewType = 2;

// The ruler sides, the grid cells and the axis each ruler follows, by Ruler.
struct RulerPlace
{
    int side;
    int row;
    int column;
    bool vertical;
};
constexpr RulerPlace rulerPlaces[ViewLayoutItem::RulerCount] = {
    {1, 2, 3, false}, // top
    {0, 4, 3, false}, // bottom
    {3, 3, 2, true},  // left
    {2, 3, 4, true},  // right
};

// The colour scale's side and cell for a colour scale position.
struct ScalePlace
{
    int side;
    int row;
    int column;
};
ScalePlace scalePlaceOf(int position)
{
    switch (position) {
    case ViewLayoutItem::LeftScale: return {3, 3, 1};
    case ViewLayoutItem::TopScale: return {1, 1, 3};
    case ViewLayoutItem::BottomScale: return {0, 5, 3};
    default: return {2, 3, 5};
    }
}

// The colour axis's lower end when the scale is made; the refresh places it.
constexpr double colourAxisLowerFraction = 0.0;
// The two integer settings of the colour axis: a range with both handles, shown.
constexpr int colourAxisKind = 2;

// The origin colours of the rulers: encoder axes blue, the others red.
const QColor encoderOriginColour = Qt::blue;
const QColor plainOriginColour = Qt::red;

// The code a layout record gives a cursor, by which the view makes it again
// (ViewBase::createCursorByKind): the cursor's own kind code, which the layout writes as the
// kind's name; -1 for the cursors a view makes for itself on every load (the crosshairs,
// the curves and the scan gate), which are not saved.
int recordKindOfCursor(int kind)
{
    using namespace hmi::views2d;
    switch (kind) {
    case CartesianKind:
    case SegmentLineKind:
    case AngularKind:
    case FreehandKind:
    case GateKind:
    case RectBoxKind:
    case AngularBoxKind:
    case HyperbolicKind:
    case FrameExtractorKind:
        return kind;
    default:
        return -1;
    }
}
// The record code of the view's own bound cursor, which no cursor class has: it is
// numbered again, not made.
constexpr int ownCursorRecordKind = 0;

// The header texts of a gate, by its display mode: the peak (0) or the first crossing (1).
const QString gateArrowRight = QStringLiteral("\u21D2");
const QString gateArrowDown = QStringLiteral("\u21D3");
const QString gateArrowDownRight = QStringLiteral("\u21D8");
const QString gatePeakMark = QStringLiteral("^");
const QString gateCrossingMark = QStringLiteral("/");
const QString gateDepthMark = QStringLiteral("\u22BB");

// What a ruler multiplies its lengths by for the display's unit system: only lengths have
// an imperial form, times, angles and law numbers stay. Takes the tree lock; throws the
// tree's exceptions.
double lengthDisplayFactor(int unit)
{
    ParamSysLocker locker;
    model::RootSection* prefs = locker.root() ? model::rootSectionNode() : nullptr;
    const bool length = unit == hmi::LengthMm || unit == hmi::LengthIn;
    return length && prefs && hmi::param::unitSystemOf(prefs) == 1 ? hmi::param::units::B : 1.0;
}

// A point that follows its view writes no place along the view's axes: it takes its
// view's. The view a layout builds again starts at the scan's beginning, so the record
// keeps where each point stood, which the point reads back as a point of a cursor that
// does not follow its view (the frame the sheet stood on, a box's frame).
void keepViewPositions(hmi::model::CursorNode* cursor, QDomElement& root)
{
    if (!cursor->followsView.value())
        return;
    QDomElement points = root.firstChildElement(cursor->points->objectName());
    const auto number = [](double value) { return QString::number(value, 'g', 10); };
    for (int i = 0; i < cursor->points->elementCount(); ++i) {
        hmi::model::CursorMeasurements* point = cursor->point(i);
        QDomElement element = points.firstChildElement(point->objectName());
        const hmi::model::PointPosition& position = point->position();
        if (element.isNull() || !std::isfinite(position.value1) || !std::isfinite(position.value2))
            continue;
        element.setAttribute(point->pointY->objectName(), number(position.value2));
        element.setAttribute(point->pointX->objectName(), number(position.value1));
    }
}

} // namespace

// --- construction --------------------------------------------------------------------------------

ViewLayoutItem::ViewLayoutItem(QWidget* parent)
    : LayoutItem(parent)
    , m_grid(new QGridLayout(this))
{
    setKind(layoutKindName(LayoutKind::ViewItem));
    setFrameKind(layoutKindName(LayoutKind::View2DFrame));
    {
        ParamSysLocker locker;
        m_layoutMarker = new hmi::param::ChangeFlag(nullptr, QLatin1String(layoutMarkerName), false);
    }
    m_timer.setSingleShot(true);
    m_timer.setInterval(timerIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ViewLayoutItem::onTimer);
    m_grid->setContentsMargins(gridMargin, gridMargin, gridMargin, gridMargin);
    m_grid->setSpacing(0);
    m_viewWidget = new hmi::views2d::ViewWidget(this);
    m_grid->addWidget(m_viewWidget, viewRow, viewColumn);
    m_viewWidget->installEventFilter(this);
    setFocusProxy(m_viewWidget);
}

ViewLayoutItem::~ViewLayoutItem()
{
    m_timer.stop();
    if (m_viewSlot != -1)
        releaseViewSlot(m_viewSlot);
    setUpdatesEnabled(false);
    disconnect();
    dropView();
    m_grid->removeWidget(m_viewWidget);
    delete m_viewWidget;
    m_viewWidget = nullptr;
    ParamSysLocker locker;
    delete m_layoutMarker;
    m_layoutMarker = nullptr;
}

void ViewLayoutItem::dropView()
{
    if (!m_view)
        return;
    disconnect(m_view.get(), nullptr, this, nullptr);
    disconnect(&m_view->cursors(), nullptr, this, nullptr);
    m_view->setHostNotifier({});
    // What stood around the view goes with it.
    for (hmi::views2d::ScaleBar*& ruler : m_rulers) {
        delete ruler;
        ruler = nullptr;
    }
    delete m_colourScale;
    m_colourScale = nullptr;
    delete m_headerBar;
    m_headerBar = nullptr;
    m_viewWidget->setView(nullptr);
    m_view.reset();
    // The view marked the item closing as it shut down; an emptied item stays open.
    setProperty(hmi::views2d::ViewWidget::closingProperty, false);
}

// --- the factory's hand-over ------------------------------------------------------------------------

void ViewLayoutItem::restore(const LayoutItemRecord& record, const StLayoutContext& context)
{
    createView(record, context);
}

void ViewLayoutItem::createView(const LayoutItemRecord& record, const StLayoutContext& context)
{
    // Clears the cursor and takes the requested type as the content id.
    LayoutItem::restore(record, context);
    if (!m_numbered) {
        m_numbered = true;
        m_viewSlot = takeViewSlot();
        viewNumber() = viewNumberOfSlot(m_viewSlot);
    }
    if (m_view) {
        logError(QStringLiteral("createView: view item %1 shows a view already").arg(viewNumber()));
        return;
    }
    // An item whose view cannot be built saves its record as it came.
    m_refusedSettings.clear();
    m_refusedRecord = std::make_unique<LayoutItemRecord>(record);
    if (!m_refusedRecord->fileId.isEmpty() || !context.fileId.isEmpty()) {
        setFileId(context.fileId.isEmpty() ? record.fileId : context.fileId);
        m_refusedRecord->fileId = fileId();
    }
    // The tree's refusals (no such file, scan or cursor) end here: the layout tree and the
    // event loop behind it see an empty item.
    try {
        ViewSource source;
        if (!resolveViewSource(record, context, source))
            return;
        m_layoutFlags = 0;
        QString kindTitle;
        std::unique_ptr<ViewBase> view(buildView(effectiveViewType(record.contentId, context), source, kindTitle));
        if (!view)
            return;
        assemble(std::move(view), record, context, source, composeViewTitle(viewNumber(), source.scanText, kindTitle));
        m_refusedRecord.reset();
    } catch (const Exception& e) {
        logError(QStringLiteral("createView: view item %1 stays empty: %2").arg(viewNumber()).arg(e.message()));
        dropView();
    }
}

void ViewLayoutItem::assemble(std::unique_ptr<ViewBase> view, const LayoutItemRecord& record,
                              const StLayoutContext& context, const ViewSource& source, const QString& title)
{
    m_view = std::move(view);
    ViewBase* shown = m_view.get();
    connect(shown, &ViewBase::viewInvalid, this, &ViewLayoutItem::viewInvalid);
    linkViewNode(source, title);
    restoreSavedSettings(record);

    shown->setInitialising(true);
    shown->registerDependencies();
    shown->applyConfiguration();
    shown->setHostNotifier([this](int code) { notify(this, 0, code); });
    shown->setHost(m_viewWidget);
    shown->installEventFilter(this);
    setFileId(source.fileId);
    setViewId(shown->viewId());
    updateCapabilities();
    shown->setInitialising(false);

    buildRulers();
    buildColourScale();
    buildHeaderBar();
    if (hasFixedHeader(shown->typeCode()))
        addFixedHeaderLabels();
    m_headerBar->setVisible(m_headerVisible);
    m_viewWidget->setView(shown);
    applyLayoutFlags(m_layoutFlags);
    const QString savedCursor = restoreSavedCursors(record);
    // The sheet's cursor lies in the view that holds it: that view follows it with the rest,
    // and it is that view's crosshair (a second one would show a place nothing follows).
    const bool followsHeld = !savedCursor.isEmpty() && shown->followHeldCursor(savedCursor);
    if (!context.flag && !followsHeld) {
        shown->addDefaultPointCursor(-1);
        shown->addDefaultCursor(-1);
    }
    // The keys step the cursor the sheet was saved with, which the other views may follow,
    // rather than one the view makes for itself.
    if (const int saved = shown->cursors().indexOfId(savedCursor); saved >= 0)
        shown->cursors().setCurrent(saved);
    rebuildHeaderItems();
    m_headerBar->setVisible(m_headerVisible);
    {
        ParamSysLocker locker;
        if (model::RootSection* prefs = locker.root() ? model::rootSectionNode() : nullptr)
            if (hmi::param::Param* unitSystem = hmi::param::unitSystemLeaf(prefs))
                unitSystem->connectChanged(this, SLOT(refreshAll()));
        if (hmi::param::Param* reference = inspectionReferenceLeaf())
            reference->connectChanged(this, SLOT(refreshAll()));
        if (ViewNode* node = findViewNode(true))
            hmi::model::PaletteManager::instance()->connectNode(node);
    }
    if (isEncoderAxisStyle(shown->horizontalAxisStyle().kind()) ||
        isEncoderAxisStyle(shown->verticalAxisStyle().kind()))
        m_timer.start();
    m_viewWidget->show();
    refreshColourScale();
    placeColourScale();
}

void ViewLayoutItem::buildRulers()
{
    const hmi::model::StyleHandle horizontal = m_view->horizontalAxisStyle();
    const hmi::model::StyleHandle vertical = m_view->verticalAxisStyle();
    for (int which = 0; which < RulerCount; ++which) {
        const RulerPlace& place = rulerPlaces[which];
        auto* ruler = new hmi::views2d::ScaleBar(this, place.side, place.vertical ? vertical : horizontal);
        m_grid->addWidget(ruler, place.row, place.column);
        if (place.vertical)
            ruler->setFixedWidth(ruler->sizeHint().width());
        else
            ruler->setFixedHeight(ruler->sizeHint().height());
        connect(ruler, &hmi::views2d::ScaleBar::ticksChanged, this, &ViewLayoutItem::onRulerTicksChanged);
        m_rulers[std::size_t(which)] = ruler;
    }
}

void ViewLayoutItem::buildColourScale()
{
    using hmi::views2d::ScaleBar;
    m_colourScale = new hmi::views2d::ColourScaleBar(this);
    m_colourScale->setUnit(hmi::views2d::ColourScaleBar::amplitudeKind);
    m_colourScale->resetMarker(ScaleBar::colourAxis);
    m_colourScale->setMarkerColour(ScaleBar::colourAxis, Qt::cyan);
    m_colourScale->setMarkerStartFraction(ScaleBar::colourAxis, colourAxisLowerFraction);
    m_colourScale->setMarkerEndFraction(ScaleBar::colourAxis, 1.0);
    m_colourScale->setMarkerKind(ScaleBar::colourAxis, colourAxisKind);
    m_colourScale->setMarkerHandlesShown(ScaleBar::colourAxis, true);
    connect(m_colourScale, &ScaleBar::rangeChanged, this, &ViewLayoutItem::onColourRangeDragged);
    const ScalePlace place = scalePlaceOf(LeftScale);
    m_grid->addWidget(m_colourScale, place.row, place.column);
    m_colourScale->hide();
}

void ViewLayoutItem::buildHeaderBar()
{
    m_headerBar = new hmi::views2d::HeaderBar(this);
    m_headerBar->setView(m_view.get());
    m_headerBar->installEventFilter(this);
    m_grid->addWidget(m_headerBar, headerRow, 0, 1, headerColumnSpan);
    m_headerBar->hide();
}

void ViewLayoutItem::addFixedHeaderLabels()
{
    // A view that follows another's cursor shows where that cursor stands.
    if (m_view->ownsBoundCursor())
        return;
    ParamSysLocker locker;
    ViewNode* node = findViewNode(true);
    hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
    hmi::model::CursorNode* cursor = m_view->boundCursorNode();
    if (!scan || !cursor)
        return;
    const QString caption = scan->mode().value() == 1 ? tr("Position") : QString();
    m_headerBar->addColumnLabel(new hmi::views2d::ValueLabel(nullptr, caption, cursor->firstMeasurement.pathDistance));
}

void ViewLayoutItem::linkViewNode(const ViewSource& source, const QString& title)
{
    ParamSysLocker locker;
    ViewNode* node = m_view->viewNode();
    if (!node) {
        logError(QStringLiteral("createView: view %1 has no node").arg(m_view->viewId()));
        return;
    }
    hmi::model::ViewItemWriteLock write(node);
    if (!source.referencedCursorName.isEmpty())
        node->secondaryCursor.setChildName(source.referencedCursorName);
    node->itemTitle.setValue(title);
    m_layoutMarker->clearDependencies();
    for (SwitchableBoolLeaf* leaf : layoutLeaves(node))
        if (leaf)
            m_layoutMarker->addDependency(leaf);
    m_layoutMarker->connectChanged(this, SLOT(onLayoutFlagsChanged()));
    hmi::model::ViewSettingsNode& settings = node->settings;
    settings.referenceName.connectChanged(this, SLOT(onReferenceChanged()));
    settings.option9.connectChanged(this, SLOT(onHeaderVisibilityChanged()));
    if (auto* position = hmi::model::viewRoleSetting<hmi::param::Param>(settings, ViewRoleDefinitions::ColourScalePosition))
        position->connectChanged(this, SLOT(placeColourScale()));
    hmi::param::Param* colourSources[] = {
        &settings.paletteName, hmi::model::viewRoleSetting<hmi::param::Param>(settings, ViewRoleDefinitions::AmplitudeMode),
        &settings.rangeLow, &settings.rangeHigh, &node->followedCursor,
        hmi::model::viewRoleSetting<hmi::param::Param>(settings, ViewRoleDefinitions::PaletteReference),
        node->scan() ? &node->scan()->signedAmplitude() : nullptr};
    for (hmi::param::Param* colourSource : colourSources)
        if (colourSource)
            colourSource->connectChanged(this, SLOT(refreshColourScale()));
    m_headerVisible = settings.option9.value();
}

namespace {

// Whether each node of the subtree, in pre-order, takes its value; message gets the
// first refusal.
QVector<bool> viewlayoutitemValidity(const hmi::param::Param* node, QString& message)
{
    QVector<bool> valid{node->validate(message)};
    for (const hmi::param::Param* child : node->children())
        valid += viewlayoutitemValidity(child, message);
    return valid;
}

// Whether a node that took its value before refuses it now: only what the read changed
// counts, not what was refused already.
bool viewlayoutitemNewlyRefused(const QVector<bool>& before, const QVector<bool>& after)
{
    if (before.size() != after.size())
        return false;
    for (int i = 0; i < before.size(); ++i)
        if (before.at(i) && !after.at(i))
            return true;
    return false;
}

// Reads the element into the setting. A refused setting keeps what it had; one made of
// several settings is then read setting by setting, so that only the refused ones keep
// their values. What is refused is told in refused, one sentence each.
void viewlayoutitemReadSetting(hmi::param::Param* setting, const QDomElement& stored, const hmi::param::Param& owner,
                               QStringList& refused)
{
    QString ignored = QLatin1String("");
    const QVector<bool> before = viewlayoutitemValidity(setting, ignored) + QVector<bool>{owner.validate(ignored)};
    // A leaf keeps its value itself: a plain document may leave out a value at its default.
    const auto* leaf = dynamic_cast<const hmi::param::Leaf*>(setting);
    const QVariant keptValue = leaf ? setting->toVariant() : QVariant();
    std::optional<hmi::param::XmlContext> kept;
    if (!leaf)
        kept.emplace(setting, hmi::param::XmlContext::Plain);
    QString message = QLatin1String("");
    try {
        setting->fromXml(stored);
        QString found = QLatin1String("");
        const QVector<bool> after = viewlayoutitemValidity(setting, found) + QVector<bool>{owner.validate(found)};
        if (!viewlayoutitemNewlyRefused(before, after))
            return;
        message = found;
    } catch (const Exception& e) {
        message = e.message();
    }
    if (leaf)
        setting->setFromVariant(keptValue);
    else
        kept->restore(setting);
    if (!leaf && !setting->children().isEmpty()) {
        for (hmi::param::Param* part : setting->children()) {
            const QDomElement partStored = stored.firstChildElement(part->objectName());
            if (!partStored.isNull())
                viewlayoutitemReadSetting(part, partStored, owner, refused);
        }
        return;
    }
    const QString text = QStringLiteral("The layout's view setting %1 = \"%2\" is refused; it keeps %3 (%4)")
                             .arg(setting->objectName(), stored.attribute(QLatin1String(hmi::param::xml::valueAttribute)),
                                  leaf ? leaf->toString() : QStringLiteral("its value"), message);
    refused.append(text);
}

} // namespace

void ViewLayoutItem::restoreSavedSettings(const LayoutItemRecord& record)
{
    // The record keeps the settings of the view's node (save): the rest of the node
    // belongs to the view being built.
    const QDomElement saved = record.state.documentElement();
    if (saved.isNull())
        return;
    ParamSysLocker locker;
    ViewNode* node = m_view->viewNode();
    if (!node)
        return;
    hmi::model::ViewItemWriteLock write(node);
    hmi::model::ViewSettingsNode& settings = node->settings;
    const QDomElement element = hmi::param::Param::readXmlVersion(saved) == hmi::model::ViewSettingsNode::storedVersion
                                    ? saved
                                    : hmi::model::ViewSettingsNode::upgradedElement(saved, settings.viewType());
    // A layout edited by hand, or saved where other limits held, may carry a value the
    // setting refuses. Read all at once, the refusal would undo every setting of the
    // transaction, and the item's links with it, and leave the item without its view:
    // each setting is read and checked on its own, and one that is refused keeps the
    // value it had.
    // Some limits follow other settings (a range's low end lies below its high end): the
    // second pass takes what the first refused only for a setting read after it.
    for (int pass = 0; pass < 2; ++pass) {
        m_refusedSettings.clear();
        for (hmi::param::Param* setting : settings.children()) {
            const QDomElement stored = element.firstChildElement(setting->objectName());
            if (!stored.isNull())
                viewlayoutitemReadSetting(setting, stored, settings, m_refusedSettings);
        }
    }
    for (const QString& text : std::as_const(m_refusedSettings))
        logWarning(text);
    m_headerVisible = settings.option9.value();
}

QString ViewLayoutItem::restoreSavedCursors(const LayoutItemRecord& record)
{
    ViewBase* shown = m_view.get();
    QString first;
    for (const LayoutCursorRecord& cursor : record.cursors) {
        const QString id = shown->createCursorByKind(cursor.cursorKind, cursor.state.documentElement(), cursor.layoutId);
        if (first.isEmpty())
            first = id;
    }
    for (const LayoutCursorRecord& annotation : record.annotations) {
        if (annotation.cursorKind == hmi::model::CursorNode::RectBoxKind)
            shown->addRectBoxCursor(annotation.layoutId, true);
        const QDomElement saved = annotation.state.documentElement();
        if (saved.isNull())
            continue;
        ParamSysLocker locker;
        auto* file = dynamic_cast<hmi::model::FileNode*>(model::FilesSection::instance()->tryChild(fileId()));
        if (!file)
            continue;
        for (hmi::param::Param* list : {file->worker()->itemsB, file->worker()->itemsA})
            for (hmi::param::Param* element : list->children())
                if (auto* node = dynamic_cast<hmi::model::CursorNode*>(element))
                    if (node->cursorId.value() == annotation.layoutId) {
                        node->fromXml(saved);
                        // The saved state holds the number the annotation had when it was
                        // saved; the layout read numbers it anew (a copied sheet's box
                        // must not share the source's number).
                        node->cursorId.setValue(annotation.layoutId);
                        break;
                    }
    }
    setCursorId(shown->cursors().currentCursorId());
    connect(&shown->cursors(), &hmi::views2d::CursorList::signalCursorListChanged, this,
            &LayoutItem::signalCursorListChanged);
    connect(&shown->cursors(), &hmi::views2d::CursorList::signalCursorGotFocus, this, &LayoutItem::slotCursorGotFocus);
    // A cursor added or taken away changes the header's labels.
    connect(&shown->cursors(), &hmi::views2d::CursorList::signalCursorListChanged, this,
            [this] { linkCursorNodes(0); });
    linkCursorNodes(0);
    return first;
}

// --- the view's notifier and the item's events ----------------------------------------------------------

QEvent::Type ViewLayoutItem::eventOfCode(int code)
{
    if (code < 0 || code >= notifierCodeCount)
        return QEvent::None;
    return QEvent::Type(codeEvents[code]);
}

void ViewLayoutItem::notify(void* context, int /*unused*/, int code)
{
    auto* item = static_cast<ViewLayoutItem*>(context);
    const QEvent::Type type = eventOfCode(code);
    if (type == QEvent::None) {
        logError(QStringLiteral("View item notifier: unknown code %1").arg(code));
        return;
    }
    // At most one refresh waits in the queue; the handler clears the mark first.
    if (isRefreshEvent(type) && item->m_refreshPending.exchange(true))
        return;
    QCoreApplication::postEvent(item, new QEvent(type));
}

void ViewLayoutItem::customEvent(QEvent* event)
{
    switch (int(event->type())) {
    case RefreshAllEvent:
        m_refreshPending = false;
        startViewWhenSized();
        updateVerticalRulers();
        updateHorizontalRulers();
        updateRulerScales();
        refreshColourScale();
        break;
    case RefreshHorizontalEvent:
        m_refreshPending = false;
        startViewWhenSized();
        updateHorizontalRulers();
        refreshColourScale();
        break;
    case RefreshVerticalEvent:
        m_refreshPending = false;
        startViewWhenSized();
        updateVerticalRulers();
        refreshColourScale();
        break;
    case HostEvent:
        if (m_view)
            m_view->onHostEvent();
        break;
    case HideViewEvent: m_viewWidget->hide(); break;
    case ShowViewEvent: m_viewWidget->show(); break;
    case RulerScalesEvent: updateRulerScales(); break;
    case ReapplyLayoutEvent: applyLayoutFlags(m_layoutFlags); break;
    default: LayoutItem::customEvent(event); break;
    }
}

void ViewLayoutItem::startViewWhenSized()
{
    if (!m_view || m_view->isStarted() || m_view->isReleased())
        return;
    m_view->relayoutIfNeeded();
    if (m_view->image().width < 2 || m_view->image().height < 2)
        return;
    m_view->resumeRenderPlan();
    m_view->start();
}

// --- node links ------------------------------------------------------------------------------------------

ViewNode* ViewLayoutItem::findViewNode(bool logMissing) const
{
    auto* files = model::FilesSection::instance();
    auto* file = files ? dynamic_cast<hmi::model::FileNode*>(files->tryChild(fileId())) : nullptr;
    auto* node = file ? dynamic_cast<ViewNode*>(file->worker()->itemsC->tryChild(viewId())) : nullptr;
    if (!node && logMissing)
        logError(QStringLiteral("View item %1: no view node %2 in file %3")
                     .arg(viewNumberOfSlot(m_viewSlot))
                     .arg(viewId(), fileId()));
    return node;
}

quint8 ViewLayoutItem::readLayoutFlags() const
{
    ParamSysLocker locker;
    ViewNode* node = findViewNode(false);
    if (!node)
        return 0;
    quint8 word = 0;
    const auto leaves = layoutLeaves(node);
    for (std::size_t bit = 0; bit < leaves.size(); ++bit)
        if (leaves[bit] && leaves[bit]->value())
            word |= quint8(1u << bit);
    return word;
}

void ViewLayoutItem::updateCapabilities()
{
    ParamSysLocker locker;
    ViewNode* node = findViewNode(true);
    if (!node || !m_view)
        return;
    const int type = m_view->typeCode();
    hmi::model::ScanNode* scan = node->scan();
    const int scanMode = scan ? scan->mode().value() : 0;
    {
        hmi::model::ViewItemWriteLock write(node);
        for (const CapabilityRow& row : capabilityRows)
            switchSetting(node->settings.tryChild(QLatin1String(ViewRoleDefinitions::tags[row.role])),
                          row.applies(type, scanMode));
        if (hasFixedPalette(type)) {
            node->settings.paletteName.setValue(QLatin1String(ViewBase::defaultPaletteName));
            if (auto* amplitude =
                    hmi::model::viewRoleSetting<SwitchableBoolLeaf>(node->settings, ViewRoleDefinitions::AmplitudeMode))
                amplitude->setValue(false);
        }
    }
    m_layoutFlags = readLayoutFlags();
    m_layoutMarker->setValue(true);
}

void ViewLayoutItem::onLayoutFlagsChanged()
{
    quint8 word = 0;
    {
        ParamSysLocker locker;
        if (!m_layoutMarker->value())
            return;
        m_layoutMarker->setValue(false);
        word = readLayoutFlags();
    }
    if (word != m_layoutFlags)
        applyLayoutFlags(word);
}

void ViewLayoutItem::applyLayoutFlags(quint8 word)
{
    if (!m_view || !m_rulers[TopRuler]) {
        logError(QStringLiteral("View item %1: no rulers to lay out").arg(viewNumber()));
        return;
    }
    const int type = m_view->typeCode();
    {
        hmi::views2d::ViewLocker locker(m_view.get());
        if (hmi::views2d::GridLineFlags* lines = m_view->image().positionLines)
            lines->setFromDisplayOptions(word);
    }
    if (raisesViewFlag(type))
        m_view->setViewFlag(true);
    m_layoutFlags = word;
    relayout(width(), height());
    {
        ParamSysLocker locker;
        if (ViewNode* node = findViewNode(true)) {
            hmi::model::ViewItemWriteLock write(node);
            const auto leaves = layoutLeaves(node);
            for (std::size_t bit = 0; bit < leaves.size(); ++bit) {
                if (!leaves[bit])
                    continue;
                leaves[bit]->setValue(bool(word & (1u << bit)));
                if (bit < 4)
                    leaves[bit]->setSwitchedOn(true);
                else if (bit < 7)
                    leaves[bit]->setSwitchedOn(!hasFixedPalette(type));
            }
        }
    }
    if (!m_view->isInitialising())
        m_view->requestRefresh();
}

bool ViewLayoutItem::relayout(int width, int height)
{
    if (width < 2 || height < 2)
        return false;
    const hmi::ui::ScopedUpdatesOff updatesOff(this);
    for (int which = 0; which < RulerCount; ++which)
        if (hmi::views2d::ScaleBar* ruler = m_rulers[std::size_t(which)])
            ruler->setVisible(m_view && (m_layoutFlags & (1u << which)));
    if (m_headerBar) {
        // A header that needs a row of its own at this width gets row 0; the B-scan keeps
        // it over the image.
        const bool ownRow = hmi::views2d::isOwnRowPlacement(m_headerBar->placementFor(width)) &&
                            !(m_view && m_view->typeCode() == headerlessViewType);
        m_grid->removeWidget(m_headerBar);
        if (ownRow)
            m_grid->addWidget(m_headerBar, headerRow, 0, 1, headerColumnSpan);
        else
            m_grid->addWidget(m_headerBar, viewRow, viewColumn);
        rebuildHeaderItems();
    }
    refreshAll();
    return true;
}

// --- rulers ----------------------------------------------------------------------------------------------

void ViewLayoutItem::refreshAll()
{
    updateVerticalRulers();
    updateHorizontalRulers();
    updateRulerScales();
}

void ViewLayoutItem::updateVerticalRulers()
{
    updateRulerPair(true);
}

void ViewLayoutItem::updateHorizontalRulers()
{
    updateRulerPair(false);
}

void ViewLayoutItem::updateRulerPair(bool vertical)
{
    if (!m_view || !m_rulers[TopRuler])
        return;
    {
        ParamSysLocker locker;
        if (!findViewNode(true))
            return;
    }
    float low = 0.0f;
    float high = 0.0f;
    bool mirrored = false;
    int unit = 0;
    {
        // The ranges read the view's records, which its worker writes under the view lock.
        hmi::views2d::ViewLocker locker(m_view.get());
        if (vertical)
            m_view->verticalValueRange(low, high);
        else
            m_view->horizontalValueRange(low, high);
        mirrored = vertical ? m_view->mirrorsY() : m_view->mirrorsX();
        unit = vertical ? m_view->verticalAxisUnit() : m_view->horizontalAxisUnit();
    }
    const hmi::model::StyleHandle style = vertical ? m_view->verticalAxisStyle() : m_view->horizontalAxisStyle();
    bool swapped = false;
    convertAxisRange(style.kind(), unit, low, high, swapped);
    const hmi::model::ValueRecordPtr depths = pairDepthScale(vertical, unit);
    const Ruler pair[2] = {vertical ? LeftRuler : TopRuler, vertical ? RightRuler : BottomRuler};
    for (Ruler which : pair) {
        hmi::views2d::ScaleBar* ruler = m_rulers[which];
        ruler->setStyle(style);
        ruler->setUnit(unit);
        if (depths) {
            // Depths grow along the trace: only the view's mirror turns the ruler.
            ruler->setInverted(mirrored);
            ruler->setValueRecord(depths);
        } else {
            ruler->setInverted(mirrored != swapped);
            if (!hmi::fuzzyEqual(double(low), double(high), hmi::model::viewrange::tolerance))
                ruler->setRange(low, high);
        }
        ruler->update();
    }
    m_viewWidget->update();
}

void ViewLayoutItem::convertAxisRange(int styleKind, int unit, float& low, float& high, bool& swapped) const
{
    if (styleKind == int(hmi::model::StyleKind::MetalPathAxis) && m_view) {
        // The sample axis's ranges are sound paths; its unit says whether it reads them
        // as paths or as times.
        hmi::views2d::ViewLocker locker(m_view.get());
        double lower = low;
        double upper = high;
        if (hmi::views2d::sampleAxisValue(m_view->grid(), lower) && hmi::views2d::sampleAxisValue(m_view->grid(), upper)) {
            low = float(lower);
            high = float(upper);
        }
    }
    try {
        const double factor = lengthDisplayFactor(unit);
        if (factor != 1.0) {
            low = float(low * factor);
            high = float(high * factor);
        }
    } catch (const Exception& e) {
        logWarning(QStringLiteral("View item %1: the axis range stays unconverted: %2").arg(viewNumberOfSlot(m_viewSlot)).arg(e.message()));
    }
    swapped = low > high;
    if (swapped)
        std::swap(low, high);
}

hmi::model::ValueRecordPtr ViewLayoutItem::pairDepthScale(bool vertical, int unit)
{
    try {
        return m_view->pairDepthScale(vertical, lengthDisplayFactor(unit));
    } catch (const Exception& e) {
        logWarning(QStringLiteral("View item %1: the depth ruler reads the linear range: %2")
                       .arg(viewNumberOfSlot(m_viewSlot))
                       .arg(e.message()));
    }
    return nullptr;
}

hmi::param::Param* ViewLayoutItem::inspectionReferenceLeaf() const
{
    auto* files = model::FilesSection::instance();
    auto* file = files ? dynamic_cast<hmi::model::FileNode*>(files->tryChild(fileId())) : nullptr;
    hmi::model::ConfigNode* config = file ? file->config() : nullptr;
    return config && config->inspection() ? config->inspection()->encodedAxisReference() : nullptr;
}

std::optional<double> ViewLayoutItem::referencedCursorOrigin() const
{
    if (!m_view || inspectionSetting() != 1)
        return std::nullopt;
    try {
        ParamSysLocker locker;
        hmi::model::CursorNode* cursor = m_view->boundCursorNode();
        hmi::param::Param* x = cursor->firstMeasurement.framePoint ? cursor->firstMeasurement.framePoint->source(0)
                                                                   : nullptr;
        bool ok = false;
        const double value = x ? x->toVariant().toDouble(&ok) : 0.0;
        if (ok && std::isfinite(value))
            return value;
    } catch (const Exception& e) {
        // The rulers are refreshed from the event loop: a view that follows no cursor
        // measures from nowhere.
        logWarning(QStringLiteral("View item %1: the rulers keep no origin: %2").arg(viewNumberOfSlot(m_viewSlot)).arg(e.message()));
    }
    return std::nullopt;
}

int ViewLayoutItem::inspectionSetting() const
{
    if (!m_view) {
        logError(QStringLiteral("View item %1: no view to read the inspection of").arg(viewNumberOfSlot(m_viewSlot)));
        return 0;
    }
    ParamSysLocker locker;
    hmi::param::Param* reference = inspectionReferenceLeaf();
    return reference ? reference->toVariant().toInt() : 0;
}

void ViewLayoutItem::updateRulerScales()
{
    if (!m_view || !m_rulers[TopRuler])
        return;
    const int horizontalKind = m_view->horizontalAxisStyle().kind();
    const int verticalKind = m_view->verticalAxisStyle().kind();
    bool fromEncoder = false;
    ParamSysLocker locker;
    ViewNode* node = findViewNode(false);
    hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
    auto* file = dynamic_cast<hmi::model::FileNode*>(model::FilesSection::instance()->tryChild(fileId()));
    model::RootSection* prefs = locker.root() ? model::rootSectionNode() : nullptr;
    const bool alternativeUnits = prefs && hmi::param::unitSystemOf(prefs) == 1;
    for (int which = 0; which < RulerCount; ++which) {
        hmi::views2d::ScaleBar* ruler = m_rulers[std::size_t(which)];
        if (!ruler->isVisibleTo(this))
            continue;
        const int kind = rulerPlaces[which].vertical ? verticalKind : horizontalKind;
        if (kind == int(hmi::model::StyleKind::XAxis)) {
            // Measured from the followed cursor when the inspection says so.
            const std::optional<double> origin = referencedCursorOrigin();
            if (origin)
                ruler->setOrigin(alternativeUnits ? *origin * hmi::param::units::B : *origin);
            else
                ruler->clearOrigin();
            ruler->setMarkerColour(hmi::views2d::ScaleBar::originMarker, plainOriginColour);
            continue;
        }
        if (!isEncoderAxisStyle(kind) || !scan || !file || !file->config()) {
            ruler->clearOrigin();
            ruler->setMarkerColour(hmi::views2d::ScaleBar::originMarker, plainOriginColour);
            continue;
        }
        const int axis = kind == int(hmi::model::StyleKind::YAxis) ? 0 : 1;
        double origin = file->config()->encoderSetup()->axis(axis)->start()->value();
        if (alternativeUnits)
            origin *= hmi::param::units::B;
        ruler->setOrigin(origin);
        ruler->setMarkerColour(hmi::views2d::ScaleBar::originMarker, encoderOriginColour);
        fromEncoder = true;
    }
    // While an origin comes from the encoder, the encoder's moves reach the rulers here.
    if (fromEncoder)
        m_timer.start();
}

void ViewLayoutItem::onTimer()
{
    updateRulerScales();
}

void ViewLayoutItem::onRulerTicksChanged()
{
    if (!m_view || !m_rulers[TopRuler])
        return;
    auto ticksOf = [this](Ruler first, Ruler second) {
        for (Ruler which : {first, second})
            if (m_rulers[which]->isVisibleTo(this))
                return m_rulers[which]->tickPixels();
        return QList<int>();
    };
    m_view->setEntryList(false, ticksOf(LeftRuler, RightRuler));
    m_view->setEntryList(true, ticksOf(TopRuler, BottomRuler));
}

void ViewLayoutItem::onReferenceChanged()
{
    if (!m_view)
        return;
    QVector<short> data;
    {
        ParamSysLocker locker;
        ViewNode* node = findViewNode(true);
        if (!node)
            return;
        const QString name = node->settings.referenceName.value();
        auto* file = dynamic_cast<hmi::model::FileNode*>(model::FilesSection::instance()->tryChild(fileId()));
        hmi::param::Param* references = file && file->config() ? file->config()->referenceAScans() : nullptr;
        if (name != hmi::model::ReferenceNameLeaf::noneText() && references) {
            if (auto* reference = dynamic_cast<hmi::model::ReferenceAScan*>(references->tryChild(name)))
                data = reference->value();
        }
    }
    if (!data.isEmpty()) {
        if (auto* aScan = dynamic_cast<hmi::views2d::AScanView*>(m_view.get())) {
            hmi::views2d::ViewLocker locker(aScan);
            aScan->setReferenceTrace(data);
        }
    }
    m_view->applyLayerSwitchB(!data.isEmpty());
}

// --- colour scale ----------------------------------------------------------------------------------------

void ViewLayoutItem::placeColourScale()
{
    if (!m_colourScale)
        return;
    int position = HiddenScale;
    {
        ParamSysLocker locker;
        if (ViewNode* node = findViewNode(false))
            if (auto* leaf = hmi::model::viewRoleSetting<hmi::model::SwitchableIntLeaf>(
                    node->settings, ViewRoleDefinitions::ColourScalePosition))
                position = leaf->value();
    }
    if (position == HiddenScale) {
        m_colourScale->hide();
        return;
    }
    const ScalePlace place = scalePlaceOf(position);
    m_colourScale->setSide(place.side);
    // As thick as its hint across its axis; along it, as long as the view.
    if (m_colourScale->isVertical())
        m_colourScale->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    else
        m_colourScale->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_grid->removeWidget(m_colourScale);
    m_grid->addWidget(m_colourScale, place.row, place.column);
    m_colourScale->show();
}

void ViewLayoutItem::refreshColourScale()
{
    if (!m_colourScale)
        return;
    QString name;
    bool amplitudeMode = false;
    bool hasScan = false;
    int signalMode = 0;
    double low = 0.0;
    double high = colourRangeFullScale;
    double reference = 0.0;
    bool gatedImage = false;
    if (m_view) {
        // The view lock before the tree lock, as the view takes them.
        hmi::views2d::ViewLocker viewLocker(m_view.get());
        gatedImage = m_view->image().displayModeC;
    }
    {
        ParamSysLocker locker;
        ViewNode* node = findViewNode(false);
        if (!node)
            return;
        name = node->settings.paletteName.toVariant().toString();
        if (auto* leaf = hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(node->settings,
                                                                                      ViewRoleDefinitions::PaletteReference))
            reference = leaf->value();
        if (auto* mode = hmi::model::viewRoleSetting<SwitchableBoolLeaf>(node->settings, ViewRoleDefinitions::AmplitudeMode))
            amplitudeMode = mode->value();
        if (hmi::model::ScanNode* scan = node->scan()) {
            hasScan = true;
            signalMode = scan->signedAmplitude().value();
        }
        low = node->settings.rangeLow.value();
        high = node->settings.rangeHigh.value();
    }
    // A node without a palette, or naming one the store lacks, shows the view's default
    // one, as the view does; the window too is the one the view shows.
    ViewBase::effectivePaletteWindow(low, high);
    const hmi::model::PaletteStore& store = hmi::model::paletteStore();
    auto palette = store.constFind(name);
    if (palette == store.constEnd())
        palette = store.constFind(QLatin1String(ViewBase::defaultPaletteName));
    if (palette == store.constEnd())
        return;
    const bool unsignedValues = amplitudeMode || !hasScan || signalMode != 0;
    // The scale's ends stand for the samples' full scale; a window beyond it keeps its
    // handle at the end.
    const double lowFraction = std::clamp(low / colourScaleFullScale, 0.0, 1.0);
    const double highFraction = std::clamp(high / colourScaleFullScale, 0.0, 1.0);
    // The scale paints the stops the view colours its codes with: the view's colour of code
    // v lies at value v, up to the samples' full scale. An unsigned scale paints the upper
    // half of its gradient (the lower half lies left of or below the strip).
    const QGradientStops stops = ViewBase::middleShareStops(
        ViewBase::shownPaletteStops(palette->stops, low, high, reference, hasScan && signalMode == 0, gatedImage),
        colourScaleFullScale / colourRangeFullScale);
    // A vertical scale runs reversed, from the bottom: the drag reads 1 minus the fraction.
    m_colourScale->setMarkerStartFraction(hmi::views2d::ScaleBar::colourAxis, lowFraction);
    m_colourScale->setMarkerEndFraction(hmi::views2d::ScaleBar::colourAxis, highFraction);
    m_colourScale->setGradient(stops, unsignedValues, colourScalePercent);
}

void ViewLayoutItem::onColourRangeDragged(int axis)
{
    if (axis != hmi::views2d::ScaleBar::colourAxis || !m_colourScale)
        return;
    double low = m_colourScale->markerStartFraction(axis);
    double high = m_colourScale->markerEndFraction(axis);
    if (m_colourScale->side() == 2 || m_colourScale->side() == 3) {
        low = 1.0 - low;
        high = 1.0 - high;
    }
    // A handle at the scale's end stands for an end at or beyond the samples' full scale.
    const bool lowAtEnd = low >= 1.0;
    const bool highAtEnd = high >= 1.0;
    low = qBound(hmi::model::viewrange::rangeEndLowest, low * colourScaleFullScale, colourRangeFullScale);
    high = qBound(hmi::model::viewrange::rangeEndLowest, high * colourScaleFullScale, colourRangeFullScale);
    if (!std::isfinite(low) || !std::isfinite(high) || high - low < hmi::model::viewrange::rangeEndGap)
        return;
    ParamSysLocker locker;
    ViewNode* node = findViewNode(true);
    if (!node)
        return;
    hmi::model::ViewItemWriteLock write(node);
    hmi::model::RangeEndLeaf& lowEnd = node->settings.rangeLow;
    hmi::model::RangeEndLeaf& highEnd = node->settings.rangeHigh;
    // An end beyond the scale that the drag left at the scale's end keeps its value.
    if (highAtEnd && highEnd.value() > high)
        high = highEnd.value();
    if (lowAtEnd && lowEnd.value() > low)
        low = lowEnd.value();
    // Each end is limited by the other: the end that moves away from the other goes first.
    auto setEnd = [](hmi::model::RangeEndLeaf& end, double value) {
        if (!hmi::fuzzyEqual(end.value(), value, hmi::model::viewrange::tolerance))
            end.setValue(value);
    };
    if (high > highEnd.value()) {
        setEnd(highEnd, high);
        setEnd(lowEnd, low);
    } else {
        setEnd(lowEnd, low);
        setEnd(highEnd, high);
    }
}

void ViewLayoutItem::onSignalModeChanged()
{
    {
        ParamSysLocker locker;
        ViewNode* node = findViewNode(true);
        hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
        if (scan && scan->isFlaggedKind0or1() && scan->signedAmplitude().value() == 0) {
            const double m = colourRangeFullScale;
            const double low = node->settings.rangeLow.value();
            const double high = node->settings.rangeHigh.value();
            if (!hmi::fuzzyEqual(low, high, hmi::model::viewrange::tolerance)) {
                hmi::model::ViewItemWriteLock write(node);
                // The higher end first: both ends only move up.
                node->settings.rangeHigh.setValue((high + m) / (2 * m) * m);
                node->settings.rangeLow.setValue((low + m) / (2 * m) * m);
            }
        }
    }
    refreshColourScale();
}

// --- header ----------------------------------------------------------------------------------------------

void ViewLayoutItem::onHeaderVisibilityChanged()
{
    if (!m_headerBar)
        return;
    {
        ParamSysLocker locker;
        if (ViewNode* node = findViewNode(true))
            m_headerVisible = node->settings.option9.value();
    }
    m_headerBar->setVisible(m_headerVisible);
    rebuildHeaderItems();
}

void ViewLayoutItem::rebuildHeaderItems()
{
    if (!m_headerBar || !m_view || m_view->typeCode() == headerlessViewType)
        return;
    const hmi::ui::ScopedUpdatesOff updatesOff(this);
    m_headerBar->clearGroups();
    try {
        using hmi::views2d::ValueLabel;
        const int type = m_view->typeCode();
        QList<QList<QWidget*>> groups;
        {
            ParamSysLocker locker;
            const hmi::views2d::CursorList& cursors = m_view->cursors();
            for (int i = 0; i < cursors.count(); ++i) {
                const hmi::views2d::CursorBase* cursor = cursors.at(i);
                hmi::model::CursorNode* node = cursor->isVisible() ? cursor->node() : nullptr;
                if (!node)
                    continue;
                const QString name = cursor->displayName();
                QList<QWidget*> labels;
                if (type == 1 && cursor->kind() == hmi::views2d::GateKind) {
                    auto* gate = dynamic_cast<hmi::model::ExtendedCursorNode*>(node);
                    if (!gate)
                        continue;
                    const bool peak = gate->gateDisplayMode.value() == hmi::model::ExtendedCursorNode::PeakMode;
                    // The arrows name what the gate publishes under them: the lateral position,
                    // the depth and the path along the sample axis of its measurement.
                    using hmi::model::GateValueField;
                    const auto measured = [gate](GateValueField field) {
                        return hmi::model::gateValueLeaf(*gate, hmi::model::GateValueSource::Record, field);
                    };
                    labels << new ValueLabel(nullptr, name + (peak ? gatePeakMark : gateCrossingMark),
                                             gate->measurementA.sizingAmplitude)
                           << new ValueLabel(nullptr, gateArrowRight, measured(GateValueField::Lateral))
                           << new ValueLabel(nullptr, gateArrowDown + (peak ? gateDepthMark : QString()),
                                             measured(GateValueField::Depth))
                           << new ValueLabel(nullptr, gateArrowDownRight, measured(GateValueField::Path));
                } else if (type == 0 && (cursor->kind() == hmi::views2d::CartesianKind ||
                                         cursor->kind() == hmi::views2d::LinkedCrosshairKind)) {
                    hmi::model::CursorMeasurements* measured = node->point(0);
                    if (!measured)
                        continue;
                    labels << new ValueLabel(nullptr, name + gateArrowRight, measured->frameX)
                           << new ValueLabel(nullptr, name + gateArrowDown, measured->partDepth);
                }
                if (!labels.isEmpty())
                    groups << labels;
            }
        }
        for (const QList<QWidget*>& group : qAsConst(groups))
            m_headerBar->addGroup(group);
    } catch (const Exception& e) {
        logWarning(QStringLiteral("View item %1: the header stays without cursor labels: %2")
                       .arg(viewNumber())
                       .arg(e.message()));
    }
}

void ViewLayoutItem::linkCursorNodes(int reason)
{
    if (!m_view)
        return;
    if (m_headerBar)
        rebuildHeaderItems();
    {
        ParamSysLocker locker;
        auto* file = dynamic_cast<hmi::model::FileNode*>(model::FilesSection::instance()->tryChild(fileId()));
        if (file) {
            for (hmi::param::Param* list : {file->worker()->itemsB, file->worker()->itemsA})
                for (hmi::param::Param* element : list->children()) {
                    auto* node = dynamic_cast<hmi::model::CursorNode*>(element);
                    if (!node || !node->view() || node->view() != findViewNode(false))
                        continue;
                    for (hmi::param::Param* shown : {static_cast<hmi::param::Param*>(&node->placed),
                                                     static_cast<hmi::param::Param*>(&node->color)}) {
                        disconnect(shown, nullptr, this, nullptr);
                        shown->connectChanged(this, SLOT(onHeaderVisibilityChanged()));
                    }
                }
        }
    }
    Q_UNUSED(reason)
}

// --- the layout record ---------------------------------------------------------------------------------

void ViewLayoutItem::save(LayoutItemRecord& record)
{
    LayoutItem::save(record);
    record.fileId = fileId();
    if (!m_view) {
        // What the refused record held stays in the layout: a later load may build it.
        if (m_refusedRecord) {
            const int pane = record.paneId;
            record = *m_refusedRecord;
            record.paneId = pane;
            record.itemKind = kind();
        }
        return;
    }
    ParamSysLocker locker;
    auto* file = dynamic_cast<hmi::model::FileNode*>(model::FilesSection::instance()->tryChild(fileId()));
    ViewNode* node = findViewNode(true);
    if (!file || !file->config() || !node)
        return;
    record.contentId = node->viewType.value();
    const QList<hmi::param::Param*>& scans = file->config()->scans()->children();
    for (int index = 0; index < scans.size(); ++index)
        if (scans[index]->objectName() == m_view->scanId())
            record.scanIndex = index;
    // A view that follows a cursor of another view is found again by that cursor's number.
    auto cursorNumber = [](hmi::param::Param* target) {
        auto* cursor = dynamic_cast<hmi::model::CursorNode*>(target);
        return cursor ? int(cursor->cursorId.value()) : -1;
    };
    if (!m_view->ownsBoundCursor()) {
        hmi::model::CursorNode* followed = m_view->boundCursorNode();
        // The view that holds the sheet's cursor lists it with its own cursors below and
        // follows it again once they are made: the record names it as no other view's.
        const bool held = followed && m_view->cursors().indexOfId(followed->objectName()) >= 0;
        const int bound = held ? -1 : cursorNumber(followed);
        record.standalone = bound == -1;
        record.boundCursorId = bound;
    }
    record.secondCursorId = cursorNumber(node->secondaryCursor.targetOrNull());
    record.cursors.clear();
    record.annotations.clear();
    auto savedCursor = [](int recordKind, hmi::model::CursorNode* cursorNode) {
        LayoutCursorRecord saved(recordKind, cursorNode->cursorId.value());
        saved.state.setContent(hmi::param::XmlContext(cursorNode, hmi::param::XmlContext::Plain).bytes(-1));
        // The cursor belongs to whichever view the record builds: the view it was made on
        // is gone by then.
        QDomElement root = saved.state.documentElement();
        const QDomElement view = root.firstChildElement(cursorNode->viewRef.objectName());
        if (!view.isNull())
            root.removeChild(view);
        keepViewPositions(cursorNode, root);
        return saved;
    };
    if (m_view->ownsBoundCursor())
        if (hmi::model::CursorNode* own = m_view->boundCursorNode())
            record.cursors.push_back(savedCursor(ownCursorRecordKind, own));
    const hmi::views2d::CursorList& cursors = m_view->cursors();
    for (int i = 0; i < cursors.count(); ++i) {
        const hmi::views2d::CursorBase* cursor = cursors.at(i);
        hmi::model::CursorNode* cursorNode = cursor->node();
        const int recordKind = recordKindOfCursor(cursor->kind());
        if (!cursorNode || recordKind == -1)
            continue;
        (cursor->isAnnotation() ? record.annotations : record.cursors).push_back(savedCursor(recordKind, cursorNode));
    }
    QDomDocument state;
    state.setContent(hmi::param::XmlContext(&node->settings, hmi::param::XmlContext::Plain).bytes(-1));
    // The layout file keeps an item's state under this name only.
    state.documentElement().setTagName(QLatin1String(ItemStateNames::document));
    record.state = state;
}

QList<hmi::views2d::OverlayItem> ViewLayoutItem::overlayItems() const
{
    return m_view ? m_view->overlayItems() : QList<hmi::views2d::OverlayItem>();
}

QList<hmi::views2d::AnalysisDescriptor> ViewLayoutItem::analysisDescriptors() const
{
    return m_view ? m_view->analysisDescriptors() : QList<hmi::views2d::AnalysisDescriptor>();
}

// --- widget events ---------------------------------------------------------------------------------------

void ViewLayoutItem::gotFocus()
{
    m_viewWidget->setFocus(Qt::FocusReason(hmi::views2d::ViewWidget::activationFocusReason));
    if (m_view)
        setCursorId(m_view->cursors().currentCursorId());
    LayoutItem::gotFocus();
}

void ViewLayoutItem::focusInEvent(QFocusEvent* event)
{
    m_viewWidget->setFocus(Qt::FocusReason(hmi::views2d::ViewWidget::activationFocusReason));
    if (m_view)
        setCursorId(m_view->cursors().currentCursorId());
    LayoutItem::focusInEvent(event);
}

void ViewLayoutItem::paintEvent(QPaintEvent* /*event*/)
{
    QColor colour = QColor::fromRgba(0);
    {
        ParamSysLocker locker;
        model::RootSection* prefs = locker.root() ? model::rootSectionNode() : nullptr;
        if (hmi::param::BackgroundModeLeaf* mode = prefs ? prefs->uiPalette() : nullptr)
            colour = mode->foreground();
    }
    QPainter painter(this);
    painter.setPen(colour);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ViewLayoutItem::resizeEvent(QResizeEvent* event)
{
    const hmi::ui::ScopedUpdatesOff updatesOff(this);
    LayoutItem::resizeEvent(event);
    if (m_view)
        relayout(event->size().width(), event->size().height());
}

bool ViewLayoutItem::eventFilter(QObject* watched, QEvent* event)
{
    // The view widget resizes its view after the filter: the start waits for that.
    if (watched == m_viewWidget && (event->type() == QEvent::Resize || event->type() == QEvent::Show) && m_view &&
        !m_view->isStarted())
        QMetaObject::invokeMethod(this, &ViewLayoutItem::startViewWhenSized, Qt::QueuedConnection);
    return LayoutItem::eventFilter(watched, event);
}

} // namespace hmi::layout

#include "layout/viewlayoutitem.h"

#include "base/exception.h"
#include "base/logger.h"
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
#include "model/state/cursornode.h"
#include "model/state/palettemanager.h"
#include "model/state/style.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewenums.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "model/state/viewsettingsnode.h"
#include "param/changeflag.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"
#include "ui/scopedupdatesoff.h"
#include "views2d/ascanview.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/positionlinepainter.h"
#include "views2d/viewlocker.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVector>

#include <array>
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

} // namespace

// --- construction --------------------------------------------------------------------------------

ViewLayoutItem::ViewLayoutItem(QWidget* parent)
    : LayoutItem(parent)
    , m_grid(new QGridLayout(this))
{
    setKind(layoutKindName(LayoutKind::ViewItem));
    {
        ParamSysLocker locker;
        m_layoutMarker = new hmi::param::ChangeFlag(nullptr, QLatin1String(layoutMarkerName), false);
    }
    m_timer.setSingleShot(true);
    m_timer.setInterval(timerIntervalMs);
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
    m_view->setHostNotifier({});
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
    linkViewNode(record, source, title);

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

    m_viewWidget->setView(shown);
    applyLayoutFlags(m_layoutFlags);
    restoreSavedCursors(record);
    if (!context.flag) {
        shown->addDefaultPointCursor(-1);
        shown->addDefaultCursor(-1);
    }
    {
        ParamSysLocker locker;
        if (ViewNode* node = findViewNode(true))
            hmi::model::PaletteManager::instance()->connectNode(node);
    }
    if (isEncoderAxisStyle(shown->horizontalAxisStyle().kind()) ||
        isEncoderAxisStyle(shown->verticalAxisStyle().kind()))
        m_timer.start();
    m_viewWidget->show();
}

void ViewLayoutItem::linkViewNode(const LayoutItemRecord& record, const ViewSource& source, const QString& title)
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
    node->settings.referenceName.connectChanged(this, SLOT(onReferenceChanged()));
    m_headerVisible = node->settings.option9.value();
    const QDomElement saved = record.state.documentElement();
    if (!saved.isNull())
        node->fromXml(saved);
}

void ViewLayoutItem::restoreSavedCursors(const LayoutItemRecord& record)
{
    ViewBase* shown = m_view.get();
    for (const LayoutCursorRecord& cursor : record.cursors)
        shown->createCursorByKind(cursor.cursorKind, cursor.state.documentElement(), cursor.layoutId);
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
                    if (node->cursorId.value() == annotation.layoutId)
                        node->fromXml(saved);
    }
    setCursorId(shown->cursors().currentCursorId());
    connect(&shown->cursors(), &hmi::views2d::CursorList::signalCursorListChanged, this,
            &LayoutItem::signalCursorListChanged);
    connect(&shown->cursors(), &hmi::views2d::CursorList::signalCursorGotFocus, this, &LayoutItem::slotCursorGotFocus);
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
    case RefreshHorizontalEvent:
    case RefreshVerticalEvent:
        m_refreshPending = false;
        startViewWhenSized();
        break;
    case HostEvent:
        if (m_view)
            m_view->onHostEvent();
        break;
    case HideViewEvent: m_viewWidget->hide(); break;
    case ShowViewEvent: m_viewWidget->show(); break;
    case RulerScalesEvent: break;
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
    if (!m_view) {
        logError(QStringLiteral("View item %1: no view to lay out").arg(viewNumber()));
        return;
    }
    const int type = m_view->typeCode();
    {
        hmi::views2d::ViewLocker locker(m_view.get());
        if (hmi::views2d::PositionLinePainter* lines = m_view->image().positionLines) {
            lines->horizontalLines = word & DisplaySwitch1Bit;
            lines->verticalLines = word & DisplaySwitch2Bit;
            lines->boxLines = word & DisplaySwitch3Bit;
        }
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
    return true;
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

QList<hmi::views2d::OverlayItem> ViewLayoutItem::overlayItems() const
{
    return m_view ? m_view->overlayItems() : QList<hmi::views2d::OverlayItem>();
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

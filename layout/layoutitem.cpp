/*
 * Gives the contents of a pane their focus handling, palette, title, image and exchange with
 * layout records, and adds a frame that wraps one inner item. Focus arrives through Qt's focus
 * events or the event filter, and gotFocus and lostFocus turn it into signals and a palette. A
 * frame repeats its item's focus signals with itself as the sender's argument, so its listeners
 * deal with the frame rather than the inner item. The parameter tree is accessed under a
 * ParamSysLocker.
 */
#include "layout/layoutitem.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/palettetheme.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "layout/stlayoutcontext.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/rootsection.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace hmi::layout {

namespace {

// Preference value of the black background.
constexpr int blackBackground = 1;

// Also false when the tree has no root or the preference nodes are absent, which leads to the
// light palettes.
bool blackBackgroundChosen()
{
    hmi::param::ParamSysLocker locker;
    model::RootSection* prefs = locker.root() ? model::rootSectionNode() : nullptr;
    hmi::param::BackgroundModeLeaf* mode = prefs ? prefs->uiPalette() : nullptr;
    return mode && int(mode->value()) == blackBackground;
}

} // namespace

LayoutItem::LayoutItem(QWidget* parent)
    : QFrame(parent)
    , m_kind(QStringLiteral("LayoutItem"))
    , m_frameKind(layoutKindName(LayoutKind::FrameBase))
{
    {
        // The block releases the lock before updatePalette, which takes its own for the read.
        hmi::param::ParamSysLocker locker;
        if (model::RootSection* prefs = locker.root() ? model::rootSectionNode() : nullptr)
            prefs->connectSubtreeChanged(this, SLOT(updatePalette()));
    }
    updatePalette();
}

LayoutItem::~LayoutItem()
{
    // In this destructor virtual calls reach only LayoutItem's versions, so a derived class that
    // needs its own lostFocus must clear the focus in its own destructor.
    if (m_active)
        clearFocus();
}

QPixmap LayoutItem::grabImage()
{
    QPixmap image(size());
    render(&image, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

void LayoutItem::restore(const LayoutItemRecord& record, const StLayoutContext& /*context*/)
{
    m_cursorId.clear();
    m_contentId = record.contentId;
}

void LayoutItem::save(LayoutItemRecord& record)
{
    // Resets the scan index and state to those of an item without a scan; a derived save that
    // calls this must write its own values afterwards.
    record.scanIndex = -1;
    record.itemKind = m_kind;
    record.standalone = true;
    record.contentId = m_contentId;
    record.state = QDomDocument();
}

void LayoutItem::setActive(bool active)
{
    m_active = active;
}

void LayoutItem::gotFocus()
{
    // The order matters inside a frame: the first signal makes the frame announce its own stored
    // cursor id, and the second, relayed by the frame, then delivers the item's id last.
    emit signalGotFocus(this);
    emit signalCursorGotFocus(m_cursorId);
    applyPalette(true);
}

void LayoutItem::lostFocus()
{
    emit signalFocusOut(this);
    applyPalette(false);
}

QString LayoutItem::placeholderTitle()
{
    return tr("Closed");
}

QString LayoutItem::displayTitle() const
{
    if (!m_title.isEmpty())
        return m_title;
    try {
        // The lock is held until the title has been read, since file and view are plain pointers
        // into the tree.
        hmi::param::ParamSysLocker locker;
        model::FilesSection* files = model::FilesSection::instance();
        auto* file = files ? dynamic_cast<model::FileNode*>(files->child(m_fileId)) : nullptr;
        // A missing file can end here or, like a missing view, in the handler below when the
        // lookup throws ParamNotFoundException. Other exceptions pass to the caller.
        if (!file)
            return placeholderTitle();
        hmi::param::Param* view = file->worker()->itemsC->child(m_viewId);
        // The title its item gave the view ("n: scan - kind") is what a user reads; the
        // node's own name is only a key.
        if (auto* shown = dynamic_cast<model::ViewItemNode*>(view)) {
            const QString title = shown->itemTitle.value();
            if (!title.isEmpty())
                return title;
        }
        return view->label();
    } catch (const hmi::param::ParamNotFoundException&) {
        return placeholderTitle();
    }
}

bool LayoutItem::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: gotFocus(); break;
    case QEvent::FocusOut: lostFocus(); break;
    default: break;
    }
    // False lets the watched widget handle the event as usual; the filter only observes.
    return watched == this ? QFrame::eventFilter(watched, event) : false;
}

void LayoutItem::slotCursorGotFocus(QString id)
{
    // Stored as well as announced, so that the next gotFocus names the same cursor again.
    m_cursorId = id;
    emit signalCursorGotFocus(id);
}

void LayoutItem::updatePalette()
{
    // Applies the unfocused palette even to the item that has the focus, which regains its active
    // colours at the next gotFocus.
    applyPalette(false);
}

void LayoutItem::focusInEvent(QFocusEvent* event)
{
    gotFocus();
    QFrame::focusInEvent(event);
}

void LayoutItem::focusOutEvent(QFocusEvent* event)
{
    lostFocus();
    QFrame::focusOutEvent(event);
}

void LayoutItem::applyPalette(bool focused)
{
    bool black = false;
    try {
        black = blackBackgroundChosen();
    } catch (const Exception& e) {
        // A failed preference read is logged and black stays false, so the item still gets a
        // palette.
        logError(QStringLiteral("Exception received in LayoutItem::updatePalette : %1").arg(e.message()));
    }
    if (black)
        setPalette(focused ? darkActivePalette : darkPalette);
    else
        setPalette(focused ? lightActivePalette : lightPalette);
}

// --- frame -----------------------------------------------------------------------------

LayoutFrameBase::LayoutFrameBase(QWidget* parent)
    : LayoutItem(parent)
    , m_layout(new QVBoxLayout(this))
{
    // Replaces the kind name set by the base constructor, which is that of a plain item.
    setKind(layoutKindName(LayoutKind::FrameBase));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setLineWidth(1);
    setMidLineWidth(3);
    setMinimumSize(10, 10);
    setFocusPolicy(Qt::ClickFocus);
}

LayoutFrameBase::~LayoutFrameBase()
{
    if (isActive())
        clearFocus();
    // Deleted here rather than by QWidget's child cleanup, because the item may still send a
    // focus-out signal to the frame's slots, which need the LayoutFrameBase part intact.
    delete m_item;
    m_item = nullptr;
}

void LayoutFrameBase::setItem(LayoutItem* item)
{
    // Setting the same item again must stop here, or the code below would delete the item it is
    // about to adopt.
    if (item == m_item)
        return;
    if (m_item) {
        m_layout->removeWidget(m_item);
        delete m_item;
    }
    m_item = item;
    if (!item)
        return;
    item->setParent(this);
    connect(item, &LayoutItem::signalGotFocus, this, &LayoutFrameBase::slotItemGotFocus);
    connect(item, &LayoutItem::signalFocusOut, this, &LayoutFrameBase::slotItemFocusOut);
    connect(item, &LayoutItem::signalCursorGotFocus, this, &LayoutItem::signalCursorGotFocus);
    connect(item, &LayoutItem::signalCursorListChanged, this, &LayoutItem::signalCursorListChanged);
    connect(item, &LayoutItem::signalMinMaxEvent, this, &LayoutItem::signalMinMaxEvent);
    connect(item, &LayoutItem::signalUnmaximize, this, &LayoutItem::signalUnmaximize);
    // qOverload picks the slot with the force flag. That slot is virtual, so a derived frame's
    // override receives the item's request.
    connect(item, &LayoutItem::signalCloseEvent, this, qOverload<bool>(&LayoutFrameBase::slotCloseEvent));
    m_layout->insertWidget(0, item, 0);
}

const QString& LayoutFrameBase::viewId() const
{
    // An id set on the frame itself stays hidden while there is an inner item.
    return m_item ? m_item->viewId() : LayoutItem::viewId();
}

const QString& LayoutFrameBase::fileId() const
{
    return m_item ? m_item->fileId() : LayoutItem::fileId();
}

const QString& LayoutFrameBase::cursorId() const
{
    return m_item ? m_item->cursorId() : LayoutItem::cursorId();
}

void LayoutFrameBase::restore(const LayoutItemRecord& record, const StLayoutContext& context)
{
    if (m_item)
        m_item->restore(record, context);
}

void LayoutFrameBase::save(LayoutItemRecord& record)
{
    // Without an item the record is left untouched, so the caller's earlier values remain,
    // including the kind.
    if (m_item)
        m_item->save(record);
}

void LayoutFrameBase::setActive(bool active)
{
    // The frame keeps its own flag too, because its destructor tests isActive().
    LayoutItem::setActive(active);
    if (m_item)
        m_item->setActive(active);
}

QPixmap LayoutFrameBase::grabImage()
{
    QPixmap image(size());
    render(&image, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (m_item) {
        // Painted through the item's virtual grabImage, so an item with its own way of drawing
        // appears in the frame's image as it does alone.
        QPainter painter(&image);
        painter.drawPixmap(m_item->geometry(), m_item->grabImage());
    }
    return image;
}

void LayoutFrameBase::slotCloseEvent(bool force)
{
    emit signalCloseEvent(force);
}

void LayoutFrameBase::slotCloseEvent()
{
    // Goes through the virtual overload, so a frame that may refuse to close also decides about
    // this unforced request.
    slotCloseEvent(false);
}

void LayoutFrameBase::slotItemGotFocus(LayoutItem* /*item*/)
{
    // Names the base version explicitly, so a derived gotFocus is bypassed. The frame emits
    // signalGotFocus with itself as argument and takes its active palette.
    LayoutItem::gotFocus();
}

void LayoutFrameBase::slotItemFocusOut(LayoutItem* /*item*/)
{
    LayoutItem::lostFocus();
}

} // namespace hmi::layout

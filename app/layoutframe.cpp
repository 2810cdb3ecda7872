/*
 * Builds the parts around a frame's content: a title bar set as the layout's menu bar, and
 * analysis bars inserted below it. It also holds the bridges that tie parameters to actions. Bars
 * and bridges sit in two lists that own them until the matching clear method or the destructor
 * deletes them. restore takes the title and tooltip from the item and its file, while setActive
 * hands the active state to the bars and then to the enableAction or disableAction hook.
 */
#include "app/layoutframe.h"

#include "app/analysisbar.h"
#include "app/layoutframemenubar.h"
#include "base/exception.h"
#include "layout/layoutkinds.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"
#include "ui/bridgeparamandaction.h"

#include <QApplication>
#include <QVBoxLayout>

namespace hmi::app {

using hmi::layout::LayoutKind;

LayoutFrame::LayoutFrame(QWidget* parent)
    : LayoutFrameBase(parent)
{
    setKind(hmi::layout::layoutKindName(LayoutKind::Frame));
    m_titleBar = new LayoutFrameMenuBar(this, QString());
    m_titleBar->setTitle(tr("No view"));
    m_titleBar->setFocusPolicy(Qt::ClickFocus);
    m_titleBar->installEventFilter(this);
    frameLayout()->setMenuBar(m_titleBar);
    connect(m_titleBar, &LayoutFrameMenuBar::signalMinMaxEvent, this, &LayoutItem::signalMinMaxEvent);
    // slotCloseEvent is overloaded, so qOverload picks the bool form. That one is virtual, so a
    // subclass's override receives the title bar's close.
    connect(m_titleBar, &LayoutFrameMenuBar::signalCloseEvent, this,
            qOverload<bool>(&LayoutFrameBase::slotCloseEvent));
}

LayoutFrame::~LayoutFrame()
{
    clearBridges();
    clearAnalysisBars();
}

void LayoutFrame::setTitle(const QString& title)
{
    if (m_titleBar)
        m_titleBar->setTitle(title);
}

void LayoutFrame::setMaximized(bool maximized)
{
    m_titleBar->setMaximized(maximized);
}

void LayoutFrame::enableCloseButton()
{
    m_titleBar->enableCloseButton();
}

void LayoutFrame::bridge(hmi::param::Param* leaf, QAction* action, hmi::param::Param* writeScope)
{
    auto* made = new hmi::ui::BridgeParamAndAction(leaf, action);
    made->setWriteScope(writeScope);
    m_bridges.append(made);
}

void LayoutFrame::clearBridges()
{
    // takeFirst removes the entry before delete runs, so the list never holds a pointer to a
    // destroyed bridge.
    while (!m_bridges.isEmpty())
        delete m_bridges.takeFirst();
}

void LayoutFrame::clearAnalysisBars()
{
    while (!m_analysisBars.isEmpty())
        delete m_analysisBars.takeFirst();
}

void LayoutFrame::insertAnalysisBar(AnalysisBar* bar)
{
    bar->setPalette(QApplication::palette());
    m_analysisBars.append(bar);
    bar->installEventFilter(this);
    // Each bar goes in at index 1, so the newest stands on top: after adding A and then B, B is at
    // 1 and A at 2, while m_analysisBars keeps the order A, B.
    frameLayout()->insertWidget(1, bar, 0);
}

void LayoutFrame::addCursorAnalysisBar(const hmi::layout::AnalysisDescriptor& descriptor, bool showPlay)
{
    insertAnalysisBar(new AnalysisBarCursor(descriptor, this, QStringLiteral("analbar_1"), showPlay));
}

void LayoutFrame::addParamAnalysisBar(const QString& parameterPath, bool showPlay)
{
    insertAnalysisBar(new AnalysisBarParam(parameterPath, this, QStringLiteral("analbar_2"), showPlay));
}

void LayoutFrame::setActive(bool active)
{
    LayoutFrameBase::setActive(active);
    m_titleBar->setActive(active);
    for (AnalysisBar* bar : m_analysisBars)
        bar->setActive(active);
    // The hook runs last, when title bar and analysis bars already show the new state. It is
    // called even if the state did not change, so overrides must bear repeated calls.
    if (active)
        enableAction();
    else
        disableAction();
}

void LayoutFrame::restore(const hmi::layout::LayoutItemRecord& record, const hmi::layout::StLayoutContext& context)
{
    LayoutFrameBase::restore(record, context);
    LayoutItem* shown = item();
    if (!shown)
        return;
    try {
        hmi::param::ParamSysLocker locker;
        setTitle(shown->displayTitle());
        model::FilesSection* files = model::FilesSection::instance();
        if (!files)
            throw hmi::param::ParamNotFoundException(QStringLiteral("There are no open files"));
        // dynamic_cast passes a null child through as null, so a missing file and a node of
        // another type both reach the throw below.
        auto* file = dynamic_cast<model::FileNode*>(files->child(shown->fileId()));
        if (!file)
            throw hmi::param::ParamNotFoundException(files, shown->fileId());
        const QString name = file->value().fileName();
        m_titleBar->setToolTip(name.isEmpty() ? tr("New File") : name);
    } catch (const hmi::param::ParamNotFoundException&) {
        // A missing file does not fail the restore: the item keeps its title and the tooltip stays
        // unchanged. Other exception types still reach the caller.
        setTitle(shown->displayTitle());
    }
}

} // namespace hmi::app

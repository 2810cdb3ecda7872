/*
 * Hosts two parameter tree views as tabs and points them at another file's parameters when the
 * current view or cursor changes. Both start at the root of the parameter tree. The two slots
 * follow one pattern: with nothing to show they empty the selection, otherwise they set the file
 * as the path and select the property paths built for the view or cursor. Help requests from
 * either view leave through the dock's own signal.
 */
#include "app/propertiesdock.h"

#include "base/exception.h"
#include "base/messagebox.h"
#include "param/paramsys.h"
#include "ui/usererrortext.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypathlists.h"
#include "widgets/propertypaths.h"

#include <QAction>
#include <QIcon>
#include <QTabWidget>

namespace hmi::app {

using hmi::param::ParamSysLocker;

PropertiesDock::PropertiesDock(QWidget* parent, const QString& objectName)
    : QDockWidget(parent)
{
    setObjectName(objectName);
    m_tabs = new QTabWidget(this);
    // Created without a parent because addTab() below hands the view to the tab widget.
    m_viewTab = new hmi::widgets::ParamTreeView(nullptr, QStringLiteral("TabViewProperties"));
    m_cursorTab = new hmi::widgets::ParamTreeView(nullptr, QStringLiteral("TabCursorProperties"));
    connect(m_viewTab, &hmi::widgets::ParamTreeView::signalHelpWanted, this, &PropertiesDock::signalHelpWanted);
    connect(m_cursorTab, &hmi::widgets::ParamTreeView::signalHelpWanted, this, &PropertiesDock::signalHelpWanted);
    m_tabs->addTab(m_viewTab, QIcon(), tr("View Properties"));
    m_tabs->addTab(m_cursorTab, QIcon(), tr("Cursor Properties"));
    setWindowTitle(tr("Properties"));
    setWidget(m_tabs);
    toggleViewAction()->setIcon(QIcon(QStringLiteral(":/icons/menus/edit.png")));
    toggleViewAction()->setShortcut(QKeySequence(QStringLiteral("F4")));
    // Stays in scope to the end of the constructor, so one lock covers both views.
    ParamSysLocker locker;
    m_viewTab->setParam(locker.root(), false);
    m_cursorTab->setParam(locker.root(), false);
}

// The tab widget owns both views and deletes them with the dock.
PropertiesDock::~PropertiesDock() = default;

void PropertiesDock::showViewTab()
{
    showTab(m_viewTab);
}

void PropertiesDock::showCursorTab()
{
    showTab(m_cursorTab);
}

void PropertiesDock::showTab(hmi::widgets::ParamTreeView* tab)
{
    m_tabs->setCurrentWidget(tab);
    tab->setFocus(Qt::OtherFocusReason);
}

// Just the file id is checked for being empty; the view id goes to the path builder as it is.
void PropertiesDock::slotViewChanged(const QString& fileId, const QString& viewId)
{
    try {
        if (fileId.isEmpty()) {
            m_viewTab->selectParam({});
            return;
        }
        ParamSysLocker locker;
        m_viewTab->setParamPath(fileId);
        m_viewTab->selectParam(hmi::widgets::buildViewPropertyPaths(fileId, viewId));
    } catch (const Exception& error) {
        // The locker belongs to the try block and is already released here, so the tree is not
        // locked while the message box waits for the user.
        m_viewTab->selectParam({});
        showMessageBox(MessageWarning, hmi::ui::userErrorText(error.message()));
    }
}

void PropertiesDock::slotCursorChanged(const QString& fileId, const QString& cursorId)
{
    try {
        ParamSysLocker locker;
        // The order matters: the cursor is looked up only when both ids are non-empty. An id
        // without a node counts as no cursor.
        if (fileId.isEmpty() || cursorId.isEmpty() || !hmi::widgets::findCursorNode(fileId, cursorId)) {
            m_cursorTab->selectParam({});
            return;
        }
        m_cursorTab->setParamPath(fileId);
        m_cursorTab->selectParam(hmi::widgets::buildCursorPropertyPaths(fileId, cursorId));
    } catch (const Exception& error) {
        m_cursorTab->selectParam({});
        showMessageBox(MessageWarning, hmi::ui::userErrorText(error.message()));
    }
}

} // namespace hmi::app

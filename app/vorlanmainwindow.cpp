/*
 * Builds a main window that holds at most one open file and carries the user's commands from menus
 * and toolbars to that file. The constructor makes the actions first, then docks, tabs, bars and
 * menus that look them up by name, and at last restores the saved layout and opens the path it was
 * given. openFile loads into this window while m_currentFileId is empty and otherwise asks the
 * host for another window. Loading and closing change the shared parameter tree under
 * ParamSysLocker, and since the tree can refuse a commit when the lock goes, both look the file up
 * again afterwards. m_busyDepth stays above zero meanwhile, because these operations may ask the
 * user questions.
 */
#include "app/vorlanmainwindow.h"

#include "app/annotationpropertydialog.h"
#include "app/annotationwidget.h"
#include "app/commandtable.h"
#include "app/helpdisplaydock.h"
#include "app/hinstrumenttoolbar.h"
#include "app/maintabwidget.h"
#include "app/mainwindowhost.h"
#include "app/propertiesdock.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "base/versioncheck.h"
#include "layout/hlayoutdoc.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "param/paramsys.h"
#include "param/prefssection.h"
#include "ui/actionchoicelist.h"
#include "ui/actionspinbox.h"
#include "ui/branding.h"
#include "ui/filedialogs.h"
#include "ui/usererrortext.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <iterator>

namespace hmi::app {

using hmi::model::ConfigNode;
using hmi::model::FileNode;
using hmi::model::FilesSection;
using hmi::param::ParamSys;
using hmi::param::ParamSysLocker;

namespace {

// Translates in the window's own context, so that free functions and the texts of the command and
// bar tables find the same translations as tr() inside the class. The comment tells apart equal
// source texts that need different translations.
QString windowText(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("hmi::app::VorlanMainWindow", text, comment);
}

// The open file of that id; null when there is none. Caller holds the tree lock.
FileNode* openFileOf(const QString& fileId)
{
    // The checks cover three cases that all end in null: no files section yet, an empty id, and an
    // id that belongs to no file node. Callers can therefore pass m_currentFileId without testing
    // it first.
    FilesSection* files = FilesSection::instance();
    return files && !fileId.isEmpty() ? dynamic_cast<FileNode*>(files->tryChild(fileId)) : nullptr;
}

// The path that names the same file however it is reached; the absolute path of a file
// that does not exist.
QString identityPath(const QFileInfo& info)
{
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// A standard key wins over a written shortcut, so the platform's own binding is used where the row
// names one. A written shortcut is translated only when it has a translator comment; without one
// it is taken literally and stays the same in every language. A row with neither gets an empty
// sequence.
QKeySequence shortcutOf(const CommandRow& row)
{
    if (row.standardKey != QKeySequence::UnknownKey)
        return QKeySequence(row.standardKey);
    if (!row.shortcut)
        return QKeySequence();
    return QKeySequence(row.shortcutComment ? windowText(row.shortcut, row.shortcutComment)
                                            : QString::fromLatin1(row.shortcut));
}

// The text of a commit the tree refused while this watch lived, as the tree reports it;
// only refusals of the watching thread count, since other threads commit their own work.
class VorlanMainWindowRefusalWatch
{
public:
    // Must be made before the tree lock is released, since the refusal is reported during the
    // commit that the release sets off. loadIntoFiles and closeFile both create it ahead of the
    // scope that holds the lock.
    VorlanMainWindowRefusalWatch()
        : m_thread(QThread::currentThread())
    {
        // Connected without a receiver object, the lambda runs directly in the thread that emits.
        // That is why comparing the current thread with m_thread tells this thread's refusals from
        // others, and why m_message is written by the watching thread alone. A later message
        // replaces an earlier one, so reason() gives the last.
        m_connection = QObject::connect(ParamSys::instance(), &ParamSys::signalStatusMessage,
                                        [this](const QString& message, int) {
                                            if (QThread::currentThread() == m_thread)
                                                m_message = message;
                                        });
    }
    // The lambda holds a pointer to this watch, so the connection has to end with it; a message
    // arriving later would otherwise write into a dead object.
    ~VorlanMainWindowRefusalWatch() { QObject::disconnect(m_connection); }
    // A copy would share the connection while the lambda still wrote into the first object, and
    // whichever went first would disconnect both.
    VorlanMainWindowRefusalWatch(const VorlanMainWindowRefusalWatch&) = delete;
    VorlanMainWindowRefusalWatch& operator=(const VorlanMainWindowRefusalWatch&) = delete;

    // The refusal's text, or a plain one when the tree gave none.
    QString reason() const
    {
        return m_message.isEmpty() ? windowText("The change was refused.") : m_message;
    }

private:
    QThread* m_thread;
    QMetaObject::Connection m_connection;
    QString m_message;
};

// Marks the window busy while an operation that may run nested event loops (questions,
// dialogs) is under way; hand-overs and the ordered end wait until it is idle again.
class VorlanMainWindowBusyScope
{
public:
    explicit VorlanMainWindowBusyScope(int& depth)
        : m_depth(depth)
    {
        // A counter rather than a flag, because the operations nest: handleMessageReceived calls
        // openFile, which calls loadFile, so the depth goes 1, 2, 3 and back to 0. With a flag the
        // innermost return would already report the window idle.
        ++m_depth;
    }
    ~VorlanMainWindowBusyScope() { --m_depth; }
    VorlanMainWindowBusyScope(const VorlanMainWindowBusyScope&) = delete;
    VorlanMainWindowBusyScope& operator=(const VorlanMainWindowBusyScope&) = delete;

private:
    // Refers to the window's own counter, so the window has to outlive the scope.
    int& m_depth;
};

} // namespace

// The order of the steps matters. Bars and menus fetch actions by name, so createActions comes
// first; they also find docks and toolbars by object name, so those exist before the menus are
// built. readSettings follows all of them because restoreState matches saved places to the object
// names present, and it fills the recent entries that createActions made. The file comes last,
// into a finished window.
VorlanMainWindow::VorlanMainWindow(QWidget* parent, const QString& objectName, const QString& filePath)
    : QMainWindow(parent)
{
    setObjectName(objectName);
    createActions();

    m_ptrAnnotationsDock = new AnnotationWidget(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_ptrAnnotationsDock);
    // Closed only as the starting state; readSettings may show the dock again when the saved state
    // had it open.
    m_ptrAnnotationsDock->close();

    m_ptrHelpDock = new HelpDisplayDock(this, QStringLiteral("HelpDisplayDock"));
    addDockWidget(Qt::RightDockWidgetArea, m_ptrHelpDock);
    m_ptrHelpDock->close();

    m_ptrTabWidget = new MainTabWidget(this);
    m_ptrTabWidget->setObjectName(QStringLiteral("mptrTabWidget"));
    setCentralWidget(m_ptrTabWidget);

    m_ptrPropertiesDock = new PropertiesDock(this, QStringLiteral("PropertiesDock"));

    // The queued connections let the tab widget finish what it is doing before docks and window
    // react, so a receiver never runs in the middle of a cursor or view change. The price is that
    // receivers lag one turn of the event loop behind the tab widget.
    connect(m_ptrTabWidget, &MainTabWidget::signalCursorChanged, m_ptrAnnotationsDock,
            &AnnotationWidget::slotCursorChanged, Qt::QueuedConnection);
    connect(m_ptrTabWidget, &MainTabWidget::signalAnnotationListChanged, m_ptrAnnotationsDock,
            &AnnotationWidget::setAnnotationIds, Qt::QueuedConnection);
    connect(m_ptrPropertiesDock, &PropertiesDock::signalHelpWanted, m_ptrHelpDock, &HelpDisplayDock::setHtml,
            Qt::QueuedConnection);
    connect(m_ptrTabWidget, &MainTabWidget::signalCursorChanged, this, &VorlanMainWindow::slotCursorChanged,
            Qt::QueuedConnection);
    connect(m_ptrTabWidget, &MainTabWidget::signalCursorChanged, m_ptrPropertiesDock,
            &PropertiesDock::slotCursorChanged, Qt::QueuedConnection);
    connect(m_ptrTabWidget, &MainTabWidget::signalViewChanged, m_ptrPropertiesDock, &PropertiesDock::slotViewChanged,
            Qt::QueuedConnection);
    connect(m_ptrTabWidget, &MainTabWidget::signalViewChanged, this, &VorlanMainWindow::slotViewChanged,
            Qt::QueuedConnection);
    // refreshAllLayoutLists is itself a signal, so this passes the news on: whoever shows a layout
    // list connects to the window and need not know which part changed the files.
    // showInstrumentToolbar hooks the instrument toolbar up on both ends.
    connect(m_ptrTabWidget, &MainTabWidget::layoutFilesChanged, this, &VorlanMainWindow::refreshAllLayoutLists);

    addDockWidget(Qt::RightDockWidgetArea, m_ptrPropertiesDock);

    createToolBars();
    createStatusBar();
    createMenus();
    m_ptrTabWidget->slotAddTab();
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::VerticalTabs);
    readSettings();
    // An empty path names no existing file, so a window made without one opens nothing here and is
    // only brought to the front. Windows that openFile requests start this way and get their file
    // through loadFile.
    handleMessageReceived(filePath);

    const QString myFiles = qApp->property(hmi::ui::myFilesPathProperty).toString();
    if (!myFiles.isEmpty() && !QDir(myFiles).exists())
        QDir().mkpath(myFiles);
    slotRefreshWindowTitle();
}

// Saves the preferences first, while the tree is still complete, then closes the file and takes
// the window off the host's list. An exception must not leave a destructor, as that would end the
// program, so a failed save is only logged and the rest of the clean-up still runs.
VorlanMainWindow::~VorlanMainWindow()
{
    logPrintfInfo("thread:\"%s\" - Saving preferences file", currentThreadName());
    try {
        ParamSysLocker locker;
        if (auto* prefs = dynamic_cast<hmi::param::PrefsSectionBase*>(hmi::param::rootSection()))
            prefs->savePreferences();
    } catch (const Exception& e) {
        logError(QStringLiteral("The preferences were not saved: %1").arg(e.message()));
    }
    closeFile();
    if (MainWindowHost* host = mainWindowHost())
        host->forgetMainWindow(this);
    delete m_ptrInstrumentToolbar.data();
    // Each name is taken off the list before its file is removed, so the loop ends even when a
    // removal fails.
    while (!m_temporaryImageFiles.isEmpty())
        QFile::remove(m_temporaryImageFiles.takeLast());
}

// Walks up the parent chain beginning with the parent, not the widget itself: handing in a main
// window that has no main window above it gives null. Null is also the answer for a null widget
// and for one outside any main window.
VorlanMainWindow* VorlanMainWindow::getMainWindow(QWidget* widget)
{
    for (QObject* current = widget ? widget->parent() : nullptr; current; current = current->parent()) {
        if (auto* window = qobject_cast<VorlanMainWindow*>(current))
            return window;
    }
    return nullptr;
}

// Null while the window shows no file, since showInstrumentToolbar makes the toolbar for a loaded
// file and closeFile deletes it.
HInstrumentToolbar* VorlanMainWindow::instrumentToolbar() const
{
    return qobject_cast<HInstrumentToolbar*>(m_ptrInstrumentToolbar.data());
}

// --- commands, menus and toolbars -------------------------------------------------------

void VorlanMainWindow::createActions()
{
    // The order of the rows counts, because some branches below use what earlier rows made.
    // file_openReferenceAScan and file_openRecentFile must come before file_clearfilehistory,
    // which fills the recent files menu and hangs it on the latter. file_clearfilehistory and
    // file_clearsessionhistory must in turn come before file_openRecentSession. Moving a row
    // across these limits leaves a null menu or action.
    for (const CommandRow& row : commandRows()) {
        const QString name = QLatin1String(row.name);
        const QString text = windowText(row.text);
        const QString icon = row.icon ? QLatin1String(row.icon) : QString();
        switch (row.kind) {
        case CommandKind::Action:
        case CommandKind::MenuAction:
            m_actionRegistry.addAction(name, icon, text, shortcutOf(row),
                                       row.statusTip ? windowText(row.statusTip) : QString(), row.group,
                                       row.state & Enabled, row.state & Checked, row.state & Checkable);
            break;
        case CommandKind::Choice: {
            auto* choice = row.icon ? new hmi::ui::ActionChoiceList(QIcon(icon), text, nullptr)
                                    : new hmi::ui::ActionChoiceList(text, nullptr);
            choice->setEnabled(row.state & Enabled);
            m_actionRegistry.registerAction(name, choice, row.group);
            break;
        }
        case CommandKind::SpinBox:
            m_actionRegistry.registerAction(name, new hmi::ui::ActionSpinBox(QIcon(icon), text, nullptr), row.group);
            break;
        }
        // Looked up by name because the switch above registers the three sorts of action in
        // different ways; from here on they are wired alike.
        QAction* action = m_actionRegistry.action(name);
        // Rows name their slot as text, so the connection is made by the string form of connect.
        // The leading "1" is what Qt's SLOT() macro puts before a signature; without it connect
        // refuses the name. The temporary byte array lives until the call returns, which is long
        // enough. A misspelt slot shows up only at run time, as a warning and a command that does
        // nothing.
        if (row.connection == CommandConnection::Window && row.slot)
            connect(action, SIGNAL(triggered()), this, QByteArray("1").append(row.slot).constData(),
                    Qt::QueuedConnection);
        else if (row.connection == CommandConnection::Host)
            connect(
                action, &QAction::triggered, this,
                [this] {
                    // The host is asked for when the command is triggered, not when it is
                    // connected. With a host the whole program is asked to quit; without one
                    // closing this window has to do. Being queued, it runs after the menu or
                    // button that triggered it has returned.
                    if (MainWindowHost* host = mainWindowHost())
                        host->quit();
                    else
                        close();
                },
                Qt::QueuedConnection);
        if (name == QLatin1String("file_openReferenceAScan")) {
            // The entries are created once, hidden and without text. Later updates fill and show
            // as many as the stored list needs, so the menu itself is never rebuilt.
            m_ptrRecentFilesMenu = new QMenu(this);
            for (int i = 0; i < recentEntryCount; ++i) {
                auto* entry = new QAction(this);
                m_recentFileActions << entry;
                entry->setVisible(false);
                connect(entry, &QAction::triggered, this, &VorlanMainWindow::slotOpenRecentFile);
            }
        } else if (name == QLatin1String("file_clearfilehistory")) {
            m_ptrRecentFilesMenu->addActions(m_recentFileActions);
            m_ptrRecentFilesMenu->addSeparator();
            m_ptrRecentFilesMenu->addAction(action);
            m_actionRegistry.action(QStringLiteral("file_openRecentFile"))->setMenu(m_ptrRecentFilesMenu);
            // The session entries are made in this branch, although their menu is put together in
            // the one for file_openRecentSession, which therefore has to run later.
            for (int i = 0; i < recentEntryCount; ++i) {
                auto* entry = new QAction(this);
                m_recentSessionActions << entry;
                entry->setVisible(false);
                connect(entry, &QAction::triggered, this, &VorlanMainWindow::slotOpenRecentSession);
            }
        } else if (name == QLatin1String("file_openRecentSession")) {
            auto* sessions = new QMenu(this);
            sessions->addActions(m_recentSessionActions);
            sessions->addSeparator();
            sessions->addAction(m_actionRegistry.action(QStringLiteral("file_clearsessionhistory")));
            action->setMenu(sessions);
        } else if (name == QLatin1String("cursorprop_triggeredby")) {
            action->setEnabled(false);
        }
    }
    // Runs after the whole table is registered, so a popup may list commands from any row,
    // whatever their order.
    for (const CommandPopup& popup : commandPopups()) {
        auto* menu = new QMenu(this);
        for (const char* entry : popup.entries)
            menu->addAction(m_actionRegistry.action(QLatin1String(entry)));
        m_actionRegistry.action(QLatin1String(popup.command))->setMenu(menu);
    }
    // An action group is exclusive by default: checking one cursor command unchecks the one that
    // was checked before.
    auto* cursorGroup = new QActionGroup(this);
    for (const char* name : cursorGroupCommands())
        cursorGroup->addAction(m_actionRegistry.action(QLatin1String(name)));
    // No file is open yet, so the commands that need one start disabled, whatever state their rows
    // gave. showInstrumentToolbar switches the file group on again once a file has loaded, and
    // closeFile returns to this state.
    m_actionRegistry.setEnabledByFlags(FileGroup, false);
    m_actionRegistry.setEnabledByFlags(ViewGroup, false);
    m_actionRegistry.setEnabledByFlags(CursorGroup, false);
}

// Turns a table entry into an action by its prefix. A dock or toolbar entry carries an object name
// after the prefix and gives the show/hide action of that widget; a popup entry gives the command
// behind the prefix; anything else is a command name. Null comes back when no such dock or toolbar
// exists at that moment, and the callers then leave the entry out, so widgets must be created
// before the bars that list them.
QAction* VorlanMainWindow::barEntry(const char* entry) const
{
    const QString text = QLatin1String(entry);
    if (text.startsWith(QLatin1String(entry::dock))) {
        auto* dock = findChild<QDockWidget*>(text.mid(int(qstrlen(entry::dock))));
        return dock ? dock->toggleViewAction() : nullptr;
    }
    if (text.startsWith(QLatin1String(entry::toolbar))) {
        auto* bar = findChild<QToolBar*>(text.mid(int(qstrlen(entry::toolbar))));
        return bar ? bar->toggleViewAction() : nullptr;
    }
    if (text.startsWith(QLatin1String(entry::popup)))
        return m_actionRegistry.action(text.mid(int(qstrlen(entry::popup))));
    return m_actionRegistry.action(text);
}

void VorlanMainWindow::addActionWithPopup(QToolBar* toolBar, QAction* action)
{
    toolBar->addAction(action);
    // The button exists only once the action is on the toolbar, hence the order. InstantPopup
    // makes a click anywhere on the button open the menu instead of triggering the action.
    if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action)))
        button->setPopupMode(QToolButton::InstantPopup);
}

void VorlanMainWindow::createToolBars()
{
    for (const BarLayout& layout : toolBarLayout()) {
        QToolBar* bar = addToolBar(windowText(layout.title));
        // The object name is what saveState and restoreState know the toolbar by, and what
        // barEntry searches for. Changing it loses the saved position and any menu entry that
        // names the toolbar.
        bar->setObjectName(QLatin1String(layout.objectName));
        if (qstrcmp(layout.objectName, "m_ptrFileToolBar") == 0)
            m_ptrFileToolBar = bar;
        else
            m_ptrDisplayToolBar = bar;
        for (const char* entry : layout.entries) {
            // Separators are caught before barEntry, which would take them for a command name.
            // Popup entries need a special button; the remaining ones go in as plain actions.
            if (qstrcmp(entry, entry::separator) == 0)
                bar->addSeparator();
            else if (QAction* action = barEntry(entry); action && QLatin1String(entry).startsWith(QLatin1String(entry::popup)))
                addActionWithPopup(bar, action);
            else if (action)
                bar->addAction(action);
        }
    }
}

void VorlanMainWindow::createStatusBar()
{
    statusBar()->showMessage(tr("Ready"));
    statusBar()->setObjectName(QStringLiteral("status_bar"));
    // The queued connection makes showMessage run in the status bar's own thread, as Qt demands of
    // widgets, even if a message comes from another thread.
    ParamSys::connectQueued(statusBar(), SLOT(showMessage(const QString&, int)));
}

void VorlanMainWindow::createMenus()
{
    // The members are filled by position, so the first six titles of menuBarLayout have to keep
    // this order. A seventh menu would still be shown, but no member would point to it.
    QMenu** menus[] = {&m_ptrFileMenu, &m_ptrEditMenu, &m_ptrLayoutMenu, &m_ptrViewMenu, &m_ptrReportMenu, &m_ptrHelpMenu};
    int index = 0;
    for (const BarLayout& layout : menuBarLayout()) {
        QMenu* menu = menuBar()->addMenu(windowText(layout.title));
        if (index < int(std::size(menus)))
            *menus[index++] = menu;
        // Entries go to target, which is the top menu until a submenu marker moves it and the end
        // marker moves it back. Submenus are always added to the top menu, so they go one level
        // deep: a second marker before an end marker starts a sibling, not a nested menu. The
        // title is the text after the marker's prefix.
        QMenu* target = menu;
        for (const char* entry : layout.entries) {
            const QString text = QLatin1String(entry);
            if (text == QLatin1String(entry::separator))
                target->addSeparator();
            else if (text.startsWith(QLatin1String(entry::submenu)))
                target = menu->addMenu(windowText(entry + qstrlen(entry::submenu)));
            else if (text == QLatin1String(entry::submenuEnd))
                target = menu;
            else if (QAction* action = barEntry(entry))
                target->addAction(action);
        }
    }
}

// --- title, settings, docks ---------------------------------------------------------------

void VorlanMainWindow::slotRefreshWindowTitle()
{
    const QString base = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
    QString title = base;
    if (!m_currentFileId.isEmpty()) {
        ParamSysLocker locker;
        if (FileNode* file = openFileOf(m_currentFileId)) {
            QString name = file->value().fileName();
            if (name.isEmpty())
                name = tr("New File");
            // Qt replaces "[*]" with an asterisk while the window is marked modified and hides it
            // otherwise. A file a.vlcfg in program App 1.0 gives "a.vlcfg[*] - App 1.0"; without a
            // file only "App 1.0" remains. The base is appended after arg(), so a percent sign in
            // it is not read as a placeholder.
            title = QStringLiteral("%1[*] - ").arg(name) + base;
        }
    }
    setWindowTitle(title);
}

// Arrives through a queued connection, so m_currentViewId changes slightly later than the view in
// the tab widget.
void VorlanMainWindow::slotViewChanged(const QString& /*fileId*/, const QString& viewId)
{
    m_currentViewId = viewId;
}

void VorlanMainWindow::readSettings()
{
    hmi::ui::VlSettings settings;
    // The 0 is the layout version and has to equal the one in saveSettings; restoreState ignores a
    // state saved under another number. Raise both together when old layouts no longer fit.
    restoreState(settings.value(QLatin1String(hmi::ui::settingskeys::state)).toByteArray(), 0);
    const QByteArray geometry = settings.value(QLatin1String(hmi::ui::settingskeys::geometry)).toByteArray();
    // Without saved geometry, as on a first start, the window opens maximized. The size and
    // position set before that are what it returns to when the user un-maximizes it.
    if (geometry.isEmpty()) {
        resize(1024, 768);
        move(0, 0);
        showMaximized();
    } else {
        restoreGeometry(geometry);
    }
    updateRecentFileActions();
    updateRecentSessionActions();
}

void VorlanMainWindow::saveSettings()
{
    hmi::ui::VlSettings settings;
    settings.setValue(QLatin1String(hmi::ui::settingskeys::geometry), saveGeometry());
    settings.setValue(QLatin1String(hmi::ui::settingskeys::state), saveState(0));
}

// Called by loadFile only after the configuration checks have let the file through, so a file that
// is turned away does not enter the list.
void VorlanMainWindow::addRecentFile(const QString& path)
{
    pushRecentPath(hmi::ui::settingskeys::recentFileList, path, recentEntryCount);
    updateRecentFileActions();
}

void VorlanMainWindow::updateRecentFileActions()
{
    const int shown = fillRecentEntries(hmi::ui::settingskeys::recentFileList, m_recentFileActions, true);
    m_ptrRecentFilesMenu->setEnabled(shown > 0);
}

void VorlanMainWindow::showFileDocks(const QString& fileId)
{
    showInstrumentToolbar(fileId);
    createDefectZoneDock(fileId);
}

// Runs once per loaded file, from loadFile by way of showFileDocks. It makes a new toolbar bound
// to that file id, which closeFile deletes again, and enables the commands that need a file.
void VorlanMainWindow::showInstrumentToolbar(const QString& fileId)
{
    auto* dock = new HInstrumentToolbar(fileId, this, QStringLiteral("HInstrumentToolbar"));
    m_ptrInstrumentToolbar = dock;
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    connect(dock, &HInstrumentToolbar::signalHelpWanted, m_ptrHelpDock, &HelpDisplayDock::setHtml, Qt::QueuedConnection);
    // With the next line this closes a circle: a change made in the toolbar goes out as the
    // window's signal and comes back to refresh the toolbar's own list, along with any other
    // listener.
    connect(dock, &HInstrumentToolbar::layoutFilesChanged, this, &VorlanMainWindow::refreshAllLayoutLists);
    connect(this, &VorlanMainWindow::refreshAllLayoutLists, dock, &HInstrumentToolbar::refreshLayoutList);
    dock->show();
    dock->raise();
    dock->setFocus(Qt::OtherFocusReason);
    m_actionRegistry.setEnabledByFlags(FileGroup, true);
    {
        ParamSysLocker locker;
        // Binds the title to the file's changes, so a new file name shows up without further
        // calls. The node is looked up by id under the lock, and nothing is connected when it has
        // gone meanwhile.
        if (FileNode* file = openFileOf(fileId))
            file->connectChanged(this, SLOT(slotRefreshWindowTitle()));
    }
    slotRefreshWindowTitle();
}

// Made hidden for each file, next to the instrument toolbar, and deleted with it in closeFile. The
// dialog inside is bound to the file id, so the dock cannot be carried over to another file.
void VorlanMainWindow::createDefectZoneDock(const QString& fileId)
{
    m_ptrDefectZoneDock = new QDockWidget(this);
    m_ptrDefectZoneDock->setObjectName(QStringLiteral("DefectZoneDock"));
    m_ptrDefectZoneDock->setWindowTitle(QStringLiteral("Defect zone"));
    m_ptrDefectZoneDock->setWidget(new AnnotationPropertyDialog(this, fileId));
    addDockWidget(Qt::BottomDockWidgetArea, m_ptrDefectZoneDock);
    m_ptrDefectZoneDock->hide();
}

// --- opening files ----------------------------------------------------------------------

void VorlanMainWindow::showError(const QString& title, const QString& text, const QString& details)
{
    // Queued: a box shown here would run its own event loop in the middle of the caller's
    // work, where a hand-over, a signal or a queued command could close this window under
    // it. The box comes once the operation has finished and left the window consistent.
    // The tree's texts name nodes by path; the user knows them by their titles.
    const QString shownTitle = title.isEmpty() ? QCoreApplication::translate("hmi::MessageBox", "Error") : title;
    showMessageBox(MessageCritical, hmi::ui::userErrorText(text), shownTitle, details);
}

// Compares resolved paths, not the text of the names, so a relative path or a symbolic link to an
// open file counts as that file. Two files of the same name in different folders do not match.
bool VorlanMainWindow::isFileOpen(const QString& path)
{
    const QString wanted = identityPath(QFileInfo(path));
    ParamSysLocker locker;
    FilesSection* files = FilesSection::instance();
    const QList<hmi::param::Param*> open = files ? files->children() : QList<hmi::param::Param*>();
    for (hmi::param::Param* element : open) {
        auto* file = dynamic_cast<FileNode*>(element);
        if (file && identityPath(file->value()) == wanted)
            return true;
    }
    return false;
}

// Decides where a file goes. A missing file or one that is open already is reported and turned
// away; an empty window loads it itself; an occupied one has the host make another window and
// loads it there. The result says whether the file was loaded, in whichever window.
bool VorlanMainWindow::openFile(const QString& path)
{
    const VorlanMainWindowBusyScope busy(m_busyDepth);
    if (!QFileInfo(path).exists()) {
        showError(QString(), tr("File %1 not found.").arg(path));
        updateRecentFileActions();
        return false;
    }
    if (isFileOpen(path)) {
        showError(QString(), tr("File %1 or a file with the same name is already opened.").arg(path));
        return false;
    }
    if (m_currentFileId.isEmpty())
        return loadFile(path);
    MainWindowHost* host = mainWindowHost();
    VorlanMainWindow* window = host ? host->createMainWindow(QString()) : nullptr;
    if (!window) {
        showError(tr("Error loading file"), tr("Error loading file: %1").arg(tr("no further window can be opened")));
        return false;
    }
    const bool loaded = window->loadFile(path);
    // The new window was made for this file alone, so it is closed again when the load fails;
    // otherwise an empty window would stay behind.
    if (!loaded)
        host->closeMainWindow(window, true);
    return loaded;
}

// Appends a file node, loads the path into it and returns its id. With discard set it is a trial:
// the load runs in full, its changes are dropped before the lock goes, and the id is empty.
// Failures come out as exceptions with the pending changes already dropped, so a half-loaded node
// is never committed.
QString VorlanMainWindow::loadIntoFiles(const QString& path, bool discard)
{
    const VorlanMainWindowRefusalWatch refusal;
    QString fileId;
    {
        ParamSysLocker locker(false);
        try {
            FilesSection* files = FilesSection::instance();
            if (!files)
                throw Exception(tr("No files can be opened before the model has started"), InternalError);
            auto* file = dynamic_cast<FileNode*>(files->appendElement(QString()));
            if (!file)
                throw Exception(tr("The files section made no file node"), InternalError);
            file->load(path, false);
            fileId = file->objectName();
            // Has to happen while the lock is still held, because releasing the lock commits
            // whatever is pending. The same goes for the handlers below.
            if (discard)
                ParamSys::discardPending();
        } catch (const VersionException&) {
            // Rethrown as it is, ahead of the general handler: that one builds a plain Exception,
            // and loadFile would lose the type and the file version it needs for its question.
            ParamSys::discardPending();
            throw;
        } catch (const Exception& e) {
            // The titles of the nodes the text names are read before the nodes go.
            const QString text = hmi::ui::userErrorText(e.message());
            ParamSys::discardPending();
            throw Exception(text, e.code());
        } catch (...) {
            ParamSys::discardPending();
            throw;
        }
    }
    if (discard)
        return QString();
    // Letting the lock go commits the load, unless the tree refuses it: then the file is
    // not there, and the caller must not take another file for it.
    ParamSysLocker locker;
    if (!openFileOf(fileId))
        throw Exception(tr("%1 was not opened: %2").arg(QFileInfo(path).fileName(), refusal.reason()), ValueError);
    return fileId;
}

// Loads a file into this window in stages: load with a version check, apply the stored layout,
// check the configuration, then build the docks and start the worker. False means the file was not
// accepted and the user was told or cancelled; errors thrown on the way, also from the version
// handler, end in the message at the bottom.
bool VorlanMainWindow::loadFile(const QString& path)
{
    const VorlanMainWindowBusyScope busy(m_busyDepth);
    QString reason = QStringLiteral("");
    try {
        QString fileId;
        try {
            // Unwinding ends this scope before the handler below runs, so the further loads there
            // are made outside it. Otherwise they would meet the same version check again.
            VersionCheckScope scope(true);
            fileId = loadIntoFiles(path, false);
        } catch (const VersionException& e) {
            const QString versionLine =
                e.fileVersion().isEmpty() ? QString() : tr("File Version: %1").arg(e.fileVersion());
            // The exception's code sorts the cases: 4 and above stops with the message about a
            // future version, while 3 and below goes on to the question about an earlier one.
            if (e.code() > 3) {
                showError(tr("Error loading file"),
                          tr("Cannot load %1 because it was made by a future version of the software").arg(path) +
                              QStringLiteral("\n\n") + versionLine,
                          e.message());
                return false;
            }
            // A trial load before the question: a file that cannot be read at all fails here, and
            // the user is not asked to accept something that would not open anyway. The real load
            // follows only after OK.
            loadIntoFiles(path, true);
            const QString question = QStringLiteral("%1\n%2").arg(
                tr("This file was created using an earlier version of the software."),
                tr("If you proceed, review your parameters carefully."));
            if (askQuestionFull(question, QString(), MessageOk | MessageCancel, MessageOk, versionLine, this) != MessageOk)
                return false;
            fileId = loadIntoFiles(path, false);
        }
        QByteArray layout;
        {
            ParamSysLocker locker;
            // The lock was free since loadIntoFiles returned, so the file may have been removed in
            // between and has to be looked up again.
            FileNode* file = openFileOf(fileId);
            if (!file)
                throw Exception(tr("%1 was closed while it was opened").arg(QFileInfo(path).fileName()), ValueError);
            // From here on the window counts as occupied, and openFile sends a further file to
            // another window. The layout is copied out so that it can be applied without holding
            // the lock.
            m_currentFileId = fileId;
            layout = file->store()->value(QLatin1String(FileNode::Names::secondBlock)).toByteArray();
        }
        applySessionLayout(layout);

        bool hasData = false;
        bool checksPassed = false;
        {
            ParamSysLocker locker(false);
            ConfigNode* config = openFileOf(m_currentFileId)->config();
            hasData = config->hasData()->value();
            if (hasData) {
                // Only a file with acquisition data is checked. Without data it opens with no
                // check; with data and a passing check the validation mode is set to 1; with data
                // and a failing check it still opens, and the reason is shown further down.
                checksPassed = config->checkConfiguration(reason) != 0;
                if (checksPassed)
                    config->validationMode()->setValue(hmi::param::ConfigStateEnum(1));
            }
            config->validationMode()->setProtectionMode(hmi::param::Param::Protected);
        }
        // The scope above has ended and its change was committed, so reading the mode again shows
        // whether the tree kept it. Any value other than 1 means it did not: the check is repeated
        // for a current reason, the file is removed again and the window counts as empty.
        if (checksPassed) {
            ParamSysLocker locker(false);
            FileNode* file = openFileOf(m_currentFileId);
            if (int(file->config()->validationMode()->value()) != 1) {
                QString freshReason = QStringLiteral("");
                file->config()->checkConfiguration(freshReason);
                FilesSection::instance()->removeElement(file);
                m_currentFileId.clear();
                showError(tr("Error loading file"),
                          tr("Error loading file, the configuration is invalid or corrupt.\nReason: %1").arg(freshReason));
                return false;
            }
        }
        addRecentFile(path);
        showFileDocks(m_currentFileId);
        if (hasData && !checksPassed)
            showError(tr("Error loading file"),
                      tr("This file contains acquisition data, but its configuration is invalid. Data analysis "
                         "features will not be available. \n\nReason: %1")
                          .arg(reason));
        // The worker binds its unit to the loaded configuration.
        {
            // The node is looked up under the lock, but the restart is made after releasing it, as
            // closeFile does when it restarts the worker of a file that stays open.
            FileNode* file = nullptr;
            {
                ParamSysLocker locker;
                file = openFileOf(m_currentFileId);
            }
            if (file && file->worker())
                file->worker()->restart(0);
        }
        return true;
    } catch (const Exception& e) {
        showError(tr("Error loading file"), tr("Error loading file: %1").arg(e.message()));
        return false;
    }
}

// A layout that cannot be parsed is reported and the tabs stay as they were; the caller goes on,
// so a damaged layout does not keep the file from opening. An error while applying it is passed on
// instead, once painting is on again.
void VorlanMainWindow::applySessionLayout(const QByteArray& xml)
{
    hmi::layout::HLayoutDoc doc;
    try {
        doc.loadXml(xml);
    } catch (const Exception& e) {
        showError(tr("Error loading session"), tr("Error loading session: %1").arg(e.message()));
        updateRecentSessionActions();
        return;
    }
    // Painting is off while the sheets are rebuilt, so half-made tabs are not drawn. It must come
    // back on along both ways out, or the window would stay frozen.
    setUpdatesEnabled(false);
    try {
        m_ptrTabWidget->applyLayoutDoc(doc);
    } catch (...) {
        setUpdatesEnabled(true);
        throw;
    }
    setUpdatesEnabled(true);
}

// Takes a path from the constructor or handed over later, and tells sessions from files by the
// suffix. A path that does not exist is skipped without a message, but the window is brought
// forward all the same.
void VorlanMainWindow::handleMessageReceived(const QString& path)
{
    const VorlanMainWindowBusyScope busy(m_busyDepth);
    try {
        if (QFileInfo(path).exists()) {
            if (path.endsWith(QLatin1String(".vlsession")))
                openSession(path);
            else
                openFile(path);
        }
    } catch (const Exception& e) {
        logError(QStringLiteral("Opening %1 failed: %2").arg(path, e.message()));
    }
    // Clears only the minimized flag and adds the active one, so a maximized or full-screen window
    // keeps its state.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
}

// Shared by the recent file entries: sender() tells which one was chosen, and its data holds the
// path. Called directly, with no sending action, it does nothing. Exceptions are stopped here
// because Qt does not support them passing through its event loop.
void VorlanMainWindow::slotOpenRecentFile()
{
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry)
        return;
    try {
        openFile(entry->data().toString());
    } catch (const Exception& e) {
        logError(QStringLiteral("Opening a recent file failed: %1").arg(e.message()));
    }
}

void VorlanMainWindow::slotOpenFile()
{
    try {
        // Starts in the folder used last, or in the user's files folder when none is stored. The
        // folder is remembered as soon as a choice is made, even if the opening then fails;
        // cancelling changes nothing.
        hmi::ui::VlSettings settings;
        const QString start = settings
                                  .value(QLatin1String(hmi::ui::settingskeys::lastDirectory),
                                         qApp->property(hmi::ui::myFilesPathProperty))
                                  .toString();
        const QString filter = tr("Corvane files (*.vlcfg *.vldata)") + QStringLiteral(";;") +
                               tr("Config files (*.vlcfg)") + QStringLiteral(";;") + tr("Data files (*.vldata)");
        const QString answer = hmi::ui::askOpenFileName(this, tr("Open File"), start, filter);
        if (answer.isEmpty())
            return;
        settings.setValue(QLatin1String(hmi::ui::settingskeys::lastDirectory), QFileInfo(answer).absolutePath());
        if (!QFileInfo::exists(answer))
            return;
        if (answer.endsWith(QLatin1String(".vlsession")))
            openSession(answer);
        else
            openFile(answer);
    } catch (const Exception& e) {
        logError(QStringLiteral("Opening a file failed: %1").arg(e.message()));
    }
}

// --- closing ----------------------------------------------------------------------------

bool VorlanMainWindow::closeFile()
{
    const VorlanMainWindowBusyScope busy(m_busyDepth);
    setUpdatesEnabled(false);
    // Done even without a file, so that a call on an empty window also leaves it in the cleared
    // state. With a file, the sheets let go of their views before the node they show is removed.
    m_ptrTabWidget->resetSheets();
    if (!m_currentFileId.isEmpty()) {
        const QString fileId = m_currentFileId;
        QString refusal;
        FileNode* file = nullptr;
        try {
            {
                ParamSysLocker locker(false);
                // The node is made writable and its pointer kept, so that the worker can be
                // reached after the lock has been released.
                file = dynamic_cast<FileNode*>(FilesSection::instance()->child(fileId));
                if (file)
                    file->setProtectionMode(hmi::param::Param::Writable);
            }
            // Stopping waits for the unit to go idle: never under the tree lock. Requests
            // that arrive after it are ignored while the file goes.
            if (file && file->worker()) {
                file->worker()->stop(true);
                file->worker()->closing(true);
            }
            // Sent while the node still exists, so listeners can let go of it by id before the
            // removal below.
            emit signalFileAboutToBeClosed(fileId);
            const VorlanMainWindowRefusalWatch watch;
            {
                ParamSysLocker locker(false);
                FilesSection* files = FilesSection::instance();
                files->removeElement(files->child(fileId));
            }
            // Letting the lock go commits the removal, unless the tree refuses it.
            ParamSysLocker locker;
            if (openFileOf(fileId))
                refusal = watch.reason();
        } catch (const Exception& e) {
            logError(QStringLiteral("exception while trying to closeFile %1 exception: %2").arg(fileId, e.message()));
        }
        if (!refusal.isEmpty()) {
            // The file is still open: the window keeps showing it, so that it can be saved
            // or closed again, instead of leaving it open with no window.
            logError(QStringLiteral("closing %1 was refused: %2").arg(fileId, refusal));
            // Takes back the two worker steps made before the removal: requests are accepted again
            // and the worker runs, since the file stays open.
            if (file && file->worker()) {
                file->worker()->closing(false);
                file->worker()->restart(0);
            }
            QString name;
            {
                ParamSysLocker locker;
                if (FileNode* open = openFileOf(fileId))
                    name = open->value().fileName();
            }
            setUpdatesEnabled(true);
            showError(tr("Error closing file"), tr("The file %1 could not be closed: %2").arg(name, refusal));
            return false;
        }
        // These two docks are bound to the closed file's id; showFileDocks makes new ones for the
        // next file.
        delete m_ptrInstrumentToolbar.data();
        delete m_ptrDefectZoneDock.data();
    }
    m_actionRegistry.setEnabledByFlags(FileGroup, false);
    m_actionRegistry.setEnabledByFlags(ViewGroup, false);
    m_actionRegistry.setEnabledByFlags(CursorGroup, false);
    m_currentFileId.clear();
    {
        // The session path belongs to the whole set of open files, so it is forgotten only when
        // the last one has gone, not while other windows still show theirs.
        ParamSysLocker locker;
        FilesSection* files = FilesSection::instance();
        if (!files || files->elementCount() == 0)
            m_sessionPath.clear();
    }
    slotRefreshWindowTitle();
    return true;
}

// Asks the user and then closes; true means that the window has no file any more. An empty window
// gives true at once, without a question.
bool VorlanMainWindow::maybeCloseCurrentFile()
{
    if (m_currentFileId.isEmpty())
        return true;
    const VorlanMainWindowBusyScope busy(m_busyDepth);
    setUpdatesEnabled(false);
    bool needsAttention = false;
    QString name;
    {
        ParamSysLocker locker;
        FileNode* file = openFileOf(m_currentFileId);
        if (!file) {
            setUpdatesEnabled(true);
            return false;
        }
        // A data file's sheets may have changed without marking it: always offer to save.
        needsAttention = file->unsavedSummaryLeaf()->value() ||
                         file->value().suffix().toLower() == QLatin1String(FileNode::dataSuffix);
        // Copied so that the lock can go before the question: the box waits for the user, and
        // other threads would be kept from the tree for as long.
        name = file->value().fileName();
    }
    const QString shown = name.isEmpty() ? tr("<New File>") : name;
    const int answer =
        needsAttention
            ? askQuestionFull(tr("You have unsaved changes in file \"%1\".").arg(shown), tr("Close File"),
                              QMessageBox::Save | QMessageBox::Discard | MessageCancel, MessageCancel, QString(), this)
            : askQuestionFull(tr("Are you sure you want to close file \"%1\"?").arg(shown), tr("Close File"),
                              QMessageBox::Close | MessageCancel, MessageCancel, QString(), this);
    // A save that failed or was cancelled keeps the file, as Cancel does: closing would
    // lose the changes the user asked to keep.
    if (answer == MessageCancel || (answer == QMessageBox::Save && !saveFile(m_currentFileId))) {
        setUpdatesEnabled(true);
        return false;
    }
    // closeFile leaves painting off when it succeeds, so it is switched on again here. A refusal
    // by the tree comes back as false and keeps the window open.
    const bool closed = closeFile();
    setUpdatesEnabled(true);
    return closed;
}

void VorlanMainWindow::closeEvent(QCloseEvent* event)
{
    // Starts as false, so an exception while closing the file keeps the window open rather than
    // dropping it with the file in an unknown state.
    bool mayClose = false;
    try {
        mayClose = maybeCloseCurrentFile();
    } catch (const Exception& e) {
        logError(QStringLiteral("Closing the window's file failed: %1").arg(e.message()));
    }
    if (!mayClose) {
        event->ignore();
        return;
    }
    // Reached only when the window really closes; a cancelled close leaves the stored geometry and
    // layout alone.
    saveSettings();
    event->accept();
    if (MainWindowHost* host = mainWindowHost())
        host->closeMainWindow(this, true);
}

void VorlanMainWindow::keyPressEvent(QKeyEvent* event)
{
    // With a host the key goes to its filter, which sees the events of its windows in one place;
    // without one the window handles the diagnostic keys itself.
    MainWindowHost* host = mainWindowHost();
    if (host)
        host->filterWindowEvent(this, event);
    else
        handleDiagnosticChord(event);
}

} // namespace hmi::app

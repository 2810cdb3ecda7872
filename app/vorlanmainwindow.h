#pragma once
// The top-level window of the program: the tab widget of sheets in the middle, the help,
// properties and annotation docks around it, per open file the configuration panel and
// the defect-zone dock, two toolbars, the menu bar and the status bar. A window shows at
// most one file; a further file opens in a new window made by the window host
// (mainwindowhost.h). Its commands are built from the rows of commandtable.h into its
// action registry, where the sheets and frames inside it find them by name.
//
//     auto* window = new VorlanMainWindow(nullptr, "MainWindow_0", path);
//     window->openFile(other);   // opens in a new window when this one shows a file
//
// GUI thread only. Slots that reach the model catch Exception and report it.

#include "ui/actionregistry.h"

#include <QDockWidget> // guarded per-file docks
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;
class QToolBar;

namespace hmi::app {

class AnnotationWidget;
class HelpDisplayDock;
class HInstrumentToolbar;
class MainTabWidget;
class PropertiesDock;

class VorlanMainWindow : public QMainWindow, public hmi::ui::ActionRegistryOwner
{
    Q_OBJECT
public:
    // Builds the window and opens filePath when it names a file.
    VorlanMainWindow(QWidget* parent, const QString& objectName, const QString& filePath);
    ~VorlanMainWindow() override;

    // The first main window among widget's ancestors (widget itself not included).
    static VorlanMainWindow* getMainWindow(QWidget* widget);

    MainTabWidget* tabWidget() const { return m_ptrTabWidget; }
    hmi::ui::ActionRegistry* actionRegistry() override { return &m_actionRegistry; }
    QString currentFileId() const { return m_currentFileId; }
    QString currentViewId() const { return m_currentViewId; }
    QString sessionPath() const { return m_sessionPath; }

    HelpDisplayDock* helpDock() const { return m_ptrHelpDock; }
    PropertiesDock* propertiesDock() const { return m_ptrPropertiesDock; }
    AnnotationWidget* annotationsDock() const { return m_ptrAnnotationsDock; }
    HInstrumentToolbar* instrumentToolbar() const;
    QDockWidget* defectZoneDock() const { return m_ptrDefectZoneDock; }
    QToolBar* fileToolBar() const { return m_ptrFileToolBar; }
    QToolBar* displayToolBar() const { return m_ptrDisplayToolBar; }
    QMenu* recentFilesMenu() const { return m_ptrRecentFilesMenu; }
    const QList<QAction*>& recentFileActions() const { return m_recentFileActions; }

    // Checks and opens a file, here or (when this window shows one) in a new window;
    // true when the file ended up loaded. Refuses a missing file and an open one.
    bool openFile(const QString& path);
    // True when any window shows the file that path names (symbolic links resolved).
    static bool isFileOpen(const QString& path);
    // Loads the file into this window; true on success, also for a data file that stays
    // open with an invalid configuration.
    bool loadFile(const QString& path);
    // One load transaction into the files section; discard rolls it back. Throws.
    void loadIntoFiles(const QString& path, bool discard);
    void applySessionLayout(const QByteArray& xml);
    void showFileDocks(const QString& fileId);
    void showInstrumentToolbar(const QString& fileId);
    void createDefectZoneDock(const QString& fileId);
    // Closes the current file without a question: the worker stops before the node goes.
    void closeFile();
    // Asks about the current file (save, discard or cancel) and closes it; true when the
    // window no longer shows a file.
    bool maybeCloseCurrentFile();

    void readSettings();
    void saveSettings();
    void addRecentFile(const QString& path);
    void updateRecentFileActions();

signals:
    void refreshAllLayoutLists();
    void signalFileAboutToBeClosed(const QString& fileId);

public slots:
    void slotOpenFile();
    void slotOpenRecentFile();
    void handleMessageReceived(const QString& path);
    void slotRefreshWindowTitle();
    void slotViewChanged(const QString& fileId, const QString& viewId);

    // Reference A-scans: the import command; the current file as the CSV files find it.
public:
    Q_PROPERTY(QString currentFileId READ currentFileId)
public slots:
    void slotOpenRefAScanFile();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createActions();
    void createToolBars();
    void createStatusBar();
    void createMenus();
    QAction* barEntry(const char* entry) const;
    void addActionWithPopup(QToolBar* toolBar, QAction* action);
    // Saves the current file in place; false when it failed (after a box).
    bool saveCurrentFile();
    void showError(const QString& title, const QString& text, const QString& details = QString());

    MainTabWidget* m_ptrTabWidget = nullptr;
    QMenu* m_ptrFileMenu = nullptr;
    QMenu* m_ptrEditMenu = nullptr;
    QMenu* m_ptrLayoutMenu = nullptr;
    QMenu* m_ptrViewMenu = nullptr;
    QMenu* m_ptrReportMenu = nullptr;
    QMenu* m_ptrHelpMenu = nullptr;
    QToolBar* m_ptrFileToolBar = nullptr;
    QToolBar* m_ptrDisplayToolBar = nullptr;
    QList<QAction*> m_recentFileActions;
    QMenu* m_ptrRecentFilesMenu = nullptr;
    QList<QAction*> m_recentSessionActions;
    QPointer<QDockWidget> m_ptrInstrumentToolbar;
    HelpDisplayDock* m_ptrHelpDock = nullptr;
    PropertiesDock* m_ptrPropertiesDock = nullptr;
    AnnotationWidget* m_ptrAnnotationsDock = nullptr;
    QPointer<QDockWidget> m_ptrDefectZoneDock;
    QString m_sessionPath;
    QString m_currentFileId;
    QString m_currentViewId;
    hmi::ui::ActionRegistry m_actionRegistry;
    QStringList m_temporaryImageFiles;
};

} // namespace hmi::app

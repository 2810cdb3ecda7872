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
#include <QFileInfo>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QAction;
class QMenu;
class QMimeData;
class QPixmap;
class QToolBar;

namespace hmi {
class ProductCatalogue;
}
namespace hmi::ui {
class BridgeParamAndAction;
}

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
    // One load transaction into the files section; discard rolls it back. Answers the new
    // file's id once its commit went through. Throws, also when the tree refused the commit.
    QString loadIntoFiles(const QString& path, bool discard);
    void applySessionLayout(const QByteArray& xml);
    void showFileDocks(const QString& fileId);
    void showInstrumentToolbar(const QString& fileId);
    void createDefectZoneDock(const QString& fileId);
    // Closes the current file without a question: the worker stops before the node goes.
    // False, after a box that says why, when the tree refused the removal: the window then
    // still shows the file.
    bool closeFile();
    // True while an operation that may wait for the user (a question, a dialog) runs.
    bool isBusy() const { return m_busyDepth > 0; }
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

    // Sessions: the open files and their sheets in one ".vlsession" file, the recent sessions.
public:
    // True when a session file was written.
    bool saveSessionAs();
    // Closes what is open (after asking) and opens the session's files and sheets; a data
    // file that moved can be searched for. Failures end in a box.
    void openSession(const QString& path);
    // Offers the files with unsaved changes for saving; false when the user cancelled or
    // a chosen file was not saved.
    bool saveModifiedFiles();
    // Asks whether to save the session; false when the user cancelled.
    bool maybeSaveSession();
    void addRecentSession(const QString& path);
    void updateRecentSessionActions();
    const QList<QAction*>& recentSessionActions() const { return m_recentSessionActions; }
public slots:
    void slotSaveSession();
    void slotLoadSession();
    void slotOpenRecentSession();
    void slotClearHistoryRecentSession();
private:
    QString sessionStartFolder() const;
    static void rememberSessionFolder(const QString& chosen);
    // Writes the window's session document to path; false after a box when that failed.
    bool writeSessionFile(const QString& path);
    // A list of recent paths under a settings key: the path goes first, once, and the
    // list keeps at most limit paths. The entries show the paths that still exist.
    static void pushRecentPath(const char* key, const QString& path, int limit);
    // Shows the stored paths that exist (and, with onPresentDrive, lie on a present drive) in
    // the entries; answers how many it shows.
    static int fillRecentEntries(const char* key, const QList<QAction*>& entries, bool onPresentDrive);

    // Reference A-scans: the import command; the current file as the CSV files find it.
public:
    Q_PROPERTY(QString currentFileId READ currentFileId)
public slots:
    void slotOpenRefAScanFile();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Saving and closing files and the recent-files list.
public:
    // Saves in place, or through the save-as dialog when the file was never named; true
    // when the file was written. Failures are shown and answer false.
    bool saveFile(const QString& fileId);
    // Asks for a target and saves there; false when cancelled or failed.
    bool saveFileAsDialog(const QString& fileId);
    // Writes the file to target. A target of the other type gets a copy, which opens in a
    // new window while this file stays as it was; true when written.
    bool saveFileTo(const QFileInfo& target, const QString& fileId);
public slots:
    void slotSaveCurrentFile();
    void slotSaveAsCurrentFile();
    // Closes the file after the question; a window other than the last one closes too.
    void slotCloseCurrentFile();
    void slotClearHistoryRecentFile();

private:
    void createActions();
    void createToolBars();
    void createStatusBar();
    void createMenus();
    QAction* barEntry(const char* entry) const;
    void addActionWithPopup(QToolBar* toolBar, QAction* action);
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
    int m_busyDepth = 0;

    // --- new file, target product, display toggles, dialogs and drag image ---------------
public:
    // The maker's products, preferred ones first: (display name, product id as text).
    QList<QPair<QString, QVariant>> targetProducts() const;
    // The product chosen in the product dialog (currentId preselected, else the last
    // choice); empty when cancelled or nothing was chosen.
    QString askTargetProduct(const QString& currentId);
    // A new, unnamed configuration file for that product, shown in this window. Throws.
    void createConfigFile(const QString& productId);
    // Drag data for a picture of a view: a temporary PNG that lives as long as the
    // window, as a file URL and an HTML image, and the current file id. The caller owns it.
    QMimeData* createDraggableImage(const QPixmap& picture);
    const QStringList& temporaryImageFiles() const { return m_temporaryImageFiles; }
    // Where the target products are read; null: the program's catalogue.
    static void setProductCatalogue(hmi::ProductCatalogue* catalogue);
    // The marker-file confirmation's text question, over the active window; a null text
    // when cancelled.
    static QString askMarkerText(const QString& title, const QString& label);
    const QList<hmi::ui::BridgeParamAndAction*>& cursorBridges() const { return m_cursorBridges; }

public slots:
    void slotNewFile();
    void slotSelectTargetProduct();
    void slotToggleUnits();
    void slotToggleBackground();
    void slotViewDisplayProperties();
    void slotCursorDisplayProperties();
    void slotShowAnnotationPropertieDialog();
    void slotShowPreferenceDialog();
    void slotShowAnnotationPreferenceDialog();
    void slotShowAboutDialog();
    void slotShowPalettesDialog();
    // The report options and logo of the window's file.
    void slotShowReportOptions();
    void slotPalettesChanged(const QString& paletteName);
    void slotCursorChanged(const QString& fileId, const QString& cursorId);

private:
    // Gives the view the palette chosen in the palette editor; nothing when it has gone.
    static void applyPaletteToView(const QString& fileId, const QString& viewId, const QString& paletteName);
    void clearCursorBridges();
    // Owned by the window (children of it) until the next cursor change.
    QList<hmi::ui::BridgeParamAndAction*> m_cursorBridges;
};

} // namespace hmi::app

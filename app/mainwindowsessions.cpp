// The main window's sessions: saving the open files and their sheets as one file,
// opening such a file again (with a search for data files that moved since), the recent
// sessions and the questions whether to save files and the session first.

#include "app/commandtable.h"
#include "app/maintabwidget.h"
#include "app/savefilesdialog.h"
#include "app/savesessiondialog.h"
#include "app/vorlanmainwindow.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "layout/hlayoutdoc.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"
#include "ui/branding.h"
#include "ui/filedialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

namespace hmi::app {

namespace {

// Holds the dot, so it can be appended to a name as it stands.
constexpr char sessionSuffix[] = ".vlsession";

// What the open files tell the session flows. Caller holds the tree lock.
struct OpenFilesState
{
    int count = 0;
    bool anyChanged = false; // modified, never stored or configuration changed
    bool anyUnnamed = false; // a new file that was never saved
};

OpenFilesState openFilesState()
{
    OpenFilesState state;
    // Without a files section the state stays at its defaults, which the callers treat like a
    // program with no open files.
    hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
    if (!files)
        return state;
    for (hmi::param::Param* child : files->children()) {
        // Children of another type are passed over and not counted.
        auto* file = dynamic_cast<hmi::model::FileNode*>(child);
        if (!file)
            continue;
        ++state.count;
        state.anyChanged = state.anyChanged || file->unsavedSummaryLeaf()->value();
        state.anyUnnamed = state.anyUnnamed || file->value().fileName().isEmpty();
    }
    return state;
}

void showSessionError(const QString& title, const QString& text, QWidget* parent)
{
    showMessageBox(MessageCritical, text, title, QString(), parent);
}

// A recent entry's text: its number from 1 with the mnemonic on the number's last digit,
// so that the tenth ("1&0") does not take the first entry's 1; an "&" in the file's name
// is shown, not taken as a mnemonic.
QString sessionsRecentEntryText(int number, const QString& fileName)
{
    QString digits = QString::number(number);
    // Inserting before the last character gives "&3" for 3 and "1&2" for 12.
    digits.insert(digits.size() - 1, QLatin1Char('&'));
    QString name = fileName;
    name.replace(QLatin1Char('&'), QLatin1String("&&"));
    return digits + QLatin1Char(' ') + name;
}

} // namespace

// The folder is kept under the same settings key that Save As uses for files, so both dialogs
// start where the other left off. Before the first use it falls back to the application's files
// path.
QString VorlanMainWindow::sessionStartFolder() const
{
    hmi::ui::VlSettings settings;
    return settings
        .value(QLatin1String(hmi::ui::settingskeys::lastDirectory), qApp->property(hmi::ui::myFilesPathProperty))
        .toString();
}

void VorlanMainWindow::rememberSessionFolder(const QString& chosen)
{
    hmi::ui::VlSettings settings;
    // Only the folder of the chosen file is stored, not the file itself.
    settings.setValue(QLatin1String(hmi::ui::settingskeys::lastDirectory), QFileInfo(chosen).absolutePath());
}

// --- commands ---------------------------------------------------------------------------

void VorlanMainWindow::slotSaveSession()
{
    saveSessionAs();
}

void VorlanMainWindow::slotLoadSession()
{
    const QString answer =
        hmi::ui::askOpenFileName(this, tr("Load session..."), sessionStartFolder(), tr("Session files (*.vlsession)"));
    if (answer.isEmpty())
        return;
    rememberSessionFolder(answer);
    openSession(answer);
}

void VorlanMainWindow::slotOpenRecentSession()
{
    // The path travels in the action's data, put there by fillRecentEntries(); a call that does
    // not come from an action does nothing.
    if (auto* entry = qobject_cast<QAction*>(sender()))
        openSession(entry->data().toString());
}

void VorlanMainWindow::slotClearHistoryRecentSession()
{
    hmi::ui::VlSettings settings;
    settings.setValue(QLatin1String(hmi::ui::settingskeys::recentSessionList), QStringList());
    updateRecentSessionActions();
}

// --- saving -----------------------------------------------------------------------------

bool VorlanMainWindow::saveModifiedFiles()
{
    {
        // The lock is held only for this test. The dialog below waits for the user, and saveFile()
        // takes the lock itself.
        hmi::param::ParamSysLocker locker;
        if (!openFilesState().anyChanged)
            return true;
    }
    SaveFilesDialog dialog(this);
    dialog.exec();
    switch (dialog.result()) {
    case QDialogButtonBox::Save: {
        // A file that was not saved (a failed write, a cancelled name question) stops the
        // caller as Cancel would: it is about to close the files.
        bool allSaved = true;
        // saveFile() stands left of the && so that it runs for each file even after a failure: if
        // the first of two files fails, the second is still saved, and the result is false.
        for (const QString& fileId : dialog.filesToSave())
            allSaved = saveFile(fileId) && allSaved;
        return allSaved;
    }
    // Ignore lets the caller go on with the changes unsaved, so true does not mean that everything
    // is on disk.
    case QDialogButtonBox::Ignore:
        return true;
    default:
        return false;
    }
}

bool VorlanMainWindow::saveSessionAs()
{
    // Files come before the session, because saving may give a new file its name. The state is
    // therefore read only afterwards; a file that is still unnamed, for instance after Ignore, has
    // no path the session could refer to and is refused below.
    if (!saveModifiedFiles())
        return false;
    OpenFilesState state;
    {
        hmi::param::ParamSysLocker locker;
        state = openFilesState();
    }
    if (state.count == 0 || state.anyUnnamed) {
        showSessionError(tr("Error saving session"),
                         state.count == 0 ? tr("Cannot save empty session.")
                                          : tr("Cannot save session containing unsaved new files."),
                         this);
        return false;
    }
    // An earlier session file that still exists is offered again; otherwise the dialog starts in
    // the last folder.
    const QString start = !m_sessionPath.isEmpty() && QFileInfo::exists(m_sessionPath) ? m_sessionPath
                                                                                        : sessionStartFolder();
    QString name =
        hmi::ui::askSaveFileName(this, tr("Save session as..."), start, tr("Session files (*.vlsession)"));
    if (name.isEmpty())
        return false;
    rememberSessionFolder(name);
    // "line1" becomes "line1.vlsession", while "line1.VLSESSION" is left alone.
    if (!name.endsWith(QLatin1String(sessionSuffix), Qt::CaseInsensitive))
        name += QLatin1String(sessionSuffix);
    if (!writeSessionFile(name))
        return false;
    // Path and recent entry change only after a successful write, so a failure leaves the window
    // with its former session.
    addRecentSession(name);
    m_sessionPath = name;
    return true;
}

// Reports its own errors and returns false. It leaves the session path and the recent list alone;
// those are up to the caller.
bool VorlanMainWindow::writeSessionFile(const QString& path)
{
    try {
        hmi::layout::HLayoutDoc doc = m_ptrTabWidget->sessionDoc();
        // A session that could not be opened again is not written: the file stays as it was.
        doc.checkReadsBack();
        doc.saveFile(path);
    } catch (const Exception& e) {
        showSessionError(tr("Error saving session"), tr("Error saving session: %1").arg(e.message()), this);
        return false;
    }
    return true;
}

// True means that the caller may go on, either because nothing had to be asked or because the user
// chose to save or to ignore; false stops it.
bool VorlanMainWindow::maybeSaveSession()
{
    const bool isNew = m_sessionPath.isEmpty();
    bool ask = false;
    {
        hmi::param::ParamSysLocker locker;
        const OpenFilesState state = openFilesState();
        // A new session is worth a question as soon as one file is open, even an unmodified one,
        // since the arrangement itself was never stored.
        ask = state.anyChanged || (isNew && state.count > 0);
    }
    // A session that has a path is always asked about.
    if (isNew && !ask)
        return true;
    SaveSessionDialog dialog(this);
    dialog.setMessage(tr("File \"%1\" has unsaved changes.").arg(isNew ? tr("<New Session>") : m_sessionPath));
    dialog.exec();
    switch (dialog.result()) {
    case QDialogButtonBox::Ignore:
        return true;
    case QDialogButtonBox::Save:
        // This also runs the question about modified files, so it is not asked separately here.
        if (isNew)
            return saveSessionAs();
        saveModifiedFiles();
        // Not written: the caller must not go on as if it were.
        return writeSessionFile(m_sessionPath);
    default:
        return false;
    }
}

// --- opening ----------------------------------------------------------------------------

void VorlanMainWindow::openSession(const QString& path)
{
    // Tells the catch block whether painting was already off when the exception came.
    bool updatesSwitchedOff = false;
    try {
        hmi::layout::HLayoutDoc doc;
        // Read before anything is closed: a session file that cannot be loaded throws here and
        // leaves the open files and sheets untouched.
        doc.loadFile(path);
        int openCount = 0;
        {
            hmi::param::ParamSysLocker locker;
            openCount = openFilesState().count;
        }
        // With no open files the question is skipped, as nothing would be lost.
        if (openCount > 0 &&
            askQuestionFull(tr("This operation will close all existing files and sheets.  Do you want to continue?"),
                            tr("Close Files?"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QString(),
                            this) == QMessageBox::No)
            return;
        if (!saveModifiedFiles())
            return;

        // Painting stays off while files close and open. Each way out from here on, the exception
        // handler included, has to switch it on again or the window stays frozen.
        setUpdatesEnabled(false);
        updatesSwitchedOff = true;
        if (!closeFile()) {
            setUpdatesEnabled(true);
            return;
        }

        // The entries are taken by reference because a newly found location is written back into
        // the document, where the opening loop below reads it. All missing files are settled
        // before the first one is opened.
        for (hmi::layout::LayoutEntry& entry : doc.files) {
            if (QFileInfo::exists(entry.filePath))
                continue;
            const int answer = askQuestionFull(
                tr("The following file could not be found, would you like to search at another location?\n\n%1")
                    .arg(entry.filePath),
                tr("File not found"), QMessageBox::Yes | QMessageBox::Abort, QMessageBox::Yes, QString(), this);
            if (answer == QMessageBox::Abort) {
                setUpdatesEnabled(true);
                return;
            }
            const QFileInfo missing(entry.filePath);
            // The search starts in the folder the file was in, if that still exists, and otherwise
            // in the last used one.
            const QString folder = QDir(missing.absolutePath()).exists() ? missing.absolutePath() : sessionStartFolder();
            // For a missing "weld.vldata" the filter reads "weld.vldata (*.vldata)": the label
            // names the file sought, but other files with that suffix can be picked as well.
            const QString filter = missing.fileName() + QStringLiteral(" (*.") + missing.suffix() + QLatin1Char(')');
            const QString chosen = hmi::ui::askOpenFileName(this, tr("Open File"), folder, filter);
            if (chosen.isEmpty()) {
                setUpdatesEnabled(true);
                return;
            }
            rememberSessionFolder(chosen);
            entry.filePath = chosen;
        }

        for (const hmi::layout::LayoutEntry& entry : doc.files) {
            if (!openFile(entry.filePath)) {
                // One file that fails to open ends the whole load, and closeFile() is called so
                // that no partly opened session remains.
                closeFile();
                setUpdatesEnabled(true);
                return;
            }
        }
        // Done only after the loop, when the files named in the document are open, and before the
        // tab widget builds its sheets from the document.
        doc.bindOpenFiles();
        m_ptrTabWidget->applyLayoutDoc(doc);
        setUpdatesEnabled(true);
        // Recorded only once the layout has been applied, so a failed load does not become the
        // current session.
        addRecentSession(path);
        m_sessionPath = path;
    } catch (const Exception& e) {
        if (updatesSwitchedOff)
            setUpdatesEnabled(true);
        showSessionError(tr("Error loading session"), tr("Error loading session: %1").arg(e.message()), this);
        // The session file may have vanished, which is one reason for a failure; rebuilding the
        // menu hides entries whose file no longer exists.
        updateRecentSessionActions();
    }
}

// --- recent sessions --------------------------------------------------------------------

void VorlanMainWindow::pushRecentPath(const char* key, const QString& path, int limit)
{
    hmi::ui::VlSettings settings;
    QStringList paths = settings.value(QLatin1String(key)).toStringList();
    // Removing the path first moves a known one to the front instead of listing it twice. With a
    // limit of 3, adding b to a, b, c gives b, a, c, and adding d to a, b, c gives d, a, b.
    paths.removeAll(path);
    paths.prepend(path);
    while (paths.size() > limit)
        paths.removeLast();
    settings.setValue(QLatin1String(key), paths);
}

// Shows the stored paths that still exist, in stored order, in the given actions and returns how
// many are visible. With onPresentDrive a path must also lie on a drive that is there now.
int VorlanMainWindow::fillRecentEntries(const char* key, const QList<QAction*>& entries, bool onPresentDrive)
{
    hmi::ui::VlSettings settings;
    QStringList paths = settings.value(QLatin1String(key)).toStringList();
    const QFileInfoList drives = onPresentDrive ? QDir::drives() : QFileInfoList();
    // Only what is shown is filtered: a file deleted since, or on a drive that comes back,
    // stays in the stored list until it is next written.
    for (int i = paths.size() - 1; i >= 0; --i) {
        // Drive paths come with forward slashes, so the stored path is converted before the prefix
        // test.
        const QString path = QDir::fromNativeSeparators(paths.at(i));
        const bool onDrive = !onPresentDrive
            || std::any_of(drives.cbegin(), drives.cend(),
                           [&path](const QFileInfo& drive) { return path.startsWith(drive.absolutePath()); });
        // The loop runs from the end, so removing an entry does not shift those still to be
        // checked.
        if (!onDrive || !QFileInfo::exists(paths.at(i)))
            paths.removeAt(i);
    }
    // Five remaining paths and four actions show four; two paths and four actions show two and
    // hide the rest.
    const int shown = int(std::min(paths.size(), entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        QAction* entry = entries.at(i);
        if (i < shown) {
            entry->setText(sessionsRecentEntryText(i + 1, QFileInfo(paths.at(i)).fileName()));
            entry->setData(paths.at(i));
            entry->setVisible(true);
        } else {
            // Text and data of a hidden action are left over from earlier, which does no harm
            // while it cannot be picked.
            entry->setVisible(false);
        }
    }
    return shown;
}

void VorlanMainWindow::addRecentSession(const QString& path)
{
    // The number of menu actions is also the limit of the stored list, so no more sessions are
    // kept than can be shown.
    pushRecentPath(hmi::ui::settingskeys::recentSessionList, path, m_recentSessionActions.size());
    updateRecentSessionActions();
}

void VorlanMainWindow::updateRecentSessionActions()
{
    const int shown = fillRecentEntries(hmi::ui::settingskeys::recentSessionList, m_recentSessionActions, false);
    // With no session to show, the parent entry is greyed out rather than opening an empty menu.
    if (QAction* recent = m_actionRegistry.action(QStringLiteral("file_openRecentSession")))
        recent->setEnabled(shown > 0);
}

} // namespace hmi::app

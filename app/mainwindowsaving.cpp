// The main window's side of saving its file: where it goes, the sheets stored with a
// data file, a copy of the other type opened beside it; and the recent-files commands.

#include "app/maintabwidget.h"
#include "app/mainwindowhost.h"
#include "app/vorlanmainwindow.h"
#include "base/exception.h"
#include "base/logger.h"
#include "layout/hlayoutdoc.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "param/paramsys.h"
#include "ui/branding.h"
#include "ui/filedialogs.h"

#include <QApplication>
#include <QDir>

namespace hmi::app {

namespace {

// The open file of that id. Caller holds the tree lock; ParamNotFoundException when the
// id names no open file.
hmi::model::FileNode* savedFileNode(const QString& fileId)
{
    hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
    if (!files)
        throw Exception(QStringLiteral("The files section does not exist"), InternalError);
    auto* file = dynamic_cast<hmi::model::FileNode*>(files->child(fileId));
    if (!file)
        throw hmi::param::ParamNotFoundException(files, fileId);
    return file;
}

bool isDataSuffix(const QString& suffix)
{
    return suffix.toLower() == QLatin1String(hmi::model::FileNode::dataSuffix);
}

// The window that shows the file; null when none does. Its sheets are the file's layout,
// whichever window asked for the save.
VorlanMainWindow* savingWindowShowing(const QString& fileId)
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        auto* window = qobject_cast<VorlanMainWindow*>(widget);
        if (window && window->currentFileId() == fileId)
            return window;
    }
    return nullptr;
}

} // namespace

void VorlanMainWindow::slotSaveCurrentFile()
{
    saveFile(m_currentFileId);
}

void VorlanMainWindow::slotSaveAsCurrentFile()
{
    saveFileAsDialog(m_currentFileId);
}

bool VorlanMainWindow::saveFile(const QString& fileId)
{
    QFileInfo info;
    try {
        hmi::param::ParamSysLocker locker;
        info = savedFileNode(fileId)->value();
    } catch (const hmi::param::ParamNotFoundException&) {
        return false;
    } catch (const Exception& e) {
        logError(QStringLiteral("Saving %1 failed: %2").arg(fileId, e.message()));
        return false;
    }
    if (info.fileName().isEmpty())
        return saveFileAsDialog(fileId);
    return saveFileTo(QFileInfo(info.absoluteFilePath()), fileId);
}

bool VorlanMainWindow::saveFileAsDialog(const QString& fileId)
{
    try {
        hmi::ui::VlSettings settings;
        const QString start =
            settings
                .value(QLatin1String(hmi::ui::settingskeys::lastDirectory), qApp->property(hmi::ui::myFilesPathProperty))
                .toString();
        bool hasData = false;
        QString name;
        try {
            hmi::param::ParamSysLocker locker;
            hmi::model::FileNode* file = savedFileNode(fileId);
            hasData = file->hasData();
            name = file->value().fileName();
        } catch (const hmi::param::ParamNotFoundException&) {
            showError(QString(), tr("Cannot save file: No file selected."));
            return false;
        }
        const QString configFilter = tr("Config files (*.vlcfg)");
        const QString filters =
            hasData ? tr("Data files (*.vldata)") + QStringLiteral(";;") + configFilter : configFilter;
        const QLatin1String defaultSuffix(hasData ? hmi::model::FileNode::dataSuffix
                                                  : hmi::model::FileNode::configSuffix);
        const QString answer = hmi::ui::askSaveFileName(this, tr("Save File"), start + QDir::separator() + name, filters);
        if (answer.isEmpty())
            return false;
        QFileInfo target(answer);
        settings.setValue(QLatin1String(hmi::ui::settingskeys::lastDirectory), target.absolutePath());
        const QString suffix = target.suffix();
        if (suffix.compare(QLatin1String(hmi::model::FileNode::dataSuffix), Qt::CaseInsensitive) != 0 &&
            suffix.compare(QLatin1String(hmi::model::FileNode::configSuffix), Qt::CaseInsensitive) != 0)
            target = QFileInfo(target.absoluteFilePath() + QLatin1Char('.') + defaultSuffix);
        return saveFileTo(target, fileId);
    } catch (const Exception& e) {
        showError(tr("Error saving file"), tr("Error saving file:\n%1").arg(e.message()));
        return false;
    }
}

bool VorlanMainWindow::saveFileTo(const QFileInfo& target, const QString& fileId)
{
    const QString path = target.absoluteFilePath();
    bool typeChange = false;
    // The sheets go into the file node before the write; a failed write puts back what
    // the node held, so memory stays as it was.
    bool sheetsStored = false;
    QByteArray earlierSheets;
    const auto restoreSheets = [&] {
        if (!sheetsStored)
            return;
        try {
            hmi::param::ParamSysLocker locker;
            savedFileNode(fileId)->setSecondBlock(earlierSheets);
        } catch (const Exception& e) {
            logError(QStringLiteral("The sheets of %1 were not put back: %2").arg(path, e.message()));
        }
    };
    try {
        // Written over, a file another window holds would be replaced under that window,
        // whose next save would put its own values back. Refused before anything of this
        // file changes.
        bool heldElsewhere = false;
        {
            hmi::param::ParamSysLocker locker;
            heldElsewhere = hmi::model::FilesSection::instance()->holderOf(path, savedFileNode(fileId)) != nullptr;
        }
        if (heldElsewhere) {
            showError(tr("Error saving file"),
                      tr("%1 is open in another window. Close it there first or save under another name.")
                          .arg(QDir::toNativeSeparators(path)));
            return false;
        }
        hmi::model::FileWorkerNode* worker = nullptr;
        {
            hmi::param::ParamSysLocker locker;
            hmi::model::FileNode* file = savedFileNode(fileId);
            const QFileInfo current = file->value();
            VorlanMainWindow* shower = savingWindowShowing(fileId);
            if (isDataSuffix(target.suffix()) && shower) {
                earlierSheets = file->secondBlock().value();
                // Sheets the file could not show again are not stored: the save stops.
                const hmi::layout::HLayoutDoc sheets = shower->m_ptrTabWidget->sessionLayout(fileId);
                sheets.checkReadsBack();
                file->setSecondBlock(sheets.toXml());
                sheetsStored = true;
            }
            if (!current.baseName().isEmpty())
                typeChange = target.suffix() != current.suffix();
            worker = file->worker();
        }
        // The worker takes the configuration as it is saved; that may wait for its unit,
        // so never under the tree lock.
        if (!typeChange && worker)
            worker->requestUpdate(false);
        hmi::param::ParamSysLocker locker;
        savedFileNode(fileId)->saveAs(path, !typeChange);
    } catch (const hmi::param::ParamNotFoundException&) {
        restoreSheets();
        return false;
    } catch (const Exception& e) {
        restoreSheets();
        showError(tr("Error saving file"),
                  tr("Error saving file %1:\n%2").arg(QDir::toNativeSeparators(path), e.message()));
        return false;
    }
    addRecentFile(path);
    if (typeChange)
        openFile(path);
    return true;
}

void VorlanMainWindow::slotCloseCurrentFile()
{
    try {
        if (!maybeCloseCurrentFile())
            return;
    } catch (const Exception& e) {
        logError(QStringLiteral("Closing the window's file failed: %1").arg(e.message()));
        return;
    }
    MainWindowHost* host = mainWindowHost();
    if (host && !host->isSingleMainWindow())
        host->closeMainWindow(this, true);
}

void VorlanMainWindow::slotClearHistoryRecentFile()
{
    hmi::ui::VlSettings settings;
    settings.setValue(QLatin1String(hmi::ui::settingskeys::recentFileList), QStringList());
    updateRecentFileActions();
}

} // namespace hmi::app

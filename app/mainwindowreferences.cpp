// The main window's import of a reference A-scan CSV file into the current file's
// configuration. The file is read before the tree is locked (reading shows a progress
// dialog and may take long; the workers need the tree meanwhile); the reference is then
// added under the lock in one transaction, so a failed read changes nothing.

#include "app/vorlanmainwindow.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"
#include "ui/csvdataexporter.h"
#include "ui/branding.h"
#include "ui/filedialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QStatusBar>

namespace hmi::app {

namespace {

// The reference list of the open file of that id; null when there is none. Caller holds
// the tree lock.
hmi::model::ReferenceAScanList* referenceListOf(const QString& fileId)
{
    hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
    auto* file = files && !fileId.isEmpty() ? dynamic_cast<hmi::model::FileNode*>(files->tryChild(fileId)) : nullptr;
    return file && file->config() ? file->config()->referenceAScans() : nullptr;
}

} // namespace

void VorlanMainWindow::slotOpenRefAScanFile()
{
    try {
        const QString limitText = tr("References A-Scan files imported limit (%1) is already reached.");
        uint count = 0;
        uint limit = 0;
        {
            hmi::param::ParamSysLocker locker;
            hmi::model::ReferenceAScanList* list = referenceListOf(m_currentFileId);
            if (!list)
                return;
            count = uint(list->elementCount());
            limit = list->maximumCount();
        }
        if (count >= limit) {
            showError(QString(), limitText.arg(limit));
            return;
        }

        hmi::ui::VlSettings settings;
        const QString key = QLatin1String(hmi::ui::settingskeys::lastDirectoryRefAScan);
        const QString start = settings.value(key, qApp->property(hmi::ui::myFilesPathProperty)).toString();
        const QString path =
            hmi::ui::askOpenFileName(this, tr("Import Reference A-Scan CSV File"), start, tr("CSV files (*.csv)"));
        if (path.isEmpty())
            return;
        settings.setValue(key, QFileInfo(path).absolutePath());
        if (!QFileInfo::exists(path))
            return;

        QVector<short> samples;
        bool loaded = false;
        {
            hmi::ui::CsvDataExporter importer(this, 0, 0, 1, 0, 1, false);
            importer.setTarget(&samples);
            loaded = importer.load(path);
            // A reference is one A-scan the program wrote: a file that says not what its
            // samples are, holds none, or runs several frames together into one trace
            // (a sheet's export) is none.
            QString notReference;
            if (loaded && !importer.dataTypeRead())
                notReference = QStringLiteral("it has no data type row");
            else if (loaded && samples.isEmpty())
                notReference = QStringLiteral("it holds no samples");
            else if (loaded && importer.framesRead() > 1)
                notReference = QStringLiteral("it holds %1 frames, a reference one").arg(importer.framesRead());
            if (!notReference.isEmpty()) {
                logWarning(QStringLiteral("%1 is no reference A-scan: %2").arg(path, notReference));
                loaded = false;
            }
        }
        if (!loaded) {
            showError(QString(), tr("File %1 cannot be opened. Only CSV Ref. A-Scan files can be imported.").arg(path));
            return;
        }
        bool full = false;
        QString id;
        {
            hmi::param::ParamSysLocker locker(false);
            // The window may have lost its file, or the list filled up, while the file was read.
            hmi::model::ReferenceAScanList* list = referenceListOf(m_currentFileId);
            if (!list)
                return;
            limit = list->maximumCount();
            full = uint(list->elementCount()) >= limit;
            if (!full)
                id = list->addReference(QFileInfo(path).baseName(), samples);
        }
        if (full) {
            showError(QString(), limitText.arg(limit));
            return;
        }
        {
            // A refused transaction was rolled back and reported in the status bar.
            hmi::param::ParamSysLocker locker;
            hmi::model::ReferenceAScanList* list = referenceListOf(m_currentFileId);
            if (!list || !list->reference(id))
                return;
        }
        statusBar()->showMessage(
            tr("Reference A-Scan file imported successfully, see A-Scan view properties panel."));
    } catch (const Exception& e) {
        logError(QStringLiteral("Importing a reference A-scan failed: %1").arg(e.message()));
    }
}

} // namespace hmi::app

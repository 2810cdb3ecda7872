#include "ui/csvfile.h"

#include "base/valuestore.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"
#include "ui/currentfileid.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QProgressDialog>

namespace hmi::ui {

using hmi::model::FileNode;
using hmi::model::FilesSection;
using hmi::param::ParamSysLocker;

CsvFile::CsvFile(QWidget* parent)
    : QWidget(parent)
{
}

CsvFile::~CsvFile()
{
    delete m_progress;
}

bool CsvFile::save(const QString& fileName)
{
    // A device or a pipe is written in place: a scratch file renamed over it would
    // replace it.
    if (const QFileInfo info(fileName); info.exists() && !info.isFile()) {
        QFile device(fileName);
        return saveTo(&device);
    }
    // Written beside the target and renamed over it only when complete: a failed or
    // cancelled export leaves an earlier file of that name as it was.
    QSaveFile file(fileName);
    return saveTo(&file);
}

bool CsvFile::load(const QString& fileName)
{
    QFile file(fileName);
    return loadFrom(&file);
}

bool CsvFile::saveTo(QIODevice* device)
{
    if (!device || !device->open(QIODevice::WriteOnly))
        return false;
    m_cancelled = false;
    write(device);
    // A file's writes are buffered: the failure of the last ones shows only when they go out.
    bool written = !m_document.writeFailed() && !m_cancelled;
    if (auto* file = qobject_cast<QFileDevice*>(device); file && file->isOpen() && !file->flush())
        written = false;
    if (auto* saveFile = qobject_cast<QSaveFile*>(device)) {
        if (written)
            written = saveFile->commit();
        else
            saveFile->cancelWriting();
        if (saveFile->isOpen())
            saveFile->commit(); // a cancelled write only closes the scratch file
        m_document.setDevice(nullptr);
        return written;
    }
    device->close();
    m_document.setDevice(nullptr);
    return written;
}

bool CsvFile::loadFrom(QIODevice* device)
{
    if (!device || !device->open(QIODevice::ReadOnly))
        return false;
    const bool result = read(device);
    device->close();
    return result;
}

void CsvFile::write(QIODevice* device)
{
    beginDocument(device);
    finish();
}

bool CsvFile::read(QIODevice* /*device*/)
{
    return false;
}

void CsvFile::writeNextRow()
{
    rowWritten();
}

void CsvFile::rowWritten()
{
    ++m_rowIndex;
    if (m_progress)
        m_progress->setValue(m_rowIndex);
}

void CsvFile::beginDocument(QIODevice* device)
{
    m_document.setDevice(device);
    m_fileId.clear();
    const QString wanted = currentFileIdOf(this);
    QString name;
    QString acquisition;
    QString version;
    {
        ParamSysLocker locker;
        FilesSection* files = FilesSection::instance();
        auto* file = files && !wanted.isEmpty() ? dynamic_cast<FileNode*>(files->tryChild(wanted)) : nullptr;
        if (!file)
            return;
        m_fileId = file->objectName();
        acquisition = file->acquisitionHostText()->value();
        // A file never saved has no open container: its versions are the defaults.
        const ValueStore* store = file->store();
        const auto stored = [store](const char* key) {
            return store && store->isOpen() ? store->value(QLatin1String(key), 1).toInt() : 1;
        };
        version = QString::number(stored(FileNode::Keys::formatVersion));
        if (file->hasData())
            version += QLatin1String(versionJoiner) + QString::number(stored(FileNode::Keys::dataFormatVersion));
        name = file->value().fileName();
    }
    m_document.writeLabelledRow(QLatin1String(HeaderLabels::file), name);
    m_document.writeLabelledRow(QLatin1String(HeaderLabels::application), QCoreApplication::applicationName());
    m_document.writeLabelledRow(QLatin1String(HeaderLabels::applicationVersion),
                                QCoreApplication::applicationVersion());
    m_document.writeLabelledRow(QLatin1String(HeaderLabels::acquisition), acquisition);
    m_document.writeLabelledRow(QLatin1String(HeaderLabels::fileVersion), version);
    m_document.writeLabelledRow(QLatin1String(HeaderLabels::formatVersion), QString::number(formatVersion));
}

void CsvFile::writeRows(int count)
{
    m_rowIndex = 0;
    m_rowCount = count;
    startProgress(tr("Exporting to CSV file..."), tr("CSV Export"), 0, count)->show();
    while (m_rowIndex < m_rowCount && !m_progress->wasCanceled())
        writeNextRow();
    finish();
}

QProgressDialog* CsvFile::startProgress(const QString& label, const QString& title, int minimum, int maximum)
{
    delete m_progress;
    m_progress = new QProgressDialog(label, tr("Cancel"), minimum, maximum, this);
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->setWindowTitle(title);
    m_progress->setValue(minimum);
    return m_progress;
}

void CsvFile::finish()
{
    if (!m_progress) {
        m_document.endRow();
        return;
    }
    // Reaching the maximum resets the dialog, and a reset forgets the cancel.
    const bool cancelled = m_progress->wasCanceled();
    m_progress->setValue(m_progress->maximum());
    if (cancelled) {
        if (auto* file = qobject_cast<QFile*>(m_document.device()))
            file->remove();
        m_cancelled = true;
    } else {
        m_document.endRow();
    }
    delete m_progress;
    m_progress = nullptr;
}

} // namespace hmi::ui

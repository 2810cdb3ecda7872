/*
 * Reads and writes whole documents and keeps two values for the whole process: the prompt that
 * asks for a save name and the last document saved that way. Reading goes through the shared
 * QFile; writing goes through a QSaveFile of its own and only sets the name on the shared object.
 * One mutex guards the two process-wide values and is held just to copy or replace them, not while
 * a prompt runs or a file is written.
 */
#include "base/filestore.h"

#include "base/exception.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

namespace hmi {

namespace {

std::mutex filestoreMutex;

FileStore::FileNamePrompt& filestorePrompt()
{
    static FileStore::FileNamePrompt prompt;
    return prompt;
}

QByteArray& filestoreStoredDocument()
{
    static QByteArray document;
    return document;
}

} // namespace

FileStore::FileStore()
    : m_file(new QFile)
{
}

FileStore::~FileStore() = default;

QString FileStore::fileName() const
{
    return m_file->fileName();
}

bool FileStore::isReadableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.isReadable();
}

void FileStore::open(QIODevice::OpenMode mode)
{
    if (!m_file->open(mode))
        throw Exception(tr("Cannot open the file %1.").arg(fileName()), ValueError);
}

QByteArray FileStore::read(const QString& path)
{
    if (!isReadableFile(path))
        throw Exception(tr("%1 is not a readable file.").arg(path), ValueError);
    m_file->setFileName(path);
    open(QIODevice::ReadOnly);
    const QByteArray data = m_file->readAll();
    m_file->close();
    return data;
}

void FileStore::write(const QString& path, const QByteArray& data)
{
    // Set first, so that fileName() and the message of a failed open name this path.
    m_file->setFileName(path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw Exception(tr("Cannot open the file %1.").arg(fileName()), ValueError);
    // A short write is a failure too: commit() would otherwise replace the old file
    // with a truncated one.
    if (out.write(data) != data.size()) {
        out.cancelWriting();
        throw Exception(tr("Cannot write the file %1: %2").arg(path, out.errorString()), InternalError);
    }
    if (!out.commit())
        throw Exception(tr("Cannot write the file %1: %2").arg(path, out.errorString()), InternalError);
}

QString FileStore::saveXmlDocumentAs(const QByteArray& document, const QString& caption)
{
    FileNamePrompt ask;
    {
        // The prompt is copied and called without the lock: one that calls setSaveAsPrompt() or
        // storedDocument() would otherwise block on a mutex its own thread holds.
        std::lock_guard<std::mutex> locker(filestoreMutex);
        ask = filestorePrompt();
    }
    // With neither a prompt nor a QApplication the path stays empty, and nothing is written.
    QString path;
    if (ask)
        path = ask(caption);
    else if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        path = QFileDialog::getSaveFileName(nullptr, caption, QString(), tr("XML documents (*.xml)"));
    if (path.isEmpty())
        return QString();
    write(path, document);
    std::lock_guard<std::mutex> locker(filestoreMutex);
    filestoreStoredDocument() = document;
    return path;
}

QByteArray FileStore::storedDocument()
{
    std::lock_guard<std::mutex> locker(filestoreMutex);
    return filestoreStoredDocument();
}

void FileStore::setSaveAsPrompt(FileNamePrompt prompt)
{
    std::lock_guard<std::mutex> locker(filestoreMutex);
    filestorePrompt() = std::move(prompt);
}

bool FileStore::remove(const QString& path)
{
    m_file->setFileName(path);
    return m_file->remove();
}

bool FileStore::exists(const QString& path) const
{
    return QFile::exists(path);
}

} // namespace hmi

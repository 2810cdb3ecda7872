#pragma once
// Whole-file access for documents read and written as one byte array. Every
// failure becomes an Exception. Copies share the underlying QFile, so a store
// and its copies are used by one thread at a time.

#include <QByteArray>
#include <QCoreApplication> // Q_DECLARE_TR_FUNCTIONS
#include <QIODevice>
#include <QSharedPointer>
#include <QString>

class QFile;

namespace hmi {

class FileStore
{
    Q_DECLARE_TR_FUNCTIONS(FileStore)
public:
    FileStore();
    virtual ~FileStore();

    // The path of the last operation that reached the file.
    virtual QString fileName() const;
    virtual QByteArray read(const QString& path);
    // Replaces the file atomically: the old content survives a failed write.
    virtual void write(const QString& path, const QByteArray& data);
    virtual bool remove(const QString& path);
    virtual bool exists(const QString& path) const;

    static bool isReadableFile(const QString& path);

private:
    void open(QIODevice::OpenMode mode);

    QSharedPointer<QFile> m_file;
};

} // namespace hmi

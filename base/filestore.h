#pragma once
// Whole-file access for documents read and written as one byte array. Every
// failure becomes an Exception. Copies share the underlying QFile, so a store
// and its copies are used by one thread at a time.

#include <QByteArray>
#include <QCoreApplication> // Q_DECLARE_TR_FUNCTIONS
#include <QIODevice>
#include <QSharedPointer>
#include <QString>

#include <functional>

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

    // Asks for a file name (caption) and writes the document there atomically; the
    // document then becomes the one storedDocument() answers. An empty answer writes
    // nothing and gives an empty name; a failed write throws and remembers nothing.
    QString saveXmlDocumentAs(const QByteArray& document, const QString& caption);
    // The last document saveXmlDocumentAs wrote in this process; empty before.
    static QByteArray storedDocument();

    // How saveXmlDocumentAs asks for the name; without one, a save dialog (GUI thread).
    using FileNamePrompt = std::function<QString(const QString& caption)>;
    static void setSaveAsPrompt(FileNamePrompt prompt);

private:
    void open(QIODevice::OpenMode mode);

    QSharedPointer<QFile> m_file;
};

} // namespace hmi

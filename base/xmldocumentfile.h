#pragma once
// One XML DOM document and the name of the file it was last read from or written to.
// Reading, parsing and writing turn every failure into an Exception (FileError) with a
// translated message, so callers only catch one thing. Palette files derive from it;
// layout and session documents use it on the stack.
//
//     XmlDocumentFile xml;
//     QFile file(path);
//     xml.readFrom(file);
//     QDomElement root = xml.document().documentElement();

#include <QDomDocument>
#include <QString>

class QFile;

namespace hmi {

class XmlDocumentFile
{
public:
    XmlDocumentFile() = default;
    virtual ~XmlDocumentFile();
    XmlDocumentFile(const XmlDocumentFile&) = delete;
    XmlDocumentFile& operator=(const XmlDocumentFile&) = delete;

    // Replaces the document by the file's content; throws when the file cannot be opened
    // or parsed. The file is closed on return.
    void readFrom(QFile& file);
    // Replaces the document by the parsed text; the document then has no file name.
    void setText(const QString& text);
    // Writes the document (UTF-8, four spaces per level, LF line ends), creating or
    // truncating the file; throws when the file cannot be opened for writing.
    void writeTo(QFile& file);
    // Writes the document as writeTo does, but through a temporary file that replaces the
    // named file only once everything is written: a failure leaves the old file as it was.
    void writeToFileSafely(const QString& fileName);
    // The document with one space per level, as UTF-8.
    QByteArray toByteArray() const;

    // Files above this size are refused before they are read.
    static constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

    QDomDocument& document() { return m_document; }
    const QDomDocument& document() const { return m_document; }
    QString fileName() const { return m_fileName; }

private:
    QDomDocument m_document;
    QString m_fileName;
};

} // namespace hmi

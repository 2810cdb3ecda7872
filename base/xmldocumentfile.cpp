/*
 * Moves an XML document between a DOM tree and files or text. File content and text go through the
 * same bounded parse, and the tree is saved either straight into the file or through a temporary
 * one. The remembered file name changes only after the parse or the save step has run without
 * throwing.
 */
#include "base/xmldocumentfile.h"

#include "base/boundedxml.h"
#include "base/exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace hmi {

namespace {

// The placeholders are filled after translation. Callers pass two values in one arg() call, so a
// "%2" inside a file name is not replaced.
QString xmlDocumentFileText(const char* text)
{
    return QCoreApplication::translate("hmi::XmlDocumentFile", text);
}

void xmlDocumentFileParse(QDomDocument& document, const QByteArray& bytes)
{
    setBoundedContent(document, bytes);
}

} // namespace

XmlDocumentFile::~XmlDocumentFile() = default;

void XmlDocumentFile::readFrom(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(xmlDocumentFileText("Cannot open the file %1 for reading: %2")
                            .arg(file.fileName(), file.errorString()),
                        FileError);
    if (file.size() > maximumFileSize) {
        file.close();
        throw Exception(xmlDocumentFileText("The file %1 is too large to be an XML document of this program.")
                            .arg(file.fileName()),
                        FileError);
    }
    const QByteArray bytes = file.readAll();
    // Closed before parsing, so the caller's file is not left open when the parse throws.
    file.close();
    xmlDocumentFileParse(m_document, bytes);
    m_fileName = file.fileName();
}

void XmlDocumentFile::setText(const QString& text)
{
    xmlDocumentFileParse(m_document, text.toUtf8());
    m_fileName.clear();
}

void XmlDocumentFile::writeTo(QFile& file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(xmlDocumentFileText("Cannot open the file %1 for writing: %2")
                            .arg(file.fileName(), file.errorString()),
                        FileError);
    {
        // The inner block ends the stream, whose destructor flushes its buffer, before the file is
        // closed.
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        m_document.save(stream, 4);
    }
    m_fileName = file.fileName();
    file.close();
}

void XmlDocumentFile::writeToFileSafely(const QString& fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(xmlDocumentFileText("Cannot open the file %1 for writing: %2")
                            .arg(fileName, file.errorString()),
                        FileError);
    {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        m_document.save(stream, 4);
        // Buffered text may fail only when it reaches the file, so it is flushed before the status
        // is read. A cancelled QSaveFile makes commit() return false, so the throw below covers
        // this failure too.
        stream.flush();
        if (stream.status() != QTextStream::Ok)
            file.cancelWriting();
    }
    if (!file.commit())
        throw Exception(xmlDocumentFileText("Cannot write the file %1: %2").arg(fileName, file.errorString()),
                        FileError);
    m_fileName = fileName;
}

QByteArray XmlDocumentFile::toByteArray() const
{
    return m_document.toByteArray(1);
}

} // namespace hmi

#pragma once
// The row writer of the comma-separated exports: fields are collected into the row being
// built and written, joined and terminated, to a device as UTF-8. Every CSV file class
// (csvfile.h) embeds one.
//
// Quoting follows RFC 4180, so that spreadsheets read the fields back as written: a field
// that holds the separator, a double quote or a line break is enclosed in double quotes,
// each double quote inside doubled; line breaks stay inside the field. Numbers never need
// quotes, so the data lines the program reads back are plain.

#include "base/exception.h"

#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace hmi::ui {

class CsvDocument
{
public:
    static constexpr char separatorText[] = ",";
    static constexpr char quoteText[] = "\"";
    static constexpr char lineEndText[] = "\n";

    CsvDocument();
    ~CsvDocument();
    CsvDocument(const CsvDocument&) = delete;
    CsvDocument& operator=(const CsvDocument&) = delete;

    // Where finished rows go; not owned. Without one, rows are dropped. Setting a device
    // forgets earlier write failures.
    void setDevice(QIODevice* device);
    QIODevice* device() const { return m_device; }
    // The fields of the row not yet written.
    const QStringList& row() const { return *m_row; }
    // Whether a row could not be written whole since the device was set.
    bool writeFailed() const { return m_writeFailed; }

    void addField(const QString& field);
    // Writes the row (an empty row writes only the line end) and starts an empty one.
    void endRow();
    void writeSingleFieldRow(const QString& text);
    // The label, then every part of values split at the separator (empty parts kept).
    void writeLabelledRow(const QString& label, const QString& values);
    void writeLabelledRowWithTrailer(const QString& label, const QString& values, const QString& trailer);

    // A field as it is written.
    static QString quoted(const QString& field);

    // Bytes as they are, for writers that format their rows themselves; a failed write
    // counts as one of writeFailed().
    void writeBytes(const QByteArray& bytes);

private:
    void addValues(const QString& label, const QString& values);

    std::unique_ptr<QStringList> m_row;
    QIODevice* m_device = nullptr;
    bool m_writeFailed = false;
};

// What the CSV exports and imports throw; adds nothing to the common exception, so that
// their callers can catch it apart.
class CsvFileException : public Exception
{
public:
    using Exception::Exception;
};

} // namespace hmi::ui

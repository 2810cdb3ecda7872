#pragma once
// The row writer of the comma-separated exports: fields are collected into the row being
// built and written, joined and terminated, to a device as UTF-8. The exporters' file
// class (a widget, for its progress dialog) embeds one; this part needs no widget.
//
// Quoting: a field that holds the separator, the quote or the line end is enclosed in
// quotes (a backslash), each line end inside becoming two quotes; nothing else is escaped.

#include "base/exception.h"

#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace hmi::model {

class CsvDocument
{
public:
    static constexpr char separatorText[] = ",";
    static constexpr char quoteText[] = "\\";
    static constexpr char lineEndText[] = "\n";

    CsvDocument();
    ~CsvDocument();
    CsvDocument(const CsvDocument&) = delete;
    CsvDocument& operator=(const CsvDocument&) = delete;

    // Where finished rows go; not owned. Without one, rows are dropped.
    void setDevice(QIODevice* device) { m_device = device; }
    QIODevice* device() const { return m_device; }
    // The fields of the row not yet written.
    const QStringList& row() const { return *m_row; }

    void addField(const QString& field);
    // Writes the row (an empty row writes only the line end) and starts an empty one.
    void endRow();
    void writeSingleFieldRow(const QString& text);
    // The label, then every part of values split at the separator (empty parts kept).
    void writeLabelledRow(const QString& label, const QString& values);
    void writeLabelledRowWithTrailer(const QString& label, const QString& values, const QString& trailer);

    // A field as it is written.
    static QString quoted(const QString& field);

private:
    void addValues(const QString& label, const QString& values);

    std::unique_ptr<QStringList> m_row;
    QIODevice* m_device = nullptr;
};

// What the CSV exports and imports throw; adds nothing to the common exception, so that
// their callers can catch it apart.
class CsvFileException : public Exception
{
public:
    using Exception::Exception;
};

} // namespace hmi::model

/*
 * Turns fields into comma-separated rows: addField quotes each one into the pending row, and
 * endRow sends that row to the device and starts the next. The row writers build on these two, so
 * fields added earlier and not yet ended come first in their row.
 */
#include "model/document/csvdocument.h"

#include <QIODevice>

namespace hmi::model {

CsvDocument::CsvDocument()
    : m_row(std::make_unique<QStringList>())
{
}

CsvDocument::~CsvDocument() = default;

QString CsvDocument::quoted(const QString& field)
{
    const QString quote = QLatin1String(quoteText);
    const QString lineEnd = QLatin1String(lineEndText);
    if (!field.contains(quote) && !field.contains(lineEnd) && !field.contains(QLatin1String(separatorText)))
        return field;
    QString text = field;
    text.replace(lineEnd, quote + quote);
    return quote + text + quote;
}

void CsvDocument::addField(const QString& field)
{
    m_row->append(quoted(field));
}

void CsvDocument::endRow()
{
    if (m_device) {
        m_device->write(m_row->join(QLatin1String(separatorText)).toUtf8());
        m_device->write(QByteArray(lineEndText));
    }
    // Replaced without a device too, so that dropped fields do not turn up in the next row.
    m_row = std::make_unique<QStringList>();
}

void CsvDocument::writeSingleFieldRow(const QString& text)
{
    addField(text);
    endRow();
}

void CsvDocument::addValues(const QString& label, const QString& values)
{
    addField(label);
    // For a label L, the values "1,,2" give four fields: L, 1, an empty one and 2.
    for (const QString& part : values.split(QLatin1String(separatorText)))
        addField(part);
}

void CsvDocument::writeLabelledRow(const QString& label, const QString& values)
{
    addValues(label, values);
    endRow();
}

void CsvDocument::writeLabelledRowWithTrailer(const QString& label, const QString& values, const QString& trailer)
{
    addValues(label, values);
    addField(trailer);
    endRow();
}

} // namespace hmi::model

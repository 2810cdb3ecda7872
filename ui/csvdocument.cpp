/*
 * Fields are quoted as they enter the pending row; endRow() joins them, sends the line through
 * writeBytes() and starts a fresh row. The labelled and single-field writers are built from
 * addField() and endRow(). No writer returns an error: a failure sets a flag that stays set until
 * the next setDevice().
 */
#include "ui/csvdocument.h"

#include <QIODevice>

namespace hmi::ui {

CsvDocument::CsvDocument()
    : m_row(std::make_unique<QStringList>())
{
}

CsvDocument::~CsvDocument() = default;

void CsvDocument::setDevice(QIODevice* device)
{
    m_device = device;
    m_writeFailed = false;
}

QString CsvDocument::quoted(const QString& field)
{
    const QString quote = QLatin1String(quoteText);
    // A carriage return needs quotes as much as a line feed: readers end records at either.
    if (!field.contains(quote) && !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r'))
        && !field.contains(QLatin1String(separatorText)))
        return field;
    QString text = field;
    // Doubling comes before enclosing, so that the outer quotes stay single: a"b becomes a""b,
    // then "a""b".
    text.replace(quote, quote + quote);
    return quote + text + quote;
}

void CsvDocument::addField(const QString& field)
{
    m_row->append(quoted(field));
}

void CsvDocument::writeBytes(const QByteArray& bytes)
{
    if (!m_device)
        return;
    // A partial write counts as a failure, as does the -1 of an error.
    if (m_device->write(bytes) != bytes.size())
        m_writeFailed = true;
}

void CsvDocument::endRow()
{
    if (m_device) {
        writeBytes(m_row->join(QLatin1String(separatorText)).toUtf8());
        writeBytes(QByteArray(lineEndText));
    }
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
    // "1,,3" gives three fields, and an empty text still gives one empty field.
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

} // namespace hmi::ui

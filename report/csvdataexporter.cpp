/*
 * Turns the lines of a CSV file into 16-bit samples in a vector the caller owns, with a progress
 * dialog shown meanwhile. read() loops over the device and hands lines to parseHeaderLine() or
 * parseDataLine(); the two share members, so a format or version line governs the data lines below
 * it. Either can end the loop through refuse(), and read() turns that, a cancel or an absent
 * version line into false. The target must be set before reading; after a failed read it may still
 * hold the samples taken up to that point.
 */
#include "report/csvdataexporter.h"

#include "base/logger.h"

#include <QDebug>
#include <QIODevice>
#include <QProgressDialog>

#include <cmath>
#include <limits>

namespace hmi::report {

namespace {

// A header number as an int that one can be taken from; false for anything else.
bool headerNumber(const QStringList& fields, int index, int* number)
{
    bool ok = false;
    *number = fields.value(index).toInt(&ok);
    return ok && *number > std::numeric_limits<int>::min();
}

} // namespace

CsvDataExporter::CsvDataExporter(QWidget* parent, int scan, int frameFrom, int frameTo, int lawFrom, int lawTo,
                                 bool raw)
    : CsvFile(parent)
    , m_scan(scan)
    , m_frameFrom(frameFrom)
    , m_frameTo(frameTo)
    , m_lawFrom(lawFrom)
    , m_lawTo(lawTo)
    , m_raw(raw)
{
}

CsvDataExporter::CsvDataExporter(QWidget* parent)
    : CsvDataExporter(parent, -1, 0, -1, 0, -1, false)
{
}

CsvDataExporter::~CsvDataExporter() = default;

void CsvDataExporter::refuse(const QString& reason)
{
    m_refused = true;
    if (m_progress)
        m_progress->cancel();
    logError(QStringLiteral("CSV data file refused: %1").arg(reason));
}

bool CsvDataExporter::read(QIODevice* device)
{
    if (!m_target)
        return false;
    delete m_progress;
    m_progress = new QProgressDialog(tr("Reading CSV file..."), tr("Cancel"), 0, 1, this);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setWindowTitle(tr("CSV Import"));
    m_progress->setValue(0);
    m_target->clear();
    m_versionAccepted = false;
    m_refused = false;
    m_clampedCount = 0;
    while (!device->atEnd() && !m_refused && !m_progress->wasCanceled()) {
        QByteArray bytes = device->readLine(maximumLineLength + 1);
        // The last line of a file may lack a line end, so only a full chunk with more data behind
        // it counts as cut; if it were parsed, its rest would pass for another line.
        if (bytes.size() >= maximumLineLength && !bytes.endsWith('\n') && !device->atEnd()) {
            refuse(tr("a line is longer than %1 characters").arg(maximumLineLength));
            break;
        }
        // Both characters of a CR LF pair go: a CR left on would make a format token differ from
        // its constant and refuse the file.
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        if (bytes.isEmpty())
            continue;
        const QString line = QString::fromLatin1(bytes);
        if (line.startsWith(QLatin1Char('#')))
            parseHeaderLine(line);
        else if (m_versionAccepted)
            parseDataLine(line);
    }
    // Worked out while the dialog still exists, since it is asked about the cancel. A file with a
    // version line and no samples succeeds.
    const bool result = !m_refused && !m_progress->wasCanceled() && m_versionAccepted;
    if (result && m_clampedCount > 0)
        logWarning(QStringLiteral("CSV data file: %1 amplitudes beyond full scale were taken as full scale")
                       .arg(m_clampedCount));
    m_progress->setValue(m_rowCount);
    delete m_progress;
    m_progress = nullptr;
    return result;
}

void CsvDataExporter::parseHeaderLine(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char(','));
    const QString key = fields.first();
    if (key == QLatin1String(Keys::version)) {
        bool ok = false;
        const double version = fields.value(1).toDouble(&ok);
        if (!ok || version < minimumVersion) {
            refuse(tr("format version \"%1\" is not supported").arg(fields.value(1)));
            return;
        }
        m_versionAccepted = true;
    } else if (key == QLatin1String(Keys::dataFormat)) {
        const QString format = fields.value(1);
        m_raw = format == QLatin1String(Keys::rawToken);
        if (!m_raw && format != QLatin1String(Keys::amplitudeToken))
            refuse(tr("unknown data format \"%1\"").arg(format));
    } else if (key == QLatin1String(Keys::frame)) {
        int frame = 0;
        int end = 0;
        if (!headerNumber(fields, 1, &frame) || !headerNumber(fields, 3, &end))
            return;
        // Frames count from 1 in the file and from 0 here: 3 and 10 in fields 1 and 3 give row 2
        // of 10. With a modal dialog, setValue() also processes events, which lets a click on
        // Cancel take effect.
        m_rowIndex = frame - 1;
        m_rowCount = end;
        if (m_progress) {
            m_progress->setMaximum(m_rowCount);
            m_progress->setValue(m_rowIndex);
        }
    } else if (key == QLatin1String(Keys::scan)) {
        int scan = 0;
        if (headerNumber(fields, 1, &scan))
            m_scan = scan - 1;
    }
}

short CsvDataExporter::amplitudeSample(const QString& cell, bool* clamped)
{
    if (clamped)
        *clamped = false;
    // Percent to sample: 50 gives 16383.5 and so 16384, 100 gives 32767. Rounding comes before the
    // range check, so 100.001 still becomes 32767 without counting as clamped.
    const double value = std::round(cell.toDouble() * double(amplitudeDivisor) * readFactor);
    // NaN would fail both range comparisons below and reach the cast, whose result is then
    // undefined.
    if (!std::isfinite(value))
        return 0;
    // Amplitudes beyond full scale (a saturated or scaled reference) keep the sign and the
    // extreme they reach: wrapped to 16 bits, 150 % would read as a large negative echo.
    // The sample stops at the end of its range instead, and the reader says so once per file.
    constexpr double lowest = std::numeric_limits<short>::min();
    constexpr double highest = std::numeric_limits<short>::max();
    if (value < lowest || value > highest) {
        if (clamped)
            *clamped = true;
        return static_cast<short>(value < lowest ? lowest : highest);
    }
    return static_cast<short>(value);
}

void CsvDataExporter::parseDataLine(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char(','));
    bool numeric = false;
    fields.first().toDouble(&numeric);
    if (!numeric) {
        qDebug() << "CSV data line skipped:" << fields;
        return;
    }
    // The law number is the field index itself: with m_lawFrom 1, the amplitude row 0.5,40,60
    // gives the cell 40 and the sample 13107. A row too short for it adds nothing.
    if (m_lawFrom < 0 || m_lawFrom >= fields.size() || !m_target)
        return;
    if (m_target->size() >= maximumSampleCount) {
        refuse(tr("more than %1 samples").arg(maximumSampleCount));
        return;
    }
    const QString cell = fields.at(m_lawFrom);
    if (m_raw) {
        m_target->append(cell.toShort());
        return;
    }
    bool clamped = false;
    m_target->append(amplitudeSample(cell, &clamped));
    if (clamped)
        ++m_clampedCount;
}

} // namespace hmi::report

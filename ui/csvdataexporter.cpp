/*
 * Writes acquisition frames as CSV text and reads one column of such text back into 16-bit
 * samples. On export, write() settles the frame range and calls writeNextRow() for each frame;
 * writeFrame() splits the record into scan blocks, and a SampleRows buffer collects the text until
 * it is large enough to pass to the document. On import, read() gathers records that may span
 * several lines and hands them to parseHeaderLine() or parseDataLine(), whose results meet in
 * m_raw, the version flag and the target vector. cellText() and cellSample() are the two
 * directions of one conversion and must change together.
 */
#include "ui/csvdataexporter.h"

#include "base/logger.h"
#include "base/valuestore.h"
#include "model/config/encodersetupnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/worker/framechain.h"
#include "model/worker/framelayout.h"
#include "param/param.h"
#include "param/paramsys.h"

#include <QDebug>
#include <QIODevice>
#include <QProgressDialog>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace hmi::ui {

using hmi::model::FileNode;
using hmi::model::FrameBlock;
using hmi::model::FrameBlockHeader;
using hmi::param::ParamNotFoundException;
using hmi::param::ParamSysLocker;

namespace {

constexpr int sampleValueCount = 1 << 16;
// Shifts a sample to a table index: -32768 becomes 0 and 32767 becomes 65535.
constexpr int sampleValueOffset = 1 << 15;
constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

// A header number as an int that one can be taken from; false for anything else.
bool headerNumber(const QStringList& fields, int index, int* number)
{
    // A missing field reads as an empty string, which does not convert, so a row that is too short
    // gives false. The number is overwritten in either case.
    bool ok = false;
    *number = fields.value(index).trimmed().toInt(&ok);
    return ok && *number > std::numeric_limits<int>::min();
}

// Whether a piece of a record changes between inside and outside a quoted field (its
// quotes are odd in number).
bool togglesQuoting(const QByteArray& record)
{
    // A doubled quote adds two and leaves the parity alone: "a ""b"" holds five quotes, so its
    // field is still open at the end.
    return record.count('"') % 2 != 0;
}

// The file node of that id; throws as the tree does when the file is gone. Caller holds
// the tree lock.
FileNode* fileOfId(const QString& fileId)
{
    hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
    if (!files)
        throw ParamNotFoundException(QStringLiteral("no files section for %1").arg(fileId));
    // A node of another type raises the same exception as a missing one, so callers have one case
    // to catch.
    auto* file = dynamic_cast<FileNode*>(files->child(fileId));
    if (!file)
        throw ParamNotFoundException(files, fileId);
    return file;
}

} // namespace

// The texts of all 65,536 sample values in one flat array, made once per export, and
// the rows being collected. A sample row is the texts of its cells copied one after the
// other: no text is made per cell, and the rows go out in pieces of about flushBytes.
class CsvDataExporter::SampleRows
{
public:
    // One offset more than there are values: the text of index i runs from m_offsets[i] up to
    // m_offsets[i + 1], and the last index needs an end too.
    explicit SampleRows(bool raw)
        : m_offsets(sampleValueCount + 1)
    {
        // Only a size estimate. Six characters fit the longest raw text, -32768; small negative
        // amplitudes take more than nine, and the vector grows if the total needs it.
        m_texts.reserve(std::size_t(sampleValueCount) * (raw ? 6 : 9));
        for (int value = 0; value < sampleValueCount; ++value) {
            m_offsets[std::size_t(value)] = quint32(m_texts.size());
            const QByteArray text = cellText(short(value - sampleValueOffset), raw).toLatin1();
            m_texts.insert(m_texts.end(), text.constData(), text.constData() + text.size());
            m_longestText = qMax(m_longestText, int(text.size()));
        }
        m_offsets[sampleValueCount] = quint32(m_texts.size());
        // The extra room lets a usual row run past the flush mark without a reallocation;
        // reserve() grows the buffer for longer rows.
        m_buffer.resize(std::size_t(flushBytes) + 4096);
    }

    bool isFull() const { return m_used >= std::size_t(flushBytes); }
    bool isEmpty() const { return m_used == 0; }
    // The returned array points into m_buffer without copying it, so it must be used up before the
    // next row is appended or this object is destroyed.
    QByteArray bytes() const { return QByteArray::fromRawData(m_buffer.data(), int(m_used)); }
    void clear() { m_used = 0; }

    void appendRow(const QStringList& fields)
    {
        QStringList quoted;
        quoted.reserve(fields.size());
        for (const QString& field : fields)
            quoted << CsvDocument::quoted(field);
        const QByteArray row = quoted.join(QLatin1String(CsvDocument::separatorText)).toUtf8()
            + CsvDocument::lineEndText;
        // Must come before m_buffer.data() is taken, since growing the vector may move its
        // storage.
        reserve(row.size());
        std::memcpy(m_buffer.data() + m_used, row.constData(), std::size_t(row.size()));
        m_used += std::size_t(row.size());
    }

    // Sample s of the laws from first to end, each law S samples after the one before,
    // little-endian; target, when given, gets the samples too.
    void appendSampleRow(const uchar* samples, qint64 perLaw, qint64 s, int first, int end, QVector<short>* target)
    {
        // Reserves the worst case, the longest text plus one separator or line end per cell, so
        // the loop can write through a bare pointer without checking the size.
        reserve(qint64(end - first) * (m_longestText + 1));
        char* out = m_buffer.data() + m_used;
        for (int law = first; law < end; ++law) {
            // Samples lie law after law, two bytes each: with 100 samples per law, sample 5 of law
            // 2 starts at byte 2 * (200 + 5) = 410. A CSV row therefore takes one sample from each
            // law's run.
            const qint16 sample = qFromLittleEndian<qint16>(samples + 2 * (perLaw * law + s));
            const std::size_t index = std::size_t(int(sample) + sampleValueOffset);
            const quint32 from = m_offsets[index];
            const quint32 length = m_offsets[index + 1] - from;
            std::memcpy(out, m_texts.data() + from, length);
            out += length;
            *out++ = law + 1 < end ? ',' : '\n';
            if (target)
                target->append(sample);
        }
        m_used = std::size_t(out - m_buffer.data());
    }

private:
    void reserve(qint64 bytes)
    {
        if (m_used + std::size_t(bytes) > m_buffer.size())
            m_buffer.resize(m_used + std::size_t(bytes));
    }

    std::vector<char> m_texts;
    std::vector<quint32> m_offsets;
    int m_longestText = 0;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
};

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

// Defined here because the unique_ptr member needs the complete SampleRows type to delete it.
CsvDataExporter::~CsvDataExporter() = default;

int CsvDataExporter::defaultFrameEnd(const FileNode* file)
{
    ParamSysLocker locker;
    hmi::model::ConfigNode* config = file->config();
    hmi::model::EncoderSetupNode* setup = config ? config->encoderSetup() : nullptr;
    // An encoded file stores the frame of position p in cell p, for p from 0 to the
    // count - 1: the count is the end, or the last position would be left out.
    if (setup && setup->mode()->isValue1or2())
        return setup->frameCount()->value();
    return file->store()->blockCount();
}

QString CsvDataExporter::cellText(short sample, bool raw)
{
    if (raw)
        return QString::number(sample);
    // The quotient in extended precision, as the amplitude views compute it.
    const long double amplitude =
        static_cast<long double>(sample) * static_cast<long double>(amplitudeMultiplier)
        / static_cast<long double>(amplitudeDivisor);
    // Sample 16384 gives 50.00153 and is written as 50.0015; reading that back gives about
    // 16383.99, which rounds to 16384 again.
    return QString::number(double(amplitude), 'g', amplitudeDigits);
}

short CsvDataExporter::cellSample(const QString& cell, bool raw, bool* ok, bool* clamped)
{
    if (clamped)
        *clamped = false;
    bool numeric = false;
    // The conversion also accepts texts such as "inf" and "nan", hence the separate test for a
    // finite value.
    double value = cell.trimmed().toDouble(&numeric);
    *ok = numeric && std::isfinite(value);
    if (!*ok)
        return 0;
    if (!raw)
        value *= double(amplitudeDivisor) * readFactor;
    value = std::round(value);
    // Values beyond the 16-bit range (a saturated or scaled reference) keep the sign and
    // the extreme they reach: wrapped, 150 % would read as a large negative echo.
    constexpr double lowest = std::numeric_limits<short>::min();
    constexpr double highest = std::numeric_limits<short>::max();
    // Compared after rounding, so a raw cell of 32767.4 becomes 32767 and does not count as
    // clamped.
    if (value < lowest || value > highest) {
        if (clamped)
            *clamped = true;
        return static_cast<short>(value < lowest ? lowest : highest);
    }
    return static_cast<short>(value);
}

short CsvDataExporter::amplitudeSample(const QString& cell, bool* clamped)
{
    bool ok = false;
    const short sample = cellSample(cell, false, &ok, clamped);
    return ok ? sample : 0;
}

QStringList CsvDataExporter::splitFields(const QString& line)
{
    const QChar separator = QLatin1Char(CsvDocument::separatorText[0]);
    const QChar quote = QLatin1Char(CsvDocument::quoteText[0]);
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != quote) {
                // Inside quotes a separator is plain text. With a comma as separator, "a,""b""",c
                // gives the two fields a,"b" and c.
                field += c;
            } else if (i + 1 < line.size() && line.at(i + 1) == quote) {
                field += quote;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == quote) {
            quoted = true;
        } else if (c == separator) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no separator after it. Adding it unconditionally means even an empty line
    // gives one field, which the parse methods rely on when they call first().
    fields << field;
    return fields;
}

void CsvDataExporter::write(QIODevice* device)
{
    beginDocument(device);
    if (m_fileId.isEmpty())
        return;
    int end = m_frameTo;
    if (end == -1) {
        try {
            // Held across both the lookup and the use of the node, so the file cannot leave the
            // tree in between; defaultFrameEnd() takes the lock again inside this one.
            ParamSysLocker locker;
            end = defaultFrameEnd(fileOfId(m_fileId));
        } catch (const ParamNotFoundException&) {
            end = -1;
        } catch (const ValueStoreError&) {
            // An end of -1 keeps the loop below from running, so the document gets its header rows
            // and no frames.
            end = -1;
        }
    }
    m_document.writeLabelledRow(QLatin1String(Keys::dataFormat),
                                QLatin1String(m_raw ? Keys::rawToken : Keys::amplitudeToken));
    m_document.writeSingleFieldRow(QLatin1String(Keys::note));

    m_rowIndex = m_frameFrom;
    m_rowCount = end;
    m_skippedBlockCount = 0;
    // qMax keeps the progress range from running backwards when the end lies before the first
    // frame.
    startProgress(tr("Exporting data to CSV file..."), tr("CSV Data Export"), m_frameFrom, qMax(m_frameFrom, end));
    // The cancel flag serves two purposes: the user sets it from the dialog, and writeNextRow()
    // sets it when the file is gone.
    while (m_rowIndex < m_rowCount && !m_progress->wasCanceled())
        writeNextRow();
    // The rows collected since the last flush are still in the buffer and must go out before it is
    // destroyed.
    if (m_rows && !m_rows->isEmpty())
        m_document.writeBytes(m_rows->bytes());
    // The text table belongs to one value of m_raw, so a later export builds its own.
    m_rows.reset();
    finish();
}

void CsvDataExporter::writeNextRow()
{
    QByteArray stored;
    hmi::model::ChainHandle current;
    try {
        ValueStore* store = nullptr;
        {
            ParamSysLocker locker;
            FileNode* file = fileOfId(m_fileId);
            store = file->store();
            if (file->worker())
                current = file->worker()->currentFrame();
        }
        // The store is read outside the tree lock: a recording may hold the store's own
        // lock meanwhile, and nothing waits for another thread under the tree lock.
        try {
            stored = store->readBlock(m_rowIndex);
        } catch (const Exception&) {
            // A failed read counts as a missing block: the null array makes the code below fall
            // back to the worker's current frame, if there is one.
            stored = QByteArray();
        }
    } catch (const ParamNotFoundException& e) {
        logError(QStringLiteral("CSV data export stopped: %1").arg(e.message()));
        if (m_progress)
            m_progress->cancel();
        return;
    }
    // Null and empty differ here: an empty but non-null block does not fall back to the worker's
    // frame, and writeFrame() returns at once for it.
    if (!stored.isNull())
        writeFrame(stored.constData(), stored.size());
    else if (!current.isEmpty())
        writeFrame(*current.frameSlot(), current.frameBytes());
    // Lets go of the worker's frame as soon as its samples are turned into text, before the
    // progress step.
    current.reset();
    if (m_rows && m_rows->isFull()) {
        m_document.writeBytes(m_rows->bytes());
        m_rows->clear();
    }
    rowWritten();
}

void CsvDataExporter::skipBlock(const QString& reason)
{
    // Each skip raises the count, but only the step from 0 to 1 logs.
    if (m_skippedBlockCount++ == 0)
        logWarning(QStringLiteral("CSV data export of %1: frame %2 %3; such frames and scans write no rows, later "
                                  "ones are not logged")
                       .arg(m_fileId)
                       .arg(m_rowIndex + 1)
                       .arg(reason));
}

void CsvDataExporter::writeFrame(const char* frame, qint64 available)
{
    if (!frame || available <= 0)
        return;
    if (available < hmi::model::frameHeaderBytes) {
        skipBlock(QStringLiteral("is shorter than a block header"));
        return;
    }
    const FrameBlockHeader first = hmi::model::readBlockHeader(reinterpret_cast<const uchar*>(frame));
    // The count comes from the record itself, so it is bounded before it is cast to int and sets
    // the length of the scan loop.
    if (first.blockCount == 0 || first.blockCount > hmi::model::maxChainBlocks) {
        skipBlock(QStringLiteral("counts %1 blocks").arg(first.blockCount));
        return;
    }
    const int firstScan = m_scan < 0 ? 0 : m_scan;
    const int lastScan = m_scan < 0 ? int(first.blockCount) - 1 : m_scan;
    // Blocks are gathered before the first row is written, so a frame without a usable block
    // leaves no lone frame row behind.
    std::vector<FrameBlock> blocks;
    for (int scan = firstScan; scan <= lastScan; ++scan) {
        const FrameBlock block = hmi::model::findFrameBlock(frame, available, quint32(scan));
        if (!block.isValid() || block.header.blockIndex != quint32(scan))
            skipBlock(QStringLiteral("has no block of scan %1 that fits its %2 bytes").arg(scan + 1).arg(available));
        else
            blocks.push_back(block);
    }
    if (blocks.empty())
        return;
    // Built on the first frame that has something to write, so an export without usable frames
    // never makes the table of texts.
    if (!m_rows)
        m_rows = std::make_unique<SampleRows>(m_raw);

    const QString ofWord = QLatin1String(Keys::ofWord);
    m_rows->appendRow({QLatin1String(Keys::frame), QString::number(m_rowIndex + 1), ofWord,
                       QString::number(m_rowCount)});
    for (const FrameBlock& block : blocks) {
        const FrameBlockHeader& header = block.header;
        // The end shown is the last scan of this export, not the number in the record: exporting
        // only the scan at index 1 writes "2 of 2".
        m_rows->appendRow({QLatin1String(Keys::scan), QString::number(header.blockIndex + 1), ofWord,
                           QString::number(lastScan + 1)});
        const int laws = int(header.channelCount);
        // An end beyond the block's laws is cut to their number, as scans may differ in it. With
        // 64 laws, a range from 3 to 4 gives the single column "Law 4".
        const int lawEnd = m_lawTo < 0 ? laws : qMin(m_lawTo, laws);
        const int lawStart = m_lawFrom >= 0 && m_lawFrom < lawEnd ? m_lawFrom : 0;
        const qint64 perLaw = header.points();
        m_rows->appendRow({QLatin1String(Keys::dimensions), QLatin1String(Keys::sampleCountText),
                           QString::number(perLaw), QLatin1String(Keys::lawCountText),
                           QString::number(qMax(0, lawEnd - lawStart))});
        // A block without laws in range keeps its dimensions row, which then says 0 laws, and gets
        // no titles or samples.
        if (lawEnd <= lawStart)
            continue;
        QStringList titles;
        for (int law = lawStart; law < lawEnd; ++law)
            titles << QLatin1String(Keys::lawTitlePrefix) + QString::number(law + 1);
        m_rows->appendRow(titles);
        const auto* samples = reinterpret_cast<const uchar*>(frame + block.offset + header.sampleOffset());
        for (qint64 s = 0; s < perLaw; ++s) {
            m_rows->appendSampleRow(samples, perLaw, s, lawStart, lawEnd, m_target);
            // Checked after each row, as one block can hold far more text than flushBytes.
            if (m_rows->isFull()) {
                m_document.writeBytes(m_rows->bytes());
                m_rows->clear();
            }
        }
    }
}

void CsvDataExporter::refuse(const QString& reason)
{
    // Only marks the read as failed; the parse methods return right after calling this, and the
    // loop in read() stops at its next test.
    m_refused = true;
    if (m_progress)
        m_progress->cancel();
    logError(QStringLiteral("CSV data file refused: %1").arg(reason));
}

bool CsvDataExporter::read(QIODevice* device)
{
    if (!m_target)
        return false;
    // The range of 0 to 1 stands until the first frame row brings the real numbers. m_raw is not
    // reset with the fields below: it keeps its value until a data type row sets it.
    startProgress(tr("Reading CSV file..."), tr("CSV Import"), 0, 1);
    m_target->clear();
    m_versionAccepted = false;
    m_refused = false;
    m_dataTypeRead = false;
    m_framesRead = 0;
    m_clampedCount = 0;
    m_skippedCellCount = 0;
    bool firstLine = true;
    while (!device->atEnd() && !m_refused && !m_progress->wasCanceled()) {
        QByteArray bytes = device->readLine(maximumLineLength + 1);
        // A quoted field may go on over the next lines; the bound holds for the whole record.
        bool insideQuotes = togglesQuoting(bytes);
        while (bytes.size() < maximumLineLength && insideQuotes && !device->atEnd()) {
            // Asks only for what is left of the limit, so joined lines together never exceed
            // maximumLineLength + 1 bytes.
            const QByteArray more = device->readLine(maximumLineLength + 1 - bytes.size());
            insideQuotes = insideQuotes != togglesQuoting(more);
            bytes += more;
        }
        // A record that reaches the limit still passes if it ends with a line end outside quotes,
        // or if the file ends there. So 65,536 characters and their line end are accepted, one
        // more character is not.
        if (bytes.size() >= maximumLineLength && !device->atEnd() && (!bytes.endsWith('\n') || insideQuotes)) {
            refuse(tr("a line is longer than %1 characters").arg(maximumLineLength));
            break;
        }
        // Removed before the test for "#", which the first header line would otherwise fail.
        // sizeof counts the terminating zero, so three bytes go.
        if (firstLine && bytes.startsWith(byteOrderMark))
            bytes.remove(0, int(sizeof(byteOrderMark)) - 1);
        firstLine = false;
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        if (bytes.isEmpty())
            continue;
        const QString line = QString::fromUtf8(bytes);
        // The second form is a header line whose first field was put in quotes; the line is still
        // unsplit at this point.
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("\"#")))
            parseHeaderLine(line);
        else if (m_versionAccepted)
            parseDataLine(line);
    }
    // A file without an accepted version line fails here, even if nothing else in it was refused.
    const bool result = !m_refused && !m_progress->wasCanceled() && m_versionAccepted;
    if (result && m_clampedCount > 0)
        logWarning(QStringLiteral("CSV data file: %1 values beyond the 16-bit range were taken as its ends")
                       .arg(m_clampedCount));
    if (result && m_skippedCellCount > 0)
        logWarning(QStringLiteral("CSV data file: %1 cells that are no number were skipped").arg(m_skippedCellCount));
    m_progress->setValue(m_rowCount);
    delete m_progress;
    m_progress = nullptr;
    return result;
}

void CsvDataExporter::parseHeaderLine(const QString& line)
{
    const QStringList fields = splitFields(line);
    const QString key = fields.first();
    if (key == QLatin1String(Keys::version)) {
        bool ok = false;
        const double version = fields.value(1).trimmed().toDouble(&ok);
        // Written as a negated comparison so that "nan", which converts without error, is refused
        // as well.
        if (!ok || !(version >= minimumVersion)) {
            refuse(tr("format version \"%1\" is not supported").arg(fields.value(1)));
            return;
        }
        m_versionAccepted = true;
    } else if (key == QLatin1String(Keys::dataFormat)) {
        const QString format = fields.value(1);
        m_raw = format == QLatin1String(Keys::rawToken);
        if (!m_raw && format != QLatin1String(Keys::amplitudeToken))
            refuse(tr("unknown data format \"%1\"").arg(format));
        else
            m_dataTypeRead = true;
    } else if (key == QLatin1String(Keys::frame)) {
        // Counted before the numbers are checked, so a frame row with unreadable numbers still
        // counts.
        ++m_framesRead;
        int frame = 0;
        int end = 0;
        if (!headerNumber(fields, 1, &frame) || !headerNumber(fields, 3, &end))
            return;
        // The file counts from 1 and the index from 0: frame 3 of 10 gives index 2 and a maximum
        // of 10.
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

void CsvDataExporter::parseDataLine(const QString& line)
{
    const QStringList fields = splitFields(line);
    bool numeric = false;
    // Tells sample rows from the law title rows, whose first field is text such as "Law 1".
    fields.first().trimmed().toDouble(&numeric);
    if (!numeric) {
        qDebug() << "CSV data line skipped:" << fields;
        return;
    }
    // m_lawFrom is a column position in this file, not the law number in the title: an export of
    // law 5 alone is read back with 0. A row too short for the column is passed over without being
    // counted.
    if (m_lawFrom < 0 || m_lawFrom >= fields.size() || !m_target)
        return;
    // Tested before appending, so the target holds at most 2,097,152 samples when the file is
    // refused.
    if (m_target->size() >= maximumSampleCount) {
        refuse(tr("more than %1 samples").arg(maximumSampleCount));
        return;
    }
    bool ok = false;
    bool clamped = false;
    const short sample = cellSample(fields.at(m_lawFrom), m_raw, &ok, &clamped);
    if (!ok) {
        ++m_skippedCellCount;
        return;
    }
    m_target->append(sample);
    // A clamped sample has been kept; the count only feeds the warning at the end of the read.
    if (clamped)
        ++m_clampedCount;
}

} // namespace hmi::ui

/*
 * Writes the lines of a view as CSV rows, with amplitudes, gate differences or beam positions as
 * the content. A common base starts the document, reads the unit system and then asks the concrete
 * exporter for its title rows before its data rows. That order matters, because the gate and
 * position exporters also collect their divisor, scale or beam boundaries while writing titles.
 * The data rows then work from those copies and the view data, without taking the tree lock. A
 * value that cannot be given becomes a placeholder field, so the fields after it keep their
 * columns.
 */
#include "views2d/viewdataexport.h"

#include "views2d/viewbase.h"
#include "views2d/viewwidget.h"

#include "base/logger.h"
#include "model/config/scanarrays.h"
#include "model/config/scannode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/state/viewnode.h"
#include "param/displayunits.h"
#include "param/paramsys.h"

#include <QDebug>
#include <QProgressDialog>
#include <QVariant>

#include <cmath>
#include <cstdlib>
#include <exception>

namespace hmi::views2d {

using hmi::param::ParamSysLocker;

namespace {

// The alternative unit system of the preferences of the file's tree; the base system
// when there are none.
bool readInchUnits(const QString& fileId)
{
    // Any standard exception here costs only the unit choice: it is logged and the export
    // continues in the base system.
    try {
        ParamSysLocker locker;
        hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
        const hmi::param::Param* file = files ? files->tryChild(fileId) : nullptr;
        return file && hmi::param::unitSystemOf(file) == 1;
    } catch (const std::exception& e) {
        logWarning(QStringLiteral("CSV export: no unit system: ") + QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// A double property of the view; fallback when it has none that reads as a number.
double viewDoubleProperty(const ViewBase* view, const char* name, double fallback)
{
    if (!view)
        return fallback;
    bool ok = false;
    const double value = view->property(name).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

} // namespace

// --- the common part ------------------------------------------------------------------

double CsvViewDataExporter::inchesPerMm()
{
    return hmi::param::units::B;
}

CsvViewDataExporter::CsvViewDataExporter(QWidget* parent, const ViewData& data)
    : CsvFile(parent)
    , m_data(data)
{
}

// Without a file id the document ends after its beginning, with no titles or rows. The unit system
// must be read before the titles, because lengthUnitText depends on it.
void CsvViewDataExporter::write(QIODevice* device)
{
    beginDocument(device);
    if (m_fileId.isEmpty())
        return;
    m_inchUnits = readInchUnits(m_fileId);
    writeTitleRows();
    writeRows(m_data.items.size());
}

void CsvViewDataExporter::traceRow() const
{
    qDebug().noquote() << QStringLiteral("CSV export row") << m_rowIndex;
}

// Climbs from the direct parent and takes the nearest view widget. The result is null when no
// ancestor is one, and the exporters then fall back to defaults or placeholders.
ViewBase* CsvViewDataExporter::view() const
{
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* host = qobject_cast<ViewWidget*>(widget))
            return host->view();
    return nullptr;
}

// Keeps six significant digits, so 12.34567 is written as 12.3457 and 1234567 as 1.23457e+06.
// Infinities and NaN become placeholders.
void CsvViewDataExporter::addNumber(double value)
{
    if (std::isfinite(value))
        m_document.addField(QString::number(value, 'g', 6));
    else
        addPlaceholder();
}

void CsvViewDataExporter::addPlaceholder()
{
    m_document.addField(QLatin1String(placeholderText));
}

void CsvViewDataExporter::writeRangeRow()
{
    // Both ends are handed over as a single value, such as 0,99.
    m_document.writeLabelledRow(tr("Lines"), QStringLiteral("%1,%2").arg(m_data.first).arg(m_data.last));
}

QString CsvViewDataExporter::lengthUnitText() const
{
    return m_inchUnits ? tr("in") : tr("mm");
}

// --- amplitudes -------------------------------------------------------------------

CsvAmplitudeExporter::CsvAmplitudeExporter(QWidget* parent, const ViewData& data, bool amplitude)
    : CsvViewDataExporter(parent, data)
    , m_amplitude(amplitude)
{
}

void CsvAmplitudeExporter::writeTitleRows()
{
    m_document.writeSingleFieldRow(m_amplitude ? tr("Amplitude Data") : tr("Raw Data"));
    m_document.writeLabelledRow(tr("Amplitude unit"), m_amplitude ? tr("%") : tr("sample"));
    m_document.writeLabelledRow(tr("Length unit"), lengthUnitText());
    writeRangeRow();
}

void CsvAmplitudeExporter::writeNextRow()
{
    m_document.addField(QString::number(m_rowIndex));
    const SampleBuffer& line = currentLine();
    // A null line counts as zero samples; its row is still written with the index alone, so row
    // numbers keep matching the view's lines.
    const quint32 count = line.isNull() ? 0 : line.count();
    for (quint32 i = 0; i < count; ++i) {
        const qint16 sample = line.at(i);
        // Tested on the raw sample, before any scaling; the limit itself still counts as a value.
        if (sample > largestAmplitude)
            addPlaceholder();
        else if (m_amplitude)
            addNumber(double(sample) * double(percentFactor) / double(fullScale));
        else
            addNumber(double(sample));
    }
    m_document.endRow();
    rowWritten();
}

// --- gate differences ---------------------------------------------------------------

CsvGateDifferenceExporter::CsvGateDifferenceExporter(QWidget* parent, const ViewData& data, bool withOffset)
    : CsvViewDataExporter(parent, data)
    , m_withOffset(withOffset)
{
}

void CsvGateDifferenceExporter::writeTitleRows()
{
    const ViewBase* source = view();
    // Reset first, so that a missing view, a missing scan or a failed read cannot leave the
    // divisor of an earlier run in use.
    m_divisor = 0;
    if (source) {
        try {
            ParamSysLocker locker;
            hmi::model::ViewNode* node = source->viewNode();
            hmi::model::ScanNode* scan = node ? node->scan() : nullptr;
            if (scan)
                m_divisor = scan->sampleDivisor().value();
        } catch (const std::exception& e) {
            logWarning(QStringLiteral("CSV export: no sample divisor: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    // The export goes on regardless: the title shows the divisor as it is, and each sample of the
    // data rows becomes a placeholder.
    if (m_divisor <= 0)
        logWarning(QStringLiteral("CSV export: the view has no sample divisor; gate differences are left out"));
    m_scale = viewDoubleProperty(source, scaleProperty, 1.0);
    // Without the offset option this is 0, so the rows can add it unconditionally.
    m_offset = m_withOffset ? viewDoubleProperty(source, offsetProperty, 0.0) : 0.0;
    m_document.writeSingleFieldRow(tr("Gate Difference Data"));
    m_document.writeLabelledRow(tr("Divisor"), QString::number(m_divisor));
    m_document.writeLabelledRow(tr("Scale"), QString::number(m_scale, 'g', 6));
    m_document.writeLabelledRow(tr("Offset"), QString::number(m_offset, 'g', 6));
    writeRangeRow();
}

void CsvGateDifferenceExporter::writeNextRow()
{
    m_document.addField(QString::number(m_rowIndex));
    const SampleBuffer& line = currentLine();
    const quint32 count = line.isNull() ? 0 : line.count();
    // Stands in for both sides of a null line, so that the two references have a list to bind to.
    static const QVector<int> none;
    const QVector<int>& first = line.isNull() ? none : line.side(SampleBuffer::ThirdSide);
    const QVector<int>& second = line.isNull() ? none : line.side(SampleBuffer::FourthSide);
    for (quint32 i = 0; i < count; ++i) {
        // Guards the division and both list accesses below: a divisor of zero or a side shorter
        // than the line yields a placeholder instead.
        if (line.at(i) > largestAmplitude || m_divisor <= 0 || int(i) >= first.size() || int(i) >= second.size()) {
            addPlaceholder();
            continue;
        }
        // Widened to 64 bits before subtracting, because two int positions far apart could
        // overflow. The absolute value makes the order of the sides irrelevant.
        const double distance = double(std::llabs(qint64(first.at(int(i))) - qint64(second.at(int(i)))));
        // Positions 1200 and 1000 with divisor 100, scale 0.5 and offset 3 give 200 / 100 * 0.5 +
        // 3 = 4.
        addNumber(distance / m_divisor * m_scale + m_offset);
    }
    m_document.endRow();
    rowWritten();
}

// --- positions ----------------------------------------------------------------------

CsvPositionExporter::CsvPositionExporter(QWidget* parent, const ViewData& data)
    : CsvViewDataExporter(parent, data)
{
}

void CsvPositionExporter::writeTitleRows()
{
    // Emptied first, since the loop below appends and a second run would otherwise add the beams
    // again. If the read fails early, the empty lists make coordinateAt refuse every position.
    m_starts.clear();
    m_ends.clear();
    if (const ViewBase* source = view()) {
        try {
            ParamSysLocker locker;
            hmi::model::ViewNode* node = source->viewNode();
            if (hmi::model::ScanNode* scan = node ? node->scan() : nullptr) {
                hmi::model::BeamOutlineTable& table = scan->beamTable();
                // Refreshed under the tree lock before its records are read, and only the two
                // boundaries are copied, so the rows need no access to the tree.
                table.refresh();
                for (const hmi::model::BeamOutlineRecord& beam : table.first()) {
                    m_starts.append(beam.values[hmi::model::BeamOutlineRecord::Boundary1X]);
                    m_ends.append(beam.values[hmi::model::BeamOutlineRecord::Boundary2X]);
                }
            }
        } catch (const std::exception& e) {
            logWarning(QStringLiteral("CSV export: no beam outlines: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    // Reported once here, because coordinateAt refuses each position in this case and the rows
    // would otherwise show placeholders without a reason.
    if (data().positionsPerBeam <= 0)
        logWarning(QStringLiteral("CSV export: no positions per beam; positions are left out"));
    m_document.writeSingleFieldRow(tr("Position Data"));
    m_document.writeLabelledRow(tr("Length unit"), lengthUnitText());
    writeRangeRow();
    // The columns are those of the first line the view has.
    m_document.addField(tr("Time / Beam start"));
    // Null lines are passed over until one supplies the columns; if there is none, the header has
    // only its first field.
    for (const SampleBuffer& line : data().items) {
        if (line.isNull())
            continue;
        double coordinate = 0.0;
        for (int position : line.side(SampleBuffer::FirstSide)) {
            const int perBeam = data().positionsPerBeam;
            // Rounds down to the first position of the beam: with 100 positions per beam, 250
            // becomes 200, the start of beam 2. The value -1 makes coordinateAt refuse, which
            // gives a placeholder.
            const int beamStart = perBeam > 0 && position >= 0 ? position - position % perBeam : -1;
            if (coordinateAt(beamStart, coordinate))
                addNumber(coordinate);
            else
                addPlaceholder();
        }
        break;
    }
    m_document.endRow();
}

// Interpolates linearly between the two boundaries of the beam. With 4 positions per beam,
// position 10 is beam 2 with remainder 2, so boundaries 20 and 28 give 24. The output parameter is
// meaningful only when the result is true.
bool CsvPositionExporter::coordinateAt(int position, double& coordinate) const
{
    const int perBeam = data().positionsPerBeam;
    if (perBeam <= 0 || position < 0)
        return false;
    const int beam = position / perBeam;
    // Checking one list is enough because starts and ends are appended in pairs.
    if (beam >= m_starts.size())
        return false;
    // Stays below 1, so the last position of a beam does not reach its end: with 4 positions it
    // stops at 0.75.
    const double fraction = double(position % perBeam) / perBeam;
    coordinate = m_starts.at(beam) + fraction * (m_ends.at(beam) - m_starts.at(beam));
    if (inchUnits())
        coordinate *= inchesPerMm();
    return std::isfinite(coordinate);
}

void CsvPositionExporter::writeNextRow()
{
    const SampleBuffer& line = currentLine();
    if (line.isNull()) {
        addPlaceholder();
    } else {
        // Read as a signed 32-bit number before scaling, so the bit pattern 0xFFFFFFFF counts as
        // -1 and not as a huge time.
        addNumber(double(qint32(line.attributeA())) / timeFactor);
        const QVector<int>& positions = line.side(SampleBuffer::FirstSide);
        double coordinate = 0.0;
        // Runs over the positions, not the samples, so a position without a sample still gets its
        // field, as a placeholder.
        for (int i = 0; i < positions.size(); ++i) {
            // The count test must come first, since it keeps the sample access within the line.
            if (quint32(i) < line.count() && line.at(quint32(i)) <= largestAmplitude
                && coordinateAt(positions.at(i), coordinate))
                addNumber(coordinate);
            else
                addPlaceholder();
        }
    }
    m_document.endRow();
    rowWritten();
}

} // namespace hmi::views2d

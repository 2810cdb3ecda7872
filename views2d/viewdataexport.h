#pragma once
// The CSV exports of the data behind a 2D view: one row per line the view holds, each
// row its number and then one cell per sample: the amplitudes (CsvAmplitudeExporter),
// the distance between the line's two gate positions (CsvGateDifferenceExporter) or the
// lateral position of each sample's beam (CsvPositionExporter). A view kind builds one on
// its stack with its widget as parent and saves it:
//
//     CsvAmplitudeExporter exporter(viewWidget, data, true);
//     exporter.save(path);
//
// A sample that is a reserved code (above 32752), and a value that cannot be computed,
// is written as the placeholder cell. The settings of the view (its scan's sample divisor
// and beam outlines, its scale and offset properties) and the unit system are read when
// the export starts. GUI thread only.

#include "views2d/samples/samplebuffer.h"

#include "ui/csvfile.h"

#include <QList>
#include <QVector>

namespace hmi::views2d {

class ViewBase;

// What a view hands to its export: its lines in row order (a null buffer is a line the
// view has not got) and the range of them it shows.
struct ViewData
{
    QList<SampleBuffer> items;
    int first = 0;
    int last = -1;
    // How many line positions one beam spans (the per-beam line's positions are beams).
    int positionsPerBeam = 1;
};

// The base of the three: the view's data, the long export under its progress dialog.
class CsvViewDataExporter : public hmi::ui::CsvFile
{
    Q_OBJECT
public:
    // The cell of a reserved sample code and of a value that cannot be computed.
    static constexpr char placeholderText[] = "N/A";
    // Samples above this are reserved codes, not amplitudes.
    static constexpr int largestAmplitude = 32752;
    // Lengths are stored in mm; the alternative unit system shows inches.
    static double inchesPerMm();

    CsvViewDataExporter(QWidget* parent, const ViewData& data);

    const ViewData& data() const { return m_data; }
    // Whether lengths go out in the alternative unit system: read when the export starts.
    bool inchUnits() const { return m_inchUnits; }

    // The header block, the title rows (writeTitleRows) and one row per line; nothing
    // but an empty file when the window shows no file.
    void write(QIODevice* device) override;
    // Writes the current row index to the debug output; the file is not touched.
    void traceRow() const;

protected:
    virtual void writeTitleRows() = 0;
    // The view whose widget (or a widget inside it) is the exporter's parent; null when
    // there is none. Caller holds no tree lock.
    ViewBase* view() const;
    // The current line; null when the view has not got it.
    const SampleBuffer& currentLine() const { return m_data.items.at(m_rowIndex); }
    void addNumber(double value);
    void addPlaceholder();
    QString lengthUnitText() const;
    // The title row of the range of lines the view shows.
    void writeRangeRow();

private:
    ViewData m_data;
    bool m_inchUnits = false;
};

// Each sample as an amplitude: in percent of full scale (sample × 100 / 32767), or raw.
class CsvAmplitudeExporter : public CsvViewDataExporter
{
    Q_OBJECT
public:
    static constexpr float percentFactor = 100.0f;
    static constexpr float fullScale = 32767.0f;

    CsvAmplitudeExporter(QWidget* parent, const ViewData& data, bool amplitude);
    bool isAmplitude() const { return m_amplitude; }
    void writeNextRow() override;

protected:
    void writeTitleRows() override;

private:
    bool m_amplitude;
};

// Per sample, the distance between the line's two gate positions (its third and fourth
// side tables): |a − b| / divisor × scale, plus the offset when asked. The divisor is
// the sample divisor of the view's scan, scale and offset the view's properties below
// (1 and 0 when it has none). Without a divisor, every value is the placeholder.
class CsvGateDifferenceExporter : public CsvViewDataExporter
{
    Q_OBJECT
public:
    static constexpr char scaleProperty[] = "exportScale";
    static constexpr char offsetProperty[] = "exportOffset";

    CsvGateDifferenceExporter(QWidget* parent, const ViewData& data, bool withOffset);
    int divisor() const { return m_divisor; }
    double scale() const { return m_scale; }
    double offset() const { return m_offset; }
    void writeNextRow() override;

protected:
    void writeTitleRows() override;

private:
    int m_divisor = 0;
    double m_scale = 1.0;
    double m_offset = 0.0;
    bool m_withOffset;
};

// Per line its time (the line's first attribute, in thousandths) and per position of
// its first side table the lateral coordinate there: between the start and the end of
// the beam the position falls in (the boundaries of the scan's beam outlines), by the
// position's fraction of the beam. A column-header row gives each column's beam start.
class CsvPositionExporter : public CsvViewDataExporter
{
    Q_OBJECT
public:
    static constexpr double timeFactor = 1000.0;

    CsvPositionExporter(QWidget* parent, const ViewData& data);
    // The beams' start and end coordinates read when the export started.
    const QVector<double>& beamStarts() const { return m_starts; }
    void writeNextRow() override;

protected:
    void writeTitleRows() override;

private:
    // Whether position names a beam; sets its coordinate (in the export's unit).
    bool coordinateAt(int position, double& coordinate) const;

    QVector<double> m_starts;
    QVector<double> m_ends;
};

} // namespace hmi::views2d

#pragma once
// The data CSV file: the acquisition data of the current file as comma-separated text,
// and the reader that takes one focal-law column of such a file back into 16-bit
// samples (the reference A-scan import). Built on the caller's stack for one load:
//
//     QVector<short> samples;
//     CsvDataExporter importer(window, 0, 0, 1, 0, 1, false);
//     importer.setTarget(&samples);
//     if (importer.load(path)) ...
//
// The writer of the data rows is not here yet: saving writes the header block only.
//
// A file is read as header lines (beginning with "#") and data lines. The header lines
// decide whether the file is taken (a format version of at least minimumVersion, a known
// data format) and from which line on data lines count: only after the version line.
// A data line whose first field is a number gives one sample from the field of the first
// focal law; other data lines are skipped.

#include "ui/csvfile.h"

#include <QVector>

namespace hmi::report {

class CsvDataExporter : public hmi::ui::CsvFile
{
    Q_OBJECT
public:
    // The keys of the header lines and the data-format tokens.
    struct Keys
    {
        static constexpr const char* version = hmi::ui::CsvFile::HeaderLabels::formatVersion;
        static constexpr char dataFormat[] = "#Data type";
        static constexpr char frame[] = "#Frame";
        static constexpr char scan[] = "#Scan";
        static constexpr char dimensions[] = "#Size";
        static constexpr char amplitudeToken[] = "Amplitude(%)";
        static constexpr char rawToken[] = "Raw samples(16bit)";
    };
    static constexpr int minimumVersion = 1;
    // An amplitude cell is the sample times the multiplier over the divisor (percent of
    // full scale); the reader multiplies by the divisor and the read factor.
    static constexpr float amplitudeMultiplier = 100.0f;
    static constexpr float amplitudeDivisor = 32767.0f;
    static constexpr double readFactor = 0.01;
    // The most samples one A-scan holds (a 21-bit point count); a file that gives more is refused.
    static constexpr int maximumSampleCount = 1 << 21;
    // A longer line is no line of these files: the file is refused.
    static constexpr int maximumLineLength = 1 << 16;

    // scan -1: every scan; frameTo and lawTo are exclusive ends, -1 up to the last.
    CsvDataExporter(QWidget* parent, int scan, int frameFrom, int frameTo, int lawFrom, int lawTo, bool raw);
    // Every scan, frame and law, amplitudes.
    explicit CsvDataExporter(QWidget* parent);
    ~CsvDataExporter() override;

    // The vector a read fills (cleared first); the caller keeps it. Without one, reads fail.
    void setTarget(QVector<short>* target) { m_target = target; }

    bool read(QIODevice* device) override;
    void parseHeaderLine(const QString& line);
    void parseDataLine(const QString& line);

    int scan() const { return m_scan; }
    int frameFrom() const { return m_frameFrom; }
    int frameTo() const { return m_frameTo; }
    int lawFrom() const { return m_lawFrom; }
    int lawTo() const { return m_lawTo; }
    bool isRaw() const { return m_raw; }
    bool isVersionAccepted() const { return m_versionAccepted; }

    // The sample an amplitude cell stands for: rounded half away from zero, clamped to the
    // 16-bit range (beyond full scale is logged); 0 for a text that is no finite number.
    // clamped, when given, tells whether the cell lay beyond the range.
    static short amplitudeSample(const QString& cell, bool* clamped = nullptr);
    // How many amplitude cells of the last read were clamped.
    int clampedCount() const { return m_clampedCount; }

private:
    // Ends the read without success and logs why.
    void refuse(const QString& reason);

    int m_scan;
    int m_frameFrom;
    int m_frameTo;
    int m_lawFrom;
    int m_lawTo;
    bool m_raw;
    bool m_versionAccepted = false;
    bool m_refused = false;
    int m_clampedCount = 0;
    QVector<short>* m_target = nullptr;
};

} // namespace hmi::report

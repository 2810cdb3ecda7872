#pragma once
// The data CSV file: the acquisition data of the current file as comma-separated text,
// and the reader that takes one focal-law column of such a file back into 16-bit
// samples (the reference A-scan import). Built on the caller's stack for one save or load:
//
//     CsvDataExporter exporter(view, scan, frame, frame + 1, law, law + 1, false);
//     if (!exporter.save(path)) ...
//
//     QVector<short> samples;
//     CsvDataExporter importer(window, 0, 0, 1, 0, 1, false);
//     importer.setTarget(&samples);
//     if (importer.load(path)) ...
//
// After the header block, an export writes the data format, a note, and per frame and
// exported scan: a frame row, a scan row, the dimensions (samples and laws), the law
// titles and one row per sample with one cell per law. Frames come from the file's store
// (the worker's current frame where the store has none) and are walked by the one block
// header reader: a frame or a scan whose blocks do not fit the frame's bytes, or a scan
// the frame lacks, writes no rows (logged once per export).
//
// A file is read as header lines (beginning with "#") and data lines. The header lines
// decide whether the file is taken (a format version of at least minimumVersion, a known
// data format) and from which line on data lines count: only after the version line.
// A data line whose first field is a number gives one sample from the field of the first
// focal law; other data lines are skipped. Fields may be quoted as spreadsheets quote
// them, and a spreadsheet's byte-order mark is ignored.
//
// GUI thread only; the tree is read under its lock, one frame at a time.

#include "ui/csvfile.h"

#include <QVector>

#include <memory>

namespace hmi::model {
class FileNode;
}

namespace hmi::ui {

class CsvDataExporter : public CsvFile
{
    Q_OBJECT
public:
    // The keys of the header lines, the data-format tokens and the other fixed texts of
    // the file. They are the file format: neither translated nor changed.
    struct Keys
    {
        static constexpr const char* version = CsvFile::HeaderLabels::formatVersion;
        static constexpr char dataFormat[] = "#Data type";
        static constexpr char frame[] = "#Frame";
        static constexpr char scan[] = "#Scan";
        static constexpr char dimensions[] = "#Size";
        static constexpr char amplitudeToken[] = "Amplitude(%)";
        static constexpr char rawToken[] = "Raw samples(16bit)";
        static constexpr char note[] = "One row per sample, one column per focal law, law 1 first here";
        // Between the number and the end in the frame and scan rows.
        static constexpr char ofWord[] = "of";
        static constexpr char sampleCountText[] = "samples:";
        static constexpr char lawCountText[] = "laws:";
        static constexpr char lawTitlePrefix[] = "Law ";
    };
    static constexpr int minimumVersion = 1;
    // An amplitude cell is the sample times the multiplier over the divisor (percent of
    // full scale); the reader multiplies by the divisor and the read factor. Six
    // significant digits are enough for every 16-bit sample to read back as itself.
    static constexpr float amplitudeMultiplier = 100.0f;
    static constexpr float amplitudeDivisor = 32767.0f;
    static constexpr double readFactor = 0.01;
    static constexpr int amplitudeDigits = 6;
    // The most samples one A-scan holds (a 21-bit point count); a file that gives more is refused.
    static constexpr int maximumSampleCount = 1 << 21;
    // A longer line is no line of these files: the file is refused.
    static constexpr int maximumLineLength = 1 << 16;
    // Sample rows are collected and written in pieces of about this many bytes.
    static constexpr int flushBytes = 1 << 20;

    // scan -1: every scan; frameTo and lawTo are exclusive ends, -1 up to the last.
    CsvDataExporter(QWidget* parent, int scan, int frameFrom, int frameTo, int lawFrom, int lawTo, bool raw);
    // Every scan, frame and law, amplitudes.
    explicit CsvDataExporter(QWidget* parent);
    ~CsvDataExporter() override;

    // Exports append every sample they write to target, and reads fill it (cleared
    // first); the caller keeps it. Without one, reads fail.
    void setTarget(QVector<short>* target) { m_target = target; }

    void write(QIODevice* device) override;
    bool read(QIODevice* device) override;
    // One frame of the export.
    void writeNextRow() override;
    void parseHeaderLine(const QString& line);
    void parseDataLine(const QString& line);

    // The end (exclusive) of the frames an export of the whole file covers: the encoder's
    // position count for an encoded acquisition (every position has a frame cell), else
    // the number of frames in the file's store. The export and the dialog that offers
    // the range both take it. Takes the tree lock; throws what the tree and the store
    // throw for a file without them.
    static int defaultFrameEnd(const hmi::model::FileNode* file);

    // The fields of a line, split at the separator and unquoted as RFC 4180 has it
    // (a quoted field may hold separators and doubled quotes).
    static QStringList splitFields(const QString& line);

    int scan() const { return m_scan; }
    int frameFrom() const { return m_frameFrom; }
    int frameTo() const { return m_frameTo; }
    int lawFrom() const { return m_lawFrom; }
    int lawTo() const { return m_lawTo; }
    bool isRaw() const { return m_raw; }
    bool isVersionAccepted() const { return m_versionAccepted; }

    // The text of a sample's cell: the decimal sample, or the amplitude with
    // amplitudeDigits significant digits; '.' as the decimal point whatever the locale.
    static QString cellText(short sample, bool raw);
    // The sample a cell stands for: rounded half away from zero, clamped to the 16-bit
    // range (clamped, when given, tells whether it was); false in ok for a text that is
    // no finite number.
    static short cellSample(const QString& cell, bool raw, bool* ok, bool* clamped = nullptr);
    // cellSample for an amplitude cell, 0 for one that is no number.
    static short amplitudeSample(const QString& cell, bool* clamped = nullptr);
    // How many cells of the last read were clamped, and how many were no number and skipped.
    int clampedCount() const { return m_clampedCount; }
    int skippedCellCount() const { return m_skippedCellCount; }
    // What the last read found of the file's own rows: its data type row, and how many
    // frame rows (one a frame an export wrote; none in a file written by hand).
    bool dataTypeRead() const { return m_dataTypeRead; }
    int framesRead() const { return m_framesRead; }
    // How many frames and scans the last export had to leave without rows.
    int skippedBlockCount() const { return m_skippedBlockCount; }

private:
    class SampleRows;

    // Ends the read without success and logs why.
    void refuse(const QString& reason);
    // Writes the rows of one frame record of available bytes.
    void writeFrame(const char* frame, qint64 available);
    void skipBlock(const QString& reason);

    int m_scan;
    int m_frameFrom;
    int m_frameTo;
    int m_lawFrom;
    int m_lawTo;
    bool m_raw;
    bool m_versionAccepted = false;
    bool m_refused = false;
    bool m_dataTypeRead = false;
    int m_framesRead = 0;
    int m_clampedCount = 0;
    int m_skippedCellCount = 0;
    int m_skippedBlockCount = 0;
    QVector<short>* m_target = nullptr;
    std::unique_ptr<SampleRows> m_rows;
};

} // namespace hmi::ui

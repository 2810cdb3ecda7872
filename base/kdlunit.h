#pragma once
// A worker unit of the base library: it replays the recorded unit data file as
// frames. Once started, it keeps the data file open and, on its own thread, builds
// one frame per cycle: for each stream a 256-byte block header, the channel headers
// and, per channel, samples read from one row of the recorded matrix. The
// library's start-up makes one unit per unit file; other code finds units by name
// and drives them through the ThreadedObject interface.
//
// Two values, valueA and valueB, travel in every frame header; while a unit runs
// the unit monitor may show and change them.

#include "base/threadedobject.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QVector>

namespace hmi {

// The unit data file: a little-endian header of three 32-bit counts (rows, columns,
// frames) followed by the frames, each a row-major matrix of 16-bit samples. It is
// read with pread, never mapped: a file changed from outside during a run only gives
// fewer samples, where a map of a shortened file would end the program.
struct UnitDataSource
{
    static const int headerSize = 12;

    int rows = 0;
    int columns = 0;
    int framesInFile = 0;
    const uchar* data = nullptr; // the whole file in memory, or null: read from file
    qint64 fileSize = 0;         // bytes of the file when it was opened
    int frameBytes = 0;          // rows * columns * 2
    QFile file;

    // Copies up to length bytes of the file from offset to target and returns how many
    // were there.
    qint64 read(qint64 offset, char* target, qint64 length) const;
};

class KdlUnit : public ThreadedObject
{
    Q_OBJECT
public:
    // The file under the base directory that every unit replays.
    static const char dataFileName[];
    // Units made from this file announce 32-bit samples.
    static const char wideSampleFileName[];
    // Header fields of a frame block that limit a stream.
    static const quint32 maxSampleCount = 0x1FFFFF;
    static const int maxChannels = 0x7FF;
    static const int blockHeaderSize = 256;
    static const int channelHeaderSize = 16;
    // Share of the cycles in modes 3 and 4 whose frame is ready in time.
    static const double onTimeChance;
    static const quint32 randomSeed = 1;

    KdlUnit(const QString& name, const QString& fileName);
    ~KdlUnit() override;

    // Maps the data file, sizes the ring and starts the thread. Raises Exception with
    // code 5 when the data file cannot be read or a stream does not fit its recorded
    // frames, and with code 4 when the file's header does not describe its contents.
    void start() override;
    void setConfig(const UnitConfig& config) override;
    // A null pointer leaves its value; the monitor is refreshed in any case.
    void setValues(const int* valueA, const int* valueB);
    void values(int* valueA, int* valueB) const;

    void refreshTiming() override;
    int minCycleMs() const { return m_minCycleMs.load(); }
    int sampleBits() const override;
    QString stateText() const override;
    // Also refuses what the frame header cannot carry: more than maxSampleCount points
    // or more than maxChannels channels.
    bool isValidStream(const StreamDescriptor& stream) const override;

    // 0 on success, 1 when the file cannot be opened or read or is empty (logged).
    // Raises Exception (code 4) when the header does not match the file.
    int openDataFile(const QString& path);
    const UnitDataSource& dataSource() const { return m_source; }
    // A channel whose samples would lie outside its recorded frame keeps zero samples, and
    // so do the samples the file no longer holds (then *shortened is set, when given).
    QByteArray buildFrame(const QList<StreamDescriptor*>& streams, const UnitDataSource& source,
                          quint32 frameIndex, int valueA, int valueB, qint64 elapsedMs,
                          bool* shortened = nullptr) const;
    // The same frame written into frameBytes bytes at frame: the blocks that fit whole,
    // zero behind them.
    void writeFrame(char* frame, qint64 frameBytes, const QList<StreamDescriptor*>& streams,
                    const UnitDataSource& source, quint32 frameIndex, int valueA, int valueB, qint64 elapsedMs,
                    bool* shortened = nullptr) const;

protected:
    void produceFrame() override;
    void work(int timeoutMs) override;
    void pace(double periodSeconds) override;
    FramePointer frameData(int slot) override;
    void onFinished() override;
    // The recording start() replays.
    virtual QString dataFilePath() const;
    // Sets both header values from the worker thread, without the monitor.
    void stampValues(int valueA, int valueB);
    // False builds every cycle's frame at once: no minimum cycle, no pacing and no late
    // frames, for a recording made as fast as the machine allows.
    virtual bool isPaced() const { return true; }

private:
    void closeDataFile();
    // Raises Exception (code 5) for the first stream that reads outside the recorded frames.
    void checkStreamsFitSource() const;

    UnitDataSource m_source;
    QVector<QByteArray> m_frameRing;
    // The ring's bytes, detached by start() so that the worker never touches Qt's sharing.
    QVector<char*> m_slots;
    QElapsedTimer m_cycleTimer; // worker thread during a run
    std::atomic<int> m_minCycleMs{0};
    bool m_lateFrame = false;   // worker thread
    bool m_shortenedLogged = false; // worker thread during a run
    // Read by the worker while the owner and the monitor write them.
    std::atomic<int> m_valueA{0};
    std::atomic<int> m_valueB{0};
    // Worker thread during a run; seeded by start(). The late-frame draws have their own
    // generator, so that a run's sequence of late frames does not depend on timing.
    QRandomGenerator m_jitter;
    QRandomGenerator m_lateDraws;
};

} // namespace hmi

#pragma once
// Shared pieces of the worker tests: unit data files (the library only reads them,
// so the tests write their own), streams, and the process's thread count.

#include "base/streamdescriptor.h"
#include "base/threadedobject.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// A sample that tells where it was recorded: frame (4 bits), row and column (6 bits each).
inline quint16 recordedSample(int frame, int row, int column)
{
    return quint16((frame << 12) | (row << 6) | column);
}

inline QByteArray unitDataHeader(qint32 rows, qint32 columns, qint32 frames)
{
    QByteArray header(12, '\0');
    qToLittleEndian<qint32>(rows, header.data());
    qToLittleEndian<qint32>(columns, header.data() + 4);
    qToLittleEndian<qint32>(frames, header.data() + 8);
    return header;
}

// A well-formed recording whose samples are recordedSample(frame, row, column).
inline QByteArray unitData(int rows, int columns, int frames)
{
    QByteArray bytes = unitDataHeader(rows, columns, frames);
    for (int frame = 0; frame < frames; ++frame) {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                char sample[2];
                qToLittleEndian<quint16>(recordedSample(frame, row, column), sample);
                bytes.append(sample, 2);
            }
        }
    }
    return bytes;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline hmi::StreamDescriptor makeStream(quint32 sampleCount, int channels, float rowOffset = 0.0f,
                                        quint8 decimationMinusOne = 0, qint32 clockIndex = 0)
{
    hmi::StreamDescriptor stream;
    stream.clockIndex = clockIndex;
    stream.decimationMinusOne = decimationMinusOne;
    stream.sampleCount = sampleCount;
    stream.rowOffset = rowOffset;
    stream.channels.resize(channels);
    return stream;
}

// Threads of this process; a joined thread leaves the list shortly after the join.
inline int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// A reader on a thread of its own that asks for frame after frame and never detaches.
// A releasing reader also releases, at every turn, the frames before the last it read.
class PollingReader
{
public:
    explicit PollingReader(hmi::ThreadedObject& worker, bool releasing = false)
        : m_thread([this, &worker, releasing] {
            qint64 n = 1;
            while (!m_stop) {
                if (worker.frame(n)) {
                    ++n;
                    ++m_frames;
                }
                // Below the count: a mark at the count would hold the producer.
                if (releasing && n > 2)
                    worker.releaseFramesUpTo(n - 2);
                std::this_thread::yield();
            }
        })
    {
    }
    ~PollingReader() { finish(); }
    PollingReader(const PollingReader&) = delete;
    PollingReader& operator=(const PollingReader&) = delete;

    void finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int frames() const { return m_frames; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_frames{0};
    std::thread m_thread;
};

// Runs operation on another thread and tells whether it ended within timeoutMs. When it
// did not, release() is called to let it end, so that a failing test does not hang.
inline bool endsWithin(int timeoutMs, const std::function<void()>& operation, const std::function<void()>& release)
{
    std::atomic<bool> done{false};
    std::thread runner([&] {
        operation();
        done = true;
    });
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool ended = done;
    if (!ended)
        release();
    runner.join();
    return ended;
}

// Destroys a running worker while `reader` polls it and tells whether the destruction
// ended. The worker's thread winds down slowly, so that a reader able to attach again
// does so before the thread waits for it. Worker has the test workers' afterShutDown
// hook and finishDelay.
template <typename Worker>
bool destructionEndsWhilePolled(std::unique_ptr<Worker>& worker, PollingReader& reader, int timeoutMs)
{
    Worker* const raw = worker.get();
    worker->afterShutDown = [&reader] { reader.finish(); };
    worker->finishDelay = std::chrono::milliseconds(50);
    return endsWithin(timeoutMs, [&worker] { worker.reset(); }, [&reader, raw] {
        reader.finish();
        raw->releaseFramesUpTo(0);
    });
}

/*
 * Replays recorded samples from a data file as a running sequence of frames. start() opens and
 * checks the file, sizes the ring of frame buffers and starts the base class's thread; each cycle
 * then waits for its time, writes one frame into its ring slot and advances the frame count. A
 * frame is a row of blocks, one per stream, each with a header, channel headers and samples. Two
 * adjustable values are stamped into every block header.
 */
#include "base/kdlunit.h"

#include "base/baselibrary.h"
#include "base/logger.h"
#include "base/unitmonitor.h"

#include <QtEndian>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace hmi {

const char KdlUnit::dataFileName[] = "unitdata.kdd";
const char KdlUnit::wideSampleFileName[] = "wide32.kdu";
const double KdlUnit::onTimeChance = 0.9;

namespace {

const float msFactor = 1000.0f;
const float cyclePad = 0.5f;

// Bits of the frame block header.
const quint32 frameIndexMask = 0x3FFFFFFF;
const quint32 twentyOneBits = 0x1FFFFF;

void put32(uchar* block, int offset, quint32 value)
{
    qToLittleEndian<quint32>(value, block + offset);
}

// Where the samples of one channel start in the file, or -1 when they would leave the
// recorded frame (or the file as it was opened).
qint64 channelOffset(const StreamDescriptor& stream, const UnitDataSource& source, quint32 sourceFrame, int channel,
                     quint32 points)
{
    // The range test comes before the cast below, since converting a NaN, an infinity or a huge
    // float to an integer is undefined.
    if (sourceFrame >= quint32(qMax(source.framesInFile, 0)) || !std::isfinite(stream.rowOffset)
        || std::fabs(stream.rowOffset) >= 2147483648.0f)
        return -1;
    // Rows count from the middle of the recording: with 64 rows and a rowOffset of -16, channel 0
    // reads row 16 and channel 1 row 17.
    const qint64 row = qint64(quint32(source.rows) >> 1) + qint64(std::trunc(stream.rowOffset)) + channel;
    const qint64 column = stream.settings.offsetSamples;
    if (row < 0 || row >= source.rows || column < 0 || column + qint64(points) > source.columns)
        return -1;
    // Samples take 2 bytes and lie row after row: with 100 columns, row 3 and column 10 start 620
    // bytes into the frame.
    const qint64 offset =
        UnitDataSource::headerSize + qint64(sourceFrame) * source.frameBytes + 2 * (column + row * source.columns);
    if (offset + 2 * qint64(points) > source.fileSize)
        return -1;
    return offset;
}

// The last recorded frame is never replayed; frame 0 of a run reads recorded frame 1.
quint32 recordedFrameOf(quint32 frameIndex, int framesInFile)
{
    // With 5 recorded frames the order is 1, 2, 3, 0, 1 and so on. A single-frame file is handled
    // apart because its modulus would be zero.
    return framesInFile > 1 ? (frameIndex + 1) % quint32(framesInFile - 1) : 0;
}

quint32 pointsOf(const StreamDescriptor& stream)
{
    // Points left after decimation, rounded down: 1001 samples with decimationMinusOne 1 give 500.
    return (stream.sampleCount & twentyOneBits) / (quint32(stream.decimationMinusOne) + 1);
}

} // namespace

KdlUnit::KdlUnit(const QString& name, const QString& fileName)
    : ThreadedObject(name, fileName)
{
}

KdlUnit::~KdlUnit()
{
    // The worker thread uses this class's members: it must end before they do.
    shutDownThread();
    // The monitor was given the addresses of m_valueA and m_valueB, so they are withdrawn before
    // the members go.
    UnitMonitor::setValuePointers(nullptr, nullptr);
    UnitMonitor::queueCall("closeWindow");
    closeDataFile();
}

void KdlUnit::start()
{
    prepareStart();
    const QString path = dataFilePath();
    if (openDataFile(path) != 0)
        throw Exception(tr("%1 cannot start: its data file \"%2\" cannot be read").arg(objectName(), path),
                        InternalError);
    // The file is open from here on, so every failure must close it before the error travels on.
    try {
        checkStreamsFitSource();
        const int slotCount = ringSize();
        const int bytes = frameSize();
        m_frameRing.resize(slotCount);
        m_slots.resize(slotCount);
        for (int slot = 0; slot < slotCount; ++slot) {
            m_frameRing[slot].resize(bytes);
            // Taken after the resize, which may move the block.
            m_slots[slot] = m_frameRing[slot].data();
        }
        // The timer and the flags are set before the base class starts, because work() reads them
        // in its first cycle.
        m_cycleTimer.start();
        m_lateFrame = false;
        m_shortenedLogged = false;
        // Fixed seeds: every run draws the same late frames.
        m_jitter.seed(randomSeed);
        m_lateDraws.seed(randomSeed);
        ThreadedObject::start();
    } catch (...) {
        closeDataFile();
        throw;
    }

    const UnitConfig& settings = config();
    // Only an editable value is handed out by address; nullptr stands for one that may not be
    // changed.
    UnitMonitor::setValuePointers(settings.valueAEditable ? &m_valueA : nullptr,
                                  settings.valueBEditable ? &m_valueB : nullptr);
    UnitMonitor::queueCall(settings.valueAEditable || settings.valueBEditable ? "showWindow" : "closeWindow");
}

void KdlUnit::setConfig(const UnitConfig& config)
{
    ThreadedObject::setConfig(config);
    // A new configuration discards whatever setValues() or stampValues() set before.
    m_valueA = config.valueAInitial;
    m_valueB = config.valueBInitial;
    UnitMonitor::queueCall("refreshWindow");
}

void KdlUnit::setValues(const int* valueA, const int* valueB)
{
    // A null pointer leaves that value as it is, so one value can be set alone.
    if (valueA)
        m_valueA = *valueA;
    if (valueB)
        m_valueB = *valueB;
    UnitMonitor::queueCall("refreshWindow");
}

void KdlUnit::values(int* valueA, int* valueB) const
{
    if (valueA)
        *valueA = m_valueA;
    if (valueB)
        *valueB = m_valueB;
}

void KdlUnit::refreshTiming()
{
    ThreadedObject::refreshTiming();
    // The added half rounds to the nearest millisecond: 0.0166 s gives 16.6 + 0.5 = 17.1, cut to
    // 17. The comparison with INT_MAX must precede the cast, which is undefined for larger values.
    const long double cycle = static_cast<long double>(frameInterval()) * msFactor + cyclePad;
    m_minCycleMs = cycle >= INT_MAX ? INT_MAX : int(cycle);
}

int KdlUnit::sampleBits() const
{
    // The name alone decides, compared exactly and with letter case; the content of the file plays
    // no part.
    return fileName() == QLatin1String(wideSampleFileName) ? 32 : 16;
}

QString KdlUnit::stateText() const
{
    return QStringLiteral("sim");
}

bool KdlUnit::isValidStream(const StreamDescriptor& stream) const
{
    // A larger value would be cut in its header field and misplace the blocks after it.
    return ThreadedObject::isValidStream(stream) && stream.sampleCount <= maxSampleCount
        && stream.channelCount() <= maxChannels;
}

qint64 UnitDataSource::read(qint64 offset, char* target, qint64 length) const
{
    if (data) {
        // Cut to what the buffer still holds: of 100 bytes wanted at offset 960 in 1000, 40 are
        // copied, and an offset past the end copies none.
        const qint64 available = qBound<qint64>(0, qMin(length, fileSize - offset), length);
        std::memcpy(target, data + offset, size_t(available));
        return available;
    }
    qint64 done = 0;
    while (done < length) {
        // pread() may deliver less than asked, hence the loop; it takes its own offset and leaves
        // the file position alone.
        const ssize_t result = ::pread(file.handle(), target + done, size_t(length - done), offset + done);
        if (result < 0 && errno == EINTR)
            continue;
        // End of file and a read error both end the loop; the caller learns of them by a count
        // below length.
        if (result <= 0)
            break;
        done += result;
    }
    return done;
}

// Fails in two ways: a file that cannot be opened or read, or is empty, is logged and gives 1,
// while one whose header contradicts its size throws a FileError. Either way the source is left
// closed and with zero counts.
int KdlUnit::openDataFile(const QString& path)
{
    closeDataFile();
    QFile& file = m_source.file;
    file.setFileName(path);
    const auto cannotRead = [&] {
        logCritical(QStringLiteral("Cannot read the unit data file \"%1\": \"%2\"").arg(path, file.errorString()));
        file.close();
        return 1;
    };
    if (!file.open(QIODevice::ReadOnly))
        return cannotRead();
    const qint64 size = file.size();
    if (size < 1) {
        logCritical(QStringLiteral("The unit data file \"%1\" is empty").arg(path));
        file.close();
        return 1;
    }

    // The file comes from outside: every count must agree with its size before use.
    const auto refuse = [&](const QString& reason) {
        closeDataFile();
        throw Exception(tr("The unit data file \"%1\" is not valid: %2").arg(path, reason), FileError);
    };
    if (size < UnitDataSource::headerSize)
        refuse(tr("it is shorter than its header"));
    uchar header[UnitDataSource::headerSize];
    if (file.read(reinterpret_cast<char*>(header), sizeof header) != qint64(sizeof header))
        return cannotRead();
    const qint32 rows = qFromLittleEndian<qint32>(header);
    const qint32 columns = qFromLittleEndian<qint32>(header + 4);
    const qint32 frames = qFromLittleEndian<qint32>(header + 8);
    if (rows < 1 || columns < 1 || frames < 1)
        refuse(tr("%1 rows, %2 columns and %3 frames").arg(rows).arg(columns).arg(frames));
    // Widened before multiplying: 50000 rows by 50000 columns need 5000000000 bytes, which 32 bits
    // cannot hold. The limit also lets frameBytes be stored as an int.
    const qint64 frameBytes = qint64(rows) * columns * 2;
    if (frameBytes > INT_MAX)
        refuse(tr("a frame of %1 bytes is too large").arg(frameBytes));
    // A file longer than its frames need is accepted; the rest is not replayed.
    if (UnitDataSource::headerSize + frameBytes * frames > size)
        refuse(tr("%1 frames of %2 bytes do not fit its %3 bytes").arg(frames).arg(frameBytes).arg(size));

    // Stored only after every check has passed, so a refused file leaves no counts behind. The
    // null data pointer makes UnitDataSource::read() use the file.
    m_source.rows = rows;
    m_source.columns = columns;
    m_source.framesInFile = frames;
    m_source.data = nullptr;
    m_source.fileSize = size;
    m_source.frameBytes = int(frameBytes);
    return 0;
}

void KdlUnit::closeDataFile()
{
    m_source.file.close();
    m_source.data = nullptr;
    m_source.fileSize = 0;
    m_source.rows = m_source.columns = m_source.framesInFile = m_source.frameBytes = 0;
}

void KdlUnit::checkStreamsFitSource() const
{
    for (int index = 0; index < streams().size(); ++index) {
        const StreamDescriptor& stream = *streams()[index];
        for (int channel = 0; channel < stream.channelCount(); ++channel) {
            // Recorded frame 0 stands for all of them: the row and column limits are the same in
            // each, and openDataFile() has checked that they all fit the file.
            if (channelOffset(stream, m_source, 0, channel, pointsOf(stream)) < 0)
                throw Exception(tr("%1 cannot start: channel %2 of stream %3 lies outside the recorded %4 x %5 "
                                   "samples")
                                    .arg(objectName())
                                    .arg(channel)
                                    .arg(index)
                                    .arg(m_source.rows)
                                    .arg(m_source.columns),
                                InternalError);
        }
    }
}

QByteArray KdlUnit::buildFrame(const QList<StreamDescriptor*>& streams, const UnitDataSource& source,
                               quint32 frameIndex, int valueA, int valueB, qint64 elapsedMs, bool* shortened) const
{
    qint64 total = 0;
    for (const StreamDescriptor* stream : streams)
        total += streamFrameSize(*stream);
    // The buffer may start uninitialized because writeFrame() sets each of its bytes. If the total
    // is cut to INT_MAX, blocks that no longer fit are left out and their room is zeroed.
    QByteArray frame(int(qMin<qint64>(total, INT_MAX)), Qt::Uninitialized);
    writeFrame(frame.data(), frame.size(), streams, source, frameIndex, valueA, valueB, elapsedMs, shortened);
    return frame;
}

// Fills the whole buffer, whatever the source delivers: blocks in stream order, then zeros. Sets
// *shortened when a read gives fewer bytes than the opened file promised, and never resets it, so
// the caller must start it as false.
void KdlUnit::writeFrame(char* frame, qint64 frameBytes, const QList<StreamDescriptor*>& streams,
                         const UnitDataSource& source, quint32 frameIndex, int valueA, int valueB, qint64 elapsedMs,
                         bool* shortened) const
{
    const quint32 sourceFrame = recordedFrameOf(frameIndex, source.framesInFile);
    qint64 offset = 0;
    for (int index = 0; index < streams.size(); ++index) {
        const StreamDescriptor& stream = *streams[index];
        // Each block takes the size the frame layout gives it, so that no stream can shift the next.
        const qint64 blockSize = streamFrameSize(stream);
        if (blockSize < blockHeaderSize || offset + blockSize > frameBytes)
            break;
        const int channels = stream.channelCount();
        uchar header[blockHeaderSize] = {};
        // The count starts again from 0 after 0x3FFFFFFF, since the field has 30 bits.
        put32(header, 0, frameIndex & frameIndexMask);
        put32(header, 4, quint32(streams.size()));
        put32(header, 8, quint32(valueA));
        put32(header, 12, quint32(valueB));
        const quint32 channelCount = quint32(channels) & 0x7FF;
        // The channel count fills bits 0 to 10, the stream's index bits 11 to 26 and clockIndex
        // bits 29 and 30: 16 channels, index 1 and clock 2 give 0x40000810.
        put32(header, 16, channelCount | ((quint32(index) & 0xFFFF) << 11) | ((quint32(stream.clockIndex) & 3) << 29));
        // decimationMinusOne is split over two bytes, its lowest bit in bit 7 here and the rest in
        // the next byte: 5 sets bit 7 and stores 2.
        header[20] = uchar((stream.streamKind & 3) | ((stream.decimationMinusOne & 1) << 7));
        header[21] = uchar(stream.decimationMinusOne >> 1);
        put32(header, 24, quint32(stream.settings.offsetSamples) & twentyOneBits);
        put32(header, 28, stream.sampleCount & twentyOneBits);
        qToLittleEndian<qint64>(elapsedMs, header + 32);
        header[48] = 1;
        char* block = frame + offset;
        std::memcpy(block, header, sizeof header);

        // Every byte the samples do not set is zero: the channel headers, and the samples
        // of a channel outside the recording or beyond the file's end.
        const quint32 points = pointsOf(stream);
        const qint64 channelBytes = qint64(points) * 2;
        const qint64 samplesStart = blockHeaderSize + qint64(channels) * channelHeaderSize;
        // Marks the end of the bytes already set in this block. Before the first channel the gap
        // up to its target is the channel headers; later channels follow without a gap.
        qint64 set = blockHeaderSize;
        for (int channel = 0; channel < channels; ++channel) {
            const qint64 target = samplesStart + qint64(channel) * channelBytes;
            if (target + channelBytes > blockSize)
                break;
            std::memset(block + set, 0, size_t(target - set));
            const qint64 from = channelOffset(stream, source, sourceFrame, channel, points);
            qint64 read = 0;
            if (from >= 0) {
                read = source.read(from, block + target, channelBytes);
                if (read != channelBytes && shortened)
                    *shortened = true;
            }
            set = target + qMax<qint64>(read, 0);
            // Zeroes what the read left open: if 600 of 1000 bytes arrived, the last 400 are
            // cleared, so no samples of an earlier frame remain in a reused slot.
            std::memset(block + set, 0, size_t(target + channelBytes - set));
            set = target + channelBytes;
        }
        std::memset(block + set, 0, size_t(blockSize - set));
        offset += blockSize;
    }
    std::memset(frame + offset, 0, size_t(frameBytes - offset));
}

void KdlUnit::produceFrame()
{
    waitForFrameRoom();
    const qint64 count = frameCount();
    waitForFreeSlot(count);
    // Time since the previous frame was begun; the first frame of a run has no predecessor and
    // reports 0. The restart below also begins the cycle that work() and pace() measure.
    const qint64 elapsedMs = count != 0 ? m_cycleTimer.elapsed() : 0;
    m_cycleTimer.start();
    bool shortened = false;
    // Built in its ring slot: a frame is copied once, from the data file.
    const int slot = int(quint64(count) % quint64(runRingSize()));
    // The count picks the slot: in a ring of 4, frame 10 goes to slot 2.
    writeFrame(m_slots.at(slot), frameSize(), streams(), m_source, quint32(count), m_valueA, m_valueB, elapsedMs,
               &shortened);
    // Logged once per run, as a shortened file would otherwise fill the log with every frame;
    // start() clears the flag.
    if (shortened && !m_shortenedLogged) {
        m_shortenedLogged = true;
        logWarning(QStringLiteral("The unit data file \"%1\" has become shorter during the run of %2; the "
                                  "samples it no longer holds are replayed as zero")
                       .arg(m_source.file.fileName(), objectName()));
    }
}

// Runs one cycle: waits while paused, keeps the minimum cycle time, produces a frame if the run
// mode asks for it here, and counts it. A late frame leaves by a thrown int, not an Exception, and
// is not counted in that call.
void KdlUnit::work(int timeoutMs)
{
    if (isPaused()) {
        m_lateFrame = false;
        waitWhilePaused();
    }
    const int minCycle = m_minCycleMs;
    qint64 elapsed = m_cycleTimer.elapsed();
    const bool paced = isPaced();
    // Sleeps the rest of the cycle plus 0, 1 or 2 ms: with a minimum of 20 ms and 12 elapsed, 8 to
    // 10 ms.
    if (paced && elapsed < minCycle)
        sleepMilliseconds(double(minCycle - elapsed + m_jitter.bounded(3)));

    switch (runMode()) {
    case 3:
    case 4:
        if (m_lateFrame) {
            // Built by the event-driven loop after the previous call; counted now.
            m_lateFrame = false;
            break;
        }
        // An unpaced run is never late and takes no draw; a paced one is late in about one call of
        // ten.
        if (!paced || m_lateDraws.generateDouble() < onTimeChance) {
            produceFrame();
            break;
        }
        // Uses up the caller's timeout before reporting: with a timeout of 100 ms and 30 elapsed,
        // 70 ms more.
        elapsed = m_cycleTimer.elapsed();
        if (timeoutMs > elapsed)
            sleepMilliseconds(double(timeoutMs - elapsed));
        // Tells the next call to count the frame without producing it again; a pause in between
        // clears the flag.
        m_lateFrame = true;
        throw int(lateFrameCode);
    case 5:
        produceFrame();
        break;
    default:
        // The periodic loop has produced the frame before calling work().
        break;
    }
    // Advanced last, because the ring slot and the recorded frame are both derived from the count.
    setFrameCount(frameCount() + 1);
}

void KdlUnit::pace(double periodSeconds)
{
    // Checked on both sides of the sleep, so that a stop requested while sleeping takes effect
    // before another frame is produced.
    throwIfStopRequested();
    const double period = periodSeconds * msFactor;
    const double elapsed = double(m_cycleTimer.elapsed());
    // The fraction is dropped: a period of 33.3 ms with 10 elapsed sleeps 23 ms.
    if (isPaced() && period > elapsed)
        sleepMilliseconds(std::trunc(period - elapsed));
    throwIfStopRequested();
}

// Unlike setValues(), sets both values without queuing a refresh of the monitor window.
void KdlUnit::stampValues(int valueA, int valueB)
{
    m_valueA = valueA;
    m_valueB = valueB;
}

QString KdlUnit::dataFilePath() const
{
    return kdlUnitDataFile();
}

// A slot number outside the ring gives a null pointer, since value() answers with a default
// instead of failing.
FramePointer KdlUnit::frameData(int slot)
{
    // The slot's block goes with the frame: whoever still reads it keeps it.
    return {m_slots.value(slot), m_frameRing.value(slot)};
}

void KdlUnit::onFinished()
{
    ThreadedObject::onFinished();
    closeDataFile();
}

} // namespace hmi

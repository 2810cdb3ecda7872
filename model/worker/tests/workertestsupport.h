#pragma once
// Pieces the worker tests share: a receiver that records the frame ids it gets, a unit
// whose every answer the test sets, and small helpers over the files section.

#include "base/valuestore.h"
#include "model/document/filenode.h"
#include "model/document/fileworkernode.h"
#include "model/document/filessection.h"
#include "model/worker/unitport.h"
#include "param/paramsys.h"

#include <QObject>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace workertest {

using namespace hmi;
using namespace hmi::model;

// Records the ids it receives; holds no frame.
class FrameRecorder : public QObject
{
    Q_OBJECT
public:
    std::vector<quint64> ids() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids;
    }
    bool ended() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_ids.empty() && m_ids.back() == 0;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ids.clear();
    }
    // Keeps the end of a run's data, as a view keeps the last element it drew: the unit's
    // run cannot finish until it is let go.
    void holdEnd(bool hold)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holdEnd = hold;
        if (!hold)
            m_heldEnd = hmi::model::ChainHandle();
    }

public slots:
    void takeFrame(hmi::model::ChainHandle frame)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ids.push_back(frame.id());
        if (m_holdEnd && frame.id() == 0)
            m_heldEnd = frame;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<quint64> m_ids;
    bool m_holdEnd = false;
    hmi::model::ChainHandle m_heldEnd;
};

inline std::vector<quint64> framesThenEnd(quint64 count)
{
    std::vector<quint64> ids;
    for (quint64 id = 1; id <= count; ++id)
        ids.push_back(id);
    ids.push_back(0);
    return ids;
}

// A store's block ids in ascending order (the store keeps them in a hash).
inline QList<qint64> sortedBlockIds(const ValueStore& store)
{
    QList<qint64> ids = store.blockIds();
    std::sort(ids.begin(), ids.end());
    return ids;
}

inline void removeFile(FileNode* file)
{
    hmi::param::ParamSysLocker locker(false);
    FilesSection::instance()->removeElement(file);
}

// A unit whose count, readable frames and state the test sets; the pump is called
// directly. It notes every call made while its caller held the tree lock, and the
// threads that asked for its state.
class ScriptedPort : public UnitPort
{
public:
    qint64 count = 0;
    qint64 readableUpTo = 0;
    int unitState = -1; // -1: running while frames are counted
    int channels = UnitPort::maxChannels;
    int mode = 0;
    int modeValue = -1;
    std::vector<QByteArray> scanRecords;
    std::vector<int> lawCounts;
    std::vector<int> settingsIndexes;
    std::vector<QByteArray> settingsRecords;
    std::vector<qint64> released;
    // Each setPositions call; an axis left where it was has no value.
    std::vector<std::pair<std::optional<int>, std::optional<int>>> positions;
    std::vector<QString> calls;
    std::vector<QString> callsUnderLock;
    mutable std::set<QThread*> stateThreads;

    QObject* notifier() const override { return nullptr; }
    void attach(const QString&) override { note("attach"); }
    void release() override { note("release"); }
    void prepare() override { note("prepare"); }
    void setScanStreams(const QVector<ScanStreamSpec>&) override { note("setScanStreams"); }
    void setEncoderRecord(const UnitConfig&) override { note("setEncoderRecord"); }
    void setScanRecord(const ScanAcquisitionRecord& record, const QVector<LawChannelRecord>& laws) override
    {
        note("setScanRecord");
        scanRecords.push_back(record.toByteArray());
        lawCounts.push_back(laws.size());
    }
    void setScanSettings(int index, const ScanSettingsRecord& record, const QVariantHash&) override
    {
        note("setScanSettings");
        settingsIndexes.push_back(index);
        settingsRecords.push_back(record.toByteArray());
    }
    void setModeValue(int value) override
    {
        note("setModeValue");
        modeValue = value;
    }
    void setRunCount(int) override { note("setRunCount"); }
    void setRunCount(int, double) override { note("setRunCount"); }
    int channelCount() const override { return channels; }
    double periodFactor() const override { return 1.0; }
    void runAlternative() override { note("runAlternative"); }
    void setChannels(const QVariantHash&) override { note("setChannels"); }
    void setFlag(bool) override { note("setFlag"); }
    void setPositions(const int* scanPosition, const int* indexPosition) override
    {
        note("setPositions");
        positions.emplace_back(scanPosition ? std::optional<int>(*scanPosition) : std::nullopt,
                               indexPosition ? std::optional<int>(*indexPosition) : std::nullopt);
    }
    void setMode(int value) override
    {
        note("setMode");
        mode = value;
    }
    void setTiming(float) override { note("setTiming"); }
    void start() override
    {
        note("start");
        if (unitState == 0)
            unitState = 1;
    }
    void stop() override
    {
        note("stop");
        if (unitState == 1)
            unitState = 0;
    }
    void run() override { note("run"); }
    bool continueRun() override
    {
        note("continueRun");
        return false;
    }
    int state() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stateThreads.insert(QThread::currentThread());
        if (unitState >= 0)
            return unitState;
        return count > 0 ? 1 : 0;
    }
    qint64 frameCount() const override { return count; }
    int frameSize() const override { return 1; }
    FramePointer frame(qint64 n) override { return n <= readableUpTo ? FramePointer{&m_byte, {}} : FramePointer(); }
    void releaseFramesUpTo(qint64 n) override { released.push_back(n); }

private:
    void note(const char* call)
    {
        calls.push_back(QString::fromLatin1(call));
        if (hmi::param::ParamSys::ownsLock())
            callsUnderLock.push_back(QString::fromLatin1(call));
    }
    char m_byte = 0;
    mutable std::mutex m_mutex;
};

} // namespace workertest

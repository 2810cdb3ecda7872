#pragma once
// The operations a file's worker needs from a processing unit, and their form over a
// registered worker of the base library. The worker node calls them in the GUI thread;
// frame(), frameCount() and releaseFramesUpTo() may be called from any thread.

#include "base/threadedobject.h"
#include "base/unitconfig.h"
#include "model/worker/scanrecords.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantHash>
#include <QVector>

#include <functional>

namespace hmi {
class ThreadedObject;
}

namespace hmi::model {

// One scan's share of a frame: a stream of sampleCount points with a channel per law.
struct ScanStreamSpec
{
    quint32 sampleCount = 0;
    int laws = 0;
};

class UnitPort
{
public:
    // Channels of all streams together a unit is bound with at most.
    static const int maxChannels = 32;

    virtual ~UnitPort();

    // Emits statusChanged(int) and frameCountChanged(qint64).
    virtual QObject* notifier() const = 0;
    // Binds the unit to a file; raises Exception (code 4) when another file holds it.
    virtual void attach(const QString& fileId) = 0;
    // Stops the unit, lets go of its frames and unbinds it.
    virtual void release() = 0;
    virtual void prepare() = 0;
    // A stream per scan, each scan's rows after the previous scan's. Raises Exception
    // (code 5) above maxChannels channels, before anything changed.
    virtual void setScanStreams(const QVector<ScanStreamSpec>& scans) = 0;
    virtual void setEncoderRecord(const UnitConfig& record) = 0;
    // The acquisition record after each scan, in list order from the last prepare, with
    // the scan's law records (its law list).
    virtual void setScanRecord(const ScanAcquisitionRecord& record, const QVector<LawChannelRecord>& laws) = 0;
    // The settings record of the scan at that place, with the scan's ids by name.
    virtual void setScanSettings(int scanIndex, const ScanSettingsRecord& record, const QVariantHash& ids) = 0;
    virtual void setModeValue(int value) = 0;
    // A scan's run count, alone or with one more value; in list order from the last
    // prepare.
    virtual void setRunCount(int count) = 0;
    virtual void setRunCount(int count, double value) = 0;
    // The channels the unit drives; a unit of more than maxChannels cannot be bound.
    virtual int channelCount() const = 0;
    // The factor of the unit's period that the measured frame rate is scaled by.
    virtual double periodFactor() const = 0;
    // The ids of the inspection's channels, by name.
    virtual void setChannels(const QVariantHash& ids) = 0;
    virtual void setFlag(bool flag) = 0;
    // In counts; a null position leaves that axis where it is.
    virtual void setPositions(const int* scanPosition, const int* indexPosition) = 0;
    virtual void setMode(int mode) = 0;
    virtual void setTiming(float rate) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void run() = 0;
    // The run of the alternative settings (run state 2, or inspection settings changed
    // while running).
    virtual void runAlternative() = 0;
    virtual bool continueRun() = 0;
    virtual int state() const = 0;

    virtual qint64 frameCount() const = 0;
    virtual int frameSize() const = 0;
    // Frame n (from 1), or null when it is not readable; with the block that keeps its
    // bytes where the unit gives one.
    virtual FramePointer frame(qint64 n) = 0;
    // 0 lets go of every frame.
    virtual void releaseFramesUpTo(qint64 n) = 0;
};

// A UnitPort over a worker of the base library's registry, found by name. The worker
// may be deleted by the library's shut-down: every call then does nothing. The records
// go into the worker's data hash, where its subclass reads them: "scanRecords" and
// "lawRecords" (a list each, in scan order), "scanSettings" and "scanIds" (by scan
// index), "runCounts", "modeValue" and "alternative"; a prepare clears them. The hash's
// "channelCount" (default maxChannels) and "periodFactor" (default 1) are the
// worker's answers.
class ThreadedUnitPort : public UnitPort
{
public:
    // Raises Exception (code 2) when no worker of that name is registered, (code 1) when
    // the registered object is no threaded worker.
    explicit ThreadedUnitPort(const QString& unitName);
    explicit ThreadedUnitPort(ThreadedObject* unit);

    ThreadedObject* unit() const;
    QObject* notifier() const override;
    void attach(const QString& fileId) override;
    void release() override;
    void prepare() override;
    void setScanStreams(const QVector<ScanStreamSpec>& scans) override;
    void setEncoderRecord(const UnitConfig& record) override;
    void setScanRecord(const ScanAcquisitionRecord& record, const QVector<LawChannelRecord>& laws) override;
    void setScanSettings(int scanIndex, const ScanSettingsRecord& record, const QVariantHash& ids) override;
    void setModeValue(int value) override;
    void setRunCount(int count) override;
    void setRunCount(int count, double value) override;
    int channelCount() const override;
    double periodFactor() const override;
    void setChannels(const QVariantHash& ids) override;
    void setFlag(bool flag) override;
    void setPositions(const int* scanPosition, const int* indexPosition) override;
    void setMode(int mode) override;
    void setTiming(float rate) override;
    void start() override;
    void stop() override;
    void run() override;
    void runAlternative() override;
    bool continueRun() override;
    int state() const override;
    qint64 frameCount() const override;
    int frameSize() const override;
    FramePointer frame(qint64 n) override;
    void releaseFramesUpTo(qint64 n) override;

private:
    // Changes one entry of the worker's data hash.
    void updateData(const std::function<void(QVariantHash&)>& change);

    QPointer<ThreadedObject> m_unit;
};

} // namespace hmi::model

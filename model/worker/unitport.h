#pragma once
// The operations a file's worker needs from a processing unit, and their form over a
// registered worker of the base library. The worker node calls them in the GUI thread;
// frame(), frameCount() and releaseFramesUpTo() may be called from any thread.

#include "base/unitconfig.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantHash>
#include <QVector>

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
    // The ids of the inspection's channels, by name.
    virtual void setChannels(const QVariantHash& ids) = 0;
    virtual void setFlag(bool flag) = 0;
    virtual void setPositions(int scanPosition, int indexPosition) = 0;
    virtual void setMode(int mode) = 0;
    virtual void setTiming(float rate) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void run() = 0;
    virtual bool continueRun() = 0;
    virtual int state() const = 0;

    virtual qint64 frameCount() const = 0;
    virtual int frameSize() const = 0;
    // Frame n (from 1), or null when it is not readable.
    virtual const char* frame(qint64 n) = 0;
    // 0 lets go of every frame.
    virtual void releaseFramesUpTo(qint64 n) = 0;
};

// A UnitPort over a worker of the base library's registry, found by name. The worker
// may be deleted by the library's shut-down: every call then does nothing.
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
    void setChannels(const QVariantHash& ids) override;
    void setFlag(bool flag) override;
    void setPositions(int scanPosition, int indexPosition) override;
    void setMode(int mode) override;
    void setTiming(float rate) override;
    void start() override;
    void stop() override;
    void run() override;
    bool continueRun() override;
    int state() const override;
    qint64 frameCount() const override;
    int frameSize() const override;
    const char* frame(qint64 n) override;
    void releaseFramesUpTo(qint64 n) override;

private:
    QPointer<ThreadedObject> m_unit;
};

} // namespace hmi::model

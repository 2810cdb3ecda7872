/*
 * Forwards a file worker's requests to one processing unit, held through a guarded pointer that
 * turns null when the unit is deleted. Requests take two ways: some call a method of the unit
 * directly, others become entries of its auxiliary hash, which updateData reads, changes and
 * writes back whole. A file takes the unit with attach and gives it back with release; in between,
 * prepare empties the per-run entries before the records of the next run are appended. The run
 * calls write their choice of settings into the hash before they resume the unit.
 */
#include "model/worker/unitport.h"

#include "base/exception.h"
#include "base/kdlunit.h"
#include "base/registeredobject.h"
#include "base/threadedobject.h"

#include <QCoreApplication>

namespace hmi::model {

namespace {

// Never returns null. The two failures carry different codes, so a caller can tell a missing name
// from a registered object of another class.
ThreadedObject* registeredUnitNamed(const QString& name)
{
    RegisteredObject* object = threadedObjectRegistry()->value(name);
    if (!object)
        throw Exception(QCoreApplication::translate("UnitPort", "No processing unit is named \"%1\"").arg(name),
                        NotFoundError);
    auto* unit = qobject_cast<ThreadedObject*>(object);
    if (!unit)
        throw Exception(QCoreApplication::translate("UnitPort", "\"%1\" is no processing unit").arg(name),
                        WrongTypeError);
    return unit;
}

} // namespace

UnitPort::~UnitPort() = default;

ThreadedUnitPort::ThreadedUnitPort(const QString& unitName) : m_unit(registeredUnitNamed(unitName)) {}

// Null is accepted here, unlike in the constructor by name: the port then answers as it does after
// the unit's deletion.
ThreadedUnitPort::ThreadedUnitPort(ThreadedObject* unit) : m_unit(unit) {}

ThreadedObject* ThreadedUnitPort::unit() const
{
    return m_unit.data();
}

QObject* ThreadedUnitPort::notifier() const
{
    // Null once the unit is gone, so test it before connecting.
    return m_unit.data();
}

void ThreadedUnitPort::attach(const QString& fileId)
{
    if (!m_unit)
        return;
    // The unit's text is the mark of the file that holds it. A second attach by the same file ends
    // here and succeeds.
    if (m_unit->text() == fileId)
        return;
    try {
        // Setting and testing the mark is one call: a unit marked by another file refuses, and the
        // refusal is turned into the file error that callers expect.
        m_unit->setTextOnce(fileId);
    } catch (const TextAlreadySetError&) {
        throw Exception(QCoreApplication::translate("UnitPort", "%1 is in use by another file")
                            .arg(m_unit->objectName()),
                        FileError);
    }
}

void ThreadedUnitPort::release()
{
    if (!m_unit)
        return;
    // The order matters: the mark goes last, so that no other file can attach while the unit still
    // runs or holds this file's frames.
    m_unit->stop();
    m_unit->releaseFramesUpTo(0);
    m_unit->clearText();
}

void ThreadedUnitPort::prepare()
{
    if (!m_unit)
        return;
    m_unit->clearStreams();
    // The setters append to several of these lists, so without the removal two scans prepared
    // twice would leave four scan records. Entries such as "channels", "flag" and "channelCount"
    // are not listed and outlive a prepare.
    updateData([](QVariantHash& data) {
        for (const char* key : {"scanRecords", "lawRecords", "scanSettings", "scanIds", "runCounts", "modeValue",
                                "alternative"})
            data.remove(QLatin1String(key));
    });
}

void ThreadedUnitPort::updateData(const std::function<void(QVariantHash&)>& change)
{
    if (!m_unit)
        return;
    // The change works on a copy and takes effect only with the write at the end. Two overlapping
    // updates would lose one of the changes, so writers must follow one another.
    QVariantHash data = m_unit->auxiliaryHash();
    change(data);
    m_unit->setAuxiliaryHash(data);
}

void ThreadedUnitPort::setScanRecord(const ScanAcquisitionRecord& record, const QVector<LawChannelRecord>& laws)
{
    updateData([&](QVariantHash& data) {
        // Both lists grow within one update, so entry i of one belongs to the same scan as entry i
        // of the other. A missing key reads as an empty list.
        for (const auto& [key, bytes] : {std::pair<const char*, QByteArray>{"scanRecords", record.toByteArray()},
                                         std::pair<const char*, QByteArray>{"lawRecords", lawRecordBytes(laws)}}) {
            QVariantList list = data.value(QLatin1String(key)).toList();
            list.append(bytes);
            data.insert(QLatin1String(key), list);
        }
    });
}

void ThreadedUnitPort::setScanSettings(int scanIndex, const ScanSettingsRecord& record, const QVariantHash& ids)
{
    // Tested before the unit is, so a bad index raises even when the unit is gone.
    if (scanIndex < 0 || scanIndex >= ThreadedObject::maxStreams)
        throw Exception(QCoreApplication::translate("UnitPort", "A unit takes no scan %1").arg(scanIndex), InternalError);
    updateData([&](QVariantHash& data) {
        for (const auto& [key, value] : {std::pair<const char*, QVariant>{"scanSettings", record.toByteArray()},
                                         std::pair<const char*, QVariant>{"scanIds", ids}}) {
            QVariantList list = data.value(QLatin1String(key)).toList();
            // Fills the gap with invalid variants, so scans may come in any order: index 2 on an
            // empty list gives two invalid entries and then the value. Setting the same index
            // again replaces the entry.
            while (list.size() <= scanIndex)
                list.append(QVariant());
            list[scanIndex] = value;
            data.insert(QLatin1String(key), list);
        }
    });
}

void ThreadedUnitPort::setModeValue(int value)
{
    updateData([value](QVariantHash& data) { data.insert(QStringLiteral("modeValue"), value); });
}

void ThreadedUnitPort::setRunCount(int count)
{
    updateData([count](QVariantHash& data) {
        QVariantList list = data.value(QStringLiteral("runCounts")).toList();
        // The inner list is wrapped in a QVariant to become one element; a bare QVariantList would
        // have its items joined to the outer list. Counts 5 and 7 give [[5], [7]].
        list.append(QVariant(QVariantList{count}));
        data.insert(QStringLiteral("runCounts"), list);
    });
}

void ThreadedUnitPort::setRunCount(int count, double value)
{
    updateData([count, value](QVariantHash& data) {
        QVariantList list = data.value(QStringLiteral("runCounts")).toList();
        // Goes into the same list as the form without a value; the inner list's length, 2 instead
        // of 1, tells them apart.
        list.append(QVariant(QVariantList{count, value}));
        data.insert(QStringLiteral("runCounts"), list);
    });
}

int ThreadedUnitPort::channelCount() const
{
    if (!m_unit)
        return maxChannels;
    return m_unit->auxiliaryHash().value(QStringLiteral("channelCount"), maxChannels).toInt();
}

double ThreadedUnitPort::periodFactor() const
{
    if (!m_unit)
        return 1.0;
    return m_unit->auxiliaryHash().value(QStringLiteral("periodFactor"), 1.0).toDouble();
}

void ThreadedUnitPort::setScanStreams(const QVector<ScanStreamSpec>& scans)
{
    if (!m_unit)
        return;
    // Summed in 64 bits, so that large law counts cannot wrap round and pass the limit.
    qint64 channels = 0;
    for (const ScanStreamSpec& scan : scans)
        channels += qMax(scan.laws, 0);
    if (channels > maxChannels)
        throw Exception(QCoreApplication::translate("UnitPort", "%1 channels are more than %2 can take (%3)")
                            .arg(channels)
                            .arg(m_unit->objectName())
                            .arg(maxChannels),
                        InternalError);
    m_unit->clearStreams();
    int rows = 0;
    for (const ScanStreamSpec& scan : scans) {
        StreamDescriptor stream;
        stream.sampleCount = scan.sampleCount;
        // The offset is the number of laws before this scan: scans of 16, 8 and 4 laws start at
        // rows 0, 16 and 24.
        stream.rowOffset = float(rows);
        stream.channels.resize(scan.laws);
        m_unit->addStream(stream);
        rows += scan.laws;
    }
    m_unit->recomputeFrameSize();
}

void ThreadedUnitPort::setEncoderRecord(const UnitConfig& record)
{
    if (m_unit)
        m_unit->setConfig(record);
}

void ThreadedUnitPort::setChannels(const QVariantHash& ids)
{
    updateData([&ids](QVariantHash& data) { data.insert(QStringLiteral("channels"), ids); });
}

void ThreadedUnitPort::setFlag(bool flag)
{
    updateData([flag](QVariantHash& data) { data.insert(QStringLiteral("flag"), flag); });
}

void ThreadedUnitPort::setPositions(const int* scanPosition, const int* indexPosition)
{
    // Only a KdlUnit takes positions. The cast gives null for another kind of unit and for a
    // deleted one, and the call then does nothing.
    if (auto* replay = qobject_cast<KdlUnit*>(m_unit.data()))
        replay->setValues(scanPosition, indexPosition);
}

void ThreadedUnitPort::setMode(int mode)
{
    if (m_unit)
        m_unit->setMode(mode);
}

void ThreadedUnitPort::setTiming(float rate)
{
    if (m_unit)
        m_unit->setRate(rate);
}

void ThreadedUnitPort::start()
{
    if (m_unit)
        m_unit->start();
}

void ThreadedUnitPort::stop()
{
    if (m_unit)
        m_unit->stop();
}

void ThreadedUnitPort::run()
{
    // Written before resume, so that the unit finds the choice when it goes on. It is written on
    // every run, as an earlier alternative run may have left true.
    updateData([](QVariantHash& data) { data.insert(QStringLiteral("alternative"), false); });
    if (m_unit)
        m_unit->resume();
}

void ThreadedUnitPort::runAlternative()
{
    updateData([](QVariantHash& data) { data.insert(QStringLiteral("alternative"), true); });
    if (m_unit)
        m_unit->resume();
}

bool ThreadedUnitPort::continueRun()
{
    // False also stands for a unit that is gone.
    return m_unit ? m_unit->trigger() : false;
}

int ThreadedUnitPort::state() const
{
    return m_unit ? m_unit->status() : int(RegisteredObject::Idle);
}

qint64 ThreadedUnitPort::frameCount() const
{
    return m_unit ? m_unit->frameCount() : 0;
}

int ThreadedUnitPort::frameSize() const
{
    return m_unit ? m_unit->frameSize() : 0;
}

FramePointer ThreadedUnitPort::frame(qint64 n)
{
    return m_unit ? m_unit->frame(n) : FramePointer();
}

void ThreadedUnitPort::releaseFramesUpTo(qint64 n)
{
    if (m_unit)
        m_unit->releaseFramesUpTo(n);
}

} // namespace hmi::model

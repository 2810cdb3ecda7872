#include "model/document/fileworkernode.h"

#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/state/encoderpositionnode.h"
#include "model/worker/collectfromids.h"
#include "model/worker/framelayout.h"
#include "model/worker/modelworkerthread.h"
#include "model/worker/peakintervalmeter.h"
#include "model/worker/unitport.h"
#include "model/worker/scanrecords.h"
#include "model/worker/unitrecords.h"
#include "model/worker/viewfilecompanion.h"

#include "base/exception.h"
#include "base/handover.h"
#include "base/logger.h"
#include "base/registeredobject.h"
#include "param/deventry.h"
#include "param/listparam.h"
#include "param/paramref.h"
#include "param/paramsys.h"
#include "param/unlockedwork.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QRandomGenerator>
#include <QThread>
#include <QtEndian>

#include <algorithm>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSys;
using hmi::param::ParamSysLocker;
using hmi::param::StampParam;

namespace {

// "1slotName(hmi::model::ChainHandle)" or "slotName" to "slotName".
QByteArray receiverMemberName(const char* member)
{
    QByteArray name(member);
    if (!name.isEmpty() && name.at(0) >= '0' && name.at(0) <= '9')
        name.remove(0, 1);
    const int parenthesis = name.indexOf('(');
    return parenthesis >= 0 ? name.left(parenthesis) : name;
}

QString workerText(const char* text)
{
    return QCoreApplication::translate("hmi::model::FileWorkerNode", text);
}

std::unique_ptr<UnitPort> registryUnit(const QString& name)
{
    try {
        return std::make_unique<ThreadedUnitPort>(name);
    } catch (const Exception& e) {
        // A unit that is not there (an instrument not connected) is the cause's kind of
        // failure, not a defect.
        throw Exception(workerText("No processing unit can be used for the device: %1 (%2)").arg(name, e.message()),
                        e.code());
    }
}

FileWorkerNode::UnitFinder& unitFinder()
{
    static FileWorkerNode::UnitFinder finder = registryUnit;
    return finder;
}

// A device that is used without a processing unit: one marked so, or the entry a loaded
// data file made for itself (its frames are in the file, no unit ever produced them here).
bool isOfflineDevice(const Param* device)
{
    const auto* entry = dynamic_cast<const hmi::param::DevEntry*>(device);
    return entry && (entry->offline.value() || entry->origin.value() == hmi::param::DevEntry::loadedFileOrigin);
}

// Cycle timer delays: a pseudo-random share of this many milliseconds.
const double cycleDelayScale = 100.0;

} // namespace

FileWorkerNode::FileWorkerNode(Param* parent, const QString& name)
    : ModelNode(parent, name),
      FileWorkerInterface(this),
      m_frameOwner(std::make_shared<FrameOwnerBlock>(this)),
      m_pumpLink(std::make_shared<PumpLink>())
{
    m_pumpLink->node = this;
    ParamSysLocker locker;
    m_deviceStamp = new StampParam(this, QStringLiteral("deviceStamp"));
    m_setupStamp = new StampParam(this, QStringLiteral("setupStamp"));
    m_scanStamp = new StampParam(this, QStringLiteral("scanStamp"));
    m_runStamp = new StampParam(this, QStringLiteral("runStamp"));
    m_encoderStampA = new StampParam(this, QStringLiteral("encoderStampA"));
    m_encoderStampB = new StampParam(this, QStringLiteral("encoderStampB"));
    m_inspectionStampA = new StampParam(this, QStringLiteral("inspectionStampA"));
    m_inspectionStampB = new StampParam(this, QStringLiteral("inspectionStampB"));
    m_runState = new statedef::WorkerRunStateRow(this, QStringLiteral("runState"), 0);
    m_bindingEnabled = new statedef::BindingEnabledRow(this, QStringLiteral("bindingEnabled"), true);
    m_dataState = new statedef::WorkerDataStateRow(this, QStringLiteral("dataState"), 0);
    m_cycleTimer = new QTimer(this);
    m_cycleTimer->setSingleShot(true);
    m_peakMeter = std::make_unique<PeakIntervalMeter>(nullptr, true);
    // Cursor state never refuses a transaction, in a trial load neither: a point that is
    // not valid (an auxiliary point not placed yet) says so only to whoever asks it.
    itemsA->setValidationMode(ValidationOff);
    itemsB->setValidationMode(ValidationOff);

    auto* fileNode = dynamic_cast<FileNode*>(parent);
    FilesSection* section = FilesSection::instance();
    if (!fileNode || !section || parent->parentParam() != section) {
        // A trial load: the unit is left alone.
        m_bindingEnabled->setValue(false);
        return;
    }
    m_recorder = std::make_unique<ModelWorkerThread>(this, fileNode->objectName());
    m_recorderFeed = m_recorder.get();
    m_companion = createViewFileCompanion(this);
    // The refusal of setup changes while the unit works does not depend on the file's
    // validation switch.
    setValidationMode(ValidationOn);
    addDependency(m_setupStamp);
    // A change of any watched part asks for one cycle, however many changes come.
    for (StampParam* stamp :
         {m_deviceStamp, m_scanStamp, m_runStamp, m_encoderStampA, m_encoderStampB, m_inspectionStampA, m_inspectionStampB})
        QObject::connect(stamp, &Param::signalChanged, this, [this] { requestQueued(); }, Qt::DirectConnection);

    ConfigNode* config = fileNode->config();
    InspectionNode* inspection = config->inspection();
    EncoderSetupNode* encoder = config->encoderSetup();
    m_deviceStamp->addDependency(inspection->devReference());
    m_deviceStamp->addDependency(m_runState);
    m_setupStamp->addDependency(config->scans());
    m_setupStamp->addDependency(inspection->devReference());
    m_setupStamp->addDependency(encoder->mode());
    for (int i = 0; i < 2; ++i) {
        EncoderAxisNode* axis = encoder->axis(i);
        for (Param* source : {static_cast<Param*>(axis->start()), static_cast<Param*>(axis->step()),
                              static_cast<Param*>(axis->length()), static_cast<Param*>(axis->resolution())})
            m_setupStamp->addDependency(source);
        m_encoderStampA->addDependency(axis->preset());
    }
    m_encoderStampB->addDependency(encoder->auxiliaryFlag());
    // A change of the inspection's timing or axis choice while the unit runs switches it
    // to its alternative run.
    for (auto [stamp, source] : {std::pair<StampParam*, Param*>{m_inspectionStampB, inspection->encodedAxisReference()},
                                 std::pair<StampParam*, Param*>{m_inspectionStampA, inspection->listedValue()}}) {
        stamp->addDependency(source);
        stamp->addDependency(config->probes());
        stamp->addDependency(m_runState);
    }
    QObject::connect(encoder->mode(), &Param::signalChanged, this, &FileWorkerNode::slotPushMode,
                     Qt::QueuedConnection);
}

FileWorkerNode::~FileWorkerNode()
{
    shutdownRecorder();
    {
        std::lock_guard<std::mutex> lock(m_pumpLink->mutex);
        unbindUnitLocked();
        m_pumpLink->node = nullptr;
    }
    // Handles that outlive the node release nothing from now on.
    m_frameOwner->detach();
    m_peakMeter.reset();
    std::lock_guard<std::mutex> lock(m_receiversMutex);
    for (const QMetaObject::Connection& watch : qAsConst(m_receiverWatch))
        QObject::disconnect(watch);
}

FileNode* FileWorkerNode::file() const
{
    return dynamic_cast<FileNode*>(parentParam());
}

void FileWorkerNode::requestUpdate(bool /*immediate*/) noexcept
{
    try {
        restart(0);
    } catch (const Exception& e) {
        logWarning(QStringLiteral("%1: the update request was not taken: %2").arg(path(), e.message()));
    }
}

void FileWorkerNode::closing(bool closing) noexcept
{
    m_closing.store(closing);
}

Param* FileWorkerNode::findCursorNode(const QString& cursorId) const
{
    ParamSysLocker locker;
    for (Param* child : itemsA->children()) {
        if (child->objectName() == cursorId)
            return child;
    }
    return nullptr;
}

void FileWorkerNode::setUnitFinder(UnitFinder finder)
{
    unitFinder() = finder ? std::move(finder) : UnitFinder(registryUnit);
}

// --- binding and the pump -----------------------------------------------------------------

void FileWorkerNode::bindUnit(std::unique_ptr<UnitPort> unit, const QString& fileId)
{
    if (unit) {
        // The law records have a channel table of maxChannels entries.
        const int channels = unit->channelCount();
        if (channels < 1 || channels > UnitPort::maxChannels)
            throw Exception(workerText("The processing unit drives %1 channels; at most %2 can be used")
                                .arg(channels)
                                .arg(UnitPort::maxChannels),
                            InternalError);
        unit->attach(fileId);
        m_unitChannels.store(channels);
    }
    std::lock_guard<std::mutex> lock(m_pumpLink->mutex);
    unbindUnitLocked();
    if (!unit)
        return;
    auto* notifier = qobject_cast<RegisteredObject*>(unit->notifier());
    {
        std::lock_guard<std::mutex> unitLock(m_unitMutex);
        m_unit = std::move(unit);
        m_releasedUpTo = 0;
        m_endHeld = false;
        m_runDataEnded = false;
    }
    // Frames of an earlier binding are nothing to this unit.
    m_frameOwner->beginRun();
    if (notifier) {
        const std::shared_ptr<PumpLink> link = m_pumpLink;
        m_pumpConnection = QObject::connect(
            notifier, &RegisteredObject::frameCountChanged, notifier,
            [link](qint64) {
                std::lock_guard<std::mutex> pumpLock(link->mutex);
                if (link->node)
                    link->node->pumpLocked();
            },
            Qt::DirectConnection);
        // The unit's progress runs a cycle in this node's thread.
        m_statusConnection = QObject::connect(notifier, &RegisteredObject::statusChanged, this,
                                              [this](int) { requestQueued(); }, Qt::QueuedConnection);
    }
}

void FileWorkerNode::unbindUnitLocked()
{
    QObject::disconnect(m_pumpConnection);
    QObject::disconnect(m_statusConnection);
    std::shared_ptr<UnitPort> unit;
    {
        std::lock_guard<std::mutex> unitLock(m_unitMutex);
        unit = std::move(m_unit);
        m_unit.reset();
    }
    if (unit)
        unit->release();
    m_head.reset();
}

UnitPort* FileWorkerNode::boundUnit() const
{
    std::lock_guard<std::mutex> lock(m_unitMutex);
    return m_unit.get();
}

std::shared_ptr<UnitPort> FileWorkerNode::unit() const
{
    std::lock_guard<std::mutex> lock(m_unitMutex);
    return m_unit;
}

bool FileWorkerNode::isIdle() const
{
    std::lock_guard<std::mutex> lock(m_unitMutex);
    return !m_unit || m_unit->state() == 0;
}

quint64 FileWorkerNode::releasedUpTo() const
{
    std::lock_guard<std::mutex> lock(m_unitMutex);
    return m_releasedUpTo;
}

void FileWorkerNode::pumpFrames()
{
    std::lock_guard<std::mutex> lock(m_pumpLink->mutex);
    pumpLocked();
}

void FileWorkerNode::slotPumpFrames()
{
    pumpFrames();
}

void FileWorkerNode::pumpLocked()
{
    const std::shared_ptr<UnitPort> unit = this->unit();
    if (!unit)
        return;
    qint64 count = unit->frameCount();
    quint64 id = m_head.current().id();
    if (count <= 0) {
        // The run has ended: one end-of-data element. The unit lets go of the run's ring
        // only when the end's last holder drops it (releaseFrames with 0): a recorder that
        // lags still reads the run's frames in their slots, which the next run would
        // otherwise fill.
        if (id != 0) {
            {
                std::lock_guard<std::mutex> unitLock(m_unitMutex);
                m_endHeld = true;
                m_runDataEnded = true;
            }
            ChainHandle end(0, nullptr, m_frameOwner);
            m_head.advance(end);
            m_head.reset();
            notePosition(nullptr);
            publishFrame(end);
            return;
        }
        bool endHeld = false;
        {
            std::lock_guard<std::mutex> unitLock(m_unitMutex);
            endHeld = m_endHeld;
        }
        // A run that made no frame has nothing held: the ending run waits for its reader.
        if (!endHeld)
            unit->releaseFramesUpTo(0);
        return;
    }
    if (id == 0) {
        // A new run's first frame: releases of elements of an earlier run, an end still
        // held among them, tell this run nothing.
        m_frameOwner->beginRun();
        std::lock_guard<std::mutex> unitLock(m_unitMutex);
        m_endHeld = false;
        m_runDataEnded = false;
    }
    // One frame per announcement in mode 5.
    if (m_mode.load() == 5 && id < quint64(count))
        count = qint64(id + 1);
    // A frame the unit counts but cannot give ends the pass; the head stays, and the next
    // announcement tries again.
    for (int taken = 0; id < quint64(count) && taken < maxFramesPerPump; ++taken) {
        const FramePointer pointer = unit->frame(qint64(id + 1));
        const char* frame = pointer.data;
        if (!frame)
            break;
        ++id;
        const qint64 bytes = unit->frameSize();
        if (bytes >= frameHeaderBytes)
            m_peakMeter->record(qFromLittleEndian<quint64>(frame + frameIntervalOffset));
        // The frame's block goes with it: a recorder that writes it after the unit has
        // gone still reads its bytes.
        ChainHandle next(id, frame, m_frameOwner, bytes, pointer.storage);
        m_head.advance(next);
        notePosition(frame);
        publishFrame(next);
    }
}

// The pump runs in the unit's thread and never takes the tree lock: the newest position
// is kept here and applied by one queued call, however many frames came meanwhile.
void FileWorkerNode::notePosition(const char* frame)
{
    m_scanCounts.store(frame ? qFromLittleEndian<qint32>(frame + frameScanPositionOffset) : 0);
    m_indexCounts.store(frame ? qFromLittleEndian<qint32>(frame + frameIndexPositionOffset) : 0);
    if (!m_positionPending.exchange(true))
        QMetaObject::invokeMethod(this, "slotApplyPosition", Qt::QueuedConnection);
}

void FileWorkerNode::slotApplyPosition()
{
    m_positionPending.store(false);
    const int both = 3;
    const double first = double(m_scanCounts.load()) / countsPerUnit;
    const double second = double(m_indexCounts.load()) / countsPerUnit;
    try {
        setCurrentPosition(&both, &first, &second);
    } catch (const Exception& e) {
        logWarning(QStringLiteral("%1: the newest frame's position was not taken: %2").arg(path(), e.message()));
    }
}

void FileWorkerNode::releaseFrame(quint64 id)
{
    releaseFrames(id, id);
}

// One call to the unit for a range freed together: each call wakes the unit's thread,
// which would otherwise take the processor from the thread that frees the frames once
// per frame.
void FileWorkerNode::releaseFrames(quint64 /*first*/, quint64 last)
{
    std::shared_ptr<UnitPort> unit;
    quint64 handedBack = 0;
    if (last == 0) {
        // The end of the run's data had its last holder, and every frame of the run went
        // before it: the unit may reuse the whole ring and end the run.
        {
            std::lock_guard<std::mutex> lock(m_unitMutex);
            if (!m_endHeld)
                return;
            m_endHeld = false;
            m_releasedUpTo = 0;
            unit = m_unit;
        }
        if (unit)
            unit->releaseFramesUpTo(0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_unitMutex);
        if (last <= m_releasedUpTo)
            return;
        handedBack = last - m_releasedUpTo;
        m_releasedUpTo = last;
        unit = m_unit;
    }
    if (!unit)
        return;
    unit->releaseFramesUpTo(qint64(last));
    // A triggered run makes a frame for each one handed back. The unit is run by this
    // node's thread only: a release in another thread asks it to continue.
    if (m_mode.load() != 1)
        return;
    const int added = int(qMin<quint64>(handedBack, quint64(maxFramesPerPump)));
    if (m_continues.fetch_add(added) == 0)
        QMetaObject::invokeMethod(this, "slotContinueRun", Qt::QueuedConnection);
}

void FileWorkerNode::slotContinueRun()
{
    const std::shared_ptr<UnitPort> unit = this->unit();
    for (int pending = m_continues.exchange(0); pending > 0; --pending) {
        if (unit && m_mode.load() == 1 && unit->state() == 1)
            unit->continueRun();
    }
}

// --- receivers ----------------------------------------------------------------------------

bool FileWorkerNode::connectFrameReceiver(QObject* receiver, const char* member)
{
    if (!receiver || !member)
        return false;
    const QByteArray name = receiverMemberName(member);
    const QMetaObject* type = receiver->metaObject();
    int index = type->indexOfMethod(name + "(hmi::model::ChainHandle)");
    if (index < 0)
        index = type->indexOfMethod(name + "(ChainHandle)");
    if (index < 0)
        return false;
    std::lock_guard<std::mutex> lock(m_receiversMutex);
    // A stale record may even name a new object made where a destroyed one was.
    const auto record = m_receivers.find(receiver);
    if (record != m_receivers.end() && !isWatchedLocked(receiver))
        forgetReceiverLocked(record);
    QList<ReceiverMember>& members = m_receivers[receiver];
    for (const ReceiverMember& known : qAsConst(members)) {
        if (known.name == name)
            return true;
    }
    const bool ownThread = receiver->thread() == thread();
    ReceiverMember added{name, {}, ownThread};
    if (!ownThread) {
        const QMetaMethod method = type->method(index);
        added.connection = QObject::connect(
            this, &FileWorkerNode::signalNewFrame, receiver,
            [receiver, method](const ChainHandle& frame) {
                try {
                    method.invoke(receiver, Qt::DirectConnection, Q_ARG(hmi::model::ChainHandle, frame));
                } catch (const Exception& e) {
                    logWarning(QStringLiteral("A frame receiver failed: %1").arg(e.message()));
                }
            },
            Qt::QueuedConnection);
        if (!added.connection) {
            if (members.isEmpty())
                m_receivers.remove(receiver);
            return false;
        }
    }
    members.append(added);
    if (!m_receiverWatch.contains(receiver)) {
        m_receiverWatch.insert(receiver, QObject::connect(receiver, &QObject::destroyed, this,
                                                          [this](QObject* gone) { dropReceiver(gone); },
                                                          Qt::DirectConnection));
        if (ownThread)
            receiver->installEventFilter(this);
    }
    return true;
}

bool FileWorkerNode::disconnectFrameReceiver(QObject* receiver, const char* member)
{
    if (!receiver || !member)
        return false;
    const QByteArray name = receiverMemberName(member);
    std::lock_guard<std::mutex> lock(m_receiversMutex);
    auto found = m_receivers.find(receiver);
    if (found == m_receivers.end())
        return false;
    const auto known = std::find_if(found->begin(), found->end(),
                                    [&name](const ReceiverMember& entry) { return entry.name == name; });
    if (known == found->end())
        return false;
    QObject::disconnect(known->connection);
    found->erase(known);
    if (found->isEmpty()) {
        m_receivers.erase(found);
        QObject::disconnect(m_receiverWatch.take(receiver));
        if (receiver->thread() == thread())
            receiver->removeEventFilter(this);
    }
    return true;
}

void FileWorkerNode::dropReceiver(QObject* receiver)
{
    std::lock_guard<std::mutex> lock(m_receiversMutex);
    m_receivers.remove(receiver);
    m_receiverWatch.remove(receiver);
}

bool FileWorkerNode::isWatchedLocked(QObject* receiver) const
{
    const auto watch = m_receiverWatch.constFind(receiver);
    return watch != m_receiverWatch.cend() && bool(*watch);
}

FileWorkerNode::ReceiverTable::iterator FileWorkerNode::forgetReceiverLocked(ReceiverTable::iterator entry)
{
    // Nothing of the receiver is touched: it may be gone. erase(), unlike take(), never
    // rehashes, so a caller's loop over the table goes on from what it returns.
    for (const ReceiverMember& member : entry.value())
        QObject::disconnect(member.connection);
    QObject::disconnect(m_receiverWatch.take(entry.key()));
    return m_receivers.erase(entry);
}

void FileWorkerNode::publishFrame(const ChainHandle& frame)
{
    // The recorder queues the frame while it records.
    if (m_recorderFeed)
        m_recorderFeed->offerFrame(frame);
    // A receiver being destroyed waits in dropReceiver() until this loop is done, and
    // its destructor then discards what was posted to it. Receivers of other threads get
    // the frame through their connection of the signal.
    {
        std::lock_guard<std::mutex> lock(m_receiversMutex);
        for (auto entry = m_receivers.begin(); entry != m_receivers.end();) {
            if (!isWatchedLocked(entry.key())) {
                entry = forgetReceiverLocked(entry);
                continue;
            }
            for (const ReceiverMember& member : entry.value()) {
                if (member.posted) {
                    auto* event = new FrameEvent(frame, member.name);
                    // Its reader sees it only after Qt's post-event list hand-over.
                    handOverRelease(event);
                    QCoreApplication::postEvent(entry.key(), event);
                }
            }
            ++entry;
        }
    }
    emit signalNewFrame(frame);
}

bool FileWorkerNode::eventFilter(QObject* watched, QEvent* event)
{
    // Before the type is read: a frame event was made in the pump's thread. For events
    // of any other origin nothing was handed over, and the mark does nothing.
    handOverAcquire(event);
    if (event->type() != FrameEvent::frameEventType)
        return false;
    const auto* frameEvent = static_cast<FrameEvent*>(event);
    const ChainHandle frame = frameEvent->frame;
    try {
        QMetaObject::invokeMethod(watched, frameEvent->member.constData(), Qt::DirectConnection,
                                  Q_ARG(hmi::model::ChainHandle, frame));
    } catch (const Exception& e) {
        logWarning(QStringLiteral("A frame receiver failed: %1").arg(e.message()));
    }
    return true;
}

// --- the interface's small operations -----------------------------------------------------

void FileWorkerNode::requestQueued()
{
    if (!m_updatePending.exchange(true))
        QMetaObject::invokeMethod(this, "slotUpdate", Qt::QueuedConnection);
}

void FileWorkerNode::armRecorder()
{
    if (m_recorder)
        m_recorder->setRestartRequested(true);
}

double FileWorkerNode::measuredRate() const
{
    return m_peakMeter->value() * m_rateFactor.load();
}

void FileWorkerNode::setCurrentPosition(const int* which, const double* first, const double* second)
{
    ParamSysLocker locker(false);
    if (which && (*which & 1) && first)
        currentPosition->axis0Position->setValue(*first);
    if (which && (*which & 2) && second)
        currentPosition->axis1Position->setValue(*second);
    if (itemsC->children().isEmpty())
        return;
    hmi::param::XmlContext context(currentPosition, hmi::param::XmlContext::Plain);
    const QDomElement element = context.document().documentElement();
    for (Param* item : itemsC->children())
        item->fromXml(element);
}

void FileWorkerNode::setUnitFlag(bool flag)
{
    if (const std::shared_ptr<UnitPort> unit = this->unit())
        unit->setFlag(flag);
}

void FileWorkerNode::slotUnitValue1(int /*value*/) {}

void FileWorkerNode::slotForwardA(int value)
{
    if (const std::shared_ptr<UnitPort> unit = this->unit())
        unit->setMode(value);
}

void FileWorkerNode::slotForwardB(int value)
{
    if (const std::shared_ptr<UnitPort> unit = this->unit())
        unit->setModeValue(value);
}

void FileWorkerNode::slotUnitValue2(int /*value*/) {}

void FileWorkerNode::setPeriod(double period)
{
    if (period == m_period)
        return;
    m_period = period;
    emit signalRateChanged(periodRate());
}

double FileWorkerNode::periodRate() const
{
    return m_period > 0.0 ? double(timeUnit) / m_period : 0.0;
}

void FileWorkerNode::slotReportMessage(const QString& text)
{
    emit signalMessage(workerText("Acquisition"), text);
}

void FileWorkerNode::slotRelay()
{
    emit signalRelay();
}

// --- timers -------------------------------------------------------------------------------

void FileWorkerNode::slotToggleCycle()
{
    if (m_cycleTimer->isActive()) {
        m_cycleTimer->stop();
        QObject::disconnect(m_cycleTimer, &QTimer::timeout, this, &FileWorkerNode::slotCycleTimeout);
        return;
    }
    m_cycleTimer->setSingleShot(true);
    QObject::connect(m_cycleTimer, &QTimer::timeout, this, &FileWorkerNode::slotCycleTimeout,
                     Qt::UniqueConnection);
    m_cycleTimer->start(cycleIntervalMs);
}

void FileWorkerNode::slotCycleTimeout()
{
    {
        ParamSysLocker locker(false);
        if (m_runState->value() == Stopped)
            m_runState->setValue(Running);
        else
            requestQueued();
    }
    m_cycleTimer->start(int(QRandomGenerator::global()->generateDouble() * cycleDelayScale) + cycleIntervalMs);
}

// --- validation ---------------------------------------------------------------------------

bool FileWorkerNode::validate(QString& message) const
{
    if (!m_setupStamp->isDirty() || isIdle())
        return ModelNode::validate(message);
    if (!message.isNull())
        message += workerText("The acquisition setup cannot change while the unit is running.");
    return false;
}

void FileWorkerNode::dependencyChanged(Param* /*source*/)
{
    notifyObservers(false);
}

// --- stop, restart, waiting ---------------------------------------------------------------

void FileWorkerNode::stop(bool keepUnbound)
{
    {
        ParamSysLocker locker(false);
        m_runState->setValue(Stopped);
    }
    waitUntilIdle();
    {
        ParamSysLocker locker(false);
        m_bindingEnabled->setValue(!keepUnbound);
    }
    slotUpdate(false);
}

void FileWorkerNode::restart(int /*unused*/)
{
    if (m_closing.load())
        return;
    m_requests.fetch_add(1);
    if (QThread::currentThread() != thread()) {
        // Waiting for the unit is the GUI thread's: the call goes there, once however
        // many threads ask meanwhile.
        if (!m_restartPending.exchange(true))
            QMetaObject::invokeMethod(this, "slotRestart", Qt::QueuedConnection);
        return;
    }
    restartHere();
}

void FileWorkerNode::slotRestart()
{
    m_restartPending.store(false);
    if (!m_closing.load() && parentParam())
        restartHere();
}

void FileWorkerNode::restartHere()
{
    if (!parentParam())
        throw Exception(path() + workerText(": the worker ") + objectName() + workerText(" has no file"), ValueError);
    // Asked for by a change the cycle itself makes, or while a restart waits: the
    // cycle runs again afterwards, and nothing waits twice.
    if (m_inCycle || m_suspended) {
        requestQueued();
        return;
    }
    bool wait = !isIdle();
    bool recording = false;
    {
        ParamSysLocker locker;
        const bool storeOpen = m_recorder && m_recorder->openStore();
        recording = storeOpen && m_runState->value() == Recording;
        wait = wait || (storeOpen && m_runState->value() == Stopped);
    }
    if (!wait)
        return;
    // The unit's stop ends the recording; the restart records on into a new one, and
    // what was recorded before the change is kept as a file of its own.
    if (recording)
        m_recordingCut = true;
    m_suspended = true;
    try {
        waitUntilIdle();
    } catch (...) {
        m_suspended = false;
        throw;
    }
    m_suspended = false;
    requestQueued();
}

void FileWorkerNode::waitUntilIdle()
{
    ParamSysLocker locker(false);
    slotUpdate(true);
    QElapsedTimer elapsed;
    elapsed.start();
    while (!isIdle()) {
        ParamSys::releaseAll();
        QCoreApplication::sendPostedEvents(nullptr, FrameEvent::frameEventType);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A short wait is common and a yield serves it; a long one sleeps instead of
        // keeping a core busy while the unit finishes.
        if (elapsed.elapsed() < 2)
            QThread::yieldCurrentThread();
        else
            QThread::usleep(500);
        ParamSys::reacquire();
        if (elapsed.elapsed() > idleWaitLimitMs) {
            logWarning(QStringLiteral("%1: the unit did not become idle within %2 ms; going on (%3)")
                           .arg(path())
                           .arg(idleWaitLimitMs)
                           .arg(stackTrace(10).join(QLatin1Char(' '))));
            break;
        }
    }
}

// --- recording ----------------------------------------------------------------------------

void FileWorkerNode::prepareRecording(FileNode* file)
{
    // A recording whose end has not been saved yet is saved first.
    if (ValueStore* ended = m_recorder->takeEndedStore())
        finishStoreLocked(ended);
    ValueStore* store = file->openScratchStore();
    // Described from its start: a recording that a change of the settings cuts keeps
    // the description of the settings its frames were made with.
    try {
        file->writeDataValues();
    } catch (const Exception& e) {
        logWarning(QStringLiteral("%1: the recording's description was not written: %2").arg(path(), e.message()));
    }
    m_recorder->prepare(store, EncoderGrid::of(*file->config()->encoderSetup()));
}

void FileWorkerNode::finishStoreLocked(ValueStore* store)
{
    FileNode* file = this->file();
    const bool cut = std::exchange(m_recordingCut, false);
    if (!cut) {
        try {
            if (file)
                file->writeDataValues();
        } catch (const Exception& e) {
            logWarning(
                QStringLiteral("%1: the recording's description was not written: %2").arg(path(), e.message()));
        }
    }
    if (store->isOpen())
        store->close(true);
    if (!cut || !file || store != file->scratchStore() || store->fileName().isEmpty())
        return;
    // Let go without removing its file, so that the next recording's store does not
    // replace it.
    const QString kept = store->fileName();
    store->setFileName(QString());
    logInfo(QStringLiteral("%1: the recording cut by a change of the settings is kept in %2").arg(path(), kept));
    emit signalMessage(workerText("Acquisition"),
                       workerText("The settings changed while recording. What was recorded before the change is "
                                  "kept in %1; the recording goes on in a new file.")
                           .arg(kept));
}

void FileWorkerNode::slotRecordingEnded()
{
    if (!m_recorder)
        return;
    ParamSysLocker locker(false);
    if (ValueStore* store = m_recorder->takeEndedStore())
        finishStoreLocked(store);
}

void FileWorkerNode::shutdownRecorder()
{
    if (!m_recorder)
        return;
    // No frame is published from now on; those already queued reach the recorder.
    {
        std::lock_guard<std::mutex> lock(m_pumpLink->mutex);
        unbindUnitLocked();
        m_recorderFeed = nullptr;
    }
    std::shared_ptr<ValueStore> scratch;
    {
        ParamSysLocker locker(false);
        FileNode* file = this->file();
        if (file)
            scratch = file->sharedScratchStore();
        if (ValueStore* store = m_recorder->takeEndedStore()) {
            finishStoreLocked(store);
        } else if (m_recorder->openStore()) {
            // The values first; the recorder then records what is queued and saves.
            try {
                if (file)
                    file->writeDataValues();
            } catch (const Exception& e) {
                logWarning(QStringLiteral("%1: the recording's description was not written: %2")
                               .arg(path(), e.message()));
            }
        }
    }
    m_recorder->detachOwner();
    m_recorder->requestShutdown();
    // The node is deleted by a commit, under the tree lock: the thread is joined once the
    // lock is let go. The recorder keeps writing into the scratch store until then, so
    // the store goes with the thread, not with the file.
    std::shared_ptr<ModelWorkerThread> recorder(m_recorder.release());
    hmi::param::runUnlocked([recorder, scratch] { recorder->shutdown(); });
}

// --- the update cycle ---------------------------------------------------------------------

void FileWorkerNode::slotUpdate()
{
    slotUpdate(false);
}

void FileWorkerNode::slotUpdate(bool /*force*/)
{
    m_updatePending.store(false);
    if (m_closing.load())
        return;
    m_cycles.fetch_add(1);
    // A change the cycle makes (the positions, the run state) must not restart it.
    const bool outerCycle = !m_inCycle;
    m_inCycle = true;
    struct CycleMark
    {
        bool& inCycle;
        bool outer;
        ~CycleMark()
        {
            if (outer)
                inCycle = false;
        }
    } mark{m_inCycle, outerCycle};
    UnitActions actions;
    QString failure;
    {
        ParamSysLocker locker(false);
        if (!parentParam()) {
            logWarning(path() + QStringLiteral(": the worker ") + objectName() + QStringLiteral(" has no file"));
            return;
        }
        bool stampSetup = true;
        try {
            stampSetup = planCycle(actions);
        } catch (const Exception& e) {
            failure = e.message();
        }
        if (stampSetup || !failure.isEmpty())
            m_setupStamp->setStamp(hmi::param::nextSerial());
    }
    try {
        runUnitActions(actions);
    } catch (const Exception& e) {
        failure = e.message();
        // Whatever was not applied is applied again at the next start.
        ParamSysLocker locker(false);
        m_scanStamp->invalidate();
        m_runStamp->invalidate();
    }
    if (!failure.isEmpty())
        reportFailure(failure);
}

// The unit is called without the tree lock: a call may wait for the unit's thread, whose
// pump may wait for frames to be let go by threads that need the lock.
void FileWorkerNode::runUnitActions(UnitActions& actions)
{
    if (actions.empty())
        return;
    const hmi::param::ParamSysParking parking;
    for (const std::function<void()>& action : actions)
        action();
}

void FileWorkerNode::reportFailure(const QString& text)
{
    unwatchInspection();
    armRecorder();
    logWarning(QStringLiteral("Worker update failed: %1").arg(text));
    emit signalMessage(workerText("Acquisition"), text);
}

bool FileWorkerNode::planCycle(UnitActions& actions)
{
    FileNode* file = this->file();
    if (!file)
        return false;
    ConfigNode* config = file->config();
    InspectionNode* inspection = config->inspection();
    const QString fileId = file->objectName();

    Param* wanted = nullptr;
    if (m_bindingEnabled->value()) {
        try {
            wanted = inspection->devReference()->target();
        } catch (const hmi::param::ParamNotFoundException&) {
        }
    }
    if (m_device && m_device.data() != wanted) {
        unwatchInspection();
        if (!isOfflineDevice(m_device) && boundUnit())
            actions.push_back([this] { bindUnit(nullptr, QString()); });
        m_device = nullptr;
    }
    if (!m_bindingEnabled->value())
        return false;
    if (!wanted)
        throw Exception(workerText("The file names no device to acquire with."), InternalError);
    if (!m_device) {
        if (isOfflineDevice(wanted)) {
            m_device = wanted;
            m_primed = false;
        } else {
            auto port = std::make_shared<std::unique_ptr<UnitPort>>(unitFinder()(wanted->objectName()));
            m_device = wanted;
            // Bound after the lock; the next cycle goes on with the bound unit.
            actions.push_back([this, port, fileId] {
                try {
                    bindUnit(std::move(*port), fileId);
                } catch (...) {
                    m_device = nullptr;
                    throw;
                }
                slotPushMode();
                requestQueued();
            });
            m_deviceStamp->setStamp(hmi::param::nextSerial());
            return true;
        }
    }
    m_deviceStamp->setStamp(hmi::param::nextSerial());
    const int runState = m_runState->value();

    if (isOfflineDevice(m_device)) {
        if (runState == Stopped || m_suspended) {
            m_primed = false;
        } else if (!m_primed) {
            m_primed = true;
            EncoderSetupNode* encoder = config->encoderSetup();
            currentPosition->setValues(encoder->scanAxis()->preset()->value(),
                                       encoder->indexAxis()->preset()->value());
            m_encoderStampA->setStamp(hmi::param::nextSerial());
            emit signalConfigured();
        }
        return true;
    }

    const std::shared_ptr<UnitPort> unit = this->unit();
    if (!unit) {
        // Unbound meanwhile: bound again at the next change.
        m_device = nullptr;
        return true;
    }
    actions.push_back([this, unit] { m_peakMeter->setFactor(unit->periodFactor()); });
    const int unitState = unit->state();
    if (unitState == 2)
        return false;
    if (unitState == 0 && m_runStarted && runState != Stopped && !m_suspended) {
        // The run ended on its own (its data ended): stopped, and applied afresh at the
        // next start.
        m_runStarted = false;
        unwatchInspection();
        m_runState->setValue(Stopped);
        m_scanStamp->invalidate();
        m_runStamp->invalidate();
        return true;
    }
    if (runState == Stopped || m_suspended) {
        if (unitState == 1) {
            m_runStarted = false;
            if (runState == Stopped)
                unwatchInspection();
            actions.push_back([unit] { unit->stop(); });
            m_scanStamp->invalidate();
            m_runStamp->invalidate();
        } else {
            m_setupStamp->invalidate();
        }
        return true;
    }
    if (unitState == 0)
        planStart(actions, file, runState);
    else
        planRunning(actions, runState);
    return true;
}

int FileWorkerNode::chooseMode(ConfigNode* config) const
{
    EncoderSetupNode* encoder = config->encoderSetup();
    InspectionNode* inspection = config->inspection();
    if (encoder->mode()->isValue1or2())
        return int(inspection->encodedAxisReference()->value()) == 1 ? 4 : 3;
    int scans = 0;
    bool single = false;
    for (Param* element : config->scans()->children()) {
        if (const ScanNode* scan = scanOf(element)) {
            ++scans;
            single = passesSingleScanTest(*scan);
        }
    }
    const double timing = inspection->listedValue()->value();
    const bool timingFails = !std::isfinite(timing) || timing <= 0.0;
    return (scans == 1 && single) || timingFails ? 5 : 1;
}

void FileWorkerNode::updatePeriod(ConfigNode* config)
{
    double period = -1.0;
    const int mode = m_mode.load();
    if (mode == 4 || mode == 5) {
        for (Param* element : config->scans()->children()) {
            if (const ScanNode* scan = scanOf(element)) {
                const double t = scanTimingValue(*scan);
                if (t > 0.0)
                    period = double(timeUnit) / t;
                break;
            }
        }
    }
    setPeriod(period);
}

void FileWorkerNode::planScans(UnitActions& actions, ConfigNode* config)
{
    const std::shared_ptr<UnitPort> unit = this->unit();
    InspectionNode* inspection = config->inspection();
    // The probe nodes the scans' records read: a probe no scan names any more is let go.
    const auto probeNodes = [](ProbeNode* probe) {
        return std::array<Param*, 3>{probe->definition(ProbeDefinitions::ConventionalMode),
                                     probe->definition(ProbeDefinitions::Frequency),
                                     probe->definition(ProbeDefinitions::PulseWidth)};
    };
    for (Param* child : config->probes()->children()) {
        if (auto* probe = dynamic_cast<ProbeNode*>(child)) {
            const std::array<Param*, 3> nodes = probeNodes(probe);
            m_setupStamp->removeDependency(nodes[0]);
            m_setupStamp->removeDependency(nodes[1]);
            m_scanStamp->removeDependency(nodes[2]);
        }
    }
    m_scanStamp->addDependencyOnce(inspection->scanValue());
    const double stepValue = inspection->scanValue()->value();
    const bool bankCheck = int(inspection->channelMode()->value()) == 1;
    const int channels = m_unitChannels.load();
    ScanAcquisitionRecord record = initialAcquisitionRecord();
    QVector<ScanAcquisitionRecord> records;
    QVector<QVector<LawChannelRecord>> laws;
    int index = 0;
    for (Param* element : config->scans()->children()) {
        ScanNode* scan = scanOf(element);
        if (!scan)
            continue;
        for (int number : {40, 61}) {
            m_scanStamp->addDependencyOnce(scan->child(number));
            m_setupStamp->addDependencyOnce(scan->child(number));
        }
        ProbeNode* probe = nullptr;
        try {
            probe = scan->probeRef().typedTarget();
        } catch (const Exception&) {
        }
        if (probe) {
            const std::array<Param*, 3> nodes = probeNodes(probe);
            m_setupStamp->addDependencyOnce(nodes[0]);
            m_setupStamp->addDependencyOnce(nodes[1]);
            m_scanStamp->addDependencyOnce(nodes[2]);
        }
        fillScanAcquisitionRecord(record, *scan, index, stepValue);
        records.append(record);
        laws.append(scanLawRecords(*scan, channels, bankCheck));
        ++index;
    }
    const bool paced = m_mode.load() == 5;
    actions.push_back([unit, records, laws, paced] {
        for (int k = 0; k < records.size(); ++k)
            unit->setScanRecord(records[k], laws[k]);
        if (paced)
            unit->setModeValue(3);
    });
    m_scanStamp->setStamp(hmi::param::nextSerial());
    m_runStamp->setStamp(hmi::param::nextSerial());
}

void FileWorkerNode::planScanSettings(UnitActions& actions, ConfigNode* config)
{
    const std::shared_ptr<UnitPort> unit = this->unit();
    updatePeriod(config);
    const ScanTiming timing = scanTimingOf(*config, m_mode.load(), m_period);
    QVector<ScanSettingsRecord> records;
    QVector<QVariantHash> ids;
    double rateFactor = 1.0;
    int index = 0;
    for (Param* element : config->scans()->children()) {
        const ScanNode* scan = scanOf(element);
        if (!scan)
            continue;
        ScanSettingsRecord record;
        rateFactor = fillScanSettingsRecord(record, *scan, index++, timing);
        records.append(record);
        ids.append(collectFromIds(scan->entry()));
    }
    m_rateFactor.store(rateFactor);
    actions.push_back([unit, records, ids] {
        for (int k = 0; k < records.size(); ++k)
            unit->setScanSettings(k, records[k], ids[k]);
    });
    m_scanStamp->setStamp(hmi::param::nextSerial());
}

void FileWorkerNode::planRunSettings(UnitActions& actions, ConfigNode* config)
{
    const std::shared_ptr<UnitPort> unit = this->unit();
    updatePeriod(config);
    struct RunCount
    {
        bool withValue;
        int count;
        double value;
    };
    QVector<RunCount> counts;
    for (Param* element : config->scans()->children()) {
        if (const ScanNode* scan = scanOf(element)) {
            counts.append({scan->child(90)->toVariant().toBool(), scan->child(43)->toVariant().toInt(),
                           scan->child(15)->toVariant().toDouble()});
        }
    }
    actions.push_back([unit, counts] {
        for (const RunCount& run : counts) {
            if (run.withValue)
                unit->setRunCount(run.count, run.value);
            else
                unit->setRunCount(run.count);
        }
    });
    m_runStamp->setStamp(hmi::param::nextSerial());
}

void FileWorkerNode::watchInspection(InspectionNode* inspection)
{
    unwatchInspection();
    m_watchedOption = inspection->optionActive();
    QObject::connect(m_watchedOption, &Param::signalChanged, this, &FileWorkerNode::slotInspectionValueChanged,
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

void FileWorkerNode::unwatchInspection()
{
    if (m_watchedOption)
        QObject::disconnect(m_watchedOption, &Param::signalChanged, this, &FileWorkerNode::slotInspectionValueChanged);
    m_watchedOption = nullptr;
}

void FileWorkerNode::slotInspectionValueChanged()
{
    bool reset = false;
    {
        ParamSysLocker locker(false);
        FileNode* file = nullptr;
        try {
            file = findOwningFile(this);
        } catch (const NoOwningFileException&) {
            return;
        }
        if (m_runState->value() != Recording || file->config()->inspection()->optionActive()->value())
            return;
        // The device's option was locked while recording: the recording cannot go on.
        m_runState->setValue(Stopped);
        reset = true;
    }
    if (reset)
        emit signalMessage(workerText("Acquisition"),
                           workerText("The device's option is no longer active: the recording was stopped."));
}

void FileWorkerNode::planStart(UnitActions& actions, FileNode* file, int runState)
{
    ConfigNode* config = file->config();
    EncoderSetupNode* encoder = config->encoderSetup();
    const std::shared_ptr<UnitPort> unit = this->unit();
    const int mode = chooseMode(config);
    const QVector<ScanStreamSpec> streams = scanStreams(*config->scans());
    const QVariantHash channels = collectFromIds(config->inspection()->channelList());
    const UnitConfig record = encoderRecord(*encoder);
    const double firstStart = encoder->scanAxis()->start()->value();
    const double secondStart = encoder->indexAxis()->start()->value();
    if (runState == Recording && m_recorder && m_recorder->isUnprepared())
        prepareRecording(file);
    m_inspectionStampB->setStamp(hmi::param::nextSerial());
    m_inspectionStampA->setStamp(hmi::param::nextSerial());
    m_mode.store(mode);
    m_rateFactor.store(1.0);
    actions.push_back([unit, mode, streams, channels] {
        unit->prepare();
        unit->setChannels(channels);
        unit->setMode(mode);
        if (mode == 1)
            unit->setTiming(triggeredRate);
        unit->setScanStreams(streams);
    });
    planScans(actions, config);
    planScanSettings(actions, config);
    planRunSettings(actions, config);
    currentPosition->setValues(firstStart, secondStart);
    // The presets a run starts with are no change.
    m_appliedPresets[0] = encoder->scanAxis()->preset()->value();
    m_appliedPresets[1] = encoder->indexAxis()->preset()->value();
    m_scanStamp->setStamp(hmi::param::nextSerial());
    m_runStamp->setStamp(hmi::param::nextSerial());
    m_encoderStampA->setStamp(hmi::param::nextSerial());
    m_encoderStampB->setStamp(hmi::param::nextSerial());
    const bool alternative = runState == RunningAlternative;
    watchInspection(config->inspection());
    actions.push_back([this, unit, record, firstStart, secondStart, alternative] {
        unit->setEncoderRecord(record);
        const int counts[2] = {toCounts(firstStart), toCounts(secondStart)};
        unit->setPositions(&counts[0], &counts[1]);
        {
            std::lock_guard<std::mutex> lock(m_unitMutex);
            m_releasedUpTo = 0;
            m_runDataEnded = false;
        }
        unit->start();
        m_runStarted = true;
        if (alternative)
            unit->runAlternative();
        else
            unit->run();
        emit signalConfigured();
        if (m_mode.load() == 1) {
            unit->continueRun();
            if (m_mode.load() == 1)
                unit->continueRun();
        }
    });
}

void FileWorkerNode::planRunning(UnitActions& actions, int runState)
{
    const std::shared_ptr<UnitPort> unit = this->unit();
    FileNode* file = this->file();
    ConfigNode* config = file->config();
    EncoderSetupNode* encoder = config->encoderSetup();
    bool dataEnded = false;
    {
        std::lock_guard<std::mutex> lock(m_unitMutex);
        dataEnded = m_runDataEnded;
    }
    // A recording asked for while the unit runs live starts now; one whose run's data has
    // ended is over.
    if (runState == Recording && m_recorder && m_recorder->isUnprepared() && !dataEnded)
        prepareRecording(file);
    const bool alternative =
        runState == RunningAlternative || m_inspectionStampA->isDirty() || m_inspectionStampB->isDirty();
    actions.push_back([unit, alternative] {
        if (alternative)
            unit->runAlternative();
        else
            unit->run();
    });
    m_inspectionStampA->setStamp(hmi::param::nextSerial());
    m_inspectionStampB->setStamp(hmi::param::nextSerial());
    if (m_scanStamp->isDirty())
        planScanSettings(actions, config);
    if (m_runStamp->isDirty())
        planRunSettings(actions, config);
    if (m_encoderStampA->isDirty()) {
        // Only an axis whose preset changed is set to it: the other axis keeps the
        // position its frames reached.
        const double presets[2] = {encoder->scanAxis()->preset()->value(), encoder->indexAxis()->preset()->value()};
        const bool changed[2] = {!(presets[0] == m_appliedPresets[0]), !(presets[1] == m_appliedPresets[1])};
        if (changed[0] || changed[1]) {
            const double first = changed[0] ? presets[0] : currentPosition->axis0Position->value();
            const double second = changed[1] ? presets[1] : currentPosition->axis1Position->value();
            currentPosition->setValues(first, second);
            const int counts[2] = {toCounts(presets[0]), toCounts(presets[1])};
            actions.push_back([unit, counts, changed] {
                unit->setPositions(changed[0] ? &counts[0] : nullptr, changed[1] ? &counts[1] : nullptr);
            });
            m_appliedPresets[0] = presets[0];
            m_appliedPresets[1] = presets[1];
        }
        m_encoderStampA->setStamp(hmi::param::nextSerial());
    }
    if (m_encoderStampB->isDirty()) {
        const bool flag = encoder->auxiliaryFlag()->value();
        actions.push_back([unit, flag] { unit->setFlag(flag); });
        m_encoderStampB->setStamp(hmi::param::nextSerial());
    }
}

void FileWorkerNode::slotPushMode()
{
    const std::shared_ptr<UnitPort> unit = this->unit();
    if (!unit)
        return;
    FileNode* file = this->file();
    if (!file)
        return;
    UnitConfig record;
    {
        ParamSysLocker locker;
        if (m_runState->value() != Stopped)
            return;
        record = encodedFlagRecord(*file->config()->encoderSetup());
    }
    unit->setEncoderRecord(record);
}

} // namespace hmi::model

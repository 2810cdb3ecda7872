#include "model/document/fileworkernode.h"

#include "model/worker/unitport.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/registeredobject.h"
#include "param/paramsys.h"

#include <QCoreApplication>

namespace hmi::model {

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

} // namespace

FileWorkerNode::FileWorkerNode(hmi::param::Param* parent, const QString& name)
    : ModelNode(parent, name),
      m_frameOwner(std::make_shared<FrameOwnerBlock>(this)),
      m_pumpLink(std::make_shared<PumpLink>())
{
    m_pumpLink->node = this;
}

FileWorkerNode::~FileWorkerNode()
{
    {
        std::lock_guard<std::mutex> lock(m_pumpLink->mutex);
        unbindUnitLocked();
        m_pumpLink->node = nullptr;
    }
    // Handles that outlive the node release nothing from now on.
    m_frameOwner->detach();
    std::lock_guard<std::mutex> lock(m_receiversMutex);
    for (const QMetaObject::Connection& watch : qAsConst(m_receiverWatch))
        QObject::disconnect(watch);
}

void FileWorkerNode::requestUpdate(bool /*immediate*/) noexcept
{
    if (!m_closing.load())
        m_requests.fetch_add(1);
}

void FileWorkerNode::closing(bool closing) noexcept
{
    m_closing.store(closing);
}

hmi::param::Param* FileWorkerNode::findCursorNode(const QString& cursorId) const
{
    hmi::param::ParamSysLocker locker;
    for (hmi::param::Param* child : cursors.children()) {
        if (child->objectName() == cursorId)
            return child;
    }
    return nullptr;
}

void FileWorkerNode::bindUnit(std::unique_ptr<UnitPort> unit, const QString& fileId)
{
    if (unit)
        unit->attach(fileId);
    std::lock_guard<std::mutex> lock(m_pumpLink->mutex);
    unbindUnitLocked();
    if (!unit)
        return;
    auto* notifier = qobject_cast<RegisteredObject*>(unit->notifier());
    {
        std::lock_guard<std::mutex> unitLock(m_unitMutex);
        m_unit = std::move(unit);
        m_releasedUpTo = 0;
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
    }
}

void FileWorkerNode::unbindUnitLocked()
{
    QObject::disconnect(m_pumpConnection);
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

void FileWorkerNode::pumpLocked()
{
    std::shared_ptr<UnitPort> unit;
    {
        std::lock_guard<std::mutex> unitLock(m_unitMutex);
        unit = m_unit;
    }
    if (!unit)
        return;
    const qint64 count = unit->frameCount();
    quint64 id = m_head.current().id();
    if (count <= 0) {
        // The run has ended: one end-of-data element, then the unit may let go of every
        // frame; what is still held belongs to a finished run.
        if (id != 0) {
            ChainHandle end(0, nullptr, m_frameOwner);
            m_head.advance(end);
            m_head.reset();
            publishFrame(end);
            m_frameOwner->beginRun();
            {
                std::lock_guard<std::mutex> unitLock(m_unitMutex);
                m_releasedUpTo = 0;
            }
        }
        // The ending run waits for its reader to let go.
        unit->releaseFramesUpTo(0);
        return;
    }
    // A frame the unit counts but cannot give ends the pass; the head stays, and the next
    // announcement tries again.
    for (int taken = 0; id < quint64(count) && taken < maxFramesPerPump; ++taken) {
        const char* frame = unit->frame(qint64(id + 1));
        if (!frame)
            break;
        ++id;
        ChainHandle next(id, frame, m_frameOwner);
        m_head.advance(next);
        publishFrame(next);
    }
}

void FileWorkerNode::releaseFrame(quint64 id)
{
    std::shared_ptr<UnitPort> unit;
    {
        std::lock_guard<std::mutex> lock(m_unitMutex);
        if (id == 0 && m_releasedUpTo == 0)
            return;
        if (id <= m_releasedUpTo)
            return;
        m_releasedUpTo = id;
        unit = m_unit;
    }
    if (unit)
        unit->releaseFramesUpTo(qint64(id));
}

bool FileWorkerNode::connectFrameReceiver(QObject* receiver, const char* member)
{
    if (!receiver || !member)
        return false;
    const QByteArray name = receiverMemberName(member);
    if (receiver->metaObject()->indexOfMethod(name + "(hmi::model::ChainHandle)") < 0
        && receiver->metaObject()->indexOfMethod(name + "(ChainHandle)") < 0)
        return false;
    std::lock_guard<std::mutex> lock(m_receiversMutex);
    QList<QByteArray>& members = m_receivers[receiver];
    if (members.contains(name))
        return true;
    members.append(name);
    if (!m_receiverWatch.contains(receiver)) {
        m_receiverWatch.insert(receiver, QObject::connect(receiver, &QObject::destroyed, this,
                                                          [this](QObject* gone) { dropReceiver(gone); },
                                                          Qt::DirectConnection));
        if (receiver->thread() == thread())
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
    if (found == m_receivers.end() || !found->removeAll(name))
        return false;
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

void FileWorkerNode::publishFrame(const ChainHandle& frame)
{
    // A receiver being destroyed waits in dropReceiver() until this loop is done, and
    // its destructor then discards what was posted to it.
    std::lock_guard<std::mutex> lock(m_receiversMutex);
    for (auto entry = m_receivers.cbegin(); entry != m_receivers.cend(); ++entry) {
        QObject* receiver = entry.key();
        const bool ownThread = receiver->thread() == thread();
        for (const QByteArray& member : entry.value()) {
            if (ownThread)
                QCoreApplication::postEvent(receiver, new FrameEvent(frame, member));
            else
                QMetaObject::invokeMethod(receiver, member.constData(), Qt::QueuedConnection,
                                          Q_ARG(hmi::model::ChainHandle, frame));
        }
    }
}

bool FileWorkerNode::eventFilter(QObject* watched, QEvent* event)
{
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

} // namespace hmi::model

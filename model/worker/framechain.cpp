/*
 * Keeps frames alive by counting references to linked elements and tells their owner when they are
 * free. Each handle holds one reference on its element, and each next link holds one on the
 * successor, so dropping the oldest handle frees forward up to the first element that someone else
 * holds. Freed ids pass through the shared owner block, which forwards them only while an owner is
 * attached and the run is current. The guarded head links a new frame behind the old one before it
 * moves on.
 */
#include "model/worker/framechain.h"

#include <utility>

namespace hmi::model {

namespace {

[[maybe_unused]] const int chainHandleTypeId = qRegisterMetaType<ChainHandle>("hmi::model::ChainHandle");

} // namespace

FrameChainOwner::~FrameChainOwner() = default;

void FrameChainOwner::releaseFrames(quint64 first, quint64 last)
{
    // The second condition ends the loop when last is the largest quint64 and id wraps round to 0.
    for (quint64 id = first; id <= last && id >= first; ++id)
        releaseFrame(id);
}

void FrameOwnerBlock::detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_owner = nullptr;
}

quint64 FrameOwnerBlock::beginRun()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ++m_run;
}

quint64 FrameOwnerBlock::run() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_run;
}

void FrameOwnerBlock::release(quint64 run, quint64 first, quint64 last)
{
    // Held across the owner's callback, so detach() cannot return while the owner is in use. The
    // mutex is not recursive: the callback must not call back into this block.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_owner || run != m_run)
        return;
    if (first == last)
        m_owner->releaseFrame(first);
    else
        m_owner->releaseFrames(first, last);
}

UnitPort* FrameOwnerBlock::boundUnit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_owner ? m_owner->boundUnit() : nullptr;
}

// The parameter has been moved from by the time run is set, hence this->owner; owner is declared
// before run and so is initialised first.
FrameChainElement::FrameChainElement(quint64 id, const char* frame,
                                     std::shared_ptr<FrameOwnerBlock> owner, qint64 bytes, const QByteArray& storage)
    : id(id), frame(frame), bytes(bytes), storage(storage), owner(std::move(owner)),
      run(this->owner ? this->owner->run() : 0)
{
    refCount.store(0, std::memory_order_relaxed);
}

// The successor was unlinked by the drop loop, so that a long chain is not released
// by a recursion as deep as the chain; the loop also tells the owner.
FrameChainElement::~FrameChainElement() = default;

ChainHandle::ChainHandle() : m_element(emptyElement())
{
    m_element->refCount.fetch_add(1, std::memory_order_acq_rel);
}

ChainHandle::ChainHandle(quint64 id, const char* frame, std::shared_ptr<FrameOwnerBlock> owner, qint64 bytes,
                         const QByteArray& storage)
    : m_element(new FrameChainElement(id, frame, std::move(owner), bytes, storage))
{
    m_element->refCount.store(1, std::memory_order_release);
}

ChainHandle::ChainHandle(FrameChainElement* element) : m_element(element)
{
    m_element->refCount.fetch_add(1, std::memory_order_acq_rel);
}

ChainHandle::ChainHandle(const ChainHandle& other) : ChainHandle(other.m_element) {}

// A move is a copy: the source keeps its element, so m_element is never null.
ChainHandle::ChainHandle(ChainHandle&& other) noexcept : ChainHandle(other.m_element) {}

ChainHandle& ChainHandle::operator=(const ChainHandle& other)
{
    if (m_element != other.m_element) {
        other.m_element->refCount.fetch_add(1, std::memory_order_acq_rel);
        // The old element goes last, when this handle already points at the new one, because the
        // drop may run the owner's callback.
        drop(std::exchange(m_element, other.m_element));
    }
    return *this;
}

ChainHandle& ChainHandle::operator=(ChainHandle&& other) noexcept
{
    return *this = static_cast<const ChainHandle&>(other);
}

ChainHandle::~ChainHandle()
{
    drop(m_element);
}

ChainHandle ChainHandle::next() const
{
    FrameChainElement* successor = m_element->next.load();
    return successor ? ChainHandle(successor) : ChainHandle();
}

bool ChainHandle::isEmpty() const
{
    return m_element == emptyElement();
}

UnitPort* ChainHandle::ownerUnit() const
{
    return m_element->owner ? m_element->owner->boundUnit() : nullptr;
}

void ChainHandle::setNext(const ChainHandle& other)
{
    if (isEmpty() || m_element->next.load() == other.m_element)
        return;
    other.m_element->refCount.fetch_add(1, std::memory_order_acq_rel);
    drop(m_element->next.exchange(other.m_element));
}

void ChainHandle::reset()
{
    *this = ChainHandle();
}

// Never freed: handles dropped by static destructors at exit still find it.
FrameChainElement* ChainHandle::emptyElement()
{
    static FrameChainElement* const element = [] {
        auto* made = new FrameChainElement(0, nullptr, nullptr);
        // This extra reference belongs to no handle, so the count never reaches zero.
        made->refCount.store(1);
        return made;
    }();
    return element;
}

void ChainHandle::drop(FrameChainElement* element)
{
    // Consecutive frames of one owner's run are told as one range once they are freed.
    std::shared_ptr<FrameOwnerBlock> owner;
    quint64 run = 0;
    quint64 first = 0;
    quint64 last = 0;
    const auto tell = [&] {
        if (owner)
            owner->release(run, first, last);
    };
    // With 5, 6 and 7 linked and a handle still on 7, dropping 5 frees 5 and 6, takes one
    // reference from 7 and stops there; the owner hears release(run, 5, 6) once.
    while (element && element->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Takes over the link's reference, which the next pass gives back; the element's
        // destructor does not do it.
        FrameChainElement* successor = element->next.exchange(nullptr);
        if (element->owner) {
            if (owner == element->owner && run == element->run && element->id == last + 1) {
                last = element->id;
            } else {
                // A gap in the ids, another run or another owner closes the range: 5, 6, 9 are
                // told as 5 to 6, then 9.
                tell();
                owner = element->owner;
                run = element->run;
                first = last = element->id;
            }
        }
        delete element;
        element = successor;
    }
    tell();
}

ChainHandle GuardedFrameHead::current() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_head;
}

void GuardedFrameHead::advance(const ChainHandle& newest)
{
    ChainHandle left;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The second reference keeps the old head from being freed by the assignment below; left
        // lets go of it after the inner scope has unlocked.
        left = m_head;
        m_head.setNext(newest);
        m_head = newest;
    }
}

void GuardedFrameHead::reset()
{
    ChainHandle left;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        left = m_head;
        m_head.reset();
    }
}

} // namespace hmi::model

#pragma once
// The frames a file's processing unit produces reach their consumers (views, view
// workers, the recorder) as ChainHandle values: counted references to a chain element,
// each element holding the next newer one. Whoever keeps a handle keeps its frame and
// every newer frame alive and can walk forward without missing one. When the oldest
// element loses its last reference its owner learns that the unit may reuse the frames
// up to its id, and the release runs down the chain, old to new, as far as no one else
// holds an element.
//
// Elements never point at their owner directly: they share an owner block whose owner
// pointer the owner clears as it goes, and whose run number tells a late release of an
// earlier run from a current one. Both kinds of late release do nothing.

#include <QByteArray>
#include <QMetaType>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>

namespace hmi::model {

class UnitPort;

// What an element tells when its frame is free. Called with the owner block's lock
// held, in whatever thread drops the last reference: it must not wait on other threads.
class FrameChainOwner
{
public:
    virtual ~FrameChainOwner();
    virtual void releaseFrame(quint64 id) = 0;
    // The frames first .. last (ids of one run, old to new) became free together, as
    // one drop let go of a run of elements. By default each is told in order; an owner
    // for whom a release costs a wake-up of another thread tells the unit once.
    virtual void releaseFrames(quint64 first, quint64 last);
    // The processing unit currently bound, or null.
    virtual UnitPort* boundUnit() const = 0;
};

// Shared by an owner and every element it made.
class FrameOwnerBlock
{
public:
    explicit FrameOwnerBlock(FrameChainOwner* owner) : m_owner(owner) {}

    // The owner's destructor calls it; a release already under way finishes first.
    void detach();
    // A new run: releases of elements made before are ignored from now on.
    quint64 beginRun();
    quint64 run() const;
    void release(quint64 run, quint64 id) { release(run, id, id); }
    void release(quint64 run, quint64 first, quint64 last);
    UnitPort* boundUnit() const;

private:
    mutable std::mutex m_mutex;
    FrameChainOwner* m_owner;
    quint64 m_run = 1;
};

class FrameChainElement
{
public:
    FrameChainElement(quint64 id, const char* frame, std::shared_ptr<FrameOwnerBlock> owner, qint64 bytes = 0,
                      const QByteArray& storage = QByteArray());
    virtual ~FrameChainElement();

    FrameChainElement(const FrameChainElement&) = delete;
    FrameChainElement& operator=(const FrameChainElement&) = delete;

    // Set by an atomic store in the constructor, not by an initialiser: the thread
    // sanitizer takes an initialiser for a plain write, which a handle's count on a
    // thread the element reached through Qt's invisible hand-over would then race with.
    std::atomic<int> refCount;
    const quint64 id;
    const char* frame;
    // The bytes readable at frame (the unit's frame size when the frame was taken).
    const qint64 bytes;
    // The unit's block that holds them, kept while the element lives (empty where the
    // unit keeps its frames itself).
    const QByteArray storage;
    const std::shared_ptr<FrameOwnerBlock> owner;
    const quint64 run;
    // Written by the pump while readers walk forward.
    std::atomic<FrameChainElement*> next{nullptr};
};

class ChainHandle
{
public:
    ChainHandle();
    // A new element of the owner's current run; a null owner makes an element whose
    // drop tells no one.
    ChainHandle(quint64 id, const char* frame, std::shared_ptr<FrameOwnerBlock> owner, qint64 bytes = 0,
                const QByteArray& storage = QByteArray());
    ChainHandle(const ChainHandle& other);
    ChainHandle(ChainHandle&& other) noexcept;
    ChainHandle& operator=(const ChainHandle& other);
    ChainHandle& operator=(ChainHandle&& other) noexcept;
    ~ChainHandle();

    quint64 id() const { return m_element->id; }
    const char* const* frameSlot() const { return &m_element->frame; }
    qint64 frameBytes() const { return m_element->bytes; }
    bool hasNext() const { return m_element->next.load() != nullptr; }
    // The successor, or an empty handle.
    ChainHandle next() const;
    bool isEmpty() const;
    UnitPort* ownerUnit() const;
    // Links other's element as this element's successor. The shared empty element
    // takes no successor: it would keep the whole chain alive until the end.
    void setNext(const ChainHandle& other);
    void reset();

    bool operator==(const ChainHandle& other) const { return m_element == other.m_element; }
    bool operator!=(const ChainHandle& other) const { return m_element != other.m_element; }

private:
    explicit ChainHandle(FrameChainElement* element);
    static FrameChainElement* emptyElement();
    // Frees the element when this was its last reference, and after it every successor
    // that had no other; the frames freed together are released together.
    static void drop(FrameChainElement* element);

    FrameChainElement* m_element;
};

// The newest frame of a unit as the pump advances it: read and advanced from any
// thread, always under its lock. The element the head leaves is dropped outside the
// lock, since its drop may release a long run of frames.
class GuardedFrameHead
{
public:
    ChainHandle current() const;
    void advance(const ChainHandle& newest);
    void reset();

private:
    mutable std::mutex m_mutex;
    ChainHandle m_head;
};

} // namespace hmi::model

Q_DECLARE_METATYPE(hmi::model::ChainHandle)

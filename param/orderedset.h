#pragma once
// A set of pointers that iterates in insertion order. Observers and dependencies use it
// so that the order of notifications and refusal messages is the same in every run (Qt 5
// seeds QHash per process).
//
// Most sets of a tree are small (a node's few observers): up to two items live in the set
// itself; more move to a set of their own, which searches up to smallSize items in place
// and keeps an open address table for larger ones. Clearing a large set keeps its storage
// for the next fill: giving large blocks back to the allocator each time costs more than
// the filling (the allocator consolidates its free lists whenever a large block comes back).

#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hmi::param {

// The slot of a key in an open-addressing table of 2^(64 - shift) slots: Fibonacci
// hashing, whose high bits spread keys that differ only in their low bits (the low bits of
// aligned addresses carry nothing; numbered names hash to neighbouring values). shift is
// at most 63.
inline size_t fibonacciSlot(std::uint64_t key, int shift)
{
    return size_t((key * 0x9E3779B97F4A7C15ull) >> shift);
}
inline size_t addressSlot(const void* address, int shift)
{
    return fibonacciSlot(std::uint64_t(reinterpret_cast<std::uintptr_t>(address)), shift);
}
// The slots of a table kept at most half full with room for count keys: a power of two, at
// least 16. Its shift for fibonacciSlot is 64 - log2 of it.
inline size_t halfFullTableSize(size_t count)
{
    size_t size = 16;
    while (size < 2 * count)
        size *= 2;
    return size;
}

// The memory of a large set: taken among the node objects (see nodearena_p.h), so that a
// node's set of many observers lies beside the nodes made with it rather than somewhere
// in the general heap, where a change reaching the node would wait for it.
void* allocateSetBlock(std::size_t size);
void releaseSetBlock(void* block, std::size_t size) noexcept;

// The form of a set that once held more than two items.
template <typename T>
class LargeOrderedSet
{
public:
    static void* operator new(std::size_t size) { return allocateSetBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { releaseSetBlock(block, size); }

    bool insert(T* item)
    {
        if (!item || contains(item))
            return false;
        m_items.append(item);
        ++m_live;
        if (!m_slots.empty() || m_items.size() > smallSize)
            indexItem(item, m_items.size() - 1);
        return true;
    }

    bool remove(T* item)
    {
        const int position = positionOf(item);
        if (position < 0)
            return false;
        m_items[position] = nullptr;
        --m_live;
        if (!m_slots.empty()) {
            Slot& slot = m_slots[size_t(slotOf(item))];
            slot.item = tombstone();
            ++m_tombstones;
        }
        if (m_live == 0)
            clear();
        else if (m_items.size() > 16 && m_items.size() > 2 * m_live)
            compact();
        return true;
    }

    bool contains(T* item) const { return item && positionOf(item) >= 0; }
    int size() const { return m_live; }
    bool isEmpty() const { return m_live == 0; }

    void clear()
    {
        const int had = m_items.size();
        m_items.clear(); // keeps its capacity
        m_live = 0;
        m_tombstones = 0;
        if (m_slots.empty())
            return;
        // A table far larger than the set that filled it (one large transaction) is given
        // back, so that every later clear does not sweep it.
        if (m_slots.size() > minimumTable && m_slots.size() > 8 * size_t(std::max(had, 1))) {
            std::vector<Slot>().swap(m_slots);
            return;
        }
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
    }

    template <typename List>
    void appendItemsTo(List& out) const
    {
        out.reserve(out.size() + m_live);
        for (T* item : m_items)
            if (item)
                out.append(item);
    }

    T* first() const
    {
        for (T* item : m_items)
            if (item)
                return item;
        return nullptr;
    }

private:
    struct Slot
    {
        T* item = nullptr; // null: never used since the last clear; tombstone(): removed
        int position = -1;
    };

    static constexpr int smallSize = 8;
    static constexpr size_t minimumTable = 64;

    static T* tombstone() { return reinterpret_cast<T*>(std::uintptr_t(1)); }

    size_t homeOf(const T* item) const { return addressSlot(item, m_shift); }

    // The slot holding item, or -1.
    long slotOf(const T* item) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = homeOf(item);; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.item == item)
                return long(i);
            if (!slot.item)
                return -1;
        }
    }

    int positionOf(const T* item) const
    {
        if (m_slots.empty()) {
            for (int i = 0; i < m_items.size(); ++i)
                if (m_items[i] == item)
                    return i;
            return -1;
        }
        const long slot = slotOf(item);
        return slot < 0 ? -1 : m_slots[size_t(slot)].position;
    }

    void indexItem(T* item, int position)
    {
        // At most three quarters of the table in use, removed items counted.
        if (m_slots.empty() || 4 * (size_t(m_live + m_tombstones) + 1) > 3 * m_slots.size()) {
            rebuildTable();
            return; // the table was built from the item list, which holds item already
        }
        place(item, position);
    }

    void place(T* item, int position)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = homeOf(item);
        while (m_slots[i].item && m_slots[i].item != tombstone())
            i = (i + 1) & mask;
        if (m_slots[i].item == tombstone())
            --m_tombstones;
        m_slots[i] = Slot{item, position};
    }

    // A table for the live items of the list, at most half full.
    void rebuildTable()
    {
        size_t capacity = minimumTable;
        int bits = 6;
        while (capacity < 2 * size_t(m_live + 1)) {
            capacity *= 2;
            ++bits;
        }
        m_shift = 64 - bits;
        if (m_slots.size() == capacity)
            std::fill(m_slots.begin(), m_slots.end(), Slot{});
        else
            std::vector<Slot>(capacity).swap(m_slots);
        m_tombstones = 0;
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i])
                place(m_items[i], i);
    }

    void compact()
    {
        int to = 0;
        for (int from = 0; from < m_items.size(); ++from)
            if (m_items[from])
                m_items[to++] = m_items[from];
        m_items.resize(to);
        if (!m_slots.empty())
            rebuildTable();
    }

    // The count first, then the items: a change that tells a few observers reads one line.
    int m_live = 0;
    int m_tombstones = 0;
    int m_shift = 58;
    QVarLengthArray<T*, smallSize> m_items; // null where an item was removed
    std::vector<Slot> m_slots;
};

template <typename T>
class OrderedSet
{
public:
    OrderedSet() = default;
    OrderedSet(const OrderedSet&) = delete;
    OrderedSet& operator=(const OrderedSet&) = delete;
    ~OrderedSet()
    {
        if (isLarge())
            delete m_large;
    }

    bool insert(T* item)
    {
        if (isLarge())
            return m_large->insert(item);
        if (!item || contains(item))
            return false;
        if (m_count < inPlace) {
            m_inPlace[m_count++] = item;
            return true;
        }
        auto* large = new LargeOrderedSet<T>;
        for (T* kept : m_inPlace)
            large->insert(kept);
        large->insert(item);
        m_large = large;
        m_count = largeForm;
        return true;
    }

    bool remove(T* item)
    {
        if (isLarge())
            return m_large->remove(item);
        const int position = positionOf(item);
        if (position < 0)
            return false;
        for (int i = position + 1; i < m_count; ++i)
            m_inPlace[i - 1] = m_inPlace[i];
        m_inPlace[--m_count] = nullptr;
        return true;
    }

    bool contains(T* item) const
    {
        if (isLarge())
            return m_large->contains(item);
        return item && positionOf(item) >= 0;
    }

    int size() const { return isLarge() ? m_large->size() : m_count; }
    bool isEmpty() const { return size() == 0; }

    // A set that was once large stays so: its storage is kept for the next fill.
    void clear()
    {
        if (isLarge()) {
            m_large->clear();
            return;
        }
        m_inPlace[0] = m_inPlace[1] = nullptr;
        m_count = 0;
    }

    // The live items in insertion order.
    QVector<T*> items() const
    {
        QVector<T*> live;
        appendItemsTo(live);
        return live;
    }

    // Appends the live items in insertion order (to a list whose storage is reused, or
    // one on the stack).
    template <typename List>
    void appendItemsTo(List& out) const
    {
        if (isLarge()) {
            m_large->appendItemsTo(out);
            return;
        }
        for (int i = 0; i < m_count; ++i)
            out.append(m_inPlace[i]);
    }

    T* first() const
    {
        if (isLarge())
            return m_large->first();
        return m_count > 0 ? m_inPlace[0] : nullptr;
    }

private:
    static constexpr int inPlace = 2;
    static constexpr int largeForm = -1;

    bool isLarge() const { return m_count == largeForm; }

    int positionOf(const T* item) const
    {
        for (int i = 0; i < m_count; ++i)
            if (m_inPlace[i] == item)
                return i;
        return -1;
    }

    // Up to two items in the set itself, more in a set of their own: every node has a set
    // of observers and most have one or two, so the set is as small as the pointers it
    // holds, and a pass over many nodes reads fewer lines of each.
    union {
        T* m_inPlace[inPlace] = {};
        LargeOrderedSet<T>* m_large;
    };
    int m_count = 0; // the items in place, or largeForm
};

} // namespace hmi::param

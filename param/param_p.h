#pragma once
// The private record of Param, shared by the files that implement the node.

#include "param/orderedset.h"
#include "param/param.h"
#include "param/paramsys.h"

#include <QHash>

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

namespace hmi::param {

quint64 nextIdentity();
// A number that changes whenever a node's validation mode is set or a node changes its
// parent: what isValidationEnabled() answered for any node still holds while it stays.
quint64 validationLayout();
// A number that changes whenever any node's list of children may change (a child added,
// taken out, moved, renamed or deleted, or the list handed out for editing): what was
// found of which nodes a parent holds, by address or by name, still holds while it stays.
quint64 childListsLayout();

// A map from nodes to small values by address, open addressing kept at most half full so
// that a miss ends soon: asked for thousands of nodes per pass, where a QHash lookup cost
// several times a probe of a flat table. Empty until the first insertion, so that one made
// for a pass that asks few nodes costs no allocation.
template <typename Value>
class NodeMap
{
public:
    void clear()
    {
        if (m_used == 0)
            return;
        m_slots.assign(16, Slot{});
        m_shift = 60;
        m_used = 0;
    }
    // The value noted for node, or null.
    const Value* find(const Param* node) const
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = slotOf(node);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].node == node)
                return &m_slots[i].value;
            if (!m_slots[i].node)
                return nullptr;
        }
    }
    // Empties the map with room for count nodes, in the table it has where that is large
    // enough: a pass made again and again then takes no new table each time.
    void clear(size_t count)
    {
        const size_t size = halfFullTableSize(count);
        m_slots.assign(size, Slot{});
        m_shift = 64 - __builtin_ctzll(size);
        m_used = 0;
    }
    // Room for count nodes without growing: a pass that knows about how many it notes
    // does not copy the table at every doubling.
    void reserve(size_t count)
    {
        const size_t size = halfFullTableSize(count);
        if (size > m_slots.size())
            rehash(size);
    }
    size_t size() const { return m_used; }
    void insert(const Param* node, Value value)
    {
        if (2 * (m_used + 1) > m_slots.size())
            rehash(m_slots.empty() ? size_t(16) : 2 * m_slots.size());
        size_t i = slotOf(node);
        while (m_slots[i].node && m_slots[i].node != node)
            i = (i + 1) & (m_slots.size() - 1);
        if (!m_slots[i].node)
            ++m_used;
        m_slots[i] = {node, value};
    }

private:
    struct Slot
    {
        const Param* node = nullptr;
        Value value{};
    };
    size_t slotOf(const Param* node) const { return addressSlot(node, m_shift); }
    // size: a power of two with room for every node held.
    void rehash(size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(m_slots);
        m_shift = 64 - __builtin_ctzll(m_slots.size());
        m_used = 0;
        for (const Slot& slot : old)
            if (slot.node)
                insert(slot.node, slot.value);
    }

    std::vector<Slot> m_slots;
    int m_shift = 60;
    size_t m_used = 0;
};

// The tree lock, taken only by a caller that does not hold it: a writer of a text holds it
// around every node it asks for attributes, and taking it again per node cost as much as a
// small node's attributes.
class LockUnlessHeld
{
public:
    explicit LockUnlessHeld(bool flag = true)
    {
        if (!lockstate::ownedHere())
            m_locker.emplace(flag);
    }

private:
    std::optional<ParamSysLocker> m_locker;
};

// The activity of nodes (what Param::isChildActive answers for them) remembered for one
// pass over the tree that changes nothing, such as writing its text under the lock: every
// leaf asks its chain of ancestors, and the leaves of one parent ask the same chain again.
// The pass that makes one installs it for its thread; one made while another is installed
// leaves that one in place. The lock is held for as long as it lives.
class ActivityMemo
{
public:
    // expected: about how many parents the pass asks about.
    explicit ActivityMemo(int expected = 0);
    // Keeps the answers in a table of the caller's, emptied first: a pass made again and
    // again (a commit of one value) then takes no table of its own each time.
    ActivityMemo(NodeMap<bool>& answers, int expected);
    ~ActivityMemo();
    ActivityMemo(const ActivityMemo&) = delete;
    ActivityMemo& operator=(const ActivityMemo&) = delete;

    // The memo installed for the calling thread, or null.
    static ActivityMemo* current();

    // -1 when the node's answer is not known yet.
    int find(const Param* node) const
    {
        const bool* active = m_answers.find(node);
        return active ? int(*active) : -1;
    }
    // Small at first, as writing one element asks only its few ancestors.
    void insert(const Param* node, bool active) { m_answers.insert(node, active); }
    // How many nodes it holds the answers of.
    int size() const { return int(m_answers.size()); }

private:
    ParamSysLocker m_locker;
    bool m_installed = false;
    NodeMap<bool> m_ownAnswers;
    NodeMap<bool>& m_answers;
};

// The newest counted serial of a subtree (latestSerial(true, true)) as a pass that read
// every node of it found it, kept for the calling thread until the next serial is issued
// anywhere: a save's writing reads every node, and the journal's reset right after it
// then need not walk the subtree a second time. issued: serialsIssued() before the pass
// began, so that a serial taken during the pass also voids the figure.
quint64 serialsIssued();
void noteSubtreeLatestSerial(const Param* root, quint64 latest, quint64 issued);
// root->latestSerial(true, true): the noted figure while no serial was issued since the
// pass began, else a walk of the subtree.
quint64 subtreeLatestSerial(const Param* root);

// Deletes a node that its parent has already taken out of its children (a list
// element removed in a transaction), so that the deletion does not search for it.
void deleteChildOutsideList(Param* child);

// The results of a node's child lookups by name, misses (null) included: a
// least-recently-used cache of at most 100 names. Unlike QCache it can drop every
// entry of one node without reordering the others, so a node that leaves its parent
// takes all its names with it (a renamed child is still cached under its old name).
class ChildCache
{
public:
    static constexpr int capacity = 100;

    // Null when the name is not cached; else the cell, which holds null for a miss.
    Param* const* find(const QString& name)
    {
        const auto it = m_index.constFind(name);
        if (it == m_index.constEnd())
            return nullptr;
        m_entries.splice(m_entries.begin(), m_entries, it.value()); // now the most recent
        return &it.value()->node;
    }

    void insert(const QString& name, Param* node)
    {
        remove(name);
        if (m_index.size() >= capacity) {
            m_index.remove(m_entries.back().name);
            m_entries.pop_back();
        }
        m_entries.push_front(Entry{name, node});
        m_index.insert(name, m_entries.begin());
    }

    void remove(const QString& name)
    {
        // A non-const lookup gives an empty hash a table of its own; most nodes never
        // look a child up, and their empty caches must stay free.
        if (m_index.isEmpty())
            return;
        const auto it = m_index.find(name);
        if (it == m_index.end())
            return;
        m_entries.erase(it.value());
        m_index.erase(it);
    }

    void removeNode(const Param* node)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->node == node) {
                m_index.remove(it->name);
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    void clear()
    {
        m_index.clear();
        m_entries.clear();
    }

private:
    struct Entry
    {
        QString name;
        Param* node;
    };

    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
};

// What a node keeps beyond its object, made on the first write (Param::LazyPrivate). The
// caches are not mutable: a const member fills them through LazyPrivate::make(), never
// through the empty record that nodes without one share.
class ParamPrivate
{
public:
    OrderedSet<Param> dependencies;
    QList<Param*> children;
    QString textKey;
    QByteArray longText;
    QByteArray mediumText;
    QByteArray labelText;
    QString derivedLabel;
    Param::Flags flags;
    ChildCache childCache;
    quint64 protectionStamp = 0;
};

// Tells whether a node was deleted while the watch lived: a hook that may delete its own
// node runs under one, so that what follows never touches a node that is gone, nor
// another node that took its address. It sees the deletions on its own thread; a node a
// transaction holds is deleted only by the owner of the tree lock, who runs the hooks.
class NodeDeletionWatch
{
public:
    explicit NodeDeletionWatch(const Param* node);
    ~NodeDeletionWatch();
    NodeDeletionWatch(const NodeDeletionWatch&) = delete;
    NodeDeletionWatch& operator=(const NodeDeletionWatch&) = delete;

    bool nodeDeleted() const { return m_node == nullptr; }

    // Called by every node as its destruction begins.
    static void nodeDestroyed(const Param* node);

private:
    const Param* m_node;
    NodeDeletionWatch* m_outer;
};

} // namespace hmi::param

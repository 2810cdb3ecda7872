#pragma once
// The private record of Param, shared by the files that implement the node.

#include "param/orderedset_p.h"
#include "param/param.h"

#include <QHash>

#include <iterator>

namespace hmi::param {

quint64 nextIdentity();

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
        const auto it = m_entries.find(name);
        if (it == m_entries.end())
            return nullptr;
        it->lastUse = ++m_uses;
        return &it->node;
    }

    void insert(const QString& name, Param* node)
    {
        if (m_entries.size() >= capacity && !m_entries.contains(name))
            evictLeastRecentlyUsed();
        m_entries.insert(name, Entry{node, ++m_uses});
    }

    void remove(const QString& name) { m_entries.remove(name); }

    void removeNode(const Param* node)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->node == node ? m_entries.erase(it) : std::next(it);
    }

    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        Param* node;
        quint64 lastUse;
    };

    void evictLeastRecentlyUsed()
    {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        if (oldest != m_entries.end())
            m_entries.erase(oldest);
    }

    QHash<QString, Entry> m_entries;
    quint64 m_uses = 0;
};

class ParamPrivate
{
public:
    QList<Param*> children;
    Param* parent = nullptr;
    QString textKey;
    QByteArray longText;
    QByteArray mediumText;
    QByteArray labelText;
    mutable QString derivedLabel;
    bool enabled = true;
    Param::Flags flags;
    bool changed = false;
    bool destroying = false;
    bool notificationsBlocked = false;
    OrderedSet<Param> observers;
    OrderedSet<Param> dependencies;
    mutable ChildCache childCache;
    quint64 selfStamp = 0;
    quint64 subtreeStamp = 0;
    quint64 serial = nextSerial();
    int protectionMode = Param::InheritProtection;
    int validationMode = Param::InheritValidation;
    quint64 protectionStamp = 0;
    const quint64 identity = nextIdentity();
};

} // namespace hmi::param

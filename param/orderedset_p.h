#pragma once
// A set of pointers that iterates in insertion order. Pending changes, observers
// and dependencies use it so that the order of commits, notifications and refusal
// messages is the same in every run (Qt 5 seeds QHash per process).

#include <QHash>
#include <QVector>

namespace hmi::param {

template <typename T>
class OrderedSet
{
public:
    bool insert(T* item)
    {
        if (m_index.contains(item))
            return false;
        m_index.insert(item, m_items.size());
        m_items.append(item);
        return true;
    }

    bool remove(T* item)
    {
        const auto it = m_index.find(item);
        if (it == m_index.end())
            return false;
        m_items[it.value()] = nullptr;
        m_index.erase(it);
        if (m_index.isEmpty())
            m_items.clear();
        else if (m_items.size() > 16 && m_items.size() > 2 * m_index.size())
            compact();
        return true;
    }

    bool contains(T* item) const { return m_index.contains(item); }
    int size() const { return m_index.size(); }
    bool isEmpty() const { return m_index.isEmpty(); }
    void clear()
    {
        m_items.clear();
        m_index.clear();
    }

    // The live items in insertion order.
    QVector<T*> items() const
    {
        QVector<T*> live;
        live.reserve(m_index.size());
        for (T* item : m_items)
            if (item)
                live.append(item);
        return live;
    }

    T* first() const
    {
        for (T* item : m_items)
            if (item)
                return item;
        return nullptr;
    }

private:
    void compact()
    {
        m_items = items();
        for (int i = 0; i < m_items.size(); ++i)
            m_index[m_items[i]] = i;
    }

    QVector<T*> m_items; // null where an item was removed
    QHash<T*, int> m_index;
};

} // namespace hmi::param

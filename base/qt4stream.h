#pragma once
// Container writers that keep the Qt 4 order of elements in stored formats. Qt 5.15
// writes a QMap in ascending key order and a QHash in iteration order; Qt 4 wrote
// both back to front (QMap in descending key order), and our files keep that order.
// Readers are not affected: QDataStream's readers accept either order.

#include <QDataStream>
#include <QHash>
#include <QMap>
#include <QVector>

namespace hmi {

template <typename Key, typename Value>
void writeQt4Order(QDataStream& out, const QMap<Key, Value>& map)
{
    out << quint32(map.size());
    for (auto it = map.constEnd(); it != map.constBegin();) {
        --it;
        out << it.key() << it.value();
    }
}

template <typename Key, typename Value>
void writeQt4Order(QDataStream& out, const QHash<Key, Value>& hash)
{
    QVector<typename QHash<Key, Value>::const_iterator> items;
    items.reserve(hash.size());
    for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
        items.append(it);
    out << quint32(hash.size());
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        out << (*it).key() << (*it).value();
}

} // namespace hmi

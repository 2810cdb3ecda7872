#pragma once
// A polyline tagged with a number: an ordered list of plane points and one value,
// and the map of such lists keyed by their value. The configuration model keeps
// sets of polylines in this form; the stored forms are in pointlistcodec.h.

#include "base/numeric.h"

#include <QDataStream>
#include <QList>
#include <QMap>
#include <QMetaType>

namespace hmi {

class EigenPointList
{
public:
    // The value of a list that has none.
    static constexpr double noValue = -1.0;

    EigenPointList() = default;
    explicit EigenPointList(double value);

    // Exact comparison of the value and of every point: a NaN never compares equal.
    bool operator==(const EigenPointList& other) const;
    bool operator!=(const EigenPointList& other) const { return !(*this == other); }

    bool isEmpty() const { return m_points.isEmpty(); }
    bool hasValue() const { return m_value != noValue; }
    double value() const { return m_value; }
    const QList<Vector2>& points() const { return m_points; }

    // Removes the points; the value stays.
    void clear() { m_points.clear(); }
    void appendPoint(const Vector2& point) { m_points.append(point); }
    void appendPoints(const EigenPointList& other) { m_points.append(other.m_points); }

private:
    QList<Vector2> m_points;
    double m_value = noValue;
};

using EigenPointListMap = QMap<double, EigenPointList>;

// The name under which QVariant streams store a list: it is part of the stored formats.
inline constexpr char pointListTypeName[] = "hmi::EigenPointList";

// Stream form: qint32 point count, x and y of every point, the value (doubles).
QDataStream& operator<<(QDataStream& out, const EigenPointList& list);
// A negative count or a short stream leaves the default list and a failed stream status.
QDataStream& operator>>(QDataStream& in, EigenPointList& list);
// Writes the map from its greatest key down, the Qt 4 order of our stored forms.
QDataStream& operator<<(QDataStream& out, const EigenPointListMap& map);
// Reads the entries in either order, one list per key: a later entry of a key replaces
// the earlier one, where Qt's own reader would keep both. An entry whose key or value is
// NaN is left out, since a NaN key would stand for every key of the map. A damaged
// stream leaves an empty map and a failed stream status.
QDataStream& operator>>(QDataStream& in, EigenPointListMap& map);

} // namespace hmi

Q_DECLARE_METATYPE(hmi::EigenPointList)

#include "base/eigenpointlist.h"

#include "base/qt4stream.h"

#include <cmath>

namespace hmi {

namespace {
// QVariants that hold a list are read from files before anyone could register the type.
const bool pointListTypeRegistered = [] {
    qRegisterMetaTypeStreamOperators<EigenPointList>(pointListTypeName);
    return true;
}();
} // namespace

EigenPointList::EigenPointList(double value)
    : m_value(value)
{
}

bool EigenPointList::operator==(const EigenPointList& other) const
{
    if (m_points.size() != other.m_points.size() || m_value != other.m_value)
        return false;
    for (int i = 0; i < m_points.size(); ++i) {
        if (m_points[i].x() != other.m_points[i].x() || m_points[i].y() != other.m_points[i].y())
            return false;
    }
    return true;
}

QDataStream& operator<<(QDataStream& out, const EigenPointList& list)
{
    out << qint32(list.points().size());
    for (const Vector2& point : list.points())
        out << point.x() << point.y();
    out << list.value();
    return out;
}

QDataStream& operator>>(QDataStream& in, EigenPointList& list)
{
    list = EigenPointList();
    qint32 count = 0;
    in >> count;
    if (count < 0) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    // The count comes from the file: read point by point instead of reserving it.
    EigenPointList read;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        double x = 0;
        double y = 0;
        in >> x >> y;
        read.appendPoint(Vector2(x, y));
    }
    double value = EigenPointList::noValue;
    in >> value;
    if (in.status() != QDataStream::Ok)
        return in;
    list = EigenPointList(value);
    list.appendPoints(read);
    return in;
}

QDataStream& operator<<(QDataStream& out, const EigenPointListMap& map)
{
    writeQt4Order(out, map);
    return out;
}

QDataStream& operator>>(QDataStream& in, EigenPointListMap& map)
{
    map.clear();
    quint32 count = 0;
    in >> count;
    // The count comes from the file: entries are read one by one until the stream ends.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        double key = 0;
        EigenPointList list;
        in >> key >> list;
        if (in.status() != QDataStream::Ok)
            break;
        if (!std::isnan(key) && !std::isnan(list.value()))
            map.insert(key, list);
    }
    if (in.status() != QDataStream::Ok)
        map.clear();
    return in;
}

} // namespace hmi

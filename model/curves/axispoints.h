#pragma once
// Points tied to a sampled axis (AxisMapping): a coordinate, its sample index and a
// value, with their XML form. Writing keeps coordinate and value; reading takes either
// the sample index or the coordinate and derives the other through the axis. Numbers
// are written and read in the C locale.
//
//     QDomElement list = axisPointsToXml(document, points);
//     QList<AxisPoint> back = axisPointsFromXml(axis, list); // empty on any bad point

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QSharedPointer>

#include <memory>

namespace hmi::model {

class AxisMapping;

struct AxisPoint
{
    double position = 0.0;
    qint32 index = 0;
    double value = 0.0;
    bool operator==(const AxisPoint& other) const
    {
        return position == other.position && index == other.index && value == other.value;
    }
    bool operator!=(const AxisPoint& other) const { return !(*this == other); }
};

// The geometry keeps its point lists behind shared handles.
using AxisPointListHandle = std::shared_ptr<QList<AxisPoint>>;

// The element names of the XML form.
struct AxisPointTags
{
    static const QString& list();
    static const QString& point();
    static const QString& index();
    static const QString& position();
    static const QString& value();
};

QDomElement axisPointToXml(QDomDocument& document, const AxisPoint& point);
QDomElement axisPointsToXml(QDomDocument& document, const QList<AxisPoint>& points);
// Throws the common exception (code 5) for every malformed point element, and for a
// point the axis cannot place: an axis without extent, or an index outside it.
AxisPoint axisPointFromXml(const AxisMapping& axis, const QDomElement& element);
// Never lets a malformed point out: a bad point logs two error lines (its line, the
// reason) and empties the whole list; an element of another name logs one line.
QList<AxisPoint> axisPointsFromXml(const AxisMapping& axis, const QDomElement& element);

// The point lists of the item maps: written as axisPointsToXml writes them; read through
// axisPointsFromXml from a point-list element, nothing (and no log line) from a null
// element or one of another name.
class CurvePointCodec
{
public:
    explicit CurvePointCodec(QSharedPointer<AxisMapping> axis);
    QList<AxisPoint> read(const QDomElement& element) const;
    QDomElement write(QDomDocument& document, const QList<AxisPoint>& points) const;

private:
    QSharedPointer<AxisMapping> m_axis;
};

} // namespace hmi::model

/*
 * Turns axis points into XML elements and back. Writing stores a point's coordinate and value but
 * not its index; reading accepts an index or a coordinate and has the axis supply the other.
 * Single-point reading throws on malformed input, and the list reader catches that, logs it and
 * returns an empty list instead of a partial one. CurvePointCodec binds these functions to one
 * axis and filters out foreign elements before the list reader would log them.
 */
#include "model/curves/axispoints.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/curves/axismapping.h"
#include "param/paramsys.h"

#include <QCoreApplication>

#include <cmath>

namespace hmi::model {

namespace {

QString axisPointText(const char* text)
{
    return QCoreApplication::translate("hmi::model::AxisPoint", text);
}

// Six significant digits are kept, so 1234567 is written as 1.23457e+06. A coordinate read back
// can therefore differ slightly from the one written, and its index is derived from the rounded
// number.
QString axisNumberText(double value)
{
    return QString::number(value, 'g', 6);
}

// QString's number parsers read the C locale whatever the process's locale is.
double axisNumberOf(const QDomElement& child)
{
    bool ok = false;
    const double value = child.text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw Exception(axisPointText("\"%1\" is not a number (line %2)").arg(child.text()).arg(child.lineNumber()),
                        InternalError);
    return value;
}

// The axis' point count, after checking that the axis spans something: the divisions of
// AxisMapping need a count and an extent.
int checkedAxisCount(const AxisMapping& axis, const QDomElement& element)
{
    hmi::param::ParamSysLocker locker;
    const int count = axis.count();
    const double minimum = axis.minimum();
    const double maximum = axis.maximum();
    // Only equal ends count as no extent; an axis whose minimum lies above its maximum passes.
    if (count <= 0 || !std::isfinite(minimum) || !std::isfinite(maximum) || minimum == maximum)
        throw Exception(axisPointText("The axis of the point at line %1 has no extent").arg(element.lineNumber()),
                        InternalError);
    return count;
}

void checkAxisIndex(int index, int count, const QDomElement& element)
{
    // Valid indices run from 0 to count - 1: on an axis of 100 points 99 passes, while 100 and -1
    // throw.
    if (index < 0 || index >= count)
        throw Exception(axisPointText("The index %1 of the point at line %2 lies outside its axis of %3 points")
                            .arg(index)
                            .arg(element.lineNumber())
                            .arg(count),
                        InternalError);
}

} // namespace

const QString& AxisPointTags::list()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The other tag names work the same way.
    static const QString name = QStringLiteral("axisPoints");
    return name;
}

const QString& AxisPointTags::point()
{
    static const QString name = QStringLiteral("point");
    return name;
}

const QString& AxisPointTags::index()
{
    static const QString name = QStringLiteral("index");
    return name;
}

const QString& AxisPointTags::position()
{
    static const QString name = QStringLiteral("position");
    return name;
}

const QString& AxisPointTags::value()
{
    static const QString name = QStringLiteral("value");
    return name;
}

QDomElement axisPointToXml(QDomDocument& document, const AxisPoint& point)
{
    QDomElement element = document.createElement(AxisPointTags::point());
    QDomElement position = document.createElement(AxisPointTags::position());
    position.appendChild(document.createTextNode(axisNumberText(point.position)));
    element.appendChild(position);
    QDomElement value = document.createElement(AxisPointTags::value());
    value.appendChild(document.createTextNode(axisNumberText(point.value)));
    element.appendChild(value);
    return element;
}

QDomElement axisPointsToXml(QDomDocument& document, const QList<AxisPoint>& points)
{
    // No points give an element without children, which reads back as an empty list.
    QDomElement list = document.createElement(AxisPointTags::list());
    for (const AxisPoint& point : points)
        list.appendChild(axisPointToXml(document, point));
    return list;
}

AxisPoint axisPointFromXml(const AxisMapping& axis, const QDomElement& element)
{
    if (element.isNull())
        throw Exception(axisPointText("No point element at line %1").arg(element.lineNumber()), InternalError);
    AxisPoint point;
    const QDomElement index = element.firstChildElement(AxisPointTags::index());
    const QDomElement position = element.firstChildElement(AxisPointTags::position());
    // The index takes precedence: when both elements are present, the position is not even parsed.
    if (!index.isNull()) {
        bool ok = false;
        point.index = index.text().trimmed().toInt(&ok);
        if (!ok)
            throw Exception(axisPointText("\"%1\" is not a sample index (line %2)").arg(index.text()).arg(index.lineNumber()),
                            InternalError);
        // The index is checked before the axis is asked for its coordinate, so valueAt gets only
        // indices that lie on the axis.
        checkAxisIndex(point.index, checkedAxisCount(axis, element), element);
        point.position = axis.valueAt(point.index);
    } else if (!position.isNull()) {
        point.position = axisNumberOf(position);
        // The extent is checked before indexOf, which needs a non-zero one to divide by. The
        // resulting index is then checked as well, so a coordinate that maps outside the axis is
        // refused.
        const int count = checkedAxisCount(axis, element);
        point.index = axis.indexOf(point.position);
        checkAxisIndex(point.index, count, element);
    } else {
        throw Exception(axisPointText("The point at line %1 has neither an index nor a position").arg(element.lineNumber()),
                        InternalError);
    }
    const QDomElement value = element.firstChildElement(AxisPointTags::value());
    if (value.isNull())
        throw Exception(axisPointText("The point at line %1 has no value").arg(element.lineNumber()), InternalError);
    point.value = axisNumberOf(value);
    return point;
}

QList<AxisPoint> axisPointsFromXml(const AxisMapping& axis, const QDomElement& element)
{
    if (element.isNull() || element.tagName() != AxisPointTags::list()) {
        logError(axisPointText("The element at line %1 is no point list").arg(element.lineNumber()));
        return {};
    }
    QList<AxisPoint> points;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        // Comments, text between the elements and elements with other names are passed over
        // without a log line.
        if (child.isNull() || child.tagName() != AxisPointTags::point())
            continue;
        // Points read before the bad one are discarded with it, so a caller cannot mistake part of
        // a curve for the whole. An empty result may thus mean either a failure or an empty list.
        try {
            points.append(axisPointFromXml(axis, child));
        } catch (const Exception& e) {
            logError(axisPointText("The point at line %1 cannot be read").arg(child.lineNumber()));
            logError(e.message());
            return {};
        }
    }
    return points;
}

// The codec shares ownership of the axis. The handle must not be null when read gets a point list,
// because it is dereferenced there.
CurvePointCodec::CurvePointCodec(QSharedPointer<AxisMapping> axis)
    : m_axis(std::move(axis))
{
}

QList<AxisPoint> CurvePointCodec::read(const QDomElement& element) const
{
    if (element.isNull() || element.tagName() != AxisPointTags::list())
        return {};
    return axisPointsFromXml(*m_axis, element);
}

QDomElement CurvePointCodec::write(QDomDocument& document, const QList<AxisPoint>& points) const
{
    // Writing needs no axis, since each point already carries its coordinate.
    return axisPointsToXml(document, points);
}

} // namespace hmi::model

/*
 * Holds the comparison, default test and XML reading of a small value record. readXml resets the
 * record first and then overwrites one field per child element it finds, so nothing of an earlier
 * read survives. Vector texts go through readVector, which keeps the numbers read before the first
 * error.
 */
#include "model/document/vectorpair.h"

#include "base/numeric.h"

#include <QDomElement>
#include <QLocale>

#include <locale>
#include <sstream>

namespace hmi::model {

using hmi::param::Point3;

// The extern declaration in the header gives this const external linkage; without it the member
// initialisers in other files could not link to it.
const Point3 defaultVector{0.0, 0.0, 0.0};

namespace {

// Three numbers, each after the first preceded by one separator character; a read
// error leaves the rest at 0.
Point3 readVector(const QString& text)
{
    // Reading a char skips white space, so the separator must be a visible character. "1.5; 2; x"
    // gives (1.5, 2, 0).
    std::istringstream stream(text.toStdString());
    stream.imbue(std::locale::classic());
    Point3 point;
    char separator = 0;
    double value = 0.0;
    if (!(stream >> value))
        return point;
    point.x = value;
    if (!(stream >> separator >> value))
        return point;
    point.y = value;
    if (!(stream >> separator >> value))
        return point;
    point.z = value;
    return point;
}

} // namespace

// shortValue must fit a qint16 after truncation, as converting a larger double is undefined.
StVectorPair::StVectorPair(const double& scalarValue, const double& shortValue, qint32 intValue,
                           const Point3& firstVector, const Point3& secondVector)
    : scalar(scalarValue)
    , shortField(qint16(shortValue))
    , intField(intValue)
    , first(firstVector)
    , second(secondVector)
{
}

bool StVectorPair::isDefault() const
{
    return shortField == 0 && intField == 0 && first == defaultVector && second == defaultVector;
}

bool StVectorPair::operator==(const StVectorPair& other) const
{
    return fuzzyEqual(scalar, other.scalar, scalarTolerance) && shortField == other.shortField
        && intField == other.intField && first == other.first && second == other.second;
}

void StVectorPair::readXml(const QDomElement& element)
{
    *this = StVectorPair();
    // Of several children with the same tag the first counts.
    const QDomElement scalarElement = element.firstChildElement(QLatin1String(scalarTag));
    if (!scalarElement.isNull())
        scalar = QLocale::c().toDouble(scalarElement.text());
    // A level beyond the range of a short, such as 40000, reads as 0.
    const QDomElement shortElement = element.firstChildElement(QLatin1String(shortTag));
    if (!shortElement.isNull())
        shortField = shortElement.text().toShort();
    const QDomElement intElement = element.firstChildElement(QLatin1String(intTag));
    if (!intElement.isNull())
        intField = intElement.text().toInt();
    const QDomElement firstElement = element.firstChildElement(QLatin1String(firstTag));
    if (!firstElement.isNull())
        first = readVector(firstElement.text());
    const QDomElement secondElement = element.firstChildElement(QLatin1String(secondTag));
    if (!secondElement.isNull())
        second = readVector(secondElement.text());
}

} // namespace hmi::model

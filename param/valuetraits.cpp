#include "param/valuetraits.h"

#include "base/basicvalues.h"

#include <QLocale>
#include <QVector2D>
#include <QVector3D>

#include <cmath>
#include <locale>
#include <sstream>

namespace hmi::param {

namespace traits {

const char pointSeparator[] = ";";

namespace {
// Formatted extraction in the C locale, whatever the process locale: leading blanks
// skipped, reading stops at the first character that cannot continue the number.
template <typename Number>
bool extract(const QString& text, Number& value)
{
    std::istringstream stream(text.toStdString());
    stream.imbue(std::locale::classic());
    value = Number();
    stream >> value; // a text that is no number leaves 0
    return true;
}
} // namespace

bool parseInt(const QString& text, qint32& value)
{
    return extract(text, value);
}

bool parseUInt(const QString& text, quint32& value)
{
    return extract(text, value);
}

bool parseDouble(const QString& text, double& value)
{
    return extract(text, value);
}

bool parsePoint2(const QString& text, Point2& value)
{
    const QStringList parts = text.split(QLatin1String(pointSeparator), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2)
        return false;
    bool okX = false;
    bool okY = false;
    const Point2 read{parts.at(0).toDouble(&okX), parts.at(1).toDouble(&okY)};
    if (!okX || !okY)
        return false;
    value = read;
    return true;
}

bool parsePoint3(const QString& text, Point3& value)
{
    std::istringstream stream(text.toStdString());
    stream.imbue(std::locale::classic());
    Point3 read;
    char separator = 0;
    stream >> read.x >> separator >> read.y >> separator >> read.z;
    char trailing = 0;
    if (stream.get(trailing))
        return false;
    value = read;
    return true;
}

namespace {
// The shortest text that reads back as the same double, in the C locale.
QString exactText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
} // namespace

QString point2Text(const Point2& value)
{
    return exactText(value.x) + QLatin1String(pointSeparator) + exactText(value.y);
}

QString point3Text(const Point3& value)
{
    return exactText(value.x) + QLatin1String(pointSeparator) + exactText(value.y) + QLatin1String(pointSeparator)
           + exactText(value.z);
}

namespace {
QString fixedCoordinates(std::initializer_list<double> coordinates, int decimals)
{
    QStringList parts;
    for (double c : coordinates)
        parts << QString::number(c, 'f', qMax(0, decimals));
    return parts.join(QLatin1String(pointSeparator));
}
} // namespace

QString point2FixedText(const Point2& value, int decimals)
{
    return fixedCoordinates({value.x, value.y}, decimals);
}

QString point3FixedText(const Point3& value, int decimals)
{
    return fixedCoordinates({value.x, value.y, value.z}, decimals);
}

QVariant point2Variant(const Point2& value)
{
    return QVector2D(float(value.x), float(value.y));
}

QVariant point3Variant(const Point3& value)
{
    return QVector3D(float(value.x), float(value.y), float(value.z));
}

Point2 point2FromVariant(const QVariant& variant)
{
    const QVector2D v = variant.value<QVector2D>();
    return {v.x(), v.y()};
}

Point3 point3FromVariant(const QVariant& variant)
{
    const QVector3D v = variant.value<QVector3D>();
    return {v.x(), v.y(), v.z()};
}

namespace {
constexpr double roundingOffset = 0.5; // halves away from zero
constexpr double countLimit = 18446744073709551616.0; // 2^64
} // namespace

double roundDouble(double x, int decimals)
{
    const double step = std::pow(10.0, -decimals);
    if (step == 0)
        return largestDouble;
    const double sign = x < 0 ? -1.0 : 1.0;
    // Scaling by the power of ten itself (exact up to 10^22) rather than dividing by the
    // inexact step keeps exact halves such as 1.125 at two decimals from rounding down.
    const double scale = std::pow(10.0, std::abs(decimals));
    const double scaled = decimals >= 0 ? sign * x * scale : sign * x / scale;
    const double steps = std::floor(scaled + roundingOffset);
    // A count beyond 64 bits would wrap or saturate: such a value is kept as it is.
    if (!(steps < countLimit))
        return x;
    return sign * (decimals >= 0 ? steps / scale : steps * scale);
}

bool stepUnderflows(int decimals)
{
    return std::pow(10.0, -decimals) == 0;
}

qint64 roundInteger(qint64 x, int decimals)
{
    const double rounded = roundDouble(double(x), decimals);
    return qint64(rounded);
}

bool withinDouble(double value, double minimum, double maximum)
{
    const bool aboveMinimum = value >= minimum || fuzzyEqualDefault(minimum, value);
    return aboveMinimum && (value <= maximum || fuzzyEqualDefault(value, maximum));
}

bool withinPoint2(const Point2& value, const Point2& minimum, const Point2& maximum)
{
    // A NaN coordinate is neither on nor beyond a limit: such a point is refused.
    const bool aboveMinimum = minimum.x == value.x ? minimum.y == value.y : value.x > minimum.x && value.y > minimum.y;
    if (!aboveMinimum)
        return false;
    return value.x == maximum.x ? value.y == maximum.y : value.x < maximum.x && value.y < maximum.y;
}

QString dateTimeText(const QDateTime& value)
{
    return value.toString(Qt::ISODateWithMs);
}

QDateTime parseDateTime(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace traits

bool ValueTraits<double>::equal(const double& a, const double& b)
{
    return fuzzyEqualDefault(a, b);
}

} // namespace hmi::param

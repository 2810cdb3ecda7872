#include "param/valuetraits.h"

#include "base/basicvalues.h"

#include <QLocale>
#include <QVector2D>
#include <QVector3D>

#include <locale>
#include <sstream>

namespace hmi::param {

namespace traits {

const char dateTimeFormat[] = "yyyy-MM-ddTHH:mm:ss.zzz";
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

} // namespace traits

bool ValueTraits<double>::equal(const double& a, const double& b)
{
    return fuzzyEqualDefault(a, b);
}

} // namespace hmi::param

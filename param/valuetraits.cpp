#include "param/valuetraits.h"

#include "base/basicvalues.h"
#include "base/numeric.h"

#include <QLocale>
#include <QRegularExpression>
#include <QVector2D>
#include <QVector3D>

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

namespace hmi::param {

namespace traits {

const char pointSeparator[] = ";";

namespace {
// Formatted extraction in the C locale, whatever the process locale: leading blanks
// skipped, reading stops at the first character that cannot continue the number.
//
// A text that is a plain decimal number and nothing else, the form the writer gives,
// reads the same through QString's own conversion (C locale, correctly rounded like the
// stream's) without building a stream and its locale for every value; any other text,
// and a number out of range, goes the stream's way.
bool valuetraitsIsPlainNumber(const QString& text, bool sign, bool fraction)
{
    const QChar* c = text.constData();
    const QChar* const end = c + text.size();
    const auto digits = [&c, end] {
        const QChar* const start = c;
        while (c != end && c->unicode() >= '0' && c->unicode() <= '9')
            ++c;
        return c != start;
    };
    if (sign && c != end && (c->unicode() == '+' || c->unicode() == '-'))
        ++c;
    if (!digits())
        return false;
    if (fraction && c != end && c->unicode() == '.') {
        ++c;
        if (!digits())
            return false;
    }
    if (fraction && c != end && (c->unicode() == 'e' || c->unicode() == 'E')) {
        ++c;
        if (c != end && (c->unicode() == '+' || c->unicode() == '-'))
            ++c;
        if (!digits())
            return false;
    }
    return c == end;
}

bool valuetraitsPlainNumber(const QString& text, qint32& value)
{
    bool ok = false;
    const qint32 read = valuetraitsIsPlainNumber(text, true, false) ? text.toInt(&ok, 10) : 0;
    if (ok)
        value = read;
    return ok;
}

bool valuetraitsPlainNumber(const QString& text, quint32& value)
{
    bool ok = false;
    const quint32 read = valuetraitsIsPlainNumber(text, false, false) ? text.toUInt(&ok, 10) : 0;
    if (ok)
        value = read;
    return ok;
}

bool valuetraitsPlainNumber(const QString& text, double& value)
{
    // Every double leaf of a document reads its text here. A plain number is ASCII: read
    // straight from its characters (correctly rounded, as QString's conversion is). Only a
    // normal result is taken this way; zero, subnormals, overflow and a leading '+' go
    // the QString way and keep its verdicts.
    constexpr int shortText = 64;
    if (text.size() <= shortText && valuetraitsIsPlainNumber(text, true, true)) {
        char narrow[shortText];
        const QChar* from = text.constData();
        for (int i = 0; i < text.size(); ++i)
            narrow[i] = char(from[i].unicode());
        double read = 0.0;
        const std::from_chars_result result = std::from_chars(narrow, narrow + text.size(), read);
        if (result.ec == std::errc() && result.ptr == narrow + text.size() && std::isnormal(read)) {
            value = read;
            return true;
        }
    }
    bool ok = false;
    const double read = valuetraitsIsPlainNumber(text, true, true) ? text.toDouble(&ok) : 0.0;
    if (ok && std::isfinite(read))
        value = read;
    return ok && std::isfinite(read);
}

template <typename Number>
bool extract(const QString& text, Number& value)
{
    if (valuetraitsPlainNumber(text, value))
        return true;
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
    // The texts the writer gives the values that are no number: a leaf whose class may
    // hold one reads it back, the others refuse what they give.
    static const struct
    {
        const char* text;
        double value;
    } nonFiniteTexts[] = {{"nan", std::numeric_limits<double>::quiet_NaN()},
                                {"inf", std::numeric_limits<double>::infinity()},
                                {"+inf", std::numeric_limits<double>::infinity()},
                                {"-inf", -std::numeric_limits<double>::infinity()}};
    // The writer's own form first: a plain number is none of these words.
    if (valuetraitsPlainNumber(text, value))
        return true;
    const QString word = text.trimmed();
    for (const auto& entry : nonFiniteTexts) {
        if (word.compare(QLatin1String(entry.text), Qt::CaseInsensitive) == 0) {
            value = entry.value;
            return true;
        }
    }
    return extract(text, value);
}

namespace {
// The one rule of the point texts: exactly count numbers joined by the separator, each
// read whole in the C locale ("inf" and "nan" included, as the writer writes them);
// anything else is refused and leaves the coordinates alone.
bool parseCoordinates(const QString& text, std::initializer_list<double*> coordinates)
{
    const QStringList parts = text.split(QLatin1String(pointSeparator), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != int(coordinates.size()))
        return false;
    double read[3] = {};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        read[i] = parts.at(i).toDouble(&ok);
        if (!ok)
            return false;
    }
    int i = 0;
    for (double* coordinate : coordinates)
        *coordinate = read[i++];
    return true;
}
} // namespace

bool parsePoint2(const QString& text, Point2& value)
{
    return parseCoordinates(text, {&value.x, &value.y});
}

bool parsePoint3(const QString& text, Point3& value)
{
    return parseCoordinates(text, {&value.x, &value.y, &value.z});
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

double roundDouble(double x, int decimals)
{
    if (stepUnderflows(decimals))
        return largestDouble;
    return roundToDecimals(x, decimals);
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

namespace {
// ISO 8601 writes four-digit years only, and Qt writes nothing at all for other years.
// Those carry a sign and their full number ("+1000000-01-01T00:00:00.000Z",
// "-0044-03-15T12:00:00.000"), the expanded form of the same standard, with the year
// counted as QDate counts it (there is no year 0). Both sides are written out field by
// field: a stand-in year would let a local time fall into a gap of that year's clock.
constexpr int largestPlainYear = 9999;
const QLatin1Char zero('0');

bool hasPlainYear(const QDate& date)
{
    return date.year() >= 0 && date.year() <= largestPlainYear;
}

QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, zero);
}

QString expandedYearText(const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString text = QLatin1Char(date.year() < 0 ? '-' : '+') + QStringLiteral("%1").arg(qAbs(date.year()), 4, 10, zero)
                   + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-') + twoDigits(date.day())
                   + QLatin1Char('T') + twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute())
                   + QLatin1Char(':') + twoDigits(time.second()) + QLatin1Char('.')
                   + QStringLiteral("%1").arg(time.msec(), 3, 10, zero);
    switch (value.timeSpec()) {
    case Qt::LocalTime: break;
    case Qt::UTC: text += QLatin1Char('Z'); break;
    default: {
        const int offsetMinutes = value.offsetFromUtc() / 60;
        text += QLatin1Char(offsetMinutes < 0 ? '-' : '+') + twoDigits(qAbs(offsetMinutes) / 60) + QLatin1Char(':')
                + twoDigits(qAbs(offsetMinutes) % 60);
    }
    }
    return text;
}

QDateTime parseExpandedYear(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^([+-])(\\d{4,9})-(\\d\\d)-(\\d\\d)T(\\d\\d):(\\d\\d):(\\d\\d)(?:\\.(\\d{3}))?(Z|([+-])(\\d\\d):(\\d\\d))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return QDateTime();
    const auto number = [&match](int field) { return match.capturedRef(field).toInt(); };
    const QDate date(match.capturedRef(1) == QLatin1String("-") ? -number(2) : number(2), number(3), number(4));
    const QTime time(number(5), number(6), number(7), number(8));
    if (!date.isValid() || !time.isValid() || hasPlainYear(date))
        return QDateTime();
    if (match.capturedRef(9).isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (match.capturedRef(9) == QLatin1String("Z"))
        return QDateTime(date, time, Qt::UTC);
    const int offset = (number(11) * 60 + number(12)) * 60;
    return QDateTime(date, time, Qt::OffsetFromUTC, match.capturedRef(10) == QLatin1String("-") ? -offset : offset);
}
} // namespace

QString dateTimeText(const QDateTime& value)
{
    if (!value.isValid() || hasPlainYear(value.date()))
        return value.toString(Qt::ISODateWithMs);
    return expandedYearText(value);
}

QDateTime parseDateTime(const QString& text)
{
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        return parseExpandedYear(text);
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace traits

bool ValueTraits<double>::equal(const double& a, const double& b)
{
    return fuzzyEqualDefault(a, b);
}

} // namespace hmi::param

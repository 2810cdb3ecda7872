#pragma once
// What the value-leaf template needs to know of each value type: its variant type,
// its equality, its text form, how text and variants are read back, its unlimited
// bounds, default step and decimals, its limit test and its rounding. One row per
// value type; the template itself is written once.

#include "param/points.h"

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <limits>
#include <type_traits>

namespace hmi::param {

template <typename T, typename Enable = void>
struct ValueTraits;

// Shared parts of the rows, defined in valuetraits.cpp.
namespace traits {
bool parseInt(const QString& text, qint32& value);
bool parseUInt(const QString& text, quint32& value);
bool parseDouble(const QString& text, double& value);
bool parsePoint2(const QString& text, Point2& value);
bool parsePoint3(const QString& text, Point3& value);
QString point2Text(const Point2& value);
QString point3Text(const Point3& value);
// Each coordinate in fixed notation with decimals places.
QString point2FixedText(const Point2& value, int decimals);
QString point3FixedText(const Point3& value, int decimals);
// The variant forms of the points are Qt's single-precision vectors.
QVariant point2Variant(const Point2& value);
QVariant point3Variant(const Point3& value);
Point2 point2FromVariant(const QVariant& variant);
Point3 point3FromVariant(const QVariant& variant);
// x as a whole multiple of 10^-decimals, exact halves away from zero (roundToDecimals).
// A value too large to count in steps keeps its value; a step that underflows to 0 gives
// the largest double.
double roundDouble(double x, int decimals);
qint64 roundInteger(qint64 x, int decimals);
// Whether the step 10^-decimals is too small to be a double at all.
bool stepUnderflows(int decimals);
bool withinDouble(double value, double minimum, double maximum);
// The exact limit test of the two-coordinate points: on a limit in both coordinates,
// or strictly beyond it in both.
bool withinPoint2(const Point2& value, const Point2& minimum, const Point2& maximum);
// Date-times are written and read as ISO 8601 with milliseconds and the time's offset
// ("Z" for UTC, none for local time), so that a UTC time reads back as the same instant.
// Years outside 0 to 9999 take the standard's expanded form, a sign and all their digits
// ("+1000000-01-01T00:00:00.000Z"), so that every date-time a leaf holds reads back.
QString dateTimeText(const QDateTime& value);
QDateTime parseDateTime(const QString& text);
extern const char pointSeparator[];
inline constexpr double largestDouble = std::numeric_limits<double>::max();
} // namespace traits

template <typename T>
inline constexpr bool isPointValue = std::is_same_v<T, Point2> || std::is_same_v<T, Point3>;

// A row for the types QVariant converts itself.
template <typename T, int VariantType>
struct PlainValueTraits
{
    static int variantType() { return VariantType; }
    static bool equal(const T& a, const T& b) { return a == b; }
    static QVariant toVariant(const T& value) { return QVariant::fromValue(value); }
    static QString toText(const T& value) { return QVariant::fromValue(value).toString(); }
    // Qt's conversion; a conversion that fails gives T().
    static T fromVariant(const QVariant& variant)
    {
        if (variant.userType() == VariantType)
            return variant.value<T>();
        QVariant copy = variant;
        return copy.convert(VariantType) ? copy.value<T>() : T();
    }
    // The value a variant gives a leaf's setter; false when it cannot convert.
    static bool takeVariant(const QVariant& variant, T& value)
    {
        if (!variant.canConvert(VariantType))
            return false;
        value = fromVariant(variant);
        return true;
    }
    static bool isDiscrete() { return false; }
    static QList<QPair<QString, QVariant>> namedValues() { return {}; }
    static T defaultStep() { return T(1); }
    static int defaultDecimals() { return 0; }
    static bool within(const T& value, const T& minimum, const T& maximum, int /*decimals*/)
    {
        return minimum <= value && value <= maximum;
    }
};

template <typename T, int VariantType>
struct IntegerTraits : PlainValueTraits<T, VariantType>
{
    static T lowest() { return std::numeric_limits<T>::min(); }
    static T highest() { return std::numeric_limits<T>::max(); }
    static T noLimitMaximum() { return highest(); }
    static T round(const T& value, int decimals)
    {
        if (traits::stepUnderflows(decimals))
            return highest(); // a step of 0 counts no steps: the type's largest value, as for doubles
        if (decimals >= 0)
            return value; // every integer is a multiple of a step of at most 1
        const qint64 rounded = traits::roundInteger(value, decimals);
        return rounded < qint64(lowest()) || rounded > qint64(highest()) ? value : T(rounded);
    }
};

template <>
struct ValueTraits<bool> : PlainValueTraits<bool, QMetaType::Bool>
{
    static bool isDiscrete() { return true; }
    static QList<QPair<QString, QVariant>> namedValues()
    {
        return {{QStringLiteral("false"), QVariant(false)}, {QStringLiteral("true"), QVariant(true)}};
    }
    static bool lowest() { return false; }
    static bool highest() { return true; }
    static bool noLimitMaximum() { return highest(); }
    static bool defaultStep() { return true; }
    static bool round(const bool& value, int) { return value; }
    static bool parse(const QString& text, bool& value)
    {
        value = QVariant(text).toBool();
        return true;
    }
};

template <>
struct ValueTraits<qint32> : IntegerTraits<qint32, QMetaType::Int>
{
    static bool parse(const QString& text, qint32& value) { return traits::parseInt(text, value); }
};

template <>
struct ValueTraits<quint32> : IntegerTraits<quint32, QMetaType::UInt>
{
    static bool parse(const QString& text, quint32& value) { return traits::parseUInt(text, value); }
};

template <>
struct ValueTraits<double> : PlainValueTraits<double, QMetaType::Double>
{
    // Values within 1e-9 count as equal.
    static bool equal(const double& a, const double& b);
    static bool parse(const QString& text, double& value) { return traits::parseDouble(text, value); }
    static double lowest() { return -traits::largestDouble; }
    static double highest() { return traits::largestDouble; }
    static double noLimitMaximum() { return highest(); }
    static double defaultStep() { return 1.0; }
    static int defaultDecimals() { return 10; }
    static bool within(const double& value, const double& minimum, const double& maximum, int)
    {
        return traits::withinDouble(value, minimum, maximum);
    }
    static double round(const double& value, int decimals) { return traits::roundDouble(value, decimals); }
    // Fixed notation with exactly decimals places; a negative count writes none.
    static QString fixedText(const double& value, int decimals)
    {
        return QString::number(value, 'f', qMax(0, decimals));
    }
};

template <>
struct ValueTraits<QString> : PlainValueTraits<QString, QMetaType::QString>
{
    static bool parse(const QString& text, QString& value)
    {
        value = text;
        return true;
    }
    static QString lowest() { return QString(); }
    static QString highest() { return QString(); }
    static QString noLimitMaximum() { return highest(); }
    static QString defaultStep() { return QString(); }
    static int defaultDecimals() { return 9999; }
    // A text is tested by its length only: decimals is the longest text allowed.
    static bool within(const QString& value, const QString&, const QString&, int decimals)
    {
        return value.size() <= decimals;
    }
    static QString round(const QString& value, int) { return value; }
};

template <>
struct ValueTraits<QDateTime> : PlainValueTraits<QDateTime, QMetaType::QDateTime>
{
    static QString toText(const QDateTime& value) { return traits::dateTimeText(value); }
    // An unreadable text gives an invalid date-time, set like any other.
    static bool parse(const QString& text, QDateTime& value)
    {
        value = traits::parseDateTime(text);
        return true;
    }
    static QDateTime lowest() { return QDateTime(QDate(1, 1, 1), QTime(0, 0)); }
    static QDateTime highest() { return QDateTime(QDate(1000000, 1, 1), QTime(0, 0)); }
    static QDateTime noLimitMaximum() { return highest(); }
    static QDateTime defaultStep() { return QDateTime(); }
    // Every date-time is acceptable, the null one too; the limits only describe the range.
    static bool within(const QDateTime&, const QDateTime&, const QDateTime&, int) { return true; }
    static QDateTime round(const QDateTime& value, int) { return value; }
};

template <>
struct ValueTraits<Point2>
{
    static int variantType() { return QMetaType::QVector2D; }
    static bool equal(const Point2& a, const Point2& b) { return a == b; }
    static QVariant toVariant(const Point2& value) { return traits::point2Variant(value); }
    static QString toText(const Point2& value) { return traits::point2Text(value); }
    static Point2 fromVariant(const QVariant& variant) { return traits::point2FromVariant(variant); }
    static bool takeVariant(const QVariant& variant, Point2& value)
    {
        if (!variant.canConvert(variantType()))
            return false;
        value = fromVariant(variant);
        return true;
    }
    static bool parse(const QString& text, Point2& value) { return traits::parsePoint2(text, value); }
    static bool isDiscrete() { return false; }
    static QList<QPair<QString, QVariant>> namedValues() { return {}; }
    static Point2 lowest() { return {-traits::largestDouble, -traits::largestDouble}; }
    static Point2 highest() { return {traits::largestDouble, traits::largestDouble}; }
    static Point2 noLimitMaximum() { return highest(); }
    static Point2 defaultStep() { return {}; }
    static int defaultDecimals() { return 0; }
    static bool within(const Point2& value, const Point2& minimum, const Point2& maximum, int)
    {
        return traits::withinPoint2(value, minimum, maximum);
    }
    static Point2 round(const Point2& value, int decimals)
    {
        return {traits::roundDouble(value.x, decimals), traits::roundDouble(value.y, decimals)};
    }
    static QString fixedText(const Point2& value, int decimals) { return traits::point2FixedText(value, decimals); }
};

template <>
struct ValueTraits<Point3>
{
    static int variantType() { return QMetaType::QVector3D; }
    static bool equal(const Point3& a, const Point3& b) { return a == b; }
    static QVariant toVariant(const Point3& value) { return traits::point3Variant(value); }
    static QString toText(const Point3& value) { return traits::point3Text(value); }
    static Point3 fromVariant(const QVariant& variant) { return traits::point3FromVariant(variant); }
    static bool takeVariant(const QVariant& variant, Point3& value)
    {
        if (!variant.canConvert(variantType()))
            return false;
        value = fromVariant(variant);
        return true;
    }
    static bool parse(const QString& text, Point3& value) { return traits::parsePoint3(text, value); }
    static bool isDiscrete() { return false; }
    static QList<QPair<QString, QVariant>> namedValues() { return {}; }
    static Point3 lowest() { return {-traits::largestDouble, -traits::largestDouble, -traits::largestDouble}; }
    static Point3 highest() { return {traits::largestDouble, traits::largestDouble, traits::largestDouble}; }
    static Point3 noLimitMaximum() { return highest(); }
    static Point3 defaultStep() { return {}; }
    static int defaultDecimals() { return 0; }
    // Every point is acceptable.
    static bool within(const Point3&, const Point3&, const Point3&, int) { return true; }
    static Point3 round(const Point3& value, int decimals)
    {
        return {traits::roundDouble(value.x, decimals), traits::roundDouble(value.y, decimals),
                traits::roundDouble(value.z, decimals)};
    }
    static QString fixedText(const Point3& value, int decimals) { return traits::point3FixedText(value, decimals); }
};

// The address leaf: a network address written as its text.
template <>
struct ValueTraits<QHostAddress>
{
    static int variantType() { return QMetaType::QString; }
    static bool equal(const QHostAddress& a, const QHostAddress& b) { return a == b; }
    static QVariant toVariant(const QHostAddress& value) { return QVariant(value.toString()); }
    static QString toText(const QHostAddress& value) { return value.toString(); }
    static QHostAddress fromVariant(const QVariant& variant) { return QHostAddress(variant.toString()); }
    static bool takeVariant(const QVariant& variant, QHostAddress& value)
    {
        if (!variant.canConvert(QMetaType::QString))
            return false;
        value = fromVariant(variant);
        return true;
    }
    // An unreadable text gives the null address.
    static bool parse(const QString& text, QHostAddress& value)
    {
        value = QHostAddress(text);
        return true;
    }
    static bool isDiscrete() { return false; }
    static QList<QPair<QString, QVariant>> namedValues() { return {}; }
    static QHostAddress lowest() { return QHostAddress(); }
    static QHostAddress highest() { return QHostAddress(); }
    static QHostAddress noLimitMaximum() { return highest(); }
    static QHostAddress defaultStep() { return QHostAddress(); }
    static int defaultDecimals() { return 0; }
    static bool within(const QHostAddress&, const QHostAddress&, const QHostAddress&, int) { return true; }
    static QHostAddress round(const QHostAddress& value, int) { return value; }
};

} // namespace hmi::param

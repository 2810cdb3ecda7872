#pragma once
// What the value-leaf template needs to know of each value type: its variant type,
// its equality, its text form and how text and variants are read back. One row per
// value type; the template itself is written once.

#include "param/points.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace hmi::param {

template <typename T>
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
QVariant point2Variant(const Point2& value);
QVariant point3Variant(const Point3& value);
Point2 point2FromVariant(const QVariant& variant);
Point3 point3FromVariant(const QVariant& variant);
extern const char dateTimeFormat[];
extern const char pointSeparator[];
} // namespace traits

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
};

template <>
struct ValueTraits<bool> : PlainValueTraits<bool, QMetaType::Bool>
{
    static bool parse(const QString& text, bool& value)
    {
        value = QVariant(text).toBool();
        return true;
    }
};

template <>
struct ValueTraits<qint32> : PlainValueTraits<qint32, QMetaType::Int>
{
    static bool parse(const QString& text, qint32& value) { return traits::parseInt(text, value); }
};

template <>
struct ValueTraits<quint32> : PlainValueTraits<quint32, QMetaType::UInt>
{
    static bool parse(const QString& text, quint32& value) { return traits::parseUInt(text, value); }
};

template <>
struct ValueTraits<double> : PlainValueTraits<double, QMetaType::Double>
{
    // Values within 1e-9 count as equal.
    static bool equal(const double& a, const double& b);
    static bool parse(const QString& text, double& value) { return traits::parseDouble(text, value); }
};

template <>
struct ValueTraits<QString> : PlainValueTraits<QString, QMetaType::QString>
{
    static bool parse(const QString& text, QString& value)
    {
        value = text;
        return true;
    }
};

template <>
struct ValueTraits<QDateTime> : PlainValueTraits<QDateTime, QMetaType::QDateTime>
{
    // An unreadable text gives an invalid date-time, set like any other.
    static bool parse(const QString& text, QDateTime& value)
    {
        value = QDateTime::fromString(text, QLatin1String(traits::dateTimeFormat));
        return true;
    }
};

template <>
struct ValueTraits<Point2>
{
    static int variantType() { return QMetaType::QVector2D; }
    static bool equal(const Point2& a, const Point2& b) { return a == b; }
    static QVariant toVariant(const Point2& value) { return traits::point2Variant(value); }
    static QString toText(const Point2& value) { return traits::point2Text(value); }
    static Point2 fromVariant(const QVariant& variant) { return traits::point2FromVariant(variant); }
    static bool parse(const QString& text, Point2& value) { return traits::parsePoint2(text, value); }
};

template <>
struct ValueTraits<Point3>
{
    static int variantType() { return QMetaType::QVector3D; }
    static bool equal(const Point3& a, const Point3& b) { return a == b; }
    static QVariant toVariant(const Point3& value) { return traits::point3Variant(value); }
    static QString toText(const Point3& value) { return traits::point3Text(value); }
    static Point3 fromVariant(const QVariant& variant) { return traits::point3FromVariant(variant); }
    static bool parse(const QString& text, Point3& value) { return traits::parsePoint3(text, value); }
};

} // namespace hmi::param

/*
 * Supplies translated unit labels by numeric code and formats byte sizes and counts with a fitting
 * binary unit. A size or count passes through unitCodeFor, which picks the code from the value's
 * magnitude, then through sizeText, which scales it with dataSizeDisplayFactor, rounds it and
 * joins it to its label from labelTableText. Labels are translated at each lookup, so the text
 * follows the translators installed at that moment. Nothing here keeps state between calls.
 */
#include "base/unitlabels.h"

#include "base/numeric.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QVector>

#include <cmath>
#include <limits>

namespace hmi {

namespace {

// Indexed directly by unit code, so an entry's position is its meaning: inserting or reordering a
// line relabels the codes after it. The macro only marks a text for extraction; its context has to
// equal the one labelTableText passes to translate, or the translation is not found.
const char* const unitLabelTexts[UnitCodeCount] = {
    "",                                                      // 0: no unit
    "",                                                      // 1
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "mm"),               // 2
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "m/s"),              // 3
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "mm/µs"),            // 4
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "mm/s"),             // 5
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "V"),                // 6
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "Ω"),                // 7
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "in"),               // 8
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "in/µs"),            // 9
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "in/µs"),            // 10
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "in/s"),             // 11
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "mm²"),              // 12
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "dB"),               // 13
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "in²"),              // 14
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "dB/mm"),            // 15
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "dB/in"),            // 16
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "dB/µs"),            // 17
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "dB/ms"),            // 18
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "mm/turn"),          // 19
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "ns"),               // 20
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "µs"),               // 21
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "s"),                // 22
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "MHz"),              // 23
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "kHz"),              // 24
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "Hz"),               // 25
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "%"),                // 26
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "steps/mm"),         // 27
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "steps/in"),         // 28
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "fps"),              // 29
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "B"),                // 30
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "KB"),               // 31
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "MB"),               // 32
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "GB"),               // 33
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "TB"),               // 34
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "points"),           // 35
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "K points"),         // 36
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "M points"),         // 37
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "G points"),         // 38
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "px"),               // 39
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "°"),                // 40
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "rad"),              // 41
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "x"),                // 42
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "samples"),          // 43
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "elements"),         // 44
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "bits"),             // 45
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "dBm"),              // 46
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "laws"),             // 47
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "frames"),           // 48
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "mm³"),              // 49
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "°C"),               // 50
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "°F"),               // 51
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "points/mm"),        // 52
    QT_TRANSLATE_NOOP("hmi::UnitLabel", "points/in"),        // 53
};

// These codes win over a caller's request for a space: degrees follow the number directly, and a
// value without a unit gets no stray blank.
bool isWrittenAttached(int code)
{
    return code == NoUnit || code == Ratio || code == Degrees || code == Times;
}

// The value compared as an unsigned 64-bit integer: negative values wrap to very large
// ones. Values the integer cannot hold saturate rather than convert out of range; a NaN
// counts as 0.
quint64 unsignedOf(double value)
{
    constexpr double twoTo63 = 9223372036854775808.0;
    // Tested first because a NaN fails each comparison below and would reach the final cast, whose
    // result would then be undefined.
    if (std::isnan(value))
        return 0;
    if (value < 0)
        return value >= -twoTo63 ? quint64(qint64(value)) : quint64(1) << 63;
    if (value >= 2 * twoTo63)
        return std::numeric_limits<quint64>::max();
    // Subtracting 2^63 before the cast and adding it back afterwards keeps the converted number
    // within the signed 64-bit range too.
    if (value >= twoTo63)
        return quint64(value - twoTo63) + (quint64(1) << 63);
    return quint64(value);
}

// Codes from base to lastCode have to be consecutive, from the smallest unit to the largest, since
// the step count is added to base. A value above the last limit gets lastCode.
int unitCodeFor(const double& value, int base, int lastCode)
{
    const quint64 x = unsignedOf(value);
    // Each limit is 1500 × 1024^step − 1, so a unit is kept up to 1500 rather than 1024: 1499
    // stays in base units, while 1500 moves up and shows as 1.46. The fraction is cut before
    // comparing, so 1499.9 also stays, and is then shown as 1500.
    const quint64 limits[] = {1499, 1535999, 1572863999, 1610612735999};
    for (int step = 0; step < 4; ++step)
        if (x <= limits[step] && base + step <= lastCode)
            return base + step;
    return lastCode;
}

// The number in the unit of code: whole base units, two decimals in the larger units,
// rounded like every shown value (exact halves away from zero). A NaN or infinite
// value has no size to show: unknownText says so instead of printing "nan" or digits.
QString sizeText(const double& value, int code, int baseCode, const char* unknownText)
{
    if (!std::isfinite(value))
        return QCoreApplication::translate("hmi::DataSize", unknownText);
    const int decimals = code == baseCode ? 0 : 2;
    const double number = roundToDecimals(value * dataSizeDisplayFactor(code), decimals);
    // The pattern brings its own space, hence the unspaced label, and a translation may reorder
    // number and unit.
    return QCoreApplication::translate("hmi::DataSize", "%1 %2")
        .arg(QString::number(number, 'f', decimals), labelTableText(code, false));
}

} // namespace

QString labelTableText(const int& code, bool spaced)
{
    // Guards the table access; a code outside the table yields an empty text.
    if (code < 0 || code >= UnitCodeCount)
        return QString();
    const QString label = QCoreApplication::translate("hmi::UnitLabel", unitLabelTexts[code]);
    if (!spaced || isWrittenAttached(code))
        return label;
    // The space goes on the side of the label that faces the number, which depends on the layout
    // direction.
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? label + QLatin1Char(' ')
                                                                 : QLatin1Char(' ') + label;
}

// Bytes, plain counts and codes that are no size at all share the factor 1. The others are powers
// of two, which a double holds exactly, so scaling adds no rounding error of its own. The
// floating-point 1024.0 matters: the larger products would overflow int.
double dataSizeDisplayFactor(int code)
{
    switch (code) {
    case KiloBytes:
    case KiloCount: return 1.0 / 1024;
    case MegaBytes:
    case MegaCount: return 1.0 / (1024.0 * 1024);
    case GigaBytes:
    case GigaCount: return 1.0 / (1024.0 * 1024 * 1024);
    case TeraBytes: return 1.0 / (1024.0 * 1024 * 1024 * 1024);
    default: return 1.0;
    }
}

// For example, 1535999 still gets KiloBytes, while 1536000 gets MegaBytes and shows as 1.46.
int dataSizeUnitCode(const double& value)
{
    return unitCodeFor(value, Bytes, TeraBytes);
}

QString dataSizeText(const double& value)
{
    return sizeText(value, dataSizeUnitCode(value), Bytes, QT_TRANSLATE_NOOP("hmi::DataSize", "unknown size"));
}

// Counts end at GigaCount, one step earlier than bytes, so larger counts simply grow in that unit.
QString scaledCountText(const double& value)
{
    return sizeText(value, unitCodeFor(value, Count, GigaCount), Count,
                    QT_TRANSLATE_NOOP("hmi::DataSize", "unknown count"));
}

} // namespace hmi

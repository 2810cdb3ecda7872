#include "model/state/viewenums.h"

namespace hmi::model {

namespace {

// Texts shared by several codes are one constant each, so that equal texts are equal
// by construction.
constexpr char millimetres[] = "mm";
constexpr char inches[] = "in";
constexpr char percent[] = "%";
constexpr char decibels[] = "dB";
constexpr char microseconds[] = "\xc2\xb5s";
constexpr char degrees[] = "\xc2\xb0";
constexpr char seconds[] = "s";
constexpr char laws[] = "laws";
constexpr char metres[] = "m";
constexpr char squareMillimetres[] = "mm\xc2\xb2";
constexpr char squareInches[] = "in\xc2\xb2";
constexpr char screenHeight[] = "%FSH";
constexpr char none[] = "";

constexpr std::array<const char*, unitTextCodeCount> unitTexts = {
    millimetres,             // 0
    inches,                  // 1
    percent,                 // 2
    percent,                 // 3
    decibels,                // 4
    decibels,                // 5
    decibels,                // 6
    microseconds,            // 7
    degrees,                 // 8
    millimetres,             // 9
    "m/s",                   // 10
    "in/\xc2\xb5s",          // 11
    "MHz",                   // 12
    "ns",                    // 13
    seconds,                 // 14
    "samples",               // 15
    laws,                    // 16
    "Hz",                    // 17
    percent,                 // 18
    microseconds,            // 19
    laws,                    // 20
    seconds,                 // 21
    degrees,                 // 22
    metres,                  // 23
    percent,                 // 24
    microseconds,            // 25
    degrees,                 // 26
    metres,                  // 27
    seconds,                 // 28
    laws,                    // 29
    inches,                  // 30
    metres,                  // 31
    none,                    // 32
    none,                    // 33
    none,                    // 34
    none,                    // 35
    squareMillimetres,       // 36
    squareInches,            // 37
    screenHeight,            // 38
    "mm/s",                  // 39
    squareMillimetres,       // 40
    squareInches,            // 41
    screenHeight,            // 42
    "steps/mm",              // 43
    "dB/mm",                 // 44
    "points",                // 45
    "V",                     // 46
};

} // namespace

int scanKindOfViewType(int code)
{
    switch (code) {
    case 0:
    case 9:
    case 17:
        return 0;
    default:
        return -1;
    }
}

const std::array<const char*, unitTextCodeCount>& unitTextTable()
{
    return unitTexts;
}

QString unitText(int code)
{
    if (code < 0 || code >= unitTextCodeCount)
        return QString();
    return QString::fromUtf8(unitTexts[std::size_t(code)]);
}

} // namespace hmi::model

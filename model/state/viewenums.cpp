#include "model/state/viewenums.h"

#include <QCoreApplication>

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
    "smpl",                  // 15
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
    "st/mm",                 // 43
    "dB/mm",                 // 44
    "pts",                   // 45
    "V",                     // 46
};


// Kinds 0 and 1 are the phased-array scans, 3 the TOFD scans; a plan view of a sector
// scan has no meaning, so plan views mark the scan as of kind 1. Codes above 31 tell
// the library nothing.
using A = LayoutViewAction;
constexpr std::array<ViewKindRow, viewTypeCodeCount> viewKinds = {{
    {0, A::MarkScanKind0, nullptr},
    {1, A::None, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "A-Scan")},
    {2, A::FirstViewGroup, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "B-Scan")},
    {3, A::FirstViewGroup, nullptr},
    {4, A::FirstViewGroup, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "Thickness B-Scan")},
    {5, A::FirstViewGroup, nullptr},
    {6, A::FirstViewGroup, nullptr},
    {7, A::MarkScanKind1, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "C-Scan")},
    {8, A::SecondViewGroup, nullptr},
    {9, A::None, nullptr},
    {10, A::None, nullptr},
    {11, A::None, nullptr},
    {12, A::None, nullptr},
    {13, A::None, nullptr},
    {14, A::None, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "Top View")},
    {15, A::None, nullptr},
    {16, A::None, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "End View")},
    {17, A::MarkScanKind1, nullptr},
    {18, A::FirstViewGroup, nullptr},
    {19, A::MarkScanKind1, nullptr},
    {20, A::None, nullptr},
    {21, A::None, nullptr},
    {22, A::SecondViewGroup, nullptr},
    {23, A::None, nullptr},
    {24, A::FirstViewGroup, nullptr},
    {25, A::None, nullptr},
    {26, A::SecondViewGroup, nullptr},
    {27, A::None, nullptr},
    {28, A::None, nullptr},
    {29, A::None, nullptr},
    {30, A::None, nullptr},
    {31, A::MarkScanKind3, nullptr},
    {32, A::None, nullptr},
    {33, A::None, nullptr},
    {34, A::None, nullptr},
    {35, A::None, nullptr},
    {36, A::None, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "Merged C-Scan")},
    {37, A::None, QT_TRANSLATE_NOOP("hmi::model::ViewKind", "Merged Top View")},
    {38, A::None, nullptr},
    {39, A::None, nullptr},
    {40, A::None, nullptr},
    {41, A::None, nullptr},
    {42, A::None, nullptr},
    {43, A::None, nullptr},
    {44, A::None, nullptr},
    {45, A::None, nullptr},
    {46, A::None, nullptr},
}};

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

const std::array<ViewKindRow, viewTypeCodeCount>& viewKindTable()
{
    return viewKinds;
}

LayoutViewAction layoutViewAction(int code)
{
    if (code < 0 || code > 31)
        return LayoutViewAction::None;
    return viewKinds[std::size_t(code)].layoutAction;
}

QString viewKindName(int code)
{
    if (code < 0 || code >= viewTypeCodeCount || !viewKinds[std::size_t(code)].kindName)
        return QString();
    return QCoreApplication::translate(viewKindContext, viewKinds[std::size_t(code)].kindName);
}

} // namespace hmi::model

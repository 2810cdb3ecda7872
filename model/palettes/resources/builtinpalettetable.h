#pragma once
// The built-in palettes, one row each. The files beside this header are written from
// these rows by PaletteFile::save (tools/palettes) and compiled into the model library as
// ":/palettes"; a test writes every row again and compares the bytes, so change a row,
// run the tool and commit both together.
//
//     cmake --build build --target vorlan_writepalettes
//     build/bin/vorlan_writepalettes model/palettes/resources

#include "model/palettes/palette.h"

#include <QVector>

#include <initializer_list>
#include <utility>

namespace hmi::model::builtinpalettes {

struct Row
{
    const char* fileName;
    const char* name;
    QGradientStops stops;
    QColor noDataColor;
    QColor noIftColor;
    QColor filteredColor;

    Palette palette() const
    {
        Palette result;
        result.reset();
        result.name = QString::fromUtf8(name);
        result.stops = stops;
        result.noDataColor = noDataColor;
        result.noIftColor = noIftColor;
        result.filteredColor = filteredColor;
        return result;
    }
};

// A ramp for the 0..100 scale, given by value. Palette files hold positions over -100..100;
// the lower half mirrors the upper, as the editor stores every palette it edits on the
// 0..100 scale, so the ramp serves rectified amplitudes (upper half) and signed ones
// (by magnitude) alike.
inline QGradientStops mirrored(std::initializer_list<std::pair<double, const char*>> ramp)
{
    QGradientStops stops;
    for (auto step = std::rbegin(ramp); step != std::rend(ramp); ++step) {
        if (step->first > 0.0)
            stops.append({0.5 - step->first / 200.0, QColor(step->second)});
    }
    for (const auto& [value, color] : ramp)
        stops.append({0.5 + value / 200.0, QColor(color)});
    return stops;
}

// A ramp over the whole -100..100 scale, given by value.
inline QGradientStops signedRamp(std::initializer_list<std::pair<double, const char*>> ramp)
{
    QGradientStops stops;
    for (const auto& [value, color] : ramp)
        stops.append({0.5 + value / 200.0, QColor(color)});
    return stops;
}

inline QVector<Row> rows()
{
    return {
        // Amplitude: white for no echo through the colours of the spectrum to red at full scale.
        {"rainbow.xml", "Rainbow",
         mirrored({{0, "#ffffff"}, {20, "#0000ff"}, {40, "#00ffff"}, {60, "#00ff00"}, {80, "#ffff00"},
                   {100, "#ff0000"}}),
         QColor("#000000"), QColor("#ff00ff"), QColor("#808080")},
        // Depth and thickness: warm colours near the surface, cold ones deep down.
        {"depth.xml", "Depth",
         mirrored({{0, "#ff0000"}, {20, "#ff8000"}, {40, "#ffff00"}, {60, "#00c000"}, {80, "#0000ff"},
                   {100, "#800080"}}),
         QColor("#000000"), QColor("#ffffff"), QColor("#808080")},
        {"grey.xml", "Grey", mirrored({{0, "#000000"}, {100, "#ffffff"}}), QColor("#ff0000"), QColor("#ffff00"),
         QColor("#0000ff")},
        // Signed amplitudes (RF): negative half-waves blue, positive ones red, white at zero.
        {"bipolar.xml", "Bipolar",
         signedRamp({{-100, "#0000ff"}, {-50, "#80c0ff"}, {0, "#ffffff"}, {50, "#ffc080"}, {100, "#ff0000"}}),
         QColor("#000000"), QColor("#00ff00"), QColor("#808080")},
    };
}

} // namespace hmi::model::builtinpalettes

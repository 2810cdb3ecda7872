/*
 * Fills six shared palettes from tables of rows and fits gradients to the displayed part of the
 * unit range. buildPalettes() writes the tables through apply() into a static array to which the
 * public references are bound; until it has run, they show default palettes. fitGradient() does
 * not depend on that state. It hands the stops to fitPlain() or fitSymmetric(), which keep what
 * lies inside [0, 1] and interpolate a colour where a segment crosses a bound, and it supplies a
 * single colour when they return nothing.
 */
#include "base/palettetheme.h"

#include <QColor>

#include <cmath>
#include <cstddef>

namespace hmi {

namespace {

// The enumerators index colourValues, so both lists must keep the same order. Tint stands last
// because it has no entry there; apply() replaces it.
enum Colour { White, Black, Grey120, Grey90, Grey60, AccentCyan, AccentGreen, HighlightYellow, Tint };

const QRgb colourValues[] = {
    qRgb(255, 255, 255), // White
    qRgb(0, 0, 0),       // Black
    qRgb(120, 120, 120), // Grey120
    qRgb(90, 90, 90),    // Grey90
    qRgb(60, 60, 60),    // Grey60
    qRgb(0, 182, 222),   // AccentCyan
    qRgb(36, 168, 52),   // AccentGreen
    qRgb(255, 240, 0),   // HighlightYellow
};

struct PaletteRow
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    Colour colour;
};

// QPalette::All writes every colour group, so the Disabled rows have to follow the All rows of the
// same role or they would be overwritten.
const PaletteRow darkRows[] = {
    {QPalette::All, QPalette::WindowText, White},      {QPalette::All, QPalette::Button, Black},
    {QPalette::All, QPalette::Light, White},           {QPalette::All, QPalette::Dark, Grey120},
    {QPalette::All, QPalette::Mid, Black},             {QPalette::All, QPalette::Text, White},
    {QPalette::All, QPalette::ButtonText, White},      {QPalette::All, QPalette::Base, Black},
    {QPalette::All, QPalette::Window, Black},          {QPalette::Disabled, QPalette::WindowText, Grey120},
    {QPalette::Disabled, QPalette::Text, Grey120},     {QPalette::Disabled, QPalette::ButtonText, Grey120},
};

const PaletteRow lightRows[] = {
    {QPalette::All, QPalette::WindowText, Black},      {QPalette::All, QPalette::Button, White},
    {QPalette::All, QPalette::Light, Grey60},          {QPalette::All, QPalette::Dark, White},
    {QPalette::All, QPalette::Mid, White},             {QPalette::All, QPalette::Text, Black},
    {QPalette::All, QPalette::ButtonText, Black},      {QPalette::All, QPalette::Base, White},
    {QPalette::All, QPalette::Window, White},          {QPalette::Disabled, QPalette::WindowText, Grey120},
    {QPalette::Disabled, QPalette::Text, Grey120},     {QPalette::Disabled, QPalette::ButtonText, Grey120},
};

const PaletteRow activeRows[] = {
    {QPalette::Active, QPalette::WindowText, AccentCyan},
};

// Tint is resolved per call of apply(), so this one table serves both the cyan and the green
// palette.
const PaletteRow tintRows[] = {
    {QPalette::All, QPalette::WindowText, Black},      {QPalette::All, QPalette::Button, Tint},
    {QPalette::All, QPalette::Light, Tint},            {QPalette::All, QPalette::Midlight, White},
    {QPalette::All, QPalette::Dark, Tint},             {QPalette::All, QPalette::Mid, Tint},
    {QPalette::All, QPalette::Text, Black},            {QPalette::All, QPalette::BrightText, Black},
    {QPalette::All, QPalette::ButtonText, Black},      {QPalette::All, QPalette::Base, Tint},
    {QPalette::All, QPalette::Window, Tint},           {QPalette::All, QPalette::Shadow, Tint},
    {QPalette::All, QPalette::ToolTipBase, Tint},      {QPalette::All, QPalette::ToolTipText, Black},
    {QPalette::Disabled, QPalette::WindowText, Grey90}, {QPalette::Disabled, QPalette::Text, Grey90},
    {QPalette::Disabled, QPalette::BrightText, Grey90}, {QPalette::Disabled, QPalette::ButtonText, Grey90},
    {QPalette::Disabled, QPalette::Highlight, Black},  {QPalette::Active, QPalette::Highlight, Tint},
    {QPalette::Inactive, QPalette::Highlight, HighlightYellow},
};

// A table that contains Tint needs a real colour as `tint`: the default leaves Tint in place, and
// that is no valid index of colourValues.
template <std::size_t N>
void apply(QPalette& palette, const PaletteRow (&rows)[N], Colour tint = Tint)
{
    for (const PaletteRow& row : rows) {
        const Colour colour = row.colour == Tint ? tint : row.colour;
        palette.setBrush(row.group, row.role, QBrush(QColor(colourValues[colour])));
    }
}

// Constructed before the program starts, so that the roles the rows leave alone have
// Qt's own defaults rather than whatever the application palette is then.
enum PaletteIndex { Dark, DarkActive, Light, LightActive, CyanTint, GreenTint, PaletteCount };
QPalette palettes[PaletteCount];

// Mapped positions closer than this count as one when a symmetric gradient crosses 0.5.
constexpr double crossingTolerance = 1e-9;

// Channels are cut to whole numbers, not rounded: halfway from 0 to 255 gives 127. The result is
// opaque whatever the alpha of a and b.
QColor colourBetween(const QColor& a, const QColor& b, double t)
{
    const auto channel = [t](int from, int to) { return int(from * (1 - t) + to * t); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()), 255);
}

// The colour where the segment from stop a (mapped to ma) to stop b (mapped to mb)
// passes the mapped position `at`.
QColor colourAtCrossing(const QGradientStop& a, double ma, const QGradientStop& b, double mb, double at)
{
    // ma and mb must differ, or this divides by zero; the callers make sure of that.
    return colourBetween(a.second, b.second, (at - ma) / (mb - ma));
}

// Black at 0 and white at 1, fitted with low -0.5 and high 1.5, map to -0.5 and 1.5. Both lie
// outside, so the segment is cut at 0 (a quarter of the way, grey 63) and at 1 (three quarters,
// grey 191).
QGradientStops fitPlain(const QGradientStops& stops, double low, double high)
{
    const double first = stops.first().first;
    // A single stop makes the range 0 and its position NaN, which fails each test below; nothing
    // is fitted and fitGradient() falls back to one colour.
    const double range = stops.last().first - first;
    const auto mapped = [&](int i) { return (stops[i].first - first) / range * (high - low) + low; };
    QGradientStops fitted;
    for (int i = 0; i < stops.size(); ++i) {
        const double m = mapped(i);
        if (m >= 0 && m <= 1) {
            fitted.append({m, stops[i].second});
        } else if (m < 0 && i + 1 < stops.size()) {
            const double next = mapped(i + 1);
            // A next position of exactly 0 is left out because that stop is added in its own turn.
            if (next > 0 && next != m)
                fitted.append({0.0, colourAtCrossing(stops[i], m, stops[i + 1], next, 0.0)});
        } else if (m > 1 && i > 0) {
            const double previous = mapped(i - 1);
            if (previous < 1 && previous != m)
                fitted.append({1.0, colourAtCrossing(stops[i - 1], previous, stops[i], m, 1.0)});
        }
    }
    return fitted;
}

QGradientStops fitSymmetric(const QGradientStops& stops, double low, double high)
{
    QGradientStops working;
    if (stops.first().second == stops.last().second) {
        working = stops;
    } else {
        // Appending each stop and prepending its mirror image keeps ascending stops ascending: 0,
        // 0.25 and 1 become 0, 0.375, 0.5, 0.5, 0.625 and 1.
        for (const QGradientStop& stop : stops) {
            working.append({0.5 + 0.5 * stop.first, stop.second});
            working.prepend({0.5 - 0.5 * stop.first, stop.second});
        }
    }
    const double first = stops.first().first;
    const double range = stops.last().first - first;
    // Half the scale of the plain mapping, measured from the centre. For stops from 0 to 1 with
    // low 0.2 and high 0.8, the working position 0.5 goes to 0.6 and 1 goes to 0.9.
    const auto mapped = [&](int i) { return (working[i].first - first - 0.5) / range * (high - low) + 0.5 * low + 0.5; };

    // Only the upper half is mapped; the lower half of the result comes from prepending each
    // fitted stop at 1 - m.
    int start = 0;
    while (start < working.size() && working[start].first < 0.5)
        ++start;
    QGradientStops fitted;
    for (int i = start; i < working.size(); ++i) {
        const double m = mapped(i);
        if (m < 0.5) {
            if (i + 1 < working.size()) {
                const double next = mapped(i + 1);
                // The centre colour goes in once, ahead of the stops that are then placed on both
                // sides of it.
                if (next >= 0.5 && std::abs(next - m) > crossingTolerance)
                    fitted.append({0.5, colourAtCrossing(working[i], m, working[i + 1], next, 0.5)});
            }
        } else if (m <= 1) {
            fitted.append({m, working[i].second});
            fitted.prepend({1 - m, working[i].second});
        } else if (i > 0) {
            const double previous = mapped(i - 1);
            if (previous < 1) {
                // The colour cut at the upper bound serves both ends, since 0 is the mirror image
                // of 1.
                const QColor colour = colourAtCrossing(working[i - 1], previous, working[i], m, 1.0);
                fitted.append({1.0, colour});
                fitted.prepend({0.0, colour});
                working[i].second = colour;
            }
        }
    }
    return fitted;
}

} // namespace

// Bound to the array elements, not to copies, so these names show whatever buildPalettes() writes
// later.
const QPalette& darkPalette = palettes[Dark];
const QPalette& darkActivePalette = palettes[DarkActive];
const QPalette& lightPalette = palettes[Light];
const QPalette& lightActivePalette = palettes[LightActive];
const QPalette& cyanTintPalette = palettes[CyanTint];
const QPalette& greenTintPalette = palettes[GreenTint];

void buildPalettes()
{
    apply(palettes[Dark], darkRows);
    // The copy has to come after the base palette is filled; the active variant then differs from
    // it only in the active window text.
    palettes[DarkActive] = palettes[Dark];
    apply(palettes[DarkActive], activeRows);
    apply(palettes[Light], lightRows);
    palettes[LightActive] = palettes[Light];
    apply(palettes[LightActive], activeRows);
    apply(palettes[CyanTint], tintRows, AccentCyan);
    apply(palettes[GreenTint], tintRows, AccentGreen);
}

QGradientStops fitGradient(const QGradientStops& stops, double low, double high, bool symmetric)
{
    // Both fitters read the first and the last stop, so an empty list must not reach them.
    if (stops.isEmpty())
        return {};
    QGradientStops fitted = symmetric ? fitSymmetric(stops, low, high) : fitPlain(stops, low, high);
    // Nothing fitted means that no stop and no crossing was found in [0, 1]. Two stops of equal
    // colour still give a gradient that covers the whole range.
    if (fitted.isEmpty()) {
        const QColor colour = symmetric && low >= 1 ? stops[stops.size() / 2].second : stops.last().second;
        fitted = {{0.0, colour}, {1.0, colour}};
    }
    return fitted;
}

} // namespace hmi

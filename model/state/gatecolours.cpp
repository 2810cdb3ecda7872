/*
 * Translates gate colour codes and colour names into colours from one table, in which the row
 * index is the code. gateColour() goes by code and asks the preferences for the background and
 * foreground rows, while the two name functions go through the rows that carry a name.
 * Compile-time checks tie the table to the constants in the header.
 */
#include "model/state/gatecolours.h"

#include "model/config/displaylookups.h"

namespace hmi::model {

namespace {

// Tells whether a row's own colour counts or a preference is read at each call, so that a changed
// preference shows without touching the table.
enum class GateColourSource { Fixed, Background, Foreground };

struct GateColourRow
{
    GateColourSource source;
    QRgb colour;
    // The name a view's colour setting gives the colour; null for the codes no setting
    // names.
    const char* name;
};

// Moving a row changes the meaning of its code and the order of the names. The 0 in the two
// preference rows is never returned.
constexpr GateColourRow gateColourRows[gateColourCount] = {
    {GateColourSource::Fixed, 0xFF966208, "Brown"},
    {GateColourSource::Fixed, 0xFFFFF000, "Yellow"},
    {GateColourSource::Fixed, 0xFF00FF00, "Green"},
    {GateColourSource::Fixed, 0xFFFF3333, "Red"},
    {GateColourSource::Fixed, 0xFFFF8400, "Orange"},
    {GateColourSource::Fixed, 0xFF0007D0, "Blue"},
    {GateColourSource::Fixed, 0xFF0080FF, "Light Blue"},
    {GateColourSource::Fixed, 0xFF723CFF, "Violet"},
    {GateColourSource::Fixed, 0xFF93919A, "Grey"},
    {GateColourSource::Fixed, 0xFFFFFFFF, "White"},
    {GateColourSource::Fixed, 0xFFFF28FF, "Magenta"},
    {GateColourSource::Fixed, 0xFF00B6DE, "Cyan"},
    {GateColourSource::Fixed, 0xFF000000, "Black"},
    {GateColourSource::Background, 0, nullptr},
    {GateColourSource::Foreground, 0, nullptr},
    {GateColourSource::Fixed, 0xFF000000, nullptr},
};

// Counts 13 names, the twelve colours and black; the name for no colour makes it the 14 of
// gateColourNameCount.
constexpr int namedGateColourCount()
{
    int named = 0;
    for (const GateColourRow& row : gateColourRows)
        named += row.name ? 1 : 0;
    return named;
}
static_assert(namedGateColourCount() + 1 == gateColourNameCount, "every name but the no-colour one names a code");

static_assert(gateColourRows[gateBackgroundCode].source == GateColourSource::Background);
static_assert(gateColourRows[gateForegroundCode].source == GateColourSource::Foreground);

} // namespace

QRgb gateColour(int code)
{
    // This 0 has zero alpha as well, unlike the opaque black 0xFF000000 of code 12.
    if (code < 0 || code >= gateColourCount)
        return 0;
    const GateColourRow& row = gateColourRows[code];
    switch (row.source) {
    case GateColourSource::Background: return backgroundColor();
    case GateColourSource::Foreground: return foregroundColor();
    case GateColourSource::Fixed: break;
    }
    return row.colour;
}

const QStringList& gateColourNames()
{
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const QStringList names = [] {
        QStringList list;
        for (const GateColourRow& row : gateColourRows)
            if (row.name)
                list << QLatin1String(row.name);
        list << QLatin1String(noGateColourName);
        return list;
    }();
    return names;
}

qint32 gateColourOfName(const QString& name)
{
    if (name == QLatin1String(noGateColourName))
        return -1;
    for (const GateColourRow& row : gateColourRows)
        if (row.name && name == QLatin1String(row.name))
            return qint32(row.colour & 0xFFFFFFu);
    // An unknown name cannot be told from "Black" by the result, as both give 0.
    return 0;
}

} // namespace hmi::model

#include "model/state/gatecolours.h"

#include "model/config/displaylookups.h"

namespace hmi::model {

namespace {

enum class GateColourSource { Fixed, Background, Foreground };

struct GateColourRow
{
    GateColourSource source;
    QRgb colour;
};

constexpr GateColourRow gateColourRows[gateColourCount] = {
    {GateColourSource::Fixed, 0xFF966208},      {GateColourSource::Fixed, 0xFFFFF000},
    {GateColourSource::Fixed, 0xFF00FF00},      {GateColourSource::Fixed, 0xFFFF3333},
    {GateColourSource::Fixed, 0xFFFF8400},      {GateColourSource::Fixed, 0xFF0007D0},
    {GateColourSource::Fixed, 0xFF0080FF},      {GateColourSource::Fixed, 0xFF723CFF},
    {GateColourSource::Fixed, 0xFF93919A},      {GateColourSource::Fixed, 0xFFFFFFFF},
    {GateColourSource::Fixed, 0xFFFF28FF},      {GateColourSource::Fixed, 0xFF00B6DE},
    {GateColourSource::Fixed, 0xFF000000},      {GateColourSource::Background, 0},
    {GateColourSource::Foreground, 0},          {GateColourSource::Fixed, 0xFF000000},
};

static_assert(gateColourRows[gateBackgroundCode].source == GateColourSource::Background);
static_assert(gateColourRows[gateForegroundCode].source == GateColourSource::Foreground);

} // namespace

QRgb gateColour(int code)
{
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

} // namespace hmi::model

/*
 * Compares and registers the settings record and converts its gain and detection levels.
 * Registration happens once at load time through a constant at the end, so the record can be a
 * queued argument without a call from the user. slotThreshold builds on gainFactor, moving the
 * gain from the samples to the level.
 */
#include "views2d/samples/decodersettings.h"

#include <cmath>

namespace hmi::views2d {

const char DecoderSettings::typeName[] = "DecoderSettings";

bool GateSlot::operator==(const GateSlot& other) const
{
    return present == other.present && start == other.start && end == other.end && centre == other.centre
        && level == other.level && mode == other.mode && absolute == other.absolute;
}

DecoderSettings::DecoderSettings()
{
    window.mode = GateSlot::Crossing;
    secondGate.present = true;
}

DecoderSettings::~DecoderSettings() = default;

bool DecoderSettings::operator==(const DecoderSettings& other) const
{
    // A field added to the record must be added here too, or two records that differ in it compare
    // equal.
    return requestedBlock == other.requestedBlock && selectedBeam == other.selectedBeam && window == other.window
        && firstGate == other.firstGate && secondGate == other.secondGate && lawOrder == other.lawOrder
        && resampledLine == other.resampledLine && resampledLength == other.resampledLength
        && makeOwned == other.makeOwned && maxBeams == other.maxBeams && expectedSamples == other.expectedSamples
        && gain == other.gain && bar == other.bar && spare == other.spare && gateTables == other.gateTables
        && depthCodes == other.depthCodes;
}

int DecoderSettings::registerType()
{
    return qRegisterMetaType<DecoderSettings>(typeName);
}

double gainFactor(double gainDb)
{
    return std::pow(10.0, gainDb / 20.0);
}

qint16 slotThreshold(const GateSlot& slot, double gainDb)
{
    // A level of 1000 at 20 dB becomes 100; at -40 dB it becomes 100000 and is held at 32767.
    const double threshold = slot.level / gainFactor(gainDb);
    // A gain far below 0 dB would push the level beyond 16 bits: keep the sign's extreme.
    if (!std::isfinite(threshold) || threshold >= 32767.0)
        return slot.level < 0 ? qint16(-32768) : qint16(32767);
    if (threshold <= -32768.0)
        return qint16(-32768);
    return qint16(threshold);
}

namespace {
[[maybe_unused]] const int decodersettingsTypeId = DecoderSettings::registerType();
} // namespace

} // namespace hmi::views2d

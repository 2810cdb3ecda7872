#pragma once
// What a scan exports of its set-up for the acquisition side: one record for the scan
// and one per probe. The scan base fills the kind, the probe references, the sound
// velocity and the elements used, then lets each probe and its wedge describe
// themselves; the common scan adds its mode, and the scan classes their own fields,
// each after its base.

#include "model/config/probenode.h"
#include "model/config/scancommonrules.h"
#include "model/config/wedgenode.h"

#include <array>

namespace hmi::model {

struct ScanSetupRecord : ScanSetupModeFields
{
    qint32 kind = 0;
    QString firstProbe;
    QString secondProbe;
    // The scan's sound velocity (child 14).
    double velocity = 0.0;
    // The first and last elements used of the first, then of the second probe
    // (children 52 to 55).
    std::array<qint32, 4> elements{};
    // The connection settings of the first probe (0 to 3), then of the second (4 to 7).
    std::array<qint32, 8> connections{};
};

struct ProbeSetupRecord
{
    ProbeDescription probe;
    WedgeGeometry wedge;
};

} // namespace hmi::model

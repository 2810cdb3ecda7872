#pragma once
// What a scan exports of its set-up for the acquisition side: one record for the scan
// and one per probe. The scan base fills the kind, the probe references, the sound
// velocity and the elements used, then lets each probe and its wedge describe
// themselves; the common scan adds its mode, and the scan classes their own fields,
// each after its base.

#include "model/config/probenode.h"
#include "model/config/scandescriptor.h"
#include "model/config/wedgenode.h"

namespace hmi::model {

// The scan's record is the one the whole validation chain fills.
using ScanSetupRecord = ScanDescriptor;

struct ProbeSetupRecord
{
    ProbeDescription probe;
    WedgeGeometry wedge;
};

} // namespace hmi::model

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

// Where a probe stands: three rotation angles (radians), its position, and the two
// frames of a placement the geometry computation may be handed instead (column-major).
struct ProbePlacementFields
{
    std::array<double, 3> angles{};
    std::array<double, 3> position{};
    std::array<double, 16> firstFrame{};
    std::array<double, 16> secondFrame{};
    void clearFrames()
    {
        firstFrame.fill(0.0);
        secondFrame.fill(0.0);
    }
};

struct ProbeSetupRecord
{
    ProbeDescription probe;
    WedgeGeometry wedge;
    ProbePlacementFields placement;
};

// What the scan area is drawn with: whether each probe's wedge has a mode, the scan's
// sound velocity (child 14) and a value of each wedge that has one.
struct WedgeSetupRecord
{
    bool firstModeSet = false;
    bool secondModeSet = false;
    double partValue = 0.0;
    double firstWedgeValue = 0.0;
    double secondWedgeValue = 0.0;
};

} // namespace hmi::model

#pragma once
// The scan-setup record the scan classes fill, one step per class, the base first: what
// the processing unit is told of a scan's geometry. Each class writes the fields it
// knows after its base has run; a step that answers false leaves the fields of the steps
// before it written.

#include "model/config/scancommonrules.h"

#include <QString>
#include <QtGlobal>

#include <array>

namespace hmi::model {

struct ScanDescriptor : ScanSetupModeFields
{
    // The scan base's fields: the kind, the probe references, the sound velocity
    // (child 14), and the first and last elements used of the first, then of the second
    // probe (children 52 to 55).
    qint32 kind = 0;
    QString firstProbe;
    QString secondProbe;
    double velocity = 0.0;
    std::array<qint32, 4> elements{};
    // The connection settings of the first probe (0 to 3), then of the second (4 to 7).
    std::array<qint32, 8> connections{};

    // The two value fields are ScanSetupModeFields::first and ::second: the pair scans
    // write their first value into `first`; `second` is the common value's copy.
    double& auxValueFirst() { return first; }
    double& commonValueCopy() { return second; }

    // The two angle fields (radians); the concrete classes write their converted values.
    double convertedValueFirst = 0;
    double convertedValueSecond = 0;
    bool firstFlag = false;
    bool secondFlag = false;
    qint32 count = 0;
    bool countedFlag = false;

    // The range scans' step, and their block for curved parts.
    double convertedStep = 0;
    bool tableDrivenFlag = false;
    // The part's radius and wall thickness.
    double partRadius = 0;
    double partExtent = 0;
    double probeArcPosition = 0;
    double wedgeArcLength = 0;
    double arcStepValue = 0;
    qint32 arcCountAlong = 0;
    qint32 arcCountToProbe = 0;
    double offsetValue = 0;
};

// What the geometry step of a pair scan is given of the beam: its angle in the part
// (radians) and the part's sound velocity. The other scans pass it on unread; a pair
// scan given no velocity refuses its record.
struct ScanBeamArgument
{
    double angle = 0;
    double velocity = 0;
};

} // namespace hmi::model

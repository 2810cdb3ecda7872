#pragma once
// The record a scan's validation chain fills: the common part first (the mode and its
// two values; the second is the copy of the common value that the concrete classes may
// replace), then the fields the concrete scan classes write.

#include "model/config/scancommonrules.h"

namespace hmi::model {

struct ScanDescriptor : ScanSetupModeFields
{
    double convertedValueFirst = 0.0;
    double convertedValueSecond = 0.0;
    double convertedStep = 0.0;
    double arcStepValue = 0.0;
    double partRadius = 0.0;
    double partExtent = 0.0;
    double probeArcPosition = 0.0;
    double wedgeArcLength = 0.0;
    double offsetValue = 0.0;
    double auxValueFirst = 0.0;
    qint32 arcCountAlong = 0;
    qint32 arcCountToProbe = 0;
    qint32 count = 0;
    bool firstFlag = false;
    bool secondFlag = false;
    bool countedFlag = false;
    bool tableDrivenFlag = false;

    double& commonValueCopy() { return second; }
    double commonValueCopy() const { return second; }
};

} // namespace hmi::model

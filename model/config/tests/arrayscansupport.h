#pragma once
// What the range-scan tests on real laws share: the 16-element linear array they sweep with,
// the rotated wedge it sits on, and a law status as a message.

#include "geometry/focallaws.h"
#include "model/config/probenode.h"
#include "model/config/probetypes.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"

#include <QString>

namespace arrayscantest {

using namespace hmi::model;
using namespace hmi::param;

// Empties the configuration's scan and probe lists and adds a 5 MHz linear array of 16
// elements at 0.6 mm pitch; null when the probe cannot be made.
inline ProbeNode* replaceWithLinearArray(ConfigNode* config)
{
    for (Param* scan : config->scans()->children())
        config->scans()->removeElement(scan);
    for (Param* probe : config->probes()->children())
        config->probes()->removeElement(probe);
    auto* probe =
        dynamic_cast<ProbeNode*>(config->probes()->appendElement(QLatin1String(LinearArrayProbe::storedClassName)));
    if (!probe)
        return nullptr;
    probe->definition(ProbeDefinitions::Frequency)->setFromVariant(5.0e6);
    probe->definition(ProbeDefinitions::ElementCountPrimary)->setFromVariant(16);
    probe->definition(ProbeDefinitions::PitchPrimary)->setFromVariant(0.6);
    return probe;
}

// Puts the probe on a 36° rotated wedge with shear waves; answers the wedge.
inline WedgeNode* putOnRotatedWedge(ProbeNode* probe, double velocity, double length, double height,
                                    double elementHeight)
{
    WedgeList* wedges = probe->wedgeList();
    wedges->changeElementType(wedges->first(), RotatedWedge::staticClassName());
    WedgeNode* wedge = probe->wedge();
    wedge->velocity.setFromVariant(velocity);
    wedge->waveMode.setFromVariant(1);
    wedge->wedgeAngle.setFromVariant(36.0);
    wedge->length.setFromVariant(length);
    wedge->height.setFromVariant(height);
    wedge->elementHeight.setFromVariant(elementHeight);
    return wedge;
}

inline QString statusText(const hmi::geometry::focal::LawStatus& status)
{
    return QStringLiteral("status %1, side %2, value %3").arg(status.code).arg(status.side).arg(status.value);
}

} // namespace arrayscantest

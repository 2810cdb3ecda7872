#pragma once
// The plate and the sectorial sweep the 3D scan tests set up through the model's writers.
// Callers hold the tree lock and commit.

#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/scanvariantb.h"
#include "model/config/tests/commonscantestsupport.h"

namespace sweeptest {

// A steel plate of the given thickness (mm).
inline void setSteelPlate(hmi::model::ConfigNode* config, double thickness)
{
    using hmi::model::PartDefinitions;
    hmi::model::PartNode* part = config->part();
    part->thickness()->setFromVariant(thickness);
    part->definition(PartDefinitions::LongitudinalVelocity)->setFromVariant(5920.0);
    part->definition(PartDefinitions::ShearVelocity)->setFromVariant(3240.0);
}

// A sectorial sweep of the probe, 40 to 70 degrees by 5, elements first..last firing;
// null when the configuration makes no scan of that class.
inline hmi::model::ScanNode* addSectorialSweep(hmi::model::ConfigNode* config, hmi::model::ProbeNode* probe,
                                               int first, int last)
{
    auto* scan = dynamic_cast<hmi::model::ScanNodeVariantB*>(commonscantest::addCommonScan(config, 0));
    if (!scan)
        return nullptr;
    scan->probeRef().setChildName(probe->objectName());
    scan->ScanNode::child(13)->setFromVariant(1);
    scan->rangeStep.setValue(5.0);
    scan->rangeEnd.setValue(70.0);
    scan->rangeStart.setValue(40.0);
    scan->ScanNode::child(52)->setFromVariant(first);
    scan->ScanNode::child(53)->setFromVariant(last);
    return scan;
}

} // namespace sweeptest

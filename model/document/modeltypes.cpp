#include "model/document/modeltypes.h"

#include "model/config/configregistries.h"
#include "model/config/focallawtypes.h"
#include "model/config/probetypes.h"
#include "model/config/probeplacementnode.h"
#include "model/config/proberangeref.h"
#include "model/config/scantextref.h"
#include "model/config/wedgenode.h"
#include "model/definitions/modelnodedefinitions.h"
#include "model/definitions/nodeclasses.h"
#include "model/definitions/valuepairdefinitions.h"
#include "model/document/filessection.h"
#include "model/document/referenceascanlist.h"
#include "param/paramsys.h"
#include "param/typeregistry.h"

#include <iterator>

namespace hmi::model {

using namespace hmi::param;

namespace {

// One row per registration; the keys are stored in files as list element types. The
// scan registry fills itself from the scan kind table.
const ModelTypeRow rows[] = {
    {&probeRegistry, LinearArrayProbe::storedClassName, &createNode<LinearArrayProbe>},
    {&probeRegistry, DualRowArrayProbe::storedClassName, &createNode<DualRowArrayProbe>},
    {&probeRegistry, SingleElementProbe::storedClassName, &createNode<SingleElementProbe>},
    {&probeRegistry, EqualSidedElementProbe::storedClassName, &createNode<EqualSidedElementProbe>},
    {&probeRegistry, SingleElementProbe::legacyKey, &createNode<SingleElementProbe>},
    {&probeRegistry, EqualSidedElementProbe::legacyKey, &createNode<EqualSidedElementProbe>},
    // The registry's own name: stored probes of the oldest form are linear arrays.
    {&probeRegistry, ProbeNode::storedClassName, &createNode<LinearArrayProbe>},
    {&wedgeRegistry, RotatedWedge::storedClassName, &createNode<RotatedWedge>},
    {&wedgeRegistry, ZeroAngleWedge::storedClassName, &createNode<ZeroAngleWedge>},
    {&wedgeRegistry, ProbeSizedWedge::storedClassName, &createNode<ProbeSizedWedge>},
    // A stored wedge of the base class is sized by its probe.
    {&wedgeRegistry, WedgeNode::storedClassName, &createNode<ProbeSizedWedge>},
    {&placementRegistry, ProbePlacementNode::storedClassName, &createNode<ProbePlacementNode>},
    {&paramRegistry, ScanTextRef::storedClassName, &createNode<ScanTextRef>},
    {&paramRegistry, ValuePairNode::storedClassName, &createNode<ValuePairNode>},
    {&paramRegistry, ConfigSetNode::storedClassName, &createNode<ConfigSetNode>},
    {&paramRegistry, ProbeRangeRef::storedClassName, &createNode<ProbeRangeRef>},
    // The top-level configuration types and their node class, by class name.
    {&paramRegistry, ModelNodeDefinitions::rows[ModelNodeDefinitions::TopLevelTypeA].className,
     &createNode<modelnode::TopLevelTypeA>},
    {&paramRegistry, ModelNodeDefinitions::rows[ModelNodeDefinitions::TopLevelTypeB].className,
     &createNode<modelnode::TopLevelTypeB>},
    {&paramRegistry, ModelNodeDefinitions::rows[ModelNodeDefinitions::TopLevelTypeC].className,
     &createNode<modelnode::TopLevelTypeC>},
    {&paramRegistry, ModelNodeDefinitions::rows[ModelNodeDefinitions::RegisteredNodeA].className,
     &createNode<modelnode::RegisteredNodeA>},
    // Reference A-scans stored under the element classes of earlier versions.
    {&ownRegistry<ReferenceAScan>, ReferenceAScan::legacyClassNames[0], &createNode<ReferenceAScan>},
    {&ownRegistry<ReferenceAScan>, ReferenceAScan::legacyClassNames[1], &createNode<ReferenceAScan>},
};

} // namespace

const ModelTypeRow* modelTypeRows(int* count)
{
    *count = int(std::size(rows));
    return rows;
}

void registerModelTypes()
{
    for (const ModelTypeRow& row : rows)
        row.registry()->registerFactory(QLatin1String(row.key), row.creator);
    registerLawStatusType();
    ParamSysLocker locker(false);
}

void closeAllFiles()
{
    FilesSection* files = FilesSection::instance();
    // One transaction per file: a removed element is deleted when its transaction ends,
    // so each file is gone before the one added before it is removed.
    while (files) {
        ParamSysLocker locker(false);
        if (files->elementCount() == 0)
            break;
        files->removeElement(nullptr);
    }
}

} // namespace hmi::model

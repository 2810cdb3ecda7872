/*
 * Turns a definition table's placements into child nodes under an owner, and gathers the model's
 * tables in one list. The loop hands a creator only the parent and the node name; the child's
 * constants come from the table and row index bound into its definition type at compile time, so
 * the placement's row number is not read here. The list holds addresses of tables defined with
 * their own definitions and copies none of them.
 */
#include "model/definitions/definitionrow.h"

#include "model/config/configchecks.h"
#include "model/config/scancomputeddefinitions.h"
#include "model/config/scanitems.h"
#include "model/definitions/encoderdefinitions.h"
#include "model/definitions/furtherdefinitions.h"
#include "model/definitions/inspectiondefinitions.h"
#include "model/definitions/parameterclasses.h"
#include "model/definitions/partdefinitions.h"
#include "model/definitions/preferencedefinitions.h"
#include "model/definitions/probedefinitions.h"
#include "model/definitions/probegeometrydefinitions.h"
#include "model/definitions/scancommondefinitions.h"
#include "model/definitions/scanvariantdefinitions.h"
#include "model/definitions/scandefinitions.h"
#include "model/definitions/scanoptiondefinitions.h"
#include "model/definitions/valuepairdefinitions.h"
#include "model/definitions/wedgedefinitions.h"
#include "model/definitions/configvaluedefinitions.h"
#include "model/definitions/cursordefinitions.h"
#include "model/definitions/modelnodedefinitions.h"
#include "model/definitions/linefit.h"
#include "model/definitions/scansettingsdefinitions.h"
#include "model/state/stateparameters.h"
#include "model/state/cursormeasurementdefinitions.h"
#include "model/state/cursornodedefinitions.h"
#include "model/state/annotationdefinitions.h"
#include "model/state/annotationmeasurements.h"
#include "model/state/annotationvalues.h"
#include "model/definitions/subtreedefinitions.h"
#include "model/document/confignode.h"
#include "model/definitions/quaddefinitions.h"
#include "model/state/viewcontainersettingsnode.h"
#include "model/state/viewmodeldefinitions.h"
#include "model/state/viewnodedefinitions.h"
#include "model/state/viewrolesettings.h"
#include "model/state/viewsettingsnode.h"
#include "param/paramsys.h"

namespace hmi::model {

// Nothing here looks for children that already exist, so a second call with the same parent runs
// the creators again. An owner with computed children has to build those itself, apart from this
// call.
void DefinitionTable::createChildren(hmi::param::Param* parent) const
{
    // Lives until the loop has finished, so it spans the whole set of children. createDefinition
    // constructs a locker of its own inside this one, so the two nest.
    hmi::param::ParamSysLocker locker;
    // Array order decides the order of creation; the place field is neither read nor sorted by, so
    // entries must already be written in ascending place.
    for (int i = 0; i < placementCount; ++i) {
        const DefinitionPlacement& placement = placements[i];
        // A null creator marks a child left to the owner. For the encoder set-up table this builds
        // places 1, 7, 8, 10, 14 and 15 and passes over the other seven entries.
        if (placement.create)
            placement.create(parent, QString::fromLatin1(placement.nodeName));
    }
}

// The list is built on the first call and reused afterwards. A table left out still serves its
// definitions and children, but code that walks this list never sees its rows.
const QVector<const DefinitionTable*>& definitionTables()
{
    // Every owner's table joins this list.
    static const QVector<const DefinitionTable*> tables = {
        &PreferenceDefinitions::table,
        &PartDefinitions::table,
        &ScanCommonDefinitions::table,
        &FurtherDefinitions::table,
        &EncoderSetupDefinitions::table,
        &EncoderAxisDefinitions::table,
        &InspectionDefinitions::table,
        &StateDefinitions::table,
        &ProbeDefinitions::table,
        &ScanItemDefinitions::table,
        &RangeScanDefinitions::table,
        &PitchCatchDefinitions::table,
        &ScanDefinitions::table,
        &ScanOptionDefinitions::table,
        &IndexedValueDefinitions::table,
        &WedgeDefinitions::table,
        &ElementMaskDefinitions::table,
        &ProbeGeometryDefinitions::table,
        &CodedReferenceDefinitions::table,
        &ConfigCheckDefinitions::table,
        &ParameterClassDefinitions::table,
        &ValuePairDefinitions::table,
        &ConfigOptionDefinitions::table,
        &ScanComputedDefinitions::table,
        &CursorDefinitions::table,
        &KindOneScanDefinitions::table,
        &QuadDefinitions::table,
        &ScanExtentDefinitions::table,
        &ThirdRangeDefinitions::table,
        &SubSettingsDefinitions::table,
        &LineFitDefinitions::table,
        &ViewSettingsDefinitions::table,
        &ViewModelDefinitions::table,
        &ViewContainerDefinitions::table,
        &ViewNodeDefinitions::table,
        &ViewRoleDefinitions::table,
        &ConfigValueDefinitions::table,
        &ModelNodeDefinitions::table,
        &CursorMeasurementDefinitions::table,
        &CursorNodeDefinitions::table,
        &SubtreeDefinitions::table,
        &ConfigKindDefinitions::table,
        &NodeSetDefinitions::table,
        &AnnotationDefinitions::table,
        &AnnotationValueDefinitions::table,
    };
    // Refers to the function's static list, so the reference stays valid after the call.
    return tables;
}

} // namespace hmi::model

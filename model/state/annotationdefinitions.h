#pragma once
// The parameter classes of the annotation (defect-zone) model's values: seven recomputed
// values, a value group of an annotation cursor with the eight classes declared inside it,
// and a second group class. One row of AnnotationDefinitions each. The annotation model
// that builds and computes them comes later; until then they stay due (PendingLeaf) and
// no cursor holds them:
//
//     using Group = annotationdef::AnnotationValueGroup;          // a cursor node, kind 2
//     auto* value = createDefinition<annotationdef::AnnotationGroupMember02>(group, QStringLiteral("v"));

#include "model/definitions/defined.h"
#include "model/state/cursormeasurementdefinitions.h"
#include "model/state/cursornode.h"

namespace hmi::model {

// The groups' base: a cursor node whose node kind is asked by that name (in a cursor
// node the name is its kind leaf's). The leaf stays the cursor node's.
class CursorGroupNode : public CursorNode
{
public:
    using CursorNode::CursorNode;
    int kind() const override { return hmi::param::Param::kind(); }
};

// X(Name, Base), in the order of the table's rows: the seven values, the two groups and
// the classes declared inside the first one.
#define VORLAN_ANNOTATION_DEFINITIONS(X)                                                                               \
    X(AnnotationDerivedValue01, MeasurementDoubleBase)                                                                 \
    X(AnnotationDerivedValue02, MeasurementDoubleBase)                                                                 \
    X(AnnotationDerivedValue03, MeasurementDoubleBase)                                                                 \
    X(AnnotationDerivedValue04, MeasurementDoubleBase)                                                                 \
    X(AnnotationDerivedValue05, MeasurementDoubleBase)                                                                 \
    X(AnnotationDerivedValue06, MeasurementDoubleBase)                                                                 \
    X(AnnotationDerivedValue07, MeasurementDoubleBase)                                                                 \
    X(AnnotationValueGroup, CursorGroupNode)                                                                           \
    X(AnnotationGroupMember01, CursorMeasurements)                                                                     \
    X(AnnotationGroupMember02, MeasurementDoubleBase)                                                                  \
    X(AnnotationGroupMember03, MeasurementDoubleBase)                                                                  \
    X(AnnotationGroupMember04, CursorMeasurements)                                                                     \
    X(AnnotationGroupMember05, CursorMeasurements)                                                                     \
    X(AnnotationGroupMember06, CursorMeasurements)                                                                     \
    X(AnnotationGroupMember07, MeasurementDoubleBase)                                                                  \
    X(AnnotationGroupMember08, MeasurementDoubleBase)                                                                  \
    X(AnnotationValueGroupB, CursorGroupNode)

struct AnnotationDefinitions
{
    enum Row {
#define VORLAN_DEFINITION_ROW(Name, Base) Name,
        VORLAN_ANNOTATION_DEFINITIONS(VORLAN_DEFINITION_ROW)
#undef VORLAN_DEFINITION_ROW
        RowCount
    };
    static const DefinitionRow* const rows;
    static const DefinitionTable table;
};

namespace annotationdef {
#define VORLAN_DEFINITION_CLASS(Name, Base)                                                                            \
    using Name = Defined<Base, AnnotationDefinitions, AnnotationDefinitions::Name>;
VORLAN_ANNOTATION_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace annotationdef

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, AnnotationDefinitions, AnnotationDefinitions::Name)
VORLAN_ANNOTATION_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

} // namespace hmi::model

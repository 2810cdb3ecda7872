/*
 * Holds the names, flags, kinds and versions of the annotation parameter classes and instantiates
 * each class. The list macro in the header generates the Row enumerators and the class aliases,
 * while the array here repeats its order by hand, so a new class needs an entry in both places.
 * The table bundles the array with the model name and its length, and the instantiations at the
 * end pair with the extern declarations of the header.
 */
#include "model/state/annotationdefinitions.h"

#include <iterator>

namespace hmi::model {

namespace {

using Row = DefinitionRow;

// The classes declared inside the value group are named after it.
constexpr Row annotationRows[] = {
    Row("AnnotationModel::AnnotationDerivedValue01"),
    Row("AnnotationModel::AnnotationDerivedValue02"),
    Row("AnnotationModel::AnnotationDerivedValue03").flags(0x7F),
    Row("AnnotationModel::AnnotationDerivedValue04").flags(0x7F),
    Row("AnnotationModel::AnnotationDerivedValue05"),
    Row("AnnotationModel::AnnotationDerivedValue06"),
    Row("AnnotationModel::AnnotationDerivedValue07"),
    Row("AnnotationModel::AnnotationValueGroup").kind(2).version(1),
    Row("AnnotationModel::AnnotationValueGroup::AnnotationGroupMember01"),
    Row("AnnotationModel::AnnotationValueGroup::AnnotationGroupMember02"),
    Row("AnnotationModel::AnnotationValueGroup::AnnotationGroupMember03").flags(0x7F),
    Row("AnnotationModel::AnnotationValueGroup::AnnotationGroupMember04"),
    Row("AnnotationModel::AnnotationValueGroup::AnnotationGroupMember05"),
    Row("AnnotationModel::AnnotationValueGroup::AnnotationGroupMember06"),
    Row("AnnotationModel::AnnotationValueGroup::AnnotationGroupMember07").flags(0x7F),
    Row("AnnotationModel::AnnotationValueGroup::AnnotationGroupMember08"),
    Row("AnnotationModel::AnnotationValueGroupB").kind(1).version(2),
};
// Checks the number of rows only, 7 + 1 + 8 + 1 = 17. Two swapped rows would still compile, so
// their order has to be compared with the macro by eye.
static_assert(std::size(annotationRows) == AnnotationDefinitions::RowCount);

} // namespace

const DefinitionRow* const AnnotationDefinitions::rows = annotationRows;
// No node builds them yet: no placements.
const DefinitionTable AnnotationDefinitions::table = {"AnnotationModel", annotationRows, int(std::size(annotationRows)),
                                                      nullptr, 0};

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, AnnotationDefinitions, AnnotationDefinitions::Name)
VORLAN_ANNOTATION_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

} // namespace hmi::model

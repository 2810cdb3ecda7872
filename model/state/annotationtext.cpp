/*
 * Turns one attribute of an annotation into its display text by way of a constant table with one
 * row per attribute number. A row holds small getter functions and the conditions under which the
 * attribute applies. text() checks the number, takes the tree lock, tests the conditions and only
 * then fetches the leaf and formats it; lengths branch off to lengthText(), which subtracts two
 * bounds. To add an attribute, extend the enum and the table at the same position.
 */
#include "model/state/annotationtext.h"

#include "model/state/annotationcursornode.h"
#include "param/leaf.h"
#include "param/leafvaluetext.h"
#include "param/paramsys.h"

#include "base/unitlabels.h"

#include <iterator>

namespace hmi::model {

using hmi::param::Leaf;
using hmi::param::ParamSysLocker;

namespace {

using AttributeLeafOf = const Leaf* (*)(const AnnotationCursorNode& node);
using AttributeFlagOf = const AnnotationUnsetFlag* (*)(const AnnotationCursorNode& node);
using AttributeRecordOf = const CursorMeasurements* (*)(const AnnotationCursorNode& node);

// One attribute: the leaf it shows (none for a length) and what makes it not applicable:
// an unset flag, an axis the annotation must cover, an evaluation record that must be
// filled. A length shows the bounds of its axis.
struct AttributeTextRow
{
    // Null in the length rows only, so lengthAxis has to be tested before this is called.
    AttributeLeafOf leaf;
    // Null when the attribute does not depend on a flag.
    AttributeFlagOf unsetFlag;
    // -1 for no axis test, because 0 is a real axis.
    int coveredAxis;
    // Null when no evaluation record has to be filled.
    AttributeRecordOf record;
    // -1 for an attribute that shows a leaf; otherwise the axis whose bounds are subtracted.
    int lengthAxis;
};

// Taking the member as a template argument makes each instantiation an ordinary function, whose
// address fits into the constexpr table without any captured state.
template <auto Member>
const Leaf* attributeLeaf(const AnnotationCursorNode& node)
{
    return &(node.*Member);
}

template <auto Member>
const AnnotationUnsetFlag* attributeFlag(const AnnotationCursorNode& node)
{
    // The table passes the same member here and to attributeLeaf. Such a member converts to both
    // Leaf and AnnotationUnsetFlag, and each getter returns the pointer for its own base.
    return &(node.*Member);
}

template <auto Record>
const CursorMeasurements* attributeRecord(const AnnotationCursorNode& node)
{
    return &(node.*Record);
}

// The owned values 4 and 17 of a measurement record, and a coordinate of its value 19.
template <auto Record>
const Leaf* recordValue4(const AnnotationCursorNode& node)
{
    // The record holds a pointer here, not an embedded leaf; a null is passed on and text()
    // answers it with the not-applicable text.
    return (node.*Record).pointY;
}

template <auto Record>
const Leaf* recordValue17(const AnnotationCursorNode& node)
{
    return (node.*Record).legText;
}

template <auto Record, int Axis>
const Leaf* recordPosition(const AnnotationCursorNode& node)
{
    const MeasurementPoint* point = (node.*Record).referencePoint;
    // Gives null in three cases: no reference point, no source for the axis, or a source that is
    // not a Leaf.
    return point ? dynamic_cast<const Leaf*>(point->source(Axis)) : nullptr;
}

// These four helpers fill the unused fields with null or -1, so that a row below states only the
// conditions it has.
constexpr AttributeTextRow textShown(AttributeLeafOf leaf, int coveredAxis = -1) { return {leaf, nullptr, coveredAxis, nullptr, -1}; }
constexpr AttributeTextRow textUnlessUnset(AttributeLeafOf leaf, AttributeFlagOf flag, int coveredAxis = -1)
{
    return {leaf, flag, coveredAxis, nullptr, -1};
}
constexpr AttributeTextRow textWhileFilled(AttributeLeafOf leaf, AttributeRecordOf record) { return {leaf, nullptr, -1, record, -1}; }
// Uses the axis twice, as the one the annotation must cover and as the one whose bounds give the
// length.
constexpr AttributeTextRow textLength(AttributeFlagOf startFlag, int axis) { return {nullptr, startFlag, axis, nullptr, axis}; }

// Short names for the member pointers, which the rows pass on as template arguments.
constexpr auto boxRecord = &AnnotationCursorNode::boxMeasurements;
constexpr auto evalRecord1 = &AnnotationCursorNode::evalMeasurements1;
constexpr auto evalRecord2 = &AnnotationCursorNode::evalMeasurements2;
constexpr auto evalRecord3 = &AnnotationCursorNode::evalMeasurements3;

// In attribute order.
constexpr AttributeTextRow attributeTextRows[] = {
    textShown(&attributeLeaf<&AnnotationCursorNode::extentAxis0>, 0),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::extentAxis1>, &attributeFlag<&AnnotationCursorNode::extentAxis1>, 1),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::extentAxis2>, &attributeFlag<&AnnotationCursorNode::extentAxis2>, 2),
    textShown(&attributeLeaf<&AnnotationCursorNode::planeArea>),
    textShown(&recordValue4<boxRecord>, 0),
    textShown(&recordPosition<boxRecord, 1>, 1),
    textShown(&recordPosition<boxRecord, 2>, 2),
    textShown(&recordValue17<boxRecord>, 2),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::evalAmplitude1>, &attributeFlag<&AnnotationCursorNode::evalAmplitude1>),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::evalAmplitudeDb>, &attributeFlag<&AnnotationCursorNode::evalAmplitudeDb>),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::evalAmplitude2>, &attributeFlag<&AnnotationCursorNode::evalAmplitude2>),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::evalPosition0>, &attributeFlag<&AnnotationCursorNode::evalPosition0>),
    textWhileFilled(&recordPosition<evalRecord1, 2>, &attributeRecord<evalRecord1>),
    textWhileFilled(&recordValue17<evalRecord1>, &attributeRecord<evalRecord1>),
    textWhileFilled(&recordPosition<evalRecord2, 2>, &attributeRecord<evalRecord2>),
    textWhileFilled(&recordPosition<evalRecord3, 2>, &attributeRecord<evalRecord3>),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::evalPosition1>, &attributeFlag<&AnnotationCursorNode::evalPosition1>),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::evalPosition2>, &attributeFlag<&AnnotationCursorNode::evalPosition2>),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::boundStart0>, &attributeFlag<&AnnotationCursorNode::boundStart0>, 0),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::boundEnd0>, &attributeFlag<&AnnotationCursorNode::boundEnd0>, 0),
    textLength(&attributeFlag<&AnnotationCursorNode::boundStart0>, 0),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::boundStart1>, &attributeFlag<&AnnotationCursorNode::boundStart1>, 1),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::boundEnd1>, &attributeFlag<&AnnotationCursorNode::boundEnd1>, 1),
    textLength(&attributeFlag<&AnnotationCursorNode::boundStart1>, 1),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::boundStart2>, &attributeFlag<&AnnotationCursorNode::boundStart2>, 2),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::boundEnd2>, &attributeFlag<&AnnotationCursorNode::boundEnd2>, 2),
    textLength(&attributeFlag<&AnnotationCursorNode::boundStart2>, 2),
    textUnlessUnset(&attributeLeaf<&AnnotationCursorNode::evalBoxValue>, &attributeFlag<&AnnotationCursorNode::evalBoxValue>),
};
// The attribute number is the index into the table, so order counts as well as number:
// BoundLength0 is 20 and must be the 21st row. Only the number of rows, 28, is checked here.
static_assert(std::size(attributeTextRows) == AnnotationText::count);

bool isAttribute(AnnotationText::Attribute attribute)
{
    // Callers make attributes by casting integers, and AttributeCount is itself an enumerator, so
    // both ends are tested before the table is indexed.
    return attribute >= 0 && attribute < AnnotationText::count;
}

// The tests come first: an attribute that is not applicable reads no value.
bool isApplicableRow(const AttributeTextRow& row, const AnnotationCursorNode& node)
{
    // All conditions of a row must hold; one that is null or -1 is skipped. A row without
    // conditions, such as PlaneArea, is applicable for every annotation.
    if (row.unsetFlag && row.unsetFlag(node)->isUnset())
        return false;
    if (row.coveredAxis >= 0 && !node.coversAxis(row.coveredAxis))
        return false;
    return !row.record || row.record(node)->validFlag();
}

} // namespace

QString AnnotationText::notApplicable()
{
    return QStringLiteral("n/a");
}

bool AnnotationText::isApplicable(Attribute attribute, const AnnotationCursorNode& node)
{
    if (!isAttribute(attribute))
        return false;
    // Held from the first condition to the last, so that they are judged on one state of the tree.
    ParamSysLocker locker;
    return isApplicableRow(attributeTextRows[attribute], node);
}

QString AnnotationText::text(Attribute attribute, const AnnotationCursorNode& node)
{
    if (!isAttribute(attribute))
        return notApplicable();
    ParamSysLocker locker;
    const AttributeTextRow& row = attributeTextRows[attribute];
    if (!isApplicableRow(row, node))
        return notApplicable();
    // Must stay ahead of the leaf getter: a length row has none, and calling it would go through a
    // null function pointer.
    if (row.lengthAxis >= 0)
        return lengthText(node, row.lengthAxis);
    const Leaf* leaf = row.leaf(node);
    // A row can pass its conditions and still have no leaf, as when a record has no reference
    // point.
    if (!leaf)
        return notApplicable();
    const int unit = node.shownUnit(leaf);
    // Unit 0 stands for no label, so the rounded number is shown alone.
    return unit != 0 ? leaf->roundedText() + labelTableText(unit, true) : leaf->roundedText();
}

QString AnnotationText::lengthText(const AnnotationCursorNode& node, int axis)
{
    // When text() is the caller it already holds the lock and this takes it a second time; the
    // lock is needed for direct calls.
    ParamSysLocker locker;
    const AnnotationValueLeaf* start = node.boundStart(axis);
    const AnnotationValueLeaf* end = node.boundEnd(axis);
    // Both bounds are needed; an axis lacking either one has no length.
    if (!start || !end)
        return notApplicable();
    // Bounds of 12.5 and 20.0 with one decimal give 7.5, and bounds the other way round give -7.5.
    // The difference is formatted from the full values, so it may differ in the last digit from
    // the difference of the two rounded texts.
    return QString::number(end->value() - start->value(), 'f', start->decimals())
        + labelTableText(node.shownUnit(start), false);
}

} // namespace hmi::model

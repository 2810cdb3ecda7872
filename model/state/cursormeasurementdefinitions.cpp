/*
 * Holds the constant rows behind a cursor point's measurement classes, and the members that have
 * to ask the owning point when they are called. Such a member goes from the parameter up to its
 * point with measurementOwner, then reads the point's data flag or label, or a sibling through
 * measurementField. The rows, the Row enumerators and the class lists in the header describe the
 * same classes in the same order, so a change to one has to be made in all. The instantiations at
 * the end give other files the code of the templates.
 */
#include "model/state/cursormeasurementdefinitions.h"

#include "model/state/cursormeasurements.h"
#include "model/state/readingrows.h"
#include "param/paramsys.h"

#include "base/exception.h"

#include <QCoreApplication>

#include <iterator>

namespace hmi::model {

using hmi::param::Param;

namespace {

using Row = DefinitionRow;

// Has to equal the context written out in the macro of the next line: the text is collected for
// translation under that one and looked up under this one. If they differ, the lookup finds
// nothing and the untranslated "frame" is shown.
constexpr char suffixContext[] = "CursorMeasurements::CursorMeasurementParam01";
constexpr char suffixText[] = QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam01", "frame");
// Between the qualified label and the suffix, never translated.
constexpr char suffixSeparator[] = ", ";

using hmi::param::LeafClassId;

// Rows stand in the order of the Row enumerators, which is not the order of the numbers in the
// names: the five level rows are 0 to 4, Param01 to Param16 are 5 to 20, Param20 to Param24 are 21
// to 25, Param25, 27 and 29 are 26 to 28, and Param17 comes only at 29. A new row goes where its
// entry stands in the header's lists.
constexpr Row measurementRows[] = {
    Row("CursorValues::DerivedIntValue"),
    Row("CursorValues::DerivedDoubleValue"),
    Row("CursorValues::DerivedDoubleValueB"),
    Row("CursorValues::MeasurementDoubleLevel"),
    Row("CursorValues::MeasurementNodeLevel"),
    // Its name is its object name; its description is the frame point's.
    shownAs(Row("CursorMeasurements::CursorMeasurementParam01"), LeafClassId::Length).editable(false).flags(0),
    // Texts, flags and step are the point's y position's.
    shownAs(Row("CursorMeasurements::CursorMeasurementParam02"), LeafClassId::Length).editable(true),
    Row("CursorMeasurements::CursorMeasurementParam03")
        .label(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam03", "Data index"))
        .infoText(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam03", "The point's index in the scan's data.")),
    // Texts are the point's depth's.
    Row("CursorMeasurements::CursorMeasurementParam04").editable(false).flags(0),
    // Texts, flags and step are the point's x position's.
    shownAs(Row("CursorMeasurements::CursorMeasurementParam05"), LeafClassId::Length).editable(true),
    shownAs(Row("CursorMeasurements::CursorMeasurementParam06"), LeafClassId::Length).flags(0x7F),
    Row("CursorMeasurements::CursorMeasurementParam07"),
    shownAs(Row("CursorMeasurements::CursorMeasurementParam08"), LeafClassId::Length).flags(0x7F),
    Row("CursorMeasurements::CursorMeasurementParam09").displayKind(0),
    Row("CursorMeasurements::CursorMeasurementParam10"),
    Row("CursorMeasurements::CursorMeasurementParam11").displayKind(1),
    Row("CursorMeasurements::CursorMeasurementParam12"),
    Row("CursorMeasurements::CursorMeasurementParam13").displayKind(2),
    Row("CursorMeasurements::CursorMeasurementParam14"),
    Row("CursorMeasurements::CursorMeasurementParam15"),
    Row("CursorMeasurements::CursorMeasurementParam16")
        .label(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam16", "Law"))
        .infoText(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam16", "The focal law the point lies on."))
        .flags(0x7F)
        .displayKind(4),
    Row("CursorMeasurements::CursorMeasurementParam20")
        .label(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam20", "Sample index"))
        .infoText(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam20", "The index of the point's sample, from 0."))
        .unit(43)
        .flags(0x7F)
        .minimum(0)
        .step(1)
        .displayKind(3),
    shownAs(Row("CursorMeasurements::CursorMeasurementParam21"), LeafClassId::Length).editable(true).flags(0x7F),
    shownAs(Row("CursorMeasurements::CursorMeasurementParam22"), LeafClassId::Percent)
        .label(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam22", "Amplitude"))
        .infoText(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam22", "The amplitude at the point."))
        .flags(0x7F)
        .displayKind(5),
    shownAs(Row("CursorMeasurements::CursorMeasurementParam23"), LeafClassId::Angle)
        .label(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam23", "Angle"))
        .infoText(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam23", "The beam angle at the point."))
        .flags(0x7F)
        .displayKind(4),
    Row("CursorMeasurements::CursorMeasurementParam24")
        .label(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam24", "Element"))
        .infoText(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam24", "The element the point's beam starts at."))
        .unit(44)
        .flags(0x7F)
        .minimum(0)
        .step(1)
        .displayKind(8),
    Row("CursorMeasurements::CursorMeasurementParam25")
        .label(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam25", "Path"))
        .unit(2),
    Row("CursorMeasurements::CursorMeasurementParam27").label(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam27", "U")),
    Row("CursorMeasurements::CursorMeasurementParam29")
        .label(QT_TRANSLATE_NOOP("CursorMeasurements::CursorMeasurementParam29", "V"))
        .unit(2),
    Row("CursorMeasurements::CursorMeasurementParam17"),
    Row("CursorMeasurements::CursorMeasurementParam18"),
    Row("CursorMeasurements::CursorMeasurementParam19"),
    Row("CursorMeasurements::CursorMeasurementParam26"),
    Row("CursorMeasurements::CursorMeasurementParam28"),
    Row("CursorMeasurements::CursorMeasurementParam30"),
};
// Catches a row missing or added on one side only, here 35 on both. It compares counts, so two
// rows in swapped places still compile and their order has to be kept by hand.
static_assert(std::size(measurementRows) == CursorMeasurementDefinitions::RowCount);

} // namespace

// Initialized with the address of a constant array, so it is set before any constructor of a
// static object runs and can be read from there.
const DefinitionRow* const CursorMeasurementDefinitions::rows = measurementRows;
// The point builds its children itself: no placements.
const DefinitionTable CursorMeasurementDefinitions::table = {"CursorMeasurements", measurementRows,
                                                             int(std::size(measurementRows)), nullptr, 0};

// Tells two failures apart: a missing parent is raised by parentAs, a parent of another class by
// the cast's test below. The callers in this file use the result without a null test, which holds
// because each failure leaves by exception.
CursorMeasurements* measurementOwner(const Param* parameter)
{
    Param* parent = parameter->parentAs<Param>();
    auto* point = dynamic_cast<CursorMeasurements*>(parent);
    if (!point)
        throw Exception(QCoreApplication::translate("hmi::model::CursorMeasurements",
                                                    "%1: the measurement's parent is no cursor point")
                            .arg(parameter->path()),
                        WrongTypeError);
    return point;
}

Param* measurementField(const CursorMeasurements* point, int field)
{
    // The position in this list is the field number, so the order is fixed by MeasurementField in
    // the header: pointX at 3, pointY at 4, hasData at 10, framePoint at 12, partDepth at 16. A
    // child inserted in the middle would shift those after it, and the mirrored values would then
    // answer a different sibling's texts.
    const Param* const fields[] = {
        point->pathIndex,    point->stepIndex,     point->unitScaledValue, point->pointX,      point->pointY,
        point->xIndex,       point->yIndex,        point->scanPoint,       point->pathDistance, point->scanModeValue,
        point->hasData,      point->pointFrame,    point->framePoint,      point->chainPoint,  point->frameX,
        point->frameY,       point->partDepth,     point->legText,         point->linearIndex, point->referencePoint};
    // Guards the number of children only; a reordering passes it.
    static_assert(std::size(fields) == 20);
    // Both ends are tested because the number is a plain int: -1 and 20 give null, 0 and 19 the
    // first and last child.
    if (field < 0 || field >= int(std::size(fields)))
        return nullptr;
    // The const of the point serves the const members that call this, such as label(); the
    // children themselves are handed out for changing too.
    return const_cast<Param*>(fields[field]);
}

template <typename Definition>
bool LiveEditableMeasurement<Definition>::isEditable() const
{
    // Held over both the climb to the point and the reading of its flag, since the locker is
    // released only after the return value is computed. Reading the flag can compute it, so this
    // query may do real work in spite of being const.
    hmi::param::ParamSysLocker locker;
    return measurementOwner(this)->hasData->value();
}

template <typename Definition>
QString SuffixedMeasurement<Definition>::qualifiedLabel() const
{
    // Looked up at each call and not kept, so the label follows a change of the installed
    // translation.
    const QString suffix = QCoreApplication::translate(suffixContext, suffixText);
    // The suffix goes behind the whole qualified label, giving "<label> of the <kind> cursor,
    // frame". The label is asked with this-> because it comes from a base that depends on the
    // template parameter, where a bare name would not be found.
    return measurementOwner(this)->pointLabel(this->label()) + QLatin1String(suffixSeparator) + suffix;
}

template <typename Definition>
QString SuffixedMeasurement<Definition>::infoText() const
{
    // The frame point holds its three coordinates and nothing else: its description is
    // the one it gives its coordinates.
    return measurementField(measurementOwner(this), FramePointField)->infoText();
}

#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(Base, CursorMeasurementDefinitions, CursorMeasurementDefinitions::Name)
// These two lists write their bases in full, so Base is passed on as it stands. The two lists
// after them name a bare class of measurementdef, which is why the macro is defined anew with that
// prefix. Each instance here has to name the same base as the matching extern line in the header.
VORLAN_MEASUREMENT_LEVEL_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
VORLAN_MEASUREMENT_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE
#define VORLAN_DEFINITION_INSTANCE(Name, Base)                                                                         \
    VORLAN_DEFINED_INSTANCE(measurementdef::Base, CursorMeasurementDefinitions, CursorMeasurementDefinitions::Name)
VORLAN_MEASUREMENT_QUALIFIED_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
VORLAN_MEASUREMENT_FURTHER_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

template class LiveEditableMeasurement<measurementdef::CursorMeasurementParam03Row>;
// isEditable has its body in this file, so other files get its code only through these explicit
// lines. Another row put over LiveEditableMeasurement in the header needs its own line here, or
// its use elsewhere fails to link.
template class LiveEditableMeasurement<measurementdef::CursorMeasurementParam08Row>;
template class LiveEditableMeasurement<measurementdef::CursorMeasurementParam16Row>;
template class LiveEditableMeasurement<measurementdef::CursorMeasurementParam20Row>;
// Takes the row's class as argument, not the finished CursorMeasurementParam01, which is this very
// instantiation.
template class SuffixedMeasurement<measurementdef::CursorMeasurementParam01Row>;

} // namespace hmi::model

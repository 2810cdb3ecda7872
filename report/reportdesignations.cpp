/*
 * Finds the parameter node behind a short designation used in the report's tables. Each overload
 * of memberOf pairs one node class with one constant table and hands both to a shared resolver,
 * which takes the designation's number as the row index, walks the row's path of child names down
 * from the owner and, for marked rows, steps on to a value leaf. Compile-time checks hold the
 * tables in the order of their enumerations, on which that indexing rests. Coordinates of a part's
 * item go through itemGroupValue instead, by group and value number, and scanMemberName turns a
 * scan designation into its text.
 */
#include "report/reportdesignations.h"

#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "param/leaf.h"
#include "param/param.h"

#include <QString>
#include <QStringList>

#include <cstddef>

namespace hmi::report {

namespace {

// One designation: the member's path of child names below its node, and whether the
// member is a node of its own whose value leaf the tables show.
template <typename Member>
struct ReportDesignationRow
{
    // Read only by the compile-time order check; the lookup goes by the row's position and does
    // not look at this field.
    Member member;
    // Child names joined by '/', one per level: "geometry/pairedProbe" is the child pairedProbe of
    // the child geometry. They are plain text to the compiler, so a renamed child shows up only
    // when the lookup runs.
    const char* path;
    // Rows that leave this out stop at the node the path names. The scan table uses one path both
    // ways: N3 yields thirdRangeNode itself, N3a the first leaf among its children.
    bool valueLeaf = false;
};

// A table lists every designation once, in the order of its enumeration, so that a
// designation is its own index.
template <typename Member, std::size_t N>
constexpr bool reportDesignationsInOrder(const ReportDesignationRow<Member> (&rows)[N])
{
    // Runs at compile time in the assertion after each table. If row 3 of the part table held P5
    // (number 4) instead of P4 (number 3), the build would stop; otherwise the lookup would
    // quietly return another member's node.
    for (std::size_t index = 0; index < N; ++index)
        if (static_cast<std::size_t>(rows[index].member) != index)
            return false;
    return true;
}

// The enumeration counts from 0, so here a designation's row index is one below the number in its
// name: P4 is row 3, "partText2".
constexpr ReportDesignationRow<PartMember> reportDesignationPartRows[] = {
    {PartMember::P1, "material"},
    {PartMember::P2, "partText1"},
    {PartMember::P3, "partValue1"},
    {PartMember::P4, "partText2"},
    {PartMember::P5, "partText3"},
    {PartMember::P6, "partText4"},
    {PartMember::P7, "longitudinalVelocity"},
    {PartMember::P8, "shearVelocity"},
    {PartMember::P9, "partValue2"},
    {PartMember::P10, "partText5"},
    {PartMember::P11, "partText6"},
    {PartMember::P12, "partText7"},
    {PartMember::P13, "partValue3"},
    {PartMember::P14, "shape"},
    {PartMember::P15, "diameter"},
    {PartMember::P16, "radius"},
    {PartMember::P17, "thickness"},
};
static_assert(reportDesignationsInOrder(reportDesignationPartRows));

// The right side comes before the left and the bottom before the top, as the enumeration's order
// demands. The item's coordinate groups have no rows here; itemGroupValue finds them.
constexpr ReportDesignationRow<ItemMember> reportDesignationItemRows[] = {
    {ItemMember::I0, "width"},
    {ItemMember::J1, "rightRemainder"},
    {ItemMember::J2, "leftRemainder"},
    {ItemMember::J3, "bottomOffsets"},
    {ItemMember::J4, "topOffsets"},
};
static_assert(reportDesignationsInOrder(reportDesignationItemRows));

// HG sits between H8 and H9 and shifts the numbering: H8 is row 7, HG row 8 and H9 row 9. HG
// yields the group node itself, so a caller still has to go down to the child it wants to show.
constexpr ReportDesignationRow<InspectionMember> reportDesignationInspectionRows[] = {
    {InspectionMember::H1, "infoText1"},
    {InspectionMember::H2, "infoText2"},
    {InspectionMember::H3, "infoText3"},
    {InspectionMember::H4, "infoText4"},
    {InspectionMember::H5, "infoText5"},
    {InspectionMember::H6, "infoText6"},
    {InspectionMember::H7, "probeRangeLow"},
    {InspectionMember::H8, "probeRangeHigh"},
    {InspectionMember::HG, "zoneTableList"},
    {InspectionMember::H9, "primaryStep"},
    {InspectionMember::H10, "secondaryStep"},
    {InspectionMember::H11, "inspectionMode"},
    {InspectionMember::H12, "encodedAxisReference"},
    {InspectionMember::H13, "listedValue", true},
    {InspectionMember::H14, "encoderSpan"},
    {InspectionMember::H15, "indexSpan"},
};
static_assert(reportDesignationsInOrder(reportDesignationInspectionRows));

// PT takes row 0, which puts D1 to D16 at the rows of their own numbers. U stops at the geometry
// node, while U1 to U5 go one level further down through the same node.
constexpr ReportDesignationRow<ProbeMember> reportDesignationProbeRows[] = {
    {ProbeMember::PT, "probeType", true},
    {ProbeMember::D1, "elementShape"},
    {ProbeMember::D2, "assignedSlot"},
    {ProbeMember::D3, "infoText1"},
    {ProbeMember::D4, "frequency"},
    {ProbeMember::D5, "infoText2"},
    {ProbeMember::D6, "infoText3"},
    {ProbeMember::D7, "pulseWidthMode"},
    {ProbeMember::D8, "pulseWidth"},
    {ProbeMember::D9, "elementSizePrimary"},
    {ProbeMember::D10, "elementSizeSecondary"},
    {ProbeMember::D11, "edgeMarginPrimary"},
    {ProbeMember::D12, "pitchPrimary"},
    {ProbeMember::D13, "pitchSecondary"},
    {ProbeMember::D14, "elementCountPrimary"},
    {ProbeMember::D15, "elementCountSecondary"},
    {ProbeMember::D16, "elementOffset"},
    {ProbeMember::U, "geometry"},
    {ProbeMember::U1, "geometry/pairedProbe"},
    {ProbeMember::U2, "geometry/couplingMode"},
    {ProbeMember::U3, "geometry/contactGap"},
    {ProbeMember::U4, "geometry/offsetPrimary"},
    {ProbeMember::U5, "geometry/offsetSecondary"},
    {ProbeMember::PX, "caption"},
    {ProbeMember::PY, "wedgeOption", true},
};
static_assert(reportDesignationsInOrder(reportDesignationProbeRows));

constexpr ReportDesignationRow<WedgeMember> reportDesignationWedgeRows[] = {
    {WedgeMember::WT, "wedgeMode"},
    {WedgeMember::E1, "ownerLink"},
    {WedgeMember::E2, "identText1"},
    {WedgeMember::E3, "identText2"},
    {WedgeMember::E4, "identText3"},
    {WedgeMember::E5, "velocity"},
    {WedgeMember::E6, "contactShape"},
    {WedgeMember::E7, "wedgeAngle"},
    {WedgeMember::E8, "refractedAngle"},
    {WedgeMember::E9, "contactDiameter"},
    {WedgeMember::E10, "width"},
    {WedgeMember::E11, "length"},
    {WedgeMember::E12, "height"},
    {WedgeMember::E13, "roofAngle"},
    {WedgeMember::E14, "primaryOffset"},
    {WedgeMember::E15, "secondaryOffset", true},
    {WedgeMember::E16, "elevation"},
    {WedgeMember::E17, "normalOffset"},
};
static_assert(reportDesignationsInOrder(reportDesignationWedgeRows));

// Axis0 and Axis1 yield the axis children themselves rather than a value below them. EG1 is the Y
// offset and EG2 the X offset, in that order.
constexpr ReportDesignationRow<EncoderMember> reportDesignationEncoderRows[] = {
    {EncoderMember::EA, "label"},
    {EncoderMember::EM, "mode"},
    {EncoderMember::Axis0, "scanAxis"},
    {EncoderMember::Axis1, "indexAxis"},
    {EncoderMember::EG1, "offsetY"},
    {EncoderMember::EG2, "offsetX"},
    {EncoderMember::EG3, "rotation"},
};
static_assert(reportDesignationsInOrder(reportDesignationEncoderRows));

constexpr ReportDesignationRow<AxisMember> reportDesignationAxisRows[] = {
    {AxisMember::AX1, "source"},
    {AxisMember::AX2, "resolution"},
    {AxisMember::AX3, "caption"},
    {AxisMember::AX4, "start"},
    {AxisMember::AX5, "countLength", true},
    {AxisMember::AX6, "step"},
    {AxisMember::AX7, "length"},
    {AxisMember::AX8, "gridMode"},
    {AxisMember::AX9, "sourceFlag"},
};
static_assert(reportDesignationsInOrder(reportDesignationAxisRows));

// The scan's members are children of its list element, whatever class holds them.
constexpr ReportDesignationRow<ScanMember> reportDesignationScanRows[] = {
    {ScanMember::B1, "channelShift", true},
    {ScanMember::R1, "probeRef"},
    {ScanMember::R2, "secondProbeRef"},
    {ScanMember::B2, "mode"},
    {ScanMember::B3, "rateIndex", true},
    {ScanMember::B4, "samplingRate", true},
    {ScanMember::B5, "velocity"},
    {ScanMember::B6, "averaging"},
    {ScanMember::M, "scanModeSetting"},
    {ScanMember::G, "subSettings"},
    {ScanMember::B7, "extentNode", true},
    {ScanMember::B8, "extentLength"},
    {ScanMember::B9, "extentText"},
    {ScanMember::B10, "filterMode", true},
    {ScanMember::B11, "selectorSetting", true},
    {ScanMember::B12, "levelFlag", true},
    {ScanMember::B13, "switchFlag", true},
    {ScanMember::B14, "switchValue", true},
    {ScanMember::F, "tableFlag"},
    {ScanMember::B15, "rangeStart"},
    {ScanMember::B16, "range"},
    {ScanMember::B17, "rangeEnd"},
    {ScanMember::F1, "lowerLimit"},
    {ScanMember::F2, "upperValue"},
    {ScanMember::F3, "upperValueMode"},
    {ScanMember::B18, "pointCount"},
    {ScanMember::B19, "countSetting"},
    {ScanMember::B20, "effectiveCount"},
    {ScanMember::Q1, "firstElement", true},
    {ScanMember::Q2, "lastElement", true},
    {ScanMember::Q3, "secondFirstElement", true},
    {ScanMember::Q4, "secondLastElement", true},
    {ScanMember::B21, "elementRange"},
    {ScanMember::B22, "elementSpan"},
    {ScanMember::B23, "lawCount"},
    {ScanMember::B24, "frameSize"},
    {ScanMember::B25, "maximumRate", true},
    {ScanMember::N1, "valueSet"},
    {ScanMember::N1a, "valueSet/enabled"},
    {ScanMember::N2, "subNode"},
    {ScanMember::N2a, "subNode/firstFlag"},
    {ScanMember::N2b, "subNode/secondFlag"},
    {ScanMember::N3, "thirdRangeNode"},
    {ScanMember::N3a, "thirdRangeNode", true},
    {ScanMember::N4, "valueGroup"},
    {ScanMember::N4f, "valueGroup/enabled"},
    {ScanMember::W1, "valueGroup/followFlag1"},
    {ScanMember::W2, "valueGroup/flag"},
    {ScanMember::W3, "valueGroup/level"},
    {ScanMember::W4, "valueGroup/groupValue1"},
    {ScanMember::W5, "valueGroup/groupValue2"},
    {ScanMember::W6, "valueGroup/groupValue3"},
    {ScanMember::W7, "valueGroup/groupValue4"},
    {ScanMember::N4v, "valueGroup/derivedValue"},
    {ScanMember::W8, "valueGroup/groupMode"},
    {ScanMember::X1, "scanMode"},
    {ScanMember::X2, "modeValue"},
    {ScanMember::X3, "levelLow"},
    {ScanMember::X4, "levelHigh"},
    {ScanMember::X5, "positionTolerance"},
    {ScanMember::T1, "timeOfDepthA"},
    {ScanMember::T2, "timeOfDepthB"},
    {ScanMember::T3, "timeOfDepthC"},
    {ScanMember::T4, "windowCentre"},
    {ScanMember::T5, "probeSeparation"},
    {ScanMember::T6, "firstBeamDistance"},
    {ScanMember::T7, "firstBeamRatio"},
    {ScanMember::T8, "separationTime"},
    {ScanMember::T9, "diagonalTime"},
    {ScanMember::T10, "windowEnabled"},
    {ScanMember::T11, "windowHalfWidth"},
    {ScanMember::A1, "beamStep"},
    {ScanMember::A2, "beamStart"},
    {ScanMember::A3, "beamEnd"},
    {ScanMember::C1, "extraSettings/baseValue"},
    {ScanMember::C2, "extraSettings/pairValue"},
};
static_assert(reportDesignationsInOrder(reportDesignationScanRows));
// The order check looks only at the rows that exist, so it cannot notice rows left out at the end.
// Count, being the last enumerator, equals the number of designations before it and closes that
// gap.
static_assert(std::size(reportDesignationScanRows) == std::size_t(ScanMember::Count));

// The first leaf among a node's children, for a member that holds its value in a node of
// its own; the node itself when it is a leaf or holds none.
hmi::param::Param* reportDesignationValueLeaf(hmi::param::Param* node)
{
    // A row may be marked for a value leaf although its path already ends at one; such a node is
    // returned unchanged.
    if (dynamic_cast<hmi::param::Leaf*>(node))
        return node;
    // Only direct children are tried, in the order children() lists them. With several leaves the
    // first one wins, so the order of a node's children decides which value is shown.
    for (hmi::param::Param* child : node->children())
        if (dynamic_cast<hmi::param::Leaf*>(child))
            return child;
    // The result is therefore not certain to be a Leaf, and a caller has to test its type before
    // reading a value.
    return node;
}

// Member is deduced from both the table and the designation, so a table of one node class cannot
// be searched with a designation of another.
template <typename Member, std::size_t N>
hmi::param::Param* reportDesignationResolve(const hmi::param::Param* owner,
                                            const ReportDesignationRow<Member> (&rows)[N], Member member)
{
    // No search and no bounds check: the designation must have a row in this table.
    // ScanMember::Count, for one, is not a valid argument, as it would index one past the end.
    const ReportDesignationRow<Member>& row = rows[static_cast<std::size_t>(member)];
    const hmi::param::Param* node = owner;
    // A path without '/' gives one name and one step. For "valueGroup/level" the first step
    // reaches valueGroup and the second its child level.
    for (const QString& name : QString::fromLatin1(row.path).split(QLatin1Char('/')))
        node = node->child(name);
    // The owner comes in as const, but callers receive a node they may change.
    auto* found = const_cast<hmi::param::Param*>(node);
    return row.valueLeaf ? reportDesignationValueLeaf(found) : found;
}

// Quadrant children and their values, in declaration order.
const char* const reportDesignationQuadrants[] = {"topLeft", "topRight", "bottomLeft", "bottomRight"};
// The position in the array is the value number less one, so one name has different numbers in the
// two families: offset is 1 here and 5 below, height 3 here and 4 below.
const char* const reportDesignationThreeValues[] = {"offset", "angle", "height"};
const char* const reportDesignationFiveValues[] = {"extent", "inset", "shift", "height", "offset"};

} // namespace

// The overloads differ only in the table they choose. The designations are scoped enumerations
// without implicit conversion, so pairing a node with another class's designation does not
// compile.
hmi::param::Param* memberOf(const hmi::model::PartNode& part, PartMember member)
{
    return reportDesignationResolve(&part, reportDesignationPartRows, member);
}

hmi::param::Param* memberOf(const hmi::model::PartFeature& item, ItemMember member)
{
    return reportDesignationResolve(&item, reportDesignationItemRows, member);
}

hmi::param::Param* memberOf(const hmi::model::InspectionNode& inspection, InspectionMember member)
{
    return reportDesignationResolve(&inspection, reportDesignationInspectionRows, member);
}

hmi::param::Param* memberOf(const hmi::model::ProbeNode& probe, ProbeMember member)
{
    return reportDesignationResolve(&probe, reportDesignationProbeRows, member);
}

hmi::param::Param* memberOf(const hmi::model::WedgeNode& wedge, WedgeMember member)
{
    return reportDesignationResolve(&wedge, reportDesignationWedgeRows, member);
}

hmi::param::Param* memberOf(const hmi::model::EncoderSetupNode& encoder, EncoderMember member)
{
    return reportDesignationResolve(&encoder, reportDesignationEncoderRows, member);
}

hmi::param::Param* memberOf(const hmi::model::EncoderAxisNode& axis, AxisMember member)
{
    return reportDesignationResolve(&axis, reportDesignationAxisRows, member);
}

// The search starts at the scan's entry(), not at the scan node, because the members hang below
// the list element. Designations of another kind of scan end in the exception the header
// describes.
hmi::param::Param* memberOf(const hmi::model::ScanNode& scan, ScanMember member)
{
    return reportDesignationResolve(scan.entry(), reportDesignationScanRows, member);
}

// Group 2 with value 4 is the height of topRight in a five-value item, but throws in a three-value
// one. The arguments are treated differently: a group out of range is moved to the nearest end, a
// value out of range is refused.
hmi::param::Param* itemGroupValue(const hmi::model::PartFeature& item, int group, int value)
{
    // A group of 0 becomes 1 and a group of 7 becomes 4 before the subtraction, so the index stays
    // within 0 to 3.
    const hmi::param::Param* quadrant =
        item.child(QString::fromLatin1(reportDesignationQuadrants[qBound(1, group, 4) - 1]));
    // The family shows in the quadrant's values: only the five-value family has an extent.
    const bool fiveValues = quadrant->tryChild(QStringLiteral("extent")) != nullptr;
    const char* const* names = fiveValues ? reportDesignationFiveValues : reportDesignationThreeValues;
    // Must match the length of the array chosen above, since the range check relies on it.
    const int count = fiveValues ? 5 : 3;
    // Has to come before the array is read: value 0 would index in front of it, and value 4 past
    // the end of the three names. The exception carries the quadrant and the number asked for.
    if (value < 1 || value > count)
        throw hmi::param::ParamNotFoundException(quadrant, QString::number(value));
    return quadrant->child(QString::fromLatin1(names[value - 1]));
}

// Gives an empty string for Count or any number beyond the names, so a message can be built from
// any designation without a prior check.
QString scanMemberName(ScanMember member)
{
    // The texts follow the enumeration by position: B15 has the number 19 and is the twentieth
    // entry. The assertion below compares only the number of entries, so two swapped names would
    // pass it; keep the order by hand when adding a designation.
    static const char* const names[] = {
        "B1", "R1", "R2", "B2", "B3", "B4", "B5", "B6", "M", "G", "B7", "B8", "B9", "B10", "B11", "B12", "B13",
        "B14", "F", "B15", "B16", "B17", "F1", "F2", "F3", "B18", "B19", "B20", "Q1", "Q2", "Q3", "Q4", "B21",
        "B22", "B23", "B24", "B25", "N1", "N1a", "N2", "N2a", "N2b", "N3", "N3a", "N4", "N4f", "W1", "W2",
        "W3", "W4", "W5", "W6", "W7", "N4v", "W8", "X1", "X2", "X3", "X4", "X5", "T1", "T2", "T3", "T4", "T5",
        "T6", "T7", "T8", "T9", "T10", "T11", "A1", "A2", "A3", "C1", "C2"};
    static_assert(std::size(names) == std::size_t(ScanMember::Count));
    const auto index = std::size_t(member);
    return index < std::size(names) ? QString::fromLatin1(names[index]) : QString();
}

} // namespace hmi::report

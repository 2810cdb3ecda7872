#include "report/reportdesignations.h"

#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/wedgenode.h"
#include "model/definitions/wedgedefinitions.h"

#include <cstddef>

namespace hmi::report {

namespace {

using hmi::model::InspectionDefinitions;
using hmi::model::PartDefinitions;
using hmi::model::ProbeDefinitions;

// One designation and where the node class keeps the member (its definition
// row, or its place among the node's children).
template <typename Member, typename Key>
struct ReportDesignationRow
{
    Member member;
    Key key;
};

// A table lists every designation once, in the order of its enumeration, so that a
// designation is its own index.
template <typename Member, typename Key, std::size_t N>
constexpr bool reportDesignationsInOrder(const ReportDesignationRow<Member, Key> (&rows)[N])
{
    for (std::size_t index = 0; index < N; ++index)
        if (static_cast<std::size_t>(rows[index].member) != index)
            return false;
    return true;
}

constexpr ReportDesignationRow<PartMember, PartDefinitions::Row> reportDesignationPartRows[] = {
    {PartMember::P1, PartDefinitions::Material},
    {PartMember::P4, PartDefinitions::PartText2},
    {PartMember::P7, PartDefinitions::LongitudinalVelocity},
    {PartMember::P8, PartDefinitions::ShearVelocity},
    {PartMember::P14, PartDefinitions::Shape},
    {PartMember::P16, PartDefinitions::Radius},
    {PartMember::P17, PartDefinitions::Thickness},
};
static_assert(reportDesignationsInOrder(reportDesignationPartRows));

constexpr ReportDesignationRow<InspectionMember, int> reportDesignationInspectionRows[] = {
    {InspectionMember::H3, InspectionDefinitions::InfoText1Place + 2},
    {InspectionMember::H5, InspectionDefinitions::InfoText1Place + 4},
    {InspectionMember::H9, InspectionDefinitions::PrimaryStepPlace},
    {InspectionMember::H10, InspectionDefinitions::SecondaryStepPlace},
    {InspectionMember::H13, InspectionDefinitions::ListedValuePlace},
};
static_assert(reportDesignationsInOrder(reportDesignationInspectionRows));

constexpr ReportDesignationRow<ProbeMember, ProbeDefinitions::Row> reportDesignationProbeRows[] = {
    {ProbeMember::D3, ProbeDefinitions::InfoText1},
    {ProbeMember::D4, ProbeDefinitions::InfoText2},
};
static_assert(reportDesignationsInOrder(reportDesignationProbeRows));

// The wedge's members by their place among its children (from 1).
constexpr ReportDesignationRow<WedgeMember, int> reportDesignationWedgeRows[] = {
    {WedgeMember::WT, 2},
    {WedgeMember::E2, 3},
    {WedgeMember::E4, 5},
};
static_assert(reportDesignationsInOrder(reportDesignationWedgeRows));

template <typename Member, typename Key, std::size_t N>
const ReportDesignationRow<Member, Key>& reportDesignationRowOf(const ReportDesignationRow<Member, Key> (&rows)[N], Member member)
{
    return rows[static_cast<std::size_t>(member)];
}

} // namespace

hmi::param::Param* memberOf(const hmi::model::PartNode& part, PartMember member)
{
    return part.definition(reportDesignationRowOf(reportDesignationPartRows, member).key);
}

hmi::param::Param* memberOf(const hmi::model::InspectionNode& inspection, InspectionMember member)
{
    return inspection.childAtPlace(reportDesignationRowOf(reportDesignationInspectionRows, member).key);
}

hmi::param::Param* memberOf(const hmi::model::ProbeNode& probe, ProbeMember member)
{
    return probe.definition(reportDesignationRowOf(reportDesignationProbeRows, member).key);
}

hmi::param::Param* memberOf(const hmi::model::WedgeNode& wedge, WedgeMember member)
{
    return wedge.child(hmi::model::WedgeDefinitions::childName(reportDesignationRowOf(reportDesignationWedgeRows, member).key));
}

} // namespace hmi::report

#pragma once
// The short designations by which the report's tables name the members of the
// configuration's nodes (P4 of the part, H13 of the inspection settings, D3 of a probe,
// E2 of its wedge): one table per node class, from the designation to the member. The
// numbers follow the order in which each class declares the members the report reads.
//
//     hmi::param::Param* drawing = memberOf(*config->part(), PartMember::P4);

namespace hmi::param {
class Param;
}

namespace hmi::model {
class InspectionNode;
class PartNode;
class ProbeNode;
class WedgeNode;
} // namespace hmi::model

namespace hmi::report {

enum class PartMember { P1, P4, P7, P8, P14, P16, P17 };
enum class InspectionMember { H3, H5, H9, H10, H13 };
enum class ProbeMember { D3, D4 };
enum class WedgeMember { WT, E2, E4 };

// The member's node; never null for a node of the class.
hmi::param::Param* memberOf(const hmi::model::PartNode& part, PartMember member);
hmi::param::Param* memberOf(const hmi::model::InspectionNode& inspection, InspectionMember member);
hmi::param::Param* memberOf(const hmi::model::ProbeNode& probe, ProbeMember member);
hmi::param::Param* memberOf(const hmi::model::WedgeNode& wedge, WedgeMember member);

} // namespace hmi::report

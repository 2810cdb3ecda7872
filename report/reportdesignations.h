#pragma once
// The short designations by which the report's tables name the members of the
// configuration's nodes (P4 of the part, H13 of the inspection settings, D3 of a probe,
// E2 of its wedge, B15 of a scan): one table per node class, from the designation to the
// member's name below the node. The numbers follow the order in which each class
// declares the members the report reads.
//
//     hmi::param::Param* drawing = memberOf(*config->part(), PartMember::P4);
//
// A member the class owns as a node of its own (a sub-object holding a value) stands for
// that node's value leaf. A member the node does not hold throws ParamNotFoundException:
// the scan designations of one kind's class name nothing on a scan of another kind.

class QString;

namespace hmi::param {
class Param;
}

namespace hmi::model {
class EncoderAxisNode;
class EncoderSetupNode;
class InspectionNode;
class PartFeature;
class PartNode;
class ProbeNode;
class ScanNode;
class WedgeNode;
} // namespace hmi::model

namespace hmi::report {

// clang-format off
enum class PartMember { P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12, P13, P14, P15, P16, P17 };
// The part's current item: its own member, its four named members, then its coordinate
// groups (itemGroupValue).
enum class ItemMember { I0, J1, J2, J3, J4 };
// HG is the group node; the table shows its child inspectionGroupChildName.
enum class InspectionMember { H1, H2, H3, H4, H5, H6, H7, H8, HG, H9, H10, H11, H12, H13, H14, H15 };
// U is the probe's sub-node, U1 to U5 its members.
enum class ProbeMember { PT, D1, D2, D3, D4, D5, D6, D7, D8, D9, D10, D11, D12, D13, D14, D15, D16,
                         U, U1, U2, U3, U4, U5, PX, PY };
enum class WedgeMember { WT, E1, E2, E3, E4, E5, E6, E7, E8, E9, E10, E11, E12, E13, E14, E15, E16, E17 };
enum class EncoderMember { EA, EM, Axis0, Axis1, EG1, EG2, EG3 };
enum class AxisMember { AX1, AX2, AX3, AX4, AX5, AX6, AX7, AX8, AX9 };
// The scan's members: the base part (B, R, M, G, F, Q and the sub-nodes N1 to N4 with
// the parameters the tables show of them), the common part of kinds 0 and 1 (X), the
// pitch-catch scan's (T, kind 3), the range scan's (A, kind 0), the kind-1 scan's (C).
enum class ScanMember {
    B1, R1, R2, B2, B3, B4, B5, B6, M, G, B7, B8, B9, B10, B11, B12, B13, B14, F, B15, B16, B17, F1, F2, F3,
    B18, B19, B20, Q1, Q2, Q3, Q4, B21, B22, B23, B24, B25,
    N1, N1a, N2, N2a, N2b, N3, N3a, N4, N4f, W1, W2, W3, W4, W5, W6, W7, N4v, W8,
    X1, X2, X3, X4, X5,
    T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11,
    A1, A2, A3,
    C1, C2,
    Count
};
// clang-format on

// The name of the child of HG that the inspection table shows.
inline constexpr char inspectionGroupChildName[] = "default";

hmi::param::Param* memberOf(const hmi::model::PartNode& part, PartMember member);
hmi::param::Param* memberOf(const hmi::model::PartFeature& item, ItemMember member);
hmi::param::Param* memberOf(const hmi::model::InspectionNode& inspection, InspectionMember member);
hmi::param::Param* memberOf(const hmi::model::ProbeNode& probe, ProbeMember member);
hmi::param::Param* memberOf(const hmi::model::WedgeNode& wedge, WedgeMember member);
hmi::param::Param* memberOf(const hmi::model::EncoderSetupNode& encoder, EncoderMember member);
hmi::param::Param* memberOf(const hmi::model::EncoderAxisNode& axis, AxisMember member);
hmi::param::Param* memberOf(const hmi::model::ScanNode& scan, ScanMember member);

// The value of one coordinate group of the current item: group 1 to 4, value 1 to 3 of a
// three-value group or 1 to 5 of a five-value one, in declaration order.
hmi::param::Param* itemGroupValue(const hmi::model::PartFeature& item, int group, int value);

// The name the designation of a scan member has in the tables ("B15"), for messages.
QString scanMemberName(ScanMember member);

} // namespace hmi::report

#pragma once
// The configuration tables as data: each table is a list of constant rows (a label, up
// to four designations, the conditions under which the row stands) that one interpreter
// turns into ReportTable rows.
//
//     constexpr ReportRowSpec rows[] = {{ReportRowLabel::None, {PartMember::P1}},
//                                       {ReportRowLabel::None, {PartMember::P6}, ReportCondition::Summary}};
//     runReportRows(table, rows, context);

#include "report/reportdesignations.h"
#include "report/reporttable.h"

#include <array>
#include <cstddef>

class QString;

namespace hmi::model {
class ConfigNode;
class FileNode;
class ProbeNode;
} // namespace hmi::model

namespace hmi::report {

// The node a designation is read from.
enum class ReportOwner : unsigned char { None, Part, Item, Inspection, Probe, SecondProbe, Wedge, Encoder, Axis0, Axis1, Scan };

struct ReportRef
{
    ReportOwner owner = ReportOwner::None;
    int member = 0;

    constexpr ReportRef() = default;
    constexpr ReportRef(ReportOwner node, int designation)
        : owner(node)
        , member(designation)
    {
    }
    constexpr ReportRef(PartMember m) : ReportRef(ReportOwner::Part, int(m)) {}
    constexpr ReportRef(ItemMember m) : ReportRef(ReportOwner::Item, int(m)) {}
    constexpr ReportRef(InspectionMember m) : ReportRef(ReportOwner::Inspection, int(m)) {}
    constexpr ReportRef(ProbeMember m) : ReportRef(ReportOwner::Probe, int(m)) {}
    constexpr ReportRef(WedgeMember m) : ReportRef(ReportOwner::Wedge, int(m)) {}
    constexpr ReportRef(EncoderMember m) : ReportRef(ReportOwner::Encoder, int(m)) {}
    constexpr ReportRef(ScanMember m) : ReportRef(ReportOwner::Scan, int(m)) {}
};

// A member of encoder axis 0 or 1, of the probe a scan's second reference designates.
constexpr ReportRef onAxis(int axis, AxisMember member)
{
    return {axis == 0 ? ReportOwner::Axis0 : ReportOwner::Axis1, int(member)};
}
constexpr ReportRef ofSecondProbe(ProbeMember member)
{
    return {ReportOwner::SecondProbe, int(member)};
}

// What a row needs to stand, as bits: a row stands when all of its bits hold.
enum ReportCondition : unsigned {
    Always = 0,
    Summary = 1u << 0,           // the report's summary flag
    NoSummary = 1u << 1,
    Kind0or1Scope = 1u << 2,     // the scope holds a scan of kind 0 or 1
    Kind2or3Scope = 1u << 3,
    EncoderMode1or2 = 1u << 4,   // the encoder mode is 1 or 2
    EncoderMode2 = 1u << 5,
    FlagOn = 1u << 6,            // the scan's option flag F is set
    ValueGroupOn = 1u << 7,      // the scan's N4f is set
    SeveralProbes = 1u << 8,     // the file's stored probe count is not 1
    SecondProbeUsed = 1u << 9,   // the scan's second-probe test
    ScanMode0 = 1u << 10,        // the scan's M
    ScanMode1 = 1u << 11,
    ScanMode2 = 1u << 12,
    Kind0or1Scan = 1u << 13,
    ProbeType0 = 1u << 14,
};

// The label of a row: none (the first parameter's caption) or one of the report's texts.
// Two designations stand for several rows: G for one row per child of the group (labelled
// with the child's name under ChildName), R1 and R2 for the designated probe's PX under
// the reference's caption.
enum class ReportRowLabel : unsigned char {
    None,
    Extent,
    ExtentText,
    ScanRange,
    ScanPair,
    ScanAngles,
    ScanFocus,
    ScanMode,
    Pair,
    Elements,
    ChildName,
};

struct ReportRowSpec
{
    ReportRowLabel label = ReportRowLabel::None;
    std::array<ReportRef, 4> refs{};
    unsigned conditions = Always;
};

// The nodes of one table and the conditions that hold for it; a designation of a node
// that is not given names nothing, and its row is left out.
struct ReportRowContext
{
    const hmi::model::ConfigNode* config = nullptr;
    const hmi::model::PartNode* part = nullptr;
    const hmi::model::PartFeature* item = nullptr;
    const hmi::model::InspectionNode* inspection = nullptr;
    const hmi::model::ProbeNode* probe = nullptr;
    const hmi::model::ProbeNode* secondProbe = nullptr;
    const hmi::model::WedgeNode* wedge = nullptr;
    const hmi::model::EncoderSetupNode* encoder = nullptr;
    const hmi::model::ScanNode* scan = nullptr;
    unsigned conditions = Always;
};

// The report's file and its nodes by name; a file, configuration, probe or scan that is
// not there throws ParamNotFoundException. The caller holds the tree lock.
hmi::model::FileNode* reportFile(const QString& fileId);
hmi::model::ConfigNode* reportConfig(const QString& fileId);
hmi::model::ProbeNode* reportProbe(const hmi::model::ConfigNode* config, const QString& name);
hmi::model::ScanNode* reportScan(const hmi::model::ConfigNode* config, const QString& name);

hmi::param::Param* resolveReportRef(const ReportRowContext& context, ReportRef ref);
void runReportRows(ReportTable& table, const ReportRowSpec* rows, std::size_t count, const ReportRowContext& context);
template <std::size_t N>
void runReportRows(ReportTable& table, const ReportRowSpec (&rows)[N], const ReportRowContext& context)
{
    runReportRows(table, rows, N, context);
}

} // namespace hmi::report

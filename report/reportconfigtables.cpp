// The configuration tables of the report: the row lists of each table and the one
// interpreter that turns them into rows of the file's nodes.

#include "report/reportgenerator.h"
#include "report/reportrows.h"
#include "report/reporttexts.h"

#include "base/exception.h"
#include "base/valuestore.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/quadfeatures.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/leaf.h"
#include "param/paramref.h"
#include "param/paramsys.h"

#include <QVariant>

#include <iterator>

namespace hmi::report {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The key under which a file stores how many probes it was recorded with.
constexpr char reportTablesProbeCountKey[] = "probeCount";

// The stored probe count of a file; 0 when the file stores none or has no container yet.
int reportTablesProbeCount(const QString& fileId)
{
    // Three failures end alike: no files section, no child under this id, or a child of another
    // class all leave file null and give 0. Unlike reportFile, nothing is thrown here, because the
    // count only steers which rows appear.
    auto* files = hmi::model::FilesSection::instance();
    auto* file = files ? dynamic_cast<hmi::model::FileNode*>(files->tryChild(fileId)) : nullptr;
    if (!file)
        return 0;
    // A store error is treated like a missing value. The caller in tableContext compares the
    // result with 1, so a count of 0 turns on the rows meant for several probes rather than hiding
    // them.
    try {
        return file->store()->value(QLatin1String(reportTablesProbeCountKey), 0).toInt();
    } catch (const hmi::ValueStoreError&) {
        return 0;
    }
}

// Reads a node's value without knowing its type. A null node, or one that is not a leaf, gives an
// invalid QVariant. Its toBool() is false, so the conditions derived from it in buildScanTable
// stay off.
QVariant reportTablesValue(const Param* node)
{
    auto* leaf = dynamic_cast<const hmi::param::Leaf*>(node);
    return leaf ? leaf->toVariant() : QVariant();
}

// Turns the label code of a row into its caption. None and ChildName have no fixed text: for
// ChildName, runReportRows takes the caption from each child instead. The switch has no default,
// so a compiler can warn when a new label is not handled, and the final return covers values
// outside the enum.
QString reportTablesLabel(ReportRowLabel label)
{
    switch (label) {
    case ReportRowLabel::None:
    case ReportRowLabel::ChildName: return QString();
    case ReportRowLabel::Extent: return reportText(ExtentLabel);
    case ReportRowLabel::ExtentText: return reportText(ExtentTextLabel);
    case ReportRowLabel::ScanRange: return reportText(ScanRangeLabel);
    case ReportRowLabel::ScanPair: return reportText(ScanPairLabel);
    case ReportRowLabel::ScanAngles: return reportText(ScanAnglesLabel);
    case ReportRowLabel::ScanFocus: return reportText(ScanFocusLabel);
    case ReportRowLabel::ScanMode: return reportText(ScanModeLabel);
    case ReportRowLabel::Pair: return reportText(PairLabel);
    // The only caption put together from parts: the elements word, the join text and the range
    // word, in that order.
    case ReportRowLabel::Elements:
        return reportText(ElementsWord) + QLatin1String(reportItemLabelJoin) + reportText(ElementsRangeWord);
    }
    return QString();
}

// An internal error of a table: a value outside the set its class knows. Logged, and the
// table goes on without the rows of that value.
void reportTablesUnknownValue(const char* what, int value, const Param* node)
{
    // The value is logged with the node's path so the entry can be found in the file. A null node
    // is allowed and logs an empty path.
    qWarning("Report table: %s %d of %s is not known; its rows are left out", what, value,
             qPrintable(node ? node->path() : QString()));
}

// --- the row lists ---------------------------------------------------------------------

using L = ReportRowLabel;
using E = EncoderMember;
using A = AxisMember;
using H = InspectionMember;
using D = ProbeMember;
using W = WedgeMember;
using P = PartMember;
using S = ScanMember;

// Each entry holds a label code, up to four member references and the conditions it needs; the
// order here is the order in the table. Both axes list the same members in the same order, so a
// change to one block normally belongs in the other too. AX6 carries no condition and so appears
// with or without the summary option, while the H rows need both the summary option and encoder
// mode 1 or 2.
constexpr ReportRowSpec reportEncoderRows[] = {
    {L::None, {E::EM}, Summary},
    {L::None, {E::EA}, Summary},
    {L::None, {onAxis(0, A::AX3)}, Summary},
    {L::None, {onAxis(0, A::AX1)}, Summary},
    {L::None, {onAxis(0, A::AX2)}, Summary},
    {L::None, {onAxis(0, A::AX5)}, Summary},
    {L::None, {onAxis(0, A::AX4)}, Summary},
    {L::None, {onAxis(0, A::AX7)}, Summary},
    {L::None, {onAxis(0, A::AX9)}, Summary},
    {L::None, {onAxis(0, A::AX6)}},
    {L::None, {onAxis(0, A::AX8)}, Summary},
    {L::None, {onAxis(1, A::AX3)}, Summary},
    {L::None, {onAxis(1, A::AX1)}, Summary},
    {L::None, {onAxis(1, A::AX2)}, Summary},
    {L::None, {onAxis(1, A::AX5)}, Summary},
    {L::None, {onAxis(1, A::AX4)}, Summary},
    {L::None, {onAxis(1, A::AX7)}, Summary},
    {L::None, {onAxis(1, A::AX9)}, Summary},
    {L::None, {onAxis(1, A::AX6)}},
    {L::None, {onAxis(1, A::AX8)}, Summary},
    {L::None, {H::H15}, Summary | EncoderMode1or2},
    {L::None, {H::H14}, Summary | EncoderMode1or2},
};

// The rows grow with the encoder mode. Mode 2 sets both mode conditions, so it shows all four
// rows; mode 1 shows the first three, without the axis 1 row; another mode shows only EM.
constexpr ReportRowSpec reportEncoderSummaryRows[] = {
    {L::None, {E::EM}},
    {L::None, {E::EA}, EncoderMode1or2},
    {L::None, {onAxis(0, A::AX2)}, EncoderMode1or2},
    {L::None, {onAxis(1, A::AX2)}, EncoderMode2},
};

// H9 and H10 depend on which scan kinds the whole report covers, not on one scan. The two scope
// conditions are set independently, so a summary covering both groups shows both rows and one
// covering neither shows neither.
constexpr ReportRowSpec reportInspectionRows[] = {
    {L::None, {H::H7}, Summary},       {L::None, {H::H8}, Summary},  {L::None, {H::H9}, Summary | Kind0or1Scope},
    {L::None, {H::H10}, Summary | Kind2or3Scope},                   {L::None, {H::H13}, Summary},
    {L::None, {H::H11}, Summary},      {L::None, {H::H12}, Summary}, {L::None, {H::H1}},
    {L::None, {H::H2}},                {L::None, {H::H3}},           {L::None, {H::H4}},
    {L::None, {H::H5}},                {L::None, {H::H6}},
};

constexpr ReportRowSpec reportProbeHeadRows[] = {
    {L::None, {D::PT}, Summary}, {L::None, {D::D2}, Summary}, {L::None, {D::D4}}, {L::None, {D::D5}},
    {L::None, {D::D3}},          {L::None, {D::D8}},          {L::None, {D::D6}, Summary},
    {L::None, {D::D7}, Summary},
};
// The layouts of the probe types with the summary flag, by type: the base and the
// single-element probes show the element shape, the arrays their element layout.
constexpr ReportRowSpec reportProbeLayoutA[] = {{L::None, {D::D1}}, {L::None, {D::D10}}, {L::None, {D::D11}}};
// This is layout C with D13 added between D10 and D11. None of the layouts carries the Summary
// condition, because buildProbeTable runs them only when the option is set.
constexpr ReportRowSpec reportProbeLayoutB[] = {
    {L::None, {D::D15}}, {L::None, {D::D14}}, {L::None, {D::D12}}, {L::None, {D::D10}},
    {L::None, {D::D13}}, {L::None, {D::D11}}, {L::None, {D::D16}},
};
constexpr ReportRowSpec reportProbeLayoutC[] = {
    {L::None, {D::D15}}, {L::None, {D::D14}}, {L::None, {D::D12}},
    {L::None, {D::D10}}, {L::None, {D::D11}}, {L::None, {D::D16}},
};
constexpr ReportRowSpec reportProbeLayoutD[] = {{L::None, {D::D1}}};
// D12 needs both conditions: probe type 0 and no summary. With the summary option, types 1 and 2
// get D12 from their layouts instead, so no table shows it twice. D9 has no condition and closes
// the table for each type.
constexpr ReportRowSpec reportProbeTailRows[] = {{L::None, {D::D12}, NoSummary | ProbeType0}, {L::None, {D::D9}}};

// The rows for wedge mode 1. The flat list below keeps the same order but drops E13, E7, E5, E8
// and E14, so a row common to both modes has to be edited in both lists.
constexpr ReportRowSpec reportWedgeRotatedRows[] = {
    {L::None, {W::E1}},           {L::None, {W::E2}},           {L::None, {W::E3}},
    {L::None, {W::E6}},           {L::None, {W::E13}},          {L::None, {W::E7}},
    {L::None, {W::E9}, Summary},  {L::None, {W::E12}, Summary}, {L::None, {W::E10}, Summary},
    {L::None, {W::E11}, Summary}, {L::None, {W::E5}, Summary},  {L::None, {W::E8}, Summary},
    {L::None, {W::E14}, Summary}, {L::None, {W::E15}, Summary}, {L::None, {W::E16}, Summary},
    {L::None, {W::E17}, Summary}, {L::None, {W::E4}},
};
constexpr ReportRowSpec reportWedgeFlatRows[] = {
    {L::None, {W::E1}},           {L::None, {W::E2}},           {L::None, {W::E3}},
    {L::None, {W::E6}},           {L::None, {W::E9}, Summary},  {L::None, {W::E12}, Summary},
    {L::None, {W::E10}, Summary}, {L::None, {W::E11}, Summary}, {L::None, {W::E15}, Summary},
    {L::None, {W::E16}, Summary}, {L::None, {W::E17}, Summary}, {L::None, {W::E4}},
};

// Run once for each probe of the details table, whereas the reference rows below follow only for a
// probe whose U1 reference resolves.
constexpr ReportRowSpec reportProbeDetailRows[] = {{L::None, {D::U3}}, {L::None, {D::U4}}, {L::None, {D::U5}}};
constexpr ReportRowSpec reportProbeReferenceRows[] = {{L::None, {D::U1}}, {L::None, {D::U2}}};
// Run once after the last probe, since these rows belong to the encoder and not to a probe.
constexpr ReportRowSpec reportEncoderPlacementRows[] = {{L::None, {E::EG1}}, {L::None, {E::EG2}}, {L::None, {E::EG3}}};

// P6 and P14 need the summary option and the other rows do not. P13 is absent here because it is
// shown in the extra table of a scan.
constexpr ReportRowSpec reportPartRows[] = {
    {L::None, {P::P1}},  {L::None, {P::P2}},           {L::None, {P::P3}},           {L::None, {P::P4}},
    {L::None, {P::P5}},  {L::None, {P::P6}, Summary},  {L::None, {P::P14}, Summary}, {L::None, {P::P15}},
    {L::None, {P::P16}}, {L::None, {P::P17}},          {L::None, {P::P7}},           {L::None, {P::P8}},
    {L::None, {P::P10}}, {L::None, {P::P9}},           {L::None, {P::P11}},          {L::None, {P::P12}},
};

// The scan table: the rows of every kind, the rows of each kind, the tail.
constexpr ReportRowSpec reportScanHeadRows[] = {
    {L::None, {S::B2}, Summary},
    {L::Extent, {S::B8, S::B7}},
    {L::ExtentText, {S::B9}},
};
// Without the summary option this kind keeps nine rows: A1, A2, A3, B22, X1, X2, Q1, Q2 and B21.
// F1 to F3 also need the value of F to be on, and N4v needs N4f to be on. R2, Q3 and Q4 depend on
// the probe count stored in the file, not on the scan's own use of a second probe.
constexpr ReportRowSpec reportScanKind0Rows[] = {
    {L::None, {S::A1}},  {L::None, {S::A2}},  {L::None, {S::A3}},  {L::None, {S::B22}},
    {L::None, {S::B15}, Summary}, {L::None, {S::B16}, Summary}, {L::None, {S::B17}, Summary},
    {L::None, {S::B24}, Summary}, {L::None, {S::B4}, Summary},  {L::None, {S::B5}, Summary},
    {L::None, {S::X1}},  {L::None, {S::X2}},
    {L::None, {S::B25}, Summary}, {L::None, {S::B6}, Summary},  {L::None, {S::G}, Summary},
    {L::None, {S::B18}, Summary}, {L::None, {S::B11}, Summary}, {L::None, {S::B12}, Summary},
    {L::None, {S::B10}, Summary}, {L::None, {S::B13}, Summary}, {L::None, {S::B14}, Summary},
    {L::None, {S::F}, Summary},   {L::None, {S::F1}, Summary | FlagOn}, {L::None, {S::F2}, Summary | FlagOn},
    {L::None, {S::F3}, Summary | FlagOn}, {L::None, {S::N4v}, Summary | ValueGroupOn},
    {L::None, {S::R1}, Summary},  {L::None, {S::R2}, Summary | SeveralProbes},
    {L::None, {S::Q1}},  {L::None, {S::Q2}},  {L::None, {S::B21}},
    {L::None, {S::Q3}, Summary | SeveralProbes}, {L::None, {S::Q4}, Summary | SeveralProbes},
    {L::None, {S::B23}, Summary}, {L::None, {S::B19}, Summary}, {L::None, {S::B20}, Summary},
};
// Close to the kind 0 list, but the conditions differ: B15 and B16 need no summary option here,
// while for kind 0 they do. Copying a row between the two lists therefore means checking its
// conditions as well.
constexpr ReportRowSpec reportScanKind1Rows[] = {
    {L::None, {S::C1}},  {L::None, {S::B15}}, {L::None, {S::B16}}, {L::None, {S::B22}},
    {L::None, {S::B17}, Summary}, {L::None, {S::B24}, Summary}, {L::None, {S::B4}, Summary},
    {L::None, {S::B5}, Summary},  {L::None, {S::C2}, Summary},
    {L::None, {S::X2}},
    {L::None, {S::B25}, Summary}, {L::None, {S::B6}, Summary},  {L::None, {S::G}, Summary},
    {L::None, {S::B18}, Summary}, {L::None, {S::B11}, Summary}, {L::None, {S::B12}, Summary},
    {L::None, {S::B10}, Summary}, {L::None, {S::B13}, Summary}, {L::None, {S::B14}, Summary},
    {L::None, {S::F}, Summary},   {L::None, {S::F1}, Summary | FlagOn}, {L::None, {S::F2}, Summary | FlagOn},
    {L::None, {S::F3}, Summary | FlagOn}, {L::None, {S::N4v}, Summary | ValueGroupOn},
    {L::None, {S::R1}, Summary},  {L::None, {S::R2}, Summary | SeveralProbes},
    {L::None, {S::Q1}},  {L::None, {S::Q2}},
    {L::None, {S::Q3}, Summary | SeveralProbes}, {L::None, {S::Q4}, Summary | SeveralProbes},
    {L::None, {S::B23}, Summary}, {L::None, {S::B19}, Summary}, {L::None, {S::B20}, Summary},
};
// No row here asks for the summary option, so the list reads the same with and without it. R2
// depends on whether this scan uses its second probe, not on the probe count of the file as in
// kinds 0 and 1.
constexpr ReportRowSpec reportScanKind2Rows[] = {
    {L::None, {S::B15}}, {L::None, {S::B16}}, {L::None, {S::B17}}, {L::None, {S::B24}},
    {L::None, {S::B4}},  {L::None, {S::B5}},  {L::None, {S::B25}}, {L::None, {S::B18}},
    {L::None, {S::B11}}, {L::None, {S::B12}}, {L::None, {S::B10}}, {L::None, {S::B13}},
    {L::None, {S::B14}}, {L::None, {S::B1}},  {L::None, {S::G}},   {L::None, {S::B6}},
    {L::None, {S::F}},   {L::None, {S::F1}, FlagOn}, {L::None, {S::F2}, FlagOn}, {L::None, {S::F3}, FlagOn},
    {L::None, {S::N4v}, ValueGroupOn}, {L::None, {S::R1}}, {L::None, {S::R2}, SecondProbeUsed},
    {L::None, {S::B19}}, {L::None, {S::B20}},
};
// R2 has no condition here, yet it still disappears when the reference is empty, because
// runReportRows skips such a reference itself.
constexpr ReportRowSpec reportScanKind3Rows[] = {
    {L::None, {S::B15}}, {L::None, {S::B16}}, {L::None, {S::B17}}, {L::None, {S::T1}},
    {L::None, {S::T7}},  {L::None, {S::T8}},  {L::None, {S::T9}},  {L::None, {S::T10}},
    {L::None, {S::T11}}, {L::None, {S::T5}},  {L::None, {S::T6}},  {L::None, {S::B24}},
    {L::None, {S::B4}},  {L::None, {S::B25}}, {L::None, {S::B18}}, {L::None, {S::B11}},
    {L::None, {S::B12}}, {L::None, {S::B1}},  {L::None, {S::G}},   {L::None, {S::F}},
    {L::None, {S::F1}, FlagOn}, {L::None, {S::F2}, FlagOn}, {L::None, {S::F3}, FlagOn},
    {L::None, {S::N4v}, ValueGroupOn}, {L::None, {S::R1}}, {L::None, {S::R2}},
    {L::None, {S::T2}},  {L::None, {S::T3}},  {L::None, {S::T4}},  {L::None, {S::B19}},
    {L::None, {S::B20}},
};
// Indexed by the scan kind code, so the order of the entries is the mapping. The pointers lose the
// lengths of the lists, which is why the counts are kept in the array below.
constexpr const ReportRowSpec* reportScanKindRows[] = {reportScanKind0Rows, reportScanKind1Rows, reportScanKind2Rows,
                                                       reportScanKind3Rows};
// Must follow the same order as the pointer array. runScanKindRows takes both with one shared
// size, so a missing entry fails to compile, but two swapped entries would compile and make a list
// run short or past its end.
constexpr std::size_t reportScanKindRowCounts[] = {std::size(reportScanKind0Rows), std::size(reportScanKind1Rows),
                                                   std::size(reportScanKind2Rows), std::size(reportScanKind3Rows)};
// The mode conditions exclude each other, as a scan sets at most one of them. In a summary, mode 0
// adds N2a and N2b, mode 1 adds N3a, and mode 2 adds N4f.
constexpr ReportRowSpec reportScanTailRows[] = {
    {L::None, {S::B3}, Summary},
    {L::None, {S::N1a}, Summary},
    {L::None, {S::X5}, Summary | Kind0or1Scan},
    {L::None, {S::X3}, Summary | Kind0or1Scan},
    {L::None, {S::X4}, Summary | Kind0or1Scan},
    {L::None, {S::N2a}, Summary | ScanMode0},
    {L::None, {S::N2b}, Summary | ScanMode0},
    {L::None, {S::N3a}, Summary | ScanMode1},
    {L::None, {S::N4f}, Summary | ScanMode2},
};

// The scan summary: the rows of every kind, each kind's pairs, the closing rows.
constexpr ReportRowSpec reportScanSummaryHeadRows[] = {
    {L::ScanPair, {S::B10, S::B18}},
    {L::ChildName, {S::G}},
    {L::ExtentText, {S::B9}},
    {L::Extent, {S::B8, S::B7}},
};
// Two references in one entry share a single table row under one caption, so X1 and X2 stand side
// by side here, unlike in the full scan table, where they have a row each. The summary lists carry
// no conditions, and buildScanSummaryTable therefore sets none for the scan.
constexpr ReportRowSpec reportScanSummaryKind0Rows[] = {
    {L::ScanMode, {S::X1, S::X2}}, {L::ScanAngles, {S::B15, S::B17}}, {L::ScanFocus, {S::A2, S::A3}}};
constexpr ReportRowSpec reportScanSummaryKind1Rows[] = {
    {L::ScanRange, {S::X2}}, {L::Pair, {S::C2}}, {L::ScanAngles, {S::B15, S::B17}}, {L::Elements, {S::C1, S::B22}}};
constexpr ReportRowSpec reportScanSummaryKind2Rows[] = {{L::ScanAngles, {S::B15, S::B17}}};
constexpr ReportRowSpec reportScanSummaryKind3Rows[] = {{L::None, {S::T2}}, {L::ScanAngles, {S::B15, S::B17}}};
constexpr const ReportRowSpec* reportScanSummaryKindRows[] = {reportScanSummaryKind0Rows, reportScanSummaryKind1Rows,
                                                              reportScanSummaryKind2Rows, reportScanSummaryKind3Rows};
constexpr std::size_t reportScanSummaryKindRowCounts[] = {
    std::size(reportScanSummaryKind0Rows), std::size(reportScanSummaryKind1Rows),
    std::size(reportScanSummaryKind2Rows), std::size(reportScanSummaryKind3Rows)};
constexpr ReportRowSpec reportScanSummaryTailRows[] = {{L::None, {S::B25}}, {L::None, {S::B3}}};

// Mixes three owners: the scan, the second probe and the part. When no second probe is found, only
// the PY reference resolves to null and the other rows remain.
constexpr ReportRowSpec reportScanExtraRows[] = {
    {L::None, {S::N4f}}, {L::None, {S::W8}}, {L::None, {ofSecondProbe(D::PY)}},
    {L::None, {S::W5}},  {L::None, {S::W1}}, {L::None, {S::W2}},
    {L::None, {S::W6}},  {L::None, {S::W7}}, {L::None, {S::W4}},
    {L::None, {S::W3}},  {L::None, {P::P13}}, {L::None, {S::N4v}},
};

// The part item's layouts: its named rows and the coordinate groups shown, by item class.
struct ReportItemLayout
{
    // Compared as text with the class name in the quadrant classes' table and again with the
    // item's own className(), so it has to match both exactly.
    const char* className;
    // Only the first namedCount entries count. The rest are zero-initialised filler and must not
    // be read as members.
    ItemMember named[5];
    int namedCount;
    // Group numbers as itemGroupValue takes them, in table order, with groupCount giving how many
    // are used. The order 1, 3, 2, 4 is therefore deliberate data and not a list to be sorted.
    int groups[4];
    int groupCount;
};
// The layouts grow from one group to two to four, with three, four and five named rows. With five
// values per group, a four-group layout gives 5 + 4 * 5 = 25 rows; with three values it gives 5 +
// 4 * 3 = 17.
constexpr ReportItemLayout reportItemLayouts[] = {
    {"model::QuadFeatureAOneSidedSymmetric", {ItemMember::I0, ItemMember::J4, ItemMember::J2}, 3, {1}, 1},
    {"model::QuadFeatureASymmetric", {ItemMember::I0, ItemMember::J4, ItemMember::J3, ItemMember::J2}, 4, {1, 3}, 2},
    {"model::QuadFeatureA",
     {ItemMember::I0, ItemMember::J4, ItemMember::J3, ItemMember::J2, ItemMember::J1},
     5,
     {1, 3, 2, 4},
     4},
    {"model::QuadFeatureBOneSidedSymmetric", {ItemMember::I0, ItemMember::J4, ItemMember::J2}, 3, {1}, 1},
    {"model::QuadFeatureBSymmetric", {ItemMember::I0, ItemMember::J4, ItemMember::J3, ItemMember::J2}, 4, {1, 3}, 2},
    {"model::QuadFeatureBFree",
     {ItemMember::I0, ItemMember::J4, ItemMember::J3, ItemMember::J2, ItemMember::J1},
     5,
     {1, 3, 2, 4},
     4},
};
// The values of a group in table order: a three-value group in declaration order, a
// five-value group its fifth value first.
constexpr int reportThreeValueOrder[] = {1, 2, 3};
// The entries are value numbers counted from 1, not array indexes. Group 3 of a five-value item is
// thus read as (3,5), (3,1), (3,4), (3,2), (3,3).
constexpr int reportFiveValueOrder[] = {5, 1, 4, 2, 3};

// The layout of an item kind: the selectable class of that kind in the quadrant classes'
// table; none for kind 0 or a kind without such a class.
const ReportItemLayout* reportItemLayoutOfKind(int kind)
{
    // Joins two tables by class name: the kind selects a class row, and its name selects the
    // layout. The returned pointer refers to constant static data, so callers may keep it and need
    // not free it.
    for (const hmi::model::QuadFeatureClassRow& row : hmi::model::quadFeatureClassRows) {
        if (row.kind != kind || !row.selectable)
            continue;
        // A selectable class without a layout does not end the search; the outer loop goes on to
        // later rows of the same kind.
        for (const ReportItemLayout& layout : reportItemLayouts)
            if (qstrcmp(layout.className, row.className) == 0)
                return &layout;
    }
    return nullptr;
}

} // namespace

// --- the lookups ----------------------------------------------------------------------

hmi::model::FileNode* reportFile(const QString& fileId)
{
    // Either returns a file or throws ParamNotFoundException, so callers need no null test. A
    // child of another class counts as not found, just like a missing one.
    auto* files = hmi::model::FilesSection::instance();
    if (!files)
        throw hmi::param::ParamNotFoundException(fileId);
    auto* file = dynamic_cast<hmi::model::FileNode*>(files->child(fileId));
    if (!file)
        throw hmi::param::ParamNotFoundException(files, fileId);
    return file;
}

hmi::model::ConfigNode* reportConfig(const QString& fileId)
{
    hmi::model::FileNode* file = reportFile(fileId);
    // A file can exist without a configuration. That is reported with the same exception type as a
    // missing file, so callers handle one kind of failure.
    if (!file->config())
        throw hmi::param::ParamNotFoundException(file, QStringLiteral("config"));
    return file->config();
}

hmi::model::ProbeNode* reportProbe(const hmi::model::ConfigNode* config, const QString& name)
{
    // The cast also rejects a child that is not a probe, so the builders can use the result
    // without testing it.
    auto* probe = dynamic_cast<hmi::model::ProbeNode*>(config->probes()->child(name));
    if (!probe)
        throw hmi::param::ParamNotFoundException(config->probes(), name);
    return probe;
}

hmi::model::ScanNode* reportScan(const hmi::model::ConfigNode* config, const QString& name)
{
    // The list holds entries rather than scans, so scanOf takes the scan out of the entry. An
    // entry that yields none is reported as a missing name.
    hmi::model::ScanNode* scan = hmi::model::scanOf(config->scans()->child(name));
    if (!scan)
        throw hmi::param::ParamNotFoundException(config->scans(), name);
    return scan;
}

// --- the interpreter ------------------------------------------------------------------

hmi::param::Param* resolveReportRef(const ReportRowContext& context, ReportRef ref)
{
    // The member is stored as a plain number whose meaning depends on the owner, which is why each
    // case casts it to its own enum. An owner absent from the context gives null instead of an
    // error, so one list can serve contexts that are only partly filled.
    switch (ref.owner) {
    // Marks an unused place in a row's references; runReportRows resolves all the places and
    // relies on null for these.
    case ReportOwner::None: return nullptr;
    case ReportOwner::Part: return context.part ? memberOf(*context.part, PartMember(ref.member)) : nullptr;
    case ReportOwner::Item: return context.item ? memberOf(*context.item, ItemMember(ref.member)) : nullptr;
    case ReportOwner::Inspection:
        return context.inspection ? memberOf(*context.inspection, InspectionMember(ref.member)) : nullptr;
    case ReportOwner::Probe: return context.probe ? memberOf(*context.probe, ProbeMember(ref.member)) : nullptr;
    // Uses the same member enum as Probe and differs only in the object it reads, so any probe
    // member can be shown for the second probe.
    case ReportOwner::SecondProbe:
        return context.secondProbe ? memberOf(*context.secondProbe, ProbeMember(ref.member)) : nullptr;
    case ReportOwner::Wedge: return context.wedge ? memberOf(*context.wedge, WedgeMember(ref.member)) : nullptr;
    case ReportOwner::Encoder:
        return context.encoder ? memberOf(*context.encoder, EncoderMember(ref.member)) : nullptr;
    case ReportOwner::Axis0:
    case ReportOwner::Axis1: {
        // Both axes need an encoder, and an encoder may still lack the requested axis, so null is
        // possible at two levels.
        if (!context.encoder)
            return nullptr;
        const hmi::model::EncoderAxisNode* axis = context.encoder->axis(ref.owner == ReportOwner::Axis0 ? 0 : 1);
        return axis ? memberOf(*axis, AxisMember(ref.member)) : nullptr;
    }
    case ReportOwner::Scan: return context.scan ? memberOf(*context.scan, ScanMember(ref.member)) : nullptr;
    }
    return nullptr;
}

void runReportRows(ReportTable& table, const ReportRowSpec* rows, std::size_t count, const ReportRowContext& context)
{
    for (std::size_t index = 0; index < count; ++index) {
        const ReportRowSpec& row = rows[index];
        // A row needs every condition it names, not just one. With Summary | FlagOn in the row and
        // only Summary in the context, the masked result is Summary, which differs from the row's
        // set, and the row is skipped. A row without conditions always passes.
        if ((row.conditions & context.conditions) != row.conditions)
            continue;
        const ReportRef first = row.refs[0];
        // The owner is tested before the member because member numbers mean different things for
        // different owners. This branch walks the children of the resolved node directly, so a
        // list containing G needs a context whose scan is set; the scan builders set it before
        // running their lists.
        if (first.owner == ReportOwner::Scan && ScanMember(first.member) == ScanMember::G) {
            // One row per child of the group; a child that is no parameter gives a row
            // without parameters, which the table leaves out.
            for (Param* child : resolveReportRef(context, first)->children()) {
                const bool parameter = dynamic_cast<hmi::param::Leaf*>(child) != nullptr;
                // A child's own label is used only under ChildName, as in the scan summary. The
                // full scan tables list G with None, so their rows get an empty caption.
                table.addRow(row.label == ReportRowLabel::ChildName && parameter ? child->label() : QString(),
                             parameter ? child : nullptr);
            }
            continue;
        }
        // R1 and R2 are references, so showing the node itself would give the reference and not
        // the probe. The caption comes from the reference and the content from the probe's PX
        // member, which is why these rows ignore their label code.
        if (first.owner == ReportOwner::Scan
            && (ScanMember(first.member) == ScanMember::R1 || ScanMember(first.member) == ScanMember::R2)) {
            // The designated probe's text under the reference's caption; a reference that
            // names no probe has no row.
            auto* reference = dynamic_cast<hmi::model::ProbeRef*>(resolveReportRef(context, first));
            if (!reference || reference->value().isEmpty())
                continue;
            hmi::model::ProbeNode* probe = reference->typedTarget();
            table.addRow(reference->longLabel(), probe ? memberOf(*probe, ProbeMember::PX) : nullptr);
            continue;
        }
        // All four places start as null, and a reference that resolves to nothing leaves its place
        // null. For the Extent row, B8 goes to place 0 and B7 to place 1, and places 2 and 3 stay
        // null. The array size has to cover the number of references in a row.
        Param* nodes[4] = {};
        for (std::size_t place = 0; place < row.refs.size(); ++place)
            nodes[place] = resolveReportRef(context, row.refs[place]);
        table.addRow(reportTablesLabel(row.label), nodes[0], nodes[1], nodes[2], nodes[3]);
    }
}

// --- the builders ---------------------------------------------------------------------

ReportRowContext ReportGenerator::tableContext() const
{
    // Collects what the lists can refer to and the conditions common to the whole report. Probe,
    // wedge, scan and second probe are left for the builders to add. The pointers are borrowed
    // from the model, so the builders take the parameter system lock before calling this.
    ReportRowContext context;
    hmi::model::ConfigNode* config = reportConfig(m_fileId);
    context.config = config;
    context.part = config->part();
    context.item = config->part()->currentItem();
    context.inspection = config->inspection();
    context.encoder = config->encoderSetup();
    // Exactly one of the two is set. The row test can only ask for a condition to be present, so
    // the absence of the summary option needs a condition of its own.
    context.conditions |= (m_options & reportflags::summary) ? Summary : NoSummary;
    if (m_hasKind0or1Scan)
        context.conditions |= Kind0or1Scope;
    if (m_hasKind2or3Scan)
        context.conditions |= Kind2or3Scope;
    // Mode 2 passes both tests below and sets both conditions, mode 1 sets only the first, and
    // other modes set neither.
    const int mode = int(context.encoder->mode()->value());
    if (mode == 1 || mode == 2)
        context.conditions |= EncoderMode1or2;
    if (mode == 2)
        context.conditions |= EncoderMode2;
    // Tests for anything but 1, so an unknown count, read as 0, also counts as several probes and
    // the second-probe rows are kept.
    if (reportTablesProbeCount(m_fileId) != 1)
        context.conditions |= SeveralProbes;
    return context;
}

ReportTable ReportGenerator::buildEncoderTable() const
{
    // Declared first and so destroyed last: the lock covers building the context as well as
    // reading the nodes for the rows. The other builders follow the same order.
    ParamSysLocker locker;
    ReportTable table;
    runReportRows(table, reportEncoderRows, tableContext());
    return table;
}

ReportTable ReportGenerator::buildEncoderSummaryTable() const
{
    ParamSysLocker locker;
    ReportTable table;
    runReportRows(table, reportEncoderSummaryRows, tableContext());
    return table;
}

ReportTable ReportGenerator::buildInspectionTable() const
{
    ParamSysLocker locker;
    const ReportRowContext context = tableContext();
    ReportTable table;
    runReportRows(table, reportInspectionRows, context);
    // The closing row comes from a child looked up by name. If the child is missing, this is
    // logged and the rows already added are still returned, so the failure does not cost the whole
    // table.
    try {
        Param* group = memberOf(*context.inspection, InspectionMember::HG);
        table.addRow(QString(), group->child(QLatin1String(inspectionGroupChildName)));
    } catch (const hmi::param::ParamNotFoundException& missing) {
        qWarning("Report table: %s", qPrintable(missing.message()));
    }
    return table;
}

ReportTable ReportGenerator::buildPartTable() const
{
    ParamSysLocker locker;
    const ReportRowContext context = tableContext();
    const bool summary = m_options & reportflags::summary;
    ReportTable table;
    runReportRows(table, reportPartRows, context);
    // A part may have no current item, in which case the table ends with the part rows. The item
    // rows are added by hand and not through a row list because their captions are built from each
    // node's long label.
    hmi::model::PartFeature* item = context.part->currentItem();
    if (!item)
        return table;
    table.addRow(QString(), &item->kind);
    if (!summary)
        return table;
    // The layout of the class the item's type names; an item of another class ends the
    // table here.
    const int kind = int(item->kind.value());
    const ReportItemLayout* layout = reportItemLayoutOfKind(kind);
    // The layout is chosen by the kind value, but the item object may be of another class than
    // that kind names. The class name is checked before members are read by a layout that may not
    // fit.
    if (!layout || item->className() != QLatin1String(layout->className))
        return table;
    const QString format = reportText(ItemRowFormat);
    for (int named = 0; named < layout->namedCount; ++named) {
        Param* node = memberOf(*item, layout->named[named]);
        table.addRow(format.arg(node->longLabel()), node);
    }
    // The object name of value 1 in group 1 decides the size for all groups of the item: "extent"
    // means five values, anything else three. Renaming that object would silently switch the table
    // to the three-value order.
    const bool fiveValues = itemGroupValue(*item, 1, 1)->objectName() == QLatin1String("extent");
    const int* order = fiveValues ? reportFiveValueOrder : reportThreeValueOrder;
    const int valueCount = fiveValues ? int(std::size(reportFiveValueOrder)) : int(std::size(reportThreeValueOrder));
    // The outer loop follows the layout's group order and the inner one the value order, so the
    // values of a group stay together in the table.
    for (int group = 0; group < layout->groupCount; ++group) {
        for (int value = 0; value < valueCount; ++value) {
            Param* node = itemGroupValue(*item, layout->groups[group], order[value]);
            table.addRow(format.arg(node->longLabel()), node);
        }
    }
    return table;
}

ReportTable ReportGenerator::buildProbeTable(const QString& probeName, QString& title) const
{
    ParamSysLocker locker;
    ReportRowContext context = tableContext();
    // An unknown name throws here, before title is assigned, so the caller's title is left as it
    // was.
    context.probe = reportProbe(context.config, probeName);
    title = reportText(ProbeTitleFormat).arg(context.probe->label());
    const bool summary = m_options & reportflags::summary;
    const int type = context.probe->typeCode();
    // Has to be set before the tail rows run, since the D12 row there depends on it.
    if (type == 0)
        context.conditions |= ProbeType0;
    ReportTable table;
    runReportRows(table, reportProbeHeadRows, context);
    if (summary) {
        // Picks the one layout that belongs to the type; types 3 and 4 share layout A. An unknown
        // type loses only its layout, as the head rows are already in the table and the tail rows
        // still follow.
        switch (type) {
        case 0: runReportRows(table, reportProbeLayoutD, context); break;
        case 1: runReportRows(table, reportProbeLayoutC, context); break;
        case 2: runReportRows(table, reportProbeLayoutB, context); break;
        case 3:
        case 4: runReportRows(table, reportProbeLayoutA, context); break;
        default: reportTablesUnknownValue("probe type", type, context.probe); break;
        }
    }
    runReportRows(table, reportProbeTailRows, context);
    return table;
}

ReportTable ReportGenerator::buildWedgeTable(const QString& probeName, QString& title) const
{
    ParamSysLocker locker;
    ReportRowContext context = tableContext();
    const hmi::model::ProbeNode* probe = reportProbe(context.config, probeName);
    context.wedge = probe->wedge();
    title = reportText(WedgeTitleFormat).arg(probe->label());
    ReportTable table;
    // Added before the mode is examined, so the table has this row even for mode 0 or an unknown
    // mode, where no list runs.
    table.addRow(QString(), memberOf(*context.wedge, WedgeMember::WT));
    const int type = context.wedge->wedgeModeCode();
    switch (type) {
    case 0: break;
    case 1: runReportRows(table, reportWedgeRotatedRows, context); break;
    case 2: runReportRows(table, reportWedgeFlatRows, context); break;
    default: reportTablesUnknownValue("wedge type", type, context.wedge); break;
    }
    return table;
}

ReportTable ReportGenerator::buildProbeDetailsTable() const
{
    ParamSysLocker locker;
    ReportRowContext context = tableContext();
    ReportTable table;
    // One context serves all probes, with only its probe replaced on each pass. The rows follow
    // the order of m_probeNames, and a name that is not in the configuration throws and ends the
    // table.
    for (const QString& name : m_probeNames) {
        context.probe = reportProbe(context.config, name);
        runReportRows(table, reportProbeDetailRows, context);
        // The reference rows only while the reference designates a probe.
        auto* reference = dynamic_cast<hmi::param::ParamRef*>(memberOf(*context.probe, ProbeMember::U1));
        bool resolves = false;
        try {
            // The order of the tests matters: target() is asked only for a reference that exists
            // and has a value. A name that leads nowhere may throw, and the catch below treats
            // that like an empty reference, so the probe keeps its detail rows.
            resolves = reference && !reference->value().isEmpty() && reference->target();
        } catch (const hmi::param::ParamNotFoundException&) {
            resolves = false;
        }
        if (resolves)
            runReportRows(table, reportProbeReferenceRows, context);
    }
    // The context still holds the last probe here, which does no harm because the placement rows
    // refer only to the encoder.
    runReportRows(table, reportEncoderPlacementRows, context);
    return table;
}

namespace {

// The rows of the scan's own kind from one of the per-kind arrays; a kind outside them is
// logged and adds nothing.
template <std::size_t N>
void runScanKindRows(ReportTable& table, const ReportRowSpec* const (&rows)[N], const std::size_t (&counts)[N],
                     const hmi::model::ScanNode* scan, const ReportRowContext& context)
{
    const int kind = scan->scanKindCode();
    // Both arrays are taken by reference with the same N, so the bound tested here is the real
    // length of each. The kind is checked for being negative before it is used as an index.
    if (kind >= 0 && kind < int(N))
        runReportRows(table, rows[kind], counts[kind], context);
    else
        reportTablesUnknownValue("scan kind", kind, scan->entry());
}

} // namespace

ReportTable ReportGenerator::buildScanTable(const QString& scanName, QString& title) const
{
    ParamSysLocker locker;
    ReportRowContext context = tableContext();
    const hmi::model::ScanNode* scan = reportScan(context.config, scanName);
    title = reportText(ScanTitleFormat).arg(scan->entry()->label());
    context.scan = scan;
    // The scan's conditions must be complete before the first list runs, because runReportRows
    // only reads them. With F off, the F1 to F3 rows vanish while the F row itself is not
    // affected.
    if (reportTablesValue(memberOf(*scan, ScanMember::F)).toBool())
        context.conditions |= FlagOn;
    if (reportTablesValue(memberOf(*scan, ScanMember::N4f)).toBool())
        context.conditions |= ValueGroupOn;
    // Concerns this scan alone, whereas SeveralProbes from tableContext concerns the file. Kind 2
    // uses this one for its R2 row.
    if (scan->usesSecondProbe())
        context.conditions |= SecondProbeUsed;
    if (scan->isKind0or1())
        context.conditions |= Kind0or1Scan;
    const int mode = scan->scanMode().value();
    // The shift relies on the three mode conditions being neighbouring bits in ascending order:
    // mode 0 gives ScanMode0, and mode 2 gives the bit two places higher. A mode outside 0 to 2
    // sets none, so the mode rows are simply absent.
    if (mode >= 0 && mode <= 2)
        context.conditions |= ScanMode0 << unsigned(mode);

    ReportTable table;
    runReportRows(table, reportScanHeadRows, context);
    runScanKindRows(table, reportScanKindRows, reportScanKindRowCounts, scan, context);
    runReportRows(table, reportScanTailRows, context);
    return table;
}

ReportTable ReportGenerator::buildScanSummaryTable(const QString& scanName, QString& title) const
{
    ParamSysLocker locker;
    ReportRowContext context = tableContext();
    const hmi::model::ScanNode* scan = reportScan(context.config, scanName);
    title = reportText(ScanTitleFormat).arg(scan->entry()->label());
    // No scan conditions are derived here, unlike in buildScanTable. A condition such as FlagOn
    // added to a summary list would never be met unless it is also set here.
    context.scan = scan;
    ReportTable table;
    runReportRows(table, reportScanSummaryHeadRows, context);
    runScanKindRows(table, reportScanSummaryKindRows, reportScanSummaryKindRowCounts, scan, context);
    runReportRows(table, reportScanSummaryTailRows, context);
    return table;
}

ReportTable ReportGenerator::buildScanExtraTable(const QString& scanName) const
{
    ParamSysLocker locker;
    ReportRowContext context = tableContext();
    const hmi::model::ScanNode* scan = reportScan(context.config, scanName);
    ReportTable table;
    const int kind = scan->scanKindCode();
    // Tested before the kind 2 check so that an unknown kind is logged, while the known kinds 0, 1
    // and 3 return an empty table without a message.
    if (kind < 0 || kind > 3) {
        reportTablesUnknownValue("scan kind", kind, scan->entry());
        return table;
    }
    // The extra table exists only for kind 2 with N4f on; otherwise it is returned without rows.
    // The same value gates the N4v row in buildScanTable.
    if (kind != 2 || !reportTablesValue(memberOf(*scan, ScanMember::N4f)).toBool())
        return table;
    context.scan = scan;
    // A second reference that designates no probe costs its row only.
    try {
        context.secondProbe = scan->secondProbeRef().typedTarget();
    } catch (const hmi::param::ParamNotFoundException&) {
        context.secondProbe = nullptr;
    }
    runReportRows(table, reportScanExtraRows, context);
    return table;
}

} // namespace hmi::report

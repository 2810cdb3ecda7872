// The per-view measurement tables of the report's details: which quantities a kind of
// view shows and which a kind of cursor fills are data (six layouts and a table from view
// kind to layout); a view's table is its cursors' lines, the differences between cursors
// of one kind, and only the columns that apply to the view's scan and the encoder.

#include "report/reportgenerator.h"

#include "base/unitlabels.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/viewnode.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "report/reportdesignations.h"
#include "report/reportgenerator_p.h"
#include "report/reportrows.h"
#include "report/reporttexts.h"

#include <QCoreApplication>

#include <array>
#include <cmath>

namespace hmi::report {

using hmi::model::CursorNode;
using hmi::param::Leaf;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// One measured value by group and quantity, in the compact form the static tables use;
// descriptorList turns rows of these into the MeasurementDescriptor lists used at run time.
struct LayoutDescriptor
{
    int8_t group;
    int8_t quantity;
};
// What a cursor of the given kinds writes into its view's table. A kind that no row of a layout
// names gets no line in that layout.
struct LayoutCursorRow
{
    // The cursor kinds that fill these descriptors.
    std::initializer_list<int> kinds;
    // A title quantity opens a line and the descriptors after it fill that line, so it has to come
    // first. Kind 6 in layout A has two titles, {1, 0} and {4, 0}, and so gives two lines per
    // cursor.
    std::initializer_list<LayoutDescriptor> descriptors;
};
struct MeasurementLayoutRow
{
    // The columns in printed order. The title quantity has to be the first one, because titles are
    // always appended to column 0.
    std::initializer_list<LayoutDescriptor> columns;
    std::initializer_list<LayoutCursorRow> cursors;
};

// clang-format off
const MeasurementLayoutRow measurementLayoutRows[] = {
    // A: the views in the beams' true geometry
    {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 5}, {0, 6}, {5, 4}, {5, 17}},
     {{{1, 11}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {5, 4}}},
      {{3}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 5}, {0, 6}, {5, 4}}},
      {{6}, {{1, 0}, {1, 2}, {1, 3}, {4, 0}, {4, 2}, {4, 3}}},
      {{4}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 17}}}}},
    // B: the A-scans
    {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 15}, {0, 16}, {0, 14}},
     {{{1, 11}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
      {{5, 13, 14, 15}, {{0, 0}, {0, 4}, {5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 15}, {5, 16}, {5, 14}}}}},
    // C: the plan views
    {{{0, 0}, {0, 3}, {0, 9}, {0, 7}, {0, 10}, {0, 4}},
     {{{1, 11}, {{0, 0}, {0, 9}, {0, 7}, {0, 10}, {0, 3}, {5, 4}}}}},
    // D: the end views
    {{{0, 0}, {0, 2}, {0, 9}, {0, 7}, {0, 10}, {0, 4}},
     {{{1, 11}, {{0, 0}, {0, 2}, {0, 9}, {0, 7}, {0, 10}, {5, 4}}}}},
    // E: the images over the scan axis
    {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 9}, {0, 7}, {0, 10}, {0, 5}, {0, 4}},
     {{{1, 11}, {{0, 0}, {0, 5}, {0, 1}, {0, 2}, {0, 3}, {0, 9}, {0, 7}, {0, 10}, {5, 4}}}}},
    // F: the depth sections and line traces
    {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 9}, {0, 7}, {0, 10}, {5, 4}},
     {{{1, 11, 9}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 9}, {0, 7}, {0, 10}, {5, 4}}}}},
};
// LA to LF are indexes into measurementLayoutRows, so their order must follow the rows A to F.
// NoLayout is no index and has to be tested for before the lookup.
enum MeasurementLayoutName : int8_t { LA, LB, LC, LD, LE, LF, NoLayout = -1 };
// The layout of each view type code; the codes not listed show no table.
constexpr std::array<int8_t, 42> measurementLayoutOfKind = {
    LA,    LB,    LE,    NoLayout, LE,    LE,    LE,    LC,    LE,    LA,    // 0-9
    NoLayout, NoLayout, NoLayout, NoLayout, LC,    NoLayout, LD,    NoLayout, LE,    NoLayout, // 10-19
    LD,    LC,    LE,    LF,    LE,    LC,    LE,    LF,    LC,    LD,    // 20-29
    LB,    LF,    NoLayout, NoLayout, NoLayout, NoLayout, LC,    LC,    NoLayout, NoLayout, // 30-39
    LC,    LC,                                                    // 40-41
};
// clang-format on

// Quantities with rules of their own.
constexpr int titleQuantity = 0;
constexpr int stepQuantity = 7;
constexpr int scanPositionQuantity = 9;
constexpr int indexPositionQuantity = 10;
constexpr int sampleQuantity = 12;
constexpr int modeValueQuantity = 14;
constexpr int legQuantity = 15;
constexpr int partDepthQuantity = 16;
// Also the highest quantity measurementText accepts; a quantity numbered above it would print as
// the placeholder until this bound is moved.
constexpr int spanQuantity = 17;
constexpr int lastGroup = 6;

// The context has to equal the one written out in the QT_TRANSLATE_NOOP marks below, or the
// translations of those formats are not found.
constexpr char measurementTableContext[] = "ReportGenerator";
constexpr char pairTitleFormat[] = QT_TRANSLATE_NOOP("ReportGenerator", "%1 - %2");
constexpr char spanFormat[] = QT_TRANSLATE_NOOP("ReportGenerator", "%1 %2 x %3 %4");
constexpr char sampleFormat[] = QT_TRANSLATE_NOOP("ReportGenerator", "#%1");

// Keeps the order of the rows: for columns it is the printed order, for cursors it decides which
// line a value lands on.
QList<MeasurementDescriptor> descriptorList(std::initializer_list<LayoutDescriptor> rows)
{
    QList<MeasurementDescriptor> list;
    for (const LayoutDescriptor& row : rows)
        list.append({row.group, row.quantity});
    return list;
}

// Whether the scan's flags allow the quantity: the mode value needs the value group on,
// the leg and the part depth any of the three flags.
bool scanAllows(const hmi::model::ScanNode& scan, int quantity)
{
    // A member that is missing or is no value leaf counts as off.
    const auto on = [&scan](ScanMember member) {
        const Leaf* leaf = reportLeafOf(memberOf(scan, member));
        return leaf && leaf->toVariant().toBool();
    };
    if (quantity == modeValueQuantity)
        return on(ScanMember::N4f);
    if (quantity == legQuantity || quantity == partDepthQuantity)
        return on(ScanMember::N4f) || on(ScanMember::N3a) || on(ScanMember::N2a);
    return true;
}

// The extent of the cursor's first two points along the view's two axes.
QString spanText(CursorNode& cursor)
{
    // An extent needs two points; the empty text makes measurementText write the placeholder
    // instead.
    if (cursor.points->elementCount() < 2)
        return QString();
    QStringList parts;
    // Each pass handles one axis: the style picks the coordinate of both points that belongs to
    // its axis.
    for (const hmi::model::StyleHandle* style : {&cursor.styles.first, &cursor.styles.second}) {
        Leaf* a = reportLeafOf(style->coordinateLeafOf(cursor.point(0)));
        Leaf* b = reportLeafOf(style->coordinateLeafOf(cursor.point(1)));
        if (!a || !b)
            return QString();
        // The absolute difference makes the order of the points irrelevant: 10.25 and 12.50 on a
        // leaf with two decimals give "2.25". Decimals and unit are those of the first point's
        // leaf.
        parts << reportFixedText(std::abs(a->toVariant().toDouble() - b->toVariant().toDouble()), *a)
              << labelTableText(a->unit(), false);
    }
    // Two axes with a number and a unit each have put exactly four parts in the list by now, in
    // the order the format expects.
    return QCoreApplication::translate(measurementTableContext, spanFormat).arg(parts[0], parts[1], parts[2], parts[3]);
}

// Asked before a cursor is used for its own lines and again before it is paired, so a cursor with
// an empty record appears in neither.
bool holdsRecord(CursorNode& cursor)
{
    // Reading the record computes it when it is stale and stamps it when it changed.
    return !cursor.measurementRecord.value().isEmpty();
}

} // namespace

// Expands the static tables into m_measurementLayouts, keyed by view type code. Views that share a
// layout each get a full copy, and codes marked NoLayout get no entry.
void ReportGenerator::initMeasurementLayouts()
{
    for (size_t kind = 0; kind < measurementLayoutOfKind.size(); ++kind) {
        if (measurementLayoutOfKind[kind] == NoLayout)
            continue;
        const MeasurementLayoutRow& row = measurementLayoutRows[measurementLayoutOfKind[kind]];
        MeasurementLayout layout;
        layout.columns = descriptorList(row.columns);
        for (const LayoutCursorRow& cursors : row.cursors) {
            // Every kind of the row gets its own entry, so a cursor's descriptors can be looked up
            // directly by its kindValue().
            for (int cursorKind : cursors.kinds)
                layout.cursors.insert(cursorKind, descriptorList(cursors.descriptors));
        }
        m_measurementLayouts.insert(int(kind), layout);
    }
}

// Finds a cursor by name in the report file's worker. It throws hmi::Exception where the file has
// no worker, and the reference cast throws std::bad_cast for an item that is not a cursor. The
// lock taken here ends with the return, so callers hold their own for as long as they use the
// reference.
CursorNode& ReportGenerator::reportCursor(const QString& name) const
{
    ParamSysLocker locker;
    hmi::model::FileWorkerNode* worker = reportFile(m_fileId)->worker();
    if (!worker)
        throw hmi::Exception(QStringLiteral("file %1 has no cursor list").arg(m_fileId), 2);
    return dynamic_cast<CursorNode&>(*worker->itemByName(name));
}

// Draws the views' tables in list order and stops at the first one that fails. Each table's start
// is taken afresh from m_y; the height and the y handed back are not used here.
bool ReportGenerator::drawMeasurementTables(const QList<ViewEntry>& views)
{
    for (const ViewEntry& entry : views) {
        int height = 0;
        int y = m_y + reportlayout::sectionGap;
        if (!drawViewMeasurementTable(entry, pageWidth(), height, 0, y))
            return false;
    }
    return true;
}

bool ReportGenerator::drawViewMeasurementTable(const ViewEntry& entry, int width, int& height, int x, int& y)
{
    height = 0;
    // The table is a list of columns, all padded to one length, so the length of column 1 tells
    // the number of lines. A length of 1 means headings only. Having nothing to print counts as
    // success and leaves height at 0.
    ReportColumns table = measurementTable(entry);
    // A view whose cursors gave no line prints nothing.
    if (table.size() < 2 || table.at(1).size() < 2)
        return true;
    return drawTable(table, width, height, x, y, true, true);
}

// Builds the table column by column: headings, the cursors' lines, the differences, then the
// removal of columns that do not apply. Pruning has to be last, since until then a column's
// position in the table equals its position in layout.columns.
ReportColumns ReportGenerator::measurementTable(const ViewEntry& entry)
{
    ParamSysLocker locker;
    const MeasurementLayout layout = measurementLayout(entry.kind);
    ReportColumns table;
    if (layout.columns.isEmpty())
        return table;
    startMeasurementTable(table, entry, layout);
    for (const QString& name : entry.cursorNames) {
        CursorNode& cursor = reportCursor(name);
        if (!holdsRecord(cursor))
            continue;
        // A kind the layout does not know yields an empty list, so such a cursor adds nothing.
        for (const MeasurementDescriptor& d : layout.cursors.value(cursor.kindValue())) {
            // A title starts a new line. Padding first brings all columns level, so the title and
            // the values after it share a row. For kind 6, the second title first fills the cells
            // its first line left open, then opens the next line.
            if (d.quantity == titleQuantity) {
                padColumns(table);
                table[0].append(measurementGroupTitle(d, cursor, true));
                continue;
            }
            // A quantity the layout has no column for is dropped.
            const int column = indexOfQuantity(layout.columns, d);
            if (column >= 0)
                table[column].append(measurementText(d, cursor));
        }
        padColumns(table);
    }
    addDifferenceLines(table, entry, layout);
    pruneMeasurementColumns(table, entry, layout);
    return table;
}

// Gives every column its heading cell, with the view's caption standing above the line titles in
// the title column.
void ReportGenerator::startMeasurementTable(ReportColumns& table, const ViewEntry& entry,
                                            const MeasurementLayout& layout) const
{
    ParamSysLocker locker;
    const QString caption = viewCaption(entry);
    for (const MeasurementDescriptor& d : layout.columns)
        table.append(QStringList(d.quantity == titleQuantity ? caption : measurementName(d)));
    padColumns(table);
}

// Fills the shorter columns up to the longest one. Cells are only ever appended, so a skipped cell
// would otherwise let later values slide up into the wrong line. On columns of equal length it
// changes nothing.
bool ReportGenerator::padColumns(ReportColumns& table)
{
    int longest = 0;
    for (const QStringList& column : qAsConst(table))
        longest = std::max(longest, int(column.size()));
    for (QStringList& column : table) {
        while (column.size() < longest)
            column.append(QLatin1String(reportFillerText));
    }
    return true;
}

QString ReportGenerator::measurementText(const MeasurementDescriptor& descriptor, CursorNode& cursor)
{
    // Stands in wherever there is no value to show, so that a cell is written in any case and the
    // columns stay in step. The title quantity is turned down too, as callers write titles
    // themselves.
    const QString placeholder = reportText(Placeholder);
    if (descriptor.group < 0 || descriptor.group > lastGroup || descriptor.quantity <= titleQuantity
        || descriptor.quantity > spanQuantity)
        return placeholder;
    ParamSysLocker locker;
    // The span is computed from the cursor's points and has no leaf of its own to read.
    if (descriptor.quantity == spanQuantity) {
        const QString span = spanText(cursor);
        return span.isEmpty() ? placeholder : span;
    }
    if (descriptor.quantity == modeValueQuantity || descriptor.quantity == legQuantity
        || descriptor.quantity == partDepthQuantity) {
        // A scan that cannot be had is treated like one whose flags forbid the quantity, so one
        // cursor does not end the whole table.
        try {
            if (!scanAllows(*cursor.scan(), descriptor.quantity))
                return placeholder;
        } catch (const hmi::Exception&) {
            return placeholder;
        }
    }
    const Leaf* leaf = reportLeafOf(measurementLeaf(descriptor, cursor));
    if (!leaf)
        return placeholder;
    if (descriptor.quantity == sampleQuantity)
        return QCoreApplication::translate(measurementTableContext, sampleFormat).arg(reportValueText(*leaf));
    return reportValueText(*leaf);
}

// Adds one line for each pair of cursors of a kind, the earlier name first: three unflagged kind-1
// cursors A, B and C give A - B, A - C and B - C. Lines are grouped by kind, in the order the
// kinds first appear in the view.
void ReportGenerator::addDifferenceLines(ReportColumns& table, const ViewEntry& entry, const MeasurementLayout& layout)
{
    ParamSysLocker locker;
    QList<CursorNode*> cursors;
    for (const QString& name : entry.cursorNames) {
        CursorNode& cursor = reportCursor(name);
        if (holdsRecord(cursor))
            cursors.append(&cursor);
    }
    // Kind 11 is not listed, so kind-11 cursors are paired only when the view also holds a kind-1
    // cursor; then they pair with each other as well.
    constexpr int pairedKinds[] = {1, 2, 3, 5, 9};
    const auto isPaired = [&pairedKinds](int kind) { return std::find(std::begin(pairedKinds), std::end(pairedKinds), kind) != std::end(pairedKinds); };
    QList<int> kinds;
    for (CursorNode* cursor : qAsConst(cursors)) {
        const int kind = cursor->kindValue();
        if (isPaired(kind) && !kinds.contains(kind))
            kinds.append(kind);
    }
    // A kind-11 cursor pairs with the kind-1 ones.
    const auto ofKind = [](const CursorNode& cursor, int kind) {
        return cursor.kindValue() == kind || (kind == 1 && cursor.kindValue() == 11);
    };
    for (int kind : qAsConst(kinds)) {
        for (int a = 0; a < cursors.size(); ++a) {
            // A set flag keeps a cursor from being the first of a pair; it can still be the second
            // of an earlier cursor's pair.
            if (!ofKind(*cursors.at(a), kind) || cursors.at(a)->pairingFlag.value())
                continue;
            for (int b = a + 1; b < cursors.size(); ++b) {
                if (ofKind(*cursors.at(b), kind))
                    addDifferenceLine(table, layout, *cursors.at(a), *cursors.at(b));
            }
        }
    }
}

void ReportGenerator::addDifferenceLine(ReportColumns& table, const MeasurementLayout& layout, CursorNode& first,
                                        CursorNode& second)
{
    // The first cursor's descriptors serve both. Kinds 1 and 11 can be mixed because every layout
    // lists them in the same row.
    for (const MeasurementDescriptor& d : layout.cursors.value(first.kindValue())) {
        if (d.quantity == titleQuantity) {
            padColumns(table);
            table[0].append(QCoreApplication::translate(measurementTableContext, pairTitleFormat)
                                .arg(measurementGroupTitle(d, first, false), measurementGroupTitle(d, second, false)));
            continue;
        }
        const int column = indexOfQuantity(layout.columns, d);
        if (column < 0)
            continue;
        // The placeholder stays unless both values exist and their texts read as numbers.
        QString cell = reportText(Placeholder);
        const Leaf* a = reportLeafOf(measurementLeaf(d, first));
        const Leaf* b = reportLeafOf(measurementLeaf(d, second));
        if (a && b) {
            bool aNumber = false;
            bool bNumber = false;
            const double aValue = a->toVariant().toString().toDouble(&aNumber);
            const double bValue = b->toVariant().toString().toDouble(&bNumber);
            // First minus second with its sign kept: 10.25 and 12.50 give "-2.25" at two decimals.
            // Decimals and unit come from the first cursor's leaf.
            if (aNumber && bNumber)
                cell = reportFixedText(aValue - bValue, *a) + reportText(CaptionSeparator) + labelTableText(a->unit(), false);
        }
        table[column].append(cell);
    }
    padColumns(table);
}

// Removes whole columns, headings included, by the view's scan and the encoder mode. If the view
// or its scan is not found, the table keeps all its columns.
void ReportGenerator::pruneMeasurementColumns(ReportColumns& table, const ViewEntry& entry,
                                              const MeasurementLayout& layout) const
{
    ParamSysLocker locker;
    hmi::model::ConfigNode* config = reportConfig(m_fileId);
    hmi::model::FileWorkerNode* worker = reportFile(m_fileId)->worker();
    if (!worker)
        throw hmi::Exception(QStringLiteral("file %1 has no view list").arg(m_fileId), 2);
    auto* view = dynamic_cast<hmi::model::ViewNode*>(worker->itemsC->child(entry.viewName));
    if (!view)
        return;
    const hmi::model::ScanNode* scan = view->scan();
    if (!scan)
        return;
    const hmi::model::EncoderEnumLeaf* mode = config->encoderSetup()->mode();
    const bool encoded = mode->isValue1or2();
    const int modeValue = int(mode->toVariant().toInt());
    // Runs from the last column to the first, so a removal does not shift the columns still to be
    // checked and the index keeps matching layout.columns, which is not changed.
    for (int column = std::min(int(table.size()), int(layout.columns.size())) - 1; column >= 0; --column) {
        const int quantity = layout.columns.at(column).quantity;
        bool removed = false;
        // Step and scan position exclude each other: with an encoder mode for which isValue1or2()
        // holds the scan position stays, otherwise the step does. The index position needs mode
        // value 2. The title quantity meets no rule, so column 0 always remains.
        if (quantity == indexPositionQuantity)
            removed = modeValue != 2;
        else if (quantity == scanPositionQuantity)
            removed = !encoded;
        else if (quantity == stepQuantity)
            removed = encoded;
        else if (quantity == modeValueQuantity || quantity == legQuantity || quantity == partDepthQuantity)
            removed = !scanAllows(*scan, quantity);
        if (removed)
            table.removeAt(column);
    }
}

} // namespace hmi::report

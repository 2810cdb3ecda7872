// The table of the cursors of the sheet's views on the report's first page: a line per
// listed cursor with up to four of its values, chosen by the kind of its view (seven cell
// layouts and a table from view kind to layout); a freehand cursor shows its extent and
// the two cursors of a pair view a line of their differences and distance.

#include "report/reportgenerator.h"

#include "base/unitlabels.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/pointposition.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "report/reportgenerator_p.h"
#include "report/reporttexts.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

#include <array>
#include <cmath>

namespace hmi::report {

using hmi::model::CursorMeasurements;
using hmi::model::CursorNode;
using hmi::param::Leaf;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// What a value cell of the first point shows: its sound path (P1), its leg (P2, shown
// without caption), its amplitude (P3), its beam angle (P4), its scan, index and depth
// coordinates (X, Y, Z). A pair's distance takes P1's decimals and unit: a length.
enum class Cell : int8_t { None, P1, P2, P3, P4, X, Y, Z };
constexpr int valueColumns = 4;
using CellRow = std::array<Cell, valueColumns>;
// clang-format off
constexpr CellRow cellLayouts[] = {
    {Cell::P1,   Cell::Z, Cell::X,    Cell::None}, // 1: plan views
    {Cell::None, Cell::Z, Cell::None, Cell::P3},   // 2: depth sections
    {Cell::None, Cell::None, Cell::X, Cell::P3},   // 3: line traces
    {Cell::Y,    Cell::Z, Cell::None, Cell::None}, // 4: end views
    {Cell::None, Cell::Z, Cell::X,    Cell::None}, // 5: thickness images
    {Cell::P1,   Cell::Z, Cell::P2,   Cell::P4},   // 6: A-scans and the beams' geometry
    {Cell::P1,   Cell::Z, Cell::X,    Cell::P2},   // 7: images over the scan axis
};
constexpr int8_t L1 = 1, L2 = 2, L3 = 3, L4 = 4, L5 = 5, L6 = 6, L7 = 7, No = 0;
// The cell layout of each view type code (0 for a view whose cursors show no values).
constexpr std::array<int8_t, 42> cellLayoutOfKind = {
    L6, L6, L7, No, L5, L5, L5, L1, L7, L6, // 0-9
    No, No, No, No, L1, No, L4, L6, L3, L1, // 10-19
    L4, L1, L7, L3, L5, L1, L7, L2, L1, L4, // 20-29
    L6, L2, No, No, No, No, L1, L1, No, No, // 30-39
    L1, L1,                                 // 40-41
};
// clang-format on
constexpr int plainCellLayout = 6;
constexpr int pairCellLayout = 7;

constexpr int freehandKind = 4;
constexpr int gateKind = 5;
constexpr int valueGateKind = 13;
constexpr int pathGateKind = 14;

constexpr char cursorTableContext[] = "ReportGenerator";
// Between the view's caption and the cursor's name; never translated.
constexpr char cursorNameSeparator[] = " / ";
constexpr char valueColumnSuffixes[valueColumns] = {'1', '2', '3', '4'};
constexpr char widthLabel[] = QT_TRANSLATE_NOOP("ReportGenerator", "Width");
constexpr char lengthFormat[] = QT_TRANSLATE_NOOP("ReportGenerator", "Length %1");
constexpr char extentFormat[] = QT_TRANSLATE_NOOP("ReportGenerator", "Extent %1 x %2 (%3, %4)");
constexpr char pairFormat[] = QT_TRANSLATE_NOOP("ReportGenerator", "%1 to %2");
constexpr char distanceLabel[] = QT_TRANSLATE_NOOP("ReportGenerator", "Distance");

QString cursorTableText(const char* text)
{
    return QCoreApplication::translate(cursorTableContext, text);
}

Leaf* cellLeaf(CursorMeasurements& point, Cell cell)
{
    switch (cell) {
    case Cell::P1: return reportLeafOf(point.pathDistance);
    case Cell::P2: return reportLeafOf(point.legText);
    case Cell::P3: return reportLeafOf(point.sizingAmplitude);
    case Cell::P4: return reportLeafOf(point.beamAngle);
    case Cell::X: return reportLeafOf(point.scanPoint->source(0));
    case Cell::Y: return reportLeafOf(point.scanPoint->source(1));
    case Cell::Z: return reportLeafOf(point.scanPoint->source(2));
    case Cell::None: break;
    }
    return nullptr;
}

// "Depth - 12.00 mm": the leaf's caption, the caption separator and its value with its unit.
QString cursorValueCell(const Leaf* leaf)
{
    return leaf ? leaf->label() + reportText(CaptionSeparator) + reportValueText(*leaf) : QString();
}

double cursorNumberOf(const Leaf& leaf)
{
    return leaf.toVariant().toDouble();
}

// "Depth - 2.00 - mm": a difference under the leaf's caption, with its decimals and unit.
QString differenceCell(const QString& caption, double value, const Leaf& leaf)
{
    const QString separator = reportText(CaptionSeparator);
    return caption + separator + reportFixedText(value, leaf) + separator + labelTableText(leaf.unit(), false);
}

// The cells of a gate-like cursor in the plain layout: its record's amplitude, the given
// members, and its width.
void gateCells(CursorNode& cursor, ReportColumns& columns)
{
    CursorMeasurements* record = cursor.firstMeasurementNode();
    columns[1].append(cursorValueCell(reportLeafOf(record->sizingAmplitude)));
    const int kind = cursor.kindValue();
    if (kind == gateKind) {
        columns[2].append(cursorValueCell(reportLeafOf(record->scanPoint->source(2))));
        columns[3].append(cursorValueCell(reportLeafOf(record->scanPoint->source(0))));
    } else if (kind == pathGateKind) {
        columns[2].append(cursorValueCell(reportLeafOf(record->pathDistance)));
        columns[3].append(cursorValueCell(reportLeafOf(record->beamAngle)));
    } else {
        columns[3].append(cursorValueCell(reportLeafOf(record->pathDistance)));
    }
    columns[4].append(cursorTableText(widthLabel) + reportText(CaptionSeparator) + reportValueText(cursor.width));
}

// A value cell too wide for its column gives up its caption before its reading: the
// table's columns would otherwise elide the number the inspector reads the table for.
// One cell at a time, the widest past its column first, as each gives room to the others.
void keepReadingsInView(ReportColumns& columns, const QFontMetrics& metrics, int width)
{
    const QString separator = reportText(CaptionSeparator);
    while (true) {
        const QVector<int> widths = ReportGenerator::columnWidths(columns, metrics, width);
        int worst = 0;
        QString* shortened = nullptr;
        for (int column = 1; column < columns.size(); ++column) {
            QStringList& cells = columns[column];
            for (int row = 1; row < cells.size(); ++row) {
                const int overflow = metrics.boundingRect(cells.at(row)).width() - reportTextRoom(QRect(0, 0, widths.at(column), 1)).width();
                if (overflow > worst && cells.at(row).indexOf(separator) > 0) {
                    worst = overflow;
                    shortened = &cells[row];
                }
            }
        }
        if (!shortened)
            return;
        *shortened = shortened->mid(shortened->indexOf(separator) + separator.size());
    }
}

} // namespace

bool ReportGenerator::drawCursorTable(const QList<ViewEntry>& views, int width, int& height, int x, int y)
{
    height = 0;
    ParamSysLocker locker;
    ReportColumns columns = cursorTableColumns(views);
    if (columns.first().size() < 2)
        return true;
    keepReadingsInView(columns, m_painter->fontMetrics(), width);
    // The table leaves y() below itself.
    return drawTable(columns, width, height, x, y, true, true);
}

ReportColumns ReportGenerator::cursorTableColumns(const QList<ViewEntry>& views) const
{
    ParamSysLocker locker;
    ReportColumns columns;
    columns.append(QStringList(reportText(NameHeading) + QLatin1String(cursorNameSeparator) + reportText(KindHeading)));
    for (char suffix : valueColumnSuffixes)
        columns.append(QStringList(reportText(ValueHeading) + QLatin1Char(suffix)));
    for (const ViewEntry& entry : views) {
        const QString caption = viewCaption(entry);
        if (caption.isEmpty())
            continue;
        const bool pairView = isCursorPairView(entry);
        const int layout = entry.kind >= 0 && entry.kind < int(cellLayoutOfKind.size()) ? cellLayoutOfKind[size_t(entry.kind)] : 0;
        CursorNode* remembered = nullptr;
        for (const QString& name : entry.cursorNames) {
            CursorNode& cursor = reportCursor(name);
            const int kind = cursor.kindValue();
            if (kind == CursorNode::RectBoxKind || kind == CursorNode::AngularBoxKind)
                continue;
            if (kind != valueGateKind && kind != pathGateKind && cursor.reportFlag.value() == 0)
                continue;
            padColumns(columns);
            columns[0].append(caption + QLatin1String(cursorNameSeparator) + reportCursorName(cursor));
            CursorMeasurements* first = cursor.points->elementCount() > 0 ? cursor.point(0) : nullptr;
            // Value column k (0 to 3) is the table's column k + 1.
            const auto values = [&columns](int k) -> QStringList& { return columns[k + 1]; };
            if (layout == plainCellLayout && (kind == gateKind || kind == pathGateKind || kind == valueGateKind)) {
                if (!cursor.measurementEnabled.value()) {
                    for (int k = 0; k < valueColumns; ++k)
                        values(k).append(reportText(Placeholder));
                    continue;
                }
                gateCells(cursor, columns);
            } else if (layout > 0 && first) {
                const CellRow& row = cellLayouts[layout - 1];
                for (int k = 0; k < valueColumns; ++k) {
                    if (row[size_t(k)] == Cell::None)
                        continue;
                    const Leaf* leaf = cellLeaf(*first, row[size_t(k)]);
                    // The leg is shown as it stands.
                    values(k).append(row[size_t(k)] == Cell::P2 ? (leaf ? reportValueText(*leaf) : QString()) : cursorValueCell(leaf));
                }
            }
            if (kind == freehandKind && cursor.points->elementCount() >= 2) {
                padColumns(columns);
                const hmi::model::StyleHandle& across = cursor.styles.first;
                const hmi::model::StyleHandle& down = cursor.styles.second;
                Leaf* x0 = reportLeafOf(across.coordinateLeafOf(cursor.point(0)));
                Leaf* x1 = reportLeafOf(across.coordinateLeafOf(cursor.point(1)));
                Leaf* y0 = reportLeafOf(down.coordinateLeafOf(cursor.point(0)));
                Leaf* y1 = reportLeafOf(down.coordinateLeafOf(cursor.point(1)));
                if (x0 && x1 && y0 && y1) {
                    for (int k = 0; k < valueColumns; ++k)
                        values(k).removeLast();
                    values(0).append(cursorTableText(lengthFormat).arg(reportValueText(cursor.length)));
                    values(1).append(cursorValueCell(y0));
                    values(2).append(cursorValueCell(x0));
                    values(3).append(cursorTableText(extentFormat)
                                         .arg(reportFixedText(std::abs(cursorNumberOf(*y0) - cursorNumberOf(*y1)), *y0),
                                              reportFixedText(std::abs(cursorNumberOf(*x0) - cursorNumberOf(*x1)), *x0),
                                              labelTableText(y0->unit(), false), labelTableText(x0->unit(), false)));
                }
                padColumns(columns);
            }
            const bool pairs = kind == 1 || kind == 2 || kind == 3 || kind == 9 || kind == 11;
            if (layout != pairCellLayout || !pairView || !pairs || cursor.pairingFlag.value() || !first)
                continue;
            if (!remembered) {
                remembered = &cursor;
                continue;
            }
            // The remembered cursor stays: a further one is measured from it again.
            CursorMeasurements* p = remembered->point(0);
            const Leaf* path = cellLeaf(*p, Cell::P1);
            const Leaf* px = cellLeaf(*p, Cell::X);
            const Leaf* pz = cellLeaf(*p, Cell::Z);
            const Leaf* qp = cellLeaf(*first, Cell::P1);
            const Leaf* qx = cellLeaf(*first, Cell::X);
            const Leaf* qz = cellLeaf(*first, Cell::Z);
            if (!path || !px || !pz || !qp || !qx || !qz)
                continue;
            padColumns(columns);
            columns[0].append(caption + QLatin1String(cursorNameSeparator)
                              + cursorTableText(pairFormat).arg(remembered->primaryTextLeaf.value(), cursor.primaryTextLeaf.value()));
            const double a = std::abs(cursorNumberOf(*path) - cursorNumberOf(*qp));
            const double dx = std::abs(cursorNumberOf(*px) - cursorNumberOf(*qx));
            const double dz = std::abs(cursorNumberOf(*pz) - cursorNumberOf(*qz));
            values(0).append(differenceCell(path->label(), a, *path));
            values(1).append(differenceCell(pz->label(), dz, *pz));
            values(2).append(differenceCell(px->label(), dx, *px));
            values(3).append(differenceCell(cursorTableText(distanceLabel), std::sqrt(dx * dx + dz * dz), *path));
        }
    }
    padColumns(columns);
    return columns;
}

bool ReportGenerator::isCursorPairView(const ViewEntry& entry) const
{
    ParamSysLocker locker;
    int counts[3] = {0, 0, 0};
    for (const QString& name : entry.cursorNames) {
        CursorNode& cursor = reportCursor(name);
        if (cursor.pairingFlag.value())
            continue;
        switch (cursor.kindValue()) {
        case 1:
        case 11:
        case 9: ++counts[0]; break;
        case 3: ++counts[1]; break;
        case 2: ++counts[2]; break;
        default: break;
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (counts[k] == 2 && counts[(k + 1) % 3] == 0 && counts[(k + 2) % 3] == 0)
            return true;
    }
    return false;
}

} // namespace hmi::report

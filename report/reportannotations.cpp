// The report's annotation table: the same columns, order and texts as the annotation
// table of the annotations dock and its CSV export, drawn as one table or, when it is
// wider than the page, as parts stacked one under the other, each beginning with the
// annotation names.

#include "report/reportgenerator.h"

#include "annotations/annotationcolumns.h"
#include "model/document/rootsection.h"
#include "model/state/annotationcursornode.h"
#include "param/paramsys.h"
#include "report/reportgenerator_p.h"
#include "report/reporttexts.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace hmi::report {

using hmi::annotations::ShownAnnotationColumn;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// Room a cell keeps around its text.
constexpr int annotationCellPadding = 8;
// Space between two stacked parts.
constexpr int annotationPartGap = 5;

// Both callers hold the ParamSysLocker while they use the flags returned here. Without a root
// section the list is empty, which leaves the table with its name column alone.
QVector<ShownAnnotationColumn> shownColumns()
{
    hmi::model::RootSection* preferences = hmi::model::rootSectionNode();
    if (!preferences)
        return {};
    return hmi::annotations::shownAnnotationColumnPlaces(*preferences->annotationColumns());
}

// Scales the widths of the part's columns after its first by target / divisor and gives
// the last what the division leaves, so that the part's widths add up to target.
void fitPart(QVector<int>& widths, int begin, int end, int target, int divisor)
{
    if (end - begin < 2 || divisor <= 0)
        return;
    // The first column keeps its width, so the last one takes up that column's share as well as
    // the rounding: {60, 40, 100} with target 300 and divisor 200 becomes {60, 60, 150}, 270 in
    // all, and the last ends at 180.
    for (int k = begin + 1; k < end; ++k)
        widths[k] = int(unsigned(widths[k]) * unsigned(std::max(target, 0)) / unsigned(divisor));
    int sum = 0;
    for (int k = begin; k < end; ++k)
        sum += widths[k];
    widths[end - 1] = std::max(1, widths[end - 1] + target - sum);
}

} // namespace

// Builds the headings, adds a row per annotation found, evens out the columns and draws them. y is
// a copy here, so the caller learns of the space used through height and m_y; height stays 0 when
// no annotation is found.
bool ReportGenerator::drawAnnotationSection(const QStringList* annotationIds, int width, int& height, int x, int y)
{
    height = 0;
    if (!annotationIds || annotationIds->isEmpty())
        return true;
    AnnotationTableColumns columns;
    buildAnnotationColumns(columns);
    fillAnnotationRows(*annotationIds, columns);
    padAnnotationColumns(columns);
    if (columns.first().cells.isEmpty())
        return true;
    return drawAnnotationTable(columns, width, height, x, y, true, true, true);
}

// Column 0 is the name column, without a group, so columns is not empty afterwards. The others
// follow the order of shownColumns(), which fillAnnotationRows() relies on to place its cells.
void ReportGenerator::buildAnnotationColumns(AnnotationTableColumns& columns) const
{
    ParamSysLocker locker;
    columns.append({QString(), reportText(AnnotationNameHeading), {}});
    for (const ShownAnnotationColumn& shown : shownColumns()) {
        const Param* group = shown.flag->parentParam();
        columns.append({group ? group->label() : QString(), shown.flag->label(), {}});
    }
}

// An annotation adds its label to column 0 and one text to each shown column; an id without a
// match is skipped whole, so the rows stay aligned. The name is what follows the last separator,
// or the whole id if there is none.
void ReportGenerator::fillAnnotationRows(const QStringList& annotationIds, AnnotationTableColumns& columns) const
{
    ParamSysLocker locker;
    Param* list = hmi::annotations::annotationListOfFile(m_fileId);
    for (const QString& id : annotationIds) {
        const QString name = id.section(QLatin1String(reportAnnotationIdSeparator), -1);
        const hmi::model::AnnotationCursorNode* annotation = hmi::annotations::annotationOf(list->tryChild(name));
        if (!annotation)
            continue;
        columns[0].cells << annotation->label();
        int column = 1;
        for (const ShownAnnotationColumn& shown : shownColumns()) {
            // The flags cannot change under the lock; a list built elsewhere may be shorter.
            if (column >= columns.size())
                break;
            columns[column++].cells << hmi::annotations::annotationCellText(shown.place, *annotation);
        }
    }
}

// fillAnnotationRows() takes the lock anew, so a column hidden since the headings were built can
// leave the last columns without cells. drawAnnotationTable() counts rows by the first column, and
// this brings them all to the same length.
bool ReportGenerator::padAnnotationColumns(AnnotationTableColumns& columns)
{
    int longest = 0;
    for (const AnnotationColumn& column : qAsConst(columns))
        longest = std::max(longest, int(column.cells.size()));
    for (AnnotationColumn& column : columns) {
        while (column.cells.size() < longest)
            column.cells << QLatin1String(reportFillerText);
    }
    return true;
}

// Decides between one part and several. For several it replaces columns with a longer list in
// which the name column is repeated; partStarts holds indexes into that list, so the caller must
// use columns as it stands after the call. The widths leave out the one-pixel gap between
// neighbours.
AnnotationTableLayout ReportGenerator::annotationTableLayout(AnnotationTableColumns& columns,
                                                             const QVector<int>& natural, int width)
{
    AnnotationTableLayout layout;
    layout.widths = natural;
    if (columns.isEmpty())
        return layout;
    layout.partStarts << 0;
    const int count = int(columns.size());
    if (width == 0)
        return layout;
    int sum = 0;
    for (int w : natural)
        sum += w;
    // There is one gap fewer than there are columns: a width of 300 leaves four columns 297. The
    // sign is checked before the cast, as a negative value would turn into a huge unsigned one and
    // seem to fit.
    const int available = width + 1 - count;
    if (available >= 0 && unsigned(available) >= unsigned(sum)) {
        fitPart(layout.widths, 0, count, available, sum);
        return layout;
    }

    // The name column begins every part at its natural width, unless that leaves no room
    // for one more column; a further column then gets at least the room a cell's padding takes.
    const int firstWidth = std::max(1, std::min(natural.first(), width - 2 - annotationCellPadding));
    const AnnotationColumn first = columns.first();
    AnnotationTableColumns parted{first};
    QVector<int> widths{firstWidth};
    int start = 0;
    int running = firstWidth;
    const auto closePart = [&](int end) {
        fitPart(widths, start, end, width + 1 - (end - start), running);
    };
    for (int i = 1; i < count; ++i) {
        // A column wider than any part beside the name column is drawn as wide as the
        // page allows, its texts elided.
        const int columnWidth = std::max(1, std::min(natural.at(i), width - 2 - firstWidth));
        const bool partHoldsMore = int(parted.size()) - start > 1;
        // With width 300 and natural widths 80, 120, 90, 100 the running width goes from 80 to 201
        // and 292; 100 more would pass 299, so the first part closes as 80, 122, 96 and the last
        // column goes to a second part as 80, 219. partHoldsMore keeps a part from closing with
        // the name column alone, however narrow the page.
        if (partHoldsMore && running + columnWidth + 1 > width - 1) {
            closePart(int(parted.size()));
            start = int(parted.size());
            layout.partStarts << start;
            parted << first;
            widths << firstWidth;
            running = firstWidth;
        }
        parted << columns.at(i);
        widths << columnWidth;
        running += columnWidth + 1;
    }
    // The loop closes a part only when another begins, so the last one is closed here.
    closePart(int(parted.size()));
    columns = parted;
    layout.widths = widths;
    return layout;
}

// Measures the columns, has them laid out in parts and draws these one by one. A part that does
// not fit under the previous one moves to a new page instead of being split between its rows.
bool ReportGenerator::drawAnnotationTable(AnnotationTableColumns& columns, int width, int& height, int x, int& y,
                                          bool centred, bool groupRow, bool titleRow)
{
    height = 0;
    if (columns.isEmpty())
        return true;
    const QFontMetrics metrics = m_painter->fontMetrics();
    const int lineHeight = metrics.height();
    const int pitch = lineHeight + 5;
    const int boxHeight = lineHeight + 4;
    const int cellRows = int(columns.first().cells.size());
    const int rows = cellRows + (groupRow ? 1 : 0) + (titleRow ? 1 : 0);
    const int partHeight = rows * pitch;

    QVector<int> natural;
    for (const AnnotationColumn& column : qAsConst(columns)) {
        // Group labels have no say in the width; they are elided to the box they share.
        int w = metrics.boundingRect(column.title).width() + annotationCellPadding;
        for (const QString& cell : column.cells) {
            const int textWidth = metrics.boundingRect(cell).width();
            if (!cell.isEmpty() && textWidth + 7 >= w)
                w = textWidth + annotationCellPadding;
        }
        natural << w;
    }
    const AnnotationTableLayout layout = annotationTableLayout(columns, natural, width);
    const int parts = int(layout.partStarts.size());
    const int total = partHeight * parts + annotationPartGap * (parts - 1);
    const int bottomRoom = reportlayout::bottomMargin;
    // A table that starts at the top of a page stays there even when it is too tall, since a new
    // page would give it no more room.
    if (pageHeight() - y - bottomRoom < total && y > reportlayout::headerHeight) {
        newPage();
        y = m_y;
    }

    const int alignment = centred ? int(Qt::AlignHCenter | Qt::AlignVCenter) : int(Qt::AlignVCenter);
    const auto drawBox = [&](const QRect& box, const QBrush& brush, const QString& text) {
        m_painter->fillRect(box, brush);
        QString shown = text;
        elideToWidth(shown, reportTextRoom(box), metrics);
        m_painter->drawText(box, alignment, shown);
    };

    int top = y;
    for (int part = 0; part < parts; ++part) {
        const int begin = layout.partStarts.at(part);
        const int end = part + 1 < parts ? layout.partStarts.at(part + 1) : int(columns.size());
        if (part > 0) {
            top += partHeight + annotationPartGap;
            if (pageHeight() - top - bottomRoom < partHeight) {
                newPage();
                top = m_y;
            }
        }
        int rowTop = top;
        if (groupRow) {
            // Neighbours under one group share its box.
            int boxX = x;
            // A box closes at the part's end or where the next group differs: widths 80, 122, 96
            // with the last two in one group give boxes of 80 and 219, the gap between them
            // included.
            for (int k = begin, columnX = x; k < end; ++k) {
                const int next = columnX + layout.widths.at(k) + 1;
                if (k + 1 == end || columns.at(k + 1).group != columns.at(k).group) {
                    drawBox(QRect(boxX, rowTop, next - 1 - boxX, boxHeight), reportbrushes::grey(), columns.at(k).group);
                    boxX = next;
                }
                columnX = next;
            }
            rowTop += pitch;
        }
        // columnX must move before k does, as it adds the width of the column just drawn.
        for (int k = begin, columnX = x; k < end; columnX += layout.widths.at(k) + 1, ++k) {
            const int cellWidth = layout.widths.at(k);
            int cellTop = rowTop;
            if (titleRow) {
                // A title spans the empty titles to its right; those draw nothing.
                if (k == begin || !columns.at(k).title.isEmpty()) {
                    int span = cellWidth;
                    for (int j = k + 1; j < end && columns.at(j).title.isEmpty(); ++j)
                        span += layout.widths.at(j) + 1;
                    drawBox(QRect(columnX, cellTop, span, boxHeight), reportbrushes::midGrey(), columns.at(k).title);
                }
                cellTop += pitch;
            }
            for (const QString& cell : columns.at(k).cells) {
                drawBox(QRect(columnX, cellTop, cellWidth, boxHeight), reportbrushes::lightGrey(), cell);
                cellTop += pitch;
            }
        }
        y = top + partHeight;
    }
    height = total;
    // m_y only moves down here. Taking total off y brings it back to the table's top when all
    // parts are on one page.
    if (y > m_y)
        m_y = y;
    y -= total;
    return true;
}

} // namespace hmi::report

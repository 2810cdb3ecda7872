// The report's blocks that show the configuration tables: the first page's summary
// blocks, the configuration-details sections and the closing table of failing checks.

#include "report/reportdesignations.h"
#include "report/reportgenerator.h"
#include "report/reportrows.h"
#include "report/reporttexts.h"

#include "base/exception.h"
#include "model/config/configchecks.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

namespace hmi::report {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The member of the scan whose caption the layout block's scan line names beside B10's:
// one the scan tables leave out.
constexpr char reportSectionsScanLineMember[] = "delayValue";

// Splits the collected messages at ';' into rows under one label.
void reportSectionsAddMessages(ReportColumns& columns, const QString& label, const QString& collected)
{
    for (const QString& message : collected.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Trimming comes before the empty test because SkipEmptyParts keeps a part made of blanks,
        // such as the one left by the last separator.
        const QString text = message.trimmed();
        if (text.isEmpty())
            continue;
        columns[0].append(label);
        columns[1].append(text);
    }
}

} // namespace

// --- shared -----------------------------------------------------------------------------

void ReportGenerator::drawSectionTable(const QString& title, const ReportTable& table, int width, int& height, int x,
                                       int& y, int blocks)
{
    // Zeroed before the early return, so a caller that adds the height of an empty section moves
    // down by nothing.
    height = 0;
    // A section without rows leaves the page as it is: no title bar either.
    if (table.isEmpty())
        return;
    const int count = table.size();
    // A positive block count is taken as given. Otherwise the row count decides: five rows make
    // two blocks, six make three.
    const int k = blocks > 0 ? blocks : (count > 5 ? 3 : 2);
    // Division rounded up, so that no row is left without a place: 7 rows in 3 blocks give (7 + 2)
    // / 3 = 3 rows per block.
    const int perBlock = (count + k - 1) / k;
    QStringList headingsA{title};
    QStringList headingsB{QString()};
    drawBlockTable(width, height, x, y, k, perBlock, reportlayout::sectionGap, table, headingsA, headingsB);
}

// Puts the headings in as the first entry of each list, so even a table without rows hands
// drawTable a heading line, unlike drawSectionTable, which then draws nothing.
bool ReportGenerator::drawSummaryTable(const ReportTable& rows, const QString& headingA, const QString& headingB,
                                       int width, int& height, int x, int& y)
{
    QStringList labels{headingA};
    QStringList values{headingB};
    // Each pass appends once to both lists, which keeps a label and its value at the same index.
    // rowTexts fills the value first and the label second; swapping the arguments would swap the
    // columns.
    for (const ReportRow& row : rows) {
        QString value;
        QString label;
        rowTexts(row, value, label);
        labels.append(label);
        values.append(value);
    }
    ReportColumns columns{labels, values};
    return drawTable(columns, width, height, x, y, true, true);
}

// --- the first page ---------------------------------------------------------------------

bool ReportGenerator::drawProbeWedgeSummary(int width, int& height, int x, int y)
{
    // The format "%1Summary" filled with " - " gives " - Summary" as the second heading, so the
    // two heading cells read across as one title.
    return drawSummaryTable(probeWedgeTable(), reportText(InspectionTitle),
                            reportText(SummaryFormat).arg(reportText(CaptionSeparator)), width, height, x, y);
}

bool ReportGenerator::drawEncoderSummary(int width, int& height, int x, int y)
{
    return drawSummaryTable(buildEncoderSummaryTable(), reportText(EncoderHeading), QString(), width, height, x, y);
}

bool ReportGenerator::drawPartSummary(int width, int& height, int x, int y)
{
    return drawSummaryTable(partTable(), reportText(PartTitle),
                            reportText(SummaryFormat).arg(reportText(CaptionSeparator)), width, height, x, y);
}

bool ReportGenerator::drawScanSummaries(int width, int& height, int x, int y)
{
    height = 0;
    // The summaries stack downwards: y moves on by the height drawn for each scan before the next
    // one starts.
    for (const QString& name : m_scanNames) {
        QString title;
        const ReportTable rows = buildScanSummaryTable(name, title);
        int drawn = 0;
        drawSummaryTable(rows, title, reportText(ValueHeading), width, drawn, x, y);
        y += drawn;
        height = drawn;
    }
    return true;
}

// Draws the frame, the picture, the legend beside it and, when there are scans, a line of two
// captions below the legend. If the first scan can't be found, ParamNotFoundException leaves this
// method after the rest of the block has been painted.
bool ReportGenerator::drawLayoutBlock(const QPixmap* picture, int x, int y)
{
    // Taken for the node lookups below: reportConfig and reportScan expect the caller to hold the
    // tree lock.
    ParamSysLocker locker;
    // QPainter outlines a rectangle one pixel beyond the given size with a one-pixel pen, hence
    // the minus one to stay within the block.
    m_painter->drawRect(x, y, reportlayout::layoutBlockWidth - 1, reportlayout::layoutBlockHeight - 1);
    // Declared outside the branch because picture may point to it until the pixmap is drawn.
    QPixmap substitute;
    if (!picture) {
        substitute = QPixmap(reportlayout::layoutPictureWidth, reportlayout::layoutPictureHeight);
        // A new QPixmap has undefined contents, so it is filled before use.
        substitute.fill(Qt::white);
        picture = &substitute;
    }
    y += 10;
    m_painter->drawText(x + 5, y, reportText(LayoutCaption));
    drawFittedPixmap(*picture,
                     QRect(x + 5, y + 5, reportlayout::layoutPictureWidth, reportlayout::layoutPictureHeight));
    y += 5;
    QStringList legendA;
    QStringList legendB;
    // Walks the legend entries in pairs, symbol then name, from places 2 and 3 up to 14 and 15,
    // which makes a heading and six rows. The enum must keep these entries adjacent and in this
    // order.
    for (int text = LegendHeadingA; text <= LegendName6; text += 2) {
        legendA.append(reportText(ReportText(text)));
        legendB.append(reportText(ReportText(text + 1)));
    }
    ReportColumns legend{legendA, legendB};
    int height = 0;
    int legendY = y;
    drawTable(legend, reportlayout::layoutLegendWidth, height,
              x + 5 + reportlayout::layoutPictureWidth + 5, legendY, true, true);
    // Without scans the block has no scan line.
    if (m_scanNames.isEmpty())
        return true;
    // Only the first scan is consulted; its nodes supply captions here, not values.
    const hmi::model::ScanNode* scan = reportScan(reportConfig(m_fileId), m_scanNames.first());
    const QString first = scan->entry()->child(QLatin1String(reportSectionsScanLineMember))->longLabel();
    const QString second = memberOf(*scan, ScanMember::B10)->longLabel();
    // In the untranslated texts the line reads "(second, first)": the B10 caption comes before
    // that of the delayValue member.
    const QString line = reportText(ScanLineOpening) + second + reportText(ValueSeparator) + first
                       + reportText(ScanLineClosing);
    m_painter->drawText(x + 5, legendY + height + 15, line);
    return true;
}

// Lays out two columns: the layout block and the views on the left, the summaries on the right. t
// is the top handed to the next block, while m_y is the page position shared with the other
// drawing methods.
void ReportGenerator::drawFirstPageBlocks()
{
    int t = m_y;
    // Reads pageWidth() anew at each call, so the widths and the right column's start are those of
    // the page at that moment.
    const auto columns = [this](int& right, int& left, int& rightX) {
        const int width = pageWidth();
        right = int(width * reportlayout::rightColumnFactor);
        left = int(width * reportlayout::leftColumnFactor);
        rightX = int(width * reportlayout::leftColumnFactor + reportlayout::rightColumnOffset);
    };
    int right = 0;
    int left = 0;
    int rightX = 0;
    const bool summary = m_options & reportflags::summary;
    if (summary) {
        // A null pixmap is passed on as a null pointer, which makes drawLayoutBlock paint a white
        // picture instead.
        drawLayoutBlock(m_layoutPixmap.isNull() ? nullptr : &m_layoutPixmap, 0, t);
        int height = 0;
        columns(right, left, rightX);
        drawProbeWedgeSummary(right, height, reportlayout::probeWedgeSummaryX, t);
        columns(right, left, rightX);
        drawEncoderSummary(right, height, rightX, t);
        t += height + 5;
        columns(right, left, rightX);
        drawPartSummary(right, height, rightX, t);
        m_y += 35;
        t = m_y;
    }
    if (m_options & reportflags::views) {
        int height = 0;
        columns(right, left, rightX);
        drawCursorTable(m_views, left, height, 0, t);
        // A table that went on to a later page leaves the right column under its header.
        if (m_y < t)
            t = reportlayout::headerHeight;
    }
    if (summary) {
        int height = 0;
        columns(right, left, rightX);
        drawScanSummaries(right, height, rightX, t);
        // The page break is made only when details were asked for and a summary was drawn.
        if (m_options & reportflags::details)
            newPage();
    }
}

// --- the details ------------------------------------------------------------------------

bool ReportGenerator::drawInspectionSection(int width, int& height, int x, int y)
{
    drawSectionTable(reportText(InspectionTitle), buildInspectionTable(), width, height, x, y);
    return true;
}

bool ReportGenerator::drawPartSection(int width, int& height, int x, int y)
{
    drawSectionTable(reportText(PartTitle), buildPartTable(), width, height, x, y);
    return true;
}

// Draws one section per name, with build chosen by the caller as the method that makes the table
// and fills in the title. Only a section with rows moves y, so an empty one leaves no gap behind.
void ReportGenerator::drawItemSections(const QStringList& names,
                                       ReportTable (ReportGenerator::*build)(const QString&, QString&) const,
                                       int width, int& height, int x, int y)
{
    height = 0;
    for (const QString& name : names) {
        QString title;
        const ReportTable table = (this->*build)(name, title);
        drawSectionTable(title, table, width, height, x, y);
        if (!table.isEmpty())
            y += height + reportlayout::sectionGap;
    }
}

bool ReportGenerator::drawProbeSections(int width, int& height, int x, int y)
{
    drawItemSections(m_probeNames, &ReportGenerator::buildProbeTable, width, height, x, y);
    return true;
}

bool ReportGenerator::drawWedgeSections(int width, int& height, int x, int y)
{
    // Wedge tables are looked up by probe name too, so the probe list drives both kinds of
    // section.
    drawItemSections(m_probeNames, &ReportGenerator::buildWedgeTable, width, height, x, y);
    return true;
}

// Works like drawItemSections but can set a picture above each table. A null map, as the details
// pages pass, means no pictures at all.
bool ReportGenerator::drawScanSections(int width, int& height, int x, int y, const QHash<QString, QPixmap>* pictures)
{
    height = 0;
    for (const QString& name : m_scanNames) {
        QString title;
        const ReportTable table = buildScanTable(name, title);
        // A map without the scan's picture draws none for it.
        if (pictures && pictures->contains(name) && !pictures->value(name).isNull()) {
            drawCenteredPixmap(pictures->value(name));
            // drawCenteredPixmap is given no position, so the table that follows takes its top
            // from m_y and the running y is dropped.
            y = m_y;
        }
        drawSectionTable(title, table, width, height, x, y);
        if (!table.isEmpty())
            y += height + reportlayout::sectionGap;
    }
    return true;
}

bool ReportGenerator::drawProbeDetailsSection(int width, int& height, int x, int y)
{
    drawSectionTable(reportText(ProbeDetailsTitle), buildProbeDetailsTable(), width, height, x, y);
    return true;
}

bool ReportGenerator::drawEncoderSection(int width, int& height, int x, int y)
{
    height = 0;
    // Leaves height at zero, so nothing is drawn and the caller's position stands.
    if (!m_encoderMode1or2)
        return true;
    // Asks for three blocks whatever the row count, where the default would use two for up to five
    // rows.
    drawSectionTable(reportText(EncoderTitle), buildEncoderTable(), width, height, x, y, 3);
    return true;
}

bool ReportGenerator::drawScanExtraSections(int width, int& height, int x, int y)
{
    height = 0;
    for (const QString& name : m_scanNames) {
        const ReportTable table = buildScanExtraTable(name);
        if (table.isEmpty())
            continue;
        drawSectionTable(reportText(ScanExtraTitle), table, width, height, x, y);
        y += height + reportlayout::sectionGap;
    }
    return true;
}

void ReportGenerator::drawDetailSections()
{
    // Pairs an option flag with its drawing method. Array order is drawing order, so moving an
    // entry moves its section in the report.
    struct Section
    {
        uint flag;
        bool (ReportGenerator::*draw)(int, int&, int, int);
    };
    // The scans entry has no method because drawScanSections takes an extra picture argument and
    // does not fit the pointer type; the loop calls it directly.
    const Section sections[] = {
        {reportflags::inspection, &ReportGenerator::drawInspectionSection},
        {reportflags::part, &ReportGenerator::drawPartSection},
        {reportflags::probes, &ReportGenerator::drawProbeSections},
        {reportflags::wedges, &ReportGenerator::drawWedgeSections},
        {reportflags::scans, nullptr},
        {reportflags::summary, &ReportGenerator::drawProbeDetailsSection},
        {reportflags::encoder, &ReportGenerator::drawEncoderSection},
        {reportflags::scanExtra, &ReportGenerator::drawScanExtraSections},
    };
    for (const Section& section : sections) {
        if (!(m_options & section.flag))
            continue;
        // The sections receive y by value and height is local to each pass, so m_y alone tells the
        // next section where the previous one ended.
        int height = 0;
        if (section.draw)
            (this->*section.draw)(pageWidth(), height, 0, m_y + 5);
        else
            drawScanSections(pageWidth(), height, 0, m_y + 5, nullptr);
    }
}

// --- the closing section ----------------------------------------------------------------

QString ReportGenerator::collectCheckMessages(const Param* checkList, bool fileLevel, const QString& probeName,
                                              const QString& scanName)
{
    QString result;
    // A null list or a node of another type fails this cast and yields an empty string.
    auto* set = dynamic_cast<const hmi::model::ConfigCheckSet*>(checkList);
    if (!set)
        return result;
    const QString separator = reportText(MessageSeparator);
    for (Param* item : set->failingChecks()) {
        auto* check = dynamic_cast<const hmi::model::ConfigCheck*>(item);
        if (!check)
            continue;
        // The file level wins over a probe name, and a probe name over a scan name. With none of
        // them given the list stays empty.
        QStringList messages;
        if (fileLevel)
            messages = check->fileMessages();
        else if (!probeName.isEmpty())
            messages = check->probeMessages(probeName);
        else if (!scanName.isEmpty())
            messages = check->scanMessagesFor(scanName);
        for (const QString& message : messages)
            result += message + separator;
    }
    return result;
}

// Gathers the messages in the order file, scans, probes. The lock ends with this method; the
// result holds texts, not nodes, so it can be drawn afterwards.
ReportColumns ReportGenerator::closingColumns() const
{
    ReportColumns columns{{reportText(ClosingHeading)}, {reportText(ValueHeading)}};
    ParamSysLocker locker;
    try {
        hmi::model::FileNode* file = reportFile(m_fileId);
        const Param* checks = file->checks();
        // File messages carry an empty label, which sets them apart from the scan and probe rows.
        reportSectionsAddMessages(columns, QString(), collectCheckMessages(checks, true, QString(), QString()));
        for (const QString& name : m_scanNames) {
            const Param* element = file->config()->scans()->child(name);
            const QString messages = collectCheckMessages(checks, false, QString(), name);
            reportSectionsAddMessages(columns, reportText(ScanTitleFormat).arg(element->label()), messages);
        }
        // Counts positions in m_probeNames from 1, including probes without messages: if only the
        // second has any, its rows are labelled "Probe2".
        int number = 0;
        for (const QString& name : m_probeNames) {
            ++number;
            // A probe that has gone ends the list.
            file->config()->probes()->child(name);
            const QString messages = collectCheckMessages(checks, false, name, QString());
            reportSectionsAddMessages(columns, QLatin1String(reportProbeLabel) + QString::number(number), messages);
        }
    } catch (const hmi::param::ParamNotFoundException&) {
        // A scan or probe that has gone ends the list with what was gathered.
    }
    // One entry means only the heading is there. Empty columns are returned so that
    // drawClosingSection draws no table.
    if (columns[0].size() == 1)
        return {};
    return columns;
}

bool ReportGenerator::drawClosingSection(int x, int y)
{
    ReportColumns columns = closingColumns();
    if (columns.isEmpty())
        return true;
    int height = 0;
    return drawTable(columns, pageWidth(), height, x, y, true, true);
}

} // namespace hmi::report

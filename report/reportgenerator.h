#pragma once
// The PDF report of one open file. The caller creates a generator for the file, reads the
// option flags of the preferences, hands over the pictures and the view lists, and calls
// generate() once; the generator owns the printer and the painter of that run.
//
//     ReportGenerator generator(fileId, QString());
//     uint flags = 0;
//     ReportGenerator::readOptions(flags);
//     generator.setPixmaps(layout, sheet, QPixmap(), QPixmap());
//     generator.setContent({}, &annotationIds, flags);
//     if (!generator.generate(fileName)) ...

#include "report/reporttable.h"

#include <QBrush>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>

class QFontMetrics;

namespace hmi::param {
class Param;
}
namespace hmi::model {
class CursorNode;
}
class QPainter;
class QPrinter;
class QRect;

namespace hmi::report {

struct ReportRowContext;

// One view of the sheet that belongs to the report's file: its type code, the name of its
// node in the file's view list, its cursors' names in the view's order, and the number
// its caption carries (none for 0 or less).
struct ViewEntry
{
    QString viewName;
    int kind = 0;
    QStringList cursorNames;
    int number = 0;
};

// A measured value of a cursor: where it is read (groups 0 to 4 the cursor's points 0,
// 0, 2, 1 and 3; 5 and 6 its first and second measurement record) and what is read
// (quantity 1 to 17; 0 is a line's title, not a value).
struct MeasurementDescriptor
{
    int group = 0;
    int quantity = 0;
};
// The first descriptor of the list with the quantity of the given one; -1 when none has it.
int indexOfQuantity(const QList<MeasurementDescriptor>& descriptors, const MeasurementDescriptor& descriptor);

// The cells of a table, column by column; the first cell of a column is its heading.
using ReportColumns = QList<QStringList>;

// Which measurements a kind of view shows: the table's columns (the first holds the
// lines' titles), and for each cursor kind what a cursor of that kind fills and from
// which source group. A descriptor of quantity 0 opens a line; any other lands in the
// column of its quantity, whatever the column's group.
struct MeasurementLayout
{
    QList<MeasurementDescriptor> columns;
    QHash<int, QList<MeasurementDescriptor>> cursors;
};

// One column of the report's annotation table: the title of the group its switch belongs
// to (empty for the name column), its own title, and one cell per annotation.
struct AnnotationColumn
{
    QString group;
    QString title;
    QStringList cells;
};
using AnnotationTableColumns = QList<AnnotationColumn>;

// The parts an annotation table wider than the page is drawn in, one under the other:
// the columns of each part (the first being a copy of the name column) and their widths.
struct AnnotationTableLayout
{
    QVector<int> widths;
    // Index of each part's first column; a part ends where the next begins.
    QVector<int> partStarts;
};

namespace reportflags {
inline constexpr uint details = 0x1;
inline constexpr uint inspection = 0x2;
inline constexpr uint probes = 0x4;
inline constexpr uint wedges = 0x8;
inline constexpr uint scans = 0x10;
inline constexpr uint encoder = 0x20;
inline constexpr uint views = 0x100;
inline constexpr uint scanExtra = 0x200;
inline constexpr uint firstPicture3d = 0x400;
inline constexpr uint secondPicture3d = 0x1000;
inline constexpr uint part = 0x4000;
inline constexpr uint closing = 0x8000;
inline constexpr uint annotations = 0x10000;
inline constexpr uint summary = 0x20000;
} // namespace reportflags

// The page layout in report pixels (1/96 inch).
namespace reportlayout {
inline constexpr int resolution = 96;
inline constexpr int headerHeight = 76;
inline constexpr int logoSize = 64;
inline constexpr int bottomMargin = 30;
inline constexpr int titlePointSize = 18;
inline constexpr int titleWeight = 75;
inline constexpr int identificationPointSize = 9;
inline constexpr int pagePointSize = 7;
inline constexpr float titleX = 80.0f;
inline constexpr float identificationY = 70.0f;
inline constexpr int centeredPictureWidth = 400;
inline constexpr double rightColumnFactor = 0.35;
inline constexpr double leftColumnFactor = 0.6;
inline constexpr int rightColumnOffset = 22;
inline constexpr int pictureLimitSummary = 300;
inline constexpr int pictureLimitDetails = 500;
inline constexpr float pictureCentring = 0.5f;
inline constexpr int probeWedgeSummaryX = 210;
inline constexpr int layoutBlockWidth = 204;
inline constexpr int layoutBlockHeight = 160;
inline constexpr int layoutPictureWidth = 66;
inline constexpr int layoutPictureHeight = 44;
inline constexpr int layoutLegendWidth = 125;
inline constexpr int sectionGap = 5;
} // namespace reportlayout

// The folder of the custom report logos and the logo path of a preference value: its
// file-name part only, so that no value leads out of the folder; empty for no logo.
QString reportLogoFolder();
QString reportLogoPathFor(const QString& preferenceValue);

class ReportGenerator
{
public:
    ReportGenerator(const QString& fileId, const QString& scanName);
    ~ReportGenerator();
    ReportGenerator(const ReportGenerator&) = delete;
    ReportGenerator& operator=(const ReportGenerator&) = delete;

    // ORs the option flags of the preferences into flags.
    static void readOptions(uint& flags);
    void setPixmaps(const QPixmap& layout, const QPixmap& sheet, const QPixmap& first3d, const QPixmap& second3d);
    void setContent(const QList<ViewEntry>& views, const QStringList* annotations, uint flags);

    // Writes the report to fileName; false when it could not be written whole, and then
    // nothing is left under that name. A null name writes nothing and succeeds.
    bool generate(const QString& fileName);

    // Settles which scans and probes the report covers: the scans in scan order, the probes
    // they use in probe order, each once. False when the walk failed; the lists then hold
    // what was collected before.
    bool prepareScope();
    const QStringList& scanNames() const { return m_scanNames; }
    const QStringList& probeNames() const { return m_probeNames; }
    bool hasKind0or1Scan() const { return m_hasKind0or1Scan; }
    bool hasKind2or3Scan() const { return m_hasKind2or3Scan; }
    int configKind() const { return m_configKind; }
    bool encoderMode1or2() const { return m_encoderMode1or2; }

    // The identification rows of the inspection, of the probes of the scope and of their
    // wedges; and the part's rows. A file, probe or wedge that is not there throws.
    ReportTable probeWedgeTable() const;
    ReportTable partTable() const;

    // The configuration tables: the rows each section or summary block shows, from the
    // file's configuration as it stands (the summary flag of the options and the scope
    // choose among them). A name that is not in the configuration throws.
    ReportTable buildEncoderTable() const;
    ReportTable buildEncoderSummaryTable() const;
    ReportTable buildInspectionTable() const;
    ReportTable buildPartTable() const;
    ReportTable buildProbeTable(const QString& probeName, QString& title) const;
    ReportTable buildWedgeTable(const QString& probeName, QString& title) const;
    ReportTable buildProbeDetailsTable() const;
    ReportTable buildScanTable(const QString& scanName, QString& title) const;
    ReportTable buildScanSummaryTable(const QString& scanName, QString& title) const;
    ReportTable buildScanExtraTable(const QString& scanName) const;

    // The first page's summary blocks at (x, y), each as wide as given; height is what
    // the block used. drawScanSummaries stacks one table per scan of the scope.
    bool drawLayoutBlock(const QPixmap* picture, int x, int y);
    bool drawProbeWedgeSummary(int width, int& height, int x, int y);
    bool drawEncoderSummary(int width, int& height, int x, int y);
    bool drawPartSummary(int width, int& height, int x, int y);
    bool drawScanSummaries(int width, int& height, int x, int y);

    // The configuration-details sections: a title bar over the rows in two or three
    // blocks side by side. A section without rows draws nothing. The scan sections draw
    // each scan's picture of the map first, when the map holds one.
    bool drawInspectionSection(int width, int& height, int x, int y);
    bool drawPartSection(int width, int& height, int x, int y);
    bool drawProbeSections(int width, int& height, int x, int y);
    bool drawWedgeSections(int width, int& height, int x, int y);
    bool drawScanSections(int width, int& height, int x, int y, const QHash<QString, QPixmap>* pictures);
    bool drawProbeDetailsSection(int width, int& height, int x, int y);
    bool drawEncoderSection(int width, int& height, int x, int y);
    bool drawScanExtraSections(int width, int& height, int x, int y);
    // One section's table under its title: the rows in k blocks (3 for more than five
    // rows, else 2, unless blocks is given) of n = ceil(rows / k) rows. y is left at the
    // blocks' top, height is a block's height; a table without rows draws nothing.
    void drawSectionTable(const QString& title, const ReportTable& table, int width, int& height, int x, int& y,
                          int blocks = 0);

    // The messages of the file's failing checks for the file, a probe or a scan, each
    // followed by the message separator; and the closing table of them all.
    static QString collectCheckMessages(const hmi::param::Param* checkList, bool fileLevel, const QString& probeName,
                                        const QString& scanName);
    ReportColumns closingColumns() const;
    bool drawClosingSection(int x, int y);

    // The texts of the per-view tables. The caption of a view: its kind and the number of
    // the scan it shows, after the entry's number; empty for a view without a scan or a
    // kind above 41. A view the file's view list lacks throws the common exception, a node
    // there that is no view std::bad_cast.
    QString viewCaption(const ViewEntry& entry) const;
    // A line's title for a measurement of the cursor, long or short.
    static QString measurementGroupTitle(const MeasurementDescriptor& descriptor,
                                         const hmi::model::CursorNode& cursor, bool longForm);
    // The column title of a quantity.
    static QString measurementName(const MeasurementDescriptor& descriptor);
    // The leaf that holds the measured value; null where the cursor has none: a record
    // not switched on or not carried, a point the cursor lacks, a quantity its scan does
    // not give, a group or quantity outside the tables.
    static hmi::param::Param* measurementLeaf(const MeasurementDescriptor& descriptor, hmi::model::CursorNode& cursor);

    // The per-view measurement tables at the end of the details: one table per view,
    // each 5 pixels below the one before; false when a view's drawing failed (the views
    // after it are left out). A view whose kind has no layout, or whose cursors give no
    // line, draws nothing.
    bool drawMeasurementTables(const QList<ViewEntry>& views);
    bool drawViewMeasurementTable(const ViewEntry& entry, int width, int& height, int x, int& y);
    // The table of one view as drawViewMeasurementTable draws it: headings, a line per
    // title of each cursor that holds readings, the difference lines, and only the
    // columns that apply to the view's scan and the encoder.
    ReportColumns measurementTable(const ViewEntry& entry);
    void startMeasurementTable(ReportColumns& table, const ViewEntry& entry, const MeasurementLayout& layout) const;
    // Makes all columns as long as the longest with the filler text; always true.
    static bool padColumns(ReportColumns& table);
    // The text of one cell: the leaf's text, a composed text, or the placeholder where the
    // cursor has no such value.
    static QString measurementText(const MeasurementDescriptor& descriptor, hmi::model::CursorNode& cursor);
    void addDifferenceLines(ReportColumns& table, const ViewEntry& entry, const MeasurementLayout& layout);
    static void addDifferenceLine(ReportColumns& table, const MeasurementLayout& layout, hmi::model::CursorNode& first,
                                  hmi::model::CursorNode& second);
    void pruneMeasurementColumns(ReportColumns& table, const ViewEntry& entry, const MeasurementLayout& layout) const;
    // The layout of a view kind; one without columns for a kind that has no table.
    MeasurementLayout measurementLayout(int viewKind) const { return m_measurementLayouts.value(viewKind); }

    // The table of the cursors of the views on page 1: per listed cursor its view and
    // name and up to four of its values, as the view's kind shows them; a freehand
    // cursor its extent; the two cursors of a pair view a line of their differences.
    // True when nothing is drawn. y is the table's top; y() is left below it.
    bool drawCursorTable(const QList<ViewEntry>& views, int width, int& height, int x, int y);
    ReportColumns cursorTableColumns(const QList<ViewEntry>& views) const;
    // Whether the view's cursors that are not kept out of pairs make one pair of a class
    // (kinds 1, 11 and 9; kind 3; kind 2) and nothing of the others.
    bool isCursorPairView(const ViewEntry& entry) const;

    // The annotation table at the end of the report: the name column, then the columns
    // the annotation-column preferences show, in the annotation table's order and with
    // its texts. Ids name annotations of the file's annotation list by their last piece;
    // other elements are skipped. Nothing is drawn without a row. y is the section's top;
    // y() is left below it.
    bool drawAnnotationSection(const QStringList* annotationIds, int width, int& height, int x, int y);
    void buildAnnotationColumns(AnnotationTableColumns& columns) const;
    void fillAnnotationRows(const QStringList& annotationIds, AnnotationTableColumns& columns) const;
    static bool padAnnotationColumns(AnnotationTableColumns& columns);
    // Draws the table under a group row and a title row, each when asked; a table wider
    // than width is drawn in stacked parts (annotationTableLayout), 5 pixels apart. y
    // is left at the table's top, height is the table's height.
    bool drawAnnotationTable(AnnotationTableColumns& columns, int width, int& height, int x, int& y, bool centred,
                             bool groupRow, bool titleRow);
    // The widths of the columns for a table width (natural ones when it is 0): one
    // part, stretched to the width, or parts that each begin with a copy of the first
    // column, inserted into columns, and hold at least one further column; a column too
    // wide for any part beside the first is narrowed to fit, its texts elided.
    static AnnotationTableLayout annotationTableLayout(AnnotationTableColumns& columns, const QVector<int>& natural,
                                                       int width);

    // The table under page 1's header that identifies the file: part or report file,
    // the file, with the summary the container's format counts and two inspection
    // settings, then the date; drawn across the page at y(). A file that is not open
    // throws.
    ReportColumns fileBlockColumns() const;
    bool drawFileBlock();
    // One column per data source of the inspection settings: the source's name over its
    // label. An empty list draws nothing.
    ReportColumns inspectionListColumns() const;
    bool drawInspectionListBlock();

    // Opens a page output on path at report resolution, with the page font; false when the
    // painter cannot begin. generate() uses it; so do tests of the single blocks.
    bool beginOutput(const QString& path);
    // Closes the output; false when the painter could not end (the file is incomplete).
    bool endOutput();

    // The page blocks; y() is where the next block starts on the current page.
    void newPage();
    void drawPageHeader();
    void drawFooter(bool lastPage);
    void drawFullWidthPixmap(const QPixmap& picture);
    void drawPixmapPair(const QPixmap& first, const QPixmap& second);
    void drawCenteredPixmap(const QPixmap& picture);
    void drawFittedPixmap(const QPixmap& picture, const QRect& box);

    // Draws the columns as a table; a table that does not fit under y starts on the next
    // page, and one taller than a page goes on over the following pages, its heading row
    // repeated. y is left at the top of the table's last part, height is that part's height.
    bool drawTable(ReportColumns& columns, int width, int& height, int x, int& y, bool centred, bool shadedHeading);
    // Lays a long two-column table out as blocks side by side under a title row held by
    // headingsA and headingsB; a table without rows draws nothing.
    bool drawBlockTable(int width, int& height, int x, int& y, int blocks, int rowsPerBlock, int gap,
                        const ReportTable& table, QStringList& headingsA, QStringList& headingsB);
    static bool elideToWidth(QString& text, const QRect& box, const QFontMetrics& metrics);
    static bool rowTexts(const ReportRow& row, QString& value, QString& label);

    // The column widths drawTable uses: natural ones, or scaled to fill width when it is
    // not 0; and the width of each heading cell, spanning the empty headings to its right
    // (0 for an empty heading).
    static QVector<int> columnWidths(const ReportColumns& columns, const QFontMetrics& metrics, int width);
    static QVector<int> headingWidths(const ReportColumns& columns, const QVector<int>& widths);

    int y() const { return m_y; }
    int pageNumber() const { return m_pageNumber; }
    int pageWidth() const;
    int pageHeight() const;
    QPainter* painter() const { return m_painter.get(); }
    const QFont& font() const { return m_font; }
    uint options() const { return m_options; }

private:
    bool drawPages(const QString& fileName, const QString& outputPath);
    void drawDetailPictures();
    void drawFirstPageBlocks();
    // The configuration's nodes and the conditions of this run that the tables test.
    ReportRowContext tableContext() const;
    // One section per name, each 5 pixels below the blocks of the one before.
    void drawItemSections(const QStringList& names, ReportTable (ReportGenerator::*build)(const QString&, QString&) const,
                          int width, int& height, int x, int y);
    void drawDetailSections();
    bool drawSummaryTable(const ReportTable& rows, const QString& headingA, const QString& headingB, int width,
                          int& height, int x, int& y);
    void drawTableRow(const ReportColumns& columns, int row, const QVector<int>& widths,
                      const QVector<int>& headings, int x, int top, int lineHeight, bool centred, bool shadedHeading);

    int m_pageNumber = 1;
    int m_y = 0;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QPrinter> m_printer;
    QString m_reportPath;
    QFont m_font;
    QString m_fileId;
    QString m_scanName;
    QStringList m_scanNames;
    QStringList m_probeNames;
    bool m_hasKind0or1Scan = false;
    bool m_hasKind2or3Scan = false;
    int m_configKind = 0;
    bool m_encoderMode1or2 = false;
    QPixmap m_layoutPixmap;
    QPixmap m_sheetPixmap;
    QPixmap m_view3dPixmap1;
    QPixmap m_view3dPixmap2;
    QList<ViewEntry> m_views;
    QStringList m_annotations;
    uint m_options = 0;
    QHash<int, MeasurementLayout> m_measurementLayouts;

    void initMeasurementLayouts();
    hmi::model::CursorNode& reportCursor(const QString& name) const;
};

} // namespace hmi::report

// The layout picture drawn into pixmaps: the frame, splits at their truncated sizes,
// trees of three parts made pairs, documents that get only the frame, the pane labels
// by item kind, content and scan, labels placed across or down a pane, and the
// highlighted pane filled from the first open file's palette.

#include "model/document/tests/documentfixture.h"

#include "base/exception.h"
#include "base/palettetheme.h"
#include "layout/layoutsheetwidget.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"

#include <QImage>

#include <limits>

using namespace documenttest;
using namespace hmi::layout;

namespace {

// One pane to place in a test sheet. The rows fill it by position, as in {view, 2, 1, 1}, so the
// order of these fields matters to every table below.
struct Part
{
    QString kind;
    int content;
    int scan;
    // A share, not pixels: parts of 1 and 3 get a quarter and three quarters of the sheet. It is
    // not used when there is only one part.
    int size;
};

// A one-sheet document whose root holds the parts in the orientation (one part: a
// single pane); scanKinds fills the entry.
HLayoutDoc sheetOf(int orientation, const QList<Part>& parts, const QList<int>& scanKinds = {2})
{
    HLayoutDoc doc;
    LayoutSheet sheet;
    // With a single part the root itself is the pane: it gets no children, the item carries the
    // root's id, and the orientation is ignored.
    if (parts.size() == 1) {
        LayoutItemRecord record(sheet.root.id);
        record.itemKind = parts.first().kind;
        record.contentId = parts.first().content;
        record.scanIndex = parts.first().scan;
        sheet.items.push_back(record);
    } else {
        // The tables below use 2 for side by side, 1 for stacked and 3 as a value the drawing does
        // not know.
        sheet.root.orientation = orientation;
        for (const Part& part : parts) {
            LayoutSplitChild child;
            child.size = part.size;
            // The item is tied to its pane by the node's id alone, so it has to be built from the
            // same child that is pushed into the split.
            LayoutItemRecord record(child.node.id);
            record.itemKind = part.kind;
            record.contentId = part.content;
            record.scanIndex = part.scan;
            sheet.items.push_back(record);
            sheet.root.children.push_back(child);
        }
    }
    // One window holding one sheet, the shape that gets its splits drawn. Tests for other shapes
    // start from this document and change it.
    doc.windows = {{sheet}};
    LayoutEntry entry;
    // Scans are stored under indexes 0 to n-1. The default {2} stores one scan of kind 2 at index
    // 0, so a part naming scan 4 refers to a scan that is not stored.
    entry.scanCount = scanKinds.size();
    for (int i = 0; i < scanKinds.size(); ++i)
        entry.scanKinds.insert(i, scanKinds.at(i));
    doc.files = {entry};
    // More than one scan makes it a multi-scan layout, the case where labels carry a scan number.
    doc.kind = scanKinds.size() > 1 ? HLayoutDoc::MultiScanLayout : HLayoutDoc::SingleScanLayout;
    return doc;
}

const QString empty = QStringLiteral("LayoutItemDefault");
const QString view = QStringLiteral("HViewFrame");

// Fixed colours keep the desktop theme out of the pictures, so lines and letters come out dark on
// white whatever the machine.
QPalette blackOnWhite()
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Active, QPalette::Text, Qt::black);
    return palette;
}

// Draws through the free function into a pixmap of the given size, with no widget shown. The
// result is an image because single pixels can be read from that.
QImage pictureOf(const HLayoutDoc& doc, const QSize& size, bool labels)
{
    QPixmap pixmap(size);
    buildLayoutWidget(doc, nullptr, &pixmap, blackOnWhite(), labels);
    return pixmap.toImage();
}

bool isDark(const QImage& image, int x, int y)
{
    // Smoothed letter edges are grey, so a pixel counts as dark only when it is nearer to black
    // than to white.
    return qGray(image.pixel(x, y)) < 128;
}

// Vertical lines show up as single columns in this list, provided the row does not run along a
// horizontal line, which would make every column dark.
QList<int> darkColumns(const QImage& image, int y)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        if (isDark(image, x, y))
            columns << x;
    }
    return columns;
}

// The same along a column, to find horizontal lines.
QList<int> darkRows(const QImage& image, int x)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (isDark(image, x, y))
            rows << y;
    }
    return rows;
}

// The dark pixels strictly inside the rectangle.
QRect darkBounds(const QImage& image, const QRect& inside)
{
    // Starts as a null rectangle, and uniting with a null one gives the other operand. The result
    // is thus still null when nothing dark was found, which the label tests rely on.
    QRect bounds;
    // The outermost pixels are skipped so that a frame or split line on the rectangle's edge is
    // not taken for part of a label.
    for (int y = inside.top() + 1; y < inside.bottom(); ++y) {
        for (int x = inside.left() + 1; x < inside.right(); ++x) {
            if (isDark(image, x, y))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace

// Lets a document be a column of a test table. The macro has to stand outside any namespace and
// before the first addColumn that uses the type.
Q_DECLARE_METATYPE(HLayoutDoc)

class TestLayoutSheetWidget : public Fixture
{
    Q_OBJECT

private slots:
    void drawsSplits_data()
    {
        QTest::addColumn<HLayoutDoc>("doc");
        QTest::addColumn<QList<int>>("columnsAcross");
        QTest::addColumn<QList<int>>("rowsDown");
        // Lines fall on the first and last pixel, so a 66 by 44 picture has its frame at 0 and 65
        // across, and at 0 and 43 down.
        QTest::newRow("one pane") << sheetOf(0, {{empty, -1, 0, 1}}) << QList<int>{0, 65} << QList<int>{0, 43};
        QTest::newRow("1 and 3 side by side") << sheetOf(2, {{empty, -1, 0, 1}, {empty, -1, 0, 3}})
                                              << QList<int>{0, 16, 65} << QList<int>{0, 43};
        // A third of 65 is 21.67 and two thirds are 43.33, giving 21 and 43 once truncated.
        // Rounding would move the first line to 22.
        QTest::newRow("three parts made pairs")
            << sheetOf(2, {{empty, -1, 0, 10}, {empty, -1, 0, 10}, {empty, -1, 0, 10}})
            << QList<int>{0, 21, 43, 65} << QList<int>{0, 43};
        QTest::newRow("stacked halves") << sheetOf(1, {{empty, -1, 0, 5}, {empty, -1, 0, 5}})
                                        << QList<int>{0, 65} << QList<int>{0, 21, 43};
        QTest::newRow("unknown orientation draws the outline")
            << sheetOf(3, {{empty, -1, 0, 5}, {empty, -1, 0, 5}}) << QList<int>{0, 65} << QList<int>{0, 43};
        // From here on the documents hold a split that would show at column 32, half of 65
        // truncated. Its absence proves that only the frame was drawn.
        HLayoutDoc session = sheetOf(2, {{empty, -1, 0, 1}, {empty, -1, 0, 1}});
        session.kind = HLayoutDoc::SessionLayout;
        QTest::newRow("session: frame only") << session << QList<int>{0, 65} << QList<int>{0, 43};
        HLayoutDoc twoSheets = sheetOf(2, {{empty, -1, 0, 1}, {empty, -1, 0, 1}});
        // The second sheet repeats the first, so the number of sheets is the only thing that
        // differs from a drawable document.
        twoSheets.windows.first().append(twoSheets.windows.first().first());
        QTest::newRow("two sheets: frame only") << twoSheets << QList<int>{0, 65} << QList<int>{0, 43};
        HLayoutDoc noFile = sheetOf(2, {{empty, -1, 0, 1}, {empty, -1, 0, 1}});
        noFile.files.clear();
        QTest::newRow("no file: frame only") << noFile << QList<int>{0, 65} << QList<int>{0, 43};
    }
    void drawsSplits()
    {
        QFETCH(HLayoutDoc, doc);
        QFETCH(QList<int>, columnsAcross);
        QFETCH(QList<int>, rowsDown);
        const QImage image = pictureOf(doc, QSize(66, 44), false);
        // Row 30 avoids the horizontal lines at 0, 21 and 43, and column 30 avoids the vertical
        // ones at 0, 16, 21, 43 and 65. Labels are off because their letters would count as dark
        // too.
        QCOMPARE(darkColumns(image, 30), columnsAcross);
        QCOMPARE(darkRows(image, 30), rowsDown);
    }

    void iconsHaveNoLabels()
    {
        // The summary pane is on the right, so its label is looked for between the split at 32 and
        // the frame at 65.
        const HLayoutDoc doc = sheetOf(2, {{empty, -1, 0, 1}, {QStringLiteral("LayoutItemSummary"), -1, 0, 1}});
        const QImage icon = pictureOf(doc, QSize(16, 16), false);
        // The frame is wider than the icon: its sides fall outside, the split inside.
        QCOMPARE(darkColumns(icon, 8), QList<int>{7});
        const QImage labelled = pictureOf(doc, QSize(66, 44), true);
        const QImage plain = pictureOf(doc, QSize(66, 44), false);
        // The unlabelled picture is checked first: it proves the area holds no lines, so what is
        // dark in the labelled one must be the label.
        QVERIFY(darkBounds(plain, QRect(32, 0, 33, 43)).isNull());
        QVERIFY(!darkBounds(labelled, QRect(32, 0, 33, 43)).isNull());
    }

    void placesLabels()
    {
        // A narrow tall pane writes down, a wide one across, each centred in its pane.
        const HLayoutDoc doc = sheetOf(2, {{QStringLiteral("LayoutItemMeasurement"), -1, 0, 1},
                                           {QStringLiteral("LayoutItemMeasurement"), -1, 0, 4}});
        // Shares of 1 and 4 put the split at column 13, a fifth of 65. The left pane is then 13
        // wide and 43 tall, the right one 52 wide.
        const QImage image = pictureOf(doc, QSize(66, 44), true);
        const QRect down = darkBounds(image, QRect(0, 0, 13, 43));
        const QRect across = darkBounds(image, QRect(13, 0, 52, 43));
        QVERIFY2(down.height() > down.width(), qPrintable(QStringLiteral("%1x%2").arg(down.width()).arg(down.height())));
        QVERIFY2(across.width() > across.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(across.width()).arg(across.height())));
        // The gap from the split to the label should match the gap from the label to the frame at
        // 65. A small difference is allowed because the bounds measure the drawn letters, whose
        // side margins vary with the font.
        QVERIFY(qAbs((across.left() - 13) - (65 - across.right())) <= 2);
        QVERIFY(qAbs(across.top() - (43 - across.bottom())) <= 3);
    }

    void labelTexts_data()
    {
        // The expected text is that of the first part. A null unit means the item has no state;
        // otherwise the unit becomes its amplitudeMode value.
        QTest::addColumn<HLayoutDoc>("doc");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty pane") << sheetOf(0, {{empty, -1, 0, 1}}) << QString() << QStringLiteral("E");
        QTest::newRow("empty pane with content 2") << sheetOf(0, {{empty, 2, 0, 1}}) << QString()
                                                   << QStringLiteral("E");
        QTest::newRow("summary") << sheetOf(0, {{QStringLiteral("LayoutItemSummary"), -1, 0, 1}}) << QString()
                                 << QStringLiteral("Sum");
        QTest::newRow("3D model, content 2") << sheetOf(0, {{QStringLiteral("LayoutItemModel3D"), 2, 0, 1}})
                                             << QString() << QStringLiteral("Alt");
        QTest::newRow("view of kind name") << sheetOf(0, {{view, 7, 0, 1}}) << QString() << QStringLiteral("C-Scan");
        QTest::newRow("view without kind name") << sheetOf(0, {{view, 5, 0, 1}}) << QString() << QString();
        // Content 0 is labelled by the kind of the scan it shows, looked up in the stored scans. A
        // kind without a short name and a scan that is not stored both give an empty label.
        QTest::newRow("scan view, kind 0") << sheetOf(0, {{view, 0, 0, 1}}, {0}) << QString() << QStringLiteral("S");
        QTest::newRow("scan view, kind 1") << sheetOf(0, {{view, 0, 0, 1}}, {1}) << QString()
                                           << QStringLiteral("Lin");
        QTest::newRow("scan view, kind 3") << sheetOf(0, {{view, 0, 0, 1}}, {3}) << QString() << QString();
        QTest::newRow("scan view, scan not stored") << sheetOf(0, {{view, 0, 4, 1}}, {0}) << QString() << QString();
        QTest::newRow("negative content") << sheetOf(0, {{view, -1, 0, 1}}) << QString() << QString();
        QTest::newRow("percent") << sheetOf(0, {{view, 1, 0, 1}}) << QStringLiteral("Value0")
                                 << QStringLiteral("A-Scan%");
        QTest::newRow("depth") << sheetOf(0, {{view, 1, 0, 1}}) << QStringLiteral("Value1")
                               << QStringLiteral("A-Scan\u21d3");
        QTest::newRow("other unit") << sheetOf(0, {{view, 1, 0, 1}}) << QStringLiteral("Value7")
                                    << QStringLiteral("A-Scan");
        // Scans are counted from 1 in the label, so index 1 reads as 2. The parts are in the order
        // 1, 0 so that the tested first item has the index that is not zero.
        QTest::newRow("scan number of a multi-scan layout")
            << sheetOf(2, {{view, 2, 1, 1}, {view, 2, 0, 1}}, {2, 2}) << QString() << QStringLiteral("B-Scan2");
        // The largest int plus one does not fit an int, so the number has to be computed in a
        // wider type to give 2147483648.
        QTest::newRow("scan number of the largest scan index a file can give")
            << sheetOf(2, {{view, 2, std::numeric_limits<int>::max(), 1}, {view, 2, 0, 1}}, {2, 2}) << QString()
            << QStringLiteral("B-Scan2147483648");
        QTest::newRow("no scan number for table kinds")
            << sheetOf(2, {{QStringLiteral("LayoutItemSummary"), -1, 1, 1}, {view, 2, 0, 1}}, {2, 2}) << QString()
            << QStringLiteral("Sum");
    }
    void labelTexts()
    {
        QFETCH(HLayoutDoc, doc);
        QFETCH(QString, unit);
        QFETCH(QString, expected);
        // A reference into the document, not a copy, so the record passed to labelText is one of
        // that document's own items and the state set here belongs to it.
        LayoutItemRecord& record = doc.windows.first().first().items.front();
        if (!unit.isNull()) {
            record.state = QDomDocument(QStringLiteral("options"));
            QVERIFY(record.state.setContent(QStringLiteral("<options><amplitudeMode value=\"%1\"/></options>").arg(unit)));
        }
        QCOMPARE(LayoutSheetWidget::labelText(doc, record), expected);
    }

    // The picture shows a layout on the given file's scans: a kind-2 scan stored first moves
    // to where the file has its kind-2 scan; without a configuration the stored scans stay.
    void scansFittedToTheFile()
    {
        // The stored scans are kind 2 at index 0 and kind 0 at index 1, and the panes show them in
        // that order.
        const HLayoutDoc doc = sheetOf(2, {{empty, -1, 0, 1}, {empty, -1, 1, 1}}, {2, 0});
        ConfigNode* config = addFile()->config();
        {
            // The locker lives only in this block, while the scan list is being changed, and is
            // gone before the widget reads the configuration.
            ParamSysLocker locker(false);
            ScanListNode* scans = config->scans();
            // Always takes the first child, because removing one shifts the rest down and a
            // running index would skip some.
            while (scans->childCount() > 0)
                scans->removeElement(scans->childAt(0));
            // The file gets kind 0 at index 0 and kind 2 at index 1, the reverse of the document.
            for (int kind : {0, 2})
                scans->appendElement(scanClassNameForKind(ScanKind(kind)));
        }
        const auto scansOf = [](const HLayoutDoc& shown) {
            QList<int> list;
            for (const LayoutItemRecord& item : shown.windows.first().first().items)
                list << item.scanIndex;
            return list;
        };
        LayoutSheetWidget widget;
        widget.setLayoutDocument(doc, config);
        // The first pane's kind-2 scan moves from 0 to 1 and the second pane's kind-0 scan from 1
        // to 0.
        QCOMPARE(scansOf(widget.layoutDocument()), (QList<int>{1, 0}));
        widget.setLayoutDocument(doc, nullptr);
        QCOMPARE(scansOf(widget.layoutDocument()), (QList<int>{0, 1}));
    }

    void highlightsFromTheFirstFile()
    {
        // Fills the shared palettes before the tint is compared with a pixel further down.
        hmi::buildPalettes();
        const HLayoutDoc doc = sheetOf(2, {{empty, -1, 0, 1}, {empty, -1, 0, 1}});
        // The id of the right-hand pane, which lies between columns 32 and 65.
        const int pane = doc.windows.first().first().root.children[1].node.id;
        QPixmap pixmap(66, 44);
        LayoutSheetWidget widget;
        widget.setPalette(blackOnWhite());
        widget.setLayoutDocument(doc, nullptr);
        widget.setShowLabels(false);
        widget.setHighlightedPane(pane);
        // Highlighting takes its colour from an open file, so with none open the drawing throws.
        // This check has to come before addFile.
        QVERIFY_EXCEPTION_THROWN(widget.renderTo(&pixmap), hmi::Exception);
        addFile();
        widget.renderTo(&pixmap);
        const QImage image = pixmap.toImage();
        // Column 50 lies in the highlighted pane and column 10 in the other, which must stay
        // white. With labels off, no letter can cover either pixel.
        QCOMPARE(QColor(image.pixel(50, 20)), hmi::cyanTintPalette.color(QPalette::Base));
        QCOMPARE(QColor(image.pixel(10, 20)), QColor(Qt::white));
        widget.clearLayoutDocument();
        QVERIFY(!widget.layoutDocument().isSingleSheet());
    }
};

// The tests create pixmaps and a widget, which need an application object to exist first; this
// main creates it before running the slots.
QTEST_MAIN(TestLayoutSheetWidget)
#include "tst_layoutsheetwidget.moc"

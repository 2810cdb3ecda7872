// The layout XML with cursors, annotations, links and content names: the text pinned by a
// golden session document, reads that skip what they cannot take and say so, round trips
// at both indentations, ids renumbered, the finishing pass, and a seeded fuzz of the reader.

#include "base/exception.h"
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutxmlcontext.h"
#include "model/state/kindnames.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <functional>
#include <map>

using namespace hmi::layout;

namespace {

// Feeds the XML reader and writer of HLayoutDoc with short documents glued together by the first
// helpers, and with one full session built record by record. Reading gives panes and cursors new
// ids from a counter shared by the process, so two documents are compared as the text describe()
// makes of them, and written XML goes through canonical() first. A refused read throws
// hmi::Exception with code 4 and leaves the document without windows, and several slots check for
// both. A slot that listens to the log opens the level itself, and cleanup() closes it.
QByteArray layoutText(const QByteArray& body, const QByteArray& files = QByteArray(),
                      const QByteArray& links = QByteArray())
{
    return "<layout version=\"1\" name=\"n\" description=\"d\">" + files + body + "<links>" + links +
           "</links></layout>";
}

// Puts the panes into one row of height 100, so tests find the result at windows[0][0]. The items
// carry heights because a part without a size is read but left out of the split tree; the heights
// passed in add up to the row's 100.
QByteArray oneSheet(const QByteArray& panes)
{
    return "<window><sheet name=\"s\"><row height=\"100\">" + panes + "</row></sheet></window>";
}

// The name goes into the doctype as well as the root element, and describe() prints both, so a
// state that loses its doctype in a round trip shows up. The single attribute also keeps the text
// fixed, since there is no attribute order to vary.
QDomDocument stateNamed(const QString& name, const QString& attribute)
{
    QDomDocument document(name);
    QDomElement element = document.createElement(name);
    element.setAttribute(QStringLiteral("value"), attribute);
    document.appendChild(element);
    return document;
}

// The item class is the default one, for which contentId is a view type code: 0 is
// truegeometryview, 1 ascanview, 7 cscanview.
LayoutItemRecord viewRecord(int pane, int viewType, int scan)
{
    LayoutItemRecord record(pane);
    record.itemKind = LayoutXmlContext::defaultItemClass;
    record.contentId = viewType;
    record.scanIndex = scan;
    return record;
}

// A session of two files and two sheets: splits three levels deep, view items with
// cursors and annotations and their states, an item bound to a cursor of another, a 3D
// item, an empty item, and two links. Every id written is set here, so the text is fixed.
HLayoutDoc sessionDocument()
{
    HLayoutDoc doc;
    doc.kind = HLayoutDoc::SessionLayout;
    doc.name = QStringLiteral("Weld inspection");
    doc.description = QStringLiteral("Two files & <three> panes");
    LayoutEntry first;
    first.filePath = QStringLiteral("/data/weld-a.vldata");
    first.fileId = QStringLiteral("file1");
    LayoutEntry second;
    second.filePath = QStringLiteral("/data/weld-b.vldata");
    second.fileId = QStringLiteral("file2");
    doc.files = {first, second};

    LayoutSheet sheet;
    sheet.name = QStringLiteral("Overview");
    // The root is split side by side into 300 and 500. The left part is stacked, 120 over 80, and
    // the lower of these is again side by side, 40 and 60, which leaves four leaves for the four
    // items below.
    sheet.root.orientation = 2;
    LayoutSplitChild left;
    left.size = 300;
    left.node.orientation = 1;
    LayoutSplitChild top;
    top.size = 120;
    LayoutSplitChild bottom;
    bottom.size = 80;
    bottom.node.orientation = 2;
    LayoutSplitChild bottomLeft;
    bottomLeft.size = 40;
    LayoutSplitChild bottomRight;
    bottomRight.size = 60;
    LayoutSplitChild right;
    right.size = 500;

    LayoutItemRecord scanView = viewRecord(top.node.id, 0, 0);
    scanView.fileId = QStringLiteral("file1");
    scanView.fileIndex = 0;
    scanView.state = stateNamed(QStringLiteral("options"), QStringLiteral("zoom"));
    // The arguments are the cursor kind and then the layout id, here a gate with id 11. Ids 11 to
    // 14 differ throughout the document, because a read refuses one id held by two views.
    LayoutCursorRecord gate(5, 11);
    gate.state = stateNamed(QStringLiteral("cursorState"), QStringLiteral("gate"));
    scanView.cursors.push_back(gate);
    scanView.cursors.push_back(LayoutCursorRecord(3, 12));
    LayoutCursorRecord box(6, 13);
    box.state = stateNamed(QStringLiteral("annotationState"), QStringLiteral("box"));
    scanView.annotations.push_back(box);

    LayoutItemRecord aScan = viewRecord(bottomLeft.node.id, 1, 0);
    aScan.fileId = QStringLiteral("file1");
    aScan.fileIndex = 0;
    aScan.standalone = false;
    // Both cursors belong to scanView, which stands earlier in the item list. The reader moves a
    // bound item behind the owners of its cursors, so this order survives a round trip unchanged.
    aScan.boundCursorId = 12;
    aScan.secondCursorId = 11;

    LayoutItemRecord model3d(bottomRight.node.id);
    model3d.itemKind = QStringLiteral("LayoutItemModel3D");
    model3d.contentId = 6;
    model3d.fileId = QStringLiteral("file2");
    model3d.fileIndex = 1;
    model3d.scanIndex = 1;

    LayoutItemRecord cScan = viewRecord(right.node.id, 7, 1);
    cScan.fileId = QStringLiteral("file2");
    cScan.fileIndex = 1;
    cScan.cursors.push_back(LayoutCursorRecord(11, 14));

    // Assembled from the innermost split outwards: the braces copy the parts, so a child added to
    // bottom after it has gone into left would be lost.
    bottom.node.children = {bottomLeft, bottomRight};
    left.node.children = {top, bottom};
    sheet.root.children = {left, right};
    sheet.items = {scanView, aScan, model3d, cScan};

    LayoutSheet empty;
    empty.name = QStringLiteral("Notes");
    LayoutItemRecord nothing(empty.root.id);
    nothing.itemKind = QStringLiteral("LayoutItemDefault");
    empty.items.push_back(nothing);

    doc.windows.append({sheet, empty});
    // Cursor 11 lies on a view of file1 and 14 on one of file2. The document keeps such a link;
    // whether the files agree is looked at when a layout tree makes the links.
    LayoutCursorLink scanLink;
    scanLink.cursorId = 11;
    scanLink.pointIndex = 0;
    scanLink.linkedCursorId = 14;
    scanLink.linkedPointIndex = 1;
    scanLink.valueKind = 6;
    LayoutCursorLink pathLink;
    pathLink.cursorId = 12;
    pathLink.pointIndex = 1;
    // 13 is an annotation. A link may end on one, while an item bound to an annotation is refused,
    // as a row of finishingPass shows.
    pathLink.linkedCursorId = 13;
    pathLink.linkedPointIndex = 0;
    pathLink.valueKind = 9;
    doc.cursorLinks = {scanLink, pathLink};
    return doc;
}

// The document as text in which every layout id is replaced by the order in which it
// first appears, so that a document and its renumbered reading describe alike.
QStringList describe(const HLayoutDoc& doc)
{
    // One map serves panes and cursors alike, so an id used by mistake in the wrong place gets a
    // number that differs. Ids 40, 41, 40 become 0, 1, 0, and so do 7, 9, 7 in a renumbered copy.
    std::map<int, int> order;
    const auto id = [&order](int value) {
        // -1 means no reference and must not take a number, or an unbound item would shift the
        // numbers of the ids after it.
        if (value == -1)
            return QStringLiteral("-");
        const auto found = order.find(value);
        if (found != order.end())
            return QString::number(found->second);
        const int next = int(order.size());
        order[value] = next;
        return QString::number(next);
    };
    // The argument -1 writes the state without added white space, so states read from files of
    // different indentation give the same text.
    const auto stateText = [](const QDomDocument& state) {
        return state.isNull() ? QStringLiteral("null") : state.doctype().name() + QLatin1Char(':') + state.toString(-1);
    };
    QStringList lines;
    lines << QStringLiteral("kind %1 name %2 description %3").arg(doc.kind).arg(doc.name, doc.description);
    for (const LayoutEntry& entry : doc.files)
        lines << QStringLiteral("file %1 scans %2").arg(entry.filePath).arg(entry.scanCount);
    // A std::function, because the lambda calls itself for the children. They come out in order
    // and directly after their parent, which makes the nesting part of what is compared, together
    // with the sizes.
    std::function<void(const LayoutSplitNode&, int)> node = [&](const LayoutSplitNode& n, int size) {
        lines << QStringLiteral("node %1 orientation %2 size %3").arg(id(n.id)).arg(n.orientation).arg(size);
        for (const LayoutSplitChild& child : n.children)
            node(child.node, child.size);
    };
    for (const QVector<LayoutSheet>& window : doc.windows) {
        lines << QStringLiteral("window");
        for (const LayoutSheet& sheet : window) {
            lines << QStringLiteral("sheet %1").arg(sheet.name);
            node(sheet.root, 0);
            for (const LayoutItemRecord& item : sheet.items) {
                lines << QStringLiteral("item pane %1 class %2 content %3 scan %4 file %5 standalone %6 bound %7 second %8 state %9")
                             .arg(id(item.paneId))
                             .arg(item.itemKind)
                             .arg(item.contentId)
                             .arg(item.scanIndex)
                             .arg(item.fileIndex)
                             .arg(item.standalone)
                             .arg(id(item.boundCursorId))
                             .arg(id(item.secondCursorId))
                             .arg(stateText(item.state));
                for (const LayoutCursorRecord& cursor : item.cursors)
                    lines << QStringLiteral("cursor %1 kind %2 state %3").arg(id(cursor.layoutId)).arg(cursor.cursorKind).arg(stateText(cursor.state));
                for (const LayoutCursorRecord& cursor : item.annotations)
                    lines << QStringLiteral("annotation %1 kind %2 state %3").arg(id(cursor.layoutId)).arg(cursor.cursorKind).arg(stateText(cursor.state));
            }
        }
    }
    for (const LayoutCursorLink& link : doc.cursorLinks)
        lines << QStringLiteral("link %1.%2 %3.%4 kind %5")
                     .arg(id(link.cursorId))
                     .arg(link.pointIndex)
                     .arg(id(link.linkedCursorId))
                     .arg(link.linkedPointIndex)
                     .arg(link.valueKind);
    return lines;
}

// The XML with each element's attributes in name order: the DOM writes them in the order
// of its hash, which changes from run to run.
QByteArray canonical(const QByteArray& text)
{
    QXmlStreamReader reader(text);
    QByteArray result;
    QXmlStreamWriter writer(&result);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            writer.writeDTD(reader.text().toString());
            break;
        case QXmlStreamReader::StartElement: {
            writer.writeStartElement(reader.name().toString());
            QXmlStreamAttributes attributes = reader.attributes();
            std::sort(attributes.begin(), attributes.end(), [](const QXmlStreamAttribute& a, const QXmlStreamAttribute& b) {
                return a.name() < b.name();
            });
            writer.writeAttributes(attributes);
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // The writer indents by itself, so white space between elements is dropped here;
            // copied through, it would mix the source's indentation into the result.
            if (!reader.isWhitespace())
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            break;
        }
    }
    // Broken XML gives an empty text rather than the part before the error, so it cannot pass for
    // a match with a golden text that has been checked not to be empty.
    return reader.hasError() ? QByteArray() : result;
}

// An unreadable file comes back as an empty text. Callers test for that first: canonical() also
// returns an empty text on an error, and two empty texts would compare equal.
QByteArray goldenText()
{
    QFile file(QStringLiteral(VORLAN_LAYOUT_TEST_DIR "/golden-session.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// What every document that a read accepts holds: every split has two parts with an
// orientation, and every item names a pane that was made while reading (parts without a
// size are read but not kept in the tree, so their items may name panes outside it).
bool consistent(const HLayoutDoc& doc, int firstId)
{
    for (const QVector<LayoutSheet>& window : doc.windows) {
        for (const LayoutSheet& sheet : window) {
            // A lambda cannot return from consistent() itself, so walk() gathers its verdict in
            // this flag, which is looked at once the sheet's whole tree is done.
            bool pairs = true;
            std::function<void(const LayoutSplitNode&)> walk = [&](const LayoutSplitNode& n) {
                if (!n.children.empty())
                    pairs = pairs && n.children.size() == 2 && (n.orientation == 1 || n.orientation == 2);
                for (const LayoutSplitChild& child : n.children)
                    walk(child.node);
            };
            walk(sheet.root);
            if (!pairs)
                return false;
            for (const LayoutItemRecord& item : sheet.items) {
                // Ids are issued in rising order and firstId was drawn just before the read, so a
                // pane made while reading has a larger one.
                if (item.paneId <= firstId)
                    return false;
            }
        }
    }
    return true;
}

} // namespace

// The slots use no widgets and build their documents anew; what they share is the id counter, the
// log level and the golden file.
class TestLayoutXml : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each slot and each data row, so a log level opened in one does not
    // carry over to the next, even when a check ended it early.
    void cleanup() { hmi::setLogLevel(hmi::LogCritical + 1); }

    // The golden document pins the element and attribute names, the view type, cursor
    // kind, 3D content and link kind names, and the order the writer emits them in.
    void goldenSessionDocument()
    {
        const QByteArray golden = goldenText();
        QVERIFY(!golden.isEmpty());
        const QByteArray written = sessionDocument().toXml();
        // Only the written text is brought into canonical form. The golden file is compared as it
        // stands and so has to be stored with sorted attributes and an indentation of one space.
        QCOMPARE(QString::fromUtf8(canonical(written)), QString::fromUtf8(golden));
        HLayoutDoc fromGolden;
        fromGolden.loadXml(golden);
        HLayoutDoc fromWritten;
        fromWritten.loadXml(written);
        QCOMPARE(describe(fromGolden), describe(fromWritten));
    }

    void viewTypeNamesPinned_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        // The position in the array is the code, 0 to 46. A name put in the middle would move the
        // codes of all the names after it, so the list pins the order as well as the spelling.
        const char* const names[] = {
            "truegeometryview", "ascanview", "bscanview", "viewtype3", "thicknessbscanview", "gatedscanviewkind5",
            "gatedscanviewkind6", "cscanview", "metalpathscanview", "viewtype9", "viewtype10", "viewtype11",
            "viewtype12", "viewtype13", "topview", "viewtype15", "endview", "focallawframeview", "linetraceview",
            "linecscanview", "lineendview", "linetopview", "viewtype22", "linedepthtraceview", "viewtype24",
            "slicecscanview", "scaledscanview", "filleddepthview", "slicetopview", "sliceendview", "viewtype30",
            "depthbandview", "viewtype32", "viewtype33", "viewtype34", "viewtype35", "mergedcscanview",
            "mergedtopview", "viewtype38", "viewtype39", "elementindexview", "viewtype41", "viewtype42",
            "lawamplitudeview", "lawamplitudeviewb", "lawmetalpathview", "geometryviewkind46"};
        for (int code = 0; code < int(std::size(names)); ++code)
            QTest::newRow(names[code]) << code << QString::fromLatin1(names[code]);
    }
    void viewTypeNamesPinned()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        const hmi::model::NameTable& table = hmi::model::viewTypeNames();
        QCOMPARE(table.size(), 47);
        QCOMPARE(table.name(code), name);
        QCOMPARE(table.code(name), code);
    }

    // Content and cursor kind names are found whatever their capitals, blanks and
    // hyphens; link kind names only as written.
    void namesAsLookedUp_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("cursorType");
        QTest::addColumn<QByteArray>("linkKind");
        QTest::addColumn<int>("contentId");
        QTest::addColumn<int>("cursorKind");
        QTest::addColumn<int>("links");
        QTest::newRow("as written") << QByteArray("cscanview") << QByteArray("gate") << QByteArray("scan x") << 7 << 5 << 1;
        // "C-Scan View" and "GA-TE" are reduced to cscanview and gate and give the codes 7 and 5.
        // "Scan X" is compared letter by letter, matches nothing, and the link is left out while
        // the read goes on.
        QTest::newRow("capitals, blanks, hyphens")
            << QByteArray("C-Scan View") << QByteArray("GA-TE") << QByteArray("Scan X") << 7 << 5 << 0;
    }
    void namesAsLookedUp()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, cursorType);
        QFETCH(QByteArray, linkKind);
        QFETCH(int, contentId);
        QFETCH(int, cursorKind);
        QFETCH(int, links);
        HLayoutDoc doc;
        doc.loadXml(layoutText(oneSheet("<item height=\"50\" scan=\"0\" type=\"" + type + "\"><cursor id=\"3\" type=\"" +
                                        cursorType + "\"/></item><item height=\"50\" scan=\"0\" type=\"ascanview\">"
                                                     "<cursor id=\"4\" type=\"gate\"/></item>"),
                               QByteArray(),
                               "<link cursora=\"3\" pointa=\"0\" cursorb=\"4\" pointb=\"0\" linkkind=\"" + linkKind + "\"/>"));
        const LayoutItemRecord& item = doc.windows[0][0].items[0];
        QCOMPARE(item.itemKind, QStringLiteral("HViewFrame"));
        QCOMPARE(item.contentId, contentId);
        QCOMPARE(int(item.cursors.size()), 1);
        QCOMPARE(item.cursors[0].cursorKind, cursorKind);
        QCOMPARE(doc.cursorLinks.size(), links);
    }

    // Reads that go on past what they cannot take, with one line in the log.
    void loggedSkips_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("logged");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<int>("contentId");
        QTest::addColumn<int>("cursors");
        QTest::addColumn<int>("links");
        const QByteArray pane = oneSheet("<item height=\"100\" scan=\"0\" type=\"bscanview\"><cursor id=\"1\" type=\"gate\"/></item>");
        const QByteArray link = "<link cursora=\"1\" pointa=\"0\" cursorb=\"1\" pointb=\"1\" linkkind=\"path index\"/>";
        // The baseline: with nothing to skip the log must stay empty, so a line in another row
        // comes from the element that row adds or changes.
        QTest::newRow("nothing to skip") << layoutText(pane, QByteArray(), link) << QByteArray() << 1 << 2 << 1 << 1;
        QTest::newRow("not a file among the files")
            << layoutText("<window><sheet name=\"s\"><item height=\"100\" type=\"bscanview\" scan=\"0\" file=\"0\"/></sheet></window>",
                          "<files><file id=\"0\" path=\"a\"/><folder/></files>")
            << QByteArray("folder in the files is not a file") << 1 << 2 << 0 << 0;
        QTest::newRow("not a sheet in a window")
            << layoutText("<window><tab/><sheet name=\"s\"><item height=\"100\" scan=\"0\" type=\"bscanview\"/></sheet></window>")
            << QByteArray("tab in a window is not a sheet") << 1 << 2 << 0 << 0;
        QTest::newRow("unknown child of the root")
            << layoutText("<toolbar/>" + pane) << QByteArray("unknown element toolbar") << 1 << 2 << 1 << 0;
        QTest::newRow("not a link among the links")
            << layoutText(pane, QByteArray(), "<chain/>" + link) << QByteArray("chain in the links is not a link") << 1 << 2 << 1 << 1;
        // replace() changes the array it is called on, so the rows edit a copy and leave the
        // shared link as it is.
        QTest::newRow("link kind of another case")
            << layoutText(pane, QByteArray(), QByteArray(link).replace("path index", "Path Index"))
            << QByteArray("unknown link kind \"Path Index\"") << 1 << 2 << 1 << 0;
        QTest::newRow("link kind out of range as written")
            << layoutText(pane, QByteArray(), QByteArray(link).replace("path index", "param::LinkKind::12(BAD)"))
            << QByteArray("unknown link kind") << 1 << 2 << 1 << 0;
        // The item stays, with contentId -1: a type that cannot be named costs the item its
        // content and not its place.
        QTest::newRow("unknown content type")
            << layoutText(oneSheet("<item height=\"100\" scan=\"0\" type=\"xscan\"/>"))
            << QByteArray("HViewFrame has no content named \"xscan\"") << 1 << -1 << 0 << 0;
        // Here the cursor alone is dropped: the item keeps its content, code 2, and ends with no
        // cursors.
        QTest::newRow("unknown cursor kind")
            << layoutText(oneSheet("<item height=\"100\" scan=\"0\" type=\"bscanview\"><cursor id=\"1\" type=\"laser\"/></item>"))
            << QByteArray("unknown cursor kind \"laser\"") << 1 << 2 << 0 << 0;
    }
    void loggedSkips()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, logged);
        QFETCH(int, sheets);
        QFETCH(int, contentId);
        QFETCH(int, cursors);
        QFETCH(int, links);
        // Warnings are let through for this one read. The text is taken before the level goes up
        // again, and the checks come last, so a failing check leaves the log closed.
        hmi::setLogLevel(hmi::LogWarning);
        CaptureStream capture(stderr);
        HLayoutDoc doc;
        doc.loadXml(text);
        const QByteArray log = capture.text();
        hmi::setLogLevel(hmi::LogCritical + 1);
        if (logged.isEmpty())
            QVERIFY2(log.isEmpty(), log.constData());
        else
            QVERIFY2(log.contains(logged), log.constData());
        QCOMPARE(doc.windows[0].size(), sheets);
        const LayoutItemRecord& item = doc.windows[0][0].items[0];
        QCOMPARE(item.contentId, contentId);
        QCOMPARE(int(item.cursors.size()), cursors);
        QCOMPARE(doc.cursorLinks.size(), links);
    }

    // Written with one space per level as text and four in a file, read back alike: the
    // same windows, sheets, splits, items, states, cursors and links, under new ids.
    void roundTripsAtBothIndentations()
    {
        const HLayoutDoc doc = sessionDocument();
        const QByteArray text = doc.toXml();
        QVERIFY(text.contains("\n <window>"));
        HLayoutDoc fromText;
        fromText.loadXml(text);
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("session.vlsession"));
        HLayoutDoc(doc).saveFile(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("\n    <window>"));
        HLayoutDoc fromFile;
        fromFile.loadFile(path);
        // The reading's scan bookkeeping is not in the built document: compare without it.
        HLayoutDoc expected = doc;
        expected.files[0].scanCount = fromText.files[0].scanCount;
        expected.files[1].scanCount = fromText.files[1].scanCount;
        QCOMPARE(describe(fromText), describe(expected));
        QCOMPARE(describe(fromFile), describe(expected));
        // The first file shows scan 0 in a truegeometryview, which settles the kind as 0; a scan
        // seen in ascanview or bscanview alone reads as kind 2, as the rows of finishingPass show.
        QCOMPARE(fromText.files[0].scanKinds, (QHash<int, int>{{0, 0}}));
        // A C-scan shows a phased-array scan: its scan reads as kind 1.
        QCOMPARE(fromText.files[1].scanKinds, (QHash<int, int>{{1, 1}}));
        QCOMPARE(fromFile.path, path);
    }

    // Every old id names one new id, whatever reference it stands in, and the new ids
    // were never issued before in the run.
    void renumbering()
    {
        // Taking this id draws it from the counter, so whatever the read issues afterwards is
        // larger.
        const int before = nextLayoutId();
        HLayoutDoc doc;
        // The item bound to cursors 5 and 9 is written second, but the owner of 9 comes third. The
        // reader has to move it to the end, where the checks below look for it.
        doc.loadXml(layoutText(
            oneSheet("<item height=\"30\" scan=\"0\" type=\"bscanview\"><cursor id=\"5\" type=\"gate\"/>"
                     "<annotation id=\"7\" type=\"rectbox\"/></item>"
                     "<item height=\"30\" scan=\"0\" type=\"ascanview\" boundcursor=\"5\" secondcursor=\"9\"/>"
                     "<item height=\"40\" scan=\"0\" class=\"LayoutItemMeasurement\"><cursor id=\"9\" type=\"gate\"/></item>"),
            QByteArray(),
            "<link cursora=\"5\" pointa=\"0\" cursorb=\"7\" pointb=\"1\" linkkind=\"scan x\"/>"
            "<link cursora=\"9\" pointa=\"1\" cursorb=\"5\" pointb=\"0\" linkkind=\"scan y\"/>"));
        const LayoutSheet& sheet = doc.windows[0][0];
        // The bound item comes after the owners of its cursors.
        QCOMPARE(sheet.items[0].itemKind, QStringLiteral("HViewFrame"));
        QCOMPARE(sheet.items[1].itemKind, QStringLiteral("LayoutItemMeasurement"));
        const LayoutItemRecord& bound = sheet.items[2];
        const int five = sheet.items[0].cursors[0].layoutId;
        const int seven = sheet.items[0].annotations[0].layoutId;
        const int nine = sheet.items[1].cursors[0].layoutId;
        QCOMPARE(bound.boundCursorId, five);
        QCOMPARE(bound.secondCursorId, nine);
        QCOMPARE(doc.cursorLinks[0].cursorId, five);
        QCOMPARE(doc.cursorLinks[0].linkedCursorId, seven);
        QCOMPARE(doc.cursorLinks[1].cursorId, nine);
        QCOMPARE(doc.cursorLinks[1].linkedCursorId, five);
        QSet<int> ids{five, seven, nine};
        for (const LayoutItemRecord& item : sheet.items)
            ids.insert(item.paneId);
        // Three cursor ids and three pane ids, all different: panes and cursors draw from the same
        // counter, so a clash between the two sorts would show as well.
        QCOMPARE(ids.size(), 6);
        for (int id : ids)
            QVERIFY2(id > before, qPrintable(QString::number(id)));
    }

    // The finishing pass of a read: kinds and scans, unique cursors of views, cursor
    // references and the order they give.
    void finishingPass_data()
    {
        // scanKinds lists the scans of the first file as scan:kind pairs, and order the items
        // after reading, by view type name or, without one, by class. For a refused document both
        // stay empty and are not looked at.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("scanKinds");
        QTest::addColumn<QString>("order");
        // One scan in use is renumbered to 0, whatever the file calls it: 3 becomes 0 and the
        // document kind is 0. Two scans, as in the next row, keep their numbers 1 and 4 and give
        // kind 1.
        QTest::newRow("views on scan 3 only")
            << layoutText(oneSheet("<item height=\"50\" scan=\"3\" type=\"bscanview\"/><item height=\"50\" scan=\"3\" type=\"ascanview\"/>"))
            << true << 0 << "0:2" << "bscanview ascanview";
        QTest::newRow("views on scans 1 and 4")
            << layoutText(oneSheet("<item height=\"50\" scan=\"1\" type=\"bscanview\"/><item height=\"50\" scan=\"4\" type=\"ascanview\"/>"))
            << true << 1 << "1:2 4:2" << "bscanview ascanview";
        QTest::newRow("a view that tells its scan's kind")
            << layoutText(oneSheet("<item height=\"50\" scan=\"1\" type=\"truegeometryview\"/><item height=\"50\" scan=\"4\" type=\"ascanview\"/>"))
            << true << 1 << "1:0 4:2" << "truegeometryview ascanview";
        // The view names no scan and is bound to no cursor. It is refused when another item does
        // name a scan, while in the next row, where no item does, it falls back to scan 0.
        QTest::newRow("an unbound view with a scan of another item")
            << layoutText(oneSheet("<item height=\"50\" type=\"bscanview\"/><item height=\"50\" scan=\"2\" class=\"LayoutItemSummary\"/>"))
            << false << 0 << "" << "";
        QTest::newRow("an unbound view alone")
            << layoutText(oneSheet("<item height=\"50\" type=\"bscanview\"/><item height=\"50\" class=\"LayoutItemSummary\"/>"))
            << true << 0 << "0:2" << "bscanview LayoutItemSummary";
        // A cursor and an annotation share one set of ids, so the id 4 counts as held by two
        // views. Items of other classes are not held to this, as the next row shows.
        QTest::newRow("one cursor id on two views")
            << layoutText(oneSheet("<item height=\"50\" scan=\"0\" type=\"bscanview\"><cursor id=\"4\" type=\"gate\"/></item>"
                                   "<item height=\"50\" scan=\"0\" type=\"ascanview\"><annotation id=\"4\" type=\"gate\"/></item>"))
            << false << 0 << "" << "";
        QTest::newRow("one cursor id on two items of other classes")
            << layoutText(oneSheet("<item height=\"50\" scan=\"0\" class=\"LayoutItemSummary\"><cursor id=\"4\" type=\"gate\"/></item>"
                                   "<item height=\"50\" scan=\"0\" class=\"LayoutItemMeasurement\"><cursor id=\"4\" type=\"gate\"/></item>"))
            << true << 0 << "0:2" << "LayoutItemSummary LayoutItemMeasurement";
        QTest::newRow("bound to a cursor of a later item")
            << layoutText(oneSheet("<item height=\"50\" scan=\"0\" type=\"ascanview\" boundcursor=\"8\"/>"
                                   "<item height=\"50\" scan=\"0\" type=\"bscanview\"><cursor id=\"8\" type=\"gate\"/></item>"))
            << true << 0 << "0:2" << "bscanview ascanview";
        // Each item would have to come after the other, so no order exists and the read is
        // refused.
        QTest::newRow("bound to each other's cursors")
            << layoutText(oneSheet("<item height=\"50\" scan=\"0\" type=\"ascanview\" boundcursor=\"8\"><cursor id=\"3\" type=\"gate\"/></item>"
                                   "<item height=\"50\" scan=\"0\" type=\"bscanview\" secondcursor=\"3\"><cursor id=\"8\" type=\"gate\"/></item>"))
            << false << 0 << "" << "";
        QTest::newRow("bound to its own cursor")
            << layoutText(oneSheet("<item height=\"100\" scan=\"0\" type=\"ascanview\" boundcursor=\"8\"><cursor id=\"8\" type=\"gate\"/></item>"))
            << false << 0 << "" << "";
        QTest::newRow("second cursor that no item holds")
            << layoutText(oneSheet("<item height=\"100\" scan=\"0\" type=\"ascanview\" secondcursor=\"8\"/>"))
            << false << 0 << "" << "";
        QTest::newRow("bound to an annotation, not a cursor")
            << layoutText(oneSheet("<item height=\"50\" scan=\"0\" type=\"ascanview\" boundcursor=\"8\"/>"
                                   "<item height=\"50\" scan=\"0\" type=\"bscanview\"><annotation id=\"8\" type=\"gate\"/></item>"))
            << false << 0 << "" << "";
    }
    // A document the program holds is checked against the reader before it is written:
    // one that a read would refuse (two views holding one cursor) throws as the read would.
    void checkReadsBackAsTheReaderWould()
    {
        HLayoutDoc doc;
        doc.loadXml(layoutText(oneSheet("<item height=\"50\" scan=\"0\" type=\"bscanview\"><cursor id=\"4\" type=\"gate\"/></item>"
                                        "<item height=\"50\" scan=\"0\" type=\"ascanview\"><cursor id=\"5\" type=\"gate\"/></item>")));
        // Must pass without an exception, so that the later one can be put down to the copied
        // cursor id.
        doc.checkReadsBack();
        std::vector<LayoutItemRecord>& items = doc.windows[0][0].items;
        QCOMPARE(items.size(), size_t(2));
        items[1].cursors[0].layoutId = items[0].cursors[0].layoutId;
        try {
            doc.checkReadsBack();
            QFAIL("a document with one cursor on two views passed the check");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), 4);
        }
    }

    // A refusal names the cursors as the file numbers them, not as the reader renumbered
    // them: the user looks for them in the file.
    void refusalNamesTheFilesOwnCursor_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("bound to a cursor no item holds")
            << layoutText(oneSheet("<item height=\"100\" scan=\"0\" type=\"ascanview\" boundcursor=\"999\"/>"));
        // Two cursors are in play here, 5 and 999, and the message has to name the one the refusal
        // is about.
        QTest::newRow("bound to its own cursor")
            << layoutText(oneSheet("<item height=\"50\" scan=\"0\" type=\"bscanview\"><cursor id=\"5\" type=\"gate\"/></item>"
                                   "<item height=\"50\" scan=\"0\" type=\"ascanview\" boundcursor=\"999\"><cursor id=\"999\" type=\"gate\"/></item>"));
    }
    void refusalNamesTheFilesOwnCursor()
    {
        QFETCH(QByteArray, text);
        HLayoutDoc doc;
        try {
            doc.loadXml(text);
            QFAIL("the layout was taken");
        } catch (const hmi::Exception& e) {
            // The leading blank keeps a longer id that merely ends in 999 from passing.
            QVERIFY2(e.message().contains(QStringLiteral(" 999")), qPrintable(e.message()));
        }
    }

    void finishingPass()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        QFETCH(int, kind);
        QFETCH(QString, scanKinds);
        QFETCH(QString, order);
        HLayoutDoc doc;
        try {
            doc.loadXml(text);
        } catch (const hmi::Exception& e) {
            // A refusal is right only for rows that expect it, and it leaves nothing half read: no
            // window remains in the document.
            QVERIFY2(!accepted, qPrintable(e.message()));
            QCOMPARE(e.code(), 4);
            QVERIFY(doc.windows.isEmpty());
            return;
        }
        QVERIFY(accepted);
        QCOMPARE(doc.kind, kind);
        QStringList kinds;
        QList<int> scans = doc.files[0].scanKinds.keys();
        std::sort(scans.begin(), scans.end());
        for (int scan : scans)
            kinds << QStringLiteral("%1:%2").arg(scan).arg(doc.files[0].scanKinds.value(scan));
        QCOMPARE(kinds.join(QLatin1Char(' ')), scanKinds);
        QCOMPARE(doc.files[0].scanCount, scans.size());
        QStringList classes;
        for (const LayoutItemRecord& item : doc.windows[0][0].items)
            classes << (item.contentId >= 0 ? hmi::model::viewTypeNames().name(item.contentId) : item.itemKind);
        QCOMPARE(classes.join(QLatin1Char(' ')), order);
        // A document of kind 0 has one scan, numbered 0, so its items must have been moved there
        // too, such as the two written with scan 3.
        if (kind == 0) {
            for (const LayoutItemRecord& item : doc.windows[0][0].items)
                QCOMPARE(item.scanIndex, 0);
        }
    }

    // Whatever the reader is given, it reads a consistent document or refuses with the
    // common exception, code 4.
    void fuzzedDocuments()
    {
        const QByteArray golden = goldenText();
        QVERIFY(!golden.isEmpty());
        // A fixed seed gives the same 1200 texts on each run, so a failure can be reproduced.
        QRandomGenerator random(7901);
        // Tags without their partner, references to cursors and numbers for odd places: fragments
        // of the layout's own vocabulary, which can get past the XML parser and try the rules of
        // the layout itself.
        const QList<QByteArray> pieces = {"<row height=\"1\">", "</row>", "<column width=\"2\">", "</column>",
                                          "<item class=\"HViewFrame\" width=\"5\" file=\"0\">", "</item>",
                                          "<cursor id=\"3\" type=\"gate\"/>", "boundcursor=\"3\" ", "-1", "0",
                                          "\"1048577\"", "<window>", "</window>", "<sheet>", "</sheet>",
                                          "<link cursora=\"11\" pointa=\"0\" cursorb=\"3\" pointb=\"0\" linkkind=\"scan x\"/>"};
        int accepted = 0;
        int refused = 0;
        for (int round = 0; round < 1200; ++round) {
            QByteArray text = golden;
            const int mutations = 1 + int(random.bounded(4));
            for (int m = 0; m < mutations; ++m) {
                // bounded() needs a size above 0, which is why the loop stops once a mutation has
                // left the text empty; truncating at 0 does that.
                const int at = int(random.bounded(text.size()));
                switch (random.bounded(4)) {
                case 0:
                    text[at] = char(random.bounded(256));
                    break;
                case 1:
                    text.truncate(at);
                    break;
                case 2:
                    text.insert(at, pieces.at(int(random.bounded(pieces.size()))));
                    break;
                default:
                    text.remove(at, int(random.bounded(40)));
                    break;
                }
                if (text.isEmpty())
                    break;
            }
            HLayoutDoc doc;
            const int firstId = nextLayoutId();
            try {
                doc.loadXml(text);
            } catch (const hmi::Exception& e) {
                QCOMPARE(e.code(), 4);
                QVERIFY(doc.windows.isEmpty());
                ++refused;
                continue;
            }
            ++accepted;
            QVERIFY2(consistent(doc, firstId), text.constData());
            // An accepted document is not bound to survive being written and read again, but it
            // may fail only through the exception, with code 4 or 5.
            try {
                HLayoutDoc again;
                again.loadXml(doc.toXml());
            } catch (const hmi::Exception& e) {
                QVERIFY(e.code() == 4 || e.code() == 5);
            }
        }
        // Without both outcomes the loop would prove little: if all texts were refused,
        // consistent() would not have run at all.
        QVERIFY(accepted > 0 && refused > 0);
    }

    // Split levels up to the limit read; deeper ones, and documents deeper than the XML
    // limits, are refused before anything recurses that far.
    void deeplyNestedDocuments_data()
    {
        QTest::addColumn<QByteArray>("open");
        QTest::addColumn<QByteArray>("close");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("accepted");
        // 64 levels are the limit, and 65 are one too many. Groups without a size count towards it
        // too, though they are left out of the tree.
        QTest::newRow("64 rows") << QByteArray("<row height=\"1\">") << QByteArray("</row>") << 64 << true;
        QTest::newRow("65 rows") << QByteArray("<row height=\"1\">") << QByteArray("</row>") << 65 << false;
        QTest::newRow("65 containers without sizes") << QByteArray("<group>") << QByteArray("</group>") << 65 << false;
        QTest::newRow("100000 rows") << QByteArray("<row height=\"1\">") << QByteArray("</row>") << 100000 << false;
        // Unknown elements are skipped rather than read, yet nesting them this deep is refused as
        // well.
        QTest::newRow("100000 unknown elements") << QByteArray("<x>") << QByteArray("</x>") << 100000 << false;
    }
    void deeplyNestedDocuments()
    {
        QFETCH(QByteArray, open);
        QFETCH(QByteArray, close);
        QFETCH(int, depth);
        QFETCH(bool, accepted);
        // The item sits in the innermost container, so finding it shows that all levels were read.
        // Its class is just A: the reader keeps class names as text and leaves it to the tree to
        // find a creator.
        const QByteArray text = layoutText("<window><sheet name=\"s\">" + open.repeated(depth) +
                                           "<item class=\"A\" height=\"1\"/>" + close.repeated(depth) +
                                           "</sheet></window>");
        HLayoutDoc doc;
        try {
            doc.loadXml(text);
        } catch (const hmi::Exception& e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            QCOMPARE(e.code(), 4);
            QVERIFY(doc.windows.isEmpty());
            return;
        }
        QVERIFY(accepted);
        QCOMPARE(int(doc.windows[0][0].items.size()), 1);
    }
};

// The guiless main makes a QCoreApplication, which is enough here, so the test runs without a
// display.
QTEST_GUILESS_MAIN(TestLayoutXml)
#include "tst_layoutxml.moc"

// The layout document: an empty document, copies that do not share what they change,
// split trees made pairs, the XML read back with fresh ids, the reads that fail, the
// kinds a read settles, and entries bound to the files that are open.

#include "model/document/tests/documentfixture.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "layout/hlayoutdoc.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"

#include <QFile>

using namespace documenttest;
using namespace hmi::layout;

namespace {

// A sheet of panes side by side (orientation 2) with the given widths, each pane holding
// a record of class "LayoutItemDefault".
LayoutSheet sheetOfPanes(const QString& name, const QList<int>& widths)
{
    LayoutSheet sheet;
    sheet.name = name;
    // A single pane is the root itself: the record names the root's id, the orientation stays at
    // its default and the width goes unused.
    if (widths.size() == 1) {
        sheet.items.emplace_back(sheet.root.id);
        sheet.items.back().itemKind = QStringLiteral("LayoutItemDefault");
        return sheet;
    }
    sheet.root.orientation = 2;
    for (int width : widths) {
        LayoutSplitChild child;
        child.size = width;
        // The child is copied into the root afterwards. A copied split node keeps its id, so the
        // record still names the right pane.
        sheet.items.emplace_back(child.node.id);
        sheet.items.back().itemKind = QStringLiteral("LayoutItemDefault");
        sheet.root.children.push_back(child);
    }
    return sheet;
}

// Puts the file entries before the windows under a version 1 root and ends with an empty links
// element. With entries the text reads as a session, which may hold several windows; without them
// it reads as a layout, which may hold only one.
QByteArray layoutText(const QByteArray& body, const QByteArray& files = QByteArray())
{
    return QByteArray("<layout version=\"1\" name=\"n\" description=\"d\">") + files + body + "<links/></layout>";
}

// A new file's configuration whose scans have the kinds given, in order.
ConfigNode* configWithScans(const QList<int>& kinds)
{
    ConfigNode* config = addFile()->config();
    ParamSysLocker locker(false);
    ScanListNode* scans = config->scans();
    // The list is emptied first so that a scan's position equals its index in kinds, which the
    // expected scan numbers of reorderScanIds rely on. The first child is taken each time because
    // the list shrinks under the loop.
    while (scans->childCount() > 0)
        scans->removeElement(scans->childAt(0));
    for (int kind : kinds)
        scans->appendElement(scanClassNameForKind(ScanKind(kind)));
    return config;
}

// The document type and the root element both get the name, so a test can tell which of the two a
// copy changes: copyRules finds the first renamed and the second kept.
QDomDocument stateNamed(const QString& name)
{
    QDomDocument document(name);
    document.appendChild(document.createElement(name));
    return document;
}

} // namespace

// Each slot builds its own documents, in memory or from XML text, and a slot with a _data partner
// runs once for each of its rows. The slots that read the log lower the level to LogError around
// the call they watch and set it above LogCritical again afterwards.
class TestHLayoutDoc : public Fixture
{
    Q_OBJECT

private slots:
    void emptyDocument()
    {
        HLayoutDoc doc;
        QCOMPARE(doc.kind, 0);
        QVERIFY(doc.windows.isEmpty());
        QVERIFY(doc.files.isEmpty());
        QVERIFY(doc.path.isNull());
        QVERIFY(doc.name.isNull());
        QVERIFY(!doc.isSingleSheet());
        // An empty text is no failure, unlike the broken one in readsThatFail: the document stays
        // without windows, but its path becomes the mark of a document read from text until
        // clear() makes it null again.
        doc.loadXml(QByteArray());
        QVERIFY(doc.windows.isEmpty());
        QCOMPARE(doc.path, HLayoutDoc::pathOfText);
        doc.clear();
        QVERIFY(doc.path.isNull());
    }

    void copiesKeepTheirOwnSheetsAndStates()
    {
        HLayoutDoc source;
        source.windows.append({sheetOfPanes(QStringLiteral("A"), {1})});
        source.windows[0][0].items[0].state = QDomDocument(QStringLiteral("options"));
        source.windows[0][0].items[0].state.appendChild(source.windows[0][0].items[0].state.createElement(QStringLiteral("options")));
        HLayoutDoc copy = source;
        copy.windows[0][0].name = QStringLiteral("B");
        // QDomDocument copies share one node tree. If the document copied its records member by
        // member, the attribute set here would appear in the source as well.
        copy.windows[0][0].items[0].state.documentElement().setAttribute(QStringLiteral("x"), 1);
        QCOMPARE(source.windows[0][0].name, QStringLiteral("A"));
        QVERIFY(!source.windows[0][0].items[0].state.documentElement().hasAttribute(QStringLiteral("x")));
        // Split nodes keep their ids when copied; new ones draw the next id.
        const LayoutSplitNode first;
        // Nothing may make a split node between these two declarations, since it would take the id
        // that the next check expects.
        const LayoutSplitNode second;
        QCOMPARE(second.id, first.id + 1);
        const LayoutSplitNode same = first;
        QCOMPARE(same.id, first.id);
    }

    void splitTreesBecomePairs()
    {
        LayoutSplitNode leaf;
        const int leafId = leaf.id;
        normaliseSplitTree(leaf);
        QCOMPARE(leaf.id, leafId);
        // One child holding one leaf child: the leaf takes the node's place.
        LayoutSplitNode chain;
        LayoutSplitChild middle;
        LayoutSplitChild bottom;
        const int bottomId = bottom.node.id;
        middle.node.children.push_back(bottom);
        chain.children.push_back(middle);
        normaliseSplitTree(chain);
        // Both levels collapse in one call. The id that survives has to be the leaf's, because
        // item records find their pane by it; the ids of chain and middle are gone.
        QCOMPARE(chain.id, bottomId);
        QVERIFY(chain.children.empty());
        // Five parts: four nested pairs, three of them new.
        LayoutSplitNode wide;
        wide.orientation = 1;
        for (int size : {10, 20, 30, 40, 50}) {
            LayoutSplitChild part;
            part.size = size;
            wide.children.push_back(part);
        }
        // This temporary node takes an id itself. The three new pairs then take before + 1 to
        // before + 3, so the temporary in the last check gets before + 4. A node made anywhere
        // between would break the count.
        const int before = LayoutSplitNode().id;
        normaliseSplitTree(wide);
        QCOMPARE(int(wide.children.size()), 2);
        // The last part stays outermost and the parts before it move into the first child, whose
        // size is their sum: 10 + 20 = 30, then 30 + 30 = 60, then 60 + 40 = 100, which stands
        // beside 50. The checks below walk down the same sums.
        QCOMPARE(splitChildSizes(wide), (QList<int>{100, 50}));
        const LayoutSplitNode& inner = wide.children[0].node;
        QCOMPARE(inner.orientation, 1);
        QCOMPARE(splitChildSizes(inner), (QList<int>{60, 40}));
        QCOMPARE(splitChildSizes(inner.children[0].node), (QList<int>{30, 30}));
        QCOMPARE(splitChildSizes(inner.children[0].node.children[0].node), (QList<int>{10, 20}));
        QCOMPARE(LayoutSplitNode().id, before + 4);
    }

    void sessionReadBackWithFreshIds()
    {
        HLayoutDoc doc;
        doc.kind = HLayoutDoc::SessionLayout;
        doc.name = QStringLiteral("Weld");
        doc.description = QStringLiteral("two files");
        LayoutEntry first;
        first.filePath = QStringLiteral("/data/a.vldata");
        first.fileId = QStringLiteral("file1");
        LayoutEntry second;
        second.filePath = QStringLiteral("/data/b.vldata");
        doc.files = {first, second};
        doc.windows.append({sheetOfPanes(QStringLiteral("Sheet 1"), {30, 70}), sheetOfPanes(QStringLiteral("Two"), {1})});
        // The writer looks this id up among the entries and stores the entry's index, here 0. The
        // other pane has no file id and comes back with index -1.
        doc.windows[0][0].items[1].fileId = QStringLiteral("file1");
        doc.windows[0][0].items[1].scanIndex = 2;
        const QByteArray xml = doc.toXml();
        HLayoutDoc read;
        read.loadXml(xml);
        QCOMPARE(read.kind, int(HLayoutDoc::SessionLayout));
        QCOMPARE(read.name, QStringLiteral("Weld"));
        QCOMPARE(read.description, QStringLiteral("two files"));
        QCOMPARE(read.files.size(), 2);
        QCOMPARE(read.files.at(1).filePath, QStringLiteral("/data/b.vldata"));
        QCOMPARE(read.windows.size(), 1);
        QCOMPARE(read.windows[0].size(), 2);
        QCOMPARE(read.windows[0][1].name, QStringLiteral("Two"));
        const LayoutSheet& sheet = read.windows[0][0];
        QCOMPARE(sheet.root.orientation, 2);
        QCOMPARE(splitChildSizes(sheet.root), (QList<int>{30, 70}));
        QCOMPARE(int(sheet.items.size()), 2);
        QCOMPARE(sheet.items[1].itemKind, QStringLiteral("LayoutItemDefault"));
        QCOMPARE(sheet.items[1].fileIndex, 0);
        QCOMPARE(sheet.items[1].scanIndex, 2);
        QCOMPARE(sheet.items[0].fileIndex, -1);
        // The panes are new, each item names its own.
        QCOMPARE(sheet.items[0].paneId, sheet.root.children[0].node.id);
        QCOMPARE(sheet.items[1].paneId, sheet.root.children[1].node.id);
        // Pane ids are drawn anew on reading, so a document can be opened twice without two panes
        // sharing an id.
        QVERIFY(sheet.root.children[0].node.id != doc.windows[0][0].root.children[0].node.id);
        // The file's scan is entered for it.
        QCOMPARE(read.files.at(0).scanCount, 1);
        // The count is of the different scans shown, not the highest index plus one: scan 2 alone
        // gives a count of 1. In a session the scan also keeps its number, where a layout with one
        // scan has it renumbered to 0.
        QVERIFY(read.files.at(0).scanKinds.contains(2));
        // Items come back without file ids (binding gives them); with them, the same text.
        QVERIFY(sheet.items[1].fileId.isEmpty());
        // The ids are put back only so that the writer can find the entry again. That the texts
        // are then equal although the pane ids differ shows that pane ids are not written.
        read.files[0].fileId = QStringLiteral("file1");
        read.windows[0][0].items[1].fileId = QStringLiteral("file1");
        QCOMPARE(read.toXml(), xml);
        // An item whose file is not among the entries cannot be written.
        read.windows[0][0].items[1].fileId = QStringLiteral("file9");
        // The writer has only the file id to go by. One that matches no entry has no index to
        // store, so it throws instead of writing an item without its file.
        QVERIFY_EXCEPTION_THROWN(read.toXml(), hmi::Exception);
    }

    void fileRoundTripSetsThePath()
    {
        HLayoutDoc doc;
        doc.windows.append({sheetOfPanes(QStringLiteral("S"), {1})});
        const QString path = pathOf(QStringLiteral("layout.xml"));
        doc.saveFile(path);
        QCOMPARE(doc.path, path);
        HLayoutDoc read;
        read.loadFile(path);
        QCOMPARE(read.path, path);
        QVERIFY(read.isSingleSheet());
        // The failed load also drops what the earlier load had read, so the caller is left with an
        // empty document and not with the old one under a null path.
        QVERIFY_EXCEPTION_THROWN(read.loadFile(pathOf(QStringLiteral("missing.xml"))), hmi::Exception);
        QVERIFY(read.windows.isEmpty());
        QVERIFY(read.path.isNull());
    }

    // Every row is expected to fail with the same code, so a row proves its rule only while the
    // rest of its text is readable. Change one thing at a time when adding rows.
    void readsThatFail_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not XML") << QByteArray("<layout");
        QTest::newRow("other root") << QByteArray("<palette/>");
        // The ids 0, 1 and 2 are all present, but in the order 0, 2, 1. An entry's id has to match
        // its place, since items refer to entries by number.
        QTest::newRow("files out of sequence")
            << layoutText("", "<files><file id=\"0\" path=\"a\"/><file id=\"2\" path=\"b\"/><file id=\"1\" path=\"c\"/></files>");
        QTest::newRow("file without path") << layoutText("", "<files><file id=\"0\"/></files>");
        // The first item gives a width and a height. Panes of one split are measured in one
        // direction, so an item may carry only one of the two.
        QTest::newRow("item with both sizes")
            << layoutText("<window><sheet name=\"s\"><column width=\"100\"><item class=\"A\" width=\"50\" height=\"5\"/>"
                          "<item class=\"A\" width=\"50\"/></column></sheet></window>");
        // Even a pane that fills its sheet needs a size, which is why the other texts with a
        // single item give it width 100.
        QTest::newRow("item without size")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\"/></sheet></window>");
        // An item without a class attribute counts as a view item, and a view item needs its type.
        QTest::newRow("item without class or type")
            << layoutText("<window><sheet name=\"s\"><item width=\"100\"/></sheet></window>");
        QTest::newRow("size not a number")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"wide\"/></sheet></window>");
        // Without file entries the document is a layout, whose items show whatever file it is
        // opened for, so a file index has nothing to refer to. The next row is the reverse: a
        // session whose item does not say which entry it shows.
        QTest::newRow("layout item naming a file")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\" file=\"0\"/></sheet></window>");
        QTest::newRow("session item without file")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\"/></sheet></window>",
                          "<files><file id=\"0\" path=\"a\"/></files>");
        QTest::newRow("cursor without id")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\"><cursor type=\"gate\"/></item>"
                          "</sheet></window>");
        // The second window is empty, so it is the number of windows that counts. Sixteen such
        // windows read in readsAtTheLimits, where a file entry makes the document a session.
        QTest::newRow("two windows in a layout")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\"/></sheet></window><window/>");
        // Zero is refused like the negative id in the next row, so a stored id has to be positive.
        // In memory -1 stands for no cursor.
        QTest::newRow("cursor id 0")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\"><cursor type=\"gate\" id=\"0\"/></item>"
                          "</sheet></window>");
        QTest::newRow("annotation id -3")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\"><annotation type=\"gate\" id=\"-3\"/>"
                          "</item></sheet></window>");
        QTest::newRow("link without its kind")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\"/></sheet></window>"
                          "<links><link cursora=\"1\" pointa=\"0\" cursorb=\"2\" pointb=\"0\"/></links>");
        // A new LayoutCursorLink has point index -1, meaning that no point is set, so a stored
        // link may not use that value.
        QTest::newRow("link to point -1")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\"/></sheet></window>"
                          "<links><link cursora=\"1\" pointa=\"0\" cursorb=\"2\" pointb=\"-1\" linkkind=\"scan x\"/></links>");
        // Layouts come from other people: counts and sizes are bounded.
        QTest::newRow("size above 2^20")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"1048577\"/></sheet></window>");
        // Sizes run from 0 to 2^20. Sums of sizes decide the shares in a split, and a negative
        // part would make them meaningless.
        QTest::newRow("negative size")
            << layoutText("<window><sheet name=\"s\"><column width=\"100\"><item class=\"A\" width=\"-5\"/>"
                          "<item class=\"A\" width=\"50\"/></column></sheet></window>");
        QTest::newRow("65 panes in a sheet")
            << layoutText("<window><sheet name=\"s\"><row height=\"100\">" +
                          QByteArray("<item class=\"A\" height=\"1\"/>").repeated(65) + "</row></sheet></window>");
        // The text holds no item at all, so a count of items alone would not refuse it. The 65
        // sized rows would still become parts of the split tree.
        QTest::newRow("65 sized parts without panes")
            << layoutText("<window><sheet name=\"s\"><row height=\"100\">" + QByteArray("<row height=\"1\"/>").repeated(65) +
                          "</row></sheet></window>");
        // The file entry is needed here: without it the second window would already be refused, as
        // in the row with two windows, and the limit of 16 would go untested.
        QTest::newRow("17 windows")
            << layoutText(QByteArray("<window/>").repeated(17), "<files><file id=\"0\" path=\"a\"/></files>");
        QTest::newRow("17 sheets in a window")
            << layoutText("<window>" + QByteArray("<sheet name=\"s\"><item class=\"A\" width=\"100\"/></sheet>").repeated(17) +
                          "</window>");
        // All the cursors share id 4. The same repetition reads with 21 of them in
        // readsAtTheLimits, so it is the count that fails here.
        QTest::newRow("22 cursors on an item")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\">" +
                          QByteArray("<cursor type=\"gate\" id=\"4\"/>").repeated(22) + "</item></sheet></window>");
        QTest::newRow("22 annotations on an item")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\">" +
                          QByteArray("<annotation type=\"gate\" id=\"4\"/>").repeated(22) + "</item></sheet></window>");
        // The elements have no size, like the group that readSettlesTheKind sees passed through,
        // so only their nesting stands out. Below layout, window and sheet the innermost one lies
        // at depth 1004.
        QTest::newRow("1001 nested elements")
            << layoutText("<window><sheet name=\"s\">" + QByteArray("<x>").repeated(1001) + QByteArray("</x>").repeated(1001) +
                          "</sheet></window>");
    }
    void readsThatFail()
    {
        QFETCH(QByteArray, text);
        HLayoutDoc doc;
        // Set before the read to show that a failure clears the whole document, including what it
        // held before the call.
        doc.name = QStringLiteral("kept?");
        try {
            doc.loadXml(text);
            QFAIL("read");
        } catch (const hmi::Exception& e) {
            // The reader has one code for whatever is wrong with a text; 5 is kept for an
            // inconsistent document given to the writer.
            QCOMPARE(e.code(), 4);
        }
        QVERIFY(doc.windows.isEmpty());
        QVERIFY(doc.name.isNull());
        QVERIFY(doc.path.isNull());
    }

    // At the limits the same documents read.
    void readsAtTheLimits_data()
    {
        // Each row is a text of readsThatFail made one step smaller, so the two together fix where
        // the limit lies: 64 panes read and 65 fail, 1048576 reads as a size and 1048577 fails.
        // Change both places when a limit changes.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("size 2^20")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"1048576\"/></sheet></window>");
        QTest::newRow("64 panes in a sheet")
            << layoutText("<window><sheet name=\"s\"><row height=\"100\">" +
                          QByteArray("<item class=\"A\" height=\"1\"/>").repeated(64) + "</row></sheet></window>");
        QTest::newRow("16 windows")
            << layoutText(QByteArray("<window/>").repeated(16), "<files><file id=\"0\" path=\"a\"/></files>");
        QTest::newRow("16 sheets in a window")
            << layoutText("<window>" + QByteArray("<sheet name=\"s\"><item class=\"A\" width=\"100\"/></sheet>").repeated(16) +
                          "</window>");
        // Cursors and annotations are counted apart: 42 records read on one item because neither
        // kind exceeds 21.
        QTest::newRow("21 cursors and 21 annotations on an item")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\">" +
                          QByteArray("<cursor type=\"gate\" id=\"4\"/>").repeated(21) +
                          QByteArray("<annotation type=\"gate\" id=\"5\"/>").repeated(21) + "</item></sheet></window>");
    }
    void readsAtTheLimits()
    {
        QFETCH(QByteArray, text);
        HLayoutDoc doc;
        doc.loadXml(text);
        QVERIFY(!doc.windows.isEmpty());
    }

    void readSettlesTheKind_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("scanCount");
        QTest::addColumn<int>("sheets");
        // Both items show scan 3, so there is one scan: kind 0, count 1, and the number 3 becomes
        // 0.
        QTest::newRow("one scan, renumbered to 0")
            << layoutText("<window><sheet name=\"s\"><row height=\"100\"><item class=\"A\" height=\"50\" scan=\"3\"/>"
                          "<item class=\"A\" height=\"50\" scan=\"3\"/></row></sheet></window>")
            << 0 << 1 << 1;
        // Scans 1 and 4 are two different scans, which makes the count 2 and the kind 1, although
        // the numbers have gaps.
        QTest::newRow("two scans")
            << layoutText("<window><sheet name=\"s\"><row height=\"100\"><item class=\"A\" height=\"50\" scan=\"1\"/>"
                          "<item class=\"A\" height=\"50\" scan=\"4\"/></row></sheet></window>")
            << 1 << 2 << 1;
        // A comment between two sheets changes nothing; a container without sizes passes its children through.
        QTest::newRow("comment and passed-through container")
            << layoutText("<window><sheet name=\"a\"><item class=\"A\" width=\"100\" scan=\"0\"/></sheet><!-- x -->"
                          "<sheet name=\"b\"><group><item class=\"A\" width=\"40\" scan=\"0\"/>"
                          "<item class=\"A\" width=\"60\" scan=\"0\"/></group></sheet></window>")
            << 0 << 1 << 2;
    }
    void readSettlesTheKind()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, kind);
        QFETCH(int, scanCount);
        QFETCH(int, sheets);
        HLayoutDoc doc;
        doc.loadXml(text);
        QCOMPARE(doc.kind, kind);
        // The texts have no file entries. The read adds a single one to a layout to hold its scan
        // count and kinds.
        QCOMPARE(doc.files.size(), 1);
        QCOMPARE(doc.files.first().scanCount, scanCount);
        QCOMPARE(doc.windows.first().size(), sheets);
        if (kind == 0) {
            for (const LayoutItemRecord& item : doc.windows.first().first().items)
                QCOMPARE(item.scanIndex, 0);
        }
        if (sheets == 2) {
            const LayoutSheet& second = doc.windows.first().at(1);
            // The group has no size of its own, so its two items become the root's children with
            // sizes 40 and 60, and their widths put them side by side.
            QCOMPARE(second.root.orientation, 2);
            QCOMPARE(splitChildSizes(second.root), (QList<int>{40, 60}));
        }
    }

    // Scans are matched by kind group ({0, 1}, {2}, {3}); a missing stored kind counts
    // as 0, -9 below stands for one.
    void reorderScanIds_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<QList<int>>("current");
        QTest::addColumn<QList<int>>("scans");
        QTest::addColumn<bool>("fitted");
        QTest::addColumn<QList<int>>("fittedScans");
        QTest::newRow("one scan more now") << QList<int>{0, 0, 2} << QList<int>{0, 0, 2, 2} << QList<int>{0, 1, 2}
                                           << false << QList<int>{0, 1, 2};
        // Within a group the first stored scan goes to the first current one, the second to the
        // second. Kind 0 moves from places 0 and 1 to 1 and 2, kind 2 from place 2 to 0, and the
        // item with scan -1 gets 0.
        QTest::newRow("kind 2 moved to the front")
            << QList<int>{0, 0, 2} << QList<int>{2, 0, 0} << QList<int>{0, 1, 2, -1} << true << QList<int>{1, 2, 0, 0};
        // Stored scan 0 has kind 2 and goes to place 1. Scans 1 and 2, of kinds 0 and 1, share a
        // group and take the places 0 and 2. Scan 7 is not among the stored scans and falls back
        // to 0.
        QTest::newRow("mixed groups") << QList<int>{2, 0, 1} << QList<int>{0, 2, 0} << QList<int>{0, 1, 2, 7} << true
                                      << QList<int>{1, 0, 2, 0};
        // Both sides have two scans, but the stored kind 2 finds no partner. Nothing is changed
        // then, not even the scan of kind 0 that would have matched.
        QTest::newRow("group sizes differ") << QList<int>{0, 2} << QList<int>{0, 3} << QList<int>{0, 1} << false
                                            << QList<int>{0, 1};
        QTest::newRow("kind 1 stands for kind 0") << QList<int>{1} << QList<int>{0} << QList<int>{0} << true
                                                  << QList<int>{0};
        QTest::newRow("no stored kinds, kinds 0 and 1 now")
            << QList<int>{-9, -9} << QList<int>{1, 0} << QList<int>{1, 0} << true << QList<int>{1, 0};
        // Both missing kinds count as 0, which makes a group of two, while the file now has one
        // scan of that group and one of kind 2.
        QTest::newRow("no stored kinds, kind 2 now")
            << QList<int>{-9, -9} << QList<int>{0, 2} << QList<int>{1, 0} << false << QList<int>{1, 0};
        // A stored -1 differs from a missing kind: it belongs to no group and so matches nothing,
        // where a missing one would have matched kind 0 here.
        QTest::newRow("a kind no item told") << QList<int>{-1} << QList<int>{0} << QList<int>{0} << false
                                             << QList<int>{0};
    }
    void reorderScanIds()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, current);
        QFETCH(QList<int>, scans);
        QFETCH(bool, fitted);
        QFETCH(QList<int>, fittedScans);
        HLayoutDoc doc;
        LayoutEntry entry;
        entry.scanCount = stored.size();
        for (int i = 0; i < stored.size(); ++i) {
            // Leaving the scan out of the table is what a missing kind means; inserting -9 would
            // store a kind of that value.
            if (stored.at(i) != -9)
                entry.scanKinds.insert(i, stored.at(i));
        }
        doc.files = {entry};
        QList<int> widths;
        for (int i = 0; i < scans.size(); ++i)
            widths << 10;
        doc.windows.append({sheetOfPanes(QStringLiteral("S"), widths)});
        for (int i = 0; i < scans.size(); ++i)
            doc.windows[0][0].items[std::size_t(i)].scanIndex = scans.at(i);
        ConfigNode* config = configWithScans(current);
        QCOMPARE(doc.reorderScanIds(0, config), fitted);
        QList<int> after;
        for (const LayoutItemRecord& item : doc.windows[0][0].items)
            after << item.scanIndex;
        QCOMPARE(after, fittedScans);
        QHash<int, int> kinds;
        for (int i = 0; i < current.size(); ++i)
            kinds.insert(i, current.at(i));
        // A fit also replaces the entry's kinds with those of the configuration, so that they
        // agree with the renumbered items. Without a fit the entry keeps its own.
        QCOMPARE(doc.files[0].scanKinds, fitted ? kinds : entry.scanKinds);
        // The document has one entry, so index 1 names none. The answer is false, not an
        // exception.
        QVERIFY(!doc.reorderScanIds(1, config));
    }

    // Copies: links copied at once, item states into documents of their own named
    // "options", cursor states into unnamed ones, assignment to itself changing nothing.
    void copyRules()
    {
        HLayoutDoc source;
        source.windows.append({sheetOfPanes(QStringLiteral("A"), {1})});
        LayoutItemRecord& item = source.windows[0][0].items[0];
        item.state = stateNamed(QStringLiteral("settings"));
        // The second argument is the layout id, the number by which the links below name the
        // cursor.
        LayoutCursorRecord cursor(5, 40);
        cursor.state = stateNamed(QStringLiteral("cursor"));
        item.cursors.push_back(cursor);
        LayoutCursorLink link;
        link.cursorId = 40;
        link.linkedCursorId = 41;
        // The same link twice shows that a copy neither merges equal links nor, with the link
        // already in target, adds to what was there.
        source.cursorLinks = {link, link};
        HLayoutDoc target;
        LayoutCursorLink other;
        other.valueKind = 3;
        target.cursorLinks = {other};
        target = source;
        QCOMPARE(target.cursorLinks, source.cursorLinks);
        target.cursorLinks[0].pointIndex = 7;
        QCOMPARE(source.cursorLinks[0].pointIndex, -1);
        const LayoutItemRecord& copied = target.windows[0][0].items[0];
        // Only the document type is renamed. The root element keeps its tag, so the content of the
        // state is untouched.
        QCOMPARE(copied.state.doctype().name(), QStringLiteral("options"));
        QCOMPARE(copied.state.documentElement().tagName(), QStringLiteral("settings"));
        QVERIFY(copied.cursors[0].state.doctype().name().isEmpty());
        target.windows[0][0].items[0].cursors[0].state.documentElement().setAttribute(QStringLiteral("x"), 1);
        QVERIFY(!source.windows[0][0].items[0].cursors[0].state.documentElement().hasAttribute(QStringLiteral("x")));
        // If assignment cleared the target before copying, assigning a document to itself would
        // empty it. The checks after it look at the links and at a nested cursor, which would both
        // be lost.
        HLayoutDoc& alias = target;
        target = alias;
        QCOMPARE(target.cursorLinks.size(), 2);
        QCOMPARE(target.windows[0][0].items[0].cursors[0].layoutId, 40);
        target.clear();
        QVERIFY(target.cursorLinks.isEmpty());
    }

    // Collecting links never throws: a cursor of a file that is not open is logged and
    // passed over, and the finishing pass still settles the document; a failed pass is
    // logged and leaves the document as it got.
    void collectingLinksLogsFailures()
    {
        HLayoutDoc doc;
        doc.files.append(LayoutEntry());
        doc.windows.append({sheetOfPanes(QStringLiteral("S"), {40, 30, 30})});
        for (LayoutItemRecord& item : doc.windows[0][0].items) {
            item.scanIndex = 2;
            // No open file has this id, so the cursor added below cannot be looked up. Only the
            // first pane has a cursor, which is why exactly one line is expected in the log.
            item.fileId = QStringLiteral("closed");
        }
        doc.windows[0][0].items[0].cursors.push_back(LayoutCursorRecord(5, 70));
        hmi::setLogLevel(hmi::LogError);
        CaptureStream errors(stderr);
        doc.collectCursorLinks();
        const QByteArray logged = errors.text();
        hmi::setLogLevel(hmi::LogCritical + 1);
        QCOMPARE(logged.count('\n'), 1);
        QVERIFY(doc.cursorLinks.isEmpty());
        // These checks show that the finishing pass ran after the logged failure: one scan makes
        // the kind single, scan 2 became 0, and the three panes became nested pairs, leaving two
        // children at the root.
        QCOMPARE(doc.kind, int(HLayoutDoc::SingleScanLayout));
        QCOMPARE(doc.windows[0][0].items[2].scanIndex, 0);
        QCOMPARE(int(doc.windows[0][0].root.children.size()), 2);

        HLayoutDoc twoWindows;
        twoWindows.files.append(LayoutEntry());
        twoWindows.windows.append({sheetOfPanes(QStringLiteral("S"), {1})});
        // The document is not a session, so a second window makes the finishing pass fail. The
        // exception ends up in the log, and both windows are still there afterwards.
        twoWindows.windows.append(QVector<LayoutSheet>());
        hmi::setLogLevel(hmi::LogError);
        CaptureStream failed(stderr);
        twoWindows.collectCursorLinks();
        const QByteArray passLogged = failed.text();
        hmi::setLogLevel(hmi::LogCritical + 1);
        QVERIFY(passLogged.contains("2 windows"));
        QCOMPARE(twoWindows.windows.size(), 2);
    }

    // A view whose record was refused is described as it was read: the cursors it names
    // may belong to views that never made them. The described document drops those
    // references, logged, and keeps the others, so that it reads back.
    void describedReferencesToCursorsNoPaneHoldsAreDropped()
    {
        HLayoutDoc doc;
        doc.files.append(LayoutEntry());
        doc.windows.append({sheetOfPanes(QStringLiteral("S"), {40, 30, 30})});
        // This refers into the document itself, so the checks after the call see what
        // collectCursorLinks changed.
        std::vector<LayoutItemRecord>& items = doc.windows[0][0].items;
        items[0].cursors.push_back(LayoutCursorRecord(2, 71));
        for (int i : {1, 2}) {
            items[i].standalone = false;
            // Only cursor 71 is held by a pane. Item 1 therefore has one good and one lost
            // reference, item 2 two lost ones, which makes the three messages counted below.
            items[i].boundCursorId = i == 1 ? 71 : 73;
            items[i].secondCursorId = 72;
        }
        hmi::setLogLevel(hmi::LogError);
        CaptureStream errors(stderr);
        doc.collectCursorLinks();
        const QByteArray logged = errors.text();
        hmi::setLogLevel(hmi::LogCritical + 1);
        QCOMPARE(logged.count("which no pane holds"), 3);
        QCOMPARE(items[1].boundCursorId, 71);
        QVERIFY(!items[1].standalone);
        QCOMPARE(items[1].secondCursorId, -1);
        QCOMPARE(items[2].boundCursorId, -1);
        // An item that loses its bound cursor has nothing left to follow and becomes standalone,
        // while losing just the second cursor leaves item 1 bound.
        QVERIFY(items[2].standalone);
        QCOMPARE(items[2].secondCursorId, -1);
        HLayoutDoc read;
        read.loadXml(doc.toXml());
        // The bound cursor of item 1 is not compared with 71, because reading gives each cursor a
        // fresh id. An absent reference stays -1.
        QCOMPARE(read.windows[0][0].items[1].secondCursorId, -1);
        QVERIFY(read.windows[0][0].items[2].standalone);
    }

    void entriesBindToOpenFiles()
    {
        FileNode* file = addFile();
        const QString path = pathOf(QStringLiteral("bound.vlcfg"));
        // Entries are matched to open files by path, so the file needs one before it can be found.
        file->saveAs(path, true);
        HLayoutDoc doc;
        doc.kind = HLayoutDoc::SessionLayout;
        LayoutEntry open;
        open.filePath = path;
        LayoutEntry closed;
        closed.filePath = pathOf(QStringLiteral("closed.vlcfg"));
        closed.fileId = QStringLiteral("kept");
        doc.files = {open, closed};
        doc.windows.append({sheetOfPanes(QStringLiteral("S"), {50, 50})});
        doc.windows[0][0].items[0].fileIndex = 0;
        doc.windows[0][0].items[1].fileIndex = 1;
        // An entry whose file is not open keeps the id it had. The items then take the id of the
        // entry their fileIndex names, whether or not that file is open.
        doc.bindOpenFiles();
        QCOMPARE(doc.files.at(0).fileId, file->objectName());
        QCOMPARE(doc.files.at(1).fileId, QStringLiteral("kept"));
        QCOMPARE(doc.windows[0][0].items[0].fileId, file->objectName());
        QCOMPARE(doc.windows[0][0].items[1].fileId, QStringLiteral("kept"));
    }
};

// Runs on a QCoreApplication, so nothing tested here may need a widget or a screen. The moc output
// is included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestHLayoutDoc)
#include "tst_hlayoutdoc.moc"

// The layout document: an empty document, copies that do not share what they change,
// split trees made pairs, the XML read back with fresh ids, the reads that fail, the
// kinds a read settles, and entries bound to the files that are open.

#include "model/document/tests/documentfixture.h"

#include "base/exception.h"
#include "layout/hlayoutdoc.h"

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
    if (widths.size() == 1) {
        sheet.items.emplace_back(sheet.root.id);
        sheet.items.back().itemKind = QStringLiteral("LayoutItemDefault");
        return sheet;
    }
    sheet.root.orientation = 2;
    for (int width : widths) {
        LayoutSplitChild child;
        child.size = width;
        sheet.items.emplace_back(child.node.id);
        sheet.items.back().itemKind = QStringLiteral("LayoutItemDefault");
        sheet.root.children.push_back(child);
    }
    return sheet;
}

QByteArray layoutText(const char* body, const char* files = "")
{
    return QByteArray("<layout version=\"1\" name=\"n\" description=\"d\">") + files + body + "<links/></layout>";
}

} // namespace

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
        copy.windows[0][0].items[0].state.documentElement().setAttribute(QStringLiteral("x"), 1);
        QCOMPARE(source.windows[0][0].name, QStringLiteral("A"));
        QVERIFY(!source.windows[0][0].items[0].state.documentElement().hasAttribute(QStringLiteral("x")));
        // Split nodes keep their ids when copied; new ones draw the next id.
        const LayoutSplitNode first;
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
        const int before = LayoutSplitNode().id;
        normaliseSplitTree(wide);
        QCOMPARE(int(wide.children.size()), 2);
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
        QVERIFY(sheet.root.children[0].node.id != doc.windows[0][0].root.children[0].node.id);
        // The file's scan is entered for it.
        QCOMPARE(read.files.at(0).scanCount, 1);
        QVERIFY(read.files.at(0).scanKinds.contains(2));
        // Items come back without file ids (binding gives them); with them, the same text.
        QVERIFY(sheet.items[1].fileId.isEmpty());
        read.files[0].fileId = QStringLiteral("file1");
        read.windows[0][0].items[1].fileId = QStringLiteral("file1");
        QCOMPARE(read.toXml(), xml);
        // An item whose file is not among the entries cannot be written.
        read.windows[0][0].items[1].fileId = QStringLiteral("file9");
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
        QVERIFY_EXCEPTION_THROWN(read.loadFile(pathOf(QStringLiteral("missing.xml"))), hmi::Exception);
        QVERIFY(read.windows.isEmpty());
        QVERIFY(read.path.isNull());
    }

    void readsThatFail_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not XML") << QByteArray("<layout");
        QTest::newRow("other root") << QByteArray("<palette/>");
        QTest::newRow("files out of sequence")
            << layoutText("", "<files><file id=\"0\" path=\"a\"/><file id=\"2\" path=\"b\"/><file id=\"1\" path=\"c\"/></files>");
        QTest::newRow("file without path") << layoutText("", "<files><file id=\"0\"/></files>");
        QTest::newRow("item with both sizes")
            << layoutText("<window><sheet name=\"s\"><column width=\"100\"><item class=\"A\" width=\"50\" height=\"5\"/>"
                          "<item class=\"A\" width=\"50\"/></column></sheet></window>");
        QTest::newRow("item without size")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\"/></sheet></window>");
        QTest::newRow("item without class or type")
            << layoutText("<window><sheet name=\"s\"><item width=\"100\"/></sheet></window>");
        QTest::newRow("size not a number")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"wide\"/></sheet></window>");
        QTest::newRow("layout item naming a file")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\" file=\"0\"/></sheet></window>");
        QTest::newRow("session item without file")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\"/></sheet></window>",
                          "<files><file id=\"0\" path=\"a\"/></files>");
        QTest::newRow("cursor without id")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\"><cursor type=\"gate\"/></item>"
                          "</sheet></window>");
        QTest::newRow("two windows in a layout")
            << layoutText("<window><sheet name=\"s\"><item class=\"A\" width=\"100\"/></sheet></window><window/>");
    }
    void readsThatFail()
    {
        QFETCH(QByteArray, text);
        HLayoutDoc doc;
        doc.name = QStringLiteral("kept?");
        try {
            doc.loadXml(text);
            QFAIL("read");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), 4);
        }
        QVERIFY(doc.windows.isEmpty());
        QVERIFY(doc.name.isNull());
    }

    void readSettlesTheKind_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("scanCount");
        QTest::addColumn<int>("sheets");
        QTest::newRow("one scan, renumbered to 0")
            << layoutText("<window><sheet name=\"s\"><row height=\"100\"><item class=\"A\" height=\"50\" scan=\"3\"/>"
                          "<item class=\"A\" height=\"50\" scan=\"3\"/></row></sheet></window>")
            << 0 << 1 << 1;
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
        QCOMPARE(doc.files.size(), 1);
        QCOMPARE(doc.files.first().scanCount, scanCount);
        QCOMPARE(doc.windows.first().size(), sheets);
        if (kind == 0) {
            for (const LayoutItemRecord& item : doc.windows.first().first().items)
                QCOMPARE(item.scanIndex, 0);
        }
        if (sheets == 2) {
            const LayoutSheet& second = doc.windows.first().at(1);
            QCOMPARE(second.root.orientation, 2);
            QCOMPARE(splitChildSizes(second.root), (QList<int>{40, 60}));
        }
    }

    void entriesBindToOpenFiles()
    {
        FileNode* file = addFile();
        const QString path = pathOf(QStringLiteral("bound.vlcfg"));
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
        doc.bindOpenFiles();
        QCOMPARE(doc.files.at(0).fileId, file->objectName());
        QCOMPARE(doc.files.at(1).fileId, QStringLiteral("kept"));
        QCOMPARE(doc.windows[0][0].items[0].fileId, file->objectName());
        QCOMPARE(doc.windows[0][0].items[1].fileId, QStringLiteral("kept"));
    }
};

QTEST_GUILESS_MAIN(TestHLayoutDoc)
#include "tst_hlayoutdoc.moc"

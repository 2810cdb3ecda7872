// Taking over one layout's item settings and cursors into another: the orientation kept
// at the source's parity with the rulers turned along, the mode kept, the reset group,
// cursors paired by kind, items paired by kind, content and scan, and the documents the
// merge leaves alone.

#include "layout/hlayoutdoc.h"
#include "layout/itemstatemerge.h"

#include <QtTest>

using namespace hmi::layout;

using Panes = QList<QPair<int, int>>;

namespace {

// The body replaces %1 in the root template, so a root passed by a caller has to contain %1. A
// body that does not parse ends the whole run through qFatal, because every comparison built on it
// would be meaningless.
QDomDocument stateOf(const QString& body, const QString& root = QStringLiteral("<options ver=\"7\">%1</options>"))
{
    QDomDocument document(QStringLiteral("options"));
    if (!document.setContent(root.arg(body)))
        qFatal("bad fixture");
    return document;
}

// Only the root element is written, so a doctype does not show up in the text. A document without
// a root has a null element, which writes nothing and gives an empty string; the item tests rely
// on that to recognise an item without settings.
QString textOf(const QDomDocument& document)
{
    QString text;
    QTextStream stream(&text);
    // An indent of -1 adds neither line breaks nor spaces, so two states compare equal as text
    // only when their nodes stand in the same order.
    document.documentElement().save(stream, -1);
    return text;
}

// The value goes into the XML unescaped, so it must not contain quotes, ampersands or angle
// brackets.
QString setting(const char* name, const QString& value)
{
    return QStringLiteral("<%1 value=\"%2\"/>").arg(QLatin1String(name), value);
}

QString rulers(const char* top, const char* right, const char* bottom, const char* left)
{
    return setting("topRuler", QLatin1String(top)) + setting("rightRuler", QLatin1String(right))
        + setting("bottomRuler", QLatin1String(bottom)) + setting("leftRuler", QLatin1String(left));
}

// The four rulers of rulers("t", "r", "b", "l") under the names they moved to.
QString moved(const char* top, const char* right, const char* bottom, const char* left)
{
    // The values stay in the order t, r, b, l while the element names change. The text comparison
    // therefore also requires the merge to keep each ruler at the source's position in the
    // document.
    return setting(top, QStringLiteral("t")) + setting(right, QStringLiteral("r")) + setting(bottom, QStringLiteral("b"))
        + setting(left, QStringLiteral("l"));
}

// The number is an index into orientationValueNames() and must lie within that list. The tables
// below work with these indexes, the documents with the names.
QString orientation(int value)
{
    return setting("orientation", orientationValueNames().at(value));
}

QString mode(int value)
{
    return setting("amplitudeMode", modeValueNames().at(value));
}

// A one-sheet document whose panes side by side hold view items of the given contents
// and scans; the entry stores the given scan kinds.
HLayoutDoc documentOf(const Panes& contentAndScan, const QList<int>& scanKinds)
{
    HLayoutDoc doc;
    LayoutSheet sheet;
    sheet.root.orientation = 2;
    for (const auto& pane : contentAndScan) {
        LayoutSplitChild child;
        child.size = 10;
        // The record takes the id of the tree node, which ties the item to its pane. Items are
        // added in pane order, so the index of a pane in the table is also the index of its item.
        LayoutItemRecord record(child.node.id);
        record.itemKind = QStringLiteral("HViewFrame");
        record.contentId = pane.first;
        record.scanIndex = pane.second;
        sheet.items.push_back(record);
        sheet.root.children.push_back(child);
    }
    doc.windows = {{sheet}};
    LayoutEntry entry;
    entry.scanCount = scanKinds.size();
    // Scan kinds are keyed by scan index: the list {3, 2} stores kind 3 for scan 0 and kind 2 for
    // scan 1.
    for (int i = 0; i < scanKinds.size(); ++i)
        entry.scanKinds.insert(i, scanKinds.at(i));
    doc.files = {entry};
    doc.kind = scanKinds.size() > 1 ? 1 : 0;
    return doc;
}

// An item without settings adds an empty string instead of being skipped, so positions in the list
// still match the panes.
QStringList itemStates(const HLayoutDoc& doc)
{
    QStringList states;
    for (const LayoutItemRecord& item : doc.windows.first().first().items)
        states << textOf(item.state);
    return states;
}

} // namespace

// A slot ending in _data fills the table for the slot named like it without the ending, which then
// runs once for each row. States are compared as serialised text throughout, so both the content
// and the order of elements count.
class TestItemStateMerge : public QObject
{
    Q_OBJECT

private slots:
    void readsEnumSettings_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("index");
        QTest::newRow("value name") << orientation(2) << true << 2;
        // The search goes down into child elements in document order: the orientation inside the
        // group, index 3, comes before the later one directly under the root, index 1.
        QTest::newRow("nested, first counts") << QStringLiteral("<group>%1</group>%2").arg(orientation(3), orientation(1))
                                              << true << 3;
        QTest::newRow("missing") << setting("other", QStringLiteral("Value1")) << false << -1;
        QTest::newRow("no value attribute") << QStringLiteral("<orientation text=\"Value1\"/>") << false << -1;
        QTest::newRow("no value name") << setting("orientation", QStringLiteral("Sideways")) << false << -1;
    }
    void readsEnumSettings()
    {
        QFETCH(QString, body);
        QFETCH(bool, found);
        QFETCH(int, index);
        // -1 is no index, so the failing rows show that no usable index is stored when the
        // setting, its value attribute or a known name is missing.
        int read = -1;
        QCOMPARE(readEnumSetting(stateOf(body), QStringLiteral("orientation"), orientationValueNames(), read), found);
        QCOMPARE(read, index);
    }

    void mergesSettings_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("keepResetGroup");
        QTest::addColumn<QString>("expected");
        const QString four = rulers("t", "r", "b", "l");
        // The target decides between the pairs 0/1 and 2/3, the source decides which of the two:
        // source 1 with target 2 gives 2 + 1 = 3. The pair has changed, so the rulers turn along:
        // top goes to right, right to bottom, bottom to left and left to top.
        QTest::newRow("source 1, target 2: a quarter on")
            << orientation(1) + four << orientation(2) << true << orientation(3) + moved("rightRuler", "bottomRuler", "leftRuler", "topRuler");
        QTest::newRow("source 0, target 2: a quarter on")
            << orientation(0) + four << orientation(2) << true << orientation(2) + moved("rightRuler", "bottomRuler", "leftRuler", "topRuler");
        // Going from the pair 2/3 down to 0/1 turns the rulers the other way: top goes to left,
        // right to top, bottom to right and left to bottom. Source 2 becomes 0, and source 3 in
        // the next row becomes 1.
        QTest::newRow("source 2, target 0: a quarter back")
            << orientation(2) + four << orientation(0) << true << orientation(0) + moved("leftRuler", "topRuler", "rightRuler", "bottomRuler");
        QTest::newRow("source 3, target 0: a quarter back")
            << orientation(3) + four << orientation(0) << true << orientation(1) + moved("leftRuler", "topRuler", "rightRuler", "bottomRuler");
        // Both values are in the pair 0/1, so the source's 0 stays and no ruler moves.
        QTest::newRow("source 0, target 1: parity only")
            << orientation(0) + four << orientation(1) << true << orientation(0) + four;
        // A target that names no orientation is a case of its own: source 3 comes out as 0, and
        // the rulers stay where they were.
        QTest::newRow("target without orientation")
            << orientation(3) + four << mode(1) << true << orientation(0) + four;
        // Without an orientation in the source there is nothing to turn from. None is added from
        // the target, and the rulers keep their names.
        QTest::newRow("source without orientation")
            << four << orientation(2) << true << four;
        // The mode is the target's, while the gain beside it still comes from the source.
        QTest::newRow("mode of the target")
            << mode(1) + setting("gain", QStringLiteral("3")) << mode(0) << true
            << mode(0) + setting("gain", QStringLiteral("3"));
        // The source's mode survives when the target has none. The target's orientation is not
        // carried over either, since the source has no such setting to adjust.
        QTest::newRow("target without mode")
            << mode(1) << orientation(2) << true << mode(1);
        // With keepResetGroup false the three zoom settings get a fixed text in place of their
        // values, but stay in their positions. The gain lies outside the group and keeps its 4.
        QTest::newRow("reset group replaced")
            << setting("zoomLowerX", QStringLiteral("1")) + setting("zoom", QStringLiteral("2"))
                   + setting("zoomUpperX", QStringLiteral("3")) + setting("gain", QStringLiteral("4"))
            << QString() << false
            << setting("zoomLowerX", QStringLiteral("xml")) + setting("zoom", QStringLiteral("xml"))
                   + setting("zoomUpperX", QStringLiteral("xml")) + setting("gain", QStringLiteral("4"));
        QTest::newRow("reset group kept")
            << setting("zoomLowerY", QStringLiteral("1")) << QString() << true
            << setting("zoomLowerY", QStringLiteral("1"));
        // Nested elements and comment nodes have to arrive too, so copying only the top-level
        // settings would fail here.
        QTest::newRow("children and texts copied deep")
            << QStringLiteral("<palette value=\"p\"><stop at=\"0\"/></palette><!--note-->") << QString() << true
            << QStringLiteral("<palette value=\"p\"><stop at=\"0\"/></palette><!--note-->");
    }
    void mergesSettings()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, keepResetGroup);
        QFETCH(QString, expected);
        LayoutItemRecord from;
        from.state = stateOf(source);
        LayoutItemRecord to;
        // The target's root differs from the default one in its version and has an extra
        // attribute. The expected text has ver 7 and no such attribute, so the row passes only if
        // the root's attributes come from the source.
        to.state = stateOf(target, QStringLiteral("<options ver=\"1\" own=\"yes\">%1</options>"));
        mergeItemSettings(from, to, keepResetGroup);
        QCOMPARE(textOf(to.state), textOf(stateOf(expected)));
        // Checked separately because textOf leaves the doctype out.
        QCOMPARE(to.state.doctype().name(), QStringLiteral("options"));
        // The source is read, never changed.
        QCOMPARE(textOf(from.state), textOf(stateOf(source)));
    }

    void rootAttributeComesFromTheSource()
    {
        LayoutItemRecord from;
        from.state = stateOf(QString(), QStringLiteral("<view>%1</view>"));
        LayoutItemRecord to;
        to.state = stateOf(QString());
        mergeItemSettings(from, to, true);
        // The root is named options even though the source's is called view. The ver attribute is
        // written although the source lacks it, and then it is empty: the target's 7 must not
        // survive.
        QCOMPARE(textOf(to.state), QStringLiteral("<options ver=\"\"/>"));
    }

    void mergesCursors_data()
    {
        QTest::addColumn<QList<int>>("sourceKinds");
        QTest::addColumn<QList<int>>("targetKinds");
        QTest::addColumn<QList<int>>("expectedKinds");
        // Per expected record: the source record whose state it carries, -1 its own.
        QTest::addColumn<QList<int>>("stateFrom");
        QTest::newRow("same kind in order") << QList<int>{2, 2} << QList<int>{2, 2} << QList<int>{2, 2}
                                            << QList<int>{0, 1};
        // The source's 5 passes over the target's 2 and takes the first 5, at index 1. The second
        // 5 finds no partner and keeps its own state.
        QTest::newRow("first free of the kind") << QList<int>{5} << QList<int>{2, 5, 5} << QList<int>{2, 5, 5}
                                                << QList<int>{-1, 0, -1};
        // These four kinds are dropped when the target has no record of them, where another kind
        // would be appended.
        QTest::newRow("view-owned kinds not copied") << QList<int>{0, 3, 6, 15} << QList<int>{} << QList<int>{}
                                                     << QList<int>{};
        // Kind 2 has no partner and is appended behind the target's 7; kind 3 is dropped.
        QTest::newRow("other kinds appended") << QList<int>{2, 3} << QList<int>{7} << QList<int>{7, 2}
                                              << QList<int>{-1, 0};
        // The record appended for the first source cursor counts as taken, so the second one gets
        // a record of its own instead of overwriting it.
        QTest::newRow("appended records are matched")
            << QList<int>{2, 2} << QList<int>{} << QList<int>{2, 2} << QList<int>{0, 1};
    }
    void mergesCursors()
    {
        QFETCH(QList<int>, sourceKinds);
        QFETCH(QList<int>, targetKinds);
        QFETCH(QList<int>, expectedKinds);
        QFETCH(QList<int>, stateFrom);
        LayoutItemRecord from;
        LayoutItemRecord to;
        // Ids from 1000 mark source records and ids from 2000 mark target records. Every cursor is
        // also put into the annotations, so one table checks both lists.
        for (int i = 0; i < sourceKinds.size(); ++i) {
            from.cursors.emplace_back(sourceKinds.at(i), 1000 + i);
            from.cursors.back().state = stateOf(QStringLiteral("<source index=\"%1\"/>").arg(i));
            from.annotations.push_back(from.cursors.back());
        }
        for (int i = 0; i < targetKinds.size(); ++i) {
            to.cursors.emplace_back(targetKinds.at(i), 2000 + i);
            to.cursors.back().state = stateOf(QStringLiteral("<own/>"));
            to.annotations.push_back(to.cursors.back());
        }
        // Taken before the merge as a lower bound: ids drawn during the merge must be greater.
        const int idBefore = nextLayoutId();
        mergeItemCursors(from, to);
        for (const auto* list : {&to.cursors, &to.annotations}) {
            QCOMPARE(int(list->size()), expectedKinds.size());
            for (int i = 0; i < expectedKinds.size(); ++i) {
                const LayoutCursorRecord& record = list->at(std::size_t(i));
                QCOMPARE(record.cursorKind, expectedKinds.at(i));
                // A target record keeps its id even when it takes over a state; only appended
                // records get a new one.
                if (i < targetKinds.size())
                    QCOMPARE(record.layoutId, 2000 + i);
                else
                    QVERIFY(record.layoutId > idBefore);
                const QString carried = stateFrom.at(i) < 0 ? QStringLiteral("<own/>")
                                                             : QStringLiteral("<source index=\"%1\"/>").arg(stateFrom.at(i));
                QCOMPARE(textOf(record.state), textOf(stateOf(carried)));
            }
        }
        // The same source cursor is appended once to each list, and the two copies must not share
        // an id.
        for (std::size_t i = targetKinds.size(); i < to.cursors.size(); ++i)
            QVERIFY(to.cursors[i].layoutId != to.annotations[i].layoutId);
    }

    void mergesMatchingItems_data()
    {
        QTest::addColumn<Panes>("sourcePanes");
        QTest::addColumn<QList<int>>("sourceScans");
        QTest::addColumn<Panes>("targetPanes");
        QTest::addColumn<QList<int>>("targetScans");
        // Per target pane: the source pane whose settings it takes, -1 none.
        QTest::addColumn<QList<int>>("takenFrom");
        // Equal items pair up in order, each source item serving one target. The third source item
        // is left over and has no effect.
        QTest::newRow("same kind, content and scan in order")
            << Panes{{2, 0}, {2, 0}, {2, 0}} << QList<int>{2} << Panes{{2, 0}, {2, 0}} << QList<int>{2}
            << QList<int>{0, 1};
        QTest::newRow("content must agree") << Panes{{7, 0}} << QList<int>{2} << Panes{{2, 0}, {7, 0}}
                                            << QList<int>{2} << QList<int>{-1, 0};
        // Scans correspond by kind, not by index. Kind 2 is scan 1 in the source and scan 0 in the
        // target, so the target's first pane takes from source pane 1 and its second from source
        // pane 0.
        QTest::newRow("scans paired by kind")
            << Panes{{2, 0}, {2, 1}} << QList<int>{3, 2} << Panes{{2, 0}, {2, 1}} << QList<int>{2, 3}
            << QList<int>{1, 0};
        // The source pane shows scan 1 of kind 1, a kind the target lacks, so the pane is treated
        // as showing scan 0. It matches the target's second pane, and the first pane, with scan 1,
        // gets nothing.
        QTest::newRow("unpaired scan counts as 0")
            << Panes{{2, 1}} << QList<int>{2, 1} << Panes{{2, 1}, {2, 0}} << QList<int>{0, 2}
            << QList<int>{-1, 0};
    }
    void mergesMatchingItems()
    {
        QFETCH(Panes, sourcePanes);
        QFETCH(QList<int>, sourceScans);
        QFETCH(Panes, targetPanes);
        QFETCH(QList<int>, targetScans);
        QFETCH(QList<int>, takenFrom);
        HLayoutDoc source = documentOf(sourcePanes, sourceScans);
        LayoutSheet& sheet = source.windows.first().first();
        // Each source item carries its own index as gain, so the result tells which item a target
        // pane took.
        for (std::size_t i = 0; i < sheet.items.size(); ++i)
            sheet.items[i].state = stateOf(setting("gain", QString::number(i)));
        HLayoutDoc target = documentOf(targetPanes, targetScans);
        target.mergeItemStates(source, false, true);
        // The fixture's target items start without settings, so a pane that takes nothing is
        // expected as an empty string.
        QStringList expected;
        for (int from : takenFrom)
            expected << (from < 0 ? QString() : textOf(stateOf(setting("gain", QString::number(from)))));
        QCOMPARE(itemStates(target), expected);
    }

    void leavesDocumentsAlone_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("into itself") << 0;
        QTest::newRow("session target") << 1;
        QTest::newRow("session source") << 2;
        QTest::newRow("two sheets") << 3;
        QTest::newRow("two files") << 4;
    }
    void leavesDocumentsAlone()
    {
        QFETCH(int, variant);
        // Source and target agree in kind, content and scan, so they would merge if nothing else
        // stood in the way. Only the variant's change can be what stops the merge.
        HLayoutDoc source = documentOf({{2, 0}}, {2});
        source.windows.first().first().items.front().state = stateOf(setting("gain", QStringLiteral("9")));
        source.windows.first().first().items.front().cursors.emplace_back(2, 77);
        HLayoutDoc target = documentOf({{2, 0}}, {2});
        HLayoutDoc* into = &target;
        // The source already holds one cursor, and merging it into itself must not add a second.
        if (variant == 0)
            into = &source;
        if (variant == 1)
            target.kind = HLayoutDoc::SessionLayout;
        if (variant == 2)
            source.kind = HLayoutDoc::SessionLayout;
        if (variant == 3)
            target.windows.first().append(target.windows.first().first());
        if (variant == 4)
            target.files.append(target.files.first());
        const QByteArray before = into->windows.first().first().items.front().state.toByteArray();
        into->mergeItemStates(source, true, false);
        const LayoutItemRecord& item = into->windows.first().first().items.front();
        QCOMPARE(item.state.toByteArray(), before);
        // The cursor flag is on in the call, so the count also shows that no cursor crossed over:
        // one in the source itself, none in a separate target.
        QCOMPARE(int(item.cursors.size()), variant == 0 ? 1 : 0);
    }

    void cursorsFollowOnlyWhenAsked()
    {
        HLayoutDoc source = documentOf({{2, 0}}, {2});
        source.windows.first().first().items.front().cursors.emplace_back(2, 77);
        HLayoutDoc target = documentOf({{2, 0}}, {2});
        // This call leaves the target without cursors, so the same pair of documents can serve
        // again with the flag on.
        target.mergeItemStates(source, false, false);
        QVERIFY(target.windows.first().first().items.front().cursors.empty());
        target.mergeItemStates(source, true, false);
        QCOMPARE(int(target.windows.first().first().items.front().cursors.size()), 1);
        // A source item without settings leaves the target's settings as they are.
        QVERIFY(target.windows.first().first().items.front().state.documentElement().isNull());
    }
};

// The tests handle records and DOM documents but no widgets, so a core application without a
// display is enough.
QTEST_GUILESS_MAIN(TestItemStateMerge)
#include "tst_itemstatemerge.moc"

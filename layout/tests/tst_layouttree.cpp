// The panes of a sheet and the tree over them, with plain items: splitting, closing,
// swapping and resetting panes, focus, loading a sheet record and describing the tree
// back, and the links a loaded layout makes between cursors of a model fixture.

#include "model/document/tests/documentfixture.h"
#include "model/state/tests/cursortestsupport.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "layout/childsheet.h"
#include "layout/layoutitem.h"
#include "layout/layoutregistry.h"
#include "layout/layouttree.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"

#include <QApplication>
#include <QtTest>

#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

using namespace hmi;
using namespace hmi::layout;

// Builds real panes in memory, changes them through their public calls and compares ids, items,
// stored sizes and focus afterwards. The first slots work on a single root ChildSheet; later ones
// put a Tree on a widget and feed it hand-made sheet records through loadSheet or loadInto. The
// helpers build those records, and the two metatypes let whole records travel as columns of test
// data. Pane ids come from a counter shared by the process, so slots that depend on them set it
// before they split anything. The item registry is shared too: it is filled before the first slot
// and destroyed after the last.
Q_DECLARE_METATYPE(hmi::layout::LayoutSplitNode)
Q_DECLARE_METATYPE(std::vector<hmi::layout::LayoutItemRecord>)

namespace {

using Tree = LayoutTree<ChildSheet>;

// Error lines the action writes to the log.
QByteArray errorsOf(const std::function<void()>& action)
{
    // The action must catch its own exceptions, as loadingRecords does: one that left it would
    // skip the call that ends the logging, and later slots would run with the error level still
    // open.
    setLogLevel(LogError);
    CaptureStream errors(stderr);
    action();
    const QByteArray text = errors.text();
    setLogLevel(LogCritical + 1);
    return text;
}

// The size must be set before the item goes into a pane, because split() shares out the extent the
// item has. The item starts without a parent, and the pane that takes it becomes its parent.
LayoutItem* itemSized(int width, int height)
{
    auto* item = new LayoutItem(nullptr);
    item->resize(width, height);
    return item;
}

// A split of the pane into first and second, the first keeping what it had.
void splitInto(ChildSheet* pane, Qt::Orientation orientation)
{
    pane->split(orientation);
    QVERIFY(!pane->isLeaf());
}

LayoutSplitNode leafNode(int id)
{
    LayoutSplitNode node;
    node.id = id;
    return node;
}

// Takes the stored orientation codes, 1 for stacked and 2 for side by side, and gives each part
// the size 100, so two halves come out even. Nothing is checked here, which lets the load rows
// pass three parts or the code 3.
LayoutSplitNode splitNode(int id, int orientation, std::vector<LayoutSplitNode> parts)
{
    LayoutSplitNode node;
    node.id = id;
    node.orientation = orientation;
    for (LayoutSplitNode& part : parts)
        node.children.push_back(LayoutSplitChild{part, 100});
    return node;
}

// A contentId of 0 or more marks the item made from this record: loadingRecords counts such items
// in the tree. The default -1 suits the records that are meant to make none.
LayoutItemRecord recordOf(int pane, const QString& kind, int contentId = -1)
{
    LayoutItemRecord record(pane);
    record.itemKind = kind;
    record.contentId = contentId;
    return record;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot with a _data partner
// once for each of its rows.
class TestLayoutTree : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This slot hides the one of the same name in the fixture, so the fixture's set-up has to
        // be called by hand, ahead of everything that may lean on it.
        documenttest::Fixture::initTestCase();
        model::DisplayPreferences::instance().loadDisplayPreferences(
            QString::fromLatin1(model::viewAppearanceResource));
        LayoutItemRegistry::create();
        // Records name their item class by this string, and the lookup minds capitals: a record
        // with the kind "layoutitem" finds no creator and makes the load throw.
        LayoutItemRegistry::registerCreator(QStringLiteral("LayoutItem"), &createItemOf<LayoutItem>);
    }
    void cleanupTestCase() { LayoutItemRegistry::destroy(); }

    // The first child keeps the pane's id and item, the second and the pane draw new
    // ids; the halves split the item's extent along the orientation, at least 1 each.
    void split_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("side by side, 300 wide") << 300 << 40 << int(Qt::Horizontal) << QList<int>{150, 150};
        // Half of 1 rounds down to 0, and the lower bound lifts both halves to 1, so together they
        // ask for more than the pane has.
        QTest::newRow("stacked, 1 high") << 300 << 1 << int(Qt::Vertical) << QList<int>{1, 1};
        QTest::newRow("stacked, 301 high") << 10 << 301 << int(Qt::Vertical) << QList<int>{150, 150};
    }
    void split()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, orientation);
        QFETCH(QList<int>, sizes);
        LayoutItem* item = itemSized(width, height);
        ChildSheet pane(nullptr, 7, item);
        // The counter holds the id issued last. Set to 20, the split draws 21 for the second half
        // and then 22 for the pane itself, so the checks below also pin the order of the two
        // draws.
        model::nextObjectId() = 20;
        pane.split(Qt::Orientation(orientation));
        QCOMPARE(pane.first()->uuid(), 7);
        QCOMPARE(pane.first()->content(), item);
        QCOMPARE(pane.second()->uuid(), 21);
        QVERIFY(pane.second()->content() && pane.second()->content() != item);
        QCOMPARE(pane.uuid(), 22);
        QCOMPARE(pane.storedSizes(), sizes);
        QCOMPARE(pane.content(), nullptr);
        QVERIFY(!pane.acceptDrops());
        QCOMPARE(pane.orientation(), Qt::Orientation(orientation));
    }

    // Closing one half: a leaf sibling's item comes up into the parent, which keeps its
    // id; a split sibling gives the parent its orientation and its two children in order.
    void closeChild_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<bool>("siblingSplit");
        QTest::newRow("first, leaf sibling") << true << false;
        QTest::newRow("second, leaf sibling") << false << false;
        QTest::newRow("first, split sibling") << true << true;
        QTest::newRow("second, split sibling") << false << true;
    }
    void closeChild()
    {
        QFETCH(bool, closeFirst);
        QFETCH(bool, siblingSplit);
        ChildSheet root(nullptr, 1, itemSized(200, 100));
        splitInto(&root, Qt::Horizontal);
        ChildSheet* closed = closeFirst ? root.first() : root.second();
        ChildSheet* sibling = closeFirst ? root.second() : root.first();
        LayoutItem* kept = sibling->content();
        // Read after the split, because splitting gave the root a new id in place of the 1 it was
        // made with. Closing a half must not change it again.
        const int rootId = root.uuid();
        if (!siblingSplit) {
            // Both halves leave the root here and its one remaining widget is the kept item, hence
            // the count of 1. From this call on, only the root and the item pointer are used.
            closed->closeContent();
            QVERIFY(root.isLeaf());
            QCOMPARE(root.content(), kept);
            QCOMPARE(root.uuid(), rootId);
            QVERIFY(root.acceptDrops());
            QCOMPARE(root.first(), nullptr);
            QCOMPARE(root.second(), nullptr);
            QCOMPARE(root.count(), 1);
            return;
        }
        splitInto(sibling, Qt::Vertical);
        LayoutItem* top = sibling->first()->content();
        LayoutItem* bottom = sibling->second()->content();
        closed->closeContent();
        QVERIFY(!root.isLeaf());
        QCOMPARE(root.orientation(), Qt::Vertical);
        QCOMPARE(root.first()->content(), top);
        QCOMPARE(root.second()->content(), bottom);
        // The order inside the splitter has to agree with first() and second(): sizes are applied
        // by position, so swapped widgets would get each other's share.
        QCOMPARE(root.widget(0), root.first());
        QCOMPARE(root.widget(1), root.second());
        QCOMPARE(root.count(), 2);
    }

    // The item's close request reaches its pane queued; the root only gets a new item.
    void closeRequestFromItem()
    {
        ChildSheet root(nullptr, 1, itemSized(200, 100));
        splitInto(&root, Qt::Horizontal);
        QPointer<ChildSheet> second = root.second();
        LayoutItem* left = root.first()->content();
        emit second->content()->signalCloseEvent(false);
        // The pane still exists, which shows that the request was queued. Handled at once, it
        // would destroy the item while that item is still emitting its signal.
        QVERIFY(second);
        QCoreApplication::processEvents();
        QVERIFY(!second);
        QCOMPARE(root.content(), left);

        // The root has no sibling whose item could take over, so the same request replaces its
        // item: the old one is destroyed and the root stays a leaf with a new one.
        QPointer<LayoutItem> former = root.content();
        emit root.content()->signalCloseEvent(false);
        QCoreApplication::processEvents();
        QVERIFY(!former);
        QVERIFY(root.isLeaf() && root.content());
    }

    // Two leaves trade items, and the items change parents with them. When one side is split there
    // is no single item to trade, so the call logs one line and leaves the tree as it was.
    void swapContent()
    {
        ChildSheet root(nullptr, 1, itemSized(200, 100));
        splitInto(&root, Qt::Horizontal);
        ChildSheet* left = root.first();
        ChildSheet* right = root.second();
        LayoutItem* a = left->content();
        LayoutItem* b = right->content();
        left->swapContent(right);
        QCOMPARE(left->content(), b);
        QCOMPARE(right->content(), a);
        QCOMPARE(b->parentWidget(), left);

        splitInto(right, Qt::Vertical);
        const QByteArray logged = errorsOf([&] { left->swapContent(right); });
        QCOMPARE(logged.count('\n'), 1);
        QCOMPARE(left->content(), b);
        QCOMPARE(right->first()->content(), a);
    }

    // Four splits make five leaves: 1, then 2 from the root, 3 from its left half, 4 from its
    // right half, and 5 from the lower right pane. The iterator counts the leaves and passes over
    // the split panes between them.
    void resetOfFiveLeaves()
    {
        ChildSheet root(nullptr, 3, itemSized(400, 400));
        splitInto(&root, Qt::Horizontal);
        splitInto(root.first(), Qt::Vertical);
        splitInto(root.second(), Qt::Vertical);
        splitInto(root.second()->second(), Qt::Horizontal);
        Tree::LeafIterator leaf(&root);
        int leaves = 0;
        for (; !leaf.atEnd(); ++leaf)
            ++leaves;
        QCOMPARE(leaves, 5);
        const int id = root.uuid();
        QPointer<ChildSheet> inner = root.second();
        root.reset();
        // No events run between reset() and this check, so the subtree has to be destroyed inside
        // the call rather than left for the event loop.
        QVERIFY(!inner);
        QVERIFY(root.isLeaf());
        QCOMPARE(root.count(), 1);
        QVERIFY(root.content());
        QCOMPARE(root.uuid(), id);
        QVERIFY(root.acceptDrops());
    }

    // A split whose parts are hidden reports zero sizes: the last applied ones stand in.
    void effectiveSizesOfHiddenPane()
    {
        QWidget window;
        auto* root = new ChildSheet(&window, 1, itemSized(200, 100));
        root->split(Qt::Horizontal);
        root->applySizes({30, 70});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With both halves hidden the splitter reports 0 for each. Saving those numbers would lose
        // the 30 to 70 ratio, which is why effectiveSizes() falls back to the sizes applied last.
        root->first()->hide();
        root->second()->hide();
        QCoreApplication::processEvents();
        QCOMPARE(root->sizes(), (QList<int>{0, 0}));
        QCOMPARE(root->effectiveSizes(), (QList<int>{30, 70}));
    }

    // Focus that reaches a leaf goes on to its item; an item that has it keeps it.
    void focusPassesToItem()
    {
        QWidget window;
        auto* root = new ChildSheet(&window, 1, itemSized(200, 100));
        root->content()->setFocusPolicy(Qt::StrongFocus);
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        root->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(root->content()->hasFocus());
        root->setFocus(Qt::OtherFocusReason);
        QVERIFY(root->content()->hasFocus());
    }

    // The stored codes run the other way round from Qt's own values, where Horizontal is 1 and
    // Vertical is 2. A plain cast between the two would swap stacked and side by side.
    void orientationCodes_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("splitter");
        QTest::newRow("1 stacked") << 1 << int(Qt::Vertical);
        QTest::newRow("2 side by side") << 2 << int(Qt::Horizontal);
    }
    void orientationCodes()
    {
        QFETCH(int, stored);
        QFETCH(int, splitter);
        QCOMPARE(int(*splitterOrientation(stored)), splitter);
        QCOMPARE(storedOrientation(Qt::Orientation(splitter)), stored);
        // 0 is the code a leaf is described with, and 3 stands for an unknown one. Both give an
        // empty result, so a caller has to test it before dereferencing.
        QVERIFY(!splitterOrientation(0));
        QVERIFY(!splitterOrientation(3));
    }

    // A described tree loads back into the same shape: the same orientations, sizes and
    // item kinds in the same leaves.
    void describeAndLoadRoundTrip()
    {
        QWidget sheet;
        Tree tree(&sheet);
        tree.root().split(Qt::Horizontal);
        tree.root().applySizes({120, 80});
        tree.root().second()->split(Qt::Vertical);
        tree.root().second()->applySizes({30, 60});
        tree.root().second()->second()->content()->setContentId(4);
        const LayoutSheet described = tree.toLayoutSheet();
        QCOMPARE(described.root.id, tree.root().uuid());
        QCOMPARE(described.root.orientation, 2);
        QCOMPARE(described.root.children.at(1).node.orientation, 1);
        const QList<int> rootSizes = tree.root().effectiveSizes();
        const QList<int> rightSizes = tree.root().second()->effectiveSizes();
        QCOMPARE(splitChildSizes(described.root), rootSizes);
        QCOMPARE(int(described.items.size()), 3);
        QCOMPARE(described.items.at(2).contentId, 4);
        QCOMPARE(described.items.at(2).itemKind, QStringLiteral("LayoutItem"));
        QCOMPARE(described.items.at(0).scanIndex, -1);

        HLayoutDoc doc = tree.toLayoutDoc();
        QCOMPARE(doc.windows.size(), 1);
        QCOMPARE(int(doc.windows[0][0].items.size()), 3);
        LayoutSheet record = described;
        StLayoutContext context;
        QWidget otherSheet;
        Tree loaded(&otherSheet);
        loaded.loadSheet(doc, record, context);
        QCOMPARE(loaded.root().orientation(), Qt::Horizontal);
        QCOMPARE(loaded.root().storedSizes(), rootSizes);
        ChildSheet* right = loaded.root().second();
        QCOMPARE(right->orientation(), Qt::Vertical);
        QCOMPARE(right->storedSizes(), rightSizes);
        QCOMPARE(right->second()->content()->contentId(), 4);
        QCOMPARE(right->second()->uuid(), described.items.at(2).paneId);
        const LayoutSheet again = loaded.toLayoutSheet();
        QCOMPARE(again.root.orientation, 2);
        QCOMPARE(again.root.children.at(1).node.orientation, 1);
    }

    void singleLeafDescribed()
    {
        QWidget sheet;
        Tree tree(&sheet);
        const LayoutSheet described = tree.toLayoutSheet();
        QCOMPARE(described.root.id, tree.root().uuid());
        QCOMPARE(described.root.orientation, 0);
        QVERIFY(described.root.children.empty());
        QCOMPARE(int(described.items.size()), 1);
        QCOMPARE(described.items.at(0).paneId, tree.root().uuid());
    }

    // Records that name no pane are logged and passed over; the empty kind makes nothing;
    // an unknown kind (names are case-sensitive) leaves the load with what was made so far.
    void loadingRecords_data()
    {
        QTest::addColumn<LayoutSplitNode>("root");
        QTest::addColumn<std::vector<LayoutItemRecord>>("items");
        QTest::addColumn<int>("mismatchLines");
        QTest::addColumn<bool>("split");
        QTest::addColumn<int>("madeItems");
        QTest::addColumn<bool>("viewKept");
        QTest::addColumn<bool>("throws");
        const QString empty = QStringLiteral("LayoutItemDefault");
        const QString plain = QStringLiteral("LayoutItem");
        QTest::newRow("all empty kinds") << splitNode(50, 2, {leafNode(51), leafNode(52)})
                                         << std::vector<LayoutItemRecord>{recordOf(51, empty), recordOf(52, empty)}
                                         << 0 << true << 0 << true << false;
        // A split has exactly two parts, so three are refused and the target stays a leaf with its
        // old item. Panes 51 and 52 then do not exist, and both records end up as a logged
        // mismatch.
        QTest::newRow("three parts stay one pane")
            << splitNode(50, 2, {leafNode(51), leafNode(52), leafNode(53)})
            << std::vector<LayoutItemRecord>{recordOf(51, plain, 3), recordOf(52, plain, 5)} << 2 << false << 0
            << true << false;
        // The code 3 names no orientation, yet the target still takes the id 50. The record for 50
        // therefore finds it and its item replaces the one shown, with no mismatch logged.
        QTest::newRow("unknown orientation stays one pane")
            << splitNode(50, 3, {leafNode(51), leafNode(52)})
            << std::vector<LayoutItemRecord>{recordOf(50, plain, 3)} << 0 << false << 1 << false << false;
        QTest::newRow("a plain item in the second pane")
            << splitNode(50, 1, {leafNode(51), leafNode(52)})
            << std::vector<LayoutItemRecord>{recordOf(52, plain, 3)} << 0 << true << 1 << true << false;
        // Pane 51 has its new item before the second record throws, and keeps it: one item made,
        // the old one gone, the split in place.
        QTest::newRow("unknown kind after a made one")
            << splitNode(50, 1, {leafNode(51), leafNode(52)})
            << std::vector<LayoutItemRecord>{recordOf(51, plain, 3), recordOf(52, QStringLiteral("layoutitem"), 5)}
            << 0 << true << 1 << false << true;
    }
    void loadingRecords()
    {
        QFETCH(LayoutSplitNode, root);
        QFETCH(std::vector<LayoutItemRecord>, items);
        QFETCH(int, mismatchLines);
        QFETCH(bool, split);
        QFETCH(int, madeItems);
        QFETCH(bool, viewKept);
        QFETCH(bool, throws);
        // New ids start above 1000, far from the 50 to 53 used in the records, so a pane made on
        // the way cannot match a record by chance.
        model::nextObjectId() = 1000;
        QWidget sheet;
        Tree tree(&sheet);
        tree.root().split(Qt::Horizontal);
        ChildSheet* target = tree.root().first();
        LayoutItem* viewShown = target->content();
        HLayoutDoc doc;
        LayoutSheet record;
        record.root = root;
        record.items = items;
        StLayoutContext context;
        bool thrown = false;
        const QByteArray logged = errorsOf([&] {
            try {
                tree.loadInto(target, doc, record, context);
            } catch (const Exception& e) {
                thrown = e.code() == InternalError;
            }
        });
        QCOMPARE(thrown, throws);
        QCOMPARE(logged.count("UUIDs don't match!"), mismatchLines);
        QCOMPARE(!target->isLeaf(), split);
        int made = 0;
        for (Tree::LeafIterator leaf(&tree.root()); !leaf.atEnd(); ++leaf)
            made += (*leaf)->content()->contentId() >= 0 ? 1 : 0;
        QCOMPARE(made, madeItems);
        QCOMPARE((*Tree::LeafIterator(target))->content() == viewShown, viewKept);
    }

    // The current pane: the focused item's leaf, else the current item's, else the first
    // leaf; the focus moves around the leaves and wraps at both ends.
    void currentAndFocusedPanes()
    {
        QWidget window;
        window.resize(400, 300);
        Tree tree(&window);
        tree.root().resize(400, 300);
        tree.root().split(Qt::Horizontal);
        tree.root().second()->split(Qt::Vertical);
        ChildSheet* a = tree.root().first();
        ChildSheet* b = tree.root().second()->first();
        ChildSheet* c = tree.root().second()->second();

        // Nothing has the focus yet.
        QCOMPARE(tree.currentPane(), a);
        QCOMPARE(tree.currentItem(), a->content());
        tree.setCurrentItem(b->content());
        QVERIFY(b->content()->isActive());
        QVERIFY(!a->content()->isActive());
        QCOMPARE(tree.currentPane(), b);
        // Replacing the content also ends its time as the current item: currentItem() becomes
        // null, and with no focus to go by, currentPane() falls back to the first leaf.
        b->setContent(new LayoutItem(nullptr));
        QCOMPARE(tree.currentItem(), nullptr);
        QCOMPARE(tree.currentPane(), a);

        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(tree.setCurrentPane(c), c);
        QTRY_VERIFY(c->content()->hasFocus());
        QCOMPARE(tree.currentPane(), c);
        // Leaf order is a, b, c. From c the next leaf wraps to a, from a the previous one wraps to
        // c, and from there it goes to b.
        QCOMPARE(tree.focusNextPane(), a);
        QTRY_VERIFY(a->content()->hasFocus());
        QCOMPARE(tree.focusPreviousPane(), c);
        QTRY_VERIFY(c->content()->hasFocus());
        QCOMPARE(tree.focusPreviousPane(), b);
        // The root is split and holds no item to focus, so the call returns the pane that is
        // current already, b.
        QCOMPARE(tree.setCurrentPane(&tree.root()), b);
        // A click on an item makes it the current one and activates it.
        QTest::mouseClick(a->content(), Qt::LeftButton);
        QTRY_COMPARE(tree.currentItem(), a->content());
        QVERIFY(a->content()->isActive());
    }

    void grabbedSheetHasRootSize()
    {
        QWidget window;
        Tree tree(&window);
        tree.root().resize(320, 200);
        tree.root().split(Qt::Horizontal);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPixmap image = tree.grab();
        QCOMPARE(image.size(), tree.root().size());
    }

    // Recorded links are made under the tree lock: a link across two files is logged and
    // skipped, a point beyond the cursor's points is logged, the links after a failed one
    // are still made, and another sheet's link is left to that sheet.
    void cursorLinks_data()
    {
        QTest::addColumn<bool>("secondFile");
        QTest::addColumn<int>("pointB");
        QTest::addColumn<bool>("contextFile");
        QTest::addColumn<QByteArray>("logged");
        QTest::newRow("one file") << false << 0 << false << QByteArray();
        QTest::newRow("file from the context") << true << 0 << true << QByteArray();
        QTest::newRow("other file") << true << 0 << false
                                    << QByteArray("configs are not the same when trying to link cursors?");
        QTest::newRow("point beyond the list")
            << false << 5 << false << QByteArray("Error creating links between cursors: ");
    }
    void cursorLinks()
    {
        QFETCH(bool, secondFile);
        QFETCH(int, pointB);
        QFETCH(bool, contextFile);
        QFETCH(QByteArray, logged);
        using namespace cursortest;
        Scene scene = makeScene();
        CursorNode* a = addCursor(scene, 1, 1, 901);
        CursorNode* b = addCursor(scene, 1, 1, 902);
        CursorNode* c = addCursor(scene, 1, 1, 903);
        const QString fileId = scene.file->objectName();
        HLayoutDoc doc;
        LayoutSheet sheet;
        // The sheet has the single pane 60, while the second record names pane 61. That record
        // logs a mismatch in each row, but its cursor can still be linked, as the row with one
        // file shows.
        sheet.root = leafNode(60);
        LayoutItemRecord first = recordOf(60, QStringLiteral("LayoutItemDefault"));
        first.fileId = fileId;
        first.cursors = {LayoutCursorRecord(1, 901), LayoutCursorRecord(1, 903)};
        LayoutItemRecord second = recordOf(61, QStringLiteral("LayoutItemDefault"));
        second.fileId = secondFile ? QStringLiteral("elsewhere") : fileId;
        second.cursors = {LayoutCursorRecord(1, 902)};
        sheet.items = {first, second};
        // Metal path (style kind 4) links the points' path distances. The last link is
        // another sheet's (its cursor 999 lies in no item of this one): it waits for that
        // sheet, with nothing logged.
        doc.cursorLinks = {LayoutCursorLink{901, 0, 902, pointB, 4}, LayoutCursorLink{901, 0, 903, 0, 4},
                           LayoutCursorLink{903, 0, 999, 0, 4}};
        StLayoutContext context;
        // A file id in the context takes the place of the ones in the records, so the record that
        // says elsewhere ends up in the same file and the link is made.
        if (contextFile)
            context.fileId = fileId;
        QWidget window;
        Tree tree(&window);
        const QByteArray errors = errorsOf([&] { tree.loadSheet(doc, sheet, context); });
        if (logged.isEmpty())
            QCOMPARE(errors.count("UUIDs don't match!"), errors.count('\n'));
        else
            QVERIFY2(errors.contains(logged), errors.constData());
        QVERIFY2(!errors.contains("999"), errors.constData());
        ParamSysLocker locker;
        const bool abLinked = a->point(0)->pathDistance->chain().contains(b->point(0)->pathDistance);
        QCOMPARE(abLinked, logged.isEmpty());
        QVERIFY(a->point(0)->pathDistance->chain().contains(c->point(0)->pathDistance));
    }

    // A sheet without recorded links loads while another thread holds the tree lock:
    // only the links take it. (The sheet keeps the pane it has: a new item would read
    // its palette preference under the lock.)
    void noLockWithoutLinks()
    {
        HLayoutDoc doc;
        LayoutSheet sheet;
        sheet.root = leafNode(70);
        QWidget window;
        Tree tree(&window);
        StLayoutContext context;
        QSemaphore held;
        QSemaphore release;
        std::atomic<bool> holding{false};
        std::unique_ptr<QThread> holder(QThread::create([&] {
            hmi::param::ParamSysLocker locker;
            holding = true;
            held.release();
            // The wait ends after 10 seconds even without a release. A load that blocks on the
            // lock then makes the test fail instead of hanging it.
            release.tryAcquire(1, 10000);
            // Cleared before the locker goes out of scope. A load that had to wait for the lock
            // can therefore finish only after holding is false, and loadedWhileHeld tells the two
            // cases apart.
            holding = false;
        }));
        holder->start();
        held.acquire();
        tree.loadInto(&tree.root(), doc, sheet, context);
        const bool loadedWhileHeld = holding;
        release.release();
        QVERIFY(holder->wait(20000));
        QVERIFY(loadedWhileHeld);
        QCOMPARE(tree.root().uuid(), 70);
    }
};

QTEST_MAIN(TestLayoutTree)
#include "tst_layouttree.moc"

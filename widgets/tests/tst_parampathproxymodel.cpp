// The path proxy: which entries of a path list it shows and in what shape, how groups and
// child entries appear and go, and how it follows the source's rows, columns and data.
// Every model is watched by QAbstractItemModelTester.

#include "param/leafclasses.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/paramtreemodel.h"
#include "param/startup.h"
#include "widgets/parampathproxymodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

using namespace hmi::param;
using hmi::widgets::ParamPathProxyModel;
using hmi::widgets::PathEntry;

namespace {

// root: group (a group row) with inner and second, emptyGroup (a group row without
// children), x, y, list (a list of leaves, empty at first).
struct ProxyTree
{
    // The pointers do not own anything. cleanup() deletes root, and the others must not be used
    // after that.
    Param* root = nullptr;
    IntegerLeaf* x = nullptr;
    IntegerLeaf* y = nullptr;
    ListParam* list = nullptr;
};

// Builds the tree under one lock. The list is left without the EditablePreference flag that makes
// the other two group rows; groupAppearsBeforeItsFirstChild() sets it later to compare both
// behaviours.
ProxyTree makeProxyTree()
{
    ParamSysLocker locker;
    ProxyTree tree;
    tree.root = new Param(locker.root(), QStringLiteral("proxyTree"));
    auto* group = new Param(tree.root, QStringLiteral("group"));
    group->setFlags(Param::EditablePreference);
    new IntegerLeaf(group, QStringLiteral("inner"), 1);
    new IntegerLeaf(group, QStringLiteral("second"), 2);
    auto* emptyGroup = new Param(tree.root, QStringLiteral("emptyGroup"));
    emptyGroup->setFlags(Param::EditablePreference);
    tree.x = new IntegerLeaf(tree.root, QStringLiteral("x"), 3);
    tree.y = new IntegerLeaf(tree.root, QStringLiteral("y"), 4);
    tree.list = new ListParam(tree.root, QStringLiteral("list"), 0);
    // Pending changes are committed before the tree is handed out, so the models are built on a
    // settled tree.
    ParamSys::commitPending();
    return tree;
}

// The visible rows as "name" and "top[child,child]", from the nodes behind them.
QString shape(const ParamPathProxyModel& proxy)
{
    QStringList tops;
    ParamSysLocker locker;
    // Goes from proxy index to source index to node. A row without a node gives "?", so a broken
    // mapping shows up in the compared text instead of crashing the test.
    auto nameOf = [&](const QModelIndex& index) {
        Param* node = proxy.treeModel()->nodeForIndex(proxy.mapToSource(index));
        return node ? node->objectName() : QStringLiteral("?");
    };
    // Two levels are enough, since an entry is either a top entry or a child of one. Top entry x
    // with the children y and inner reads "x[y,inner]".
    for (int row = 0; row < proxy.rowCount(); ++row) {
        const QModelIndex top = proxy.index(row, 0);
        QStringList children;
        for (int childRow = 0; childRow < proxy.rowCount(top); ++childRow)
            children << nameOf(proxy.index(childRow, 0, top));
        tops << (children.isEmpty() ? nameOf(top) : nameOf(top) + QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']'));
    }
    return tops.join(QLatin1Char(' '));
}

// Creates the leaf between snapshotElements() and commitElements(), then lets the models catch up.
// On return the proxy already shows the result, so callers can compare its shape directly.
void addListElement(ListParam* list, const QString& name)
{
    {
        ParamSysLocker locker;
        list->snapshotElements();
        new IntegerLeaf(list, name, 5);
        list->commitElements();
    }
    // The model hears of the list's change through a queued connection.
    QCoreApplication::processEvents();
}

// The name must be an element of the list, as the result of child() is passed on unchecked. As
// with adding, the lock ends before events are processed.
void removeListElement(ListParam* list, const QString& name)
{
    {
        ParamSysLocker locker;
        list->removeElement(list->child(name));
    }
    QCoreApplication::processEvents();
}

} // namespace

// The fixture is a stack: the tree, the source model on it and the proxy on the source. Both
// models have a tester attached, so a wrongly announced change fails even where a test does not
// look for it.
class TestParamPathProxyModel : public QObject
{
    Q_OBJECT

    ProxyTree m_tree;
    std::unique_ptr<ParamTreeModel> m_source;
    std::unique_ptr<ParamPathProxyModel> m_proxy;
    std::unique_ptr<QAbstractItemModelTester> m_sourceTester;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

private slots:
    void initTestCase() { registerParamCore(); }

    void init()
    {
        initParamSys();
        m_tree = makeProxyTree();
        m_source = std::make_unique<ParamTreeModel>(m_tree.root);
        // Column 0 is the label and column 1 the value. twoEntriesOfOneSourceItem() reads the
        // value from column 1, and columnsFollowTheSource() counts on two columns.
        m_source->setColumns({new PropertyColumn("label"), new ValueColumn()});
        m_sourceTester = std::make_unique<QAbstractItemModelTester>(m_source.get());
        m_proxy = std::make_unique<ParamPathProxyModel>(nullptr, QStringLiteral("proxy"), m_source.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(m_proxy.get());
    }

    // Takes the stack down in the reverse order of init(): testers before their models, the proxy
    // before its source, the models before the tree, and the tree before the parameter system. A
    // pointer that a test has already reset is simply null here.
    void cleanup()
    {
        m_tester.reset();
        m_proxy.reset();
        m_sourceTester.reset();
        m_source.reset();
        {
            ParamSysLocker locker;
            delete m_tree.root;
        }
        deinitParamSys();
    }

    // A leading ">" puts an entry below the last top entry before it. Only the list decides this,
    // not the source tree: x is a leaf there, yet it can have y and group/inner as children.
    void shapeOfPathLists_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty list") << QStringList() << "";
        QTest::newRow("plain entries in order") << QStringList{"y", "x"} << "y x";
        QTest::newRow("child entries below their top entry")
            << QStringList{"x", ">y", ">group/inner", "y"} << "x[y,inner] y";
        QTest::newRow("a path that names nothing is left out") << QStringList{"x", "nothing", "y"} << "x y";
        // Hidden children do not move up a level. Only the plain y at the end gives a row.
        QTest::newRow("children of an unresolved top entry stay hidden")
            << QStringList{"nothing", ">x", ">y", "y"} << "y";
        QTest::newRow("group with a visible child") << QStringList{"group", ">group/second"} << "group[second]";
        // The group has two children in the source, but none is listed below it, so it is hidden
        // just like emptyGroup.
        QTest::newRow("group without child entries is hidden") << QStringList{"emptyGroup", "group", "x"} << "x";
        QTest::newRow("group whose children name nothing is hidden")
            << QStringList{"group", ">group/nothing", "x"} << "x";
        QTest::newRow("duplicates stay") << QStringList{"x", "x"} << "x x";
        QTest::newRow("the root names no row") << QStringList{".", "x"} << "x";
    }
    void shapeOfPathLists()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, expected);
        m_proxy->setPathList(paths);
        QCOMPARE(shape(*m_proxy), expected);
        // The list comes back as it was set, including the entries that show no row.
        QCOMPARE(m_proxy->pathList(), paths);
    }

    // The text is split at semicolons and line ends, and empty pieces are dropped: "x;;\n>y\ny"
    // gives the three entries x, >y and y.
    void pathTextOfSeparatorsOnlyEmptiesTheView_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("separators only") << ";\n;\r\n" << "";
        QTest::newRow("paths between separators") << "x;;\n>y\ny" << "x[y] y";
    }
    void pathTextOfSeparatorsOnlyEmptiesTheView()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        m_proxy->setPathList({"x", "y"});
        // Created after the first list is set, so it counts only what replacing that list
        // announces.
        QSignalSpy removed(m_proxy.get(), &QAbstractItemModel::rowsRemoved);
        m_proxy->setPathText(text);
        QCOMPARE(shape(*m_proxy), expected);
        // The old rows go in one announced removal.
        QCOMPARE(removed.count(), 1);
        // Argument 2 is the last removed row. The value 1 means that rows 0 and 1 went together.
        QCOMPARE(removed.at(0).at(2).toInt(), 1);
    }

    // The group appears as one insertion at the top level, then its child below it.
    void groupAppearsBeforeItsFirstChild()
    {
        // list/late does not exist yet, so only the list itself can show.
        m_proxy->setPathList({"x", "list", ">list/late", "y"});
        // A list without elements is no group: it shows.
        QCOMPARE(shape(*m_proxy), QStringLiteral("x list y"));
        m_proxy->setPathList({"x", "group", ">group/late", "y"});
        QCOMPARE(shape(*m_proxy), QStringLiteral("x y"));
        {
            ParamSysLocker locker;
            // With the flag the still empty list counts as a group. The path list is set again
            // afterwards, and the list is then hidden for lack of a visible child.
            m_tree.list->setFlags(Param::EditablePreference);
        }
        m_proxy->setPathList({"x", "list", ">list/late", "y"});
        QCOMPARE(shape(*m_proxy), QStringLiteral("x y"));

        QSignalSpy inserted(m_proxy.get(), &QAbstractItemModel::rowsInserted);
        addListElement(m_tree.list, QStringLiteral("late"));
        QCOMPARE(shape(*m_proxy), QStringLiteral("x list[late] y"));
        // Two signals: first the group at top level, at row 1 behind x, then its child at row 0
        // below it. In the other order the child would be announced under a parent that has no row
        // yet.
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(inserted.at(0).at(0).value<QModelIndex>(), QModelIndex());
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(inserted.at(1).at(0).value<QModelIndex>(), m_proxy->index(1, 0));
        QCOMPARE(inserted.at(1).at(1).toInt(), 0);

        // The group goes with its last child: one removal, the child's, then the group's.
        QSignalSpy removed(m_proxy.get(), &QAbstractItemModel::rowsRemoved);
        removeListElement(m_tree.list, QStringLiteral("late"));
        QCOMPARE(shape(*m_proxy), QStringLiteral("x y"));
        QCOMPARE(removed.count(), 2);
        QCOMPARE(removed.at(1).at(0).value<QModelIndex>(), QModelIndex());
        // The group stood at row 1 between x and y, and it goes only after its child has gone.
        QCOMPARE(removed.at(1).at(1).toInt(), 1);
    }

    // Rows inserted into or removed from the source look every entry up again.
    void sourceRowsShowAndHideEntries()
    {
        // Both list paths name nothing yet, but they keep their place in the path list and so fix
        // where the rows appear later.
        m_proxy->setPathList({"x", "list/a", "list/b", "y"});
        QCOMPARE(shape(*m_proxy), QStringLiteral("x y"));
        QSignalSpy inserted(m_proxy.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(m_proxy.get(), &QAbstractItemModel::rowsRemoved);
        addListElement(m_tree.list, QStringLiteral("b"));
        QCOMPARE(shape(*m_proxy), QStringLiteral("x b y"));
        QCOMPARE(inserted.count(), 1);
        // b is the third entry but lands at row 1, because the hidden entry a before it takes up
        // no row.
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        addListElement(m_tree.list, QStringLiteral("a"));
        QCOMPARE(shape(*m_proxy), QStringLiteral("x a b y"));
        removeListElement(m_tree.list, QStringLiteral("b"));
        QCOMPARE(shape(*m_proxy), QStringLiteral("x a y"));
        QVERIFY(removed.count() >= 1);
        // Every removal was announced: nothing is left of b.
        QCOMPARE(inserted.count() - removed.count(), 1);
    }

    // Both entries of one source item are found and both follow its changes.
    void twoEntriesOfOneSourceItem()
    {
        m_proxy->setPathList({"x", "y", "x"});
        QCOMPARE(shape(*m_proxy), QStringLiteral("x y x"));
        const QModelIndex source = m_source->indexForPath(QStringLiteral("x"));
        const QModelIndex mapped = m_proxy->mapFromSource(source);
        // One source index can be mapped to only one proxy index, so either of the two rows is
        // accepted. Mapping back must lead to the same source item from both.
        QVERIFY(mapped.row() == 0 || mapped.row() == 2);
        QCOMPARE(m_proxy->mapToSource(mapped), source);

        QSignalSpy changed(m_proxy.get(), &QAbstractItemModel::dataChanged);
        {
            ParamSysLocker locker;
            m_tree.x->setValue(30);
        }
        QCoreApplication::processEvents();
        // A set, because the same row may be announced more than once. What counts is that rows 0
        // and 2 are both reported and that row 1, the unchanged y, is not.
        QSet<int> rows;
        for (const QList<QVariant>& arguments : changed)
            rows << arguments.at(0).value<QModelIndex>().row();
        QCOMPARE(rows, (QSet<int>{0, 2}));
        QCOMPARE(m_proxy->index(2, 1).data().toInt(), 30);
    }

    // A change over several rows looks every entry up again: what resolves by then shows.
    void dataChangeOverSeveralRowsRemapsAll()
    {
        m_proxy->setPathList({"x", "list/a"});
        {
            ParamSysLocker locker;
            m_tree.list->snapshotElements();
            new IntegerLeaf(m_tree.list, QStringLiteral("a"), 1);
            m_tree.list->commitElements();
        }
        // No events have been processed since the leaf was added, so the proxy does not know of it
        // yet.
        QCOMPARE(shape(*m_proxy), QStringLiteral("x"));
        QSignalSpy inserted(m_proxy.get(), &QAbstractItemModel::rowsInserted);
        // Announced over every fetched range before the list's own notification arrives.
        m_source->refresh();
        QCoreApplication::processEvents();
        QCOMPARE(shape(*m_proxy), QStringLiteral("x a"));
        // At least one, since the list's own queued notification is also delivered by then and the
        // number of signals is not fixed here.
        QVERIFY(inserted.count() >= 1);
    }

    // The path list is set once and outlives every change of source, so the same rows return as
    // soon as a fitting source is back.
    void sourceChangesRemapEverything()
    {
        m_proxy->setPathList({"x", "group", ">group/inner"});
        QCOMPARE(shape(*m_proxy), QStringLiteral("x group[inner]"));
        QSignalSpy reset(m_proxy.get(), SIGNAL(modelReset()));

        // Another source brings other columns: a reset.
        m_proxy->setSourceModel(nullptr);
        QCOMPARE(m_proxy->rowCount(), 0);
        QCOMPARE(m_proxy->columnCount(), 0);
        QCOMPARE(reset.count(), 1);

        // Only a parameter tree model is a source.
        QStringListModel strings({"x", "group"});
        // A model of another type is not taken over: treeModel() stays null and no rows appear,
        // although the strings equal the paths.
        m_proxy->setSourceModel(&strings);
        QVERIFY(!m_proxy->treeModel());
        QCOMPARE(m_proxy->rowCount(), 0);

        m_proxy->setSourceModel(m_source.get());
        QCOMPARE(shape(*m_proxy), QStringLiteral("x group[inner]"));

        // A source that goes leaves an empty proxy.
        m_sourceTester.reset();
        m_source.reset();
        // One reset for each step: source set to null, string model, parameter tree model, and the
        // source destroyed.
        QCOMPARE(reset.count(), 4);
        QVERIFY(!m_proxy->treeModel());
        QCOMPARE(m_proxy->rowCount(), 0);
        QCOMPARE(m_proxy->columnCount(), 0);
    }

    // init() gave the source two columns. The third must reach the proxy as a single column
    // insertion, and its cells must be valid for rows that already exist.
    void columnsFollowTheSource()
    {
        m_proxy->setPathList({"x", "group", ">group/inner"});
        QSignalSpy inserted(m_proxy.get(), &QAbstractItemModel::columnsInserted);
        m_source->insertColumn(new PropertyColumn("infoText"));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(m_proxy->columnCount(), 3);
        QCOMPARE(m_proxy->index(0, 2).isValid(), true);
    }

    void appendedEntriesComeLast()
    {
        m_proxy->appendPaths({"y"});
        QCOMPARE(shape(*m_proxy), QStringLiteral("y"));
        // Setting a list replaces what was appended before, so the first y is gone and the later
        // one is a new entry.
        m_proxy->setPathList({"x"});
        PathEntry group(QStringLiteral("group"));
        // The child is given without ">"; pathList() writes the mark when it turns the entry back
        // into text.
        group.addChild(QStringLiteral("group/second"));
        m_proxy->appendNode(group);
        m_proxy->appendPaths({"y", "nothing"});
        QCOMPARE(shape(*m_proxy), QStringLiteral("x group[second] y"));
        // The unresolved path is kept in the list although it has no row.
        QCOMPARE(m_proxy->pathList(), (QStringList{"x", "group", ">group/second", "y", "nothing"}));
    }

    void groupRowsDescribeTheirRows()
    {
        // The children are listed in the opposite order to the source tree, so the test can tell
        // whether the description follows the proxy's rows or the source's.
        m_proxy->setPathList({"group", ">group/second", ">group/inner", "x"});
        QString secondLabel;
        QString innerLabel;
        {
            ParamSysLocker locker;
            secondLabel = m_tree.root->child(QStringLiteral("group"))->child(QStringLiteral("second"))->label();
            innerLabel = m_tree.root->child(QStringLiteral("group"))->child(QStringLiteral("inner"))->label();
        }
        const QString summary = m_proxy->index(0, 0).data(ParamTreeModel::DescriptionRole).toString();
        // Also fails if the inner label is missing: its position would then be -1, which is not
        // greater than that of the second label.
        QVERIFY2(summary.indexOf(secondLabel) >= 0 && summary.indexOf(secondLabel) < summary.indexOf(innerLabel),
                 qPrintable(summary));
        // Other rows answer what the source answers.
        const QModelIndex x = m_proxy->index(1, 0);
        QCOMPARE(x.data(ParamTreeModel::DescriptionRole), m_proxy->mapToSource(x).data(ParamTreeModel::DescriptionRole));
    }

    // The dump describes the path list, not the visible rows, so the unresolved entry is in it.
    // The number of bars gives the level: one for a top entry, two for a child.
    void treeDumpShowsTheEntries()
    {
        QSignalSpy dumps(m_proxy.get(), &ParamPathProxyModel::treeDump);
        m_proxy->setPathList({"x", ">y", "nothing"});
        // Setting a list emits the dump once, however many entries it has.
        QCOMPARE(dumps.count(), 1);
        QCOMPARE(dumps.at(0).at(0).toString(), QStringLiteral("(paths)\n|x\n||y\n|nothing"));
    }
};

QTEST_MAIN(TestParamPathProxyModel)
#include "tst_parampathproxymodel.moc"

// The parameter tree view: exactly the chosen rows in their order, a root that moves to
// an open file, edits going into the tree, help texts of the current row; and the paths
// the property tabs choose for a view and a cursor of a file.

#include "propertyscene.h"

#include "model/document/fileconfigitemmodel.h"
#include "model/document/rootsection.h"
#include "widgets/chosenrowsproxy.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

#include <QSignalSpy>

using namespace documenttest;
using namespace hmi::widgets;

namespace {

// The object names of the view's rows, in order.
QStringList rowNames(const ParamTreeView& view)
{
    QStringList names;
    ParamSysLocker locker;
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        const QModelIndex index = view.rowsModel()->mapToSource(view.model()->index(row, 0));
        Param* node = view.treeModel()->nodeForIndex(index);
        names << (node ? node->objectName() : QStringLiteral("(gone)"));
    }
    return names;
}

Param* prefsSection()
{
    ParamSysLocker locker;
    return childNamed(locker.root(), QStringLiteral("prefs"));
}

} // namespace

class TestParamTreeView : public Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installRootSection();
        Fixture::initTestCase();
    }

    void chosenRowsInTheirOrder_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("two, reversed") << QStringList{"unitSystem/@", "language/@"}
                                       << QStringList{"unitSystem", "language"};
        QTest::newRow("missing path left out") << QStringList{"dateFormat/@", "noSuchLeaf/@", "uiPalette"}
                                               << QStringList{"dateFormat", "uiPalette"};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }
    void chosenRowsInTheirOrder()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, rows);
        ParamTreeView view(nullptr, QStringLiteral("tree"));
        QCOMPARE(view.objectName(), QStringLiteral("tree"));
        view.setParam(prefsSection(), false);
        view.selectParam(paths);
        QCOMPARE(rowNames(view), rows);
        QCOMPARE(view.model()->columnCount(), 2);
        QCOMPARE(view.model()->hasChildren(view.model()->index(0, 0)), false);
        if (!rows.isEmpty())
            QCOMPARE(view.currentIndex().row(), 0);
        else
            QVERIFY(!view.currentIndex().isValid());
    }

    void editsGoIntoTheTree()
    {
        ParamTreeView view(nullptr, QStringLiteral("tree"));
        view.setParam(prefsSection(), false);
        view.selectParam({QStringLiteral("unitSystem/@")});
        const QModelIndex value = view.model()->index(0, 1);
        QVERIFY(view.model()->flags(value) & Qt::ItemIsEditable);
        QVERIFY(view.model()->setData(value, 1));
        ParamSysLocker locker;
        QCOMPARE(childNamed(prefsSection(), QStringLiteral("unitSystem"))->toVariant().toInt(), 1);
        QCOMPARE(view.model()->data(value).toInt(), 1);
    }

    void currentRowAsksForItsHelp()
    {
        ParamTreeView view(nullptr, QStringLiteral("tree"));
        view.setParam(prefsSection(), false);
        QSignalSpy help(&view, &ParamTreeView::signalHelpWanted);
        view.selectParam({QStringLiteral("language/@"), QStringLiteral("dateFormat/@")});
        QCOMPARE(help.count(), 1);
        view.setCurrentIndex(view.model()->index(1, 1));
        QCOMPARE(help.count(), 2);
        ParamSysLocker locker;
        QCOMPARE(help.last().at(0).toString(), childNamed(prefsSection(), QStringLiteral("dateFormat"))->infoText());
        QVERIFY(!help.last().at(0).toString().isEmpty());
    }

    // The property tabs: bound to the root, moved to a file, then given the paths of a
    // view or a cursor of that file.
    void rootMovesToAFile()
    {
        const QString fileId = propertytest::addFileWithViewAndCursors();
        propertytest::addFileWithViewAndCursors(); // another file with a view of the same name
        FileNode* file = nullptr;
        {
            ParamSysLocker locker;
            file = qobject_cast<FileNode*>(openFileNode(fileId));
        }
        ParamTreeView view(nullptr, QStringLiteral("TabViewProperties"));
        {
            ParamSysLocker locker;
            view.setParam(locker.root(), false);
        }
        view.setParamPath(fileId);
        QCOMPARE(view.rootParam(), file);
        QCOMPARE(view.treeModel()->configNode(), file->config());
        const QStringList paths = viewPropertyPaths(fileId, QStringLiteral("view1"));
        // The value children of the view's settings, in their order.
        ViewNode* shown = nullptr;
        QStringList settingNames;
        {
            ParamSysLocker locker;
            shown = dynamic_cast<ViewNode*>(file->worker()->itemsC->children().first());
            for (Param* child : shown->settings.children()) {
                if (qobject_cast<Leaf*>(child))
                    settingNames << child->objectName();
            }
        }
        QCOMPARE(paths.size(), settingNames.size());
        QVERIFY(paths.contains(QStringLiteral("worker/views/view1/settings/countSetting")));
        view.selectParam(paths);
        QCOMPARE(rowNames(view), settingNames);
        {
            ParamSysLocker locker;
            QCOMPARE(view.treeModel()->nodeForIndex(view.rowsModel()->mapToSource(view.model()->index(0, 0))),
                     &shown->settings.selectorAFlag1);
        }
        view.setParamPath(fileId); // unchanged: nothing happens
        QCOMPARE(rowNames(view), settingNames);
        view.setParamPath(QString());
        QCOMPARE(view.rootParam()->objectName(), ParamSysLocker().root()->objectName());
        QVERIFY(rowNames(view).isEmpty());
        view.setParamPath(QStringLiteral("files/") + fileId); // a path below the bound node
        QCOMPARE(view.rootParam(), file);
        QCOMPARE(rowNames(view), settingNames);

        QVERIFY(viewPropertyPaths(fileId, QStringLiteral("view2")).isEmpty());
        QVERIFY(viewPropertyPaths(QStringLiteral("noFile"), QStringLiteral("view1")).isEmpty());
    }

    void cursorsOfBothCollections()
    {
        const QString fileId = propertytest::addFileWithViewAndCursors();
        const QStringList first = cursorPropertyPaths(fileId, QStringLiteral("cursor1"));
        const QStringList second = cursorPropertyPaths(fileId, QStringLiteral("zone1"));
        QVERIFY(!first.isEmpty());
        QCOMPARE(first.first(), QStringLiteral("worker/cursors/cursor1/kind"));
        QCOMPARE(second.first(), QStringLiteral("worker/annotationCursors/zone1/kind"));
        QCOMPARE(first.size(), second.size());
        {
            ParamSysLocker locker;
            QVERIFY(findCursorNode(fileId, QStringLiteral("zone1")));
            QVERIFY(!findCursorNode(fileId, QStringLiteral("cursor9")));
            QVERIFY(!findCursorNode(fileId, QString()));
            // Only value children, in child order.
            int leaves = 0;
            for (Param* child : findCursorNode(fileId, QStringLiteral("cursor1"))->children())
                leaves += qobject_cast<Leaf*>(child) ? 1 : 0;
            QCOMPARE(first.size(), leaves);
        }
        QVERIFY(cursorPropertyPaths(fileId, QStringLiteral("cursor9")).isEmpty());
        QVERIFY(reportOptionPaths(fileId).isEmpty());

        ParamTreeView view(nullptr, QStringLiteral("TabCursorProperties"));
        {
            ParamSysLocker locker;
            view.setParam(locker.root(), false);
        }
        view.setParamPath(fileId);
        view.selectParam(second);
        QCOMPARE(view.model()->rowCount(), second.size());
    }

    // A chosen leaf that goes takes its row with it; the other rows stay in their order.
    void rowsFollowARemovedLeaf()
    {
        Param* prefs = prefsSection();
        IntLeaf* extra = nullptr;
        {
            ParamSysLocker locker;
            extra = new IntLeaf(prefs, QStringLiteral("extraLeaf"), 4);
        }
        ParamTreeView view(nullptr, QStringLiteral("tree"));
        view.setParam(prefs, false);
        view.selectParam({QStringLiteral("language/@"), QStringLiteral("extraLeaf"), QStringLiteral("dateFormat/@")});
        QCOMPARE(rowNames(view), (QStringList{"language", "extraLeaf", "dateFormat"}));
        {
            ParamSysLocker locker;
            delete extra;
        }
        QCoreApplication::processEvents();
        QCOMPARE(rowNames(view), (QStringList{"language", "dateFormat"}));
    }
};

QTEST_MAIN(TestParamTreeView)
#include "tst_paramtreeview.moc"

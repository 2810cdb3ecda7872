// The properties dock's path lists over files, views and cursors the model makes: their
// sizes for each kind of view and cursor, the 3D view's entries, that every entry names a
// node of the file, the entries that hang on the cursor's styles and list, and the flags
// the builders register.

#include "model/document/tests/documentfixture.h"
#include "model/state/tests/cursortestsupport.h"

#include "model/document/fileconfigitemmodel.h"
#include "model/document/rootsection.h"
#include "model/state/cursorvariants.h"
#include "model/state/statemodeltypes.h"
#include "model/state/view3dnode.h"
#include "model/state/viewcontaineritemnode.h"
#include "widgets/propertypathlists.h"

using namespace documenttest;
using namespace hmi::widgets;

namespace {

// Takes the lock itself, so the tests call it with none held. The builders register their flags as
// elements of this list, which makes its size the measure of what a build added.
int optionCount(FileNode* file)
{
    ParamSysLocker locker;
    return file->optionList()->elementCount();
}

// The node an entry names in the file, or null.
Param* resolvedNode(FileNode* file, const QString& entry)
{
    // The model is built anew on each call, so it shows the file's tree as it is now, including
    // nodes a test has just added. It goes at the return, while the node handed back belongs to
    // the file and stays usable.
    FileConfigItemModel model(file);
    bool found = false;
    // A leading '>' marks an entry as a child in the dock's list and is no part of the path:
    // ">config/inspection/annotationMinDepth/@" is looked up as
    // "config/inspection/annotationMinDepth/@".
    const QModelIndex index = model.indexForPath(entry.startsWith(QLatin1Char('>')) ? entry.mid(1) : entry, &found);
    ParamSysLocker locker;
    // Both the flag and the index must agree before a node is given, so a path that is not fully
    // found counts as unresolved.
    return found && index.isValid() ? model.nodeForIndex(index) : nullptr;
}

// The entries (numbered from 1) that name no node of the file.
QStringList unresolvedEntries(FileNode* file, const QStringList& paths, const QVector<bool>& conditional)
{
    // The flags run parallel to the paths, one for each entry, so the builder has to fill both to
    // the same length. An entry flagged conditional is left out of the check, as it may rightly
    // name no node. The number put before a path is its index plus one: the entry at index 3 is
    // reported as "4:" and its path. An empty result is the pass.
    QStringList unresolved;
    for (int i = 0; i < paths.size(); ++i) {
        if (!conditional.at(i) && !resolvedNode(file, paths.at(i)))
            unresolved << QString::number(i + 1) + QLatin1Char(':') + paths.at(i);
    }
    return unresolved;
}

// Adds a view under the fixed name "view2d", by which the test asks for its list. The view gets
// its parent list on construction and is not deleted here.
ViewNode* add2DView(cursortest::Scene& scene, int type)
{
    ParamSysLocker locker;
    auto* view = new ViewNode(scene.worker->itemsC, QStringLiteral("view2d"));
    view->viewType.setValue(type);
    // A scene made without a scan has none to give, and the view then stays without one.
    if (scene.scan)
        view->setScan(scene.scan->entry());
    return view;
}

// The list creates the element from its class name, unlike the 2D view, which is constructed
// directly. The result is null if the element is not a 3D view, so the caller checks it.
View3DNode* add3DView(FileNode* file)
{
    ParamSysLocker locker;
    auto* views = dynamic_cast<ListParam*>(file->worker()->itemsC);
    return dynamic_cast<View3DNode*>(views->addElement(QStringLiteral("overall"), View3DNode::staticClassName()));
}

// Puts a cursor of the given kind among the cursors or, with the annotation flag, among the
// annotations; the flag picks both the list and the node's class. Callers read the name back from
// the node, since the number in it depends on how many cursors were made before.
CursorNode* addCursor(cursortest::Scene& scene, int kind, const StylePair& styles, bool annotation = false)
{
    // Counts through the whole run and not per test, so no two cursors made here share a name.
    static int number = 0;
    ParamSysLocker locker;
    Param* list = annotation ? scene.worker->itemsB : scene.worker->itemsA;
    CursorNode* cursor = createCursorNode(cursorNodeClass(kind, annotation), list,
                                          QStringLiteral("c%1").arg(++number), -1, kind, styles,
                                          QStringLiteral("view1"));
    const int points = cursorKindRow(kind).points;
    // At least two points even where the kind's row asks for fewer, so a test may read point 0 and
    // point 1 whatever the kind.
    cursor->pointCount.setCount(uint(qMax(points, 2)));
    return cursor;
}

// Only the two kinds matter to these tests; the pair's three switches stay off. Kinds 2 and 3
// serve as the plain case in which no entry is dropped for its style.
StylePair stylesOfKinds(int first, int second)
{
    return StylePair(StyleHandle(first), StyleHandle(second), false, false, false);
}

} // namespace

// Each test builds a small file or scene, asks a builder for its list and compares that with sizes
// or paths written out by hand. A slot ending in _data gives the rows for the slot of the same
// name, and init runs before every row, so no row sees the nodes or settings of another.
class tst_PropertyPathLists : public Fixture
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_settings;

private slots:
    // Runs once, before the first test. The state model's types are registered here because the
    // tests later create views and cursors by class name.
    void initTestCase()
    {
        installRootSection();
        startModel();
        registerStateModelTypes();
    }

    void init()
    {
        // This slot hides the fixture's own init, so that one has to be called by hand.
        Fixture::init();
        // Each row gets an empty settings directory; replacing the pointer deletes the one of the
        // row before. The paths are set right after it, as they count only for QSettings objects
        // constructed later.
        m_settings = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings->path());
    }

    // The view list's size by the 2D view's type code, whether it shows the detection mode
    // and the A-scan's group.
    void viewListsOf2DViews_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("detection");
        QTest::addColumn<bool>("aScan");
        // The sizes differ by what the two flags say: 41 is the list with the detection mode,
        // types 2 and 40 lack that one entry and have 40, and types 1 and 30 add the A-scan's 21
        // entries, 41 + 21 = 62.
        QTest::newRow("type 0") << 0 << 41 << true << false;
        QTest::newRow("type 1, the A-scan") << 1 << 62 << true << true;
        QTest::newRow("type 2") << 2 << 40 << false << false;
        QTest::newRow("type 4") << 4 << 41 << true << false;
        QTest::newRow("type 30") << 30 << 62 << true << true;
        QTest::newRow("type 36") << 36 << 41 << true << false;
        QTest::newRow("type 40") << 40 << 40 << false << false;
    }
    void viewListsOf2DViews()
    {
        QFETCH(int, type);
        QFETCH(int, entries);
        QFETCH(bool, detection);
        QFETCH(bool, aScan);
        cursortest::Scene scene = cursortest::makeScene();
        add2DView(scene, type);
        const QString fileId = scene.file->objectName();
        QVector<bool> conditional;
        const QStringList paths = buildViewPropertyPaths(fileId, QStringLiteral("view2d"), &conditional);
        QCOMPARE(paths.size(), entries);
        QCOMPARE(optionCount(scene.file), 12);
        QCOMPARE(paths.contains(QStringLiteral("config/inspection/annotationDetectionMode/@")), detection);
        QCOMPARE(paths.contains(QStringLiteral("config/inspection/encodedAxisReference/@")), aScan);
        // Counted and not just looked for, so that an entry listed twice fails as well.
        QCOMPARE(paths.count(QStringLiteral(">config/inspection/annotationMinDepth/@")), aScan ? 1 : 0);
        // A child entry hangs on one above it, so the first entry can't be a child.
        QVERIFY(!paths.first().startsWith(QLatin1Char('>')));
        QCOMPARE(unresolvedEntries(scene.file, paths, conditional), QStringList());
        // Another run finds its flags again.
        QCOMPARE(buildViewPropertyPaths(fileId, QStringLiteral("view2d")), paths);
        QCOMPARE(optionCount(scene.file), 12);
    }

    // A 3D view: its settings in three groups, the law index through its display holder.
    void viewListOfA3DView()
    {
        FileNode* file = addFile();
        View3DNode* node = add3DView(file);
        QVERIFY(node);
        QVector<bool> conditional;
        const QStringList paths = buildViewPropertyPaths(file->objectName(), QStringLiteral("overall"), &conditional);
        QString settings;
        {
            // The lock covers only the reading of the node's path; the builder above was called
            // without it, as in the other tests.
            ParamSysLocker locker;
            settings = relativePathTo(&node->settings, file) + QLatin1Char('/');
        }
        // Gives the entry of a member of the view's settings: member("probe") is '>' plus the
        // settings path plus "probe", while false as second argument leaves out the mark for an
        // entry at the top level.
        const auto member = [&](const char* name, bool child = true) {
            return (child ? QStringLiteral(">") : QString()) + settings + QLatin1String(name);
        };
        // Four entries at the top level, then three group flags, each followed by its children: 4
        // + (1 + 9) + (1 + 7) + (1 + 3) = 26. The order counts, since the whole lists are
        // compared.
        QStringList expected{QStringLiteral("extracts/viewProperties"),
                             member("type", false), member("displayMode", false), member("scan", false),
                             QStringLiteral("extracts/view3DScene"),
                             member("probe"), member("showPart"), member("curvedPart"), member("showWedge"),
                             member("showAxis"), member("showElements"), member("wireMode"), member("showScanAxis"),
                             member("profiles"),
                             QStringLiteral("extracts/view3DBeams"),
                             member("nbSkips"), member("showExitPoint"), member("lawIndex/lawIndex_hd"),
                             member("windowMode"), member("showScanArea"), member("windowEdges"), member("beamFan"),
                             QStringLiteral("extracts/view3DDimensions"),
                             member("showDim"), member("dimensionValues"), member("dimensionLabels")};
        QCOMPARE(paths, expected);
        QCOMPARE(paths.size(), 26);
        QCOMPARE(unresolvedEntries(file, paths, conditional), QStringList());
        // Held for reading the law index and its holder. The lookup locks again inside, which
        // works because the lock can be taken more than once by the same thread.
        ParamSysLocker locker;
        // Index 17 is the law index: 0 to 3 are the top entries, 4 to 13 the scene group, 14 the
        // beams flag, and 15 and 16 its first two children. Inserting an entry before it moves
        // this number.
        QCOMPARE(resolvedNode(file, paths.at(17)), node->settings.lawIndex()->holder());
        QVERIFY(resolvedNode(file, paths.at(17)) != node->settings.lawIndex());
    }

    // The view flag alone, its flags registered all the same: for no view, and for an
    // item of the view list that is no view.
    void viewListWithoutAView_data()
    {
        QTest::addColumn<QString>("viewId");
        QTest::newRow("no view id") << QString();
        QTest::newRow("a view container") << QStringLiteral("box");
    }
    void viewListWithoutAView()
    {
        QFETCH(QString, viewId);
        FileNode* file = addFile();
        {
            ParamSysLocker locker;
            auto* views = dynamic_cast<ListParam*>(file->worker()->itemsC);
            // The container is added in both rows, but only the second asks for it by name. It
            // sits in the same list as the views, so finding the name is not enough to get a
            // view's entries.
            QVERIFY(views->addElement(QStringLiteral("box"), ViewContainerItemNode::staticClassName()));
        }
        QCOMPARE(buildViewPropertyPaths(file->objectName(), viewId), QStringList{"extracts/viewProperties"});
        // The same 12 flags as for a real view: registering them does not depend on finding one.
        QCOMPARE(optionCount(file), 12);
    }

    // An unknown view ends the list after the view flag.
    void unknownViewEndsTheList()
    {
        FileNode* file = addFile();
        QCOMPARE(buildViewPropertyPaths(file->objectName(), QStringLiteral("view9")),
                 QStringList{"extracts/viewProperties"});
    }

    // The cursor list by kind: the colour for all but the linked crosshair and the curves,
    // and the kind's entries while the cursor's view shows a scan.
    void cursorListsByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withScan");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("colour");
        // Four entries are common to all kinds, and the colour makes a fifth. With a scan a point
        // kind adds 3, so 8 with the colour and 7 without, and a gate adds 10, giving 15. Kind 0
        // adds nothing even with a scan.
        QTest::newRow("cartesian") << 1 << true << 8 << true;
        QTest::newRow("frame extractor") << 10 << true << 8 << true;
        QTest::newRow("linked crosshair") << 11 << true << 7 << false;
        QTest::newRow("gate") << 5 << true << 15 << true;
        QTest::newRow("scan gate") << 15 << true << 15 << true;
        QTest::newRow("correction curve") << 12 << true << 7 << false;
        QTest::newRow("recorded curve") << 13 << true << 7 << false;
        QTest::newRow("none") << 0 << true << 5 << true;
        QTest::newRow("kind 10 without a scan") << 10 << false << 5 << true;
        QTest::newRow("kind 12 without a scan") << 12 << false << 4 << false;
    }
    void cursorListsByKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, withScan);
        QFETCH(int, entries);
        QFETCH(bool, colour);
        cursortest::Scene scene = cursortest::makeScene(withScan);
        CursorNode* cursor = addCursor(scene, kind, stylesOfKinds(2, 3));
        QVector<bool> conditional;
        const QStringList paths = buildCursorPropertyPaths(scene.file->objectName(), cursor->objectName(), &conditional);
        QCOMPARE(paths.size(), entries);
        // The cursor builder registers 5 flags whatever the kind, also when the list is short for
        // want of a scan.
        QCOMPARE(optionCount(scene.file), 5);
        QCOMPARE(paths.first(), relativePathTo(&cursor->secondaryTextLeaf, scene.file));
        QCOMPARE(paths.at(1), relativePathTo(&cursor->kind, scene.file));
        QCOMPARE(paths.contains(relativePathTo(&cursor->color, scene.file)), colour);
        QCOMPARE(paths.last(), QStringLiteral("extracts/cursorDisplay"));
        QCOMPARE(unresolvedEntries(scene.file, paths, conditional), QStringList());
    }

    // A gate's block: its points, its display mode and its level, then its detection.
    void gateBlockListsTheGate()
    {
        cursortest::Scene scene = cursortest::makeScene();
        CursorNode* cursor = addCursor(scene, 5, stylesOfKinds(2, 3));
        // The gate's own fields are on the extended class, so the cast also checks that kind 5
        // creates that class.
        auto* gate = dynamic_cast<ExtendedCursorNode*>(cursor);
        QVERIFY(gate);
        const QStringList paths = buildCursorPropertyPaths(scene.file->objectName(), cursor->objectName());
        // The list names a leaf's holder and not the leaf itself, so the expected path is taken
        // from the holder.
        const auto child = [&](const Param* node) {
            return QLatin1Char('>') + relativePathTo(qobject_cast<const Leaf*>(node)->holder(), scene.file);
        };
        ParamSysLocker locker;
        // Of the gate's 15 entries, the first 4 and the final display flag are common ones;
        // indexes 4 to 13 are the block. Its only unmarked entry is the detection flag, which
        // starts a new group for the children after it.
        const QStringList block = paths.mid(4, 10);
        QCOMPARE(block, (QStringList{child(cursor->point(0)->stepIndex), child(cursor->point(1)->stepIndex),
                                     child(&gate->gateDisplayMode), child(cursor->point(0)->unitScaledValue),
                                     QStringLiteral("extracts/cursorDetection"), child(&cursor->extraFlag1),
                                     child(&gate->absoluteDetection), child(&gate->tracking),
                                     QStringLiteral(">config/inspection/annotationdbAtt/@"),
                                     child(&gate->extraReading)}));
    }

    // The entries that hang on the cursor's styles, on its list and on the scan's record
    // count.
    void conditionalCursorEntries_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("firstStyle");
        QTest::addColumn<int>("secondStyle");
        QTest::addColumn<bool>("annotation");
        QTest::addColumn<int>("entries");
        // Each pair of rows changes one thing and moves the size by one. One style of kind 4 takes
        // an entry from the point, 8 to 7, though the other style is still 2. The box has one
        // entry more among annotations, 20 against 19, and a style of kind 5 takes one away again.
        QTest::newRow("point, styles 2 and 3") << 1 << 2 << 3 << false << 8;
        QTest::newRow("point, a style of kind 4") << 1 << 2 << 4 << false << 7;
        QTest::newRow("box among cursors") << 6 << 2 << 3 << false << 19;
        QTest::newRow("box among annotations") << 6 << 2 << 3 << true << 20;
        QTest::newRow("annotation box, a style of kind 5") << 6 << 5 << 3 << true << 19;
    }
    void conditionalCursorEntries()
    {
        QFETCH(int, kind);
        QFETCH(int, firstStyle);
        QFETCH(int, secondStyle);
        QFETCH(bool, annotation);
        QFETCH(int, entries);
        cursortest::Scene scene = cursortest::makeScene();
        CursorNode* cursor = addCursor(scene, kind, stylesOfKinds(firstStyle, secondStyle), annotation);
        QVector<bool> conditional;
        const QStringList paths = buildCursorPropertyPaths(scene.file->objectName(), cursor->objectName(), &conditional);
        QCOMPARE(paths.size(), entries);
        QCOMPARE(unresolvedEntries(scene.file, paths, conditional), QStringList());
    }

    // A point lists its path index while the scan counts records, else its step index.
    void pointFollowsTheRecordCount()
    {
        // The same cursor is listed twice with only the scan's geometry changed between, so the
        // list must follow the scan's state at the time of the call.
        cursortest::Scene scene = cursortest::makeScene();
        CursorNode* cursor = addCursor(scene, 1, stylesOfKinds(2, 3));
        const QString fileId = scene.file->objectName();
        QString pathIndex;
        QString stepIndex;
        {
            ParamSysLocker locker;
            // Both paths are taken before the change. They belong to point 0, whose entry comes
            // first in the kind's block, at index 4 after the four common entries.
            pathIndex = QLatin1Char('>') + relativePathTo(cursor->point(0)->pathIndex->holder(), scene.file);
            stepIndex = QLatin1Char('>') + relativePathTo(cursor->point(0)->stepIndex->holder(), scene.file);
        }
        QCOMPARE(buildCursorPropertyPaths(fileId, cursor->objectName()).at(4), pathIndex);
        cursortest::setGeometry(scene, {0.0}, false);
        QCOMPARE(buildCursorPropertyPaths(fileId, cursor->objectName()).at(4), stepIndex);
    }
};

// Runs on a QCoreApplication, which is enough as the builders give only strings and flags; a test
// that creates a widget would need the other main macro.
QTEST_GUILESS_MAIN(tst_PropertyPathLists)
#include "tst_propertypathlists.moc"

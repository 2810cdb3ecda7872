// The view node's cursor references: what they accept, what an unset one looks up, and
// the walk that refuses a followed cursor whose views lead back to the view.

#include "cursortestsupport.h"
#include "model/config/scanentry.h"

#include <QtTest>

using namespace cursortest;

namespace {

// A second view of the scene's file, showing scan (the scene's when null).
ViewNode* addView(Scene& scene, const QString& name, ScanNode* scan = nullptr)
{
    ParamSysLocker locker;
    auto* view = new ViewNode(scene.worker->itemsC, name);
    view->setScan((scan ? scan : scene.scan)->entry());
    return view;
}

CursorNode* addNamedCursor(Scene& scene, const QString& name, int kind, const QString& viewId)
{
    ParamSysLocker locker;
    return new CursorNode(scene.worker->itemsA, name, -1, kind, defaultStylePair(), viewId);
}

} // namespace

class tst_ViewNode : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    // The name of an unset reference is not looked up, even where the list holds a cursor
    // of that name.
    void unsetReferenceLooksNothingUp()
    {
        Scene scene = makeScene();
        CursorNode* nameless = addNamedCursor(scene, QLatin1String(""), CursorNode::GateKind, QStringLiteral("view1"));
        ParamSysLocker locker;
        FollowedCursorRef& ref = scene.view->followedCursor;
        QVERIFY(ref.isUnset());
        QCOMPARE(ref.targetOrNull(), nameless);
        QCOMPARE(ref.targetIfSet(), nullptr);
        CursorNode* gate = addNamedCursor(scene, QStringLiteral("gate"), CursorNode::GateKind, QStringLiteral("view1"));
        ref.setChildName(gate->objectName());
        QVERIFY(!ref.isUnset());
        QCOMPARE(ref.targetIfSet(), gate);
        ref.setChildName(QStringLiteral("gone"));
        QCOMPARE(ref.targetIfSet(), nullptr);
    }

    void followedCursorMustBeAGateOnTheViewsScan_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("sameScan");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("gate on the scan") << int(CursorNode::GateKind) << true << true;
        QTest::newRow("gate on another scan") << int(CursorNode::GateKind) << false << false;
        for (int kind : {0, 1, 3, 4, 6, 7, 15})
            QTest::addRow("kind %d on the scan", kind) << kind << true << false;
    }

    void followedCursorMustBeAGateOnTheViewsScan()
    {
        QFETCH(int, kind);
        QFETCH(bool, sameScan);
        QFETCH(bool, accepted);
        Scene scene = makeScene();
        ScanNode* other = nullptr;
        {
            ParamSysLocker locker;
            other = scantest::addScan(scene.file->config(), 2);
            ScanValuesRecord::attach(other);
        }
        addView(scene, QStringLiteral("source"), sameScan ? scene.scan : other);
        CursorNode* candidate = addNamedCursor(scene, QStringLiteral("candidate"), kind, QStringLiteral("source"));
        ViewNode* follower = addView(scene, QStringLiteral("follower"));
        ParamSysLocker locker;
        QCOMPARE(follower->followedCursor.acceptsTarget(candidate), accepted);
        QCOMPARE(follower->followCursor(candidate), accepted);
        QCOMPARE(follower->followedCursor.targetIfSet(), accepted ? candidate : nullptr);
        // The secondary reference checks only in the views that follow cursors.
        follower->viewType.setValue(1);
        QVERIFY(!follower->secondaryCursor.isActiveForView());
        QVERIFY(follower->secondaryCursor.acceptsTarget(candidate));
        follower->viewType.setValue(19);
        QVERIFY(follower->secondaryCursor.isActiveForView());
        QCOMPARE(follower->secondaryCursor.acceptsTarget(candidate), accepted);
    }

    // A view that follows a cursor of another refuses to be followed back.
    void viewsFollowingEachOtherAreRefused()
    {
        Scene scene = makeScene();
        ViewNode* second = addView(scene, QStringLiteral("view2"));
        CursorNode* firstGate = addNamedCursor(scene, QStringLiteral("gate1"), CursorNode::GateKind, QStringLiteral("view1"));
        CursorNode* secondGate = addNamedCursor(scene, QStringLiteral("gate2"), CursorNode::GateKind, QStringLiteral("view2"));
        ParamSysLocker locker;
        QVERIFY(scene.view->followCursor(secondGate));
        QVERIFY(second->isLinkedFrom(scene.view));
        QVERIFY(!second->followCursor(firstGate));
        QCOMPARE(second->followedCursor.targetIfSet(), nullptr);
        QVERIFY(!scene.view->isLinkedFrom(second));
        // Its own cursor leads back to the view at once.
        QVERIFY(!second->followCursor(secondGate));
    }

    void placeholderIsNotWalked_data()
    {
        QTest::addColumn<QString>("secondaryName");
        QTest::addColumn<bool>("linked");
        QTest::newRow("placeholder") << QString::fromLatin1(SecondaryCursorRef::placeholderName) << false;
        QTest::newRow("a cursor") << QStringLiteral("gate1") << true;
    }

    // The second view names a cursor of the first as its secondary cursor.
    void placeholderIsNotWalked()
    {
        QFETCH(QString, secondaryName);
        QFETCH(bool, linked);
        Scene scene = makeScene();
        ViewNode* second = addView(scene, QStringLiteral("view2"));
        addNamedCursor(scene, secondaryName, CursorNode::GateKind, QStringLiteral("view1"));
        ParamSysLocker locker;
        second->secondaryCursor.setChildName(secondaryName);
        QVERIFY(second->secondaryCursor.targetOrNull());
        QCOMPARE(second->secondaryCursor.isPlaceholder(), !linked);
        QCOMPARE(scene.view->isLinkedFrom(second), linked);
    }

    // Two views that follow each other, set without the check: a walk from the outside
    // ends.
    void cycleElsewhereEndsTheWalk()
    {
        Scene scene = makeScene();
        ViewNode* second = addView(scene, QStringLiteral("view2"));
        ViewNode* third = addView(scene, QStringLiteral("view3"));
        addNamedCursor(scene, QStringLiteral("gate2"), CursorNode::GateKind, QStringLiteral("view2"));
        addNamedCursor(scene, QStringLiteral("gate3"), CursorNode::GateKind, QStringLiteral("view3"));
        ParamSysLocker locker;
        second->followedCursor.setChildName(QStringLiteral("gate3"));
        third->followedCursor.setChildName(QStringLiteral("gate2"));
        second->secondaryCursor.setChildName(QStringLiteral("gate3"));
        QVERIFY(!scene.view->isLinkedFrom(second));
        QVERIFY(second->isLinkedFrom(third));
        QVERIFY(scene.view->isLinkedFrom(scene.view));
        QVERIFY(!scene.view->isLinkedFrom(scene.worker));
    }

    void referencesNeedAViewInAWorker()
    {
        ParamSysLocker locker;
        ListParam orphan(nullptr, QStringLiteral("orphan"));
        try {
            ViewNode lost(&orphan, QStringLiteral("lost"));
            QFAIL("a view outside a file worker was built");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 3);
        }
    }
};

QTEST_GUILESS_MAIN(tst_ViewNode)
#include "tst_viewnode.moc"

// The view node's cursor references: what they accept, what an unset one looks up, and
// the walk that refuses a followed cursor whose views lead back to the view.

#include "cursortestsupport.h"
#include "model/config/scanentry.h"
#include "model/state/valuerecordnode.h"

#include <QtTest>

#include <atomic>
#include <thread>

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
        ViewItemWriteLock locker(scene.view);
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
        for (int kind : {1, 6, 15})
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
        ViewItemWriteLock locker(follower);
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
        ViewItemWriteLock locker(scene.view);
        ViewItemWriteLock secondLocker(second);
        QVERIFY(scene.view->followCursor(secondGate));
        QVERIFY(second->isLinkedFrom(scene.view));
        QVERIFY(!second->followCursor(firstGate));
        QCOMPARE(second->followedCursor.targetIfSet(), nullptr);
        QVERIFY(!scene.view->isLinkedFrom(second));
        // Its own cursor leads back to the view at once.
        QVERIFY(!second->followCursor(secondGate));
    }

    // An editor is offered only the gates whose views do not lead back to the view.
    void choicesThatLeadBackAreNotOffered()
    {
        Scene scene = makeScene();
        ViewNode* second = addView(scene, QStringLiteral("view2"));
        addView(scene, QStringLiteral("view3"));
        addNamedCursor(scene, QStringLiteral("gate1"), CursorNode::GateKind, QStringLiteral("view1"));
        CursorNode* secondGate = addNamedCursor(scene, QStringLiteral("gate2"), CursorNode::GateKind, QStringLiteral("view2"));
        addNamedCursor(scene, QStringLiteral("gate3"), CursorNode::GateKind, QStringLiteral("view3"));
        ViewItemWriteLock locker(scene.view);
        QVERIFY(scene.view->followCursor(secondGate));
        const auto names = [](const NamedValueList& list) {
            QStringList found;
            for (const NamedValue& entry : list)
                found << entry.second.toString();
            return found;
        };
        QCOMPARE(names(second->followedCursor.values(true)), QStringList({"gate3"}));
        QCOMPARE(names(scene.view->followedCursor.values(true)), QStringList({"gate2", "gate3"}));
        QCOMPARE(names(second->followedCursor.values(false)).size(), 3);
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
        ViewItemWriteLock locker(second);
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
        ViewItemWriteLock locker(second);
        ViewItemWriteLock thirdLocker(third);
        second->followedCursor.setChildName(QStringLiteral("gate3"));
        third->followedCursor.setChildName(QStringLiteral("gate2"));
        second->secondaryCursor.setChildName(QStringLiteral("gate3"));
        QVERIFY(!scene.view->isLinkedFrom(second));
        QVERIFY(second->isLinkedFrom(third));
        QVERIFY(scene.view->isLinkedFrom(scene.view));
        QVERIFY(!scene.view->isLinkedFrom(scene.worker));
    }

    void countFlagOfAFlaggedScan_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("scanFlag");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("forced");
        QTest::newRow("type 1, flagged, 1") << 1 << 1 << 1 << true;
        QTest::newRow("unflagged scan") << 1 << 0 << 1 << false;
        QTest::newRow("type 2") << 2 << 1 << 1 << false;
        QTest::newRow("count 2") << 1 << 1 << 2 << false;
    }

    // A view of type 1 on a flagged scan counting one: the flag is set and not offered.
    void countFlagOfAFlaggedScan()
    {
        QFETCH(int, type);
        QFETCH(int, scanFlag);
        QFETCH(int, count);
        QFETCH(bool, forced);
        Scene scene = makeScene();
        ViewSettingsNode& settings = scene.view->settings;
        {
            ViewItemWriteLock locker(scene.view);
            scene.values->intMember(ScanValuesRecord::ScanFlag).setValue(scanFlag);
            scene.view->viewType.setValue(type);
        }
        {
            ViewItemWriteLock locker(scene.view);
            settings.countSetting.setValue(count);
        }
        ParamSysLocker locker;
        QCOMPARE(settings.countFlag.value(), forced);
        QCOMPARE(settings.countFlag.isSelfActive(), !forced);
    }

    // A view-list item is written by the transaction that created it, and later only by
    // one that lifts its protection (as the view does, ViewItemWriteLock); the next
    // transaction is refused again. What lies below the item is protected with it.
    void writesNeedTheShowingTransaction()
    {
        Scene scene = makeScene();
        ViewNode* view = scene.view;
        addView(scene, QStringLiteral("view2"));
        CursorNode* gate = addNamedCursor(scene, QStringLiteral("gate"), CursorNode::GateKind, QStringLiteral("view2"));
        ViewItemNode* item = nullptr;
        {
            ParamSysLocker locker;
            item = new ViewItemNode(scene.worker->itemsC, QStringLiteral("item"));
            QVERIFY(item->itemTitle.setValue(QStringLiteral("made")));
        }
        {
            ParamSysLocker locker;
            QVERIFY(!view->viewType.setValue(4));
            QVERIFY(!view->settings.option1.setValue(true));
            QVERIFY(!view->position.axis0Position->setValue(3.0));
            QVERIFY(!item->itemTitle.setValue(QStringLiteral("refused")));
            // Following a cursor is a write of the view: refused, and said so.
            QVERIFY(!view->followCursor(gate));
            QCOMPARE(view->followedCursor.targetIfSet(), nullptr);
        }
        {
            ViewItemWriteLock locker(view);
            QVERIFY(view->followCursor(gate));
            QVERIFY(view->viewType.setValue(4));
            QVERIFY(view->settings.option1.setValue(true));
            // The lift is the view's own: another item stays protected.
            QVERIFY(!item->itemTitle.setValue(QStringLiteral("refused")));
        }
        {
            ParamSysLocker outer;
            ViewItemWriteLock inner(item);
            QVERIFY(item->itemTitle.setValue(QStringLiteral("lifted")));
        }
        ParamSysLocker locker;
        QCOMPARE(view->viewType.value(), 4);
        QVERIFY(view->settings.option1.value());
        QCOMPARE(view->position.axis0Position->value(), 0.0);
        QCOMPARE(item->itemTitle.value(), QStringLiteral("lifted"));
        QVERIFY(!view->value1.setValue(2.0));
        QCOMPARE(view->value1.value(), 0.0);
    }

    // A record node's element values: each child by name with its value, then the
    // record's own value.
    void recordNodeElementValues()
    {
        ParamSysLocker locker;
        Param holder(nullptr, QStringLiteral("holder"));
        auto* node = new ValueRecordNode(&holder, QStringLiteral("record"));
        QVERIFY(node->record.setValue(5));
        QVERIFY(node->recordFlag.setValue(true));
        node->record.record()->setValue(2.5);
        const NamedValueList values = node->elementValues();
        QCOMPARE(values.size(), 3);
        QCOMPARE(values.at(0).first, QStringLiteral("record"));
        QCOMPARE(values.at(0).second.toInt(), 5);
        QCOMPARE(values.at(1).first, QStringLiteral("recordFlag"));
        QCOMPARE(values.at(1).second.toBool(), true);
        QCOMPARE(values.at(2).first, QLatin1String(ValueRecordNode::recordValueName));
        QCOMPARE(values.at(2).second.toDouble(), 2.5);
        node->record.releaseRecord();
        QCOMPARE(node->elementValues().at(2).second.toDouble(), 0.0);
        ParamSys::discardPending();
    }

    // Views of one name come back in child order; an id no view has names the list and
    // the id. The list's other items are never found.
    void lookupsByIdAndName()
    {
        Scene scene = makeScene();
        auto* list = dynamic_cast<ViewItemList*>(scene.worker->itemsC);
        QVERIFY(list);
        ViewNode* first = addView(scene, QStringLiteral("twin"));
        ViewNode* second = addView(scene, QStringLiteral("twin"));
        const QList<ViewNode*> views{first, second, scene.view};
        for (int i = 0; i < views.size(); ++i) {
            ViewItemWriteLock locker(views[i]);
            views[i]->viewId.setValue(i + 1);
        }
        QCOMPARE(list->viewNodesByName(QStringLiteral("twin")), (QList<ViewNode*>{first, second}));
        QVERIFY(list->viewNodesByName(QStringLiteral("none")).isEmpty());
        QCOMPARE(list->viewNodeById(2), second);
        QCOMPARE(list->viewNodeById(3), scene.view);
        try {
            list->viewNodeById(0);
            QFAIL("an unknown id was found");
        } catch (const ParamNotFoundException& e) {
            QCOMPARE(e.node(), list);
            QVERIFY(e.message().contains(QLatin1String("0")));
        }
    }

    // The list applies in every configuration mode and file state, and has no value.
    void listAppliesEverywhere()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        QCOMPARE(int(scene.worker->itemsC->flags()), 0x7F);
        QCOMPARE(scene.worker->itemsC->dataType(), 0);
    }

    void newViewsTakeDistinctIds()
    {
        Scene scene = makeScene();
        ViewNode* other = addView(scene, QStringLiteral("view2"));
        QVERIFY(other->viewId.value() > 0);
        QVERIFY(other->viewId.value() != scene.view->viewId.value());
    }

    // A lookup on another thread while views come and go never touches a removed one.
    void lookupsWhileViewsAreRemoved()
    {
        Scene scene = makeScene();
        auto* list = dynamic_cast<ViewItemList*>(scene.worker->itemsC);
        std::atomic<bool> done{false};
        std::thread reader([&] {
            while (!done.load()) {
                list->viewNodesByName(QStringLiteral("view1"));
                try {
                    list->viewNodeById(-5);
                } catch (const ParamNotFoundException&) {
                }
            }
        });
        for (int i = 0; i < 300; ++i) {
            ParamSysLocker locker;
            ViewNode* view = addView(scene, QStringLiteral("passing"));
            delete view;
        }
        done = true;
        reader.join();
        QCOMPARE(list->viewNodesByName(QStringLiteral("view1")).size(), 1);
    }

    void listIsLeftOutOfStoredFiles_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("written");
        QTest::newRow("plain") << int(XmlContext::Plain) << false;
        QTest::newRow("persistent") << int(XmlContext::Persistent) << false;
        QTest::newRow("state copy") << int(XmlContext::StateCopy) << true;
    }

    void listIsLeftOutOfStoredFiles()
    {
        QFETCH(int, level);
        QFETCH(bool, written);
        Scene scene = makeScene();
        ParamSysLocker locker;
        XmlContext context(scene.worker->itemsC, level);
        QCOMPARE(!scene.worker->itemsC->toXml(context).isNull(), written);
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

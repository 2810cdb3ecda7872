// The parameter system's start-up and shut-down: the root, the global transform set and
// the sections in their order, repeated runs, and a start-up that fails half-way.

#include "param/devsection.h"
#include "param/devworkerthread.h"
#include "param/paramsys.h"
#include "param/periodictask.h"
#include "param/prefssection.h"
#include "param/rootparam.h"
#include "param/startup.h"
#include "param/transformset.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::param;

namespace {

// Stands in for the creator of the files section and breaks the start-up off at that step. The
// unnamed parameters are unused, since it throws before it makes a node.
Param* failingFilesSection(Param*, const QString&)
{
    throw Exception(QStringLiteral("no files section today"), InternalError);
}

QStringList childNames(const Param* node)
{
    QStringList names;
    for (const Param* c : node->children())
        names << c->objectName();
    return names;
}

// Checks each global the start-up fills. A failed QVERIFY returns from this helper only, so the
// calling test records the failure but carries on behind the call.
void verifyShutDown()
{
    QVERIFY(!ParamSys::hasRoot());
    QVERIFY(!ParamSys::rootNode());
    QVERIFY(!TransformSet::global());
    QVERIFY(!devSection());
    QVERIFY(!devWorkerThread());
    QVERIFY(!filesSectionSlot().section());
    QVERIFY(!rootSection());
    QVERIFY(PeriodicTask::tasks().isEmpty());
}

} // namespace

class TestParamStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Sends the standard paths to Qt's test locations, so the preferences of the user who runs
        // the tests stay untouched.
        QStandardPaths::setTestModeEnabled(true);
        registerParamCore();
        verifyShutDown();
    }
    // QtTest calls this after every test function, a failed one too. The slot outlives a test, so
    // a creator left behind by an early return would break the next start-up.
    void cleanup()
    {
        filesSectionSlot().setCreator(nullptr);
        verifyShutDown();
    }

    void startUpBuildsTheRootAndItsSectionsInOrder()
    {
        initParamSys();
        QVERIFY(ParamSys::hasRoot());
        Param* root = ParamSys::rootNode();
        QVERIFY(dynamic_cast<RootParam*>(root));
        QCOMPARE(root->objectName(), QStringLiteral("System"));
        QVERIFY(!root->parentParam());
        QCOMPARE(childNames(root), (QStringList{"dev", "files", "prefs"}));
        QCOMPARE(root->children().at(0), devSection());
        QCOMPARE(root->children().at(1), filesSectionSlot().section());
        QCOMPARE(root->children().at(2), rootSection());
        QVERIFY(dynamic_cast<PrefsSectionBase*>(rootSection()));
        QVERIFY(TransformSet::global());
        // The transform set stands outside the tree: without a parent it does not go with the root
        // and needs its own step in the shut-down.
        QVERIFY(!TransformSet::global()->parentParam());
        QVERIFY(devWorkerThread() && devWorkerThread()->isRunning());
        {
            ParamSysLocker locker;
            QCOMPARE(locker.root(), root);
        }
        deinitParamSys();
    }

    void startUpAndShutDownRepeat()
    {
        for (int round = 0; round < 5; ++round) {
            initParamSys();
            // A QPointer turns null when its object is deleted. The check after the shut-down
            // therefore proves that the thread object is gone, not merely that devWorkerThread()
            // stopped returning it.
            const QPointer<DevWorkerThread> thread = devWorkerThread();
            QVERIFY(thread && thread->isRunning());
            QCOMPARE(ParamSys::rootNode()->childCount(), 3);
            deinitParamSys();
            QVERIFY(!thread);
            verifyShutDown();
        }
    }

    void aFailingStepUndoesTheStepsBeforeIt()
    {
        filesSectionSlot().setCreator(&failingFilesSection);
        QVERIFY_EXCEPTION_THROWN(initParamSys(), Exception);
        verifyShutDown();
        // A null creator brings the built-in files section back, so the next start-up has its
        // three children again.
        filesSectionSlot().setCreator(nullptr);
        initParamSys();
        QCOMPARE(childNames(ParamSys::rootNode()), (QStringList{"dev", "files", "prefs"}));
        deinitParamSys();
    }

    // The order shows in the two destroyed signals. Both objects must be gone before the function
    // returns, because the lambdas write to its local list.
    void rootDeliversDeferredDeletionsBeforeItsChildren()
    {
        initParamSys();
        QStringList order;
        auto* pending = new QObject;
        connect(pending, &QObject::destroyed, this, [&order] { order << QStringLiteral("pending"); });
        Param* leftOver = nullptr;
        {
            ParamSysLocker locker;
            leftOver = new Param(ParamSys::rootNode(), QStringLiteral("leftOver"));
        }
        connect(leftOver, &QObject::destroyed, this, [&order] { order << QStringLiteral("leftOver"); });
        // This only posts an event, and no event loop runs inside the test. The object can go
        // nowhere but in deinitParamSys().
        pending->deleteLater();
        deinitParamSys();
        QCOMPARE(order, (QStringList{"pending", "leftOver"}));
    }

    // A second start-up is refused before it touches the running system.
    void aSecondStartUpIsRefused()
    {
        initParamSys();
        Param* root = ParamSys::rootNode();
        // A copy of the child list, so the comparison below finds a section that was replaced by
        // another of the same name.
        const QList<Param*> sections = root->children();
        const QPointer<DevWorkerThread> thread = devWorkerThread();
        try {
            initParamSys();
            QFAIL("a second start-up was accepted");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(InternalError));
        }
        QCOMPARE(ParamSys::rootNode(), root);
        QCOMPARE(root->children(), sections);
        QCOMPARE(childNames(root), (QStringList{"dev", "files", "prefs"}));
        QCOMPARE(devSection(), root->children().at(0));
        QCOMPARE(filesSectionSlot().section(), root->children().at(1));
        QCOMPARE(rootSection(), root->children().at(2));
        QVERIFY(thread && thread->isRunning());
        // createRoot() on its own refuses a second root as well and keeps the first one.
        QVERIFY_EXCEPTION_THROWN(ParamSys::createRoot(), Exception);
        QCOMPARE(ParamSys::rootNode(), root);
        deinitParamSys();
    }

    // The root deleted before the shut-down takes its sections with it; the shut-down
    // then finds them gone instead of deleting them again.
    void sectionsGoneWithTheRootAreNotDeletedAgain()
    {
        initParamSys();
        // Removes the root alone. The rest of the shut-down is still due, which is why
        // deinitParamSys() has to follow before a new start.
        ParamSys::destroyRoot();
        QVERIFY(!devSection());
        QVERIFY(!devWorkerThread());
        QVERIFY(!filesSectionSlot().section());
        QVERIFY(!rootSection());
        // Half shut down, the system does not start again before the shut-down is finished.
        QVERIFY_EXCEPTION_THROWN(initParamSys(), Exception);
        deinitParamSys();
    }

    void destroyingTheRootTwiceDeletesOnce()
    {
        // Makes the root without sections or worker thread, so destroyRoot() is enough here and
        // cleanup() still finds everything shut down.
        ParamSys::createRoot();
        QStringList destroyed;
        connect(ParamSys::rootNode(), &QObject::destroyed, this, [&destroyed] { destroyed << QStringLiteral("root"); });
        ParamSys::destroyRoot();
        ParamSys::destroyRoot();
        QCOMPARE(destroyed, QStringList{"root"});
        QVERIFY(!ParamSys::hasRoot());
    }
};

QTEST_GUILESS_MAIN(TestParamStartup)
#include "tst_paramstartup.moc"

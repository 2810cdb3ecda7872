// The "dev" section: its startup entry, its worker thread and tasks, the unit scan and
// the operations answered from the startup entry.

#include "param/devscantask.h"
#include "param/devsection.h"
#include "param/devworkerthread.h"
#include "param/flagsandvalues.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/xmlcontext.h"

#include "base/baselibrary.h"
#include "base/filestore.h"
#include "base/kdlunit.h"
#include "base/registeredobject.h"
#include "base/tests/capturestream.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace hmi;
using namespace hmi::param;

namespace {

// Its state text is the one the scan lists as Live; a plain RegisteredObject naming the same unit
// file is listed as Unknown.
class LiveUnit : public RegisteredObject
{
public:
    using RegisteredObject::RegisteredObject;
    QString stateText() const override { return QLatin1String(DevScanTask::liveStateText); }
};

// Counts its starts and ticks so that the tests can tell a started task from a ticking one. It has
// no parent, so a test either keeps it on the stack or leaves it to PeriodicTask::deleteAll().
class CountingTask : public PeriodicTask
{
public:
    CountingTask(const QString& name, int intervalMs)
        : PeriodicTask(nullptr, name, intervalMs)
    {
    }
    void start() override
    {
        // Counted before the hook runs, so the count already holds while onStart creates further
        // tasks.
        ++starts;
        if (onStart)
            onStart();
    }
    void tick() override { ++ticks; }
    int starts = 0;
    int ticks = 0;
    std::function<void()> onStart;
};

// Finds a unit under the startup entry. The lock covers only the lookup, so callers read the entry
// after it is released, and a child of another type gives null.
UnitEntry* unitNamed(const QString& name)
{
    ParamSysLocker locker;
    return dynamic_cast<UnitEntry*>(DevSection::startupEntry()->units.child(name));
}

} // namespace

class TestDevSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_directory;
    // The parent of the section under test. It must outlive that section, so cleanup() destroys
    // the section first and resets this afterwards.
    std::unique_ptr<Param> m_root;

    void writeFile(const QString& relativePath, const QByteArray& bytes)
    {
        const QString path = m_directory->filePath(relativePath);
        // The units and descriptions folders do not exist in a new temporary directory, so the
        // path is made before the file is written.
        QDir().mkpath(QFileInfo(path).path());
        FileStore().write(path, bytes);
    }
    // A description written by the program's own writer.
    void writeDescription(const QString& unitFile, const QString& title)
    {
        // Declared before the entry, so the entry is built, changed and destroyed with the lock
        // held.
        ParamSysLocker locker;
        UnitEntry entry(nullptr, QStringLiteral("unit"));
        entry.title.setValue(title);
        // The whole unit file name is kept in front of the suffix: a.kdu gives
        // descriptions/a.kdu.xml.
        writeFile(QStringLiteral("descriptions/") + unitFile + QStringLiteral(".xml"),
                  XmlContext(&entry, XmlContext::Plain).text());
        // Drops the title change while the lock is still held, so nothing of this temporary entry
        // is left to be validated when the locker goes.
        ParamSys::discardPending();
    }

private slots:
    void initTestCase()
    {
        // Moves the standard paths to Qt's test locations, so it has to come before anything that
        // may ask for one; the user's own settings stay untouched.
        QStandardPaths::setTestModeEnabled(true);
        registerParamCore();
    }
    // Runs before every test and every data row, so each one has an empty directory and a root
    // without children.
    void init()
    {
        m_directory = std::make_unique<QTemporaryDir>();
        QVERIFY(m_directory->isValid());
        m_root = std::make_unique<Param>(nullptr, QStringLiteral("System"));
    }
    void cleanup()
    {
        // Goes first because the section hangs below m_root. It also runs after tests that built
        // no section or have already destroyed it, so the call has to accept that there is none.
        destroyDevSection();
        // An unmatched shut-down would be counted against the next start-up.
        if (isKdlInitialised())
            kdlDeinit();
        m_root.reset();
        // The worker, the task list and the registry are shared by the whole process. Checking
        // them here makes the test that left something behind fail, not a later one that counts on
        // finding exactly one task.
        QVERIFY(!devWorkerThread());
        QVERIFY(PeriodicTask::tasks().isEmpty());
        QVERIFY(threadedObjectRegistry()->isEmpty());
    }

    // Nothing here waits: by the time createDevSection() returns, the startup entry is built, the
    // thread runs and the scan task exists.
    void sectionRunsItsWorkerAndTaskOnReturn()
    {
        createDevSection(m_root.get(), QStringLiteral("dev"));
        DevSection* section = devSection();
        QVERIFY(section);
        QCOMPARE(section->parentParam(), m_root.get());
        QCOMPARE(section->validationMode(), int(Param::ValidationOff));
        QCOMPARE(section->elementCount(), 1);
        QCOMPARE(section->children().first()->objectName(), QString::fromLatin1(DevEntry::startupEntryName));
        QCOMPARE(DevSection::startupEntry(), section->children().first());
        QVERIFY(DevSection::startupEntry()->startup.value());

        DevWorkerThread* thread = devWorkerThread();
        QVERIFY(thread && thread->isRunning());
        QCOMPARE(thread->objectName(), QString::fromLatin1(DevWorkerThread::threadName));
        // The thread object lives in the thread it runs, so its queued slots are carried out by
        // the worker and not by the thread that created it.
        QCOMPARE(thread->thread(), thread);
        const QList<PeriodicTask*> tasks = PeriodicTask::tasks();
        QCOMPARE(tasks.size(), 1);
        QVERIFY(qobject_cast<DevScanTask*>(tasks.first()));
        QCOMPARE(tasks.first()->thread(), thread);
        QCOMPARE(tasks.first()->objectName(), QString::fromLatin1(DevScanTask::taskName));
    }

    void destroyingTheSectionStopsItsWorker()
    {
        createDevSection(m_root.get(), QStringLiteral("dev"));
        // The guarded pointers turn null when their objects are deleted, which lets the checks
        // below see the deletion without touching freed memory.
        const QPointer<DevWorkerThread> thread = devWorkerThread();
        const QPointer<PeriodicTask> task = PeriodicTask::tasks().value(0);
        QVERIFY(thread && task);
        // Capturing starts before the teardown because Qt prints its warnings about destroying a
        // busy thread, mutex or condition to stderr.
        CaptureStream errors(stderr);
        destroyDevSection();
        // The thread had finished, so its start condition and mutex were free when they went.
        QCOMPARE(errors.text(), QByteArray());
        QVERIFY(!devSection());
        QVERIFY(!thread);
        QVERIFY(!task);
        QVERIFY(PeriodicTask::tasks().isEmpty());
        // Without a section the accessor throws instead of returning null, so callers need no null
        // check but must expect the exception.
        QVERIFY_EXCEPTION_THROWN(DevSection::startupEntry(), Exception);
    }

    void aSecondSectionIsRefusedAndTheFirstKeepsRunning()
    {
        createDevSection(m_root.get(), QStringLiteral("dev"));
        DevWorkerThread* thread = devWorkerThread();
        try {
            createDevSection(m_root.get(), QStringLiteral("dev2"));
            QFAIL("a second dev section was built");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(InternalError));
        }
        // The same thread object must still be there and running: a refused second build may not
        // replace or stop the first one's worker. The single child also shows that no half-built
        // dev2 stays below the root.
        QCOMPARE(devWorkerThread(), thread);
        QVERIFY(thread->isRunning());
        QCOMPARE(m_root->childCount(), 1);
    }

    void sectionCanBeBuiltAgainAndRegistersItsCreatorsOnce()
    {
        // Creators stay registered after a section is destroyed, so the second and later builds
        // meet names that are already taken. Offering the same creator again has to be harmless
        // for these rounds to pass.
        for (int round = 0; round < 3; ++round) {
            createDevSection(m_root.get(), QStringLiteral("dev"));
            destroyDevSection();
        }
        createDevSection(m_root.get(), QStringLiteral("dev"));
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("parent"));
        QVERIFY(dynamic_cast<FlagsAndValues*>(
            paramRegistry()->create(&parent, QStringLiteral("a"), FlagsAndValues::staticClassName())));
        QVERIFY(dynamic_cast<ValuePair*>(
            paramRegistry()->create(&parent, QStringLiteral("b"), ValuePair::staticClassName())));
        // This class is created through the registry kept for FlagsAndList, not through the
        // general one used for the two above.
        QVERIFY(dynamic_cast<FlagsAndListWithTexts*>(KindRegistry<FlagsAndList>::instance()->create(
            &parent, QStringLiteral("c"), FlagsAndListWithTexts::staticClassName())));
        // Another creator under one of the section's names is still refused.
        QVERIFY_EXCEPTION_THROWN(
            paramRegistry()->registerFactory(ValuePair::staticClassName(), &createNode<Param>), Exception);
    }

    void unitScanListsEveryUnitWithADescription()
    {
        // The unit files are empty, so the scan can rely on nothing but their names and
        // descriptions. There is no c.kdu here: it has a description only and is listed solely
        // through the two registered objects below.
        for (const char* file : {"a.kdu", "b.kdu", "d.kdu"})
            writeFile(QStringLiteral("units/") + QLatin1String(file), QByteArray());
        writeDescription(QStringLiteral("a.kdu"), QStringLiteral("Unit A"));
        writeDescription(QStringLiteral("c.kdu"), QStringLiteral("Unit C"));
        // b.kdu has no description (and there is no shared one); d.kdu's is not XML.
        writeFile(QStringLiteral("descriptions/d.kdu.xml"), QByteArray("<unit version=\"4\"><title"));
        // Files, library and registered objects must all be ready before the section is created,
        // since its list is read as soon as createDevSection() returns.
        kdlInit(m_directory->path());
        LiveUnit live(QStringLiteral("live"), QStringLiteral("c.kdu"));
        live.setText(QStringLiteral("Bench unit"));
        RegisteredObject plain(QStringLiteral("plain"), QStringLiteral("c.kdu"));

        createDevSection(m_root.get(), QStringLiteral("dev"));
        QVERIFY(devWorkerThread());
        QStringList names;
        for (Param* unit : DevSection::startupEntry()->units.elements())
            names << unit->objectName();
        names.sort();
        // A unit found as a file gets the prefix kdl: and its file name, while a registered object
        // keeps its own name. Two objects on c.kdu therefore give two entries, and b.kdu and d.kdu
        // give none.
        QCOMPARE(names, (QStringList{"kdl:a.kdu", "live", "plain"}));

        UnitEntry* a = unitNamed(QStringLiteral("kdl:a.kdu"));
        QCOMPARE(a->title.value(), QStringLiteral("Unit A"));
        QCOMPARE(a->fileName.value(), QStringLiteral("a.kdu"));
        QCOMPARE(a->state.value(), int(UnitEntry::Simulated));
        QCOMPARE(a->dataVersion.value(), 1u);
        QCOMPARE(a->reserve.value(), double(devdefaults::scannedReserveBytes));
        QCOMPARE(a->memory.value(), 67108864.0);
        UnitEntry* liveEntry = unitNamed(QStringLiteral("live"));
        QCOMPARE(liveEntry->state.value(), int(UnitEntry::Live));
        // The title comes from the description file of c.kdu, the description from the text set on
        // the object.
        QCOMPARE(liveEntry->title.value(), QStringLiteral("Unit C"));
        QCOMPARE(liveEntry->description->value(), QStringLiteral("Bench unit"));
        QCOMPARE(unitNamed(QStringLiteral("plain"))->state.value(), int(UnitEntry::Unknown));

        // A state equal to the default is not written: the leaf keeps the serial it was built with.
        QVERIFY(a->state.serial() < a->hardwareId.serial());
        // Live differs from the default, so the scan does write it, and the leaf takes a newer
        // serial than hardwareId.
        QVERIFY(liveEntry->state.serial() > liveEntry->hardwareId.serial());

        // Listed units are read-only.
        QVERIFY(!a->title.setValue(QStringLiteral("changed")));
        // The protection reaches leaves in nested groups too, not just the direct children of the
        // unit.
        QVERIFY(!a->blockA.rows.setValue(7));
    }

    void preferredInterface_data()
    {
        QTest::addColumn<QString>("kinds"); // l: loopback, o: another interface
        QTest::addColumn<int>("preferred");
        // The first entry that is not a loopback wins, so loo gives 1 and not 2. With loopbacks
        // alone the last one is taken, so ll gives 1, and an empty list gives no entry, written as
        // -1.
        QTest::newRow("loopback first") << "loo" << 1;
        QTest::newRow("only loopbacks") << "ll" << 1;
        QTest::newRow("other first") << "ol" << 0;
        QTest::newRow("none") << "" << -1;
    }
    void preferredInterface()
    {
        QFETCH(QString, kinds);
        QFETCH(int, preferred);
        QNetworkInterface loopback;
        for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces())
            if (candidate.flags().testFlag(QNetworkInterface::IsLoopBack))
                loopback = candidate;
        // Only rows that need a loopback are skipped; the others still run on a machine without
        // one.
        if (!loopback.isValid() && kinds.contains(QLatin1Char('l')))
            QSKIP("this machine has no loopback interface");
        createDevSection(m_root.get(), QStringLiteral("dev"));
        SubtreeList<NetworkInterfaceEntry>& interfaces = DevSection::startupEntry()->interfaces;
        {
            ParamSysLocker locker;
            for (QChar kind : kinds) {
                auto* entry = static_cast<NetworkInterfaceEntry*>(interfaces.appendElement());
                // An entry of the other kind gets no interface at all, which is enough for it not
                // to count as a loopback.
                if (kind == QLatin1Char('l'))
                    entry->setNetworkInterface(loopback);
            }
        }
        NetworkInterfaceEntry* found = DevSection::preferredInterface();
        QCOMPARE(static_cast<Param*>(found), preferred < 0 ? nullptr : interfaces.elements().at(preferred));
        // The test for null comes first because the row without entries has -1 as its index, which
        // kinds.at() must not be given.
        if (found && kinds.at(preferred) == QLatin1Char('l'))
            QCOMPARE(found->interfaceName.value(), loopback.name());
    }

    void prefixedChildOfTheStartupEntry()
    {
        createDevSection(m_root.get(), QStringLiteral("dev"));
        QVERIFY(!DevSection::hasPrefixedChild());
        QVERIFY(!DevSection::prefixedChild());
        ParamSysLocker locker;
        Param* first = new Param(DevSection::startupEntry(), QStringLiteral("overrideGain"));
        new Param(DevSection::startupEntry(), QStringLiteral("overrideRange"));
        new Param(DevSection::startupEntry(), QStringLiteral("Override"));
        QVERIFY(DevSection::hasPrefixedChild());
        // Several children can qualify; the one added first is returned.
        QCOMPARE(DevSection::prefixedChild(), first);
    }

    void lookupByObjectNameFindsTheRegisteredObject()
    {
        LiveUnit live(QStringLiteral("live"), QStringLiteral("c.kdu"));
        // This object is never registered: the lookup uses only its name to find the registered
        // one. An unknown name and a null argument both give null.
        QObject named;
        named.setObjectName(QStringLiteral("live"));
        QCOMPARE(lookupByObjectName(&named), &live);
        named.setObjectName(QStringLiteral("other"));
        QCOMPARE(lookupByObjectName(&named), nullptr);
        QCOMPARE(lookupByObjectName(nullptr), nullptr);
    }

    void tasksTickOnlyWithAnInterval()
    {
        CountingTask idle(QStringLiteral("idle"), 0);
        CountingTask ticking(QStringLiteral("ticking"), 5);
        // Runs the event loop until the second tick, which gives the idle task the same time to
        // tick by mistake. Neither task was started, so ticking depends on the interval alone.
        QTRY_VERIFY(ticking.ticks >= 2);
        QCOMPARE(idle.ticks, 0);
    }

    void startAllStartsTheTasksThatExistedWhenItBegan()
    {
        PeriodicTask::startAll(); // no task: nothing to do
        // Allocated with new because deleteAll() below takes care of deleting them; tasks on the
        // stack would be destroyed twice.
        auto* first = new CountingTask(QStringLiteral("first"), 0);
        CountingTask* late = nullptr;
        // Adds a task while startAll() is going through the tasks. The late one joins the list,
        // after first and second, but is not started in that round.
        first->onStart = [&late] { late = new CountingTask(QStringLiteral("late"), 0); };
        auto* second = new CountingTask(QStringLiteral("second"), 0);
        PeriodicTask::startAll();
        QCOMPARE(first->starts, 1);
        QCOMPARE(second->starts, 1);
        QVERIFY(late);
        QCOMPARE(late->starts, 0);
        QCOMPARE(PeriodicTask::tasks(), (QList<PeriodicTask*>{first, second, late}));

        const QPointer<PeriodicTask> watched = second;
        PeriodicTask::deleteAll();
        QVERIFY(watched); // deleted by the event loop, not at once
        // Deferred deletions wait for the event loop, which does not run here, so they are
        // delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watched);
        QVERIFY(PeriodicTask::tasks().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDevSection)
#include "tst_devsection.moc"

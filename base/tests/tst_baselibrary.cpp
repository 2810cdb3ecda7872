/*
 * Starts the library on a small directory tree and shuts it down again, checking which units exist
 * in between, whether their threads end and which description text a unit gets. Units are reached
 * through the process-wide registry, under names such as "kdl:a.kdu". init() builds a new tree
 * before each test and each data row, and cleanup() requires the library to be down and the
 * registry empty afterwards. Every kdlInit in a test therefore needs its kdlDeinit, because the
 * nesting count outlives the test.
 */
#include "base/baselibrary.h"

#include "base/kdlunit.h"
#include "base/logger.h"
#include "base/registeredobject.h"

#include "capturestream.h"
#include "unitfixtures.h"

#include <QtTest>

#include <memory>

using namespace hmi;

namespace {

// An upper limit only: the wait that uses it ends as soon as its condition holds.
const int timeoutMs = 3000;

QStringList registeredNames()
{
    // A QHash returns its keys in no fixed order, so they are sorted before being compared with a
    // literal list.
    QStringList names = threadedObjectRegistry()->keys();
    names.sort();
    return names;
}

KdlUnit* unitNamed(const QString& name)
{
    // Null both for a name that is not registered and for an object that is not a KdlUnit.
    return qobject_cast<KdlUnit*>(threadedObjectRegistry()->value(name));
}

} // namespace

class TestBaseLibrary : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Test mode moves the standard locations away from the user's real ones; the two names
        // below become part of the application data path that kdlInit() falls back on.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("qmr-test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_baselibrary"));
        setLogLevel(LogCritical);
    }

    void init()
    {
        m_directory = std::make_unique<QTemporaryDir>();
        const QString units = m_directory->filePath(QStringLiteral("units"));
        // Only the first two may become units: the third has another extension and the last lies
        // in a subdirectory.
        for (const char* name : {"a.kdu", "b.kdu", "notes.txt", "nested/c.kdu"})
            QVERIFY(writeBytes(units + QLatin1Char('/') + QLatin1String(name), QByteArray()));
        QVERIFY(writeBytes(m_directory->filePath(QLatin1String(KdlUnit::dataFileName)), unitData(8, 16, 3)));
    }

    void cleanup()
    {
        // A failed check leaves its test before kdlDeinit is reached, so one failure can bring
        // down this check and the tests that follow.
        QVERIFY(!isKdlInitialised());
        QVERIFY(threadedObjectRegistry()->isEmpty());
    }

    void initMakesOneUnitPerUnitFile()
    {
        kdlInit(m_directory->path());
        QVERIFY(isKdlInitialised());
        QCOMPARE(kdlBaseDirectory(), m_directory->path());
        QCOMPARE(registeredNames(), (QStringList{"kdl:a.kdu", "kdl:b.kdu"}));
        const KdlUnit* unit = unitNamed(QStringLiteral("kdl:a.kdu"));
        QVERIFY(unit);
        QCOMPARE(unit->fileName(), QStringLiteral("a.kdu"));
        QVERIFY(!unit->isRunning());
        QCOMPARE(kdlDataVersion(), 1);
        kdlDeinit();
        QVERIFY(threadedObjectRegistry()->isEmpty());
    }

    void callsNest()
    {
        kdlInit(m_directory->path());
        // A QPointer turns null when its object is deleted, so the checks below can tell whether
        // the unit still lives.
        const QPointer<KdlUnit> unit = unitNamed(QStringLiteral("kdl:a.kdu"));
        kdlInit(m_directory->path());
        QCOMPARE(registeredNames().size(), 2); // made once
        // The count falls from 2 to 1, which must leave the units alone; the next call brings it
        // to 0 and deletes them.
        kdlDeinit();
        QVERIFY(unit);
        QVERIFY(isKdlInitialised());
        kdlDeinit();
        QVERIFY(!unit);

        // An unmatched shut-down is counted too: the next start-up only balances it.
        kdlDeinit();
        // The count goes from -1 to 0, so nothing is built; the second start-up takes it to 1 and
        // makes the units.
        kdlInit(m_directory->path());
        QVERIFY(!isKdlInitialised());
        QVERIFY(threadedObjectRegistry()->isEmpty());
        kdlInit(m_directory->path());
        QCOMPARE(registeredNames().size(), 2);
        kdlDeinit();
    }

    void withoutADirectoryTheApplicationDataIsUsed()
    {
        kdlInit();
        QCOMPARE(kdlBaseDirectory(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/kdl"));
        QCOMPARE(kdlUnitDataFile(), kdlBaseDirectory() + QStringLiteral("/unitdata.kdd"));
        kdlDeinit();
    }

    void shutDownStopsAndJoinsRunningUnits()
    {
        // The process may have threads of its own already, so the checks count relative to this
        // number.
        const int threadsBefore = threadCount();
        kdlInit(m_directory->path());
        const QString names[] = {QStringLiteral("kdl:a.kdu"), QStringLiteral("kdl:b.kdu")};
        for (const QString& name : names) {
            KdlUnit* unit = unitNamed(name);
            unit->addStream(makeStream(4, 1));
            unit->recomputeFrameSize();
            unit->setRingSize(4);
            unit->setMode(0);
            unit->setRate(200);
            unit->start();
        }
        unitNamed(names[0])->frame(1); // a reader that never detaches
        // Shut-down then meets one unit that was left running and one that is paused; the paused
        // one still has its thread, hence the + 2 below.
        unitNamed(names[1])->pause();
        QCOMPARE(threadCount(), threadsBefore + 2);

        kdlDeinit();
        QVERIFY(threadedObjectRegistry()->isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, timeoutMs);
    }

    void collidingNamesLeaveNoUnitBehind()
    {
        // An object made before start-up under a unit's name is replaced in the registry
        // and stays its owner's to delete.
        auto earlier = std::make_unique<RegisteredObject>(QStringLiteral("kdl:a.kdu"), QString());
        kdlInit(m_directory->path());
        const QPointer<KdlUnit> unit = unitNamed(QStringLiteral("kdl:a.kdu"));
        QVERIFY(unit);
        // The destructor removes a registry entry only if it still points to the object itself, so
        // the unit's entry must survive.
        earlier.reset();
        QCOMPARE(unitNamed(QStringLiteral("kdl:a.kdu")), unit.data());

        // One made afterwards takes the name over; shut-down deletes it and the unit.
        QPointer<RegisteredObject> later = new RegisteredObject(QStringLiteral("kdl:a.kdu"), QString());
        kdlDeinit();
        // The unit had lost its registry entry to the later object, so deleting only what the
        // registry holds would have missed it.
        QVERIFY(!later);
        QVERIFY(!unit);
    }

    void descriptionsAreReadOwnFirst_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("own and shared") << true << true << QByteArray("<own/>");
        QTest::newRow("shared only") << false << true << QByteArray("<shared/>");
        QTest::newRow("none") << false << false << QByteArray();
    }

    void descriptionsAreReadOwnFirst()
    {
        QFETCH(bool, own);
        QFETCH(bool, shared);
        QFETCH(QByteArray, expected);
        kdlInit(m_directory->path());
        const QDir descriptions(kdlDescriptionDirectory());
        if (own)
            QVERIFY(writeBytes(descriptions.filePath(QStringLiteral("a.kdu.xml")), "<own/>"));
        if (shared)
            QVERIFY(writeBytes(descriptions.filePath(QStringLiteral("default.xml")), "<shared/>"));

        // Capturing starts right before the call so that only its messages count; text() puts
        // stderr back before the checks on the log, and the destructor does so if the comparison
        // fails first.
        CaptureStream err(stderr);
        QCOMPARE(readUnitDescription(*unitNamed(QStringLiteral("kdl:a.kdu"))), expected);
        const QByteArray log = err.text();
        // A missing description costs a single line that names both files tried; a found one logs
        // nothing.
        QCOMPARE(log.count('\n'), expected.isEmpty() ? 1 : 0);
        if (expected.isEmpty())
            QVERIFY(log.contains("a.kdu.xml") && log.contains("default.xml"));
        kdlDeinit();
    }

private:
    std::unique_ptr<QTemporaryDir> m_directory;
};

QTEST_GUILESS_MAIN(TestBaseLibrary)
#include "tst_baselibrary.moc"

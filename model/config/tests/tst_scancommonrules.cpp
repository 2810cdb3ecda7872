#include "model/config/scancommonrules.h"

#include <QtTest>

using namespace hmi::model;

namespace {

ScanModeFacts facts(bool kind1, bool flagged, bool referenced)
{
    ScanModeFacts scan;
    scan.kind1 = kind1;
    scan.flaggedKind0or1 = flagged;
    scan.referencedFlag = referenced;
    return scan;
}

QList<int> offered(const ScanModeFacts& scan)
{
    QList<int> modes;
    for (int mode = 0; mode <= 6; ++mode)
        if (isScanModeAllowed(mode, scan))
            modes << mode;
    return modes;
}

} // namespace

class TestScanCommonRules : public QObject
{
    Q_OBJECT

private slots:
    void scanModes_data()
    {
        QTest::addColumn<bool>("kind1");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<bool>("referenced");
        QTest::addColumn<QList<int>>("modes");
        QTest::addColumn<int>("defaultMode");
        QTest::newRow("kind 2") << false << false << false << QList<int>{1, 2, 3, 5} << 1;
        QTest::newRow("kind 2, referenced") << false << false << true << QList<int>{1, 2, 3} << 1;
        QTest::newRow("kind 1") << true << false << false << QList<int>{2, 5} << 2;
        QTest::newRow("kind 1, referenced") << true << false << true << QList<int>{2} << 2;
        QTest::newRow("flagged kind 0") << false << true << false << QList<int>{1, 4, 5} << 1;
        QTest::newRow("flagged kind 1, referenced") << true << true << true << QList<int>{1, 4} << 2;
    }
    void scanModes()
    {
        QFETCH(bool, kind1);
        QFETCH(bool, flagged);
        QFETCH(bool, referenced);
        QFETCH(QList<int>, modes);
        QFETCH(int, defaultMode);
        const ScanModeFacts scan = facts(kind1, flagged, referenced);
        QCOMPARE(offered(scan), modes);
        QCOMPARE(scanModeDefault(scan), defaultMode);
        QCOMPARE(revalidatedScanMode(modes.last(), scan), modes.last());
        QCOMPARE(revalidatedScanMode(6, scan), defaultMode);
        // The member's limits come first.
        QVERIFY(!isScanModeAllowed(modes.first(), scan, modes.first() + 1, 5));
    }

    void scanModeMessages()
    {
        QString first;
        QString second;
        QVERIFY(!isScanModeValid(3, facts(false, true, false), first));
        QVERIFY(!isScanModeValid(4, facts(false, false, false), second));
        QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
        QString none;
        QVERIFY(isScanModeValid(4, facts(false, true, false), none));
        QVERIFY(isScanModeValid(3, facts(false, false, false), none));
        QVERIFY(none.isEmpty());
    }

    void windowsAtTheirLimits()
    {
        QCOMPARE(windowLow(0.0, 1.0, -100.0), -1.0);
        QCOMPARE(windowHigh(0.0, 1.0, 100.0), 1.0);
        QCOMPARE(windowLow(0.0, 1.0, -0.5), -0.5);
        QCOMPARE(windowLow(10.0, 1e9, 0.0), 0.0);
        QCOMPARE(windowHigh(10.0, 1e9, 80.0), 80.0);
        QCOMPARE(windowHigh(10.0, 70.0, 80.0), 80.0);
    }

    void setupRecord()
    {
        ScanSetupModeFields record;
        fillScanSetupMode(5, 42.0, record);
        QCOMPARE(record.mode, 5);
        QVERIFY(record.mode5);
        QCOMPARE(record.first, scancommon::mode5Value);
        QCOMPARE(record.second, scancommon::mode5Value);
        fillScanSetupMode(2, 42.0, record);
        QVERIFY(!record.mode5);
        QCOMPARE(record.first, 42.0);
        QCOMPARE(record.second, 42.0);
    }

    void rangeModes()
    {
        QVERIFY(isRangeModeAAllowed(2, false));
        QVERIFY(!isRangeModeAAllowed(2, true));
        QVERIFY(isRangeModeAAllowed(1, true));
        QVERIFY(!isRangeModeAAllowed(3, false));
        QVERIFY(!isRangeModeBAllowed(0, true));
        QVERIFY(isRangeModeBAllowed(2, true));
        QVERIFY(isRangeModeBAllowed(0, false));
        QVERIFY(!isRangeModeBAllowed(-1, false));
    }
};

QTEST_GUILESS_MAIN(TestScanCommonRules)
#include "tst_scancommonrules.moc"

// The record and step of a point of the scan's plane, on a hand-made index geometry of
// three records (ascending and descending), and the refusal of an empty geometry.

#include "cursortestsupport.h"

#include "model/state/indexgeometry.h"

#include "base/logger.h"

#include <QtTest>

#include <functional>
#include <limits>

using namespace cursortest;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

int recordAt(ScanValuesRecord* values, double x, double z)
{
    const double p[2] = {x, z};
    return recordIndexAtPoint(p, *values);
}

int errorCode(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Exception& e) {
        return e.code();
    }
    return 0;
}

} // namespace

class TestIndexGeometry : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    void recordIndex_data()
    {
        QTest::addColumn<QVector<double>>("edges");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("record");
        // The first guess from the distances lands in record 1; the searches correct it.
        QTest::newRow("forward search") << QVector<double>{0, 1, 2, 6} << false << 3.0 << 2;
        QTest::newRow("backward correction") << QVector<double>{0, 4, 5, 6} << false << 3.5 << 0;
        QTest::newRow("descending: correction towards higher") << QVector<double>{0, 1, 2, 6} << true << 3.0 << 2;
        QTest::newRow("descending: search towards lower") << QVector<double>{0, 4, 5, 6} << true << 3.5 << 0;
        QTest::newRow("before the first edge") << QVector<double>{0, 1, 2, 3} << false << -5.0 << 0;
        QTest::newRow("beyond the last edge") << QVector<double>{0, 1, 2, 3} << false << 9.0 << 2;
        QTest::newRow("descending, beyond the last edge") << QVector<double>{0, 1, 2, 3} << true << 9.0 << 2;
        QTest::newRow("on both outer edges") << QVector<double>{1, 1} << false << 1.0 << 0;
        QTest::newRow("not finite") << QVector<double>{0, 1, 2, 3} << false << notANumber << -1;
    }
    void recordIndex()
    {
        QFETCH(QVector<double>, edges);
        QFETCH(bool, descending);
        QFETCH(double, x);
        Scene scene = makeScene();
        setGeometry(scene, edges, descending);
        ParamSysLocker locker;
        QTEST(recordAt(scene.values, x, 5.0), "record");
    }

    void stepIndex_data()
    {
        QTest::addColumn<double>("z");
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("step");
        QTest::newRow("start line") << 0.0 << 1 << 0;
        QTest::newRow("between") << 4.5 << 1 << 4;
        // A point stored on a step and read back from its six digits stands on that step;
        // one a tenth short of it is still on the step before.
        QTest::newRow("a hair short of a step") << 4.0 - 1e-5 << 1 << 4;
        QTest::newRow("a tenth short of a step") << 3.9 << 1 << 3;
        QTest::newRow("end line") << 10.0 << 2 << 10;
        QTest::newRow("record outside the geometry") << 4.5 << 3 << -1;
        QTest::newRow("negative record") << 4.5 << -1 << -1;
        QTest::newRow("not finite") << notANumber << 1 << -1;
    }
    void stepIndex()
    {
        QFETCH(double, z);
        QFETCH(int, record);
        Scene scene = makeScene();
        ParamSysLocker locker;
        const double p[2] = {1.5, z};
        QTEST(stepIndexAtPoint(p, record, *scene.values), "step");
    }

    // No records at all: both lookups refuse with code 2 instead of reading past the table.
    // A point of such a scan (a pitch-catch pair's laws outline no beam) still stands on a
    // record: from the view on the one given, held to the scan's records, with its step;
    // placed by coordinates it keeps both and stores the coordinates.
    void emptyGeometryRefused()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        scene.values->indexGeometry().setRecords({});
        const double p[2] = {0.5, 5.0};
        QCOMPARE(errorCode([&] { recordIndexAtPoint(p, *scene.values); }), 2);
        QCOMPARE(errorCode([&] { stepIndexAtPoint(p, 0, *scene.values); }), 2);
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorMeasurements* point = cursor->point(0);
        point->setPositionFromView(3, 1);
        QCOMPARE(point->pathIndex->value(), 1);
        QCOMPARE(point->stepIndex->value(), 3);
        QVERIFY(point->hasData->value());
        QCOMPARE(errorCode([&] { point->setPosition(0.5, 0.0, 5.0); }), 0);
        QCOMPARE(point->pathIndex->value(), 1);
        QCOMPARE(point->stepIndex->value(), 3);
        QCOMPARE(point->position().value5, 5.0);
        // Beyond the scan's three records: the last.
        point->setPositionFromView(4, 7);
        QCOMPARE(point->pathIndex->value(), 2);
        QCOMPARE(point->stepIndex->value(), 4);
    }
};

QTEST_GUILESS_MAIN(TestIndexGeometry)
#include "tst_indexgeometry.moc"

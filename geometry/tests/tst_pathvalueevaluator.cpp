// The values of a computed sound path: lengths over the scale, or signed distances
// along the reference direction, and the cases where that direction or scale is missing.

#include "geometry/pathvalueevaluator.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::geometry;

Q_DECLARE_METATYPE(hmi::Vector3)

class tst_PathValueEvaluator : public QObject
{
    Q_OBJECT
private slots:
    // With projected set, the value is (A - P) . u / scale, with u the unit vector from A to B.
    // For B = (2, 0, 0) and scale 1, the element at x = 3 gives (1 - 3) / 1 = -2. Without it the
    // length alone counts: 8 over scale 2 gives 4.
    void values_data()
    {
        QTest::addColumn<bool>("projected");
        QTest::addColumn<Vector3>("b");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QVector<double>>("values");
        // Elements at (0, 0, 0) length 4, (3, 0, 0) length 8, (3, 4, 5) length 12; A = (1, 0, 0).
        QTest::newRow("lengths") << false << Vector3(2, 0, 0) << 2.0 << QVector<double>{2, 4, 6};
        QTest::newRow("lengths ignore the points") << false << Vector3(1, 0, 0) << 4.0 << QVector<double>{1, 2, 3};
        QTest::newRow("along x") << true << Vector3(2, 0, 0) << 1.0 << QVector<double>{1, -2, -2};
        // B is 4 away from A here, yet the values are just those of the row above divided by 0.5,
        // so the direction has to be normalised first.
        QTest::newRow("along x, scaled") << true << Vector3(5, 0, 0) << 0.5 << QVector<double>{2, -4, -4};
        QTest::newRow("across: on A's plane") << true << Vector3(1, 7, 0) << 1.0 << QVector<double>{0, 0, -4};
        // The vector from A to B is zero and has no direction; the values must come out as 0, not
        // as the result of a division by zero.
        QTest::newRow("A and B together") << true << Vector3(1, 0, 0) << 1.0 << QVector<double>{0, 0, 0};
        QTest::newRow("no scale") << true << Vector3(2, 0, 0) << 0.0 << QVector<double>{0, 0, 0};
        QTest::newRow("no scale, lengths") << false << Vector3(2, 0, 0) << 0.0 << QVector<double>{0, 0, 0};
    }
    void values()
    {
        QFETCH(bool, projected);
        QFETCH(Vector3, b);
        QFETCH(double, scale);
        QFETCH(QVector<double>, values);
        PathRecord record;
        record.projected = projected;
        record.elements = {{Vector3(0, 0, 0), 4.0}, {Vector3(3, 0, 0), 8.0}, {Vector3(3, 4, 5), 12.0}};
        record.referenceA = Vector3(1, 0, 0);
        record.referenceB = b;
        PathValueSettings settings;
        settings.scale = scale;
        // The vector starts with a stale entry: a run that appended instead of replacing would
        // leave four values and fail the size check below.
        QVector<double> results{99.0};
        const PathValueEvaluator evaluator(&record, &results, &settings);
        runPathValues(evaluator);
        QCOMPARE(results.size(), values.size());
        for (int i = 0; i < values.size(); ++i)
            QVERIFY2(std::abs(results[i] - values[i]) < 1e-12, qPrintable(QString::number(results[i])));
    }
};

QTEST_APPLESS_MAIN(tst_PathValueEvaluator)
#include "tst_pathvalueevaluator.moc"

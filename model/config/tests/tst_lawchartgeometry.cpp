// How a law chart's interval meets the laws: the routine a geometry mode and option choose,
// each routine's sample per law on three paths of length 10 (one straight down, one at
// 3:4, one shallow that ends at depth 6), the laws' paths of a beam table and the trimmed
// segment of a law.

#include "model/config/lawchartgeometry.h"
#include "model/config/scanarrays.h"

#include <QtTest>

#include <cmath>

using namespace hmi::model;

Q_DECLARE_METATYPE(hmi::model::LawIndexRoutine)

namespace {

const LawSegmentList threeLaws = {{0, 0, 0, 10}, {5, 0, 11, 8}, {20, 0, 28, 6}};

} // namespace

class TestLawChartGeometry : public QObject
{
    Q_OBJECT
private slots:
    void routineChoice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("curved");
        QTest::addColumn<LawIndexRoutine>("expected");
        QTest::newRow("mode 1, any option") << 1 << 7 << true << LawIndexRoutine::SharedPath;
        QTest::newRow("mode 0, option 0, flat") << 0 << 0 << false << LawIndexRoutine::Depth;
        QTest::newRow("mode 2, option 0, curved") << 2 << 0 << true << LawIndexRoutine::CurvedDepth;
        QTest::newRow("mode 0, option 1") << 0 << 1 << true << LawIndexRoutine::NearestDepth;
        QTest::newRow("mode 2, option 2") << 2 << 2 << false << LawIndexRoutine::OwnPath;
        QTest::newRow("mode 2, option -1") << 2 << -1 << false << LawIndexRoutine::OwnPath;
        QTest::newRow("mode 3") << 3 << 0 << false << LawIndexRoutine::OwnPath;
        QTest::newRow("mode -1") << -1 << 1 << false << LawIndexRoutine::OwnPath;
    }
    void routineChoice()
    {
        QFETCH(int, mode);
        QFETCH(int, option);
        QFETCH(bool, curved);
        QFETCH(LawIndexRoutine, expected);
        QCOMPARE(lawIndexRoutine(mode, option, curved), expected);
    }

    // 100 samples a law: a share s of a path is sample round(100 s), held to 99; -1 where
    // the law does not reach the value.
    void samplesPerLaw_data()
    {
        QTest::addColumn<LawIndexRoutine>("routine");
        QTest::addColumn<double>("value");
        QTest::addColumn<QVector<qint32>>("expected");
        using R = LawIndexRoutine;
        QTest::newRow("depth 4") << R::Depth << 4.0 << QVector<qint32>{40, 50, 67};
        QTest::newRow("depth 8: the shallow law ends above") << R::Depth << 8.0 << QVector<qint32>{80, 99, -1};
        QTest::newRow("depth above the laws") << R::Depth << -1.0 << QVector<qint32>{-1, -1, -1};
        QTest::newRow("depth not a number") << R::Depth << std::nan("") << QVector<qint32>{-1, -1, -1};
        QTest::newRow("nearest depth 8: the shallow law's end") << R::NearestDepth << 8.0
                                                                << QVector<qint32>{80, 99, 99};
        QTest::newRow("nearest depth above: the starts") << R::NearestDepth << -2.0 << QVector<qint32>{0, 0, 0};
        QTest::newRow("nearest depth not a number") << R::NearestDepth << std::nan("") << QVector<qint32>{-1, -1, -1};
        // Radius 50: the steeper a law, the nearer its crossing to the flat depth.
        QTest::newRow("curved depth 4") << R::CurvedDepth << 4.0 << QVector<qint32>{40, 51, 73};
        // From the path start 2.
        QTest::newRow("own path 7") << R::OwnPath << 7.0 << QVector<qint32>{50, 50, 50};
        QTest::newRow("own path before the start") << R::OwnPath << 1.0 << QVector<qint32>{-1, -1, -1};
        QTest::newRow("own path past the end") << R::OwnPath << 13.0 << QVector<qint32>{-1, -1, -1};
        // From the origin 3.
        QTest::newRow("shared path 8") << R::SharedPath << 8.0 << QVector<qint32>{50, 50, 50};
        QTest::newRow("shared path at its end") << R::SharedPath << 13.0 << QVector<qint32>{99, 99, 99};
        QTest::newRow("shared path before the origin") << R::SharedPath << 2.0 << QVector<qint32>{-1, -1, -1};
    }
    void samplesPerLaw()
    {
        QFETCH(LawIndexRoutine, routine);
        QFETCH(double, value);
        QFETCH(QVector<qint32>, expected);
        LawIndexInputs inputs;
        inputs.samplesPerLaw = 100;
        inputs.pathStart = 2.0;
        inputs.origin = 3;
        inputs.radius = 50.0;
        QCOMPARE(intervalToLawIndices(routine, threeLaws, value, inputs), expected);
    }

    // No samples a law, or a law of no length, has no sample anywhere.
    void nothingToIndex()
    {
        LawIndexInputs inputs;
        QCOMPARE(intervalToLawIndices(LawIndexRoutine::Depth, threeLaws, 4.0, inputs),
                 (QVector<qint32>{-1, -1, -1}));
        inputs.samplesPerLaw = 100;
        const LawSegmentList point = {{1, 1, 1, 1}};
        for (LawIndexRoutine routine : {LawIndexRoutine::OwnPath, LawIndexRoutine::SharedPath,
                                        LawIndexRoutine::NearestDepth})
            QCOMPARE(intervalToLawIndices(routine, point, 1.0, inputs), QVector<qint32>{-1});
        QVERIFY(intervalToLawIndices(LawIndexRoutine::SharedPath, {}, 1.0, inputs).isEmpty());
    }

    void beamTableSegments()
    {
        BeamOutlineRecord record;
        for (int k = 0; k < BeamOutlineRecord::FieldCount; ++k)
            record.values[k] = k;
        const LawSegmentList laws = beamSegments({record, record});
        QCOMPARE(laws.size(), 2);
        QCOMPARE(laws[1].x1, 12.0);
        QCOMPARE(laws[1].z1, 14.0);
        QCOMPARE(laws[1].x2, 15.0);
        QCOMPARE(laws[1].z2, 17.0);
    }

    // Half a step of n taken off each end, in x and z; y kept at each end's own.
    void trimmedSegment_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<hmi::param::Point3>("first");
        QTest::addColumn<hmi::param::Point3>("last");
        QTest::newRow("5 steps") << 5 << hmi::param::Point3{1, 1, 2} << hmi::param::Point3{9, 2, 18};
        QTest::newRow("no steps") << 0 << hmi::param::Point3{0, 1, 0} << hmi::param::Point3{10, 2, 20};
    }
    void trimmedSegment()
    {
        QFETCH(int, n);
        QFETCH(hmi::param::Point3, first);
        QFETCH(hmi::param::Point3, last);
        const StVectorPair pair = trimmedLawSegment(42.5, {0, 1, 0}, {10, 2, 20}, n);
        QCOMPARE(pair.scalar, 42.5);
        QCOMPARE(pair.first, first);
        QCOMPARE(pair.second, last);
    }
};

QTEST_GUILESS_MAIN(TestLawChartGeometry)
#include "tst_lawchartgeometry.moc"

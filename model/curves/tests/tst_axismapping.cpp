// The sampled axis of a file's scan: conversions read afresh after every change of the
// scan, the answers of an axis without points or extent, and the gain limits with a
// registered device worker (headroom, per-beam offsets of a phased-array scan, no worker).
#include "model/config/inspectionnode.h"
#include "model/config/lawrecords.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/scannodecommon.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/curves/axismapping.h"
#include "model/curves/tests/curvetestsupport.h"
#include "model/document/tests/documentfixture.h"
#include "param/paramref.h"

using namespace documenttest;
using curvetest::LimitWorker;

namespace {

// Binds a mapping to the first scan of a file and keeps the nodes the tests change. The
// constructor's lock ends with the constructor, so each test takes its own before it touches the
// scan.
struct AxisScan
{
    explicit AxisScan(FileNode* file)
    {
        ParamSysLocker locker;
        config = file->config();
        entry = dynamic_cast<ScanEntry*>(config->scans()->children().first());
        scan = scanOf(entry);
        axis = std::make_unique<ScanAxisMapping>(entry);
    }
    // The limit worker has to be registered under exactly this name for the mapping to find it.
    QString deviceName() const
    {
        ParamSysLocker locker;
        return config->inspection()->devReference()->target()->objectName();
    }
    ValueLeaf<double>& gain() const { return *scan->childAs<ValueLeaf<double>>(38); }
    ConfigNode* config = nullptr;
    ScanEntry* entry = nullptr;
    ScanNode* scan = nullptr;
    std::unique_ptr<ScanAxisMapping> axis;
};

} // namespace

class TestAxisMapping : public Fixture
{
    Q_OBJECT

private slots:
    // The mapping is made once and the scan is changed twice under it, so a value kept from the
    // first range would show up in the second half.
    void conversionsFollowTheScan()
    {
        AxisScan s(addFile());
        ParamSysLocker locker;
        s.scan->rangeStart().setValue(0.0);
        s.scan->range().setValue(10.0);
        const int count = s.axis->count();
        QVERIFY(count > 1);
        QCOMPARE(s.axis->minimum(), 0.0);
        QCOMPARE(s.axis->maximum(), 10.0);
        QCOMPARE(s.axis->indexOf(10.0), count - 1);
        // The two conversions are not exact inverses. valueAt steps by extent / count, so with 100
        // points the last sample lies at 9.9, while indexOf already gives the last index for the
        // end of the range, 10.0.
        QCOMPARE(s.axis->valueAt(count - 1), (count - 1) * 10.0 / count);
        // The mapping keeps nothing: a new range is read at the next call.
        s.scan->rangeStart().setValue(2.0);
        s.scan->range().setValue(20.0);
        QCOMPARE(s.axis->minimum(), 2.0);
        QCOMPARE(s.axis->maximum(), 22.0);
        // The count is asked again because the new range may have changed it.
        QCOMPARE(s.axis->indexOf(22.0), s.axis->count() - 1);
        QCOMPARE(s.axis->indexOf(2.0), 0);
    }

    void indexOfAnAxisWithoutPointsOrExtent_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        // Eleven points over 0 to 10 put one index on each whole number, so 10.0 gives index 10
        // and the 0.55 of the next row rounds to 1.
        QTest::newRow("spec example") << 10.0 << 0.0 << 10.0 << 11 << 10;
        QTest::newRow("rounds half up") << 0.55 << 0.0 << 10.0 << 11 << 1;
        QTest::newRow("no points") << 5.0 << 0.0 << 10.0 << 0 << 0;
        QTest::newRow("negative count") << 5.0 << 0.0 << 10.0 << -3 << 0;
        QTest::newRow("no extent") << 5.0 << 4.0 << 4.0 << 11 << 0;
        // At the start of an empty range both the distance and the extent are 0, a division that
        // would give no number; the answer must still be 0.
        QTest::newRow("no extent, at the start") << 4.0 << 4.0 << 4.0 << 11 << 0;
        QTest::newRow("start no number") << 5.0 << qQNaN() << 10.0 << 11 << 0;
        QTest::newRow("end infinite") << 5.0 << 0.0 << qInf() << 11 << 0;
        QTest::newRow("coordinate no number") << qQNaN() << 0.0 << 10.0 << 11 << 0;
        QTest::newRow("coordinate infinite") << qInf() << 0.0 << 10.0 << 11 << 0;
        // Finite coordinates outside the int range saturate at its ends, whereas the infinite one
        // above gives 0.
        QTest::newRow("far beyond the int range") << 1e300 << 0.0 << 10.0 << 11 << std::numeric_limits<int>::max();
        QTest::newRow("far below") << -1e300 << 0.0 << 10.0 << 11 << std::numeric_limits<int>::min();
    }
    void indexOfAnAxisWithoutPointsOrExtent()
    {
        QFETCH(double, x);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(int, count);
        QFETCH(int, index);
        QCOMPARE(indexFromRange(x, start, end, count), index);
    }

    void indexOfAScanWithoutExtent()
    {
        AxisScan s(addFile());
        ParamSysLocker locker;
        s.scan->range().setValue(0.0);
        // The leaf may refuse a range of 0 or raise it to its minimum; the case under test then
        // cannot be set up, so the test is skipped instead of failing.
        if (s.axis->maximum() != s.axis->minimum())
            QSKIP("the scan keeps a range above zero");
        QCOMPARE(s.axis->indexOf(s.axis->minimum()), 0);
    }

    void beamOffsetRounding_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("units");
        // One unit is 0.1, so 0.149 is 1.49 units and gives 1, while 0.16 is 1.6 units and gives
        // 2. Negative offsets round by magnitude: -0.26 is -2.6 units and gives -3.
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("one step") << 0.1 << 1;
        QTest::newRow("below half a step") << 0.149 << 1;
        QTest::newRow("above half a step rounds up") << 0.16 << 2;
        QTest::newRow("negative above half, away from zero") << -0.26 << -3;
        QTest::newRow("negative below half") << -0.24 << -2;
        QTest::newRow("six decibels") << 6.0 << 60;
        QTest::newRow("huge: clamped") << 1e30 << std::numeric_limits<int>::max();
        // The lower clamp is the negated upper one, -2147483647, and not the smallest int.
        QTest::newRow("huge negative: clamped") << -1e30 << std::numeric_limits<int>::min() + 1;
        // 1e19 does not fit a signed 64-bit integer either, so a conversion to one before the
        // clamp would be undefined.
        QTest::newRow("beyond 2^63") << 1e19 << std::numeric_limits<int>::max();
        QTest::newRow("no number") << qQNaN() << 0;
    }
    void beamOffsetRounding()
    {
        QFETCH(double, offset);
        QFETCH(int, units);
        QCOMPARE(roundedBeamOffset(offset), units);
    }

    void gainLimitsWithAWorker_data()
    {
        QTest::addColumn<int>("beam");
        QTest::addColumn<bool>("withRecords");
        QTest::addColumn<int>("lowerUnits");
        QTest::addColumn<int>("upperUnits");
        QTest::newRow("no per-beam offsets") << 0 << false << -30 << 120;
        QTest::newRow("beam with an offset") << 1 << true << -30 << 120;
        // The beam count is known only once the scan exists, so -1 stands for the first beam
        // without an offset until the test replaces it.
        QTest::newRow("beam past the offsets") << -1 << true << -50 << 90;
    }
    // Follows a gain query both ways: the gain plus the beam's offset must reach the worker in
    // instrument units, and the worker's limits must come back multiplied by the step, so -30
    // units become -3.0.
    void gainLimitsWithAWorker()
    {
        QFETCH(int, beam);
        QFETCH(bool, withRecords);
        QFETCH(int, lowerUnits);
        QFETCH(int, upperUnits);
        AxisScan s(addFile());
        ParamSysLocker locker;
        auto* common = dynamic_cast<ScanNodeCommon*>(s.scan);
        QVERIFY(common);
        s.gain().setValue(6.0);
        // The gain of 6.0 set above, in units of 0.1.
        int expectedGain = 60;
        // -1: the beam after the last.
        if (beam < 0)
            beam = s.axis->count3();
        // The reference level and the level records together give the per-beam corrections, one
        // for each beam. A beam past their end adds nothing, so its expected gain stays at 60.
        if (withRecords) {
            common->referenceLevel().setValue(20.0);
            common->levelRecords.replaceRecords(commonscantest::records(s.axis->count3(), 0.0, 5.0));
            const QVector<double> offsets = common->levelCorrections.corrections();
            QCOMPARE(offsets.size(), s.axis->count3());
            if (beam < offsets.size()) {
                // A correction that rounds to 0 would let the row pass even if the mapping forgot
                // to add it.
                QVERIFY(roundedBeamOffset(offsets[beam]) != 0);
                expectedGain += roundedBeamOffset(offsets[beam]);
            }
        }
        LimitWorker worker(s.deviceName(), lowerUnits, upperUnits);
        // 99 is no expected limit in any row, so an output left unwritten fails the comparisons
        // below.
        double lower = 99.0;
        double upper = 99.0;
        s.axis->gainLimits(beam, &lower, &upper);
        // The flag starts as false, so this also proves that the worker was asked at all.
        QVERIFY(worker.askedMultiBeam);
        QCOMPARE(worker.askedGain, expectedGain);
        QCOMPARE(lower, lowerUnits * AxisMapping::beamOffsetStep);
        QCOMPARE(upper, upperUnits * AxisMapping::beamOffsetStep);
    }

    // With the gain at its maximum the headroom is 0, and a worker offering the largest int must
    // be cut down to it. The upper limit has to equal the headroom; the lower one only must not
    // exceed it.
    void gainLimitsNeverExceedTheHeadroom()
    {
        AxisScan s(addFile());
        ParamSysLocker locker;
        ValueLeaf<double>& gain = s.gain();
        gain.setValue(leafMaximum(gain));
        // Confirms that the leaf took its maximum unchanged, since the headroom of 0 depends on
        // it.
        QCOMPARE(gain.value(), leafMaximum(gain));
        const double headroom = leafMaximum(gain) - gain.value();
        LimitWorker worker(s.deviceName(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
        double lower = 0.0;
        double upper = 0.0;
        s.axis->gainLimits(0, &lower, &upper);
        QVERIFY(lower <= headroom);
        QVERIFY(upper <= headroom);
        QCOMPARE(upper, headroom);
    }

    // Two ways to have nobody to ask: a scan whose device has no worker throws code 1 with an
    // empty message, while a mapping made over null returns quietly. Both must leave the outputs
    // at 7 and 8, so a caller keeps the limits it had.
    void gainLimitsWithoutAWorkerOrHolder()
    {
        AxisScan s(addFile());
        ParamSysLocker locker;
        double lower = 7.0;
        double upper = 8.0;
        try {
            s.axis->gainLimits(0, &lower, &upper);
            QFAIL("no worker is registered under the device's name");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 1);
            QVERIFY(e.message().isEmpty());
        }
        QCOMPARE(lower, 7.0);
        QCOMPARE(upper, 8.0);
        AxisMapping unbound(nullptr);
        unbound.gainLimits(0, &lower, &upper);
        QCOMPARE(lower, 7.0);
        QCOMPARE(upper, 8.0);
    }
};

// The test needs no GUI application. Its Q_OBJECT class is defined in this source file, so the moc
// output has to be included after it.
QTEST_GUILESS_MAIN(TestAxisMapping)
#include "tst_axismapping.moc"

// The scan-bound values read from the inspection's probe: the squared ratio and the
// total time against their closed forms for each mode block, their failure without a
// configuration, the mode factor, the cylinder-wedge flag and the referenced flag.

#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/scanboundvalues.h"
#include "model/config/scanprobevalues.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/config/wedgenode.h"
#include "model/document/tests/documentfixture.h"

#include <cmath>
#include <limits>

using namespace documenttest;
using namespace commonscantest;

namespace {

ScanNode* addScanOfKind(ConfigNode* config, int kind)
{
    ParamSysLocker locker;
    return scanOf(config->scans()->appendElement(scanClassNameForKind(ScanKind(kind))));
}

ProbeNode* firstProbe(ConfigNode* config)
{
    return dynamic_cast<ProbeNode*>(config->probes()->children().first());
}

double childValue(const ScanNode* scan, int number)
{
    return dynamic_cast<ValueLeaf<double>&>(*scan->child(number)).value();
}

int childInt(const ScanNode* scan, int number)
{
    return dynamic_cast<ValueLeaf<qint32>&>(*scan->child(number)).value();
}

// Gives the probe's primary and secondary leaves values that tell the blocks apart.
void setBlockValues(ProbeNode* probe)
{
    const auto set = [probe](ProbeDefinitions::Row row, double value) {
        QVERIFY(dynamic_cast<DoubleLeaf*>(probe->definition(row))->setValue(value));
    };
    set(ProbeDefinitions::EdgeMarginPrimary, 1.5);
    set(ProbeDefinitions::EdgeMarginSecondary, 2.5);
    set(ProbeDefinitions::PitchPrimary, 0.6);
    set(ProbeDefinitions::PitchSecondary, 0.8);
}

} // namespace

class TestScanProbeValues : public Fixture
{
    Q_OBJECT

private slots:
    void ratioSquaredClosedForm_data()
    {
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("divisor");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << 5.0 << 1.0 << 2.0 << 4.0 << 100.0 << 16.0 * 2.0 / (4.0 * 10.0);
        QTest::newRow("below the offset") << 1.0 << 4.0 << 1.0 << 1.0 << 1000.0 << 9.0;
        QTest::newRow("zero divisor, stored as it is") << 2.0 << 1.0 << 1.0 << 0.0 << 1000.0 << qInf();
    }
    void ratioSquaredClosedForm()
    {
        QFETCH(double, q);
        QFETCH(double, offset);
        QFETCH(double, r);
        QFETCH(double, divisor);
        QFETCH(double, rate);
        QFETCH(double, expected);
        const double value = ratioSquared({q, offset, r, divisor, rate});
        if (std::isinf(expected))
            QVERIFY(std::isinf(value));
        else
            QVERIFY(qAbs(value - expected) <= 1e-12 * qAbs(expected));
    }

    // Kinds 0 and 1 read the first block, kinds 2 and 3 the second; each leaf follows
    // the probe leaves it read.
    void ratioSquaredByBlock_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("block");
        QTest::newRow("kind 0") << 0 << 0;
        QTest::newRow("kind 2") << 2 << 1;
        QTest::newRow("kind 3") << 3 << 1;
    }
    void ratioSquaredByBlock()
    {
        QFETCH(int, kind);
        QFETCH(int, block);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = addScanOfKind(config, kind);
        QVERIFY(scan);
        ParamSysLocker locker(false);
        ProbeNode* probe = firstProbe(config);
        // The configuration holds no conventional probe: the scan is pointed at the one it has.
        scan->probeRef().setChildName(probe->objectName());
        scan->secondProbeRef().setChildName(probe->objectName());
        setBlockValues(probe);
        auto& leaf = *scan->childAs<ScanRatioSquaredLeaf>(RatioSquaredChild);
        const ProbeModeBlock modes = probeModeBlock(*probe, block);
        QCOMPARE(modes.offset, block == 0 ? 1.5 : 2.5);
        RatioSquaredInputs in;
        in.setting = dynamic_cast<ScanSettingsBlock*>(scan->inspectionSettings())->settingLimit()->value();
        in.offset = modes.offset;
        in.probeValue = scan->probeRef().typedTarget()->doubleValue(ProbeDefinitions::Frequency);
        in.divisor = modes.divisor;
        in.pulseRate = childValue(scan, 80);
        QCOMPARE(leaf.value(), ratioSquared(in));
        QVERIFY(!leaf.isDirty());
        QCOMPARE(leaf.modeFactor(), modes.factor);
        dynamic_cast<DoubleLeaf*>(probe->definition(block == 0 ? ProbeDefinitions::PitchPrimary
                                                               : ProbeDefinitions::PitchSecondary))
            ->setValue(1.2);
        QVERIFY(leaf.isDirty());
        in.divisor = 1.2;
        QCOMPARE(leaf.value(), ratioSquared(in));
        ParamSys::discardPending();
    }

    // The terms in their order; t3 when it equals the length term.
    void totalTimeClosedForm_data()
    {
        QTest::addColumn<double>("lengthTerm");
        QTest::addColumn<double>("delay");
        QTest::addColumn<double>("expected");
        // The terms before the larger one: 1 + (2 + 3 + 4) + 5 + 6.
        QTest::newRow("length term larger") << 8.0 << 7.0 << 21.0 + 8.0;
        QTest::newRow("delay larger") << 6.0 << 7.0 << 21.0 + 7.0;
        QTest::newRow("equal") << 7.0 << 7.0 << 21.0 + 7.0;
    }
    void totalTimeClosedForm()
    {
        QFETCH(double, lengthTerm);
        QFETCH(double, delay);
        TotalTimeInputs in{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, lengthTerm - 0.5, 0.5, delay};
        QTEST(scanTotalTime(in), "expected");
    }

    // The element counts come from the probe as a file gives them, anywhere in their
    // type; at the rate of the time scale the duration is their sum plus the duration.
    void durationForAnyCounts_data()
    {
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<int>("secondCount");
        QTest::addColumn<double>("expected");
        QTest::newRow("small") << 32 << 4 << 36.5;
        QTest::newRow("largest second count") << 32 << std::numeric_limits<int>::max() << 2147483679.5;
        QTest::newRow("both largest") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max()
                                      << 4294967294.5;
        QTest::newRow("both smallest") << std::numeric_limits<int>::min() << std::numeric_limits<int>::min()
                                       << -4294967295.5;
    }
    void durationForAnyCounts()
    {
        QFETCH(int, firstCount);
        QFETCH(int, secondCount);
        ProbeTiming timing;
        timing.firstCount = firstCount;
        timing.secondCount = secondCount;
        timing.duration = 0.5;
        QTEST(timing.durationFor(ScanProbeConstants::timeScale), "expected");
    }

    // Every kind of scan carries the computed values, and its total time follows the
    // scan and the probe's mode block: the first for kinds 0 and 1, the second for kinds
    // 2 and 3, which add no aligned length.
    void totalTimeByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("block");
        QTest::newRow("kind 0") << 0 << 0;
        QTest::newRow("kind 1") << 1 << 0;
        QTest::newRow("kind 2") << 2 << 1;
        QTest::newRow("kind 3") << 3 << 1;
    }
    void totalTimeByKind()
    {
        QFETCH(int, kind);
        QFETCH(int, block);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = addScanOfKind(config, kind);
        QVERIFY(scan);
        ParamSysLocker locker(false);
        QVERIFY(dynamic_cast<ScanRatioSquaredLeaf*>(scan->child(RatioSquaredChild)));
        QVERIFY(dynamic_cast<ScanRateRatioLeaf*>(scan->child(RateRatioChild)));
        QVERIFY(dynamic_cast<RoundedReciprocalLeaf*>(scan->child(ReciprocalChild)));
        QVERIFY(dynamic_cast<WedgeModeFlagLeaf*>(scan->child(WedgeModeFlagChild)));
        QVERIFY(dynamic_cast<LawFootprintList*>(scan->child(FootprintsChild)));
        QVERIFY(dynamic_cast<LawSamplePointList*>(scan->child(SamplePointsChild)));
        QVERIFY(dynamic_cast<ReferencedFlagLeaf*>(scan->child(ProbeWedgeOptionChild)));
        auto* leaf = dynamic_cast<ScanTotalTimeLeaf*>(scan->child(TotalTimeChild));
        QVERIFY(leaf);
        QCOMPARE(scan->entry()->child(QStringLiteral("totalTime")), leaf);
        ProbeNode* probe = firstProbe(config);
        const auto expected = [&]() {
            const ProbeTiming timing = probeModeBlock(*probe, block).timing;
            const double f = childValue(scan, 12);
            const auto c = unsigned(childInt(scan, 50));
            const bool flag = childInt(scan, 61) == 1 && childInt(scan, 5) == 0;
            TotalTimeInputs in;
            in.alignedEnd = childValue(scan, 70);
            in.cycle = cycleTime(c, f, timing.durationFor(f));
            in.timeOffset = childValue(scan, 68);
            in.travel = 2.0 * (childValue(scan, 33) / childValue(scan, 14));
            in.probeTime = probe->doubleValue(ProbeDefinitions::PulseWidth) * double(c);
            in.flaggedTime = flag ? probe->doubleValue(ProbeDefinitions::AuxiliaryLength) : 0.0;
            in.alignedLength = block == 0 ? childValue(scan, 71) : 0.0;
            in.probeValue = probe->doubleValue(ProbeDefinitions::PulseWidth);
            in.optionalDelay = timing.optionalDelay(flag);
            return scanTotalTime(in);
        };
        const double before = leaf->value();
        QVERIFY(before > 0.0);
        QCOMPARE(before, expected());
        QVERIFY(!leaf->isDirty());
        // No scan area is laid out: both sample-aligned values are 0.
        QCOMPARE(childValue(scan, 70), 0.0);
        QCOMPARE(childValue(scan, 71), 0.0);

        // The scan's own settings: a start further out and a longer range take longer.
        QVERIFY(scan->rangeStart().setValue(4.0));
        QVERIFY(leaf->isDirty());
        QVERIFY(scan->range().setValue(2.0 * scan->range().value()));
        QVERIFY(leaf->value() > before);
        QCOMPARE(leaf->value(), expected());

        // The other block's element count changes nothing; the scan's own block does.
        const double current = leaf->value();
        const auto count = [probe](ProbeDefinitions::Row row) { return dynamic_cast<IntLeaf*>(probe->definition(row)); };
        IntLeaf* own = count(block == 0 ? ProbeDefinitions::ElementCountPrimary : ProbeDefinitions::ElementCountSecondary);
        IntLeaf* other = count(block == 0 ? ProbeDefinitions::ElementCountSecondary : ProbeDefinitions::ElementCountPrimary);
        QVERIFY(own && other);
        QVERIFY(other->setValue(other->value() + 1));
        QCOMPARE(leaf->value(), current);
        QVERIFY(own->setValue(own->value() + 1));
        QVERIFY(leaf->isDirty());
        QVERIFY(leaf->value() > current);
        QCOMPARE(leaf->value(), expected());
        ParamSys::discardPending();
    }

    // Without a probe to inspect with, the squared ratio and the total time of a real
    // scan are 0 and stay dirty; a probe back in the list gives them their values again.
    void withoutInspectionProbeZeroAndDirty()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        QVERIFY(scan);
        ParamSysLocker locker(false);
        auto* ratio = scan->childAs<ScanRatioSquaredLeaf>(RatioSquaredChild);
        auto* total = scan->childAs<ScanTotalTimeLeaf>(TotalTimeChild);
        QVERIFY(total->value() > 0.0);
        while (config->probes()->elementCount() > 0)
            config->probes()->removeElement(nullptr);
        QVERIFY(total->isDirty());
        for (int read = 0; read < 2; ++read) {
            QCOMPARE(ratio->value(), 0.0);
            QCOMPARE(total->value(), 0.0);
            QVERIFY(ratio->isDirty());
            QVERIFY(total->isDirty());
        }
        QCOMPARE(ratio->modeFactor(), 0.0);
        QVERIFY(config->probes()->appendElement(QString()));
        QVERIFY(total->value() > 0.0);
        QVERIFY(!total->isDirty());
        ParamSys::discardPending();
    }

    // The bound flag picks the block; without a probe, the constant.
    void modeFactor()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* bound = addCommonScan(config, 0);
        ScanNode* other = addScanOfKind(config, 3);
        ParamSysLocker locker(false);
        ProbeNode* probe = firstProbe(config);
        QVERIFY(bound->isBound());
        QVERIFY(!other->isBound());
        dynamic_cast<DoubleLeaf*>(probe->definition(ProbeDefinitions::ElementSizePrimary))->setValue(0.5);
        dynamic_cast<DoubleLeaf*>(probe->definition(ProbeDefinitions::ElementSizeSecondary))->setValue(7.0);
        QCOMPARE(ProbeModeFactor::of(*bound), 0.5);
        QCOMPARE(ProbeModeFactor::of(*other), 7.0);
        QCOMPARE(ProbeModeFactor::constant(), ScanProbeConstants::modeFactorFallback);
        ParamSys::discardPending();
    }

    void wedgeModeRule_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("hasElements");
        QTest::addColumn<int>("contactShape");
        QTest::addColumn<bool>("holds");
        QTest::newRow("all three") << 1 << true << 2 << true;
        QTest::newRow("flat part") << 0 << true << 2 << false;
        QTest::newRow("no elements") << 1 << false << 2 << false;
        QTest::newRow("other contact") << 1 << true << 1 << false;
    }
    void wedgeModeRule()
    {
        QFETCH(int, shape);
        QFETCH(bool, hasElements);
        QFETCH(int, contactShape);
        QTEST(WedgeModeFlagLeaf::holds(shape, hasElements, contactShape), "holds");
    }

    // On a file: follows the part's shape and the wedge's contact; false outside a file.
    void wedgeModeFlagFollowsTheWedge()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        WedgeModeFlagLeaf outside(nullptr, QStringLiteral("outside"));
        QVERIFY(!outside.value());
        QVERIFY(!outside.isDirty());
        ScanNode* scan = scanOf(config->scans()->childAt(0));
        QVERIFY(scan);
        auto& flag = *scan->childAs<WedgeModeFlagLeaf>(WedgeModeFlagChild);
        ProbeNode* probe = firstProbe(config);
        config->part()->shape()->setValue(PartEnum(1));
        probe->wedge()->contactShape.setValue(WedgeModeFlagLeaf::cylinderContact);
        const bool elements =
            dynamic_cast<DerivedLeaf<bool>*>(probe->geometry()->definition(ProbeGeometryDefinitions::HasElements))
                ->value();
        QCOMPARE(probe->wedge()->contactShape.value(), WedgeModeFlagLeaf::cylinderContact);
        QCOMPARE(flag.value(), elements);
        QVERIFY(elements);
        probe->wedge()->contactShape.setValue(1);
        QVERIFY(flag.isDirty());
        QVERIFY(!flag.value());
        ParamSys::discardPending();
    }

    // The flag of the probe the scan entry's reference designates; false for a
    // reference the parent does not hold.
    void referencedFlag()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        ParamSysLocker locker(false);
        Param* entry = scan->probeRef().parentParam();
        ProbeNode* probe = scan->probeRef().typedTarget();
        auto* option = dynamic_cast<ValueLeaf<bool>*>(probe->definition(ProbeDefinitions::WedgeOption));
        QVERIFY(option);
        auto& flag = *scan->childAs<ReferencedFlagLeaf>(ProbeWedgeOptionChild);
        ReferencedFlagLeaf missing(entry, QStringLiteral("noReference"), QStringLiteral("noSuchReference"),
                                   option->objectName());
        const bool initial = option->value();
        QCOMPARE(flag.value(), initial);
        QVERIFY(option->setValue(!initial));
        QCOMPARE(option->value(), !initial);
        QVERIFY(flag.isDirty());
        QCOMPARE(flag.value(), !initial);
        QVERIFY(!missing.value());
        ParamSys::discardPending();
    }
};

QTEST_MAIN(TestScanProbeValues)
#include "tst_scanprobevalues.moc"

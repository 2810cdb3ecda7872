// The leaves that follow other parameters through their dependency hooks: the
// inspection's listed value bound to the encoder mode, the probe ranges over the probes
// with and without the probe's property, and each axis' preset following its start.
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/linkedvalueleaves.h"
#include "model/config/probelist.h"
#include "model/config/probetypes.h"
#include "model/document/tests/documentfixture.h"

#include <cmath>

using namespace documenttest;

namespace {

using ListedLeaf = EncoderBoundLeaf<inspection::ListedValue>;
using RangeLeaf = ProbeDerivedLeaf<inspection::ProbeRange, &ProbeNode::elementCountTotal>;

ListedLeaf* listedOf(ConfigNode* config)
{
    return dynamic_cast<ListedLeaf*>(config->inspection()->listedValue());
}

} // namespace

class TestLinkedValueLeaves : public Fixture
{
    Q_OBJECT

private slots:
    void listedValueFallsBackWhenNothingIsEncoded()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        ConfigNode* config = file->config();
        ListedLeaf* leaf = listedOf(config);
        QVERIFY(leaf);
        QVERIFY(leaf->isDiscrete());
        EncoderEnumLeaf* mode = config->encoderSetup()->mode();
        QVERIFY(leaf->setValue(10.0));
        mode->setValue(EncoderModeEnum(1));
        QCOMPARE(leaf->value(), 10.0);
        mode->setValue(EncoderModeEnum(0));
        QCOMPARE(leaf->value(), leaf->defaultValue());
        ParamSys::deliverNotifications();

        // Already at its default: no new value, but its observers still hear of the change.
        mode->setValue(EncoderModeEnum(2));
        ParamSys::deliverNotifications();
        Param watcher(nullptr, QStringLiteral("watcher"));
        watcher.addDependency(leaf);
        const quint64 serial = leaf->serial();
        mode->setValue(EncoderModeEnum(0));
        QCOMPARE(leaf->serial(), serial);
        QVERIFY(watcher.isPending());
        ParamSys::deliverNotifications();
    }

    // The setter rounds to a listed value; a listed value, "none" included, is its own rounding.
    void listedValueWrites()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        ConfigNode* config = file->config();
        ListedLeaf* leaf = listedOf(config);
        QVERIFY(leaf->setValue(15.0));
        QVERIFY(!leaf->setValue(15.0 + 1e-12));
        QVERIFY(leaf->setValue(12.0));
        QCOMPARE(leaf->value(), leaf->rounded(12.0));
        QVERIFY(leaf->setValue(qQNaN()));
        QVERIFY(std::isnan(leaf->value()));
        QVERIFY(!leaf->setValue(qQNaN()));
        ParamSys::deliverNotifications();

        config->inspection()->setProtectionMode(Param::Protected);
        QVERIFY(!leaf->setValue(10.0));
        QVERIFY(std::isnan(leaf->value()));
        config->inspection()->setProtectionMode(Param::InheritProtection);
        ParamSys::discardPending();
    }

    // A change of the configuration's kind rounds the value again: a listed value stays,
    // without a new serial, and the change still reaches the leaf's observers.
    void configurationKindRoundsAgain()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        ConfigNode* config = file->config();
        ListedLeaf* leaf = listedOf(config);
        leaf->setValue(10.0);
        ParamSys::deliverNotifications();
        Param watcher(nullptr, QStringLiteral("watcher"));
        watcher.addDependency(leaf);
        const quint64 serial = leaf->serial();
        leaf->dependencyChanged(config->configurationKind());
        QCOMPARE(leaf->value(), 10.0);
        QCOMPARE(leaf->serial(), serial);
        QVERIFY(watcher.isPending());
        ParamSys::deliverNotifications();
    }

    // Each range follows the element count of the probes of its side, and only those.
    void probeRangesFollowTheirProbes()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        ConfigNode* config = file->config();
        auto* low = dynamic_cast<RangeLeaf*>(config->inspection()->probeRangeLow());
        auto* high = dynamic_cast<RangeLeaf*>(config->inspection()->probeRangeHigh());
        QVERIFY(low && high);
        QVERIFY(low->probeSelector);
        QVERIFY(!high->probeSelector);
        ProbeNode* array = config->probes()->probe(0);
        QVERIFY(!array->kindTest());
        auto* single = dynamic_cast<ProbeNode*>(
            config->probes()->addElement(QStringLiteral("single"), SingleElementProbe::staticClassName()));
        QVERIFY(single && single->kindTest());
        QVERIFY(low->isDirty());
        QVERIFY(high->isDirty());
        const QVector<Param*> lowSources = low->stamp().dependencies();
        const QVector<Param*> highSources = high->stamp().dependencies();
        QCOMPARE(lowSources.count(array->elementCountTotal()), 1);
        QCOMPARE(lowSources.count(single->elementCountTotal()), 0);
        QCOMPARE(highSources.count(single->elementCountTotal()), 1);
        QCOMPARE(highSources.count(array->elementCountTotal()), 0);
        QCOMPARE(high->value(), double(single->elementCountTotal()->value()));
        ParamSys::deliverNotifications();
    }

    void presetFollowsItsAxis_data()
    {
        QTest::addColumn<int>("axisIndex");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("flagCopies");
        QTest::newRow("scan axis") << 0 << 0 << false;
        QTest::newRow("index axis, own input") << 1 << 0 << false;
        QTest::newRow("index axis, scan axis' input") << 1 << 2 << true;
    }
    void presetFollowsItsAxis()
    {
        QFETCH(int, axisIndex);
        QFETCH(int, source);
        QFETCH(bool, flagCopies);
        FileNode* file = addFile();
        ParamSysLocker locker;
        EncoderSetupNode* setup = file->config()->encoderSetup();
        setup->mode()->setValue(EncoderModeEnum(2));
        EncoderAxisNode* axis = setup->axis(axisIndex);
        axis->source()->setValue(EncoderAxisEnum(source));
        QCOMPARE(int(axis->source()->value()), source);
        axis->start()->setValue(12.0);
        QCOMPARE(axis->preset()->value(), 12.0);
        axis->preset()->setValue(3.0);
        // The start's notice is older than the preset's own value: nothing is copied.
        axis->preset()->dependencyChanged(axis->start());
        QCOMPARE(axis->preset()->value(), 3.0);
        axis->refreshFlag()->setValue(!axis->refreshFlag()->value());
        QCOMPARE(axis->preset()->value(), flagCopies ? 12.0 : 3.0);
        ParamSys::deliverNotifications();
    }
};

QTEST_GUILESS_MAIN(TestLinkedValueLeaves)
#include "tst_linkedvalueleaves.moc"

// The configuration checks: the file's check set and its failing checks, the encoder
// length rule at its tolerance and wired to the nodes it reads, and the range message
// in the preferences' unit system.
#include "model/config/configchecks.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/document/tests/documentfixture.h"
#include "param/displayunits.h"

using namespace documenttest;

namespace {

// A rule whose result the test sets.
class SwitchedCheck : public AlwaysHoldsCheck
{
public:
    using AlwaysHoldsCheck::AlwaysHoldsCheck;
    void set(bool holds)
    {
        m_holds = holds;
        invalidate();
    }
    int evaluations = 0;

protected:
    bool holds() const override
    {
        ++const_cast<SwitchedCheck*>(this)->evaluations;
        return m_holds;
    }

private:
    bool m_holds = true;
};

} // namespace

class TestConfigChecks : public Fixture
{
    Q_OBJECT

private slots:
    void fileHoldsItsOwnCheck()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        ConfigCheckSet* set = file->checks();
        QVERIFY(set);
        QCOMPARE(set->parentParam(), static_cast<Param*>(file));
        QCOMPARE(set->checks().size(), 1);
        QCOMPARE(set->checks().first()->objectName(), QLatin1String(ConfigCheckSet::fileCheckName));
        QVERIFY(set->failingChecks().isEmpty());
        QVERIFY(set->value());
    }

    // Failing checks come in list order, each evaluated again only after a change.
    void failingChecksInListOrder()
    {
        ParamSysLocker locker;
        ConfigCheckSet set(nullptr, QStringLiteral("checks"));
        auto* first = new SwitchedCheck(&set, QStringLiteral("first"));
        auto* second = new SwitchedCheck(&set, QStringLiteral("second"));
        set.addCheck(first);
        set.addCheck(second);
        QVERIFY(set.failingChecks().isEmpty());
        QVERIFY(set.value());
        second->set(false);
        first->set(false);
        QCOMPARE(set.failingChecks(), (QList<Param*>{first, second}));
        QVERIFY(!set.value());
        const int evaluations = first->evaluations;
        set.failingChecks();
        QCOMPARE(first->evaluations, evaluations);
        first->set(true);
        QCOMPARE(set.failingChecks(), QList<Param*>{second});
        ParamSys::deliverNotifications();
    }

    void encoderLengthRule_data()
    {
        QTest::addColumn<double>("scanLength");
        QTest::addColumn<double>("axisLength");
        QTest::addColumn<bool>("holds");
        QTest::newRow("shorter") << 99.0 << 100.0 << true;
        QTest::newRow("exactly as long") << 100.0 << 100.0 << true;
        QTest::newRow("longer within the tolerance") << 100.0 + 1e-10 << 100.0 << true;
        QTest::newRow("longer") << 100.0 + 1e-6 << 100.0 << false;
        QTest::newRow("not a number") << qQNaN() << 100.0 << false;
    }
    void encoderLengthRule()
    {
        QFETCH(double, scanLength);
        QFETCH(double, axisLength);
        QTEST(lengthFitsAxis(scanLength, axisLength), "holds");
    }

    // Attached to a file, the check follows the axis length and the inspection's span.
    void encoderLengthFollowsTheConfiguration()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        ConfigNode* config = file->config();
        auto* check = new EncoderLengthCheck(file->checks(), QStringLiteral("encoderLength"));
        check->attach(config);
        file->checks()->addCheck(check);
        EncoderAxisNode* axis = config->encoderSetup()->scanAxis();
        const double span = config->inspection()->scanSpan()->value();
        QCOMPARE(check->value(), lengthFitsAxis(span, axis->length()->value()));
        QVERIFY(!check->isDirty());
        axis->length()->setValue(axis->length()->value() + 10.0 * axis->step()->value());
        QVERIFY(check->isDirty());
        QVERIFY(check->value());
        QVERIFY(file->checks()->failingChecks().isEmpty());
        QCOMPARE(check->messages(), QStringList{check->infoText()});
        QVERIFY(!check->infoText().isEmpty());
        ParamSys::deliverNotifications();
    }

    // The alternative unit system (1) is inches: the range reads 5 to 20 there, and 127
    // to 508 mm in any other.
    void rangeMessageFollowsTheUnitSystem_data()
    {
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("millimetres") << 0 << QStringLiteral("Probe length: between 127 and 508 mm");
        QTest::newRow("inches") << 1 << QStringLiteral("Probe length: between 5 and 20 in");
    }
    void rangeMessageFollowsTheUnitSystem()
    {
        QFETCH(int, system);
        FileNode* file = addFile();
        ParamSysLocker locker;
        auto* unitSystem = dynamic_cast<IntLeaf*>(unitSystemLeaf(file));
        QVERIFY(unitSystem);
        unitSystem->setValue(system);
        QTEST(lengthRangeMessage(file->checks(), QStringLiteral("Probe length: ")), "expected");
        ParamSys::deliverNotifications();
    }
};

QTEST_GUILESS_MAIN(TestConfigChecks)
#include "tst_configchecks.moc"

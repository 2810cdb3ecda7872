// The configuration checks: the file's check set and its failing checks, the encoder
// length rule at its tolerance and wired to the nodes it reads, and the range message
// in the preferences' unit system.
#include "model/config/configchecks.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/config/wedgenode.h"
#include "model/document/tests/documentfixture.h"
#include "param/displayunits.h"

using namespace documenttest;
using namespace commonscantest;

namespace {

// A rule whose result the test sets.
class SwitchedCheck : public AlwaysHoldsCheck
{
public:
    using AlwaysHoldsCheck::AlwaysHoldsCheck;
    // The new result is stored before invalidate(), so the evaluation that follows a dirty mark
    // already sees it. Without the mark the check would keep answering with its cached value, as
    // failingChecksInListOrder relies on.
    void set(bool holds)
    {
        m_holds = holds;
        invalidate();
    }
    // Counts the runs of holds(), so a test can tell a cached answer from a fresh evaluation by
    // comparing the number before and after a read.
    int evaluations = 0;

protected:
    bool holds() const override
    {
        // holds() is const, so the counter is reached by casting the const away. That is allowed
        // because the tests create these checks as non-const objects.
        ++const_cast<SwitchedCheck*>(this)->evaluations;
        return m_holds;
    }

private:
    // A new check holds, so adding one to a set leaves the set without failures until the test
    // calls set(false).
    bool m_holds = true;
};

// A scan whose class gives the sound path of its delay (child 44).
class DelayedScan : public TestScan<0>
{
public:
    using TestScan<0>::TestScan;
    bool classValue(int number, double& value) const override
    {
        // Only child 44 is answered here. Every other number goes on to TestScan<0>, so the rest
        // of the scan keeps its usual values.
        if (number != 44)
            return TestScan<0>::classValue(number, value);
        value = delayPath;
        return true;
    }
    // The path is written first and leaf 44 invalidated after it, because a derived leaf reads its
    // value again only once it is dirty. The lock taken here nests inside the one scanRules
    // already holds.
    void setDelayPath(double path)
    {
        ParamSysLocker locker;
        delayPath = path;
        childAs<DerivedLeaf<double>>(44)->invalidate();
    }
    double delayPath = 0.0;
};

// Finds a check by its object name and returns the first match, or null when the file has none of
// that name. Callers verify the pointer before they read through it.
Param* fileCheck(FileNode* file, const char* name)
{
    for (Param* check : file->checks()->checks())
        if (check->objectName() == QLatin1String(name))
            return check;
    return nullptr;
}

// The scan uses count elements of its first probe, from its first one on.
void useElements(ScanNode* scan, int count)
{
    const int first = scan->childAs<IntLeaf>(52)->value();
    // Child 53 is the last element and is inclusive, hence the minus one: from first element 0, a
    // count of 4 gives last element 3, and the range leaf 56 must read 4 again.
    scan->childAs<IntLeaf>(53)->setValue(first + count - 1);
    QCOMPARE(scan->childAs<ElementRangeLeaf>(56)->value(), count);
}

// Reads any check through its boolean leaf. The cast is to a reference, so a parameter of another
// type throws std::bad_cast instead of giving a null pointer. The argument must not be null.
bool checkValue(Param* check)
{
    return dynamic_cast<ValueLeaf<bool>&>(*check).value();
}

} // namespace

// Each test that needs a file adds its own through the fixture, so changes to scans and wedges
// stay out of the other tests. The functions ending in _data fill the table for the test of the
// same name, which then runs once per row.
class TestConfigChecks : public Fixture
{
    Q_OBJECT

private slots:
    // Every file checks its configuration with each rule, and a new one keeps them all.
    void fileHoldsItsChecks()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        ConfigCheckSet* set = file->checks();
        QVERIFY(set);
        QCOMPARE(set->parentParam(), static_cast<Param*>(file));
        QStringList names;
        for (const Param* check : set->checks()) {
            names << check->objectName();
            QCOMPARE(check->parentParam(), static_cast<Param*>(set));
        }
        // The comparison includes the order, which is also the order in which failing checks are
        // reported. Adding, renaming or moving a check in the file's set means changing this list.
        QCOMPARE(names, (QStringList{QLatin1String(ConfigCheckSet::fileCheckName), QStringLiteral("encoderLength"),
                                     QStringLiteral("scanReferenceValues"), QStringLiteral("scanMinimum"),
                                     QStringLiteral("scanTolerances"), QStringLiteral("probeWedges")}));
        // With no scan in the file, the scan rules would have nothing to fail on, and the empty
        // failure list below would prove little.
        QVERIFY(file->config()->scans()->elementCount() > 0);
        QVERIFY(set->failingChecks().isEmpty());
        QVERIFY(set->value());
    }

    void emptySetHasNoFailingCheck()
    {
        ParamSysLocker locker;
        ConfigCheckSet set(nullptr, QStringLiteral("checks"));
        QVERIFY(set.failingChecks().isEmpty());
        QVERIFY(set.value());
    }

    // Each rule over the scans fails on one scan that breaks it, and only that rule; a
    // file with acquisition data passes the reference values whatever the scans hold.
    void scanRules_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("failing");
        QTest::newRow("averaging") << QStringLiteral("averaging") << QStringLiteral("scanReferenceValues");
        // A null QString stands for a row in which no check may fail. The test tells it apart with
        // isNull(), so it must not be replaced by a non-null empty string.
        QTest::newRow("averaging with data") << QStringLiteral("averaging with data") << QString();
        QTest::newRow("range below the delay path") << QStringLiteral("delay path") << QStringLiteral("scanMinimum");
        QTest::newRow("range at the delay path") << QStringLiteral("delay path at range") << QString();
        QTest::newRow("range end beyond the tolerance") << QStringLiteral("far end") << QStringLiteral("scanTolerances");
        QTest::newRow("range end at the tolerance") << QStringLiteral("far end at tolerance") << QString();
    }
    void scanRules()
    {
        QFETCH(QString, change);
        QFETCH(QString, failing);
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        DelayedScan* scan = nullptr;
        {
            ParamSysLocker locker;
            scan = new DelayedScan(config->scans(), QStringLiteral("delayed"));
        }
        ParamSysLocker locker(false);
        // The set has to be clean with the new scan in place, so that a failure found later comes
        // from the row's change alone.
        QVERIFY(file->checks()->failingChecks().isEmpty());
        const double range = scan->ScanNode::range().value();
        // Both averaging rows come through here with the same setting on child 15. Only the one
        // ending in "with data" also sets the data flag, which is what lets the reference values
        // pass.
        if (change.startsWith(QLatin1String("averaging"))) {
            QVERIFY(scan->childAs<IntLeaf>(15)->setValue(4));
            if (change.endsWith(QLatin1String("with data")))
                config->hasData()->setValue(true);
        } else if (change == QLatin1String("delay path")) {
            // The limit is tested from both sides: with a range of 50, a delay path of 51 breaks
            // the minimum, while the next branch sets exactly 50, which still passes.
            scan->setDelayPath(range + 1.0);
        } else if (change == QLatin1String("delay path at range")) {
            scan->setDelayPath(range);
        } else if (change == QLatin1String("far end")) {
            // Solved for the start so that start plus range lands 1 beyond the tolerance. With a
            // tolerance of 1000 and a range of 50, the start is 951 and the end 1001; the last
            // branch gives 950 and exactly 1000.
            scan->ScanNode::rangeStart().setValue(ScanCheckRules::extentTolerance - range + 1.0);
        } else {
            scan->ScanNode::rangeStart().setValue(ScanCheckRules::extentTolerance - range);
        }
        QStringList names;
        for (const Param* check : file->checks()->failingChecks())
            names << check->objectName();
        // Comparing the whole list, not just looking for the name, also proves that the change
        // trips no other rule.
        QCOMPARE(names, failing.isNull() ? QStringList() : QStringList{failing});
        ParamSys::discardPending();
    }

    // A scan added later is followed: breaking its rule makes the check dirty and false.
    void scanAddedLaterIsFollowed()
    {
        FileNode* file = addFile();
        Param* check = fileCheck(file, "scanReferenceValues");
        QVERIFY(check);
        ParamSysLocker locker(false);
        QVERIFY(checkValue(check));
        ScanNodeCommon* scan = addCommonScan(file->config(), 0);
        QVERIFY(checkValue(check));
        scan->childAs<IntLeaf>(15)->setValue(8);
        // The dirty flag has to be looked at before the value: reading the value evaluates the
        // check and clears the flag.
        QVERIFY(dynamic_cast<DerivedLeaf<bool>*>(check)->isDirty());
        QVERIFY(!checkValue(check));
        ParamSys::discardPending();
    }

    void rotatedWedgeRule_data()
    {
        QTest::addColumn<double>("wedgeWidth");
        QTest::addColumn<double>("probeWidth");
        QTest::addColumn<bool>("fits");
        QTest::newRow("wider") << 20.0 << 10.0 << true;
        QTest::newRow("as wide") << 10.0 << 10.0 << true;
        // This wedge is 0.005 short and still fits, while the next row's is 0.1 short and does
        // not, so the tolerance must lie between the two.
        QTest::newRow("narrower within the tolerance") << 9.995 << 10.0 << true;
        QTest::newRow("narrower") << 9.9 << 10.0 << false;
        // Comparisons with NaN are false, so the rule has to ask whether the wedge is wide enough.
        // Asking whether it is too narrow would let NaN through.
        QTest::newRow("not a number") << qQNaN() << 10.0 << false;
    }
    void rotatedWedgeRule()
    {
        QFETCH(double, wedgeWidth);
        QFETCH(double, probeWidth);
        QTEST(rotatedWedgeFits(wedgeWidth, probeWidth), "fits");
    }

    // Only a rotated wedge is held against its probe's width; the wedge that replaces
    // another is followed.
    void probeWedgesFollowTheWedge()
    {
        FileNode* file = addFile();
        Param* check = fileCheck(file, "probeWedges");
        QVERIFY(check);
        ParamSysLocker locker(false);
        auto* probe = dynamic_cast<ProbeNode*>(file->config()->probes()->children().first());
        QVERIFY(probe);
        WedgeNode* wedge = probe->wedge();
        using ModeValue = std::decay_t<decltype(wedge->wedgeMode.value())>;
        QVERIFY(checkValue(check));
        wedge->wedgeMode.setValue(ModeValue(1));
        ParamSys::commitPending();
        // The wedge is fetched again after the commit because a mode change can put another wedge
        // in its place. The pointer taken earlier must not be used past this point.
        wedge = probe->wedge();
        QVERIFY(wedge->isModeOne());
        QVERIFY(checkValue(check));
        const double probeWidth = wedge->probeWidth();
        // Guards the halving below: the wedge ends up short by half the probe width, and that half
        // must exceed the tolerance for the rule to fail. A probe width of 10 leaves the wedge 5
        // short.
        QVERIFY(probeWidth > 2.0 * ProbeWedgeCheck::widthTolerance);
        wedge->width.setValue(probeWidth / 2.0);
        // Makes sure the leaf took the width as given, so the failure that follows is due to that
        // value.
        QCOMPARE(wedge->width.value(), probeWidth / 2.0);
        QVERIFY(!checkValue(check));
        QCOMPARE(file->checks()->failingChecks(), QList<Param*>{check});
        ParamSys::discardPending();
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
        // The second check is broken before the first, so the expected order of first, then second
        // can only come from the list and not from the order of failure.
        second->set(false);
        first->set(false);
        QCOMPARE(set.failingChecks(), (QList<Param*>{first, second}));
        QVERIFY(!set.value());
        const int evaluations = first->evaluations;
        // Nothing changed since the last call, so this one must be answered from cached results
        // and leave the counter where it was.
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
        // An excess of 1e-10 is accepted and one of 1e-6 is not, which leaves room for rounding in
        // a computed length but not for a real difference.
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
        // The file's set already holds a check of this name, so it now has two. The empty failure
        // list further down therefore needs both to hold.
        auto* check = new EncoderLengthCheck(file->checks(), QStringLiteral("encoderLength"));
        check->attach(config);
        file->checks()->addCheck(check);
        EncoderAxisNode* axis = config->encoderSetup()->scanAxis();
        const double span = config->inspection()->scanSpan()->value();
        // This read also evaluates the check, which is why it is no longer dirty on the next line
        // and a later dirty mark can be put down to the axis.
        QCOMPARE(check->value(), lengthFitsAxis(span, axis->length()->value()));
        QVERIFY(!check->isDirty());
        // The axis grows by ten of its own steps, for example from 100 to 110 with a step of 1. A
        // span that fitted still fits, so the check turns dirty although its result stays true.
        axis->length()->setValue(axis->length()->value() + 10.0 * axis->step()->value());
        QVERIFY(check->isDirty());
        QVERIFY(check->value());
        QVERIFY(file->checks()->failingChecks().isEmpty());
        // The check holds here, yet messages() still returns its description: the text does not
        // depend on a failure.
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
        // Both rows describe the same limits, since 127 / 25.4 is 5 and 508 / 25.4 is 20.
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

    // What a real scan's settings break, each said once, lengths in the display unit.
    void scanMessagesSayWhatIsWrong_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QString() << 0 << QString();
        // The expected column is a fragment to look for in the single message; an empty one means
        // that there must be no message at all.
        QTest::newRow("range short of the wall") << QStringLiteral("wall") << 0 << QStringLiteral("wall");
        QTest::newRow("one element never reaches") << QStringLiteral("wall, one element") << 0 << QString();
        QTest::newRow("narrow rotated wedge") << QStringLiteral("wedge") << 0 << QStringLiteral("at least");
        QTest::newRow("narrow rotated wedge in inches") << QStringLiteral("wedge") << 1 << QStringLiteral("at least");
    }
    void scanMessagesSayWhatIsWrong()
    {
        QFETCH(QString, change);
        QFETCH(int, system);
        QFETCH(QString, expected);
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        ParamSysLocker locker(false);
        dynamic_cast<IntLeaf&>(*unitSystemLeaf(file)).setValue(system);
        ScanNode* scan = scanOf(config->scans()->children().first());
        QVERIFY(scan);
        auto* probe = scan->probeRef().typedTarget();
        QVERIFY(probe);
        const double range = scan->range().value();
        if (change.startsWith(QLatin1String("wall"))) {
            // Puts the wall 5 beyond the range: a range of 50 gets a thickness of 55, and 55 is
            // the number the message must name.
            QVERIFY(config->part()->thickness()->setValue(range + 5.0));
            const int elements = change.endsWith(QLatin1String("one element")) ? 1 : 4;
            useElements(scan, elements);
        } else if (change == QLatin1String("wedge")) {
            probe->wedge()->wedgeMode.setValue(std::decay_t<decltype(probe->wedge()->wedgeMode.value())>(1));
            ParamSys::commitPending();
            // The wedge is reached through the probe on every use, since the commit above may have
            // replaced it.
            probe->wedge()->width.setValue(probe->wedge()->probeWidth() / 2.0);
        }
        const QStringList messages = scanMessages(*scan);
        if (expected.isEmpty()) {
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
        } else {
            // Exactly one message may appear, so a fault reported twice fails here even when the
            // text is right.
            QVERIFY2(messages.size() == 1 && messages.first().contains(expected),
                     qPrintable(messages.join(QLatin1Char('|'))));
        }
        if (change == QLatin1String("wedge")) {
            // The message must name the probe's width, the least the wedge may have, and not the
            // wedge's own. A width of 10 mm is looked for as 10, or as 0.393701 in inches.
            const double width = probe->wedge()->probeWidth() / (system == 1 ? 25.4 : 1.0);
            QVERIFY2(messages.first().contains(QString::number(width)), qPrintable(messages.first()));
        }
        // Only the exact "wall" row is checked, because the row with one element expects no
        // messages and first() needs a list that is not empty.
        if (change == QLatin1String("wall"))
            QVERIFY(messages.first().contains(QString::number(range + 5.0)));
        ParamSys::discardPending();
    }

    // A failing scan check names each scan that breaks its rule with what is wrong with
    // it; with nothing more to say, its description.
    void scanCheckMessagesNameTheScan()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        // The cast gives null both when the check is missing and when it is of another class, so
        // the one QVERIFY below covers both cases.
        auto* check = dynamic_cast<ScanWalkCheck*>(fileCheck(file, "scanTolerances"));
        QVERIFY(check);
        ParamSysLocker locker(false);
        Param* element = config->scans()->children().first();
        ScanNode* scan = scanOf(element);
        const double range = scan->range().value();
        // With its start at the tolerance, the scan's end lies beyond it by the whole range, so
        // the rule fails while the wall is still within reach. That leaves scanMessages nothing to
        // add, and the description is used.
        scan->rangeStart().setValue(ScanCheckRules::extentTolerance);
        QVERIFY(!checkValue(check));
        QCOMPARE(check->messages(), QStringList{check->infoText()});
        // Now the scan also falls short of the wall, so there is something specific to say. The
        // text with the scan's label takes the place of the description, and the count stays at
        // one.
        QVERIFY(config->part()->thickness()->setValue(range + 5.0));
        useElements(scan, 4);
        const QStringList messages = check->messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(element->label() + QStringLiteral(": The range")),
                 qPrintable(messages.first()));
        ParamSys::discardPending();
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The moc include has to
// follow because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestConfigChecks)
#include "tst_configchecks.moc"

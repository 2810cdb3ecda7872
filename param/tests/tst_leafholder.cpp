/*
 * Tests the display side of leaves: a holder, kept as a child of its leaf, converts the stored
 * value into the user's units or into an index counted from one, and converts back what is written
 * to it. The tests share one pattern: build a preferences tree, take the lock, choose the unit
 * system, create a leaf under the root and talk to its holder. The tree is declared first and so
 * outlives the leaves and the lock. Changes wait in a transaction, which ends by delivery, by a
 * discard or when a lock scope closes.
 */
#include "param/derivedleafwithinput.h"
#include "param/leafholder.h"
#include "param/displayunits.h"
#include "param/paramsys.h"
#include "param/prefssection.h"
#include "param/startup.h"
#include "param/tests/prefstree.h"

#include "base/logger.h"
#include "base/unitlabels.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <thread>

using namespace hmi;
using namespace hmi::param;

namespace {
using Tree = test::PrefsTree;

// A leaf without a display side can return itself as its holder, as the derived leaves below show.
// The cast then yields null, so callers that use the result unchecked must have given the leaf a
// holder kind.
LeafHolder<double>* holderOf(DoubleLeaf& leaf)
{
    return dynamic_cast<LeafHolder<double>*>(leaf.holder());
}

// A quantity leaf with limits of its own.
class Bounded : public DoubleLeaf
{
public:
    // The limits are in the stored unit, not the shown one. They are set after the base
    // constructor has run, and virtual calls made in there do not reach the overrides below, so
    // the initial value is not held against them.
    Bounded(Param* parent, const QString& name, double value, int kind, double lower, double upper)
        : DoubleLeaf(parent, name, value, kind)
        , m_lower(lower)
        , m_upper(upper)
    {
    }
    double minimum() const override { return m_lower; }
    double maximum() const override { return m_upper; }
    double step() const override { return 0.1; }
    int decimals() const override { return 2; }

private:
    double m_lower;
    double m_upper;
};

// An index of ten entries, 0 to 9, of either signedness.
template <typename T>
class TenEntries : public ValueLeaf<T>
{
public:
    using ValueLeaf<T>::ValueLeaf;
    T minimum() const override { return 0; }
    T maximum() const override { return 9; }
};

// Shown from 1 to 10, and what is written from the display side is stored from 0.
template <typename T>
void checkIndexHolder()
{
    test::PrefsTree tree;
    ParamSysLocker locker;
    // The stored 4 is the fifth entry, hence the 5 shown below.
    TenEntries<T> index(&tree.root, QStringLiteral("index"), 4, IndexHolder);
    auto* holder = dynamic_cast<LeafHolder<T>*>(index.holder());
    QVERIFY(holder);
    QCOMPARE(holder->value(), T(5));
    QCOMPARE(holder->minimum(), T(1));
    QCOMPARE(holder->maximum(), T(10));
    QCOMPARE(holder->rangeMinimum(), T(1));
    // The default is not the initial value: a stored 0 is shown as 1, although this leaf started
    // at 4.
    QCOMPARE(holder->defaultValue(), T(1));
    QCOMPARE(holder->toString(), QStringLiteral("5"));
    QVERIFY(holder->accepts(10));
    // A shown 11 would be stored as 10, one past the leaf's maximum of 9.
    QVERIFY(!holder->accepts(11));
    // Text takes the same way back as a number does: "1" is stored as 0.
    QVERIFY(holder->setFromString(QStringLiteral("1")));
    QCOMPARE(index.value(), T(0));
    QVERIFY(holder->setValue(10));
    QCOMPARE(index.value(), T(9));
    // A shown 0 is no index: stored as a value that the leaf's check refuses.
    holder->setValue(0);
    QString message = QStringLiteral("");
    QCOMPARE(index.checkRange(message), 0);
    ParamSys::discardPending();
}

// Twice its source (any double leaf, a holder too), by default a length shown in the
// user's units.
class TwiceTheLength : public DerivedLeaf<double>
{
public:
    TwiceTheLength(Param* parent, ValueLeaf<double>* source, HolderKind holderKind = LengthHolder)
        : DerivedLeaf<double>(parent, QStringLiteral("twice"), holderKind)
        , m_source(source)
    {
        // Makes a change of the source mark this leaf dirty; without it a cached result would
        // outlive the change. The source is not owned and must live longer than this leaf.
        addSource(source);
    }
    bool recompute() const override
    {
        // Doubles what the source reports. If the source is a holder, that is the shown value:
        // 25.4 mm read as 1.0 in gives 2.0.
        store(2 * m_source->value());
        return true;
    }

private:
    ValueLeaf<double>* m_source;
};

// A length that refuses one value only.
class RefusesOne : public DoubleLeaf
{
public:
    // The leaf starts out holding the very value it refuses. That works because the base
    // constructor cannot reach the override of accepts, whose member is not yet set at that point.
    RefusesOne(Param* parent, double refused)
        : DoubleLeaf(parent, QStringLiteral("refusesOne"), refused, LengthHolder)
        , m_refused(refused)
    {
    }
    // The comparison is exact on purpose: a value that differs in its last digit is accepted, and
    // the test of standing refusals depends on that.
    bool accepts(const double& value) const override { return value != m_refused; }

private:
    double m_refused;
};

// With an input of 3 the value is 6, so a test can tell a write to the input from a write to the
// result.
class Doubled : public DerivedLeafWithInput<double>
{
public:
    using DerivedLeafWithInput<double>::DerivedLeafWithInput;
    bool recompute() const override
    {
        store(2 * input().value());
        return true;
    }
};
} // namespace

class TestLeafHolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Keeps the log quiet while the tests provoke refusals.
        setLogLevel(LogCritical);
        registerParamCore();
    }

    void conversions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("unitSystem");
        // A 0 here means that no unit is chosen for the leaf, and the test then leaves the choice
        // to the holder.
        QTest::addColumn<int>("unitCode");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("shown");
        QTest::addColumn<int>("shownUnit");
        QTest::newRow("length, metric") << int(LengthHolder) << 0 << 0 << 25.4 << 25.4 << int(LengthMm);
        QTest::newRow("length, imperial") << int(LengthHolder) << 1 << 0 << 25.4 << 1.0 << int(LengthIn);
        // 5900 / 25400 is about 0.232 inches per microsecond.
        QTest::newRow("velocity, imperial") << int(VelocityHolder) << 1 << 0 << 5900.0 << 5900.0 / 25400 << int(VelocityInUs);
        QTest::newRow("per length, imperial") << int(ReciprocalHolderC) << 1 << 0 << 1.0 << 25.4 << int(PerIn);
        QTest::newRow("time in ns") << int(TimeHolder) << 0 << int(TimeNs) << 2.5 << 2500.0 << int(TimeNs);
        QTest::newRow("time, nothing chosen") << int(TimeHolder) << 0 << 0 << 2.5 << 2.5 << int(TimeUs);
        // One millimetre per microsecond is 1e6 mm/s, and divided by 25.4 about 39370 in/s.
        QTest::newRow("rate in in/s") << int(RateHolder) << 1 << int(TimeS) << 1.0 << 1e6 / 25.4 << int(RateInS);
        QTest::newRow("frequency in MHz") << int(FrequencyHolder) << 0 << int(FrequencyMHz) << 5e6 << 5.0 << int(FrequencyMHz);
        QTest::newRow("frequency from the maximum") << int(FrequencyAutoHolder) << 0 << 0 << 5e6 << 5.0 << int(FrequencyMHz);
        // The stored ratio is in percent: 50 is a factor of 0.5, and 20 * log10(0.5) is about
        // -6.02 dB.
        QTest::newRow("ratio in dB") << int(RatioHolder) << 0 << int(LogRatio) << 50.0 << 20 * std::log10(0.5) << int(LogRatio);
        QTest::newRow("ratio, nothing chosen") << int(RatioHolder) << 1 << 0 << 50.0 << 50.0 << int(Ratio);
        QTest::newRow("data size") << int(DataSizeHolder) << 0 << 0 << 1536.0 << 1.5 << int(KiloBytes);
        // 1499 bytes stay in bytes although they exceed 1024, while the 1536 above are shown as
        // 1.5 kilobytes. The switch lies between the two.
        QTest::newRow("small data size") << int(DataSizeHolder) << 0 << 0 << 1499.0 << 1499.0 << int(Bytes);
    }
    void conversions()
    {
        QFETCH(int, kind);
        QFETCH(int, unitSystem);
        QFETCH(int, unitCode);
        QFETCH(double, stored);
        QFETCH(double, shown);
        QFETCH(int, shownUnit);
        Tree tree;
        ParamSysLocker locker;
        tree.setUnitSystem(unitSystem);
        DoubleLeaf leaf(&tree.root, QStringLiteral("leaf"), stored, kind);
        LeafHolder<double>* holder = holderOf(leaf);
        QVERIFY(holder);
        if (unitCode != 0)
            leaf.setHolderUnit(unitCode);
        QCOMPARE(holder->unit(), shownUnit);
        // The tolerance is relative for large values and absolute below 1, so a shown 0.23 is not
        // held to an impossibly small error.
        QVERIFY2(std::abs(holder->value() - shown) < 1e-9 * std::max(1.0, std::abs(shown)),
                 qPrintable(QString::number(holder->value(), 'g', 17)));
        // Writing the shown value back stores what was stored.
        holder->setValue(shown);
        // Looser than the check above, since the value has by now been converted in both
        // directions.
        QVERIFY(std::abs(leaf.value() - stored) < 1e-6 * std::max(1.0, std::abs(stored)));
        ParamSys::discardPending();
    }

    void holdersFollowTheUnitSystem()
    {
        Tree tree;
        ParamSysLocker locker;
        DoubleLeaf leaf(&tree.root, QStringLiteral("thickness"), 12.7, LengthHolder);
        LeafHolder<double>* holder = holderOf(leaf);
        QCOMPARE(holder->objectName(), QStringLiteral("thickness") + QLatin1String(holderSuffix));
        QCOMPARE(holder->parentParam(), &leaf);
        // A new holder has computed nothing yet; the read that follows does the conversion.
        QVERIFY(holder->isDirty());
        QCOMPARE(holder->value(), 12.7);
        // Ends the first transaction, so that the dirty state checked next comes from the change
        // of units.
        ParamSys::deliverNotifications();
        tree.setUnitSystem(1);
        QVERIFY(holder->isDirty());
        // 12.7 mm divided by 25.4 is half an inch.
        QCOMPARE(holder->value(), 0.5);
        QCOMPARE(holder->displayText(), QStringLiteral("thickness (in)"));
        QCOMPARE(holder->attribute(), int(Leaf::HolderAttribute));
        ParamSys::deliverNotifications();
    }

    void limitsDefaultAndStep()
    {
        Tree tree;
        ParamSysLocker locker;
        tree.setUnitSystem(1);
        // The upper limit of 254 mm is exactly 10 inches.
        Bounded bounded(&tree.root, QStringLiteral("gate"), 10, LengthHolder, 0, 254);
        LeafHolder<double>* holder = holderOf(bounded);
        QCOMPARE(holder->minimum(), 0.0);
        QCOMPARE(holder->maximum(), 10.0);
        // Two decimals of a millimetre become three in inches, as an inch is the coarser unit.
        QCOMPARE(holder->decimals(), 3);
        QCOMPARE(holder->step(), 0.004); // 0.1 mm is 0.0039 in: rounded to three decimals
        const auto editor = holder->traits(false).value<Leaf::Traits>(); // in inches, as shown
        // Entry 1 of the traits is the maximum and entry 3 the step, so an editor gets both in the
        // unit it displays.
        QCOMPARE(editor.value(1).toDouble(), 10.0);
        QCOMPARE(editor.value(3).toDouble(), 0.004);
        DoubleLeaf unbounded(&tree.root, QStringLiteral("free"), 0, LengthHolder);
        QCOMPARE(holderOf(unbounded)->maximum(), traits::largestDouble); // no bound stays no bound
        QVERIFY(holderOf(unbounded)->step() >= 0.01);

        // The holder's check speaks in display units when the owner refuses.
        bounded.setValue(300);
        QString message = QStringLiteral("");
        QCOMPARE(holder->validityMode(message), 0);
        QVERIFY2(message.contains(QLatin1String("in")) && message.contains(QLatin1String("10")), qPrintable(message));
        QString ownerMessage = QStringLiteral("");
        QCOMPARE(bounded.checkRange(ownerMessage), 0);
        QCOMPARE(ownerMessage, message); // the owner asks its holder first
        ParamSys::discardPending();
    }

    // Counts written in a larger unit are stored as whole counts, exact halves away from
    // zero and with no error of the rounding itself.
    void countsWrittenInLargerUnitsAreWhole_data()
    {
        QTest::addColumn<double>("count"); // what is written, in counts; shown in thousands
        QTest::addColumn<double>("stored");
        // Rounding halves to the even neighbour would give 2 here.
        QTest::newRow("half") << 2.5 << 3.0;
        // Adding 0.5 to this value gives exactly 1.0 in double arithmetic, so rounding by adding a
        // half and cutting off would store 1.
        QTest::newRow("just below a half") << 0.49999999999999994 << 0.0;
        QTest::newRow("below a half") << 1023.25 << 1023.0;
        // 2^52 + 1 keeps its low bit, as the low 32 bits of a count are what is stored.
        QTest::newRow("2^52 + 1") << 4503599627370497.0 << 1.0;
    }
    void countsWrittenInLargerUnitsAreWhole()
    {
        QFETCH(double, count);
        QFETCH(double, stored);
        Tree tree;
        ParamSysLocker locker;
        DoubleLeaf leaf(&tree.root, QStringLiteral("points"), 7, CountHolder);
        LeafHolder<double>* holder = holderOf(leaf);
        // The division by 1024 below is right for this unit only, so the unit is checked first.
        QCOMPARE(holder->unit(), int(KiloCount));
        holder->setValue(count / 1024); // exact: a power of two
        QCOMPARE(leaf.value(), stored);
        ParamSys::discardPending();
    }

    void indexesDatesAndPoints()
    {
        Tree tree;
        ParamSysLocker locker;
        UIntLeaf index(&tree.root, QStringLiteral("index"), 0, IndexHolder);
        auto* indexHolder = dynamic_cast<LeafHolder<quint32>*>(index.holder());
        QCOMPARE(indexHolder->value(), 1u);
        indexHolder->setValue(1);
        QCOMPARE(index.value(), 0u);
        QCOMPARE(indexHolder->minimum(), 1u);
        // One more than the highest quint32 would wrap to 0, so the shown maximum stays at that
        // value.
        QCOMPARE(indexHolder->maximum(), 4294967295u);

        const QDateTime utc(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
        DateTimeLeaf when(&tree.root, QStringLiteral("when"), utc, LocalTimeHolder);
        auto* whenHolder = dynamic_cast<LeafHolder<QDateTime>*>(when.holder());
        QCOMPARE(whenHolder->value().timeSpec(), Qt::LocalTime);
        // Dates compare equal when they mean the same instant, whatever their time zone. This is
        // why the line above checks the local time specification separately.
        QCOMPARE(whenHolder->value(), utc); // the same instant
        QCOMPARE(whenHolder->maximum(), ValueTraits<QDateTime>::highest());

        Point3Leaf point(&tree.root, QStringLiteral("point"), Point3{1, 2, 3}, TransformedPointHolder);
        auto* pointHolder = dynamic_cast<LeafHolder<Point3>*>(point.holder());
        QCOMPARE(pointHolder->value(), (Point3{1, 2, 3})); // the global frame is the identity
        // The point itself has no say here: the holder settles on two decimals.
        QCOMPARE(pointHolder->decimals(), 2);
        ParamSys::discardPending();
    }

    void indexHoldersCountFromOne()
    {
        // A failed check in the helper returns from the helper alone, so the signed run still
        // takes place after a failure in the unsigned one.
        checkIndexHolder<quint32>();
        checkIndexHolder<qint32>();
    }

    void derivedLeavesHaveADisplaySide()
    {
        Tree tree;
        ParamSysLocker locker;
        tree.setUnitSystem(1);
        // This source has no holder kind; the conversion to inches happens once, in the holder of
        // the leaf that doubles it.
        DoubleLeaf source(&tree.root, QStringLiteral("source"), 12.7);
        TwiceTheLength twice(&tree.root, &source);
        auto* holder = dynamic_cast<LeafHolder<double>*>(twice.holder());
        QVERIFY(holder);
        QCOMPARE(twice.children().size(), 2);
        QCOMPARE(twice.children().first(), holder);
        QCOMPARE(twice.children().last(), &twice.stamp());
        QCOMPARE(holder->value(), 1.0); // 25.4 mm computed, shown in inches
        source.setValue(25.4);
        // The change passes through two steps, from the source to the doubled leaf and from there
        // to its holder. 2 * 25.4 mm is 50.8 mm, shown as 2 inches.
        QVERIFY(holder->isDirty());
        QCOMPARE(holder->value(), 2.0);

        // The third argument asks for a display side. Without it the leaf serves as its own
        // holder, as the comparison below shows.
        Doubled withHolder(&tree.root, QStringLiteral("doubled"), true);
        Doubled without(&tree.root, QStringLiteral("plain"));
        QVERIFY(dynamic_cast<LeafHolder<double>*>(withHolder.holder()));
        QCOMPARE(without.holder(), &without);
        QCOMPARE(withHolder.input().holder(), &withHolder.input()); // the input never has one
        QVERIFY(withHolder.holder()->setProperty("value", 3.0)); // written through to the input
        QCOMPARE(withHolder.input().value(), 3.0);
        QCOMPARE(withHolder.value(), 6.0);
        ParamSys::discardPending();
    }

    // Counts entered in a larger unit are stored as whole counts, halves away from zero,
    // and a value just below a half is not taken for one.
    void dataSizeInputRoundsToWholeBytes_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<double>("stored");
        QTest::newRow("just below a half") << 0.49999999999999994 << 0.0;
        // Rounding halves to even would give 0 here, so this row tells the two rules apart.
        QTest::newRow("a half") << 0.5 << 1.0;
        QTest::newRow("two and a half") << 2.5 << 3.0;
        QTest::newRow("a whole kilobyte") << 1024.0 << 1024.0;
    }
    void dataSizeInputRoundsToWholeBytes()
    {
        QFETCH(double, bytes);
        QFETCH(double, stored);
        Tree tree;
        ParamSysLocker locker;
        // The starting size has to be large enough to be shown in kilobytes. A small one would be
        // shown in bytes, and dividing by 1024 would then write a wrong number.
        DoubleLeaf size(&tree.root, QStringLiteral("size"), 4096, DataSizeHolder);
        LeafHolder<double>* holder = holderOf(size);
        QCOMPARE(holder->unit(), int(KiloBytes));
        holder->setValue(bytes / 1024); // exact: a power of two
        QCOMPARE(size.value(), stored);
        ParamSys::discardPending();
    }

    void unitCodesAreChecked()
    {
        Tree tree;
        ParamSysLocker locker;
        DoubleLeaf time(&tree.root, QStringLiteral("time"), 1, TimeHolder);
        time.setHolderUnit(TimeUs);
        QCOMPARE(time.holder()->property("text").toString(), QStringLiteral("time (µs)"));
        // A length code does not fit a time leaf. The exception leaves the earlier choice
        // untouched, as the next line checks.
        QVERIFY_EXCEPTION_THROWN(time.setHolderUnit(LengthMm), Exception);
        QCOMPARE(holderOf(time)->unitCode(), int(TimeUs));
        DoubleLeaf plain(&tree.root, QStringLiteral("plain"), 1);
        // Caught by hand because the exception's code is compared, which the macro used above does
        // not offer. QFAIL is reached only if nothing was thrown.
        try {
            plain.setHolderUnit(TimeUs);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 5);
        }
        ParamSys::discardPending();
    }

    void pathModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("unitSystem");
        QTest::addColumn<double>("shown");
        QTest::addColumn<int>("unit");
        // Modes 0 and 2 double the depth, modes 1 and 3 do not.
        QTest::newRow("mode 0 doubles") << 0 << 0 << 20.0 << int(LengthMm);
        QTest::newRow("mode 1 imperial") << 1 << 1 << 10.0 / 25.4 << int(LengthIn);
        // Modes 2 and 3 divide by the velocity: 2 * 10 / 5 is 4 here and 10 / 5 is 2 in the next
        // row. The result is a time, so the imperial system set in this row does not alter it.
        QTest::newRow("mode 2 time") << 2 << 1 << 4.0 << int(TimeUs);
        QTest::newRow("mode 3 time") << 3 << 0 << 2.0 << int(TimeUs);
    }
    void pathModes()
    {
        QFETCH(int, mode);
        QFETCH(int, unitSystem);
        QFETCH(double, shown);
        QFETCH(int, unit);
        Tree tree;
        ParamSysLocker locker;
        tree.setUnitSystem(unitSystem);
        Param scan(&tree.root, QStringLiteral("scan"));
        // The mode and the velocity are siblings of the depth under agreed names, and they exist
        // before the depth and its holder are made.
        UIntLeaf pathMode(&scan, QLatin1String(pathModeName), quint32(mode));
        DoubleLeaf velocity(&scan, QLatin1String(velocityName), 5.0);
        DoubleLeaf depth(&scan, QStringLiteral("depth"), 10.0, ModeDoublingHolder);
        LeafHolder<double>* holder = holderOf(depth);
        QCOMPARE(holder->unit(), unit);
        QVERIFY(std::abs(holder->value() - shown) < 1e-9);
        holder->setValue(shown);
        QVERIFY(std::abs(depth.value() - 10.0) < 1e-9);
        // Modes 0 and 1 do not use the velocity for the shown value, yet the holder is expected to
        // be dirty in those rows too.
        velocity.setValue(10.0); // the holder follows its settings
        QVERIFY(holder->isDirty());
        ParamSys::discardPending();
    }

    // A holder follows its owner's changes once something hears it; before that, they pass
    // it by, and every read shows the owner's current value.
    void holdersFollowTheirOwnerOnceHeard_data()
    {
        QTest::addColumn<QString>("hearing");
        for (const char* row : {"nobody", "an observer", "a receiver", "a receiver in another thread"})
            QTest::newRow(row) << QString::fromLatin1(row);
    }

    void holdersFollowTheirOwnerOnceHeard()
    {
        QFETCH(QString, hearing);
        Tree tree;
        // Declared outside the lock scopes because the leaf has to live through several
        // transactions, each ended by the close of its scope.
        std::unique_ptr<DoubleLeaf> owner;
        {
            ParamSysLocker locker;
            tree.setUnitSystem(1);
            owner = std::make_unique<DoubleLeaf>(&tree.root, QStringLiteral("owner"), 25.4, LengthHolder);
        }
        LeafHolder<double>* holder = holderOf(*owner);
        std::unique_ptr<TwiceTheLength> observer;
        int heard = 0;
        const auto count = [&heard] { ++heard; };
        if (hearing == QLatin1String("an observer")) {
            ParamSysLocker locker;
            // The observer watches the holder and not the owner, so it depends on the holder
            // passing changes on. It doubles the shown 1.0 to 2.0.
            observer = std::make_unique<TwiceTheLength>(&tree.root, holder, NoHolder);
            QCOMPARE(observer->value(), 2.0);
        } else if (hearing == QLatin1String("a receiver")) {
            QObject::connect(holder, &Param::signalChanged, count);
        } else if (hearing == QLatin1String("a receiver in another thread")) {
            // The connection is made in another thread, and the join ensures it exists before the
            // test goes on. A plain callable without a receiver object is called directly by the
            // emitting thread, so the counter is not touched by two threads at once.
            std::thread([holder, count] { QObject::connect(holder, &Param::signalChanged, count); }).join();
        }
        const bool heardAtAll = hearing != QLatin1String("nobody");

        {
            ParamSysLocker locker;
            QCOMPARE(holder->value(), 1.0);
            owner->setValue(50.8);
            // With nobody listening the holder stays out of the transaction. The read below must
            // give the new 2.0 all the same.
            QCOMPARE(holder->isPending(), heardAtAll);
            QCOMPARE(holder->value(), 2.0);
            if (observer) {
                QVERIFY(observer->isDirty());
                QCOMPARE(observer->value(), 4.0);
            }
        }
        // The signal arrives once per transaction, after the lock scope has closed. The observer
        // row expects 0 because an observer is told as a dependent and not through the signal.
        QCOMPARE(heard, hearing.contains(QLatin1String("receiver")) ? 1 : 0);

        // A refused change leaves the holder showing the owner's value from before it.
        {
            ParamSysLocker locker;
            owner->setValue(76.2);
            // Reading here makes the holder and its observer compute from the value about to be
            // dropped, so the discard must also undo what they have cached.
            QCOMPARE(holder->value(), 3.0);
            if (observer)
                QCOMPARE(observer->value(), 6.0);
            ParamSys::discardPending();
            QCOMPARE(owner->value(), 50.8);
            QCOMPARE(holder->value(), 2.0);
            if (observer)
                QCOMPARE(observer->value(), 4.0);
        }
        ParamSysLocker locker;
        // The observer points to the holder, which belongs to the owner, so it has to go first.
        // Resetting both here destroys them while the lock is held.
        observer.reset();
        owner.reset();
        ParamSys::discardPending();
    }

    // The owner refuses its value while the holder, shown the value converted and taking it
    // back, passes it (a round trip that is off in the last digit): the refusal stands, with
    // the owner's message, instead of the two asking each other for ever.
    void aRefusalTheHolderPassesStands()
    {
        Tree tree;
        ParamSysLocker locker;
        tree.setUnitSystem(1);
        DoubleLeaf probe(&tree.root, QStringLiteral("probe"), 0, LengthHolder);
        double offByRoundTrip = 0;
        // Searches the tenths of a millimetre below 100 mm for one that does not survive the way
        // to inches and back unchanged. Zero stands for not found, which the check after the loop
        // turns into a failure.
        for (int i = 1; i < 1000 && offByRoundTrip == 0; ++i) {
            const double value = i * 0.1;
            if (holderOf(probe)->fromDisplay(holderOf(probe)->toDisplay(value)) != value)
                offByRoundTrip = value;
        }
        QVERIFY(offByRoundTrip != 0);
        RefusesOne owner(&tree.root, offByRoundTrip);
        // The holder converts its shown value back, gets a number off in the last digit and finds
        // it acceptable, while the owner refuses the exact one. This disagreement is the case
        // under test.
        QVERIFY(holderOf(owner)->accepts(holderOf(owner)->value()));
        QString message = QStringLiteral("");
        // The call has to return at all, as well as return false.
        QVERIFY(!owner.validate(message));
        QVERIFY(!message.isEmpty());
        ParamSys::discardPending();
    }

    void destroyingTheLeafTakesTheHolder()
    {
        Tree tree;
        ParamSysLocker locker;
        auto* leaf = new DoubleLeaf(&tree.root, QStringLiteral("leaf"), 1, LengthHolder);
        // Turns null by itself when the holder is destroyed, so it can still be tested after the
        // delete.
        QPointer<QObject> holder = leaf->holder();
        QCOMPARE(leaf->childCount(), 1);
        delete leaf;
        QVERIFY(!holder);
        // The holder was observing the unit system. An entry left behind would point to a
        // destroyed object at the next change of units.
        QVERIFY(tree.prefs->unitSystem().observers().isEmpty());
        ParamSys::discardPending();
    }
};

// Runs the tests in a core application, without a display.
QTEST_GUILESS_MAIN(TestLeafHolder)
#include "tst_leafholder.moc"

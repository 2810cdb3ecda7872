// The value-leaf classes of the model: their constants row against row, their stored
// names, their range messages, the holder units three of them offer, and their display
// limits in both unit systems.

#include "param/leafclasses.h"
#include "param/leafholder.h"
#include "param/paramref.h"
#include "param/paramsys.h"
#include "param/prefssection.h"
#include "param/startup.h"
#include "param/tests/prefstree.h"
#include "param/valueleaf_impl.h"

#include "base/logger.h"

#include <QtTest>

#include <QVector2D>
#include <QVector3D>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace hmi;
using namespace hmi::param;

namespace {

// A leaf held through its base class, together with the meta-type id read while the concrete class
// was still known. This lets one test body handle all the rows of a table.
struct Made
{
    std::unique_ptr<Leaf> leaf;
    int metaTypeId;
};
using Maker = std::function<Made()>;

// Returns a factory instead of a leaf, because the rows are built before the test body takes its
// lock. The body then creates as many fresh leaves as it needs.
template <typename L>
Maker maker()
{
    return [] {
        // The leaf has no parent and no holder; the unique_ptr in Made takes ownership on the next
        // line.
        auto* leaf = new L(nullptr, QStringLiteral("leaf"));
        return Made{std::unique_ptr<Leaf>(leaf), leaf->metaTypeId()};
    };
}

// A leaf of class L built holding a value: the one way to a value its setters refuse.
template <typename L>
Maker makerHolding(double value)
{
    // The value is captured by copy, since the factory runs long after this function has returned.
    return [value] {
        auto* leaf = new L(nullptr, QStringLiteral("leaf"), value);
        return Made{std::unique_ptr<Leaf>(leaf), leaf->metaTypeId()};
    };
}

// Whether a class offers setHolderUnit().
template <typename L, typename = void>
struct HasHolderUnit : std::false_type
{
};
// Chosen only if the expression leaf.setHolderUnit(0) compiles for an L; otherwise the
// substitution fails quietly and the false case above remains.
template <typename L>
struct HasHolderUnit<L, std::void_t<decltype(std::declval<L&>().setHolderUnit(0))>> : std::true_type
{
};
// Checked at compile time, so offering the setter on another of the listed classes, or losing it
// on one of these three, stops the build.
static_assert(HasHolderUnit<AmplitudeLeaf>::value && HasHolderUnit<TimeLeaf>::value && HasHolderUnit<RateLeaf>::value);
static_assert(!HasHolderUnit<PercentLeaf>::value && !HasHolderUnit<PercentOffsetLeaf>::value
              && !HasHolderUnit<LengthLeaf>::value && !HasHolderUnit<FrequencyLeaf>::value
              && !HasHolderUnit<StringLeaf>::value);

using Tree = test::PrefsTree;

// Gives an existing leaf class an upper limit chosen per instance. Virtual calls made while Base
// is being constructed still reach Base's own maximum(), so the chosen limit counts only from the
// end of construction.
template <typename Base>
class Limited : public Base
{
public:
    using T = typename Base::ValueType;
    Limited(Param* parent, const QString& name, const T& value, bool withHolder, T upper)
        : Base(parent, name, value, withHolder)
        , m_upper(upper)
    {
    }
    // Replaces the class bound with a real limit, which a holder then converts to its own unit.
    T maximum() const override { return m_upper; }

private:
    T m_upper;
};

using HolderProbe = std::function<void(Param*, QVector<int>&)>;

} // namespace

// Needed for these function types to serve as test data columns. The declarations have to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Maker)
Q_DECLARE_METATYPE(HolderProbe)

class TestLeafClasses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Redirects the standard paths to test locations, so that running the tests leaves the
        // user's own settings alone.
        QStandardPaths::setTestModeEnabled(true);
        // Keeps lesser log messages out of the test output, as many rows provoke refusals on
        // purpose.
        setLogLevel(LogCritical);
        registerParamCore();
    }

    // The constants of every class, as editors receive them: the stored class name, the
    // variant type, unit, decimals, and the traits (lower, upper, default, step, decimals).
    void constants_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("metaTypeId");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QVariantList>("traits");
        const double largest = std::numeric_limits<double>::max();
        const double floatMax = double(std::numeric_limits<float>::max());
        // Several classes use this round number as their bound instead of the end of the type's
        // range; the range messages further down still show it as no limit.
        const double noLower = -999999999.0;
        const double noUpper = 999999999.0;
        const int intMin = std::numeric_limits<qint32>::min();
        const int intMax = std::numeric_limits<qint32>::max();
        const uint uintMax = std::numeric_limits<quint32>::max();
        // The real classes share default 0 and step 1, so a row states only its limits and
        // decimals.
        auto reals = [](double lower, double upper, int decimals) {
            return QVariantList{lower, upper, 0.0, 1.0, decimals};
        };
        const QVariantList ints{intMin, intMax, 0, 1, 0};
        // The four values are unsigned but the decimals entry is a plain int; the test compares
        // entry types as well, so the suffixes matter.
        const QVariantList uints{0u, uintMax, 0u, 1u, 0};
        const QDateTime year1(QDate(1, 1, 1), QTime(0, 0));
        const QDateTime year1000000(QDate(1000000, 1, 1), QTime(0, 0));
        const QVector2D planeLimit(float(-largest), float(-largest));
        // The class name serves as both the row name and the expected stored name.
        auto row = [](const char* name, Maker make, int type, int unit, const QVariantList& traits) {
            QTest::newRow(name) << make << QString::fromLatin1(name) << type << unit << traits;
        };
        row("param::StringLeaf", maker<StringLeaf>(), QMetaType::QString, 0, {QString(), QString(), QString(), QString(), 9999});
        // For a boolean the limits are false and true, and the step is true.
        row("param::BooleanLeaf", maker<BooleanLeaf>(), QMetaType::Bool, 0, {false, true, false, true, 0});
        row("param::IntegerLeaf", maker<IntegerLeaf>(), QMetaType::Int, 0, ints);
        row("param::UnsignedLeaf", maker<UnsignedLeaf>(), QMetaType::UInt, 0, uints);
        row("param::VolumeLeaf", maker<VolumeLeaf>(), QMetaType::Double, 49, reals(0, noUpper, 0));
        row("param::FactorLeaf", maker<FactorLeaf>(), QMetaType::Double, 42, reals(noLower, noUpper, 1));
        row("param::TimeAttenuationLeaf", maker<TimeAttenuationLeaf>(), QMetaType::Double, 17, reals(noLower, noUpper, 2));
        // Same constants as IntegerLeaf; only the stored name tells the two apart.
        row("param::StateIntegerLeaf", maker<StateIntegerLeaf>(), QMetaType::Int, 0, ints);
        row("param::DistanceLeaf", maker<DistanceLeaf>(), QMetaType::Double, 2, reals(0, floatMax, 2));
        row("param::PathAttenuationLeaf", maker<PathAttenuationLeaf>(), QMetaType::Double, 15, reals(noLower, noUpper, 1));
        row("param::EncoderResolutionLeaf", maker<EncoderResolutionLeaf>(), QMetaType::Double, 27, reals(noLower, noUpper, 10));
        row("param::AmplitudeLeaf", maker<AmplitudeLeaf>(), QMetaType::Double, 26, reals(noLower, largest, 1));
        row("param::PointDensityLeaf", maker<PointDensityLeaf>(), QMetaType::Double, 52, reals(noLower, largest, 10));
        row("param::PitchLeaf", maker<PitchLeaf>(), QMetaType::Double, 19, reals(noLower, largest, 1));
        row("param::SampleCountLeaf", maker<SampleCountLeaf>(), QMetaType::Double, 43, reals(0, largest, 0));
        row("param::AttenuationLeaf", maker<AttenuationLeaf>(), QMetaType::Double, 15, reals(noLower, largest, 1));
        row("param::VelocityLeaf", maker<VelocityLeaf>(), QMetaType::Double, 3, reals(0, largest, 2));
        row("param::GainLeaf", maker<GainLeaf>(), QMetaType::Double, 13, reals(noLower, largest, 1));
        row("param::AngleLeaf", maker<AngleLeaf>(), QMetaType::Double, 40, reals(-floatMax, floatMax, 2));
        row("param::FrameIndexLeaf", maker<FrameIndexLeaf>(), QMetaType::UInt, 0, uints);
        row("param::TimeLeaf", maker<TimeLeaf>(), QMetaType::Double, 21, reals(noLower, largest, 10));
        // An empty list stands for a class that publishes no traits, which the test body checks
        // separately.
        row("param::SpacePointLeaf", maker<SpacePointLeaf>(), qMetaTypeId<Point3>(), 0, {});
        row("param::LawCountLeaf", maker<LawCountLeaf>(), QMetaType::Double, 47, reals(0, largest, 3));
        row("param::RealLeaf", maker<RealLeaf>(), QMetaType::Double, 0, reals(-largest, largest, 10));
        row("param::LengthLeaf", maker<LengthLeaf>(), QMetaType::Double, 2, reals(0, floatMax, 2));
        row("param::PlanePointLeaf", maker<PlanePointLeaf>(), qMetaTypeId<Point2>(), 0,
            {QVariant(planeLimit), QVariant(-planeLimit), QVariant(QVector2D()), QVariant(QVector2D()), 0});
        row("param::PercentLeaf", maker<PercentLeaf>(), QMetaType::Double, 26, reals(noLower, largest, 1));
        row("param::DataSizeLeaf", maker<DataSizeLeaf>(), QMetaType::Double, 30, reals(0, largest, 0));
        row("param::TimestampLeaf", maker<TimestampLeaf>(), QMetaType::QDateTime, 0,
            {year1, year1000000, QDateTime(), QDateTime(), 0});
        row("param::CoordinateLeaf", maker<CoordinateLeaf>(), QMetaType::Double, 2, reals(-floatMax, floatMax, 2));
        row("param::RateLeaf", maker<RateLeaf>(), QMetaType::Double, 4, reals(0, floatMax, 3));
        // One of the few rows with genuine limits: -200 and 200 are shown as numbers in messages,
        // not as no limit.
        row("param::PercentOffsetLeaf", maker<PercentOffsetLeaf>(), QMetaType::Double, 26, reals(-200, 200, 1));
        row("param::FrequencyLeaf", maker<FrequencyLeaf>(), QMetaType::Double, 25, reals(noLower, largest, 2));
    }
    void constants()
    {
        QFETCH(Maker, make);
        QFETCH(QString, className);
        QFETCH(int, metaTypeId);
        QFETCH(int, unit);
        QFETCH(QVariantList, traits);
        ParamSysLocker locker;
        Made one = make();
        // A second instance shows that the type name belongs to the class and not to the single
        // leaf.
        Made other = make();
        // Stored names: pinned texts, never the compiler's spelling.
        QCOMPARE(one.leaf->className(), className);
        // The type name is the chain of stored class names from the base down, for example
        // Param[param::Leaf][param::GainLeaf].
        QCOMPARE(one.leaf->typeName(), QStringLiteral("Param[param::Leaf][%1]").arg(className));
        QCOMPARE(other.leaf->typeName(), one.leaf->typeName());
        QCOMPARE(one.metaTypeId, metaTypeId);
        QCOMPARE(one.leaf->unit(), unit);
        // A leaf created without a holder acts as its own.
        QCOMPARE(one.leaf->holder(), one.leaf.get());
        QCOMPARE(one.leaf->isDiscrete(), metaTypeId == QMetaType::Bool);
        const QVariant described = one.leaf->traits(false);
        if (traits.isEmpty()) {
            QVERIFY(!described.isValid()); // the three-coordinate point publishes none
            return;
        }
        QCOMPARE(described.userType(), Leaf::traitsMetaTypeId());
        const Leaf::Traits entries = described.value<Leaf::Traits>();
        // Comparing the sizes first keeps the indexed access below within both lists.
        QCOMPARE(entries.size(), traits.size());
        for (int i = 0; i < traits.size(); ++i)
            QVERIFY2(entries.at(i) == traits.at(i) && entries.at(i).userType() == traits.at(i).userType(),
                     qPrintable(QStringLiteral("entry %1: %2").arg(i).arg(entries.at(i).toString())));
        QCOMPARE(one.leaf->traits(true).value<Leaf::Traits>(), entries); // the range limits are the limits
    }

    void classesSharingConstantsKeepTheirOwnNames()
    {
        ParamSysLocker locker;
        IntegerLeaf integer(nullptr, QStringLiteral("a"));
        StateIntegerLeaf state(nullptr, QStringLiteral("b"));
        QCOMPARE(integer.traits(false).value<Leaf::Traits>(), state.traits(false).value<Leaf::Traits>());
        QVERIFY(integer.typeName() != state.typeName());
        QVERIFY(UnsignedLeaf::staticTypeName() != FrameIndexLeaf::staticTypeName());
        // The same object is returned on each call, not an equal copy, so the addresses have to
        // match.
        QCOMPARE(&LengthLeaf::staticTypeName(), &LengthLeaf::staticTypeName());
        // A class derived from one continues its name.
        Limited<LengthLeaf> limited(nullptr, QStringLiteral("c"), 1, false, 10);
        // Limited stores no name of its own, so the inherited one is what gets written.
        QCOMPARE(limited.typeName(), LengthLeaf::staticTypeName());
    }

    // Range checks of the classes: the class bounds stand for "no limit" in the message.
    void rangeMessages_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        const QString none = leaftexts::noLimit();
        const double infinity = std::numeric_limits<double>::infinity();
        // The upper bound itself is still inside the range; only infinity lies beyond it.
        QTest::newRow("real: largest finite") << maker<RealLeaf>() << std::numeric_limits<double>::max() << 2 << "" << "";
        // The factory puts infinity into the leaf by construction, because setValue() in the test
        // body would refuse it.
        QTest::newRow("real: infinite") << makerHolding<RealLeaf>(infinity) << infinity << 0 << none << none;
        QTest::newRow("real: minus infinite") << makerHolding<RealLeaf>(-infinity) << -infinity << 0 << none << none;
        QTest::newRow("percent offset: on the limit") << maker<PercentOffsetLeaf>() << 200.0 << 2 << "" << "";
        QTest::newRow("percent offset: beyond") << maker<PercentOffsetLeaf>() << 200.5 << 0 << "-200" << "200";
        QTest::newRow("percent offset: below") << maker<PercentOffsetLeaf>() << -200.5 << 0 << "-200" << "200";
        QTest::newRow("length: negative") << maker<LengthLeaf>() << -0.5 << 0 << "0" << none;
        // A value 5e-10 below the limit of 0 is accepted, whereas -0.5 in the row above is not.
        QTest::newRow("length: within the tolerance") << maker<LengthLeaf>() << -5e-10 << 2 << "" << "";
        // 1e10 is above the bound of 999999999, yet both bounds read as no limit because they are
        // the class's own.
        QTest::newRow("factor: beyond its setting") << maker<FactorLeaf>() << 1e10 << 0 << none << none;
        // The bound is the lowest float, about -3.4e38, so -1e39 lies outside it although a double
        // can hold it.
        QTest::newRow("angle: below") << maker<AngleLeaf>() << -1e39 << 0 << none << none;
        // NaN has no place in an ordered range and has to be refused, even though it is neither
        // below nor above the limits.
        QTest::newRow("velocity: NaN") << makerHolding<VelocityLeaf>(std::nan("")) << std::nan("") << 0 << "0" << none;
    }
    void rangeMessages()
    {
        QFETCH(Maker, make);
        QFETCH(double, value);
        QFETCH(int, answer);
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        ParamSysLocker locker;
        Made made = make();
        // The factory hands out the base class; the typed setter and checkRange() are reached
        // through DoubleLeaf.
        auto* leaf = dynamic_cast<DoubleLeaf*>(made.leaf.get());
        QVERIFY(leaf);
        // Sets the value for rows built with maker(). For those built with makerHolding() the leaf
        // already holds it, and a refusal here leaves it there.
        leaf->setValue(value);
        QString message = QStringLiteral("");
        QCOMPARE(leaf->checkRange(message), answer);
        if (answer == 2)
            QCOMPARE(message, QString(""));
        else
            QCOMPARE(message, leaftexts::outOfRange(leaf->label(), leaf->displayText(), lower, upper));
        ParamSys::discardPending();
    }

    // Only three classes let their owner choose the holder's unit, each from its own set.
    void holderUnits_data()
    {
        QTest::addColumn<HolderProbe>("probe");
        QTest::addColumn<QVector<int>>("accepted");
        // The tag carries only a type: common_type of a single class names that class, so no leaf
        // has to be built just to select L.
        auto probe = [](auto tag) {
            using L = typename decltype(tag)::type;
            return HolderProbe([](Param* parent, QVector<int>& accepted) {
                L leaf(parent, QStringLiteral("leaf"), 1.0, true);
                auto* holder = dynamic_cast<LeafHolder<double>*>(leaf.holder());
                // On failure this returns from the lambda only; the calling test goes on and then
                // finds the list of accepted codes incomplete.
                QVERIFY(holder);
                // Tries every unit code, so the accepted list is complete: a code missing from the
                // expected set has to be refused, not just left untested.
                for (int code = 0; code < UnitCodeCount; ++code) {
                    const int before = holder->unitCode();
                    try {
                        leaf.setHolderUnit(code);
                        // Reached only if setHolderUnit() did not throw, so the list records
                        // exactly the accepted codes in ascending order.
                        accepted << code;
                        QCOMPARE(holder->unitCode(), code);
                    } catch (const Exception& e) {
                        QCOMPARE(e.code(), 5);
                        QVERIFY(e.message().startsWith(holder->path()));
                        // The message names the refused unit by its label, next to the path of the
                        // holder at its start.
                        QVERIFY(e.message().contains(labelTableText(code, false)));
                        QCOMPARE(holder->unitCode(), before); // a refused code changes nothing
                    }
                }
                // Each class accepts its own unit.
                leaf.setHolderUnit(leaf.unit());
                QCOMPARE(holder->unit(), leaf.unit());
            });
        };
        // The expected codes stand in ascending order because the probe tries them that way and
        // the lists are compared entry by entry.
        QTest::newRow("amplitude") << probe(std::common_type<AmplitudeLeaf>()) << QVector<int>{2, 8, 13, 26};
        QTest::newRow("time") << probe(std::common_type<TimeLeaf>()) << QVector<int>{20, 21, 22};
        QTest::newRow("rate") << probe(std::common_type<RateLeaf>()) << QVector<int>{4, 5, 10, 11, 21, 22};
    }
    void holderUnits()
    {
        QFETCH(HolderProbe, probe);
        QFETCH(QVector<int>, accepted);
        Tree tree;
        ParamSysLocker locker;
        QVector<int> found;
        // The leaf lives inside the probe, so it is gone again before the tree that holds its
        // parent.
        probe(&tree.root, found);
        QCOMPARE(found, accepted);
        ParamSys::discardPending();
    }

    void aLeafWithoutHolderHasNoUnitToChoose()
    {
        Tree tree;
        ParamSysLocker locker;
        // The holder argument is left out, so there is no display side whose unit could be set.
        // Even 13, which the holder of this class accepts, has to be refused.
        AmplitudeLeaf amplitude(&tree.root, QStringLiteral("amplitude"));
        try {
            amplitude.setHolderUnit(13);
            // Without this a silently ignored call would pass the test.
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 5);
            // With no holder to name, the message starts with the path of the leaf itself.
            QVERIFY(e.message().startsWith(amplitude.path()));
        }
        ParamSys::discardPending();
    }

    // What a holder shows of its class's limits: real bounds are converted, the class
    // bounds stay "no limit" in every unit system, and messages say so.
    void displayLimits_data()
    {
        QTest::addColumn<int>("unitSystem");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("factor");
        QTest::newRow("metric") << 0 << int(LengthMm) << 1.0;
        // The factor turns millimetres into inches: the 25.4 used below becomes 1, and the limit
        // of 254 becomes 10.
        QTest::newRow("imperial") << 1 << int(LengthIn) << 1.0 / 25.4;
    }
    void displayLimits()
    {
        QFETCH(int, unitSystem);
        QFETCH(int, unit);
        QFETCH(double, factor);
        Tree tree;
        ParamSysLocker locker;
        // Set before the leaves are created, so their holders start out in the chosen system.
        tree.setUnitSystem(unitSystem);
        const double floatMax = double(std::numeric_limits<float>::max());

        LengthLeaf length(&tree.root, QStringLiteral("length"), 25.4, true);
        auto* holder = dynamic_cast<LeafHolder<double>*>(length.holder());
        QVERIFY(holder);
        QCOMPARE(holder->unit(), unit);
        QCOMPARE(holder->value(), 25.4 * factor);
        QCOMPARE(holder->minimum(), 0.0);
        // The class bound is passed through without conversion; divided by 25.4 it would look like
        // a real limit.
        QCOMPARE(holder->maximum(), floatMax);
        // An inch is a coarser unit than a millimetre, so the imperial display gets one more
        // decimal.
        QCOMPARE(holder->decimals(), unitSystem == 1 ? 3 : 2);

        CoordinateLeaf coordinate(&tree.root, QStringLiteral("coordinate"), 0, true);
        // Entry 0 is the lower limit, which likewise stays unconverted.
        QCOMPARE(coordinate.holder()->property("traits").value<Leaf::Traits>().at(0).toDouble(), -floatMax);

        // Holds 300 against a limit of 254, so it is out of range from the start. In inches that
        // is about 11.81 against 10.
        Limited<LengthLeaf> gate(&tree.root, QStringLiteral("gate"), 300, true, 254);
        auto* gateHolder = dynamic_cast<LeafHolder<double>*>(gate.holder());
        // Compared with a margin, as the holder may convert in another order of operations than
        // the product here.
        QVERIFY(std::abs(gateHolder->maximum() - 254 * factor) < 1e-12);
        // The holder's message is in its own unit, its lower limit a real one, its upper one converted.
        QString message = QStringLiteral("");
        QCOMPARE(gate.checkRange(message), 0);
        QCOMPARE(message, leaftexts::outOfRange(gateHolder->label(), gateHolder->displayText(), QStringLiteral("0"),
                                                QVariant(gateHolder->maximum()).toString()));

        // Now the real lower limit of 0 is broken, while the upper one is still the class bound
        // and reads as no limit.
        length.setValue(-1);
        // Cleared again but not null, so that the next check writes a message of its own.
        message = QStringLiteral("");
        QCOMPARE(length.checkRange(message), 0);
        QCOMPARE(message, leaftexts::outOfRange(holder->label(), holder->displayText(), QStringLiteral("0"),
                                                leaftexts::noLimit()));
        ParamSys::discardPending();
    }

    void holdersOfOtherQuantities()
    {
        Tree tree;
        ParamSysLocker locker;
        tree.setUnitSystem(1);
        VelocityLeaf velocity(&tree.root, QStringLiteral("velocity"), 5900, true);
        QCOMPARE(velocity.holder()->property("text").toString(), QStringLiteral("velocity (in/µs)"));
        // 5900 / 25400 is about 0.2323; the stored value stays in the leaf's own unit and only the
        // holder converts.
        QVERIFY(std::abs(velocity.holder()->property("value").toDouble() - 5900 / 25400.0) < 1e-12);
        PathAttenuationLeaf attenuation(&tree.root, QStringLiteral("attenuation"), 1, true);
        // A quantity per length grows where a length shrinks: 1 per millimetre is 25.4 per inch.
        QCOMPARE(attenuation.holder()->property("value").toDouble(), 25.4);
        const QDateTime utc(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC);
        TimestampLeaf when(&tree.root, QStringLiteral("when"), utc, true);
        // The leaf is given a UTC time, and its holder presents it in local time.
        QCOMPARE(when.holder()->property("value").toDateTime().timeSpec(), Qt::LocalTime);
        // A display side chosen by the caller instead of the class's own.
        LengthLeaf plain(&tree.root, QStringLiteral("plain"), 2, PlainHolder);
        // The tree is still imperial, but the plain holder follows the leaf's own unit, so 2 stays
        // 2 and the text says mm.
        QCOMPARE(plain.holder()->property("value").toDouble(), 2.0);
        QCOMPARE(plain.holder()->property("text").toString(), QStringLiteral("plain (mm)"));
        // Values with no display side refuse to be given one.
        QVERIFY_EXCEPTION_THROWN(BooleanLeaf(&tree.root, QStringLiteral("flag"), false, true), Exception);
        QVERIFY_EXCEPTION_THROWN(PlanePointLeaf(&tree.root, QStringLiteral("point"), Point2{}, true), Exception);
        ParamSys::discardPending();
    }

    // A data size typed far beyond any count keeps its value instead of coming back as
    // whatever a 64-bit conversion makes of it; the range check then has the last word.
    void hugeCountsKeepTheirValue()
    {
        Tree tree;
        ParamSysLocker locker;
        DataSizeLeaf size(&tree.root, QStringLiteral("size"), 4096, true);
        auto* holder = dynamic_cast<LeafHolder<double>*>(size.holder());
        QCOMPARE(holder->unit(), int(KiloBytes));
        holder->setValue(2.5);
        // One kilobyte counts as 1024 here: 2.5 * 1024 = 2560.
        QCOMPARE(size.value(), 2560.0);
        holder->setValue(1e30);
        // The exact product is 1.024e33, far beyond a 64-bit integer. Comparing with 1e30 is
        // enough to tell it from a wrapped or clamped count.
        QVERIFY2(size.value() > 1e30, qPrintable(QString::number(size.value())));
        ParamSys::discardPending();
    }

    // Lists and readers create these classes by their stored names, each from a registry
    // of its own; a leaf created so starts at 0, with or without its display side.
    void registeredClassesAreCreatedByName_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("withHolder");
        QTest::newRow("real") << int(LeafClassId::Real) << "param::RealLeaf" << false;
        QTest::newRow("percent") << int(LeafClassId::Percent) << "param::PercentLeaf" << false;
        QTest::newRow("gain") << int(LeafClassId::Gain) << "param::GainLeaf" << false;
        QTest::newRow("angle") << int(LeafClassId::Angle) << "param::AngleLeaf" << false;
        // The only row whose leaf is created together with its display side.
        QTest::newRow("time") << int(LeafClassId::Time) << "param::TimeLeaf" << true;
    }
    void registeredClassesAreCreatedByName()
    {
        QFETCH(int, id);
        QFETCH(QString, className);
        QFETCH(bool, withHolder);
        ParamSysLocker locker;
        // A bare parent with no preferences above it, which the display text check further down
        // relies on.
        Param parent(nullptr, QStringLiteral("parent"));
        TypeRegistry* registry = leafClassRegistry(LeafClassId(id));
        QVERIFY(registry);
        // Asking twice gives the same registry, so the pointer may be compared and kept.
        QCOMPARE(registry, leafClassRegistry(LeafClassId(id)));
        QCOMPARE(registry->name(), className);
        Param* created = registry->create(&parent, QStringLiteral("created"), className);
        auto* leaf = dynamic_cast<DoubleLeaf*>(created);
        QVERIFY(leaf);
        QCOMPARE(created->parentParam(), &parent);
        QCOMPARE(created->className(), className);
        QCOMPARE(leaf->value(), 0.0);
        // The snapshot starts at 0 as well, so a new leaf does not look changed.
        QCOMPARE(leaf->snapshotValue(), 0.0);
        // Without a display side the leaf is its own holder, so the two pointers differ only when
        // a holder was made.
        QCOMPARE(leaf->holder() != leaf, withHolder);
        QCOMPARE(bool(dynamic_cast<LeafHolder<double>*>(leaf->holder())), withHolder);
        // Shown without any preferences in reach: the time unit follows no unit system.
        QVERIFY(!static_cast<Leaf*>(leaf->holder())->displayText().isEmpty());
        // A registry knows just its own class; the name of another existing leaf class is refused
        // with an exception and does not yield null.
        QVERIFY_EXCEPTION_THROWN(registry->create(&parent, QStringLiteral("other"), QStringLiteral("param::LengthLeaf")),
                                 Exception);
        ParamSys::discardPending();
    }

    void otherClassesHaveNoRegistry()
    {
        // A class not meant to be created by name yields null, so callers have to check the result
        // before using it.
        QVERIFY(!leafClassRegistry(LeafClassId::Length));
        QVERIFY(!leafClassRegistry(LeafClassId::String));
    }

    void referencesAreCreatedByName()
    {
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("parent"));
        TypeRegistry* registry = referenceRegistry();
        // The registry carries the stored name of the class, the same text that create() expects
        // below.
        QCOMPARE(registry->name(), ParamRef::staticClassName());
        Param* created = registry->create(&parent, QStringLiteral("ref"), ParamRef::staticClassName());
        QVERIFY(dynamic_cast<ParamRef*>(created));
        QCOMPARE(created->parentParam(), &parent);
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestLeafClasses)
#include "tst_leafclasses.moc"

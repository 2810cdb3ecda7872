/*
 * Tests the typed value leaves: how they take, refuse, commit and roll back values, write them as
 * texts and variants, compare and round them, and check them against limits. Table-driven tests
 * fill rows in a _data slot, and the slot of the same name runs once per row. Rows that need
 * leaves of different types carry a LeafMaker, which is called only once the tree lock is held.
 * Shaped supplies the overrides a derived class may give. A change stays pending until it is
 * delivered or discarded, so many tests end by doing one of the two.
 */
#include "base/typename.h"
#include "param/enumcatalogue.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/valueleaf_impl.h"

#include "base/logger.h"

#include <QtTest>

#include <QVector2D>
#include <QVector3D>

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

using namespace hmi::param;

namespace {

using LeafMaker = std::function<Leaf*()>;

// T picks the leaf type, so callers cast literals where it matters: holding(quint32(1)) builds an
// unsigned leaf, holding(1) an int leaf.
template <typename T>
LeafMaker holding(const T& value)
{
    // The value is captured by copy and the leaf is built when the maker runs. The row tables
    // therefore create no nodes, and the caller owns the one it gets.
    return [value] { return new ValueLeaf<T>(nullptr, QStringLiteral("leaf"), value); };
}

// A leaf of any value type with the decimals, limits or rules a derived class may give it.
template <typename T>
class Shaped : public ValueLeaf<T>
{
public:
    Shaped(const T& value, int places)
        : ValueLeaf<T>(nullptr, QStringLiteral("shaped"), value)
        , m_places(places)
    {
    }
    // The number serves several purposes in these tests: 2 writes 2.5 as "2.50", -2 rounds to
    // hundreds, and for a text leaf 20 is the greatest length allowed.
    int decimals() const override { return m_places; }
    // The optional is tested for presence, not for its value, so a limit of 0 or false counts as a
    // limit. Without one the class's own limit applies.
    T minimum() const override { return lower ? *lower : ValueLeaf<T>::minimum(); }
    T maximum() const override { return upper ? *upper : ValueLeaf<T>::maximum(); }
    // refuseAll stands for a rule beyond the limits: a value inside them is refused all the same.
    bool accepts(const T& value) const override { return !refuseAll && ValueLeaf<T>::accepts(value); }
    bool mayHoldNonFinite(const T&) const override { return holdsNonFinite; }
    int attribute() const override { return attributeCode; }

    // Set after construction, so they do not act on the initial value. A leaf can thus start
    // outside its own limits, as capped(200, 100) does in rangeTexts_data().
    std::optional<T> lower;
    std::optional<T> upper;
    bool refuseAll = false;
    bool holdsNonFinite = false;
    int attributeCode = Leaf::PlainLeaf;

private:
    int m_places;
};

// The attribute text of a leaf of any of the value types.
template <typename... T>
QString attributeTextOf(const Leaf* leaf)
{
    // Stays a null text when the leaf is of none of the listed types.
    QString text;
    // The text is asked for on the typed leaf, so the fold below tries a cast to each listed type.
    // The leaves here derive from one ValueLeaf type, so one cast succeeds and the others give
    // null and are skipped.
    const auto take = [&](const auto* typed) {
        if (typed)
            text = typed->attributeText();
    };
    (take(dynamic_cast<const ValueLeaf<T>*>(leaf)), ...);
    return text;
}

// Also the result the rounding tests expect when the step is zero.
const double largest = std::numeric_limits<double>::max();
// The first whole number too large for an unsigned 64-bit integer; a double holds it exactly
// because it is a power of two.
const double twoTo64 = 18446744073709551616.0;

} // namespace

// Lets QTest::addColumn and QFETCH carry makers in the row tables.
Q_DECLARE_METATYPE(LeafMaker)


class TestValueLeaf : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once, before the first test.
    void initTestCase()
    {
        // Sends QStandardPaths to separate test locations, so the user's own files are not
        // touched. It comes first so that a path looked up during registration is already a test
        // path.
        QStandardPaths::setTestModeEnabled(true);
        hmi::setLogLevel(hmi::LogCritical); // rejected texts are logged as errors
        registerParamCore();
    }

    // setValue() answers whether the value changed. Setting 5 over 5 must leave no trace: same
    // serial, no change flag, nothing queued. Setting 6 raises the serial and leaves the leaf
    // pending, and the snapshot is checked for 6 after delivery.
    void equalValuesChangeNothing()
    {
        ParamSysLocker locker;
        IntLeaf leaf(nullptr, QStringLiteral("leaf"), 5);
        const quint64 serial = leaf.serial();
        QVERIFY(!leaf.setValue(5));
        QCOMPARE(leaf.serial(), serial);
        QVERIFY(!leaf.isChanged());
        QVERIFY(!ParamSys::hasPendingNotifications());
        QVERIFY(leaf.setValue(6));
        QVERIFY(leaf.serial() > serial);
        QVERIFY(leaf.isPending());
        ParamSys::deliverNotifications();
        QCOMPARE(leaf.snapshotValue(), 6);
    }

    void doublesWithinTheToleranceAreEqual()
    {
        ParamSysLocker locker;
        DoubleLeaf leaf(nullptr, QStringLiteral("leaf"), 1.0);
        // A difference of 1e-10 lies within the tolerance, so the call reports no change and the
        // stored value stays exactly 1.0. The 1e-6 below lies outside it.
        QVERIFY(!leaf.setValue(1.0 + 1e-10));
        QCOMPARE(leaf.value(), 1.0);
        QVERIFY(leaf.setValue(1.0 + 1e-6));
        Shaped<double> mayHoldNaN(1.0, 10);
        mayHoldNaN.holdsNonFinite = true;
        QVERIFY(mayHoldNaN.setValue(std::nan("")));
        QVERIFY(mayHoldNaN.setValue(std::nan(""))); // NaN never equals itself
        // A point takes NaN coordinates without a special permission. Since NaN is unequal to
        // itself, setting the same point again counts as a change.
        Point3Leaf point(nullptr, QStringLiteral("point"), Point3{std::nan(""), 0, 0});
        QVERIFY(point.setValue(Point3{std::nan(""), 0, 0}));
        ParamSys::deliverNotifications();
    }

    // A double leaf holds no NaN or infinity unless its class allows it: every way of
    // setting it refuses one, and the value, its serial and the pending changes stay.
    void nonFiniteDoublesAreRefused_data()
    {
        QTest::addColumn<LeafMaker>("make");
        QTest::addColumn<double>("given");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const LeafMaker plain = holding(2.5);
        // Both limit optionals stay empty, so the class's own limits still apply. What differs
        // from the plain leaf is that Shaped answers mayHoldNonFinite() itself, with false.
        const LeafMaker unlimited = [] { return new Shaped<double>(2.5, 10); };
        QTest::newRow("NaN") << plain << nan;
        QTest::newRow("+inf") << plain << inf;
        QTest::newRow("-inf") << plain << -inf;
        QTest::newRow("NaN, no limits") << unlimited << nan;
        QTest::newRow("+inf, no limits") << unlimited << inf;
    }
    void nonFiniteDoublesAreRefused()
    {
        QFETCH(LeafMaker, make);
        QFETCH(double, given);
        ParamSysLocker locker;
        std::unique_ptr<Leaf> made(make());
        // Both makers build leaves over double, so the downcast needs no check.
        auto* leaf = static_cast<DoubleLeaf*>(made.get());
        const quint64 serial = leaf->serial();
        QVERIFY(!leaf->isStorable(given));
        // The three setters are tried one by one because each is an entry of its own.
        // QString::number() writes the values as "nan", "inf" and "-inf", so the text setter is
        // given a text that names the value rather than garbage.
        QVERIFY(!leaf->setValue(given));
        QVERIFY(!leaf->setFromVariant(given));
        QVERIFY(!leaf->setFromString(QString::number(given)));
        QCOMPARE(leaf->value(), 2.5);
        QCOMPARE(leaf->serial(), serial);
        QVERIFY(!ParamSys::hasPendingNotifications());
    }

    // A class that may hold them writes them as texts that read back as the same value.
    void nonFiniteDoublesReadBackWhereAllowed_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<QString>("text");
        // QTestData turns a plain char literal into a QString, which is why literals fit a QString
        // column.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "nan";
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << "inf";
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "-inf";
    }
    void nonFiniteDoublesReadBackWhereAllowed()
    {
        QFETCH(double, given);
        QFETCH(QString, text);
        ParamSysLocker locker;
        Shaped<double> leaf(2.5, 10);
        leaf.holdsNonFinite = true;
        // The leaf starts at the finite 2.5, so taking the given value must report a change.
        QVERIFY(leaf.setValue(given));
        QCOMPARE(leaf.toString(), text);
        Shaped<double> read(2.5, 10);
        read.holdsNonFinite = true;
        QVERIFY(read.setFromString(leaf.toString()));
        // NaN is unequal to itself, so this compares whether both are NaN. Equality is checked
        // just for the infinities.
        QCOMPARE(std::isnan(read.value()), std::isnan(given));
        if (!std::isnan(given))
            QCOMPARE(read.value(), given);
        ParamSys::discardPending();
    }

    void protectedLeavesRefuse()
    {
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("parent"));
        TextLeaf leaf(&parent, QStringLiteral("leaf"), QStringLiteral("a"));
        // The protection is set on the parent, not on the leaf, so the test shows that it reaches
        // down to children.
        parent.setProtectionMode(Param::Protected);
        // "b" differs from the stored "a", so false here means refused and not merely unchanged.
        QVERIFY(!leaf.setValue(QStringLiteral("b")));
        QVERIFY(!leaf.setFromString(QStringLiteral("b")));
        QVERIFY(!leaf.setFromVariant(QStringLiteral("b")));
        QCOMPARE(leaf.value(), QStringLiteral("a"));
    }

    void refusedTransactionsRollBack()
    {
        class Positive : public IntLeaf
        {
        public:
            using IntLeaf::IntLeaf;
            // Refuses negative values by answering 0. It reads the value already stored, which is
            // why a bad value gets in first and is taken back later.
            int validityMode(QString&) const override { return value() >= 0 ? 1 : 0; }
        };
        Positive leaf(nullptr, QStringLiteral("leaf"), 3);
        const quint64 before = leaf.serial();
        // No lock is held here, so the call is a transaction of its own. It returns true because
        // the value was stored, yet by the next line the value is 3 again.
        QVERIFY(leaf.setValue(-1)); // stored, then refused at the release
        QCOMPARE(leaf.value(), 3);
        // The rollback restores the value but not the serial, so code that watches the serial
        // still sees that something happened.
        QVERIFY(leaf.serial() > before);
        {
            // Both calls belong to one transaction. The refused -2 takes the accepted 7 with it,
            // and the leaf returns to 3, the value from before the lock.
            ParamSysLocker locker;
            leaf.setValue(7);
            leaf.setValue(-2);
        }
        QCOMPARE(leaf.value(), 3);
    }

    void variants_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("expected");
        QTest::newRow("int") << QVariant(4) << true << 4;
        QTest::newRow("double") << QVariant(4.4) << true << 4;
        QTest::newRow("digits") << QVariant(QStringLiteral("12")) << true << 12;
        // Text counts as convertible to a number even when it holds none. The failed conversion
        // gives 0, and that 0 is stored.
        QTest::newRow("letters give 0") << QVariant(QStringLiteral("abc")) << true << 0;
        // No conversion from date-time to int exists, so the leaf refuses it and keeps the 9 it
        // was built with.
        QTest::newRow("date-time cannot convert") << QVariant(QDateTime::currentDateTime()) << false << 9;
    }
    void variants()
    {
        QFETCH(QVariant, input);
        QFETCH(bool, accepted);
        QFETCH(int, expected);
        ParamSysLocker locker;
        IntLeaf leaf(nullptr, QStringLiteral("leaf"), 9);
        // The setter answers true for a change, so a row that was accepted but expected the
        // initial 9 would have to give false.
        QCOMPARE(leaf.setFromVariant(input), accepted && expected != 9);
        QCOMPARE(leaf.value(), expected);
        ParamSys::discardPending();
    }

    void pointVariantsUseVectors()
    {
        ParamSysLocker locker;
        Point3Leaf leaf(nullptr, QStringLiteral("leaf"));
        // The variant form of a point is Qt's vector, which holds single-precision floats. 1, 2
        // and 3 are exact in both precisions, so the comparison below can be exact.
        QVERIFY(leaf.setFromVariant(QVector3D(1, 2, 3)));
        QCOMPARE(leaf.value(), (Point3{1, 2, 3}));
        QCOMPARE(leaf.toVariant().userType(), int(QMetaType::QVector3D));
        ParamSys::discardPending();
    }

    // A record is read in place: the address stays the leaf's while the value changes,
    // and a revert brings the committed value back to that address.
    void recordReadInPlace()
    {
        ParamSysLocker locker;
        Point3Leaf leaf(nullptr, QStringLiteral("leaf"), Point3{1, 2, 3});
        // Taken before the change and read after it: the pointer must not go stale when the leaf
        // gets a new value.
        const Point3* stored = leaf.valuePtr();
        QVERIFY(leaf.setValue(Point3{4, 5, 6}));
        QCOMPARE(leaf.valuePtr(), stored);
        QCOMPARE(*stored, (Point3{4, 5, 6}));
        leaf.revert();
        QCOMPARE(*stored, leaf.value());
        ParamSys::discardPending();
    }

    void texts()
    {
        ParamSysLocker locker;
        IntLeaf integer(nullptr, QStringLiteral("i"));
        // Leading blanks are skipped and reading stops at the first character that is no digit, so
        // "  12abc" gives 12.
        QVERIFY(integer.setFromString(QStringLiteral("  12abc")));
        QCOMPARE(integer.value(), 12);
        // A text without a number is read as 0, not refused. The call reports a change because the
        // leaf held 12.
        QVERIFY(integer.setFromString(QStringLiteral("abc")));
        QCOMPARE(integer.value(), 0);
        DoubleLeaf real(nullptr, QStringLiteral("d"), 1.0);
        QVERIFY(real.setFromString(QStringLiteral("letters")));
        QCOMPARE(real.value(), 0.0);
        // Trailing text is ignored for single numbers. Points are stricter and refuse such a
        // coordinate, as the row "1;2x;3" in pointTexts_data() shows.
        QVERIFY(real.setFromString(QStringLiteral("2.5mm")));
        QCOMPARE(real.value(), 2.5);
        BoolValueLeaf flag(nullptr, QStringLiteral("b"));
        QVERIFY(flag.setFromString(QStringLiteral("true")));
        QCOMPARE(flag.toString(), QStringLiteral("true"));
        DateTimeLeaf when(nullptr, QStringLiteral("t"));
        // Local time with milliseconds. The text below carries no zone, so it must be read as
        // local time to match.
        const QDateTime moment(QDate(2024, 2, 29), QTime(13, 14, 15, 160));
        QVERIFY(when.setFromString(moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))));
        QCOMPARE(when.value(), moment);
        QVERIFY(when.setFromString(when.toString()) == false); // its own text reads back as the same value
        ParamSys::discardPending();
    }

    // One rule for the texts of both point types: exactly their number of coordinates,
    // each a whole number text; anything else is refused and changes nothing.
    void pointTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("coordinates");
        QTest::addColumn<bool>("accepted");
        // The coordinates expected afterwards. Refused rows repeat the 9s the leaves start with,
        // and z is unused for two coordinates.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("three numbers") << "1.5;-2;3e2" << 3 << true << 1.5 << -2.0 << 300.0;
        QTest::newRow("blanks around numbers") << " 1 ; 2 ;3 " << 3 << true << 1.0 << 2.0 << 3.0;
        // Infinite coordinates are accepted here, whereas a plain double leaf refuses an infinity.
        QTest::newRow("infinities") << "inf;1;-inf" << 3 << true << infinity << 1.0 << -infinity;
        QTest::newRow("infinities of two") << "-inf;inf" << 2 << true << -infinity << infinity << 0.0;
        QTest::newRow("two numbers for three") << "1;2" << 3 << false << 9.0 << 9.0 << 9.0;
        QTest::newRow("four numbers for three") << "1;2;3;4" << 3 << false << 9.0 << 9.0 << 9.0;
        QTest::newRow("another separator") << "1 , 2 x 3" << 3 << false << 9.0 << 9.0 << 9.0;
        QTest::newRow("letters") << "abc" << 3 << false << 9.0 << 9.0 << 9.0;
        QTest::newRow("letters for two") << "abc" << 2 << false << 9.0 << 9.0 << 0.0;
        QTest::newRow("one coordinate not a number") << "1;2x;3" << 3 << false << 9.0 << 9.0 << 9.0;
        QTest::newRow("empty coordinate") << "1;;3" << 3 << false << 9.0 << 9.0 << 9.0;
    }
    void pointTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, coordinates);
        QFETCH(bool, accepted);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        ParamSysLocker locker;
        Point2Leaf plane(nullptr, QStringLiteral("p"), Point2{9, 9});
        Point3Leaf space(nullptr, QStringLiteral("p"), Point3{9, 9, 9});
        // The cast gives both branches the common type Leaf&, without which the conditional would
        // not compile.
        Leaf& leaf = coordinates == 2 ? static_cast<Leaf&>(plane) : space;
        // The setter answers true for a change, so an accepted row must give a point other than
        // the initial 9s.
        QCOMPARE(leaf.setFromString(text), accepted);
        if (coordinates == 2)
            QCOMPARE(plane.value(), (Point2{x, y}));
        else
            QCOMPARE(space.value(), (Point3{x, y, z}));
        // Whatever was taken reads back from the leaf's own text unchanged.
        const QVariant taken = leaf.toVariant();
        // False means that nothing changed: the leaf's own text parsed to exactly the stored
        // point. For refused rows this checks the initial 9s.
        QVERIFY(!leaf.setFromString(leaf.toString()));
        QCOMPARE(leaf.toVariant(), taken);
        ParamSys::discardPending();
    }

    void twoCoordinateTexts()
    {
        ParamSysLocker locker;
        Point2Leaf leaf(nullptr, QStringLiteral("p"), Point2{9, 9});
        // Three coordinates are refused outright; the extra one is not dropped to make a point of
        // two.
        QVERIFY(!leaf.setFromString(QStringLiteral("1;2;3")));
        QVERIFY(!leaf.setFromString(QStringLiteral("1;x")));
        QVERIFY(leaf.setFromString(QStringLiteral("0.1;-7")));
        QCOMPARE(leaf.value(), (Point2{0.1, -7}));
        // Texts are exact: a value reads back from its own text unchanged.
        const Point2 precise{1.0 / 3.0, 123456.789012345};
        leaf.setValue(precise);
        // One third needs the full digits of a double. The text must therefore come from the
        // stored doubles and not from the variant, whose vector holds single precision.
        QVERIFY(!leaf.setFromString(leaf.toString()));
        QCOMPARE(leaf.value(), precise);
        ParamSys::discardPending();
    }

    void numbersIgnoreTheProcessLocale()
    {
        // With a null locale argument setlocale() just reports the current locale.
        const char* previous = std::setlocale(LC_ALL, nullptr);
        // Copied at once, because a later setlocale() call may overwrite the text that the pointer
        // refers to.
        const QByteArray saved = previous ? QByteArray(previous) : QByteArray("C");
        // A failed call leaves the locale as it was, so skipping the test needs no restore.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            QSKIP("no German locale on this machine");
        ParamSysLocker locker;
        DoubleLeaf leaf(nullptr, QStringLiteral("d"));
        // German writes a comma as the decimal separator. A parser that followed the C locale
        // would stop at the point and read 2 instead of 2.75.
        leaf.setFromString(QStringLiteral("2.75"));
        // Restored before the checks: a failing QCOMPARE returns from the function and would leave
        // the German locale set for the tests that follow.
        std::setlocale(LC_ALL, saved.constData());
        QCOMPARE(leaf.value(), 2.75);
        QCOMPARE(leaf.toString(), QStringLiteral("2.75"));
        ParamSys::discardPending();
    }

    // The text and variant forms of every value type.
    void textForms_data()
    {
        QTest::addColumn<LeafMaker>("make");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("roundedText");
        QTest::addColumn<int>("variantType");
        QTest::addColumn<QString>("attributeText");
        const QDateTime utc(QDate(2024, 2, 29), QTime(13, 14, 15, 160), Qt::UTC);
        QTest::newRow("bool") << holding(true) << "true" << "true" << int(QMetaType::Bool) << "Plain:bool";
        QTest::newRow("int") << holding(qint32(-7)) << "-7" << "-7" << int(QMetaType::Int) << "Plain:int";
        // The largest unsigned value. Passing through a signed int on the way to the text would
        // turn it into -1.
        QTest::newRow("unsigned") << holding(quint32(4294967295u)) << "4294967295" << "4294967295"
                                  << int(QMetaType::UInt) << "Plain:unsigned int";
        QTest::newRow("double") << LeafMaker([] { return new Shaped<double>(2.5, 2); }) << "2.5" << "2.50"
                                << int(QMetaType::Double) << "Plain:double";
        // The exact text needs 17 significant digits to tell this sum from 0.3, while the rounded
        // text shows the ten decimals of an ordinary double leaf.
        QTest::newRow("double, shortest exact text") << holding(0.1 + 0.2) << "0.30000000000000004"
                                                     << "0.3000000000" << int(QMetaType::Double) << "Plain:double";
        QTest::newRow("text") << holding(QStringLiteral("a b")) << "a b" << "a b" << int(QMetaType::QString)
                              << "Plain:QString";
        QTest::newRow("date-time in UTC") << holding(utc) << "2024-02-29T13:14:15.160Z" << "2024-02-29T13:14:15.160Z"
                                          << int(QMetaType::QDateTime) << "Plain:QDateTime";
        // Points round to whole numbers by default, so 1.6 becomes 2 and -2.4 becomes -2 in the
        // rounded text. The exact text keeps the decimals.
        QTest::newRow("two coordinates") << holding(Point2{1.6, -2.4}) << "1.6;-2.4" << "2;-2"
                                         << int(QMetaType::QVector2D) << "Plain:param::Point2";
        QTest::newRow("two coordinates, two decimals")
            << LeafMaker([] { return new Shaped<Point2>(Point2{1.6, -2.4}, 2); }) << "1.6;-2.4" << "1.60;-2.40"
            << int(QMetaType::QVector2D) << "Plain:param::Point2";
        // Halves round away from zero, so -0.5 becomes -1, while 1.25 becomes 1.
        QTest::newRow("three coordinates") << holding(Point3{1.25, -0.5, 3}) << "1.25;-0.5;3" << "1;-1;3"
                                           << int(QMetaType::QVector3D) << "Plain:param::Point3";
        QTest::newRow("three coordinates, two decimals")
            << LeafMaker([] { return new Shaped<Point3>(Point3{1.25, -0.5, 3}, 2); }) << "1.25;-0.5;3"
            << "1.25;-0.50;3.00" << int(QMetaType::QVector3D) << "Plain:param::Point3";
        QTest::newRow("attribute without a name")
            << LeafMaker([] {
                   auto* leaf = new Shaped<qint32>(1, 0);
                   // A code for which no attribute name is known. The text must then show the
                   // number marked as bad; the enum's name in the expected text is computed, so it
                   // follows the demangler in use.
                   leaf->attributeCode = 6;
                   return leaf;
               })
            << "1" << "1" << int(QMetaType::Int)
            << hmi::demangledTypeName<LeafAttribute>(false) + QStringLiteral("::6(BAD):int");
    }
    void textForms()
    {
        QFETCH(LeafMaker, make);
        QFETCH(QString, text);
        QFETCH(QString, roundedText);
        QFETCH(int, variantType);
        QFETCH(QString, attributeText);
        ParamSysLocker locker;
        // Declared after the locker, so the leaf is destroyed before the lock is released.
        std::unique_ptr<Leaf> leaf(make());
        QCOMPARE(leaf->toString(), text);
        // A new leaf has no pending change, so its snapshot gives the same text as its value.
        QCOMPARE(leaf->snapshotToString(), text);
        QCOMPARE(leaf->roundedText(), roundedText);
        QCOMPARE(leaf->toVariant().userType(), variantType);
        QVERIFY(leaf->equals(leaf->toVariant()));
        // The value can also be read by name through Qt's property system and must have the same
        // variant form there.
        QCOMPARE(leaf->property("value"), leaf->toVariant());
        // The attribute text names the value type.
        const QString described
            = attributeTextOf<bool, qint32, quint32, double, QString, QDateTime, Point2, Point3>(leaf.get());
        QCOMPARE(described, attributeText);
        // Its own text reads back as the same value.
        QVERIFY(!leaf->setFromString(text));
    }

    // A value's text is the one its variant gives, which stored files hold: the limits
    // of each type, and doubles of every magnitude and length of digits (a fixed sample
    // of bit patterns over the whole range).
    void valueTextsAreTheVariantsTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        // The value becomes part of the row name, so a failure names the number that caused it.
        for (const qint32 value : {std::numeric_limits<qint32>::min(), -1, 0, 7, std::numeric_limits<qint32>::max()})
            QTest::addRow("int %d", value) << QVariant(value);
        for (const quint32 value : {0u, 1u, std::numeric_limits<quint32>::max()})
            QTest::addRow("unsigned %u", value) << QVariant(value);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("true") << QVariant(true);
        // Covers zero with both signs, the sizes around which number texts tend to switch to an
        // exponent, and the ends of the range, down to the smallest subnormal.
        for (const double value : {0.0, -0.0, 1.0, -0.1, 0.1 + 0.2, 5e6, 1e-7, 123456789.0, 1e21, 1e-5, 1e-4, 1e16,
                                   123456.789e3, std::numeric_limits<double>::min(),
                                   std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                                   -std::numeric_limits<double>::max()})
            QTest::addRow("double %.17g", value) << QVariant(value);
        // The fixed seed gives the same sequence, and so the same rows, on each run.
        QRandomGenerator random(62);
        for (int i = 0; i < 2000; ++i) {
            const quint64 bits = random.generate64();
            double value = 0;
            // Copies the bits unchanged. Assigning the integer would convert its numeric value and
            // reach just a narrow band of large doubles.
            std::memcpy(&value, &bits, sizeof value);
            // Skips patterns that encode NaN or an infinity. They have all 11 exponent bits set,
            // about one pattern in 2048, so roughly one of the 2000 is dropped.
            if (std::isfinite(value))
                QTest::addRow("double %.17g", value) << QVariant(value);
        }
    }
    void valueTextsAreTheVariantsTexts()
    {
        QFETCH(QVariant, value);
        ParamSysLocker locker;
        std::unique_ptr<Leaf> leaf;
        // The variant's type picks the leaf. Whatever is not int, unsigned or bool lands in the
        // last branch, so a row of a new type needs a branch of its own.
        if (value.userType() == QMetaType::Int)
            leaf = std::make_unique<IntLeaf>(nullptr, QStringLiteral("leaf"), value.toInt());
        else if (value.userType() == QMetaType::UInt)
            leaf = std::make_unique<UIntLeaf>(nullptr, QStringLiteral("leaf"), value.toUInt());
        else if (value.userType() == QMetaType::Bool)
            leaf = std::make_unique<BoolValueLeaf>(nullptr, QStringLiteral("leaf"), value.toBool());
        else
            leaf = std::make_unique<DoubleLeaf>(nullptr, QStringLiteral("leaf"), value.toDouble());
        QCOMPARE(leaf->toVariant(), value);
        // The leaf's text is compared with what QVariant writes, not with literals, so both must
        // agree on digits and exponent form.
        QCOMPARE(leaf->toString(), value.toString());
        QCOMPARE(leaf->snapshotToString(), value.toString());
    }

    // equals(): a variant converted to the value type, a failed conversion counting as
    // the type's default; exact for doubles; single precision for the points.
    void variantComparison_data()
    {
        QTest::addColumn<LeafMaker>("make");
        QTest::addColumn<QVariant>("other");
        QTest::addColumn<bool>("equal");
        const QDateTime moment(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
        // "abc" converts to 0 and so equals a leaf holding 0, just as setFromVariant() would store
        // it.
        QTest::newRow("int 0, letters") << holding(qint32(0)) << QVariant(QStringLiteral("abc")) << true;
        QTest::newRow("int 5, a double") << holding(qint32(5)) << QVariant(5.0) << true;
        QTest::newRow("int 5, 6") << holding(qint32(5)) << QVariant(6) << false;
        QTest::newRow("unsigned, a negative int") << holding(quint32(1)) << QVariant(-1) << false;
        // equals() is stricter than setValue(), which takes values 1e-10 apart for the same.
        QTest::newRow("double, 1e-12 apart") << holding(1.0) << QVariant(1.0 + 1e-12) << false;
        QTest::newRow("double, its text") << holding(2.5) << QVariant(QStringLiteral("2.5")) << true;
        QTest::newRow("bool, its text") << holding(true) << QVariant(QStringLiteral("true")) << true;
        QTest::newRow("text") << holding(QStringLiteral("a")) << QVariant(QStringLiteral("A")) << false;
        // The text is no date, so it converts to a null date-time, which equals the null one held.
        QTest::newRow("null date-time, letters") << holding(QDateTime()) << QVariant(QStringLiteral("abc")) << true;
        QTest::newRow("the same date-time") << holding(moment) << QVariant(moment) << true;
        QTest::newRow("a millisecond later") << holding(moment) << QVariant(moment.addMSecs(1)) << false;
        // Neighbouring floats near 0.1 lie about 7e-9 apart, so an extra 1e-12 vanishes when the
        // coordinate is narrowed to single precision.
        QTest::newRow("point, the same in single precision")
            << holding(Point3{0.1 + 1e-12, 0.2, 0.3}) << QVariant(QVector3D(0.1f, 0.2f, 0.3f)) << true;
        QTest::newRow("point, another") << holding(Point3{0.1, 0.2, 0.3}) << QVariant(QVector3D(0.1f, 0.2f, 0.4f))
                                        << false;
        QTest::newRow("plane point") << holding(Point2{0.1, 0.2}) << QVariant(QVector2D(0.1f, 0.2f)) << true;
        QTest::newRow("plane point, another") << holding(Point2{0.1, 0.2}) << QVariant(QVector2D(0.2f, 0.1f)) << false;
    }
    void variantComparison()
    {
        QFETCH(LeafMaker, make);
        QFETCH(QVariant, other);
        QFETCH(bool, equal);
        ParamSysLocker locker;
        std::unique_ptr<Leaf> leaf(make());
        QCOMPARE(leaf->equals(other), equal);
    }

    void pointVariantsAreTheirOwnTypes()
    {
        ParamSysLocker locker;
        Point2Leaf plane(nullptr, QStringLiteral("plane"));
        Point3Leaf space(nullptr, QStringLiteral("space"));
        // metaTypeId() names the leaf's own value type, although toVariant() gives a Qt vector.
        // Code that matches the two ids against each other would fail for points.
        QCOMPARE(plane.metaTypeId(), qMetaTypeId<Point2>());
        QCOMPARE(space.metaTypeId(), qMetaTypeId<Point3>());
        QVERIFY(plane.metaTypeId() >= QMetaType::User && plane.metaTypeId() != space.metaTypeId());
        // A leaf of three coordinates describes no traits, whichever flag is passed; one of two
        // coordinates does.
        QVERIFY(!space.traits(false).isValid());
        QVERIFY(!space.traits(true).isValid());
        const Leaf::Traits planeTraits = plane.traits(false).value<Leaf::Traits>();
        // The first entry comes in the variant form of the value, a vector. Entry 4 is the plain
        // number 0, matching the whole-number rounding of points.
        QCOMPARE(planeTraits.at(0).userType(), int(QMetaType::QVector2D));
        QCOMPARE(planeTraits.at(4), QVariant(0));
    }

    void valueLists_data()
    {
        QTest::addColumn<LeafMaker>("make");
        QTest::addColumn<QVariantList>("values");
        // Of the types in this table bool alone lists its values, false before true. The others
        // give an empty list.
        QTest::newRow("bool") << holding(false) << QVariantList{false, true};
        QTest::newRow("int") << holding(qint32(0)) << QVariantList{};
        QTest::newRow("unsigned") << holding(quint32(0)) << QVariantList{};
        QTest::newRow("double") << holding(0.0) << QVariantList{};
        QTest::newRow("date-time") << holding(QDateTime()) << QVariantList{};
        QTest::newRow("plane point") << holding(Point2{}) << QVariantList{};
        QTest::newRow("point") << holding(Point3{}) << QVariantList{};
    }
    void valueLists()
    {
        QFETCH(LeafMaker, make);
        QFETCH(QVariantList, values);
        ParamSysLocker locker;
        std::unique_ptr<Leaf> leaf(make());
        // Leaves built by holding() keep their class's limits, which exclude neither bool value,
        // so both lists must be the same.
        for (bool onlyAccepted : {false, true}) {
            QVariantList listed;
            for (const NamedValue& entry : leaf->values(onlyAccepted))
                listed << entry.second;
            QCOMPARE(listed, values);
        }
        // A leaf counts as discrete exactly when it has values to list.
        QCOMPARE(leaf->isDiscrete(), !values.isEmpty());
    }

    void onlyAcceptedValuesAreOffered()
    {
        ParamSysLocker locker;
        Shaped<bool> flag(false, 0);
        // With false as the upper limit, true lies above it. The filtered list then holds one
        // entry, while the unfiltered one still holds both.
        flag.upper = false;
        const NamedValueList offered = flag.values(true);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().second, QVariant(false));
        QCOMPARE(flag.values(false).size(), 2);
    }

    // Rounding to the decimals' step, halves away from zero; a value too large to count
    // in steps keeps its value instead of passing through a 64-bit integer.
    void roundingDoubles_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        // 1.125 is exact in binary, so this is a true half and tests the rule itself and not a
        // representation error.
        QTest::newRow("exact halves, up") << 2 << 1.125 << 1.13;
        QTest::newRow("exact halves, down") << 2 << -1.125 << -1.13;
        QTest::newRow("on the step") << 1 << -2.5 << -2.5;
        QTest::newRow("whole numbers") << 0 << 2.5 << 3.0;
        // The largest double below one half. Adding 0.5 and cutting off the fraction would give 1,
        // because the sum itself rounds up to 1.0.
        QTest::newRow("just below a half") << 0 << 0.49999999999999994 << 0.0;
        // Doubles of this size are spaced 1 apart. Adding 0.5 would land halfway between two of
        // them and could move the value to the next even number.
        QTest::newRow("2^52 + 1 stays") << 0 << 4503599627370497.0 << 4503599627370497.0;
        // Negative decimals count to the left of the point: 1250 is 12.5 steps of 100, which
        // rounds to 13 steps, or 1300.
        QTest::newRow("hundreds") << -2 << 1250.0 << 1300.0;
        QTest::newRow("hundreds, negative") << -2 << -1249.0 << -1200.0;
        // Ten to the power of -400 is too small for a double, so the step becomes 0. The expected
        // result is then the largest double, for negative values too.
        QTest::newRow("zero step") << 400 << 5.0 << largest;
        QTest::newRow("zero step, negative") << 400 << -5.0 << largest;
        // The largest double below 2^64, so the count of steps still fits an unsigned 64-bit
        // integer. In the next row it no longer does.
        QTest::newRow("just below 2^64 steps") << 0 << 18446744073709549568.0 << 18446744073709549568.0;
        QTest::newRow("2^64 steps") << 0 << twoTo64 << twoTo64;
        QTest::newRow("three times 2^64") << 0 << 3 * twoTo64 << 3 * twoTo64;
        QTest::newRow("large negative") << 0 << -1e25 << -1e25;
        QTest::newRow("large at two decimals") << 2 << 1e300 << 1e300;
        // With ten decimals the number of steps exceeds the range of a double, so the value must
        // be kept as it is.
        QTest::newRow("largest double") << 10 << largest << largest;
        QTest::newRow("infinite") << 2 << std::numeric_limits<double>::infinity()
                                  << std::numeric_limits<double>::infinity();
    }
    void roundingDoubles()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(double, rounded);
        ParamSysLocker locker;
        Shaped<double> leaf(value, decimals);
        QCOMPARE(leaf.rounded(value), rounded);
        // The points round each coordinate the same way.
        Shaped<Point3> point(Point3{}, decimals);
        // A zero step sends the coordinate 0 to the largest double as well; with other steps 0
        // stays 0.
        const double zeroStep = decimals == 400 ? largest : 0.0;
        // Rounding is symmetric, so -value must give -rounded. The zero step is the exception,
        // giving the largest double for both signs.
        QCOMPARE(point.rounded(Point3{value, -value, 0}),
                 (Point3{rounded, decimals == 400 ? largest : -rounded, zeroStep}));
        Shaped<Point2> plane(Point2{}, decimals);
        QCOMPARE(plane.rounded(Point2{value, 0}), (Point2{rounded, zeroStep}));
    }

    void roundingKeepsTheSign()
    {
        ParamSysLocker locker;
        Shaped<double> leaf(0, 2);
        // The result is a negative zero, which compares equal to 0, so the sign bit has to be
        // asked for.
        QVERIFY(std::signbit(leaf.rounded(-0.001)));
        QVERIFY(std::isnan(leaf.rounded(std::nan(""))));
        QCOMPARE(leaf.roundedText(), QStringLiteral("0.00"));
        Shaped<double> hundreds(-1234, -2);
        // Rounded to hundreds, the text shows no decimal point and no decimals.
        QCOMPARE(hundreds.roundedText(), QStringLiteral("-1200"));
    }

    void roundingIntegers_data()
    {
        QTest::addColumn<int>("decimals");
        // 64-bit columns hold the ranges of both the signed and the unsigned leaf, so one row
        // serves the two.
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("rounded");
        QTest::addColumn<qint64>("roundedUnsigned");
        const qint64 intMax = std::numeric_limits<qint32>::max();
        const qint64 uintMax = std::numeric_limits<quint32>::max();
        QTest::newRow("whole numbers stay") << 0 << qint64(123456789) << qint64(123456789) << qint64(123456789);
        QTest::newRow("more decimals change nothing") << 5 << qint64(7) << qint64(7) << qint64(7);
        QTest::newRow("hundreds, half") << -2 << qint64(150) << qint64(200) << qint64(200);
        QTest::newRow("hundreds, below half") << -2 << qint64(149) << qint64(100) << qint64(100);
        // 2147483647 rounds to 2147483650, which does not fit a signed 32-bit integer, so the
        // signed leaf keeps its value. The unsigned leaf has room and rounds.
        QTest::newRow("beyond the type keeps the value") << -1 << intMax << intMax << qint64(2147483650);
        // The -1 is a filler: the value is too large for the signed leaf, so the test skips that
        // part. The unsigned result would be 4294967300 and does not fit either.
        QTest::newRow("beyond unsigned keeps the value") << -1 << uintMax << qint64(-1) << uintMax;
        // As for doubles, a zero step gives the largest value of the type.
        QTest::newRow("zero step") << 400 << qint64(5) << intMax << uintMax;
    }
    void roundingIntegers()
    {
        QFETCH(int, decimals);
        QFETCH(qint64, value);
        QFETCH(qint64, rounded);
        QFETCH(qint64, roundedUnsigned);
        ParamSysLocker locker;
        if (value <= std::numeric_limits<qint32>::max()) {
            Shaped<qint32> signedLeaf(0, decimals);
            QCOMPARE(qint64(signedLeaf.rounded(qint32(value))), rounded);
            // Negative values must mirror the positive ones, so -150 gives -200. Requiring
            // negative decimals leaves out the zero step row, whose result is the type's maximum
            // and not a mirrored value.
            if (decimals < 0 && value > 0)
                QCOMPARE(qint64(signedLeaf.rounded(qint32(-value))), -rounded);
        }
        Shaped<quint32> unsignedLeaf(0, decimals);
        QCOMPARE(qint64(unsignedLeaf.rounded(quint32(value))), roundedUnsigned);
    }

    void equalRounded()
    {
        ParamSysLocker locker;
        Shaped<double> whole(0, 0);
        QVERIFY(whole.equalRounded(1.0, 1.0 + 5e-10));
        // Equality is judged after rounding: 1.4 and 0.6 both become 1, though they lie 0.8 apart.
        QVERIFY(whole.equalRounded(1.4, 0.6));
        QVERIFY(!whole.equalRounded(1.0, 2.0));
        // With so many decimals that rounding keeps every digit, doubles still compare
        // within the tolerance, points exactly.
        const double y = 0.1;
        // The very next double after 0.1, the smallest difference that can exist there.
        const double nextY = std::nextafter(y, 1.0);
        Shaped<double> fine(0, 300);
        QVERIFY(fine.equalRounded(y, nextY));
        Shaped<Point3> point(Point3{}, 300);
        QVERIFY(!point.equalRounded(Point3{1, y, 2}, Point3{1, nextY, 2}));
        Shaped<Point3> wholePoint(Point3{}, 0);
        QVERIFY(wholePoint.equalRounded(Point3{1.2, 2, 3}, Point3{0.9, 2.4, 3}));
        Shaped<Point2> plane(Point2{}, 300);
        QVERIFY(!plane.equalRounded(Point2{1, y}, Point2{1, nextY}));
        Shaped<Point2> wholePlane(Point2{}, 1);
        // With one decimal 1.01 and 0.99 both become 1.0, and 2.04 becomes 2.0.
        QVERIFY(wholePlane.equalRounded(Point2{1.01, 2}, Point2{0.99, 2.04}));
    }

    // The range check of every value type and its texts.
    void rangeTexts_data()
    {
        QTest::addColumn<LeafMaker>("make");
        // checkRange() answers 2 for an accepted value and 0 for a refused one.
        QTest::addColumn<int>("answer");
        // Tells which text a refusal must give: the one that names the limits, or the one for a
        // value refused by a rule.
        QTest::addColumn<bool>("byLimits");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        const QString none = leaftexts::noLimit();
        auto capped = [](qint32 value, qint32 upper) {
            return LeafMaker([=] {
                auto* leaf = new Shaped<qint32>(value, 0);
                leaf->upper = upper;
                return leaf;
            });
        };
        auto plane = [](Point2 value) {
            return LeafMaker([=] {
                auto* leaf = new Shaped<Point2>(value, 0);
                leaf->lower = Point2{0, 0};
                leaf->upper = Point2{10, 10};
                return leaf;
            });
        };
        // Works for any value type: decltype(value) picks the Shaped leaf that matches the
        // argument.
        auto refusing = [](auto value) {
            return LeafMaker([=] {
                auto* leaf = new Shaped<decltype(value)>(value, 0);
                leaf->refuseAll = true;
                return leaf;
            });
        };
        // The smallest int, written as a subtraction because 2147483648 does not fit an int before
        // the minus is applied.
        QTest::newRow("int: class limits accept every value") << holding(qint32(-2147483647 - 1)) << 2 << false << "" << "";
        // The lower limit is still the class's own, and the text reports that as no limit instead
        // of printing the smallest int.
        QTest::newRow("int: own upper limit") << capped(200, 100) << 0 << true << none << "100";
        QTest::newRow("int: a short lower limit stays") << LeafMaker([] {
            auto* leaf = new Shaped<qint32>(-5, 0);
            leaf->lower = -1;
            return leaf;
        }) << 0 << true << "-1" << none;
        // The unsigned lower bound is printed as "0" even though the leaf sets none itself, unlike
        // the int case above.
        QTest::newRow("unsigned: own upper limit") << LeafMaker([] {
            auto* leaf = new Shaped<quint32>(7, 0);
            leaf->upper = 6u;
            return leaf;
        }) << 0 << true << "0" << "6";
        QTest::newRow("bool: short limits stay") << LeafMaker([] {
            auto* leaf = new Shaped<bool>(true, 0);
            leaf->upper = false;
            return leaf;
        }) << 0 << true << "false" << "false";
        // For texts the decimals act as the greatest length, so 21 characters exceed 20. The
        // refusal uses the limits text, with both limits empty.
        QTest::newRow("text: longer than allowed") << LeafMaker([] {
            return new Shaped<QString>(QString(21, QLatin1Char('x')), 20);
        }) << 0 << true << "" << "";
        QTest::newRow("text: as long as allowed") << LeafMaker([] {
            return new Shaped<QString>(QString(20, QLatin1Char('x')), 20);
        }) << 2 << false << "" << "";
        // The rows from here to the NaN one pin the rule for two coordinates: a point passes when
        // both lie strictly between the limits, or when it equals one of the two limit points.
        // Thus {0, 0} and {10, 10} pass, while {0, 5} and {10, 5} on the edges are refused.
        QTest::newRow("plane point: inside") << plane({5, 5}) << 2 << false << "" << "";
        QTest::newRow("plane point: upper corner") << plane({10, 10}) << 2 << false << "" << "";
        QTest::newRow("plane point: lower corner") << plane({0, 0}) << 2 << false << "" << "";
        QTest::newRow("plane point: on the lower edge") << plane({0, 5}) << 0 << true << "0;0" << "10;10";
        QTest::newRow("plane point: on the upper edge") << plane({10, 5}) << 0 << true << "0;0" << "10;10";
        QTest::newRow("plane point: above") << plane({5, 11}) << 0 << true << "0;0" << "10;10";
        QTest::newRow("plane point: below") << plane({-1, 5}) << 0 << true << "0;0" << "10;10";
        // Comparisons with NaN are false, so such a coordinate cannot count as lying between the
        // limits.
        QTest::newRow("plane point: NaN") << plane({std::nan(""), 5}) << 0 << true << "0;0" << "10;10";
        // Passes because it equals the class's upper limit point; one infinite coordinate, as in
        // the next row, is refused.
        QTest::newRow("plane point: on the class limit") << holding(Point2{largest, largest}) << 2 << false << "" << "";
        QTest::newRow("plane point: beyond the class limits")
            << holding(Point2{std::numeric_limits<double>::infinity(), 0}) << 0 << true << none << none;
        QTest::newRow("plane point: refused by a rule") << refusing(Point2{1, 1}) << 0 << false << "" << "";
        // Three coordinates have no range check of their own, so even NaN and the extremes pass;
        // just a rule can refuse them.
        QTest::newRow("point: every point") << holding(Point3{std::nan(""), largest, -largest}) << 2 << false << ""
                                            << "";
        QTest::newRow("point: refused by a rule") << refusing(Point3{1, 1, 1}) << 0 << false << "" << "";
        // The range check lets date-times through even where they lie outside the class's limits,
        // as the null one here and the year -5 below do.
        QTest::newRow("date-time: the null one") << holding(QDateTime()) << 2 << false << "" << "";
        QTest::newRow("date-time: before year 1") << holding(QDateTime(QDate(-5, 1, 1), QTime(0, 0))) << 2 << false
                                                  << "" << "";
        QTest::newRow("date-time: refused by a rule") << refusing(QDateTime::currentDateTime()) << 0 << false << ""
                                                      << "";
        QTest::newRow("double: refused by a rule") << refusing(1.0) << 0 << false << "" << "";
    }
    void rangeTexts()
    {
        QFETCH(LeafMaker, make);
        QFETCH(int, answer);
        QFETCH(bool, byLimits);
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        ParamSysLocker locker;
        std::unique_ptr<Leaf> leaf(make());
        // Empty but not null, which is how a caller asks for a text. The null string further down
        // asks for none and must stay null.
        QString message = QStringLiteral("");
        // On refusal the text must name the leaf's label and its displayed value, and for limits
        // both bounds, as the comparisons below spell out.
        QCOMPARE(leaf->checkRange(message), answer);
        if (answer == 2)
            QCOMPARE(message, QStringLiteral(""));
        else if (byLimits)
            QCOMPARE(message, leaftexts::outOfRange(leaf->label(), leaf->displayText(), lower, upper));
        else
            QCOMPARE(message, leaftexts::refusedValue(leaf->label(), leaf->displayText()));
        // A caller that wants no text gets none.
        QString none;
        QCOMPARE(leaf->checkRange(none), answer);
        QVERIFY(none.isNull());
        QString validation;
        QCOMPARE(leaf->validate(validation), answer == 2);
        // A node on its way out is valid whatever it holds.
        leaf->prepareRemoval();
        // The same leaf may have been refused just above; once its removal is prepared, the answer
        // must be true even for those rows.
        QVERIFY(leaf->validate(validation));
    }

    // A value is read under the tree lock: a thread without it waits for the writer's
    // transaction to end and sees its committed value.
    void readsWaitForTheLock()
    {
        IntLeaf leaf(nullptr, QStringLiteral("leaf"), 1);
        // Starts at 0, a value the leaf does not hold in this test, so 0 means that the reader has
        // not got through yet.
        std::atomic<int> seen{0};
        std::thread reader;
        {
            ParamSysLocker locker;
            const int depth = ParamSys::depth();
            QCOMPARE(leaf.value(), 1);
            QCOMPARE(ParamSys::depth(), depth); // the owner reads without touching the lock
            leaf.setValue(2);
            // Started while this thread holds the lock, so value() has to block inside the reader.
            reader = std::thread([&] { seen = leaf.value(); });
            // Gives the reader time to start and reach the lock. A read that did not wait would
            // most likely have stored a value by then.
            QTest::qWait(50);
            QCOMPARE(seen.load(), 0); // still waiting for the lock
            // Replaces the 2 within the same transaction. The reader must see the final 3 and not
            // the value that was current when it began to wait.
            leaf.setValue(3);
        }
        // Joined after the locker's scope has ended; joining inside it would deadlock, since the
        // reader waits for that lock.
        reader.join();
        QCOMPARE(seen.load(), 3);
        QCOMPARE(ParamSys::depth(), 0);
    }

    void dateTimeTexts()
    {
        ParamSysLocker locker;
        // A UTC time reads back from its text as the same instant and kind.
        const QDateTime utc(QDate(2024, 6, 1), QTime(12, 0, 0, 5), Qt::UTC);
        DateTimeLeaf when(nullptr, QStringLiteral("when"));
        QVERIFY(when.setFromString(DateTimeLeaf(nullptr, QStringLiteral("t"), utc).toString()));
        QCOMPARE(when.value(), utc);
        QCOMPARE(when.value().timeSpec(), Qt::UTC);
        // Delivery makes this time the committed one, so that the change below is pending against
        // it.
        ParamSys::deliverNotifications();
        // The snapshot text shows the committed time while a change is pending.
        const QString committed = when.toString();
        when.setValue(utc.addDays(1));
        QCOMPARE(when.snapshotToString(), committed);
        QVERIFY(when.toString() != committed);
        // A null time writes an empty text and reads back as null.
        when.setValue(QDateTime());
        QCOMPARE(when.toString(), QString());
        const Leaf::Traits described = when.traits(false).value<Leaf::Traits>();
        const QDateTime year1(QDate(1, 1, 1), QTime(0, 0));
        const QDateTime year1000000(QDate(1000000, 1, 1), QTime(0, 0));
        // The entries start with the lowest and highest time of the class, the same two that
        // dateTimesReadBackFromTheirTexts_data() uses as limits.
        QCOMPARE(described, (Leaf::Traits{year1, year1000000, QDateTime(), QDateTime(), 0}));
        ParamSys::discardPending();
    }

    // Every date-time the leaf takes, its own limits included, is written so that it reads
    // back as the same time of the same kind; years beyond four digits carry a sign.
    void dateTimesReadBackFromTheirTexts_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        const QTime noon(12, 0, 0, 5);
        // Local times are written without a suffix, UTC times with a Z and fixed offsets with
        // their hours and minutes.
        QTest::newRow("the class's minimum") << QDateTime(QDate(1, 1, 1), QTime(0, 0))
                                             << "0001-01-01T00:00:00.000";
        QTest::newRow("last four-digit year") << QDateTime(QDate(9999, 12, 31), noon, Qt::UTC)
                                              << "9999-12-31T12:00:00.005Z";
        QTest::newRow("first five-digit year") << QDateTime(QDate(10000, 2, 29), noon, Qt::UTC)
                                               << "+10000-02-29T12:00:00.005Z";
        QTest::newRow("the class's maximum") << QDateTime(QDate(1000000, 1, 1), QTime(0, 0))
                                             << "+1000000-01-01T00:00:00.000";
        QTest::newRow("before the first year") << QDateTime(QDate(-44, 3, 15), noon, Qt::UTC)
                                               << "-0044-03-15T12:00:00.005Z";
        // The offset is in seconds: 5 * 3600 + 1800 makes five and a half hours, written as
        // -05:30.
        QTest::newRow("with an offset") << QDateTime(QDate(12345, 6, 7), noon, Qt::OffsetFromUTC, -(5 * 3600 + 1800))
                                        << "+12345-06-07T12:00:00.005-05:30";
        QTest::newRow("null") << QDateTime() << "";
    }
    void dateTimesReadBackFromTheirTexts()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        ParamSysLocker locker;
        const DateTimeLeaf written(nullptr, QStringLiteral("written"), value);
        QCOMPARE(written.toString(), text);
        // Starts at a time that no row uses, so reading the row's text, the empty one included,
        // must report a change.
        DateTimeLeaf read(nullptr, QStringLiteral("read"), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        QVERIFY(read.setFromString(text));
        QCOMPARE(read.value(), value);
        // QDateTime compares instants, so two times of different kinds can be equal. Null state,
        // kind and offset are therefore checked separately.
        QCOMPARE(read.value().isNull(), value.isNull());
        QCOMPARE(read.value().timeSpec(), value.timeSpec());
        QCOMPARE(read.value().offsetFromUtc(), value.offsetFromUtc());
        ParamSys::discardPending();
    }

    void unreadableDateTimesAreNull_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no such day") << "+10000-02-30T12:00:00.000Z";
        QTest::newRow("no time") << "+10000-02-28";
        // QDate's calendar has no year 0; year -1 is followed directly by year 1.
        QTest::newRow("year 0") << "+0000-01-01T00:00:00.000";
        QTest::newRow("letters") << "+1000a-01-01T00:00:00.000";
    }
    void unreadableDateTimesAreNull()
    {
        QFETCH(QString, text);
        ParamSysLocker locker;
        DateTimeLeaf read(nullptr, QStringLiteral("read"), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        // An unreadable text is not refused: it replaces the year 2000 with a null time and so
        // counts as a change.
        QVERIFY(read.setFromString(text));
        QVERIFY(read.value().isNull());
        ParamSys::discardPending();
    }

    void typeNames()
    {
        ParamSysLocker locker;
        IntLeaf a(nullptr, QStringLiteral("a"));
        IntLeaf b(nullptr, QStringLiteral("b"));
        // Compares addresses, not texts: the name must be kept in one place and handed out by
        // reference, not built anew for each call.
        QCOMPARE(&IntLeaf::staticTypeName(), &IntLeaf::staticTypeName());
        QCOMPARE(a.typeName(), b.typeName());
        // The type name is a path that begins with that of the base class, so a prefix test can
        // tell whether a node is a leaf.
        QVERIFY(a.typeName().startsWith(Leaf::staticTypeName()));
        QVERIFY(a.typeName() != DoubleLeaf::staticTypeName());
        QCOMPARE(a.holder(), &a);
        QCOMPARE(a.kind(), int(Leaf::ValueKind));
        QCOMPARE(a.dataType(), int(QMetaType::Int));
        QVERIFY(IntLeaf::valueList().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestValueLeaf)
#include "tst_valueleaf.moc"

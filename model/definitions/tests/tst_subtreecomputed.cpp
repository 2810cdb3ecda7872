// The computing classes of the named subtrees, each under a small owner of the shape
// it reads: the product of two integer leaves, the power law rounded to its step and
// the set of enumeration values a text names.

#include "model/definitions/subtreecomputed.h"
#include "param/enumcatalogue.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include "base/logger.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// step (a double leaf) three levels above the power law.
struct PowerLawOwner
{
    // Members are built in the order they stand here and destroyed in reverse, so a parent has to
    // be declared before the children that take its address.
    Param root{nullptr, QStringLiteral("root")};
    DoubleLeaf step{&root, QStringLiteral("step"), 0.5};
    Param group{&root, QStringLiteral("group")};
    Param entry{&group, QStringLiteral("entry")};
    PowerLawLeaf law{&entry, QStringLiteral("law")};
};

} // namespace

class tst_SubtreeComputed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        registerParamCore();
    }

    void product_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("product");
        QTest::newRow("plain") << 6 << -7 << -42;
        QTest::newRow("first 0") << 0 << 9 << 0;
        QTest::newRow("second 0") << 9 << 0 << 0;
        // 65536 times 65536 is 4294967296, past the largest 32-bit int, so the product is held at
        // that limit; wrapping 32-bit arithmetic would give 0 instead.
        QTest::newRow("beyond int") << 65536 << 65536 << std::numeric_limits<int>::max();
        QTest::newRow("below int") << -65536 << 65536 << std::numeric_limits<int>::min();
    }

    void product()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, product);
        // Declared first and therefore released last: the nodes below are built, changed and
        // destroyed while the locker is held.
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        IntLeaf first(&owner, QStringLiteral("first"), 1);
        IntLeaf second(&owner, QStringLiteral("second"), 1);
        ProductLeaf leaf(&owner, QStringLiteral("product"));
        // Both leaves start at 1. No row expects 1, so a leaf that kept this first product after
        // the changes below would fail in each of them.
        QCOMPARE(leaf.value(), 1);
        first.setValue(a);
        second.setValue(b);
        QCOMPARE(leaf.value(), product);
        QString message;
        // 2 is the accepting answer, and a product held at a limit gets it too.
        QCOMPARE(leaf.checkRange(message), 2);
    }

    // x = 2 under a text "a,b", rounded to the step; halves go away from zero.
    void powerLaw_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("result");
        // The text gives factor and exponent: 1.5 * 2^2 = 6, already a multiple of 0.5.
        QTest::newRow("square") << "1.5,2" << 0.5 << 2.0 << 6.0;
        // 1.3 / 0.5 = 2.6 steps, rounded to 3 steps, which is 1.5; the next row's 2.4 steps fall
        // to 2.
        QTest::newRow("rounded up") << "1,1" << 0.5 << 1.3 << 1.5;
        QTest::newRow("rounded down") << "1,1" << 0.5 << 1.2 << 1.0;
        QTest::newRow("negative keeps its sign") << "-1,1" << 0.5 << 1.3 << -1.5;
        // The empty part after the last comma does not count, so two parts remain: 2 * 2.2 = 4.4,
        // which is 4 in steps of 1.
        QTest::newRow("trailing comma") << "2,1," << 1.0 << 2.2 << 4.0;
        // A text without exactly two numbers evaluates to 0 and does not throw.
        QTest::newRow("one part") << "2" << 0.5 << 2.0 << 0.0;
        QTest::newRow("three parts") << "1,2,3" << 0.5 << 2.0 << 0.0;
        QTest::newRow("not numbers") << "a,b" << 0.5 << 2.0 << 0.0;
        QTest::newRow("step 0") << "1,1" << 0.0 << 2.0 << 0.0;
        QTest::newRow("infinite") << "1,1" << 0.5 << std::numeric_limits<double>::infinity() << 0.0;
        // The square root of -4 is not a number, and the result falls back to 0 as it does for
        // infinity.
        QTest::newRow("not a number") << "1,0.5" << 0.5 << -4.0 << 0.0;
        // 1e30 / 0.5 is 2e30 steps, far more than a 64-bit integer can count (about 9.2e18), so
        // the answer is 0.
        QTest::newRow("beyond 64 bits") << "1e30,1" << 0.5 << 1.0 << 0.0;
        // A negative step counts as unusable, although 2 / -0.5 would be a whole number of steps.
        QTest::newRow("negative step") << "1,1" << -0.5 << 2.0 << 0.0;
    }

    void powerLaw()
    {
        QFETCH(QString, text);
        QFETCH(double, step);
        QFETCH(double, x);
        QFETCH(double, result);
        ParamSysLocker locker;
        PowerLawOwner owner;
        owner.step.setValue(step);
        owner.law.setValue(text);
        const double value = owner.law.evaluate(x);
        QCOMPARE(value, result);
        // Results of 0 are left out because of the row with step 0: there the quotient would be 0
        // / 0, which is not a number and equals nothing.
        if (value != 0.0)
            QCOMPARE(std::fmod(value / step, 1.0), 0.0);
    }

    void powerLawCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("mentioned");
        QTest::newRow("two numbers") << "1,2" << 2 << QString();
        QTest::newRow("not numbers") << "1,x" << 0 << "not numbers";
        QTest::newRow("three parts") << "1,2,3" << 0 << "3";
        QTest::newRow("empty") << "" << 0 << "0";
    }

    void powerLawCheck()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QString, mentioned);
        ParamSysLocker locker;
        PowerLawOwner owner;
        owner.law.setValue(text);
        // Empty but not null, which asks checkRange for a text. The null string further down asks
        // for the result alone and has to come back null, even when the check rejects the leaf.
        QString message(QLatin1String(""));
        QCOMPARE(owner.law.checkRange(message), result);
        QVERIFY(message.contains(mentioned));
        QString none;
        QCOMPARE(owner.law.checkRange(none), result);
        QVERIFY(none.isNull());
    }

    void powerLawWithoutItsStepOwner()
    {
        ParamSysLocker locker;
        Param entry(nullptr, QStringLiteral("entry"));
        PowerLawLeaf law(&entry, QStringLiteral("law"));
        law.setValue(QStringLiteral("1,1"));
        // The law's single ancestor has no step above it. That is an error of the tree, not of the
        // text, so it throws where a bad text would give 0.
        QVERIFY_EXCEPTION_THROWN(law.evaluate(1.0), Exception);
    }

    void enumNameSet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<bool>("known");
        QTest::newRow("empty") << "" << QList<int>{} << true;
        QTest::newRow("two") << "Tofd,PhasedArray" << QList<int>{0, 2} << true;
        QTest::newRow("trailing comma") << "Tofd," << QList<int>{2} << true;
        QTest::newRow("repeated") << "Tofd,Tofd" << QList<int>{2} << true;
        // Reading stops at the first unknown name: Conventional (1) is kept, while Tofd (2) after
        // it is not reached.
        QTest::newRow("unknown keeps what came before") << "Conventional,Nothing,Tofd" << QList<int>{1} << false;
        QTest::newRow("case counts") << "tofd" << QList<int>{} << false;
    }

    void enumNameSet()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, values);
        QFETCH(bool, known);
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        TextLeaf names(&owner, QStringLiteral("names"), QStringLiteral("Pitch"));
        EnumNameSetParam set(&owner, QStringLiteral("set"), enumNames<ScanKind>());
        // Reads the set once under the starting text, so that the comparison below proves a fresh
        // computation after the change and not merely a first one.
        set.values();
        names.setValue(text);
        QCOMPARE(set.values(), QSet<qint32>(values.begin(), values.end()));
        QCOMPARE(set.allNamesKnown(), known);
    }
};

QTEST_GUILESS_MAIN(tst_SubtreeComputed)
#include "tst_subtreecomputed.moc"

/*
 * Checks access to optional values, conversion to text and the default tolerance of comparisons.
 */
#include "base/basicvalues.h"

#include <QtTest>

class TestBasicValues : public QObject
{
    Q_OBJECT
private slots:
    void optionalValues()
    {
        hmi::OptionalValue<hmi::Vector2> none;
        QVERIFY_EXCEPTION_THROWN(hmi::checkedValue(none), std::logic_error);
        hmi::OptionalValue<int> some{true, 4};
        // The result refers to the stored value, so assigning to it changes some from 4 to 7.
        hmi::checkedValue(some) = 7;
        QCOMPARE(some.value, 7);
    }

    void texts()
    {
        QCOMPARE(hmi::toText(0.5), QStringLiteral("0.5"));
        QCOMPARE(hmi::toText(42u), QStringLiteral("42"));
        QCOMPARE(hmi::toText(QStringLiteral("x")), QStringLiteral("x"));
    }

    void defaultTolerance()
    {
        QVERIFY(hmi::fuzzyEqualDefault(1.0, 1.0));
        // A difference of 5e-10 is accepted in either argument order, one of 1e-8 is not.
        QVERIFY(hmi::fuzzyEqualDefault(1.0, 1.0 + 5e-10) && hmi::fuzzyEqualDefault(1.0 + 5e-10, 1.0));
        QVERIFY(!hmi::fuzzyEqualDefault(1.0, 1.0 + 1e-8));
    }
};

QTEST_GUILESS_MAIN(TestBasicValues)
#include "tst_basicvalues.moc"

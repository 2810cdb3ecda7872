/*
 * Checks unit suffixes looked up by code, and byte and point counts scaled to a larger unit. The
 * rows of a _data() method are fed one by one to the method of the same name. spacing() changes
 * the layout direction of the whole application and sets it back at its end. dataSizes() puts one
 * value through three functions, for the unit's code, the size text and the count text.
 */
#include "base/unitlabels.h"

#include <QtTest>

#include <QGuiApplication>

#include <cmath>
#include <limits>

using namespace hmi;

class TestUnitLabels : public QObject
{
    Q_OBJECT
private slots:
    void spacing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("text");
        QTest::newRow("no unit") << 0 << false << "";
        QTest::newRow("length") << 2 << false << " mm";
        QTest::newRow("length, right to left") << 2 << true << "mm ";
        QTest::newRow("ratio attached") << 26 << false << "%";
        QTest::newRow("degrees attached") << 40 << false << QString::fromUtf8("°");
        QTest::newRow("out of the table") << 54 << false << "";
    }
    void spacing()
    {
        QFETCH(int, code);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, text);
        // The space goes between number and unit, so it changes sides with the direction: " mm"
        // follows a number, "mm " stands to the left of one.
        QGuiApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(labelTableText(code, true), text);
        // Without spacing the same unit comes back bare, in both directions.
        QCOMPARE(labelTableText(code, false), text.trimmed());
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void dataSizes_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("count");
        QTest::newRow("1499") << 1499.0 << 30 << "1499 B" << "1499 points";
        // The next unit starts at 1500, not at 1024: 1499 is still shown in bytes, and 1500 / 1024
        // = 1.4648 becomes 1.46.
        QTest::newRow("1500") << 1500.0 << 31 << "1.46 KB" << "1.46 K points";
        QTest::newRow("1536000") << 1536000.0 << 32 << "1.46 MB" << "1.46 M points";
        QTest::newRow("1572864000") << 1572864000.0 << 33 << "1.46 GB" << "1.46 G points";
        // Counts stop at G, so a value shown as 1.46 TB in bytes becomes 1610612736000 / 1024^3 =
        // 1500.00 G points.
        QTest::newRow("1610612736000") << 1610612736000.0 << 34 << "1.46 TB" << "1500.00 G points";
        // A negative value takes the largest unit, where it rounds to zero and shows no minus
        // sign.
        QTest::newRow("negative") << -1.0 << 34 << "0.00 TB" << "0.00 G points";
        // Exact halves of the last decimal go away from zero, like every rounded value.
        QTest::newRow("2.125 KB") << 2176.0 << 31 << "2.13 KB" << "2.13 K points";
        // 2175 / 1024 = 2.12402, the nearest whole byte count under the half.
        QTest::newRow("just below 2.125 KB") << 2175.0 << 31 << "2.12 KB" << "2.12 K points";
        QTest::newRow("2.125 MB") << 2228224.0 << 32 << "2.13 MB" << "2.13 M points";
        // Plain bytes have no decimals; rounding half to even would give 2 here.
        QTest::newRow("half a byte") << 2.5 << 30 << "3 B" << "3 points";
        QTest::newRow("beyond 64 bits") << 1e20 << 34 << "90949470.18 TB" << "93132257461.55 G points";
        // No number at all rather than "nan" or the digits of a wrapped conversion.
        const double infinity = std::numeric_limits<double>::infinity();
        // The code is still defined when the text names no unit: 30 for a NaN, 34 for both
        // infinities.
        QTest::newRow("not a number") << std::nan("") << 30 << "unknown size" << "unknown count";
        QTest::newRow("infinite") << infinity << 34 << "unknown size" << "unknown count";
        QTest::newRow("minus infinite") << -infinity << 34 << "unknown size" << "unknown count";
    }
    void dataSizes()
    {
        QFETCH(double, value);
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QString, count);
        QCOMPARE(dataSizeUnitCode(value), code);
        QCOMPARE(dataSizeText(value), text);
        QCOMPARE(scaledCountText(value), count);
    }
};

QTEST_MAIN(TestUnitLabels)
#include "tst_unitlabels.moc"

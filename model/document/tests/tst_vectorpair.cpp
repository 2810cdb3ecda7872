// The vector pair record: defaults, comparison and reading from XML under any locale.

#include "model/document/vectorpair.h"

#include <QDomDocument>
#include <QLocale>
#include <QtTest>

#include <clocale>
#include <locale>

using namespace hmi::model;
using hmi::param::Point3;

Q_DECLARE_METATYPE(StVectorPair)

namespace {

// Parses the children inside a pair element and reads them into a pair whose fields all start at
// 9. A field that readXml leaves untouched therefore shows up as 9 instead of passing for a
// default.
StVectorPair read(const QString& children)
{
    QDomDocument document;
    // Parsed outside the assertion, because Q_ASSERT does not evaluate its argument in a release
    // build and the document would stay empty.
    const bool parsed = document.setContent(QStringLiteral("<pair>%1</pair>").arg(children));
    Q_ASSERT(parsed);
    Q_UNUSED(parsed);
    StVectorPair pair(9.0, 9.0, 9, Point3{9, 9, 9}, Point3{9, 9, 9});
    pair.readXml(document.documentElement());
    return pair;
}

} // namespace

class TestVectorPair : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        StVectorPair pair;
        QVERIFY(pair.isDefault());
        // The scalar has no say in isDefault, while the int and the second vector below each undo
        // it alone.
        pair.scalar = 7.5;
        QVERIFY(pair.isDefault());
        // The second argument is a double cut toward zero for the short field: 3.99 gives 3 and
        // -2.9 gives -2, where rounding would give 4 and -3.
        QCOMPARE(StVectorPair(0.0, 3.99, 0, defaultVector, defaultVector).shortField, qint16(3));
        QCOMPARE(StVectorPair(0.0, -2.9, 0, defaultVector, defaultVector).shortField, qint16(-2));
        QVERIFY(!StVectorPair(0.0, 0.0, 1, defaultVector, defaultVector).isDefault());
        QVERIFY(!StVectorPair(0.0, 0.0, 0, defaultVector, Point3{0, 0, 1}).isDefault());
    }

    void comparison_data()
    {
        QTest::addColumn<StVectorPair>("other");
        QTest::addColumn<bool>("equal");
        const Point3 a{1, 2, 3};
        QTest::newRow("same") << StVectorPair(1.0, 2.0, 3, a, a) << true;
        QTest::newRow("scalar within tolerance") << StVectorPair(1.0 + 1e-12, 2.0, 3, a, a) << true;
        QTest::newRow("scalar beyond tolerance") << StVectorPair(1.001, 2.0, 3, a, a) << false;
        QTest::newRow("short differs") << StVectorPair(1.0, 1.0, 3, a, a) << false;
        QTest::newRow("int differs") << StVectorPair(1.0, 2.0, 4, a, a) << false;
        QTest::newRow("first differs") << StVectorPair(1.0, 2.0, 3, Point3{1, 2, 4}, a) << false;
        QTest::newRow("second differs") << StVectorPair(1.0, 2.0, 3, a, Point3{0, 2, 3}) << false;
    }

    void comparison()
    {
        QFETCH(StVectorPair, other);
        QFETCH(bool, equal);
        const StVectorPair pair(1.0, 2.0, 3, Point3{1, 2, 3}, Point3{1, 2, 3});
        QCOMPARE(pair == other, equal);
        QCOMPARE(pair != other, !equal);
    }

    void readXml_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<StVectorPair>("expected");
        const Point3 zero = defaultVector;
        QTest::newRow("no children: default") << QString() << StVectorPair();
        // Separators may be mixed with blanks and exponents, so 4e1 reads as 40. The sample of
        // 70000 does not fit 16 bits and would come out wrong if read as a short.
        QTest::newRow("all fields")
            << "<value>2.5</value><level>-4</level><sample>70000</sample><first>1, 2, 3</first>"
               "<second>-0.5;4e1;6</second>"
            << StVectorPair(2.5, -4.0, 70000, Point3{1, 2, 3}, Point3{-0.5, 40, 6});
        QTest::newRow("semicolons") << "<first>1;2;3</first>" << StVectorPair(0, 0, 0, Point3{1, 2, 3}, zero);
        QTest::newRow("blanks only are not separators")
            << "<first>1 2 3</first>" << StVectorPair(0, 0, 0, Point3{1, 3, 0}, zero);
        // Text that is no number gives the default, not the 9 set before; 1.5 for the int is
        // refused, not cut to 1.
        QTest::newRow("not numbers") << "<value>abc</value><level>x</level><sample>1.5</sample>" << StVectorPair();
        // In a number the comma spoils the text even under the German locale, so the scalar is 0;
        // in a vector it separates, so 1,5;2 gives 1, 5 and 2.
        QTest::newRow("a comma decimal is no decimal")
            << "<value>2,5</value><first>1,5;2</first>" << StVectorPair(0, 0, 0, Point3{1, 5, 2}, zero);
        // 40000 is above the short's maximum of 32767 and must give the default, not wrap to
        // -25536.
        QTest::newRow("short out of range") << "<level>40000</level>" << StVectorPair();
    }

    // Read under a locale whose decimal separator is a comma.
    void readXml()
    {
        QFETCH(QString, children);
        QFETCH(StVectorPair, expected);
        // A default-constructed QLocale copies the current default, so it has to be taken before
        // setDefault.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Switching to the classic locale hands back the old global one outside the try block, so
        // it can be restored even when the German locale is not installed and its constructor
        // throws.
        std::locale globalBefore = std::locale::global(std::locale::classic());
        try {
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::runtime_error&) {
            // Not installed here: the Qt locale still makes the point.
        }
        const StVectorPair pair = read(children);
        // Both locales go back before the comparisons: a failing QCOMPARE returns at once and
        // would leave the German locale to the rows that follow.
        std::locale::global(globalBefore);
        QLocale::setDefault(previous);
        QCOMPARE(pair.scalar, expected.scalar);
        QCOMPARE(pair.shortField, expected.shortField);
        QCOMPARE(pair.intField, expected.intField);
        QCOMPARE(pair.first, expected.first);
        QCOMPARE(pair.second, expected.second);
    }
};

QTEST_GUILESS_MAIN(TestVectorPair)
#include "tst_vectorpair.moc"

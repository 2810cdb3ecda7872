// The traits column's text: the five traits of a leaf after their labels.

#include "param/leaf.h"
#include "widgets/traitstextdelegate.h"

#include <QtTest>

using hmi::param::Leaf;
using hmi::widgets::TraitsTextDelegate;

class TestTraitsTextDelegate : public QObject
{
    Q_OBJECT

private slots:
    void traitsAsOneLine_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        const Leaf::Traits full{-200.0, 200.0, 0.0, 0.5, 1};
        // The fifth trait is an invalid variant, whose text is empty, so the line stops after the
        // last label.
        const Leaf::Traits noDecimals{0, 10, 5, 1, QVariant()};
        // The variant is built from the run-time type id and copies the traits, so the local
        // object may go out of scope.
        QTest::newRow("traits") << QVariant(Leaf::traitsMetaTypeId(), &full)
                                << "min:-200, max:200, def:0, step:0.5, dec:1";
        QTest::newRow("no decimals: ends with the label")
            << QVariant(Leaf::traitsMetaTypeId(), &noDecimals) << "min:0, max:10, def:5, step:1, dec:";
        // A string is not taken for traits, and the line falls back to the bare labels.
        QTest::newRow("no traits: labels only") << QVariant(QStringLiteral("x")) << "min:, max:, def:, step:, dec:";
        QTest::newRow("nothing") << QVariant() << "min:, max:, def:, step:, dec:";
    }
    void traitsAsOneLine()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        TraitsTextDelegate delegate;
        // The locale makes no difference to the text; the delegate ignores it.
        QCOMPARE(delegate.displayText(value, QLocale::c()), text);
    }
};

QTEST_MAIN(TestTraitsTextDelegate)
#include "tst_traitstextdelegate.moc"

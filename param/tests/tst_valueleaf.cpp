#include "param/paramsys.h"
#include "param/valueleaf.h"

#include "base/logger.h"

#include <QtTest>

#include <QVector3D>

#include <clocale>
#include <cmath>

using namespace hmi::param;


class TestValueLeaf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        hmi::setLogLevel(hmi::LogCritical); // rejected texts are logged as errors
    }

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
        QVERIFY(!leaf.setValue(1.0 + 1e-10));
        QCOMPARE(leaf.value(), 1.0);
        QVERIFY(leaf.setValue(1.0 + 1e-6));
        QVERIFY(leaf.setValue(std::nan("")));
        QVERIFY(leaf.setValue(std::nan(""))); // NaN never equals itself
        Point3Leaf point(nullptr, QStringLiteral("point"), Point3{std::nan(""), 0, 0});
        QVERIFY(point.setValue(Point3{std::nan(""), 0, 0}));
        ParamSys::deliverNotifications();
    }

    void protectedLeavesRefuse()
    {
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("parent"));
        TextLeaf leaf(&parent, QStringLiteral("leaf"), QStringLiteral("a"));
        parent.setProtectionMode(Param::Protected);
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
            int validityMode(QString&) const override { return value() >= 0 ? 1 : 0; }
        };
        Positive leaf(nullptr, QStringLiteral("leaf"), 3);
        const quint64 before = leaf.serial();
        QVERIFY(leaf.setValue(-1)); // stored, then refused at the release
        QCOMPARE(leaf.value(), 3);
        QVERIFY(leaf.serial() > before);
        {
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
        QTest::newRow("letters give 0") << QVariant(QStringLiteral("abc")) << true << 0;
        QTest::newRow("date-time cannot convert") << QVariant(QDateTime::currentDateTime()) << false << 9;
    }
    void variants()
    {
        QFETCH(QVariant, input);
        QFETCH(bool, accepted);
        QFETCH(int, expected);
        ParamSysLocker locker;
        IntLeaf leaf(nullptr, QStringLiteral("leaf"), 9);
        QCOMPARE(leaf.setFromVariant(input), accepted && expected != 9);
        QCOMPARE(leaf.value(), expected);
        ParamSys::discardPending();
    }

    void pointVariantsUseVectors()
    {
        ParamSysLocker locker;
        Point3Leaf leaf(nullptr, QStringLiteral("leaf"));
        QVERIFY(leaf.setFromVariant(QVector3D(1, 2, 3)));
        QCOMPARE(leaf.value(), (Point3{1, 2, 3}));
        QCOMPARE(leaf.toVariant().userType(), int(QMetaType::QVector3D));
        ParamSys::discardPending();
    }

    void texts()
    {
        ParamSysLocker locker;
        IntLeaf integer(nullptr, QStringLiteral("i"));
        QVERIFY(integer.setFromString(QStringLiteral("  12abc")));
        QCOMPARE(integer.value(), 12);
        QVERIFY(integer.setFromString(QStringLiteral("abc")));
        QCOMPARE(integer.value(), 0);
        DoubleLeaf real(nullptr, QStringLiteral("d"), 1.0);
        QVERIFY(real.setFromString(QStringLiteral("letters")));
        QCOMPARE(real.value(), 0.0);
        QVERIFY(real.setFromString(QStringLiteral("2.5mm")));
        QCOMPARE(real.value(), 2.5);
        BoolValueLeaf flag(nullptr, QStringLiteral("b"));
        QVERIFY(flag.setFromString(QStringLiteral("true")));
        QCOMPARE(flag.toString(), QStringLiteral("true"));
        DateTimeLeaf when(nullptr, QStringLiteral("t"));
        const QDateTime moment(QDate(2024, 2, 29), QTime(13, 14, 15, 160));
        QVERIFY(when.setFromString(moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))));
        QCOMPARE(when.value(), moment);
        QVERIFY(when.setFromString(when.toString()) == false); // its own text reads back as the same value
        ParamSys::discardPending();
    }

    void pointTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::newRow("three numbers") << "1.5;-2;3e2" << true << 1.5 << -2.0 << 300.0;
        QTest::newRow("any separator") << "1 , 2 x 3" << true << 1.0 << 2.0 << 3.0;
        QTest::newRow("trailing blank") << "1;2;3 " << false << 9.0 << 9.0 << 9.0;
        QTest::newRow("two numbers") << "1;2" << true << 1.0 << 2.0 << 0.0;
    }
    void pointTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        ParamSysLocker locker;
        Point3Leaf leaf(nullptr, QStringLiteral("p"), Point3{9, 9, 9});
        QCOMPARE(leaf.setFromString(text), accepted);
        QCOMPARE(leaf.value(), (Point3{x, y, z}));
        ParamSys::discardPending();
    }

    void twoCoordinateTexts()
    {
        ParamSysLocker locker;
        Point2Leaf leaf(nullptr, QStringLiteral("p"), Point2{9, 9});
        QVERIFY(!leaf.setFromString(QStringLiteral("1;2;3")));
        QVERIFY(!leaf.setFromString(QStringLiteral("1;x")));
        QVERIFY(leaf.setFromString(QStringLiteral("0.1;-7")));
        QCOMPARE(leaf.value(), (Point2{0.1, -7}));
        // Texts are exact: a value reads back from its own text unchanged.
        const Point2 precise{1.0 / 3.0, 123456.789012345};
        leaf.setValue(precise);
        QVERIFY(!leaf.setFromString(leaf.toString()));
        QCOMPARE(leaf.value(), precise);
        ParamSys::discardPending();
    }

    void numbersIgnoreTheProcessLocale()
    {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        const QByteArray saved = previous ? QByteArray(previous) : QByteArray("C");
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            QSKIP("no German locale on this machine");
        ParamSysLocker locker;
        DoubleLeaf leaf(nullptr, QStringLiteral("d"));
        leaf.setFromString(QStringLiteral("2.75"));
        std::setlocale(LC_ALL, saved.constData());
        QCOMPARE(leaf.value(), 2.75);
        QCOMPARE(leaf.toString(), QStringLiteral("2.75"));
        ParamSys::discardPending();
    }

    void typeNames()
    {
        ParamSysLocker locker;
        IntLeaf a(nullptr, QStringLiteral("a"));
        IntLeaf b(nullptr, QStringLiteral("b"));
        QCOMPARE(&IntLeaf::staticTypeName(), &IntLeaf::staticTypeName());
        QCOMPARE(a.typeName(), b.typeName());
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

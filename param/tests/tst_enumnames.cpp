/*
 * Checks that the catalogued enumerations are known to the meta-type system, convert to and from
 * text, and stream compactly. One macro expansion turns the catalogue into rows, which are
 * compared with what registerParamCore() set up before the first test. The remaining tests take
 * single enumerations through the conversions, including values past either end and names that do
 * not match. The registered names are shared state, so the test that replaces them has to put them
 * back.
 */
#include "param/enumcatalogue.h"
#include "param/startup.h"

#include <QtTest>

using namespace hmi::param;

namespace {
struct Row
{
    const char* name;
    int count;
    int metaTypeId;
    int nameCount;
};

QVector<Row> catalogue()
{
    QVector<Row> rows;
// The catalogue passes more arguments per enumeration than are needed here; the variadic tail
// swallows them. The name is used both as text and as the type itself, so the two cannot drift
// apart.
#define VORLAN_TEST_ROW(Name, Count, ...) rows.append({#Name, Count, qMetaTypeId<Name>(), enumNames<Name>().size()});
    VORLAN_ENUMERATIONS(VORLAN_TEST_ROW)
#undef VORLAN_TEST_ROW
    return rows;
}
} // namespace

class TestEnumNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerParamCore(); }

    void everyEnumerationIsRegistered()
    {
        const QVector<Row> rows = catalogue();
        QVERIFY(rows.size() >= 80);
        for (const Row& row : rows) {
            // One value may lack a name, hence count - 1; more names than values are also
            // accepted, as with ConfigStateEnum further down.
            QVERIFY2(row.count >= 2 && row.nameCount >= row.count - 1, row.name);
            QCOMPARE(QMetaType::type(row.name), row.metaTypeId);
            // Both spellings, bare and qualified, have to lead to the same id.
            QCOMPARE(QMetaType::type(QByteArray("hmi::param::") + row.name), row.metaTypeId);
            QVERIFY2(isRegisteredEnum(row.metaTypeId), row.name);
            QCOMPARE(QMetaType::sizeOf(row.metaTypeId), 4);
        }
    }

    void streamsAsOneInteger()
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QVariant::fromValue(ScanKind(3)) << ScanKind(-1);
        }
        // The variant's own header, then the value as the last four bytes of it.
        QCOMPARE(bytes.right(8).toHex(), QByteArray("00000003ffffffff"));
        QDataStream in(bytes);
        QVariant variant;
        ScanKind raw{};
        in >> variant >> raw;
        // The variant can only come back with its own type if that type is found again on reading,
        // which is why registration comes first.
        QCOMPARE(variant.userType(), qMetaTypeId<ScanKind>());
        QCOMPARE(int(variant.value<ScanKind>()), 3);
        QCOMPARE(int(raw), -1);
    }

    void valuesToText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("first") << 0 << "None";
        QTest::newRow("last") << 16 << "HoverCrosshair";
        // Index 16 is the last name, so 17 is the first value that falls back to the marked
        // number.
        QTest::newRow("past the end") << 17 << "param::CursorPrimaryEnum::17(BAD)";
        QTest::newRow("negative") << -1 << "param::CursorPrimaryEnum::-1(BAD)";
    }
    void valuesToText()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(enumToString(CursorPrimaryEnum(value)), text);
        QCOMPARE(translatedEnumName(CursorPrimaryEnum(value)), text); // no translator installed
    }

    void namesBeyondTheValues()
    {
        // Four values, five names: the fifth never comes out as a text but reads back.
        QVERIFY(enumToString(ConfigStateEnum(4)).endsWith(QLatin1String("::4(BAD)")));
        QCOMPARE(int(enumIndexByName<ConfigStateEnum>().value(enumNames<ConfigStateEnum>().at(4))), 4);
        // 47 values, each named: the last one too.
        QCOMPARE(enumToString(ViewTypeEnum(46)), QStringLiteral("GeometryViewKind46"));
        QVERIFY(enumToString(ViewTypeEnum(47)).endsWith(QLatin1String("::47(BAD)")));
        QCOMPARE(EnumInfo<ViewTypeEnum>::count, 47);
    }

    void namesToValues()
    {
        ScanKind kind = ScanKind(1);
        QVERIFY(enumFromName(kind, QStringLiteral("Tofd")));
        QCOMPARE(int(kind), 2);
        QVERIFY(!enumFromName(kind, QStringLiteral("tofd")));
        QVERIFY(!enumFromName(kind, QString()));
        // The failed lookups above left the earlier result, 2, in place.
        QCOMPARE(int(kind), 2);
        QCOMPARE(enumIndexByName<ScanKind>().size(), 4);
    }

    void valuesFromVariants()
    {
        const EnumValueRef ref = enumValueOf(QVariant::fromValue(UnitSystemEnum(1)));
        QCOMPARE(ref.index, 1);
        QCOMPARE(ref.metaTypeId, qMetaTypeId<UnitSystemEnum>());
        QVERIFY(isValidEnumValue(ref));
        QCOMPARE(enumValueName(ref), QStringLiteral("Imperial"));
        QCOMPARE(enumValueText(ref), QStringLiteral("Imperial"));
        QVERIFY(isRegisteredEnumVariant(QVariant::fromValue(UnitSystemEnum(0))));

        const EnumValueRef plain = enumValueOf(QVariant(1));
        // A plain integer is not taken for an enumeration value: the 1 it holds is dropped and
        // index 0 comes back.
        QCOMPARE(plain.index, 0);
        QVERIFY(!isRegisteredEnumVariant(QVariant(1)));
        QVERIFY(enumValueName(plain).isEmpty());
        const EnumValueRef past{2, qMetaTypeId<UnitSystemEnum>()};
        QVERIFY(!isValidEnumValue(past));
        QVERIFY(enumValueName(past).isEmpty());
    }

    void laterRegistrationsWin()
    {
        const int id = qMetaTypeId<PrefsFourthEnum>();
        registerEnumNames(id, {QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(enumValueName({1, id}), QStringLiteral("b"));
        // Puts the real names back, because the replacement would otherwise last for the rest of
        // the run.
        registerEnumNames(id, enumNames<PrefsFourthEnum>());
        QCOMPARE(enumValueName({1, id}), enumNames<PrefsFourthEnum>().at(1));
    }
};

QTEST_GUILESS_MAIN(TestEnumNames)
#include "tst_enumnames.moc"

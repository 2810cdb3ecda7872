/*
 * Checks the leaves that hold one value of an enumeration: their limits, names, variants, range
 * checks, editor traits and XML form, and at the end the text, bool and address leaves. A change
 * made under ParamSysLocker is stored at once and validated only when the lock is released. The
 * tests use this to look at values that would be refused, and call ParamSys::discardPending()
 * before the locker goes so that those values never reach validation. Small subclasses override
 * single answers to show that the shared members go through the virtual methods.
 */
#include "param/enumleaf.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QtTest>

using namespace hmi::param;

namespace {
using CursorLeaf = ValueLeaf<CursorPrimaryEnum>; // 17 values
using ViewLeaf = ValueLeaf<ViewTypeEnum>;        // 47 values, each named

// Accepts only even values of its range.
class EvenCursor : public CursorLeaf
{
public:
    using CursorLeaf::CursorLeaf;
    // The base check is still needed, since 18 and -2 are even too. Of the values 0 to 16 this
    // leaves nine.
    bool accepts(const CursorPrimaryEnum& v) const override { return int(v) % 2 == 0 && CursorLeaf::accepts(v); }
};

// Answers limits, a default, a step and an editor range of its own.
class NarrowCursor : public CursorLeaf
{
public:
    using CursorLeaf::CursorLeaf;
    // The limits 2 to 5 and the editor range 3 to 4 differ at both ends, so a test can tell which
    // pair a member has used.
    CursorPrimaryEnum minimum() const override { return CursorPrimaryEnum(2); }
    CursorPrimaryEnum maximum() const override { return CursorPrimaryEnum(5); }
    CursorPrimaryEnum rangeMinimum() const override { return CursorPrimaryEnum(3); }
    CursorPrimaryEnum rangeMaximum() const override { return CursorPrimaryEnum(4); }
    CursorPrimaryEnum defaultValue() const override { return CursorPrimaryEnum(3); }
    CursorPrimaryEnum step() const override { return CursorPrimaryEnum(2); }
};

// Shows a value made from the stored one, as computed leaves do.
class ShiftedCursor : public CursorLeaf
{
public:
    using CursorLeaf::CursorLeaf;
    // Reads the stored value through the base class; calling value() itself would recurse without
    // end. A stored 4 is shown as 5.
    CursorPrimaryEnum value() const override { return CursorPrimaryEnum(int(CursorLeaf::value()) + 1); }
};
} // namespace

class TestEnumLeaf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Several tests offer bad values on purpose, so only critical messages are let through.
        hmi::setLogLevel(hmi::LogCritical);
        registerParamCore();
    }

    void limitsAndTexts()
    {
        ParamSysLocker locker;
        CursorLeaf leaf(nullptr, QStringLiteral("kind"));
        QCOMPARE(int(leaf.minimum()), 0);
        // The values count from 0, so 17 of them end at 16, and 17 is the first one out of range.
        QCOMPARE(int(leaf.maximum()), 16);
        QCOMPARE(int(leaf.step()), 1);
        QCOMPARE(leaf.decimals(), 0);
        QCOMPARE(int(leaf.defaultValue()), 0);
        QVERIFY(leaf.inRange(CursorPrimaryEnum(16)) && !leaf.inRange(CursorPrimaryEnum(17)));
        QVERIFY(!leaf.inRange(CursorPrimaryEnum(-1)));
        QVERIFY(leaf.isDiscrete());
        leaf.setValue(CursorPrimaryEnum(5));
        QCOMPARE(leaf.toString(), QStringLiteral("Gate"));
        QCOMPARE(leaf.toVariant().userType(), qMetaTypeId<CursorPrimaryEnum>());
        // The lock keeps this value in place although it is out of range. Having no name, it is
        // written in the number form with its type and the mark BAD.
        leaf.setValue(CursorPrimaryEnum(17));
        QCOMPARE(leaf.toString(), QStringLiteral("param::CursorPrimaryEnum::17(BAD)"));
        QCOMPARE(leaf.attributeText(QStringLiteral("CursorPrimaryEnum")), QStringLiteral("Plain:CursorPrimaryEnum"));
        ParamSys::discardPending();
    }

    void valuesOutOfRangeAreRefusedAtValidation()
    {
        CursorLeaf leaf(nullptr, QStringLiteral("kind"), CursorPrimaryEnum(3));
        // No lock is held here, so the call itself ends with the release: it answers true because
        // the value was stored, yet validation has already put 3 back when the next line reads it.
        QVERIFY(leaf.setValue(CursorPrimaryEnum(17))); // stored, then refused at the release
        QCOMPARE(int(leaf.value()), 3);
        ParamSysLocker locker;
        // The same value again, now under the lock, so that it stays stored and checkRange() can
        // be asked about it.
        leaf.setValue(CursorPrimaryEnum(17));
        QString message = QStringLiteral("");
        QCOMPARE(leaf.checkRange(message), 0);
        QVERIFY2(message.contains(QLatin1String("None")) && message.contains(QLatin1String("HoverCrosshair")),
                 qPrintable(message));
        // The number 14 would be in range for the cursor leaf above but is refused for this
        // enumeration: each leaf is checked against the limits of its own type.
        ValueLeaf<CursorNamedEnum> named(nullptr, QStringLiteral("named"), CursorNamedEnum(14));
        QString longFirst = QStringLiteral("");
        QCOMPARE(named.checkRange(longFirst), 0);
        // A long name of the first value says "no limit"; the last value's name is always shown.
        QVERIFY2(longFirst.contains(QLatin1String("no limit")) && longFirst.contains(QLatin1String("Height")),
                 qPrintable(longFirst));
        // A null string asks for no message: the check still answers 0 and leaves the string null.
        QString none;
        QCOMPARE(leaf.checkRange(none), 0);
        QVERIFY(none.isNull());
        ParamSys::discardPending();
        // The value 3 lies within the limits but is odd, so it is accepts() that makes the check
        // answer 0.
        EvenCursor even(nullptr, QStringLiteral("even"), CursorPrimaryEnum(3));
        QString refused = QStringLiteral("");
        QCOMPARE(even.checkRange(refused), 0);
        QVERIFY(!refused.contains(QLatin1String("no limit")));
        // With true the list holds only what accepts() lets through, the nine even values; with
        // false it holds all 17.
        QCOMPARE(even.values(true).size(), 9);
        QCOMPARE(even.values(false).size(), 17);
    }

    void fromText()
    {
        ParamSysLocker locker;
        CursorLeaf leaf(nullptr, QStringLiteral("kind"));
        QVERIFY(leaf.setFromString(QStringLiteral("Hyperbolic")));
        QCOMPARE(int(leaf.value()), 9);
        // A name has to match exactly, with its case and without blanks, and a bare number is not
        // read. A refused text leaves the value alone, so 9 is still there after the loop.
        for (const QString& bad : {QStringLiteral("hyperbolic"), QStringLiteral(" Gate"), QStringLiteral("3"), QString()})
            QVERIFY2(!leaf.setFromString(bad), qPrintable(bad));
        QCOMPARE(int(leaf.value()), 9);
        // The last view type has its name and reads back from it, not from the number form.
        ViewLeaf view(nullptr, QStringLiteral("view"), ViewTypeEnum(46));
        QCOMPARE(ViewLeaf::valueList().size(), 47);
        const QString text = view.toString();
        QCOMPARE(text, QStringLiteral("GeometryViewKind46"));
        // Moves the leaf away from 46 first; otherwise the value read back would prove nothing.
        view.setValue(ViewTypeEnum(0));
        QVERIFY(view.setFromString(text));
        QCOMPARE(int(view.value()), 46);
        QVERIFY(!view.setFromString(QStringLiteral("param::ViewTypeEnum::46(BAD)")));
        // One past the last value: the number form is no way to store something out of range
        // either.
        QVERIFY(!view.setFromString(QStringLiteral("param::ViewTypeEnum::47(BAD)")));
        QVERIFY(!leaf.setFromString(QStringLiteral("param::CursorPrimaryEnum::3(BAD)"))); // has a name
        ParamSys::discardPending();
    }

    // Every view type has a name, so none reads back from the number form, however written.
    void unnamedValuesReadOnlyFromTheirOwnText_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as written") << "46" << false;
        QTest::newRow("leading blank") << " 46" << false;
        QTest::newRow("trailing blank") << "46 " << false;
        QTest::newRow("plus sign") << "+46" << false;
        QTest::newRow("leading zero") << "046" << false;
        // Also 46, as 2 * 16 + 14.
        QTest::newRow("hexadecimal") << "0x2e" << false;
        QTest::newRow("empty") << "" << false;
    }
    void unnamedValuesReadOnlyFromTheirOwnText()
    {
        QFETCH(QString, number);
        QFETCH(bool, accepted);
        ParamSysLocker locker;
        ViewLeaf view(nullptr, QStringLiteral("view"), ViewTypeEnum(3));
        const QString text = QStringLiteral("param::ViewTypeEnum::%1(BAD)").arg(number);
        QCOMPARE(view.setFromString(text), accepted);
        // The leaf starts at 3, so a refused text must leave 3 behind.
        QCOMPARE(int(view.value()), accepted ? 46 : 3);
        if (accepted)
            QCOMPARE(view.toString(), text);
        ParamSys::discardPending();
    }

    void fromVariants_data()
    {
        QTest::addColumn<QVariant>("variant");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("value");
        QTest::newRow("own type") << QVariant::fromValue(CursorPrimaryEnum(7)) << true << 7;
        // A variant of the leaf's own type is stored without a range check, because under the lock
        // that check waits for the release.
        QTest::newRow("own type out of range") << QVariant::fromValue(CursorPrimaryEnum(30)) << true << 30;
        QTest::newRow("unsigned last") << QVariant(16u) << true << 16;
        // An unsigned number is checked at once: 16 is the last value and passes, 17 is refused
        // and the leaf keeps the 2 it was built with.
        QTest::newRow("unsigned past the end") << QVariant(17u) << false << 2;
        // Refused for its type, not its value: 0 would be in range.
        QTest::newRow("signed int") << QVariant(0) << false << 2;
        QTest::newRow("name as a string") << QVariant(QStringLiteral("Gate")) << false << 2;
        QTest::newRow("invalid") << QVariant() << false << 2;
    }
    void fromVariants()
    {
        QFETCH(QVariant, variant);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        ParamSysLocker locker;
        CursorLeaf leaf(nullptr, QStringLiteral("kind"), CursorPrimaryEnum(2));
        QCOMPARE(leaf.setFromVariant(variant), accepted);
        QCOMPARE(int(leaf.value()), value);
        ParamSys::discardPending();
    }

    void comparisonsAndTraits()
    {
        ParamSysLocker locker;
        ValueLeaf<UnitSystemEnum> leaf(nullptr, QStringLiteral("units"));
        QVERIFY(leaf.equals(QVariant(0)));
        // The variant is read as 0 and the leaf still holds its first value, so the two count as
        // equal. Callers that want a real comparison have to pass the enumeration type.
        QVERIFY(leaf.equals(QVariant(3))); // not the enumeration: reads as 0
        leaf.setValue(UnitSystemEnum(1));
        QVERIFY(!leaf.equals(QVariant(0)));
        QVERIFY(leaf.equals(QVariant::fromValue(UnitSystemEnum(1))));
        const Leaf::Traits traits = leaf.traits(true).value<Leaf::Traits>();
        QCOMPARE(traits.size(), 5);
        // The second trait is the upper limit, so this enumeration ends at 1.
        QCOMPARE(int(traits.at(1).value<UnitSystemEnum>()), 1);
        QCOMPARE(traits.at(4), QVariant(0));
        ParamSys::discardPending();
    }

    // The texts, variants, checks and editor traits every enumerated leaf shares follow a
    // subclass's own limits and value.
    void subclassAnswersReachTheSharedMembers()
    {
        ParamSysLocker locker;
        NarrowCursor narrow(nullptr, QStringLiteral("narrow"), CursorPrimaryEnum(3));
        const Leaf::Traits editor = narrow.traits(false).value<Leaf::Traits>();
        QCOMPARE(editor.size(), 5);
        // The list starts with the lower and the upper limit, here 2 and 5, and its fourth entry
        // is the step of 2. All of them come from the overrides.
        const QList<int> expected{2, 5, 3, 2};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(int(editor.at(i).value<CursorPrimaryEnum>()), expected.at(i));
        // Asking with true puts the editor range, 3 and 4, in the place of the limits.
        const Leaf::Traits ranged = narrow.traits(true).value<Leaf::Traits>();
        QCOMPARE(int(ranged.at(0).value<CursorPrimaryEnum>()), 3);
        QCOMPARE(int(ranged.at(1).value<CursorPrimaryEnum>()), 4);
        // The four values are 2, 3, 4 and 5: the list follows the limits, not the narrower editor
        // range, and does not skip values by the step.
        QCOMPARE(narrow.values(true).size(), 4);
        QVERIFY(narrow.inRange(CursorPrimaryEnum(2)) && !narrow.inRange(CursorPrimaryEnum(6)));
        // The value 7 is valid for the enumeration but above this leaf's own maximum. The message
        // has to name that maximum, Gate, which is the text of 5.
        narrow.setValue(CursorPrimaryEnum(7));
        QString message = QStringLiteral("");
        QCOMPARE(narrow.checkRange(message), 0);
        QVERIFY2(message.contains(QLatin1String("SegmentLine")) && message.contains(QLatin1String("Gate")),
                 qPrintable(message));

        ShiftedCursor shifted(nullptr, QStringLiteral("shifted"), CursorPrimaryEnum(4));
        // The leaf stores 4, but its text, variant and comparison are all made from value(), which
        // gives 5.
        QCOMPARE(shifted.toString(), QStringLiteral("Gate"));
        QCOMPARE(int(shifted.toVariant().value<CursorPrimaryEnum>()), 5);
        QVERIFY(shifted.equals(QVariant::fromValue(CursorPrimaryEnum(5))));
        // The snapshot text follows the overridden value as well, so it says Gate and not the name
        // of the stored 4.
        shifted.commit();
        QCOMPARE(shifted.snapshotToString(), QStringLiteral("Gate"));
        ParamSys::discardPending();
    }

    void xmlRoundTrip()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        ValueLeaf<ScanKind> kind(&owner, QStringLiteral("kind"), ScanKind(2));
        const XmlContext written(&owner, XmlContext::Persistent);
        // The file holds the name of the value and not its number, so renaming a value would make
        // files written earlier unreadable for it.
        QVERIFY(written.text().contains("value=\"Tofd\""));
        // Changes the leaf after the text was taken, so that the 2 found below can only come from
        // restore().
        kind.setValue(ScanKind(0));
        written.restore(&owner);
        QCOMPARE(int(kind.value()), 2);
        ParamSys::discardPending();
    }

    void textBoolAndAddressLeaves()
    {
        ParamSysLocker locker;
        TextLeaf text(nullptr, QStringLiteral("text"));
        QVERIFY(!text.setValue(QString()));
        // A number is converted to its text, while an invalid variant is refused.
        QVERIFY(text.setFromVariant(42));
        QCOMPARE(text.value(), QStringLiteral("42"));
        QVERIFY(!text.setFromVariant(QVariant()));
        QCOMPARE(text.toVariant().userType(), int(QMetaType::QString));
        // The number Qt gives to QMetaType::QString.
        QCOMPARE(text.metaTypeId(), 10);

        BoolValueLeaf flag(nullptr, QStringLiteral("flag"), true);
        for (const QString& word : {QString(), QStringLiteral("0"), QStringLiteral("FALSE")}) {
            flag.setFromString(word);
            QVERIFY2(!flag.value(), qPrintable(word));
            // Back to true before the next word; otherwise a word that failed to clear the flag
            // would go unnoticed after the first round.
            flag.setValue(true);
        }
        flag.setValue(false);
        // Any word would not do for false, but this one, which is none of those in the loop, reads
        // as true.
        flag.setFromString(QStringLiteral("yes"));
        QVERIFY(flag.value());

        AddressLeaf address(nullptr, QStringLiteral("address"));
        QVERIFY(address.value().isNull());
        QVERIFY(address.setFromString(QStringLiteral("192.168.1.20")));
        QCOMPARE(address.toString(), QStringLiteral("192.168.1.20"));
        // The variant carries the address as text, not as a QHostAddress.
        QCOMPARE(address.toVariant(), QVariant(QStringLiteral("192.168.1.20")));
        QHostAddress copy = address.value();
        // The leaf hands out a value of its own, so changing the copy does not reach the stored
        // address; a new one has to go through a setter.
        copy.setAddress(QStringLiteral("10.0.0.1"));
        QCOMPARE(address.toString(), QStringLiteral("192.168.1.20"));
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestEnumLeaf)
#include "tst_enumleaf.moc"

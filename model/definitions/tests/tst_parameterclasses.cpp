// The parameter classes: texts in their own context, range checks that add their note,
// the forced check, the flags leaf's value lists, and what all parameter classes share:
// one type name per class and destruction in member order.

#include "model/definitions/parameterclasses.h"
#include "param/derivedleaf.h"
#include "param/startup.h"

#include "base/logger.h"

#include <QPointer>
#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

using GainStep = NotedRange<parameterclass::GainStepLimit>;
using Forced = ForcedRange<parameterclass::ForcedLimit>;

// A flags leaf over names and a mode the test sets.
class TestFlags : public BitFlagsLeaf<parameterclass::ChannelFlags>
{
public:
    using BitFlagsLeaf::BitFlagsLeaf;
    static QStringList names;
    int mode = 0;

protected:
    QStringList boundNames() const override { return names; }
    int boundMode() const override { return mode; }
};
QStringList TestFlags::names;

// A derived leaf that counts its computations.
class CountedDerived : public Defined<DerivedLeaf<double>, ParameterClassDefinitions, ParameterClassDefinitions::IndexStepLimit>
{
public:
    using Defined::Defined;
    int* computations = nullptr;

protected:
    bool recompute() const override
    {
        ++*computations;
        store(1.0);
        return true;
    }
};

} // namespace

class TestParameterClasses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
    }

    void textsAndNames()
    {
        ParamSysLocker locker;
        parameterclass::MeasureItemSelection selection(nullptr, QStringLiteral("selection"));
        QCOMPARE(selection.label(), QStringLiteral("Measurement Selection"));
        QCOMPARE(selection.className(), QStringLiteral("Parameter::MeasureItemSelection"));
        QCOMPARE(QLatin1String(parameterclass::MeasureItemSelection::row().translationContext()),
                 QLatin1String("Parameter::MeasureItemSelection"));
        // One type name per class, the same text object for every caller.
        GainStep gain(nullptr, QStringLiteral("gain"));
        QCOMPARE(&GainStep::staticTypeName(), &parameterclass::GainStepLimit::staticTypeName());
        QCOMPARE(gain.typeName(), GainStep::staticTypeName());
        QVERIFY(GainStep::staticTypeName().endsWith(QStringLiteral("Parameter::GainStepLimit]")));
        ParamSys::discardPending();
    }

    void notedRange_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected");
        const QString note = QStringLiteral("The gain step lies outside what the device accepts.");
        QTest::newRow("within, null message") << 2.0 << QString() << 2 << QString();
        QTest::newRow("within, message kept") << 2.0 << QStringLiteral("before. ") << 2 << QStringLiteral("before. ");
        QTest::newRow("outside, null message") << 50.0 << QString() << 0 << QString();
        QTest::newRow("outside, empty message") << 50.0 << QStringLiteral("") << 0 << note;
        QTest::newRow("outside, after a text") << 0.0 << QStringLiteral("before. ") << 0
                                               << QStringLiteral("before. ") + note;
    }
    void notedRange()
    {
        QFETCH(double, value);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        ParamSysLocker locker;
        GainStep gain(nullptr, QStringLiteral("gain"));
        gain.setValue(value);
        QTEST(gain.checkRange(message), "answer");
        QCOMPARE(message, expected);
        QCOMPARE(message.isNull(), expected.isNull());
        ParamSys::discardPending();
    }

    void forcedRange()
    {
        ParamSysLocker locker;
        Forced limit(nullptr, QStringLiteral("limit"));
        limit.setValue(10.0);
        QString message = QStringLiteral("");
        QCOMPARE(limit.checkRange(message), 2);
        limit.setForced(true);
        QCOMPARE(limit.checkRange(message), 0);
        QCOMPARE(message, limit.noteText());
        QString none;
        QCOMPARE(limit.checkRange(none), 0);
        QVERIFY(none.isNull());
        // Released, the framework's own check and message apply again.
        limit.setForced(false);
        limit.setValue(5000.0);
        message = QStringLiteral("");
        QCOMPARE(limit.checkRange(message), 0);
        QVERIFY(!message.isEmpty());
        QVERIFY(!message.contains(limit.noteText()));
        ParamSys::discardPending();
    }

    // Built once: names the bound node gains later are not offered.
    void flagsLeafValueLists()
    {
        ParamSysLocker locker;
        TestFlags::names = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        TestFlags first(nullptr, QStringLiteral("first"));
        NamedValueList values = first.values(false);
        QCOMPARE(values.size(), 3);
        QCOMPARE(values.at(0).first, QStringLiteral("a"));
        QCOMPARE(values.at(0).second.toInt(), 1);
        QCOMPARE(values.at(1).second.toInt(), 2);
        QCOMPARE(values.at(2).second.toInt(), 4);
        QVERIFY(first.offersBits());
        QCOMPARE(int(first.flags()), 0x20);

        TestFlags::names << QStringLiteral("d");
        TestFlags second(nullptr, QStringLiteral("second"));
        QCOMPARE(second.values(false).size(), 3);
        second.mode = 1;
        QVERIFY(!second.offersBits());
        QCOMPARE(int(second.flags()), 0x100);
        QCOMPARE(second.values(false).size(), 1);
        QCOMPARE(second.values(false).first().second.toInt(), 1);
        QCOMPARE(first.values(false).size(), 3);
        QCOMPARE(bitValueList({}).size(), 0);
        ParamSys::discardPending();
    }

    // Dropping a transaction leaves an unchanged text as it is; a changed one gets its
    // committed text back and a new serial.
    void textRevert()
    {
        ParamSysLocker locker;
        TextLeaf text(nullptr, QStringLiteral("host"));
        text.setValue(QStringLiteral("a"));
        ParamSys::deliverNotifications();
        quint64 serial = text.serial();
        ParamSys::discardPending();
        QCOMPARE(text.value(), QStringLiteral("a"));
        QCOMPARE(text.serial(), serial);
        text.setValue(QStringLiteral("b"));
        serial = text.serial();
        ParamSys::discardPending();
        QCOMPARE(text.value(), QStringLiteral("a"));
        QVERIFY(text.serial() > serial);
        QVERIFY(!text.isChanged());
    }

    // A leaf with a holder child takes the child with it; one that is its own holder
    // deletes nothing more; a dirty derived leaf goes without computing.
    void destruction()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        auto* held = new parameterclass::GainStepLimit(&owner, QStringLiteral("held"), 1.0, true);
        QPointer<Param> holder = held->holder();
        QVERIFY(holder && holder != held);
        auto* plain = new parameterclass::GainStepLimit(&owner, QStringLiteral("plain"), 1.0);
        QCOMPARE(plain->holder(), static_cast<Param*>(plain));
        const int before = owner.childCount();
        delete held;
        QVERIFY(!holder);
        delete plain;
        QCOMPARE(owner.childCount(), before - 2);

        int computations = 0;
        auto* derived = new CountedDerived(&owner, QStringLiteral("derived"));
        derived->computations = &computations;
        QVERIFY(derived->isDirty());
        delete derived;
        QCOMPARE(computations, 0);
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestParameterClasses)
#include "tst_parameterclasses.moc"

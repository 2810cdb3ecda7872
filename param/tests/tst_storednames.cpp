// The class names that files and registries store, pinned as exact texts: they are the
// type attribute of list elements and the keys their registries recreate them by.

#include "param/devnodes.h"
#include "param/deventry.h"
#include "param/flagsandvalues.h"
#include "param/leafclasses.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/storednames.h"
#include "param/unitblock.h"
#include "param/unitentry.h"
#include "param/unitlistelement.h"

#include <QtTest>

#include <functional>

using namespace hmi::param;

using Factory = std::function<Param*(Param* parent)>;
Q_DECLARE_METATYPE(Factory)

namespace {
template <typename T>
Factory make()
{
    return [](Param* parent) { return new T(parent, QStringLiteral("node")); };
}
} // namespace

class TestStoredNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerParamCore(); }

    void pinned_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<QString>("typeTag");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("typeNameEnd"); // the class's own part of its type name
        auto row = [](const char* name, Factory factory, const char* typeTag, const char* className) {
            const QString own = QString::fromLatin1(className);
            QTest::newRow(name) << factory << QString::fromLatin1(typeTag) << own
                                << (own.isEmpty() ? QStringLiteral("[param::Leaf]") : QLatin1Char('[') + own + QLatin1Char(']'));
        };
        row("DevEntry", make<DevEntry>(), "param::DevEntry", "param::DevEntry");
        row("DevEntrySettings", make<DevEntrySettings>(), "param::DevEntrySettings", "param::DevEntrySettings");
        row("DevRecord", make<DevRecord>(), "param::DevRecord", "param::DevRecord");
        row("NamedDevRecord", make<NamedDevRecord>(), "param::NamedDevRecord", "param::NamedDevRecord");
        row("NetworkInterfaceEntry", make<NetworkInterfaceEntry>(), "param::NetworkInterfaceEntry",
            "param::NetworkInterfaceEntry");
        row("UnitEntry", make<UnitEntry>(), "param::UnitEntry", "param::UnitEntry");
        row("UnitDescriptionText", make<UnitDescriptionText>(), "param::UnitDescriptionText",
            "param::UnitDescriptionText");
        row("UnitHardwareIdText", make<UnitHardwareIdText>(), "param::UnitHardwareIdText", "param::UnitHardwareIdText");
        row("UnitBlock", make<UnitBlock>(), "param::UnitBlock", "param::UnitBlock");
        // A block's table lives only inside its block.
        row("UnitBlockTable", [](Param* parent) { return (new UnitBlock(parent, QStringLiteral("block")))->child(QStringLiteral("table")); },
            "param::UnitBlockTable", "param::UnitBlockTable");
        row("UnitCounters", make<UnitCounters>(), "param::UnitCounters", "param::UnitCounters");
        row("UnitListElement", make<UnitListElement>(), "param::UnitListElement", "param::UnitListElement");
        row("LimitText", make<LimitText>(), "param::LimitText", "param::LimitText");
        row("ValuePair", make<ValuePair>(), "param::ValuePair", "param::ValuePair");
        row("FlagsAndList", make<FlagsAndList>(), "param::FlagsAndList", "param::FlagsAndList");
        row("FlagsAndListWithTexts", make<FlagsAndListWithTexts>(), "param::FlagsAndListWithTexts",
            "param::FlagsAndListWithTexts");
        row("FlagsAndValues", make<FlagsAndValues>(), "param::FlagsAndValues", "param::FlagsAndValues");
        row("RangeEntry", make<RangeEntry>(), "param::RangeEntry", "param::RangeEntry");
        row("TextItem", make<TextItem>(), "param::TextItem", "param::TextItem");
        // Value leaves all carry the leaf's tag; their classes are told apart by their
        // class names, which their own table pins.
        row("value leaf", make<LengthLeaf>(), "param::Leaf", "param::LengthLeaf");
    }
    void pinned()
    {
        QFETCH(Factory, factory);
        QFETCH(QString, typeTag);
        QFETCH(QString, className);
        QFETCH(QString, typeNameEnd);
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("parent")); // some classes look at theirs
        Param* node = factory(&parent);
        QCOMPARE(node->typeTag(), typeTag);
        QCOMPARE(node->className(), className);
        QVERIFY2(node->typeName().endsWith(typeNameEnd), qPrintable(node->typeName()));
        ParamSys::discardPending();
    }

    void leafNames()
    {
        QCOMPARE(Leaf::staticTypeName(), QStringLiteral("Param[param::Leaf]"));
        QCOMPARE(storedClassName<Leaf>(), QStringLiteral("param::Leaf"));
    }

    // Two classes under one name would be recreated as one of them.
    void namesAreUniqueAndQualified()
    {
        QStringList names;
#define VORLAN_TEST_COLLECT(Class, Name) names << QStringLiteral(Name);
        VORLAN_STORED_CLASS_NAMES(VORLAN_TEST_COLLECT)
#undef VORLAN_TEST_COLLECT
        QCOMPARE(names.removeDuplicates(), 0);
        for (const QString& name : names)
            QVERIFY2(name.startsWith(QLatin1String("param::")) && !name.contains(QLatin1String("hmi::")),
                     qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestStoredNames)
#include "tst_storednames.moc"

// The class names that files and registries store, pinned as exact texts: they are the
// type attribute of list elements and the keys their registries recreate them by.

#include "param/computedvalue.h"
#include "param/derivedleaf.h"
#include "param/devnodes.h"
#include "param/deventry.h"
#include "param/enumleaf.h"
#include "param/flagleaf.h"
#include "param/flagsandvalues.h"
#include "param/leafclasses.h"
#include "param/paramref.h"
#include "param/paramsys.h"
#include "param/prefsleaves.h"
#include "param/startup.h"
#include "param/storednames.h"
#include "param/transformset.h"
#include "param/typedlist.h"
#include "param/unitblock.h"
#include "param/unitentry.h"
#include "param/unitlistelement.h"
#include "param/xmlcontext.h"

#include <QtTest>

#include <functional>

using namespace hmi::param;

using Factory = std::function<Param*(Param* parent)>;
// Lets a factory be a column type, since addColumn and QFETCH work through Qt's meta-type system.
Q_DECLARE_METATYPE(Factory)

namespace {
// Wraps the construction of one class in a common signature, so that a table row can carry the
// class itself. T needs a constructor taking a parent and a name. The tests do not delete the node
// they get back.
template <typename T>
Factory make()
{
    return [](Param* parent) { return new T(parent, QStringLiteral("node")); };
}

// A list of value leaves of any class.
class LeafList : public ListParam
{
public:
    using ListParam::ListParam;
    // Answering with the registry of all leaves lets appendElement() create any leaf class by its
    // stored name, where a TypedList is declared for one element class.
    TypeRegistry* elementRegistry() const override { return leafRegistry(); }
};

// The result is typed as Param, but leafListsReadIntoEmptyLists() casts it back to ListParam
// without a check, so List must derive from ListParam. The fixed name gives the written list and
// the one read back the same name.
template <typename List>
Factory makeList()
{
    return [](Param* parent) { return new List(parent, QStringLiteral("list")); };
}

// A type name is a path from the base class down, each class adding its own name in brackets. This
// is the part that all leaves share, so a flag leaf reads leafPath, then [param::ValueLeaf<bool>],
// then [param::FlagLeaf].
const QString leafPath = QStringLiteral("Param[param::Leaf]");
} // namespace

// The name tests build one node per row under a temporary parent and compare what it says of
// itself with texts written out here. The list test goes further and sends the names through
// saving and restoring, where a wrong one would lose the element or its class.
class TestStoredNames : public QObject
{
    Q_OBJECT

private slots:
    // Runs before any test asks a registry to create an element by class name.
    void initTestCase() { registerParamCore(); }

    void pinned_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<QString>("typeTag");
        QTest::addColumn<QString>("className");
        // Only the end is compared, so the base classes in front of it are not pinned by this
        // test. composedNames() compares whole paths.
        QTest::addColumn<QString>("typeNameEnd"); // the class's own part of its type name
        // Derives the expected end of the type name from the class name: param::DevEntry gives
        // [param::DevEntry].
        auto row = [](const char* name, Factory factory, const char* typeTag, const char* className) {
            const QString own = QString::fromLatin1(className);
            QTest::newRow(name) << factory << QString::fromLatin1(typeTag) << own
                                << (own.isEmpty() ? QStringLiteral("[param::Leaf]") : QLatin1Char('[') + own + QLatin1Char(']'));
        };
        // The names are literals and not calls to staticClassName(), because an expectation taken
        // from the class would follow a rename and the test would still pass. A failing row means
        // that documents already stored under the old name no longer match.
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
        // A leaf is stored under its own class name.
        row("value leaf", make<LengthLeaf>(), "param::LengthLeaf", "param::LengthLeaf");
    }
    void pinned()
    {
        QFETCH(Factory, factory);
        QFETCH(QString, typeTag);
        QFETCH(QString, className);
        QFETCH(QString, typeNameEnd);
        // Declared before the parent, the locker is destroyed after it, so the nodes are both
        // built and torn down under the lock.
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("parent")); // some classes look at theirs
        Param* node = factory(&parent);
        QCOMPARE(node->typeTag(), typeTag);
        QCOMPARE(node->className(), className);
        QVERIFY2(node->typeName().endsWith(typeNameEnd), qPrintable(node->typeName()));
        // Drops what building the nodes may have queued while they still exist, so that nothing is
        // left to deliver for them once the parent is gone.
        ParamSys::discardPending();
    }

    // The classes that the templates and the leaf and derived classes of the core make:
    // their names are made of the table's texts only, whatever the compiler calls them.
    void composedNames_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<QString>("typeTag");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("typeName");
        // Unlike the row helper of pinned_data(), this one takes the full type name, and the type
        // tag and class name separately, because they differ for some of the classes below.
        auto row = [](const char* name, Factory factory, const QString& typeTag, const QString& className,
                      const QString& typeName) { QTest::newRow(name) << factory << typeTag << className << typeName; };
        const QString textLeaf = leafPath + QStringLiteral("[param::ValueLeaf<QString>]");
        // Written out, this is Param[param::Leaf][param::ValueLeaf<QString>][param::ParamRef]: a
        // reference is a text leaf underneath.
        const QString reference = textLeaf + QStringLiteral("[param::ParamRef]");
        // The common path of the two derived integer leaves below, the list count and the list
        // position.
        const QString count = leafPath + QStringLiteral("[param::ValueLeaf<int>][param::DerivedLeaf<int>]");
        const QString derived = QStringLiteral("Param[param::DerivedParam]");
        // A leaf's type tag equals its class name, so one text fills both columns.
        auto leaf = [&](const char* name, Factory factory, const char* className, const QString& typeName) {
            row(name, factory, QString::fromLatin1(className), QString::fromLatin1(className), typeName);
        };
        // The enum inside the angle brackets is spelled with param:: but without the outer hmi
        // namespace, as the class names themselves are.
        leaf("enumerated value leaf", make<ValueLeaf<PartEnum>>(), "param::ValueLeaf<param::PartEnum>",
             leafPath + QStringLiteral("[param::ValueLeaf<param::PartEnum>]"));
        // TextListLeaf goes by the template's name and adds none of its own, whereas BoolLeaf
        // below has its own name after ValueLeaf<bool>.
        leaf("text list leaf", make<TextListLeaf>(), "param::ValueLeaf<QStringList>",
             leafPath + QStringLiteral("[param::ValueLeaf<QStringList>]"));
        leaf("address leaf", make<AddressLeaf>(), "param::ValueLeaf<QHostAddress>",
             leafPath + QStringLiteral("[param::ValueLeaf<QHostAddress>]"));
        leaf("flag of the core", make<BoolLeaf>(), "param::BoolLeaf",
             leafPath + QStringLiteral("[param::ValueLeaf<bool>][param::BoolLeaf]"));
        // The path shows each level of derivation: this flag is a BoolLeaf, while the FlagLeaf of
        // the next row stands directly on ValueLeaf<bool>.
        leaf("source change flag", make<SourceChangeFlag>(), "param::SourceChangeFlag",
             leafPath + QStringLiteral("[param::ValueLeaf<bool>][param::BoolLeaf][param::SourceChangeFlag]"));
        leaf("flag leaf", make<FlagLeaf>(), "param::FlagLeaf",
             leafPath + QStringLiteral("[param::ValueLeaf<bool>][param::FlagLeaf]"));
        leaf("reference", make<ParamRef>(), "param::ParamRef", reference);
        // The template argument is written with its own stored name, so renaming DevEntry would
        // change this name too.
        leaf("typed reference", make<TypedRef<DevEntry>>(), "param::TypedRef<param::DevEntry>",
             reference + QStringLiteral("[param::TypedRef<param::DevEntry>]"));
        leaf("preference leaf", make<UnitFactorLeaf>(), "param::UnitFactorLeaf",
             leafPath + QStringLiteral("[param::ValueLeaf<param::PrefsUnitFactorEnum>][param::UnitFactorLeaf]"));
        leaf("migrated preference leaf", make<MigratedChoiceLeaf>(), "param::MigratedChoiceLeaf",
             leafPath + QStringLiteral("[param::ValueLeaf<param::PrefsMigratedEnum>][param::MigratedChoiceLeaf]"));
        // The node under test is the holder that the leaf makes when given PlainHolder, not the
        // leaf, so the factory returns holder().
        leaf("display holder",
             [](Param* parent) { return (new DoubleLeaf(parent, QStringLiteral("value"), 1.0, PlainHolder))->holder(); },
             "param::LeafHolder<double>",
             leafPath + QStringLiteral("[param::ValueLeaf<double>][param::DerivedLeaf<double>][param::NodeRef<double>]"
                                       "[param::LeafHolder<double>]"));
        // The count needs a list to forward from, which is created under the same parent.
        leaf("list count",
             [](Param* parent) {
                 return new ForwardingParam(parent, QStringLiteral("count"), new ListParam(parent, QStringLiteral("list")));
             },
             "param::ForwardingParam", count + QStringLiteral("[param::ForwardingParam]"));
        // The position belongs to a list element, so the factory first makes a list, appends an
        // element and uses that element as the parent.
        leaf("list position",
             [](Param* parent) {
                 auto* list = new ListParam(parent, QStringLiteral("list"));
                 return new OwnerDerivedParam(list->appendElement(), QStringLiteral("index"));
             },
             "param::OwnerDerivedParam", count + QStringLiteral("[param::OwnerDerivedParam]"));
        // This row cannot use the leaf helper: the type tag is plain Param, although the class
        // name and the path name the list class in full.
        row("typed list", makeList<TypedList<DevEntry>>(), QStringLiteral("Param"),
            QStringLiteral("param::TypedList<param::DevEntry>"),
            QStringLiteral("Param[param::ListParam][param::TypedList<param::DevEntry>]"));
        // Here the type tag does carry the full template name, and the path runs through DevEntry
        // because the template derives from its argument.
        row("fixed-code node", make<FixedCodeNode<DevEntry>>(), QStringLiteral("param::FixedCodeNode<param::DevEntry>"),
            QStringLiteral("param::FixedCodeNode<param::DevEntry>"),
            QStringLiteral("Param[param::DevEntry][param::FixedCodeNode<param::DevEntry>]"));
        row("stamp", make<StampParam>(), QStringLiteral("Param"), QStringLiteral("param::StampParam"),
            QStringLiteral("Param[param::StampParam]"));
        row("transform set", make<TransformSet>(), QStringLiteral("Param"), QStringLiteral("param::TransformSet"),
            derived + QStringLiteral("[param::TransformSet]"));
        row("computed value", make<ComputedValue<QMatrix4x4>>(), QStringLiteral("Param"),
            QStringLiteral("param::ComputedValue<QMatrix4x4>"), derived + QStringLiteral("[param::ComputedValue<QMatrix4x4>]"));
    }
    void composedNames()
    {
        QFETCH(Factory, factory);
        QFETCH(QString, typeTag);
        QFETCH(QString, className);
        QFETCH(QString, typeName);
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("parent"));
        Param* node = factory(&parent);
        QCOMPARE(node->typeTag(), typeTag);
        QCOMPARE(node->className(), className);
        // Compared as a whole, so a base class inserted or removed anywhere in the path fails the
        // row.
        QCOMPARE(node->typeName(), typeName);
        ParamSys::discardPending();
    }

    // A list of leaves read into an empty list gets every element back in its class
    // and with its value: each leaf is stored under its class name, and the list's
    // registry creates it again by that name.
    void leafListsReadIntoEmptyLists_data()
    {
        QTest::addColumn<Factory>("makeList");
        QTest::addColumn<QString>("elementClass");
        QTest::addColumn<QString>("valueText");
        // The class names are taken from the classes here, since this test is about the round trip
        // and not the spelling. The value text must be one that setFromString() accepts for that
        // class.
        QTest::newRow("list of a leaf class") << makeList<TypedList<RealLeaf>>() << RealLeaf::staticClassName()
                                              << QStringLiteral("2.5");
        // The comma inside the second item checks that the text is not split there: the list has
        // two items, a and b,c.
        QTest::newRow("list of text lists") << makeList<TypedList<TextListLeaf>>() << TextListLeaf::staticClassName()
                                            << QStringLiteral("[\"a\",\"b,c\"]");
        // An enumerated leaf takes its value by name, so the text is looked up in the enum's own
        // table.
        QTest::newRow("list of a preference leaf") << makeList<TypedList<UnitFactorLeaf>>()
                                                   << UnitFactorLeaf::staticClassName() << enumNames<PrefsUnitFactorEnum>().at(1);
        // From here on the list accepts any leaf class, so only the class name stored with each
        // element tells what to create.
        QTest::newRow("length leaves") << makeList<LeafList>() << LengthLeaf::staticClassName() << QStringLiteral("12.5");
        QTest::newRow("time leaves with their display side")
            << makeList<LeafList>() << TimeLeaf::staticClassName() << QStringLiteral("3");
        QTest::newRow("enumerated value leaves") << makeList<LeafList>() << ValueLeaf<PartEnum>::staticClassName()
                                                 << enumNames<PartEnum>().at(1);
        QTest::newRow("point leaves") << makeList<LeafList>() << Point3Leaf::staticClassName() << QStringLiteral("1;2;3");
        QTest::newRow("address leaves") << makeList<LeafList>() << AddressLeaf::staticClassName()
                                        << QStringLiteral("10.0.0.1");
        QTest::newRow("migrated preference leaves") << makeList<LeafList>() << MigratedChoiceLeaf::staticClassName()
                                                    << enumNames<PrefsMigratedEnum>().at(2);
    }
    void leafListsReadIntoEmptyLists()
    {
        // This local variable hides the makeList template, so the calls below run the row's
        // factory.
        QFETCH(Factory, makeList);
        QFETCH(QString, elementClass);
        QFETCH(QString, valueText);
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("root"));
        auto* written = static_cast<ListParam*>(makeList(&root));
        // The first element keeps its default value and the second gets one, so the restore is
        // tried with both. An unregistered class name fails here, before the second element is
        // used.
        QVERIFY(written->appendElement(elementClass));
        auto* second = static_cast<Leaf*>(written->appendElement(elementClass));
        QVERIFY(second->setFromString(valueText));
        const XmlContext saved(written, XmlContext::Persistent);

        // A separate tree whose list starts empty: its elements can only come from the saved
        // document and the registry.
        Param other(nullptr, QStringLiteral("root"));
        auto* read = static_cast<ListParam*>(makeList(&other));
        saved.restore(read);
        // Checked before the loop, because a mismatch ends the test here and at(i) must not go
        // past the end.
        QCOMPARE(read->elementCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const auto* original = static_cast<const Leaf*>(written->children().at(i));
            // The restored element's class is what is being tested, hence the checked cast. The
            // original's class is already known.
            const auto* copy = dynamic_cast<const Leaf*>(read->children().at(i));
            QVERIFY(copy);
            QCOMPARE(copy->className(), elementClass);
            QCOMPARE(copy->toString(), original->toString());
            // A leaf without a separate display side is its own holder. The copy must have a
            // separate one exactly when the original has.
            QCOMPARE(copy->holder() != copy, original->holder() != original);
        }
        // Compares with the leaf that was given the value, so the value must come back at the
        // second position and not merely in the list.
        QCOMPARE(static_cast<const Leaf*>(read->children().at(1))->toString(), second->toString());
        ParamSys::discardPending();
    }

    void leafNames()
    {
        // The type name is the whole path from Param, the stored name only the class's own part.
        QCOMPARE(Leaf::staticTypeName(), QStringLiteral("Param[param::Leaf]"));
        QCOMPARE(storedClassName<Leaf>(), QStringLiteral("param::Leaf"));
    }

    // Two classes under one name would be recreated as one of them.
    void namesAreUniqueAndQualified()
    {
        QStringList names;
// The table macro applies this to each of its entries, so a class added to the table is covered
// without a change here. Class and template names go into one list, which also finds a name used
// in both tables.
#define VORLAN_TEST_COLLECT(Class, Name) names << QStringLiteral(Name);
        VORLAN_STORED_CLASS_NAMES(VORLAN_TEST_COLLECT)
#undef VORLAN_TEST_COLLECT
#define VORLAN_TEST_COLLECT_TEMPLATE(Template, Name) names << QStringLiteral(Name);
        VORLAN_STORED_TEMPLATE_NAMES(VORLAN_TEST_COLLECT_TEMPLATE)
#undef VORLAN_TEST_COLLECT_TEMPLATE
        QCOMPARE(names.removeDuplicates(), 0);
        // The second condition looks inside template arguments:
        // param::TypedRef<hmi::param::DevEntry> would pass the prefix check and fail on hmi::.
        for (const QString& name : names)
            QVERIFY2(name.startsWith(QLatin1String("param::")) && !name.contains(QLatin1String("hmi::")),
                     qPrintable(name));
    }
};

// No widgets are used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestStoredNames)
#include "tst_storednames.moc"

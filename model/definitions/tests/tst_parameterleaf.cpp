// The parameter leaf and the definition frame: type paths level by level, first use from
// two threads, attributes, and definitions answering from their rows.

#include "base/typename.h"
#include "model/definitions/furtherdefinitions.h"
#include "model/definitions/nodeclasses.h"
#include "model/definitions/partdefinitions.h"
#include "model/definitions/preferencedefinitions.h"
#include "model/definitions/scancommondefinitions.h"
#include "param/startup.h"
#include "param/tests/prefstree.h"

#include "base/logger.h"

#include <QtTest>

#include <QTranslator>

#include <atomic>
#include <functional>
#include <thread>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// Definitions used by nothing else, so that these tests are their first users.
struct TestDefinitions
{
    // Each enumerator is an index into testRows, so both must keep the same order: NamesOnly is 0
    // and picks the first row, Refusing is 3 and picks the one with limits.
    enum Row { NamesOnly, Concurrent, DerivedFirst, Refusing };
    // Declared here and defined below the array, because the rows can only be pointed at once
    // testRows exists.
    static const DefinitionRow* const rows;
};
// The position of a row decides which definition reads it. A row inserted in the middle shifts
// those after it and needs its enumerator at the same place.
constexpr DefinitionRow testRows[] = {
    DefinitionRow("TestOwner::NamesOnly"),
    DefinitionRow("TestOwner::Concurrent"),
    DefinitionRow("TestOwner::DerivedFirst"),
    DefinitionRow("TestOwner::Refusing").limits(0.0, 10.0),
};
const DefinitionRow* const TestDefinitions::rows = testRows;

using NamesOnly = Defined<ParameterLeaf<LengthLeaf>, TestDefinitions, TestDefinitions::NamesOnly>;
using Concurrent = Defined<ParameterLeaf<GainLeaf>, TestDefinitions, TestDefinitions::Concurrent>;
using DerivedFirst = Defined<ParameterLeaf<PercentLeaf>, TestDefinitions, TestDefinitions::DerivedFirst>;
using RefusingLeaf = Defined<ParameterLeaf<LengthLeaf>, TestDefinitions, TestDefinitions::Refusing>;

using TypePath = std::function<QString()>;

// Translates every text of one context into a marker.
class MarkingTranslator : public QTranslator
{
public:
    // Keeps the pointer and not a copy of the text, so the context has to outlive the translator.
    // The tests pass string literals, which last for the whole run.
    explicit MarkingTranslator(const char* context)
        : m_context(context)
    {
    }
    // No catalogue is ever loaded, so the base class would call this translator empty, and
    // installTranslator returns false for an empty one.
    bool isEmpty() const override { return false; }
    // Compares the context alone and ignores the disambiguation and the plural number. For another
    // context it returns a null string, which makes Qt ask the next installed translator and at
    // last fall back to the source text. With the context PartNode::Thickness, the source
    // "Thickness" becomes "<Thickness>".
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return qstrcmp(context, m_context) == 0 ? QStringLiteral("<%1>").arg(QLatin1String(source)) : QString();
    }

private:
    const char* m_context;
};

// Unpacks the variant that traits() returns, so that two leaves can be compared entry by entry;
// the flag is handed on unchanged.
Leaf::Traits traitsOf(const Leaf& leaf, bool range)
{
    return leaf.traits(range).value<Leaf::Traits>();
}

// Cuts by length alone, without looking at what it removes. What remains holds one bracket pair
// for each level below Param; typePathLevels checks separately that the path does begin with the
// root's.
QString afterRoot(const QString& typeName)
{
    return typeName.mid(Param::staticTypeName().size());
}

} // namespace

// Test columns travel through QVariant, which needs the function type known to the meta-type
// system. The macro specialises a Qt template, so it stands outside the anonymous namespace and
// ahead of the first addColumn that uses the type.
Q_DECLARE_METATYPE(TypePath)

class TestParameterLeaf : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the parameter core is registered by the
    // time a leaf is created.
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
    }

    // Each level adds its class name in brackets to its base's path.
    void typePathLevels_data()
    {
        // The columns hold functions and not finished texts, so a row's path is asked for when the
        // row runs and not while the table is filled.
        QTest::addColumn<TypePath>("typeName");
        QTest::addColumn<TypePath>("baseTypeName");
        QTest::addColumn<QString>("className");
        // Counts the bracketed names after Param's own path, the row's class included.
        QTest::addColumn<int>("levels");
        // LengthLeaf brings two levels of its own and the parameter leaf adds the third. The next
        // two rows build on this: Diameter makes four, and ShearVelocity five because VelocityBase
        // lies between.
        QTest::newRow("parameter leaf of a length")
            << TypePath(&ParameterLeaf<LengthLeaf>::staticTypeName) << TypePath(&LengthLeaf::staticTypeName)
            << QStringLiteral("model::ParameterLeaf<param::LengthLeaf>") << 3;
        QTest::newRow("definition over it") << TypePath(&part::Diameter::staticTypeName)
                                            << TypePath(&ParameterLeaf<LengthLeaf>::staticTypeName)
                                            << QStringLiteral("PartNode::Diameter") << 4;
        QTest::newRow("definition over a definition")
            << TypePath(&part::ShearVelocity::staticTypeName) << TypePath(&part::VelocityBase::staticTypeName)
            << QStringLiteral("PartNode::ShearVelocity") << 5;
        QTest::newRow("definition over the parameter leaf of a flag")
            << TypePath(&prefs::OptionFlag2::staticTypeName) << TypePath(&ParameterLeaf<BooleanLeaf>::staticTypeName)
            << QStringLiteral("RootSection::OptionFlag2") << 4;
        QTest::newRow("parameter leaf of a flag")
            << TypePath(&ParameterLeaf<BooleanLeaf>::staticTypeName) << TypePath(&BooleanLeaf::staticTypeName)
            << QStringLiteral("model::ParameterLeaf<param::BooleanLeaf>") << 3;
        // Template arguments nest in angle brackets, which the count of square brackets ignores: a
        // value leaf of an enumeration still gives three levels.
        QTest::newRow("parameter leaf of an enumeration")
            << TypePath(&ParameterLeaf<ValueLeaf<PartEnum>>::staticTypeName)
            << TypePath(&ValueLeaf<PartEnum>::staticTypeName)
            << QStringLiteral("model::ParameterLeaf<param::ValueLeaf<param::PartEnum>>") << 3;
        // The preference leaf is already three levels deep, one more than LengthLeaf, hence four
        // here.
        QTest::newRow("parameter leaf of a preference leaf")
            << TypePath(&ParameterLeaf<MigratedChoiceLeaf>::staticTypeName)
            << TypePath(&MigratedChoiceLeaf::staticTypeName)
            << QStringLiteral("model::ParameterLeaf<param::MigratedChoiceLeaf>") << 4;
        // Also four levels, but without a parameter leaf among them: the definition sits straight
        // on a base that is three deep.
        QTest::newRow("definition directly over a preference leaf")
            << TypePath(&prefs::UnitScale::staticTypeName) << TypePath(&UnitFactorLeaf::staticTypeName)
            << QStringLiteral("RootSection::UnitScale") << 4;
        QTest::newRow("definition over a derived node")
            << TypePath(&part::Geometry::staticTypeName) << TypePath(&DerivedParam::staticTypeName)
            << QStringLiteral("PartNode::Geometry") << 2;
        // Param's path is the root itself, so a definition over it has a single level. The class
        // name is the one stored in the row, which here ends in Node, unlike the enumerator.
        QTest::newRow("definition over a plain node")
            << TypePath(&prefs::Definition<Param, PreferenceDefinitions::AnnotationColumns>::staticTypeName)
            << TypePath(&Param::staticTypeName) << QStringLiteral("RootSection::AnnotationColumnsNode") << 1;
        QTest::newRow("identified node") << TypePath(&ScanMemberNode::staticTypeName)
                                         << TypePath(&Param::staticTypeName)
                                         << QStringLiteral("model::ScanMemberNode") << 1;
    }

    void typePathLevels()
    {
        QFETCH(TypePath, typeName);
        QFETCH(TypePath, baseTypeName);
        QFETCH(QString, className);
        QFETCH(int, levels);
        // The derived path is asked for before the base's, so the result must not depend on the
        // base having been asked first.
        const QString path = typeName();
        // Joins the expected path from the base's path and one bracketed name. For the definition
        // over a length leaf that is the parameter leaf's path followed by "[PartNode::Diameter]".
        QCOMPARE(path, baseTypeName() + QLatin1Char('[') + className + QLatin1Char(']'));
        // The opening and closing brackets are counted separately, so an unclosed or doubled level
        // fails even where the other count fits.
        QCOMPARE(afterRoot(path).count(QLatin1Char('[')), levels);
        QCOMPARE(afterRoot(path).count(QLatin1Char(']')), levels);
        QVERIFY(path.startsWith(Param::staticTypeName()));
        QVERIFY(!path.contains(QLatin1String(ownNamespaceQualifier)));
    }

    void instancesNeverShareTheirNames()
    {
        // A set drops duplicates, so two instances with the same name would leave it smaller than
        // the number of instances.
        QSet<QString> classNames;
        QSet<QString> typeNames;
// Expanded once per base by the list macro below. The QVERIFY inside returns from the whole test
// at the first name that still carries the namespace qualifier.
#define VORLAN_COLLECT_NAMES(Base)                                                                                     \
    classNames.insert(ParameterLeaf<Base>::staticClassName());                                                         \
    typeNames.insert(ParameterLeaf<Base>::staticTypeName());                                                           \
    QVERIFY(!ParameterLeaf<Base>::staticClassName().contains(QLatin1String(ownNamespaceQualifier)));
        VORLAN_PARAMETER_LEAF_BASES(VORLAN_COLLECT_NAMES)
#undef VORLAN_COLLECT_NAMES
        const int instances = 0
#define VORLAN_COUNT(Base) +1
            VORLAN_PARAMETER_LEAF_BASES(VORLAN_COUNT)
#undef VORLAN_COUNT
            ;
        // The count comes from the same list as the names: three bases would expand to 0 +1 +1 +1,
        // which is 3. A base added to the list is therefore covered without touching this test.
        QCOMPARE(classNames.size(), instances);
        QCOMPARE(typeNames.size(), instances);
    }

    // One definition serves the same child of each law-range group: equal constants and
    // type names, names and values of their own.
    void oneDefinitionForThreeChildren()
    {
        // The order of these locals matters at the end of the test: scan and its children go
        // first, while the lock is still held, then the lock, then the tree they hang in.
        test::PrefsTree tree;
        ParamSysLocker locker;
        Param scan(&tree.root, QStringLiteral("scan"));
        ScanCommonDefinitions::table.createChildren(&scan);
        QVector<IntLeaf*> firstLaws;
        // The children are picked by class name, and that match is what justifies the static_cast
        // to IntLeaf.
        for (Param* child : scan.children())
            if (child->className() == scancommon::RangeFirstLaw::staticClassName())
                firstLaws << static_cast<IntLeaf*>(child);
        QCOMPARE(firstLaws.size(), 3);
        // Only the middle child is changed. The checks below find 4 there and still 0 in the
        // third, so the value belongs to the leaf and not to the shared definition.
        firstLaws.at(1)->setValue(4);
        for (IntLeaf* leaf : firstLaws) {
            QCOMPARE(leaf->typeName(), firstLaws.at(0)->typeName());
            QCOMPARE(leaf->flags(), Param::Flags(0x24));
            QCOMPARE(leaf->maximum(), firstLaws.at(0)->maximum());
        }
        QCOMPARE(firstLaws.at(0)->objectName(), QStringLiteral("rangeAFirstLaw"));
        QCOMPARE(firstLaws.at(2)->objectName(), QStringLiteral("rangeCFirstLaw"));
        QCOMPARE(firstLaws.at(1)->value(), 4);
        QCOMPARE(firstLaws.at(2)->value(), 0);
        // Delivered while scan and its children still exist, since they are destroyed on leaving
        // the function.
        ParamSys::deliverNotifications();
    }

    void derivedPathFirstBuildsTheBaseOnce()
    {
        // Asks for the derived path before this test touches the base's, so building the one has
        // to bring in the other.
        const QString derived = DerivedFirst::staticTypeName();
        const QString& base = ParameterLeaf<PercentLeaf>::staticTypeName();
        QVERIFY(derived.startsWith(base + QLatin1Char('[')));
        // Later calls hand out the one text built.
        QCOMPARE(ParameterLeaf<PercentLeaf>::staticTypeName().constData(), base.constData());
    }

    void concurrentFirstUse()
    {
        // Serves as a starting gate: each thread adds one and spins until both have arrived, so
        // that the two first calls fall as close together as possible.
        std::atomic<int> ready{0};
        QString names[2];
        QString paths[2];
        // Each thread writes only the array slots of its own index, so the results need no lock.
        // The lambda captures locals by reference, so both threads must end before the test
        // returns.
        auto ask = [&](int i) {
            ++ready;
            while (ready.load() < 2) {
            }
            paths[i] = Concurrent::staticTypeName();
            names[i] = Concurrent::staticClassName();
        };
        std::thread first(ask, 0);
        std::thread second(ask, 1);
        // Joining comes before any comparison: it makes the threads' writes visible here.
        first.join();
        second.join();
        QCOMPARE(paths[0], paths[1]);
        QCOMPARE(names[0], names[1]);
        // Built once: both copies share one text.
        QCOMPARE(paths[0].constData(), paths[1].constData());
        QCOMPARE(names[0], QStringLiteral("TestOwner::Concurrent"));
    }

    // A value leaf is a plain leaf, a parameter leaf a parameter; both are reverted like
    // every ordinary leaf when the transaction is refused.
    void attributesAndRollback()
    {
        // The owner lives outside both locked scopes, because the leaves have to survive the first
        // transaction and be read after the second.
        Param owner(nullptr, QStringLiteral("owner"));
        DoubleLeaf* plain = nullptr;
        ParameterLeaf<LengthLeaf>* parameter = nullptr;
        RefusingLeaf* refusing = nullptr;
        {
            // This transaction ends with its scope and settles the starting values 1.0, 2.0 and
            // 0.0, the ones the refused transaction falls back to.
            ParamSysLocker locker;
            plain = new DoubleLeaf(&owner, QStringLiteral("plain"), 1.0);
            parameter = new ParameterLeaf<LengthLeaf>(&owner, QStringLiteral("parameter"), 2.0);
            refusing = new RefusingLeaf(&owner, QStringLiteral("refusing"));
        }
        QCOMPARE(plain->kind(), 4);
        QCOMPARE(plain->attribute(), 0);
        QCOMPARE(parameter->kind(), 4);
        QCOMPARE(parameter->attribute(), 1);
        {
            ParamSysLocker locker;
            // Each setValue succeeds, even the one with 11.0 against a maximum of 10.0. The limit
            // takes effect when the locker's scope closes, so the values are compared only after
            // that.
            QVERIFY(plain->setValue(5.0));
            QVERIFY(parameter->setValue(6.0));
            QVERIFY(refusing->setValue(11.0)); // above its maximum: the transaction is refused
        }
        // One value out of range undoes the whole transaction: 5.0 and 6.0 were acceptable by
        // themselves and are taken back too.
        QCOMPARE(plain->value(), 1.0);
        QCOMPARE(parameter->value(), 2.0);
        QCOMPARE(refusing->value(), 0.0);
    }

    void definitionsKeepTheirOwnAttribute_data()
    {
        QTest::addColumn<int>("attribute");
        QTest::addColumn<int>("expected");
        ParamSysLocker locker;
        // The leaf is a temporary that ends with the statement; only its attribute, a plain
        // number, goes into the table. The lock is held because leaves are being created.
        QTest::newRow("directly over a value leaf") << prefs::UnitScale(nullptr, QStringLiteral("a")).attribute() << 0;
        QTest::newRow("over a parameter leaf") << part::Diameter(nullptr, QStringLiteral("b")).attribute() << 1;
        QTest::newRow("text preference") << prefs::DefaultPalette(nullptr, QStringLiteral("c")).attribute() << 1;
    }

    void definitionsKeepTheirOwnAttribute()
    {
        QFETCH(int, attribute);
        QFETCH(int, expected);
        QCOMPARE(attribute, expected);
    }

    // A definition with nothing but its names is its base under another name.
    void namesOnlyBehaveLikeTheBase()
    {
        test::PrefsTree tree; // display holders find the unit system there
        ParamSysLocker locker;
        // Two parents let both leaves carry the same object name, so a difference found below
        // cannot come from the name.
        Param first(&tree.root, QStringLiteral("first"));
        Param second(&tree.root, QStringLiteral("second"));
        NamesOnly defined(&first, QStringLiteral("value"), 3.5, true);
        ParameterLeaf<LengthLeaf> base(&second, QStringLiteral("value"), 3.5, true);
        // Traits are compared for both values of the flag, as the two calls may give different
        // ranges.
        QCOMPARE(traitsOf(defined, false), traitsOf(base, false));
        QCOMPARE(traitsOf(defined, true), traitsOf(base, true));
        QCOMPARE(defined.unit(), base.unit());
        QCOMPARE(defined.decimals(), base.decimals());
        QCOMPARE(defined.flags(), base.flags());
        QCOMPARE(defined.version(), base.version());
        QCOMPARE(defined.attribute(), base.attribute());
        QCOMPARE(defined.longLabel(), base.longLabel());
        QCOMPARE(defined.shortLabel(), base.shortLabel());
        QCOMPARE(defined.displayText(), base.displayText());
        QCOMPARE(defined.holder()->toVariant(), base.holder()->toVariant());
        // The type and class names are the only things expected to differ. Without these two
        // checks the test would also pass if both leaves were of one class.
        QVERIFY(defined.typeName() != base.typeName());
        QVERIFY(defined.className() != base.className());
        ParamSys::deliverNotifications();
    }

    // Texts are translated in the class's own context at every call.
    void textsTranslatedOnEveryCall()
    {
        ParamSysLocker locker;
        part::Thickness thickness(nullptr, QStringLiteral("thickness"));
        // Read once before a translator is installed, so that the same leaf shows the change
        // afterwards and a text kept from the first call would be noticed.
        QCOMPARE(thickness.longLabel(), QStringLiteral("Thickness"));
        QCOMPARE(thickness.shortLabel(), thickness.longLabel());
        MarkingTranslator translator("PartNode::Thickness");
        QCoreApplication::installTranslator(&translator);
        QCOMPARE(thickness.longLabel(), QStringLiteral("<Thickness>"));
        QCOMPARE(thickness.infoText(), QStringLiteral("<Wall thickness of the part.>"));
        // Another class's texts stay as they are.
        part::Diameter diameter(nullptr, QStringLiteral("diameter"));
        QCOMPARE(diameter.longLabel(), QStringLiteral("Diameter"));
        // A remark shared by several definitions is translated in the owner's context.
        MarkingTranslator shared("PartNode");
        // Qt asks the translator installed last first. This one answers for the context PartNode
        // alone and passes other contexts on to the first translator, which stays installed.
        QCoreApplication::installTranslator(&shared);
        part::PartText1 text1(nullptr, QStringLiteral("partText1"));
        part::PartText2 text2(nullptr, QStringLiteral("partText2"));
        QCOMPARE(text1.noteText(), QStringLiteral("<Free text describing the part.>"));
        QCOMPARE(text2.noteText(), text1.noteText());
        QCoreApplication::removeTranslator(&shared);
        // A text shown as it is is never translated.
        MarkingTranslator verbatim("RootSection::OptionText1");
        // The context matches the class of the leaf exactly, so a translated label would show up
        // as "<Option text>".
        QCoreApplication::installTranslator(&verbatim);
        prefs::OptionText1 option(nullptr, QStringLiteral("optionText1"));
        QCOMPARE(option.longLabel(), QStringLiteral("Option text"));
        QCoreApplication::removeTranslator(&verbatim);
        // Removed before the last comparison, which shows that the leaf returns to its source text
        // and kept nothing from the translated calls.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(thickness.longLabel(), QStringLiteral("Thickness"));
    }

    // A definition is called by its caption; lists and reports show its title, else its
    // caption, else the base's name.
    void namesAndTitles()
    {
        ParamSysLocker locker;
        part::Material material(nullptr, QStringLiteral("material")); // a caption only
        QCOMPARE(material.label(), QStringLiteral("Material"));
        QCOMPARE(material.shortLabel(), QStringLiteral("Material"));
        part::PartText4 serial(nullptr, QStringLiteral("partText4")); // caption and title
        QCOMPARE(serial.label(), QStringLiteral("Serial number"));
        QCOMPARE(serial.shortLabel(), QStringLiteral("Serial"));
        NamesOnly plain(nullptr, QStringLiteral("plain")); // no texts
        // With neither caption nor title, the label falls back to the object name given to the
        // constructor.
        QCOMPARE(plain.label(), QStringLiteral("plain"));
        QCOMPARE(plain.shortLabel(), plain.label());
        MarkingTranslator translator("PartNode::Material");
        QCoreApplication::installTranslator(&translator);
        // The short label has no title to use and takes the caption, which still goes through
        // translation in the class's context.
        QCOMPARE(material.shortLabel(), QStringLiteral("<Material>"));
        QCoreApplication::removeTranslator(&translator);
    }

    // The window tolerance: its editor range is its limits, since it has no display limits.
    void traitsOfADefinition()
    {
        ParamSysLocker locker;
        scancommon::LevelTolerance tolerance(nullptr, QStringLiteral("levelTolerance"));
        // The entries are read by position: 0 and 1 are the lower and upper limit, 2 is the
        // default.
        const Leaf::Traits traits = tolerance.traits(false).value<Leaf::Traits>();
        QCOMPARE(traits.at(0).toDouble(), 1.0);
        QCOMPARE(traits.at(1).toDouble(), 100.0);
        QCOMPARE(traits.at(2).toDouble(), double(ScanCommonDefinitions::windowDefault));
        QCOMPARE(traits.at(3).toDouble(), 1.0);
        QCOMPARE(traits.at(4).toInt(), 2);
        // Asking with and without the range flag gives the same traits here, because no separate
        // display limits exist to tell them apart.
        QCOMPARE(traitsOf(tolerance, true), traitsOf(tolerance, false));
        QCOMPARE(tolerance.flags(), Param::Flags(0x24));
        // Refused without a message: 0, and nothing is written.
        tolerance.setValue(0.5);
        // A null string, unlike an empty one, tells checkRange that no text is wanted, so it has
        // to be still null afterwards.
        QString none;
        QCOMPARE(tolerance.checkRange(none), 0);
        QVERIFY(none.isNull());
    }

    // The shared limits of the velocities come from their common base; their defaults differ.
    void velocitiesShareTheirBaseLimits()
    {
        ParamSysLocker locker;
        part::LongitudinalVelocity longitudinal(nullptr, QStringLiteral("longitudinalVelocity"));
        part::ShearVelocity shear(nullptr, QStringLiteral("shearVelocity"));
        // The two leaves are compared with each other and not with fixed numbers, so the base's
        // limits can change without touching this test, as long as neither leaf sets its own.
        QCOMPARE(longitudinal.minimum(), shear.minimum());
        QCOMPARE(longitudinal.maximum(), shear.maximum());
        QCOMPARE(longitudinal.step(), shear.step());
        QVERIFY(longitudinal.defaultValue() != shear.defaultValue());
        // The unit comes from further down still, from the row of VelocityLeaf.
        QCOMPARE(longitudinal.unit(), VelocityLeaf::row.unit);
        QCOMPARE(part::ShapeOption(nullptr, QStringLiteral("shapeOption")).version(), 2);
    }
};

// Creates a QCoreApplication without a GUI, which installing translators requires.
QTEST_GUILESS_MAIN(TestParameterLeaf)
#include "tst_parameterleaf.moc"

// Every row of every definition table against the rules all rows keep, every owner's
// children built from its placements, and the stored names pinned.

#include "base/typename.h"
#include "model/definitions/annotationcolumns.h"
#include "model/definitions/definitionrow.h"
#include "model/definitions/furtherdefinitions.h"
#include "model/definitions/nodeclasses.h"
#include "model/definitions/parameterclasses.h"
#include "model/definitions/partdefinitions.h"
#include "model/definitions/preferencedefinitions.h"
#include "model/definitions/quaddefinitions.h"
#include "model/definitions/scancommondefinitions.h"
#include "model/definitions/subtreedefinitions.h"
#include "model/document/confignode.h"
#include "model/state/annotationdefinitions.h"
#include "model/state/annotationmeasurements.h"
#include "model/state/cursormeasurementdefinitions.h"
#include "model/state/cursornodedefinitions.h"
#include "model/state/encoderpositionnode.h"
#include "model/state/viewcontainersettingsnode.h"
#include "model/state/viewmodeldefinitions.h"
#include "model/state/viewnodedefinitions.h"
#include "model/state/viewrolesettings.h"
#include "model/state/viewsettingsnode.h"
#include "param/startup.h"
#include "param/tests/prefstree.h"

#include "base/logger.h"
#include "base/unitlabels.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

// Walks static definition tables with Qt data-driven tests, checking the raw row data first and
// then live parameter nodes made from it. The makers() map links a row's class name to a function
// that constructs the class, so everyRow can pass from table data to a real node. The list macros
// expand the same checks over whole families of classes, and their counts are compared with the
// tables' row counts. Tests that build nodes put a temporary owner under the root of the shared
// tree, which initTestCase creates after registering the parameter core.
Q_DECLARE_METATYPE(const DefinitionTable*)

namespace {

// Ten low bits. A flag word of 0x400 leaves 0x400 after masking with the complement and fails,
// while 0x7F leaves 0.
constexpr int knownFlagBits = 0x3ff;
// The kinds the tree core acts on: list, leaf, deferred revert, reference.
const QVector<int> kernelKinds = {3, 4, 6, 8};

// Looks at the type the variant really holds, not at whether it could be converted, so a text such
// as "12" is no number. checkEffectiveLimits relies on this to leave text and boolean leaves out
// of its comparisons.
bool isNumber(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Builds a definition of a row by itself, where its class needs nothing more than a
// parent and a name.
using Maker = std::function<Param*(Param* parent)>;

// The choice is made at compile time, so the new expression is never instantiated for a class that
// is abstract or lacks the two-argument constructor. Such a class gets an empty function, which
// callers must test before calling.
template <typename Definition>
Maker makerOf()
{
    if constexpr (!std::is_abstract_v<Definition> && std::is_constructible_v<Definition, Param*, QString>) {
        return [](Param* parent) {
            auto* node = new Definition(parent, QStringLiteral("probe"));
            // checkEffectiveLimits demands that the leaf holds its default, so a value class is
            // given it here. Children built through a table's own creators get no such help in
            // childrenInPlaceOrder.
            if constexpr (HoldsValue<Definition>::value)
                node->setValue(node->defaultValue());
            return node;
        };
    } else {
        return {};
    }
}

// Filled once, on the first call, and shared afterwards. A lookup of a name without an entry
// yields an empty Maker, the same answer as for a class that cannot be built by itself.
const QHash<QString, Maker>& makers()
{
    static const QHash<QString, Maker> all = [] {
        QHash<QString, Maker> list;
// The key is the class's static name, while everyRow looks up the row's className, so the two must
// be the same text for the row to be built.
#define VORLAN_MAKER(Table, Namespace, Name) list.insert(Namespace::Name::staticClassName(), makerOf<Namespace::Name>());
#define VORLAN_PART_MAKER(Name, Base) VORLAN_MAKER(PartDefinitions, part, Name)
#define VORLAN_SCAN_MAKER(Name, Base) VORLAN_MAKER(ScanCommonDefinitions, scancommon, Name)
#define VORLAN_PREFS_MAKER(Name, Base) VORLAN_MAKER(PreferenceDefinitions, prefs, Name)
        // Each list macro applies the macro it is handed to its entries, so a class added to a
        // list gets its maker without a change here.
        VORLAN_PART_DEFINITIONS(VORLAN_PART_MAKER)
        VORLAN_SCAN_COMMON_DEFINITIONS(VORLAN_SCAN_MAKER)
        VORLAN_PREFERENCE_DEFINITIONS(VORLAN_PREFS_MAKER)
#undef VORLAN_PREFS_MAKER
#undef VORLAN_SCAN_MAKER
#undef VORLAN_PART_MAKER
        list.insert(TextLeafBase::staticClassName(), makerOf<TextLeafBase>());
        // Classes entered one at a time need a line of their own here; no list macro in this
        // function adds them by these names.
        list.insert(FlaggedTextBase::staticClassName(), makerOf<FlaggedTextBase>());
        list.insert(FlaggedTextLeaf::staticClassName(), makerOf<FlaggedTextLeaf>());
        list.insert(ViewRefChild::staticClassName(), makerOf<ViewRefChild>());
        list.insert(EncoderPositionNode::staticClassName(), makerOf<EncoderPositionNode>());
        list.insert(EncoderPositionLeaf::staticClassName(), makerOf<EncoderPositionLeaf>());
        list.insert(FileSubtreeFlag::staticClassName(), makerOf<FileSubtreeFlag>());
        list.insert(prefs::ColumnFlag::staticClassName(), makerOf<prefs::ColumnFlag>());
#define VORLAN_PARAMETER_CLASS_MAKER(Name, Base) VORLAN_MAKER(ParameterClassDefinitions, parameterclass, Name)
        VORLAN_PARAMETER_CLASS_DEFINITIONS(VORLAN_PARAMETER_CLASS_MAKER)
#undef VORLAN_PARAMETER_CLASS_MAKER
#define VORLAN_VIEW_MODEL_MAKER(Name, Base) VORLAN_MAKER(ViewModelDefinitions, viewmodel, Name)
        VORLAN_VIEW_MODEL_DEFINITIONS(VORLAN_VIEW_MODEL_MAKER)
#undef VORLAN_VIEW_MODEL_MAKER
#define VORLAN_VIEW_CONTAINER_MAKER(Name, Base) VORLAN_MAKER(ViewContainerDefinitions, viewcontainer, Name##Row)
        VORLAN_VIEW_CONTAINER_DEFINITIONS(VORLAN_VIEW_CONTAINER_MAKER)
#undef VORLAN_VIEW_CONTAINER_MAKER
#define VORLAN_VIEW_NODE_MAKER(Name, Base) VORLAN_MAKER(ViewNodeDefinitions, viewnode, Name)
        VORLAN_VIEW_NODE_DEFINITIONS(VORLAN_VIEW_NODE_MAKER)
        VORLAN_VIEW_NODE_UNIT_DEFINITIONS(VORLAN_VIEW_NODE_MAKER)
#undef VORLAN_VIEW_NODE_MAKER
#define VORLAN_VIEW_ROLE_MAKER(Name, Base, Tag) VORLAN_MAKER(ViewRoleDefinitions, viewrole, Name)
        VORLAN_VIEW_ROLE_DEFINITIONS(VORLAN_VIEW_ROLE_MAKER)
#undef VORLAN_VIEW_ROLE_MAKER
#define VORLAN_QUAD_MAKER(Name, Base) VORLAN_MAKER(QuadDefinitions, quaddef, Name)
        VORLAN_QUAD_DEFINITIONS(VORLAN_QUAD_MAKER)
#undef VORLAN_QUAD_MAKER
#define VORLAN_MEASUREMENT_MAKER(Name, Base) VORLAN_MAKER(CursorMeasurementDefinitions, measurementdef, Name##Row)
        VORLAN_MEASUREMENT_LEVEL_DEFINITIONS(VORLAN_MEASUREMENT_MAKER)
        VORLAN_MEASUREMENT_DEFINITIONS(VORLAN_MEASUREMENT_MAKER)
        VORLAN_MEASUREMENT_QUALIFIED_DEFINITIONS(VORLAN_MEASUREMENT_MAKER)
        VORLAN_MEASUREMENT_FURTHER_DEFINITIONS(VORLAN_MEASUREMENT_MAKER)
#undef VORLAN_MEASUREMENT_MAKER
#define VORLAN_CURSOR_NODE_MAKER(Name, Base) VORLAN_MAKER(CursorNodeDefinitions, cursornodedef, Name)
        VORLAN_CURSOR_NODE_DEFINITIONS(VORLAN_CURSOR_NODE_MAKER)
#undef VORLAN_CURSOR_NODE_MAKER
#define VORLAN_NODE_SET_MAKER(Name, Base) VORLAN_MAKER(NodeSetDefinitions, nodeset, Name)
        VORLAN_NODE_SET_DEFINITIONS(VORLAN_NODE_SET_MAKER)
#undef VORLAN_NODE_SET_MAKER
#define VORLAN_ANNOTATION_MAKER(Name, Base) VORLAN_MAKER(AnnotationDefinitions, annotationdef, Name)
        VORLAN_ANNOTATION_DEFINITIONS(VORLAN_ANNOTATION_MAKER)
#undef VORLAN_ANNOTATION_MAKER
        // The product and the power law read what their parents hold: their own tests
        // build them under such owners.
#define VORLAN_SUBTREE_MAKER(Name, Base)                                                                               \
    if (SubtreeDefinitions::Name != SubtreeDefinitions::SubtreeParam18                                                 \
        && SubtreeDefinitions::Name != SubtreeDefinitions::SubtreeParam20)                                             \
        VORLAN_MAKER(SubtreeDefinitions, subtree, Name)
        VORLAN_SUBTREE_DEFINITIONS(VORLAN_SUBTREE_MAKER)
#undef VORLAN_SUBTREE_MAKER
#undef VORLAN_MAKER
        return list;
    }();
    // The two subtree rows held back by the condition have no entry, so everyRow checks their
    // table data and builds no node for them.
    return all;
}

// The limits a leaf really answers: default and display limits within its limits, a
// positive step, and its default accepted.
void checkEffectiveLimits(Leaf* leaf)
{
    // Both calls answer a list read by position: 0 lowest, 1 highest, 2 default, 3 step. Limits of
    // 0 to 100 with default 50, step 1 and a display range of 10 to 90 pass. A failed check
    // returns from this helper alone, so a caller with more work to do must ask QTest whether the
    // test has failed.
    const Leaf::Traits limits = leaf->traits(false).value<Leaf::Traits>();
    const Leaf::Traits range = leaf->traits(true).value<Leaf::Traits>();
    QVERIFY2(leaf->equals(limits.at(2)), "holds its default");
    // The type of the lowest limit decides for the whole list. Where it is not numeric, only the
    // default and the range check below apply.
    if (isNumber(limits.at(0))) {
        const double lowest = limits.at(0).toDouble();
        const double highest = limits.at(1).toDouble();
        QVERIFY(lowest <= highest);
        // Comparisons with NaN are false, so a limit or default that is not a number fails here
        // instead of slipping through.
        QVERIFY(lowest <= limits.at(2).toDouble() && limits.at(2).toDouble() <= highest);
        QVERIFY(lowest <= range.at(0).toDouble() && range.at(1).toDouble() <= highest);
        QVERIFY(limits.at(3).toDouble() > 0.0);
    }
    QString message;
    // The leaf was shown to hold its default above, so this judges the default itself. The
    // expected answer 2 stands for an accepted value.
    QCOMPARE(leaf->checkRange(message), 2);
}

} // namespace

class TestDefinitionTables : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test function. The tree it leaves in m_tree is shared, so tests
    // attach short-lived owners to its root rather than build a tree each.
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
        m_tree = std::make_unique<test::PrefsTree>();
    }

    // Destroys the tree within the test run, after the last test function, instead of leaving it
    // to the destruction of the test object.
    void cleanupTestCase() { m_tree.reset(); }

    void everyRow_data()
    {
        // The column holds a plain pointer to the table, which works as test data because of the
        // metatype declaration at the top. The table must outlive the run, as nothing is copied.
        QTest::addColumn<const DefinitionTable*>("table");
        QTest::addColumn<int>("index");
        for (const DefinitionTable* table : definitionTables())
            for (int i = 0; i < table->rowCount; ++i)
                QTest::addRow("%s", table->row(i).className) << table << i;
    }

    void everyRow()
    {
        QFETCH(const DefinitionTable*, table);
        QFETCH(int, index);
        const DefinitionRow& row = table->row(index);
        const QString name = QString::fromLatin1(row.className);

        // A class declared inside another class of the owner names that class too.
        const QStringList parts = name.split(QLatin1String("::"));
        // Splitting alone does not catch every bad spelling. "A::::B" gives an empty middle part
        // and "::B" an empty first one, but "A:::B" splits into "A" and ":B", two parts that look
        // valid, so three colons in a row are ruled out separately.
        QVERIFY2((parts.size() == 2 || parts.size() == 3) && !parts.contains(QString())
                     && !name.contains(QLatin1String(":::")),
                 "an owner and a name, or an owner, its class and a name");
        QVERIFY(!name.contains(QLatin1String(ownNamespaceQualifier)));
        // A text that is absent must be null. Other checks, such as those in viewRows, take any
        // non-null pointer as a text that is there, so an empty string would count as a caption.
        for (const char* text : {row.longText, row.shortText, row.altText, row.info, row.note})
            QVERIFY(!text || *text != '\0');
        // Passes when the row does not override its default, when the default is a number and the
        // string is null, or when the string has at least one character.
        QVERIFY(!row.overrides(DefaultMember) || !row.defaultString || *row.defaultString != '\0');
        QVERIFY(row.versionNumber >= 1);
        QCOMPARE(row.flagWord & ~knownFlagBits, 0);
        // UnitCodeCount is an exclusive bound: the highest code allowed is one below it.
        QVERIFY(row.unitCode >= 0 && row.unitCode < UnitCodeCount);
        // Negative places round to tens, hundreds and so on.
        QVERIFY(row.decimalPlaces >= -9);
        QVERIFY(row.attributeCode >= 0 && row.attributeCode <= 5);
        if (row.overrides(KindMember))
            QVERIFY2(!kernelKinds.contains(row.kindCode), "a kind the tree core acts on");
        // The step counts only where the row overrides it. An inherited step is covered by
        // checkEffectiveLimits, for numeric leaves that can be built.
        if (row.overrides(StepMember))
            QVERIFY(row.stepSize > 0.0);
        // A row may override one limit and inherit the other, so each is tracked separately and a
        // limit field that is not overridden is never compared.
        const bool lower = row.overrides(MinimumMember);
        const bool upper = row.overrides(MaximumMember);
        if (lower && upper)
            QVERIFY(row.lowest <= row.highest);
        // Holds the display range and the default against the limits this row itself gives. With
        // limits 0 and 100 a default of 150 fails; with only the lower limit given it passes here,
        // and the inherited upper limit is left to the check on the built leaf.
        for (auto [member, value] : {std::pair{RangeMinimumMember, row.rangeLowest},
                                     std::pair{RangeMaximumMember, row.rangeHighest},
                                     std::pair{DefaultMember, row.defaultNumber}}) {
            // When the default is given as a string, defaultNumber does not carry it and must not
            // be measured against the limits.
            if (!row.overrides(member) || (member == DefaultMember && row.defaultString))
                continue;
            QVERIFY(!lower || value >= row.lowest);
            QVERIFY(!upper || value <= row.highest);
        }

        // With the limits the class inherits, where the class can be built by itself.
        if (const Maker make = makers().value(name)) {
            // Declared before the owner, so it is destroyed after it: the owner is both built and
            // torn down while the locker exists.
            ParamSysLocker locker;
            Param owner(&m_tree->root, QStringLiteral("owner"));
            Param* node = make(&owner);
            // Asks the object through its virtual-style instance call, so a class that answers
            // another name than the row it was built for is caught.
            QCOMPARE(node->className(), name);
            if (auto* leaf = dynamic_cast<Leaf*>(node))
                checkEffectiveLimits(leaf);
            // Delivers what building the node has queued while the owner and the node still exist,
            // before the end of the scope destroys the owner.
            ParamSys::deliverNotifications();
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The rows of the view model, the view settings and the view containers: one of the
    // flag sets views use, a caption and a description (or, for a computed text, only a
    // unit) wherever the row carries flags, and the type path of the row's base with
    // the class name in brackets.
    void viewRows_data()
    {
        // The tables are listed by hand instead of taken from definitionTables(), since the
        // narrower rules of viewRows do not hold for all tables. A new table is covered only once
        // it is added here.
        QTest::addColumn<const DefinitionTable*>("table");
        QTest::addColumn<int>("index");
        for (const DefinitionTable* table :
             {&ViewSettingsDefinitions::table, &ViewModelDefinitions::table, &ViewContainerDefinitions::table,
              &ViewNodeDefinitions::table, &ViewRoleDefinitions::table, &CursorMeasurementDefinitions::table,
              &CursorNodeDefinitions::table, &SubtreeDefinitions::table, &ConfigKindDefinitions::table,
              &NodeSetDefinitions::table})
            for (int i = 0; i < table->rowCount; ++i)
                QTest::addRow("%s", table->row(i).className) << table << i;
    }
    void viewRows()
    {
        QFETCH(const DefinitionTable*, table);
        QFETCH(int, index);
        const DefinitionRow& row = table->row(index);
        // Whole words are matched, not single bits. 0x03 lies within the known bits and passes
        // everyRow, yet it fails here because that combination is not in the list.
        const QVector<int> viewFlagSets = {0, 0x02, 0x42, 0x55, 0x57, 0x5F, 0x76, 0x77, 0x7F};
        // The failure message shows the word in hexadecimal, so a value of 87 appears as 57 and
        // can be compared with the list directly.
        QVERIFY2(viewFlagSets.contains(row.flagWord), qPrintable(QString::number(row.flagWord, 16)));
        // The scale value computes its name; the cursor's derived value shows none, nor a unit.
        const bool computedName = QLatin1String(row.className) == QLatin1String("ViewModelNode::ModelScaleValue");
        // QLatin1String compares the characters; comparing the two char pointers would compare
        // addresses.
        const bool textless = QLatin1String(row.className) == QLatin1String("CursorNode::CursorParam03");
        if (row.overrides(FlagsMember) && row.flagWord != 0 && !computedName && !textless) {
            const bool texts = row.longText && row.info;
            // A caption without a description, or the reverse, satisfies neither condition and
            // fails even when a unit is given. A row with both texts may have a unit as well.
            const bool unitOnly = !row.longText && !row.info && row.overrides(UnitMember);
            QVERIFY(texts || unitOnly);
        }
        QVERIFY(!row.overrides(DisplayKindMember) || (row.displayKindCode >= 0 && row.displayKindCode <= 8));
    }

    void viewTypePaths()
    {
        // Appends one level to a path: "Param[param::Leaf]" and the name "X" give
        // "Param[param::Leaf][X]".
        const auto bracketed = [](const QString& base, const QString& name) {
            return base + QLatin1Char('[') + name + QLatin1Char(']');
        };
        // Collects the names so that their number can be compared with the tables' row counts at
        // the end. A row whose class is missing from the lists, or two classes sharing a name,
        // leaves the set too small.
        QSet<QString> names;
// For one class this ties the type path to its base, ties the class name to the literal in its
// row, and records the name. The macro is undefined at the end of the function, so modelTypePaths
// can define its own.
#define VORLAN_TYPE_PATH(Class, Base)                                                                                  \
    QCOMPARE(Class::staticTypeName(), bracketed(Base::staticTypeName(), Class::staticClassName()));                    \
    QCOMPARE(Class::staticClassName(), QString::fromLatin1(Class::row().className));                                   \
    names.insert(Class::staticClassName());
// Settings and container classes have Row pasted to the listed name, so ViewContainerParam13
// becomes viewcontainer::ViewContainerParam13Row. The suffix is part of the C++ name and not of
// the stored class name.
#define VORLAN_SETTINGS_PATH(Name, Base) VORLAN_TYPE_PATH(viewsettings::Name##Row, Base)
#define VORLAN_MODEL_PATH(Name, Base) VORLAN_TYPE_PATH(viewmodel::Name, Base)
#define VORLAN_CONTAINER_PATH(Name, Base) VORLAN_TYPE_PATH(viewcontainer::Name##Row, Base)
#define VORLAN_NODE_PATH(Name, Base) VORLAN_TYPE_PATH(viewnode::Name, Base)
        VORLAN_VIEW_NODE_DEFINITIONS(VORLAN_NODE_PATH)
        VORLAN_VIEW_NODE_UNIT_DEFINITIONS(VORLAN_NODE_PATH)
#undef VORLAN_NODE_PATH
#define VORLAN_ROLE_PATH(Name, Base, Tag) VORLAN_TYPE_PATH(viewrole::Name, Base)
        VORLAN_VIEW_ROLE_DEFINITIONS(VORLAN_ROLE_PATH)
#undef VORLAN_ROLE_PATH
        VORLAN_VIEW_SETTINGS_DEFINITIONS(VORLAN_SETTINGS_PATH)
        VORLAN_VIEW_MODEL_DEFINITIONS(VORLAN_MODEL_PATH)
        VORLAN_VIEW_CONTAINER_DEFINITIONS(VORLAN_CONTAINER_PATH)
#undef VORLAN_CONTAINER_PATH
#undef VORLAN_MODEL_PATH
#undef VORLAN_SETTINGS_PATH
#undef VORLAN_TYPE_PATH
        QCOMPARE(names.size(), ViewSettingsDefinitions::RowCount + ViewModelDefinitions::RowCount
                                   + ViewContainerDefinitions::RowCount + ViewNodeDefinitions::RowCount
                                   + ViewRoleDefinitions::RowCount);
        // The macro compares computed strings with each other, so a change in the spelling of all
        // paths would pass it. This one path is written out in full to catch that.
        QCOMPARE(viewcontainer::ViewContainerParam13Row::staticTypeName(),
                 QStringLiteral("Param[param::Leaf][param::ValueLeaf<unsigned int>][model::SwitchableLeaf<param::ValueLeaf<"
                                "unsigned int>>][ViewContainerSettingsGroup::ViewContainerParam13]"));
    }

    // The cursor, subtree and configuration rows: the base's type path with the class name
    // in brackets, each class name its row's literal.
    void modelTypePaths()
    {
        const auto bracketed = [](const QString& base, const QString& name) {
            return base + QLatin1Char('[') + name + QLatin1Char(']');
        };
        QSet<QString> names;
#define VORLAN_TYPE_PATH(Class, Base)                                                                                  \
    QCOMPARE(Class::staticTypeName(), bracketed(Base::staticTypeName(), Class::staticClassName()));                    \
    QCOMPARE(Class::staticClassName(), QString::fromLatin1(Class::row().className));                                   \
    names.insert(Class::staticClassName());
#define VORLAN_MEASUREMENT_PATH(Name, Base) VORLAN_TYPE_PATH(measurementdef::Name##Row, Base)
// The qualified and further lists name a base from the same namespace without its qualifier, so it
// is added here. The other two lists give bases that are used as they stand.
#define VORLAN_MEASUREMENT_OVER_PATH(Name, Base) VORLAN_TYPE_PATH(measurementdef::Name##Row, measurementdef::Base)
        VORLAN_MEASUREMENT_LEVEL_DEFINITIONS(VORLAN_MEASUREMENT_PATH)
        VORLAN_MEASUREMENT_DEFINITIONS(VORLAN_MEASUREMENT_PATH)
        VORLAN_MEASUREMENT_QUALIFIED_DEFINITIONS(VORLAN_MEASUREMENT_OVER_PATH)
        VORLAN_MEASUREMENT_FURTHER_DEFINITIONS(VORLAN_MEASUREMENT_OVER_PATH)
#undef VORLAN_MEASUREMENT_OVER_PATH
#undef VORLAN_MEASUREMENT_PATH
#define VORLAN_CURSOR_NODE_PATH(Name, Base) VORLAN_TYPE_PATH(cursornodedef::Name, Base)
        VORLAN_CURSOR_NODE_DEFINITIONS(VORLAN_CURSOR_NODE_PATH)
#undef VORLAN_CURSOR_NODE_PATH
#define VORLAN_SUBTREE_PATH(Name, Base) VORLAN_TYPE_PATH(subtree::Name, Base)
        VORLAN_SUBTREE_DEFINITIONS(VORLAN_SUBTREE_PATH)
#undef VORLAN_SUBTREE_PATH
        VORLAN_TYPE_PATH(ConfigEnumParam, DerivedLeaf<ConfigFamilyEnum>)
#define VORLAN_NODE_SET_PATH(Name, Base) VORLAN_TYPE_PATH(nodeset::Name, Base)
        VORLAN_NODE_SET_DEFINITIONS(VORLAN_NODE_SET_PATH)
#undef VORLAN_NODE_SET_PATH
#define VORLAN_ANNOTATION_PATH(Name, Base) VORLAN_TYPE_PATH(annotationdef::Name, Base)
        VORLAN_ANNOTATION_DEFINITIONS(VORLAN_ANNOTATION_PATH)
#undef VORLAN_ANNOTATION_PATH
#undef VORLAN_TYPE_PATH
        QCOMPARE(names.size(), CursorMeasurementDefinitions::RowCount + CursorNodeDefinitions::RowCount
                                   + SubtreeDefinitions::RowCount + ConfigKindDefinitions::RowCount
                                   + NodeSetDefinitions::RowCount + AnnotationDefinitions::RowCount);
        // Derived classes keep their bases' paths whole; the configuration type stands
        // four levels below a plain node.
        QVERIFY(subtree::SubtreeParam11::staticTypeName().startsWith(subtree::SubtreeParam22::staticTypeName()));
        QVERIFY(subtree::SubtreeParam32::staticTypeName().startsWith(subtree::SubtreeParam06::staticTypeName()));
        // Each level adds one opening bracket and template arguments use none, so counting
        // brackets measures depth. The path written out in viewTypePaths has four and so lies four
        // levels below Param.
        QCOMPARE(subtree::SubtreeParam01::staticTypeName().count(QLatin1Char('[')),
                 Param::staticTypeName().count(QLatin1Char('[')) + 4);
        // The cursor's source text stands three levels above the text value leaf.
        QVERIFY(cursornodedef::CursorParam15::staticTypeName().startsWith(TextLeaf::staticTypeName()));
        // The prefix check above shows which class is the ancestor, and the count shows how far
        // away it is; neither alone fixes the position.
        QCOMPARE(cursornodedef::CursorParam15::staticTypeName().count(QLatin1Char('[')),
                 TextLeaf::staticTypeName().count(QLatin1Char('[')) + 3);
        // Two levels above the base row: the inner call appends CursorMeasurementParam25 and the
        // outer one CursorMeasurementParam26, so a lost middle class would change the result.
        QCOMPARE(measurementdef::CursorMeasurementParam26Row::staticTypeName(),
                 bracketed(bracketed(measurementdef::CursorMeasurementParam21Row::staticTypeName(),
                                     QStringLiteral("CursorMeasurements::CursorMeasurementParam25")),
                           QStringLiteral("CursorMeasurements::CursorMeasurementParam26")));
    }

    // The format versions the subtree classes answer: 4 for the versioned reader's node,
    // 2 for the registered node's nested class, the node base's 1 elsewhere.
    void subtreeVersions()
    {
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        // The version is asked of real objects, so inherited answers count too. SubtreeParam11 has
        // the type path of SubtreeParam22 as its prefix and is expected to give the same 4.
        QCOMPARE((new subtree::SubtreeParam22(&owner, QStringLiteral("a")))->version(), 4);
        QCOMPARE((new subtree::SubtreeParam11(&owner, QStringLiteral("b")))->version(), 4);
        QCOMPARE((new subtree::SubtreeParam27(&owner, QStringLiteral("c")))->version(), 2);
        QCOMPARE((new subtree::SubtreeParam10(&owner, QStringLiteral("d")))->version(), 1);
        QCOMPARE((new subtree::SubtreeParam16(&owner, QStringLiteral("e")))->attribute(), 1);
    }

    // The frame's three further answers: the display kind, the qualified label (the
    // caption unless the row gives one) and the unit's text.
    void furtherTraits()
    {
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        // A row with a unit and one without are set side by side, to cover both answers of
        // parameterUnitText.
        auto* offset = new viewsettings::OffsetRow(&owner, QStringLiteral("offset"));
        auto* option = new viewsettings::Option1Row(&owner, QStringLiteral("option1"));
        QCOMPARE(parameterDisplayKind(offset), 0);
        QCOMPARE(parameterQualifiedLabel(offset), offset->label());
        QCOMPARE(offset->unitText(), QStringLiteral("mm"));
        QCOMPARE(parameterUnitText(offset), QStringLiteral("mm"));
        QCOMPARE(parameterUnitText(option), QString());
        // A null parameter must yield an empty text and not be dereferenced, so callers may pass
        // one without a test of their own.
        QCOMPARE(parameterUnitText(nullptr), QString());
        ParamSys::deliverNotifications();
    }

    // Names serve as keys: in makers() a second class with the same name would replace the first,
    // and everyRow would build the wrong class for one of the rows.
    void classNamesAreUnique()
    {
        QSet<QString> seen;
        for (const DefinitionTable* table : definitionTables()) {
            for (int i = 0; i < table->rowCount; ++i) {
                const QString name = QString::fromLatin1(table->row(i).className);
                QVERIFY2(!seen.contains(name), qPrintable(name));
                seen.insert(name);
            }
        }
        // Checked against the same set after the tables are in it, so a clash between a table row
        // and a node class is found as well as one among the node classes.
        for (const NodeClassRow& row : nodeClassRows) {
            QVERIFY(!seen.contains(QString::fromLatin1(row.className)));
            seen.insert(QString::fromLatin1(row.className));
        }
    }

    // An owner builds the children it has creators for in place order, each of its row's
    // class, holding its row's default within its effective limits.
    void childrenInPlaceOrder_data()
    {
        QTest::addColumn<const DefinitionTable*>("table");
        for (const DefinitionTable* table : definitionTables())
            QTest::addRow("%s", table->owner) << table;
    }

    void childrenInPlaceOrder()
    {
        QFETCH(const DefinitionTable*, table);
        ParamSysLocker locker;
        // Under the root, where display holders find the unit system.
        Param owner(&m_tree->root, QString::fromLatin1(table->owner));
        // Builds the children of the whole table in one call; the loop below then walks placements
        // and children side by side.
        table->createChildren(&owner);

        // Starting at 0 means the first place must be at least 1. Places must rise strictly but
        // may leave gaps: 1, 2, 5 passes and 1, 2, 2 fails.
        int previousPlace = 0;
        int built = 0;
        for (int i = 0; i < table->placementCount; ++i) {
            const DefinitionPlacement& placement = table->placements[i];
            QVERIFY(placement.place > previousPlace);
            previousPlace = placement.place;
            QVERIFY(placement.row >= 0 && placement.row < table->rowCount);
            // A placement without a creator still has its place and row checked but takes up no
            // child. With three placements and no creator on the second, the third matches child
            // index 1 and built ends at 2.
            if (!placement.create)
                continue;
            // Guards the access by index below when fewer children were made than there are
            // creators.
            QVERIFY(built < owner.childCount());
            Param* child = owner.children().at(built++);
            QCOMPARE(child->objectName(), QString::fromLatin1(placement.nodeName));
            QCOMPARE(child->className(), QString::fromLatin1(table->row(placement.row).className));

            if (auto* leaf = dynamic_cast<Leaf*>(child))
                checkEffectiveLimits(leaf);
            // The helper's failed checks do not leave this function, so the loop has to stop here;
            // otherwise later children would add failures to the first.
            if (QTest::currentTestFailed())
                return;
        }
        // Catches children that no placement accounts for, which the loop alone would not notice.
        QCOMPARE(owner.childCount(), built);
        ParamSys::deliverNotifications();
    }

    // Stored names: the preference keys of the preferences document, the annotation
    // column names, and the class names registries and list elements are stored under.
    void storedNames()
    {
        QStringList keys;
        const DefinitionTable& prefs = PreferenceDefinitions::table;
        // Takes in every placement, with or without a creator, in table order. The comparison
        // therefore fails on a reordering or an insertion as well as on a rename.
        for (int i = 0; i < prefs.placementCount; ++i)
            keys << QString::fromLatin1(prefs.placements[i].nodeName);
        QCOMPARE(keys, QStringList({"uiPalette", "language", "markerFileEmpty", "dateFormat", "optionFlag1",
                                    "defaultPalette", "defaultDepthPalette", "optionText1", "optionFlag2",
                                    "selectorA", "selectorB", "optionFlag3", "reportMode", "reportSection1",
                                    "reportSection2", "reportSection3", "reportSection4", "reportSection5",
                                    "reportSection6", "reportSection7", "reportSection8", "reportSection9",
                                    "reportLogo", "reportSection10", "selectorC", "partRepeatCount",
                                    "sceneDetailLevel", "analysisReplayFrameRate", "unitScale",
                                    "annotationColumns", "unitRoundedValue", "startupReference", "partMeshDisplay"}));

        QStringList columns;
        // Flattens the groups into one list, each group's name followed by its flags:
        // generalColumns, viewName, cursorType, then boxColumns and so on. Moving a flag to
        // another group changes the list and fails.
        for (const prefs::ColumnGroupNames& group : prefs::annotationColumnNames()) {
            columns << QString::fromLatin1(group.groupName);
            for (const char* flag : group.flagNames)
                columns << QString::fromLatin1(flag);
        }
        // The numbered name is computed, so one sample is pinned: 1 must give customColumn1.
        columns << prefs::numberedColumnName(1) << QString::fromLatin1(prefs::extraColumnName);
        QCOMPARE(columns,
                 QStringList({"generalColumns", "viewName", "cursorType", "boxColumns", "extent0", "extent1",
                              "extent2", "planeArea", "boxValue4", "boxPosition1", "boxPosition2", "boxValue17",
                              "evaluationColumns", "evalAmplitude1", "evalAmplitudeDb", "evalAmplitude2",
                              "evalPosition0", "eval1Position2", "eval1Value17", "eval2Position2", "eval3Position2",
                              "evalPosition1", "evalPosition2", "boundColumns", "boundStart0", "boundEnd0",
                              "boundLength0", "boundStart1", "boundEnd1", "boundLength1", "boundStart2", "boundEnd2",
                              "boundLength2", "evalBoxValue", "customColumn1", "customColumnExtra"}));

        QStringList classes;
        for (const NodeClassRow& row : nodeClassRows)
            classes << QString::fromLatin1(row.className);
        QCOMPARE(classes, QStringList({"model::FileChildTextNode", "model::FileNodeBase", "model::SharedLinkNode",
                                       "model::ScanMemberNode", "model::ElementMaskBase",
                                       "model::ReferenceAScanBase"}));
    }

private:
    // Held by pointer so that the tree can be made after registerParamCore has run, which is later
    // than the construction of this test object.
    std::unique_ptr<test::PrefsTree> m_tree;
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDefinitionTables)
#include "tst_definitiontables.moc"

// The switchable leaves: the switch decides activity and editing for the leaf and any
// child asked about, they are parameter leaves (attribute 1) with one type-path level of
// their own, and their class names are literals built from the value leaf's.

#include "model/document/paramavailability.h"
#include "model/state/switchableleaf.h"
#include "param/startup.h"
#include "param/tests/prefstree.h"

#include "base/logger.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

struct SwitchableCase
{
    std::function<Leaf*(Param*)> make;
    std::function<Leaf*(Param*)> makeBase;
    std::function<void(Leaf*, bool)> setSwitch;
    QString baseTypeName;
    QString baseClassName;
    QString className;
    QString typeName;
};

template <typename Alias, typename Base>
SwitchableCase switchableCase()
{
    return {[](Param* parent) { return new Alias(parent, QStringLiteral("switchable")); },
            [](Param* parent) { return new Base(parent, QStringLiteral("plain")); },
            [](Leaf* leaf, bool on) { static_cast<Alias*>(leaf)->setSwitchedOn(on); },
            Base::staticTypeName(),
            Base::staticClassName(),
            Alias::staticClassName(),
            Alias::staticTypeName()};
}

} // namespace

Q_DECLARE_METATYPE(SwitchableCase)

class TestSwitchableLeaf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
        m_tree = std::make_unique<test::PrefsTree>();
    }
    void cleanupTestCase() { m_tree.reset(); }

    void everyValueType_data()
    {
        QTest::addColumn<SwitchableCase>("leafCase");
#define VORLAN_SWITCHABLE_ROW(Alias, Base)                                                                             \
    if constexpr (!std::is_abstract_v<Alias>)                                                                          \
        QTest::newRow(#Alias) << switchableCase<Alias, Base>();
        VORLAN_SWITCHABLE_LEAVES(VORLAN_SWITCHABLE_ROW)
#undef VORLAN_SWITCHABLE_ROW
    }

    // A fresh leaf is on; switched off it is neither active nor editable for itself or any
    // child, and never offered for editing whatever its flags.
    void everyValueType()
    {
        QFETCH(SwitchableCase, leafCase);
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        Leaf* leaf = leafCase.make(&owner);
        Leaf* plain = leafCase.makeBase(&owner);
        leaf->setFlags(Param::Flags(0x7F));

        QVERIFY(leaf->isEditable());
        QVERIFY(leaf->isChildActive(nullptr));
        QVERIFY(leaf->isChildActive(plain));
        QVERIFY(leaf->isActive());
        QVERIFY(isParamAvailable(leaf));

        leafCase.setSwitch(leaf, false);
        QVERIFY(!leaf->isEditable());
        QVERIFY(!leaf->isChildActive(nullptr));
        QVERIFY(!leaf->isChildActive(plain));
        QVERIFY(!leaf->isActive());
        QVERIFY(!isParamAvailable(leaf));

        // A parameter leaf: attribute 1, and the kind signature says so beside the value type.
        QCOMPARE(leaf->attribute(), int(Leaf::SpecialAttribute));
        QString plainSignature = plain->attributeText();
        QVERIFY(plainSignature.startsWith(QLatin1String("Plain:")));
        QCOMPARE(leaf->attributeText(), plainSignature.replace(0, 5, QLatin1String("Special")));

        // One level of its own on the value leaf's path, under a literal name.
        QCOMPARE(leaf->className(), leafCase.className);
        QCOMPARE(leafCase.className,
                 QLatin1String("model::SwitchableLeaf<") + leafCase.baseClassName + QLatin1Char('>'));
        QVERIFY(!leafCase.className.contains(QLatin1String("hmi::")));
        QCOMPARE(leaf->typeName(), leafCase.baseTypeName + QLatin1Char('[') + leafCase.className + QLatin1Char(']'));
        QCOMPARE(leaf->typeName(), leafCase.typeName);
        ParamSys::discardPending();
    }

    // The names of the leaves are distinct, so that each value type has its own path; the
    // kind signatures name the value type.
    void namesAndSignatures()
    {
        QSet<QString> names;
#define VORLAN_SWITCHABLE_NAME(Alias, Base) names.insert(Alias::staticClassName());
        VORLAN_SWITCHABLE_LEAVES(VORLAN_SWITCHABLE_NAME)
#undef VORLAN_SWITCHABLE_NAME
        QCOMPARE(names.size(), 20);
        QCOMPARE(SwitchableBoolLeaf::staticClassName(), QStringLiteral("model::SwitchableLeaf<param::ValueLeaf<bool>>"));
        QCOMPARE(SwitchableRealLeaf::staticClassName(), QStringLiteral("model::SwitchableLeaf<param::RealLeaf>"));

        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        SwitchableDoubleLeaf real(&owner, QStringLiteral("real"));
        SwitchableFourChoiceLeaf choice(&owner, QStringLiteral("choice"));
        QCOMPARE(real.attributeText(), QStringLiteral("Special:double"));
        QVERIFY(choice.attributeText().startsWith(QLatin1String("Special:")));
        QVERIFY(choice.attributeText().endsWith(QLatin1String("ViewStateFifthEnum")));
        // A computed switchable leaf keeps the category the rollback reads.
        QCOMPARE(SwitchableDerivedIntLeaf::staticTypeName(),
                 DerivedLeaf<qint32>::staticTypeName() + QLatin1Char('[') + SwitchableDerivedIntLeaf::staticClassName()
                     + QLatin1Char(']'));
        ParamSys::discardPending();
    }

private:
    std::unique_ptr<test::PrefsTree> m_tree;
};

QTEST_GUILESS_MAIN(TestSwitchableLeaf)
#include "tst_switchableleaf.moc"

// The view model's definitions that no view setting carries, and the view container's
// settings: their constants and texts, the working group left out of stored files, and
// the container's settings with the minimum of its twenty-first setting kept.

#include "model/state/viewcontainersettingsnode.h"
#include "model/state/viewmodeldefinitions.h"
#include "model/state/viewnodedefinitions.h"
#include "param/listparam.h"
#include "param/startup.h"
#include "param/tests/prefstree.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {
using LeafMaker = std::function<Leaf*(Param*)>;
} // namespace
Q_DECLARE_METATYPE(LeafMaker)

class TestViewDefinitions : public QObject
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

    // The group is written with its children into state copies and diagnostics, and
    // left out of stored files, also as an element of a list, which keeps every element
    // it is given: no empty element, nothing of its children.
    void workingGroupLeftOutOfStoredFiles_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("inList");
        QTest::addColumn<bool>("written");
        for (bool inList : {false, true}) {
            QTest::addRow("plain, list %d", inList) << int(XmlContext::Plain) << inList << false;
            QTest::addRow("persistent, list %d", inList) << int(XmlContext::Persistent) << inList << false;
            QTest::addRow("state copy, list %d", inList) << int(XmlContext::StateCopy) << inList << true;
            QTest::addRow("diagnostic, list %d", inList) << int(XmlContext::Diagnostic) << inList << true;
        }
    }
    void workingGroupLeftOutOfStoredFiles()
    {
        QFETCH(int, level);
        QFETCH(bool, inList);
        QFETCH(bool, written);
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        Param* container = inList ? static_cast<Param*>(new ListParam(&owner, QStringLiteral("list"))) : &owner;
        auto* group = new viewmodel::ViewModelGroup(container, QStringLiteral("group"));
        auto* value = createDefinition<viewmodel::ViewModelParam18>(group, QStringLiteral("scaleValue"));
        static_cast<viewmodel::ViewModelParam18*>(value)->setValue(4.0);
        ParamSys::deliverNotifications();

        XmlContext context(&owner, level);
        QDomElement top = context.document().documentElement();
        if (inList)
            top = top.firstChildElement(QStringLiteral("list"));
        QVERIFY(!top.isNull());
        const QDomElement element = top.firstChildElement(QStringLiteral("group"));
        QCOMPARE(!element.isNull(), written);
        // A list's diagnostic form also lists its removed elements.
        const int listed = level == XmlContext::Diagnostic && inList ? 1 : 0;
        QCOMPARE(top.childNodes().count(), (written ? 1 : 0) + listed);
        if (written)
            QVERIFY(!element.firstChildElement(QStringLiteral("scaleValue")).isNull());
        QVERIFY(group->toXml(context).isNull() != written);
    }

    // The constants of the rows no view setting carries.
    void viewModelConstants()
    {
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        auto* sixteenth = static_cast<viewmodel::ViewModelParam18*>(
            createDefinition<viewmodel::ViewModelParam18>(&owner, QStringLiteral("scaleValue")));
        auto* thirteenth = static_cast<viewmodel::ViewModelParam13*>(
            createDefinition<viewmodel::ViewModelParam13>(&owner, QStringLiteral("otherScale")));
        QCOMPARE(sixteenth->value(), -1.0);
        QCOMPARE(sixteenth->minimum(), -1.0);
        QCOMPARE(sixteenth->flags(), Param::Flags(0x76));
        QCOMPARE(thirteenth->decimals(), 0);
        QCOMPARE(thirteenth->flags(), Param::Flags(0x76));
        // The two share their texts; each answers its unit's text.
        QCOMPARE(thirteenth->label(), sixteenth->label());
        QCOMPARE(thirteenth->infoText(), sixteenth->infoText());
        QCOMPARE(sixteenth->unitText(), QStringLiteral("mm"));
        QString message;
        QVERIFY(sixteenth->setValue(-2.0));
        QCOMPARE(sixteenth->checkRange(message), 0);
        ParamSys::discardPending();
    }

    // The computed rows whose computation comes with their owners: one text for label
    // and name, a description, the unit text they share with their partner row, their
    // default and flags; never set from outside.
    void computedRows_data()
    {
        using Make = LeafMaker;
        QTest::addColumn<Make>("make");
        QTest::addColumn<Make>("partner");
        QTest::addColumn<int>("flags");
        const Make count = [](Param* owner) {
            return static_cast<Leaf*>(createDefinition<viewnode::StateCount>(owner, QStringLiteral("count")));
        };
        QTest::newRow("computed count, with the kept count")
            << Make([](Param* owner) {
                   return static_cast<Leaf*>(
                       createDefinition<viewnode::StateComputedCount>(owner, QStringLiteral("computed")));
               })
            << count << 0x76;
        const Make type = [](Param* owner) {
            return static_cast<Leaf*>(createDefinition<viewmodel::ViewModelParam03>(owner, QStringLiteral("type")));
        };
        const Make marks = [](Param* owner) {
            return static_cast<Leaf*>(createDefinition<viewmodel::ViewModelParam04>(owner, QStringLiteral("marks")));
        };
        QTest::newRow("computed view type, with the mark kind") << type << marks << 0x57;
        QTest::newRow("computed mark kind, with the view type") << marks << type << 0x57;
        QTest::newRow("computed view type, with the kept count") << type << count << 0x57;
    }
    void computedRows()
    {
        QFETCH(LeafMaker, make);
        QFETCH(LeafMaker, partner);
        QFETCH(int, flags);
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        Leaf* leaf = make(&owner);
        Leaf* other = partner(&owner);
        QCOMPARE(leaf->flags(), Param::Flags(flags));
        QVERIFY(!leaf->longLabel().isEmpty());
        QCOMPARE(leaf->shortLabel(), leaf->longLabel());
        QVERIFY(!leaf->infoText().isEmpty());
        QVERIFY(!parameterUnitText(leaf).isEmpty());
        QCOMPARE(parameterUnitText(leaf), parameterUnitText(other));
        QCOMPARE(leaf->toVariant().toInt(), 0);
        QVERIFY(leaf->equals(leaf->traits(false).value<Leaf::Traits>().at(2)));
        QVERIFY(!leaf->setFromVariant(QVariant(1)));
        QCOMPARE(leaf->toVariant().toInt(), 0);
        ParamSys::discardPending();
    }

    // The container's settings: eight below the node, fourteen in its group, each of its
    // row, with the defaults and limits of its row.
    void containerSettings()
    {
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        ViewContainerSettingsNode settings(&owner, QStringLiteral("containerSettings"));
        QCOMPARE(settings.childCount(), 9);
        QCOMPARE(settings.group->childCount(), 14);
        QCOMPARE(settings.group->version(), 2);
        QCOMPARE(settings.group->className(),
                 QStringLiteral("ViewContainerSettingsNode::ViewContainerSettingsGroup"));
        QStringList tags;
        for (Param* child : settings.children())
            tags << child->objectName();
        for (Param* child : settings.group->children())
            tags << child->objectName();
        QCOMPARE(tags, QStringList({"setting01", "setting02", "setting03", "setting04", "setting05", "setting06",
                                    "setting07", "setting08", "group", "setting09", "setting10", "setting11",
                                    "setting12", "setting13", "setting14", "setting15", "setting16", "setting17",
                                    "setting18", "setting19", "setting20", "setting21", "setting22"}));
        QCOMPARE(settings.setting01->className(), QStringLiteral("ViewContainerSettingsNode::ViewContainerParam01"));
        QCOMPARE(settings.group->setting22->className(),
                 QStringLiteral("ViewContainerSettingsGroup::ViewContainerParam22"));

        QCOMPARE(settings.setting07->value(), true);
        QCOMPARE(settings.group->setting13->value(), 1u);
        QCOMPARE(settings.group->setting13->minimum(), 1u);
        QCOMPARE(settings.group->setting13->maximum(), 50u);
        QCOMPARE(settings.group->setting13->flags(), Param::Flags(0x77));
        QCOMPARE(settings.group->setting21->value(), 0);
        QCOMPARE(settings.group->setting21->minimum(), 0);
        QCOMPARE(settings.group->setting21->flags(), Param::Flags(0x7F));
        QCOMPARE(settings.setting05->flags(), Param::Flags(0x5F));

        // The two computed texts answer only their unit: their texts are the plain leaf's.
        for (auto* text : {static_cast<Leaf*>(settings.group->setting10), static_cast<Leaf*>(settings.group->setting14)}) {
            PanelDerivedTextLeaf plain(&owner, text->objectName());
            QCOMPARE(text->label(), plain.label());
            QCOMPARE(text->shortLabel(), plain.shortLabel());
            QCOMPARE(text->infoText(), plain.infoText());
            QVERIFY(!parameterUnitText(text).isEmpty());
            QVERIFY(parameterUnitText(&plain).isEmpty());
        }
        ParamSys::discardPending();
    }

    // Setting 21 below its minimum goes back to its default in the same change, and the
    // change is kept; a value within its limits is kept as it is.
    void containerMinimumIsKept_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("kept");
        QTest::newRow("below the minimum") << -5 << 0;
        QTest::newRow("the minimum") << 0 << 0;
        QTest::newRow("above") << 7 << 7;
    }
    void containerMinimumIsKept()
    {
        QFETCH(int, value);
        QFETCH(int, kept);
        Param owner(&m_tree->root, QStringLiteral("owner"));
        ViewContainerSettingsNode settings(&owner, QStringLiteral("containerSettings"));
        {
            ParamSysLocker locker;
            settings.group->setting21->setValue(3);
        }
        {
            ParamSysLocker locker;
            settings.group->setting20->setValue(true);
            settings.group->setting21->setValue(value);
        }
        QCOMPARE(settings.group->setting21->value(), kept);
        QCOMPARE(settings.group->setting20->value(), true);
    }

    // A computed text is empty until the panel gives its source, then follows it.
    void computedTextFollowsItsSource()
    {
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        ViewContainerSettingsNode settings(&owner, QStringLiteral("containerSettings"));
        QCOMPARE(settings.group->setting10->value(), QString());
        QVERIFY(settings.group->setting10->isDirty());
        settings.group->setting10->setTextSource([] { return QStringLiteral("Sheet 2"); });
        QCOMPARE(settings.group->setting10->value(), QStringLiteral("Sheet 2"));
        ParamSys::discardPending();
    }

private:
    std::unique_ptr<test::PrefsTree> m_tree;
};

QTEST_GUILESS_MAIN(TestViewDefinitions)
#include "tst_viewdefinitions.moc"

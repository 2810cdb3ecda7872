// The classes of an annotation point's level figures, on the figures of a real cursor,
// and the annotation model's value classes and groups, which no cursor holds yet.

#include "cursortestsupport.h"

#include "model/state/annotationdefinitions.h"
#include "model/state/annotationmeasurements.h"

#include "base/logger.h"

#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

using namespace cursortest;

namespace {

using Pick = std::function<Param*(AnnotationMeasurements& point)>;
using Make = std::function<Param*(Param* parent)>;

template <typename Class>
Make maker()
{
    return [](Param* parent) { return new Class(parent, QStringLiteral("value")); };
}

} // namespace

Q_DECLARE_METATYPE(Pick)
Q_DECLARE_METATYPE(Make)

class TestAnnotationDefinitions : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    // Each level figure of a cursor's point is of its row's class and keeps its name; the
    // four terms are declared inside the value that stands for them, which is declared
    // inside the point: their class names say both, their type paths end in their common
    // class and their own. The path count shows no decimals, the other terms one.
    void levelFiguresAreTheirRowsClasses_data()
    {
        QTest::addColumn<Pick>("pick");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("decimals");
        QTest::newRow("level") << Pick([](AnnotationMeasurements& p) -> Param* { return &p.inputLevel; })
                               << QStringLiteral("inputLevel") << nodeset::NodeSetDoubleSetting::staticClassName()
                               << -1;
        QTest::newRow("decibels") << Pick([](AnnotationMeasurements& p) -> Param* { return &p.inputLevelDb; })
                                  << QStringLiteral("inputLevelDb") << nodeset::NodeSetValue2::staticClassName()
                                  << -1;
        QTest::newRow("beam's value") << Pick([](AnnotationMeasurements& p) -> Param* { return &p.beamLookupValue; })
                                      << QStringLiteral("beamLookupValue")
                                      << nodeset::NodeSetValue3::staticClassName() << -1;
        QTest::newRow("ratio") << Pick([](AnnotationMeasurements& p) -> Param* { return &p.levelTerms.ratioDb; })
                               << QStringLiteral("r") << nodeset::NodeSetValue1Part1::staticClassName() << 1;
        QTest::newRow("scan term") << Pick([](AnnotationMeasurements& p) -> Param* { return &p.levelTerms.scanTerm; })
                                   << QStringLiteral("s") << nodeset::NodeSetValue1Part2::staticClassName() << 1;
        QTest::newRow("path count") << Pick([](AnnotationMeasurements& p) -> Param* { return &p.levelTerms.pathCount; })
                                    << QStringLiteral("p") << nodeset::NodeSetValue1Part3::staticClassName() << 0;
        QTest::newRow("balance") << Pick([](AnnotationMeasurements& p) -> Param* { return &p.levelTerms.termBalance; })
                                 << QStringLiteral("t") << nodeset::NodeSetValue1Part4::staticClassName() << 1;
    }
    void levelFiguresAreTheirRowsClasses()
    {
        QFETCH(Pick, pick);
        QFETCH(QString, className);
        QFETCH(int, decimals);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, CursorNode::ScanGateKind, 0);
        ParamSysLocker locker;
        for (AnnotationMeasurements* point : {&cursor->auxiliaryPointA, &cursor->auxiliaryPointB}) {
            Param* figure = pick(*point);
            QTEST(figure->objectName(), "name");
            QCOMPARE(figure->className(), className);
            QVERIFY(figure->typeName().endsWith(QLatin1Char('[') + className + QLatin1Char(']')));
            if (decimals < 0)
                continue;
            const QStringList nesting = className.split(QLatin1String("::"));
            QCOMPARE(nesting.size(), 3);
            QCOMPARE(nesting.at(0), QStringLiteral("AnnotationMeasurements"));
            QCOMPARE(nesting.at(1), QStringLiteral("NodeSetValue1"));
            QVERIFY(figure->typeName().endsWith(QLatin1Char('[') + nodeset::NodeSetValue1Base::staticClassName()
                                                + QStringLiteral("][") + className + QLatin1Char(']')));
            QCOMPARE(dynamic_cast<Leaf*>(figure)->decimals(), decimals);
        }
        ParamSys::deliverNotifications();
    }

    // The point keeps its stored name and version; its type path is the cursor point's
    // and one step of its own.
    void pointKeepsItsStoredName()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, CursorNode::ScanGateKind, 0);
        ParamSysLocker locker;
        AnnotationMeasurements& point = cursor->auxiliaryPointA;
        QCOMPARE(point.className(), QStringLiteral("model::AnnotationMeasurements"));
        QCOMPARE(point.typeTag(), point.className());
        QCOMPARE(point.typeName(), CursorMeasurements::staticTypeName() + QStringLiteral("[model::AnnotationMeasurements]"));
        QCOMPARE(point.version(), 1);
    }

    // The level users set has no limit of its own but stays a finite float.
    void levelStaysAFiniteFloat_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("range");
        const double largest = double(std::numeric_limits<float>::max());
        QTest::newRow("half") << 0.5 << true << 2;
        QTest::newRow("negative") << -3.0 << true << 2;
        QTest::newRow("largest float") << largest << true << 2;
        QTest::newRow("lowest float") << -largest << true << 2;
        QTest::newRow("beyond a float") << 1e39 << true << 0;
        QTest::newRow("below a float") << -1e39 << true << 0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << 2;
        QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << false << 2;
    }
    void levelStaysAFiniteFloat()
    {
        QFETCH(double, level);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, CursorNode::ScanGateKind, 0);
        ParamSysLocker locker;
        auto& setting = cursor->auxiliaryPointA.inputLevel;
        QTEST(setting.setValue(level), "stored");
        QString message;
        QTEST(setting.checkRange(message), "range");
        ParamSys::deliverNotifications();
    }

    // The value the four terms stand for has no child to hold it: made by itself it stays
    // due, and the terms' class names begin with its own.
    void termsValueStandsAlone()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        auto* value = new nodeset::NodeSetValue1(&owner, QStringLiteral("terms"));
        value->value();
        QVERIFY(value->isDirty());
        QCOMPARE(value->className(), QStringLiteral("AnnotationMeasurements::NodeSetValue1"));
        QVERIFY(nodeset::NodeSetValue1Part1::staticClassName().startsWith(value->className() + QStringLiteral("::")));
        QVERIFY(nodeset::NodeSetValue1Base::staticClassName().startsWith(value->className() + QStringLiteral("::")));
    }

    // The two value groups are cursor nodes of a kind and format version of their own;
    // the cursor's kind leaf is still the cursor's, and the type path the cursor node's
    // and the group's own step.
    void valueGroupsAreCursorNodes_data()
    {
        QTest::addColumn<bool>("second");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("version");
        QTest::newRow("group") << false << 2 << 1;
        QTest::newRow("second group") << true << 1 << 2;
    }
    void valueGroupsAreCursorNodes()
    {
        QFETCH(bool, second);
        Scene scene = makeScene();
        ParamSysLocker locker;
        CursorNode* group = nullptr;
        if (second)
            group = new annotationdef::AnnotationValueGroupB(scene.worker->itemsA, QStringLiteral("groupB"), -1,
                                                              CursorNode::ScanGateKind, defaultStylePair(),
                                                              QStringLiteral("view1"));
        else
            group = new annotationdef::AnnotationValueGroup(scene.worker->itemsA, QStringLiteral("group"), -1,
                                                             CursorNode::ScanGateKind, defaultStylePair(),
                                                             QStringLiteral("view1"));
        QTEST(static_cast<Param*>(group)->kind(), "kind");
        QTEST(group->version(), "version");
        QCOMPARE(group->kindValue(), int(CursorNode::ScanGateKind));
        QCOMPARE(group->view(), scene.view);
        QCOMPARE(group->typeName(), QStringLiteral("Param[model::CursorNodeBase][model::CursorNode][") + group->className()
                                        + QLatin1Char(']'));
        ParamSys::deliverNotifications();
    }

    // The classes declared inside the group are named after it; the values answer their
    // own flags where they have them and their base's elsewhere.
    void groupMembersAndValues_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<int>("flags");
        const int base = -1;
        QTest::newRow("member 01 (a point)") << maker<annotationdef::AnnotationGroupMember01>() << true << base;
        QTest::newRow("member 02") << maker<annotationdef::AnnotationGroupMember02>() << true << base;
        QTest::newRow("member 03") << maker<annotationdef::AnnotationGroupMember03>() << true << 0x7F;
        QTest::newRow("member 06 (a point)") << maker<annotationdef::AnnotationGroupMember06>() << true << base;
        QTest::newRow("member 07") << maker<annotationdef::AnnotationGroupMember07>() << true << 0x7F;
        QTest::newRow("member 08") << maker<annotationdef::AnnotationGroupMember08>() << true << base;
        QTest::newRow("value 01") << maker<annotationdef::AnnotationDerivedValue01>() << false << base;
        QTest::newRow("value 03") << maker<annotationdef::AnnotationDerivedValue03>() << false << 0x7F;
        QTest::newRow("value 04") << maker<annotationdef::AnnotationDerivedValue04>() << false << 0x7F;
        QTest::newRow("value 07") << maker<annotationdef::AnnotationDerivedValue07>() << false << base;
    }
    void groupMembersAndValues()
    {
        QFETCH(Make, make);
        QFETCH(bool, inGroup);
        QFETCH(int, flags);
        Scene scene = makeScene();
        ParamSysLocker locker;
        auto* group = new annotationdef::AnnotationValueGroup(scene.worker->itemsA, QStringLiteral("group"), -1,
                                                               CursorNode::ScanGateKind, defaultStylePair(),
                                                               QStringLiteral("view1"));
        Param* node = make(group);
        QCOMPARE(node->className().startsWith(group->className() + QStringLiteral("::")), inGroup);
        // The flags a node is given are what its base answers.
        node->setFlags(Param::Flags(0x15));
        QCOMPARE(int(node->flags()), flags == -1 ? 0x15 : flags);
        if (auto* point = dynamic_cast<CursorMeasurements*>(node)) {
            QCOMPARE(point->ownerOrNull(), group);
        } else {
            auto* value = dynamic_cast<MeasurementDoubleBase*>(node);
            QVERIFY(value);
            // A value the annotation model has not computed stays due.
            value->value();
            QVERIFY(value->isDirty());
        }
        ParamSys::deliverNotifications();
    }
};

QTEST_GUILESS_MAIN(TestAnnotationDefinitions)
#include "tst_annotationdefinitions.moc"

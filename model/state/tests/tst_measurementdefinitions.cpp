// The parameter classes of a cursor point's measured values and of the cursor node unit,
// under a real cursor point: texts mirrored from a sibling, live editability from the
// point's data flag, labels qualified by the cursor, and the constants of the cursor
// node's classes.

#include "cursortestsupport.h"

#include "model/state/cursormeasurementdefinitions.h"
#include "model/state/cursornodedefinitions.h"

#include "param/leafvaluetext.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QDomDocument>
#include <QtTest>

#include <functional>

using namespace cursortest;

namespace {

using Make = std::function<Param*(Param* parent)>;
using Ask = std::function<void(Param* node)>;
using Pick = std::function<Param*(CursorMeasurements* point)>;

// Builds a factory that creates Class under whatever parent it is given, with the object name
// "measurement" every time. That name is no label: a class that answers "Path" or "U" below does
// so by itself. Class must accept a plain Param* as parent; CursorMeasurementParam04 is given a
// CursorMeasurements* and so gets a lambda of its own further down.
template <typename Class>
Make maker()
{
    return [](Param* parent) { return new Class(parent, QStringLiteral("measurement")); };
}

} // namespace

// QTest::addColumn and QFETCH pass values through QVariant, so the function types of the data
// tables have to be known as metatypes. The macro specialises a Qt template and must therefore
// stand at global scope, after the anonymous namespace is closed.
Q_DECLARE_METATYPE(Make)
Q_DECLARE_METATYPE(Ask)
Q_DECLARE_METATYPE(Pick)

class TestMeasurementDefinitions : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    // QtTest runs this once, before the first data table. The log threshold goes one step above
    // LogCritical, so messages of the named levels stay out of the test output.
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    // A mirrored value is a child of the point, of its row's class, and answers its
    // sibling's texts now, not as they were: the point's x and y are named by the
    // cursor's kind, and their flags are set here. It keeps its own name.
    void mirroredTextsFollowTheSibling_data()
    {
        // Both numbers are indices for measurementField() on the same point: the sibling that owns
        // the texts and the value that mirrors it. The y row, for example, pairs field 4 with
        // field 15.
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("mirrorField");
        QTest::addColumn<QString>("mirrorName");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("mirrorsFlags");
        QTest::addColumn<bool>("editable");
        QTest::newRow("y position") << 4 << 15 << QStringLiteral("frameY")
                                    << measurementdef::CursorMeasurementParam02::staticClassName() << true << true;
        QTest::newRow("x position") << 3 << 14 << QStringLiteral("frameX")
                                    << measurementdef::CursorMeasurementParam05::staticClassName() << true << true;
        // This mirror takes over the texts only. Its flags stay 0 and it is not editable, whatever
        // the sibling is set to, where the x and y mirrors pass the sibling's flags on.
        QTest::newRow("depth as text") << 16 << 17 << QStringLiteral("legText")
                                       << measurementdef::CursorMeasurementParam04::staticClassName() << false
                                       << false;
    }
    void mirroredTextsFollowTheSibling()
    {
        QFETCH(int, field);
        QFETCH(int, mirrorField);
        QFETCH(QString, mirrorName);
        QFETCH(QString, className);
        QFETCH(bool, mirrorsFlags);
        QFETCH(bool, editable);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        // Declared after the scene, so it is destroyed before it: the lock covers every access
        // below and is released only when the function is left.
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        Param* sibling = measurementField(point, field);
        Param* mirror = measurementField(point, mirrorField);
        QCOMPARE(mirror->objectName(), mirrorName);
        QCOMPARE(mirror->className(), className);
        // Compares through the public getters and the free text functions, so it can be repeated
        // after each change. A QCOMPARE that fails in here leaves only the lambda; the test is
        // still recorded as failed.
        const auto sameTexts = [&] {
            QCOMPARE(mirror->label(), sibling->label());
            QCOMPARE(mirror->longLabel(), sibling->longLabel());
            QCOMPARE(mirror->shortLabel(), sibling->shortLabel());
            QCOMPARE(mirror->infoText(), sibling->infoText());
            QCOMPARE(parameterQualifiedLabel(mirror), parameterQualifiedLabel(sibling));
            QCOMPARE(parameterUnitText(mirror), parameterUnitText(sibling));
        };
        sameTexts();
        // Kept as a copy, to prove that the change of kind really altered the label. Without it,
        // two texts that both stayed stale would still compare equal.
        const QString before = sibling->label();

        // Only the cursor is changed; neither the sibling nor the mirror is touched. The second
        // sameTexts() therefore fails if a mirror copied its texts when it was made.
        cursor->kind.setValue(CursorNode::FreehandKind);
        sameTexts();
        // Field 16 is the depth row, whose label is not required to change with the kind; only the
        // x and y labels are.
        if (field != 16)
            QVERIFY(mirror->label() != before);

        // Two different flag sets in a row tell a live answer from a copy. With the y row the
        // mirror must give 0x5F and then 0x02; with the depth row it gives 0 both times.
        sibling->setFlags(Param::Flags(0x5F));
        QCOMPARE(int(mirror->flags()), mirrorsFlags ? 0x5F : 0);
        sibling->setFlags(Param::Flags(0x02));
        QCOMPARE(int(mirror->flags()), mirrorsFlags ? 0x02 : 0);
        // Only the x and y rows compare steps: there the mirror and the sibling are both taken to
        // be DerivedLeaf<double>, and the cast would yield null for any other class.
        if (mirrorsFlags)
            QCOMPARE(dynamic_cast<DerivedLeaf<double>*>(mirror)->step(),
                     dynamic_cast<DerivedLeaf<double>*>(sibling)->step());
        // Its own answer, whatever the sibling's.
        QCOMPARE(mirror->isEditable(), editable);
        // Called at the end while the scene, its cursor and the lock all still exist, because the
        // locals are destroyed only after this line.
        ParamSys::deliverNotifications();
    }

    // The values editable only with data follow the point's data flag at each call: the
    // point's data index, and three values made under the point.
    void editableWhileThePointHasData_data()
    {
        QTest::addColumn<Make>("make");
        // Unlike the other rows this one makes nothing: it hands out the child the point already
        // has. If that child were of another class the cast gives null and QVERIFY(value) fails,
        // so the row checks the class as well.
        QTest::newRow("data index") << Make([](Param* point) {
            Param* index = static_cast<CursorMeasurements*>(point)->linearIndex;
            return dynamic_cast<measurementdef::CursorMeasurementParam03*>(index) ? index : nullptr;
        });
        QTest::newRow("double") << maker<measurementdef::CursorMeasurementParam08>();
        QTest::newRow("law") << maker<measurementdef::CursorMeasurementParam16>();
        QTest::newRow("sample index") << maker<measurementdef::CursorMeasurementParam20>();
    }
    void editableWhileThePointHasData()
    {
        QFETCH(Make, make);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        Param* value = make(point);
        QVERIFY(value);
        // The starting state matters: a new point has no data, so the first isEditable() has to be
        // false before the later true can mean anything.
        QVERIFY(!point->hasData->value());
        QVERIFY(!value->isEditable());
        // Placing the point here gives it data. The value itself is not touched between the two
        // isEditable() calls, so the new answer can only come from asking the point again.
        point->setPositionFromView(4, 1);
        QVERIFY(point->hasData->value());
        QVERIFY(value->isEditable());
        ParamSys::deliverNotifications();
    }

    // The data index keeps what it shows and where it is stored: its name, its texts
    // and its value, -1 without data.
    void dataIndexKeepsItsPlace()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        QCOMPARE(point->linearIndex->objectName(), QStringLiteral("linearIndex"));
        QCOMPARE(point->linearIndex->label(), QStringLiteral("Data index"));
        // -1 stands for "no data" and lies outside the valid indices, which start at 0.
        QCOMPARE(point->linearIndex->value(), -1);
        point->setPositionFromView(4, 1);
        // Only the range is checked. Which index belongs to this place depends on the scene's
        // data, but it must no longer be -1.
        QVERIFY(point->linearIndex->value() >= 0);
        ParamSys::deliverNotifications();
    }

    // A class over a qualified value answers as its base; both name the cursor's kind.
    void qualifiedLabelsNameTheCursor_data()
    {
        // Each base class is paired with two further classes, which is why every name comes in a
        // plain row and an "again" row. Param25, for example, is compared once with Param26 and
        // once with Param17.
        QTest::addColumn<Make>("makeBase");
        QTest::addColumn<Make>("makeFurther");
        QTest::addColumn<QString>("name");
        QTest::newRow("path") << maker<measurementdef::CursorMeasurementParam25>()
                              << maker<measurementdef::CursorMeasurementParam26>() << QStringLiteral("Path");
        QTest::newRow("path again") << maker<measurementdef::CursorMeasurementParam25>()
                                    << maker<measurementdef::CursorMeasurementParam17>() << QStringLiteral("Path");
        QTest::newRow("u") << maker<measurementdef::CursorMeasurementParam27>()
                           << maker<measurementdef::CursorMeasurementParam28>() << QStringLiteral("U");
        QTest::newRow("u again") << maker<measurementdef::CursorMeasurementParam27>()
                                 << maker<measurementdef::CursorMeasurementParam18>() << QStringLiteral("U");
        QTest::newRow("v") << maker<measurementdef::CursorMeasurementParam29>()
                           << maker<measurementdef::CursorMeasurementParam30>() << QStringLiteral("V");
        QTest::newRow("v again") << maker<measurementdef::CursorMeasurementParam29>()
                                 << maker<measurementdef::CursorMeasurementParam19>() << QStringLiteral("V");
    }
    void qualifiedLabelsNameTheCursor()
    {
        QFETCH(Make, makeBase);
        QFETCH(Make, makeFurther);
        QFETCH(QString, name);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        // Both values sit under the same point and bear the same object name, so a difference
        // between their answers could only come from their classes.
        Param* base = makeBase(point);
        Param* further = makeFurther(point);
        QCOMPARE(base->label(), name);
        QCOMPARE(further->label(), name);
        QVERIFY(further->className() != base->className());
        // A type name begins with that of its base and gets its own part appended. The further
        // class must differ in className() and still start with the base's typeName(), which shows
        // that it is derived and not a separate copy.
        QVERIFY(further->typeName().startsWith(base->typeName()));
        const QString before = parameterQualifiedLabel(base);
        // The expected text is taken from the point and not written out: pointLabel() puts the
        // cursor's part around the bare name, and the value has to give the same result.
        QCOMPARE(before, point->pointLabel(name));
        QCOMPARE(parameterQualifiedLabel(further), before);
        QCOMPARE(parameterUnitText(further), parameterUnitText(base));
        QCOMPARE(parameterDisplayKind(further), parameterDisplayKind(base));

        // The values are not made anew after the change of kind. The label must first differ from
        // the old one and then equal the point's new one; the equality alone would also hold if
        // pointLabel() ignored the kind.
        cursor->kind.setValue(CursorNode::GateKind);
        QVERIFY(parameterQualifiedLabel(base) != before);
        QCOMPARE(parameterQualifiedLabel(base), point->pointLabel(name));
        QCOMPARE(parameterQualifiedLabel(further), parameterQualifiedLabel(base));
        ParamSys::deliverNotifications();
    }

    // What a cursor label or a view header shows of a point's readings and of a
    // measurement: rounded to the quantity's decimals, with its unit.
    void readingsShowTheirUnitAndDecimals_data()
    {
        // The pick functions run inside the test, under the lock and after the point has been
        // placed. They may therefore set a value first, or make a new one under the point, before
        // handing it over.
        QTest::addColumn<Pick>("pick");
        QTest::addColumn<QString>("expected");
        QTest::newRow("path distance") << Pick([](CursorMeasurements* p) -> Param* { return p->pathDistance; })
                                       << QStringLiteral("40.00 mm");
        // The point is placed at x = 2.3456; with the two decimals of a length that gives 2.35 and
        // then the unit after a space. The scan row expects the same from its own source.
        QTest::newRow("frame x") << Pick([](CursorMeasurements* p) { return p->framePoint->source(0); })
                                 << QStringLiteral("2.35 mm");
        QTest::newRow("scan x") << Pick([](CursorMeasurements* p) { return p->scanPoint->source(0); })
                                << QStringLiteral("2.35 mm");
        // The z coordinate is 4.5 and shows as 4.50: the decimals are fixed and trailing zeros are
        // kept. Source 2 is z, as source 0 is x.
        QTest::newRow("scan z") << Pick([](CursorMeasurements* p) { return p->scanPoint->source(2); })
                                << QStringLiteral("4.50 mm");
        QTest::newRow("reference z") << Pick([](CursorMeasurements* p) { return p->referencePoint->source(2); })
                                     << QStringLiteral("4.50 mm");
        QTest::newRow("mode value") << Pick([](CursorMeasurements* p) -> Param* { return p->scanModeValue; })
                                    << QStringLiteral("17.19\u00B0");
        // An amplitude has one decimal and no space before the percent sign, so 37.26 becomes
        // 37.3%. The angle below has two decimals, so 45.678 becomes 45.68 with the degree sign
        // directly behind it.
        QTest::newRow("sizing amplitude") << Pick([](CursorMeasurements* p) -> Param* {
            p->sizingAmplitude->setValue(37.26);
            return p->sizingAmplitude;
        }) << QStringLiteral("37.3%");
        QTest::newRow("beam angle") << Pick([](CursorMeasurements* p) -> Param* {
            p->beamAngle->setValue(45.678);
            return p->beamAngle;
        }) << QStringLiteral("45.68\u00B0");
        // Made on the spot and never given a value, so it shows zero. The number of decimals still
        // appears (0.0% here, 0.00 for the angle), which means it belongs to the class and not to
        // the value. The point is the parent and owns the new node.
        QTest::newRow("measured amplitude") << Pick([](CursorMeasurements* p) -> Param* {
            return new measurementdef::CursorMeasurementParam22(p, QStringLiteral("amplitude"));
        }) << QStringLiteral("0.0%");
        QTest::newRow("measured angle") << Pick([](CursorMeasurements* p) -> Param* {
            return new measurementdef::CursorMeasurementParam23(p, QStringLiteral("angle"));
        }) << QStringLiteral("0.00\u00B0");
    }
    void readingsShowTheirUnitAndDecimals()
    {
        QFETCH(Pick, pick);
        QFETCH(QString, expected);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        // The coordinates are chosen so that rounding shows: 2.3456 has more decimals than are
        // displayed and 4.5 has fewer. The step index checked next is a condition for the rows,
        // whose expected texts hold for the point at step 4.
        point->setPosition(2.3456, 0.0, 4.5);
        QCOMPARE(point->stepIndex->value(), 4);
        // The pick functions return plain Param pointers, while leafValueText() works on leaves; a
        // node that is no leaf fails the check instead of being read.
        auto* leaf = dynamic_cast<hmi::param::Leaf*>(pick(point));
        QVERIFY(leaf);
        QCOMPARE(hmi::param::leafValueText(leaf), expected);
        ParamSys::deliverNotifications();
    }

    // The frame value: the qualified label, the separator, then its suffix; the frame
    // point's description.
    void frameValueIsSuffixed()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 5, 2);
        ParamSysLocker locker;
        // The point at index 1 is used here, where the other tests take index 0, so the label has
        // to come from the value's own point.
        CursorMeasurements* point = cursor->point(1);
        auto* value = new measurementdef::CursorMeasurementParam01(point, QStringLiteral("frameValue"));
        // This class has no fixed label, so the object name "frameValue" is what pointLabel() is
        // asked to qualify; ", frame" then follows at the very end.
        QCOMPARE(value->qualifiedLabel(), point->pointLabel(QStringLiteral("frameValue")) + QStringLiteral(", frame"));
        QCOMPARE(value->infoText(), point->framePoint->infoText());
        // Without this check the comparison above would also pass with two empty descriptions.
        QVERIFY(!value->infoText().isEmpty());
        QVERIFY(!value->isEditable());
        QCOMPARE(int(value->flags()), 0);
        ParamSys::deliverNotifications();
    }

    // Without a point above it a computed member throws: code 3 without a parent, code 1
    // under a node that is no point. The constants still answer. Each value is made under
    // a real point (the mirrors' computing classes need one) and then moved.
    void computedMembersNeedTheirPoint_data()
    {
        // "make" builds the value under a real point, "ask" calls the one member that has to look
        // for that point. The answers are thrown away, since only the exception counts.
        QTest::addColumn<Make>("make");
        QTest::addColumn<Ask>("ask");
        const auto label = [](Param* node) { node->label(); };
        const auto editable = [](Param* node) { node->isEditable(); };
        const auto qualified = [](Param* node) { parameterQualifiedLabel(node); };
        // The constructor wants a CursorMeasurements* here, so the general maker() does not fit.
        // The cast holds because the test always passes a real point.
        QTest::newRow("mirrored name") << Make([](Param* point) {
            return new measurementdef::CursorMeasurementParam04(static_cast<CursorMeasurements*>(point),
                                                                QStringLiteral("depthText"));
        }) << Ask(label);
        QTest::newRow("live editability") << maker<measurementdef::CursorMeasurementParam08>() << Ask(editable);
        QTest::newRow("qualified label") << maker<measurementdef::CursorMeasurementParam26>() << Ask(qualified);
        QTest::newRow("suffixed label") << maker<measurementdef::CursorMeasurementParam01>() << Ask(qualified);
    }
    void computedMembersNeedTheirPoint()
    {
        QFETCH(Make, make);
        QFETCH(Ask, ask);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        // From setParent(nullptr) on, the unique_ptr is the only owner, as no parent is left to
        // delete the node.
        std::unique_ptr<Param> detached(make(point));
        detached->setParent(nullptr);
        // The type name is one of the constants that need no parent. It ends with the class name
        // in square brackets, and still answers after the point is gone.
        QVERIFY(detached->typeName().endsWith(QLatin1Char('[') + detached->className() + QLatin1Char(']')));
        // QFAIL returns from the test function and does not throw, so a member that answers cannot
        // be mistaken for one that threw. The code is compared too, because a missing parent and a
        // wrong one must be told apart.
        try {
            ask(detached.get());
            QFAIL("answered without a parent");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(ValueError));
        }
        // Lives on the stack and is declared before the unique_ptr of its child. The child is thus
        // destroyed first and takes itself off the parent; in the reverse order the stranger would
        // delete the child and the unique_ptr would delete it again.
        Param stranger(nullptr, QStringLiteral("stranger"));
        std::unique_ptr<Param> misplaced(make(point));
        misplaced->setParent(&stranger);
        try {
            ask(misplaced.get());
            QFAIL("answered under a node that is no point");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(WrongTypeError));
        }
        // Gone before anything validates them: a computing class reads the point it was
        // made for through its parent.
        misplaced.reset();
        detached.reset();
        ParamSys::deliverNotifications();
    }

    // The cursor node's classes: two never editable whatever their flags, one editable;
    // defaults given through the ordinary setter; the two cursor texts alike in English,
    // each in a context of its own.
    void cursorNodeConstants()
    {
        ParamSysLocker locker;
        // A plain parent is enough for these classes: what is asked of them below does not depend
        // on a cursor above them. The nodes belong to this owner and go with it.
        Param owner(nullptr, QStringLiteral("owner"));
        auto* visible = createDefinition<cursornodedef::CursorParam01>(&owner, QStringLiteral("visible"));
        auto* selected = createDefinition<cursornodedef::CursorParam02>(&owner, QStringLiteral("selected"));
        auto* position = createDefinition<cursornodedef::CursorParam07>(&owner, QStringLiteral("position"));
        auto* number = createDefinition<cursornodedef::CursorParam09>(&owner, QStringLiteral("number"));
        auto* first = createDefinition<cursornodedef::CursorParam10>(&owner, QStringLiteral("first"));
        auto* second = createDefinition<cursornodedef::CursorParam17>(&owner, QStringLiteral("second"));
        // With the flags 0x7F set, a class that derived its answer from its flags could turn
        // editable. Both must still say no.
        for (Param* node : {static_cast<Param*>(visible), static_cast<Param*>(selected)}) {
            node->setFlags(Param::Flags(0x7F));
            QVERIFY(!node->isEditable());
        }
        // Nothing in this test sets a value, so the values read from here on (true, 3 and -1) are
        // the defaults that createDefinition() left in place.
        QVERIFY(static_cast<cursornodedef::CursorParam01*>(visible)->value());
        QVERIFY(position->isEditable());
        QCOMPARE(int(static_cast<cursornodedef::CursorParam07*>(position)->value()), 3);
        QCOMPARE(static_cast<cursornodedef::CursorParam09*>(number)->value(), -1);
        QCOMPARE(first->label(), second->label());
        QCOMPARE(first->infoText(), second->infoText());
        QCOMPARE(parameterUnitText(first), parameterUnitText(second));
        QVERIFY(first->className() != second->className());
        // The two texts look alike in label, description and unit, and differ only in class and
        // default value. Merging the two classes would therefore lose one of the defaults.
        QVERIFY(static_cast<cursornodedef::CursorParam10*>(first)->value()
                != static_cast<cursornodedef::CursorParam17*>(second)->value());
        QVERIFY(!first->isEditable());
        // The flags of this node were never set by the test, so 0x42 is what it starts with.
        QCOMPARE(int(first->flags()), 0x42);
        ParamSys::deliverNotifications();
    }

    // A cursor's id and texts are children of their rows' classes that keep their names,
    // and the values a new cursor starts with are their defaults: its two texts, and an id
    // that goes back to -1 (the next object id's request) when reset to its default.
    void cursorChildrenAreTheirRowsClasses()
    {
        Scene scene = makeScene();
        // The last argument is the cursor's id, which the test expects back as 7 further down; an
        // id other than the default is needed to see the reset work.
        CursorNode* cursor = addCursor(scene, 1, 1, 7);
        ParamSysLocker locker;
        // The three leaves are members of the cursor and not pointers, so their addresses are
        // cast. A member of a different class gives null and fails here.
        QVERIFY(dynamic_cast<cursornodedef::CursorParam09*>(&cursor->cursorId));
        QVERIFY(dynamic_cast<cursornodedef::CursorParam10*>(&cursor->primaryTextLeaf));
        QVERIFY(dynamic_cast<cursornodedef::CursorParam17*>(&cursor->secondaryTextLeaf));
        QCOMPARE(cursor->cursorId.objectName(), QStringLiteral("cursorId"));
        QCOMPARE(cursor->primaryTextLeaf.objectName(), QStringLiteral("primaryText"));
        QCOMPARE(cursor->secondaryTextLeaf.objectName(), QStringLiteral("secondaryText"));
        QCOMPARE(cursor->cursorId.value(), 7);
        QCOMPARE(cursor->primaryText(), cursor->primaryTextLeaf.defaultValue());
        QCOMPARE(cursor->secondaryText(), cursor->secondaryTextLeaf.defaultValue());
        QVERIFY(cursor->primaryText() != cursor->secondaryText());
        QCOMPARE(cursor->primaryTextLeaf.label(), cursor->secondaryTextLeaf.label());
        for (Param* child : {static_cast<Param*>(&cursor->cursorId), static_cast<Param*>(&cursor->primaryTextLeaf),
                             static_cast<Param*>(&cursor->secondaryTextLeaf)})
            QVERIFY(!child->isEditable());
        // The id goes from 7 to its default, -1, and the setter must report success. Reading it
        // back confirms that -1 is kept as it stands and not replaced at once.
        QVERIFY(cursor->cursorId.setValue(cursor->cursorId.defaultValue()));
        QCOMPARE(cursor->cursorId.value(), -1);
        ParamSys::deliverNotifications();
    }

    // The second text reads the two older stored texts as its default; any other text as
    // it stands.
    void secondaryTextReadsOlderTexts_data()
    {
        // "read" is the expected text; it is not fetched like "stored" but looked up by name in
        // the QTEST line.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("older") << QStringLiteral("Measurement") << QStringLiteral("Measure");
        QTest::newRow("oldest") << QStringLiteral("Measures") << QStringLiteral("Measure");
        QTest::newRow("current") << QStringLiteral("Measure") << QStringLiteral("Measure");
        // Only the exact older texts are translated, so a text that a user typed must come back
        // unchanged.
        QTest::newRow("a user's") << QStringLiteral("Crack 2") << QStringLiteral("Crack 2");
    }
    void secondaryTextReadsOlderTexts()
    {
        QFETCH(QString, stored);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        // A new cursor already holds "Measure", the text most rows expect. Another text is set
        // first, so that a fromXml() that did nothing would be noticed.
        cursor->secondaryTextLeaf.setValue(QStringLiteral("something else"));
        QDomDocument document;
        // Builds the stored form by hand: an element with the leaf's name and the text in the
        // value attribute.
        QDomElement element = document.createElement(QStringLiteral("secondaryText"));
        element.setAttribute(QLatin1String(hmi::param::xml::valueAttribute), stored);
        cursor->secondaryTextLeaf.fromXml(element);
        QTEST(cursor->secondaryText(), "read");
        ParamSys::deliverNotifications();
    }

    // The group's leaf is never active, for itself or any child.
    void groupLeafIsNeverActive()
    {
        ParamSysLocker locker;
        Param owner(nullptr, QStringLiteral("owner"));
        // The owner on the stack deletes the group, and the group deletes its leaf.
        auto* group = new cursornodedef::ModelGroupNode(&owner, QStringLiteral("group"));
        auto* leaf = new cursornodedef::ModelGroupParam01(group, QStringLiteral("count"));
        // A null argument asks about the leaf itself, any other about that child. The group is in
        // fact its parent, which does not matter here: the answer is false whatever is passed.
        QVERIFY(!leaf->isChildActive(nullptr));
        QVERIFY(!leaf->isChildActive(group));
        QCOMPARE(leaf->dataType(), 0);
        QCOMPARE(int(leaf->flags()), 0x02);
        // The expected name is composed from the base's own type name, so it stays right if that
        // changes; only the bracketed last part is fixed.
        QCOMPARE(leaf->typeName(), measurementdef::DerivedIntValue::staticTypeName()
                                       + QStringLiteral("[ModelGroupNode::ModelGroupParam01]"));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestMeasurementDefinitions)
#include "tst_measurementdefinitions.moc"

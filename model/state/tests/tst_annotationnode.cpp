// The annotation node: its values from the box's corners, the stored values of an
// evaluation and their unset state, the centre point, what a save reads back; and the
// texts of its 28 attributes on views of different axes, before and after an
// invalidation.

#include "cursortestsupport.h"

#include "model/state/annotationcursornode.h"
#include "model/state/annotationtext.h"
#include "model/state/cursorvariants.h"
#include "param/leafvaluetext.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QDomDocument>
#include <QtTest>

#include <array>

using namespace cursortest;

using Corner = std::array<double, 3>;
Q_DECLARE_METATYPE(Corner)

namespace {

// An annotation of the view type's axes whose corners 0 and 3 are first and last (the
// other two corners complete the box).
AnnotationCursorNode* addAnnotation(Scene& scene, int viewType, const Corner& first, const Corner& last)
{
    static int number = 0;
    ParamSysLocker locker;
    auto* node = new AnnotationCursorNode(scene.worker->itemsB, QStringLiteral("annotation%1").arg(++number), -1,
                                          CursorNode::BoxKind, defaultStylePair(), QStringLiteral("view1"));
    node->setViewAxesForViewType(viewType);
    node->pointCount.setCount(4);
    const Corner corners[4] = {first, {last[0], first[1], first[2]}, {first[0], last[1], last[2]}, last};
    for (int i = 0; i < 4; ++i)
        node->point(i)->setPosition(corners[i][0], corners[i][1], corners[i][2]);
    return node;
}

double cornerValue(const AnnotationCursorNode& node, int corner, int axis)
{
    return annotationCornerLeaf(node, corner, axis)->value();
}

// What the box cursor stores when its evaluation finds a result: values that read as
// distinct texts, the bounds of all three axes and the three evaluation records filled.
void storeEvaluation(AnnotationCursorNode& node)
{
    ParamSysLocker locker;
    node.invalidateEvaluation();
    node.evalAmplitude1.setValue(80.0);
    node.evalAmplitudeDb.setValue(-6.0);
    node.evalAmplitude2.setValue(40.0);
    node.evalPosition0.setValue(1.25);
    node.evalPosition1.setValue(2.5);
    node.evalPosition2.setValue(3.75);
    node.evalBoxValue.setValue(7.0);
    node.minimumAmplitude.setValue(2.5);
    node.standardDeviation.setValue(12.25);
    node.bondingRatio.setValue(97.5);
    node.setAxisBounds(10.0, 12.0, 0);
    node.setAxisBounds(20.0, 23.0, 1);
    node.setAxisBounds(30.0, 34.5, 2);
    node.boxMeasurements.setPosition(0.5, 1.5, 2.0);
    node.evalMeasurements1.setPosition(1.5, 2.5, 4.0);
    node.evalMeasurements2.setPosition(2.5, 3.5, 6.0);
    node.evalMeasurements3.setPosition(0.25, 4.5, 8.0);
}

// The leaf an attribute of a measurement record shows, by the record and the owned value
// ("box.4", "eval1.19.2": value 19's axis-2 coordinate).
const Leaf* recordLeaf(const AnnotationCursorNode& node, const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('.'));
    const CursorMeasurements* records[] = {&node.boxMeasurements, &node.evalMeasurements1, &node.evalMeasurements2,
                                           &node.evalMeasurements3};
    const QStringList names = {"box", "eval1", "eval2", "eval3"};
    const CursorMeasurements* record = records[names.indexOf(parts[0])];
    if (parts[1] == QLatin1String("4"))
        return record->pointY;
    if (parts[1] == QLatin1String("17"))
        return record->legText;
    return dynamic_cast<const Leaf*>(record->referencePoint->source(parts[2].toInt()));
}

} // namespace

class TestAnnotationNode : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    // The children after the cursor's, each value of a class of its own but the bounds,
    // whose start and end share one class per axis; the amplitudes start unset.
    void childrenAndTheirClasses()
    {
        Scene scene = makeScene();
        ParamSysLocker locker;
        auto* node = new AnnotationCursorNode(scene.worker->itemsB, QStringLiteral("fresh"), -1, CursorNode::BoxKind,
                                              defaultStylePair(), QStringLiteral("view1"));
        const QStringList names = {"extentAxis0",       "extentAxis1",       "extentAxis2",    "planeArea",
                                   "boxMeasurements",   "evalAmplitude1",    "evalAmplitudeDb", "evalAmplitude2",
                                   "evalPosition0",     "evalMeasurements1", "evalMeasurements2", "evalMeasurements3",
                                   "evalPosition1",     "evalPosition2",     "evalBoxValue",   "boundStart0",
                                   "boundEnd0",         "boundStart1",       "boundEnd1",      "boundStart2",
                                   "boundEnd2",         "horizontalAxis",    "verticalAxis",   "minimumAmplitude",
                                   "standardDeviation", "bondingRatio",      "memberCursorIds"};
        QStringList children;
        for (const Param* child : node->children())
            children << child->objectName();
        const int first = children.indexOf(names.first());
        QVERIFY(first > children.indexOf(QStringLiteral("firstMeasurement")));
        QCOMPARE(children.mid(first, names.size()), names);

        QCOMPARE(node->horizontalAxis.value(), 0);
        QCOMPARE(node->verticalAxis.value(), 1);
        QVERIFY(!node->boxMeasurements.validFlag());
        for (const AnnotationValueLeaf* value : node->storedValues()) {
            const bool amplitude = value == &node->evalAmplitude1 || value == &node->evalAmplitudeDb
                || value == &node->evalAmplitude2 || value == &node->minimumAmplitude
                || value == &node->standardDeviation || value == &node->bondingRatio;
            QVERIFY2(value->isUnset() == amplitude, qPrintable(value->objectName()));
        }
        QVERIFY(!node->extentAxis1.isUnset() && !node->extentAxis2.isUnset());

        QSet<QString> classes;
        for (int i = first; i < first + names.size(); ++i)
            classes << node->children().at(i)->className();
        // 17 values, the box record's class, the evaluation records', the axes' two and
        // the member list's.
        QCOMPARE(classes.size(), 22);
        QVERIFY(node->memberCursorIds.value().isEmpty());
        QCOMPARE(node->boundStart1.className(), node->boundEnd1.className());
        QCOMPARE(node->boundStart1.className(), QStringLiteral("AnnotationCursorNode::Bounds1"));
        QVERIFY(!node->evalAmplitudeDb.label().isEmpty() && !node->evalAmplitudeDb.infoText().isEmpty());
    }

    void viewAxesOfType_data()
    {
        QTest::addColumn<int>("viewType");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("vertical");
        for (int code : {2, 8, 16, 31})
            QTest::addRow("type %d", code) << code << 0 << 2;
        for (int code : {0, 9})
            QTest::addRow("type %d", code) << code << 1 << 2;
        for (int code : {1, 3, 17, 46})
            QTest::addRow("type %d", code) << code << 0 << 1;
    }
    void viewAxesOfType()
    {
        QFETCH(int, viewType);
        const auto [horizontal, vertical] = AnnotationCursorNode::viewAxesOfType(viewType);
        QTEST(horizontal, "horizontal");
        QTEST(vertical, "vertical");
    }

    // The extents from corners 0 and 3, whichever lies further along; the area in the
    // plane of the view's axes.
    void extentsAndArea_data()
    {
        QTest::addColumn<int>("viewType");
        QTest::addColumn<Corner>("first");
        QTest::addColumn<Corner>("last");
        QTest::addColumn<Corner>("extents");
        QTest::addColumn<double>("area");
        const Corner first{0.5, 1.0, 2.0};
        const Corner last{2.5, 4.0, 7.0};
        QTest::newRow("axes 0, 1") << 1 << first << last << Corner{2.0, 3.0, 5.0} << 6.0;
        QTest::newRow("axes 0, 2 (type 2)") << 2 << first << last << Corner{2.0, 3.0, 5.0} << 10.0;
        QTest::newRow("axes 1, 2 (type 9)") << 9 << first << last << Corner{2.0, 3.0, 5.0} << 15.0;
        QTest::newRow("corner 3 before corner 0") << 9 << last << first << Corner{2.0, 3.0, 5.0} << 15.0;
        QTest::newRow("only along axis 2") << 1 << first << Corner{0.5, 1.0, 6.0} << Corner{0.0, 0.0, 4.0} << 0.0;
    }
    void extentsAndArea()
    {
        QFETCH(int, viewType);
        QFETCH(Corner, first);
        QFETCH(Corner, last);
        QFETCH(Corner, extents);
        QFETCH(double, area);
        Scene scene = makeScene();
        AnnotationCursorNode* node = addAnnotation(scene, viewType, first, last);
        ParamSysLocker locker;
        for (int axis = 0; axis < 3; ++axis)
            QCOMPARE(cornerValue(*node, 3, axis), last[size_t(axis)]);
        QCOMPARE(node->extentAxis0.value(), extents[0]);
        QCOMPARE(node->extentAxis1.value(), extents[1]);
        QCOMPARE(node->extentAxis2.value(), extents[2]);
        QCOMPARE(node->planeArea.value(), area);
    }

    // Later moves of a corner reach the extents, the area and the centre point; other
    // counts of points than four make every extent and the area 0.
    void valuesFollowTheCorners()
    {
        Scene scene = makeScene();
        AnnotationCursorNode* node = addAnnotation(scene, 2, {0.5, 1.0, 2.0}, {2.5, 4.0, 7.0});
        ParamSysLocker locker;
        QCOMPARE(node->planeArea.value(), 10.0);
        const PointPosition& centre = node->auxiliaryPointA.position();
        QCOMPARE(centre.value3, 1.5);
        QCOMPARE(centre.value4, 2.5);
        QCOMPARE(centre.value5, 4.5);
        QVERIFY(node->auxiliaryPointA.validFlag());

        node->point(3)->setPosition(1.5, 5.0, 9.0);
        QCOMPARE(node->extentAxis0.value(), 1.0);
        QCOMPARE(node->extentAxis2.value(), 7.0);
        QCOMPARE(node->planeArea.value(), 7.0);
        QCOMPARE(centre.value3, 1.0);
        QCOMPARE(centre.value4, 3.0);
        QCOMPARE(centre.value5, 5.5);

        // The view's axes change the plane.
        node->setViewAxesForViewType(9);
        QCOMPARE(node->planeArea.value(), 28.0);

        for (int count : {3, 5, 0}) {
            node->pointCount.setCount(uint(count));
            QCOMPARE(node->extentAxis0.value(), 0.0);
            QCOMPARE(node->extentAxis1.value(), 0.0);
            QCOMPARE(node->extentAxis2.value(), 0.0);
            QCOMPARE(node->planeArea.value(), 0.0);
            QCOMPARE(centre.value3, 0.0);
            QCOMPARE(centre.value5, 0.0);
        }
    }

    // A value within the tolerance of the stored one is not stored and tells nobody,
    // but the value is set from then on; a protected value is not stored either.
    void settersClearTheUnsetFlag()
    {
        Scene scene = makeScene();
        AnnotationCursorNode* node = addAnnotation(scene, 1, {0.5, 1.0, 2.0}, {2.5, 4.0, 7.0});
        ParamSysLocker locker;
        QVERIFY(node->boundStart0.setValue(4.0));
        ParamSys::deliverNotifications();
        node->invalidateEvaluation();
        QVERIFY(node->boundStart0.isUnset());
        const quint64 serial = node->boundStart0.serial();
        QVERIFY(!node->boundStart0.setValue(4.0 + 1e-12));
        QVERIFY(!node->boundStart0.isUnset());
        QCOMPARE(node->boundStart0.serial(), serial);
        QVERIFY(!node->boundStart0.isPending());
        QCOMPARE(node->boundStart0.value(), 4.0);

        node->evalBoxValue.setProtectionMode(Param::Protected);
        node->evalBoxValue.markUnset();
        QVERIFY(!node->evalBoxValue.setValue(9.0));
        QVERIFY(!node->evalBoxValue.isUnset());
        QCOMPARE(node->evalBoxValue.value(), 0.0);
        node->evalBoxValue.setProtectionMode(Param::InheritProtection);
        QVERIFY(node->evalBoxValue.setValue(9.0));
        QVERIFY(node->evalBoxValue.isPending());
        ParamSys::deliverNotifications();
    }

    // The bounds of an axis, and of the view's two axes from two view corners; an axis
    // outside 0 to 2 sets nothing.
    void bounds_data()
    {
        QTest::addColumn<int>("viewType");
        QTest::addColumn<QVector<double>>("expected"); // start 0, end 0, start 1, ..., end 2
        QTest::newRow("axes 0, 1") << 1 << QVector<double>{1.0, 3.0, 2.0, 5.0, 0.0, 0.0};
        QTest::newRow("axes 0, 2") << 2 << QVector<double>{1.0, 3.0, 0.0, 0.0, 2.0, 5.0};
        QTest::newRow("axes 1, 2") << 0 << QVector<double>{0.0, 0.0, 1.0, 3.0, 2.0, 5.0};
    }
    void bounds()
    {
        QFETCH(int, viewType);
        QFETCH(QVector<double>, expected);
        Scene scene = makeScene();
        AnnotationCursorNode* node = addAnnotation(scene, viewType, {0.5, 1.0, 2.0}, {2.5, 4.0, 7.0});
        ParamSysLocker locker;
        node->setBoxBounds(QPointF(1.0, 2.0), QPointF(3.0, 5.0));
        node->setAxisBounds(8.0, 9.0, 3);
        node->setAxisBounds(8.0, 9.0, -1);
        for (int axis = 0; axis < 3; ++axis) {
            QCOMPARE(node->boundStart(axis)->value(), expected[2 * axis]);
            QCOMPARE(node->boundEnd(axis)->value(), expected[2 * axis + 1]);
            QCOMPARE(node->boundStart(axis)->isUnset(), false);
        }
        QVERIFY(!node->boundStart(3) && !node->boundEnd(-1));
    }

    // After an invalidation every stored value is unset and the evaluation records are
    // invalid, until the next evaluation sets them, even one that finds nothing.
    void invalidation()
    {
        Scene scene = makeScene();
        AnnotationCursorNode* node = addAnnotation(scene, 1, {0.5, 1.0, 2.0}, {2.5, 4.0, 7.0});
        storeEvaluation(*node);
        ParamSysLocker locker;
        for (const AnnotationValueLeaf* value : node->storedValues())
            QVERIFY2(!value->isUnset(), qPrintable(value->objectName()));
        QVERIFY(node->evalMeasurements1.validFlag());

        node->invalidateEvaluation();
        for (const AnnotationValueLeaf* value : node->storedValues())
            QVERIFY2(value->isUnset(), qPrintable(value->objectName()));
        for (const CursorMeasurements* record :
             {&node->evalMeasurements1, &node->evalMeasurements2, &node->evalMeasurements3})
            QVERIFY(!record->validFlag());
        // The values themselves stay; the box's own values stay valid.
        QCOMPARE(node->evalAmplitude1.value(), 80.0);
        QVERIFY(!node->extentAxis1.isUnset());
        QCOMPARE(node->extentAxis1.value(), 3.0);
    }

    // The records of the box and of the evaluation are put back as they were committed
    // when a transaction is rolled back, though nobody hears them and their changes wait
    // apart, committed through their parent.
    void recordsRollBack()
    {
        Scene scene = makeScene();
        AnnotationCursorNode* node = addAnnotation(scene, 1, {0.5, 1.0, 2.0}, {2.5, 4.0, 7.0});
        ParamSysLocker locker;
        node->boxMeasurements.setPosition(1.5, 2.0, 3.0);
        node->evalMeasurements1.setPosition(1.5, 2.0, 3.0);
        QVERIFY(ParamSys::isQueuedApart(&node->evalMeasurements1));
        QVERIFY(ParamSys::deliverNotifications());
        for (CursorMeasurements* record : {static_cast<CursorMeasurements*>(&node->boxMeasurements),
                                           static_cast<CursorMeasurements*>(&node->evalMeasurements1)}) {
            record->setPosition(2.5, 6.0, 8.0);
            QCOMPARE(record->position().value3, 2.5);
        }
        ParamSys::discardPending();
        for (const CursorMeasurements* record : {static_cast<CursorMeasurements*>(&node->boxMeasurements),
                                                 static_cast<CursorMeasurements*>(&node->evalMeasurements1)}) {
            QCOMPARE(record->position().value3, 1.5);
            QCOMPARE(record->position().value4, 2.0);
            QCOMPARE(record->position().value5, 3.0);
        }
    }

    // A saved annotation reads back with its values, its unset flags and its axes, and so
    // with the same 28 texts; an annotation entry keeps its user texts.
    void savedNodeReadsBackEqual_data()
    {
        QTest::addColumn<bool>("invalidated");
        QTest::newRow("evaluated") << false;
        QTest::newRow("invalidated") << true;
    }
    void savedNodeReadsBackEqual()
    {
        QFETCH(bool, invalidated);
        Scene scene = makeScene();
        ParamSysLocker locker;
        auto* written = new AnnotationEntryNode(scene.worker->itemsB, QStringLiteral("written"), -1,
                                                CursorNode::BoxKind, defaultStylePair(), QStringLiteral("view1"));
        written->setViewAxesForViewType(9);
        written->pointCount.setCount(4);
        written->point(3)->setPosition(2.5, 4.0, 7.0);
        storeEvaluation(*written);
        written->evalAmplitudeDb.setValue(-12.5);
        written->setUserText(QStringLiteral("crack"), 1);
        written->memberCursorIds.setValue({QStringLiteral("c2"), QStringLiteral("c1")});
        if (invalidated) {
            written->invalidateEvaluation();
            written->boundEnd2.setValue(44.0);
        }
        XmlContext context(written, XmlContext::Persistent);
        QDomDocument document;
        QDomElement element = document.appendChild(document.importNode(written->toXml(context), true)).toElement();

        auto* read = new AnnotationEntryNode(scene.worker->itemsB, QStringLiteral("read"), -1, CursorNode::BoxKind,
                                             defaultStylePair(), QStringLiteral("view1"));
        read->fromXml(element);
        QCOMPARE(read->horizontalAxis.value(), 1);
        QCOMPARE(read->verticalAxis.value(), 2);
        QCOMPARE(read->userText(1), QStringLiteral("crack"));
        QCOMPARE(read->memberCursorIds.value(), QStringList({"c2", "c1"}));
        const auto writtenValues = written->storedValues();
        const auto readValues = read->storedValues();
        for (size_t i = 0; i < writtenValues.size(); ++i) {
            QCOMPARE(readValues[i]->value(), writtenValues[i]->value());
            QCOMPARE(readValues[i]->isUnset(), writtenValues[i]->isUnset());
        }
        QCOMPARE(read->boundEnd2.isUnset(), false);
        QCOMPARE(read->evalAmplitudeDb.isUnset(), invalidated);
        for (int number = 0; number < AnnotationText::count; ++number) {
            const auto attribute = AnnotationText::Attribute(number);
            // The box's and the evaluation's records are working state, as every point
            // outside the point list: the box cursor fills them again.
            if ((number >= AnnotationText::BoxValue4 && number <= AnnotationText::BoxValue17)
                || (number >= AnnotationText::Eval1Position2 && number <= AnnotationText::Eval3Position2))
                continue;
            QVERIFY2(AnnotationText::text(attribute, *read) == AnnotationText::text(attribute, *written), qPrintable(QString::number(number)));
        }
    }

    // A node saved before the box's further statistics existed (version 1, without their
    // elements) reads with its values, and with the new ones unset and no members.
    void versionOneNodeReads_data()
    {
        QTest::addColumn<bool>("entry");
        QTest::newRow("annotation node") << false;
        QTest::newRow("annotation entry") << true;
    }
    void versionOneNodeReads()
    {
        QFETCH(bool, entry);
        Scene scene = makeScene();
        ParamSysLocker locker;
        const auto make = [&](const QString& name) -> AnnotationCursorNode* {
            if (entry)
                return new AnnotationEntryNode(scene.worker->itemsB, name, -1, CursorNode::BoxKind,
                                               defaultStylePair(), QStringLiteral("view1"));
            return new AnnotationCursorNode(scene.worker->itemsB, name, -1, CursorNode::BoxKind, defaultStylePair(),
                                            QStringLiteral("view1"));
        };
        AnnotationCursorNode* written = make(QStringLiteral("written"));
        storeEvaluation(*written);
        written->memberCursorIds.setValue({QStringLiteral("c1")});
        XmlContext context(written, XmlContext::Persistent);
        QDomDocument document;
        QDomElement element = document.appendChild(document.importNode(written->toXml(context), true)).toElement();
        QCOMPARE(element.attribute(QStringLiteral("version")), QStringLiteral("2"));
        // The version-1 form: no version attribute and none of the four elements.
        element.removeAttribute(QStringLiteral("version"));
        for (const char* name : {"minimumAmplitude", "standardDeviation", "bondingRatio", "memberCursorIds"}) {
            const QDomElement child = element.firstChildElement(QLatin1String(name));
            QVERIFY2(!child.isNull(), name);
            element.removeChild(child);
        }

        AnnotationCursorNode* read = make(QStringLiteral("read"));
        read->fromXml(element);
        QCOMPARE(read->evalAmplitude1.value(), 80.0);
        QVERIFY(!read->evalAmplitude1.isUnset());
        QCOMPARE(read->boundEnd2.value(), 34.5);
        for (const AnnotationValueLeaf* value : {static_cast<AnnotationValueLeaf*>(&read->minimumAmplitude),
                                                 static_cast<AnnotationValueLeaf*>(&read->standardDeviation),
                                                 static_cast<AnnotationValueLeaf*>(&read->bondingRatio)})
            QVERIFY2(value->isUnset(), qPrintable(value->objectName()));
        QVERIFY(read->memberCursorIds.value().isEmpty());
    }

    // The 28 texts: values where the annotation has them, the not-applicable text for
    // the axes its view does not show and, after an invalidation, for every stored value
    // and evaluation record. "box.4", "eval1.19.2"... stand for the text of a record's
    // owned value (value 19's coordinate of the axis).
    void texts_data()
    {
        QTest::addColumn<int>("viewType");
        QTest::addColumn<bool>("invalidated");
        QTest::addColumn<QStringList>("expected");
        const QString na = AnnotationText::notApplicable();
        const QStringList evaluation = {"80.0%", "-6.0 dB", "40.0%", "1.25 mm", "eval1.19.2", "eval1.17",
                                        "eval2.19.2", "eval3.19.2", "2.50 mm", "3.75 mm"};
        const QStringList axis0 = {"10.00 mm", "12.00 mm", "2.00mm"};
        const QStringList axis1 = {"20.00 mm", "23.00 mm", "3.00mm"};
        const QStringList axis2 = {"30.00 mm", "34.50 mm", "4.50mm"};
        const QStringList none = {na, na, na};
        const auto unset = [&na](const QStringList& texts) { return QStringList(texts).replaceInStrings(QRegularExpression(".+"), na); };

        // Type 0 and 9 show axes 1 and 2, type 2 axes 0 and 2, type 1 axes 0 and 1.
        const QStringList box12 = {na, "3.00 mm", "5.00 mm", "15.00 mm²", na, "box.19.1", "box.19.2", "box.17"};
        const QStringList box02 = {"2.00 mm", na, "5.00 mm", "10.00 mm²", "box.4", na, "box.19.2", "box.17"};
        const QStringList box01 = {"2.00 mm", "3.00 mm", na, "6.00 mm²", "box.4", "box.19.1", na, na};
        const struct
        {
            int type;
            QStringList box;
            QStringList bounds;
        } views[] = {{0, box12, none + axis1 + axis2},
                     {9, box12, none + axis1 + axis2},
                     {2, box02, axis0 + none + axis2},
                     {1, box01, axis0 + axis1 + none}};
        for (const auto& view : views) {
            QTest::addRow("type %d", view.type)
                << view.type << false << view.box + evaluation + view.bounds + QStringList{"7.00 mm²"};
            QTest::addRow("type %d, invalidated", view.type)
                << view.type << true << view.box + unset(evaluation) + unset(view.bounds) + QStringList{na};
        }
    }
    void texts()
    {
        QFETCH(int, viewType);
        QFETCH(bool, invalidated);
        QFETCH(QStringList, expected);
        QCOMPARE(expected.size(), AnnotationText::count);
        Scene scene = makeScene();
        AnnotationCursorNode* node = addAnnotation(scene, viewType, {0.5, 1.0, 2.0}, {2.5, 4.0, 7.0});
        storeEvaluation(*node);
        ParamSysLocker locker;
        if (invalidated)
            node->invalidateEvaluation();
        QStringList texts;
        for (int number = 0; number < AnnotationText::count; ++number) {
            const QString text = AnnotationText::text(AnnotationText::Attribute(number), *node);
            QCOMPARE(AnnotationText::isApplicable(AnnotationText::Attribute(number), *node),
                     text != AnnotationText::notApplicable());
            texts << text;
        }
        for (int number = 0; number < AnnotationText::count; ++number) {
            QString wanted = expected[number];
            if (wanted.startsWith(QLatin1String("box.")) || wanted.startsWith(QLatin1String("eval")))
                wanted = hmi::param::leafValueText(recordLeaf(*node, wanted));
            QVERIFY2(texts[number] == wanted,
                     qPrintable(QStringLiteral("%1: %2, expected %3").arg(number).arg(texts[number], wanted)));
        }
    }

    // The records' values read as distinct texts, so that the texts above tell them apart.
    void recordValuesAreDistinct()
    {
        Scene scene = makeScene();
        AnnotationCursorNode* node = addAnnotation(scene, 1, {0.5, 1.0, 2.0}, {2.5, 4.0, 7.0});
        storeEvaluation(*node);
        ParamSysLocker locker;
        QSet<QString> texts;
        const QStringList names = {"box.19.1", "box.19.2", "eval1.19.2", "eval2.19.2", "eval3.19.2"};
        for (const QString& name : names)
            texts << hmi::param::leafValueText(recordLeaf(*node, name));
        QCOMPARE(texts.size(), names.size());
    }

    // Each evaluation record's texts are shown while that record is filled, whatever
    // the others are.
    void recordTextsFollowTheirRecord_data()
    {
        QTest::addColumn<int>("filled");
        QTest::addColumn<QVector<int>>("applicable");
        QTest::newRow("none") << 0 << QVector<int>{};
        QTest::newRow("first") << 1 << QVector<int>{AnnotationText::Eval1Position2, AnnotationText::Eval1Value17};
        QTest::newRow("second") << 2 << QVector<int>{AnnotationText::Eval2Position2};
        QTest::newRow("third") << 3 << QVector<int>{AnnotationText::Eval3Position2};
    }
    void recordTextsFollowTheirRecord()
    {
        QFETCH(int, filled);
        QFETCH(QVector<int>, applicable);
        Scene scene = makeScene();
        AnnotationCursorNode* node = addAnnotation(scene, 1, {0.5, 1.0, 2.0}, {2.5, 4.0, 7.0});
        ParamSysLocker locker;
        node->invalidateEvaluation();
        CursorMeasurements* records[] = {&node->evalMeasurements1, &node->evalMeasurements2,
                                         &node->evalMeasurements3};
        if (filled > 0)
            records[filled - 1]->setPosition(1.5, 2.5, 4.0);
        for (int number = AnnotationText::Eval1Position2; number <= AnnotationText::Eval3Position2; ++number)
            QCOMPARE(AnnotationText::isApplicable(AnnotationText::Attribute(number), *node),
                     applicable.contains(number));
    }

    // The unset flag of an extent, which others may set, makes its text not applicable;
    // the length keeps the sign of end minus start and reads the start's flag only.
    void extentFlagsAndLengths()
    {
        Scene scene = makeScene();
        AnnotationCursorNode* node = addAnnotation(scene, 9, {0.5, 1.0, 2.0}, {2.5, 4.0, 7.0});
        storeEvaluation(*node);
        ParamSysLocker locker;
        const QString na = AnnotationText::notApplicable();
        node->extentAxis2.markUnset();
        QCOMPARE(AnnotationText::text(AnnotationText::Extent2, *node), na);
        QCOMPARE(AnnotationText::text(AnnotationText::Extent1, *node), QStringLiteral("3.00 mm"));
        // Extent 0 has a value but its axis is not shown.
        QCOMPARE(node->extentAxis0.value(), 2.0);
        QCOMPARE(AnnotationText::text(AnnotationText::Extent0, *node), na);

        node->setAxisBounds(25.0, 21.75, 1);
        QCOMPARE(AnnotationText::text(AnnotationText::BoundLength1, *node), QStringLiteral("-3.25mm"));
        node->boundEnd1.markUnset();
        QCOMPARE(AnnotationText::text(AnnotationText::BoundEnd1, *node), na);
        QCOMPARE(AnnotationText::text(AnnotationText::BoundLength1, *node), QStringLiteral("-3.25mm"));
        node->boundStart1.markUnset();
        QCOMPARE(AnnotationText::text(AnnotationText::BoundLength1, *node), na);
        QCOMPARE(AnnotationText::text(AnnotationText::Attribute(28), *node), na);
        QCOMPARE(AnnotationText::text(AnnotationText::Attribute(-1), *node), na);
    }
};

QTEST_MAIN(TestAnnotationNode)
#include "tst_annotationnode.moc"

// The cursor node, its points and their children, the style pair and the cursor lookup,
// on a file with one scan and one view.

#include "cursortestsupport.h"

#include "model/config/encodersetupnode.h"
#include "model/config/keyedcurvetable.h"
#include "model/config/probenode.h"
#include "model/curves/sizingcurveset.h"
#include "model/curves/sizingsettings.h"
#include "model/state/annotationmeasurements.h"
#include "model/state/pointleaves.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QDomDocument>
#include <QtTest>

#include <cmath>

using namespace cursortest;

namespace {

// A style whose coordinate is the point's third scan coordinate and that counts its rotations.
class CountingStyle : public Style
{
public:
    CountingStyle()
        : Style(1, 0xff00ff00u, 1, 1.0)
    {
    }
    std::unique_ptr<Style> clone() const override { return std::unique_ptr<Style>(new CountingStyle(*this)); }
    QPointF rotated(const QPointF& value, double angle) const override
    {
        ++rotations;
        return Style::rotated(value, angle);
    }
    static int rotations;
};
int CountingStyle::rotations = 0;

// The legacy element of a point, in a document of the caller's that keeps it alive.
QDomElement legacyElement(CursorMeasurements* point, QDomDocument& document)
{
    XmlContext context(point, XmlContext::Persistent);
    const QDomElement element = point->toXml(context);
    if (element.isNull())
        return element;
    return document.appendChild(document.importNode(element, true)).toElement();
}

} // namespace

class TestCursorNode : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    void newCursorDefaults()
    {
        Scene scene = makeScene();
        const int before = nextObjectId().load();
        CursorNode* first = addCursor(scene, 1, 0);
        CursorNode* second = addCursor(scene, 1, 0);
        QCOMPARE(first->cursorId.value(), before + 1);
        QCOMPARE(second->cursorId.value(), before + 2);
        CursorNode* explicitId = addCursor(scene, 1, 0, 77);
        QCOMPARE(explicitId->cursorId.value(), 77);
        QCOMPARE(nextObjectId().load(), before + 2);

        ParamSysLocker locker;
        QCOMPARE(first->color.value(), 3);
        QVERIFY(first->followsView.value());
        QVERIFY(first->scanFlag.value());
        QVERIFY(!first->placed.value());
        QCOMPARE(first->points->elementCount(), 0);
        QCOMPARE(first->primaryText(), QStringLiteral("Cursor"));
        QCOMPARE(first->scan(), scene.scan);
        QVERIFY(!first->auxiliaryPointA.validFlag());
        QVERIFY(!first->extractionSwitch().value());
    }

    // No view, a view without a scan, a view that went: code 1. No file worker: code 3.
    void scanLookupFailures()
    {
        Scene scene = makeScene();
        CursorNode* noView = addCursor(scene, 1, 1, -1, QStringLiteral("elsewhere"));
        auto scanCode = [](CursorNode* cursor) {
            try {
                cursor->scan();
            } catch (const Exception& e) {
                return e.code();
            }
            return 0;
        };
        QCOMPARE(scanCode(noView), 1);
        QVERIFY(!noView->valuesRecordOrNull());
        CursorNode* cursor = addCursor(scene, 1, 1);
        QCOMPARE(scanCode(cursor), 0);
        QCOMPARE(cursor->valuesRecordOrNull(), scene.values);
        {
            ParamSysLocker locker;
            scene.view->setScan(nullptr);
        }
        QCOMPARE(scanCode(cursor), 1);
        QVERIFY(!cursor->valuesRecordOrNull());
        {
            ParamSysLocker locker;
            delete scene.view;
        }
        QCOMPARE(scanCode(cursor), 1);
        QVERIFY_EXCEPTION_THROWN(findAncestorOfType(scene.worker), Exception);

        ParamSysLocker locker;
        ListParam orphan(nullptr, QStringLiteral("orphan"));
        try {
            CursorNode lost(&orphan, QStringLiteral("lost"), 1, 1, defaultStylePair(), QStringLiteral("view1"));
            QFAIL("a cursor outside a file worker was built");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 3);
        }
    }

    // The view found last is taken again only while it stands: a view made anew under the
    // referenced name, a reference naming another view and a view showing another scan
    // are found at the next lookup.
    void viewAndScanAreFoundAgainAfterTheyChange_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("view made anew") << 0;
        QTest::newRow("reference names another view") << 1;
        QTest::newRow("view shows another scan") << 2;
    }

    void viewAndScanAreFoundAgainAfterTheyChange()
    {
        QFETCH(int, change);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        QCOMPARE(cursor->view(), scene.view);
        QCOMPARE(cursor->scan(), scene.scan);
        QCOMPARE(cursor->valuesRecordOrNull(), scene.values);
        ViewNode* view = scene.view;
        ScanNode* scan = scene.scan;
        {
            ParamSysLocker locker;
            switch (change) {
            case 0:
                delete scene.view;
                view = new ViewNode(scene.worker->itemsC, QStringLiteral("view1"));
                view->setScan(scan->entry());
                break;
            case 1:
                view = new ViewNode(scene.worker->itemsC, QStringLiteral("view2"));
                view->setScan(scan->entry());
                cursor->viewRef.setChildName(QStringLiteral("view2"));
                break;
            default:
                scan = scantest::addScan(scene.file->config(), 2);
                scene.view->setScan(scan->entry());
                break;
            }
        }
        QCOMPARE(cursor->view(), view);
        QCOMPARE(cursor->scan(), scan);
        QCOMPARE(cursorScanOf(cursor->point(0)), scan);
        ScanValuesRecord* values = ScanValuesRecord::ofOrNull(scan);
        QVERIFY(values);
        QCOMPARE(cursor->valuesRecordOrNull(), values);
        QCOMPARE(values == scene.values, change != 2);
    }

    // The link state is a source of its own stamp; a view that follows the cursor makes it
    // true without the leaf and its stamp telling each other for ever.
    void viewLinkStateFollowsTheViews()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 0);
        QVERIFY(!cursor->viewLinkState.value());
        {
            ViewItemWriteLock locker(scene.view);
            scene.view->followedCursor.setValue(cursor->objectName());
        }
        QVERIFY(cursor->viewLinkState.value());
        {
            ViewItemWriteLock locker(scene.view);
            scene.view->followedCursor.setValue(QString());
            scene.view->secondaryCursor.setValue(cursor->objectName());
        }
        QVERIFY(cursor->viewLinkState.value());
    }

    // Width on a two-point gate: point 1 follows point 0 at the width, the maximum bounds
    // it; moving point 0 moves point 1 along, moving point 1 leaves point 0.
    void gateWidthAndGroupMove()
    {
        Scene scene = makeScene();
        CursorNode* gate = addCursor(scene, 5, 2);
        ParamSysLocker locker;
        CursorMeasurements* p0 = gate->point(0);
        CursorMeasurements* p1 = gate->point(1);
        p0->setPositionFromView(2, 1);
        p1->setPositionFromView(5, 1);
        QCOMPARE(p0->pathDistance->value(), 20.0);
        QCOMPARE(p1->pathDistance->value(), 50.0);

        QVERIFY(gate->width.setValue(40.0));
        QCOMPARE(p1->pathDistance->value(), 60.0);
        QCOMPARE(gate->width.value(), 40.0);
        // The maximum: the scan's bound (80) less point 0's distance.
        QCOMPARE(gate->width.maximum(), 60.0);
        gate->width.setValue(75.0);
        QCOMPARE(p1->pathDistance->value(), 80.0);
        QCOMPARE(gate->width.value(), 60.0);

        gate->width.setValue(30.0);
        p0->setPosition(1.5, 0.0, 4.0);
        QCOMPARE(p0->pathDistance->value(), 40.0);
        QCOMPARE(p1->pathDistance->value(), 70.0);
        p1->setPosition(1.5, 0.0, 9.0);
        QCOMPARE(p1->pathDistance->value(), 90.0);
        QCOMPARE(p0->pathDistance->value(), 40.0);
        QVERIFY(gate->placed.value());
    }

    // A point laid on the data while its partner is off it keeps its place: the partner
    // has no path distance to order it by.
    void orderingSkipsAPartnerOffTheData_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("partner");
        QTest::newRow("gate, point 0") << 5 << 2 << 1;
        QTest::newRow("angular box, point 0") << 7 << 4 << 1;
    }
    void orderingSkipsAPartnerOffTheData()
    {
        QFETCH(int, kind);
        QFETCH(int, points);
        QFETCH(int, partner);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, kind, points);
        ParamSysLocker locker;
        CursorMeasurements* p0 = cursor->point(0);
        QVERIFY(!cursor->point(partner)->hasData->value());
        p0->setPosition(1.5, 0.0, 4.0);
        QVERIFY(p0->hasData->value());
        QCOMPARE(p0->pathDistance->value(), 40.0);
        QCOMPARE(p0->position().value5, 4.0);
    }

    // The switch re-applies every point's position and leaves the placed flag as it was.
    void repositionFlagKeepsPlaced()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        // Moved by hand beyond the last record: without the switch it lies on none.
        point->setPosition(7.0, 0.0, 5.0);
        QCOMPARE(point->pathIndex->value(), -1);
        cursor->placed.setValue(false);
        // The switch brings the point back onto the last record, the cursor still unplaced.
        QVERIFY(cursor->repositionFlag.setValue(true));
        QVERIFY(!cursor->placed.value());
        QCOMPARE(point->pathIndex->value(), 2);
        QCOMPARE(point->stepIndex->value(), 5);
        QCOMPARE(point->position().value3, 3.0);
    }

    // A coordinate of a stored point that holds no finite number is passed over like a
    // missing one: the point keeps what it had.
    void malformedStoredCoordinatesAreIgnored_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("text");
        QTest::newRow("x with a comma and no exponent") << QStringLiteral("x") << QStringLiteral("2,5e");
        QTest::newRow("z a word") << QStringLiteral("z") << QStringLiteral("six");
        QTest::newRow("y empty") << QStringLiteral("y") << QString();
        QTest::newRow("x infinite") << QStringLiteral("x") << QStringLiteral("inf");
        QTest::newRow("pointX a word") << QStringLiteral("pointX") << QStringLiteral("left");
        QTest::newRow("pointY no number") << QStringLiteral("pointY") << QStringLiteral("nan");
    }
    void malformedStoredCoordinatesAreIgnored()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, text);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ViewItemWriteLock locker(scene.view);
        // Both view axes run over an encoder axis of ten steps.
        EncoderSetupNode* setup = scene.file->config()->encoderSetup();
        setup->mode()->setValue(EncoderModeEnum(2));
        for (EncoderAxisNode* axis : {setup->scanAxis(), setup->indexAxis()}) {
            axis->start()->setValue(0.0);
            axis->step()->setValue(1.0);
            axis->length()->setValue(10.0);
        }
        cursor->followsView.setValue(false);
        CursorMeasurements* point = cursor->point(0);
        QVERIFY(point->pointX->maximum() > point->pointX->minimum());
        point->setPosition(1.5, 0.0, 3.0);
        point->setClampedPosition(0.5 * (point->pointX->minimum() + point->pointX->maximum()), 4.0);
        point->unitScaledValue->setValue(0.5);
        QCOMPARE(point->pathIndex->value(), 1);
        const PointPosition stored = point->position();
        QDomDocument document;
        QDomElement element = legacyElement(point, document);
        QVERIFY(element.hasAttribute(attribute));
        element.setAttribute(attribute, text);
        // Moved meanwhile: the good coordinates of the element bring it back.
        point->setPosition(2.5, 0.0, 6.0);
        point->setClampedPosition(point->pointX->maximum(), 9.0);
        const bool triple = attribute == QLatin1String("x") || attribute == QLatin1String("y")
            || attribute == QLatin1String("z");
        const PointPosition moved = point->position();
        point->fromXml(element);
        const PointPosition read = point->position();
        QCOMPARE(read.index0, triple ? moved.index0 : stored.index0);
        QCOMPARE(read.index1, triple ? moved.index1 : stored.index1);
        QCOMPARE(read.value3, triple ? moved.value3 : stored.value3);
        QCOMPARE(read.value5, triple ? moved.value5 : stored.value5);
        QCOMPARE(read.value1, attribute == QLatin1String("pointX") ? moved.value1 : stored.value1);
        QCOMPARE(read.value2, attribute == QLatin1String("pointY") ? moved.value2 : stored.value2);
        QCOMPARE(point->unitScaledValue->value(), 0.5);
    }

    // Listed or not, locked or not: movability, the legacy element and the relock after reading.
    void pointMovabilityAndLegacyXml()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* listed = cursor->point(0);
        CursorMeasurements* unlisted = &cursor->auxiliaryPointA;
        QCOMPARE(unlisted->indexInCursor(), -1);
        QCOMPARE(listed->indexInCursor(), 0);
        cursor->locked.setValue(true);
        QVERIFY(unlisted->isMovable());
        QVERIFY(!listed->isMovable());
        QDomDocument document;
        QVERIFY(legacyElement(unlisted, document).isNull());

        // A following cursor writes no view positions.
        QDomElement element = legacyElement(listed, document);
        QVERIFY(element.hasAttribute(QStringLiteral("x")) && element.hasAttribute(QStringLiteral("z")));
        QVERIFY(element.hasAttribute(QStringLiteral("unitScaledValue")));
        QVERIFY(!element.hasAttribute(QStringLiteral("pointX")) && !element.hasAttribute(QStringLiteral("pointY")));
        cursor->followsView.setValue(false);
        QDomDocument other;
        QVERIFY(legacyElement(listed, other).hasAttribute(QStringLiteral("pointX")));

        // Read back into the locked cursor: placed, and locked again.
        element.setAttribute(QStringLiteral("x"), QStringLiteral("2.5"));
        element.setAttribute(QStringLiteral("z"), QStringLiteral("6"));
        listed->fromXml(element);
        QVERIFY(cursor->locked.value());
        QCOMPARE(listed->pathIndex->value(), 2);
        QCOMPARE(listed->stepIndex->value(), 6);
    }

    // A reading that fails half-way still locks the cursor again.
    void failedReadingRelocks()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1, -1, QStringLiteral("elsewhere"));
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        cursor->locked.setValue(true);
        QDomDocument document;
        QDomElement element = document.createElement(point->objectName());
        element.setAttribute(QStringLiteral("x"), QStringLiteral("1"));
        element.setAttribute(QStringLiteral("y"), QStringLiteral("0"));
        element.setAttribute(QStringLiteral("z"), QStringLiteral("1"));
        QVERIFY_EXCEPTION_THROWN(point->fromXml(element), Exception);
        QVERIFY(cursor->locked.value());
    }

    void positionRecordEquality()
    {
        PointPosition a;
        QCOMPARE(a.index0, -1);
        QCOMPARE(a.index1, -1);
        QVERIFY(!a.flag && a.value0 == 0.0 && a.value7 == 0.0);
        PointPosition b = a;
        QVERIFY(a == b);
        a.value4 = std::nan("");
        b.value4 = std::nan("");
        QVERIFY(a != b);
        QVERIFY(!(a == a));
    }

    // The record's leaves never cache; the unit-scaled value keeps to its lower bound.
    void recordFieldLeaves()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        // Within the unit's bounds (the unit factor 1).
        point->unitScaledValue->setValue(0.5);
        QCOMPARE(point->unitScaledValue->value(), 0.5);
        point->unitScaledValue->setLowerBound(10.0);
        QCOMPARE(point->unitScaledValue->value(), 10.0);
        point->unitScaledValue->setLowerBound(0.0);

        QCOMPARE(point->pathIndex->value(), -1);
        point->setPositionFromView(4, 1);
        QVERIFY(point->pathIndex->isDirty());
        QCOMPARE(point->pathIndex->value(), 1);
        QCOMPARE(point->stepIndex->value(), 4);
        QVERIFY(point->hasData->value());
        QVERIFY(point->stepIndex->isDirty());
    }

    void labelsAndValidation()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 17, 1);
        ParamSysLocker locker;
        QVERIFY(cursor->point(0)->pointLabel(QStringLiteral("P")).contains(QStringLiteral("CursorPrimaryEnum::17(BAD)")));
        CursorMeasurements* point = cursor->point(0);
        QVERIFY(point->validate(*std::make_unique<QString>()));
        point->clearValidFlag();
        QString none;
        QVERIFY(!point->validate(none));
        QVERIFY(none.isNull());
        QString asked = QStringLiteral("");
        QVERIFY(!point->validate(asked));
        QVERIFY(asked.contains(point->objectName()));
    }

    // A point that is not valid makes each of its leaves invalid, through the point's gate
    // or through the source the leaf is computed from; the message says which point.
    void leavesFollowTheirPointsValidity_data()
    {
        QTest::addColumn<QString>("leaf");
        for (const char* name : {"pathIndex", "stepIndex", "unitScaledValue", "pointX", "pointY", "xIndex", "yIndex",
                                 "scanX", "pathDistance", "scanModeValue", "hasData", "frameCoordX", "frameCoordY",
                                 "chainX", "chainZ", "frameX", "frameY", "partDepth", "legText", "linearIndex"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void leavesFollowTheirPointsValidity()
    {
        QFETCH(QString, leaf);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        Param* child = point->child(leaf);
        QVERIFY(child->isValid());
        point->clearValidFlag();
        QVERIFY(!child->isValid());
        QString message = QStringLiteral("");
        QVERIFY(!child->validate(message));
        QVERIFY2(message.contains(point->objectName()), qPrintable(message));
    }

    // An auxiliary point is not valid until it is placed, yet a change that reaches its
    // leaves is kept, in a file of the files section and in a trial load alike, with the
    // configuration's validation on.
    void invalidAuxiliaryPointRefusesNothing_data()
    {
        QTest::addColumn<bool>("trialLoad");
        QTest::newRow("file") << false;
        QTest::newRow("trial load") << true;
    }
    void invalidAuxiliaryPointRefusesNothing()
    {
        QFETCH(bool, trialLoad);
        std::unique_ptr<FileNode> loose;
        CursorNode* cursor = nullptr;
        FileNode* file = nullptr;
        if (trialLoad) {
            ParamSysLocker locker;
            loose = std::make_unique<FileNode>(nullptr, QStringLiteral("loose"), QString());
            file = loose.get();
            cursor = new CursorNode(loose->worker()->itemsA, QStringLiteral("auxiliary"), -1, 15, defaultStylePair(),
                                    QString());
        } else {
            Scene scene = makeScene();
            file = scene.file;
            cursor = addCursor(scene, 15, 2);
        }
        {
            ParamSysLocker locker;
            file->config()->validationMode()->setValue(ConfigStateEnum(1));
            QCOMPARE(file->validationMode(), int(Param::InheritValidation));
        }
        {
            ParamSysLocker locker;
            QVERIFY(!cursor->auxiliaryPointA.pathDistance->isValid());
            QVERIFY(cursor->extraFlag1.setValue(true));
        }
        ParamSysLocker locker;
        QVERIFY(cursor->extraFlag1.value());
        QVERIFY(!cursor->auxiliaryPointA.pathDistance->isValid());
        loose.reset();
    }

    // The scan flag is not accessible, so not valid, while the scan bounds the unit; the
    // change of the bound is kept.
    void scanFlagFollowsTheUnitBound()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        {
            ParamSysLocker locker;
            QVERIFY(cursor->scanFlag.isValid());
            QVERIFY(scene.values->intMember(ScanValuesRecord::UnitBound).setValue(1));
        }
        ParamSysLocker locker;
        QCOMPARE(scene.values->intMember(ScanValuesRecord::UnitBound).value(), 1);
        QVERIFY(!cursor->scanFlag.isAccessibleForScan());
        QVERIFY(!cursor->scanFlag.isValid());
        QString message = QStringLiteral("");
        QVERIFY(!cursor->scanFlag.validate(message));
        QVERIFY(message.contains(cursor->objectName()));
        scene.values->intMember(ScanValuesRecord::UnitBound).setValue(0);
        QVERIFY(cursor->scanFlag.isValid());
    }

    // Every child of a cursor, of its point and of the file's worker is of a class of its
    // own: its stored class name (a row of the state model's, or, for the cursor's id and
    // texts and four of the point's children, of the cursor node's and the measurements'
    // tables), and a type name that is its base's with the class's own name added. Only
    // the two auxiliary flags share their class.
    void childrenHaveClassesOfTheirOwn()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        QList<Param*> children = cursor->children() + cursor->point(0)->children();
        children << scene.worker->runState() << scene.worker->bindingEnabled() << scene.worker->dataState();
        QHash<QString, QString> classOf;
        for (Param* child : children) {
            if (child == cursor->points || child == &cursor->pointCount || child == &cursor->auxiliaryPointA
                || child == &cursor->auxiliaryPointB || child == &cursor->firstMeasurement || child->objectName().startsWith(QLatin1String(stampPrefix))
                || child->objectName().endsWith(QLatin1String(holderSuffix)))
                continue;
            const QString name = child->className();
            QVERIFY2(name.startsWith(QLatin1String("StateModel::")) || name.startsWith(QLatin1String("CursorNode::"))
                         || name.startsWith(QLatin1String("CursorMeasurements::")),
                     qPrintable(child->objectName() + " " + name));
            QVERIFY2(child->typeName().endsWith(QLatin1Char('[') + name + QLatin1Char(']')), qPrintable(name));
            QVERIFY2(!classOf.contains(name) || name == QLatin1String("StateModel::AuxiliaryPointFlag"),
                     qPrintable(name + " is also the class of " + classOf.value(name)));
            classOf.insert(name, child->objectName());
        }
        QCOMPARE(cursor->auxiliaryPointAFlag.className(), cursor->auxiliaryPointBFlag.className());
        // The flags of the two families and a computed child, pinned.
        QCOMPARE(cursor->placed.typeName(),
                 QStringLiteral("Param[param::Leaf][param::ValueLeaf<bool>][StateModel::CursorFlagB][StateModel::PlacedFlag]"));
        QCOMPARE(cursor->scanFlag.typeName(),
                 QStringLiteral("Param[param::Leaf][param::ValueLeaf<bool>][StateModel::CursorFlagA][StateModel::ScanFlag]"));
        QCOMPARE(cursor->point(0)->hasData->typeName(),
                 QStringLiteral("Param[param::Leaf][param::ValueLeaf<bool>][param::DerivedLeaf<bool>][StateModel::HasData]"));
        QCOMPARE(cursor->point(0)->hasData->label(), QStringLiteral("Has data"));
    }

    // A point asks its scan's sizing curve of its id for the equivalent parameter: none
    // while the curves hold no point or no curve of that id, or for a zero answer.
    void sizingParameterOfAPoint()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        CursorMeasurements* point = cursor->point(0);
        SizingCurveSetNode* curves = sizingCurvesOf(scene.scan->entry());
        QVERIFY(curves);
        QVERIFY(!point->updateSizingParameter());
        // Level 0.5·x − 3·k for the member of parameter k.
        CurveTable family;
        for (int k = 0; k < 7; ++k) {
            CurveRecord record;
            for (int x = 0; x <= 40; x += 10)
                record.appendPoint(Vector2(x, 0.5 * x - 3.0 * k));
            family.insert(double(k), record);
        }
        QVERIFY(scene.scan->secondProbeRef().typedTarget()->wedgeSelection()->setEntries(family));
        sizingSettingsOf(scene.scan->entry())->familyParameter.setValue(3.0);
        curves->addItem(2);
        curves->refreshIfNeeded();
        curves->map().item(2)->insertAtIndex(5, 40.0);
        point->sizingAmplitude->setValue(100.0 * std::pow(10.0, 4.5 / 20.0));
        point->sizingCurveId->setValue(1);
        QVERIFY(!point->updateSizingParameter());
        point->sizingCurveId->setValue(2);
        QVERIFY(point->updateSizingParameter());
        QVERIFY(std::abs(*point->sizingParameter() - 4.5) < 1e-9);
        // No level difference answers the current parameter: none when that is zero.
        point->sizingAmplitude->setValue(100.0);
        QCOMPARE(point->updateSizingParameter().value_or(-1.0), 3.0);
        sizingSettingsOf(scene.scan->entry())->familyParameter.setValue(0.0);
        QVERIFY(!point->updateSizingParameter());
        QVERIFY(!point->sizingParameter());
    }

    // The twenty children and the coordinate leaves that follow each set, in order, then
    // the three sizing leaves and what a box view reads (extraction level, beam angle).
    void childrenInOrder()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        QStringList names;
        for (Param* child : cursor->point(0)->children())
            names << child->objectName();
        const QStringList expected = {
            "pathIndex",   "stepIndex",   "unitScaledValue", "pointX",      "pointY",        "xIndex",
            "yIndex",      "scanPoint",   "scanX",           "scanY",       "scanZ",         "pathDistance",
            "scanModeValue", "hasData",   "pointFrame",      "framePoint",  "frameCoordX",   "frameCoordY",
            "frameCoordZ", "chainPoint",  "chainX",          "chainY",      "chainZ",        "frameX",
            "frameY",      "partDepth",   "legText",         "linearIndex", "referencePoint", "referenceX",
            "referenceY",  "referenceZ",  "sizingCurveId", "sizingAbscissa", "sizingAmplitude",
            "extractionLevel", "beamAngle", "gateEnabled"};
        QCOMPARE(names, expected);
        CursorMeasurements* point = cursor->point(0);
        for (int axis = 0; axis < 3; ++axis) {
            QVERIFY(dynamic_cast<LinkableDoubleLeaf*>(point->scanPoint->source(axis)));
            QVERIFY(!dynamic_cast<LinkableDoubleLeaf*>(point->framePoint->source(axis)));
        }
        QVERIFY(point->scanPoint->isLinkable());
        QVERIFY(!point->framePoint->isLinkable());
        QCOMPARE(PointCoordinateStrategy::liveCount(), 0);

        MeasurementPoint* fallback = createCoordinateSet(point, 5);
        const Param unnamed(nullptr, QString());
        QCOMPARE(fallback->objectName(), unnamed.objectName());
        // Any other kind makes the frame-x class of the cursor's frame, on each axis.
        for (int axis = 0; axis < 3; ++axis) {
            QCOMPARE(fallback->source(axis)->objectName(), QStringLiteral("coordinate"));
            QCOMPARE(fallback->source(axis)->typeName(), point->framePoint->source(0)->typeName());
            QVERIFY(dynamic_cast<FrameCoordinateLeaf*>(fallback->source(axis)));
        }
        QCOMPARE(PointCoordinateStrategy::liveCount(), 0);
        delete fallback;
    }

    // The measurement members and the extraction switch save and read back equal (the
    // measured record is working state, measured again on every data pass); a node read
    // from a file written before
    // them keeps their defaults.
    void measurementMembersReadBackEqual_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("defaults") << false;
        QTest::newRow("changed") << true;
    }
    void measurementMembersReadBackEqual()
    {
        QFETCH(bool, changed);
        Scene scene = makeScene();
        CursorNode* written = addCursor(scene, 1, 1);
        CursorNode* read = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        if (changed) {
            written->measurementEnabled.setValue(false);
            written->measurementValid.setValue(true);
            written->extraValue.setValue(2.5);
            written->annotationType.setValue(true);
            written->point(0)->gateEnabled->setValue(true);
            written->extractionSwitch().setValue(true);
        }
        XmlContext context(written, XmlContext::Persistent);
        QDomDocument document;
        QDomElement element = document.appendChild(document.importNode(written->toXml(context), true)).toElement();
        QVERIFY(!element.isNull());
        read->fromXml(element);
        QCOMPARE(read->measurementEnabled.value(), !changed);
        QCOMPARE(read->measurementValid.value(), changed);
        QCOMPARE(read->extraValue.value(), changed ? 2.5 : 0.0);
        QCOMPARE(read->annotationType.value(), changed);
        QCOMPARE(read->point(0)->gateEnabled->value(), changed);
        QCOMPARE(read->extractionSwitch().value(), changed);

        // An element without the members leaves the defaults.
        for (const char* name : {"measurementEnabled", "measurementValid", "extraValue", "annotationType"}) {
            QDomElement child = element.firstChildElement();
            while (!child.isNull()) {
                QDomElement next = child.nextSiblingElement();
                if (child.attribute(QStringLiteral("name")) == QLatin1String(name) || child.tagName() == QLatin1String(name))
                    element.removeChild(child);
                child = next;
            }
        }
        CursorNode* older = addCursor(scene, 1, 1);
        older->fromXml(element);
        QVERIFY(older->measurementEnabled.value());
        QVERIFY(!older->measurementValid.value());
        QCOMPARE(older->extraValue.value(), 0.0);
        QVERIFY(!older->annotationType.value());
    }

    // What the report reads follows the cursor: a measuring, placed cursor of one point
    // whose sample was found is read once, then one child changes and it is read again,
    // so that a child the values do not hear would leave them stale. A new cursor has no
    // readings.
    void reportReadingsFollowTheCursor_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("pairing");
        QTest::addColumn<int>("reported");
        QTest::newRow("nothing") << "" << "P1 M" << false << 1;
        QTest::newRow("no longer placed") << "placed" << "M" << false << 0;
        QTest::newRow("a second point") << "points" << "P1 P2 M" << false << 2;
        QTest::newRow("sample lost") << "valid" << "P1" << false << 1;
        QTest::newRow("measuring off") << "enabled" << "P1" << false << 1;
        QTest::newRow("locked") << "locked" << "P1 M" << true << 1;
    }
    void reportReadingsFollowTheCursor()
    {
        QFETCH(QString, change);
        QFETCH(QString, record);
        QFETCH(bool, pairing);
        QFETCH(int, reported);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        QCOMPARE(cursor->measurementRecord.value(), QString());
        QVERIFY(!cursor->pairingFlag.value());
        QCOMPARE(cursor->reportFlag.value(), 0);
        cursor->placed.setValue(true);
        cursor->measurementValid.setValue(true);
        QCOMPARE(cursor->measurementRecord.value(), QStringLiteral("P1 M"));
        QVERIFY(!cursor->pairingFlag.value());
        QCOMPARE(cursor->reportFlag.value(), 1);
        if (change == QLatin1String("placed"))
            cursor->placed.setValue(false);
        else if (change == QLatin1String("points"))
            cursor->pointCount.setCount(2u);
        else if (change == QLatin1String("valid"))
            cursor->measurementValid.setValue(false);
        else if (change == QLatin1String("enabled"))
            cursor->measurementEnabled.setValue(false);
        else if (change == QLatin1String("locked"))
            cursor->locked.setValue(true);
        QCOMPARE(cursor->measurementRecord.value(), record);
        QCOMPARE(cursor->pairingFlag.value(), pairing);
        QCOMPARE(cursor->reportFlag.value(), reported);
    }

    // The computed values are never stored: a saved cursor carries none of them, and a
    // cursor read from a file written before they existed reads as before.
    void reportReadingsAreNotStored()
    {
        Scene scene = makeScene();
        CursorNode* written = addCursor(scene, 1, 2);
        ParamSysLocker locker;
        written->placed.setValue(true);
        written->locked.setValue(true);
        QVERIFY(!written->measurementRecord.value().isEmpty());
        XmlContext context(written, XmlContext::Persistent);
        QDomDocument document;
        const QDomElement element = document.appendChild(document.importNode(written->toXml(context), true)).toElement();
        for (const char* name : {"measurementRecord", "pairingFlag", "reportFlag"})
            QVERIFY2(element.firstChildElement(QLatin1String(name)).isNull(), name);
        CursorNode* read = addCursor(scene, 1, 0);
        read->fromXml(element);
        QCOMPARE(read->measurementRecord.value(), written->measurementRecord.value());
        QCOMPARE(read->pairingFlag.value(), true);
        QCOMPARE(read->reportFlag.value(), 2);
    }

    void stylePair()
    {
        CountingStyle::rotations = 0;
        const StyleHandle first{CountingStyle()};
        const StyleHandle second{Style(2, 0xff0000ffu, 2, 0.5)};
        auto pair = std::make_unique<StylePair>(first, second, true, false, false);
        for (int which : {0, 2, -1})
            QCOMPARE(pair->handle(which).style().styleKind, 2);
        QCOMPARE(pair->handle(1).style().styleKind, 1);
        QCOMPARE(pair->firstRotated(QPointF(1, 2), 0.0), QPointF(1, 2));
        QCOMPARE(pair->firstRotated(QPointF(1, 2), -0.0), QPointF(1, 2));
        QCOMPARE(CountingStyle::rotations, 0);
        pair->firstRotated(QPointF(1, 0), M_PI / 2);
        QCOMPARE(CountingStyle::rotations, 1);
        {
            StylePair copy(*pair);
            copy.first.style().stepSize = 9.0;
        }
        QCOMPARE(pair->first.style().stepSize, 1.0);
        StylePair assigned(second, second, false, false, false);
        assigned = *pair;
        QCOMPARE(assigned.first.style().styleKind, 1);
        QVERIFY(assigned.flag1);
    }

    void lookupAndUnlinking()
    {
        Scene scene = makeScene();
        CursorNode* a = addCursor(scene, 1, 1);
        ParamSysLocker locker;
        auto* otherView = new ViewNode(scene.worker->itemsC, QStringLiteral("view2"));
        otherView->setScan(scene.scan->entry());
        CursorNode* b = addCursor(scene, 1, 1, -1, QStringLiteral("view2"));
        QCOMPARE(findAncestorOfType(a), a);
        QCOMPARE(findAncestorOfType(a->point(0)->pathIndex), a);
        QVERIFY(sameScan(a->point(0), b->point(0)));

        // A chain of three: the middle one leaves, the outer two are joined.
        LinkableIntLeaf* x = a->point(0)->pathIndex;
        LinkableIntLeaf* y = b->point(0)->pathIndex;
        LinkableIntLeaf* z = a->auxiliaryPointA.pathIndex;
        x->setNextLinked(y);
        y->setPreviousLinked(x);
        y->setNextLinked(z);
        z->setPreviousLinked(y);
        y->unlink();
        QCOMPARE(x->nextLinked(), z);
        QCOMPARE(z->previousLinked(), x);
        QVERIFY(!y->previousLinked() && !y->nextLinked());

        // Linked to itself: only its own links are cleared.
        y->setPreviousLinked(y);
        y->unlink();
        QCOMPARE(z->previousLinked(), x);
        QCOMPARE(x->nextLinked(), z);
        QVERIFY(!y->previousLinked() && !y->nextLinked());
        // Before a leaf and linked to itself on the other side: the next one is left unlinked.
        y->setPreviousLinked(y);
        y->setNextLinked(z);
        z->setPreviousLinked(y);
        y->unlink();
        QVERIFY(!z->previousLinked());

        // Every linkable member but yIndex.
        CursorMeasurements* point = a->point(0);
        CursorMeasurements* other = b->point(0);
        point->yIndex->setNextLinked(other->yIndex);
        point->pointY->setNextLinked(other->pointY);
        point->scanPoint->linkableValueOf(2).setNextLinked(&other->scanPoint->linkableValueOf(2));
        unlinkAllMembers(point);
        QCOMPARE(point->yIndex->nextLinked(), other->yIndex);
        QVERIFY(!point->pointY->nextLinked());
        QVERIFY(!point->scanPoint->linkableValueOf(2).nextLinked());
        QVERIFY_EXCEPTION_THROWN(point->framePoint->linkableValueOf(0), std::bad_cast);

        // A leaf that goes leaves its chain.
        other->pathDistance->setPreviousLinked(point->pathDistance);
        point->pathDistance->setNextLinked(other->pathDistance);
        delete b;
        QVERIFY(!point->pathDistance->nextLinked());
    }
};

QTEST_GUILESS_MAIN(TestCursorNode)
#include "tst_cursornode.moc"

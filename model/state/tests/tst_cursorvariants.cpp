// The cursor node variants: the extended cursor's kind codes and its reading of older
// stored codes, what the measuring cursors read of it, the annotation entry's user texts
// and its dependency on its view's scale mode, the kinds' table and names, and the removal
// of a cursor node.

#include "cursortestsupport.h"

#include "model/state/cursorkindtable.h"
#include "model/state/cursorvariants.h"
#include "model/state/kindnames.h"
#include "model/state/viewenums.h"
#include "model/state/viewsettingsnode.h"
#include "param/enumnames.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace cursortest;

namespace {

template <typename Node>
Node* addVariant(Scene& scene, int kind, ListParam* list = nullptr)
{
    static int number = 0;
    ParamSysLocker locker;
    return new Node(list ? list : scene.worker->itemsA, QStringLiteral("variant%1").arg(++number), -1, kind,
                    defaultStylePair(), QStringLiteral("view1"));
}

} // namespace

class TestCursorVariants : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    // The kind codes start at 1 and 4 for an annotation cursor, else at 0; the two extra
    // points start invalid; the stored version is 3.
    void extendedCursorCodes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("codeA");
        QTest::addColumn<int>("codeB");
        QTest::newRow("annotation") << int(CursorNode::ScanGateKind) << 1 << 4;
        QTest::newRow("gate") << int(CursorNode::GateKind) << 0 << 0;
        QTest::newRow("linked") << int(CursorNode::AngularKind) << 0 << 0;
    }
    void extendedCursorCodes()
    {
        QFETCH(int, kind);
        QFETCH(int, codeA);
        QFETCH(int, codeB);
        Scene scene = makeScene();
        auto* node = addVariant<ExtendedCursorNode>(scene, kind);
        ParamSysLocker locker;
        QCOMPARE(node->kindCodeA.value(), codeA);
        QCOMPARE(node->kindCodeB.value(), codeB);
        QVERIFY(!node->measurementA.validFlag());
        QVERIFY(!node->measurementB.validFlag());
        QCOMPARE(node->version(), 3);
        QCOMPARE(node->className(), QStringLiteral("model::ExtendedCursorNode"));
        QCOMPARE(node->kindValue(), kind);
    }

    // Version 1 stored other codes in kindCodeB: the two older codes are read as the
    // current ones, any other code as it is; version 2 is read unchanged.
    void olderKindCodes_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("v1 first") << "1" << "2" << 4;
        QTest::newRow("v1 second") << "1" << "3" << 5;
        QTest::newRow("v1 other") << "1" << "7" << 7;
        QTest::newRow("no version first") << "" << "2" << 4;
        QTest::newRow("v2 first") << "2" << "2" << 2;
        QTest::newRow("v2 second") << "2" << "3" << 3;
    }
    void olderKindCodes()
    {
        QFETCH(QString, version);
        QFETCH(QString, stored);
        QFETCH(int, expected);
        Scene scene = makeScene();
        auto* node = addVariant<ExtendedCursorNode>(scene, CursorNode::ScanGateKind);
        QDomDocument document;
        QDomElement element = document.createElement(node->objectName());
        if (!version.isEmpty())
            element.setAttribute(QStringLiteral("version"), version);
        QDomElement code = document.createElement(QStringLiteral("kindCodeB"));
        code.setAttribute(QStringLiteral("value"), stored);
        element.appendChild(code);
        document.appendChild(element);
        ParamSysLocker locker;
        node->fromXml(element);
        QCOMPARE(node->kindCodeB.value(), expected);
        // The caller's element is left as it was.
        QCOMPARE(element.firstChildElement(QStringLiteral("kindCodeB")).attribute(QStringLiteral("value")), stored);
    }

    // The gate's switches are read under their names; a node stored before them (version
    // 2) reads them off, its codes as they were.
    void gateSwitches_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("stored");
        QTest::newRow("v3 with the switches") << "3" << true;
        QTest::newRow("v2 without them") << "2" << false;
    }
    void gateSwitches()
    {
        QFETCH(QString, version);
        QFETCH(bool, stored);
        Scene scene = makeScene();
        auto* node = addVariant<ExtendedCursorNode>(scene, CursorNode::GateKind);
        QDomDocument document;
        QDomElement element = document.createElement(node->objectName());
        element.setAttribute(QStringLiteral("version"), version);
        auto add = [&](const char* tag, const char* value) {
            QDomElement child = document.createElement(QLatin1String(tag));
            child.setAttribute(QStringLiteral("value"), QLatin1String(value));
            element.appendChild(child);
        };
        add("kindCodeB", "3");
        if (stored) {
            add("tracking", "1");
            add("levelTracking", "1");
            add("extraReading", "1");
        }
        document.appendChild(element);
        ParamSysLocker locker;
        node->fromXml(element);
        QCOMPARE(node->kindCodeB.value(), 3);
        QCOMPARE(node->tracking.value(), stored);
        QCOMPARE(node->levelTracking.value(), stored);
        QCOMPARE(node->extraReading.value(), stored);
    }

    // Four empty user texts named userText, userText2, userText3, userText4; a column
    // outside the list reads the first and writes nothing.
    void userTexts()
    {
        Scene scene = makeScene();
        auto* node = addVariant<AnnotationEntryNode>(scene, CursorNode::ScanGateKind, scene.worker->itemsB);
        ParamSysLocker locker;
        QCOMPARE(node->userTextSize(), 4);
        const QStringList names = {"userText", "userText2", "userText3", "userText4"};
        for (int i = 0; i < names.size(); ++i) {
            auto* leaf = dynamic_cast<TextLeaf*>(node->tryChild(names[i]));
            QVERIFY2(leaf, qPrintable(names[i]));
            QVERIFY(leaf->value().isEmpty());
            QVERIFY(node->dependencies().contains(leaf));
        }
        QVERIFY(node->dependencies().contains(&node->kind));
        QCOMPARE(node->className(), QStringLiteral("model::AnnotationEntryNode"));
        QVERIFY(dynamic_cast<AnnotationCursorNode*>(node));

        node->setUserText(QStringLiteral("first"), 0);
        node->setUserText(QStringLiteral("third"), 2);
        node->setUserText(QStringLiteral("lost"), -1);
        node->setUserText(QStringLiteral("lost"), 4);
        QCOMPARE(node->userText(0), QStringLiteral("first"));
        QCOMPARE(node->userText(1), QString());
        QCOMPARE(node->userText(2), QStringLiteral("third"));
        QCOMPARE(node->userText(3), QString());
        QCOMPARE(node->userText(-1), QStringLiteral("first"));
        QCOMPARE(node->userText(4), QStringLiteral("first"));
        QCOMPARE(node->userTextForDisplay(2), QStringLiteral("third"));
        QCOMPARE(node->userTextForDisplay(7), QStringLiteral("first"));

        node->appendUserTexts(0);
        node->appendUserTexts(-2);
        QCOMPARE(node->userTextSize(), 4);
        node->appendUserTexts(1);
        QVERIFY(node->tryChild(QStringLiteral("userText5")));
    }

    // A change of the view's scale mode is a change of the annotation entry; without such
    // a view there is no dependency and no error.
    void scaleModeDependency()
    {
        Scene scene = makeScene();
        ScaleModeLeaf* scaleMode = &scene.view->settings.scaleMode;
        auto* node = addVariant<AnnotationEntryNode>(scene, CursorNode::ScanGateKind, scene.worker->itemsB);
        QSignalSpy spy(node, &Param::signalChanged);
        {
            ViewItemWriteLock locker(scene.view);
            QVERIFY(node->dependencies().contains(scaleMode));
            scaleMode->setValue(1);
        }
        QCOMPARE(spy.count(), 1);

        ParamSysLocker locker;
        auto* loose = new AnnotationEntryNode(scene.worker->itemsB, QStringLiteral("loose"), -1,
                                              CursorNode::ScanGateKind, defaultStylePair(),
                                              QStringLiteral("noSuchView"));
        QVERIFY(!loose->dependencies().contains(scaleMode));
    }

    // Each kind's row, with the catalogue's name of its code: the names are those of the
    // cursor classes and labels and layouts show and store them.
    void kindTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nodeClass");
        QTest::addColumn<QString>("annotationClass");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<bool>("onePerList");
        QTest::addColumn<bool>("used");
        const QString plain = QStringLiteral("model::CursorNode");
        const QString extended = QStringLiteral("model::ExtendedCursorNode");
        const QString box = QStringLiteral("model::AnnotationCursorNode");
        const QString entry = QStringLiteral("model::AnnotationEntryNode");
        QTest::newRow("0") << 0 << "None" << plain << plain << 0 << false << false << false;
        QTest::newRow("1") << 1 << "Cartesian" << plain << plain << 1 << true << false << true;
        QTest::newRow("2") << 2 << "SegmentLine" << plain << plain << 1 << true << false << true;
        QTest::newRow("3") << 3 << "Angular" << plain << plain << 1 << true << false << true;
        QTest::newRow("4") << 4 << "Freehand" << extended << extended << 2 << true << false << true;
        QTest::newRow("5") << 5 << "Gate" << extended << extended << 2 << true << false << true;
        QTest::newRow("6") << 6 << "RectBox" << box << entry << 4 << true << false << true;
        QTest::newRow("7") << 7 << "AngularBox" << box << entry << 4 << true << false << true;
        QTest::newRow("8") << 8 << "ExtractionBox" << plain << plain << 0 << false << false << false;
        QTest::newRow("9") << 9 << "Hyperbolic" << plain << plain << 1 << true << false << true;
        QTest::newRow("10") << 10 << "FrameExtractor" << plain << plain << 1 << true << false << true;
        QTest::newRow("11") << 11 << "LinkedCrosshair" << plain << plain << 1 << true << true << true;
        QTest::newRow("12") << 12 << "CorrectionCurve" << extended << extended << 0 << true << true << true;
        QTest::newRow("13") << 13 << "RecordedCurve" << extended << extended << 0 << true << true << true;
        QTest::newRow("14") << 14 << "ComputedCurve" << extended << extended << 0 << true << true << true;
        QTest::newRow("15") << 15 << "ScanGate" << extended << extended << 2 << true << true << true;
        QTest::newRow("16") << 16 << "HoverCrosshair" << plain << plain << 1 << false << true << true;
        QTest::newRow("below") << -1 << "param::CursorPrimaryEnum::-1(BAD)" << plain << plain << 0 << false << false
                               << false;
        QTest::newRow("above") << 17 << "param::CursorPrimaryEnum::17(BAD)" << plain << plain << 0 << false << false
                               << false;
    }
    void kindTable()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, nodeClass);
        QFETCH(QString, annotationClass);
        QFETCH(int, points);
        QFETCH(bool, selectable);
        QFETCH(bool, onePerList);
        QFETCH(bool, used);
        QCOMPARE(hmi::param::enumToString(CursorKind(kind)), name);
        if (used)
            QCOMPARE(cursorKindNames().code(name), kind);
        const CursorKindRow& row = cursorKindRow(kind);
        QCOMPARE(row.points, points);
        QCOMPARE(row.selectable, selectable);
        QCOMPARE(row.onePerList, onePerList);
        QCOMPARE(row.used, used);

        // The node a cursor of the kind is made with, as a cursor and as an annotation.
        if (kind < 0 || kind >= cursorKindCount)
            return;
        Scene scene = makeScene();
        ParamSysLocker locker;
        static int number = 0;
        for (bool annotation : {false, true}) {
            ListParam* list = annotation ? scene.worker->itemsB : scene.worker->itemsA;
            CursorNode* node = createCursorNode(cursorNodeClass(kind, annotation), list,
                                                QStringLiteral("made%1").arg(++number), -1, kind, defaultStylePair(),
                                                QStringLiteral("view1"));
            QCOMPARE(node->className(), annotation ? annotationClass : nodeClass);
            QCOMPARE(node->parentParam(), static_cast<Param*>(list));
            QCOMPARE(node->kindValue(), kind);
        }
    }

    // What the gates and the curve cursors read of the measuring node: the stored flags,
    // the display mode within its two values, the detection flag, the colour, and the
    // gate's reading from the first record.
    void measuringNode()
    {
        Scene scene = makeScene();
        auto* node = addVariant<ExtendedCursorNode>(scene, CursorNode::GateKind);
        ParamSysLocker locker;
        QVERIFY(!node->storedA.value() && !node->storedB.value());
        QCOMPARE(node->gateDisplayMode.value(), int(ExtendedCursorNode::PeakMode));
        QCOMPARE(node->gateDisplayMode.maximum(), int(ExtendedCursorNode::FirstCrossingMode));
        QVERIFY(!node->gateDisplayMode.inRange(2) && !node->gateDisplayMode.inRange(-1));
        QVERIFY(!node->absoluteDetection.value());
        QCOMPARE(node->color.value(), 3);

        ExtendedCursorNode::GateReading reading = node->gateReading();
        QVERIFY(!reading.valid);
        node->measurementA.setPositionFromView(3, 1);
        node->measurementA.xIndex->setValue(4);
        node->measurementA.sizingAmplitude->setValue(62.5);
        node->measurementB.setPositionFromView(7, 2);
        node->measurementB.xIndex->setValue(9);
        reading = node->gateReading();
        QCOMPARE(reading.frameIndex, 4);
        QCOMPARE(reading.sampleIndex, 3);
        QCOMPARE(reading.amplitude, 62.5);
        // The second record is not the gate's.
        node->measurementB.sizingAmplitude->setValue(3.0);
        QCOMPARE(node->gateReading().amplitude, 62.5);
    }

    // A removal made inside a transaction whose other changes are refused is not rolled
    // back with them: the node is gone after the caller's release, whether or not the
    // caller's own changes were fine.
    void removalOutlivesTheCallersRefusal_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("caller's changes refused") << true;
        QTest::newRow("caller's changes fine") << false;
    }
    void removalOutlivesTheCallersRefusal()
    {
        QFETCH(bool, refused);
        Scene scene = makeScene();
        ListParam* list = scene.worker->itemsA;
        const QString id = QStringLiteral("view1Cursor1");
        QPointer<CursorNode> guard;
        {
            // Made as a cursor makes its node: one change of the list.
            ParamSysLocker locker;
            list->snapshotElements();
            guard = createCursorNode(CursorNodeClass::Plain, list, id, -1, 1, defaultStylePair(),
                                     QStringLiteral("view1"));
            list->commitElements();
        }
        QVERIFY(guard);
        const int before = list->elementCount();
        {
            ParamSysLocker locker;
            // The file's subtree flag may never be switched on: the delivery refuses it.
            if (refused)
                scene.file->subtreeFlag()->setValue(true);
            QVERIFY(removeCursorNode(list, id));
        }
        ParamSysLocker locker;
        QVERIFY(!list->elementNamed(id));
        QVERIFY(!guard);
        QCOMPARE(list->elementCount(), before - 1);
        QVERIFY(!scene.file->subtreeFlag()->value());
        // Nothing to remove is no failure.
        QVERIFY(removeCursorNode(list, id));
        QVERIFY(removeCursorNode(nullptr, id));
    }
};

QTEST_GUILESS_MAIN(TestCursorVariants)
#include "tst_cursorvariants.moc"

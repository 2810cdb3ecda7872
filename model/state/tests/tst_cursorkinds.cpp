// What a cursor's children answer by the cursor's kind, the texts of its leaves, the
// frames of its scan and the arc lengths on the part, on a file with one scan and one view.

#include "cursortestsupport.h"

#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/wedgenode.h"
#include "model/state/partarclength.h"
#include "param/transformset.h"

#include "base/logger.h"

#include <QtTest>

#include <cmath>

using namespace cursortest;

class TestCursorKinds : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    // What the children answer by kind: the gate's width, the annotation kind leaves,
    // the texts of the width, and activity that only a cursor can answer.
    void kindAnswers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("gateWidth");
        QTest::addColumn<bool>("gate");
        QTest::addColumn<bool>("gateOrBox");
        QTest::addColumn<int>("annotationA");
        QTest::addColumn<int>("annotationB");
        QTest::addColumn<bool>("widthLabelled");
        QTest::newRow("linked") << 3 << false << false << false << 0 << 0 << false;
        QTest::newRow("freehand") << 4 << false << false << false << 0 << 0 << true;
        QTest::newRow("gate") << 5 << true << true << true << 0 << 0 << true;
        QTest::newRow("box") << 6 << false << false << true << 0 << 0 << false;
        QTest::newRow("annotation") << 15 << true << false << false << 1 << 4 << true;
    }
    void kindAnswers()
    {
        QFETCH(int, kind);
        QFETCH(bool, gateWidth);
        QFETCH(bool, gate);
        QFETCH(bool, gateOrBox);
        QFETCH(int, annotationA);
        QFETCH(int, annotationB);
        QFETCH(bool, widthLabelled);
        QCOMPARE(CursorKindInfo::hasGateWidth(kind), gateWidth);
        QCOMPARE(CursorKindInfo::isGate(kind), gate);
        QCOMPARE(CursorKindInfo::isGateOrBox(kind), gateOrBox);

        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, kind, 2);
        ParamSysLocker locker(false);
        auto* a = new AnnotationKindLeafA(cursor, QStringLiteral("annotationKindA"));
        auto* b = new AnnotationKindLeafB(cursor, QStringLiteral("annotationKindB"));
        QCOMPARE(a->value(), annotationA);
        QCOMPARE(b->value(), annotationB);
        QCOMPARE(cursor->isGateLike(), gateWidth);
        QCOMPARE(!CursorKindInfo::widthLabel(kind).isNull(), widthLabelled);
        QCOMPARE(cursor->width.infoText(), gateWidth ? CursorKindInfo::widthInfo().first : CursorKindInfo::widthInfo().second);
        QVERIFY(!cursor->width.label().isEmpty());
        QCOMPARE(cursor->locked.label(), cursorTexts::lockLabel());
        QCOMPARE(cursor->color.infoText(), cursorTexts::colorInfo());
        QCOMPARE(cursor->kind.label(), cursorTexts::kindLabel());

        // Gates and annotations keep their width active; other kinds ask the cursor.
        QCOMPARE(CursorKindInfo::isActiveForKind(&cursor->width), gateWidth || cursor->isChildActive(&cursor->width));
        QCOMPARE(cursor->width.isSelfActive(), CursorKindInfo::isActiveForKind(&cursor->width));
        delete a;
        delete b;
    }

    void activityWithoutParentThrows()
    {
        ParamSysLocker locker;
        BoolValueLeaf orphan(nullptr, QStringLiteral("orphan"), false);
        try {
            CursorKindInfo::isActiveForKind(&orphan);
            QFAIL("a child without a parent answered");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 3);
        }
        // Outside a cursor an annotation kind leaf starts at 0.
        Param holder(nullptr, QStringLiteral("holder"));
        AnnotationKindLeafB leaf(&holder, QStringLiteral("kind"));
        QCOMPARE(leaf.value(), 0);
    }

    // The scan's frames: the frame the scan's positions are given in, the reference frame
    // of its probe's wedge (asked with a selector or named by a record index), and the
    // global frame when the cursor has no scan or the probe no wedge.
    void scanFrameHandles()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 5, 2);
        CursorNode* lost = addCursor(scene, 5, 2, -1, QStringLiteral("elsewhere"));
        ParamSysLocker locker(false);
        auto* probe = scene.scan->probeRef().typedTarget();
        QVERIFY(probe);
        TransformSet* frame = &probe->wedge()->referenceFrame;
        QCOMPARE(cursor->frameHandle(2).frame, frame);
        QCOMPARE(cursor->frameHandle(2).selector, 2);
        QCOMPARE(cursor->scanRecordHandle(0).frame, frame);
        QCOMPARE(cursor->scanRecordHandle(0).selector, 0);
        QCOMPARE(cursor->transformRef(1).frame, scene.scan->entry()->transformRef(1).frame);
        QCOMPARE(cursor->point(0)->transformRef(0).frame, cursor->transformRef(0).frame);

        for (const ParamHandle& handle : {lost->transformRef(0), lost->frameHandle(3), lost->scanRecordHandle(4)}) {
            QCOMPARE(handle.frame, TransformSet::global());
            QCOMPARE(handle.selector, 0);
        }
        probe->wedgeList()->removeElement(probe->wedge());
        QCOMPARE(cursor->frameHandle(1).frame, TransformSet::global());
    }

    // Arc lengths on the part's scanning surface: along a flat part the distance on the
    // surface; on a pipe scanned from outside (radius 50, axis 50 below the surface) the
    // arc about the axis, negative towards +x.
    void arcLengthsOnThePart_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QVector3D>("p");
        QTest::addColumn<QVector3D>("q");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        const float s = float(50.0 * std::sin(0.2));
        const float c = float(-50.0 + 50.0 * std::cos(0.2));
        QTest::newRow("flat, on the surface") << 0 << QVector3D(3, 0, 0) << QVector3D(0, 0, 0) << -3.0 << -3.0;
        QTest::newRow("flat, q above") << 0 << QVector3D(3, 0, 0) << QVector3D(0, 10, 0) << -3.0 << -3.0;
        QTest::newRow("flat, backwards") << 0 << QVector3D(-2, -4, 0) << QVector3D(1, 0, 0) << 3.0 << 3.0;
        QTest::newRow("pipe, on the surface") << 1 << QVector3D(s, c, 0) << QVector3D(0, 0, 0) << -10.0 << -10.0;
        // q above the surface: the first form starts at q's surface point, the second at q.
        QTest::newRow("pipe, q above") << 1 << QVector3D(s, c, 0) << QVector3D(0, 10, 0) << -10.0 << -12.0;
        QTest::newRow("pipe, backwards") << 1 << QVector3D(-s, c, 0) << QVector3D(0, 0, 0) << 10.0 << 10.0;
    }
    void arcLengthsOnThePart()
    {
        QFETCH(int, shape);
        QFETCH(QVector3D, p);
        QFETCH(QVector3D, q);
        QFETCH(double, first);
        QFETCH(double, second);
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 5, 1);
        {
            ParamSysLocker locker(false);
            PartNode* part = scene.file->config()->part();
            part->shape()->setValue(PartEnum(shape));
            part->radius()->setValue(50.0);
            part->thickness()->setValue(10.0);
        }
        QVERIFY2(std::abs(partArcLength(cursor->point(0), p, q) - first) < 1e-3, qPrintable(QString::number(partArcLength(cursor->point(0), p, q))));
        QVERIFY2(std::abs(partArcLength2(cursor->point(0), p, q) - second) < 1e-3, qPrintable(QString::number(partArcLength2(cursor->point(0), p, q))));
    }

    void arcLengthOutsideAFile()
    {
        ParamSysLocker locker;
        ListParam loose(nullptr, QStringLiteral("loose"));
        QVERIFY_EXCEPTION_THROWN(partArcLength(&loose, QVector3D(), QVector3D(1, 0, 0)), Exception);
    }
};

QTEST_GUILESS_MAIN(TestCursorKinds)
#include "tst_cursorkinds.moc"

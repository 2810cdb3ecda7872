// The part overlay of the 2D views over a file the model's writers make: the reference
// and leg lines, the groove of both families in every leg (upside down in every second
// one, reversed on a part turned half round), following the part through the event loop,
// a probe that lost its wedge and a file closed under the overlay.

#include "views2d/partoverlay.h"

#include "model/config/tests/groovetestsupport.h"
#include "model/state/tests/cursortestsupport.h"

#include "base/logger.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/quadfeatures.h"
#include "model/config/wedgenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/paramsys.h"

#include <QtTest>

#include <cmath>

using namespace hmi::views2d;
using namespace hmi::model;
using hmi::param::ParamSysLocker;

Q_DECLARE_METATYPE(QVector<QLineF>)

namespace {

using groovetest::sameLines;

QString describe(const QVector<QLineF>& lines)
{
    QStringList parts;
    for (const QLineF& l : lines)
        parts << QStringLiteral("(%1,%2 %3,%4)").arg(l.x1()).arg(l.y1()).arg(l.x2()).arg(l.y2());
    return parts.join(QLatin1Char(' '));
}

// A line across the rectangle (-20 .. 40) at a depth.
QLineF across(double depth)
{
    return QLineF(-20, depth, 40, depth);
}

} // namespace

class TestPartOverlay : public QObject
{
    Q_OBJECT

    cursortest::Scene m_file;

    PartNode* part() const { return m_file.file->config()->part(); }

    void setPlate(double thickness, int legs)
    {
        ParamSysLocker locker;
        part()->shape()->setValue(hmi::param::PartEnum(0));
        part()->thickness()->setValue(thickness);
        groovetest::setLegCount(m_file.view, legs);
    }

    QuadFeatureBase* setKind(int kind) { return groovetest::setFeatureKind(part(), kind); }
    QuadFeatureBase* setStraightGroove() { return groovetest::setStraightGroove(part()); }

    void setIds(PartOverlay& overlay, const QString& viewId = QStringLiteral("view1"))
    {
        overlay.setIds(m_file.file->objectName(), m_file.scan->entry()->objectName(), viewId);
    }

private slots:
    void initTestCase()
    {
        hmi::setLogLevel(hmi::LogCritical + 1);
        documenttest::startModel();
        hmi::param::initParamSys();
        m_file = cursortest::makeScene(true, 2);
    }

    void cleanupTestCase()
    {
        closeAllFiles();
        hmi::param::deinitParamSys();
    }

    void cleanup()
    {
        setKind(0);
        ParamSysLocker locker;
        EncoderSetupNode* encoder = m_file.file->config()->encoderSetup();
        encoder->rotation()->setValue(0.0);
        encoder->offsetX()->setValue(0.0);
    }

    // A plain part: the reference line at 0 down the rectangle, a line at every leg's top
    // and one more at the last leg's bottom.
    void legsOfAPlainPart_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("legs");
        QTest::addColumn<QString>("viewId");
        QTest::addColumn<QVector<QLineF>>("lines");
        QTest::addColumn<bool>("reversed");
        const QRectF rect(-20, -5, 60, 50);
        const QLineF reference(0, -5, 0, 45);
        QTest::newRow("three legs") << rect << 3 << "view1"
                                    << QVector<QLineF>{reference, across(0), across(10), across(20), across(30)} << false;
        QTest::newRow("one leg") << rect << 1 << "view1" << QVector<QLineF>{reference, across(0), across(10)} << false;
        QTest::newRow("no such view: one leg")
            << rect << 3 << "noSuchView" << QVector<QLineF>{reference, across(0), across(10)} << false;
        QTest::newRow("no width: no reference line")
            << QRectF(-20, -5, 0, 50) << 2 << "view1"
            << QVector<QLineF>{QLineF(-20, 0, -20, 0), QLineF(-20, 10, -20, 10), QLineF(-20, 20, -20, 20)} << false;
        QTest::newRow("right to left")
            << QRectF(40, -5, -60, 50) << 1 << "view1"
            << QVector<QLineF>{reference, QLineF(40, 0, -20, 0), QLineF(40, 10, -20, 10)} << true;
    }
    void legsOfAPlainPart()
    {
        QFETCH(QRectF, rect);
        QFETCH(int, legs);
        QFETCH(QString, viewId);
        QFETCH(QVector<QLineF>, lines);
        QFETCH(bool, reversed);
        setPlate(10.0, legs);
        PartOverlay overlay;
        overlay.setViewRect(rect.x(), rect.y(), rect.width(), rect.height());
        setIds(overlay, viewId);
        QVERIFY2(sameLines(overlay.lines(), lines), qPrintable(describe(overlay.lines())));
        QCOMPARE(overlay.isReversed(), reversed);
    }

    // Two legs of a plate 20 thick: the straight groove as it stands in the first, upside
    // down about the far wall in the second.
    void straightGrooveInEveryLeg()
    {
        setPlate(20.0, 2);
        setStraightGroove();
        PartOverlay overlay;
        overlay.setViewRect(-20, 0, 60, 40);
        setIds(overlay);
        const QVector<QLineF> first = groovetest::straightGrooveLines();
        QVector<QLineF> expected{QLineF(0, 0, 0, 40), across(0)};
        expected << first << across(20);
        for (const QLineF& line : first)
            expected << QLineF(line.x1(), 40.0 - line.y1(), line.x2(), 40.0 - line.y2());
        expected << across(40);
        QVERIFY2(sameLines(overlay.lines(), expected), qPrintable(describe(overlay.lines())));
        QCOMPARE(overlay.referencePosition(), 0.0);
        QVERIFY(!overlay.isReversed());
    }

    // Family B in chords: every chord's ends lie on their flank's circle (radius 6 about a
    // centre 1 outside the flank's surface, 2 from the centre line), at most 5 degrees
    // apart; the second leg mirrors the first about the wall between them. Kind 4's lower
    // flanks are straight lines.
    void arcGrooveInChords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("arcFlanks");
        QTest::newRow("free") << 5 << 4;
        QTest::newRow("straight lower flanks") << 4 << 2;
    }
    void arcGrooveInChords()
    {
        QFETCH(int, kind);
        QFETCH(int, arcFlanks);
        setPlate(20.0, 2);
        QVERIFY(groovetest::setArcGroove(part(), kind));
        PartOverlay overlay;
        overlay.setViewRect(-20, 0, 60, 40);
        setIds(overlay);
        const QVector<QLineF>& lines = overlay.lines();
        // The arc runs from asin(-1/6) (the surface) to -90 degrees: 80.4 degrees, 17 chords.
        const int chords = int(std::ceil((90.0 - std::asin(1.0 / 6.0) * 180.0 / M_PI) / 5.0));
        QCOMPARE(chords, 17);
        const int perLeg = 4 * 2 + arcFlanks * chords;
        QCOMPARE(lines.size(), 1 + 3 + 2 * perLeg);
        const auto onACircle = [](const QPointF& p, double wall) {
            for (double cx : {-2.0, 2.0})
                for (double cy : {-1.0, wall + 1.0})
                    if (std::fabs(std::hypot(p.x() - cx, p.y() - cy) - 6.0) < 1e-9)
                        return true;
            return false;
        };
        int onCircles = 0;
        for (int i = 2; i < 2 + perLeg; ++i) {
            const QLineF& line = lines[i];
            if (onACircle(line.p1(), 20.0) && onACircle(line.p2(), 20.0)) {
                ++onCircles;
                QVERIFY(line.length() <= 2.0 * 6.0 * std::sin(2.5 * M_PI / 180.0) + 1e-9);
            }
            // Arc angles are whole sixteenths of a degree: a mirrored chord may lie that
            // far off, 6 x 1/16 degree < 0.01 along its circle.
            const QLineF& mirror = lines[i + perLeg + 1];
            QVERIFY(std::fabs(mirror.x1() - line.x1()) < 0.01 && std::fabs(mirror.y1() - (40.0 - line.y1())) < 0.01);
            QVERIFY(std::fabs(mirror.x2() - line.x2()) < 0.01 && std::fabs(mirror.y2() - (40.0 - line.y2())) < 0.01);
        }
        QCOMPARE(onCircles, arcFlanks * chords);
    }

    // A placement turned half round runs the part against the view: the groove's upper
    // left flank opens to the right of the reference line, which stands where the
    // placement puts the part's origin.
    void turnedPlacementReversesTheGroove()
    {
        setPlate(20.0, 1);
        setStraightGroove();
        EncoderSetupNode* encoder = m_file.file->config()->encoderSetup();
        for (double rotation : {0.0, 180.0}) {
            {
                ParamSysLocker locker;
                encoder->offsetX()->setValue(15.0);
                encoder->rotation()->setValue(rotation);
            }
            PartOverlay overlay;
            overlay.setViewRect(-40, 0, 100, 20);
            setIds(overlay);
            QCOMPARE(overlay.isReversed(), rotation != 0.0);
            const double reference = overlay.referencePosition();
            QCOMPARE(overlay.lines().first(), QLineF(reference, 0, reference, 20));
            ParamSysLocker locker;
            const QVector3D onPart = encoder->placement()->mapLocal(QVector3D(float(reference), 0.0f, 0.0f));
            QVERIFY2(std::fabs(onPart.x()) < 1e-4, qPrintable(QString::number(onPart.x())));
            QVERIFY(reference != 0.0);
            const QLineF face = overlay.lines()[2];
            QCOMPARE(face.x1() - reference, rotation == 0.0 ? -8.0 : 8.0);
        }
    }

    // Through the event loop: the thickness, a kind change (a new feature in the list) and
    // then a value of the new feature redraw the lines; the leg count too.
    void followsThePart()
    {
        setPlate(20.0, 1);
        PartOverlay overlay;
        QSignalSpy changed(&overlay, &PartOverlay::linesChanged);
        overlay.setViewRect(-20, 0, 60, 40);
        setIds(overlay);
        QCOMPARE(overlay.lines().size(), 3);
        {
            ParamSysLocker locker;
            part()->thickness()->setValue(25.0);
        }
        QTRY_COMPARE(overlay.lines().last(), across(25));
        QuadFeatureBase* feature = setStraightGroove();
        QTRY_COMPARE(overlay.lines().size(), 3 + 8);
        {
            ParamSysLocker locker;
            feature->quadrants[QuadFeatureBase::TopLeft]->offset->setValue(4.0);
        }
        // The upper left root line now ends 4 from the centre line.
        QTRY_COMPARE(overlay.lines().value(3).x2(), -4.0);
        groovetest::setLegCount(m_file.view, 2);
        QTRY_COMPARE(overlay.lines().size(), 4 + 16);
        QVERIFY(changed.count() >= 4);
    }

    // A probe that lost its wedge reads an offset of 0 and the part is watched all the
    // same: a value of the groove still redraws the lines.
    void probeWithoutAWedge()
    {
        cursortest::Scene other = cursortest::makeScene(true, 2);
        {
            ParamSysLocker locker;
            auto* probe = dynamic_cast<ProbeNode*>(other.scan->probeRef().target());
            QVERIFY(probe);
            probe->wedgeList()->removeElement(probe->wedge());
            other.file->config()->part()->thickness()->setValue(20.0);
            other.file->config()->part()->currentItem()->kind.setValue(hmi::param::PartFeatureKind(1));
        }
        groovetest::setLegCount(other.view, 1);
        PartOverlay overlay;
        overlay.setViewRect(-20, 0, 60, 40);
        overlay.setIds(other.file->objectName(), other.scan->entry()->objectName(), QStringLiteral("view1"));
        QCOMPARE(overlay.lines().size(), 3 + 8);
        QCOMPARE(overlay.lines().value(3).x2(), -quad::defaultOffset);
        {
            ParamSysLocker locker;
            auto* feature = static_cast<QuadFeatureBase*>(other.file->config()->part()->currentItem());
            feature->quadrants[QuadFeatureBase::TopLeft]->offset->setValue(2.0);
        }
        QTRY_COMPARE(overlay.lines().value(3).x2(), -2.0);

        // The file closes while a change is on its way: the overlay draws nothing.
        {
            ParamSysLocker locker;
            other.file->config()->part()->thickness()->setValue(30.0);
            FilesSection::instance()->removeElement(other.file);
        }
        QTRY_VERIFY(overlay.lines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPartOverlay)
#include "tst_partoverlay.moc"

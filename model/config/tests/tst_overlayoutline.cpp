// The part's outline over the true-geometry view's beams: the surfaces of flat and curved
// parts read from a scan's configuration, a flat part's layers and the groove of its part
// feature drawn in each, and the layered lines of a curved part (the threshold angle, the
// wall crossings along a law, the lines joining them in the window).

#include "model/config/overlayoutline.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/partprofile.h"
#include "model/config/probenode.h"
#include "model/config/quadfeatures.h"
#include "model/config/scanbeamtables.h"
#include "model/config/scannode.h"
#include "model/config/scannodecommon.h"
#include "model/config/scanvariantb.h"
#include "model/config/wedgenode.h"
#include "model/config/tests/groovetestsupport.h"
#include "model/config/tests/scantestsupport.h"
#include "model/document/modeltypes.h"
#include "param/changeflag.h"
#include "param/transformset.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

Q_DECLARE_METATYPE(QVector<QLineF>)
Q_DECLARE_METATYPE(QVector<double>)
Q_DECLARE_METATYPE(QVector<hmi::model::OverlayArc>)

namespace {

constexpr double noNumber = std::numeric_limits<double>::quiet_NaN();

// A law leaving the surface at (x, 0) at the given beam angle in degrees.
LawRecord lawAt(double x, double angle)
{
    LawRecord law;
    law.exitPoint[0] = x;
    law.beamAngle = angle;
    return law;
}

using groovetest::sameLines;

bool near(const QPointF& a, const QPointF& b, double tolerance)
{
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance;
}

// Qt's arc point at an angle in sixteenths of a degree.
QPointF pointOfArc(const OverlayArc& arc, int sixteenths)
{
    const double radians = sixteenths / 16.0 * M_PI / 180.0;
    return arc.rect.center() + QPointF(0.5 * arc.rect.width() * std::cos(radians), -0.5 * arc.rect.height() * std::sin(radians));
}

} // namespace

class TestOverlayOutline : public QObject
{
    Q_OBJECT

    ScanNode* m_scan = nullptr;

    PartNode* part() const { return m_scan->config()->part(); }

    void setWindow(double start, double range)
    {
        ParamSysLocker locker;
        m_scan->rangeStart().setValue(start);
        m_scan->range().setValue(range);
    }

    void setPart(int shape, double diameter, double thickness)
    {
        ParamSysLocker locker;
        static_cast<DoubleLeaf*>(part()->definition(PartDefinitions::Diameter))->setValue(diameter);
        part()->thickness()->setValue(thickness);
        part()->shape()->setValue(PartEnum(shape));
    }

private slots:
    void initTestCase()
    {
        documenttest::startModel();
        initParamSys();
        m_scan = scantest::addScan(documenttest::addFile()->config(), 0);
        QVERIFY(m_scan);
    }

    void cleanupTestCase()
    {
        closeAllFiles();
        deinitParamSys();
    }

    // A part with layers reaches the far wall up to asin((A - B) / A); a part whose
    // values give no angle has none, whatever asin would answer.
    void threshold_data()
    {
        QTest::addColumn<double>("outer");
        QTest::addColumn<double>("thickness");
        QTest::addColumn<bool>("layered");
        QTest::addColumn<double>("expected");
        QTest::newRow("pipe") << 100.0 << 10.0 << true << std::asin(0.9);
        QTest::newRow("solid bar") << 100.0 << 100.0 << true << 0.0;
        QTest::newRow("no thickness") << 50.0 << 0.0 << true << M_PI / 2.0;
        QTest::newRow("ratio -1") << 10.0 << 20.0 << true << -M_PI / 2.0;
        QTest::newRow("outer radius 0") << 0.0 << 10.0 << false << 0.0;
        QTest::newRow("outer and thickness 0") << 0.0 << 0.0 << false << 0.0;
        QTest::newRow("wall thicker than twice the radius") << 10.0 << 30.0 << false << 0.0;
        QTest::newRow("negative radius") << -10.0 << 5.0 << false << 0.0;
        QTest::newRow("no number") << noNumber << 5.0 << false << 0.0;
    }
    void threshold()
    {
        QFETCH(double, outer);
        QFETCH(double, thickness);
        QFETCH(bool, layered);
        QFETCH(double, expected);
        double threshold = -7.0;
        QCOMPARE(layeredThreshold(outer, thickness, threshold), layered);
        if (layered)
            QVERIFY(std::fabs(threshold - expected) < 1e-12);
        else
            QCOMPARE(threshold, -7.0);
    }

    // Outer radius 100, wall 10: threshold asin(0.9), about 64.16 degrees.
    void crossings_data()
    {
        QTest::addColumn<double>("angleDegrees");
        QTest::addColumn<double>("outer");
        QTest::addColumn<double>("reach");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QVector<double>>("expected");
        // Straight down: the wall's 10 each way.
        QTest::newRow("normal") << 0.0 << 100.0 << 35.0 << 64 << QVector<double>{10.0, 20.0, 30.0};
        QTest::newRow("crossing at the reach is out") << 0.0 << 100.0 << 30.0 << 64 << QVector<double>{10.0, 20.0};
        QTest::newRow("at most two") << 0.0 << 100.0 << 35.0 << 2 << QVector<double>{10.0, 20.0};
        // 60 degrees: 100 cos 60 - sqrt(90^2 - (100 sin 60)^2) = 50 - sqrt(600).
        const double leg60 = 50.0 - std::sqrt(600.0);
        QTest::newRow("below the threshold") << 60.0 << 100.0 << 60.0 << 64 << QVector<double>{leg60, 2 * leg60};
        QTest::newRow("negative angle alike") << -60.0 << 100.0 << 60.0 << 64 << QVector<double>{leg60, 2 * leg60};
        // 70 degrees misses the inner wall: the chord of the outer one, 200 cos 70.
        const double chord70 = 200.0 * std::cos(qDegreesToRadians(70.0));
        QTest::newRow("above the threshold") << 70.0 << 100.0 << 150.0 << 64 << QVector<double>{chord70, 2 * chord70};
        QTest::newRow("grazing") << 90.0 << 100.0 << 150.0 << 64 << QVector<double>{};
        QTest::newRow("no layers") << 0.0 << 0.0 << 150.0 << 64 << QVector<double>{};
        QTest::newRow("no levels asked") << 0.0 << 100.0 << 35.0 << 0 << QVector<double>{};
    }
    void crossings()
    {
        QFETCH(double, angleDegrees);
        QFETCH(double, outer);
        QFETCH(double, reach);
        QFETCH(int, maximum);
        QFETCH(QVector<double>, expected);
        const QVector<double> actual = wallCrossings(qDegreesToRadians(angleDegrees), outer, 10.0, reach, maximum);
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < actual.size(); ++i)
            QVERIFY2(std::fabs(actual[i] - expected[i]) < 1e-9, qPrintable(QString::number(actual[i])));
    }

    void lawsSplitAtTheThreshold()
    {
        const QVector<LawRecord> laws{lawAt(0, 10.0), lawAt(0, 30.0), lawAt(0, 29.9), lawAt(0, 45.0)};
        QBitArray below;
        QBitArray above;
        splitLawsByAngle(laws, qDegreesToRadians(30.0), below, above);
        QBitArray expected(4);
        expected.setBit(0);
        expected.setBit(2);
        QCOMPARE(below, expected);
        QCOMPARE(above, ~expected);
    }

    // Three vertical laws at x = 0, 10, 20 crossing walls at 5 and 10 (the middle one at
    // 4 and 8); laws at 30 degrees run off across.
    void lines_data()
    {
        QTest::addColumn<QVector<double>>("windowAndLimit");
        QTest::addColumn<QString>("maskBits");
        QTest::addColumn<QVector<QLineF>>("expected");
        const QLineF first(0, 5, 10, 4);
        const QLineF second(10, 4, 20, 5);
        // Level 1 keeps only the middle law's 8: one point, no line.
        QTest::newRow("the window's end is out")
            << QVector<double>{0, 10, -1} << QStringLiteral("111") << QVector<QLineF>{first, second};
        QTest::newRow("both levels") << QVector<double>{0, 10.5, -1} << QStringLiteral("111")
                                     << QVector<QLineF>{first, second, QLineF(0, 10, 10, 8), QLineF(10, 8, 20, 10)};
        QTest::newRow("one level allowed") << QVector<double>{0, 10.5, 1} << QStringLiteral("111")
                                           << QVector<QLineF>{first, second};
        QTest::newRow("no level allowed") << QVector<double>{0, 10.5, 0} << QStringLiteral("111") << QVector<QLineF>{};
        QTest::newRow("a gap in the mask joins its neighbours")
            << QVector<double>{0, 6, -1} << QStringLiteral("101") << QVector<QLineF>{QLineF(0, 5, 20, 5)};
        QTest::newRow("the window's start is in") << QVector<double>{5, 3, -1} << QStringLiteral("111")
                                                  << QVector<QLineF>{QLineF(0, 5, 20, 5)};
        QTest::newRow("an empty window") << QVector<double>{0, 0, -1} << QStringLiteral("111") << QVector<QLineF>{};
        QTest::newRow("no window") << QVector<double>{noNumber, 10, -1} << QStringLiteral("111") << QVector<QLineF>{};
    }
    void lines()
    {
        QFETCH(QVector<double>, windowAndLimit);
        QFETCH(QString, maskBits);
        QFETCH(QVector<QLineF>, expected);
        const QVector<LawRecord> laws{lawAt(0, 0), lawAt(10, 0), lawAt(20, 0)};
        const QVector<QVector<double>> crossings{{5, 10}, {4, 8}, {5, 10}};
        QBitArray mask(maskBits.size());
        for (int i = 0; i < maskBits.size(); ++i)
            mask.setBit(i, maskBits[i] == QLatin1Char('1'));
        const QVector<QLineF> actual =
            layerLines(laws, crossings, mask, windowAndLimit[0], windowAndLimit[1], int(windowAndLimit[2]));
        QVERIFY2(sameLines(actual, expected), qPrintable(QString::number(actual.size())));
    }

    // A law at 30 degrees is placed along its beam, not straight down.
    void pointsFollowTheBeam()
    {
        const QVector<LawRecord> laws{lawAt(0, 30), lawAt(10, 30)};
        QBitArray mask(2, true);
        const QVector<QLineF> actual = layerLines(laws, {{20}, {20}}, mask, 10, 40, -1);
        QVERIFY(sameLines(actual, {QLineF(10, 20 * std::cos(M_PI / 6), 20, 20 * std::cos(M_PI / 6))}));
    }

    // The part's surfaces: a flat part's across the area, a curved part's two walls
    // touching the origin from below (scanned outside) or above (inside).
    void surfaces_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QVector<QLineF>>("lines");
        QTest::addColumn<QVector<QRectF>>("circles");
        const QRectF area(-50, -10, 200, 100);
        QTest::newRow("flat") << 0 << area << true
                              << QVector<QLineF>{QLineF(-50, 0, 150, 0), QLineF(-50, 12.5, 150, 12.5),
                                                 QLineF(-50, 25, 150, 25)}
                              << QVector<QRectF>{};
        QTest::newRow("flat, no area yet") << 0 << QRectF() << false << QVector<QLineF>{} << QVector<QRectF>{};
        QTest::newRow("curved, outside") << 1 << area << true << QVector<QLineF>{}
                                         << QVector<QRectF>{QRectF(-90, 0, 180, 180), QRectF(-77.5, 12.5, 155, 155)};
        QTest::newRow("curved, inside") << 2 << QRectF() << true << QVector<QLineF>{}
                                        << QVector<QRectF>{QRectF(-90, -167.5, 180, 180), QRectF(-77.5, -155, 155, 155)};
    }
    void surfaces()
    {
        QFETCH(int, shape);
        QFETCH(QRectF, area);
        QFETCH(bool, shown);
        QFETCH(QVector<QLineF>, lines);
        QFETCH(QVector<QRectF>, circles);
        setPart(shape, 180.0, 12.5);
        setWindow(0.0, 20.0);
        OverlayOutline outline;
        outline.area = area;
        outline.lines << QLineF(1, 2, 3, 4);
        QCOMPARE(computeOverlayOutline(outline, *m_scan), shown);
        QVERIFY(sameLines(outline.lines, lines));
        QCOMPARE(outline.arcs.size(), circles.size());
        for (int i = 0; i < circles.size(); ++i) {
            QCOMPARE(outline.arcs[i].rect, circles[i]);
            QCOMPARE(outline.arcs[i].startAngle, 0);
            QCOMPARE(outline.arcs[i].spanAngle, 360 * 16);
        }
    }

    // A flat part is unfolded once per thickness the window reaches.
    void layerCounts_data()
    {
        QTest::addColumn<double>("reach");
        QTest::addColumn<double>("thickness");
        QTest::addColumn<int>("layers");
        QTest::newRow("within the first") << 10.0 << 12.5 << 1;
        QTest::newRow("a bounce") << 20.0 << 12.5 << 2;
        QTest::newRow("exactly two") << 25.0 << 12.5 << 2;
        QTest::newRow("just beyond") << 25.001 << 12.5 << 3;
        QTest::newRow("no window") << 0.0 << 12.5 << 1;
        QTest::newRow("no number") << noNumber << 12.5 << 1;
        QTest::newRow("no thickness") << 50.0 << 0.0 << 1;
        QTest::newRow("far beyond") << 1e12 << 1.0 << maximumLayers;
    }
    void layerCounts()
    {
        QFETCH(double, reach);
        QFETCH(double, thickness);
        QFETCH(int, layers);
        QCOMPARE(unfoldedLayerCount(reach, thickness), layers);
    }

    // One flank, worked by hand: a straight face and its root line, and a rounded flank
    // whose circle's centre lies above the surface, drawn as it stands, as a lower flank
    // (depth and side mirrored) and in a layer turned over and reversed.
    void roundedProfile_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QVector<double>>("values"); // a, b, c, d, e
        QTest::addColumn<bool>("mirrorX");
        QTest::addColumn<bool>("mirrorZ");
        QTest::addColumn<QVector<QLineF>>("lines");
        QTest::addColumn<QVector<OverlayArc>>("arcs");
        // asin(-2 / 5) = -23.578 degrees; the arc ends at -90.
        QTest::newRow("straight, upper left") << 0 << QVector<double>{8, 2, 6, 0, 0} << false << false
                                              << QVector<QLineF>{QLineF(2, 0, 8, 6), QLineF(10, 6, 8, 6)}
                                              << QVector<OverlayArc>{};
        QTest::newRow("rounded, upper right")
            << 1 << QVector<double>{7, 3, -2, 5, 0} << false << false
            << QVector<QLineF>{QLineF(17, 0, 18, 0), QLineF(10, 3, 13, 3)}
            << QVector<OverlayArc>{{QRectF(8, -7, 10, 10), -377, -1062}};
        QTest::newRow("rounded, lower left")
            << 2 << QVector<double>{7, 3, -2, 5, 0} << false << false
            << QVector<QLineF>{QLineF(3, 20, 2, 20), QLineF(10, 17, 7, 17)}
            << QVector<OverlayArc>{{QRectF(2, 17, 10, 10), 2502, -1062}};
        QTest::newRow("rounded, upper right, turned over and reversed")
            << 1 << QVector<double>{7, 3, -2, 5, 0} << true << true
            << QVector<QLineF>{QLineF(3, 20, 2, 20), QLineF(10, 17, 7, 17)}
            << QVector<OverlayArc>{{QRectF(2, 17, 10, 10), 2502, -1062}};
        QTest::newRow("lower right in a turned layer") << 3 << QVector<double>{9, 4, 5, 0, -1} << false << true
                                                        << QVector<QLineF>{QLineF(19, 0, 14, 5), QLineF(9, 5, 14, 5)}
                                                        << QVector<OverlayArc>{};
    }
    void roundedProfile()
    {
        QFETCH(int, side);
        QFETCH(QVector<double>, values);
        QFETCH(bool, mirrorX);
        QFETCH(bool, mirrorZ);
        QFETCH(QVector<QLineF>, lines);
        QFETCH(QVector<OverlayArc>, arcs);
        OverlayOutline outline;
        outline.originX = 10.0;
        outline.thickness = 20.0;
        outline.mirrorX = mirrorX;
        outline.mirrorZ = mirrorZ;
        const QPointF root = outline.addRoundedProfile(side, values[0], values[1], values[2], values[3], values[4]);
        QCOMPARE(outline.side, side);
        QVERIFY2(sameLines(outline.lines, lines), qPrintable(QString::number(outline.lines.size())));
        QCOMPARE(root, lines.last().p1());
        QCOMPARE(outline.arcs.size(), arcs.size());
        for (int i = 0; i < arcs.size(); ++i) {
            QCOMPARE(outline.arcs[i].rect, arcs[i].rect);
            QCOMPARE(outline.arcs[i].startAngle, arcs[i].startAngle);
            QCOMPARE(outline.arcs[i].spanAngle, arcs[i].spanAngle);
        }
    }

    // Whatever the side and the layer's turn, a flank's arc leaves the surface where its
    // circle crosses it and ends where the root line does (to the sixteenth of a degree).
    void arcsMeetTheirLines()
    {
        for (int side = 0; side < 4; ++side) {
            for (int turn = 0; turn < 4; ++turn) {
                OverlayOutline outline;
                outline.originX = -4.0;
                outline.originZ = 40.0;
                outline.thickness = 20.0;
                outline.mirrorX = turn & 1;
                outline.mirrorZ = turn & 2;
                outline.addRoundedProfile(side, 9.0, 2.0, -3.0, 6.0, 0.0);
                QCOMPARE(outline.arcs.size(), 1);
                const OverlayArc& arc = outline.arcs.first();
                const QPointF end = pointOfArc(arc, arc.startAngle + arc.spanAngle);
                const QPointF start = pointOfArc(arc, arc.startAngle);
                const QString where = QStringLiteral("side %1, turn %2").arg(side).arg(turn);
                QVERIFY2(near(end, outline.lines.last().p2(), 0.01), qPrintable(where));
                const double surface = (side < 2) == outline.mirrorZ ? 60.0 : 40.0;
                QVERIFY2(std::fabs(start.y() - surface) < 0.01, qPrintable(where));
                // The crossing lies sqrt(36 - 9) out from the centre's column.
                const double across = std::fabs(start.x() - arc.rect.center().x());
                QVERIFY2(std::fabs(across - std::sqrt(27.0)) < 0.01, qPrintable(where));
            }
        }
    }

    // A plate 20 thick, a window reaching 30: two layers, the groove of a family-A
    // feature in the first as it stands and in the second upside down.
    void grooveInEveryLayer()
    {
        setPart(0, 180.0, 20.0);
        setWindow(0.0, 30.0);
        QVERIFY(groovetest::setStraightGroove(part()));
        OverlayOutline outline;
        outline.area = QRectF(-50, -10, 100, 80);
        QVERIFY(computeOverlayOutline(outline, *m_scan));
        const QVector<QLineF> first = groovetest::straightGrooveLines();
        QVector<QLineF> expected{QLineF(-50, 0, 50, 0), QLineF(-50, 20, 50, 20), QLineF(-50, 40, 50, 40)};
        expected << first;
        for (const QLineF& line : first)
            expected << QLineF(line.x1(), 40.0 - line.y1(), line.x2(), 40.0 - line.y2());
        QVERIFY(sameLines(outline.lines, expected));
        QVERIFY(outline.arcs.isEmpty());
        groovetest::setFeatureKind(part(), 0);
    }

    // Family B: the second layer's arcs mirror the first's about the wall between them,
    // and kind 4 draws its lower flanks straight.
    void arcGrooveMirrorsAcrossTheWall_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("arcsPerLayer");
        QTest::newRow("free") << 5 << 4;
        QTest::newRow("straight lower flanks") << 4 << 2;
    }
    void arcGrooveMirrorsAcrossTheWall()
    {
        QFETCH(int, kind);
        QFETCH(int, arcsPerLayer);
        setPart(0, 180.0, 20.0);
        setWindow(0.0, 30.0);
        QVERIFY(groovetest::setArcGroove(part(), kind));
        OverlayOutline outline;
        outline.area = QRectF(-50, -10, 100, 80);
        QVERIFY(computeOverlayOutline(outline, *m_scan));
        QCOMPARE(outline.arcs.size(), 2 * arcsPerLayer);
        for (int i = 0; i < arcsPerLayer; ++i) {
            const OverlayArc& a = outline.arcs[i];
            const OverlayArc& b = outline.arcs[arcsPerLayer + i];
            QCOMPARE(b.rect, QRectF(a.rect.x(), 40.0 - a.rect.bottom(), a.rect.width(), a.rect.height()));
            // Turned over about the wall, an angle becomes its negative (a full turn apart
            // at most, each truncated to its sixteenth of a degree).
            const int fullTurn = 360 * 16;
            const int sum = ((b.startAngle + a.startAngle) % fullTurn + fullTurn) % fullTurn;
            QVERIFY2(sum <= 1 || sum >= fullTurn - 1, qPrintable(QString::number(sum)));
            QVERIFY(std::abs(b.spanAngle + a.spanAngle) <= 1);
            // Radius 6 about a centre 1 above its surface: the groove reaches 5 deep.
            QCOMPARE(a.rect.width(), 12.0);
            QVERIFY(a.rect.center().y() == -1.0 || a.rect.center().y() == 21.0);
        }
        groovetest::setFeatureKind(part(), 0);
    }

    // The groove's centre line stands where the encoder placement puts the part's origin,
    // and a placement turned half round reverses the groove.
    void grooveFollowsThePlacement()
    {
        setPart(0, 180.0, 20.0);
        setWindow(0.0, 10.0);
        QuadFeatureBase* feature = groovetest::setFeatureKind(part(), 1);
        EncoderSetupNode* encoder = m_scan->config()->encoderSetup();
        for (double rotation : {0.0, 180.0}) {
            {
                ParamSysLocker locker;
                feature->width.setValue(16.0);
                encoder->offsetX()->setValue(15.0);
                encoder->offsetY()->setValue(4.0);
                encoder->rotation()->setValue(rotation);
            }
            OverlayOutline outline;
            outline.area = QRectF(-50, -10, 100, 40);
            QVERIFY(computeOverlayOutline(outline, *m_scan));
            ParamSysLocker locker;
            hmi::param::TransformSet* frame = BeamPathTable::sceneFrameOf(*m_scan);
            // The root lines start on the centre line: it maps onto the part's origin.
            const QLineF root = outline.lines[3];
            const QVector3D onPart = frame->mapLocal(QVector3D(float(root.x1()), 0.0f, 0.0f));
            QVERIFY2(std::fabs(onPart.x()) < 1e-4, qPrintable(QString::number(onPart.x())));
            // The upper left flank opens 8 to the left of the centre line, or to the right
            // on a part turned half round.
            const QLineF face = outline.lines[2];
            QVERIFY(std::fabs(face.x1() - root.x1() - (rotation == 0.0 ? -8.0 : 8.0)) < 1e-9);
        }
        ParamSysLocker locker;
        encoder->offsetX()->setValue(0.0);
        encoder->offsetY()->setValue(0.0);
        encoder->rotation()->setValue(0.0);
        part()->currentItem()->kind.setValue(PartFeatureKind(0));
    }

    // The flag hears every value the outline is drawn from.
    void flagFollowsThePart()
    {
        setPart(0, 180.0, 12.5);
        ChangeFlag flag(nullptr, QStringLiteral("outline"), false);
        registerOverlayDependencies(&flag, *m_scan);
        const auto changes = [&](const std::function<void()>& change) {
            {
                ParamSysLocker locker;
                flag.setValue(false);
            }
            {
                ParamSysLocker locker;
                change();
            }
            ParamSys::commitPending();
            ParamSysLocker locker;
            return flag.value();
        };
        QVERIFY(changes([&] { part()->thickness()->setValue(20.0); }));
        QVERIFY(changes([&] { part()->shape()->setValue(PartEnum(1)); }));
        QVERIFY(changes([&] {
            static_cast<DoubleLeaf*>(part()->definition(PartDefinitions::Diameter))->setValue(300.0);
        }));
        QVERIFY(changes([&] { m_scan->range().setValue(m_scan->range().value() + 5.0); }));
        QVERIFY(changes([&] { part()->currentItem()->kind.setValue(PartFeatureKind(5)); }));
        registerOverlayDependencies(&flag, *m_scan);
        auto* feature = static_cast<QuadFeatureBase*>(part()->currentItem());
        QVERIFY(changes([&] { static_cast<QuadSegmentB*>(feature->quadrants[2])->extent->setValue(7.0); }));
        QVERIFY(changes([&] { feature->width.setValue(feature->width.value() + 2.0); }));
        QVERIFY(changes([&] { m_scan->config()->encoderSetup()->offsetX()->setValue(3.0); }));
        QVERIFY(!changes([] {}));
        ParamSysLocker locker;
        m_scan->config()->encoderSetup()->offsetX()->setValue(0.0);
        part()->currentItem()->kind.setValue(PartFeatureKind(0));
    }

    // The scan keeps where its laws meet the walls of its curved part: a row per law, each
    // crossing a whole number of legs from the exit, below the end of the window. A law
    // that reaches the far wall (R sin a <= R - t) bounces between the walls on legs of
    // R cos a - sqrt((R - t)^2 - (R sin a)^2); one that misses it runs from wall to wall of
    // the scanned one on chords of 2 R cos a. The rows follow the wall and the window; a
    // rolled-back change leaves them to be computed again from the values as they were.
    void scanKeepsItsWallCrossings()
    {
        const auto expectedRows = [this](double outer, double wall, double reach) {
            QVector<QVector<double>> rows;
            for (const LawRecord& law : m_scan->lawTable().records()) {
                const double a = qDegreesToRadians(law.beamAngle);
                const double across = outer * std::sin(std::fabs(a));
                const double leg = across <= outer - wall
                                       ? outer * std::cos(a) - std::sqrt((outer - wall) * (outer - wall) - across * across)
                                       : 2.0 * outer * std::cos(a);
                QVector<double> row;
                for (int k = 1; leg > 0.0 && k * leg < reach && row.size() < 64; ++k)
                    row << k * leg;
                rows << row;
            }
            return rows;
        };
        const auto sameRows = [](const QVector<QVector<double>>& actual, const QVector<QVector<double>>& expected) {
            if (actual.size() != expected.size())
                return false;
            for (int i = 0; i < actual.size(); ++i) {
                if (actual[i].size() != expected[i].size())
                    return false;
                for (int j = 0; j < actual[i].size(); ++j)
                    if (std::fabs(actual[i][j] - expected[i][j]) > 1e-9)
                        return false;
            }
            return true;
        };

        setPart(1, 180.0, 12.5);
        setWindow(0.0, 60.0);
        ParamSysLocker locker(false);
        LawWallCrossings* node = wallCrossingsOf(*m_scan);
        QVERIFY(node);
        QCOMPARE(node->parentParam(), m_scan->child(86));
        QCOMPARE(part()->radius()->value(), 90.0);
        QVERIFY(m_scan->lawTable().recordCount() > 1);
        node->refresh();
        QVERIFY(sameRows(node->value(), expectedRows(90.0, 12.5, 60.0)));
        // Some law crosses more than once in the window, so the reach counts.
        QVERIFY(std::any_of(node->value().cbegin(), node->value().cend(),
                            [](const QVector<double>& row) { return row.size() > 1; }));

        setWindow(0.0, 30.0);
        ParamSys::commitPending();
        node->refresh();
        QVERIFY(sameRows(node->value(), expectedRows(90.0, 12.5, 30.0)));

        part()->thickness()->setValue(20.0);
        node->refresh();
        QVERIFY(sameRows(node->value(), expectedRows(90.0, 20.0, 30.0)));
        ParamSys::discardPending();
        QCOMPARE(part()->thickness()->value(), 12.5);
        QVERIFY(node->isDirty());
        QVERIFY(sameRows(node->value(), expectedRows(90.0, 20.0, 30.0)));
        node->refresh();
        QVERIFY(sameRows(node->value(), expectedRows(90.0, 12.5, 30.0)));
        ParamSys::commitPending();
    }

    // A scan whose laws follow the walls (a sweep of 8 elements from 40 to 70 degrees over a
    // pipe of outer radius 90 and wall 12.5, under a zero-angle wedge fitted across the pipe) draws
    // its layered lines through the crossings it keeps: every line joins two points where
    // a law meets a wall inside the window, at the exit point plus the crossing's distance
    // along the law's beam angle.
    void layeredLinesJoinTheKeptCrossings()
    {
        ConfigNode* config = documenttest::addFile()->config();
        ParamSysLocker locker(false);
        auto* scan = dynamic_cast<ScanNodeVariantB*>(scantest::onlyScanOfKind(config, 0));
        QVERIFY(scan);
        ProbeNode* probe = scan->probeRef().typedTarget();
        static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountSecondary))->setValue(1);
        static_cast<IntLeaf*>(probe->definition(ProbeDefinitions::ElementCountPrimary))->setValue(16);
        scan->childAs<IntLeaf>(52)->setValue(0);
        scan->childAs<IntLeaf>(53)->setValue(7);
        scan->scanMode.setValue(ScanModeLeaf::Mode(1));
        scan->modeValue.setValue(30.0);
        scan->rangeStep.setValue(1.0);
        scan->rangeEnd.setValue(70.0);
        scan->rangeStart.setValue(40.0);
        PartNode* pipe = config->part();
        static_cast<DoubleLeaf*>(pipe->definition(PartDefinitions::Diameter))->setValue(180.0);
        pipe->thickness()->setValue(12.5);
        pipe->shape()->setValue(PartEnum(1));
        scan->ScanNode::rangeStart().setValue(0.0);
        scan->ScanNode::range().setValue(60.0);
        WedgeNode* wedge = probe->wedge();
        wedge->wedgeMode.setValue(WedgeKind(2));
        wedge->contactShape.setValue(2);
        ParamSys::commitPending();
        QVERIFY(scan->flagLeaf().value());
        QCOMPARE(pipe->radius()->value(), 90.0);
        QVector<QPointF> crossingPoints;
        for (const LawRecord& law : scan->lawTable().records()) {
            const double a = qDegreesToRadians(law.beamAngle);
            const double across = 90.0 * std::sin(std::fabs(a));
            const double leg = across <= 77.5 ? 90.0 * std::cos(a) - std::sqrt(77.5 * 77.5 - across * across)
                                              : 180.0 * std::cos(a);
            for (int k = 1; leg > 0.0 && k * leg < 60.0; ++k)
                crossingPoints << QPointF(law.exitPoint[0], law.exitPoint[2]) + k * leg * QPointF(std::sin(a), std::cos(a));
        }
        QVERIFY(crossingPoints.size() > 1);
        OverlayOutline outline;
        QVERIFY(addLayeredLines(outline, *scan, -1));
        QVERIFY(!outline.lines.isEmpty());
        const auto isCrossing = [&](const QPointF& point) {
            return std::any_of(crossingPoints.cbegin(), crossingPoints.cend(),
                               [&](const QPointF& crossing) { return near(point, crossing, 1e-9); });
        };
        for (const QLineF& line : outline.lines)
            QVERIFY2(isCrossing(line.p1()) && isCrossing(line.p2()),
                     qPrintable(QStringLiteral("(%1, %2) - (%3, %4)").arg(line.x1()).arg(line.y1()).arg(line.x2()).arg(line.y2())));
    }

    // A scan whose laws do not follow the walls draws no layers.
    void noLayersWithoutTheFlag()
    {
        setPart(1, 180.0, 12.5);
        ParamSysLocker locker;
        QVERIFY(!m_scan->flagLeaf().value());
        OverlayOutline outline;
        QVERIFY(!addLayeredLines(outline, *m_scan, -1));
        QVERIFY(outline.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOverlayOutline)
#include "tst_overlayoutline.moc"

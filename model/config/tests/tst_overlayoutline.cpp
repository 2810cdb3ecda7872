// The part's outline over the true-geometry view's beams: the surfaces of flat and curved
// parts read from a scan's configuration, and the layered lines of a curved part (the
// threshold angle, the wall crossings along a law, the lines joining them in the window).

#include "model/config/overlayoutline.h"
#include "model/config/partnode.h"
#include "model/config/scannode.h"
#include "model/config/tests/scantestsupport.h"
#include "model/document/modeltypes.h"
#include "param/changeflag.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

Q_DECLARE_METATYPE(QVector<QLineF>)
Q_DECLARE_METATYPE(QVector<double>)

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

bool sameLines(const QVector<QLineF>& actual, const QVector<QLineF>& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        const QLineF& a = actual[i];
        const QLineF& e = expected[i];
        if (std::fabs(a.x1() - e.x1()) > 1e-9 || std::fabs(a.y1() - e.y1()) > 1e-9 || std::fabs(a.x2() - e.x2()) > 1e-9
            || std::fabs(a.y2() - e.y2()) > 1e-9)
            return false;
    }
    return true;
}

} // namespace

class TestOverlayOutline : public QObject
{
    Q_OBJECT

    ScanNode* m_scan = nullptr;

    PartNode* part() const { return m_scan->config()->part(); }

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
                              << QVector<QLineF>{QLineF(-50, 0, 150, 0), QLineF(-50, 12.5, 150, 12.5)}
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
        QVERIFY(!changes([] {}));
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

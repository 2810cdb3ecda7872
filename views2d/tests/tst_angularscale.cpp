// The angular scale of the fan views: the ticks of fixed fans drawn from one centre or
// from per-beam records (every tick on its beam, a fan of one angle, spans without a
// tick or with too many), the labels' places, and the labels drawn on a painter context.

#include "views2d/angularscale.h"
#include "views2d/paintercontext.h"

#include <QtMath>
#include <QtTest>

#include <cmath>
#include <limits>

using hmi::views2d::AngularScale;
using hmi::views2d::AngularTick;
using hmi::views2d::FanBeam;
using hmi::views2d::FanGeometry;
using hmi::views2d::PainterContext;

namespace {

// A fan of beams a pixel apart along x, each pointing at its angle (degrees).
FanGeometry beamFan(double first, double last, int beams)
{
    FanGeometry geometry;
    geometry.originX = -5;
    geometry.originY = 3;
    geometry.radius = 50.0;
    for (int i = 0; i < beams; ++i) {
        const double angle = qDegreesToRadians(first + (last - first) * i / (beams - 1));
        geometry.beams.append({QPointF(i, 0.0), QPointF(std::sin(angle), std::cos(angle))});
    }
    return geometry;
}

bool near(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

} // namespace

class TestAngularScale : public QObject
{
    Q_OBJECT

private slots:
    // Ticks of fans drawn from one centre: step by span, labels, and no tick at all for
    // a fan with no angle, a descending one or one with more ticks than the limit.
    void ticksFromOneCentre_data()
    {
        QTest::addColumn<QVector<float>>("angles");
        QTest::addColumn<QList<int>>("labels");
        QTest::newRow("sixty degrees in tens") << QVector<float>{-30.0f, 0.0f, 30.0f}
                                               << QList<int>{-30, -20, -10, 0, 10, 20, 30};
        QTest::newRow("eight degrees in ones") << QVector<float>{40.0f, 48.0f}
                                               << QList<int>{40, 41, 42, 43, 44, 45, 46, 47, 48};
        QTest::newRow("seventeen degrees in twos, rounded")
            << QVector<float>{10.4f, 27.2f} << QList<int>{10, 12, 14, 16, 18, 20, 22, 24, 26};
        QTest::newRow("forty-five degrees in fives")
            << QVector<float>{0.0f, 45.0f} << QList<int>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45};
        QTest::newRow("one angle") << QVector<float>{45.0f, 45.0f} << QList<int>{45};
        QTest::newRow("descending") << QVector<float>{30.0f, -30.0f} << QList<int>();
        QTest::newRow("no angle") << QVector<float>() << QList<int>();
        QTest::newRow("an angle that is no number")
            << QVector<float>{std::numeric_limits<float>::quiet_NaN(), 10.0f} << QList<int>();
        QTest::newRow("more ticks than the limit") << QVector<float>{0.0f, 2000.0f} << QList<int>();
        QTest::newRow("far more ticks than the limit") << QVector<float>{0.0f, 3.0e30f} << QList<int>();
    }
    void ticksFromOneCentre()
    {
        QFETCH(QVector<float>, angles);
        QFETCH(QList<int>, labels);
        FanGeometry geometry;
        geometry.originX = -200;
        geometry.originY = 10;
        geometry.radius = 100.0;
        AngularScale scale;
        // A scale of an earlier fan goes whatever the new one gives.
        scale.computeTicks({0.0f, 10.0f}, 11, geometry);
        scale.computeTicks(angles, 64, geometry);
        QList<int> computed;
        for (const AngularTick& tick : scale.ticks()) {
            computed << tick.label;
            const double angle = qDegreesToRadians(double(tick.label));
            const QPointF unit(std::sin(angle), std::cos(angle));
            if (std::abs(angles.first() - std::round(angles.first())) < 1e-6) {
                QVERIFY(near(tick.inner, unit * 102.0 - QPointF(-200, 10)));
                QVERIFY(near(tick.outer, unit * 108.0 - QPointF(-200, 10)));
            }
        }
        QCOMPARE(computed, labels);
    }

    // With per-beam records every tick lies on the beam its angle falls on, the last
    // one included; an angle past the table takes the last beam; a fan of one angle keeps
    // its tick on the first beam.
    void ticksOnBeams_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::addColumn<int>("beams");
        QTest::addColumn<QList<int>>("beamOfTick");
        // Forty degrees over 41 beams in fives: beam = round(i * 5 * 41 / 40).
        QTest::newRow("forty degrees") << -20.0 << 20.0 << 41 << QList<int>{0, 5, 10, 15, 21, 26, 31, 36, 40};
        // Ten degrees over ten beams: the last tick's index, 10, is past the table.
        QTest::newRow("an index past the table") << 0.0 << 10.0 << 10
                                                 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9};
        QTest::newRow("one angle") << 30.0 << 30.0 << 4 << QList<int>{0};
    }
    void ticksOnBeams()
    {
        QFETCH(double, first);
        QFETCH(double, last);
        QFETCH(int, beams);
        QFETCH(QList<int>, beamOfTick);
        const FanGeometry geometry = beamFan(first, last, beams);
        AngularScale scale;
        scale.computeTicks({float(first), float(last)}, beams, geometry);
        QCOMPARE(scale.ticks().size(), beamOfTick.size());
        const QPointF origin(geometry.originX, geometry.originY);
        for (int i = 0; i < beamOfTick.size(); ++i) {
            const FanBeam& beam = geometry.beams.at(beamOfTick.at(i));
            const AngularTick& tick = scale.ticks().at(i);
            QVERIFY2(near(tick.inner, beam.position + beam.direction * 52.0 - origin), qPrintable(QString::number(i)));
            QVERIFY2(near(tick.outer, beam.position + beam.direction * 58.0 - origin), qPrintable(QString::number(i)));
        }
    }

    // A label sits beside its tick's outer end; a minus sign takes 3 pixels to the left,
    // a second digit 2 more; an end at 0 divides by 1.
    void labelPositions_data()
    {
        QTest::addColumn<QPointF>("inner");
        QTest::addColumn<QPointF>("outer");
        QTest::addColumn<int>("label");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("12") << QPointF(50.0, 80.0) << QPointF(56.0, 88.0) << 12 << QPoint(54, 103);
        QTest::newRow("-5") << QPointF(50.0, 80.0) << QPointF(56.0, 88.0) << -5 << QPoint(51, 103);
        QTest::newRow("-12") << QPointF(50.0, 80.0) << QPointF(56.0, 88.0) << -12 << QPoint(49, 103);
        QTest::newRow("inner beyond outer") << QPointF(120.0, 90.0) << QPointF(60.0, 30.0) << 0 << QPoint(26, 14);
        QTest::newRow("outer at x 0 and y 0") << QPointF(50.7, 80.2) << QPointF(0.4, -0.6) << 7 << QPoint(0, 5);
    }
    void labelPositions()
    {
        QFETCH(QPointF, inner);
        QFETCH(QPointF, outer);
        QFETCH(int, label);
        QFETCH(QPoint, position);
        QCOMPARE(AngularScale::labelPosition({inner, outer, label}), position);
    }

    // The labels are drawn at their places; the context keeps its font.
    // Without a context nothing happens.
    void drawnLabels()
    {
        AngularScale scale;
        FanGeometry geometry;
        geometry.originX = -100;
        geometry.originY = -10;
        geometry.radius = 60.0;
        scale.computeTicks({-30.0f, 30.0f}, 64, geometry);
        QCOMPARE(scale.ticks().size(), 7);
        scale.drawLabels(nullptr);

        QObject owner;
        PainterContext context(&owner, 200, 120);
        context.setBackground(0xff000000u);
        context.clear();
        QFont kept;
        kept.setPointSize(21);
        context.setFont(kept);
        scale.penColour = 0xffffff00u;
        scale.labelFont.setPointSize(7);
        scale.drawLabels(&context);
        QCOMPARE(context.font().pointSize(), 21);
        context.lock();
        const QImage drawn = context.frontImage()->copy();
        context.unlock();
        for (const AngularTick& tick : scale.ticks()) {
            const QPoint at = AngularScale::labelPosition(tick);
            // Some pixel drawn just above and right of the baseline origin.
            bool found = false;
            for (int y = at.y() - 10; y <= at.y() && !found; ++y)
                for (int x = at.x(); x < at.x() + 16 && !found; ++x)
                    found = drawn.rect().contains(x, y) && (drawn.pixel(x, y) & 0xffffffu) != 0u;
            QVERIFY2(found, qPrintable(QStringLiteral("label %1 at %2,%3").arg(tick.label).arg(at.x()).arg(at.y())));
        }
    }
};

QTEST_MAIN(TestAngularScale)
#include "tst_angularscale.moc"

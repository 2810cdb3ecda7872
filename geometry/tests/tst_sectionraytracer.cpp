/*
 * Checks how a tracer lays out targets in a pipe section, traces them to sorted rays and writes
 * the qualifying rays into the law table. SectionRig holds the setup, probe and table, and the
 * tracer reaches them through rig.context(), so the tests read the assigned laws back from
 * rig.table. The last two tests hand made-up rays to assignLaws(), which isolates the rules for
 * choosing laws.
 */
#include "sectionrig.h"

#include "geometry/sectionraytracer.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace hmi;
using namespace hmi::geometry;

namespace {

// Sets only the fields these tests rely on; kind 0 is a direct ray, 1 a skip ray.
SectionRay handMadeRay(const Vector2& target, double rayAngle, int kind)
{
    SectionRay ray;
    ray.start = target;
    ray.current = target;
    ray.evaluation.rayAngle = rayAngle;
    ray.kind = kind;
    return ray;
}

} // namespace

class tst_SectionRayTracer : public QObject
{
    Q_OBJECT
private slots:
    void targetLayout_data();
    void targetLayout();
    void raysAreSortedAndSkipRaysStayBelowDirectOnes();
    void assigningStopsWhenTheTableIsFull();
    void raysAtTheRangeEndsAreNotAssigned();
};

void tst_SectionRayTracer::targetLayout_data()
{
    QTest::addColumn<int>("depthCount");
    QTest::addColumn<int>("wallPoints");
    QTest::newRow("no depth points") << 0 << 0;
    QTest::newRow("one") << 1 << 0;
    QTest::newRow("two") << 2 << 0;
    // The first and last depth points do not count as wall points, which leaves depthCount - 2, or
    // none for two and fewer.
    QTest::newRow("three") << 3 << 1;
    QTest::newRow("five") << 5 << 3;
}

void tst_SectionRayTracer::targetLayout()
{
    QFETCH(int, depthCount);
    QFETCH(int, wallPoints);
    const int arcCount = 4;
    SectionRig rig(focalfixture::pipeSection(4, 0.1, 1.5, 0.05, arcCount, depthCount));
    SectionRayTracer tracer(rig.context());
    tracer.rebuildTargets();
    const PointList2D& direct = tracer.directTargets();
    const PointList2D& skip = tracer.skipTargets();
    QCOMPARE(direct.size(), arcCount + wallPoints + 1);
    // The one extra direct target is the inner-wall point, which comes last; a path starting there
    // has no wall below it to be reflected from.
    QCOMPARE(skip.size(), arcCount + wallPoints);
    QCOMPARE(direct.mid(0, skip.size()), skip);

    const double radius = rig.setup.outerRadius;
    const double origin = tracer.arcOrigin();
    // Half the wedge's arc short of the offset, seen from the top point.
    QVERIFY(std::fabs((M_PI / 2 - origin) * radius - (rig.setup.arcOffset - rig.setup.arcWidth / 2)) <= 1e-9);
    for (int i = 0; i < arcCount; ++i) {
        QVERIFY(std::fabs(direct[i].norm() - radius) <= 1e-9);
        const double angle = std::atan2(direct[i].y(), direct[i].x());
        // Angles grow anticlockwise, so the arc targets run that way from the origin, one
        // sectionPitch of arc length apart.
        QVERIFY(std::fabs((angle - origin) * radius - i * rig.setup.sectionPitch) <= 1e-9);
    }
    for (int j = 1; j <= wallPoints; ++j) {
        const Vector2& p = direct[arcCount + j - 1];
        QVERIFY(std::fabs(std::atan2(p.y(), p.x()) - origin) <= 1e-12);
        // Five depth points cut the wall into four steps, so the points lie 1/4, 2/4 and 3/4 of
        // the way in. For one depth point the divisor would be zero, but the loop does not run
        // then.
        QVERIFY(std::fabs(p.norm() - (radius - j * rig.setup.wallThickness / (depthCount - 1))) <= 1e-9);
    }
    QVERIFY(std::fabs(direct.last().norm() - tracer.innerRadius()) <= 1e-9);
}

void tst_SectionRayTracer::raysAreSortedAndSkipRaysStayBelowDirectOnes()
{
    SectionRig rig(focalfixture::pipeSection(4, 0.1, 1.5, 0.05));
    SectionRayTracer tracer(rig.context());
    const SectionRays rays = tracer.sortedRays();
    QVERIFY(std::is_sorted(rays.begin(), rays.end(), [](const SectionRay& a, const SectionRay& b) {
        return a.evaluation.rayAngle < b.evaluation.rayAngle;
    }));
    // Both start values lie outside the angles a ray can have, so the checks after the loop fail
    // if either kind is absent.
    double leastDirect = M_PI;
    double greatestSkip = -1;
    for (const SectionRay& ray : rays) {
        if (ray.kind == 0)
            leastDirect = std::min(leastDirect, ray.evaluation.rayAngle);
        else
            greatestSkip = std::max(greatestSkip, ray.evaluation.rayAngle);
    }
    QVERIFY(leastDirect < M_PI);
    QVERIFY(greatestSkip >= 0);
    QVERIFY(greatestSkip < leastDirect);
}

void tst_SectionRayTracer::assigningStopsWhenTheTableIsFull()
{
    // One arc point and no depth points: two laws, while the direct list alone has two
    // targets and the skip list one, so three rays can qualify.
    SectionRig rig(focalfixture::pipeSection(4, 0.1, 1.5, 0.05, 1, 0));
    QCOMPARE(rig.table.size(), 2);
    // Without active elements every ray is traced successfully.
    for (focal::LawRecord& law : rig.table) {
        for (focal::ElementPath& path : law.sides[1].elements)
            path.active = false;
    }
    SectionRayTracer tracer(rig.context());
    const Vector2 target(30, 90);
    // All three angles lie inside 0.1 to 1.5, so only the table size limits them: 0.3 and 0.4 take
    // the two laws in list order and 0.5 is dropped.
    tracer.assignLaws({handMadeRay(target, 0.3, 1), handMadeRay(target, 0.4, 0), handMadeRay(target, 0.5, 0)});
    QCOMPARE(rig.table.size(), 2);
    QCOMPARE(rig.table[0].sides[1].refractedAngle, 0.3);
    QCOMPARE(rig.table[0].sides[1].pathKind, 1);
    QCOMPARE(rig.table[1].sides[1].refractedAngle, 0.4);
    QCOMPARE(rig.table[1].sides[1].pathKind, 0);
}

void tst_SectionRayTracer::raysAtTheRangeEndsAreNotAssigned()
{
    SectionRig rig(focalfixture::pipeSection(4, 0.4, 0.8, 0.05));
    for (focal::LawRecord& law : rig.table) {
        for (focal::ElementPath& path : law.sides[1].elements)
            path.active = false;
    }
    SectionRayTracer tracer(rig.context());
    const Vector2 target(30, 90);
    // Both ends of the range are exclusive: 0.4 and 0.8 equal the limits and are dropped, 0.6
    // stays, and the table shrinks to the one law filled.
    tracer.assignLaws({handMadeRay(target, 0.4, 0), handMadeRay(target, 0.6, 0), handMadeRay(target, 0.8, 0)});
    QCOMPARE(rig.table.size(), 1);
    QCOMPARE(rig.table[0].sides[1].refractedAngle, 0.6);
    // The probe's element count is kept in both sides.
    QCOMPARE(rig.table[0].sides[0].elements.size(), int(rig.probe.elementCount));
}

QTEST_APPLESS_MAIN(tst_SectionRayTracer)
#include "tst_sectionraytracer.moc"

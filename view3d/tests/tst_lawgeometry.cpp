// The focal laws as the 3D view draws them: the probe's half of each law in the scene's
// axes, element delays and activity over the scan's element range, the centre element,
// the single-path kind's first law, and the two small helpers the beam builders share.

#include "view3d/lawgeometry.h"

#include "geometry/raytracer.h"
#include "view3d/beamframes.h"

#include <QtTest>

#include <algorithm>
#include <limits>
#include <vector>

using namespace hmi::view3d;
using hmi::Vector3;
using hmi::Vector3f;
using hmi::geometry::DelayLawRecord;
using hmi::geometry::DelayTable;
using hmi::geometry::focal::LawRecord;
using hmi::geometry::focal::LawTable;
using hmi::geometry::focal::Point;

Q_DECLARE_METATYPE(Vector3f)

namespace {

// A law whose side `side` has `count` elements along x at 1 mm pitch, all enabled but the
// ones in `disabled`, its source at the aperture's middle 10 mm above the face.
LawRecord lawWith(int side, int count, const QVector<int>& disabled = {}, double exitX = 20.0)
{
    LawRecord law;
    auto& half = law.sides[size_t(side)];
    half.pathKind = 1;
    half.apertureCentre = Point(0.5 * (count - 1), 0.0, -10.0);
    half.exitPoint = Point(exitX, 0.0, 0.0);
    half.focalPoint = Point(exitX + 10.0, 0.0, 25.0);
    half.targetPoint = Point(exitX + 5.0, 1.0, 12.0);
    half.partPath = 27.0;
    half.unfocused = false;
    for (int j = 0; j < count; ++j) {
        hmi::geometry::focal::ElementPath element;
        element.elementCentre = Point(double(j), 2.0, -10.0);
        element.interfacePoint = Point(double(j) + 0.5, 2.0, 0.0);
        element.extraPoint = Point(double(j), 3.0, -5.0);
        element.active = !disabled.contains(j);
        half.elements.append(element);
    }
    return law;
}

DelayLawRecord delaysWith(int side, qint32 base, const QVector<qint32>& extras)
{
    DelayLawRecord record;
    record.halves[size_t(side)].referenceDelay = base;
    for (const qint32 extra : extras) {
        hmi::geometry::DelayEntry entry;
        entry.delay = extra;
        entry.active = true;
        record.halves[size_t(side)].elements.append(entry);
    }
    return record;
}

// A plate of the given thickness in the scene's axes: its front wall y = 0, its back wall
// y = -thickness, both facing in.
hmi::geometry::tracing::RayTracer plateTracer(float thickness)
{
    using namespace hmi::geometry::tracing;
    Surfaces walls;
    walls.push_back(std::make_unique<PlaneSurface>(Vector3f(0, 0, 0), Vector3f(0, -1, 0)));
    walls.push_back(std::make_unique<PlaneSurface>(Vector3f(0, -thickness, 0), Vector3f(0, 1, 0)));
    return RayTracer(std::move(walls), thickness);
}

// Every field of two converted laws, the element rays' points included, as a list of
// the differences (empty when the two are the same).
QStringList differences(const BeamLawGeometry& a, const BeamLawGeometry& b)
{
    QStringList found;
    const auto check = [&found](bool same, const char* what) {
        if (!same)
            found << QString::fromLatin1(what);
    };
    check(a.exitPoint == b.exitPoint && a.endPoint == b.endPoint && a.pointB == b.pointB && a.pointC == b.pointC
              && a.origin == b.origin && a.direction == b.direction && a.firstRayEnd == b.firstRayEnd,
          "points");
    check(a.sourcePointFirst == b.sourcePointFirst && a.sourcePointSecond == b.sourcePointSecond, "sources");
    check(a.centerElement == b.centerElement && a.firstActive == b.firstActive && a.lastActive == b.lastActive
              && a.hidden == b.hidden,
          "active range");
    check(a.pathLength == b.pathLength && a.focused == b.focused && a.pathKind == b.pathKind, "path");
    check(a.elements.size() == b.elements.size(), "element count");
    for (int j = 0; j < std::min(a.elements.size(), b.elements.size()); ++j) {
        const BeamElementGeometry& x = a.elements[j];
        const BeamElementGeometry& y = b.elements[j];
        check(x.position == y.position && x.pointA == y.pointA && x.viaPoint == y.viaPoint, "element points");
        check(x.active == y.active && x.delay == y.delay, "element firing");
        bool sameRay = x.ray.size() == y.ray.size();
        for (int k = 0; sameRay && k < x.ray.size(); ++k)
            sameRay = x.ray[k].point == y.ray[k].point && x.ray[k].cumulativeLength == y.ray[k].cumulativeLength
                      && x.ray[k].segmentLength == y.ray[k].segmentLength;
        check(sameRay, "element ray");
    }
    return found;
}

} // namespace

class tst_LawGeometry : public QObject
{
    Q_OBJECT

private slots:
    // Every field of a law in the scene's axes, its direction a unit vector from the source
    // to the exit, its delays the base and the element's own over the divisor.
    void lawFields()
    {
        const LawTable laws = {lawWith(0, 4, {2})};
        const DelayTable delays = {delaysWith(0, 1500, {0, 250, 999, 40})};
        LawConversion how;
        how.firstElement = 0;
        how.lastElement = 3;
        const QVector<BeamLawGeometry> result = convertLaws(laws, delays, how);
        QCOMPARE(result.size(), 1);
        const BeamLawGeometry& law = result[0];
        QCOMPARE(law.exitPoint, Vector3f(20.0f, 0.0f, 0.0f));
        QCOMPARE(law.pointB, Vector3f(30.0f, -25.0f, 0.0f));
        QCOMPARE(law.pointC, Vector3f(25.0f, -12.0f, -1.0f));
        QCOMPARE(law.endPoint, law.pointB);
        QCOMPARE(law.sourcePointFirst, Vector3f(1.5f, 10.0f, 0.0f));
        QCOMPARE(law.pathLength, 27.0);
        QVERIFY(law.focused);
        QCOMPARE(law.pathKind, 1);
        QVERIFY(std::abs(law.direction.norm() - 1.0f) < 1e-6f);
        const Vector3f expected = (law.exitPoint - law.sourcePointFirst).normalized();
        QVERIFY((law.direction - expected).norm() < 1e-6f);
        QCOMPARE(law.elements.size(), 4);
        QCOMPARE(law.elements[1].position, Vector3f(1.0f, 10.0f, -2.0f));
        QCOMPARE(law.elements[1].pointA, Vector3f(1.5f, 0.0f, -2.0f));
        QCOMPARE(law.elements[1].viaPoint, Vector3f(1.0f, 5.0f, -3.0f));
        const QVector<double> delay = {1.5, 1.75, 0.0, 1.54};
        for (int j = 0; j < 4; ++j) {
            QCOMPARE(law.elements[j].delay, delay[j]);
            QCOMPARE(law.elements[j].active, j != 2);
            QVERIFY(law.elements[j].ray.isEmpty());
        }
    }

    // Which elements fire, and the first, last and centre ones, over the scan's range.
    void activeRange_data()
    {
        QTest::addColumn<int>("lawCount");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QVector<int>>("disabled");
        QTest::addColumn<QVector<bool>>("active");
        QTest::addColumn<QVector<int>>("firstLastCentre");
        const QVector<int> none;
        QTest::newRow("whole range") << 1 << 0 << 5 << none << QVector<bool>(6, true) << QVector<int>{0, 5, 2};
        QTest::newRow("inner range") << 2 << 1 << 4 << none
                                     << QVector<bool>{false, true, true, true, true, false} << QVector<int>{1, 4, 2};
        QTest::newRow("disabled ends") << 1 << 1 << 4 << QVector<int>{1, 4}
                                       << QVector<bool>{false, false, true, true, false, false}
                                       << QVector<int>{2, 3, 2};
        QTest::newRow("one law, range reversed") << 1 << 5 << 2 << none
                                                 << QVector<bool>{true, false, false, false, false, false}
                                                 << QVector<int>{0, 0, 0};
        QTest::newRow("two laws, range reversed") << 2 << 5 << 2 << none << QVector<bool>(6, false)
                                                  << QVector<int>{-1, -1, -1};
        QTest::newRow("negative first") << 2 << -1 << 3 << none << QVector<bool>(6, false)
                                        << QVector<int>{-1, -1, -1};
    }
    void activeRange()
    {
        QFETCH(int, lawCount);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QVector<int>, disabled);
        QFETCH(QVector<bool>, active);
        QFETCH(QVector<int>, firstLastCentre);
        LawTable laws;
        for (int i = 0; i < lawCount; ++i)
            laws.append(lawWith(0, 6, disabled));
        LawConversion how;
        how.firstElement = first;
        how.lastElement = last;
        const QVector<BeamLawGeometry> result = convertLaws(laws, {}, how);
        QCOMPARE(result.size(), lawCount);
        for (const BeamLawGeometry& law : result) {
            for (int j = 0; j < 6; ++j)
                QVERIFY2(law.elements[j].active == active[j], qPrintable(QString::number(j)));
            QCOMPARE((QVector<int>{law.firstActive, law.lastActive, law.centerElement}), firstLastCentre);
            QCOMPARE(law.hidden, firstLastCentre[0] < 0);
        }
    }

    // A law without elements has no first, last or centre element and is not drawn.
    void lawWithoutElements()
    {
        LawConversion how;
        how.lastElement = 7;
        const QVector<BeamLawGeometry> result = convertLaws({lawWith(0, 0)}, {}, how);
        QCOMPARE(result.size(), 1);
        QCOMPARE((QVector<int>{result[0].firstActive, result[0].lastActive, result[0].centerElement}),
                 (QVector<int>{-1, -1, -1}));
        QVERIFY(result[0].hidden);
        QVERIFY(convertLaws({}, {}, how).isEmpty());
    }

    // The second probe's conversion reads the second half and delay entry and moves the
    // element points into the second wedge's frame; the law's points stay.
    void secondProbe()
    {
        LawRecord law = lawWith(1, 3);
        law.sides[0].exitPoint = Point(-99.0, 0.0, 0.0);
        const DelayTable delays = {delaysWith(1, 100, {0, 50, 100})};
        LawConversion how;
        how.secondProbe = true;
        how.lastElement = 2;
        how.firstToSecond = [](const Vector3f& p) { return Vector3f(p.x() + 100.0f, p.y(), p.z()); };
        const BeamLawGeometry result = convertLaws({law}, delays, how).value(0);
        QCOMPARE(result.exitPoint, Vector3f(20.0f, 0.0f, 0.0f));
        QCOMPARE(result.elements[2].position, Vector3f(102.0f, 10.0f, -2.0f));
        QCOMPARE(result.elements[2].pointA, Vector3f(102.5f, 0.0f, -2.0f));
        QCOMPARE(result.elements[2].viaPoint, Vector3f(2.0f, 5.0f, -3.0f));
        QCOMPARE(result.elements[2].delay, 0.2);
        QCOMPARE(result.lastActive, 2);
    }

    // The single-path kind puts the first law's exit scanValueB from its source; the
    // other laws keep theirs.
    void singlePathKindMovesTheFirstLaw()
    {
        LawConversion how;
        how.lastElement = 3;
        how.scanKind = 4;
        how.scanValueB = 5.0;
        const QVector<BeamLawGeometry> result = convertLaws({lawWith(0, 4), lawWith(0, 4, {}, 30.0)}, {}, how);
        const Vector3f source = result[0].sourcePointFirst;
        QVERIFY(std::abs((result[0].exitPoint - source).norm() - 5.0f) < 1e-5f);
        QVERIFY((result[0].exitPoint - source).normalized().dot(result[0].direction) > 0.99999f);
        QCOMPARE(result[0].pointB, result[0].exitPoint);
        QCOMPARE(result[1].exitPoint, Vector3f(30.0f, 0.0f, 0.0f));
        QCOMPARE(result[1].pointB, Vector3f(40.0f, -25.0f, 0.0f));
    }

    // Element rays of a focused law: straight through the wedge to the element's point
    // on the part's surface, then towards the law's focal point for the pass's depth of
    // part; unfolded through layers without walls they end on the last layer's bottom, in
    // a thinner plate they turn at its walls and end inside it.
    // The first ray's end is the law's end point when its exit and focal point coincide.
    void refractedRaysInThePart_data()
    {
        QTest::addColumn<float>("thickness");
        QTest::addColumn<float>("endDepth");
        QTest::addColumn<int>("turns");
        QTest::newRow("unfolded layers") << 0.0f << 16.0f << 0;
        QTest::newRow("plate of 6 mm") << 6.0f << 4.0f << 2;
    }
    void refractedRaysInThePart()
    {
        QFETCH(float, thickness);
        QFETCH(float, endDepth);
        QFETCH(int, turns);
        const double depth = 16.0;
        // Three elements 10 mm above the surface, their interface points on it (scene:
        // depth along -y), the focal point 25 mm deep.
        LawRecord record = lawWith(0, 3);
        record.sides[0].exitPoint = record.sides[0].focalPoint;
        LawConversion how;
        how.lastElement = 2;
        QVector<BeamLawGeometry> laws = convertLaws({record}, {}, how);
        QVERIFY(laws[0].focused);
        RayPassSettings settings;
        settings.scanValueB = 50.0;
        settings.partDepth = depth;
        hmi::view3d::ResolvedBeamFrames noFrames;
        traceLawRays(laws, thickness > 0.0f ? plateTracer(thickness) : hmi::geometry::tracing::RayTracer(), noFrames, settings);
        const BeamLawGeometry& law = laws[0];
        const Vector3f focus = law.pointB;
        for (const BeamElementGeometry& element : law.elements) {
            const PathPolyline& ray = element.ray;
            QCOMPARE(ray.size(), 3 + turns);
            QCOMPARE(ray[0].point, element.position);
            QVERIFY((ray[1].point - element.pointA).norm() < 1e-5f);
            // Refracted towards the focal point: the part's leg is the straight line from the
            // surface point to it, for the pass's depth.
            const Vector3 inPart = (hmi::toDouble3(focus) - hmi::toDouble3(element.pointA)).normalized();
            const double length = depth / -inPart.y();
            const Vector3f unfolded = hmi::toFloat3(hmi::toDouble3(element.pointA) + inPart * length);
            QVERIFY2(std::abs(ray.last().point.x() - unfolded.x()) < 1e-3f
                         && std::abs(ray.last().point.y() + endDepth) < 1e-3f,
                     qPrintable(QStringLiteral("ends at (%1, %2, %3)")
                                    .arg(ray.last().point.x()).arg(ray.last().point.y()).arg(ray.last().point.z())));
            const double wedgeLeg = double((element.pointA - element.position).norm());
            QVERIFY(std::abs(ray.last().cumulativeLength - (wedgeLeg + length)) < 1e-3);
            QVERIFY(std::abs(ray[1].cumulativeLength - wedgeLeg) < 1e-5);
            // Each turn on a wall, back wall and front wall in turn.
            for (int k = 0; k < turns; ++k)
                QVERIFY(std::abs(ray[2 + k].point.y() + (k % 2 == 0 ? thickness : 0.0f)) < 1e-3f);
        }
        QCOMPARE(law.firstRayEnd, law.elements[0].ray.last().point);
        QCOMPARE(law.endPoint, law.firstRayEnd);
    }

    // A focused law with no depth to run, or whose focal point lies above its elements'
    // surface points while it gives no refracted angle, keeps its rays in the wedge: they
    // end on the surface. The unfocused law's rays end at its exit point.
    void rayLengthsAtTheirLimits_data()
    {
        QTest::addColumn<double>("depth");
        QTest::addColumn<double>("focalDepth");
        QTest::newRow("no depth") << 0.0 << 25.0;
        QTest::newRow("focus above the surface, no angle") << 16.0 << -3.0;
    }
    void rayLengthsAtTheirLimits()
    {
        QFETCH(double, depth);
        QFETCH(double, focalDepth);
        LawRecord record = lawWith(0, 2);
        record.sides[0].focalPoint.z() = focalDepth;
        record.sides[0].refractedAngle = std::numeric_limits<double>::quiet_NaN();
        LawConversion how;
        how.lastElement = 1;
        QVector<BeamLawGeometry> laws = convertLaws({record, record}, {}, how);
        laws[1].focused = false;
        RayPassSettings settings;
        settings.partDepth = depth;
        hmi::view3d::ResolvedBeamFrames noFrames;
        traceLawRays(laws, plateTracer(8.0f), noFrames, settings);
        for (const BeamElementGeometry& element : laws[0].elements) {
            QCOMPARE(element.ray.size(), 2);
            QCOMPARE(element.ray.first().point, element.position);
            QCOMPARE(element.ray.last().point, element.pointA);
        }
        for (const BeamElementGeometry& element : laws[1].elements)
            QVERIFY((element.ray.last().point - laws[1].exitPoint).norm() < 1e-4f);
        QCOMPARE(laws[1].endPoint, laws[1].pointB);
    }

    // A law focused on the surface itself (its focal point its exit point) sends every
    // element's ray on from its surface point along the law's own refracted ray: heading
    // as the beam does from its source to its exit, at the refracted angle.
    void focusOnTheSurfaceFollowsTheLawsAngle()
    {
        LawRecord record = lawWith(0, 3);
        auto& half = record.sides[0];
        half.focalPoint = half.exitPoint;
        half.refractedAngle = 50.0 * 3.14159265358979323846 / 180.0;
        LawConversion how;
        how.lastElement = 2;
        QVector<BeamLawGeometry> laws = convertLaws({record}, {}, how);
        RayPassSettings settings;
        settings.partDepth = 20.0;
        hmi::view3d::ResolvedBeamFrames noFrames;
        traceLawRays(laws, hmi::geometry::tracing::RayTracer(), noFrames, settings);
        // The source lies at x = 1, the exit at x = 20 (configuration axes, scene x too).
        const double along = std::tan(half.refractedAngle) * settings.partDepth;
        for (const BeamElementGeometry& element : laws[0].elements) {
            QCOMPARE(element.ray.size(), 3);
            const Vector3f end = element.ray.last().point;
            QVERIFY2(std::abs(end.y() + 20.0f) < 1e-4f && std::abs(double(end.x() - element.pointA.x()) - along) < 1e-3
                         && std::abs(end.z() - element.pointA.z()) < 1e-4f,
                     qPrintable(QStringLiteral("(%1, %2, %3)").arg(end.x()).arg(end.y()).arg(end.z())));
        }
    }

    // Laws converted and traced over the records of an earlier pass (more or fewer laws
    // and elements, other delays, every element firing, rays traced through another
    // plate) come out as a fresh conversion and trace gives them.
    void passOverAnEarlierPass_data()
    {
        QTest::addColumn<int>("earlierLaws");
        QTest::addColumn<int>("earlierElements");
        QTest::addColumn<int>("laws");
        QTest::addColumn<int>("elements");
        QTest::newRow("fewer laws and elements") << 3 << 6 << 2 << 4;
        QTest::newRow("more laws and elements") << 1 << 2 << 3 << 5;
        QTest::newRow("same shape") << 2 << 4 << 2 << 4;
    }
    void passOverAnEarlierPass()
    {
        QFETCH(int, earlierLaws);
        QFETCH(int, earlierElements);
        QFETCH(int, laws);
        QFETCH(int, elements);
        LawTable earlierTable;
        DelayTable earlierDelays;
        for (int i = 0; i < earlierLaws; ++i) {
            earlierTable.append(lawWith(0, earlierElements, {}, 10.0 + i));
            earlierDelays.append(delaysWith(0, 900, QVector<qint32>(earlierElements, 77)));
        }
        LawConversion earlierHow;
        earlierHow.lastElement = earlierElements - 1;
        QVector<BeamLawGeometry> reused = convertLaws(earlierTable, earlierDelays, earlierHow);
        RayPassSettings settings;
        settings.scanValueB = 40.0;
        settings.partDepth = 6.0;
        hmi::view3d::ResolvedBeamFrames noFrames;
        traceLawRays(reused, plateTracer(3.0f), noFrames, settings);
        QVERIFY(!reused[0].elements[0].ray.isEmpty());

        // The table of this pass: one element disabled, a delay table shorter than the
        // laws, the last law unfocused.
        LawTable table;
        for (int i = 0; i < laws; ++i) {
            table.append(lawWith(0, elements, {1}, 25.0 + 2 * i));
            table.last().sides[0].unfocused = i == laws - 1;
        }
        const DelayTable delays = {delaysWith(0, 300, QVector<qint32>(elements - 1, 20))};
        LawConversion how;
        how.lastElement = elements - 2;
        const QVector<BeamLawGeometry> fresh = convertLaws(table, delays, how);
        convertLawsInto(table, delays, how, reused);
        QCOMPARE(reused.size(), laws);
        for (int i = 0; i < laws; ++i) {
            QVERIFY2(differences(reused[i], fresh[i]).isEmpty(),
                     qPrintable(differences(reused[i], fresh[i]).join(QStringLiteral(", "))));
            for (const BeamElementGeometry& element : reused[i].elements)
                QVERIFY(element.ray.isEmpty());
        }

        QVector<BeamLawGeometry> traced = fresh;
        traceLawRays(traced, plateTracer(8.0f), noFrames, settings);
        traceLawRays(reused, plateTracer(8.0f), noFrames, settings);
        for (int i = 0; i < laws; ++i)
            QVERIFY2(differences(reused[i], traced[i]).isEmpty(),
                     qPrintable(differences(reused[i], traced[i]).join(QStringLiteral(", "))));
    }

    // A copy of the laws handed out before a pass keeps its rays: the pass traces into
    // storage of its own, not into the copy's.
    void copyKeepsItsRays()
    {
        LawConversion how;
        how.lastElement = 3;
        const LawTable table = {lawWith(0, 4), lawWith(0, 4, {}, 30.0)};
        QVector<BeamLawGeometry> laws = convertLaws(table, {}, how);
        RayPassSettings settings;
        settings.scanValueB = 40.0;
        settings.partDepth = 6.0;
        hmi::view3d::ResolvedBeamFrames noFrames;
        traceLawRays(laws, plateTracer(3.0f), noFrames, settings);
        const BeamLawGeometry held = laws[1];
        std::vector<Vector3f> heldPoints;
        for (const BeamElementGeometry& element : held.elements)
            for (const PathPoint& point : element.ray)
                heldPoints.push_back(point.point);
        QVERIFY(heldPoints.size() > 8);

        convertLawsInto(table, {}, how, laws);
        settings.partDepth = 12.0;
        traceLawRays(laws, plateTracer(8.0f), noFrames, settings);
        std::vector<Vector3f> nowPoints;
        std::vector<Vector3f> heldAfter;
        for (int j = 0; j < 4; ++j) {
            for (const PathPoint& point : laws[1].elements[j].ray)
                nowPoints.push_back(point.point);
            for (const PathPoint& point : held.elements[j].ray)
                heldAfter.push_back(point.point);
        }
        QVERIFY(nowPoints != heldPoints);
        QVERIFY(heldAfter == heldPoints);
    }

    void pointAtDistance_data()
    {
        QTest::addColumn<Vector3f>("from");
        QTest::addColumn<Vector3f>("to");
        QTest::addColumn<double>("distance");
        QTest::addColumn<Vector3f>("expected");
        QTest::newRow("along x") << Vector3f(1, 0, 0) << Vector3f(11, 0, 0) << 4.0 << Vector3f(5, 0, 0);
        QTest::newRow("past the end") << Vector3f(0, 0, 0) << Vector3f(0, 3, 4) << 10.0 << Vector3f(0, 6, 8);
        QTest::newRow("backwards") << Vector3f(0, 0, 0) << Vector3f(0, 0, 2) << -1.0 << Vector3f(0, 0, -1);
        QTest::newRow("coincident") << Vector3f(2, 3, 4) << Vector3f(2, 3, 4) << 5.0 << Vector3f(2, 3, 4);
    }
    void pointAtDistance()
    {
        QFETCH(Vector3f, from);
        QFETCH(Vector3f, to);
        QFETCH(double, distance);
        QFETCH(Vector3f, expected);
        const Vector3f result = hmi::view3d::pointAtDistance(from, to, distance);
        QVERIFY2(result.allFinite() && (result - expected).norm() < 1e-6f,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(result.x()).arg(result.y()).arg(result.z())));
    }

    // A focused law's element ray runs the element's projection behind the source plus
    // scanValueB, never less than 0.
    void focusedRayLength_data()
    {
        QTest::addColumn<Vector3f>("position");
        QTest::addColumn<double>("scanValueB");
        QTest::addColumn<double>("expected");
        QTest::newRow("behind the source") << Vector3f(0, 0, -3) << 10.0 << 13.0;
        QTest::newRow("beside the source") << Vector3f(4, 0, 0) << 10.0 << 10.0;
        QTest::newRow("ahead of the source") << Vector3f(0, 0, 2) << 1.5 << 0.0;
    }
    void focusedRayLength()
    {
        QFETCH(Vector3f, position);
        QFETCH(double, scanValueB);
        QFETCH(double, expected);
        QCOMPARE(hmi::view3d::focusedRayLength(Vector3f(0, 0, 1), Vector3f::Zero(), position, scanValueB), expected);
    }
};

QTEST_GUILESS_MAIN(tst_LawGeometry)
#include "tst_lawgeometry.moc"

// The delay laws of a law table: element delays from the paths, the reference delay of
// the central ray and the wedge and part times, for sides in contact and on a wedge.

#include "geometry/delaylaws.h"

#include <QtTest>

#include <cmath>

using namespace hmi::geometry;

namespace {

// One law, one side in use (side 1 mirrors it), elements along x at the given pitch, each
// with its centre as its entry point.
focal::LawTable lineOfElements(int count, double pitch, const focal::Point& focalPoint, bool unfocused)
{
    // Both sides get the same data, so a test may read either half of the result. The count must
    // be above zero because the aperture centre is a mean over the elements.
    focal::LawTable table(1);
    for (focal::LawSide& side : table[0].sides) {
        side.unfocused = unfocused;
        side.focalPoint = focalPoint;
        side.elements.resize(count);
        focal::Point sum = focal::Point::Zero();
        for (int e = 0; e < count; ++e) {
            focal::ElementPath& path = side.elements[e];
            path.elementCentre = focal::Point(e * pitch, 0, 0);
            path.interfacePoint = path.elementCentre;
            path.active = true;
            // An unfocused side carries no path lengths, so its delays must come from the
            // direction to the focal point alone.
            path.pathLength = unfocused ? 0.0 : (focalPoint - path.interfacePoint).norm();
            sum += path.elementCentre;
        }
        // For 16 elements at pitch 0.6 the centres run from 0 to 9 and the mean is x = 4.5.
        side.apertureCentre = sum / count;
        // In contact the beam enters the part at the aperture centre itself, which leaves no wedge
        // path.
        side.exitPoint = side.apertureCentre;
        side.partPath = (focalPoint - side.exitPoint).norm();
    }
    return table;
}

} // namespace

// Each test builds a law table by hand, runs a DelayLawJob into a delay table and compares it with
// times worked out separately. Delays are whole numbers in units of 1/delayUnitFactor, so the
// expected values are scaled and rounded in the same way.
class TestDelayLaws : public QObject
{
    Q_OBJECT

private slots:
    // Two elements 10 and 12 from the focal point at 5 length units per time unit.
    void focusedContactDelays()
    {
        focal::LawTable table(1);
        focal::LawSide& side = table[0].sides[1];
        // The third element keeps its default state, so the job has to report it as inactive and
        // leave it out of the latest time.
        side.elements.resize(3);
        side.elements[0] = {focal::Point(0, 0, 0), focal::Point(0, 0, 0), focal::Point::Zero(), 10.0, true};
        side.elements[1] = {focal::Point(1, 0, 0), focal::Point(1, 0, 0), focal::Point::Zero(), 12.0, true};
        side.partPath = 11.0;
        DelaySettings settings;
        settings.partVelocity = 5;
        DelayTable delays;
        DelayLawJob(table, delays, settings).run();
        QCOMPARE(delays.size(), 1);
        const DelayHalf& half = delays[0].halves[1];
        QCOMPARE(half.elements.size(), 3);
        // The travel times are 10 / 5 = 2.0 and 12 / 5 = 2.4, so the nearer element waits 0.4 and
        // the farther one fires at once.
        QCOMPARE(half.elements[0].delay, qint32(std::lround(0.4 * delayUnitFactor)));
        QCOMPARE(half.elements[1].delay, 0);
        QVERIFY(half.elements[0].active && half.elements[1].active && !half.elements[2].active);
        // The central path of 11 takes 11 / 5 = 2.2.
        QCOMPARE(half.partTime, 2.2 * delayUnitFactor);
        QCOMPARE(half.wedgeTime, 0.0);
        // The reference is the wait of the central ray for the latest element, 2.4 - 2.2 = 0.2.
        QCOMPARE(half.referenceDelay, qint32(std::lround(0.2 * delayUnitFactor)));
        // Side 0 was given no elements, and its half must come out empty rather than copy side 1.
        QVERIFY(delays[0].halves[0].elements.isEmpty());
    }

    // Each delay is the rounded time the element waits for the latest one; the element
    // farthest from the focal point waits for none.
    void focusedDelaysAreRoundedTimeDifferences_data()
    {
        QTest::addColumn<double>("depth");
        QTest::addColumn<double>("offsetX");
        // An offset of 4.5 is the middle of the array, so the two end elements tie for the longest
        // path.
        QTest::newRow("straight below") << 20.0 << 4.5;
        // The point lies beyond the last element, which makes element 0 the farthest.
        QTest::newRow("steered") << 30.0 << 25.0;
        // The point lies before element 0, which makes element 15 the farthest and reverses the
        // order of the delays.
        QTest::newRow("shallow, behind") << 5.0 << -8.0;
    }
    void focusedDelaysAreRoundedTimeDifferences()
    {
        QFETCH(double, depth);
        QFETCH(double, offsetX);
        const focal::LawTable table = lineOfElements(16, 0.6, focal::Point(offsetX, 0, depth), false);
        DelaySettings settings;
        settings.partVelocity = 5900;
        DelayTable delays;
        DelayLawJob(table, delays, settings).run();
        const focal::LawSide& side = table[0].sides[0];
        double longest = 0.0;
        for (const focal::ElementPath& path : side.elements)
            longest = std::max(longest, path.pathLength);
        for (int e = 0; e < 16; ++e) {
            const double expected = (longest - side.elements[e].pathLength) / 5900 * delayUnitFactor;
            // Adding a half and taking the floor rounds to nearest; the expected value cannot be
            // negative, since it is measured from the longest path.
            QCOMPARE(delays[0].halves[0].elements[e].delay, qint32(std::floor(expected + 0.5)));
            QVERIFY(delays[0].halves[0].elements[e].delay >= 0);
        }
    }

    // A plane wave at angle theta: neighbours differ by pitch sin(theta) / v in time.
    void unfocusedNeighboursDifferByThePitchDelay_data()
    {
        // At 0 all the delays are equal, a positive angle makes them grow along the array and a
        // negative one makes them fall.
        QTest::addColumn<double>("theta");
        QTest::newRow("0") << 0.0;
        QTest::newRow("0.3") << 0.3;
        QTest::newRow("-0.5") << -0.5;
        QTest::newRow("1.0") << 1.0;
    }
    void unfocusedNeighboursDifferByThePitchDelay()
    {
        QFETCH(double, theta);
        const double pitch = 0.6;
        const double v = 5900;
        const focal::Point along(std::sin(theta), 0, std::cos(theta));
        focal::LawTable table = lineOfElements(16, pitch, focal::Point::Zero(), true);
        // The focal point only conveys the direction here. It is placed 50 along the wave's
        // direction from the exit point, so the line between the two makes the angle theta.
        for (focal::LawSide& side : table[0].sides)
            side.focalPoint = side.exitPoint + 50.0 * along;
        DelaySettings settings;
        settings.partVelocity = v;
        DelayTable delays;
        DelayLawJob(table, delays, settings).run();
        const QVector<DelayEntry>& entries = delays[0].halves[0].elements;
        const double step = pitch * std::sin(theta) / v * delayUnitFactor;
        qint32 smallest = entries[0].delay;
        for (int e = 1; e < 16; ++e) {
            // Each delay is rounded by up to half a unit, so the difference of two neighbours may
            // be off by a whole one.
            QVERIFY(std::fabs((entries[e].delay - entries[e - 1].delay) - step) <= 1.0);
            smallest = std::min(smallest, entries[e].delay);
        }
        // The element that fires first must have delay 0, whichever end of the array it is at.
        QCOMPARE(smallest, 0);
        // The side still holds a central path of 4.5 from lineOfElements, yet an unfocused law
        // must count no part time.
        QCOMPARE(delays[0].halves[0].partTime, 0.0);
    }

    // On a wedge the elements first cross the wedge to their entry points; an empty list
    // of offsets and a list of zeros agree, and a law's offset moves its delays.
    void wedgeSideAndOffsets()
    {
        focal::LawTable table = lineOfElements(8, 0.6, focal::Point(10, 0, 30), false);
        for (focal::LawSide& side : table[0].sides) {
            for (focal::ElementPath& path : side.elements) {
                // The entry point's x cancels out, so every element centre lands on (-2, 0, -15).
                // The wedge legs therefore differ from element to element: about 15.1 to the entry
                // at x = 0 and 16.2 to the one at x = 4.2.
                path.elementCentre = path.interfacePoint + focal::Point(-2 - path.interfacePoint.x(), 0, -15);
            }
            // Sets the central wedge leg to 2 across and 15 down, the square root of 229, as the
            // wedge time below expects.
            side.apertureCentre = side.exitPoint + focal::Point(-2, 0, -15);
        }
        DelaySettings settings;
        settings.partVelocity = 5900;
        settings.wedgeSide0 = true;
        settings.wedgeSide1 = true;
        settings.wedgeVelocity0 = 2330;
        settings.wedgeVelocity1 = 2330;
        DelayTable none;
        DelayLawJob(table, none, settings).run();
        const focal::LawSide& side = table[0].sides[0];
        QCOMPARE(none[0].halves[0].wedgeTime, std::sqrt(4.0 + 225.0) / 2330 * delayUnitFactor);
        QVector<double> times;
        // An element's time is its wedge leg at the wedge velocity plus its part leg at the part
        // velocity.
        for (const focal::ElementPath& path : side.elements)
            times << ((path.elementCentre - path.interfacePoint).norm() / 2330 + path.pathLength / 5900)
                    * delayUnitFactor;
        const double latest = *std::max_element(times.cbegin(), times.cend());
        for (int e = 0; e < times.size(); ++e)
            QCOMPARE(none[0].halves[0].elements[e].delay, qint32(std::floor(latest - times[e] + 0.5)));

        // The list holds one offset per law, and this table has a single law.
        settings.lawTimeOffsets = {0.0};
        DelayTable zeros;
        DelayLawJob(table, zeros, settings).run();
        for (int e = 0; e < times.size(); ++e)
            QCOMPARE(zeros[0].halves[0].elements[e].delay, none[0].halves[0].elements[e].delay);

        settings.lawTimeOffsets = {500.0};
        DelayTable offset;
        DelayLawJob(table, offset, settings).run();
        bool moved = false;
        // Only asks that some delay changes, not by how much.
        for (int e = 0; e < times.size(); ++e)
            moved = moved || offset[0].halves[0].elements[e].delay != none[0].halves[0].elements[e].delay;
        QVERIFY(moved);
    }

    void rerunRebuildsTheTable()
    {
        const focal::LawTable table = lineOfElements(4, 0.6, focal::Point(0, 0, 20), false);
        DelaySettings settings;
        settings.partVelocity = 5900;
        // Starts with seven stale laws, so a job that appended or kept old entries would fail the
        // size check.
        DelayTable delays(7);
        DelayLawJob job(table, delays, settings);
        job.run();
        // The job writes into the same table again, so the first result has to be copied before
        // the second run.
        const DelayTable first = delays;
        job.run();
        QCOMPARE(delays.size(), 1);
        for (int e = 0; e < 4; ++e)
            QCOMPARE(delays[0].halves[1].elements[e].delay, first[0].halves[1].elements[e].delay);
    }
};

QTEST_APPLESS_MAIN(TestDelayLaws)
#include "tst_delaylaws.moc"

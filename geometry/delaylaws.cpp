/*
 * Turns solved focal laws into firing delays for both sides of each law. run() sizes the delay
 * table, then sends each side through the wedge or the contact computation. Both collect one
 * travel time per element, scaled by delayUnitFactor, and hand the list to finishHalf(), which
 * subtracts each time from the latest so that all wavefronts line up.
 */
#include "geometry/delaylaws.h"

#include "base/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::geometry {

namespace {

// Rounded half up; a time that is no number or out of range saturates.
qint32 delayLawsRounded(double value)
{
    // std::clamp would pass a NaN through, and converting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    const double rounded = std::trunc(value + 0.5);
    return qint32(std::clamp(rounded, double(std::numeric_limits<qint32>::min()),
                             double(std::numeric_limits<qint32>::max())));
}

} // namespace

DelayLawJob::DelayLawJob(const focal::LawTable& laws, DelayTable& delays, const DelaySettings& settings)
    : m_laws(laws)
    , m_delays(delays)
    , m_settings(settings)
{
}

void DelayLawJob::run()
{
    m_delays = DelayTable(m_laws.size());
    for (int i = 0; i < m_laws.size(); ++i) {
        // finishHalf() stops at the size of the half, so the elements must exist before either
        // side is computed.
        for (size_t s = 0; s < 2; ++s)
            m_delays[i].halves[s].elements.resize(m_laws.at(i).sides[s].elements.size());
    }
    if (m_settings.wedgeSide1)
        computeWedgeSide(1, m_settings.wedgeVelocity1);
    else
        computeContactSide(1);
    if (m_settings.wedgeSide0)
        computeWedgeSide(0, m_settings.wedgeVelocity0);
    else
        computeContactSide(0);
}

double DelayLawJob::elementTime(const focal::LawSide& side, int element) const
{
    const focal::ElementPath& path = side.elements.at(element);
    if (side.unfocused) {
        // With no focus, only the distance along the beam counts. At 30 degrees, an element
        // entering 2 behind the exit point on a flat surface travels 2 * 0.5 = 1 further.
        const focal::Point beam = (side.focalPoint - side.exitPoint).normalized();
        return beam.dot(side.exitPoint - path.interfacePoint) / m_settings.partVelocity;
    }
    return path.pathLength / m_settings.partVelocity;
}

void DelayLawJob::computeContactSide(int side)
{
    for (int i = 0; i < m_laws.size(); ++i) {
        const focal::LawSide& law = m_laws.at(i).sides[size_t(side)];
        DelayHalf& half = m_delays[i].halves[size_t(side)];
        QVector<double> times(law.elements.size());
        // Inactive elements still enter the maximum in finishHalf(), so they get a placeholder
        // below any non-negative time.
        for (int e = 0; e < times.size(); ++e)
            times[e] = law.elements.at(e).active ? elementTime(law, e) * delayUnitFactor : -1.0;
        half.wedgeTime = 0.0;
        if (!law.unfocused)
            half.partTime = law.partPath / m_settings.partVelocity * delayUnitFactor;
        finishHalf(times, law, half);
    }
}

void DelayLawJob::computeWedgeSide(int side, double wedgeVelocity)
{
    for (int i = 0; i < m_laws.size(); ++i) {
        const focal::LawSide& law = m_laws.at(i).sides[size_t(side)];
        DelayHalf& half = m_delays[i].halves[size_t(side)];
        QVector<double> times(law.elements.size());
        for (int e = 0; e < times.size(); ++e) {
            const focal::ElementPath& path = law.elements.at(e);
            if (!path.active) {
                times[e] = 0.0;
                continue;
            }
            // Only the element's start moves; wedgeTime below keeps the real aperture centre, so
            // the offset shows up in referenceDelay.
            const focal::Point start = path.elementCentre + virtualOffset(law, i, wedgeVelocity);
            times[e] = ((start - path.interfacePoint).norm() / wedgeVelocity + elementTime(law, e)) * delayUnitFactor;
        }
        half.wedgeTime = (law.apertureCentre - law.exitPoint).norm() / wedgeVelocity * delayUnitFactor;
        if (!law.unfocused)
            half.partTime = law.partPath / m_settings.partVelocity * delayUnitFactor;
        finishHalf(times, law, half);
    }
}

// A positive offset moves the start back along the central ray, which lengthens the wedge path.
// Laws beyond the end of the offset list are not shifted.
focal::Point DelayLawJob::virtualOffset(const focal::LawSide& side, int law, double wedgeVelocity) const
{
    const QVector<double>& offsets = m_settings.lawTimeOffsets;
    if (law < 0 || law >= offsets.size() || fuzzyEqual(offsets.at(law), 0.0, offsetTolerance))
        return focal::Point::Zero();
    const focal::Point centralRay = (side.exitPoint - side.apertureCentre).normalized();
    return -(offsets.at(law) * wedgeVelocity * offsetLengthFactor) * centralRay;
}

void DelayLawJob::finishHalf(const QVector<double>& times, const focal::LawSide& side, DelayHalf& half)
{
    // The slowest element fires first with delay 0: times 10, 12 and 11 give delays 2, 0 and 1.
    // With wedge and part times summing to 9, referenceDelay is 3.
    const double latest = times.isEmpty() ? 0.0 : *std::max_element(times.cbegin(), times.cend());
    for (int e = 0; e < half.elements.size() && e < times.size(); ++e) {
        DelayEntry& entry = half.elements[e];
        entry.active = side.elements.at(e).active;
        if (entry.active)
            entry.delay = delayLawsRounded(latest - times.at(e));
    }
    half.referenceDelay = delayLawsRounded(latest - (half.wedgeTime + half.partTime));
}

} // namespace hmi::geometry

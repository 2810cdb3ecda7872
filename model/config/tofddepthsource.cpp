/*
 * Converts a sample position on an A-scan to the depth of a diffracting point and back, and gives
 * the rate at which that depth changes with time. The constructor rejects unusable divisors and
 * non-finite terms once, so the evaluation methods divide without checking again. Depth and rate
 * both start from terms(), which turns a position into a corrected time and a radicand, while
 * positionOfDepth inverts the same formula. The unit preference is applied only to results going
 * out and to a depth coming in, never inside the geometry.
 */
#include "model/config/tofddepthsource.h"

#include "base/exception.h"
#include "base/numeric.h"
#include "param/displayunits.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <cmath>

namespace hmi::model {

using namespace hmi::param;

const double TofdDepthSource::depthToDisplay = units::B;
const double TofdDepthSource::depthFromDisplay = units::A;

TofdDepthSource::TofdDepthSource(const double& samplePeriod, const double& timeOffset, const double& referenceTime,
                                 const double& timeCorrection, const double& separation, const double& velocity,
                                 bool convertUnits)
    : m_samplePeriod(samplePeriod)
    , m_timeOffset(timeOffset)
    , m_referenceTime(referenceTime)
    , m_timeCorrection(timeCorrection)
    , m_halfSeparation(0.5 * separation)
    , m_velocity(velocity)
    , m_convertUnits(convertUnits)
{
    // Both are divisors: a denormal one overflows what it divides as surely as 0 does.
    const auto usableDivisor = [](double value) { return std::isnormal(value) && value > 0.0; };
    if (!usableDivisor(samplePeriod) || !usableDivisor(velocity))
        throw Exception(QStringLiteral("A depth source needs a positive sample period and sound velocity "
                                       "(sample period %1, velocity %2)")
                            .arg(samplePeriod)
                            .arg(velocity),
                        FileError);
    // A NaN separation would slip past the radicand tests below, because comparisons with NaN are
    // false, and come out as a NaN depth.
    for (double term : {timeOffset, referenceTime, timeCorrection, separation}) {
        if (!std::isfinite(term))
            throw Exception(QStringLiteral("A depth source needs finite times and a finite separation "
                                           "(offset %1, reference %2, correction %3, separation %4)")
                                .arg(timeOffset)
                                .arg(referenceTime)
                                .arg(timeCorrection)
                                .arg(separation),
                            FileError);
    }
}

bool TofdDepthSource::terms(double position, double& corrected, double& radicand) const
{
    // With period 0.01, offset 2, reference 5 and correction 3, position 1000 is time 12 and
    // corrected time 10. At velocity 6 the path is 60, and a separation of 36 leaves the radicand
    // 3600 - 1296 = 2304.
    const double time = position * m_samplePeriod + m_timeOffset;
    const bool reached = time >= m_referenceTime;
    corrected = reached ? time - m_referenceTime + m_timeCorrection : 0.0;
    const double path = m_velocity * corrected;
    radicand = path * path - 4.0 * m_halfSeparation * m_halfSeparation;
    return reached;
}

bool TofdDepthSource::displaysAlternativeUnits() const
{
    // The preference is read on each call, so a source that converts follows a change of units
    // without being rebuilt.
    if (!m_convertUnits)
        return false;
    ParamSysLocker locker(false);
    Param* root = locker.root();
    if (!root || !root->hasChild(QLatin1String(prefsSectionName)))
        return false;
    Param* prefs = root->child(QLatin1String(prefsSectionName));
    // The unit system has to be the first child of the section; an empty section or a first child
    // of another type counts as the standard units.
    const auto* system =
        prefs->childCount() > 0 ? dynamic_cast<const IntLeaf*>(prefs->childAt(0)) : nullptr;
    return system && system->value() == 1;
}

double TofdDepthSource::depthAt(double position) const
{
    double corrected = 0.0;
    double radicand = 0.0;
    // The return value can be ignored: before the reference time the corrected time is 0, so the
    // radicand is at most 0 and the next test catches it.
    terms(position, corrected, radicand);
    if (radicand <= 0.0)
        return 0.0;
    const double depth = 0.5 * std::sqrt(radicand);
    return displaysAlternativeUnits() ? depth * depthToDisplay : depth;
}

double TofdDepthSource::depthRateAt(double position) const
{
    double corrected = 0.0;
    double radicand = 0.0;
    if (!terms(position, corrected, radicand) || radicand <= 0.0)
        return 0.0;
    const double root = std::sqrt(radicand);
    if (root == 0.0)
        return 0.0;
    // This is the derivative of 0.5 * sqrt((v*s)^2 - 4h^2) by the corrected time s: with v = 6, s
    // = 10 and a root of 48 it gives 360 / 96 = 3.75.
    const double rate = m_velocity * m_velocity * corrected / (2.0 * root);
    return displaysAlternativeUnits() ? rate * depthToDisplay : rate;
}

double TofdDepthSource::positionOfDepth(double depth) const
{
    if (depth < 0.0)
        depth = 0.0;
    // The depth must be back in the stored units before it is combined with the half separation.
    if (displaysAlternativeUnits())
        depth *= depthFromDisplay;
    // Inverse of depthAt: depth 24 with half separation 18 and velocity 6 gives 2 * 30 / 6 = 10,
    // then 10 - 3 + 5 - 2 = 10, which a period of 0.01 turns into position 1000.
    const double time = 2.0 * std::sqrt(m_halfSeparation * m_halfSeparation + depth * depth) / m_velocity
                        - m_timeCorrection + m_referenceTime - m_timeOffset;
    if (time < 0.0)
        return (m_referenceTime - m_timeOffset) / m_samplePeriod;
    return time / m_samplePeriod;
}

bool TofdDepthSource::equals(const ValueSource* other) const
{
    // A null pointer or a source of another class fails the cast and compares as different.
    const auto* source = dynamic_cast<const TofdDepthSource*>(other);
    if (!source)
        return false;
    return fuzzyEqual(m_samplePeriod, source->m_samplePeriod, tolerance)
           && fuzzyEqual(m_timeOffset, source->m_timeOffset, tolerance)
           && fuzzyEqual(m_referenceTime, source->m_referenceTime, tolerance)
           && fuzzyEqual(m_timeCorrection, source->m_timeCorrection, tolerance)
           && fuzzyEqual(m_halfSeparation, source->m_halfSeparation, tolerance)
           && fuzzyEqual(m_velocity, source->m_velocity, tolerance) && m_convertUnits == source->m_convertUnits;
}

} // namespace hmi::model

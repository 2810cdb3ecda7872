/*
 * Converts a probe dimension into the number of sampling periods that sound needs to cross it and
 * return. scanSampleScale collects the dimension, the velocity and the rate under the parameter
 * lock, and samplesAcross does the arithmetic and throws when no finite count results.
 */
#include "model/config/scansamplescale.h"

#include "base/exception.h"
#include "model/config/probenode.h"
#include "model/config/scannode.h"
#include "param/paramsys.h"

#include <cmath>

namespace hmi::model {

using namespace hmi::param;

double scanSampleScale(const ScanNode& scan)
{
    ParamSysLocker locker;
    // An empty reference and a target of another type both give null here and raise the same
    // error.
    const auto* probe = dynamic_cast<const ProbeNode*>(scan.probeRef().tryTarget());
    if (!probe)
        throw Exception(scan.probeRef().path() + QStringLiteral(": the scan designates no probe to measure"),
                        NotFoundError);
    const double distance = probe->doubleValue(scan.isKind0or1() ? ProbeDefinitions::PitchPrimary
                                                                 : ProbeDefinitions::ElementSizePrimary);
    // Both values are derived: reading them computes them again when they are dirty.
    const double velocity = scan.velocity().value();
    const double rate = scan.childAs<DerivedLeaf<double>>(12)->value();
    return samplesAcross(distance, velocity, rate);
}

double samplesAcross(double length, double velocity, double samplingRate)
{
    // Dividing before the checks is harmless with doubles: a zero gives infinity or no number. The
    // tests below are written as !(x > 0.0) so that they reject no number too.
    const double samplePeriod = 1.0 / samplingRate;
    const double samples = length / (velocity * roundTripMillimetres * samplePeriod);
    // A velocity or rate so small that the product vanishes gives no finite count either.
    if (!(velocity > 0.0) || !std::isfinite(velocity) || !(samplingRate > 0.0) || !std::isfinite(samplePeriod) ||
        !std::isfinite(samples))
        throw Exception(QStringLiteral("No sample count for %1 mm at %2 m/s and %3 samples per microsecond")
                            .arg(length)
                            .arg(velocity)
                            .arg(samplingRate),
                        ValueError);
    return samples;
}

} // namespace hmi::model

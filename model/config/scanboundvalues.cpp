/*
 * Computes a scan's timing figures and the flat shapes of its beams. Free functions hold the
 * arithmetic, while the leaves and lists fetch the inputs from the scan and keep the results. For
 * timing, the scan area's records are reduced to their largest end and length, which are then put
 * on the sample grid. For geometry, the beam outline table gives one footprint per beam and a row
 * of sample points along it. Source tables are refreshed before their arrays are read.
 */
#include "model/config/scanboundvalues.h"

#include "base/exception.h"
#include "base/planegeometry.h"
#include "model/config/scanbeamtables.h"

#include <QCoreApplication>

#include <cmath>

namespace hmi::model {

using namespace hmi::param;

namespace {
using BoundK = ScanBoundConstants;
}

// Converts m to a whole number of samples at the given rate and back to a time. The fraction is
// cut off after roundingAddend is added, so a sum of 12.7 counts as 12 samples.
double sampleGridValue(double m, double rate)
{
    const double samples = m / BoundK::gridDivisor * rate + BoundK::roundingAddend;
    double count = 0.0;
    // The cases keep the integer conversion within its range: 4294967296 is one more than a
    // quint32 holds, so larger counts are truncated as doubles. NaN passes through, and zero or
    // negative sums leave the count at 0.
    if (std::isnan(samples))
        count = samples;
    else if (samples >= 4294967296.0)
        count = std::trunc(samples);
    else if (samples > 0.0)
        count = double(quint32(samples));
    return count / rate * BoundK::timeScale;
}

double cycleTime(unsigned c, double rate, double duration)
{
    // The count is widened before ten is added, so a large c cannot wrap around. A c of 54 gives
    // 64 periods.
    return (double(c) + 10.0) / rate * BoundK::timeScale + duration;
}

double scanTotalTime(const TotalTimeInputs& in)
{
    const double total = in.alignedEnd + (in.cycle + in.timeOffset + in.travel) + in.probeTime + in.flaggedTime;
    const double lengthTerm = in.alignedLength + in.probeValue;
    // Only the larger of the two waits is added, not both. With an aligned length of 300 and a
    // probe value of 50, an optional delay of 400 adds 400, and one of 200 adds 350.
    return total + (lengthTerm > in.optionalDelay ? lengthTerm : in.optionalDelay);
}

namespace {

ScanAreaExtent scanAreaExtent(const ScanNode& scan)
{
    auto* area = scan.childAs<ScanAreaTable>(60);
    area->refresh();
    ScanAreaExtent extent;
    bool any = false;
    for (const ScanAreaRecord& record : area->first()) {
        // The two ints are added first.
        const double end = double(record.firstInt + record.secondInt) + record.firstDouble + record.secondDouble;
        const double length = double(record.secondInt);
        // The first record seeds both maxima, so negative values are not hidden by a starting
        // zero. The two are taken separately and may come from different laws: ends of 301 and 350
        // with lengths of 150 and 120 give 350 and 150.
        extent.end = any ? qMax(extent.end, end) : end;
        extent.length = any ? qMax(extent.length, length) : length;
        any = true;
    }
    return extent;
}

double scanDoubleChild(const ScanNode& scan, int number)
{
    return dynamic_cast<ValueLeaf<double>&>(*scan.child(number)).value();
}

bool alignedEndRule(const ScanNode& scan, double& value)
{
    value = sampleGridValue(scanAreaExtent(scan).end, scanDoubleChild(scan, 12));
    return true;
}

bool alignedLengthRule(const ScanNode& scan, double& value)
{
    value = sampleGridValue(scanAreaExtent(scan).length, scanDoubleChild(scan, 12));
    return true;
}

bool rateRatioRule(const ScanNode& scan, double& value)
{
    // Dividing by timeScale / child 80 multiplies by child 80, so the result grows with children
    // 34 and 80 and falls as child 14 grows.
    value = (scanDoubleChild(scan, 34) / scanDoubleChild(scan, 14)) * BoundK::ratioScale / (BoundK::timeScale / scanDoubleChild(scan, 80));
    return true;
}

void followScanChildren(Param* node, ScanNode* scan, std::initializer_list<int> numbers)
{
    for (int number : numbers)
        node->addDependencyOnce(scan->child(number));
}

} // namespace

SampleAlignedEndLeaf::SampleAlignedEndLeaf(Param* parent, const QString& name, ScanNode* scan)
    : UnguardedResult(parent, name, scan, alignedEndRule)
{
}

SampleAlignedLengthLeaf::SampleAlignedLengthLeaf(Param* parent, const QString& name, ScanNode* scan)
    : UnguardedResult(parent, name, scan, alignedLengthRule)
{
}

ScanRateRatioLeaf::ScanRateRatioLeaf(Param* parent, const QString& name, ScanNode* scan)
    : UnguardedResult(parent, name, scan, rateRatioRule)
{
    // These are the children rateRatioRule reads; a child added to the rule must be added here
    // too, or its changes are not followed.
    followScanChildren(this, scan, {34, 14, 80});
}

RoundedReciprocalLeaf::RoundedReciprocalLeaf(Param* parent, const QString& name, ScanNode* scan)
    : UnguardedResult(parent, name)
    , m_scan(scan)
{
    followScanChildren(this, scan, {14, 35});
}

double RoundedReciprocalLeaf::rounded(const double& value) const
{
    // Two decimals give a step of 0.01. A very large number of decimals underflows the step to 0,
    // which is caught before the division below.
    const double step = std::pow(10.0, -decimals());
    if (step == 0.0)
        return BoundK::zeroStepValue;
    // Rounding works on the magnitude and the sign is put back afterwards, so x and -x round to
    // mirror images.
    const double magnitude = std::trunc((std::fabs(value) + step * BoundK::roundingAddend) / step) * step;
    return value < 0 ? -magnitude : magnitude;
}

bool RoundedReciprocalLeaf::recompute() const
{
    const double x = BoundK::reciprocalScale / ((2.0 * scanDoubleChild(*m_scan, 14) * scanDoubleChild(*m_scan, 35)) / BoundK::timeScale);
    store(rounded(x));
    return true;
}

// --- footprints and sample points ---------------------------------------------------------

namespace {

// Each edge comes as a point and a direction, and their sum is the second point the intersection
// needs. Without a valid intersection the exception ends the whole footprint computation, not just
// this beam.
Vector2 footprintCorner(const Vector2& a, const Vector2& aDirection, const Vector2& b, const Vector2& bDirection)
{
    const Vector2 aEnd = a + aDirection;
    const Vector2 bEnd = b + bDirection;
    const PointRecord point = intersectSegments({a.x(), a.y(), aEnd.x(), aEnd.y()}, {b.x(), b.y(), bEnd.x(), bEnd.y()});
    if (!point.valid)
        throw Exception(QCoreApplication::translate("hmi::model::LawFootprintList",
                                                    "Two edges of a beam's footprint do not meet."),
                        5);
    return {point.x, point.y};
}

Vector2 outlinePointXz(const BeamOutlineRecord& record, int first)
{
    // Points are stored as x, y, z; y is skipped, so the near point at 12 reads values 12 and 14.
    return {record.values[first], record.values[first + 2]};
}

} // namespace

QVector<Quad2D> lawFootprints(const QVector<BeamOutlineRecord>& outlines, bool kindZero)
{
    QVector<Quad2D> quads;
    if (outlines.isEmpty())
        return quads;
    // Beams running towards smaller x swap their boundaries, so that edge3 is taken from the same
    // side whichever way the laws run. A single outline is never reversed.
    const bool reversed = outlines.last().values[12] < outlines.first().values[12];
    for (const BeamOutlineRecord& record : outlines) {
        const double c = record.values[19];
        const double s = record.values[20];
        const Vector2 across(-c, s);
        const Vector2 nearPoint = outlinePointXz(record, 12);
        const Vector2 farPoint = outlinePointXz(record, 15);
        const Vector2 boundary1 = outlinePointXz(record, BeamOutlineRecord::Boundary1X);
        // The second stored value of the pair goes into x and the first into z; direction2 is read
        // the same way.
        const Vector2 direction1(record.values[5], record.values[4]);
        const Vector2 boundary2 = outlinePointXz(record, BeamOutlineRecord::Boundary2X);
        const Vector2 direction2(record.values[11], record.values[10]);
        const Vector2& edge3 = reversed ? boundary2 : boundary1;
        const Vector2& edge3Direction = reversed ? direction2 : direction1;
        const Vector2& edge4 = reversed ? boundary1 : boundary2;
        const Vector2& edge4Direction = reversed ? direction1 : direction2;
        // For kind zero the sides move along the across direction: with c = 1 and s = 0 it is (-1,
        // 0), so edge3 moves by -footprintMargin in x and edge4 by +footprintMargin. Other kinds
        // shift both sides along x only.
        const Vector2 offset1 = kindZero ? Vector2(BoundK::footprintMargin * across) : Vector2(BoundK::footprintShift, 0.0);
        const Vector2 offset2 = kindZero ? Vector2(-BoundK::footprintMargin * across) : Vector2(BoundK::footprintMargin, 0.0);
        // The corners go round the quad: near and far on edge3, then far and near on edge4.
        quads.append({footprintCorner(nearPoint, across, edge3, edge3Direction) + offset1,
                      footprintCorner(farPoint, across, edge3, edge3Direction) + offset1,
                      footprintCorner(farPoint, across, edge4, edge4Direction) + offset2,
                      footprintCorner(nearPoint, across, edge4, edge4Direction) + offset2});
    }
    return quads;
}

// Points are stored beam by beam, count for each, so with 5 per beam, point 2 of the second beam
// is at index 7. A count of 0 or less gives an empty list.
QVector<Vector2> lawSamplePoints(const QVector<BeamOutlineRecord>& outlines, int count)
{
    QVector<Vector2> points;
    if (count <= 0)
        return points;
    // A single point per beam is its near point, not 0 / 0 of the way.
    const double spacing = double(count) - BoundK::reciprocalScale;
    for (const BeamOutlineRecord& record : outlines) {
        const Vector2 a = outlinePointXz(record, 12);
        const Vector2 b = outlinePointXz(record, 15);
        for (int j = 0; j < count; ++j)
            points.append(spacing == 0.0 ? a : Vector2(a + (b - a) * (double(j) / spacing)));
    }
    return points;
}

LawFootprintList::LawFootprintList(Param* parent, const QString& name, ScanNode* scan)
    : DerivedArrayParam<Quad2D>(parent, name)
    , m_scan(scan)
{
    addSource(scan->child(63));
    addSource(scan->child(2));
}

bool LawFootprintList::recompute()
{
    ParamSysLocker locker;
    BeamOutlineTable& table = m_scan->beamTable();
    table.refresh();
    // Clearing first means that a footprint that throws leaves the list empty rather than holding
    // the previous outlines' quads.
    m_first.clear();
    m_first = lawFootprints(table.first(), m_scan->isKind0());
    return true;
}

LawSamplePointList::LawSamplePointList(Param* parent, const QString& name, ScanNode* scan)
    : DerivedArrayParam<Vector2>(parent, name)
    , m_scan(scan)
{
    // Both inputs of recompute() are sources: the outlines and the number of points per beam.
    addSource(scan->child(63));
    addSource(scan->child(49));
}

bool LawSamplePointList::recompute()
{
    ParamSysLocker locker;
    BeamOutlineTable& table = m_scan->beamTable();
    table.refresh();
    m_first.clear();
    m_first = lawSamplePoints(table.first(), dynamic_cast<IntLeaf&>(*m_scan->child(49)).value());
    return true;
}

} // namespace hmi::model

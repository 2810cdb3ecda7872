/*
 * Turns coordinates into sample indices and back for one scan. Start, end and counts are looked up
 * by child number at each call and nothing is cached. The conversions take the tree lock and then
 * call getters that take it again, so the lock has to nest; the outer one keeps all reads of a
 * conversion in one state of the tree.
 */
#include "model/config/axismapping.h"

#include "base/exception.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "param/paramsys.h"

namespace hmi::model {

using namespace hmi::param;

namespace {

// The scan's children the axis reads.
enum AxisChild {
    AxisStartChild = 33,
    AxisEndChild = 35,
    LowerLimitChild = 37,
    UpperLimitChild = 38,
    PointCountChild = 40,
    EffectiveCountChild = 43,
    DisplayOffsetChild = 48,
    LawCountChild = 61,
};

template <typename T>
T childValue(const ScanNode& scan, int number)
{
    // A missing child and a child of another value type both give null here, so both end in the
    // same exception.
    auto* leaf = dynamic_cast<ValueLeaf<T>*>(scan.child(number));
    if (!leaf)
        throw Exception(QStringLiteral("The scan has no axis value %1").arg(number), ValueError);
    return leaf->value();
}

} // namespace

int indexFromRange(double x, double start, double end, int count)
{
    // With 101 points from 0 to 50, x = 12.5 gives 100 · 0.25 + 0.5 = 25.5, hence index 25. Start
    // and end must differ.
    return saturatedInt(double(count - 1) * (x - start) / (end - start) + double(AxisMapping::roundingOffset));
}

AxisMapping::AxisMapping(Param* holder)
    : m_holder(holder)
{
}

AxisMapping::~AxisMapping() = default;

ScanNode& AxisMapping::scan() const
{
    ScanNode* scan = scanOf(m_holder);
    if (!scan)
        throw Exception(QStringLiteral("%1 carries no scan for a sampled axis").arg(m_holder ? m_holder->path() : QString()),
                        ValueError);
    return *scan;
}

int AxisMapping::count() const
{
    ParamSysLocker locker;
    return childValue<qint32>(scan(), PointCountChild);
}

int AxisMapping::count2() const
{
    ParamSysLocker locker;
    return childValue<qint32>(scan(), EffectiveCountChild);
}

int AxisMapping::count3() const
{
    ParamSysLocker locker;
    return childValue<qint32>(scan(), LawCountChild);
}

double AxisMapping::minimum() const
{
    ParamSysLocker locker;
    return childValue<double>(scan(), AxisStartChild);
}

double AxisMapping::maximum() const
{
    ParamSysLocker locker;
    return childValue<double>(scan(), AxisEndChild);
}

int AxisMapping::indexOf(double x) const
{
    ParamSysLocker locker;
    return indexFromRange(x, minimum(), maximum(), count());
}

double AxisMapping::valueAt(int index) const
{
    ParamSysLocker locker;
    const double start = minimum();
    // The step is the span over count: 100 points from 0 to 50 put index 99 at 49.5.
    return start + index * (maximum() - start) / double(quint32(count()));
}

int AxisMapping::currentIndex() const
{
    ParamSysLocker locker;
    return saturatedInt(childValue<double>(scan(), DisplayOffsetChild));
}

void AxisMapping::offsetChild(double& lower, double& upper) const
{
    ParamSysLocker locker;
    const ScanNode& axisScan = scan();
    lower = childValue<double>(axisScan, LowerLimitChild);
    upper = childValue<double>(axisScan, UpperLimitChild);
}

} // namespace hmi::model

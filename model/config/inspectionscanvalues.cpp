#include "model/config/inspectionscanvalues.h"

#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "param/paramsys.h"

namespace hmi::model {

using namespace hmi::param;

namespace {

// Which of the scan's members the inspection reads, chosen by their part in its spans:
// - The first total is the scan's total time of a pulse cycle: the inspection adds the
//   cycles of its scans into the time of one acquisition step, which the frame count
//   multiplies into the index span.
// - The second total is the sample-aligned end of the scan's area, the time at which the
//   area's farthest beam ends on the sample grid (itself the first term of the total
//   time). The spans add these up and the encoder length check holds the sum against the
//   scan axis, so it has to stay 0 while nothing is laid out: the area holds no beam
//   until it is built, and a new configuration then passes its checks. The total time
//   would not: on a new scan it is thousands, the axis 100.
// - The two factors are the scan's rate ratio (first) and its squared ratio (second).
//   Both are measured against the scan's pulse period, which cancels in their quotient;
//   a scan without a pulse rate has a rate ratio of 0 and so no share of the span value.
// - The count is the scan's law count: the beams one cycle fires.
// - The acquisition code follows the channel step, the int leaf every scan starts at 1
//   following the channel base, and the filter mode, the scan's option leaf.
constexpr int inspectionFirstTotalChild = TotalTimeChild;
constexpr int inspectionSecondTotalChild = 70;
constexpr int inspectionFirstFactorChild = RateRatioChild;
constexpr int inspectionSecondFactorChild = RatioSquaredChild;
constexpr int inspectionCountChild = 61;
constexpr int inspectionIntegerChild = 4;

template <typename T>
ValueLeaf<T>* inspectionScanLeaf(const ScanNode& scan, int number)
{
    return dynamic_cast<ValueLeaf<T>*>(scan.child(number));
}

} // namespace

InspectionScanValues InspectionScanValues::of(const Param* element)
{
    ParamSysLocker locker(true);
    const ScanNode* scan = element ? scanOf(const_cast<Param*>(element)) : nullptr;
    return scan ? of(*scan) : InspectionScanValues();
}

InspectionScanValues InspectionScanValues::of(const ScanNode& scan)
{
    ParamSysLocker locker(true);
    InspectionScanValues values;
    values.firstTotal = inspectionScanLeaf<double>(scan, inspectionFirstTotalChild);
    values.secondTotal = inspectionScanLeaf<double>(scan, inspectionSecondTotalChild);
    values.firstFactor = inspectionScanLeaf<double>(scan, inspectionFirstFactorChild);
    values.secondFactor = inspectionScanLeaf<double>(scan, inspectionSecondFactorChild);
    values.count = inspectionScanLeaf<qint32>(scan, inspectionCountChild);
    values.integerLeaf = scan.child(inspectionIntegerChild);
    values.optionLeaf = &scan.optionLeaf();
    return values;
}

double InspectionScanValues::read(const ValueLeaf<double>* leaf)
{
    return leaf ? leaf->value() : 0.0;
}

qint32 InspectionScanValues::read(const ValueLeaf<qint32>* leaf)
{
    return leaf ? leaf->value() : 0;
}

} // namespace hmi::model

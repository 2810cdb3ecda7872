#include "model/config/inspectionscanvalues.h"

#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "param/paramsys.h"

namespace hmi::model {

using namespace hmi::param;

InspectionScanValues InspectionScanValues::of(const Param* element)
{
    ParamSysLocker locker(true);
    InspectionScanValues values;
    const ScanNode* scan = element ? scanOf(const_cast<Param*>(element)) : nullptr;
    if (!scan)
        return values;
    values.firstTotal = dynamic_cast<ValueLeaf<double>*>(scan->child(FirstTotalChild));
    values.secondTotal = dynamic_cast<ValueLeaf<double>*>(scan->child(SecondTotalChild));
    values.firstFactor = dynamic_cast<ValueLeaf<double>*>(scan->child(FirstFactorChild));
    values.secondFactor = dynamic_cast<ValueLeaf<double>*>(scan->child(SecondFactorChild));
    values.count = dynamic_cast<ValueLeaf<qint32>*>(scan->child(CountChild));
    values.integerLeaf = scan->child(IntegerLeafChild);
    values.optionLeaf = scan->child(OptionLeafChild);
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

#include "model/config/inspectionscanvalues.h"

#include "param/paramsys.h"

namespace hmi::model {

using namespace hmi::param;

namespace {

Param* childNamed(const Param* element, const char* name)
{
    const QString key = QLatin1String(name);
    return element->hasChild(key) ? element->child(key) : nullptr;
}

} // namespace

InspectionScanValues InspectionScanValues::of(const Param* element)
{
    ParamSysLocker locker(true);
    InspectionScanValues values;
    if (!element)
        return values;
    values.firstTotal = dynamic_cast<ValueLeaf<double>*>(childNamed(element, firstTotalName));
    values.secondTotal = dynamic_cast<ValueLeaf<double>*>(childNamed(element, secondTotalName));
    values.firstFactor = dynamic_cast<ValueLeaf<double>*>(childNamed(element, firstFactorName));
    values.secondFactor = dynamic_cast<ValueLeaf<double>*>(childNamed(element, secondFactorName));
    values.count = dynamic_cast<ValueLeaf<qint32>*>(childNamed(element, countName));
    values.integerLeaf = childNamed(element, integerLeafName);
    values.optionLeaf = childNamed(element, optionLeafName);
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

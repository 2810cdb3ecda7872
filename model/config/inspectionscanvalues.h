#pragma once
// The members of a scan that the inspection settings read: the derived values their
// spans are computed from and the two leaves whose changes reach the acquisition code.
// They are found below the scan list's element by their stored names; a scan class
// without one of them leaves it null, and it then counts as absent (0).

#include "param/derivedleaf.h"

namespace hmi::model {

struct InspectionScanValues
{
    static constexpr char firstTotalName[] = "firstTotal";
    static constexpr char secondTotalName[] = "secondTotal";
    static constexpr char firstFactorName[] = "firstFactor";
    static constexpr char secondFactorName[] = "secondFactor";
    static constexpr char countName[] = "lawCount";
    static constexpr char integerLeafName[] = "integerLeaf";
    static constexpr char optionLeafName[] = "optionLeaf";

    hmi::param::ValueLeaf<double>* firstTotal = nullptr;
    hmi::param::ValueLeaf<double>* secondTotal = nullptr;
    hmi::param::ValueLeaf<double>* firstFactor = nullptr;
    hmi::param::ValueLeaf<double>* secondFactor = nullptr;
    hmi::param::ValueLeaf<qint32>* count = nullptr;
    hmi::param::Param* integerLeaf = nullptr;
    hmi::param::Param* optionLeaf = nullptr;

    // Under the tree lock; element is an element of the configuration's scan list.
    static InspectionScanValues of(const hmi::param::Param* element);
    // The value of a leaf, refreshed first; 0 for an absent one.
    static double read(const hmi::param::ValueLeaf<double>* leaf);
    static qint32 read(const hmi::param::ValueLeaf<qint32>* leaf);
};

} // namespace hmi::model

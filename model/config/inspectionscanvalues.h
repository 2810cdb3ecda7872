#pragma once
// The members of a scan that the inspection settings read: the derived values their
// spans are computed from and the two leaves whose changes reach the acquisition code.
// They are the scan object's own children, named once in the table below (numbers of
// scanChildRows); an element that holds no scan gives none of them, and an absent
// member counts as 0.

#include "param/derivedleaf.h"

namespace hmi::model {

struct InspectionScanValues
{
    // The scan children that stand for the values the settings sum up: the path total,
    // the frame size, the sampling rate, the point density and the law count; the
    // channel step (which the scan sets to 1 and ties to its channel base) and the
    // filter option for the acquisition code.
    enum ScanChild : int {
        FirstTotalChild = 47,
        SecondTotalChild = 62,
        FirstFactorChild = 12,
        SecondFactorChild = 51,
        CountChild = 61,
        IntegerLeafChild = 4,
        OptionLeafChild = 25,
    };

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

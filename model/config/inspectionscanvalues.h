#pragma once
// The members of a scan that the inspection settings read: the derived values their
// spans are computed from and the two leaves whose changes reach the acquisition code.
// An element that carries no scan has none of them (each counts as 0).

#include "param/derivedleaf.h"

namespace hmi::model {

class ScanNode;

struct InspectionScanValues
{
    hmi::param::ValueLeaf<double>* firstTotal = nullptr;
    hmi::param::ValueLeaf<double>* secondTotal = nullptr;
    hmi::param::ValueLeaf<double>* firstFactor = nullptr;
    hmi::param::ValueLeaf<double>* secondFactor = nullptr;
    hmi::param::ValueLeaf<qint32>* count = nullptr;
    hmi::param::Param* integerLeaf = nullptr;
    hmi::param::Param* optionLeaf = nullptr;

    // Under the tree lock; element is an element of the configuration's scan list.
    static InspectionScanValues of(const hmi::param::Param* element);
    static InspectionScanValues of(const ScanNode& scan);
    // The value of a leaf, refreshed first; 0 for an absent one.
    static double read(const hmi::param::ValueLeaf<double>* leaf);
    static qint32 read(const hmi::param::ValueLeaf<qint32>* leaf);
};

// The combined span: the listed value's span (none while encoded) or the scans' span,
// whichever is smaller, as a rate; 0 when there is no span to combine.
double combinedSpanOf(double listedValue, bool encoded, double scanSpan);
// A scan's share of the span value, count · second / first factor; none without a
// first factor.
double spanShareOf(qint32 count, double firstFactor, double secondFactor);

} // namespace hmi::model

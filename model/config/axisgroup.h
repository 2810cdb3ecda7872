#pragma once
// The axis group of a scan: its extent children (end, length, offset and text) and the
// leaf they take their reach from. The extent end may follow a double leaf of the
// owning file by name; that leaf is the group's source, else the end itself is.

#include "param/valueleaf.h"

namespace hmi::model {

class ScanNode;

class AxisGroup
{
public:
    explicit AxisGroup(const ScanNode& scan)
        : m_scan(scan)
    {
    }

    // The leaf the extent end names, else the extent end.
    hmi::param::ValueLeaf<double>& sourceLeaf() const;
    // The source leaf's upper limit: how far the scan's axis can reach.
    double sourceValue() const;

private:
    const ScanNode& m_scan;
};

} // namespace hmi::model

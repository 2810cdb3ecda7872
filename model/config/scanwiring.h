#pragma once
// What the derived results of a scan follow: the registrations every scan entry makes
// (ScanEntry::linkDependencies), and the probe paths the results are bound with.

#include <QList>
#include <QStringList>

namespace hmi::model {

// Paths below a probe: the wedge's shape and the probe's element layout. Built once per
// process and shared.
const QList<QStringList>& scanPathsShort();
const QList<QStringList>& scanPathsLong();

// The scan's children that hold the four result groups, in group order.
inline constexpr int scanResultGroups[] = {81, 82, 85, 88};

class ScanNode;

// The first result group follows the part velocity that the scan's geometry mode (child
// 13) selects: the shear velocity for a mode other than 0, else the longitudinal one.
// Called by the wiring and again whenever the mode takes another value (set, read from
// a file or rolled back); does nothing before the group exists or outside a
// configuration.
void followGeometryMode(ScanNode& scan);

} // namespace hmi::model

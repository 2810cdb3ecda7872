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

} // namespace hmi::model

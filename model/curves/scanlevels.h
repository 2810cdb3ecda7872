#pragma once
// The levels of a scan that the curve cursors and the gate read and write:
// - the current level: the scan's gain in decibels (the same leaf the axis reads its
//   gain limits from); the computed curve cursor changes it, the amplitude curves are
//   scaled by its difference from a curve's reference;
// - the reference level: the amplitude, in percent of full screen height, that the
//   correction curve's adjustment brings an echo to;
// - the level offset of a beam: the level correction in decibels the scan's law table
//   gives that beam (scans of kinds 0 and 1; none for single-beam scans);
// - the adjustment period: the inspection's acquisition cycle (its scans' summed
//   cycle times, in microseconds), which paces the correction curve's adjustment.
// Callers hold the tree lock.
//
//     const double gain = scanCurrentLevel(*scan);
//     setScanCurrentLevel(*scan, gain + 6.0);   // false: refused, nothing written

#include "param/valueleaf.h"

namespace hmi::model {

class ScanNode;

hmi::param::DoubleLeaf* scanCurrentLevelLeaf(const ScanNode& scan);
double scanCurrentLevel(const ScanNode& scan);
// Stores a finite level that differs from the current one by more than levelTolerance,
// unless the leaf is write-protected in the running transaction. True when it stored.
inline constexpr double levelTolerance = 1e-9;
bool setScanCurrentLevel(const ScanNode& scan, double level);
double scanReferenceLevel(const ScanNode& scan);
// 0 for a beam outside the table, a scan without laws or corrections that are not there.
double scanLevelOffset(const ScanNode& scan, int beam);
// The inspection's adjustment period of the file the scan belongs to; 0 without one.
double adjustmentPeriod(const ScanNode& scan);

} // namespace hmi::model

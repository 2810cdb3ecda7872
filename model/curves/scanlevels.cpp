/*
 * Reaches from a scan to its gain, reference level, beam corrections and acquisition period, and
 * writes the gain. The functions that return a number answer 0 when a step on the way is missing,
 * so callers cannot tell a missing value from a real 0. No lock is taken here.
 */
#include "model/curves/scanlevels.h"

#include "base/numeric.h"
#include "model/config/familyonescanentry.h"
#include "model/config/inspectionnode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/config/scannodecommon.h"
#include "model/document/confignode.h"

#include <cmath>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The scan's children that hold the gain and the reference level.
constexpr int currentLevelChild = 38;
constexpr int referenceLevelChild = 24;

} // namespace

DoubleLeaf* scanCurrentLevelLeaf(const ScanNode& scan)
{
    // Null both for a missing child and for one of another type.
    return dynamic_cast<DoubleLeaf*>(scan.child(currentLevelChild));
}

double scanCurrentLevel(const ScanNode& scan)
{
    const DoubleLeaf* leaf = scanCurrentLevelLeaf(scan);
    return leaf ? leaf->value() : 0.0;
}

// False also means that the level was already there: asking for 6.0 when the leaf holds 6.0 writes
// nothing.
bool setScanCurrentLevel(const ScanNode& scan, double level)
{
    DoubleLeaf* leaf = scanCurrentLevelLeaf(scan);
    // A level that is no number would be saved with the file.
    if (!leaf || !std::isfinite(level) || leaf->isWriteProtected()
        || fuzzyEqual(leaf->value(), level, levelTolerance))
        return false;
    return leaf->setValue(level);
}

double scanReferenceLevel(const ScanNode& scan)
{
    const auto* leaf = dynamic_cast<const DoubleLeaf*>(scan.child(referenceLevelChild));
    return leaf ? leaf->value() : 0.0;
}

double scanLevelOffset(const ScanNode& scan, int beam)
{
    auto* entry = dynamic_cast<FamilyOneScanEntry*>(scan.entry());
    auto* common = entry ? dynamic_cast<ScanNodeCommon*>(entry->scanPart()) : nullptr;
    if (!common || beam < 0)
        return 0.0;
    const QVector<double> offsets = common->levelCorrections.corrections();
    // The table may be shorter than the beam count: with four corrections, beam 3 reads the last
    // one and beam 4 gets 0. A correction that is not finite also counts as none.
    if (beam >= offsets.size() || !std::isfinite(offsets.at(beam)))
        return 0.0;
    return offsets.at(beam);
}

double adjustmentPeriod(const ScanNode& scan)
{
    const ConfigNode* config = scan.config();
    const InspectionNode* inspection = config ? config->inspection() : nullptr;
    if (!inspection || !inspection->scanSpan())
        return 0.0;
    return inspection->scanSpan()->value();
}

} // namespace hmi::model

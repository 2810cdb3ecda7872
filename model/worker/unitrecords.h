#pragma once
// What the worker hands a processing unit, read from a file's configuration under the
// tree lock: the encoder record, the streams of the scans, and the encoder grid that
// the recorder stores encoded frames by. The grid is a copy, so that the recorder never
// takes the tree lock; the acquisition setup cannot change while a unit runs (the
// worker refuses such a transaction), so the copy stays true for a whole recording.

#include "base/unitconfig.h"
#include "model/worker/unitport.h"

#include <QVector>

namespace hmi::model {

class EncoderSetupNode;
class ScanListNode;

// Positions travel to and from units in counts of this many per unit of length.
constexpr double countsPerUnit = 1000.0;

// sign(v K) floor(|v K| + 1/2), saturated to 32 bits.
qint32 toCounts(double value);

// The 55-byte encoder record of the setup; all zero when no axis is encoded.
UnitConfig encoderRecord(const EncoderSetupNode& setup);
// The record that only tells whether the setup is encoded (first byte).
UnitConfig encodedFlagRecord(const EncoderSetupNode& setup);

// A stream per scan: the scan's sample count and a channel per law.
QVector<ScanStreamSpec> scanStreams(const ScanListNode& scans);

struct EncoderGrid
{
    struct Axis
    {
        bool active = false;
        double origin = 0.0;
        double step = 0.0;
        double lower = 0.0;
        double upper = 0.0;
        qint64 count = 0;
    };

    bool encoded = false;
    bool circular = false;
    double firstLength = 0.0;
    Axis axes[2];

    // Under the tree lock.
    static EncoderGrid of(const EncoderSetupNode& setup);
    // What EncoderSetupNode::contains and frameIndexAt answer for the setup copied.
    bool contains(double scanPosition, double indexPosition) const;
    qint64 frameIndexAt(double scanPosition, double indexPosition) const;
    // Where a frame at these positions (in counts) is stored: the circular scan axis
    // wrapped, -1 outside the grid.
    qint64 storageIndex(qint32 scanCounts, qint32 indexCounts) const;
};

} // namespace hmi::model

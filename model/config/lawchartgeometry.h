#pragma once
// What the law charts read of a phased-array scan: the law-range group a chart follows
// (its geometry mode, its interval, its laws, the window drawn over it and the option that
// chooses how the interval meets the laws), and the five ways a value of the interval
// becomes one sample index per law. The laws' paths are the beam table's (child 63):
// each law from the sample axis' start to its end along the beam, so a share of a path's
// length is the same share of the law's samples.

#include "model/config/lawcrossing.h"
#include "model/document/vectorpair.h"

#include <QList>
#include <QVector>

namespace hmi::param {
class Param;
}

namespace hmi::model {

class ScanNode;
struct BeamOutlineRecord;

// How a value of an interval meets each law's path, numbered in this order.
enum class LawIndexRoutine {
    // Sound path measured along each law from the scan's path start, on the law's own
    // length.
    OwnPath = 1,
    // Where the law meets the depth; a law that does not reach it has no sample.
    Depth = 2,
    // As Depth, but a law that does not reach the depth answers its nearer end.
    NearestDepth = 3,
    // The depth measured along the rays into a curved part.
    CurvedDepth = 4,
    // The same share of every law: the path from a whole-number origin over the first
    // law's length.
    SharedPath = 5,
};

// The routine for a geometry mode and option: mode 1 the shared path; modes 0 and 2 by
// the option (0 the curved or plain depth, 1 the nearest depth, any other the own path);
// any other mode the own path.
LawIndexRoutine lawIndexRoutine(int mode, int option, bool curved);

struct LawIndexInputs
{
    // Samples of one law.
    int samplesPerLaw = 0;
    // The sound path of each law's first sample (OwnPath).
    double pathStart = 0.0;
    // The origin of SharedPath, a whole number.
    qint64 origin = 0;
    // The radius of a curved part (CurvedDepth).
    double radius = 0.0;
};

// One sample index per law, 0 to samplesPerLaw - 1; -1 where the law's path does not
// reach the value (or the value is no number).
QVector<qint32> intervalToLawIndices(LawIndexRoutine routine, const LawSegmentList& laws, double value,
                                     const LawIndexInputs& inputs);

// The laws' paths of a beam table, near point to far point in x and z. The caller holds
// the tree lock.
LawSegmentList beamSegments(const QVector<BeamOutlineRecord>& table);

// The trim, in sample steps, taken off each end of a law's segment: the first and the
// last sample stand for the middle of their steps.
inline constexpr double lawTrimSteps = 0.5;
// The record of one law's segment: the value, and the segment from entry to exit with
// lawTrimSteps of its n steps taken off each end in x and z (y copied from each end).
// An n below 1 keeps the ends.
StVectorPair trimmedLawSegment(double value, const hmi::param::Point3& entry, const hmi::param::Point3& exit, int n);

// The law-range group a chart follows: A with the level window (the amplitude chart), B
// with the position window (the metal-path charts), or the third range's group C with its
// levels (the amplitude chart of every law); in the order of lawRangeRows.
enum class LawChartGroup {
    Level,
    Position,
    Third
};

struct LawChartSettings
{
    int geometryMode = 0;
    double intervalStart = 0.0;
    double intervalWidth = 0.0;
    qint32 firstLaw = 0;
    qint32 lawCount = 0;
    double windowCentre = 0.0;
    double windowHalfWidth = 0.0;
    // The third range's level (group C only).
    double level = 0.0;
    // The group's combination of its laws' ranges (LawCombination).
    int option = 0;
    // The value geometry mode 1 works with: the origin of the shared path.
    double modeValue = 0.0;
    // The laws run into a curved part; its radius.
    bool curved = false;
    double radius = 0.0;
    // The sound path of the laws' first samples.
    double pathStart = 0.0;
    // The laws' paths, one per law: in x and z, and their ends in space.
    LawSegmentList laws;
    QVector<hmi::param::Point3> lawEntries;
    QVector<hmi::param::Point3> lawExits;
    // Each law's own value (its beam angle).
    QVector<double> lawValues;
};

// The trimmed segment of every law of n samples: in geometry mode 0 each with the law's
// own value, in mode 1 each with the mode value; none in any other mode.
QList<StVectorPair> lawGeometry(const LawChartSettings& settings, int n);

// The group's settings of a scan of kind 0 or 1, laws refreshed first; false, writing
// nothing, for a scan of another kind. The caller holds the tree lock.
bool readLawChartSettings(const ScanNode& scan, LawChartGroup group, LawChartSettings& settings);
// The nodes those settings come from, for a chart to follow; none for a scan of another
// kind. The caller holds the tree lock.
QList<hmi::param::Param*> lawChartSources(const ScanNode& scan, LawChartGroup group);

} // namespace hmi::model

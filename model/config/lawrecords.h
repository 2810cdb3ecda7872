#pragma once
// The per-law records a scan captures (a level and a sample position on each law's
// path), their checks against the level and position windows, the merges of a new
// capture into the stored one, the corrections derived from them and their XML form.
// Everything here works on values; the record-list nodes hand in what they read from
// the scan under the tree lock.

#include "model/config/lawcrossing.h"
#include "model/document/vectorpair.h"

#include <QString>
#include <QVector>

class QDomDocument;
class QDomElement;

namespace hmi::model {

using LawRecordVector = QVector<StVectorPair>;

// Conversions between window levels and raw levels, and the level merge.
namespace lawrecord {
constexpr float levelToRawA = 10.0f;
constexpr double levelToRawB = 10.0;
constexpr float rawToLevel = 0.1f;
constexpr double dbFactor = 20.0;
constexpr double mergeThreshold = 0.5;
constexpr float gainBase = 10.0f;
constexpr double mergeScaleA = 10.0;
constexpr float mergeScaleB = 10.0f;
constexpr double valueTolerance = 1e-9;
} // namespace lawrecord

// A level in window units as a raw level.
int levelToRaw(double level);
double rawToLevelValue(double raw);

// --- level records ---------------------------------------------------------------------

// Sets the level of the records in [firstLaw, firstLaw + lawCount) to 0; indexes past
// the end are skipped.
void clearLevelRange(LawRecordVector& records, int firstLaw, int lawCount);
// The stored records merged with a new capture over a law range (the stored list is not
// changed). A law whose new level differs from the reference by less than the merge
// threshold, or whose levels or reference give no finite merge, keeps its level; the
// merged records keep only the value of the stored ones.
LawRecordVector mergeLevelRange(const LawRecordVector& current, const LawRecordVector& captured, int firstLaw,
                                int lawCount, double referenceLevel);
// The capture replaces the levels of the range unless one of them is already set, in
// which case the range is merged.
void mergeLevels(LawRecordVector& current, const LawRecordVector& captured, int firstLaw, int lawCount,
                 double referenceLevel);
bool levelsInsideWindow(const LawRecordVector& records, int start, int count, double low, double high);
double maximumLevelDeviation(const LawRecordVector& records, int start, int count, double referenceLevel);

// The per-law level corrections; false with a message when the reference or a level
// gives no finite correction.
bool levelCorrections(const LawRecordVector& records, double referenceLevel, QVector<double>& corrections,
                      QString& error);

// --- position records ------------------------------------------------------------------

// What maps a depth or a path position to a sample of each record's path.
struct SampleMapping
{
    int sampleCount = 0;
    int rangeMode = 1;
    bool curved = false;
    double pathOffset = 0;
    double radius = 0;
};

LawSegmentList recordSegments(const LawRecordVector& records);
// Where each record's sample lies on its segment: the point at sample / sampleCount of
// the way. A record without a sample (-1) answers (0, 0), "not reached"; segments
// without a record, or records without a segment, answer nothing; so does a count
// below 1.
PointList2D samplePoints(const LawSegmentList& segments, const LawRecordVector& records, int sampleCount);
// One sample index per record, -1 where the path does not reach `value`; empty when
// the crossings do not match the records.
QVector<qint32> mapToSamples(const SampleMapping& mapping, double value, const LawRecordVector& records);
LawRecordVector mergePositions(const SampleMapping& mapping, double reference, const LawRecordVector& current,
                               const LawRecordVector& captured);
bool positionsInsideWindow(const SampleMapping& mapping, double low, double high, const LawRecordVector& records);
double positionResidual(const SampleMapping& mapping, double reference, const LawRecordVector& records);
// The quadratic least-squares fit of the sample offsets; false with a message when a
// record cannot be mapped. An empty list with true when there is nothing to fit.
bool positionCorrections(const SampleMapping& mapping, double reference, double scale, double fitScale,
                         const LawRecordVector& records, const QString& ownerName, QVector<double>& corrections,
                         QString& error);

// --- XML -------------------------------------------------------------------------------

void writeLawRecords(QDomDocument& document, QDomElement& element, const QString& kindText,
                     const LawRecordVector& records);
enum class LawRecordRead {
    Read,
    OtherKind,
    BadElement,
    BadField
};
// Only a list read completely is put in `records`; anything else leaves it empty.
LawRecordRead readLawRecords(const QDomElement& element, const QString& kindText, LawRecordVector& records);

} // namespace hmi::model

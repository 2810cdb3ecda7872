/*
 * Computes on captured records, which are matched to laws by index. Levels are compared as raw
 * integers, a hundred to one window unit. Positions are sample indexes, set against those that
 * mapToSamples() finds where each recorded path meets a given depth or path position. Checks,
 * merges and corrections use these two scales, and the XML functions store the raw values. Nothing
 * here takes a lock or keeps state between calls, so a caller must pass records and scan values
 * that belong together.
 */
#include "model/config/lawrecords.h"

#include "model/config/pointtext.h"

#include "base/logger.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QLocale>

#include <Eigen/Dense>

#include <cmath>
#include <limits>

namespace hmi::model {

using namespace lawrecord;

namespace {

// More records than a scan can have laws are not read.
constexpr int maxStoredRecords = 8192;

// The writer and the reader share these names; changing one makes lists stored earlier unreadable.
constexpr char kindAttribute[] = "scanKind";
constexpr char entryTag[] = "entry";
constexpr char valueTag[] = "value";
constexpr char levelTag[] = "peakLevel";
constexpr char sampleTag[] = "sample";
constexpr char startTag[] = "pathStart";
constexpr char endTag[] = "pathEnd";

// qRound of a value that may not fit an int.
int roundedToInt(double value)
{
    // The comparisons are negated so that NaN, which fails every comparison, ends here as the
    // smallest int and never reaches qRound.
    if (!(value > double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(value < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return qRound(value);
}

// The records of [start, start + count) that exist.
int rangeEnd(int size, int start, int count)
{
    // The sum is taken in 64 bits because start + count may not fit an int. With size 10, start -3
    // and count 5 the end is 2, and rangeBegin() gives 0, so records 0 and 1 are visited. A start
    // past the end gives an empty loop.
    const qint64 end = qint64(start) + qint64(qMax(count, 0));
    return int(qBound<qint64>(0, end, size));
}

int rangeBegin(int start)
{
    return qMax(start, 0);
}

bool inRange(int i, int start, int count)
{
    // A negative count matches no index, as the upper bound then lies below start.
    return i >= start && qint64(i) < qint64(start) + qint64(count);
}

double decibels(double ratio)
{
    // A ratio of 10 gives 20. Zero gives minus infinity and a negative ratio NaN, so callers test
    // the result with isfinite.
    return dbFactor * std::log10(ratio);
}

Vector2 pointAt(const StVectorPair& record, double t)
{
    // The z coordinate goes into y of the vector; positionResidual() relies on this when it
    // compares depths. A t of 0 is the start of the path and 1 its end.
    const Vector2 start(record.first.x, record.first.z);
    const Vector2 end(record.second.x, record.second.z);
    return start + t * (end - start);
}

QString lawRecordText(const char* text)
{
    return QCoreApplication::translate("LawRecords", text);
}

} // namespace

int levelToRaw(double level)
{
    // A level of 1.5 becomes 150. Values beyond the int range stop at its limits.
    return roundedToInt(level * double(levelToRawA) * levelToRawB);
}

double rawToLevelValue(double raw)
{
    // The factor is a float 0.1, so 150 gives 1.5 only to float precision. Compare raw values
    // where equality matters.
    return raw * double(rawToLevel) / double(levelToRawA);
}

void clearLevelRange(LawRecordVector& records, int firstLaw, int lawCount)
{
    for (int i = rangeBegin(firstLaw), end = rangeEnd(records.size(), firstLaw, lawCount); i < end; ++i)
        records[i].shortField = 0;
}

LawRecordVector mergeLevelRange(const LawRecordVector& current, const LawRecordVector& captured, int firstLaw,
                                int lawCount, double referenceLevel)
{
    const double c = double(qint16(levelToRaw(referenceLevel)));
    LawRecordVector merged;
    merged.reserve(current.size());
    for (int i = 0; i < current.size(); ++i) {
        StVectorPair record;
        record.scalar = current.at(i).scalar;
        const qint16 kept = current.at(i).shortField;
        record.shortField = kept;
        if (inRange(i, firstLaw, lawCount) && i < captured.size()) {
            // A zero or negative level or reference has no decibel value: the law keeps
            // its level rather than a wrapped conversion.
            const double x = decibels(c / double(captured.at(i).shortField));
            const double e = (decibels(c / double(kept)) + x) / dbFactor;
            const double level = referenceLevel * mergeScaleA / std::pow(double(gainBase), e) * double(mergeScaleB);
            // The threshold is in decibels: against c = 100 a captured 95 is 0.45 away and changes
            // nothing, while 94 is 0.54 away and is merged. The bound on level keeps the truncated
            // value within a qint16.
            if (std::isfinite(x) && std::abs(x) >= mergeThreshold && std::isfinite(level)
                && std::abs(level) < double(std::numeric_limits<qint16>::max()) + 1.0)
                record.shortField = qint16(std::trunc(level));
        }
        merged.append(record);
    }
    return merged;
}

void mergeLevels(LawRecordVector& current, const LawRecordVector& captured, int firstLaw, int lawCount,
                 double referenceLevel)
{
    // The first capture is taken whole, including records outside the law range and their sample
    // positions.
    if (current.isEmpty()) {
        current = captured;
        return;
    }
    const int begin = rangeBegin(firstLaw);
    const int end = rangeEnd(current.size(), firstLaw, lawCount);
    bool anySet = false;
    for (int i = begin; i < end && !anySet; ++i)
        anySet = current.at(i).shortField != 0;
    // One level other than 0 in the range sends the whole range through the merge, whose records
    // carry no positions over from the stored ones. The plain copy below changes levels only.
    if (anySet) {
        current = mergeLevelRange(current, captured, firstLaw, lawCount, referenceLevel);
        return;
    }
    for (int i = begin; i < end && i < captured.size(); ++i)
        current[i].shortField = captured.at(i).shortField;
}

bool levelsInsideWindow(const LawRecordVector& records, int start, int count, double low, double high)
{
    // The limits are rounded to raw levels before comparing, and both belong to the window. A
    // range without records counts as inside.
    const int rawLow = levelToRaw(low);
    const int rawHigh = levelToRaw(high);
    for (int i = rangeBegin(start), end = rangeEnd(records.size(), start, count); i < end; ++i) {
        const int level = records.at(i).shortField;
        if (level < rawLow || level > rawHigh)
            return false;
    }
    return true;
}

double maximumLevelDeviation(const LawRecordVector& records, int start, int count, double referenceLevel)
{
    const int c = levelToRaw(referenceLevel);
    double result = 0.0;
    for (int i = rangeBegin(start), end = rangeEnd(records.size(), start, count); i < end; ++i) {
        // 64 bits are needed because c may sit at a limit of int.
        const qint64 d = std::abs(qint64(records.at(i).shortField) - qint64(c));
        // The result is held in window units and compared as raw. With reference 1.0 and levels 90
        // and 125 the distances are 10 and 25, so the answer is about 0.25. No records give 0.
        if (levelToRaw(result) < d)
            result = rawToLevelValue(double(d));
    }
    return result;
}

bool levelCorrections(const LawRecordVector& records, double referenceLevel, QVector<double>& corrections,
                      QString& error)
{
    corrections.clear();
    for (const StVectorPair& record : records) {
        const qint16 s = record.shortField;
        // Level 0 means no level is set and gives a correction of 0 dB. With reference 1.0, a raw
        // level of 50 gives 20 * log10(2), about 6.02 dB.
        const double r = s == 0 ? 1.0 : referenceLevel / rawToLevelValue(double(s));
        const double correction = decibels(r);
        if (!std::isfinite(correction)) {
            // One law without a finite value drops the corrections of the laws before it as well,
            // so a caller never gets a partial list.
            corrections.clear();
            error = lawRecordText("The reference level gives no level correction.");
            return false;
        }
        corrections.append(correction);
    }
    return true;
}

LawSegmentList recordSegments(const LawRecordVector& records)
{
    LawSegmentList segments;
    segments.reserve(records.size());
    for (const StVectorPair& record : records)
        segments.append({record.first.x, record.first.z, record.second.x, record.second.z});
    return segments;
}

PointList2D samplePoints(const LawSegmentList& segments, const LawRecordVector& records, int sampleCount)
{
    PointList2D points;
    if (sampleCount < 1)
        return points;
    const int count = qMin(segments.size(), records.size());
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint32 sample = records.at(i).intField;
        if (sample == -1) {
            points.append(Vector2(0.0, 0.0));
            continue;
        }
        const LawSegment& s = segments.at(i);
        // Sample 25 of 100 on a segment from (0, 0) to (8, 4) gives (2, 1).
        const double t = double(sample) / sampleCount;
        points.append(Vector2(s.x1 + t * (s.x2 - s.x1), s.z1 + t * (s.z2 - s.z1)));
    }
    return points;
}

// Rebuilds the segments from the records' own end points, finds one crossing per segment and turns
// each into a sample index. A range mode other than 0, 1 or 2 finds no points and so gives an
// empty list.
QVector<qint32> mapToSamples(const SampleMapping& mapping, double value, const LawRecordVector& records)
{
    if (records.isEmpty())
        return {};
    const LawSegmentList segments = recordSegments(records);
    PointList2D points;
    if (mapping.rangeMode == 1)
        points = alongPath(segments, mapping.pathOffset, value);
    else if (mapping.rangeMode == 0 || mapping.rangeMode == 2)
        points = mapping.curved ? curvedCrossing(segments, value, mapping.radius) : depthCrossing(segments, value);
    if (points.size() != records.size())
        return {};
    const int n = mapping.sampleCount;
    QVector<qint32> samples;
    samples.reserve(records.size());
    for (int i = 0; i < records.size(); ++i) {
        const Vector2& point = points.at(i);
        // A point of exactly (0, 0) is the mark for a path that is not reached.
        const bool reached = point.x() != 0.0 || point.y() != 0.0;
        samples.append(reached ? sampleAtShare(shareAtPoint(segments.at(i), point), n) : -1);
    }
    return samples;
}

LawRecordVector mergePositions(const SampleMapping& mapping, double reference, const LawRecordVector& current,
                               const LawRecordVector& captured)
{
    const QVector<qint32> mapped = mapToSamples(mapping, reference, current);
    LawRecordVector merged = current;
    for (int i = 0; i < merged.size() && i < captured.size(); ++i) {
        const qint32 m = mapped.isEmpty() ? -1 : mapped.at(i);
        // Adds the captured deviation from the reference to the stored sample: stored 40, mapped
        // 50 and captured 47 give 37. The sum starts in 64 bits so that the subtraction cannot
        // overflow. Where the reference has no sample, the record gets -1.
        merged[i].intField = m == -1 ? -1 : qint32(qint64(current.at(i).intField) - m + captured.at(i).intField);
    }
    return merged;
}

bool positionsInsideWindow(const SampleMapping& mapping, double low, double high, const LawRecordVector& records)
{
    const QVector<qint32> lows = mapToSamples(mapping, low, records);
    const QVector<qint32> highs = mapToSamples(mapping, high, records);
    if (lows.isEmpty() || highs.isEmpty() || lows.size() != highs.size())
        return false;
    for (int i = 0; i < records.size(); ++i) {
        if (lows.at(i) == -1 || highs.at(i) == -1)
            return false;
        // As an unsigned number a sample of -1 becomes the largest value and falls outside the
        // window. The low limit must map to the lower sample, or no record can pass.
        const quint32 sample = quint32(records.at(i).intField);
        if (quint32(lows.at(i)) > sample || sample > quint32(highs.at(i)))
            return false;
    }
    return true;
}

double positionResidual(const SampleMapping& mapping, double reference, const LawRecordVector& records)
{
    const QVector<qint32> mapped = mapToSamples(mapping, reference, records);
    const double n = mapping.sampleCount;
    double result = 0.0;
    if (mapped.isEmpty() || n <= 0)
        return result;
    for (int i = 0; i < records.size(); ++i) {
        if (mapped.at(i) == -1)
            continue;
        const Vector2 p = pointAt(records.at(i), records.at(i).intField / n);
        const Vector2 q = pointAt(records.at(i), mapped.at(i) / n);
        // Mode 1 measures the distance between the two points, other modes only the depth
        // difference. On a path from (0, 0) to (30, 40), samples 60 and 50 of 100 lie 5 apart, or
        // 4 in depth.
        const double deviation = mapping.rangeMode == 1 ? (p - q).norm() : std::abs(p.y() - q.y());
        result = qMax(result, deviation);
    }
    return result;
}

bool positionCorrections(const SampleMapping& mapping, double reference, double scale, double fitScale,
                         const LawRecordVector& records, const QString& ownerName, QVector<double>& corrections,
                         QString& error)
{
    corrections.clear();
    const int n = mapping.sampleCount;
    if (n <= 0 || records.isEmpty())
        return true;
    const double ratio = fitScale / scale;
    // A ratio of practically zero would make each correction vanish, so this is a success with an
    // empty list. A scale of 0 gives infinity or NaN and fails at the next test.
    if (std::abs(ratio) <= valueTolerance)
        return true;
    if (!std::isfinite(ratio)) {
        error = lawRecordText("%1: the scale gives no position correction.").arg(ownerName);
        return false;
    }
    const QVector<qint32> mapped = mapToSamples(mapping, reference, records);
    if (mapped.size() != records.size()) {
        error = lawRecordText("%1: the laws' paths cannot be mapped.").arg(ownerName);
        return false;
    }
    const Eigen::Index count = records.size();
    Eigen::MatrixXd design(count, 3);
    Eigen::VectorXd offsets(count);
    for (int i = 0; i < records.size(); ++i) {
        if (mapped.at(i) == -1) {
            error = lawRecordText("%1: law %2 cannot be mapped.").arg(ownerName).arg(i);
            return false;
        }
        const double d = double(records.at(i).intField) - double(mapped.at(i));
        // The offset as a share of the path, scaled: sample 60 against a mapped 50, with 100
        // samples and ratio 2, gives 0.2.
        offsets(i) = d / n * ratio;
        design(i, 0) = 1.0;
        design(i, 1) = i;
        design(i, 2) = double(i) * i;
    }
    // Fewer than three laws leave the fit underdetermined: the smallest solution is taken.
    const Eigen::VectorXd coefficients = design.completeOrthogonalDecomposition().solve(offsets);
    // The corrections are the values of the fitted curve, not the measured offsets. Three laws are
    // met exactly; with more, the scatter of single laws is smoothed.
    const Eigen::VectorXd fitted = design * coefficients;
    for (Eigen::Index i = 0; i < count; ++i) {
        if (!std::isfinite(fitted(i))) {
            corrections.clear();
            error = lawRecordText("%1: the position fit has no finite value.").arg(ownerName);
            return false;
        }
        corrections.append(fitted(i));
    }
    return true;
}

void writeLawRecords(QDomDocument& document, QDomElement& element, const QString& kindText,
                     const LawRecordVector& records)
{
    element.setAttribute(QLatin1String(kindAttribute), kindText);
    const auto field = [&document](QDomElement& entry, const char* tag, const QString& text) {
        QDomElement child = document.createElement(QLatin1String(tag));
        child.appendChild(document.createTextNode(text));
        entry.appendChild(child);
    };
    for (const StVectorPair& record : records) {
        QDomElement entry = document.createElement(QLatin1String(entryTag));
        // Six significant digits are kept, so 1.2345678 comes back as 1.23457.
        field(entry, valueTag, QString::number(record.scalar, 'g', 6));
        field(entry, levelTag, QString::number(record.shortField));
        field(entry, sampleTag, QString::number(record.intField));
        field(entry, startTag, pointToText(record.first));
        field(entry, endTag, pointToText(record.second));
        element.appendChild(entry);
    }
}

LawRecordRead readLawRecords(const QDomElement& element, const QString& kindText, LawRecordVector& records)
{
    records.clear();
    if (element.isNull()) {
        logError(QStringLiteral("Law records: no element at line %1").arg(element.lineNumber()));
        return LawRecordRead::BadElement;
    }
    // Records of another kind are not logged as an error; the caller gets an empty list.
    if (element.attribute(QLatin1String(kindAttribute)) != kindText)
        return LawRecordRead::OtherKind;
    const QLocale c = QLocale::c();
    LawRecordVector read;
    for (QDomElement entry = element.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
        // A foreign child element, or one entry too many, rejects the whole list.
        if (entry.tagName() != QLatin1String(entryTag) || read.size() >= maxStoredRecords) {
            logError(QStringLiteral("Law records: unexpected element at line %1").arg(entry.lineNumber()));
            return LawRecordRead::BadElement;
        }
        const auto text = [&entry](const char* tag, bool& present) {
            const QDomElement child = entry.firstChildElement(QLatin1String(tag));
            present = !child.isNull();
            return child.text();
        };
        bool present[5] = {};
        bool converted[3] = {};
        StVectorPair record;
        // The C locale matches the writer's number format whatever the user's settings. A number
        // that does not fit its type, such as a level of 40000, fails the conversion and ends in
        // BadField.
        record.scalar = c.toDouble(text(valueTag, present[0]), &converted[0]);
        record.shortField = c.toShort(text(levelTag, present[1]), &converted[1]);
        record.intField = c.toInt(text(sampleTag, present[2]), &converted[2]);
        const bool points = pointFromText(text(startTag, present[3]), record.first)
                            && pointFromText(text(endTag, present[4]), record.second);
        if (!(present[0] && present[1] && present[2] && present[3] && present[4] && converted[0] && converted[1]
              && converted[2] && points))
            return LawRecordRead::BadField;
        read.append(record);
    }
    records = read;
    return LawRecordRead::Read;
}

} // namespace hmi::model

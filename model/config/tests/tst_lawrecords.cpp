/*
 * Pins down the functions that turn law paths and captured records into segments, depth crossings,
 * sample numbers, levels, corrections and XML. The small builders make records and paths with
 * round coordinates, so an expected value can be worked out by hand. Each test builds its own
 * inputs and calls the free functions directly, with no state shared between tests. Besides the
 * normal results, the tests fix what a caller gets for empty lists, ranges past the end, zero
 * references and depths that a path does not reach.
 */
#include "model/config/lawcrossing.h"
#include "model/config/lawranges.h"
#include "model/config/lawrecords.h"
#include "model/config/pointtext.h"

#include <QDomDocument>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace hmi;
using namespace hmi::model;
using hmi::param::Point3;

namespace {

// Level and sample are the fields the tests vary. The scalar is 0.5 in every record built here,
// which is why the merge and XML tests can expect exactly that value back.
StVectorPair record(qint16 level, qint32 sample = 0, Point3 start = {}, Point3 end = {})
{
    StVectorPair r;
    r.scalar = 0.5;
    r.shortField = level;
    r.intField = sample;
    r.first = start;
    r.second = end;
    return r;
}

QVector<qint16> levels(const LawRecordVector& records)
{
    QVector<qint16> result;
    for (const StVectorPair& r : records)
        result.append(r.shortField);
    return result;
}

// Vertical paths from depth 0 to depth 10, one per x.
LawRecordVector verticalPaths(int count, qint32 sample)
{
    LawRecordVector records;
    for (int i = 0; i < count; ++i)
        records.append(record(0, sample, {double(i + 1), 0, 0}, {double(i + 1), 0, 10}));
    return records;
}

// x defaults to 1 rather than 0 because a path starting at depth 0 would otherwise start at the
// origin, and lawSegments leaves out a law whose start is the origin.
LawPath law(double startZ, double endZ, double x = 1.0)
{
    LawPath path;
    path.start = {x, 0, startZ};
    path.end = {x, 0, endZ};
    return path;
}

} // namespace


// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so the two names must stay paired.
class TestLawRecords : public QObject
{
    Q_OBJECT

private slots:
    void pointTextReadsBack_data();
    void pointTextReadsBack();
    void pointTextParser_data();
    void pointTextParser();

    void crossings();
    void degenerateFirstPathReachesNothing();

    void rangeBounds();
    void startLengthAndCountBounds();
    void lawSegmentsAndOutline();

    void levelMerge_data();
    void levelMerge();
    void levelRangesPastTheEnd();
    void levelChecksAndCorrections();

    void sampleMapping();
    void samplePointsOnTheSegments();
    void positionFit();

    void xmlRoundTrip();
    void xmlBadForms_data();
    void xmlBadForms();
};

// 1/3 and 0.1 have no finite binary form, and denorm_min is the smallest positive double, so the
// rows need text with enough digits and a wide enough exponent range.
void TestLawRecords::pointTextReadsBack_data()
{
    QTest::addColumn<Point3>("point");
    QTest::newRow("zero") << Point3{0, 0, 0};
    QTest::newRow("fractions") << Point3{0.1, 1.0 / 3.0, -12345.678};
    QTest::newRow("extremes") << Point3{1e-300, -2.5e300, std::numeric_limits<double>::denorm_min()};
    QTest::newRow("integers") << Point3{-7, 42, 1e15};
}

void TestLawRecords::pointTextReadsBack()
{
    QFETCH(Point3, point);
    // Starts from values that no row uses, so a parser that reports success without writing the
    // point fails the comparison.
    Point3 read{9, 9, 9};
    QVERIFY2(pointFromText(pointToText(point), read), qPrintable(pointToText(point)));
    QCOMPARE(read, point);
}

// The rows fix the grammar: three numbers with a separator word between them, and a blank required
// before the second and third. Blanks may lead the text but not trail it, and the separator itself
// can be any of ';', ',' or letters.
void TestLawRecords::pointTextParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<Point3>("point");
    QTest::newRow("written form") << "1; 2; 3" << true << Point3{1, 2, 3};
    QTest::newRow("any words") << "\t-1.5e2 ab\n2 cd 3" << true << Point3{-150, 2, 3};
    QTest::newRow("blanks before") << "  4 , 5 , 6" << true << Point3{4, 5, 6};
    QTest::newRow("no blank after separator") << "1;2;3" << false << Point3{};
    QTest::newRow("second not a number") << "1; x; 3" << false << Point3{};
    QTest::newRow("trailing blank") << "1; 2; 3 " << false << Point3{};
    QTest::newRow("trailing text") << "1; 2; 3x" << false << Point3{};
    QTest::newRow("missing third") << "1; 2;" << false << Point3{};
    QTest::newRow("empty") << "" << false << Point3{};
}

void TestLawRecords::pointTextParser()
{
    QFETCH(QString, text);
    QFETCH(bool, reads);
    QFETCH(Point3, point);
    // A failed parse must leave the caller's point as it was, so the expected value for the
    // rejected rows is this point and not the table's default one.
    const Point3 untouched{7, 8, 9};
    Point3 read = untouched;
    QCOMPARE(pointFromText(text, read), reads);
    QCOMPARE(read, reads ? point : untouched);
}

void TestLawRecords::crossings()
{
    // Each segment is {x1, z1, x2, z2}. Depth 5 lies halfway down the first path, and that
    // fraction, not the depth, is applied to the others: the second gives (3, 5), while the third,
    // only 4 long, gives (5, 2).
    const LawSegmentList segments{{0, 0, 0, 10}, {2, 0, 4, 10}, {5, 0, 5, 4}};

    const PointList2D along = alongPath(segments, 0, 5);
    QCOMPARE(along.size(), 3);
    QCOMPARE(along.at(1), Vector2(3, 5));
    QCOMPARE(along.at(2), Vector2(5, 2));
    for (const Vector2& p : alongPath(segments, 2, 1))
        QCOMPARE(p, Vector2(0, 0));

    // The short path does not reach depth 6: left out, or its nearer end.
    const PointList2D depth = depthCrossing(segments, 6);
    // On the second path x runs from 2 to 4 over ten units of depth, so depth 6 is crossed at 2 +
    // 2 * 0.6 = 3.2.
    QCOMPARE(depth, (PointList2D{Vector2(0, 6), Vector2(3.2, 6)}));
    const PointList2D nearest = nearestCrossing(segments, 6);
    QCOMPARE(nearest, (PointList2D{Vector2(0, 6), Vector2(3.2, 6), Vector2(5, 4)}));
    // Depth -3 lies above all the paths, so the nearer end is now the upper one.
    QCOMPARE(nearestCrossing(segments, -3).at(2), Vector2(5, 0));
}

void TestLawRecords::degenerateFirstPathReachesNothing()
{
    // The fraction is taken along the first path, and a path of zero length has none. Every law
    // then gets the origin, even the second one, whose own path is sound.
    const LawSegmentList segments{{1, 1, 1, 1}, {2, 0, 4, 10}};
    for (double v : {1.0, 0.0, 5.0}) {
        const PointList2D points = alongPath(segments, 1, v);
        QCOMPARE(points.size(), 2);
        for (const Vector2& p : points)
            QCOMPARE(p, Vector2(0, 0));
    }
    // So mapped samples say "not reached" instead of a NaN cast.
    const LawRecordVector records{record(0, 3, {1, 0, 1}, {1, 0, 1}), record(0, 3, {2, 0, 0}, {4, 0, 10})};
    SampleMapping mapping;
    mapping.sampleCount = 100;
    QCOMPARE(mapToSamples(mapping, 1, records), (QVector<qint32>{-1, -1}));
}

void TestLawRecords::rangeBounds()
{
    // Index 0 asks for the start bound and 1 for the end bound. An intersection takes the latest
    // start, 7, and the earliest end, 30; a union takes 5 and 40.
    const LawPathList laws{law(5, 40), law(7, 30), law(6, 35)};
    double bound = -1;
    QVERIFY(lawRangeBound(laws, 0, LawCombination::Intersection, bound));
    QCOMPARE(bound, 7.0);
    QVERIFY(lawRangeBound(laws, 0, LawCombination::Union, bound));
    QCOMPARE(bound, 5.0);
    QVERIFY(lawRangeBound(laws, 1, LawCombination::Intersection, bound));
    QCOMPARE(bound, 30.0);
    QVERIFY(lawRangeBound(laws, 1, LawCombination::Union, bound));
    QCOMPARE(bound, 40.0);
    // Without laws there is no bound, and the return value is what tells the caller so.
    QVERIFY(!lawRangeBound({}, 0, LawCombination::Union, bound));
}

void TestLawRecords::startLengthAndCountBounds()
{
    using namespace lawrange;
    QCOMPARE(lawRangeStart(-3, 2, 20), 2.0);
    QCOMPARE(lawRangeStart(8, 2, 20), 8.0);
    // The upper clamp leaves room for the shortest range plus the margin, so a start at its limit
    // still has a valid length.
    QCOMPARE(lawRangeStart(50, 2, 20), 20 - minimumLength - margin);

    QCOMPARE(lawRangeLength(5, 2, 20), 5.0);
    QCOMPARE(lawRangeLength(30, 2, 20), 20 - margin - 2);
    // Only 0.005 is left before the end here, and in the next check the start is already past it.
    // The minimum length wins over the end, so the result never drops to zero or below.
    QCOMPARE(lawRangeLength(30, 19.995, 20), minimumLength);
    QCOMPARE(lawRangeLength(3, 25, 20), minimumLength);

    // The arguments are the wanted count, the total and the first index: from index 10 of 16 only
    // 6 remain.
    QCOMPARE(lawRangeCount(1024, 16, 10), qint64(6));
    QCOMPARE(lawRangeCount(4, 16, 10), qint64(4));
    // A negative input stays negative (an unsigned comparison wrapped it to the count);
    // a huge one does not overflow the sum.
    QCOMPARE(lawRangeCount(-1, 16, 0), qint64(-1));
    QCOMPARE(lawRangeCount(std::numeric_limits<qint32>::max(), 16, 10), qint64(6));
}

void TestLawRecords::lawSegmentsAndOutline()
{
    LawPathList laws{law(0, 10, 1), law(0, 10, 2), law(0, 10, 3)};
    // A single law gives two segments, its path shifted by the same amount to either side of x =
    // 1. Widths 1 and 3 make that shift 2 * widthFactor.
    laws[0].width[0] = 1;
    laws[0].width[1] = 3;
    QCOMPARE(lawSegments(laws, 0, 1).size(), 2);
    const LawSegmentList single = lawSegments(laws, 0, 1);
    QCOMPARE(single.at(0).x1, 1 - 2 * lawrange::widthFactor);
    QCOMPARE(single.at(1).x1, 1 + 2 * lawrange::widthFactor);

    // A start at the origin marks a law without a path. Asked for alone it gives nothing; within a
    // range it is skipped, so the segment at index 1 belongs to the third law, at x = 3.
    laws[1].start = {0, 0, 0};
    QVERIFY(lawSegments(laws, 1, 1).isEmpty());
    const LawSegmentList range = lawSegments(laws, 0, 3);
    QCOMPARE(range.size(), 2);
    QCOMPARE(range.at(1).x1, 3.0);
    // A range running past the last law gives nothing at all, although law 2 itself has a path; it
    // is not cut down to the laws that exist.
    QVERIFY(lawSegments(laws, 2, 5).isEmpty());

    OutlineInput input;
    input.mode = 0;
    input.start = 2;
    input.length = 4;
    const PointList2D outline = lawOutline(range, input);
    // The outline runs along the near depth 2 from first to last law, back along the far depth 2 +
    // 4 = 6, and repeats its first point to close.
    QCOMPARE(outline, (PointList2D{Vector2(1, 2), Vector2(3, 2), Vector2(3, 6), Vector2(1, 6), Vector2(1, 2)}));

    // Mode 1 below the lower limit: every law's near point is "not reached".
    input.mode = 1;
    input.lowerLimit = 5;
    const PointList2D below = lawOutline(range, input);
    QCOMPARE(below.at(0), Vector2(0, 0));
    QCOMPARE(below.at(1), Vector2(0, 0));
    input.mode = 7;
    QVERIFY(lawOutline(range, input).isEmpty());
}

// Rows with keeps set are those where the stored level must survive: the capture is already close
// to the reference, a zero or negative input has no usable logarithm, or the result would not fit
// into qint16.
void TestLawRecords::levelMerge_data()
{
    QTest::addColumn<qint16>("current");
    QTest::addColumn<qint16>("captured");
    QTest::addColumn<double>("reference");
    QTest::addColumn<bool>("keeps");
    const qint16 ref = qint16(levelToRaw(40));
    QTest::newRow("within threshold") << qint16(500) << qint16(ref - 1) << 40.0 << true;
    QTest::newRow("merged") << qint16(3000) << qint16(2000) << 40.0 << false;
    QTest::newRow("captured level 0") << qint16(3000) << qint16(0) << 40.0 << true;
    QTest::newRow("current level 0") << qint16(0) << qint16(2000) << 40.0 << true;
    QTest::newRow("reference 0") << qint16(3000) << qint16(2000) << 0.0 << true;
    QTest::newRow("negative level") << qint16(3000) << qint16(-5) << 40.0 << true;
    QTest::newRow("result beyond 16 bits") << qint16(32000) << qint16(32000) << 0.01 << true;
}

void TestLawRecords::levelMerge()
{
    QFETCH(qint16, current);
    QFETCH(qint16, captured);
    QFETCH(double, reference);
    QFETCH(bool, keeps);
    const LawRecordVector stored{record(11, 7, {1, 2, 3}, {4, 5, 6}), record(current, 7, {1, 2, 3}, {4, 5, 6})};
    // Stored and captured records are matched by index. The range covers only index 1, so the
    // captured 22 at index 0 must not replace the stored 11.
    const LawRecordVector merged = mergeLevelRange(stored, {record(22), record(captured)}, 1, 1, reference);
    QCOMPARE(merged.size(), 2);
    QCOMPARE(merged.at(0).shortField, qint16(11));
    if (keeps) {
        QCOMPARE(merged.at(1).shortField, current);
    } else {
        const double c = levelToRaw(reference);
        // Summing the logarithms makes 10^e equal to (c / current) * (c / captured). The result is
        // truncated, not rounded, so the expected value follows the same steps: a tiny
        // floating-point difference could move it by one.
        const double e = (std::log10(c / current) + std::log10(c / captured));
        QCOMPARE(merged.at(1).shortField, qint16(std::trunc(reference * 10.0 / std::pow(10.0, e) * 10.0)));
    }
    // Only the level is carried over. Sample and path are reset in both records, also in the one
    // outside the merged range, although the stored ones held 7 and real points.
    for (const StVectorPair& r : merged) {
        QCOMPARE(r.scalar, 0.5);
        QCOMPARE(r.intField, 0);
        QCOMPARE(r.first, defaultVector);
        QCOMPARE(r.second, defaultVector);
    }
}

void TestLawRecords::levelRangesPastTheEnd()
{
    LawRecordVector stored{record(5), record(6), record(7)};
    clearLevelRange(stored, 1, 10);
    QCOMPARE(levels(stored), (QVector<qint16>{5, 0, 0}));
    LawRecordVector none;
    clearLevelRange(none, 0, 4);
    QVERIFY(none.isEmpty());

    // A shorter capture: the laws it lacks keep their levels.
    LawRecordVector unset{record(0), record(0), record(0)};
    mergeLevels(unset, {record(9), record(8)}, 0, 16, 40);
    QCOMPARE(levels(unset), (QVector<qint16>{9, 8, 0}));
    LawRecordVector set{record(3000), record(0), record(3000)};
    mergeLevels(set, {record(2000)}, 0, 3, 40);
    QCOMPARE(set.size(), 3);
    QCOMPARE(set.at(2).shortField, qint16(3000));
    QVERIFY(set.at(0).shortField != 3000);

    LawRecordVector empty;
    // An empty store takes the whole capture, even though the range given, one record from index
    // 5, covers neither of its records.
    mergeLevels(empty, {record(1), record(2)}, 5, 1, 40);
    QCOMPARE(levels(empty), (QVector<qint16>{1, 2}));
}

void TestLawRecords::levelChecksAndCorrections()
{
    const LawRecordVector records{record(levelToRaw(10)), record(levelToRaw(12)), record(0)};
    // Both window limits are inclusive, as the levels 10 and 12 sit exactly on them. The third
    // record, at level 0, stays outside the two that are checked.
    QVERIFY(levelsInsideWindow(records, 0, 2, 10, 12));
    QVERIFY(!levelsInsideWindow(records, 0, 2, 10.5, 12));
    // A range of no records passes whatever the window, just as its largest deviation below is 0.
    QVERIFY(levelsInsideWindow(records, 3, 0, 50, 60));
    QVERIFY(std::abs(maximumLevelDeviation(records, 0, 2, 11) - 1.0) < 1e-6);
    QCOMPARE(maximumLevelDeviation(records, 0, 0, 11), 0.0);

    QVector<double> corrections;
    QString error;
    QVERIFY(levelCorrections(records, 20, corrections, error));
    QCOMPARE(corrections.size(), 3);
    // The correction is the ratio of reference to level in decibels: 20 * log10(20 / 10), about
    // 6.02. A record at level 0 has no such ratio and gets 0.
    QVERIFY(std::abs(corrections.at(0) - 20 * std::log10(2.0)) < 1e-5);
    QCOMPARE(corrections.at(2), 0.0);
    // A zero reference has no decibel value: no -inf stored as a correction.
    QVERIFY(!levelCorrections(records, 0, corrections, error));
    QVERIFY(corrections.isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestLawRecords::sampleMapping()
{
    SampleMapping mapping;
    mapping.sampleCount = 512;
    mapping.rangeMode = 0;
    LawRecordVector records = verticalPaths(3, 100);
    // Depth 10 of 10 would be sample 512, one past the last, so it is held at 511. Depth 5 gives
    // 256.
    QCOMPARE(mapToSamples(mapping, 10, records), (QVector<qint32>{511, 511, 511}));
    QCOMPARE(mapToSamples(mapping, 5, records), (QVector<qint32>{256, 256, 256}));
    // Range mode 0 answers a depth beyond the paths with an empty list, while mode 1 below keeps
    // one entry per record and marks each with -1.
    QVERIFY(mapToSamples(mapping, 11, records).isEmpty());

    mapping.rangeMode = 1;
    QCOMPARE(mapToSamples(mapping, 10.5, records), (QVector<qint32>{-1, -1, -1}));
    QVERIFY(!positionsInsideWindow(mapping, 10.5, 10.6, records));
    // The window in samples runs from 51.2 to 128, so the recorded 100 is inside. From 2.5 to 3 it
    // starts at 128 and the same sample falls outside.
    QVERIFY(positionsInsideWindow(mapping, 1, 2.5, records));
    QVERIFY(!positionsInsideWindow(mapping, 2.5, 3, records));

    // Sample 100 of 512 against a reference mapped to 256.
    QCOMPARE(positionResidual(mapping, 5, records), 10.0 * (256 - 100) / 512);
    const LawRecordVector merged = mergePositions(mapping, 5, records, verticalPaths(2, 30));
    // A merged sample is the stored one minus the reference plus the captured one, here -126, so
    // it may go negative. The third law has no captured partner and keeps its 100.
    QCOMPARE(merged.at(0).intField, 100 - 256 + 30);
    QCOMPARE(merged.at(2).intField, 100);
    mapping.sampleCount = 0;
    QCOMPARE(positionResidual(mapping, 5, records), 0.0);
}

// The views' query: each record's sample placed on its segment; a record without a
// sample is not reached, and only pairs of a segment and a record count.
void TestLawRecords::samplePointsOnTheSegments()
{
    LawRecordVector records = verticalPaths(3, 128);
    records[1].intField = -1;
    const LawSegmentList segments{{0, 0, 0, 10}, {1, 2, 1, 12}, {2, 0, 6, 8}, {9, 9, 9, 9}};
    // Sample 128 of 512 is a quarter of the way along: on the third segment 2 + 4 / 4 = 3 and 8 /
    // 4 = 2. The fourth segment has no record and gives no point.
    QCOMPARE(samplePoints(segments, records, 512), (PointList2D{{0, 2.5}, {0, 0}, {3, 2}}));
    QCOMPARE(samplePoints(segments.mid(0, 1), records, 512), (PointList2D{{0, 2.5}}));
    QVERIFY(samplePoints(segments, records, 0).isEmpty());
}

void TestLawRecords::positionFit()
{
    SampleMapping mapping;
    mapping.sampleCount = 100;
    mapping.rangeMode = 0;
    LawRecordVector records = verticalPaths(6, 0);
    // Offsets on a parabola are fitted exactly.
    for (int i = 0; i < records.size(); ++i)
        records[i].intField = 50 + (1 + 2 * i + i * i);
    QVector<double> corrections;
    QString error;
    QVERIFY(positionCorrections(mapping, 5, 2, 4, records, "scan", corrections, error));
    QCOMPARE(corrections.size(), 6);
    for (int i = 0; i < corrections.size(); ++i)
        QVERIFY(std::abs(corrections.at(i) - (1 + 2 * i + i * i) / 100.0 * 2) < 1e-9);

    // Two laws: underdetermined, still finite and exact.
    QVERIFY(positionCorrections(mapping, 5, 2, 4, records.mid(0, 2), "scan", corrections, error));
    QCOMPARE(corrections.size(), 2);
    QVERIFY(std::abs(corrections.at(1) - 0.08) < 1e-9);

    // An empty result has two meanings that only the return value separates. A 0 as fourth
    // argument or a sample count of 0 succeeds with nothing to correct; a 0 as third argument or a
    // depth off the paths is an error.
    QVERIFY(positionCorrections(mapping, 5, 2, 0, records, "scan", corrections, error));
    QVERIFY(corrections.isEmpty());
    QVERIFY(!positionCorrections(mapping, 5, 0, 4, records, "scan", corrections, error));
    QVERIFY(corrections.isEmpty());
    QVERIFY(!positionCorrections(mapping, 50, 2, 4, records, "scan", corrections, error));
    QVERIFY(error.contains("scan"));
    mapping.sampleCount = 0;
    QVERIFY(positionCorrections(mapping, 5, 2, 4, records, "scan", corrections, error));
    QVERIFY(corrections.isEmpty());
}

void TestLawRecords::xmlRoundTrip()
{
    const LawRecordVector records{record(-120, 33, {0.1, 1.0 / 3.0, -2}, {4, 5e-9, 6}), record(7, -1)};
    QDomDocument document;
    QDomElement element = document.createElement("levelRecords");
    writeLawRecords(document, element, "Kind1", records);
    QCOMPARE(element.attribute("scanKind"), QString("Kind1"));
    QCOMPARE(element.firstChildElement("entry").firstChildElement("pathStart").text(), pointToText(records.at(0).first));

    LawRecordVector read;
    // The reader takes the kind it expects. A list of another kind is reported apart from a
    // malformed one, and the output is emptied so that records from an earlier read cannot be
    // mistaken for it.
    QCOMPARE(readLawRecords(element, "Kind1", read), LawRecordRead::Read);
    QCOMPARE(read, records);
    QCOMPARE(read.at(0).scalar, 0.5);
    QCOMPARE(readLawRecords(element, "Kind2", read), LawRecordRead::OtherKind);
    QVERIFY(read.isEmpty());
}

void TestLawRecords::xmlBadForms_data()
{
    QTest::addColumn<QString>("entries");
    // The outcome travels as an int, so LawRecordRead need not be declared as a metatype to serve
    // as a test column.
    QTest::addColumn<int>("result");
    const QString good = "<value>1</value><peakLevel>2</peakLevel><sample>3</sample>"
                         "<pathStart>1; 2; 3</pathStart><pathEnd>4; 5; 6</pathEnd>";
    QTest::newRow("good") << "<entry>" + good + "</entry>" << int(LawRecordRead::Read);
    // A good entry stands before the bad element here and in the next row. One fault refuses the
    // whole list, so no partly read records reach the caller.
    QTest::newRow("other tag") << "<entry>" + good + "</entry><record/>" << int(LawRecordRead::BadElement);
    QTest::newRow("missing pathEnd") << "<entry>" + good + "</entry><entry>" + QString(good).remove(QRegularExpression("<pathEnd>.*</pathEnd>")) + "</entry>"
                                     << int(LawRecordRead::BadField);
    QTest::newRow("trailing blank") << "<entry>" + QString(good).replace("1; 2; 3", "1; 2; 3 ") + "</entry>"
                                    << int(LawRecordRead::BadField);
    // 40000 is a valid number but exceeds the qint16 maximum of 32767; it must be refused rather
    // than wrapped to a negative level.
    QTest::newRow("level beyond 16 bits") << "<entry>" + QString(good).replace(">2<", ">40000<") + "</entry>"
                                          << int(LawRecordRead::BadField);
    QTest::newRow("sample not a number") << "<entry>" + QString(good).replace(">3<", ">x<") + "</entry>"
                                         << int(LawRecordRead::BadField);
}

void TestLawRecords::xmlBadForms()
{
    QFETCH(QString, entries);
    QFETCH(int, result);
    QDomDocument document;
    QVERIFY(document.setContent("<list scanKind=\"K\">" + entries + "</list>"));
    // Starts with one record in the output: a failed read has to remove it, and a good one has to
    // replace it, since appending would give two.
    LawRecordVector read{record(1)};
    QCOMPARE(int(readLawRecords(document.documentElement(), "K", read)), result);
    QCOMPARE(read.size(), result == int(LawRecordRead::Read) ? 1 : 0);
}

// Supplies a main() with a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestLawRecords)
#include "tst_lawrecords.moc"

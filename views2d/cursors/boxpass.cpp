/*
 * Measures the samples inside a box and returns their statistics and the area and extent of the
 * part that meets the defect-zone criterion. runBoxPass() picks a pass by view type: beamPass()
 * walks one frame whose samples lie beam after beam, framePass() walks a list of frames and hands
 * amplitude data to amplitudeFramePass(). Each pass first gathers count, mean and extremes, then
 * walks again, because the relative threshold and the deviation need the finished first walk. The
 * passes work on the record and buffers they are given and hold no state between calls. The
 * remaining functions give the caller the same index, position and unit rules the passes use, so
 * that it can place a found sample.
 */
#include "views2d/cursors/boxpass.h"

#include "base/viewdrawing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
// Selects the eight-lane versions of tallyRun() and countPassing(). The plain versions in the
// #else branch must give identical results, so a rule changed in one has to be changed in the
// other.
#define VORLAN_BOXPASS_SSE2 1
#endif

namespace hmi::views2d {

namespace {

using C = BoxPassConstants;

// Keeps the sample's sign. The binary searches firstAtLeast() and lastAtMost() rely on this value
// growing with the sample.
double percentOf(int sample)
{
    return double(sample) * 100.0 / C::fullScaleCode;
}

bool isValidSample(qint16 sample)
{
    // A sample of -32768 has a negative 16-bit magnitude, so it passes this test and counts as
    // data, as holdsData() spells out for the integer walk.
    return sampleMagnitude(sample) < invalidSampleMagnitude;
}

// The threshold of the relative mode in raw sample units.
double relativeThreshold(double maximum, double attenuation)
{
    // The signs of both the maximum and the attenuation are dropped, so 6 and -6 give the same
    // threshold. An attenuation of 0 gives the magnitude of the maximum itself, which then passes
    // along with its equals.
    return std::abs(maximum) * std::pow(C::decibelBase, -std::abs(attenuation) / C::decibelFactor);
}

// Whether an amplitude passes the defect-zone criterion.
bool amplitudePasses(const DefectZoneSettings& settings, qint16 sample, double threshold)
{
    // The absolute mode compares percentages and ignores the threshold. Without rectification the
    // sign counts, so a negative sample fails a positive lower bound however strong it is.
    if (settings.absoluteMode) {
        const double a = settings.rectified ? std::abs(percentOf(sample)) : percentOf(sample);
        return a >= settings.lowerAmplitude - C::amplitudeTolerance
            && a <= settings.upperAmplitude + C::amplitudeTolerance;
    }
    // Widened to double before the absolute value, so -32768 becomes 32768 instead of wrapping. A
    // magnitude equal to the threshold passes in both directions.
    const double magnitude = std::abs(double(sample));
    return settings.inverted ? magnitude <= threshold : magnitude >= threshold;
}

// The integer range of t with lo <= start + step x (t + fraction) <= hi: [first, last].
void sampleIndexRange(double start, double step, double lo, double hi, int& first, int& last)
{
    // Starts as an empty range (last below first), which is what the early returns leave behind.
    first = 0;
    last = -1;
    // A zero step would divide by zero below; a view without samples per line arrives here with
    // one.
    if (step == 0.0 || !std::isfinite(step))
        return;
    // Solves the position formula for t at both limits. With a fraction of 0.5, start 0, step 2
    // and limits 3 and 9, a is 1 and b is 4, so samples 1 to 4 are taken.
    double a = (lo - start) / step - C::positionFraction;
    double b = (hi - start) / step - C::positionFraction;
    // A negative step makes the low limit give the larger index.
    if (a > b)
        std::swap(a, b);
    if (!std::isfinite(a) || !std::isfinite(b))
        return;
    // Converting a double outside the int range is undefined, so the limits are held to about a
    // billion first. Half the maximum also leaves room for arithmetic on the result.
    const double cap = double(std::numeric_limits<int>::max() / 2);
    // Rounding inwards keeps just the positions inside the limits. Where none lies between them
    // the range comes out empty: 1.2 to 1.8 gives first 2 and last 1.
    first = int(std::ceil(std::clamp(a, -cap, cap)));
    last = int(std::floor(std::clamp(b, -cap, cap)));
}

// The smallest rectangle around the points added so far. The edges mean nothing while empty is
// set, so a reader has to check the flag first.
struct BoundingBox
{
    bool empty = true;
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;

    void add(double x, double y)
    {
        // The first point sets both edges; otherwise the initial zeros would pull the origin into
        // the box.
        if (empty) {
            x0 = x1 = x;
            y0 = y1 = y;
            empty = false;
            return;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

// A passing box P mapped from the reference range [from, from + span] onto [to, to + length].
void mapRange(double p0, double p1, double from, double span, double to, double length, double& out0, double& out1)
{
    // The span must not be zero, which the callers check. A value of 5 in a range from 0 with span
    // 10, mapped onto 100 with length 50, gives 125.
    out0 = to + (p0 - from) * length / span;
    out1 = to + (p1 - from) * length / span;
}

// Reads the first frame alone: sample k of beam b stands at b x samples + k. Positions come from
// the beam geometry, and the box is tested against them in the scene's lateral and depth
// coordinates.
BoxPassResult beamPass(const BoxPassRecord& record, const QList<SampleBuffer>& frames)
{
    BoxPassResult result;
    BoxStatistics& stats = result.statistics;
    const int samples = record.samplesPerBeam;
    const SampleBuffer& frame = frames.first();
    if (samples <= 0 || frame.isNull() || frame.count() == 0)
        return result;
    const qint16* data = frame.constData();
    // Beams without a full set of samples in the frame are left out, so the indexes below stay in
    // the buffer: 2500 samples at 1000 per beam give two beams.
    const int beamCount = int(std::min<qint64>(record.beams.size(), qint64(frame.count()) / samples));

    // The consecutive samples of one beam that lie in the box, both ends included.
    struct Run
    {
        int beam;
        int first;
        int last;
    };
    // Collected once, so that both walks below cover the same samples. A beam that crosses the box
    // between two sample positions yields an empty range and is dropped.
    QVector<Run> runs;
    for (int i = 0; i < beamCount; ++i) {
        int first = 0;
        int last = -1;
        if (beamSampleRange(record.beams.at(i), samples, record.rect, first, last) && first <= last)
            runs.append({i, first, last});
    }

    BoundingBox visited;
    double sum = 0.0;
    int bonded = 0;
    int maxMagnitude = 0;
    int minMagnitude = 0;
    qint64 maxIndex = 0;
    qint64 minIndex = 0;
    for (const Run& run : runs) {
        const BeamLine& beam = record.beams.at(run.beam);
        for (int k = run.first; k <= run.last; ++k) {
            const QPointF position = beamSamplePosition(beam, samples, k);
            // Taken before the validity test, so samples without data count towards the visited
            // region as well.
            visited.add(position.x(), position.y());
            const qint64 index = qint64(run.beam) * samples + k;
            const qint16 s = data[index];
            if (!isValidSample(s))
                continue;
            const double a = std::abs(percentOf(s));
            sum += a;
            const int magnitude = sampleMagnitude(s);
            // An equal magnitude replaces the maximum but not the minimum: of equal values the
            // last maximum and the first minimum are kept. amplitudeFramePass() follows the same
            // order.
            if (stats.count == 0 || magnitude >= maxMagnitude) {
                maxMagnitude = magnitude;
                maxIndex = index;
                stats.maxFrame = run.beam;
                stats.maxSample = k;
                stats.maxX = position.x();
                stats.maxY = position.y();
            }
            if (stats.count == 0 || magnitude < minMagnitude) {
                minMagnitude = magnitude;
                minIndex = index;
                stats.minFrame = run.beam;
                stats.minSample = k;
            }
            // The bonding limit is a percentage of full scale and is inclusive; the sign of the
            // sample has been dropped.
            if (a <= record.settings.bondingReference)
                ++bonded;
            ++stats.count;
        }
    }
    if (stats.count == 0)
        return result;
    // The raw sample with its sign: if the strongest sample is -500, the maximum is -500. The
    // frame passes store the 16-bit magnitude here instead.
    stats.maximum = data[maxIndex];
    stats.minimum = data[minIndex];
    stats.mean = sum / stats.count;
    stats.ratio = bonded * 100.0 / stats.count;

    const double threshold = relativeThreshold(stats.maximum, record.settings.attenuation);
    BoundingBox passing;
    double deviations = 0.0;
    for (const Run& run : runs) {
        const BeamLine& beam = record.beams.at(run.beam);
        // One sample's step along the beam. Its length is one side of the cell a passing sample
        // adds to the area.
        const QPointF step = (beam.end - beam.start) / samples;
        const double stepLength = std::hypot(step.x(), step.y());
        // The lateral spacing of the beams at a sample's depth: towards the next beam, the
        // last one towards the one before; a single beam has no width.
        const int neighbour = run.beam + 1 < record.beams.size() ? run.beam + 1 : run.beam - 1;
        for (int k = run.first; k <= run.last; ++k) {
            const qint16 s = data[qint64(run.beam) * samples + k];
            if (!isValidSample(s))
                continue;
            // The deviation covers the samples with data whether or not they pass, so it is summed
            // before the criterion is tested.
            const double a = std::abs(percentOf(s));
            deviations += (a - stats.mean) * (a - stats.mean);
            if (!amplitudePasses(record.settings, s, threshold))
                continue;
            const QPointF position = beamSamplePosition(beam, samples, k);
            // Stays 0 for a single beam, whose area is therefore 0 even when samples pass.
            double spacing = 0.0;
            if (neighbour >= 0)
                spacing = std::abs(beamSamplePosition(record.beams.at(neighbour), samples, k).x() - position.x());
            // A cell is the lateral distance to the neighbouring beam times the step length: a
            // spacing of 0.5 and a step of 0.1 add 0.05. The spacing is taken per sample because
            // beams may spread with depth.
            result.extent.area += spacing * stepLength;
            passing.add(position.x(), position.y());
        }
    }
    // Divides by the count and not by count - 1, so a single sample gives 0.
    stats.stdDev = std::sqrt(deviations / stats.count);

    const QRectF& e = record.extentRect;
    // The extent starts as a point at the rectangle's origin. publish() leaves the node's bounds
    // alone when either side has no length, so this also stands for "nothing passed".
    result.extent.x0 = result.extent.x1 = e.x();
    result.extent.y0 = result.extent.y1 = e.y();
    if (!passing.empty) {
        // Guards the division in mapRange(). A beam running straight down visits a single x, and
        // the horizontal extent then stays without length.
        if (visited.width() != 0.0 && record.rect.width() != 0.0)
            mapRange(passing.x0, passing.x1, record.rect.x(), record.rect.width(), e.x(), e.width(),
                     result.extent.x0, result.extent.x1);
        if (visited.height() != 0.0 && record.rect.height() != 0.0)
            mapRange(passing.y0, passing.y1, record.rect.y(), record.rect.height(), e.y(), e.height(),
                     result.extent.y0, result.extent.y1);
    }
    return result;
}

// The depth of sample j of a frame on a depth view; false when the tables or the beam
// geometry do not hold it.
bool sampleDepth(const BoxPassRecord& record, const SampleBuffer& frame, int frameIndex, int j, double& depth)
{
    const int samples = record.samplesPerBeam;
    // A zero count would make the remainder below undefined, and the beam lookup needs at least
    // one beam.
    if (samples <= 0 || record.beams.isEmpty())
        return false;
    int index = 0;
    // For data kind 4 the sample's step is the difference of tables 1 and 2; for the other kinds
    // table 0 holds it directly or combined with a law number.
    if (record.dataKind == 4) {
        int second = 0;
        int third = 0;
        if (!indexTableEntry(frame, 1, j, second) || !indexTableEntry(frame, 2, j, third))
            return false;
        index = third - second;
    } else if (!indexTableEntry(frame, 0, j, index)) {
        return false;
    }
    // Strips whole multiples of the beam length: with 1000 samples per beam an entry of 3250 is
    // step 250. placeOf() splits data kind 3 the same way.
    index %= samples;
    // The remainder keeps the sign in C++, so -1 becomes 999 here.
    if (index < 0)
        index += samples;
    // Frames past the last beam use the last beam's geometry.
    const BeamLine& beam = record.beams.at(std::min(frameIndex, int(record.beams.size()) - 1));
    // The y of a beam point is its depth. From 10 to 60 over 1000 samples, step 250 lies 12.5
    // below the start, which is 22.5 once the start is added for absolute depth.
    depth = index * (beam.end.y() - beam.start.y()) / samples + (record.absoluteDepth ? beam.start.y() : 0.0);
    return true;
}

// The area and the extent of a frame pass from its passing samples' count and box (frame
// and sample units; first > last when none passed).
void finishFramePass(const BoxPassRecord& record, const QVector<int>& taking, int firstSample, int lastSample,
                     int passingCount, int passFrame0, int passFrame1, int passSample0, int passSample1,
                     BoxPassResult& result)
{
    // The list must not be empty and must be in rising order, which framePass() sees to before
    // either walk.
    const int firstFrame = taking.first();
    const int frameSpan = taking.last() - firstFrame;
    const int sampleSpan = lastSample - firstSample;
    // The box's own area times the share of its cells that passed. Both spans count from first to
    // last, hence the + 1: 10 samples by 4 frames are 40 cells, so 8 passing ones in a box of area
    // 200 give 40.
    result.extent.area = record.boxArea * passingCount / ((double(sampleSpan) + 1.0) * (double(frameSpan) + 1.0));
    // Frames run along the extent rectangle's scan axis, samples along the other.
    const QRectF& e = record.extentRect;
    const double scanE = record.scanAlongX ? e.x() : e.y();
    const double scanLength = record.scanAlongX ? e.width() : e.height();
    const double sampleE = record.scanAlongX ? e.y() : e.x();
    const double sampleLength = record.scanAlongX ? e.height() : e.width();
    // Without a passing sample, or along a direction of a single frame or sample, both ends stay
    // at the rectangle's edge and the extent has no length there.
    double scan0 = scanE;
    double scan1 = scanE;
    double sample0 = sampleE;
    double sample1 = sampleE;
    // The callers pass INT_MAX and INT_MIN when nothing passed, which fails this test.
    if (passFrame0 <= passFrame1) {
        // The first taken frame maps to the near edge and the last to the far edge. With frames 10
        // to 14 taken, 11 to 13 passing and a rectangle from 100 with length 40, the extent is 110
        // to 130.
        if (frameSpan != 0)
            mapRange(passFrame0, passFrame1, firstFrame, frameSpan, scanE, scanLength, scan0, scan1);
        if (sampleSpan != 0)
            mapRange(passSample0, passSample1, firstSample, sampleSpan, sampleE, sampleLength, sample0, sample1);
    }
    result.extent.x0 = record.scanAlongX ? scan0 : sample0;
    result.extent.x1 = record.scanAlongX ? scan1 : sample1;
    result.extent.y0 = record.scanAlongX ? sample0 : scan0;
    result.extent.y1 = record.scanAlongX ? sample1 : scan1;
}

// The integer range [first, last] of k in [low, high] whose percentage passes the
// monotonic test "percentOf(k) >= bound" (from) and "percentOf(k) <= bound" (to), found
// with the same double arithmetic as a sample-by-sample test; empty when last < first.
int firstAtLeast(double bound, int low, int high)
{
    // Halves the range until one candidate is left. That candidate is not tested: if no value
    // reaches the bound, high comes back, so the caller has to check the result.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (percentOf(middle) >= bound)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// The mirror of firstAtLeast(): gives low when no value stays within the bound, which the caller
// has to check as well.
int lastAtMost(double bound, int low, int high)
{
    while (low < high) {
        // The middle is rounded up. Rounded down, a range of two neighbours would pick low again
        // and the loop would not end.
        const int middle = low + (high - low + 1) / 2;
        if (percentOf(middle) <= bound)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// What the samples with data of one frame's run hold: |s| summed, s^2 summed, how many
// there are, how many lie at or below the bonding limit, and the largest and smallest
// 16-bit magnitude (-32768 for a sample of -32768).
struct RunTally
{
    // 64 bits wide, as the square of a single sample can already reach 2^30.
    qint64 sum = 0;
    qint64 squares = 0;
    int count = 0;
    int bonded = 0;
    // The starting extremes lie outside the range of magnitudes, so the first sample with data
    // replaces both. They mean nothing while count is 0.
    int maximum = INT_MIN;
    int minimum = INT_MAX;
};

// A sample's |s| (0..32768) and whether it holds data.
inline int sampleAbs(int s)
{
    // Works on int, where 32768 fits; in 16 bits the negation of -32768 would wrap.
    return s < 0 ? -s : s;
}
// Magnitudes from the invalid limit up to 32767 mark samples without data. 32768 can come from
// -32768 alone, which does hold data.
inline bool holdsData(int a)
{
    return a < invalidSampleMagnitude || a == 32768;
}

// Adds to what the tally already holds, so tallyRun() can use it for the samples left over after
// its eight-lane rounds.
void tallySamples(const qint16* data, int first, int last, int bondLimit, RunTally& tally)
{
    for (int j = first; j <= last; ++j) {
        const int a = sampleAbs(data[j]);
        if (!holdsData(a))
            continue;
        // Two magnitudes are in use here: the sums and the bonding test take 32768, while the
        // extremes take the wrapped -32768, which ranks below all others.
        const int magnitude = a == 32768 ? -32768 : a;
        tally.sum += a;
        tally.squares += qint64(a) * a;
        ++tally.count;
        tally.bonded += a <= bondLimit ? 1 : 0;
        tally.maximum = std::max(tally.maximum, magnitude);
        tally.minimum = std::min(tally.minimum, magnitude);
    }
}

// Counts the samples with data whose value lies in [low, high], both ends included. The value is
// |s| or the signed sample, as onMagnitude says.
int countSamplesPassing(const qint16* data, int first, int last, bool onMagnitude, int low, int high)
{
    int passing = 0;
    for (int j = first; j <= last; ++j) {
        const int s = data[j];
        const int a = sampleAbs(s);
        const int v = onMagnitude ? a : s;
        passing += (holdsData(a) && v >= low && v <= high) ? 1 : 0;
    }
    return passing;
}

#ifdef VORLAN_BOXPASS_SSE2

// Eight samples a step, in 16-bit lanes: the wrapped magnitude |s| (-32768 stays -32768,
// as the views' 16-bit magnitude does) holds data below 32753. Counts kept in 16-bit lanes
// are added up before they can overflow.
constexpr int laneCount = 8;
// Each round adds at most 1 to a 16-bit lane, so this many rounds just fit. The 32-bit sums fit
// too: 32767 x 65536 stays below 2^31.
constexpr int roundsPerCount = 32767;

// Unsigned 16-bit order as signed order: x ^ 0x8000.
inline __m128i unsignedOrder(__m128i v)
{
    // SSE2 compares 16-bit lanes as signed numbers. Flipping the top bit maps 0 to -32768, 32767
    // to -1 and 32768 to 0, so the signed comparison then gives the unsigned order.
    return _mm_xor_si128(v, _mm_set1_epi16(qint16(-32768)));
}

inline __m128i wrappedMagnitude(__m128i s)
{
    // The shift gives -1 for negative lanes and 0 for the others; xor and subtraction then negate
    // the negative ones. For -5 the xor gives 4 and subtracting -1 gives 5.
    const __m128i sign = _mm_srai_epi16(s, 15);
    return _mm_sub_epi16(_mm_xor_si128(s, sign), sign);
}

inline int laneSum16(__m128i counts)
{
    // Each lane at most roundsPerCount: the pairs' sums fit 32 bits.
    const __m128i pairs = _mm_madd_epi16(counts, _mm_set1_epi16(1));
    alignas(16) qint32 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), pairs);
    // Four pairs of at most 65534 each, so the int total cannot overflow.
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

inline qint64 laneSum32(__m128i v)
{
    alignas(16) qint32 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    // The first term is widened before the additions, since lanes near 2^31 would overflow an int
    // together.
    return qint64(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
}

inline qint64 laneSum64(__m128i v)
{
    alignas(16) quint64 lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return qint64(lanes[0] + lanes[1]);
}

// The tally must be fresh: the squares and the extremes are assigned below, not merged with
// earlier contents. The range is walked in blocks of rounds, and the rest goes to tallySamples().
void tallyRun(const qint16* data, int first, int last, int bondLimit, RunTally& tally)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i limit = _mm_set1_epi16(qint16(invalidSampleMagnitude));
    const __m128i lowest = _mm_set1_epi16(qint16(-32768));
    const __m128i highest = _mm_set1_epi16(qint16(32767));
    const __m128i ones = _mm_set1_epi16(1);
    // |s| <= bondLimit in unsigned order; no sample is bonded below 0, every one at 32768.
    const bool anyBonded = bondLimit >= 0;
    // A limit of 32768 turns into the lane pattern 0x8000, which the unsigned order ranks
    // correctly. A limit of -1 would become the largest bound and let every sample through, which
    // is why anyBonded decides whether the count is used.
    const __m128i bondBound = unsignedOrder(_mm_set1_epi16(qint16(std::min(bondLimit, 32768))));
    __m128i maximum = lowest;
    __m128i minimum = highest;
    __m128i squares = zero;
    int j = first;
    // Tests the samples left rather than the next index, so no load reaches past last.
    while (last - j + 1 >= laneCount) {
        const int rounds = std::min((last - j + 1) / laneCount, roundsPerCount);
        __m128i counts = zero;
        __m128i bonded = zero;
        __m128i lowestCount = zero;
        // Each round adds at most 65536 in magnitude to a lane.
        __m128i sums = zero;
        for (int r = 0; r < rounds; ++r, j += laneCount) {
            // An unaligned load, as the run can start at any sample of the buffer.
            const __m128i m = wrappedMagnitude(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j)));
            // Signed comparison: -32768 is below the limit and stays valid, while 32753 to 32767
            // drop out.
            const __m128i valid = _mm_cmplt_epi16(m, limit);
            const __m128i held = _mm_and_si128(m, valid);
            // Lanes without data are replaced by the lowest value so that they cannot win the
            // maximum.
            maximum = _mm_max_epi16(maximum, _mm_or_si128(held, _mm_andnot_si128(valid, lowest)));
            // A magnitude without data lies above every one with data: the smallest needs
            // no mask.
            minimum = _mm_min_epi16(minimum, m);
            // Pairs of |s|, with -32768 counted as -32768 here and set right below.
            sums = _mm_add_epi32(sums, _mm_madd_epi16(held, ones));
            // A matching lane compares to -1, so subtracting it counts up. The counts of valid and
            // bonded samples use the same trick.
            lowestCount = _mm_sub_epi16(lowestCount, _mm_cmpeq_epi16(held, lowest));
            // Pairs of squares, each pair at most 2^31: summed as unsigned 64 bits.
            const __m128i pairs = _mm_madd_epi16(held, held);
            squares = _mm_add_epi64(squares, _mm_add_epi64(_mm_unpacklo_epi32(pairs, zero),
                                                           _mm_unpackhi_epi32(pairs, zero)));
            counts = _mm_sub_epi16(counts, valid);
            // Lanes without data hold 0 here and would look bonded; masking with the valid lanes
            // takes them out.
            const __m128i above = _mm_cmpgt_epi16(unsignedOrder(held), bondBound);
            bonded = _mm_sub_epi16(bonded, _mm_andnot_si128(above, valid));
        }
        tally.count += laneSum16(counts);
        if (anyBonded)
            tally.bonded += laneSum16(bonded);
        // A sample of -32768 entered the sum as -32768 but has to count as +32768, a difference of
        // 65536 for each.
        tally.sum += laneSum32(sums) + qint64(65536) * laneSum16(lowestCount);
    }
    tally.squares = laneSum64(squares);
    alignas(16) qint16 highs[laneCount];
    alignas(16) qint16 lows[laneCount];
    _mm_store_si128(reinterpret_cast<__m128i*>(highs), maximum);
    _mm_store_si128(reinterpret_cast<__m128i*>(lows), minimum);
    // Without a single valid lane the two registers hold a placeholder and a magnitude without
    // data, so the tally keeps its starting extremes for the samples left over.
    if (tally.count > 0) {
        tally.maximum = *std::max_element(highs, highs + laneCount);
        tally.minimum = *std::min_element(lows, lows + laneCount);
    }
    // At most seven samples remain here; a run shorter than eight is handled entirely by this
    // call.
    tallySamples(data, j, last, bondLimit, tally);
}

int countPassing(const qint16* data, int first, int last, bool onMagnitude, int low, int high)
{
    // The range held to what a lane can hold: |s| in 0..32768 (unsigned order), s in
    // -32768..32767.
    low = std::max(low, onMagnitude ? 0 : -32768);
    // The percentage searches run up to 32768, which as a signed lane would wrap to -32768 and
    // reject everything. Clamping a signed range to 32767 loses nothing, since no sample is
    // larger.
    high = std::min(high, onMagnitude ? 32768 : 32767);
    if (high < low)
        return 0;
    const __m128i limit = _mm_set1_epi16(qint16(invalidSampleMagnitude));
    __m128i lowBound = _mm_set1_epi16(qint16(low));
    __m128i highBound = _mm_set1_epi16(qint16(high));
    // The samples' magnitudes are brought into the same order in the loop; bounds and values must
    // both be converted or neither.
    if (onMagnitude) {
        lowBound = unsignedOrder(lowBound);
        highBound = unsignedOrder(highBound);
    }
    int passing = 0;
    int j = first;
    while (last - j + 1 >= laneCount) {
        const int rounds = std::min((last - j + 1) / laneCount, roundsPerCount);
        __m128i counts = _mm_setzero_si128();
        for (int r = 0; r < rounds; ++r, j += laneCount) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + j));
            const __m128i m = wrappedMagnitude(s);
            const __m128i valid = _mm_cmplt_epi16(m, limit);
            const __m128i v = onMagnitude ? unsignedOrder(m) : s;
            // SSE2 has "greater than" but no "at least" for these lanes, so the samples outside
            // are marked and then removed from the valid ones. That makes both bounds inclusive.
            const __m128i outside = _mm_or_si128(_mm_cmpgt_epi16(lowBound, v), _mm_cmpgt_epi16(v, highBound));
            counts = _mm_sub_epi16(counts, _mm_andnot_si128(outside, valid));
        }
        passing += laneSum16(counts);
    }
    return passing + countSamplesPassing(data, j, last, onMagnitude, low, high);
}

#else

void tallyRun(const qint16* data, int first, int last, int bondLimit, RunTally& tally)
{
    tallySamples(data, first, last, bondLimit, tally);
}

int countPassing(const qint16* data, int first, int last, bool onMagnitude, int low, int high)
{
    return countSamplesPassing(data, first, last, onMagnitude, low, high);
}

#endif

// The frame pass of an amplitude view in integer sample units, each frame's run walked
// eight samples a step; it gives what the sample-by-sample rules give.
void amplitudeFramePass(const BoxPassRecord& record, const QList<SampleBuffer>& frames, const QVector<int>& taking,
                        int firstSample, int lastSample, BoxPassResult& result)
{
    // Expects a non-empty list of non-null frames and a sample range that starts at 0 or later, as
    // framePass() prepares them.
    BoxStatistics& stats = result.statistics;
    const DefectZoneSettings& settings = record.settings;
    // |s| of a sample with data: 0..32752, or 32768 for -32768 (whose 16-bit magnitude is
    // the smallest of all).
    const int bondLimit = percentOf(0) > settings.bondingReference
        ? -1
        : lastAtMost(settings.bondingReference, 0, 32768);
    // Integer sums are exact and do not depend on the order of adding; the conversion to percent
    // follows once, after the walk.
    qint64 sumAbs = 0;
    qint64 sumSquares = 0;
    qint64 bonded = 0;
    // The frames holding the extremes: the last one holding the largest magnitude (a
    // later equal maximum wins), the first one holding the smallest. Each is searched for
    // its sample once, after the walk.
    int maxMagnitude = 0;
    int minMagnitude = 0;
    int maxFrame = -1;
    int minFrame = -1;
    for (int f : taking) {
        const qint16* data = frames.at(f).constData();
        // Frames may differ in length, so the common range is cut to each one. The 64-bit
        // arithmetic makes an empty frame end at -1 instead of wrapping.
        const int last = int(std::min<qint64>(lastSample, qint64(frames.at(f).count()) - 1));
        if (last < firstSample)
            continue;
        RunTally tally;
        tallyRun(data, firstSample, last, bondLimit, tally);
        if (tally.count == 0)
            continue;
        // The frames come in rising order, so >= keeps the last frame holding the largest
        // magnitude, while < below keeps the first holding the smallest.
        if (maxFrame < 0 || tally.maximum >= maxMagnitude) {
            maxMagnitude = tally.maximum;
            maxFrame = f;
        }
        if (minFrame < 0 || tally.minimum < minMagnitude) {
            minMagnitude = tally.minimum;
            minFrame = f;
        }
        sumAbs += tally.sum;
        sumSquares += tally.squares;
        // bondLimit is the largest |s| whose percentage is within the bonding reference, or -1 if
        // not even 0 is, so this equals a percentage test for each sample.
        bonded += tally.bonded;
        stats.count += tally.count;
    }
    // Has to come before the searches: without a sample, maxFrame and minFrame are still -1.
    if (stats.count == 0)
        return;
    const auto lastOf = [&](int f) { return int(std::min<qint64>(lastSample, qint64(frames.at(f).count()) - 1)); };
    const qint16* maxData = frames.at(maxFrame).constData();
    // Backwards, so that the last of equal maxima is found; the search for the minimum runs
    // forwards to find the first. Both cover the range the tally covered, so the value is there.
    for (int j = lastOf(maxFrame); j >= firstSample; --j) {
        if (sampleMagnitude(maxData[j]) == maxMagnitude) {
            stats.maxFrame = maxFrame;
            stats.maxSample = j;
            break;
        }
    }
    const qint16* minData = frames.at(minFrame).constData();
    for (int j = firstSample, last = lastOf(minFrame); j <= last; ++j) {
        if (sampleMagnitude(minData[j]) == minMagnitude) {
            stats.minFrame = minFrame;
            stats.minSample = j;
            break;
        }
    }
    const double scale = 100.0 / C::fullScaleCode;
    const double sum = double(sumAbs) * scale;
    stats.mean = sum / stats.count;
    stats.ratio = double(bonded) * 100.0 / stats.count;
    stats.maximum = sampleMagnitude(frames.at(stats.maxFrame).at(quint32(stats.maxSample)));
    stats.minimum = sampleMagnitude(frames.at(stats.minFrame).at(quint32(stats.minSample)));
    const double squares = double(sumSquares) * scale * scale;
    // The sum of squared deviations written out from the running sums. Values 2 and 4 give 20 - 2
    // x 3 x 6 + 2 x 9 = 2, and a deviation of 1. Rounding can push the difference slightly below
    // 0, where the root would be NaN, hence the lower bound.
    stats.stdDev = std::sqrt(std::max(0.0, squares - 2.0 * stats.mean * sum + stats.count * stats.mean * stats.mean)
                             / stats.count);

    // The criterion as a range of the sample (signed) or of its magnitude.
    bool onMagnitude = true;
    // An empty range until a criterion fills it.
    int low = 0;
    int high = -1;
    if (settings.absoluteMode) {
        const double lower = settings.lowerAmplitude - C::amplitudeTolerance;
        const double upper = settings.upperAmplitude + C::amplitudeTolerance;
        onMagnitude = settings.rectified;
        // Unrectified, the search runs over signed samples; rectified, over magnitudes. The upper
        // end 32768 covers the magnitude of -32768.
        const int from = onMagnitude ? 0 : -32768;
        low = firstAtLeast(lower, from, 32768);
        high = lastAtMost(upper, from, 32768);
        // Each search returns an end of its range even if nothing there passes. If either result
        // fails its own bound, the range is made empty.
        if (percentOf(low) < lower || percentOf(high) > upper)
            high = low - 1;
    } else {
        const double threshold = relativeThreshold(stats.maximum, settings.attenuation);
        // Rounded towards the passing side, as samples are whole numbers: a threshold of 1234.5
        // takes magnitudes from 1235 up, or up to 1234 when inverted.
        low = settings.inverted ? 0 : int(std::ceil(threshold));
        high = settings.inverted ? int(std::floor(threshold)) : 32768;
    }
    int passingCount = 0;
    int passFrame0 = INT_MAX;
    int passFrame1 = INT_MIN;
    int passSample0 = INT_MAX;
    int passSample1 = INT_MIN;
    for (int f : taking) {
        const qint16* data = frames.at(f).constData();
        const int last = int(std::min<qint64>(lastSample, qint64(frames.at(f).count()) - 1));
        // A frame that ends before firstSample gives an empty run and counts 0, so it needs no
        // check of its own here.
        const int framePassing = countPassing(data, firstSample, last, onMagnitude, low, high);
        if (framePassing == 0)
            continue;
        // Must accept exactly what countPassing() counts. The two searches below have no end
        // check: they stop because the count above says that a passing sample exists.
        const auto passes = [&](int j) {
            const int s = data[j];
            const int a = std::abs(s);
            const int v = onMagnitude ? a : s;
            return (a < invalidSampleMagnitude || a == 32768) && v >= low && v <= high;
        };
        int j0 = firstSample;
        while (!passes(j0))
            ++j0;
        int j1 = last;
        while (!passes(j1))
            --j1;
        passingCount += framePassing;
        passFrame0 = std::min(passFrame0, f);
        passFrame1 = std::max(passFrame1, f);
        passSample0 = std::min(passSample0, j0);
        passSample1 = std::max(passSample1, j1);
    }
    finishFramePass(record, taking, firstSample, lastSample, passingCount, passFrame0, passFrame1, passSample0,
                    passSample1, result);
}

// Turns the box into a range of frames and a range of samples, then walks that block. The ranges
// are the same for amplitude and depth data; what differs is what ranks the extremes and what the
// criterion tests.
BoxPassResult framePass(const BoxPassRecord& record, const QList<SampleBuffer>& frames)
{
    BoxPassResult result;
    BoxStatistics& stats = result.statistics;
    if (record.depthData && (record.samplesPerBeam <= 0 || record.beams.isEmpty()))
        return result;
    // The box's sides along the scan and along the samples, whichever screen axis shows the
    // frames.
    const double scanLo = record.scanAlongX ? record.rect.left() : record.rect.top();
    const double scanHi = record.scanAlongX ? record.rect.right() : record.rect.bottom();
    const double sampleLo = record.scanAlongX ? record.rect.top() : record.rect.left();
    const double sampleHi = record.scanAlongX ? record.rect.bottom() : record.rect.right();
    // Frames and samples slightly outside the box still count, up to cellReach of a step. The
    // absolute value keeps the widening outwards for a negative step.
    const double scanReach = C::cellReach * std::abs(record.scanStep);
    const double sampleReach = C::cellReach * std::abs(record.sampleStep);
    int firstSample = 0;
    int lastSample = -1;
    sampleIndexRange(record.sampleStart, record.sampleStep, sampleLo - sampleReach, sampleHi + sampleReach,
                     firstSample, lastSample);
    // The box may begin before the first sample, and a negative index would read ahead of the
    // buffer.
    firstSample = std::max(firstSample, 0);

    QVector<int> taking;
    // Frames without a position, or positions without a frame, are left out.
    const int frameCount = int(std::min<qint64>(frames.size(), record.framePositions.size()));
    for (int f = 0; f < frameCount; ++f) {
        const double position = record.framePositions.at(f);
        if (!frames.at(f).isNull() && position >= scanLo - scanReach && position <= scanHi + scanReach)
            taking.append(f);
    }
    qint64 longest = 0;
    for (int f : taking)
        longest = std::max<qint64>(longest, frames.at(f).count());
    // Held to the longest taken frame, as the sample span also sets the number of cells the area
    // is divided by. Shorter frames are cut again during the walk.
    lastSample = int(std::min<qint64>(lastSample, longest - 1));
    // finishFramePass() reads the first and last taken frame, so an empty list must not get that
    // far.
    if (taking.isEmpty() || lastSample < firstSample)
        return result;
    if (!record.depthData) {
        amplitudeFramePass(record, frames, taking, firstSample, lastSample, result);
        return result;
    }

    // Both walks take the same samples: valid ones whose index table gives a depth.
    const auto forEachSample = [&](auto&& visit) {
        for (int f : taking) {
            const SampleBuffer& frame = frames.at(f);
            const qint16* data = frame.constData();
            const int last = int(std::min<qint64>(lastSample, qint64(frame.count()) - 1));
            for (int j = firstSample; j <= last; ++j) {
                const qint16 s = data[j];
                double depth = 0.0;
                if (isValidSample(s) && sampleDepth(record, frame, f, j, depth))
                    visit(f, j, s, depth);
            }
        }
    };

    double sum = 0.0;
    int bonded = 0;
    double maxValue = 0.0;
    double minValue = 0.0;
    forEachSample([&](int f, int j, qint16 s, double value) {
        // Mean, deviation and bonding ratio are still of the amplitude on a depth view; the depth
        // ranks the extremes and decides what passes.
        const double a = std::abs(percentOf(s));
        sum += a;
        // The extremes are the shallowest and the deepest sample. Equal depths keep the first for
        // the minimum and the last for the maximum.
        if (stats.count == 0 || value < minValue) {
            minValue = value;
            stats.minFrame = f;
            stats.minSample = j;
        }
        if (stats.count == 0 || value >= maxValue) {
            maxValue = value;
            stats.maxFrame = f;
            stats.maxSample = j;
        }
        if (a <= record.settings.bondingReference)
            ++bonded;
        ++stats.count;
    });
    if (stats.count == 0)
        return result;
    stats.mean = sum / stats.count;
    stats.ratio = bonded * 100.0 / stats.count;
    // The amplitude of the deepest sample, not its depth; the minimum likewise belongs to the
    // shallowest one.
    stats.maximum = sampleMagnitude(frames.at(stats.maxFrame).at(quint32(stats.maxSample)));
    stats.minimum = sampleMagnitude(frames.at(stats.minFrame).at(quint32(stats.minSample)));

    // Depth data pass by depth; amplitude data took the other pass above.
    BoundingBox passing;
    int passingCount = 0;
    double deviations = 0.0;
    forEachSample([&](int f, int j, qint16 s, double depth) {
        const double a = std::abs(percentOf(s));
        deviations += (a - stats.mean) * (a - stats.mean);
        // Both depth limits are inclusive and widened by the tolerance, so a depth sitting on a
        // limit is not lost to rounding.
        if (depth < record.settings.lowerDepth - C::depthTolerance
            || depth > record.settings.upperDepth + C::depthTolerance)
            return;
        ++passingCount;
        // Frame and sample indexes serve as x and y here. A double holds them exactly, so the
        // conversions back to int below are exact too.
        passing.add(f, j);
    });
    stats.stdDev = std::sqrt(deviations / stats.count);
    finishFramePass(record, taking, firstSample, lastSample, passingCount, passing.empty ? INT_MAX : int(passing.x0),
                    passing.empty ? INT_MIN : int(passing.x1), passing.empty ? INT_MAX : int(passing.y0),
                    passing.empty ? INT_MIN : int(passing.y1), result);
    return result;
}

} // namespace

// Besides choosing beamPass(), this decides whether readPassRecord() lays the beams along the
// sound paths, so a type added here changes both.
bool isBeamView(int viewType)
{
    return viewType == 0 || viewType == 9;
}

// computeMeasurements() handles these types through measureMembers() and does not reach a sample
// pass with them.
bool isListView(int viewType)
{
    return viewType == 23 || viewType == 27 || viewType == 31;
}

// Also decides in placeOf() whether a sample index is translated through index table 3.
bool isStripView(int viewType)
{
    return viewType == 36 || viewType == 37 || viewType == 41;
}

// Cuts one buffer into lines of lineLength samples without copying the samples: the lines point
// into composed, which has to outlive them.
QList<SampleBuffer> splitComposedLines(const SampleBuffer& composed, int lineLength)
{
    if (composed.isNull() || lineLength <= 0)
        return {};
    const quint32 length = quint32(lineLength);
    const quint32 lines = composed.count() / length;
    // An incomplete last line means the length does not fit the buffer, so nothing is split: 1280
    // samples at 128 give 10 lines, 1200 give none.
    if (lines == 0 || composed.count() % length != 0)
        return {};
    // Where the composer kept each value's sample in its law's trace, each line keeps its own.
    const QVector<int>& found = composed.side(SampleBuffer::FifthSide);
    // Taken over when there is exactly one entry per sample; otherwise the lines go without the
    // table, and placeOf() keeps step 0.
    const bool placed = found.size() == int(composed.count());
    QList<SampleBuffer> frames;
    frames.reserve(int(lines));
    for (quint32 line = 0; line < lines; ++line) {
        // The offset is computed in 64 bits before it is added to the pointer.
        SampleBuffer frame = SampleBuffer::view(composed.constData() + qint64(line) * length, length);
        if (placed)
            frame.sideForWrite(SampleBuffer::FifthSide) = found.mid(int(line * length), int(length));
        frames.append(frame);
    }
    return frames;
}

// The points are taken by value because they are sorted here. Fewer than three, or points on one
// line, give 0.
double convexHullArea(QVector<QPointF> points)
{
    if (points.size() < 3)
        return 0.0;
    // By x, then by y: the hull below is built in one sweep each way and depends on this order.
    std::sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    const auto cross = [](const QPointF& o, const QPointF& a, const QPointF& b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    // Lower hull left to right, then upper hull right to left; collinear points dropped.
    QVector<QPointF> hull(2 * points.size());
    int k = 0;
    for (const QPointF& p : std::as_const(points)) {
        // A cross product of 0 or less means that the last hull point lies on or inside the line
        // to the new one, so it is dropped. Duplicates fall out the same way.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0)
            --k;
        hull[k++] = p;
    }
    // Starts at the last point but one, as the last already ends the lower hull. The limit lower
    // keeps the sweep back from removing points of the finished lower hull.
    for (int i = int(points.size()) - 2, lower = k + 1; i >= 0; --i) {
        const QPointF& p = points[i];
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0.0)
            --k;
        hull[k++] = p;
    }
    // The last point repeats the first.
    double twice = 0.0;
    for (int i = 0; i + 1 < k; ++i)
        twice += hull[i].x() * hull[i + 1].y() - hull[i + 1].x() * hull[i].y();
    // The loop sums twice the signed area. The corners (0,0), (4,0) and (4,3) give 12, hence an
    // area of 6.
    return std::abs(twice) / 2.0;
}

BoxPassGroup boxPassGroup(int viewType)
{
    if (isListView(viewType))
        return BoxPassGroup::List;
    if (isStripView(viewType))
        return BoxPassGroup::Strip;
    // View types not named in the three tests above are treated as frame views.
    return isBeamView(viewType) ? BoxPassGroup::Beam : BoxPassGroup::Frame;
}

BoxPassResult runBoxPass(const BoxPassRecord& record, const QList<SampleBuffer>& frames)
{
    if (frames.isEmpty())
        return {};
    switch (boxPassGroup(record.viewType)) {
    case BoxPassGroup::List: return {};
    case BoxPassGroup::Strip:
        // Strip views are measured only with a non-zero first field and a second field no larger
        // than it: 5 and 3 run, 5 and 6 do not. The caller's default of 0 for both gives an empty
        // result.
        if (record.snapshotFirst == 0 || record.snapshotSecond > record.snapshotFirst)
            return {};
        return framePass(record, frames);
    case BoxPassGroup::Beam: return beamPass(record, frames);
    case BoxPassGroup::Frame: break;
    }
    return framePass(record, frames);
}

double amplitudePercentOf(int sample)
{
    return percentOf(sample);
}

QPointF beamSamplePosition(const BeamLine& beam, int samples, int k)
{
    // The sample count must not be 0. With a fraction of 0.5, a beam of length 10 and 5 samples
    // has steps of 2, and sample 2 lies at 5. readSoundPaths() lays its lines to suit this
    // formula.
    const QPointF step = (beam.end - beam.start) / samples;
    return beam.start + step * (k + C::positionFraction);
}

// Finds the samples of a beam inside the rectangle from the clipped line instead of testing each
// one. It can return true with first above last, when the clipped part falls between two samples,
// so callers check that as well.
bool beamSampleRange(const BeamLine& beam, int samples, const QRectF& rect, int& first, int& last)
{
    first = 0;
    last = -1;
    if (samples <= 0)
        return false;
    QVector<QPointF> clip;
    combinePathPoints(clip, beam.start, beam.end, rect.topLeft(), rect.bottomRight());
    // Without two clip points there is no stretch of the beam to convert into samples.
    if (clip.size() != 2)
        return false;
    const QPointF step = (beam.end - beam.start) / samples;
    // The position of sample 0, from which the distances are counted.
    const QPointF origin = beam.start + step * C::positionFraction;
    // Distances in steps, along x, or along y when the step has no x part.
    const bool alongX = step.x() != 0.0;
    const double unit = alongX ? step.x() : step.y();
    // Start and end coincide, so the beam has no direction and the division below would fail.
    if (unit == 0.0)
        return false;
    // The distance from sample 0 to each clip point, in steps. From 2.3 to 5.9 the samples 3 to 5
    // are inside; from 2.3 to 2.8 there are none.
    double a = ((alongX ? clip[0].x() : clip[0].y()) - (alongX ? origin.x() : origin.y())) / unit;
    double b = ((alongX ? clip[1].x() : clip[1].y()) - (alongX ? origin.x() : origin.y())) / unit;
    // A beam running towards smaller coordinates, or a clip in the other order, gives the ends
    // reversed.
    if (a > b)
        std::swap(a, b);
    // Every sample whose position lies on the clipped part, held to the beam's samples.
    first = std::max(0, int(std::ceil(std::max(a, -1.0))));
    // The limits are held near the beam's range before the conversion to int, then to its real
    // samples.
    last = std::min(samples - 1, int(std::floor(std::min(b, double(samples)))));
    return true;
}

// Returns false and leaves decibels untouched when there is no finite value; publish() then stores
// the lowest value its leaf allows.
bool amplitudeToDecibels(int raw, int divisor, double gain, double& decibels)
{
    if (divisor == 0)
        return false;
    const qint16 s = qint16(int(quint16(raw)) / divisor);
    // In decibels of full scale, as an inspector reads an echo against full screen height.
    const double a = std::abs(percentOf(s)) / 100.0;
    // Works out to the level against full scale minus the gain: at full scale with a gain of 6 the
    // result is -6.
    const double value = C::decibelFactor * std::log(a * std::pow(C::decibelBase, -gain / C::decibelFactor))
        / std::log(C::decibelBase);
    // An amplitude of 0 has a logarithm of minus infinity and ends here.
    if (!std::isfinite(value))
        return false;
    decibels = value;
    return true;
}

// Turns a frame's place in the snapshot into its scan position. On a circular scan the count runs
// on past the seam: index 5 at offset 358 with 360 positions is 3, and 363 on a scan that is not
// circular.
bool wrapFrameIndex(int index, int offset, bool circular, int positionCount, int& wrapped)
{
    const qint64 sum = qint64(index) + offset;
    if (!circular) {
        wrapped = int(sum);
        return true;
    }
    // Avoids a remainder by zero; placeOf() then reports that the sample has no place.
    if (positionCount <= 0)
        return false;
    wrapped = int(quint32(sum) % quint32(positionCount));
    return true;
}

// Tables 0 to 3 are the buffer's first, third, fourth and fifth sides; the second is not among
// them. The result is a reference, so the frame must live as long as it is used.
const QVector<int>& indexTable(const SampleBuffer& frame, int table)
{
    // Gives callers an empty table to refer to when there is no frame or no such table, so a size
    // check is enough for them.
    static const QVector<int> none;
    static constexpr SampleBuffer::Side sides[4] = {SampleBuffer::FirstSide, SampleBuffer::ThirdSide,
                                                    SampleBuffer::FourthSide, SampleBuffer::FifthSide};
    if (frame.isNull() || table < 0 || table > 3)
        return none;
    return frame.side(sides[table]);
}

bool indexTableEntry(const SampleBuffer& frame, int table, int sample, int& value)
{
    const QVector<int>& entries = indexTable(frame, table);
    // On failure value keeps what the caller put there, which sampleIndexAt() and placeOf() use
    // with their preset of -1.
    if (sample < 0 || sample >= entries.size())
        return false;
    value = entries.at(sample);
    return true;
}

int sampleIndexAt(const SampleBuffer& frame, int sample, bool remap)
{
    if (!remap)
        return sample;
    // With remapping, a sample that has no entry in table 3 gives -1 and not its own index.
    int value = -1;
    return indexTableEntry(frame, 3, sample, value) ? value : -1;
}

} // namespace hmi::views2d

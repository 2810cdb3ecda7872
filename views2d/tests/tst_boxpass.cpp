// The box measurement on synthetic snapshots. Every row is checked against a brute-force
// loop of its own that tests each sample's position (on its beam, or by its frame and
// sample) against the box and computes the statistics sample by sample; hand-made rows
// pin the rules a random fill would rarely meet (equal extremes, the no-data markers,
// -32768, the limits of the absolute range).

#include "views2d/cursors/boxpass.h"

#include <QtTest>

#include <cmath>
#include <functional>

using namespace hmi::views2d;

namespace {

// --- the brute force ---------------------------------------------------------------------

struct Taken
{
    // Beam index for the sector and linear views, whose samples all come from the first buffer;
    // index into the frame list for the others.
    int frame;
    // Index within the beam or within the frame buffer, not the running offset across beams.
    int sample;
    QPointF position;
    // Raw amplitude, kept even when it is a no-data marker, because markers still widen the
    // visited range in bruteForce.
    qint16 value;
};

// Amplitudes run to 32752 on either side of zero; 32753 to 32767, positive or negative, mark
// missing data. -32768 has to be let in by name, since its magnitude of 32768 would fail the range
// test.
bool holdsData(qint16 s)
{
    return s == -32768 || std::abs(int(s)) <= 32752;
}

// Magnitude as a 16-bit number, used to rank the extremes. The cast back matters for one value:
// 32768 does not fit, so -32768 stays -32768 and ranks below every other sample, even below 0.
int magnitude16(qint16 s)
{
    return qint16(std::abs(int(s)));
}

// The views' full scale, the A-scan's top row, is 100 %.
constexpr double fullScale = 16377.0;

// The result is signed and may pass 100: 8000 gives about 48.8 %, 32752 about 200 %.
double percent(int s)
{
    return s * 100.0 / fullScale;
}

// Both limits belong to the range, so a sample exactly on the edge of the box is taken.
bool inside(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

// Centre of cell k when the beam is cut into equal cells. A beam from y = 2 to y = 10 with 8
// samples has its centres at 2.5, 3.5 and so on to 9.5. The sample count must not be 0 here.
QPointF beamPoint(const BeamLine& beam, int samples, int k)
{
    return beam.start + (beam.end - beam.start) * ((k + 0.5) / samples);
}

// Walks beam by beam and, within a beam, from start to end. This order decides which of two equal
// extremes bruteForce reports. Markers are taken too and sorted out later.
QVector<Taken> bruteBeamSamples(const BoxPassRecord& record, const SampleBuffer& frame)
{
    QVector<Taken> taken;
    const int samples = record.samplesPerBeam;
    // A beam is read only if the buffer holds it whole, so a short buffer ends the walk. The
    // product is formed in 64 bits so that it cannot overflow int.
    for (int i = 0; i < record.beams.size() && qint64(i + 1) * samples <= frame.count(); ++i) {
        for (int k = 0; k < samples; ++k) {
            const QPointF p = beamPoint(record.beams[i], samples, k);
            if (inside(p.x(), record.rect.left(), record.rect.right())
                && inside(p.y(), record.rect.top(), record.rect.bottom()))
                taken.append({i, k, p, frame.at(quint32(i * samples + k))});
        }
    }
    return taken;
}

// Takes a sample when its cell touches the box, not just when its centre lies inside: the box is
// widened by half a step on each side. With frames at 0.5, 1.5, ... and a left edge of 5.2 the
// limit is 4.7, so frame 5 (5.5) is in and frame 4 (4.5) is out.
QVector<Taken> bruteFrameSamples(const BoxPassRecord& record, const QList<SampleBuffer>& frames)
{
    QVector<Taken> taken;
    // Steps may be negative on a reversed axis; without the absolute value the widening would
    // shrink the box instead.
    const double scanReach = 0.5 * std::abs(record.scanStep);
    const double sampleReach = 0.5 * std::abs(record.sampleStep);
    for (int f = 0; f < frames.size(); ++f) {
        // A frame that is not loaded adds no samples but keeps its index, so the frames after it
        // stay matched to their positions. framePositions needs an entry for each loaded frame.
        if (frames[f].isNull())
            continue;
        const double position = record.framePositions[f];
        if (!inside(position, record.rect.left() - scanReach, record.rect.right() + scanReach))
            continue;
        for (quint32 j = 0; j < frames[f].count(); ++j) {
            const double p = record.sampleStart + record.sampleStep * (j + 0.5);
            if (inside(p, record.rect.top() - sampleReach, record.rect.bottom() + sampleReach))
                taken.append({f, int(j), QPointF(position, p), frames[f].at(j)});
        }
    }
    return taken;
}

// Decides whether a sample counts towards the defect area and extent. The maximum is used in
// relative mode alone and must be final by then, which is why bruteForce calls this in its second
// loop.
bool passes(const DefectZoneSettings& settings, qint16 s, double maximum)
{
    if (settings.absoluteMode) {
        const double a = settings.rectified ? std::abs(percent(s)) : percent(s);
        // 50 / 16377 is half a raw unit expressed in percent, about 0.003. It lets in the raw
        // value nearest to a limit: 13102 (80.0024 %) passes an upper limit of 80 %, 13103
        // (80.0085 %) does not.
        return a >= settings.lowerAmplitude - 50.0 / fullScale && a <= settings.upperAmplitude + 50.0 / fullScale;
    }
    // The threshold lies the given number of decibels below the maximum: 12 dB gives about 0.251
    // of it. The maximum can be negative for beam views, hence its absolute value.
    const double threshold = std::abs(maximum) * std::pow(10.0, -settings.attenuation / 20.0);
    // Inverting keeps the weak samples. A sample exactly on the threshold passes either way. The
    // magnitude is taken as int here, so -32768 counts as 32768, unlike in magnitude16.
    return settings.inverted ? std::abs(int(s)) <= threshold : std::abs(int(s)) >= threshold;
}

// Needs two loops over the taken samples: the first finds mean and extremes, the second uses them
// for the deviation and the relative threshold. For the beam views the frame list must not be
// empty, as its first buffer is read unchecked.
BoxPassResult bruteForce(const BoxPassRecord& record, const QList<SampleBuffer>& frames)
{
    BoxPassResult result;
    BoxStatistics& st = result.statistics;
    // View types 0 and 9 are measured along the beams of one frame; the other types take samples
    // over all frames.
    const bool beams = record.viewType == 0 || record.viewType == 9;
    const QVector<Taken> taken = beams ? bruteBeamSamples(record, frames[0]) : bruteFrameSamples(record, frames);
    int bonded = 0;
    int maxAt = -1;
    int minAt = -1;
    double sum = 0.0;
    for (int n = 0; n < taken.size(); ++n) {
        const qint16 s = taken[n].value;
        if (!holdsData(s))
            continue;
        sum += std::abs(percent(s));
        // Of equal magnitudes the later sample becomes the maximum. In 100, 9000, 50, 9000, -9000
        // it is the last one, and its sign is kept for beam views.
        if (maxAt < 0 || magnitude16(s) >= magnitude16(taken[maxAt].value))
            maxAt = n;
        // The strict comparison keeps the earlier of equal minima. A -32768 ranks lowest, so the
        // first one seen becomes the minimum.
        if (minAt < 0 || magnitude16(s) < magnitude16(taken[minAt].value))
            minAt = n;
        // Share of samples at or below the bonding reference, by magnitude; turned into a
        // percentage of the counted samples below.
        if (std::abs(percent(s)) <= record.settings.bondingReference)
            ++bonded;
        ++st.count;
    }
    // With nothing but markers, or nothing in the box, maxAt and minAt are still -1 and the mean
    // would divide by 0, so the result stays as constructed.
    if (st.count == 0)
        return result;
    st.mean = sum / st.count;
    st.ratio = 100.0 * bonded / st.count;
    st.maxFrame = taken[maxAt].frame;
    st.maxSample = taken[maxAt].sample;
    st.minFrame = taken[minAt].frame;
    st.minSample = taken[minAt].sample;
    // Beam views report the signed raw value, frame views the 16-bit magnitude. For a lone -32768
    // both give -32768.
    st.maximum = beams ? taken[maxAt].value : magnitude16(taken[maxAt].value);
    st.minimum = beams ? taken[minAt].value : magnitude16(taken[minAt].value);
    // A position for the maximum is filled in for beam views; frame views are located by maxFrame
    // and maxSample alone.
    if (beams) {
        st.maxX = taken[maxAt].position.x();
        st.maxY = taken[maxAt].position.y();
    }

    // The second loop gathers two ranges: what was visited, markers included, and what passed the
    // amplitude condition. The extent places the second within the first or within the box.
    double deviations = 0.0;
    int passing = 0;
    QRectF seen;
    QRectF passed;
    bool anyPassed = false;
    int frame0 = INT_MAX, frame1 = INT_MIN, sample0 = INT_MAX, sample1 = INT_MIN;
    double px0 = 0, px1 = 0, py0 = 0, py1 = 0;
    double vx0 = 1e300, vx1 = -1e300, vy0 = 1e300, vy1 = -1e300;
    // The visited range is widened before the marker test below, so a marker at the edge of the
    // box still counts as part of the measured block.
    for (const Taken& t : taken) {
        vx0 = std::min(vx0, t.position.x());
        vx1 = std::max(vx1, t.position.x());
        vy0 = std::min(vy0, t.position.y());
        vy1 = std::max(vy1, t.position.y());
        frame0 = std::min(frame0, t.frame);
        frame1 = std::max(frame1, t.frame);
        sample0 = std::min(sample0, t.sample);
        sample1 = std::max(sample1, t.sample);
        if (!holdsData(t.value))
            continue;
        const double a = std::abs(percent(t.value));
        // The deviation is taken on absolute percentages, matching the mean, and is divided by the
        // full count, not by count - 1.
        deviations += (a - st.mean) * (a - st.mean);
        if (!passes(record.settings, t.value, st.maximum))
            continue;
        ++passing;
        // Beam views measure the extent in scene coordinates, frame views in frame and sample
        // indices; the scaling after the loop differs accordingly.
        const double x = beams ? t.position.x() : t.frame;
        const double y = beams ? t.position.y() : t.sample;
        if (!anyPassed) {
            px0 = px1 = x;
            py0 = py1 = y;
            anyPassed = true;
        }
        px0 = std::min(px0, x);
        px1 = std::max(px1, x);
        py0 = std::min(py0, y);
        py1 = std::max(py1, y);
        if (beams) {
            // The width of a cell is the distance to the next beam, or to the previous one for the
            // last beam. With a single beam the index becomes -1 and the width 0, so the area is
            // 0.
            const int neighbour = t.frame + 1 < record.beams.size() ? t.frame + 1 : t.frame - 1;
            const BeamLine& beam = record.beams[t.frame];
            const QPointF step = (beam.end - beam.start) / record.samplesPerBeam;
            // Horizontal distance between the same sample on the two beams. In a sector it grows
            // with depth, so deep cells weigh more than those near the apex.
            const double spacing = neighbour < 0
                ? 0.0
                : std::abs(beamPoint(record.beams[neighbour], record.samplesPerBeam, t.sample).x() - t.position.x());
            // Width times length along the beam: beams 2 apart with samples 1 deep give 2 per
            // passing sample, so two passing samples make 4.
            result.extent.area += spacing * std::hypot(step.x(), step.y());
        }
    }
    Q_UNUSED(seen)
    Q_UNUSED(passed)
    st.stdDev = std::sqrt(deviations / st.count);
    // The extent starts collapsed onto the corner of extentRect. It stays there in a direction
    // with no spread of visited samples, or when nothing passed.
    const QRectF& e = record.extentRect;
    result.extent.x0 = result.extent.x1 = e.x();
    result.extent.y0 = result.extent.y1 = e.y();
    if (beams) {
        // Maps box coordinates linearly onto extentRect. With a single vertical beam in the box
        // the visited x range is empty, so x0 and x1 both stay at the left edge.
        if (anyPassed && vx1 > vx0) {
            result.extent.x0 = e.x() + (px0 - record.rect.x()) * e.width() / record.rect.width();
            result.extent.x1 = e.x() + (px1 - record.rect.x()) * e.width() / record.rect.width();
        }
        if (anyPassed && vy1 > vy0) {
            result.extent.y0 = e.y() + (py0 - record.rect.y()) * e.height() / record.rect.height();
            result.extent.y1 = e.y() + (py1 - record.rect.y()) * e.height() / record.rect.height();
        }
    } else {
        // The passing share of the visited block, scaled to the area of the box. The block is the
        // span of indices, so a frame missing in the middle and the markers lower the share:
        // frames 10 to 26 count as 17 even if frame 12 is not loaded.
        result.extent.area = record.boxArea * passing / ((sample1 - sample0 + 1.0) * (frame1 - frame0 + 1.0));
        if (anyPassed && frame1 > frame0) {
            // The first visited frame maps to the left edge and the last to the right. For frames
            // 5 to 25 and an extentRect from 10 with width 30, frame 15 lands on 25. The test
            // above keeps the divisor from being 0.
            result.extent.x0 = e.x() + (px0 - frame0) * e.width() / (frame1 - frame0);
            result.extent.x1 = e.x() + (px1 - frame0) * e.width() / (frame1 - frame0);
        }
        if (anyPassed && sample1 > sample0) {
            result.extent.y0 = e.y() + (py0 - sample0) * e.height() / (sample1 - sample0);
            result.extent.y1 = e.y() + (py1 - sample0) * e.height() / (sample1 - sample0);
        }
    }
    return result;
}

// --- fixtures ---------------------------------------------------------------------------------

// A deterministic fill: amplitudes over the whole signed range with a share of no-data
// markers and of -32768.
QVector<qint16> randomSamples(int count, quint32 seed)
{
    QVector<qint16> values(count);
    quint32 state = seed;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same samples on
        // each run and platform. The low 8 bits are dropped because they vary least in such a
        // generator.
        state = state * 1664525u + 1013904223u;
        const quint32 r = state >> 8;
        // About one sample in 23 becomes a positive marker from 32753 to 32767. The last branch
        // spans -32767 to 32767 and so adds a few markers of either sign.
        if (r % 23 == 0)
            values[i] = qint16(32753 + int(r % 15));
        else if (r % 97 == 0)
            values[i] = -32768;
        else
            values[i] = qint16(int(r % 65535) - 32767);
    }
    return values;
}

// The same fill on a few levels, so that equal maxima and minima are common.
QVector<qint16> levelSamples(int count, quint32 seed)
{
    // Keeps the markers and -32768 as they are and cuts the rest to multiples of 8192 towards
    // zero, which leaves seven levels from -24576 to 24576.
    QVector<qint16> values = randomSamples(count, seed);
    for (qint16& v : values) {
        if (std::abs(int(v)) <= 32752)
            v = qint16(int(v) / 8192 * 8192);
    }
    return values;
}

SampleBuffer bufferOf(const QVector<qint16>& values)
{
    // Starts from a buffer of the full length, so an empty list gives a buffer of count 0.
    SampleBuffer buffer = SampleBuffer::zeros(quint32(values.size()));
    for (int i = 0; i < values.size(); ++i)
        buffer.set(quint32(i), values[i]);
    return buffer;
}

// A sector of beams fanned out from (0, 0), or parallel beams of a linear scan.
QVector<BeamLine> fan(int count, double length)
{
    QVector<BeamLine> beams;
    for (int i = 0; i < count; ++i) {
        // Angles run evenly from -40 to 40 degrees off the y axis; 61 beams put the middle one
        // (index 30) straight down. The max() avoids dividing by 0 for a single beam.
        const double angle = (-40.0 + 80.0 * i / std::max(1, count - 1)) * M_PI / 180.0;
        beams.append({QPointF(0.0, 0.0), QPointF(length * std::sin(angle), length * std::cos(angle))});
    }
    return beams;
}

// Vertical beams that begin at y = 2 rather than 0, so a pass that ignores the start of the beam
// gives other positions.
QVector<BeamLine> parallel(int count, double pitch, double depth)
{
    QVector<BeamLine> beams;
    for (int i = 0; i < count; ++i)
        beams.append({QPointF(i * pitch, 2.0), QPointF(i * pitch, 2.0 + depth)});
    return beams;
}

BoxPassRecord beamRecord(const QVector<BeamLine>& beams, int samples, const QRectF& rect)
{
    BoxPassRecord record;
    record.viewType = 0;
    record.beams = beams;
    record.samplesPerBeam = samples;
    record.rect = rect;
    // Same size as the box but moved, so an extent left in box coordinates is off by 100 and 200.
    record.extentRect = rect.translated(100.0, 200.0);
    return record;
}

// Frames and samples are placed at the centres of their steps. The single beam is not read by the
// brute force for this view type.
BoxPassRecord frameRecord(int frames, double scanFirst, double scanStep, double sampleStart, double sampleStep,
                          const QRectF& rect)
{
    BoxPassRecord record;
    record.viewType = 7;
    record.samplesPerBeam = 1;
    record.beams = parallel(1, 1.0, 1.0);
    record.rect = rect;
    // Differs from the box in size as well as place, so the scaling of the extent is checked too.
    record.extentRect = QRectF(10.0, 20.0, 30.0, 40.0);
    record.scanStep = scanStep;
    for (int f = 0; f < frames; ++f)
        record.framePositions.append(scanFirst + scanStep * (f + 0.5));
    record.sampleStart = sampleStart;
    record.sampleStep = sampleStep;
    // A fixed figure, independent of the rectangle; the expected area is a share of it.
    record.boxArea = 12.0;
    return record;
}

// A failing check returns from this helper only, so the calling test goes on, though it is marked
// as failed.
void compareResults(const BoxPassResult& got, const BoxPassResult& want)
{
    const BoxStatistics& g = got.statistics;
    const BoxStatistics& w = want.statistics;
    QCOMPARE(g.count, w.count);
    // Without counted samples the other figures have no meaning, so just the count is compared.
    if (w.count == 0)
        return;
    QCOMPARE(g.maximum, w.maximum);
    QCOMPARE(g.minimum, w.minimum);
    QCOMPARE(g.maxFrame, w.maxFrame);
    QCOMPARE(g.maxSample, w.maxSample);
    QCOMPARE(g.minFrame, w.minFrame);
    QCOMPARE(g.minSample, w.minSample);
    // qFuzzyCompare is relative and breaks down when one side is 0, so both sides are shifted by
    // 1.
    QVERIFY(qFuzzyCompare(1.0 + g.maxX, 1.0 + w.maxX));
    QVERIFY(qFuzzyCompare(1.0 + g.maxY, 1.0 + w.maxY));
    // Sums of doubles depend on the order of adding, so the mean and the figures below it get a
    // tolerance instead of a test for equality.
    QVERIFY2(std::abs(g.mean - w.mean) < 1e-9, qPrintable(QString("%1 %2").arg(g.mean).arg(w.mean)));
    QVERIFY(std::abs(g.stdDev - w.stdDev) < 1e-9);
    QVERIFY(std::abs(g.ratio - w.ratio) < 1e-9);
    QVERIFY2(std::abs(got.extent.area - want.extent.area) < 1e-9,
             qPrintable(QString("%1 %2").arg(got.extent.area).arg(want.extent.area)));
    const double e[4] = {got.extent.x0, got.extent.y0, got.extent.x1, got.extent.y1};
    const double f[4] = {want.extent.x0, want.extent.y0, want.extent.x1, want.extent.y1};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(std::abs(e[i] - f[i]) < 1e-9, qPrintable(QString("extent %1: %2 %3").arg(i).arg(e[i]).arg(f[i])));
}

using Case = std::function<void(BoxPassRecord&, QList<SampleBuffer>&)>;

} // namespace

// Lets a setup function travel through a test data column, which stores its values by meta type.
// The macro has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(Case)

class tst_BoxPass : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the function ending in _data first and then runs the test of the same name
    // once for each row it added.
    void passAgainstBruteForce_data();
    void passAgainstBruteForce();
    void extremesAndMarkers_data();
    void extremesAndMarkers();
    void nothingIsComputed_data();
    void nothingIsComputed();
    void decibels_data();
    void decibels();
    void frameWrap_data();
    void frameWrap();
    void indexTablesAreBoundsChecked();
    void hullArea_data();
    void hullArea();
};

void tst_BoxPass::passAgainstBruteForce_data()
{
    QTest::addColumn<Case>("setup");
    // Fewest samples the brute force must count, so that a row whose box misses the data cannot
    // pass by comparing two empty results.
    QTest::addColumn<int>("minimumCount");

    // Rectangle and settings are captured by value, because the setup runs in the test itself,
    // after the locals of this function are gone.
    const auto sector = [](QRectF rect, DefectZoneSettings settings) {
        return Case([rect, settings](BoxPassRecord& record, QList<SampleBuffer>& frames) {
            record = beamRecord(fan(61, 100.0), 200, rect);
            record.settings = settings;
            frames = {bufferOf(randomSamples(61 * 200, 7))};
        });
    };
    DefectZoneSettings relative;
    DefectZoneSettings inverted;
    inverted.inverted = true;
    inverted.attenuation = 12.0;
    DefectZoneSettings absolute;
    absolute.absoluteMode = true;
    absolute.lowerAmplitude = 20.0;
    absolute.upperAmplitude = 80.0;
    DefectZoneSettings rectified = absolute;
    rectified.rectified = true;
    DefectZoneSettings bonding;
    bonding.bondingReference = 10.0;

    QTest::newRow("sector, relative") << sector(QRectF(-20.37, 30.11, 45.5, 40.3), relative) << 100;
    QTest::newRow("sector, relative inverted") << sector(QRectF(-20.37, 30.11, 45.5, 40.3), inverted) << 100;
    QTest::newRow("sector, absolute 20-80 %") << sector(QRectF(-50.1, 0.13, 100.3, 99.5), absolute) << 1000;
    QTest::newRow("sector, absolute rectified") << sector(QRectF(-50.1, 0.13, 100.3, 99.5), rectified) << 1000;
    QTest::newRow("sector, bonding reference 10 %") << sector(QRectF(5.3, 60.7, 10.1, 10.2), bonding) << 10;
    // All beams start at (0, 0), so their first samples crowd into this box. Samples are 0.5 long;
    // the straight beam gives 7 of them, centred from 0.25 to 3.25.
    QTest::newRow("sector, box around the apex") << sector(QRectF(-3.3, -3.3, 6.6, 6.6), relative) << 10;
    QTest::newRow("linear beams, box over part of them") << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
        // Takes beams 6 to 17 (x from 3.6 to 10.2) and samples 22 to 80 of each, 708 in all before
        // the markers are dropped.
        record = beamRecord(parallel(32, 0.6, 50.0), 128, QRectF(3.13, 10.77, 7.3, 22.9));
        frames = {bufferOf(randomSamples(32 * 128, 11))};
    }) << 100;
    QTest::newRow("frames, C-scan block") << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
        // The half-step widening makes this frames 5 to 25 and samples 12 to 51, or 840 samples
        // before the markers are dropped.
        record = frameRecord(40, 0.0, 1.0, 0.0, 0.25, QRectF(5.2, 3.1, 20.4, 9.77));
        for (int f = 0; f < 40; ++f)
            frames.append(bufferOf(randomSamples(64, quint32(100 + f))));
    }) << 100;
    QTest::newRow("frames, reversed sample axis, frame not loaded")
        << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
               // Both steps are negative, so positions fall as the indices rise. Frame 12, the one
               // left null, lies at 3.75, inside the box, so the pass really meets it.
               record = frameRecord(30, 10.0, -0.5, 16.0, -0.25, QRectF(-3.3, 4.1, 7.9, 6.6));
               record.settings.absoluteMode = true;
               record.settings.lowerAmplitude = 20.0;
               record.settings.upperAmplitude = 80.0;
               for (int f = 0; f < 30; ++f)
                   frames.append(f == 12 ? SampleBuffer() : bufferOf(randomSamples(64, quint32(300 + f))));
           })
        << 50;
    QTest::newRow("sector, few levels (equal extremes)") << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
        record = beamRecord(fan(21, 50.0), 64, QRectF(-20.37, 10.11, 35.5, 30.3));
        frames = {bufferOf(levelSamples(21 * 64, 13))};
    }) << 100;
    QTest::newRow("frames, few levels (equal extremes)") << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
        record = frameRecord(25, 0.0, 1.0, 0.0, 0.5, QRectF(3.2, 2.1, 15.4, 20.77));
        for (int f = 0; f < 25; ++f)
            frames.append(bufferOf(levelSamples(64, quint32(700 + f))));
    }) << 100;
    // Runs longer than the walk's per-lane counts hold: counts, sums and squares carried
    // over, -32768 and the markers in every lane.
    QTest::newRow("frames, long runs, absolute rectified") << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
        // Each frame gives one run of 299991 samples, from index 3 to 299993, so the run neither
        // starts nor ends at the edge of the buffer.
        record = frameRecord(2, 0.0, 1.0, 0.0, 1.0, QRectF(0.2, 3.3, 1.6, 299990.0));
        record.settings.absoluteMode = true;
        record.settings.rectified = true;
        record.settings.lowerAmplitude = 20.0;
        record.settings.upperAmplitude = 80.0;
        record.settings.bondingReference = 100.0;
        for (int f = 0; f < 2; ++f)
            frames.append(bufferOf(randomSamples(300001, quint32(900 + f))));
    }) << 500000;
    QTest::newRow("frames, long run of -32768 and markers") << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
        // The box reaches samples 0 to 270000, the last one exactly on the widened limit. Every
        // fifth is a marker, which leaves 216000 equal values: the maximum must be sample 269999
        // and the minimum sample 1.
        record = frameRecord(1, 0.0, 1.0, 0.0, 1.0, QRectF(0.2, 0.0, 0.6, 270000.0));
        QVector<qint16> values(270007, -32768);
        for (int i = 0; i < values.size(); i += 5)
            values[i] = qint16(32753 + i % 15);
        frames = {bufferOf(values)};
    }) << 200000;
    QTest::newRow("strip view, condition met") << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
        // Equal snapshot fields of 5 let this strip view be measured like other frame views;
        // nothingIsComputed has rows whose fields prevent it.
        record = frameRecord(20, 0.0, 1.0, 0.0, 1.0, QRectF(2.2, 2.2, 10.1, 30.3));
        record.viewType = 37;
        record.snapshotFirst = 5;
        record.snapshotSecond = 5;
        for (int f = 0; f < 20; ++f)
            frames.append(bufferOf(randomSamples(48, quint32(500 + f))));
    }) << 100;
}

void tst_BoxPass::passAgainstBruteForce()
{
    QFETCH(Case, setup);
    QFETCH(int, minimumCount);
    BoxPassRecord record;
    QList<SampleBuffer> frames;
    setup(record, frames);
    const BoxPassResult want = bruteForce(record, frames);
    // Checks the brute force's count, not the pass's: it guards the row itself before the two are
    // compared.
    QVERIFY2(want.statistics.count >= minimumCount, qPrintable(QString::number(want.statistics.count)));
    compareResults(runBoxPass(record, frames), want);
}

void tst_BoxPass::extremesAndMarkers_data()
{
    QTest::addColumn<QVector<int>>("samples");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("maxSample");
    QTest::addColumn<int>("minSample");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("area");

    // One vertical beam of 8 samples, 1 deep each, inside a box over all of them; a second
    // beam 2 to the side gives the cells their width (2 x 1 each). The absolute range is 20
    // to 80 %, not rectified: -9000 (-55 %) lies outside it.
    QTest::newRow("equal maxima: the later, equal minima: the earlier")
        << QVector<int>{100, 9000, 50, 9000, -9000, 50, 200, 300} << 8 << 4 << 2 << -9000.0 << 4.0;
    // Markers of both signs give a count of 0; the remaining columns are then not looked at.
    QTest::newRow("no-data markers 32753-32767 only") << QVector<int>{32753, 32760, -32767, 32767, -32753, 32755, 32754, 32766}
                                                       << 0 << 0 << 0 << 0.0 << 0.0;
    // The lone counted sample is both maximum and minimum. At about -200 % it lies outside 20 to
    // 80 %, so the area is 0.
    QTest::newRow("-32768 is counted") << QVector<int>{32760, -32768, 32760, 32760, 32760, 32760, 32760, 32760} << 1
                                       << 1 << 1 << -32768.0 << 0.0;
    // 13102 is the sample nearest 80 % (80.0024 %), 3275 the one nearest 20 % (19.9976 %):
    // both pass; 13103 and 3274 lie beyond the limits.
    QTest::newRow("absolute limits 20 and 80 % included")
        << QVector<int>{13102, 3275, 13103, 3274, 8000, 0, 0, 0} << 8 << 2 << 5 << 13103.0 << 6.0;
}

void tst_BoxPass::extremesAndMarkers()
{
    QFETCH(QVector<int>, samples);
    QFETCH(int, count);
    QFETCH(int, maxSample);
    QFETCH(int, minSample);
    QFETCH(double, maximum);
    QFETCH(double, area);

    // Two beams of 8 samples; the second stays at 0 and serves just to give the first its cell
    // width.
    QVector<qint16> values(16, 0);
    for (int k = 0; k < 8; ++k)
        values[k] = qint16(samples[k]);
    // The box spans x from -0.5 to 0.5 and so holds the beam at x = 0 but not the one at x = 2.
    // Its y range of 1.9 to 10.1 covers the sample centres 2.5 to 9.5.
    BoxPassRecord record = beamRecord(parallel(2, 2.0, 8.0), 8, QRectF(-0.5, 1.9, 1.0, 8.2));
    record.settings.absoluteMode = true;
    record.settings.lowerAmplitude = 20.0;
    record.settings.upperAmplitude = 80.0;
    const QList<SampleBuffer> frames{bufferOf(values)};
    const BoxPassResult result = runBoxPass(record, frames);
    QCOMPARE(result.statistics.count, count);
    // The brute force is held to the same hand-computed figures below, since the pass must agree
    // with both.
    compareResults(result, bruteForce(record, frames));
    if (count == 0)
        return;
    QCOMPARE(result.statistics.maxSample, maxSample);
    QCOMPARE(result.statistics.minSample, minSample);
    QCOMPARE(result.statistics.maximum, maximum);
    QCOMPARE(result.extent.area, area);
}

void tst_BoxPass::nothingIsComputed_data()
{
    QTest::addColumn<Case>("setup");
    // The frame list stays empty, which the pass has to accept although the view is measured on
    // the first frame.
    QTest::newRow("no frames") << Case([](BoxPassRecord& record, QList<SampleBuffer>&) {
        record = beamRecord(fan(5, 10.0), 10, QRectF(-5, 0, 10, 10));
    });
    // The buffer holds data, but a beam cut into 0 cells has no sample positions.
    QTest::newRow("zero samples per beam") << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
        record = beamRecord(fan(5, 10.0), 0, QRectF(-5, 0, 10, 10));
        frames = {bufferOf(randomSamples(50, 3))};
    });
    QTest::newRow("first frame empty") << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
        record = beamRecord(fan(5, 10.0), 10, QRectF(-5, 0, 10, 10));
        frames = {SampleBuffer()};
    });
    QTest::newRow("strip view, first field 0") << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
        record = frameRecord(4, 0, 1, 0, 1, QRectF(0, 0, 4, 4));
        record.viewType = 36;
        record.snapshotSecond = 0;
        frames = {bufferOf(randomSamples(4, 1)), bufferOf(randomSamples(4, 2)), bufferOf(randomSamples(4, 3)),
                  bufferOf(randomSamples(4, 4))};
    });
    QTest::newRow("strip view, second field beyond the first")
        << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
               record = frameRecord(2, 0, 1, 0, 1, QRectF(0, 0, 4, 4));
               record.viewType = 41;
               record.snapshotFirst = 3;
               record.snapshotSecond = 4;
               frames = {bufferOf(randomSamples(4, 1)), bufferOf(randomSamples(4, 2))};
           });
    // Same box and frames as a measurable record; the view type alone must keep the pass from
    // counting.
    QTest::newRow("list view") << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
        record = frameRecord(2, 0, 1, 0, 1, QRectF(0, 0, 4, 4));
        record.viewType = 27;
        frames = {bufferOf(randomSamples(4, 1)), bufferOf(randomSamples(4, 2))};
    });
    QTest::newRow("box beside the beams") << Case([](BoxPassRecord& record, QList<SampleBuffer>& frames) {
        record = beamRecord(parallel(4, 1.0, 10.0), 10, QRectF(20, 0, 5, 5));
        frames = {bufferOf(randomSamples(40, 9))};
    });
}

// The brute force is left out here: it reads the first frame unchecked and knows nothing of the
// conditions on view type and snapshot fields.
void tst_BoxPass::nothingIsComputed()
{
    QFETCH(Case, setup);
    BoxPassRecord record;
    QList<SampleBuffer> frames;
    setup(record, frames);
    QCOMPARE(runBoxPass(record, frames).statistics.count, 0);
}

// The expected value is 20 log10(raw / divisor / 16377) minus the gain.
void tst_BoxPass::decibels_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<double>("gain");
    QTest::addColumn<bool>("finite");
    QTest::addColumn<double>("expected");

    // Full scale is 0 dB.
    QTest::newRow("full scale") << 16377 << 1 << 0.0 << true << 0.0;
    QTest::newRow("full scale, 6 dB gain") << 16377 << 1 << 6.0 << true << -6.0;
    QTest::newRow("twice full scale, divisor 2") << 32754 << 2 << 0.0 << true << 0.0;
    QTest::newRow("twice full scale") << 32754 << 1 << 0.0 << true << 20.0 * std::log10(2.0);
    // 65508 is beyond the signed 16-bit range, where it would read as -28; taken as unsigned,
    // 65508 / 4 is 16377, full scale.
    QTest::newRow("read as unsigned, divisor 4") << 65508 << 4 << 0.0 << true << 0.0;
    QTest::newRow("a tenth of full scale") << 1638 << 1 << 0.0 << true << 20.0 * std::log10(1638.0 / 16377.0);
    // There is no logarithm of 0, so the call reports failure, as it does for a divisor of 0.
    QTest::newRow("maximum 0") << 0 << 1 << 0.0 << false << 0.0;
    QTest::newRow("divisor 0") << 1000 << 0 << 0.0 << false << 0.0;
}

void tst_BoxPass::decibels()
{
    QFETCH(int, raw);
    QFETCH(int, divisor);
    QFETCH(double, gain);
    QFETCH(bool, finite);
    QFETCH(double, expected);
    // A value the function must leave alone when it returns false; the else branch below checks
    // that.
    double value = -1.0;
    QCOMPARE(amplitudeToDecibels(raw, divisor, gain, value), finite);
    if (finite)
        QVERIFY2(std::abs(value - expected) < 1e-9, qPrintable(QString::number(value)));
    else
        QCOMPARE(value, -1.0);
}

void tst_BoxPass::frameWrap_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("circular");
    QTest::addColumn<int>("positions");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("wrapped");

    // Without a circular axis the sum is passed on as it is, even past the 100 positions.
    QTest::newRow("linear") << 98 << 5 << false << 100 << true << 103;
    QTest::newRow("circular, near the last frame wraps past 0") << 98 << 5 << true << 100 << true << 3;
    QTest::newRow("circular, inside") << 10 << 5 << true << 100 << true << 15;
    // 0 - 1 becomes 4294967295, and that modulo 7 is 3. Counting back from the end would give 6
    // instead.
    QTest::newRow("circular, negative sum as unsigned") << 0 << -1 << true << 7 << true << int(0xFFFFFFFFu % 7u);
    // A modulo by 0 is refused, and the result keeps the -1 it was given by the test.
    QTest::newRow("circular without positions") << 3 << 0 << true << 0 << false << -1;
}

void tst_BoxPass::frameWrap()
{
    QFETCH(int, index);
    QFETCH(int, offset);
    QFETCH(bool, circular);
    QFETCH(int, positions);
    QFETCH(bool, ok);
    QFETCH(int, wrapped);
    int result = -1;
    QCOMPARE(wrapFrameIndex(index, offset, circular, positions, result), ok);
    QCOMPARE(result, wrapped);
}

void tst_BoxPass::indexTablesAreBoundsChecked()
{
    // A snapshot's tables come from recorded data: a short table or an index beyond it is
    // no entry, and a depth view counts only the samples its tables place.
    SampleBuffer frame = bufferOf({100, 200, 300, 400});
    // Puts the entry 7 at index 0 of the first table; indexTableEntry reads it back below.
    setSideValue(frame, 7, 0, SampleBuffer::FirstSide);
    frame.sideForWrite(SampleBuffer::FifthSide) = {5, 6};
    // With the table asked for, sample 1 yields its second entry, 6. Sample 3 lies beyond the two
    // entries and yields -1; without the table the sample number itself comes back.
    QCOMPARE(sampleIndexAt(frame, 1, true), 6);
    QCOMPARE(sampleIndexAt(frame, 3, true), -1);
    QCOMPARE(sampleIndexAt(frame, 3, false), 3);
    int value = 0;
    QVERIFY(indexTableEntry(frame, 0, 0, value));
    QCOMPARE(value, 7);
    // An argument of 4 is out of reach in either place, and the call returns false.
    QVERIFY(!indexTableEntry(frame, 0, 4, value));
    QVERIFY(!indexTableEntry(frame, 4, 0, value));

    BoxPassRecord record = frameRecord(1, 0.0, 1.0, 0.0, 1.0, QRectF(0.0, 0.0, 1.0, 4.0));
    record.depthData = true;
    record.samplesPerBeam = 4;
    record.beams = parallel(1, 1.0, 8.0);
    // Replaces the whole first table, so the entry 7 is gone and this has to follow the checks
    // above. Samples 0 and 1 get depths 4 and 8; samples 2 and 3 have no entry and are not
    // counted.
    frame.sideForWrite(SampleBuffer::FirstSide) = {1, 3};
    const BoxPassResult result = runBoxPass(record, {frame});
    QCOMPARE(result.statistics.count, 2);
    // Depth = index x 8 / 4 + start depth 2: the deepest is sample 1 (index 3).
    QCOMPARE(result.statistics.maxSample, 1);
    // The amplitude of sample 1, not its depth.
    QCOMPARE(result.statistics.maximum, 200.0);
}

// The area of the convex hull of a list view's member points: interior, collinear and
// repeated points add nothing, and the order of the points does not matter.
void tst_BoxPass::hullArea_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<double>("area");
    QTest::newRow("none") << QVector<QPointF>{} << 0.0;
    QTest::newRow("two points") << QVector<QPointF>{{0, 0}, {3, 4}} << 0.0;
    QTest::newRow("on one line") << QVector<QPointF>{{0, 0}, {1, 1}, {3, 3}, {2, 2}} << 0.0;
    QTest::newRow("triangle") << QVector<QPointF>{{0, 0}, {4, 0}, {0, 3}} << 6.0;
    QTest::newRow("triangle clockwise, repeated") << QVector<QPointF>{{0, 3}, {4, 0}, {0, 0}, {4, 0}, {0, 3}} << 6.0;
    QTest::newRow("square with inner and edge points")
        << QVector<QPointF>{{1, 1}, {0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {0, 1}, {0.5, 1.5}} << 4.0;
    // The point (2, 1) lies inside the hull, so the result is the full 4 x 4 square and not the
    // area of the outline.
    QTest::newRow("concave outline") << QVector<QPointF>{{0, 0}, {4, 0}, {2, 1}, {4, 4}, {0, 4}} << 16.0;
    // The three points at x = 0 form one edge of length 2; with the tip 3 away that makes 3.
    QTest::newRow("same x, several y") << QVector<QPointF>{{0, 0}, {0, 2}, {0, 1}, {3, 1}} << 3.0;
    QTest::newRow("negative coordinates") << QVector<QPointF>{{-2, -1}, {2, -1}, {2, 1}, {-2, 1}} << 8.0;
}

void tst_BoxPass::hullArea()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, area);
    // The comparison is relative, so the rows with area 0 demand a result of exactly 0.
    QCOMPARE(convexHullArea(points), area);
}

// Runs with a core application and no display, as the test creates no widgets.
QTEST_GUILESS_MAIN(tst_BoxPass)
#include "tst_boxpass.moc"

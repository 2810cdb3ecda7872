// The gate's peak and crossing searches against a plain reference on seeded random traces
// (signed and absolute, thresholds on both sides of 0, windows that end at or past the
// trace, reversed and offset windows, samples without data), a few hand traces that pin
// what the reference itself could get wrong, where a tracking gate moves, and the level
// reading of its peak.

#include "views2d/cursors/gatesearch.h"

#include <QRandomGenerator>
#include <QVector>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace hmi::views2d;

namespace {

// The searches as the gate's rules read, one scanned position after another.
int reference(const QVector<qint16>& trace, const GateWindow& w, bool crossing)
{
    // Widening the threshold to int matters for -32768: its magnitude, 32768, does not fit a
    // qint16 but is well defined in int.
    const int length = trace.size();
    const int t = w.threshold;
    if (length == 0 || w.start < 0 || w.end < 0 || w.end < w.start)
        return -1;
    // A window that ends exactly at the trace length is refused for just two signed searches: the
    // peak with t >= 0 and the crossing with t < 0. The other signed searches and both absolute
    // ones accept it and have the end clipped to the last sample further down.
    const bool refusesLength = !w.absolute && (crossing ? t < 0 : t >= 0);
    if (w.end > length || (refusesLength && w.end == length))
        return -1;
    // The window is checked before the offset is applied, the scanned range is clipped after. A
    // start pushed past the trace lands on the last sample: with length 4, window 1 to 2 and
    // offset 3, both ends become 3 and one sample is scanned. A window shifted wholly before the
    // trace leaves hi negative and finds nothing.
    const int lo = std::max(0, std::min(w.start + w.offset, length - 1));
    const int hi = std::min(w.end + w.offset, length - 1);
    if (hi < 0 || lo > hi)
        return -1;
    QVector<int> positions;
    for (int p = lo; p <= hi; ++p)
        positions.append(p);
    // Scanning upward makes the lowest position win among equal samples. Taking the offset off
    // again turns the trace index back into the window's own coordinates, so a start that was
    // clipped can give an answer before w.start.
    auto first = [&](auto keep) {
        for (int p : positions) {
            if (keep(int(trace[p])))
                return p - w.offset;
        }
        return -1;
    };
    if (crossing) {
        if (w.absolute)
            return first([&](int s) { return std::abs(s) >= std::abs(t); });
        return t >= 0 ? first([&](int s) { return s >= t; }) : first([&](int s) { return s <= t; });
    }
    if (w.absolute) {
        // Magnitudes above 32752 do not compete for the absolute peak, though the crossing above
        // accepts them. For 1, 32760, -32768, -40, 12 with threshold 30, best becomes 40.
        int best = 0;
        for (int p : positions) {
            const int m = std::abs(int(trace[p]));
            if (m <= 32752)
                best = std::max(best, m);
        }
        if (best < std::abs(t))
            return -1;
        // Reached only with a threshold of 0, when every scanned sample is 0 or was skipped. The
        // answer is the first scanned place even if its sample was skipped: 32760, 0 gives the
        // place of 32760, where a search for magnitude 0 would give the next one.
        if (best == 0)
            return lo - w.offset;
        return first([&](int s) { return std::abs(s) == best; });
    }
    if (t >= 0) {
        // The signed peaks skip no magnitudes, so 32767 can win here. The starting value cannot be
        // taken for a peak, since it lies below every threshold this branch handles; the branch
        // for negative thresholds mirrors this with 32752.
        int best = -32752;
        for (int p : positions)
            best = std::max(best, int(trace[p]));
        return best < t ? -1 : first([&](int s) { return s == best; });
    }
    int best = 32752;
    for (int p : positions)
        best = std::min(best, int(trace[p]));
    return best > t ? -1 : first([&](int s) { return s == best; });
}

// Few distinct small values (so that equal peaks are common), some extremes around the
// no-data magnitudes, some anywhere.
qint16 randomSample(QRandomGenerator& random)
{
    // Six draws in ten give -6 to 6, two give magnitudes from 32748 up, on both sides of the 32752
    // limit, and two span the whole 16-bit range. The upper bound of bounded() is exclusive.
    const int kind = random.bounded(10);
    if (kind < 6)
        return qint16(random.bounded(-6, 7));
    if (kind < 8) {
        const int m = random.bounded(32748, 32769);
        // 32768 exists only as a negative qint16, so the positive side is capped at 32767 while
        // the negative side can reach -32768.
        return qint16(random.bounded(2) ? std::min(m, 32767) : -m);
    }
    return qint16(random.bounded(-32768, 32768));
}

// Draws 0, a small value, one near the top of the range or any positive one, matching the kinds of
// sample so that thresholds are often met exactly.
qint16 randomThreshold(QRandomGenerator& random, bool negative)
{
    const int kind = random.bounded(4);
    int t = 0;
    if (kind == 0)
        t = 0;
    else if (kind == 1)
        t = random.bounded(1, 7);
    else if (kind == 2)
        t = random.bounded(32748, 32768);
    else
        t = random.bounded(1, 32768);
    // A negative threshold must stay below 0, so a drawn 0 becomes -1. A quarter of the draws near
    // the top of the range become -32768, which no positive draw could give by negation.
    if (negative)
        t = kind == 2 && random.bounded(4) == 0 ? -32768 : -std::max(t, 1);
    return qint16(t);
}

// Needs a length of at least 1, or the bounded ranges below would be empty. Threshold and mode are
// left to the caller.
GateWindow randomWindow(QRandomGenerator& random, int length)
{
    GateWindow w;
    switch (random.bounded(6)) {
    case 0: // ends at the trace length
        w.end = length;
        w.start = random.bounded(0, length + 1);
        break;
    case 1: // ends past it
        w.end = length + random.bounded(1, 3);
        w.start = random.bounded(0, length);
        break;
    case 2: // reversed or negative
        w.start = random.bounded(-3, length + 1);
        w.end = w.start - random.bounded(1, 4);
        break;
    default:
        // Half of the windows come from here and end inside the trace. A start of -1 is still
        // possible and must be refused, so the end is drawn from 0 upward in that case.
        w.start = random.bounded(-1, length);
        w.end = random.bounded(std::max(w.start, 0), length);
        break;
    }
    w.offset = random.bounded(4) == 0 ? random.bounded(-4, 5) : 0;
    return w;
}

} // namespace

// Qt Test runs each slot once per row of the table built by the slot of the same name with _data
// appended. Column names and types must match the QFETCH lines exactly.
class TestGateSearch : public QObject
{
    Q_OBJECT

private slots:
    void againstReference_data()
    {
        // The sign of the threshold gets its own rows because it selects different signed
        // searches. Fixed seeds make every run draw the same traces, so a failure can be repeated.
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("signed, t >= 0") << false << false << 11u;
        QTest::newRow("signed, t < 0") << false << true << 12u;
        QTest::newRow("absolute, t >= 0") << true << false << 13u;
        QTest::newRow("absolute, t < 0") << true << true << 14u;
    }

    void againstReference()
    {
        QFETCH(bool, absolute);
        QFETCH(bool, negative);
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        int found = 0;
        for (int round = 0; round < 4000; ++round) {
            const int length = random.bounded(1, 40);
            QVector<qint16> trace(length);
            for (qint16& s : trace)
                s = randomSample(random);
            // Trace, window and threshold share one generator, so adding, removing or reordering a
            // draw changes every later round of the row.
            GateWindow w = randomWindow(random, length);
            w.threshold = randomThreshold(random, negative);
            w.absolute = absolute;
            for (const bool crossing : {false, true}) {
                const int expected = reference(trace, w, crossing);
                const int actual = crossing ? gateCrossing(trace.constData(), length, w)
                                            : gatePeak(trace.constData(), length, w);
                // The first mismatch ends the row, and the message carries the whole input, enough
                // to copy the case into the hand traces.
                if (actual != expected) {
                    QString text;
                    for (qint16 s : trace)
                        text += QString::number(s) + QLatin1Char(' ');
                    QFAIL(qPrintable(QStringLiteral("%1 [%2, %3] offset %4 t %5 over %6: %7, expected %8")
                                         .arg(crossing ? "crossing" : "peak")
                                         .arg(w.start)
                                         .arg(w.end)
                                         .arg(w.offset)
                                         .arg(w.threshold)
                                         .arg(text)
                                         .arg(actual)
                                         .arg(expected)));
                }
                found += expected >= 0 ? 1 : 0;
            }
        }
        // The rounds must reach both answers, or the comparison says little.
        QVERIFY(found > 800);
        // Two searches in each of 4000 rounds give 8000 answers, so the bounds ask for more than a
        // tenth found and more than a tenth refused.
        QVERIFY(found < 7200);
    }

    // What a reference copied from the same misreading would agree with.
    void handTraces_data()
    {
        QTest::addColumn<QVector<int>>("trace");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<int>("peak");
        QTest::addColumn<int>("crossing");

        const QVector<int> equalPeaks{1, 9, 4, 9, 2};
        QTest::newRow("first of equal maxima, first at or above")
            << equalPeaks << 0 << 4 << 0 << 4 << false << 1 << 1;
        QTest::newRow("largest below the threshold") << equalPeaks << 0 << 4 << 0 << 10 << false << -1 << -1;
        QTest::newRow("end at the length: signed t >= 0 refuses the peak only")
            << equalPeaks << 0 << 5 << 0 << 4 << false << -1 << 1;
        // The minimum -7 first stands at 1, so the peak answers 1, while the crossing is refused
        // although -7 lies below -5.
        QTest::newRow("end at the length: signed t < 0 refuses the crossing only")
            << QVector<int>{3, -7, -7} << 0 << 3 << 0 << -5 << false << 1 << -1;
        QTest::newRow("end at the length: absolute takes both")
            << QVector<int>{3, -7, 7} << 0 << 3 << 0 << 5 << true << 1 << 1;
        QTest::newRow("most negative, first at or below")
            << QVector<int>{0, -3, -8, -8} << 0 << 3 << 0 << -2 << false << 2 << 1;
        QTest::newRow("absolute: no-data magnitudes skipped by the peak, not the crossing")
            << QVector<int>{1, 32760, -32768, -40, 12} << 0 << 4 << 0 << 30 << true << 3 << 1;
        // Offset 1 moves the scan to samples 2 and 3, and the first of them, less the offset,
        // gives 1.
        QTest::newRow("absolute: nothing above 0 and t = 0 gives the first scanned place")
            << QVector<int>{0, 0, 0, 0} << 1 << 3 << 1 << 0 << true << 1 << 1;
        QTest::newRow("offset: read at position + offset, answered without it")
            << QVector<int>{0, 0, 0, 0, 50, 0} << 0 << 3 << 2 << 10 << false << 2 << 2;
        QTest::newRow("window past the trace end clipped by the offset")
            << QVector<int>{0, 0, 0, 20} << 1 << 2 << 3 << 10 << false << 0 << 0;
        QTest::newRow("negative start refused") << equalPeaks << -1 << 3 << 0 << 0 << false << -1 << -1;
        QTest::newRow("end before start") << equalPeaks << 3 << 2 << 0 << 0 << false << -1 << -1;
        QTest::newRow("empty trace") << QVector<int>() << 0 << 0 << 0 << 0 << true << -1 << -1;
    }

    void handTraces()
    {
        QFETCH(QVector<int>, trace);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, offset);
        QFETCH(int, threshold);
        QFETCH(bool, absolute);
        QFETCH(int, peak);
        QFETCH(int, crossing);
        QVector<qint16> samples;
        for (int s : trace)
            samples.append(qint16(s));
        // The values are positional and rely on the field order start, end, offset, threshold,
        // absolute.
        const GateWindow w{start, end, offset, qint16(threshold), absolute};
        QCOMPARE(gatePeak(samples.constData(), samples.size(), w), peak);
        QCOMPARE(gateCrossing(samples.constData(), samples.size(), w), crossing);
    }

    void trackedStart_data()
    {
        QTest::addColumn<int>("peak");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("sampleCount");
        QTest::addColumn<int>("start");
        QTest::newRow("centred on the peak") << 50 << 10 << 100 << 45;
        QTest::newRow("odd width rounds toward the peak") << 50 << 11 << 100 << 45;
        QTest::newRow("near the start") << 3 << 10 << 100 << 0;
        // Centring would give 97 - 5 = 92, but the start is held at 100 - 1 - 10 = 89. The gate
        // then ends at 99, short of the length, where the signed peak search with t >= 0 would
        // refuse it.
        QTest::newRow("near the end") << 97 << 10 << 100 << 89;
        QTest::newRow("ending just before the last sample") << 94 << 10 << 100 << 89;
        QTest::newRow("one sample narrower than the trace") << 60 << 99 << 100 << 0;
        QTest::newRow("as wide as the trace") << 60 << 100 << 100 << 0;
        QTest::newRow("wider than the trace") << 90 << 150 << 100 << 0;
    }

    void trackedStart()
    {
        QFETCH(int, peak);
        QFETCH(int, width);
        QFETCH(int, sampleCount);
        QFETCH(int, start);
        QCOMPARE(trackedGateStart(peak, width, sampleCount), start);
    }

    // The level reading, worked by hand with amplitude factor 0.5: the sample over the
    // level cut toward zero to a 16-bit count, then 10^(-offset/20).
    void levelValue_data()
    {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<int>("sample");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("value");
        QTest::newRow("no offset") << 16000 << 4.0 << 0.0 << 2000.0;
        QTest::newRow("20 dB offset") << 16000 << 4.0 << 20.0 << 200.0;
        QTest::newRow("-40 dB offset") << 16000 << 4.0 << -40.0 << 200000.0;
        QTest::newRow("6 dB offset") << 16000 << 4.0 << 6.0 << 2000.0 * std::pow(10.0, -0.3);
        // 1001 / 4 = 250.25 is cut to 250 before the factor 0.5 applies, giving 125 rather than
        // 125.125.
        QTest::newRow("cut toward zero") << 1001 << 4.0 << 0.0 << 125.0;
        QTest::newRow("negative cut toward zero") << -1001 << 4.0 << 0.0 << -125.0;
        QTest::newRow("less than one count") << 3 << 4.0 << 0.0 << 0.0;
        QTest::newRow("negative level") << 16000 << -4.0 << 0.0 << -2000.0;
        // 30000 / 0.5 = 60000 is held at 32767, and half of that is 16383.5. The negative row
        // stops at -32768 instead.
        QTest::newRow("count past the 16-bit range") << 30000 << 0.5 << 0.0 << 16383.5;
        QTest::newRow("negative count past the range") << -30000 << 0.5 << 0.0 << -16384.0;
        QTest::newRow("level 0") << 16000 << 0.0 << 0.0 << 0.0;
        QTest::newRow("level no number") << 16000 << nan << 0.0 << 0.0;
        QTest::newRow("infinite level") << 16000 << inf << 0.0 << 0.0;
        QTest::newRow("offset no number") << 16000 << 4.0 << nan << 0.0;
        QTest::newRow("infinite offset") << 16000 << 4.0 << -inf << 0.0;
        // 10^500 is beyond a double, and the expected reading is 0 rather than infinity.
        QTest::newRow("offset overflowing the power") << 16000 << 4.0 << -1.0e4 << 0.0;
    }

    void levelValue()
    {
        QFETCH(int, sample);
        QFETCH(double, level);
        QFETCH(double, offset);
        QFETCH(double, value);
        const double got = gateLevelValue(qint16(sample), level, offset, 0.5);
        // The tolerance is relative for values above 1 and absolute below, so rows expecting 0
        // work too. A result that is no number fails, because the comparison is then false.
        QVERIFY2(std::abs(got - value) <= 1e-9 * std::max(1.0, std::abs(value)),
                 qPrintable(QString("%1 for %2").arg(got, 0, 'g', 17).arg(value, 0, 'g', 17)));
    }
};

// Runs without a GUI application, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestGateSearch)
#include "tst_gatesearch.moc"

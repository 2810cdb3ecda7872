// The decoders over chains from the small builder: window alignment, the line across the
// beams (law order, resampling, gates that move with the window), the gate distance, the
// gate-table peaks (sequential, parallel, envelope) and the whole frame.

#include "chainbuilder.h"

#include "views2d/samples/decoderstages.h"

#include <QSignalSpy>
#include <QtTest>

#include <numeric>

using namespace hmi::views2d;
using namespace chaintest;

namespace {

// The one result of feeding a chain to a decoder.
SampleBuffer decode(DecoderStage& decoder, const QByteArray& bytes)
{
    // Filled by the lambda during takeBlocks; if nothing is emitted, the caller gets this
    // default-constructed buffer.
    SampleBuffer result;
    int results = 0;
    // The lambda refers to locals of this function, while the decoder lives on in the caller and
    // is often fed again. The connection must therefore be cut before returning.
    const auto connection = QObject::connect(&decoder, &BufferStage::bufferReady, [&](const SampleBuffer& buffer) {
        result = buffer;
        result.makeOwned(); // the result may point into bytes that end with the emission
        ++results;
    });
    decoder.takeBlocks(BlockChain{bytes.constData(), bytes.size()});
    QObject::disconnect(connection);
    // A wrong number of results only prints a warning; the test goes on with the last buffer
    // received.
    if (results != 1)
        qWarning("%d results", results);
    return result;
}

// Beams of n points, zero but for echoes: (beam, point, value).
QByteArray echoChain(int beams, int points, const QVector<std::array<int, 3>>& echoes, quint32 a = 0,
                     quint32 b = 0)
{
    ChainSpec spec;
    spec.beams = quint32(beams);
    spec.points = quint32(points);
    spec.attributeA = a;
    spec.attributeB = b;
    // The first entry for a beam and point wins if the list names the same place twice; places not
    // listed are 0.
    spec.sample = [echoes](int, int beam, int point) {
        for (const auto& echo : echoes) {
            if (echo[0] == beam && echo[1] == point)
                return qint16(echo[2]);
        }
        return qint16(0);
    };
    return chainOf(spec);
}

// The gate is always marked present, so a test that wants none leaves the settings' default in
// place instead of calling this. The level is narrowed to the 16 bits of a sample.
GateSlot slot(int mode, int start, int end, int level, int centre = 0)
{
    GateSlot gate;
    gate.present = true;
    gate.mode = mode;
    gate.start = start;
    gate.end = end;
    gate.level = qint16(level);
    gate.centre = centre;
    return gate;
}

} // namespace

class TestDecoderStages : public QObject
{
    Q_OBJECT

private slots:
    // The shift is the number of points the beam moves toward its end, here centre minus echo: 4 -
    // 7 = -3, 6 - 1 = 5, 20 - 2 = 18. Mode 2 counts the echo as 0, giving 3 - 0 = 3. When no
    // sample reaches the level, the window's end, 9, stands in for the echo: 4 - 9 = -5.
    void windowAlignment_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("echo");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("centre");
        QTest::addColumn<int>("shift");
        QTest::newRow("echo 3 after the centre") << 0 << 7 << 10 << 4 << -3;
        QTest::newRow("echo 5 before the centre") << 0 << 1 << 10 << 6 << 5;
        QTest::newRow("shift beyond the beam") << 0 << 2 << 10 << 20 << 18;
        QTest::newRow("shift beyond the beam toward the start") << 0 << 9 << 10 << -5 << -14;
        QTest::newRow("mode 2: echo taken at 0") << 2 << 7 << 10 << 3 << 3;
        QTest::newRow("nothing found: centre minus end") << 0 << 7 << 500 << 4 << -5;
        QTest::newRow("crossing mode") << 1 << 6 << 10 << 6 << 0;
    }

    void windowAlignment()
    {
        QFETCH(int, mode);
        QFETCH(int, echo);
        QFETCH(int, level);
        QFETCH(int, centre);
        QFETCH(int, shift);
        const int n = 10;
        ChainSpec spec;
        spec.beams = 2;
        spec.points = quint32(n);
        // The echo of 100 stands in both beams. The other samples of the selected beam 1 are 3, 4
        // or 5, below the level of 10, so only the echo can be found, and they differ enough to
        // show a wrong shift.
        spec.sample = [echo](int, int beam, int point) { return qint16(point == echo ? 100 : beam * 3 + point % 3); };
        const QByteArray bytes = chainOf(spec);
        DecoderSettings settings;
        settings.selectedBeam = 1;
        settings.window = slot(mode, 0, n - 1, level, centre);
        AscanDecoder decoder(nullptr, settings);
        const SampleBuffer aligned = decode(decoder, bytes);
        QCOMPARE(aligned.count(), quint32(n));
        for (int i = 0; i < n; ++i) {
            // With a shift of -3, output 4 comes from input 7, the echo, and outputs 7 to 9 would
            // come from 10 to 12, past the beam, so they hold shiftedOutSample.
            const int from = i - shift;
            const int expected = from >= 0 && from < n ? spec.sample(0, 1, from) : shiftedOutSample;
            QVERIFY2(aligned.at(quint32(i)) == expected, qPrintable(QString::number(i)));
        }
        // The echo lands on the centre only if the mode uses its position, the level lets it be
        // found and the centre lies inside the beam.
        if (mode != 2 && level <= 100 && centre >= 0 && centre < n)
            QCOMPARE(int(aligned.at(quint32(centre))), 100);
    }

    void ascanWithoutWindow()
    {
        const QByteArray bytes = echoChain(2, 6, {{1, 2, 7}}, 5, 6);
        DecoderSettings settings;
        settings.selectedBeam = 1;
        AscanDecoder decoder(nullptr, settings);
        const SampleBuffer ascan = decode(decoder, bytes);
        // Only the selected beam is returned, with its samples where they were.
        QCOMPARE(valuesOf(ascan), (QVector<int>{0, 0, 7, 0, 0, 0}));
        QCOMPARE(ascan.attributeA(), 5u);
        settings.makeOwned = true;
        decoder.setParameters(settings);
        bool owned = false;
        // The decode() helper makes its result owned itself and would hide what the decoder
        // emitted, so ownership is read straight from the signal. This connection stays for the
        // rest of the test and also fires during the later decode() calls, which is why owned must
        // remain in scope.
        connect(&decoder, &BufferStage::bufferReady, this, [&owned](const SampleBuffer& buffer) { owned = buffer.isOwned(); });
        decoder.takeBlocks(BlockChain{bytes.constData(), bytes.size()});
        QVERIFY(owned);
        settings.makeOwned = false;
        settings.selectedBeam = 2; // the block has two beams
        decoder.setParameters(settings);
        QVERIFY(decode(decoder, bytes).isNull());
        settings.selectedBeam = 0;
        // Six points end at index 5, so a window ending at 7 gives a null buffer and not a
        // shortened beam.
        settings.window = slot(0, 0, 7, 1); // a window past the beam's points
        decoder.setParameters(settings);
        QVERIFY(decode(decoder, bytes).isNull());
    }

    // Beams 2 and 3 have their echoes at points 4 and 5, outside the first gate, so their value is
    // noResultSample and their first position -1. The second gate covers the whole beam and still
    // finds them.
    void beamLine_data()
    {
        QTest::addColumn<bool>("lawOrder");
        QTest::addColumn<bool>("window");
        QTest::addColumn<QVector<int>>("values");
        QTest::addColumn<QVector<int>>("beams");
        QTest::addColumn<QVector<int>>("firstPositions");
        QTest::addColumn<QVector<int>>("secondPositions");
        // Beam b has its echo 50 + b at point 2 + b; the first gate (at least 10 in
        // [0, 3]) finds it in beams 0 and 1 only.
        const int none = noResultSample;
        QTest::newRow("beam order") << false << false << QVector<int>{50, 51, none, none}
                                    << QVector<int>{0, 1, 2, 3} << QVector<int>{2, 3, -1, -1}
                                    << QVector<int>{2, 3, 4, 5};
        // Law order turns every list round together, so that values, beam numbers and positions at
        // one index still belong to the same beam.
        QTest::newRow("law order lists the last beam first")
            << true << false << QVector<int>{none, none, 51, 50} << QVector<int>{3, 2, 1, 0}
            << QVector<int>{-1, -1, 3, 2} << QVector<int>{5, 4, 3, 2};
        // With the window on the echo, gates at [0, 0] relative to it find it in every beam.
        QTest::newRow("gates move with the window") << false << true << QVector<int>{50, 51, 52, 53}
                                                    << QVector<int>{0, 1, 2, 3} << QVector<int>{0, 0, 0, 0}
                                                    << QVector<int>{0, 0, 0, 0};
    }

    void beamLine()
    {
        QFETCH(bool, lawOrder);
        QFETCH(bool, window);
        QFETCH(QVector<int>, values);
        QFETCH(QVector<int>, beams);
        QFETCH(QVector<int>, firstPositions);
        QFETCH(QVector<int>, secondPositions);
        const QByteArray bytes = echoChain(4, 10, {{0, 2, 50}, {1, 3, 51}, {2, 4, 52}, {3, 5, 53}}, 9, 10);
        DecoderSettings settings;
        // The limit lies above the four beams in the chain; the line has one entry per beam, not
        // per allowed beam.
        settings.maxBeams = 8;
        settings.lawOrder = lawOrder;
        if (window) {
            // The window's echo search covers the whole beam and becomes the origin of both gates.
            // Beam 3's echo at point 5 is then position 0, so gates of a single point still hit
            // it.
            settings.window = slot(0, 0, 9, 10);
            settings.firstGate = slot(1, 0, 0, 10);
            settings.secondGate = slot(0, 0, 0, 10);
        } else {
            settings.firstGate = slot(1, 0, 3, 10);
            settings.secondGate = slot(0, 0, 9, 10);
        }
        BeamLineDecoder decoder(nullptr, settings);
        const SampleBuffer line = decode(decoder, bytes);
        QCOMPARE(valuesOf(line), values);
        // The sides run parallel to the values: FirstSide holds the beam numbers, ThirdSide the
        // first gate's positions and FourthSide the second gate's.
        QCOMPARE(line.side(SampleBuffer::FirstSide), beams);
        QCOMPARE(line.side(SampleBuffer::ThirdSide), firstPositions);
        QCOMPARE(line.side(SampleBuffer::FourthSide), secondPositions);
        QCOMPARE(line.attributeA(), 9u);
        QVERIFY(line.isOwned());
    }

    // The decoder keeps its position vectors from frame to frame: a line a receiver holds
    // stays as it was while the next frames are decoded, in law order too.
    void linesKeptAcrossFrames()
    {
        const QByteArray early = echoChain(4, 10, {{0, 2, 50}, {1, 3, 51}, {2, 4, 52}, {3, 5, 53}});
        // The echoes move to 6, 1, 7 and 0, so every beam's position changes. The first gate ends
        // at 3 and now finds beams 1 and 3 only, which gives -1, 1, -1, 0.
        const QByteArray late = echoChain(4, 10, {{0, 6, 60}, {1, 1, 61}, {2, 7, 62}, {3, 0, 63}});
        for (const bool lawOrder : {false, true}) {
            DecoderSettings settings;
            settings.maxBeams = 8;
            settings.lawOrder = lawOrder;
            settings.firstGate = slot(1, 0, 3, 10);
            settings.secondGate = slot(0, 0, 9, 10);
            BeamLineDecoder decoder(nullptr, settings);
            const SampleBuffer kept = decode(decoder, early);
            // QVector copies share their storage until one of them is written through a detaching
            // call, so these copies alone might change along with the kept line. The comparison
            // with literal positions at the end does not depend on them.
            const QVector<int> keptFirst = kept.side(SampleBuffer::ThirdSide);
            const QVector<int> keptSecond = kept.side(SampleBuffer::FourthSide);
            const QVector<int> keptBeams = kept.side(SampleBuffer::FirstSide);
            QVector<int> lateSecond{6, 1, 7, 0};
            QVector<int> lateFirst{-1, 1, -1, 0};
            // The expected lists are written in beam order and turned round here, since law order
            // puts beam 3 first.
            if (lawOrder) {
                std::reverse(lateSecond.begin(), lateSecond.end());
                std::reverse(lateFirst.begin(), lateFirst.end());
            }
            // Repeating the frame makes the decoder go back to its own vectors several times while
            // the early line is still held.
            for (int frame = 0; frame < 3; ++frame) {
                const SampleBuffer line = decode(decoder, late);
                QCOMPARE(line.side(SampleBuffer::FourthSide), lateSecond);
                QCOMPARE(line.side(SampleBuffer::ThirdSide), lateFirst);
            }
            QCOMPARE(kept.side(SampleBuffer::ThirdSide), keptFirst);
            QCOMPARE(kept.side(SampleBuffer::FourthSide), keptSecond);
            QCOMPARE(kept.side(SampleBuffer::FirstSide), keptBeams);
            QCOMPARE(kept.side(SampleBuffer::FourthSide),
                     lawOrder ? (QVector<int>{5, 4, 3, 2}) : (QVector<int>{2, 3, 4, 5}));
        }
    }

    // Three beams are stretched to eight entries by repeating beams, not by blending values. The
    // expected pattern is the beam nearest to i * 2 / 7: entry 2 is at 0.57 and takes beam 1,
    // entry 5 is at 1.43 and takes beam 1 too.
    void resampledLine()
    {
        const QByteArray bytes = echoChain(3, 4, {{0, 1, 10}, {1, 1, 11}, {2, 1, 12}});
        DecoderSettings settings;
        settings.maxBeams = 3;
        settings.resampledLine = true;
        settings.resampledLength = 8;
        settings.secondGate = slot(0, 0, 3, 1);
        BeamLineDecoder decoder(nullptr, settings);
        const SampleBuffer line = decode(decoder, bytes);
        QCOMPARE(line.side(SampleBuffer::FirstSide), (QVector<int>{0, 0, 1, 1, 1, 1, 2, 2}));
        QCOMPARE(valuesOf(line), (QVector<int>{10, 10, 11, 11, 11, 11, 12, 12}));
        // Law order reverses the stretched line as well, so it starts with beam 2.
        settings.lawOrder = true;
        decoder.setParameters(settings);
        QCOMPARE(decode(decoder, bytes).side(SampleBuffer::FirstSide), (QVector<int>{2, 2, 1, 1, 1, 1, 0, 0}));
        settings.resampledLength = 0xFFFFFFFFu; // refused, not allocated
        decoder.setParameters(settings);
        QVERIFY(decode(decoder, bytes).isNull());
    }

    void gateDistance()
    {
        // The selected beam: echoes 160 at 5 and 60 at 30. The other beam has them the
        // other way round, so that its second gate finds an echo before its first.
        const QByteArray bytes = echoChain(2, 50, {{0, 5, 160}, {0, 30, 60}, {1, 11, 60}, {1, 18, 160}}, 3, 4);
        // In beam 0 the first gate finds 160 at point 5 and the second 60 at point 30, a distance
        // of 25. In beam 1 the 60 at point 11 is below the first gate's level of 150, so that gate
        // finds point 18 and the second point 11. The distance would be -7, and such a beam is
        // left out of minimum, maximum and mean.
        DecoderSettings settings;
        settings.maxBeams = 2;
        settings.firstGate = slot(1, 0, 20, 150);
        settings.secondGate = slot(1, 10, 49, 50);
        GateDistanceDecoder decoder(nullptr, settings);
        const SampleBuffer distance = decode(decoder, bytes);
        QCOMPARE(distance.count(), 50u);
        QVERIFY(!distance.isUnmeasured());
        QCOMPARE(distance.result(0), 25); // minimum: the reversed beam adds nothing
        QCOMPARE(distance.result(1), 25); // maximum
        QCOMPARE(distance.result(2), 25); // mean
        QCOMPARE(distance.result(3), 25); // copied length
        QCOMPARE(distance.result(4), 5);  // first gate's echo
        QCOMPARE(distance.result(5), 50);
        // The copy starts at the first gate's echo, so output 0 is point 5 and output 24 is point
        // 29. The second echo at point 30 is not copied, and the rest of the buffer is filled with
        // noResultSample.
        QCOMPARE(int(distance.at(0)), 160);
        QCOMPARE(int(distance.at(24)), 0);
        QCOMPARE(distance.at(25), noResultSample);
        QCOMPARE(distance.at(49), noResultSample);
    }

    void gateDistanceCopiesBetweenTheGates()
    {
        ChainSpec spec;
        spec.beams = 1;
        spec.points = 40;
        // Away from the two echoes each sample equals its point number, so a copy that starts one
        // point off would show at once.
        spec.sample = [](int, int, int point) { return qint16(point == 10 ? 100 : point == 30 ? 200 : point); };
        const QByteArray bytes = chainOf(spec);
        DecoderSettings settings;
        settings.maxBeams = 1;
        settings.firstGate = slot(0, 5, 15, 50);
        settings.secondGate = slot(0, 25, 35, 50);
        GateDistanceDecoder decoder(nullptr, settings);
        const SampleBuffer distance = decode(decoder, bytes);
        QCOMPARE(distance.result(3), 20);
        QCOMPARE(distance.result(4), 10);
        // The echoes at 10 and 30 give a length of 20, and output i is point 10 + i: output 0 is
        // the echo of 100, output 19 is point 29.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(int(distance.at(quint32(i))), spec.sample(0, 0, 10 + i));
        for (int i = 20; i < 40; ++i)
            QCOMPARE(distance.at(quint32(i)), noResultSample);

        // As a bar, the copied stretch holds a constant that stands for the distance as a share of
        // the beam, 20 / 40 * 32752 = 16376. Its length is still the distance, so output 20 has no
        // result.
        settings.bar = true;
        decoder.setParameters(settings);
        const SampleBuffer bar = decode(decoder, bytes);
        QCOMPARE(int(bar.at(0)), int(20.0 / 40.0 * 32752.0));
        QCOMPARE(bar.at(20), noResultSample);

        // An end of 0 turns the second gate off: the beam comes through whole, with a copied
        // length of 0.
        settings.secondGate.end = 0; // the plain A-scan
        settings.bar = false;
        decoder.setParameters(settings);
        const SampleBuffer plain = decode(decoder, bytes);
        QCOMPARE(plain.count(), 40u);
        QCOMPARE(int(plain.at(30)), 200);
        QCOMPARE(plain.result(3), 0);

        // The largest sample is 200, so a level of 500 cannot be reached.
        settings.secondGate = slot(0, 25, 35, 500); // nothing found: failed, all no-result
        decoder.setParameters(settings);
        const SampleBuffer failed = decode(decoder, bytes);
        QVERIFY(failed.isUnmeasured());
        QCOMPARE(failed.at(0), noResultSample);
    }

    // Table entries count through the frame beam after beam, so with 4 points per beam, entry 5 is
    // point 1 of beam 1. The frame has 8 samples; entry 100 lies outside, and its table yields
    // value 0 at index 0.
    void gateTablePeaks()
    {
        DecoderSettings settings;
        settings.gateTables = {{0, 1, 2}, {5, 7}, {100}};
        settings.secondGate.level = 0;
        GatePeakDecoder peaks(nullptr, settings);
        const QByteArray first = echoChain(2, 4, {{0, 1, -30}, {1, 1, 20}, {1, 3, 5}}, 1, 2);
        // Here 10 at index 2 beats the stored 0, and 25 at index 7 beats the stored 20, so both
        // tables take their peak from this frame.
        const QByteArray second = echoChain(2, 4, {{0, 2, 10}, {1, 3, 25}}, 3, 4);
        SampleBuffer result = decode(peaks, first);
        // The result starts at 0: a peak of -30 is not above it.
        QCOMPARE(valuesOf(result), (QVector<int>{0, 20, 0}));
        QCOMPARE(result.side(SampleBuffer::FirstSide), (QVector<int>{0, 5, 0}));
        // Level 0 keeps the best of all frames; the pair names the frame it came from.
        result = decode(peaks, second);
        QCOMPARE(valuesOf(result), (QVector<int>{10, 25, 0}));
        // The pair is the two attributes of the frame that gave the peak, 3 and 4 for the second
        // chain.
        QCOMPARE(result.sidePairs().value(1), qMakePair(3, 4));

        // This decoder compares magnitudes and returns the sample with its sign, so -30 at index 1
        // is the first table's peak, where the sequential decoder above reported 0.
        ParallelPeakDecoder parallel(nullptr, settings);
        const SampleBuffer once = decode(parallel, first);
        QCOMPARE(valuesOf(once), (QVector<int>{-30, 20, 0}));
        QCOMPARE(once.side(SampleBuffer::FirstSide), (QVector<int>{1, 5, 0}));

        // With depth codes each table shows the code of its peak's sample; an empty table,
        // one of samples at 0 only and a peak past the codes show no result.
        DecoderSettings depth = settings;
        depth.gateTables = {{0, 1, 2}, {5, 7}, {}, {3}, {4, 7}};
        // The codes are looked up by the peak's index in the frame: index 1 gives 101 and index 5
        // gives 105. The last table peaks at index 7, past these six codes, and shows no result
        // until two more are added below.
        depth.depthCodes = {100, 101, 102, 103, 104, 105};
        parallel.setParameters(depth);
        const SampleBuffer codes = decode(parallel, first);
        QCOMPARE(valuesOf(codes), (QVector<int>{101, 105, noResultSample, noResultSample, noResultSample}));
        depth.depthCodes << 106 << 107;
        parallel.setParameters(depth);
        QCOMPARE(valuesOf(decode(parallel, first)), (QVector<int>{101, 105, noResultSample, noResultSample, 107}));

        // Without any table there is nothing to report, and the result is null instead of a list
        // of zeros.
        settings.gateTables.clear();
        parallel.setParameters(settings);
        QVERIFY(decode(parallel, first).isNull());
    }

    // A gate table that is a run of consecutive samples finds the same peak as the same
    // points given in a table of any other shape (the run with its last point again): the
    // first of the largest magnitudes, -32768 never, and the first magnitude above 32751
    // at once. Both beams' runs; a held result keeps its values through the next frame.
    void runTablesFindTheTablePeak_data()
    {
        // Each row is one beam with the value and index its search must give. Most beams have 70
        // samples or more and a few only two or three, to reach both the repeated part of the
        // search and its remainder.
        QTest::addColumn<QVector<int>>("beam");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("index");
        QVector<int> equal(70, 3);
        equal[3] = -500;
        equal[7] = 500;
        QTest::newRow("first of equal magnitudes") << equal << -500 << 3;
        QVector<int> lowest(70, -32768);
        lowest[9] = 5;
        QTest::newRow("-32768 is no peak") << lowest << 5 << 9;
        QTest::newRow("nothing above 0") << QVector<int>(70, -32768) << 0 << 0;
        // The 30000 at index 2 is an ordinary peak. The 32760 at index 5 exceeds 32751 and ends
        // the search, so the larger 32765 at index 8 is never taken.
        QVector<int> invalid(70, 1);
        invalid[2] = 30000;
        invalid[5] = 32760;
        invalid[8] = 32765;
        QTest::newRow("first magnitude above 32751") << invalid << 32760 << 5;
        QVector<int> late(70, -20);
        late[66] = -21;
        late[67] = 21;
        QTest::newRow("peak past the first blocks") << late << -21 << 66;
        // Every code of a magnitude above 32751, of either sign, stops the search where it
        // lies, before a larger one; -32768 never does.
        for (int code = 32752; code <= 32768; ++code) {
            for (const int sign : {1, -1}) {
                // A 16-bit sample reaches from -32768 to 32767, so +32768 has no code.
                if (code == 32768 && sign == 1)
                    continue;
                QVector<int> marked(200, 2);
                marked[3] = 30000;
                marked[130] = sign * code;
                marked[150] = 32767;
                // A stopping code at 130 hides the 32767 at 150. For -32768 the search passes over
                // it, and the 32767, larger than the 30000 at index 3, becomes the peak.
                const bool stops = code != 32768;
                QTest::addRow("code %d", sign * code) << marked << (stops ? sign * code : 32767) << (stops ? 130 : 150);
            }
        }
        // The ends of the run: its first and its last sample, a tie at its end, runs shorter
        // than the search's lanes and blocks.
        QVector<int> firstSample(70, 1);
        firstSample[0] = -50;
        QTest::newRow("peak at the first sample") << firstSample << -50 << 0;
        QVector<int> lastSample(130, 1);
        lastSample[129] = 50;
        QTest::newRow("peak at the last sample") << lastSample << 50 << 129;
        QVector<int> tieAtEnd(130, 1);
        tieAtEnd[128] = -9;
        tieAtEnd[129] = 9;
        QTest::newRow("tie at the end: the first") << tieAtEnd << -9 << 128;
        QTest::newRow("three samples") << QVector<int>{5, -7, 7} << -7 << 1;
        QTest::newRow("two samples after -32768") << QVector<int>{-32768, 3} << 3 << 1;
        QTest::newRow("two samples tied") << QVector<int>{-4, 4} << -4 << 0;
    }
    // The same frame goes through two decoders of each kind, one with consecutive tables and one
    // with equivalent tables of another shape, and the results must agree.
    void runTablesFindTheTablePeak()
    {
        QFETCH(QVector<int>, beam);
        QFETCH(int, value);
        QFETCH(int, index);
        const int n = beam.size();
        ChainSpec spec;
        spec.beams = 2;
        spec.points = quint32(n);
        // The second beam is the first one's samples turned over in sign.
        spec.sample = [beam](int, int law, int point) {
            const int v = beam.at(point);
            // Negating -32768 would not fit in 16 bits, so it stays as it is in both beams.
            return qint16(law == 0 || v == -32768 ? v : -v);
        };
        const QByteArray bytes = chainOf(spec);
        QVector<int> first(n);
        QVector<int> second(n);
        // The second table starts at n because the second beam's samples follow the first beam's n
        // samples in the frame.
        std::iota(first.begin(), first.end(), 0);
        std::iota(second.begin(), second.end(), n);
        DecoderSettings runs;
        runs.gateTables = {first, second};
        DecoderSettings tables = runs;
        // Naming the last point twice breaks the run without adding a new sample. The repeat
        // cannot become the peak, since the first of equal magnitudes wins.
        tables.gateTables[0].append(n - 1);
        tables.gateTables[1].append(2 * n - 1);
        ParallelPeakDecoder byRun(nullptr, runs);
        ParallelPeakDecoder byTable(nullptr, tables);
        const SampleBuffer run = decode(byRun, bytes);
        const SampleBuffer table = decode(byTable, bytes);
        const int turned = value == -32768 ? value : -value;
        QCOMPARE(valuesOf(run), (QVector<int>{value, turned}));
        // The second beam's peak lies n further on. A beam without a peak reports index 0 rather
        // than n, which is the case of value 0 at index 0.
        QCOMPARE(run.side(SampleBuffer::FirstSide), (QVector<int>{index, index == 0 && value == 0 ? 0 : n + index}));
        QCOMPARE(valuesOf(table), valuesOf(run));
        QCOMPARE(table.side(SampleBuffer::FirstSide), run.side(SampleBuffer::FirstSide));

        // The decoder writes its next frame into its own buffer, never into a kept one.
        SampleBuffer kept;
        // This takes the buffer as emitted, without the makeOwned() of the decode() helper,
        // because a private copy could not show whether the decoder writes into a buffer it has
        // already handed out.
        const auto keep = QObject::connect(&byRun, &BufferStage::bufferReady, [&](const SampleBuffer& b) { kept = b; });
        byRun.takeBlocks(BlockChain{bytes.constData(), bytes.size()});
        // Left connected, the lambda would replace kept with the next frame and the check below
        // would compare the wrong buffer.
        QObject::disconnect(keep);
        ChainSpec flat = spec;
        // The shortest beams have two samples, so point 1 exists in every row. The peak of 7 must
        // win even after a much larger one, since this decoder starts anew with each frame.
        flat.sample = [](int, int, int point) { return qint16(point == 1 ? 7 : 0); };
        const QByteArray other = chainOf(flat);
        QCOMPARE(valuesOf(decode(byRun, other)), (QVector<int>{7, 7}));
        QCOMPARE(valuesOf(kept), (QVector<int>{value, turned}));

        GatePeakDecoder gateByRun(nullptr, runs);
        GatePeakDecoder gateByTable(nullptr, tables);
        // The two are compared only with each other: this decoder starts from 0 and may pass over
        // a negative peak, so the row's expected value need not hold here.
        QCOMPARE(valuesOf(decode(gateByRun, bytes)), valuesOf(decode(gateByTable, bytes)));
    }

    // Tables large enough for the pool thread: each half of the result is its tables' peaks.
    void parallelHalvesOfLargeTables()
    {
        ChainSpec spec;
        spec.beams = 4;
        // Adding 1 after the division by 4 puts the total of the four beams above
        // parallelPeakMinimumPoints even if the division drops a remainder. A beam must also have
        // more than 4000 points, because the last one has its peak at point 4000.
        spec.points = quint32(ParallelPeakDecoder::parallelPeakMinimumPoints / 4 + 1);
        spec.sample = [](int, int beam, int point) { return qint16(point == 1000 * (beam + 1) ? -(beam + 5) : 1); };
        const QByteArray bytes = chainOf(spec);
        DecoderSettings settings;
        const int n = int(spec.points);
        for (int beam = 0; beam < 4; ++beam) {
            QVector<int> table(n);
            // Each table is the run of one beam, so table and beam numbers agree.
            std::iota(table.begin(), table.end(), beam * n);
            settings.gateTables.append(table);
        }
        ParallelPeakDecoder parallel(nullptr, settings);
        const SampleBuffer result = decode(parallel, bytes);
        QCOMPARE(valuesOf(result), (QVector<int>{-5, -6, -7, -8}));
        // A peak's index is the beam's offset plus its point, so beam 2 gives 2 * n + 3000. Values
        // and indices differ for every table, so halves swapped or written to the wrong place
        // would show.
        QCOMPARE(result.side(SampleBuffer::FirstSide), (QVector<int>{1000, n + 2000, 2 * n + 3000, 3 * n + 4000}));
    }

    void envelope()
    {
        DecoderSettings settings;
        settings.gateTables = {{0, 5}};
        EnvelopeDecoder decoder(nullptr, settings);
        // The first frame only primes the decoder, which keeps the envelope between calls; its own
        // result is not needed.
        decode(decoder, echoChain(2, 4, {{0, 0, 7}, {1, 1, 3}}, 1, 2));
        const SampleBuffer after = decode(decoder, echoChain(2, 4, {{0, 0, 5}, {1, 1, 9}}, 3, 4));
        // The maximum is kept for each point on its own: entry 0 keeps 7 over the later 5, and
        // entry 5, point 1 of beam 1, rises from 3 to 9. The pairs below therefore name different
        // frames.
        QCOMPARE(valuesOf(after), (QVector<int>{7, 9}));
        QCOMPARE(after.sidePairs().value(0), qMakePair(1, 2));
        QCOMPARE(after.sidePairs().value(1), qMakePair(3, 4));
    }

    void wholeFrame()
    {
        const QByteArray bytes = echoChain(3, 4, {{0, 1, 10}, {1, 2, 11}, {2, 3, 12}});
        DecoderSettings settings;
        settings.maxBeams = 3;
        settings.expectedSamples = 10;
        // Each beam is moved on its own to bring its echo to point 1. The shifts are 0, -1 and -2,
        // and the points left free at a beam's end hold shiftedOutSample.
        settings.window = slot(0, 0, 3, 5, 1);
        FrameDecoder decoder(nullptr, settings);
        const SampleBuffer frame = decode(decoder, bytes);
        // Three beams of four points give 12 samples, cut to the expected 10, so the last beam
        // contributes only its first two, 0 and 12.
        QCOMPARE(valuesOf(frame), (QVector<int>{0, 10, 0, 0, 0, 11, 0, shiftedOutSample, 0, 12}));
        settings.requestedBlock = 1;
        decoder.setParameters(settings);
        QVERIFY(decode(decoder, bytes).isNull());
        // Back to the block that exists, so that the next null result comes from the count alone:
        // 13 samples are asked of 12.
        settings.requestedBlock = 0;
        settings.expectedSamples = 13;
        decoder.setParameters(settings);
        QVERIFY(decode(decoder, bytes).isNull());
    }
};

QTEST_GUILESS_MAIN(TestDecoderStages)
#include "tst_decoderstages.moc"

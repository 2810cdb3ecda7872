// Sample buffers: the gate searches, the masks, sharing and copying on write, side
// tables; and the decoder settings record they are steered by.

#include "chainbuilder.h"

#include "views2d/samples/decodersettings.h"
#include "views2d/samples/samplebuffer.h"

#include <QtTest>

using namespace hmi::views2d;
using namespace chaintest;

// (index, value) pairs written over a run of samples.
using Places = QVector<QPair<int, int>>;

// The search tests run both searches through one table layout, where the crossing column picks
// findCrossing or findPeak. The remaining tests check the masks, that writes stay with the buffer
// written to, and the settings record as a plain value and as a Qt metatype.
class TestSampleBuffer : public QObject
{
    Q_OBJECT

private slots:
    void searches_data()
    {
        // The column names and types must match the QFETCH lines in searches(). The order of the
        // values is crossing, samples, first, last, threshold, offset, absolute and the expected
        // index, where -1 means nothing found.
        QTest::addColumn<bool>("crossing");
        QTest::addColumn<QVector<int>>("samples");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<int>("found");

        const QVector<int> rising{3, 9, 9, 2};
        QTest::newRow("peak: first of equal maxima") << false << rising << 0 << 3 << 5 << 0 << false << 1;
        QTest::newRow("peak: maximum below threshold") << false << rising << 0 << 3 << 10 << 0 << false << -1;
        QTest::newRow("peak: inverted window") << false << rising << 3 << 1 << 0 << 0 << false << -1;
        // With a threshold of 0 or more, last must be a valid index: 4 samples allow at most 3,
        // and the search is refused instead of being shortened.
        QTest::newRow("peak: last at count refused") << false << rising << 0 << 4 << 0 << 0 << false << -1;
        QTest::newRow("peak: empty buffer") << false << QVector<int>() << 0 << 0 << 0 << 0 << false << -1;
        // A negative threshold turns the search round: it looks for the minimum, -2, and accepts
        // it because it is not above -1. Here last may equal the count, unlike in the row for
        // rising samples above.
        QTest::newRow("peak: negative threshold finds the minimum, last at count")
            << false << QVector<int>{1, -2, 3} << 0 << 3 << -1 << 0 << false << 1;
        QTest::newRow("peak: minimum above negative threshold")
            << false << QVector<int>{1, -2, 3} << 0 << 2 << -5 << 0 << false << -1;
        // 32767 and -32768 are left out as invalid, so the magnitudes compared are 5, 20 and 7,
        // and -20 at index 3 wins.
        QTest::newRow("peak: absolute skips invalid magnitudes")
            << false << QVector<int>{5, 32767, -32768, -20, 7} << 0 << 4 << 1 << 0 << true << 3;
        // When all magnitudes are 0 and the threshold is 0 too, the answer is the first index of
        // the window, not -1.
        QTest::newRow("peak: absolute, nothing above 0 gives the window start")
            << false << QVector<int>{0, 0, 0} << 1 << 2 << 0 << 0 << true << 1;
        // The absolute search also takes the magnitude of the threshold: 9 does not reach 10. It
        // does not switch to a search for the minimum.
        QTest::newRow("peak: absolute below threshold magnitude")
            << false << QVector<int>{5, -9} << 0 << 1 << -10 << 0 << true << -1;
        // Offset 2 moves the window 0..1 to samples 2..3. The 5 lies at index 3, and the offset is
        // taken off again: 3 - 2 = 1.
        QTest::newRow("peak: offset moves the window, answer relative")
            << false << QVector<int>{0, 0, 0, 5, 0} << 0 << 1 << 1 << 2 << false << 1;
        // The moved window is 3..5 and is cut to sample 3 alone, which gives 3 - 2 = 1. Only last
        // before the offset is checked against the count.
        QTest::newRow("peak: window clipped at the end")
            << false << QVector<int>{1, 2, 3, 4} << 1 << 3 << 0 << 2 << false << 1;
        // A negative first is not refused: -5..1 becomes 0..1.
        QTest::newRow("peak: window before the start clipped")
            << false << QVector<int>{7, 1} << -5 << 1 << 0 << 0 << false << 0;
        // For a negative threshold a crossing is the first sample at or below it: -50 is not, -120
        // is.
        QTest::newRow("crossing: at most a negative threshold")
            << true << QVector<int>{0, -50, -120} << 0 << 2 << -100 << 0 << false << 2;
        QTest::newRow("crossing: at least") << true << QVector<int>{1, 5, 9} << 0 << 2 << 5 << 0 << false << 1;
        // The 5 at index 1 would meet the threshold, but last equals the count of 2 and the whole
        // search is refused.
        QTest::newRow("crossing: at least, last at count refused")
            << true << QVector<int>{1, 5} << 0 << 2 << 5 << 0 << false << -1;
        QTest::newRow("crossing: none") << true << QVector<int>{1, 2} << 0 << 1 << 5 << 0 << false << -1;
        // 32760 would exceed 30 but is invalid, so the first crossing is -40 with magnitude 40.
        QTest::newRow("crossing: absolute skips invalid")
            << true << QVector<int>{5, 32760, -40, 50} << 0 << 3 << 30 << 0 << true << 2;
    }

    void searches()
    {
        QFETCH(bool, crossing);
        QFETCH(QVector<int>, samples);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, threshold);
        QFETCH(int, offset);
        QFETCH(bool, absolute);
        QFETCH(int, found);
        // The empty row uses a default-constructed buffer, so it covers the case of a buffer that
        // holds no data at all.
        const SampleBuffer buffer = samples.isEmpty() ? SampleBuffer() : bufferOf(samples);
        const int result = crossing ? findCrossing(buffer, first, last, threshold, offset, absolute)
                                    : findPeak(buffer, first, last, threshold, offset, absolute);
        QCOMPARE(result, found);
    }

    // Windows longer than the blocks the searches test at once: answers at a block's
    // edges, in the part after the last whole block, and first among equal ones.
    void searchesOverLongWindows_data()
    {
        QTest::addColumn<bool>("crossing");
        QTest::addColumn<Places>("places");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<int>("found");
        // Indexes 31 and 32 lie on both sides of a block edge; a search that mishandles the last
        // or first sample of a block fails in this row or the next.
        QTest::newRow("peak at a block's last sample") << false << Places{{31, 50}, {120, 50}} << 0 << 199 << 5 << 0
                                                       << false << 31;
        QTest::newRow("peak at a block's first sample") << false << Places{{33, 50}, {32, 50}} << 0 << 199 << 5 << 0
                                                        << false << 32;
        // Blocks of 16 or 32 samples counted from 0 both end at 191 within 200 samples, so 195 is
        // reached only by the code for the rest.
        QTest::newRow("peak after the last whole block") << false << Places{{195, 50}} << 0 << 199 << 5 << 0 << false
                                                         << 195;
        // The window 10..150 moves to 50..190. The 90 at 45 lies before it, and of the two 50s the
        // one at 100 comes first, giving 100 - 40 = 60.
        QTest::newRow("peak in an offset window") << false << Places{{45, 90}, {100, 50}, {180, 50}} << 10 << 150 << 5
                                                  << 40 << false << 60;
        // -19 passes the threshold but is not the lowest; of the two -20s the one at 64 wins over
        // 65.
        QTest::newRow("minimum, first of two") << false << Places{{10, -19}, {65, -20}, {64, -20}} << 0 << 199 << -5
                                               << 0 << false << 64;
        // -30000 and 30000 tie in magnitude, so the lower index 40 is the answer.
        QTest::newRow("absolute: a negative peak past an invalid sample")
            << false << Places{{20, 32760}, {41, 30000}, {40, -30000}} << 0 << 199 << 100 << 0 << true << 40;
        QTest::newRow("absolute: -32768 is no peak") << false << Places{{5, -32768}, {70, 200}} << 0 << 199 << 100
                                                     << 0 << true << 70;
        QTest::newRow("crossing at a block's last sample") << true << Places{{63, 10}, {64, 11}} << 0 << 199 << 10
                                                           << 0 << false << 63;
        QTest::newRow("crossing at most a negative threshold") << true << Places{{97, -3}} << 0 << 199 << -3 << 0
                                                               << false << 97;
        // Both -32768 and 32755 count as invalid, and -12 meets the threshold of 12 exactly.
        QTest::newRow("absolute crossing past invalid samples")
            << true << Places{{30, -32768}, {31, 32755}, {100, -12}} << 0 << 199 << 12 << 0 << true << 100;
    }

    void searchesOverLongWindows()
    {
        QFETCH(bool, crossing);
        QFETCH(Places, places);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, threshold);
        QFETCH(int, offset);
        QFETCH(bool, absolute);
        QFETCH(int, found);
        // The background of 1 lies below all positive thresholds of the table and above all
        // negative ones, so only the placed values can be found.
        QVector<int> samples(200, 1);
        for (const auto& place : places)
            samples[place.first] = place.second;
        const SampleBuffer buffer = bufferOf(samples);
        const int result = crossing ? findCrossing(buffer, first, last, threshold, offset, absolute)
                                    : findPeak(buffer, first, last, threshold, offset, absolute);
        QCOMPARE(result, found);
    }

    void lastValid_data()
    {
        QTest::addColumn<QVector<int>>("samples");
        QTest::addColumn<int>("last");
        QTest::newRow("invalid at the end") << QVector<int>{10, 20, 32760} << 1;
        // 32755 and -32760 are both markers, so invalid values exist at either end of the range.
        QTest::newRow("none valid") << QVector<int>{32755, -32760} << -1;
        // An empty buffer gives 0 and not -1, so a caller cannot take 0 as proof that there is a
        // sample.
        QTest::newRow("empty") << QVector<int>() << 0;
    }

    void lastValid()
    {
        QFETCH(QVector<int>, samples);
        QFETCH(int, last);
        QCOMPARE(lastValidSample(samples.isEmpty() ? SampleBuffer() : bufferOf(samples)), last);
    }

    void masks()
    {
        const SampleBuffer source = bufferOf({-5, 0, 7});
        // The masks keep the length and put 0 in place of the samples they remove. They return a
        // new buffer; the source is compared again at the end.
        QCOMPARE(valuesOf(keepAbove(source, 0)), (QVector<int>{0, 0, 7}));
        QCOMPARE(valuesOf(keepBelow(source, 0)), (QVector<int>{-5, 0, 0}));
        QVERIFY(keepAbove(SampleBuffer(), 0).isNull());
        QCOMPARE(valuesOf(source), (QVector<int>{-5, 0, 7}));
    }

    // A buffer over bytes it does not own: a write goes to a copy, the bytes stay, and a
    // buffer made owned keeps its samples when the bytes change.
    void writesNeverReachTheFrameBytes()
    {
        QVector<qint16> frame{1, 2, 3};
        // The view only points into the frame, so the frame's storage has to outlive it and must
        // not be reallocated.
        const SampleBuffer view = SampleBuffer::view(frame.constData(), 3, 7, 8);
        SampleBuffer copy = view;
        QVERIFY(!copy.isOwned());
        // The first write moves this buffer to storage of its own, while the view it was copied
        // from still reads the frame. The attributes go along with the copy.
        copy.set(0, 42);
        QVERIFY(copy.isOwned());
        QCOMPARE(frame[0], qint16(1));
        QCOMPARE(view.at(0), qint16(1));
        QCOMPARE(copy.at(0), qint16(42));
        QCOMPARE(copy.attributeA(), 7u);

        SampleBuffer kept = view;
        // This has to happen before the frame is overwritten; the view itself reads zeros
        // afterwards.
        kept.makeOwned();
        frame.fill(0);
        QCOMPARE(valuesOf(kept), (QVector<int>{1, 2, 3}));
        QCOMPARE(kept.attributeB(), 8u);
    }

    void sideTables()
    {
        SampleBuffer buffer = bufferOf({1, 2, 3});
        const SampleBuffer before = buffer;
        // The value comes before the index: 9 goes to index 1. The first write creates a table as
        // long as the buffer and filled with 0, and the copy taken before does not get one.
        setSideValue(buffer, 9, 1);
        setSideValue(buffer, 5, 3); // beyond the samples: ignored
        setSideValue(buffer, 4, 2, SampleBuffer::FifthSide);
        setSidePair(buffer, 6, 7, 0);
        QCOMPARE(buffer.side(SampleBuffer::FirstSide), (QVector<int>{0, 9, 0}));
        QCOMPARE(buffer.side(SampleBuffer::FifthSide), (QVector<int>{0, 0, 4}));
        QCOMPARE(buffer.sidePairs().value(0), qMakePair(6, 7));
        QVERIFY(before.side(SampleBuffer::FirstSide).isEmpty());
        QVERIFY(before.sidePairs().isEmpty());
    }

    void settingsDefaults()
    {
        const DecoderSettings settings;
        QCOMPARE(settings.window.present, false);
        // The defaults differ per gate: the window is absent and set to Crossing, while the second
        // gate is present and set to Peak.
        QCOMPARE(settings.window.mode, int(GateSlot::Crossing));
        QCOMPARE(settings.firstGate, GateSlot());
        QVERIFY(settings.secondGate.present);
        QCOMPARE(settings.secondGate.start, 0);
        QCOMPARE(settings.secondGate.end, 0);
        QCOMPARE(settings.secondGate.centre, 0);
        QCOMPARE(settings.secondGate.level, qint16(0));
        QCOMPARE(settings.secondGate.mode, int(GateSlot::Peak));
        QCOMPARE(settings.requestedBlock, 0u);
        QCOMPARE(settings.gain, 0.0);
        QVERIFY(!settings.makeOwned && !settings.lawOrder && !settings.bar && settings.gateTables.isEmpty());
    }

    void settingsCopyAndMetatype()
    {
        DecoderSettings source;
        source.selectedBeam = 3;
        source.firstGate.present = true;
        source.firstGate.end = 40;
        source.gateTables = {{1, 2}, {3}};
        DecoderSettings copy = source;
        QCOMPARE(copy, source);
        // Writing through the copy must separate the nested tables too, so that the source keeps
        // its 1.
        copy.gateTables[0][0] = 99;
        QCOMPARE(source.gateTables[0][0], 1);
        QVERIFY(copy != source);

        QCOMPARE(QByteArray(DecoderSettings::typeName), QByteArray("DecoderSettings"));
        // The type is looked up by name at run time, which works only if it has been registered
        // under exactly this name. The variant then copies the source through that id.
        const int id = QMetaType::type("DecoderSettings");
        QVERIFY(id != QMetaType::UnknownType);
        const QVariant carried(id, &source);
        QCOMPARE(carried.value<DecoderSettings>(), source);
    }
};

QTEST_GUILESS_MAIN(TestSampleBuffer)
#include "tst_samplebuffer.moc"

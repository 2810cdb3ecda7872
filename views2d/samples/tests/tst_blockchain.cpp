// Frame selection over acquisition block chains built by a small builder, and the header
// reader under attack: every truncation of a valid chain and seeded random header bytes
// give a buffer inside the bytes or an empty one.

#include "chainbuilder.h"

#include "views2d/samples/blockchain.h"
#include "views2d/samples/decoderstages.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using namespace hmi::views2d;
using namespace chaintest;

namespace {

// The view from chain() points into bytes, so it and any buffer borrowed from it are usable only
// while this object lives and bytes stays unchanged.
struct Chain
{
    QByteArray bytes;
    BlockChain chain() const { return BlockChain{bytes.constData(), bytes.size()}; }
};

// Every decoder that reads a chain. Each result must own its samples or lie inside the
// chain's bytes (the whole frame aligned to a window is cut from a buffer of its own,
// which the sanitizer watches).
struct Decoders
{
    AscanDecoder ascan;
    BeamLineDecoder line;
    FrameDecoder frame;
    GateDistanceDecoder distance;
    GatePeakDecoder peaks;
    ParallelPeakDecoder parallel;
    EnvelopeDecoder envelope;
    // The chain being decoded, which the constructor's lambdas measure each borrowed buffer
    // against; decode() sets it before any decoder runs.
    BlockChain chain;
    // True during a pass with a window, when the frame decoder's result need not lie in the
    // chain's bytes and its range check is skipped.
    bool trimmed = false;

    Decoders()
    {
        // Connected without a context object, each lambda runs directly at the emission, while
        // chain still describes the bytes being read. A QVERIFY that fails there marks the test as
        // failed but returns from the lambda only, so the decoding goes on.
        for (DecoderStage* decoder : all()) {
            QObject::connect(decoder, &BufferStage::bufferReady, [this, decoder](const SampleBuffer& buffer) {
                if (buffer.count() == 0 || buffer.isOwned() || (decoder == &frame && trimmed))
                    return;
                const char* begin = reinterpret_cast<const char*>(buffer.constData());
                // count() is in 16-bit samples, hence the factor 2; widening to qint64 first keeps
                // a huge count from wrapping round and passing the check.
                const char* end = begin + 2 * qint64(buffer.count());
                QVERIFY(begin >= chain.bytes && end <= chain.bytes + chain.size);
            });
        }
    }
    QVector<DecoderStage*> all() { return {&ascan, &line, &frame, &distance, &peaks, &parallel, &envelope}; }

    // Runs with the window and without.
    void decode(const BlockChain& bytes, DecoderSettings settings)
    {
        chain = bytes;
        // The settings are a copy, so clearing the window after the first pass does not reach the
        // caller. Settings that come without a window run the same way twice.
        for (int pass = 0; pass < 2; ++pass) {
            // Must be set before takeBlocks, because the check reads it during the emission.
            trimmed = settings.window.present;
            for (DecoderStage* decoder : all()) {
                decoder->setParameters(settings);
                decoder->takeBlocks(chain);
            }
            settings.window.present = false;
        }
    }
};

// Settings meant to reach past small chains. 2047 is the largest beam count the 11-bit header
// field can hold, and the gate table mixes indices inside a small block (0, 1, 5) with one far
// outside (100000).
DecoderSettings fuzzSettings(quint32 block, quint32 beam)
{
    DecoderSettings settings;
    settings.requestedBlock = block;
    settings.selectedBeam = beam;
    settings.maxBeams = 2047;
    settings.expectedSamples = 4;
    settings.window.present = true;
    settings.window.end = 3;
    settings.window.centre = 1;
    settings.firstGate.present = true;
    settings.firstGate.end = 3;
    settings.secondGate.end = 3;
    settings.gateTables = {{0, 1, 5, 100000}, {3}};
    return settings;
}

} // namespace

class TestBlockChain : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the header's block count and the blocks really laid out separately, so the
    // two can disagree. The samples at hand are beams times points: 2 beams of 4 points satisfy an
    // expected count of 8 but not 9.
    void frameSelection_data()
    {
        QTest::addColumn<int>("blockCount");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("beams");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("decimation");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("count");     // -1: empty
        QTest::addColumn<int>("firstValue");

        // Samples are 1000 * block + 100 * beam + point.
        QTest::newRow("one block, exact count") << 1 << 1 << 2 << 4 << 1 << 0 << 8 << 8 << 0;
        QTest::newRow("more samples than expected: exactly the expected")
            << 1 << 1 << 3 << 4 << 1 << 0 << 5 << 5 << 0;
        QTest::newRow("fewer samples than expected") << 1 << 1 << 2 << 4 << 1 << 0 << 9 << -1 << 0;
        QTest::newRow("second block of three") << 3 << 3 << 2 << 4 << 1 << 1 << 8 << 8 << 1000;
        // Block 7 starts with 1000 * 7 = 7000, and 1 beam of 2 points gives just the 2 samples
        // expected. Eight blocks are accepted here, while the row with nine expects an empty
        // frame.
        QTest::newRow("last block of eight") << 8 << 8 << 1 << 2 << 1 << 7 << 2 << 2 << 7000;
        QTest::newRow("block count 0") << 0 << 1 << 2 << 4 << 1 << 0 << 1 << -1 << 0;
        QTest::newRow("block count 9") << 9 << 9 << 2 << 4 << 1 << 0 << 1 << -1 << 0;
        QTest::newRow("requested beyond the chain") << 2 << 2 << 2 << 4 << 1 << 2 << 1 << -1 << 0;
        QTest::newRow("chain says three, bytes hold two") << 3 << 2 << 2 << 4 << 1 << 2 << 1 << -1 << 0;
        // The header carries the points before decimation, 3 * 4 = 12, so the reader must divide
        // by 4 to find 3 points per beam and 6 samples in all.
        QTest::newRow("decimated points") << 1 << 1 << 2 << 3 << 4 << 0 << 6 << 6 << 0;
    }

    void frameSelection()
    {
        QFETCH(int, blockCount);
        QFETCH(int, blocks);
        QFETCH(int, beams);
        QFETCH(int, points);
        QFETCH(int, decimation);
        QFETCH(int, requested);
        QFETCH(int, expected);
        QFETCH(int, count);
        QFETCH(int, firstValue);
        ChainSpec spec;
        spec.blockCount = quint32(blockCount);
        spec.blocks = blocks;
        spec.beams = quint32(beams);
        spec.points = quint32(points);
        spec.decimation = quint32(decimation);
        spec.attributeA = 11;
        spec.attributeB = 12;
        spec.sample = [](int block, int beam, int point) { return qint16(1000 * block + 100 * beam + point); };
        // The frame below borrows from this object, which therefore has to outlive every check on
        // it.
        const Chain chain{chainOf(spec)};
        DecoderSettings settings;
        settings.requestedBlock = quint32(requested);
        settings.expectedSamples = quint32(expected);
        const SampleBuffer frame = frameBuffer(settings, chain.chain());
        if (count < 0) {
            QCOMPARE(frame.count(), 0u);
            return;
        }
        QCOMPARE(frame.count(), quint32(count));
        // The frame must refer to the chain's own bytes instead of a copy.
        QVERIFY(!frame.isOwned());
        QCOMPARE(int(frame.at(0)), firstValue);
        QCOMPARE(frame.attributeA(), 11u);
        QCOMPARE(frame.attributeB(), 12u);
        // A beam's samples follow the one before it.
        if (beams > 1 && count > points)
            QCOMPARE(int(frame.at(quint32(points))), firstValue + 100);
    }

    // A header that claims more beams and points than the bytes hold, a next block beyond
    // the bytes and a selected beam beyond the block: no read outside the bytes.
    void headersBeyondTheBytes_data()
    {
        QTest::addColumn<int>("beams");
        QTest::addColumn<int>("rawPoints");
        QTest::addColumn<int>("blockCount");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("selectedBeam");
        QTest::addColumn<bool>("noFrame");
        QTest::newRow("beam area beyond the bytes") << 2047 << 0x1FFFFF << 1 << 0 << 0 << true;
        QTest::newRow("next block beyond the bytes") << 1 << 4 << 2 << 1 << 0 << true;
        QTest::newRow("selected beam beyond the block") << 1 << 4 << 1 << 0 << 5 << false;
    }

    // A valid chain of one beam and four points, 256 + 16 + 2 * 4 = 280 bytes, gets a new header
    // while its length stays the same. With 2047 beams, the 16 bytes per beam alone would need
    // 32752 bytes.
    void headersBeyondTheBytes()
    {
        QFETCH(int, beams);
        QFETCH(int, rawPoints);
        QFETCH(int, blockCount);
        QFETCH(int, requested);
        QFETCH(int, selectedBeam);
        QFETCH(bool, noFrame);
        ChainSpec spec;
        spec.beams = 1;
        spec.points = 4;
        QByteArray bytes = chainOf(spec);
        writeHeader(reinterpret_cast<uchar*>(bytes.data()), quint32(blockCount), 0, 0, quint32(beams), 0, 1,
                    quint32(rawPoints));
        DecoderSettings settings = fuzzSettings(quint32(requested), quint32(selectedBeam));
        // Without a window, both passes of Decoders::decode below run on the same settings.
        settings.window.present = false;
        const Chain chain{bytes};
        AscanDecoder decoder(nullptr, settings);
        QSignalSpy emitted(&decoder, &BufferStage::bufferReady);
        decoder.takeBlocks(chain.chain());
        // Input that gives no samples still causes exactly one emission, of an empty buffer.
        QCOMPARE(emitted.count(), 1);
        QCOMPARE(emitted.first().first().value<SampleBuffer>().count(), 0u);
        // The frame does not depend on the selected beam: in the third row beam 5 is missing, yet
        // the block's 4 samples meet the expected 4.
        QCOMPARE(frameBuffer(settings, chain.chain()).count() == 0, noFrame);
        // The temporary lives until the end of this statement, so the lambdas that point to it
        // stay valid throughout.
        Decoders().decode(chain.chain(), settings);
    }

    // One block takes 256 + 2 * (16 + 6) = 300 bytes, so the sizes run from 0 to 900, with the
    // uncut chain included. The same decoders serve all sizes, so whatever they keep from a longer
    // chain meets the shorter ones too.
    void everyTruncation()
    {
        ChainSpec spec;
        spec.blockCount = 3;
        spec.blocks = 3;
        spec.beams = 2;
        spec.points = 3;
        const QByteArray whole = chainOf(spec);
        Decoders decoders;
        for (int size = 0; size <= whole.size(); ++size) {
            // A copy of exactly size bytes, so that the sanitizer sees any read past it.
            const QByteArray bytes = whole.left(size);
            // Block 3 lies beyond the three in the chain, and block % 3 also selects beam 2, which
            // a block of two beams does not have.
            for (quint32 block = 0; block < 4; ++block) {
                const Chain chain{bytes};
                decoders.decode(chain.chain(), fuzzSettings(block, block % 3));
                const SampleBuffer frame = frameBuffer(fuzzSettings(block, 0), chain.chain());
                QVERIFY(frame.count() == 0 || frame.constData() + frame.count()
                                                  <= reinterpret_cast<const qint16*>(bytes.constData() + size));
            }
        }
    }

    // The body compares nothing itself: the range checks in Decoders and the sanitizer judge each
    // round.
    void randomHeaders()
    {
        // The fixed seed makes the random sequence repeat from run to run, so a failing round can
        // be found again.
        QRandomGenerator random(20261215);
        ChainSpec spec;
        spec.blockCount = 2;
        spec.blocks = 2;
        spec.beams = 2;
        spec.points = 8;
        const QByteArray whole = chainOf(spec);
        // Both blocks have the same length, 256 + 2 * (16 + 16) = 320 bytes, so the second header
        // starts at half the chain.
        const int secondHeader = whole.size() / 2;
        Decoders decoders;
        for (int round = 0; round < 2000; ++round) {
            // Each round starts from the valid chain, so changes do not pile up.
            QByteArray bytes = whole;
            // Random values in the fields the reader uses, in one header or the other, and
            // now and then a random cut.
            const int at = (round % 2) ? secondHeader : 0;
            for (int offset : {4, 16, 17, 18, 19, 20, 21, 28, 29, 30}) {
                if (random.bounded(3) == 0)
                    bytes[at + offset] = char(random.bounded(256));
            }
            // The cut comes after the header bytes are written, since those offsets may no longer
            // exist in the shortened array. The bound of size + 1 allows any length from empty to
            // uncut.
            if (random.bounded(4) == 0)
                bytes.truncate(int(random.bounded(bytes.size() + 1)));
            const Chain chain{bytes};
            decoders.decode(chain.chain(), fuzzSettings(random.bounded(3u), random.bounded(3u)));
        }
    }
};

QTEST_GUILESS_MAIN(TestBlockChain)
#include "tst_blockchain.moc"

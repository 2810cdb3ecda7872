// The stages around the decoders: the accumulators' histories (kept buffers owned), the
// amplitude stages, the source over a value store, the pipeline's wiring and the table
// of stage names.

#include "chainbuilder.h"

#include "views2d/samples/accumulatorstages.h"
#include "views2d/samples/amplitudestages.h"
#include "views2d/samples/decoderstages.h"
#include "views2d/samples/sourcestage.h"
#include "views2d/samples/stagecreators.h"
#include "views2d/samples/stagepipeline.h"

#include "base/valuestore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace hmi::views2d;
using namespace chaintest;

namespace {

// Reads sample 0 of the buffers without a check, so none of them may be empty.
QVector<int> firstSamples(const QList<SampleBuffer>& buffers)
{
    QVector<int> values;
    for (const SampleBuffer& buffer : buffers)
        values.append(buffer.at(0));
    return values;
}

// Feeds buffers with the first samples given, each a view into bytes that are
// overwritten once it has been handed over, as a decoder's results are.
void feedViews(BufferStage& stage, const QVector<int>& firsts)
{
    for (int value : firsts) {
        QVector<qint16> frame{qint16(value), 0};
        stage.takeBuffer(SampleBuffer::view(frame.constData(), 2));
        // A stage that kept the view instead of a copy would now read -1, and freed memory once
        // the frame goes out of scope.
        frame.fill(-1);
    }
}

} // namespace

// Stages are driven directly through takeBuffer or takeRequest, or through a pipeline, and watched
// by their signals. Accumulators and amplitude stages are mostly made by name, so the table of
// stage names is exercised along with them.
class TestStages : public QObject
{
    Q_OBJECT

private slots:
    void histories_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QVector<int>>("history");
        QTest::addColumn<int>("emissions");
        // The limit is 3, so the fourth input pushes out the 1. A rolling history emits on each of
        // the four inputs, also before it is full.
        QTest::newRow("rolling, mode 1 drops the oldest") << "RollingAccumulator" << 1 << 3 << 0 << 4
                                                          << QVector<int>{2, 3, 4} << 4;
        // The fifth input finds the history full with 1 to 4; the older half, 1 and 2, is dropped
        // at once and 5 is added.
        QTest::newRow("rolling, mode 2 keeps the newer half") << "RollingAccumulator" << 2 << 4 << 0 << 5
                                                              << QVector<int>{3, 4, 5} << 5;
        // The history is full at the second input and emits there; 3 and 4 are neither kept nor
        // announced.
        QTest::newRow("collect emits once when full") << "CollectAccumulator" << 1 << 2 << 0 << 4
                                                      << QVector<int>{1, 2} << 1;
        // Inputs 1 and 2 are skipped, 3 and 4 fill the history and cause the one emission, and 5
        // comes too late.
        QTest::newRow("collect after skip") << "SkipCollectAccumulator" << 1 << 2 << 2 << 5 << QVector<int>{3, 4}
                                            << 1;
    }

    void histories()
    {
        QFETCH(QString, stage);
        QFETCH(int, mode);
        QFETCH(int, limit);
        QFETCH(int, skip);
        QFETCH(int, inputs);
        QFETCH(QVector<int>, history);
        QFETCH(int, emissions);
        // There is no parent, so the unique_ptr alone owns the stage. The cast below gives null
        // for an unknown name as well as for a stage of another kind, and the check catches both.
        std::unique_ptr<BufferStage> made(createStage(stage, nullptr));
        auto* accumulator = qobject_cast<AccumulatorStage*>(made.get());
        QVERIFY(accumulator);
        AccumulatorSettings settings;
        settings.historyMode = mode;
        settings.limit = limit;
        settings.skipCount = skip;
        accumulator->setParameters(settings);
        QSignalSpy emitted(accumulator, &BufferStage::buffersReady);
        QVector<int> firsts;
        for (int i = 1; i <= inputs; ++i)
            firsts.append(i);
        feedViews(*accumulator, firsts);
        // The kept buffers hold their samples although the bytes they came from changed.
        QCOMPARE(firstSamples(accumulator->history()), history);
        QCOMPARE(emitted.count(), emissions);
    }

    void latestKeepsAnOwnedCopy()
    {
        LatestAccumulator latest;
        QSignalSpy emitted(&latest, &BufferStage::bufferReady);
        feedViews(latest, {5, 6});
        // This accumulator hands on single buffers, one per input, and not a list. The second
        // input replaces the first.
        QCOMPARE(emitted.count(), 2);
        QCOMPARE(latest.history().size(), 1);
        QCOMPARE(valuesOf(latest.history().first()), (QVector<int>{6, 0}));
        QVERIFY(latest.history().first().isOwned());
    }

    void amplitudes_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<double>("gain");
        QTest::addColumn<QVector<int>>("input");
        QTest::addColumn<QVector<int>>("output");
        // -32768 passes unchanged; its magnitude 32768 would not fit in 16 bits.
        QTest::newRow("rectifier") << "RectifierStage" << 0.0 << QVector<int>{-5, 3, -32768}
                                   << QVector<int>{5, 3, -32768};
        // At 0 dB the limits of -100 and 100 are not applied either: -500 comes out as it went in.
        QTest::newRow("gain 0 dB passes the input") << "GainStage" << 0.0 << QVector<int>{-500, 32755}
                                                     << QVector<int>{-500, 32755};
        // 20 dB is a factor of 10: 5 becomes 50, 20 becomes 200 and is held at 100, -7 becomes
        // -70. The marker 32755 is neither scaled nor clamped.
        QTest::newRow("gain: limits clamp, markers pass") << "GainStage" << 20.0 << QVector<int>{5, 20, -7, 32755}
                                                          << QVector<int>{50, 100, -70, 32755};
    }

    void amplitudes()
    {
        QFETCH(QString, stage);
        QFETCH(double, gain);
        QFETCH(QVector<int>, input);
        QFETCH(QVector<int>, output);
        std::unique_ptr<BufferStage> made(createStage(stage, nullptr));
        auto* amplitude = qobject_cast<AmplitudeStage*>(made.get());
        QVERIFY(amplitude);
        AmplitudeSettings settings;
        settings.gain = gain;
        settings.lowerLimit = -100;
        settings.upperLimit = 100;
        amplitude->setParameters(settings);
        SampleBuffer result;
        connect(amplitude, &BufferStage::bufferReady, this, [&result](const SampleBuffer& buffer) { result = buffer; });
        const SampleBuffer source = bufferOf(input);
        amplitude->takeBuffer(source);
        QCOMPARE(valuesOf(result), output);
        // The stage must write to a buffer of its own; its input may be shared with other
        // receivers.
        QCOMPARE(valuesOf(source), input);
    }

    void batchAverage_data()
    {
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QVector<int>>("first");
        QTest::addColumn<QVector<int>>("second");
        // Samples at positions 1 and 2 lie in the window [1, 3); the others keep their value.
        QTest::newRow("both selected") << 0.0 << QVector<int>{10, -5, 5, 10} << QVector<int>{30, 5, -5, 10};
        // Here the second buffer alone forms the average, 20 at position 1 and 0 at position 2.
        // That leaves -10 and 0 at the first position and the samples unchanged at the second.
        QTest::newRow("only the strongest selected") << 100.0 << QVector<int>{10, -10, 10, 10}
                                                     << QVector<int>{30, 0, 0, 10};
    }

    void batchAverage()
    {
        QFETCH(double, threshold);
        QFETCH(QVector<int>, first);
        QFETCH(QVector<int>, second);
        AmplitudeSettings settings;
        settings.batch = true;
        settings.batchSize = 2;
        settings.threshold = threshold;
        // A span of 4 over 4 samples puts them one unit apart, so the window from 1 with width 2
        // covers indexes 1 and 2.
        settings.span = 4.0;
        settings.windowStart = 1.0;
        settings.windowWidth = 2.0;
        BatchAverageStage stage(nullptr, settings);
        QList<QVector<int>> emitted;
        connect(&stage, &BufferStage::bufferReady, this,
                [&emitted](const SampleBuffer& buffer) { emitted.append(valuesOf(buffer)); });
        stage.takeBuffer(bufferOf({10, 10, 10, 10}));
        // The first buffer has to wait, as its average is known only once the batch of 2 is
        // complete. Both then come out together, in input order.
        QVERIFY(emitted.isEmpty());
        stage.takeBuffer(bufferOf({30, 20, 0, 10}));
        QCOMPARE(emitted, (QList<QVector<int>>{first, second}));
    }

    void sourceReadsTheStore()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("frames.vldata"));
        ChainSpec spec;
        spec.beams = 1;
        spec.points = 4;
        const QByteArray frame = chainOf(spec);
        {
            // The block ends the writer's life after save(), before the same file is opened for
            // reading.
            hmi::ValueStore writer(path, hmi::ValueStore::Create);
            writer.writeBlock(0, frame);
            writer.writeBlock(1, QByteArray(frame.size(), '\0')); // block count 0: no chain
            writer.save();
        }
        hmi::ValueStore store(path, hmi::ValueStore::ReadOnly);
        SourceSettings settings;
        settings.store = &store;
        // Key 0 is a real frame, key 1 a block of zeros and key 7 is not in the store. The source
        // still emits once per key and in this order, with a null chain for the last two, so
        // receivers can keep count.
        settings.keys = {0, 1, 7};
        SourceStage source(nullptr, settings);
        QList<bool> chains;
        connect(&source, &BufferStage::blocksReady, this,
                [&chains](const BlockChain& chain) { chains.append(!chain.isNull()); });
        source.takeRequest();
        QCOMPARE(chains, (QList<bool>{true, false, false}));
        settings.keys.clear();
        source.setParameters(settings);
        // With no keys a request emits nothing, and the count stays at 3.
        source.takeRequest();
        QCOMPARE(chains.size(), 3);

        // Read again and again, the frame comes from the store's map as it lies there,
        // with the same bytes; the block without a chain stays null.
        settings.keys = {0, 1};
        source.setParameters(settings);
        QList<QByteArray> bytes;
        bool inPlace = false;
        connect(&source, &BufferStage::blocksReady, this, [&](const BlockChain& chain) {
            // The bytes are copied out inside the slot, so the comparison below does not depend on
            // how long the chain stays valid.
            bytes.append(chain.isNull() ? QByteArray() : QByteArray(chain.bytes, int(chain.size)));
            const hmi::ValueStore::MappedBlock mapped = store.mappedBlock(0);
            // Equal addresses prove that the frame was not copied. The flag stays set once true,
            // so the null chain that follows in the same request cannot clear it.
            inPlace = inPlace || (mapped.data && chain.bytes == mapped.data);
        });
        // The source need not use the map from the first request on, so up to 50 are made, ending
        // at the first one served in place. The bytes must be right on each of them, whichever way
        // they were read.
        for (int request = 0; request < 50 && !inPlace; ++request) {
            bytes.clear();
            source.takeRequest();
            QCOMPARE(bytes, (QList<QByteArray>{frame, QByteArray()}));
        }
        QVERIFY(inPlace);
    }

    // Source, decoder and accumulator joined by the pipeline; rewiring the input drops the
    // old sender.
    void pipelineRunsAndRewires()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("frames.vldata"));
        ChainSpec spec;
        spec.beams = 2;
        spec.points = 3;
        {
            hmi::ValueStore writer(path, hmi::ValueStore::Create);
            writer.writeBlock(0, chainOf(spec));
            writer.save();
        }
        hmi::ValueStore store(path, hmi::ValueStore::ReadOnly);
        SourceSettings sourceSettings;
        sourceSettings.store = &store;
        // The same frame is asked for twice, so one trigger brings two buffers to the accumulator.
        sourceSettings.keys = {0, 0};
        DecoderSettings decoderSettings;
        decoderSettings.selectedBeam = 1;
        AccumulatorSettings history;
        history.limit = 5;

        StagePipeline pipeline;
        pipeline.append(new SourceStage(nullptr, sourceSettings));
        pipeline.append(new AscanDecoder(nullptr, decoderSettings));
        pipeline.append(new RollingAccumulator(nullptr, history));
        QVERIFY(pipeline.link());
        QObject first;
        QObject second;
        // objectNameChanged serves as a handy trigger. Qt emits it only when the name really
        // changes, so the names below must differ from the previous one on the same object.
        QVERIFY(pipeline.connectInput(&first, SIGNAL(objectNameChanged(QString))));
        first.setObjectName(QStringLiteral("go"));
        auto* accumulator = qobject_cast<RollingAccumulator*>(pipeline.last());
        // 100 is the first sample of beam 1, the beam selected above.
        QCOMPARE(firstSamples(accumulator->history()), (QVector<int>{100, 100}));
        QVERIFY(pipeline.connectInput(&second, SIGNAL(objectNameChanged(QString))));
        first.setObjectName(QStringLiteral("again"));
        // The first object has lost its connection, so its new name adds nothing to the two
        // buffers.
        QCOMPARE(accumulator->history().size(), 2);
        second.setObjectName(QStringLiteral("go"));
        QCOMPARE(accumulator->history().size(), 4);
        QVERIFY(pipeline.link()); // relinking keeps one input
        second.setObjectName(QStringLiteral("again"));
        // Two more buffers on top of four exceed the limit of 5, so the size stops there.
        QCOMPARE(accumulator->history().size(), 5);
    }

    void stageNames()
    {
        // The full qualification is needed, because inside the class the plain name means this
        // test slot. The list is compared in order, so a new stage has to be added at its place
        // here too.
        const QStringList names = hmi::views2d::stageNames();
        QCOMPARE(names,
                 (QStringList{"SourceStage", "AscanDecoder", "BeamLineDecoder", "EnvelopeDecoder", "FrameDecoder",
                              "GateDistanceDecoder", "GatePeakDecoder", "ParallelPeakDecoder", "LatestAccumulator",
                              "CollectAccumulator", "SkipCollectAccumulator", "RollingAccumulator", "GridMergeStage",
                              "RectifierStage", "GainStage", "BatchAverageStage"}));
        for (const QString& name : names) {
            // A listed name must also have a creator that works without a parent; an unknown name
            // gives null.
            std::unique_ptr<BufferStage> stage(createStage(name, nullptr));
            QVERIFY2(stage, qPrintable(name));
        }
        QVERIFY(!createStage(QStringLiteral("NoSuchStage"), nullptr));
    }
};

QTEST_GUILESS_MAIN(TestStages)
#include "tst_stages.moc"

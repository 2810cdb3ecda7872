// The recorded sample files decode back to what was recorded: every frame of a small
// recording, cut by the whole-frame and the single-beam decoders, holds per beam the
// samples of the unit data file the recording replayed.

#include "views2d/samples/decoderstages.h"

#include "tools/sampledata/platemodel.h"

#include "base/valuestore.h"

#include <QFile>
#include <QtTest>

#include <algorithm>

using namespace hmi::views2d;
using namespace sampledata;

namespace {

// SAMPLE_DATA_DIR has to be defined by the build as a string literal, since it is joined to the
// next literal at compile time. The run names the subfolder, the suffix the file type.
QString runFile(const QString& run, const char* suffix)
{
    return QStringLiteral(SAMPLE_DATA_DIR "/%1/plate-sdh.").arg(run) + QLatin1String(suffix);
}

// Takes a copy of each result: the decoders' results end with their emission.
SampleBuffer decode(DecoderStage& decoder, const QByteArray& bytes)
{
    SampleBuffer result;
    const auto connection = QObject::connect(&decoder, &BufferStage::bufferReady, [&result](const SampleBuffer& buffer) {
        result = buffer;
        result.makeOwned();
    });
    // The result is read right after this call, so the decoder has to emit before it returns.
    // Without an emission the result stays empty and the count checks fail.
    decoder.takeBlocks(BlockChain{bytes.constData(), bytes.size()});
    // The lambda refers to the local result, while the decoder lives on for the next frame; left
    // connected, it would write to a variable that is gone.
    QObject::disconnect(connection);
    return result;
}

// Copies a run of samples as raw bytes, two per sample. The range is not checked here, so callers
// compare the buffer's count first.
QByteArray samplesOf(const SampleBuffer& buffer, quint32 from, quint32 count)
{
    return QByteArray(reinterpret_cast<const char*>(buffer.constData() + from), int(count * 2));
}

} // namespace

// The expected bytes come from the unit data file and the decoded ones from the value store, so
// the two files of a run check each other.
class TestSampleDataFrames : public QObject
{
    Q_OBJECT

private slots:
    void framesDecodeToTheUnitData_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("scanType");
        QTest::newRow("sectorial") << "sectorial" << int(ScanType::Sectorial);
        QTest::newRow("linear") << "linear" << int(ScanType::Linear);
    }

    void framesDecodeToTheUnitData()
    {
        QFETCH(QString, run);
        QFETCH(int, scanType);
        // The setup must be the one the recording was made with: it gives the number of laws, the
        // samples per law and the offsets into the unit data.
        const PlateSetup setup = PlateSetup::defaults(ScanType(scanType), true);
        const int laws = int(focalLaws(setup).size());
        QFile unitFile(runFile(run, "kdu"));
        QVERIFY2(unitFile.open(QIODevice::ReadOnly), qPrintable(unitFile.fileName()));
        const QByteArray unitData = unitFile.readAll();

        hmi::ValueStore store(runFile(run, "vldata"), hmi::ValueStore::ReadOnly);
        QList<qint64> ids = store.blockIds();
        // The loop uses the index in this list as the plate position, so the ids must be in
        // ascending order.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids.size(), setup.positions);

        DecoderSettings settings;
        settings.maxBeams = quint32(laws);
        settings.expectedSamples = quint32(laws * setup.samples);
        FrameDecoder frameDecoder(nullptr, settings);
        AscanDecoder ascanDecoder(nullptr, settings);
        for (int position = 0; position < ids.size(); ++position) {
            const QByteArray frame = store.readBlock(ids[position]);
            const SampleBuffer whole = decode(frameDecoder, frame);
            QCOMPARE(whole.count(), settings.expectedSamples);
            for (int law = 0; law < laws; ++law) {
                // Past the end of the file mid() returns fewer bytes, so a truncated file fails
                // the comparison.
                const QByteArray recorded = unitData.mid(int(unitDataOffset(setup, position, law)), 2 * setup.samples);
                const QString where = QStringLiteral("position %1, law %2").arg(position).arg(law);
                // In the whole frame, law n starts at sample n times setup.samples; law 2 starts
                // after two full runs.
                QVERIFY2(samplesOf(whole, quint32(law * setup.samples), quint32(setup.samples)) == recorded,
                         qPrintable(where));
                settings.selectedBeam = quint32(law);
                // The single-beam decoder is told the new beam before the frame is decoded again.
                ascanDecoder.setParameters(settings);
                const SampleBuffer ascan = decode(ascanDecoder, frame);
                QCOMPARE(ascan.count(), quint32(setup.samples));
                QVERIFY2(samplesOf(ascan, 0, ascan.count()) == recorded, qPrintable(where));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSampleDataFrames)
#include "tst_sampledataframes.moc"

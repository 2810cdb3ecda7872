// The layers that colour samples by the scan: time difference, depth and position, as
// image layers over line entries and as strip layers over the current line, inside a file
// with one scan of three hand-made beams. Each pass's picture and line colours are
// read back from a real painter context.

#include "views2d/layers/imagelayers.h"
#include "views2d/layers/scanlayers.h"
#include "views2d/samples/samplebuffer.h"
#include "views2d/tests/layertestsupport.h"

#include "base/logger.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/state/tests/cursortestsupport.h"
#include "views2d/tests/slantedbeams.h"

#include <QtTest>

using namespace hmi::views2d;
using cursortest::Scene;
using hmi::model::ScanValuesRecord;
using hmi::param::ParamSysLocker;
using layertest::LayerFixture;
using layertest::background;
using layertest::tableColour;

Q_DECLARE_METATYPE(RenderLayer)

namespace {

int samplesPerRecord(Scene& scene)
{
    ParamSysLocker locker;
    return scene.scan->samplePoints().value();
}

// A line of codes with its event and gate-time tables (empty tables are left out).
SampleBuffer lineOf(const QVector<qint16>& codes, const QVector<int>& events = {}, const QVector<int>& t1 = {},
                    const QVector<int>& t2 = {})
{
    SampleBuffer line = SampleBuffer::zeros(quint32(codes.size()));
    for (int i = 0; i < codes.size(); ++i)
        line.set(quint32(i), codes.at(i));
    if (!events.isEmpty())
        line.sideForWrite(SampleBuffer::FirstSide) = events;
    if (!t1.isEmpty())
        line.sideForWrite(SampleBuffer::ThirdSide) = t1;
    if (!t2.isEmpty())
        line.sideForWrite(SampleBuffer::FourthSide) = t2;
    return line;
}

// A picture of three pixels over lines of 4 samples: pixel 0 shows line 0 sample 0,
// pixel 1 line 0 sample 3 (beyond a line of one sample), pixel 2 line 1 (no line).
struct ImageSetup
{
    ImageSetup(Scene& scene)
        : fixture(3, 1)
    {
        fixture.grid.fileId = scene.file->objectName();
        fixture.grid.scanId = scene.scan->entry()->objectName();
        fixture.image.layout->splitLength = 4;
        fixture.image.indexMap = {0, 3, 4};
    }
    LayerFixture fixture;
};

} // namespace

class tst_ScanLayers : public QObject
{
    Q_OBJECT

    Scene m_scene;
    Scene m_beamScene;
    int m_n = 0;

private slots:
    void initTestCase()
    {
        hmi::setLogLevel(hmi::LogError);
        documenttest::startModel();
        hmi::param::initParamSys();
        m_scene = cursortest::makeScene();
        m_beamScene = cursortest::makeScene(true, 0);
        m_n = samplesPerRecord(m_scene);
        QVERIFY2(m_n >= 4, "the scan records some samples per trace");
    }

    void init() { slantedbeams::setSlantedBeams(m_scene, 3); }

    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }

    // |t1 - t2| over the scan's samples per record: either order, held to the table's
    // end; a no-result sample takes the result colour; a sample without both times, beyond
    // its line or on a missing line the no-data colour.
    void timeDifferenceImage_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QVector<int>>("t1");
        QTest::addColumn<QVector<int>>("t2");
        // Of the record's samples; -1: the result colour, -2: no data.
        QTest::addColumn<double>("share");
        QTest::newRow("a quarter") << 1000 << QVector<int>{0} << QVector<int>{-1} << 0.25;
        QTest::newRow("the other way") << 1000 << QVector<int>{-1} << QVector<int>{0} << 0.25;
        QTest::newRow("twice the record") << -20 << QVector<int>{-4} << QVector<int>{0} << 2.0;
        QTest::newRow("no difference") << 7 << QVector<int>{5} << QVector<int>{5} << 0.0;
        QTest::newRow("no result") << int(noResultSample) << QVector<int>{0} << QVector<int>{-1} << -1.0;
        QTest::newRow("no second time") << 1000 << QVector<int>{0} << QVector<int>{} << -2.0;
    }

    void timeDifferenceImage()
    {
        QFETCH(int, code);
        QFETCH(QVector<int>, t1);
        QFETCH(QVector<int>, t2);
        QFETCH(double, share);
        // -1 stands for a quarter of the record, -4 for twice the record.
        for (QVector<int>* times : {&t1, &t2})
            for (int& t : *times)
                t = t == -1 ? m_n / 4 : t == -4 ? 2 * m_n : t;
        ImageSetup setup(m_scene);
        const SampleBuffer line = lineOf({qint16(code)}, {}, t1, t2);
        const LineEntries lines = {LineEntry{&line}, LineEntry{}};
        const void* out = nullptr;
        int outCount = -1;
        QVERIFY(setup.fixture.run(&timeDifferenceImageLayer, &lines, 9, &out, &outCount));
        QCOMPARE(outCount, 9);
        const QImage front = setup.fixture.front();
        const int expected = share == -1.0 ? noResultColourIndex
                             : share == -2.0 ? noDataColourIndex
                                             : fractionColourIndex(share == 0.25 ? double(m_n / 4) / m_n : share);
        QCOMPARE(front.pixel(0, 0), tableColour(expected));
        QCOMPARE(front.pixel(1, 0), tableColour(noDataColourIndex));
        QCOMPARE(front.pixel(2, 0), tableColour(noDataColourIndex));
    }

    // The event t lies on record t / n at (t mod n) / n: its depth (or x) through the depth
    // window. Below the threshold (either sign) the below-threshold colour; an event on no
    // record, or none, no data.
    void pathImage_data()
    {
        QTest::addColumn<RenderLayer>("layer");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("threshold");
        // Record and eighths of it; a record of -1: the event -1.
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("eighths");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("span");
        // The value along the record: depth 80 f or x 10 record + 60 f; NaN: the colour
        // index in `index`.
        QTest::addColumn<bool>("depth");
        QTest::addColumn<int>("index");
        const RenderLayer depthLayer = &depthImageLayer;
        const RenderLayer positionLayer = &positionImageLayer;
        QTest::newRow("depth, record 1 halfway") << depthLayer << 900 << 0 << 1 << 4 << 0.0 << 80.0 << true << -1;
        QTest::newRow("depth, window") << depthLayer << 900 << 0 << 0 << 6 << 40.0 << 40.0 << true << -1;
        QTest::newRow("depth, above the window") << depthLayer << 900 << 0 << 2 << 2 << 40.0 << 40.0 << true << -1;
        QTest::newRow("position, record 2") << positionLayer << -900 << 0 << 2 << 2 << 0.0 << 100.0 << false << -1;
        QTest::newRow("position, record 0 start") << positionLayer << 900 << 0 << 0 << 0 << 0.0 << 100.0 << false << -1;
        QTest::newRow("below the threshold") << depthLayer << 9 << 10 << 1 << 4 << 0.0 << 80.0 << true
                                             << belowThresholdColourIndex;
        QTest::newRow("below a negative threshold") << positionLayer << -9 << -10 << 1 << 4 << 0.0 << 80.0 << false
                                                    << belowThresholdColourIndex;
        QTest::newRow("at the threshold") << depthLayer << 10 << 10 << 1 << 4 << 0.0 << 80.0 << true << -1;
        QTest::newRow("event beyond the records") << depthLayer << 900 << 0 << 3 << 0 << 0.0 << 80.0 << true
                                                  << noDataColourIndex;
        QTest::newRow("event before the records") << positionLayer << 900 << 0 << -1 << 0 << 0.0 << 80.0 << false
                                                  << noDataColourIndex;
    }

    void pathImage()
    {
        QFETCH(RenderLayer, layer);
        QFETCH(int, code);
        QFETCH(int, threshold);
        QFETCH(int, record);
        QFETCH(int, eighths);
        QFETCH(double, offset);
        QFETCH(double, span);
        QFETCH(bool, depth);
        QFETCH(int, index);
        const int step = m_n * eighths / 8;
        const int event = record < 0 ? -1 : record * m_n + step;
        ImageSetup setup(m_scene);
        setup.fixture.image.amplitudeThreshold = qint16(threshold);
        setup.fixture.image.depthOffset = offset;
        setup.fixture.image.depthSpan = span;
        const SampleBuffer line = lineOf({qint16(code)}, {event});
        const LineEntries lines = {LineEntry{&line}, LineEntry{}};
        const void* out = nullptr;
        int outCount = -1;
        QVERIFY(setup.fixture.run(layer, &lines, 5, &out, &outCount));
        QCOMPARE(outCount, 5);
        if (index < 0) {
            const double f = double(step) / m_n;
            const double value = depth ? 80.0 * f : 10.0 * record + 60.0 * f;
            index = fractionColourIndex((value - offset) / span);
        }
        const QImage front = setup.fixture.front();
        QCOMPARE(front.pixel(0, 0), tableColour(index));
        QCOMPARE(front.pixel(1, 0), tableColour(noDataColourIndex));
        QCOMPARE(front.pixel(2, 0), tableColour(noDataColourIndex));
    }

    // The strip twins from the layout's current row offset: the time difference over the
    // header's samples (no result and below the threshold both below-threshold), depth over
    // the view line length (samples past the line's events below-threshold); the entries
    // around them keep the background.
    void strips_data()
    {
        QTest::addColumn<RenderLayer>("layer");
        QTest::addColumn<int>("count");
        // Entries 2, 3 and 4 as colour indices; -1: the fraction of a quarter record.
        QTest::addColumn<QVector<int>>("indices");
        QTest::newRow("time difference") << RenderLayer(&timeDifferenceStripLayer) << 3
                                         << QVector<int>{-1, belowThresholdColourIndex, belowThresholdColourIndex};
        QTest::newRow("time difference, two samples") << RenderLayer(&timeDifferenceStripLayer) << 2
                                                      << QVector<int>{-1, belowThresholdColourIndex, -2};
        QTest::newRow("depth") << RenderLayer(&depthStripLayer) << 3
                               << QVector<int>{-1, noDataColourIndex, belowThresholdColourIndex};
    }

    void strips()
    {
        QFETCH(RenderLayer, layer);
        QFETCH(int, count);
        QFETCH(QVector<int>, indices);
        LayerFixture fixture(4, 1);
        fixture.grid.fileId = m_scene.file->objectName();
        fixture.grid.scanId = m_scene.scan->entry()->objectName();
        fixture.image.layout->currentRowOffset = 2;
        fixture.image.lineColourCount = 6;
        fixture.image.amplitudeThreshold = 10;
        fixture.image.depthSpan = 80.0;
        fixture.image.viewLineLength = count;
        const int quarter = m_n / 4;
        // Sample 0: a quarter record of time difference, and an event a quarter into
        // record 0; sample 1: no result, its event on no record; sample 2 below the threshold.
        const SampleBuffer line = lineOf({900, noResultSample, 3}, {quarter, 3 * m_n}, {0, 0, 0}, {quarter, 0, 0});
        const QVector<qint16> codes = {1, 1, 900, noResultSample, 3, 1};
        LineHeader header;
        header.sampleCount = count;
        header.line = &line;
        const void* out = nullptr;
        int outCount = -1;
        QVERIFY(fixture.run(layer, codes.constData(), codes.size(), &out, &outCount, &header));
        QCOMPARE(out, static_cast<const void*>(codes.constData()));
        QCOMPARE(outCount, codes.size());
        QCOMPARE(fixture.image.lineColours.size(), 6);
        const bool depth = layer == RenderLayer(&depthStripLayer);
        const double quarterShare = double(quarter) / m_n;
        for (int i = 0; i < 6; ++i) {
            QRgb expected = background;
            if (i >= 2 && i < 5 && indices.at(i - 2) != -2) {
                const int index = indices.at(i - 2);
                expected = tableColour(index >= 0 ? index
                                                  : fractionColourIndex(depth ? 80.0 * quarterShare / 80.0 : quarterShare));
            }
            QCOMPARE(fixture.image.lineColours.at(i), expected);
        }
    }

    // What the layers refuse: a scan that is not there or not of their kinds, no sound
    // paths, no line length, no current line. The outputs and the picture stay as they
    // were; null input ends the pass instead.
    void refusals_data()
    {
        QTest::addColumn<RenderLayer>("layer");
        QTest::addColumn<QString>("fault");
        const RenderLayer all[] = {&timeDifferenceImageLayer, &depthImageLayer, &positionImageLayer,
                                   &timeDifferenceStripLayer, &depthStripLayer, &positionStripLayer};
        const char* names[] = {"time difference image", "depth image", "position image",
                               "time difference strip", "depth strip", "position strip"};
        for (int i = 0; i < 6; ++i) {
            QTest::addRow("%s, no scan", names[i]) << all[i] << QStringLiteral("no scan");
            QTest::addRow("%s, null input", names[i]) << all[i] << QStringLiteral("null input");
        }
        QTest::newRow("time difference image, beam scan") << all[0] << QStringLiteral("beam scan");
        QTest::newRow("time difference strip, beam scan") << all[3] << QStringLiteral("beam scan");
        for (int i : {1, 2, 4, 5})
            QTest::addRow("%s, no sound paths", names[i]) << all[i] << QStringLiteral("no paths");
        for (int i : {0, 1, 2})
            QTest::addRow("%s, no line length", names[i]) << all[i] << QStringLiteral("no line length");
        for (int i : {3, 4, 5})
            QTest::addRow("%s, no current line", names[i]) << all[i] << QStringLiteral("no header");
        // The maps and the input are checked against what the pass would read.
        for (int i : {0, 1, 2})
            QTest::addRow("%s, index map shorter than the picture", names[i]) << all[i] << QStringLiteral("short map");
        for (int i : {3, 4, 5})
            QTest::addRow("%s, input shorter than the line", names[i]) << all[i] << QStringLiteral("short input");
    }

    void refusals()
    {
        QFETCH(RenderLayer, layer);
        QFETCH(QString, fault);
        const bool strip = layer == RenderLayer(&timeDifferenceStripLayer) || layer == RenderLayer(&depthStripLayer)
                           || layer == RenderLayer(&positionStripLayer);
        ImageSetup setup(fault == "beam scan" ? m_beamScene : m_scene);
        LayerFixture& fixture = setup.fixture;
        fixture.image.lineColourCount = 3;
        fixture.image.viewLineLength = 1;
        if (fault == "no scan")
            fixture.grid.scanId = QStringLiteral("noSuchScan");
        if (fault == "no paths")
            slantedbeams::setSlantedBeams(m_scene, 0);
        if (fault == "no line length")
            fixture.image.layout->splitLength = 0;
        if (fault == "short map")
            fixture.image.indexMap = {0, 3};
        if (fault == "short input")
            fixture.image.layout->currentRowOffset = 3;
        const SampleBuffer line = lineOf({900}, {0}, {0}, {1});
        const LineEntries lines = {LineEntry{&line}};
        const QVector<qint16> codes = {900, 900, 900};
        LineHeader header;
        header.sampleCount = 1;
        header.line = &line;
        const void* input = strip ? static_cast<const void*>(codes.constData()) : static_cast<const void*>(&lines);
        if (fault == "null input")
            input = nullptr;
        const void* out = &header;
        int outCount = -1;
        const QImage before = fixture.front();
        const bool ran = fixture.image.painter && layer(fixture.grid, fixture.image, input, 3, &out, &outCount,
                                                        fault == "no header" ? nullptr : &header);
        if (fault == "null input") {
            QVERIFY(ran);
            QVERIFY(!out);
            QCOMPARE(outCount, 0);
        } else {
            QVERIFY(!ran);
            QCOMPARE(out, static_cast<const void*>(&header));
            QCOMPARE(outCount, -1);
        }
        QCOMPARE(fixture.front(), before);
        QVERIFY(fixture.image.lineColours.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_ScanLayers)
#include "tst_scanlayers.moc"

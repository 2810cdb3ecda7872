// The line charts' arithmetic without a view: the per-law sample lists, the marker lines
// of a value axis (a window or level beyond the axis draws no line there) and over a
// metal-path interval, and the curve of the per-law positions.

#include "views2d/datagrid.h"
#include "views2d/lawmetalpathview.h"
#include "views2d/linechartview.h"
#include "views2d/viewimage.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <limits>

using namespace hmi::views2d;

namespace {

using Lists = QVector<QVector<int>>;
using Frames = QList<QVector<qint16>>;
using FramePositions = QList<QVector<int>>;

// A pixel table of n steps, step k at pixel 2k + 1: a step and its pixel never coincide.
QVector<int> table(int n)
{
    QVector<int> pixels(n);
    for (int k = 0; k < n; ++k)
        pixels[k] = 2 * k + 1;
    return pixels;
}

QPolygon curve(std::initializer_list<QPoint> points)
{
    return QPolygon(QVector<QPoint>(points));
}

// The indices from first to last.
QVector<int> run(int first, int last)
{
    QVector<int> indices;
    for (int i = first; i <= last; ++i)
        indices << i;
    return indices;
}

ChartMarkerLine solid(int step)
{
    return {2 * step + 1, false, chartWindowColour};
}

ChartMarkerLine dashed(int step)
{
    return {2 * step + 1, true, chartWindowColour};
}

} // namespace

Q_DECLARE_METATYPE(ChartMarkerLine)
Q_DECLARE_METATYPE(ChartMarkerSegment)

namespace QTest {
template <>
char* toString(const ChartMarkerLine& line)
{
    return qstrdup(QStringLiteral("{%1, %2, %3}")
                       .arg(line.position)
                       .arg(line.dashed ? "dashed" : "solid")
                       .arg(line.colour, 6, 16, QLatin1Char('0'))
                       .toLatin1()
                       .constData());
}
template <>
char* toString(const ChartMarkerSegment& segment)
{
    const QLine& l = segment.line;
    return qstrdup(QStringLiteral("{(%1, %2)-(%3, %4), %5}")
                       .arg(l.x1())
                       .arg(l.y1())
                       .arg(l.x2())
                       .arg(l.y2())
                       .arg(segment.dashed ? "dashed" : "solid")
                       .toLatin1()
                       .constData());
}
} // namespace QTest

class TestLineChartView : public QObject
{
    Q_OBJECT
private slots:
    void lawIndexLists_data()
    {
        QTest::addColumn<QVector<int>>("starts");
        QTest::addColumn<QVector<int>>("ends");
        QTest::addColumn<qint64>("firstLaw");
        QTest::addColumn<qint64>("lastLaw");
        QTest::addColumn<int>("samplesPerLaw");
        QTest::addColumn<Lists>("expected");

        const QVector<int> three = {3, 3, 3};
        const QVector<int> five = {5, 5, 5};
        QTest::newRow("law 2 of 3, samples 3 to 5")
            << three << five << qint64(0) << qint64(2) << 100 << Lists{{3, 4, 5}, {103, 104, 105}, {203, 204, 205}};
        QTest::newRow("laws 1 to 1 only") << three << five << qint64(1) << qint64(1) << 100
                                          << Lists{{}, {103, 104, 105}, {}};
        QTest::newRow("first law above the last") << three << five << qint64(2) << qint64(1) << 100 << Lists(3);
        QTest::newRow("first law past the laws") << three << five << qint64(3) << qint64(7) << 100 << Lists(3);
        // A last law of -1 (a law count of 0) is the largest unsigned law: with first law 0
        // every law lies in the range; with first law 1 none below it.
        QTest::newRow("law count 0 from law 1")
            << three << five << qint64(1) << qint64(quint32(-1)) << 100 << Lists{{}, {103, 104, 105}, {203, 204, 205}};
        QTest::newRow("end below start, end equal start, a good law")
            << QVector<int>{5, 4, 0} << QVector<int>{3, 4, 1} << qint64(0) << qint64(2) << 10
            << Lists{{}, {}, {20, 21}};
        QTest::newRow("shorter bound lists leave the missing laws empty")
            << QVector<int>{0} << QVector<int>{1, 1} << qint64(0) << qint64(2) << 10 << Lists{{0, 1}, {}, {}};
        QTest::newRow("more points than the bound") << QVector<int>{0, 0} << QVector<int>{1 << 24, 1 << 24}
                                                    << qint64(0) << qint64(1) << (1 << 24) + 1 << Lists(2);
        QTest::newRow("an index past the int range")
            << three << five << qint64(0) << qint64(2) << (1 << 30) << Lists(3);
        // -1: the law's path does not reach the interval's start; the other laws keep theirs.
        QTest::newRow("a law without a start") << QVector<int>{-1, 0} << QVector<int>{1, 1} << qint64(0) << qint64(1)
                                               << 10 << Lists{{}, {10, 11}};
    }
    void lawIndexLists()
    {
        QFETCH(QVector<int>, starts);
        QFETCH(QVector<int>, ends);
        QFETCH(qint64, firstLaw);
        QFETCH(qint64, lastLaw);
        QFETCH(int, samplesPerLaw);
        QFETCH(Lists, expected);
        QCOMPARE(hmi::views2d::lawIndexLists(starts, ends, quint32(firstLaw), quint32(lastLaw), int(expected.size()),
                                             samplesPerLaw),
                 expected);
    }

    // The record's interval from samples 2 to 4 of five-sample laws, through the view
    // base's conversion: fractions truncated, values held to the A-scan.
    void lawSampleIndicesOfARecord_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<qint64>("firstLaw");
        QTest::addColumn<qint64>("lastLaw");
        QTest::addColumn<Lists>("expected");
        QTest::newRow("2.9 to 4.2") << 2.9 << 4.2 << qint64(0) << qint64(1) << Lists{{2, 3, 4}, {7, 8, 9}};
        QTest::newRow("held to the A-scan") << -3.0 << 99.0 << qint64(1) << qint64(1) << Lists{{}, {5, 6, 7, 8, 9}};
        QTest::newRow("not a number") << std::nan("") << 3.0 << qint64(0) << qint64(1)
                                      << Lists{{0, 1, 2, 3}, {5, 6, 7, 8}};
        QTest::newRow("a law range below 0") << 0.0 << 4.0 << qint64(-1) << qint64(1) << Lists(2);
        QTest::newRow("a law count of 0") << 0.0 << 4.0 << qint64(0) << qint64(-1) << Lists(2);
    }
    void lawSampleIndicesOfARecord()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(qint64, firstLaw);
        QFETCH(qint64, lastLaw);
        QFETCH(Lists, expected);
        DataLayoutRecord record;
        record.lineCount = 2;
        record.stride = 5;
        record.gateTables = {{99}};
        LineChartViewBase::lawSampleIndices(record, a, b, firstLaw, lastLaw);
        QCOMPARE(record.gateTables, expected);
    }

    // A law-range group's interval over three laws of 100 samples, each path 10 long: one
    // straight down, one at 3:4, one shallow that ends at depth 6 (the model's routines
    // give the samples of each end, the base the lists).
    void lawSampleIndicesOfAGroup_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("option");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("firstLaw");
        QTest::addColumn<int>("lawCount");
        QTest::addColumn<Lists>("expected");
        QTest::newRow("depth 4 to 8: the shallow law ends above 8")
            << 0 << 0 << 4.0 << 4.0 << 0 << 3 << Lists{run(40, 80), run(150, 199), {}};
        QTest::newRow("nearest depth 4 to 8: the shallow law to its end")
            << 2 << 1 << 4.0 << 4.0 << 0 << 3 << Lists{run(40, 80), run(150, 199), run(267, 299)};
        // The mode value 3.9 counts from 3: path 8 to 10 is 50 to 70 of every law.
        QTest::newRow("path 8 to 10 in mode 1")
            << 1 << 0 << 8.0 << 2.0 << 0 << 3 << Lists{run(50, 70), run(150, 170), run(250, 270)};
        QTest::newRow("the law window 1 to 1") << 1 << 0 << 8.0 << 2.0 << 1 << 1 << Lists{{}, run(150, 170), {}};
        QTest::newRow("a law count of 0") << 1 << 0 << 8.0 << 2.0 << 0 << 0 << Lists(3);
        QTest::newRow("a negative width") << 1 << 0 << 8.0 << -2.0 << 0 << 3 << Lists(3);
        QTest::newRow("an interval of no width") << 0 << 0 << 4.0 << 0.0 << 0 << 3 << Lists(3);
    }
    void lawSampleIndicesOfAGroup()
    {
        QFETCH(int, mode);
        QFETCH(int, option);
        QFETCH(double, start);
        QFETCH(double, width);
        QFETCH(int, firstLaw);
        QFETCH(int, lawCount);
        QFETCH(Lists, expected);
        hmi::model::LawChartSettings settings;
        settings.geometryMode = mode;
        settings.option = option;
        settings.intervalStart = start;
        settings.intervalWidth = width;
        settings.modeValue = 3.9;
        settings.laws = {{0, 0, 0, 10}, {5, 0, 11, 8}, {20, 0, 28, 6}};
        DataLayoutRecord record;
        record.lineCount = 3;
        record.stride = 100;
        LineChartViewBase::lawSampleIndices(record, settings, firstLaw, qint64(firstLaw) + lawCount - 1);
        QCOMPARE(record.gateTables, expected);
    }

    // A window or a level outside the value axis draws no line at a step the axis lacks;
    // the window's ends are held to the axis first.
    void markerLines_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("centre");
        QTest::addColumn<int>("halfWidth");
        QTest::addColumn<float>("level");
        QTest::addColumn<QList<ChartMarkerLine>>("expected");
        const ChartMarkerLine level12 = {2 * 12 + 1, true, chartLevelColour};
        QTest::newRow("centre 10, half width 3") << 20 << 10 << 3 << 12.7f
                                                 << QList<ChartMarkerLine>{solid(7), solid(13), dashed(10), level12};
        QTest::newRow("reaching below 0") << 20 << 2 << 5 << -1.0f
                                          << QList<ChartMarkerLine>{solid(0), solid(7), dashed(2)};
        QTest::newRow("reaching past the last step") << 20 << 18 << 5 << 20.0f
                                                     << QList<ChartMarkerLine>{solid(13), solid(19), dashed(18)};
        QTest::newRow("centre past the axis") << 20 << 25 << 3 << std::nanf("")
                                              << QList<ChartMarkerLine>{solid(19)};
        QTest::newRow("centre below the axis") << 20 << -4 << 2 << 19.99f << QList<ChartMarkerLine>{
                                                      solid(0), {2 * 19 + 1, true, chartLevelColour}};
        QTest::newRow("window wholly below the axis") << 20 << -9 << 2 << 0.0f
                                                      << QList<ChartMarkerLine>{solid(0), {1, true, chartLevelColour}};
        QTest::newRow("extreme values") << 20 << INT_MAX << INT_MAX << std::numeric_limits<float>::infinity()
                                        << QList<ChartMarkerLine>{solid(0), solid(19)};
        QTest::newRow("no axis") << 0 << 0 << 0 << 0.0f << QList<ChartMarkerLine>{};
    }
    void markerLines()
    {
        QFETCH(int, steps);
        QFETCH(int, centre);
        QFETCH(int, halfWidth);
        QFETCH(float, level);
        QFETCH(QList<ChartMarkerLine>, expected);
        const QVector<int> pixels = table(steps);
        const QList<ChartMarkerLine> lines =
            windowMarkerLines(pixels, centre, halfWidth) + levelMarkerLines(pixels, level, false);
        QCOMPARE(lines, expected);
    }

    void levelColourOnBlack()
    {
        QCOMPARE(levelMarkerLines(table(5), 2.0f, true),
                 (QList<ChartMarkerLine>{{5, true, chartLevelColourOnBlack}}));
    }

    void intervalMarkerLines_data()
    {
        QTest::addColumn<double>("centre");
        QTest::addColumn<double>("halfWidth");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QList<ChartMarkerLine>>("expected");
        const auto at = [](int row, bool dashed) { return ChartMarkerLine{row, dashed, chartWindowColour}; };
        QTest::newRow("window 18 to 22 over 10 to 30")
            << 20.0 << 2.0 << 10.0 << 30.0 << QList<ChartMarkerLine>{at(40, false), at(60, false), at(50, true)};
        QTest::newRow("start below the interval")
            << 11.0 << 2.0 << 10.0 << 30.0 << QList<ChartMarkerLine>{at(15, false), at(5, true)};
        QTest::newRow("window outside the interval") << 40.0 << 2.0 << 10.0 << 30.0 << QList<ChartMarkerLine>{};
        QTest::newRow("interval of no width") << 10.0 << 0.0 << 10.0 << 10.0 << QList<ChartMarkerLine>{};
        QTest::newRow("reversed interval")
            << 20.0 << 10.0 << 30.0 << 10.0 << QList<ChartMarkerLine>{at(100, false), at(0, false), at(50, true)};
    }
    void intervalMarkerLines()
    {
        QFETCH(double, centre);
        QFETCH(double, halfWidth);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QList<ChartMarkerLine>, expected);
        QCOMPARE(hmi::views2d::intervalMarkerLines(centre - halfWidth, centre + halfWidth, centre, low, high, 100),
                 expected);
    }

    // The window law by law on a part of radius 50, three laws 10 pixels apart, height 100:
    // a law straight down meets a depth at that depth; a law at 70 degrees misses depths
    // 4 to 6, and the next law is joined from its column at the height kept before it.
    void perLawMarkers_data()
    {
        QTest::addColumn<QVector<double>>("degrees");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<QList<ChartMarkerSegment>>("expected");
        const auto at = [](int x1, int y1, int x2, int y2, bool dashed) {
            return ChartMarkerSegment{QLine(x1, y1, x2, y2), dashed};
        };
        QTest::newRow("straight laws") << QVector<double>{0, 0, 0} << 0.0 << 10.0 << 4.0 << 6.0
                                       << QList<ChartMarkerSegment>{at(0, 40, 10, 40, false), at(10, 40, 20, 40, false),
                                                                    at(0, 60, 10, 60, false), at(10, 60, 20, 60, false),
                                                                    at(0, 50, 10, 50, true), at(10, 50, 20, 50, true)};
        QTest::newRow("a law that misses") << QVector<double>{0, 70, 0} << 0.0 << 10.0 << 4.0 << 6.0
                                           << QList<ChartMarkerSegment>{at(10, 40, 20, 40, false),
                                                                        at(10, 60, 20, 60, false),
                                                                        at(10, 50, 20, 50, true)};
        QTest::newRow("an end beyond the interval") << QVector<double>{0, 0, 0} << 2.0 << 6.0 << 4.0 << 8.0
                                                    << QList<ChartMarkerSegment>{at(0, 50, 10, 50, false),
                                                                                 at(10, 50, 20, 50, false),
                                                                                 at(0, 100, 10, 100, true),
                                                                                 at(10, 100, 20, 100, true)};
        QTest::newRow("no angles") << QVector<double>{} << 0.0 << 10.0 << 4.0 << 6.0 << QList<ChartMarkerSegment>{};
    }
    void perLawMarkers()
    {
        QFETCH(QVector<double>, degrees);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(QList<ChartMarkerSegment>, expected);
        LawPathRecord record;
        record.laws = 3;
        record.pixelsPerLaw = 10.0;
        record.partRadius = 50.0;
        for (double angle : degrees)
            record.lawAngles << angle * M_PI / 180.0;
        record.pathLow = low;
        record.pathHigh = high;
        record.windowStart = start;
        record.windowEnd = end;
        record.windowCentre = (start + end) / 2;
        QCOMPARE(perLawMarkerSegments(record, 100), expected);
    }

    // The envelope over a run of pictures: ties replace the held position, a value below
    // the held one (0 after a reset) leaves it; the held maxima go on as the values.
    void envelope_data()
    {
        QTest::addColumn<int>("laws");
        QTest::addColumn<Frames>("frames");
        QTest::addColumn<FramePositions>("positions");
        QTest::addColumn<QVector<qint16>>("maxima");
        QTest::addColumn<QVector<int>>("heldPositions");
        QTest::newRow("two pictures") << 3 << Frames{{10, 20, -5}, {10, 15, -7}}
                                      << FramePositions{{1, 102, 203}, {4, 105, 206}} << QVector<qint16>{10, 20, 0}
                                      << QVector<int>{4, 102, 0};
        QTest::newRow("a later maximum") << 2 << Frames{{3, 3}, {2, 9}, {1, 1}}
                                         << FramePositions{{0, 10}, {1, 11}, {2, 12}} << QVector<qint16>{3, 9}
                                         << QVector<int>{0, 11};
        QTest::newRow("more values than laws")
            << 2 << Frames{{5, 6, 7}} << FramePositions{{1, 2, 3}} << QVector<qint16>{5, 6} << QVector<int>{1, 2};
        QTest::newRow("fewer positions than values")
            << 2 << Frames{{5, 6}} << FramePositions{{1}} << QVector<qint16>{5, 6} << QVector<int>{1, -1};
    }
    void envelope()
    {
        QFETCH(int, laws);
        QFETCH(Frames, frames);
        QFETCH(FramePositions, positions);
        QFETCH(QVector<qint16>, maxima);
        QFETCH(QVector<int>, heldPositions);
        DataGrid grid;
        ViewImage image;
        auto layout = std::make_unique<LineChartLayout>();
        LineChartLayout* chart = layout.get();
        image.layout = std::move(layout);
        chart->laws = laws;
        chart->envelope = true;
        chart->resetEnvelope();
        const void* output = nullptr;
        int count = 0;
        for (int f = 0; f < frames.size(); ++f) {
            chart->positions = positions[f];
            QVERIFY(lineChartEnvelopeLayer(grid, image, frames[f].constData(), frames[f].size(), &output, &count,
                                           nullptr));
        }
        QCOMPARE(chart->heldMaxima, maxima);
        QCOMPARE(chart->heldPositions, heldPositions);
        QCOMPARE(chart->shownPositions(), heldPositions);
        QCOMPARE(output, static_cast<const void*>(chart->heldMaxima.constData()));
        QCOMPARE(count, laws);

        // Off, each picture's own values and positions go on.
        chart->envelope = false;
        QVERIFY(lineChartEnvelopeLayer(grid, image, frames[0].constData(), frames[0].size(), &output, &count, nullptr));
        QCOMPARE(output, static_cast<const void*>(frames[0].constData()));
        QCOMPARE(chart->shownPositions(), positions.last());
    }

    // Three laws of 100 samples, each law's part of the interval its samples 10 to 30.
    void positionCurves_data()
    {
        QTest::addColumn<QVector<int>>("positions");
        QTest::addColumn<QList<int>>("firstSamples");
        QTest::addColumn<QList<QPolygon>>("expected");
        const QList<int> tens = {10, 10, 10};
        QTest::newRow("every law") << QVector<int>{15, 120, 225} << tens
                                   << QList<QPolygon>{curve({{0, 25}, {10, 50}, {20, 75}})};
        QTest::newRow("a law without a peak breaks the curve")
            << QVector<int>{15, -1, 225} << tens << QList<QPolygon>{};
        QTest::newRow("a law without samples breaks the curve")
            << QVector<int>{15, 120, 225} << QList<int>{10, 10, -1} << QList<QPolygon>{curve({{0, 25}, {10, 50}})};
        QTest::newRow("fewer lists than laws") << QVector<int>{15, 120, 225} << QList<int>{10, 10}
                                               << QList<QPolygon>{curve({{0, 25}, {10, 50}})};
        QTest::newRow("a position outside its law's part is held to it")
            << QVector<int>{5, 199, 225} << tens << QList<QPolygon>{curve({{0, 0}, {10, 100}, {20, 75}})};
    }
    void positionCurves()
    {
        QFETCH(QVector<int>, positions);
        QFETCH(QList<int>, firstSamples);
        QFETCH(QList<QPolygon>, expected);
        LineChartLayout layout;
        layout.laws = 3;
        layout.samplesPerLaw = 100;
        layout.pixelsPerLaw = 10.0;
        layout.positions = positions;
        QList<int> lastSamples;
        for (int first : firstSamples)
            lastSamples << (first < 0 ? -1 : 30);
        QCOMPARE(lawPositionCurves(layout, firstSamples, lastSamples, 101), expected);
    }
};

QTEST_GUILESS_MAIN(TestLineChartView)
#include "tst_linechartview.moc"

// The line, slice, top and end kinds on the sample recording: the image routines the
// alternate base chooses by orientation and layout mode, its layout step, the position
// image views' sample array and the file state that clears it, the level marker of the
// cursor the kinds follow and what redraws a slice, the routines by depth mode and
// layout mode. The pictures themselves are in tst_scanimageviews.

#include "viewtestsupport.h"

#include "views2d/alternateviewbase.h"
#include "views2d/layers/curvelayers.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/positionimageviews.h"
#include "views2d/topendviews.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/style.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace viewtest;
using hmi::model::CursorNode;

namespace {

// The level (percent) of a point of the cursor the view follows, as many points as the
// box needs.
void setLevel(ViewBase& view, int point, double level)
{
    ParamSysLocker locker;
    CursorNode* cursor = view.boundCursorNode();
    if (cursor->points->elementCount() < 3)
        cursor->pointCount.setCount(3u);
    cursor->point(point)->extractionLevel->setValue(level);
}

int orientedExtent(const ViewBase& view, int orientation)
{
    ViewBase& v = const_cast<ViewBase&>(view);
    return orientation == 2 || orientation == 3 ? v.image().width : v.image().height;
}

} // namespace

class TestTopEndViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
    }
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void init() { m_rows.beginRow(); }
    void cleanup()
    {
        m_rows.endRow();
        QCoreApplication::processEvents();
    }

    // The alternate base's routines: the gated image, the one of the orientation and
    // the layout mode (bands with the mode off, the strip chart with it on; along x for
    // 0 and 1, along y for 2 and 3; none for another mode), the position lines.
    void alternateRoutines_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("mode");
        QTest::addColumn<quintptr>("routine");
        const auto r = [](RenderLayer layer) { return quintptr(layer); };
        QTest::newRow("line top, 0, bands") << 21 << 0 << 0 << r(&rowBandLayer);
        QTest::newRow("line top, 1, strip chart") << 21 << 1 << 1 << r(&stripChartRowsLayer);
        QTest::newRow("line end, 2, strip chart") << 20 << 2 << 1 << r(&stripChartColumnsLayer);
        QTest::newRow("line end, 3, bands") << 20 << 3 << 0 << r(&columnBandLayer);
        QTest::newRow("line C-scan, 2, mode 2") << 19 << 2 << 2 << quintptr(0);
        QTest::newRow("line C-scan, 0, mode -1") << 19 << 0 << -1 << quintptr(0);
    }
    void alternateRoutines()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        QFETCH(int, mode);
        QFETCH(quintptr, routine);
        HostedView hosted(m_rows.open(runFile("vldata")), code, QSize(64, 48), orientation);
        auto* view = dynamic_cast<AlternateViewBase*>(hosted.view.get());
        QVERIFY(view);
        view->setDisplayModeB(mode);
        view->rebuildImageRoutines();
        // The line kinds draw their codes through the lookup table in place of the gated
        // image.
        QList<RenderLayer> expected{&clearLayer, &amplitudeImageLayer};
        if (routine)
            expected << RenderLayer(routine);
        expected << &positionLinesLayer;
        QCOMPARE(view->imageRoutines(), expected);
        QCOMPARE(quintptr(AlternateViewBase::orientationRoutine(orientation, mode)), routine);
        // No orientation outside 0 to 3 has a routine.
        QVERIFY(!AlternateViewBase::orientationRoutine(4, 0));
        QVERIFY(!AlternateViewBase::orientationRoutine(-1, 1));
        // Samples of one byte draw no codes.
        view->setTwoByteSamples(false);
        view->rebuildImageRoutines();
        expected.erase(expected.begin(), expected.begin() + 2);
        QCOMPARE(view->imageRoutines(), expected);
    }

    // The layout step leaves one 0 per pixel along the scan axis: the height for
    // orientations 0 and 1, the width for 2 and 3; a second step after a resize follows
    // the new size.
    void layoutStep_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }
    void layoutStep()
    {
        QFETCH(int, orientation);
        HostedView hosted(m_rows.open(runFile("vldata")), 21, QSize(70, 30), orientation);
        auto* view = dynamic_cast<AlternateViewBase*>(hosted.view.get());
        QVERIFY(view);
        // The view's own resize ran the step, and wrote the render record: the extent
        // along the lines, their count and the pixels of one line across.
        const int extent = orientedExtent(*view, orientation);
        QVERIFY(extent == 70 || extent == 30);
        QCOMPARE(view->lineValues(), QVector<int>(extent, 0));
        const AlternateViewBase::RenderRecord& record = view->renderRecord();
        const int lines = view->grid().lineCount;
        QVERIFY(lines > 0);
        QCOMPARE(record.scaledExtent, 100 - extent);
        QCOMPARE(record.lineCount, lines);
        QCOMPARE(record.lineStep, double(extent) / lines);
        QCOMPARE(record.fraction, double(lines) / extent);
        QCOMPARE(record.blockLength, 1024);
        view->resetLineValues();
        QCOMPARE(view->lineValues(), QVector<int>(extent, 0));
        view->image().width = 11;
        view->image().height = 13;
        view->resetLineValues();
        QCOMPARE(view->lineValues(), QVector<int>(orientation < 2 ? 13 : 11, 0));
    }

    // The sample array holds positions shown x samples per A-scan zeros; a file state of
    // 3 clears it in place, any other state leaves it; a new allocation replaces it, and
    // a count from a damaged grid leaves none.
    void sampleArray()
    {
        // The slice follows a point, from which it extracts nothing: no picture of its own
        // lays out the array while the test writes it by hand.
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedView point(file, 1);
        QVERIFY(point.view);
        HostedView hosted(file, 28, QSize(64, 48), -1, point.view->boundCursorId());
        auto* view = dynamic_cast<BufferedPositionImageView*>(hosted.view.get());
        QVERIFY(view);
        {
            ViewLocker locker(view);
            view->grid().count0 = 10;
            view->grid().samplesPerLine = 256;
            view->allocateSamples();
        }
        QCOMPARE(view->sampleCount(), 2560);
        qint16* samples = view->renderParams().samples;
        QVERIFY(samples);
        QVERIFY(std::all_of(samples, samples + 2560, [](qint16 s) { return s == 0; }));
        samples[0] = 7;
        samples[2559] = -9;
        for (int state : {1, 2, 0}) {
            view->setDataState(state);
            QCOMPARE(samples[0], qint16(7));
            QCOMPARE(samples[2559], qint16(-9));
        }
        view->setDataState(3);
        QCOMPARE(view->renderParams().samples, samples);
        QCOMPARE(view->sampleCount(), 2560);
        QVERIFY(std::all_of(samples, samples + 2560, [](qint16 s) { return s == 0; }));
        {
            ViewLocker locker(view);
            view->grid().count0 = std::numeric_limits<int>::max();
            view->grid().samplesPerLine = 3;
            view->allocateSamples();
        }
        QCOMPARE(view->sampleCount(), 0);
        QCOMPARE(view->renderParams().samples, static_cast<qint16*>(nullptr));
        view->setDataState(1);
        view->setDataState(3);
    }

    // The position image views' pixel-layout reset: every pixel value 0, one 0 per shown
    // position and per pixel along the scan axis, one true flag per line.
    void positionImageReset_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("0") << 0;
        QTest::newRow("2") << 2;
    }
    void positionImageReset()
    {
        QFETCH(int, orientation);
        HostedView hosted(m_rows.open(runFile("vldata")), 29, QSize(40, 24), orientation);
        auto* view = dynamic_cast<BufferedPositionImageView*>(hosted.view.get());
        QVERIFY(view);
        {
            ViewLocker locker(view);
            view->grid().count0 = 6;
            view->grid().lineCount = 5;
        }
        view->resetPixelLayout();
        QCOMPARE(view->pixelValues(), QVector<int>(40 * 24, 0));
        QCOMPARE(view->positionValues(), QVector<int>(6, 0));
        QCOMPARE(view->scanAxisValues(), QVector<int>(orientation < 2 ? 24 : 40, 0));
        QCOMPARE(view->lineFlags(), QVector<bool>(5, true));
    }

    // Neither a slice nor a line view zooms or draws edge images, whatever the highlight
    // mode says; the top and end views do in highlight mode.
    // The position image views lay their pixels out again whenever the picture's size or
    // orientation changes: the scan-axis values follow the new extent, and a slice lays
    // its lines out over the new picture.
    void resetOnLayoutChanges_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("scanAxisValues");
        QTest::newRow("slice top, resized") << 28 << QSize(30, 16) << 0 << 16;
        QTest::newRow("slice end, turned") << 29 << QSize(40, 24) << 2 << 40;
        QTest::newRow("slice end, resized and turned") << 29 << QSize(30, 16) << 3 << 30;
        QTest::newRow("gated scan 5, resized") << 5 << QSize(30, 16) << 0 << 16;
    }
    void resetOnLayoutChanges()
    {
        QFETCH(int, code);
        QFETCH(QSize, size);
        QFETCH(int, orientation);
        QFETCH(int, scanAxisValues);
        HostedView hosted(m_rows.open(runFile("vldata")), code, QSize(40, 24), 0);
        auto* view = dynamic_cast<PositionImageView*>(hosted.view.get());
        QVERIFY(view);
        if (orientation != 0)
            view->setOrientation(orientation, true);
        if (size != QSize(40, 24))
            view->resize(size.width(), size.height(), nullptr);
        ViewLocker locker(view);
        QCOMPARE(view->scanAxisValues().size(), scanAxisValues);
        if (dynamic_cast<CursorSliceView*>(view))
            QCOMPARE(view->image().indexMap.size(), size.width() * size.height());
    }

    // The line-slice lookup table on a 6 x 4 picture of 3 lines of 4 values: along the
    // scan axis pixel p shows line p, none past the last line; across, the value under the
    // pixel's centre; nothing for another orientation or an empty shape.
    void lineSliceLookupTable_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("length");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("index");
        const int unmapped = unmappedPixel;
        QTest::newRow("0, first pixel") << 0 << 3 << 4 << QPoint(0, 0) << 0;
        QTest::newRow("0, third line, last value") << 0 << 3 << 4 << QPoint(2, 3) << 11;
        QTest::newRow("1, second line, second value") << 1 << 3 << 4 << QPoint(1, 1) << 5;
        QTest::newRow("0, past the lines") << 0 << 3 << 4 << QPoint(3, 0) << unmapped;
        // Turned: 4 pixels along y hold the 3 lines, 6 across x the 4 values.
        QTest::newRow("2, second line, value under x 4") << 2 << 3 << 4 << QPoint(4, 1) << 7;
        QTest::newRow("3, third line, first value") << 3 << 3 << 4 << QPoint(0, 2) << 8;
        QTest::newRow("2, past the lines") << 2 << 3 << 4 << QPoint(0, 3) << unmapped;
        QTest::newRow("0, more lines than pixels") << 0 << 9 << 4 << QPoint(5, 3) << 23;
        QTest::newRow("orientation 4") << 4 << 3 << 4 << QPoint(0, 0) << unmapped;
        QTest::newRow("orientation -1") << -1 << 3 << 4 << QPoint(0, 0) << unmapped;
        QTest::newRow("no lines") << 0 << 0 << 4 << QPoint(0, 0) << unmapped;
        QTest::newRow("empty lines") << 0 << 3 << 0 << QPoint(0, 0) << unmapped;
    }
    void lineSliceLookupTable()
    {
        QFETCH(int, orientation);
        QFETCH(int, lines);
        QFETCH(int, length);
        QFETCH(QPoint, pixel);
        QFETCH(int, index);
        ViewImage image;
        image.width = 6;
        image.height = 4;
        image.orientation = orientation;
        image.indexMap.fill(7, 3);
        layOutLineSlice(image, lines, length);
        QCOMPARE(image.indexMap.size(), 24);
        QCOMPARE(image.indexMap[pixel.y() * 6 + pixel.x()], index);
    }

    // The line top and end views lay their lines out again whenever the picture's size or
    // orientation changes, as the slices do.
    void lineSliceFollowsLayoutChanges()
    {
        HostedView hosted(m_rows.open(runFile("vldata")), 21, QSize(40, 24), 0);
        auto* view = dynamic_cast<LineSliceView*>(hosted.view.get());
        QVERIFY(view);
        view->setLineShape(3, 4);
        view->resize(6, 4, nullptr);
        view->setOrientation(2, true);
        ViewLocker locker(view);
        ViewImage expected;
        expected.width = 6;
        expected.height = 4;
        expected.orientation = 2;
        layOutLineSlice(expected, view->shapeLines(), view->shapeLineLength());
        QCOMPARE(view->image().indexMap, expected.indexMap);
        QCOMPARE(view->lineValues(), QVector<int>(6, 0));
    }

    // The slice routine keeps each line of a result in its row of the sample array (2
    // rows of 3 values here), cut to the row, the rest 0; nothing survives a result that
    // does not split into the record's lines.
    void sliceRoutineKeepsLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QVector<qint16>>("codes");
        QTest::addColumn<QVector<qint16>>("expected");
        QTest::newRow("two lines of three") << 2 << QVector<qint16>{1, 2, 3, 4, 5, 6} << QVector<qint16>{1, 2, 3, 4, 5, 6};
        QTest::newRow("shorter lines") << 2 << QVector<qint16>{1, 2, 3, 4} << QVector<qint16>{1, 2, 0, 3, 4, 0};
        QTest::newRow("longer lines cut") << 2 << QVector<qint16>{1, 2, 3, 4, 5, 6, 7, 8}
                                          << QVector<qint16>{1, 2, 3, 5, 6, 7};
        QTest::newRow("one line") << 1 << QVector<qint16>{-7, 8, 9} << QVector<qint16>{-7, 8, 9, 0, 0, 0};
        QTest::newRow("more lines than rows") << 3 << QVector<qint16>{1, 2, 3, 4, 5, 6}
                                              << QVector<qint16>{1, 2, 0, 3, 4, 0};
        QTest::newRow("no whole lines") << 2 << QVector<qint16>{1, 2, 3} << QVector<qint16>(6, 0);
        QTest::newRow("no lines") << 0 << QVector<qint16>{1, 2, 3} << QVector<qint16>(6, 0);
        QTest::newRow("no codes") << 2 << QVector<qint16>() << QVector<qint16>(6, 0);
    }
    void sliceRoutineKeepsLines()
    {
        QFETCH(int, lines);
        QFETCH(QVector<qint16>, codes);
        QFETCH(QVector<qint16>, expected);
        QVector<qint16> held(6, 99);
        ScanImageView::RenderParams params;
        params.samples = held.data();
        params.counters[0] = 2;
        params.stride = 3;
        params.count = lines;
        sliceRoutine(params, codes.isEmpty() ? nullptr : codes.constData(), codes.size());
        params.samples = nullptr;
        QCOMPARE(held, expected);
    }

    void zoomAndEdgeImages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("zooms");
        QTest::newRow("top") << 14 << true;
        QTest::newRow("end") << 16 << true;
        QTest::newRow("slice top") << 28 << false;
        QTest::newRow("slice end") << 29 << false;
        QTest::newRow("line top") << 21 << false;
        QTest::newRow("line C-scan") << 19 << false;
    }
    void zoomAndEdgeImages()
    {
        QFETCH(int, code);
        QFETCH(bool, zooms);
        HostedView hosted(m_rows.open(runFile("vldata")), code);
        QVERIFY(hosted.view);
        QCOMPARE(hosted.view->isZoomCapable(), zooms);
        QCOMPARE(hosted.view->isZoomCapable(), hmi::model::isZoomCapableViewType(code));
        hosted.view->setHighlightMode(true);
        QCOMPARE(hosted.view->edgeImages(), zooms);
    }

    // The level marker: the followed cursor's first point's level (percent of full
    // screen height) as a code, read with the configuration; the line C-scan reads none.
    void levelMarker_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("marker");
        QTest::newRow("top, half") << 14 << 50.0 << 16384;
        QTest::newRow("end, an eighth") << 16 << 12.5 << 4096;
        QTest::newRow("slice top, full scale") << 28 << 100.0 << 32767;
        QTest::newRow("slice end, beyond full scale") << 29 << 250.0 << 32767;
        QTest::newRow("line top, below minus full scale") << 21 << -250.0 << -32768;
        QTest::newRow("line end, a little") << 20 << 0.01 << 3;
        QTest::newRow("line C-scan") << 19 << 50.0 << 0;
    }
    void levelMarker()
    {
        QFETCH(int, code);
        QFETCH(double, level);
        QFETCH(int, marker);
        HostedView hosted(m_rows.open(runFile("vldata")), code);
        QVERIFY(hosted.view);
        setLevel(*hosted.view, 0, level);
        hosted.view->applyConfiguration();
        QCOMPARE(int(markerOf(*hosted.view)), marker);
    }

    // A slice follows the first point of its cursor: a change there reads the marker
    // again at once; a change of another point does not.
    void sliceFollowsFirstPoint_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("slice top") << 28;
        QTest::newRow("slice end") << 29;
        QTest::newRow("top") << 14;
        QTest::newRow("line end") << 20;
        QTest::newRow("slice C-scan") << 25;
    }
    void sliceFollowsFirstPoint()
    {
        QFETCH(int, code);
        HostedView hosted(m_rows.open(runFile("vldata")), code);
        QVERIFY(hosted.view);
        setLevel(*hosted.view, 1, 10.0);
        hosted.view->registerDependencies();
        QCOMPARE(int(markerOf(*hosted.view)), 0);
        // The notices come queued: a marker that was to follow has had its chance once
        // the events are served.
        setLevel(*hosted.view, 1, 40.0);
        QTest::qWait(50);
        QCOMPARE(int(markerOf(*hosted.view)), 0);
        setLevel(*hosted.view, 0, 50.0);
        QTRY_COMPARE(int(markerOf(*hosted.view)), 16384);
    }

    // The slice views' second routine list: with the second layout mode on the routine
    // that lays the positions out by orientation, off the slice overlay.
    void sliceSecondList_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("mode");
        QTest::addColumn<quintptr>("routine");
        const auto r = [](RenderLayer layer) { return quintptr(layer); };
        QTest::newRow("slice top, off") << 28 << 0 << 0 << r(&followingWindowLayer);
        QTest::newRow("slice top, on, 1") << 28 << 1 << 1 << r(&rowBandAxis1Layer);
        QTest::newRow("slice end, on, 2") << 29 << 2 << 1 << r(&columnBandAxis1Layer);
        QTest::newRow("slice end, off, 3") << 29 << 3 << 0 << r(&followingWindowLayer);
        QTest::newRow("slice C-scan, off, 0") << 25 << 0 << 0 << r(&followingWindowLayer);
        QTest::newRow("slice C-scan, on, 3") << 25 << 3 << 1 << r(&columnBandAxis1Layer);
    }
    void sliceSecondList()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        QFETCH(int, mode);
        QFETCH(quintptr, routine);
        HostedView hosted(m_rows.open(runFile("vldata")), code, QSize(64, 48), orientation);
        QVERIFY(hosted.view);
        hosted.view->setDisplayModeB(mode);
        hosted.view->rebuildImageRoutines();
        QCOMPARE(quintptr(SliceTopView::secondListRoutine(mode != 0, orientation)), routine);
        auto* slice = dynamic_cast<CursorSliceView*>(hosted.view.get());
        QVERIFY(slice);
        QCOMPARE(slice->secondRoutines(), QList<RenderLayer>{RenderLayer(routine)});
        QVERIFY(!PositionImageView::orientationRoutine(4));
    }

private:
    static qint16 markerOf(ViewBase& view)
    {
        if (auto* top = dynamic_cast<TopView*>(&view))
            return top->markerValue();
        if (auto* end = dynamic_cast<EndView*>(&view))
            return end->markerValue();
        if (auto* slice = dynamic_cast<CursorSliceView*>(&view))
            return slice->markerValue();
        if (auto* line = dynamic_cast<LineSliceView*>(&view))
            return line->markerValue();
        return std::numeric_limits<qint16>::min();
    }

    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};

QTEST_MAIN(TestTopEndViews)
#include "tst_topendviews.moc"

// The element-placed slice view and what it shares with the merged views: the scan-axis
// interval each kind takes by the view's mode words, the second-axis interval, the index
// axis of the element positions on the sample recording, the lines per position, and the
// element view's picture against the stored frames under its followed gate. Pictures go
// to GRAB_DIR.

#include "cellcompare.h"
#include "gatetestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/elementindexview.h"
#include "views2d/elementplacement.h"
#include "views2d/measurementmapping.h"
#include "views2d/mergedviews.h"

#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scanarrays.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace viewtest;

namespace {

// The sample of a law at the strongest magnitude in [first, last] (the first of equals).
qint16 peakInGate(const QVector<qint16>& frame, int law, int first, int last)
{
    const int samples = plate().samples;
    qint16 best = frame[law * samples + first];
    for (int s = first; s <= last; ++s)
        if (std::abs(int(frame[law * samples + s])) > std::abs(int(best)))
            best = frame[law * samples + s];
    return best;
}

} // namespace

class TestElementIndexView : public QObject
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
    void cleanup()
    {
        hmi::model::closeAllFiles();
        QCoreApplication::processEvents();
    }

    // Which interval each kind's scan axis takes: the second scan axis in mode 2, where
    // the grid holds one (the Merged Top View the layout's line times there without
    // sub-mode, the element view the plain interval while its second layout mode is off);
    // a one-axis encoder (mode 1) keeps the first axis, sub-mode or not.
    void scanAxisRoutines_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("axisMode");
        QTest::addColumn<int>("modeFlag");
        QTest::addColumn<bool>("modeBOff");
        QTest::addColumn<QString>("routine");
        const QString plain = QStringLiteral("plain");
        const QString second = QStringLiteral("second");
        const QString times = QStringLiteral("times");
        struct Row
        {
            int axisMode;
            int modeFlag;
            QString c36, c37, c40On, c40Off;
        };
        const Row rows[] = {
            {0, 0, plain, plain, plain, plain},
            {0, 1, plain, plain, plain, plain},
            {1, 0, plain, plain, plain, plain},
            {1, 1, plain, plain, plain, plain},
            {1, 0xffff, plain, plain, plain, plain},
            {2, 0, second, times, second, plain},
            {2, 1, second, second, second, plain},
            {3, 1, plain, plain, plain, plain},
        };
        for (const Row& r : rows) {
            const auto add = [&](int code, bool modeBOff, const QString& routine) {
                QTest::addRow("%d, mode %d, sub-mode %d%s", code, r.axisMode, r.modeFlag,
                              code == 40 ? (modeBOff ? ", layout mode off" : ", layout mode on") : "")
                    << code << r.axisMode << r.modeFlag << modeBOff << routine;
            };
            add(36, true, r.c36);
            add(37, true, r.c37);
            add(40, false, r.c40On);
            add(40, true, r.c40Off);
        }
        QTest::newRow("another kind") << 7 << 2 << 1 << false << plain;
    }
    void scanAxisRoutines()
    {
        QFETCH(int, code);
        QFETCH(int, axisMode);
        QFETCH(int, modeFlag);
        QFETCH(bool, modeBOff);
        QFETCH(QString, routine);
        const AxisRange expected = routine == QLatin1String("second") ? &secondAxisValueRange
            : routine == QLatin1String("times")                       ? &layoutLineTimeRange
                                                                      : &axisValueRange;
        QVERIFY(scanAxisRangeOf(code, axisMode, quint16(modeFlag), modeBOff) == expected);
    }

    // [first1 - step1 / 2, last1 + step1 / 2]; no number leaves the outputs.
    void secondAxisInterval_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("step");
        QTest::addColumn<float>("lower");
        QTest::addColumn<float>("upper");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("steps of 2") << 10.0 << 30.0 << 2.0 << 9.0f << 31.0f;
        QTest::newRow("negative step") << -4.0 << -20.0 << -0.5 << -3.75f << -20.25f;
        QTest::newRow("no number") << nan << 30.0 << 2.0 << -7.0f << -7.0f;
        QTest::newRow("infinite step") << 0.0 << 1.0 << std::numeric_limits<double>::infinity() << -7.0f << -7.0f;
    }
    void secondAxisInterval()
    {
        QFETCH(double, first);
        QFETCH(double, last);
        QFETCH(double, step);
        QFETCH(float, lower);
        QFETCH(float, upper);
        DataGrid grid;
        grid.first1 = first;
        grid.last1 = last;
        grid.step1 = step;
        grid.first0 = 100.0;
        grid.last0 = 200.0;
        grid.step0 = 1.0;
        float low = -7.0f;
        float high = -7.0f;
        secondAxisValueRange(grid, ViewImage(), low, high);
        QCOMPARE(low, lower);
        QCOMPARE(high, upper);
    }

    // On the recording: the index axis across the scan axis is the element positions
    // widened by the encoder's index axis, in either orientation class, for the merged
    // views and the element view alike; the scan axis along them is the interval the
    // mode words choose.
    void indexAxisOfTheRecording_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        for (int code : {36, 37, 40})
            for (int orientation : {0, 1, 2, 3})
                QTest::addRow("%d, orientation %d", code, orientation) << code << orientation;
    }
    void indexAxisOfTheRecording()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        FileNode* file = openFile(runFile("vldata"));
        HostedView hosted(file, code, QSize(160, 120), orientation);
        QVERIFY(hosted.view);
        double low = 0.0;
        double high = 0.0;
        {
            ParamSysLocker locker;
            const QVector<hmi::model::BeamOutlineRecord> records =
                hosted.view->viewNode()->scan()->beamTable().first();
            QVERIFY(records.size() > 1);
            const hmi::model::EncoderAxisNode* index = file->config()->encoderSetup()->axis(1);
            low = hmi::model::vectorExtentMin(records) + index->start()->value();
            high = hmi::model::vectorExtentMax(records) + index->end()->value();
        }
        QVERIFY(low < high);
        float h0 = -1.0f, h1 = -1.0f, v0 = -1.0f, v1 = -1.0f;
        hosted.view->horizontalValueRange(h0, h1);
        hosted.view->verticalValueRange(v0, v1);
        const bool scanAlongX = orientation < 2;
        QCOMPARE(scanAlongX ? v0 : h0, float(low));
        QCOMPARE(scanAlongX ? v1 : h1, float(high));
        // The recording's encoder is a one-axis one: the scan axis is the first axis's
        // interval, not the second axis the grid does not hold.
        double first0 = 0.0, last0 = 0.0, step0 = 0.0;
        {
            ViewLocker locker(hosted.view.get());
            const DataGrid& g = hosted.view->grid();
            QCOMPARE(g.axisMode, 1);
            QVERIFY(g.modeFlag != 0);
            first0 = g.first0;
            last0 = g.last0;
            step0 = g.step0;
        }
        QVERIFY(last0 - first0 > 1.0);
        QCOMPARE(scanAlongX ? h0 : v0, float(first0 - step0 / 2));
        QCOMPARE(scanAlongX ? h1 : v1, float(last0 + step0 / 2));
    }

    // The element view lays out one line per law of the scan for each position, one for
    // a scan of kind 2 or 3 (the configuration alone: the recording's data fix its kind);
    // the Merged Top View shows every line of its extent.
    void linesPerPosition_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lines");
        QTest::newRow("recording") << QStringLiteral("vldata") << -1 << lawCount();
        QTest::newRow("kind 2") << QStringLiteral("vlcfg") << 2 << 1;
        QTest::newRow("kind 3") << QStringLiteral("vlcfg") << 3 << 1;
    }
    void linesPerPosition()
    {
        QFETCH(QString, suffix);
        QFETCH(int, kind);
        QFETCH(int, lines);
        FileNode* file = openFile(runFile(qPrintable(suffix)));
        if (kind >= 0) {
            ParamSysLocker locker(false);
            auto* entry = dynamic_cast<hmi::model::ScanEntry*>(file->config()->scans()->children().first());
            QVERIFY(entry && entry->scanObject());
            QVERIFY(entry->scanObject()->kind().setValue(hmi::param::ScanKind(kind)));
        }
        HostedView element(file, ElementIndexView::typeCode, QSize(160, 120));
        auto* view = dynamic_cast<ElementIndexView*>(element.view.get());
        QVERIFY(view);
        {
            ParamSysLocker locker;
            QCOMPARE(view->viewNode()->scan()->isKind2or3(), kind >= 2);
        }
        DataLayoutRecord record;
        view->readDataLayout(record);
        QVERIFY(record.resampledLine);
        QCOMPARE(view->linesPerPosition(), lines);
        QCOMPARE(int(record.resampledLength), lines);
    }

    void topViewShowsItsExtent()
    {
        FileNode* file = openFile(runFile("vldata"));
        HostedView top(file, MergedTopView::typeCode, QSize(160, 120));
        QVERIFY(top.view);
        top.view->applyConfiguration();
        ViewLocker locker(top.view.get());
        QVERIFY(top.view->extent() > 1);
        QCOMPARE(top.view->image().firstLine, 0);
        QCOMPARE(top.view->image().lastLine, top.view->extent() - 1);
    }

    // The picture: per shown position of the cursor's row a line of one value per law
    // place, each the sample of that law at its strongest magnitude inside the followed
    // gate, laws spread over the places as the line across the laws resamples them; a
    // position without a stored frame stays without data.
    void pictureOfTheGate()
    {
        FileNode* file = openFile(runFile("vldata"));
        HostedView ascan(file, AScanView::typeCode, QSize(400, 200), 0);
        DrawnView hosted(file, ElementIndexView::typeCode, 160, 120);
        auto* view = dynamic_cast<ElementIndexView*>(hosted.view.get());
        QVERIFY(view);
        const int samples = plate().samples;
        const int first = samples / 4;
        const int last = samples * 3 / 4;
        ExtendedCursorNode* gate = addGate(*ascan.view, GateSetting{first, last, 0.0, 0, true});
        QVERIFY(gate);
        refer(*view, nullptr, gate, true);

        const int laws = lawCount();
        const QList<qint64> frames = view->neededFrames();
        QVERIFY(!frames.isEmpty());
        QVector<qint16> expected;
        int withData = 0;
        for (qint64 key : frames) {
            const QVector<qint16> frame = storedFrame(file, int(key));
            const bool stored = frame.size() == laws * samples;
            withData += stored ? 1 : 0;
            for (int i = 0; i < laws; ++i) {
                const int law = std::min(int(std::lround(double(i) / laws * (laws - 1))), laws - 1);
                expected << (stored ? peakInGate(frame, law, first, last) : qint16(ScanImageView::noDataSample));
            }
        }
        QVERIFY(withData > 1);
        if (!hosted.drawUntil(expected))
            compareCells(hosted.held(), expected, laws);
        QTRY_VERIFY(view->image().painter);
        hosted.saveGrab(QStringLiteral("element-index"));
    }

    // A measured point lands on the line of its scan position in the shown window and,
    // across, at its offset first coordinate's share of the index axis's extent, mirrored
    // as the view mirrors, in every orientation.
    void measurementOnItsLine_data()
    {
        QTest::addColumn<int>("orientation");
        for (int orientation : {0, 1, 2, 3})
            QTest::addRow("orientation %d", orientation) << orientation;
    }
    void measurementOnItsLine()
    {
        QFETCH(int, orientation);
        FileNode* file = openFile(runFile("vldata"));
        HostedView hosted(file, ElementIndexView::typeCode, QSize(160, 120), orientation);
        auto* view = dynamic_cast<ElementIndexView*>(hosted.view.get());
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->shapeLines() > 3, flowTimeoutMs);
        const QList<qint64> frames = view->shownFrames();
        QVERIFY(frames.size() > 3);
        const int line = 2;
        hmi::model::CursorMeasurements* point = nullptr;
        {
            ParamSysLocker locker(false);
            point = view->boundCursorNode()->point(0);
            hmi::model::ViewItemWriteLock write(view->viewNode());
            point->yIndex->setValue(int(frames.first()) + line);
        }
        double low = 0.0;
        double high = 0.0;
        {
            ParamSysLocker locker;
            const QVector<hmi::model::BeamOutlineRecord> records = view->viewNode()->scan()->beamTable().first();
            const hmi::model::EncoderAxisNode* index = file->config()->encoderSetup()->axis(1);
            low = hmi::model::vectorExtentMin(records) + index->start()->value();
            high = hmi::model::vectorExtentMax(records) + index->end()->value();
        }
        // The recording's echoes lie beyond its elements: the point's reference offset
        // brings it into the index axis (the point's own coordinate follows the offset too,
        // so the offset is found from two trials).
        const auto shareOf = [&] {
            const MeasurementValues v = readMeasurementValues(*point);
            return (v.firstOffset + v.first - low) / (high - low);
        };
        const auto setOffset = [&](double offset) {
            ParamSysLocker locker(false);
            hmi::model::ViewItemWriteLock write(view->viewNode());
            QVERIFY(point->referencePoint->source(0)->setFromVariant(offset));
        };
        setOffset(0.0);
        const double share0 = shareOf();
        setOffset(1.0);
        const double perUnit = shareOf() - share0;
        QVERIFY(perUnit != 0.0);
        setOffset((0.3 - share0) / perUnit);
        const MeasurementValues m = readMeasurementValues(*point);
        QCOMPARE(m.scanIndex, int(frames.first()) + line);
        const double share = (m.firstOffset + m.first - low) / (high - low);
        QVERIFY2(std::abs(share - 0.3) < 1e-6, qPrintable(QString::number(share)));

        int x = -1;
        int y = -1;
        view->measurementToPixel(*point, x, y);
        const QPoint band = view->pixelOfLineValue(line, 0);
        int mx = 0;
        int my = 0;
        {
            ViewLocker locker(view);
            const bool alongX = orientation < 2;
            const int across = int(std::trunc((alongX ? view->image().height : view->image().width) * share));
            (alongX ? my : mx) = across;
            view->mirrorPixel(mx, my);
        }
        // The line's pixel is the middle of its band, to a pixel's rounding.
        if (orientation < 2) {
            QVERIFY2(std::abs(x - band.x()) <= 1, qPrintable(QStringLiteral("%1, band %2").arg(x).arg(band.x())));
            QCOMPARE(y, my);
        } else {
            QCOMPARE(x, mx);
            QVERIFY2(std::abs(y - band.y()) <= 1, qPrintable(QStringLiteral("%1, band %2").arg(y).arg(band.y())));
        }
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
};

QTEST_MAIN(TestElementIndexView)
#include "tst_elementindexview.moc"

// The depth-section, frame and line-trace kinds: the band polygon and the window and band
// fills of the depth-band view, the depth kinds' point placement, the frames each asks
// for, the one-point cursor they offer, the frame view's buffer sizes, the law the
// metal-path trace shows, and their pictures of the sample recording of a sectorial plate
// (each picture saved to GRAB_DIR): each line the stored samples of its frame.

#include "viewtestsupport.h"

#include "views2d/axisranges.h"
#include "views2d/depthsectionviews.h"
#include "views2d/layers/curvelayers.h"
#include "views2d/linetraceviews.h"
#include "views2d/samples/sourcestage.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorkinds.h"

#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"

#include "model/palettes/palettestore.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/switchableleaf.h"
#include "model/state/tests/cursortestsupport.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"

#include <QDir>
#include <QImage>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace viewtest;
using hmi::model::ViewNode;

Q_DECLARE_METATYPE(QPolygonF)

namespace {

using Hosted = DrawnView;

int rowLength(FileNode* file)
{
    ParamSysLocker locker;
    return file->config()->encoderSetup()->scanAxis()->count()->value();
}

// The recording's scan has no index geometry of its own: one record per law, so that the
// followed cursor's first point takes a law and a sample.
void giveLawRecords(ViewBase& view)
{
    const int samples = plate().samples;
    ParamSysLocker locker(false);
    auto* values = hmi::model::ScanValuesRecord::of(view.viewNode()->scan());
    values->intMember(hmi::model::ScanValuesRecord::StepCount).setValue(samples);
    values->intMember(hmi::model::ScanValuesRecord::RecordCount).setValue(lawCount() + 1);
    values->doubleMember(hmi::model::ScanValuesRecord::PathStep).setValue(double(samples));
    QVector<double> edges;
    for (int i = 0; i <= lawCount() + 1; ++i)
        edges.append(double(i));
    values->indexGeometry().setRecords(cursortest::geometryOver(edges, false));
}

hmi::model::CursorMeasurements* firstPoint(ViewBase& view)
{
    return view.boundCursorNode()->point(0);
}

} // namespace

class TestDepthSectionViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        hmi::model::loadPaletteDirectory(QStringLiteral(":/palettes"), true);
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

    // The band between two fractions of the sample axis: columns across x on vertical
    // orientations, rows on horizontal ones, closed; nothing on another orientation.
    void bandPolygon_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<double>("f1");
        QTest::addColumn<double>("f2");
        QTest::addColumn<QPolygonF>("expected");
        const QPolygonF columns(QVector<QPointF>{{100, 0}, {100, 200}, {200, 200}, {200, 0}, {100, 0}});
        const QPolygonF rows(QVector<QPointF>{{0, 50}, {400, 50}, {400, 100}, {0, 100}, {0, 50}});
        QTest::newRow("orientation 2") << 2 << 0.25 << 0.5 << columns;
        QTest::newRow("orientation 3") << 3 << 0.25 << 0.5 << columns;
        QTest::newRow("orientation 0") << 0 << 0.25 << 0.5 << rows;
        QTest::newRow("orientation 1") << 1 << 0.25 << 0.5 << rows;
        QTest::newRow("reversed fractions") << 2 << 0.5 << 0.25
                                            << QPolygonF(QVector<QPointF>{{200, 0}, {200, 200}, {100, 200}, {100, 0}, {200, 0}});
        QTest::newRow("orientation 4") << 4 << 0.25 << 0.5 << QPolygonF();
        QTest::newRow("orientation -1") << -1 << 0.25 << 0.5 << QPolygonF();
    }
    void bandPolygon()
    {
        QFETCH(int, orientation);
        QFETCH(double, f1);
        QFETCH(double, f2);
        QFETCH(QPolygonF, expected);
        QList<QPolygonF> polygons{QPolygonF(QVector<QPointF>{{1, 1}})};
        appendBandPolygon(polygons, f1, f2, 400.0, 200.0, orientation);
        QCOMPARE(polygons.size(), expected.isEmpty() ? 1 : 2);
        if (!expected.isEmpty())
            QCOMPARE(polygons.last(), expected);
    }

    // The window part of the record and the fills: a window not stored is all 0 whatever
    // its shown switch says; the band needs both its switches. The reference pair spans
    // 0 to 400 samples, so a value v lies at v / 400 of a 400-pixel-wide picture.
    void depthBands_data()
    {
        QTest::addColumn<bool>("windowStored");
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<int>("polarity");
        QTest::addColumn<bool>("bandSwitch");
        QTest::addColumn<bool>("bandShown");
        QTest::addColumn<QList<int>>("window"); // present, start, end, centre, level
        QTest::addColumn<QList<QColor>>("colours");
        QTest::addColumn<QList<double>>("edges"); // x of each fill's first and third corner
        const QList<int> none{0, 0, 0, 0, 0};
        const QList<int> positive{1, 80, 120, 100, 1};
        QTest::newRow("nothing") << false << false << 1 << false << false << none << QList<QColor>{}
                                 << QList<double>{};
        QTest::newRow("window not stored, shown") << false << true << 1 << false << false << none
                                                  << QList<QColor>{} << QList<double>{};
        QTest::newRow("window stored, not shown") << true << false << 1 << false << false << positive
                                                  << QList<QColor>{} << QList<double>{};
        QTest::newRow("window stored and shown") << true << true << 1 << false << false << positive
                                                 << QList<QColor>{depthWindowColour} << QList<double>{80, 120};
        QTest::newRow("polarity 0") << true << false << 0 << false << false << QList<int>{1, 80, 120, 100, -1}
                                    << QList<QColor>{} << QList<double>{};
        QTest::newRow("band switch alone") << false << false << 1 << true << false << none << QList<QColor>{}
                                           << QList<double>{};
        QTest::newRow("band leaf alone") << false << false << 1 << false << true << none << QList<QColor>{}
                                         << QList<double>{};
        QTest::newRow("band, window not stored") << false << true << 1 << true << true << none
                                                 << QList<QColor>{depthBandColour} << QList<double>{200, 300};
        QTest::newRow("window and band") << true << true << 1 << true << true << positive
                                         << QList<QColor>{depthWindowColour, depthBandColour}
                                         << QList<double>{80, 120, 200, 300};
    }
    void depthBands()
    {
        QFETCH(bool, windowStored);
        QFETCH(bool, windowShown);
        QFETCH(int, polarity);
        QFETCH(bool, bandSwitch);
        QFETCH(bool, bandShown);
        QFETCH(QList<int>, window);
        QFETCH(QList<QColor>, colours);
        QFETCH(QList<double>, edges);
        DepthBandSettings s;
        s.referenceA = 400.0;
        s.referenceB = 0.0;
        s.samples = 400;
        s.windowStored = windowStored;
        s.windowShown = windowShown;
        s.windowCentre = 100.0;
        s.windowHalfWidth = 20.0;
        s.polarity = polarity;
        s.bandSwitch = bandSwitch;
        s.bandShown = bandShown;
        s.bandStart = 200.0;
        s.bandWidth = 100.0;
        DataLayoutRecord record;
        record.window.present = true;
        record.window.start = 7;
        record.window.mode = GateSlot::Crossing;
        record.window.absolute = true;
        QList<QPolygonF> polygons{QPolygonF()};
        QList<QColor> fills{Qt::red};
        fillDepthBands(s, 2, 400.0, 200.0, record, polygons, fills);
        QCOMPARE(int(record.window.present), window[0]);
        QCOMPARE(record.window.start, window[1]);
        QCOMPARE(record.window.end, window[2]);
        QCOMPARE(record.window.centre, window[3]);
        QCOMPARE(int(record.window.level), window[4]);
        QCOMPARE(record.window.mode, qint32(GateSlot::Peak));
        QVERIFY(!record.window.absolute);
        QCOMPARE(fills, colours);
        QCOMPARE(polygons.size(), colours.size());
        for (int i = 0; i < polygons.size(); ++i) {
            QCOMPARE(polygons[i].size(), 5);
            QCOMPARE(polygons[i][0].x(), edges[2 * i]);
            QCOMPARE(polygons[i][2].x(), edges[2 * i + 1]);
        }
    }

    // The depth kinds' placement: along the scan axis the middle of the position's band
    // (d + 1/2) s + 1/2 truncated, along the samples the fraction of the extent; another
    // orientation, or a value with no int pixel, leaves x and y.
    void depthPixels_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<double>("d");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QPoint>("expected");
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("orientation 0") << 0 << 2.0 << 10.0 << 0.5 << QPoint(25, 20);
        QTest::newRow("orientation 1") << 1 << 0.0 << 4.0 << 0.99 << QPoint(2, 39);
        QTest::newRow("orientation 2") << 2 << 2.0 << 10.0 << 0.5 << QPoint(50, 25);
        QTest::newRow("orientation 3") << 3 << 3.0 << 2.5 << 0.25 << QPoint(25, 9);
        QTest::newRow("before the first shown") << 0 << -3.0 << 10.0 << 0.0 << QPoint(-24, 0);
        QTest::newRow("orientation 4") << 4 << 2.0 << 10.0 << 0.5 << QPoint(-7, -7);
        QTest::newRow("scale no number") << 0 << 2.0 << nan << 0.5 << QPoint(-7, -7);
        QTest::newRow("fraction no number") << 2 << 2.0 << 10.0 << nan << QPoint(-7, -7);
        QTest::newRow("beyond the int range") << 0 << 1e12 << 1e3 << 0.5 << QPoint(-7, -7);
    }
    void depthPixels()
    {
        QFETCH(int, orientation);
        QFETCH(double, d);
        QFETCH(double, scale);
        QFETCH(double, fraction);
        QFETCH(QPoint, expected);
        int x = -7;
        int y = -7;
        const bool placed = pixelOfDepthSection(d, scale, fraction, orientation, 100, 40, x, y);
        QCOMPARE(placed, expected != QPoint(-7, -7));
        QCOMPARE(QPoint(x, y), expected);
    }

    // The depth-band view asks for every frame of the cursor's index step, whatever the
    // window shows; the filled view for its shown window on that row.
    void framesOfTheIndexStep_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("row");
        QTest::newRow("depth band, row 2") << DepthBandView::typeCode << 2;
        QTest::newRow("depth band, row 0") << DepthBandView::typeCode << 0;
        QTest::newRow("filled depth, row 1") << FilledDepthView::typeCode << 1;
    }
    void framesOfTheIndexStep()
    {
        QFETCH(int, code);
        QFETCH(int, row);
        FileNode* file = openFile(runFile("vldata"));
        const int stride = rowLength(file);
        QVERIFY(stride > 0);
        Hosted hosted(file, code, 40, 30);
        QVERIFY(hosted.view);
        int first = 0;
        int shown = 0;
        {
            ParamSysLocker locker(false);
            ViewNode* node = hosted.view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            node->settings.rangeInput.setValue(5.0);
            node->settings.rangeInputRef.setValue(3);
            first = node->settings.rangeInputRef.value();
            shown = node->settings.rangeInputIndex.value();
            firstPoint(*hosted.view)->xIndex->setValue(row);
        }
        QVERIFY(shown > 0 && shown < stride);
        const QList<qint64> frames = askedFrames(*hosted.view);
        const int count = code == DepthBandView::typeCode ? stride : shown;
        const qint64 start = qint64(row) * stride + (code == DepthBandView::typeCode ? 0 : first);
        QCOMPARE(frames.size(), count);
        for (int k = 0; k < count; ++k)
            QCOMPARE(frames[k], start + k);
    }

    // The one-point cursor of the depth kinds: made on the view's own list; on a full list
    // a null id and nothing added. The metal-path trace offers none.
    void extraCursorKind_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("offered");
        QTest::newRow("depth band") << DepthBandView::typeCode << true;
        QTest::newRow("filled depth") << FilledDepthView::typeCode << true;
        QTest::newRow("line depth trace") << LineDepthTraceView::typeCode << true;
        QTest::newRow("line trace") << LineTraceView::typeCode << false;
    }
    void extraCursorKind()
    {
        QFETCH(int, code);
        QFETCH(bool, offered);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, code, 40, 30);
        QVERIFY(hosted.view);
        CursorList& list = hosted.view->cursors();
        const int before = list.count();
        const QString id = hosted.view->addExtraKindCursor(-1);
        QCOMPARE(!id.isNull(), offered);
        QCOMPARE(list.count(), before + (offered ? 1 : 0));
        if (!offered)
            return;
        QVERIFY(list.at(list.count() - 1));
        QCOMPARE(list.at(list.count() - 1)->id(), id);
        QCOMPARE(list.at(list.count() - 1)->kind(), int(SegmentLineKind));
        while (list.count() < CursorList::maxCursors)
            QVERIFY(!list.addCartesianCursor(-1).isNull());
        QVERIFY(hosted.view->addExtraKindCursor(-1).isNull());
        QCOMPARE(list.count(), CursorList::maxCursors);
    }

    // The frame view's rule: one pixel value per sample of every law, two bytes each.
    void frameBufferSizes()
    {
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, FocalLawFrameView::typeCode, 40, 30);
        QVERIFY(hosted.view);
        ViewBase& view = *hosted.view;
        {
            ViewLocker locker(&view);
            view.grid().lineCount = 64;
            view.grid().samplesPerLine = 512;
        }
        QVERIFY(view.applyBufferSizeRule());
        ViewLocker locker(&view);
        QCOMPARE(view.image().lineColourCount, 32768);
        QCOMPARE(view.image().lineColours.size(), 32768);
        QCOMPARE(view.bytesPerLine(), 65536);
    }

    // Each kind's picture of the recording: the frame view every law of the cursor's
    // frame as stored; the depth kinds and the line traces the first law of each frame
    // they ask for (the line traces every recorded position of the row, one pixel line
    // each).
    void picturesOnTheSample_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        QTest::newRow("depth band") << DepthBandView::typeCode << 0;
        QTest::newRow("depth band, turned") << DepthBandView::typeCode << 2;
        QTest::newRow("filled depth") << FilledDepthView::typeCode << 0;
        QTest::newRow("focal law frame") << FocalLawFrameView::typeCode << 0;
        QTest::newRow("focal law frame, turned") << FocalLawFrameView::typeCode << 3;
        QTest::newRow("line trace") << LineTraceView::typeCode << 0;
        QTest::newRow("line depth trace, turned") << LineDepthTraceView::typeCode << 2;
    }
    void picturesOnTheSample()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        FileNode* file = openFile(runFile("vldata"));
        const int samples = plate().samples;
        const int laws = lawCount();
        const int frame = qMin(7, plate().positions - 1);
        Hosted hosted(file, code, 160, 120, orientation);
        QVERIFY(hosted.view);
        {
            ParamSysLocker locker(false);
            firstPoint(*hosted.view)->yIndex->setValue(frame);
        }
        QVector<qint16> picture;
        QList<qint64> frames = askedFrames(*hosted.view);
        if (code == FocalLawFrameView::typeCode) {
            QCOMPARE(frames, QList<qint64>{frame});
            // A picture asked for before the cursor moved has the same size: wait for the
            // frame's own.
            const QVector<qint16> stored = storedFrame(file, frame);
            QCOMPARE(stored.size(), laws * samples);
            QVERIFY(hosted.drawUntil(stored));
        } else {
            QVERIFY(!frames.isEmpty());
            picture = hosted.draw(frames.size() * samples);
            QCOMPARE(picture.size(), frames.size() * samples);
            for (int k = 0; k < frames.size(); ++k) {
                const QVector<qint16> stored = storedFrame(file, int(frames[k]));
                if (stored.isEmpty())
                    continue;
                QCOMPARE(picture.mid(k * samples, samples), stored.mid(0, samples));
            }
        }
        hosted.saveGrab(QStringLiteral("kind-%1-orientation-%2").arg(code).arg(orientation));
    }

    // A measurement at a law and sample of the frame view lands on the pixel that shows
    // that law and sample, in every orientation.
    void frameMeasurementOnItsPixel_data()
    {
        QTest::addColumn<int>("orientation");
        for (int o = 0; o < 4; ++o)
            QTest::addRow("orientation %d", o) << o;
    }
    void frameMeasurementOnItsPixel()
    {
        QFETCH(int, orientation);
        FileNode* file = openFile(runFile("vldata"));
        const int samples = plate().samples;
        const int laws = lawCount();
        Hosted hosted(file, FocalLawFrameView::typeCode, 3 * laws, 97, orientation);
        QVERIFY(hosted.view);
        giveLawRecords(*hosted.view);
        QCOMPARE(hosted.draw(laws * samples).size(), laws * samples);
        const int law = laws - 3;
        const int sample = samples / 3;
        {
            ParamSysLocker locker(false);
            hmi::model::CursorMeasurements* point = firstPoint(*hosted.view);
            point->setPositionFromView(sample, law);
            QCOMPARE(point->pathIndex->value(), law);
            QCOMPARE(point->stepIndex->value(), sample);
        }
        int x = -1;
        int y = -1;
        hosted.view->measurementToPixel(*firstPoint(*hosted.view), x, y);
        const QPoint shown = laidOutAt(*hosted.view, x, y, samples);
        QCOMPARE(shown.x(), law);
        // Many samples share a pixel: the one the point maps to shows a neighbour. The
        // samples run along x in orientations 0 and 1.
        const int along = orientation < 2 ? 3 * laws : 97;
        QVERIFY2(std::abs(shown.y() - sample) <= samples / along + 1, qPrintable(QString::number(shown.y())));
    }

    // The frame view's rulers show what their styles name: the screen axis whose style is
    // the metal path (or depth) spans the samples, the one of the focal laws the laws' bands
    // (each law's value at its band's middle), in every orientation; and its picture lays
    // them out so (the samples along x in orientations 0 and 1).
    void frameRulersMatchTheirStyles_data()
    {
        QTest::addColumn<int>("orientation");
        for (int o = 0; o < 4; ++o)
            QTest::addRow("orientation %d", o) << o;
    }
    void frameRulersMatchTheirStyles()
    {
        QFETCH(int, orientation);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, FocalLawFrameView::typeCode, 64, 48, orientation);
        QVERIFY(hosted.view);
        ViewBase& view = *hosted.view;
        QCOMPARE(view.orientation(), orientation);
        float lawLow = 0.0f, lawHigh = 0.0f, sampleLow = 0.0f, sampleHigh = 0.0f;
        lineAxisRange(view.grid(), view.image(), lawLow, lawHigh);
        const float halfLaw = (lawHigh - lawLow) / float(view.grid().lineCount - 1) / 2.0f;
        lawLow -= halfLaw;
        lawHigh += halfLaw;
        sampleAxisRange(view.grid(), view.image(), sampleLow, sampleHigh);
        QVERIFY(lawLow != sampleLow);
        using S = hmi::model::StyleKind;
        const auto check = [&](const hmi::model::StyleHandle& style, float low, float high) {
            const bool laws = style.kind() == int(S::FocalLawAxis);
            QVERIFY2(laws || style.kind() == int(S::MetalPathAxis) || style.kind() == int(S::ZAxis),
                     qPrintable(QString::number(style.kind())));
            QCOMPARE(low, laws ? lawLow : sampleLow);
            QCOMPARE(high, laws ? lawHigh : sampleHigh);
        };
        float low = 0.0f, high = 0.0f;
        view.horizontalValueRange(low, high);
        check(view.horizontalAxisStyle(), low, high);
        view.verticalValueRange(low, high);
        check(view.verticalAxisStyle(), low, high);
        // The lines (laws) lie side by side across the samples' axis.
        auto* frame = static_cast<FocalLawFrameView*>(hosted.view.get());
        ViewLocker locker(frame);
        frame->setLineShape(3, 4);
        const QPoint lastValue = frame->pixelOfLineValue(0, 3);
        const QPoint firstValue = frame->pixelOfLineValue(0, 0);
        const bool samplesAlongX = view.horizontalAxisStyle().kind() != int(S::FocalLawAxis);
        QCOMPARE(lastValue.y() == firstValue.y(), samplesAlongX);
    }

    // The depth-band view puts a point across on the band of its position; outside the
    // orientations 0 to 3 it leaves x and y.
    void depthBandPointAcross_data()
    {
        QTest::addColumn<int>("orientation");
        for (int o = 0; o < 4; ++o)
            QTest::addRow("orientation %d", o) << o;
    }
    void depthBandPointAcross()
    {
        QFETCH(int, orientation);
        FileNode* file = openFile(runFile("vldata"));
        const int samples = plate().samples;
        Hosted hosted(file, DepthBandView::typeCode, 200, 150, orientation);
        QVERIFY(hosted.view);
        const int lines = int(askedFrames(*hosted.view).size());
        QCOMPARE(hosted.draw(lines * samples).size(), lines * samples);
        QTest::qWait(50);
        const int position = lines / 3;
        {
            ParamSysLocker locker(false);
            firstPoint(*hosted.view)->yIndex->setValue(position);
            QCOMPARE(firstPoint(*hosted.view)->yIndex->value(), position);
        }
        int x = -1;
        int y = -1;
        hosted.view->measurementToPixel(*firstPoint(*hosted.view), x, y);
        QCOMPARE(laidOutAt(*hosted.view, x, y, samples).x(), position);
    }

    // The band the view node marks, from its start to start + width in microseconds of
    // the trace, is filled over the depth-band view's picture across the samples; the
    // switch alone fills nothing. The recording's window is not in use: no window fill.
    void depthBandOnTheSample_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("shown");
        QTest::newRow("rows") << 0 << true;
        QTest::newRow("columns") << 3 << true;
        QTest::newRow("not shown") << 0 << false;
    }
    void depthBandOnTheSample()
    {
        QFETCH(int, orientation);
        QFETCH(bool, shown);
        FileNode* file = openFile(runFile("vldata"));
        const int samples = plate().samples;
        const int width = 160;
        const int height = 120;
        Hosted hosted(file, DepthBandView::typeCode, width, height, orientation);
        QVERIFY(hosted.view);
        QVERIFY(hosted.view->imageRoutines().contains(&polygonsLayer));
        {
            ParamSysLocker locker(false);
            ViewNode* node = hosted.view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            using Roles = hmi::model::ViewRoleDefinitions;
            auto* band = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(node->settings, Roles::Band);
            auto* start = hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(node->settings, Roles::BandStart);
            auto* extent = hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(node->settings, Roles::BandWidth);
            QVERIFY(band && start && extent);
            QVERIFY(band->isSwitchedOn());
            band->setValue(shown);
            QVERIFY(start->setValue(2.0));
            QVERIFY(extent->setValue(1.0));
        }
        const int lines = int(askedFrames(*hosted.view).size());
        QCOMPARE(hosted.draw(lines * samples).size(), lines * samples);
        ViewLocker locker(hosted.view.get());
        const ViewImage& image = hosted.view->image();
        if (!shown) {
            QVERIFY(image.overlayPolygons.isEmpty());
            QVERIFY(image.overlayColours.isEmpty());
            return;
        }
        QCOMPARE(image.overlayColours, QList<QColor>{depthBandColour});
        QCOMPARE(image.overlayPolygons.size(), 1);
        // 2 and 3 us into the trace at the recording's rate.
        const double f1 = 2.0 * plate().samplingRate / samples;
        const double f2 = 3.0 * plate().samplingRate / samples;
        const QPolygonF& polygon = image.overlayPolygons.first();
        QCOMPARE(polygon.size(), 5);
        const QPointF first = orientation < 2 ? QPointF(0.0, height * f1) : QPointF(width * f1, 0.0);
        const QPointF third = orientation < 2 ? QPointF(width, height * f2) : QPointF(width * f2, height);
        QCOMPARE(polygon[0], first);
        QCOMPARE(polygon[2], third);
        QCOMPARE(polygon[4], polygon[0]);
    }

    // Switching the view node's band on redraws the depth-band view with the band: the
    // view follows the setting without being asked.
    void depthBandFollowsItsBand()
    {
        FileNode* file = openFile(runFile("vldata"));
        const int samples = plate().samples;
        Hosted hosted(file, DepthBandView::typeCode, 80, 60);
        QVERIFY(hosted.view);
        const int lines = int(askedFrames(*hosted.view).size());
        QCOMPARE(hosted.draw(lines * samples).size(), lines * samples);
        const auto fills = [&] {
            ViewLocker locker(hosted.view.get());
            return hosted.view->image().overlayColours;
        };
        QVERIFY(fills().isEmpty());
        {
            ParamSysLocker locker(false);
            ViewNode* node = hosted.view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            auto* band = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(
                node->settings, hmi::model::ViewRoleDefinitions::Band);
            QVERIFY(band);
            band->setValue(true);
        }
        QVERIFY(QTest::qWaitFor([&] { return fills() == QList<QColor>{depthBandColour}; }, flowTimeoutMs));
    }

    // The metal-path trace shows the followed cursor's law while the view node follows
    // it, the first law otherwise.
    void traceFollowsTheCursorLaw_data()
    {
        QTest::addColumn<bool>("follows");
        QTest::addColumn<int>("expected");
        QTest::newRow("following") << true << 4;
        QTest::newRow("not following") << false << 0;
    }
    void traceFollowsTheCursorLaw()
    {
        QFETCH(bool, follows);
        QFETCH(int, expected);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, LineTraceView::typeCode, 40, 30);
        QVERIFY(hosted.view);
        giveLawRecords(*hosted.view);
        {
            ParamSysLocker locker(false);
            firstPoint(*hosted.view)->setPositionFromView(0, 4);
            QCOMPARE(firstPoint(*hosted.view)->pathIndex->value(), 4);
            ViewNode* node = hosted.view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            auto* follow = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(
                node->settings, hmi::model::ViewRoleDefinitions::LawOverride);
            QVERIFY(follow);
            follow->setValue(follows);
        }
        DataLayoutRecord record;
        hosted.view->readDataLayout(record);
        QCOMPARE(int(record.selectedBeam), expected);
    }

    // Without being asked, the metal-path trace draws again when the law its data
    // layout reads changes: the followed cursor's law while the view node follows it, the
    // first law once it stops following.
    void traceRedrawsForTheCursorLaw()
    {
        FileNode* file = openFile(runFile("vldata"));
        const int samples = plate().samples;
        Hosted hosted(file, LineTraceView::typeCode, 40, 30);
        QVERIFY(hosted.view);
        giveLawRecords(*hosted.view);
        hmi::model::SwitchableBoolLeaf* follow = nullptr;
        {
            ParamSysLocker locker(false);
            ViewNode* node = hosted.view->viewNode();
            follow = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(
                node->settings, hmi::model::ViewRoleDefinitions::LawOverride);
            QVERIFY(follow);
            hmi::model::ViewItemWriteLock write(node);
            follow->setValue(true);
        }
        const QList<qint64> frames = askedFrames(*hosted.view);
        QVERIFY(!frames.isEmpty());
        const auto linesOfLaw = [&](int law) {
            QVector<qint16> lines;
            for (qint64 frame : frames)
                lines += storedFrame(file, int(frame)).mid(law * samples, samples);
            return lines;
        };
        QCOMPARE(hosted.draw(frames.size() * samples).size(), frames.size() * samples);
        const auto shows = [&](int law) {
            const QVector<qint16> expected = linesOfLaw(law);
            return QTest::qWaitFor([&] { return hosted.held() == expected; }, flowTimeoutMs);
        };
        {
            ParamSysLocker locker(false);
            firstPoint(*hosted.view)->setPositionFromView(0, 4);
            QCOMPARE(firstPoint(*hosted.view)->pathIndex->value(), 4);
        }
        QVERIFY2(shows(4), "the trace kept its law when the cursor's changed");
        {
            ParamSysLocker locker(false);
            ViewNode* node = hosted.view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            follow->setValue(false);
        }
        QVERIFY2(shows(0), "the trace kept the cursor's law when the view stopped following it");
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
};

QTEST_MAIN(TestDepthSectionViews)
#include "tst_depthsectionviews.moc"

// The scan image kinds drawing the sample recording of a sectorial plate: the C-scan gated
// over the holes' depths peaks where each law's own ray meets a hole, the B-scan puts each
// hole echo at its law and time of flight, the metal-path scan shows the same A-scans along
// the positions, the top, end and slice views the strongest sample of each column of their
// cursor's box; the frames each kind asks for, the pixel layout of the composed lines on
// every orientation, and the pixel a measurement at an echo maps to. The expected places
// come from the plate's geometry (the generator's parameter table), not from the program's
// laws. Each picture is saved to GRAB_DIR.

#include "platecrossings.h"
#include "viewtestsupport.h"
#include "ui/tests/uitestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/boxcursorbase.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/layers/beampaths.h"
#include "views2d/layers/edgeimages.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/depthsectionviews.h"
#include "views2d/gatedscanviews.h"
#include "views2d/linetraceviews.h"
#include "views2d/measurementmapping.h"
#include "views2d/samples/sourcestage.h"
#include "views2d/slicecscanview.h"
#include "views2d/topendviews.h"
#include "views2d/viewkinds.h"

#include "base/valuestore.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/palettes/palettestore.h"
#include "model/state/annotationcursornode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/tests/cursortestsupport.h"
#include "model/state/viewrolesettings.h"
#include "model/state/viewnode.h"
#include "model/state/viewrange.h"
#include "model/worker/framelayout.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <limits>
#include <cmath>
#include <memory>

using namespace viewtest;
using hmi::model::ViewNode;

namespace {

using Hosted = DrawnView;

// Counts the paints the watched widget receives.
struct PaintCounter : uitest::EventCounter
{
    explicit PaintCounter(QWidget* widget) : EventCounter(widget, QEvent::Paint) {}
};

// The view over every position, with the cursor the maker adds as its current one, the
// cursors told of the model; the cursor's id, empty when the window or the cursor failed.
QString wholeScanWithCurrentCursor(Hosted& hosted, const std::function<QString(CursorList&)>& addCursor)
{
    if (!hosted.showWindow(0, positionCount()))
        return QString();
    CursorList& cursors = hosted.view->cursors();
    const QString id = addCursor(cursors);
    if (id.isEmpty())
        return id;
    cursors.setCurrent(cursors.indexOfId(id));
    cursors.updateCursors();
    return id;
}

// Shows the hosted view's item and widget at that size; whether the window came up.
bool showAt(Hosted& hosted, const QSize& size)
{
    hosted.item.resize(size);
    hosted.widget.setGeometry(QRect(QPoint(0, 0), size));
    hosted.item.show();
    return QTest::qWaitForWindowExposed(&hosted.item);
}

// Gives a leaf another value it accepts: a switch flipped, a number made 1, 0, halved or
// moved by one. Caller holds the tree lock.
bool changeValue(hmi::param::Param* leaf)
{
    const QVariant before = leaf->toVariant();
    QList<QVariant> candidates;
    if (before.userType() == QMetaType::Bool) {
        candidates << QVariant(!before.toBool());
    } else {
        const double v = before.toDouble();
        candidates << QVariant(1) << QVariant(0) << QVariant(v / 2.0) << QVariant(v + 1.0) << QVariant(v - 1.0)
                   << QVariant(0.5);
    }
    for (const QVariant& candidate : candidates)
        if (leaf->setFromVariant(candidate) && leaf->toVariant() != before)
            return true;
    return false;
}

// The box of the cursor the view follows, from corner (x0, z0) to (x2, z1): its four
// corners, point 3 the one opposite point 0; points past them stay.
void setBox(hmi::model::CursorNode* cursor, double x0, double z0, double x2, double z1)
{
    ParamSysLocker locker;
    if (cursor->points->elementCount() < 4)
        cursor->pointCount.setCount(4u);
    const hmi::model::StyleHandle x(hmi::model::StyleKind::XAxis);
    const hmi::model::StyleHandle z(hmi::model::StyleKind::ZAxis);
    const double xs[4] = {x0, x0, x2, x2};
    const double zs[4] = {z0, z1, z0, z1};
    // In one update opened at the last corner, as the box places itself: a corner written
    // alone carries its linked neighbours along.
    hmi::model::CursorUpdateScope scope(*cursor, 3);
    for (int i : {0, 3, 1, 2}) {
        x.setCoordinate(cursor->point(i), xs[i]);
        z.setCoordinate(cursor->point(i), zs[i]);
    }
}

// The box of the cursor the view follows: 12 mm along x and 8 mm along z around the
// middle of the middle law's sound path. False when the scan has no sound paths.
bool placeBox(ViewBase& view)
{
    QPointF centre;
    {
        ParamSysLocker locker;
        auto* values = hmi::model::ScanValuesRecord::of(view.viewNode()->scan());
        values->pathList().refresh();
        QVector<PathSegment> paths;
        if (!sampleAxisSegments(*values, paths) || paths.isEmpty())
            return false;
        const PathSegment& middle = paths.at(paths.size() / 2);
        centre = (middle.start + middle.end) / 2.0;
    }
    setBox(view.boundCursorNode(), centre.x() - 6.0, centre.y() - 4.0, centre.x() + 6.0, centre.y() + 4.0);
    return true;
}

// The strongest magnitude among a frame's samples at the indices of a table; the
// extreme code -32768 has no magnitude of its own.
int strongestMagnitude(const QVector<qint16>& frame, const QVector<int>& table)
{
    int best = 0;
    for (int index : table)
        if (index >= 0 && index < frame.size() && frame[index] != -32768)
            best = std::max(best, std::abs(int(frame[index])));
    return best;
}

// The strongest sample of a law's line past the interface echo (and its pulse's tail), where
// only the hole echoes remain above the noise.
int strongestSamplePastWedge(const QVector<qint16>& section, int law)
{
    const sampledata::PlateSetup setup = plate();
    int best = -1;
    int bestMagnitude = -1;
    for (int s = std::max(0, sampleOfTime(1.0)); s < setup.samples; ++s) {
        const int magnitude = std::abs(int(section[law * setup.samples + s]));
        if (magnitude > bestMagnitude) {
            bestMagnitude = magnitude;
            best = s;
        }
    }
    return best;
}

// The first point of the cursor a view follows, moved to a law and sample and, given a
// position, to that position along the scan axis; null when the point did not take them.
hmi::model::CursorMeasurements* placeMeasurement(ViewBase& view, int law, int sample, double position = qQNaN())
{
    ParamSysLocker locker;
    hmi::model::CursorNode* cursor = view.boundCursorNode();
    hmi::model::CursorMeasurements* point = cursor ? cursor->point(0) : nullptr;
    if (!point)
        return nullptr;
    point->setPositionFromView(sample, law);
    if (!std::isnan(position))
        point->setClampedPosition(qQNaN(), position);
    const bool taken = point->pathIndex->value() == law && point->stepIndex->value() == sample
                       && point->hasData->value()
                       && (std::isnan(position) || std::abs(point->pointY->value() - position) < 1e-9);
    return taken ? point : nullptr;
}

// Where the encoder's scan axis puts position k.
double scanAxisPosition(FileNode* file, int k)
{
    ParamSysLocker locker;
    const hmi::model::EncoderAxisNode* axis = file->config()->encoderSetup()->axis(0);
    return axis->start()->value() + k * axis->step()->value();
}

// What a box over positions [k0, k1] and laws [l0, l1] of the C-scan must find, brute
// force over the frames as stored: each law's strongest magnitude in the gate [first,
// end), then the strongest and weakest of those, the mean of their percentages and its
// standard deviation.
struct StoredBox
{
    int strongest = -1;
    int weakest = 40000;
    double mean = 0.0;
    double deviation = 0.0;
};

StoredBox storedBox(FileNode* file, int k0, int k1, int l0, int l1, int first, int end)
{
    const int samples = plate().samples;
    QVector<double> percents;
    StoredBox box;
    for (int k = k0; k <= k1; ++k) {
        const QVector<qint16> frame = storedFrame(file, k);
        for (int law = l0; law <= l1; ++law) {
            int magnitude = 0;
            for (int s = first; s < end; ++s)
                magnitude = std::max(magnitude, std::abs(int(frame.value(law * samples + s))));
            box.strongest = std::max(box.strongest, magnitude);
            box.weakest = std::min(box.weakest, magnitude);
            percents << magnitude * 100.0 / 16377.0;
        }
    }
    for (double p : std::as_const(percents))
        box.mean += p / percents.size();
    for (double p : std::as_const(percents))
        box.deviation += (p - box.mean) * (p - box.mean) / percents.size();
    box.deviation = std::sqrt(box.deviation);
    return box;
}

} // namespace

class TestScanImageViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        hmi::model::loadPaletteDirectory(QStringLiteral(":/palettes"), true);
        QVERIFY(hmi::model::paletteStore().contains(QLatin1String(ViewBase::defaultPaletteName)));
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

    // Gated from just before the shallowest hole echo to just after the deepest, the
    // C-scan's strongest value near each crossing lies within one encoder step of it, in
    // the law's row, well above the noise; each pixel shows its line's value.
    void cScanPeaksAtCrossings()
    {
        FileNode* file = openFile(runFile("vldata"));
        const int laws = lawCount();
        const int positions = positionCount();
        Hosted hosted(file, CScanView::typeCode, 2 * positions, 4 * laws);
        QVERIFY(hosted.view);
        QVERIFY(hosted.showWindow(0, positions));
        const sampledata::PlateSetup setup = plate();
        const int holes = int(setup.holes.size());
        gateOverTheHoles(*static_cast<CScanView*>(hosted.view.get()));
        const QVector<qint16> plan = hosted.draw(positions * laws);
        hosted.saveGrab(QStringLiteral("cscan-gated-holes"));
        QCOMPARE(plan.size(), positions * laws);

        int checked = 0;
        for (int law = 0; law < laws; ++law) {
            for (int hole = 0; hole < holes; ++hole) {
                const Crossing c = crossing(law, hole);
                const int expected = int(std::lround(c.position / setup.positionStep));
                // The search reaches halfway to the law's next crossing, at most 3 steps.
                double gap = 1e9;
                for (int other = 0; other < holes; ++other)
                    if (other != hole)
                        gap = std::min(gap, std::abs(crossing(law, other).position - c.position));
                const int reach = std::clamp(int(std::floor(gap / setup.positionStep / 2.0)), 1, 3);
                if (expected < reach || expected >= positions - reach)
                    continue;
                int best = -1;
                int bestMagnitude = -1;
                for (int k = expected - reach; k <= expected + reach; ++k) {
                    const int magnitude = std::abs(int(plan[k * laws + law]));
                    if (magnitude > bestMagnitude) {
                        bestMagnitude = magnitude;
                        best = k;
                    }
                }
                const QString where = QStringLiteral("law %1, hole %2: crossing at %3 mm, peak at %4, %5 counts")
                                          .arg(law)
                                          .arg(hole)
                                          .arg(c.position)
                                          .arg(best)
                                          .arg(bestMagnitude);
                QVERIFY2(std::abs(best - expected) <= 1, qPrintable(where));
                QVERIFY2(bestMagnitude > 10 * setup.noise * 32767, qPrintable(where));
                ++checked;
            }
        }
        QVERIFY(checked >= laws);

        // The pixels of position k and law l show that line's value, in its palette colour.
        const QVector<int> pixels = hosted.pixelValues();
        const int width = 2 * positions;
        QCOMPARE(pixels.size(), width * 4 * laws);
        ViewLocker locker(hosted.view.get());
        ViewImage& image = hosted.view->image();
        image.painter->lock();
        const QImage picture = image.painter->frontImage()->copy();
        image.painter->unlock();
        QCOMPARE(image.colourTable.size(), colourTableSize);
        for (int law = 0; law < laws; ++law) {
            for (int k = 0; k < positions; k += 7) {
                const int at = (4 * law + 2) * width + 2 * k + 1;
                QCOMPARE(pixels[at], int(plan[k * laws + law]));
                QCOMPARE(picture.pixel(2 * k + 1, 4 * law + 2) | 0xff000000u,
                         image.colourTable[amplitudeColourIndex(plan[k * laws + law])] | 0xff000000u);
            }
        }
    }

    // The cursors move along the axes the view shows: frames (the plain axis) while the
    // recording's scan axis is not encoded, the encoder's scan axis while it is. When the
    // encoder's mode changes under an open view, its cursors take the axes it now shows.
    void cursorStylesFollowTheScanAxes_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("frames to encoded") << 0 << 1;
        QTest::newRow("encoded to frames") << 1 << 0;
    }
    void cursorStylesFollowTheScanAxes()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        FileNode* file = openFile(runFile("vldata"));
        const auto setMode = [file](int mode) {
            ParamSysLocker locker;
            file->config()->encoderSetup()->mode()->setValue(hmi::param::EncoderModeEnum(mode));
        };
        setMode(from);
        Hosted hosted(file, CScanView::typeCode, 2 * positionCount(), 4 * lawCount());
        QVERIFY(hosted.view);
        ViewBase* view = hosted.view.get();
        const auto kindsAgree = [view] {
            ViewLocker locker(view);
            return view->cursors().horizontalStyle().kind() == view->horizontalAxisStyle().kind()
                   && view->cursors().verticalStyle().kind() == view->verticalAxisStyle().kind();
        };
        const auto showsFrames = [view] {
            ViewLocker locker(view);
            const int frames = int(hmi::model::StyleKind::PlainAxis);
            return view->horizontalAxisStyle().kind() == frames || view->verticalAxisStyle().kind() == frames;
        };
        QCOMPARE(view->grid().axisMode, from);
        QCOMPARE(showsFrames(), from == 0);
        QVERIFY(kindsAgree());
        setMode(to);
        QTRY_COMPARE(view->grid().axisMode, to);
        QCOMPARE(showsFrames(), to == 0);
        QVERIFY(kindsAgree());
    }

    // On the recording's C-scan, its scan axis showing frames, a frame extractor stands on
    // a frame inside the picture, its line can be grabbed, and the arrow keys step it one
    // frame along the scan axis and back, however many pixels a frame spans.
    void frameExtractorStepsWithTheArrows_data()
    {
        QTest::addColumn<int>("pixelsPerFrame");
        QTest::newRow("2 pixels a frame") << 2;
        QTest::newRow("4 pixels a frame") << 4;
    }
    void frameExtractorStepsWithTheArrows()
    {
        QFETCH(int, pixelsPerFrame);
        FileNode* file = openFile(runFile("vldata"));
        {
            ParamSysLocker locker;
            file->config()->encoderSetup()->mode()->setValue(hmi::param::EncoderModeEnum(0));
        }
        const int positions = positionCount();
        Hosted hosted(file, CScanView::typeCode, pixelsPerFrame * positions, 4 * lawCount());
        QVERIFY(hosted.view);
        QVERIFY(hosted.showWindow(0, positions));
        // The keys reach the view through its widget.
        hosted.widget.setView(hosted.view.get());
        const auto detach = qScopeGuard([&hosted] { hosted.widget.setView(nullptr); });
        CursorList& cursors = hosted.view->cursors();
        const QString id = cursors.addFrameExtractorCursor(-1);
        QVERIFY(!id.isEmpty());
        cursors.setCurrent(cursors.indexOfId(id));
        CursorBase* cursor = cursors.current();
        QVERIFY(cursor);
        cursors.updateCursors();
        const auto columnAndFrame = [&] {
            cursor->updatePixelPositions();
            ParamSysLocker locker;
            return QPointF(cursor->pixel(0).x(), cursor->node()->point(0)->pointY->value());
        };
        const QPointF placed = columnAndFrame();
        const QString where = QStringLiteral("column %1, frame %2").arg(placed.x()).arg(placed.y());
        QVERIFY2(placed.x() > 0 && placed.x() < pixelsPerFrame * positions - 1, qPrintable(where));
        QVERIFY(!cursor->hitRegions().isEmpty());
        QVERIFY2(placed.y() > 0 && placed.y() < positions - 1, qPrintable(where));
        QCOMPARE(placed.y(), std::round(placed.y()));
        QTest::keyClick(&hosted.widget, Qt::Key_Right);
        const QPointF right = columnAndFrame();
        QCOMPARE(right.y(), placed.y() + 1.0);
        QVERIFY2(std::abs(right.x() - placed.x() - pixelsPerFrame) <= 1.0, qPrintable(where));
        QTest::keyClick(&hosted.widget, Qt::Key_Left);
        QCOMPARE(columnAndFrame(), placed);
        hosted.saveGrab(QStringLiteral("cscan-frame-extractor-%1px").arg(pixelsPerFrame));
    }

    // Cursors place themselves as they draw; what a cursor places during a paint is on that
    // paint, so a shown C-scan with a cursor of each kind paints and then rests, and an
    // arrow step on the cursor still paints the view again.
    void shownViewRestsAfterPainting_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("linked crosshair") << "linked crosshair";
        QTest::newRow("frame extractor") << "frame extractor";
        QTest::newRow("box") << "box";
    }
    void shownViewRestsAfterPainting()
    {
        QFETCH(QString, kind);
        FileNode* file = openFile(runFile("vldata"));
        const QSize size(4 * positionCount(), 4 * lawCount());
        Hosted hosted(file, CScanView::typeCode, size.width(), size.height());
        QVERIFY(hosted.view);
        hosted.widget.setView(hosted.view.get());
        const auto detach = qScopeGuard([&hosted] { hosted.widget.setView(nullptr); });
        const QString id = wholeScanWithCurrentCursor(hosted, [&kind](CursorList& list) {
            return kind == QLatin1String("linked crosshair") ? list.addLinkedCrosshairCursor(-1)
                : kind == QLatin1String("frame extractor")   ? list.addFrameExtractorCursor(-1)
                                                             : list.addRectBoxCursor(-1, false);
        });
        QVERIFY(!id.isEmpty());

        PaintCounter paints(&hosted.widget);
        QVERIFY(showAt(hosted, size));
        QVERIFY(QTest::qWaitFor([&] { return !hosted.held().isEmpty() && paints.count > 0; }, flowTimeoutMs));
        // The picture's own repaints are over well within this.
        QTest::qWait(300);
        paints.count = 0;
        QTest::qWait(300);
        QVERIFY2(paints.count <= 1, qPrintable(QStringLiteral("%1 paints while nothing changed").arg(paints.count)));

        QTest::keyClick(&hosted.widget, Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 1, flowTimeoutMs);
    }

    // The C-scan shows every position of its crosshair's index row: an arrow step of the
    // crosshair along the scan shows the same data. Its worker makes no new picture; the
    // cursors are handed the held result again and the widget repaints the crosshair,
    // which stands one cell further on.
    void crosshairStepAlongTheScanMakesNoNewPicture()
    {
        FileNode* file = openFile(runFile("vldata"));
        const QSize size(4 * positionCount(), 4 * lawCount());
        Hosted hosted(file, CScanView::typeCode, size.width(), size.height());
        QVERIFY(hosted.view);
        hosted.widget.setView(hosted.view.get());
        const auto detach = qScopeGuard([&hosted] { hosted.widget.setView(nullptr); });
        CursorList& cursors = hosted.view->cursors();
        const QString id = wholeScanWithCurrentCursor(hosted, [](CursorList& list) { return list.addLinkedCrosshairCursor(-1); });
        QVERIFY(!id.isEmpty());
        PaintCounter paints(&hosted.widget);
        QVERIFY(showAt(hosted, size));
        const QVector<qint16> picture = hosted.draw(positionCount() * lawCount());
        QCOMPARE(picture.size(), positionCount() * lawCount());
        // Whatever the first picture still has on its way arrives before the steps.
        QTest::qWait(300);

        CursorBase* crosshair = cursors.at(cursors.indexOfId(id));
        QSignalSpy applied(hosted.view->worker(), &ViewWorkerThread::resultApplied);
        const int served = hosted.view->worker()->cursorRefreshesRun();
        constexpr int steps = 3;
        for (int step = 0; step < steps; ++step) {
            crosshair->updatePixelPositions();
            const QPoint before = crosshair->pixel(0);
            paints.count = 0;
            QTest::keyClick(&hosted.widget, Qt::Key_Right);
            QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 1, flowTimeoutMs);
            crosshair->updatePixelPositions();
            QVERIFY2(crosshair->pixel(0) != before, qPrintable(QStringLiteral("step %1 left the crosshair").arg(step)));
        }
        QTest::qWait(200);
        QCOMPARE(applied.count(), 0);
        QVERIFY(hosted.view->worker()->cursorRefreshesRun() > served);
        QCOMPARE(hosted.held(), picture);
    }

    // An annotation box laid over positions and laws of the recording's C-scan, its
    // corners on the middles of their cells, measures what the frames as stored hold
    // there: the strongest and weakest gated value, their mean and deviation; its
    // maximum's record stands on the strongest cell's law and frame, and maps onto the
    // pixel that shows that cell. Along the scan axis in frames and in encoder positions,
    // in a window from the first frame and in one that starts later; the scan axis spans
    // as many cells as the picture shows frames.
    void boxMeasuresTheStoredFrames_data()
    {
        QTest::addColumn<int>("encoderMode");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("k0");
        QTest::addColumn<int>("k1");
        QTest::newRow("frames, over the first hole's echoes") << 0 << 0 << 5 << 40;
        QTest::newRow("frames, a window from frame 20") << 0 << 20 << 25 << positionCount() - 1;
        QTest::newRow("encoder positions, the whole scan") << 1 << 0 << 0 << positionCount() - 1;
        QTest::newRow("encoder positions, one position") << 1 << 0 << 31 << 31;
    }
    void boxMeasuresTheStoredFrames()
    {
        QFETCH(int, encoderMode);
        QFETCH(int, first);
        QFETCH(int, k0);
        QFETCH(int, k1);
        FileNode* file = openFile(runFile("vldata"));
        {
            ParamSysLocker locker;
            file->config()->encoderSetup()->mode()->setValue(hmi::param::EncoderModeEnum(encoderMode));
        }
        const int laws = lawCount();
        const int shown = positionCount() - first;
        Hosted hosted(file, CScanView::typeCode, 2 * shown, 4 * laws);
        QVERIFY(hosted.view);
        QVERIFY(hosted.showWindow(first, shown));
        auto* cScan = static_cast<CScanView*>(hosted.view.get());
        gateOverTheHoles(*cScan);
        QCOMPARE(hosted.draw(shown * laws).size(), shown * laws);

        CursorList& cursors = hosted.view->cursors();
        const QString id = cursors.addRectBoxCursor(-1, true);
        auto* box = qobject_cast<BoxCursorBase*>(cursors.at(cursors.indexOfId(id)));
        QVERIFY(box);
        // Law l fills the l-th of the law axis' equal bands, as the picture draws it.
        float low = 0.0f;
        float high = 0.0f;
        hosted.view->verticalValueRange(low, high);
        QVERIFY(high != low);
        const auto lawValue = [&](int law) { return low + (double(high) - low) * (law + 0.5) / laws; };
        const auto scanValue = [&](int k) { return encoderMode == 0 ? double(k) : scanAxisPosition(file, k); };
        const int l0 = 1;
        const int l1 = laws - 2;
        {
            ParamSysLocker locker(false);
            hmi::model::CursorNode* node = box->node();
            node->styles.first.setCoordinate(node->point(0), scanValue(k0));
            node->styles.second.setCoordinate(node->point(0), lawValue(l0));
            node->styles.first.setCoordinate(node->point(3), scanValue(k1));
            node->styles.second.setCoordinate(node->point(3), lawValue(l1));
        }
        cursors.updateCursors();
        const StoredBox expected = storedBox(file, k0, k1, l0, l1, cScan->gateFirst(), cScan->gateEnd());
        QVERIFY(expected.strongest > expected.weakest);

        // The next picture's result reaches the box.
        hosted.view->refresh();
        const auto node = [box] { return dynamic_cast<hmi::model::AnnotationCursorNode*>(box->node()); };
        const double strongest = expected.strongest * 100.0 / 16377.0;
        // The box's values come as its cells do: the strongest can be there before the
        // weakest.
        const auto measured = [&] {
            ParamSysLocker locker;
            return !node()->evalAmplitude1.isUnset() && std::abs(node()->evalAmplitude1.value() - strongest) < 1e-9
                   && std::abs(node()->minimumAmplitude.value() - expected.weakest * 100.0 / 16377.0) < 1e-9;
        };
        QTRY_VERIFY_WITH_TIMEOUT(measured(), flowTimeoutMs);
        int law = -1;
        double scanPosition = 0.0;
        {
            ParamSysLocker locker;
            QVERIFY(std::abs(node()->minimumAmplitude.value() - expected.weakest * 100.0 / 16377.0) < 1e-9);
            QVERIFY(std::abs(node()->evalAmplitude2.value() - expected.mean) < 1e-9);
            QVERIFY(std::abs(node()->standardDeviation.value() - expected.deviation) < 1e-9);
            law = node()->evalMeasurements1.pathIndex->value();
            scanPosition = node()->evalMeasurements1.pointY->value();
        }

        // The scan axis: one cell per shown frame, the first frame's in the middle of the first.
        const double step = scanValue(1) - scanValue(0);
        float scanLow = 0.0f;
        float scanHigh = 0.0f;
        hosted.view->horizontalValueRange(scanLow, scanHigh);
        const double span = double(scanHigh) - scanLow;
        QVERIFY2(std::abs(span - shown * step) < 1e-3 * std::abs(step),
                 qPrintable(QStringLiteral("the scan axis spans %1 for %2 frames").arg(span).arg(shown)));
        QVERIFY(std::abs(scanLow + step / 2.0 - scanValue(first)) < 1e-3 * std::abs(step));

        // The maximum's record: on the strongest cell's law and frame.
        int k = -1;
        for (int i = 0; i < positionCount(); ++i)
            if (std::abs(scanValue(i) - scanPosition) < std::abs(step) / 4.0)
                k = i;
        const QString where = QStringLiteral("the maximum's record on law %1 at %2").arg(law).arg(scanPosition);
        QVERIFY2(k >= k0 && k <= k1 && law >= l0 && law <= l1, qPrintable(where));
        QVERIFY2(storedBox(file, k, k, law, law, cScan->gateFirst(), cScan->gateEnd()).strongest == expected.strongest,
                 qPrintable(where));
        // ... and on the pixel that shows that cell.
        int x = -1;
        int y = -1;
        hosted.view->measurementToPixel(node()->evalMeasurements1, x, y);
        QCOMPARE(laidOutAt(*hosted.view, x, y, laws), QPoint(k - first, law));
    }

    // At the position nearest a crossing, the B-scan's line of that law holds its
    // strongest sample past the wedge echo at the hole's time of flight (within a quarter
    // period of the pulse's carrier), and the metal-path scan of the first law shows the
    // B-scan's first line at that position.
    void bScanEchoAtLawAndTime_data()
    {
        QTest::addColumn<int>("law");
        QTest::addColumn<int>("hole");
        const int laws = lawCount();
        // The steepest and the flattest law, and one between, against shallow and deep
        // holes whose echoes lie inside the recorded samples.
        QTest::newRow("first law, second hole") << 0 << 1;
        QTest::newRow("first law, third hole") << 0 << 2;
        QTest::newRow("middle law, second hole") << laws / 2 << 1;
        QTest::newRow("last law, first hole") << laws - 1 << 0;
    }
    void bScanEchoAtLawAndTime()
    {
        QFETCH(int, law);
        QFETCH(int, hole);
        FileNode* file = openFile(runFile("vldata"));
        const sampledata::PlateSetup setup = plate();
        const int laws = lawCount();
        const Crossing c = crossing(law, hole);
        const int position = int(std::lround(c.position / setup.positionStep));
        QVERIFY(position >= 0 && position < positionCount());

        Hosted bScan(file, BScanView::typeCode, 4 * laws, setup.samples / 4);
        QVERIFY(bScan.view);
        QVERIFY(bScan.standCursorOn(position));
        // The B-scan shows the frame its cursor stands on, as stored.
        const QVector<qint16> section = storedFrame(file, position);
        QCOMPARE(section.size(), laws * setup.samples);
        QVERIFY2(bScan.drawUntil(section), "the B-scan never showed the frame its cursor stands on");
        bScan.saveGrab(QStringLiteral("bscan-law%1-hole%2").arg(law).arg(hole));

        // Past the interface echo (and its pulse's tail) only the hole echoes remain above the noise.
        const int from = std::max(0, sampleOfTime(1.0));
        int best = -1;
        int bestMagnitude = -1;
        for (int s = from; s < setup.samples; ++s) {
            const int magnitude = std::abs(int(section[law * setup.samples + s]));
            if (magnitude > bestMagnitude) {
                bestMagnitude = magnitude;
                best = s;
            }
        }
        const int expected = sampleOfTime(c.time);
        QVERIFY(expected > from && expected < setup.samples);
        const int quarterPeriod = int(std::ceil(setup.samplingRate / setup.frequency / 4.0));
        QVERIFY2(std::abs(best - expected) <= quarterPeriod + 1,
                 qPrintable(QStringLiteral("peak at sample %1, the hole's time of flight at %2").arg(best).arg(expected)));
        QVERIFY(bestMagnitude > 10 * setup.noise * 32767);

        Hosted metalPath(file, MetalPathScanView::typeCode, 32, setup.samples / 4);
        QVERIFY(metalPath.view);
        QVERIFY(metalPath.showWindow(position, 10));
        metalPath.view->refresh();
        QVector<qint16> lines;
        const bool shown = QTest::qWaitFor(
            [&] {
                lines = metalPath.held();
                return lines.size() == 10 * setup.samples && lines.mid(0, setup.samples) == section.mid(0, setup.samples);
            },
            flowTimeoutMs);
        metalPath.saveGrab(QStringLiteral("metalpath-at%1").arg(position));
        QVERIFY2(shown, "the metal-path scan's first line never showed the B-scan's first law");
    }

    // A measurement at a hole's echo maps onto the pixel that shows the echo, in each
    // orientation: in the B-scan the echo's law and its sample within one pixel's samples
    // (the sample lands on its nearest pixel), in the metal-path scan its position in the
    // window and its sample alike, in the C-scan gated over the holes the law's peak at
    // its position.
    void measurementOnTheEcho_data()
    {
        QTest::addColumn<int>("orientation");
        for (int orientation = 0; orientation <= 3; ++orientation)
            QTest::addRow("orientation %d", orientation) << orientation;
    }
    void measurementOnTheEcho()
    {
        QFETCH(int, orientation);
        FileNode* file = openFile(runFile("vldata"));
        const sampledata::PlateSetup setup = plate();
        const int laws = lawCount();
        const int positions = positionCount();
        // A law off the middle, so that a pixel mirrored across the laws shows another law.
        const int law = 0;
        const Crossing c = crossing(law, 1);
        const int position = int(std::lround(c.position / setup.positionStep));
        QVERIFY(position >= 0 && position < positions);
        const bool turned = orientation >= 2;
        const auto hosted = [&](int code, int lines, int along) {
            return std::make_unique<Hosted>(file, code, turned ? along : lines, turned ? lines : along, orientation);
        };

        // Four pixels per law, four samples per pixel.
        const int samplesPerPixel = 4;
        const std::unique_ptr<Hosted> bScan = hosted(BScanView::typeCode, 4 * laws, setup.samples / samplesPerPixel);
        QVERIFY(bScan->view);
        QCOMPARE(bScan->view->orientation(), orientation);
        QVERIFY(bScan->standCursorOn(position));
        const QVector<qint16> section = storedFrame(file, position);
        QVERIFY2(bScan->drawUntil(section), "the B-scan never showed the frame its cursor stands on");
        const int echo = strongestSamplePastWedge(section, law);
        QVERIFY(echo > 0);
        hmi::model::CursorMeasurements* point = placeMeasurement(*bScan->view, law, echo);
        QVERIFY2(point, "the B-scan's cursor did not take the echo's law and sample");
        int x = -1;
        int y = -1;
        bScan->view->measurementToPixel(*point, x, y);
        const QPoint shown = laidOutAt(*bScan->view, x, y, setup.samples);
        const QString where = QStringLiteral("echo of law %1 at sample %2: pixel (%3, %4) shows law %5, sample %6")
                                  .arg(law)
                                  .arg(echo)
                                  .arg(x)
                                  .arg(y)
                                  .arg(shown.x())
                                  .arg(shown.y());
        QVERIFY2(shown.x() == law && std::abs(shown.y() - echo) <= samplesPerPixel, qPrintable(where));

        // The metal-path scan of the law, its window three positions before the echo's.
        const std::unique_ptr<Hosted> metalPath = hosted(MetalPathScanView::typeCode, 40, setup.samples / samplesPerPixel);
        QVERIFY(metalPath->view);
        QVERIFY(metalPath->showWindow(position - 3, 10));
        point = placeMeasurement(*metalPath->view, law, echo, scanAxisPosition(file, position));
        QVERIFY2(point, "the metal-path scan's cursor did not take the echo's law, sample and position");
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QVector<qint16> lines = metalPath->held();
                return lines.size() == 10 * setup.samples
                       && lines.mid(3 * setup.samples, setup.samples) == section.mid(law * setup.samples, setup.samples);
            },
            flowTimeoutMs));
        x = -1;
        y = -1;
        metalPath->view->measurementToPixel(*point, x, y);
        const QPoint metalShown = laidOutAt(*metalPath->view, x, y, setup.samples);
        const QString metalWhere = QStringLiteral("echo at sample %1, position 3 of the window: pixel (%2, %3) shows "
                                                  "position %4, sample %5")
                                       .arg(echo)
                                       .arg(x)
                                       .arg(y)
                                       .arg(metalShown.x())
                                       .arg(metalShown.y());
        QVERIFY2(metalShown.x() == 3 && std::abs(metalShown.y() - echo) <= samplesPerPixel, qPrintable(metalWhere));

        // Gated from just before the shallowest hole echo of the law to just after its deepest.
        const std::unique_ptr<Hosted> cScan = hosted(CScanView::typeCode, 2 * positions, 4 * laws);
        QVERIFY(cScan->view);
        QVERIFY(cScan->showWindow(0, positions));
        double earliest = 1e9;
        double latest = 0.0;
        for (int hole = 0; hole < int(setup.holes.size()); ++hole) {
            earliest = std::min(earliest, crossing(law, hole).time);
            latest = std::max(latest, crossing(law, hole).time);
        }
        static_cast<CScanView*>(cScan->view.get())->setGate(sampleOfTime(earliest - 0.5), sampleOfTime(latest + 0.5));
        // The peak nearest the crossing, at its position along the scan axis.
        const QVector<qint16> plan = cScan->draw(positions * laws);
        QCOMPARE(plan.size(), positions * laws);
        int peak = position;
        for (int k = std::max(0, position - 2); k <= std::min(positions - 1, position + 2); ++k)
            if (std::abs(int(plan[k * laws + law])) > std::abs(int(plan[peak * laws + law])))
                peak = k;
        QVERIFY(std::abs(int(plan[peak * laws + law])) > 10 * setup.noise * 32767);
        point = placeMeasurement(*cScan->view, law, echo, scanAxisPosition(file, peak));
        QVERIFY2(point, "the C-scan's cursor did not take the echo's law and position");
        // The cursor's row is the picture's: the same frames again.
        QVERIFY(cScan->drawUntil(plan));
        x = -1;
        y = -1;
        cScan->view->measurementToPixel(*point, x, y);
        const QPoint peakShown = laidOutAt(*cScan->view, x, y, laws);
        const QString peakWhere = QStringLiteral("peak of law %1 at position %2: pixel (%3, %4) shows position %5, law %6")
                                      .arg(law)
                                      .arg(peak)
                                      .arg(x)
                                      .arg(y)
                                      .arg(peakShown.x())
                                      .arg(peakShown.y());
        QVERIFY2(peakShown == QPoint(peak, law), qPrintable(peakWhere));
        cScan->saveGrab(QStringLiteral("cscan-measurement-orientation%1").arg(orientation));
        bScan->saveGrab(QStringLiteral("bscan-measurement-orientation%1").arg(orientation));
    }

    // The slice C-scan and the line C-scan place a measured point where the C-scan does:
    // on the pixel that shows its position along the scan axis and its law across, in each
    // orientation. The point lies off the picture's middles, so that a mirrored pixel shows
    // another cell.
    void sliceCScanMeasurement_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        for (int code : {SliceCScanView::typeCode, LineCScanView::typeCode})
            for (int orientation = 0; orientation <= 3; ++orientation)
                QTest::addRow("%d, orientation %d", code, orientation) << code << orientation;
    }
    void sliceCScanMeasurement()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        FileNode* file = openFile(runFile("vldata"));
        const int laws = lawCount();
        const int positions = positionCount();
        const bool turned = orientation >= 2;
        Hosted hosted(file, code, turned ? 4 * laws : 2 * positions, turned ? 2 * positions : 4 * laws,
                      orientation);
        QVERIFY(hosted.view);
        QCOMPARE(hosted.view->orientation(), orientation);
        QVERIFY(hosted.showWindow(0, positions));
        const int law = 1;
        const int position = positions / 3;
        hmi::model::CursorMeasurements* point =
            placeMeasurement(*hosted.view, law, plate().samples / 2, scanAxisPosition(file, position));
        QVERIFY2(point, "the slice C-scan's cursor did not take the law and position");
        QCOMPARE(hosted.draw(positions * laws).size(), positions * laws);
        int x = -1;
        int y = -1;
        hosted.view->measurementToPixel(*point, x, y);
        const QPoint shown = laidOutAt(*hosted.view, x, y, laws);
        QVERIFY2(shown == QPoint(position, law), qPrintable(QStringLiteral("pixel (%1, %2) shows position %3, law %4")
                                                                .arg(x)
                                                                .arg(y)
                                                                .arg(shown.x())
                                                                .arg(shown.y())));
        // The sample's laws are beam angles: the ruler across the positions shows degrees,
        // the one along them does not.
        const int lawUnit = turned ? hosted.view->horizontalAxisUnit() : hosted.view->verticalAxisUnit();
        const int positionUnit = turned ? hosted.view->verticalAxisUnit() : hosted.view->horizontalAxisUnit();
        QCOMPARE(lawUnit, int(hmi::Degrees));
        QVERIFY(positionUnit != int(hmi::Degrees));
    }

    // A scroll or a zoom through the view node draws the new window without being asked:
    // the C-scan's lines move with the first shown position, and a zoom changes their count.
    void windowChangeRedraws_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("zoomOut");
        QTest::newRow("scroll forward") << 5 << false;
        QTest::newRow("scroll back") << -3 << false;
        QTest::newRow("zoom out") << 0 << true;
    }
    void windowChangeRedraws()
    {
        QFETCH(int, delta);
        QFETCH(bool, zoomOut);
        FileNode* file = openFile(runFile("vldata"));
        const int laws = lawCount();
        Hosted hosted(file, CScanView::typeCode, 40, 4 * laws);
        QVERIFY(hosted.view);
        QVERIFY(hosted.showWindow(10, 20));
        const QVector<qint16> before = hosted.draw(20 * laws);
        QCOMPARE(before.size(), 20 * laws);
        if (zoomOut)
            hosted.scanView()->zoomAt(15, ScanImageView::wheelZoomOut);
        else
            hosted.scanView()->scrollBy(delta);
        int first = 0;
        int shown = 0;
        {
            ParamSysLocker locker;
            first = hosted.view->viewNode()->settings.rangeInputRef.value();
            shown = hosted.view->viewNode()->settings.rangeInputIndex.value();
        }
        QVERIFY(first != 10 || shown != 20);
        QVector<qint16> after;
        QVERIFY(QTest::qWaitFor(
            [&] {
                after = hosted.held();
                return after.size() == shown * laws && after != before;
            },
            flowTimeoutMs));
        // Positions both windows show hold the same values.
        const int from = std::max(first, 10);
        const int to = std::min(first + shown, 30);
        QVERIFY(to > from);
        for (int k = from; k < to; ++k)
            QCOMPARE(after.mid((k - first) * laws, laws), before.mid((k - 10) * laws, laws));
    }

    // A change of any of the inspection's nine defect-zone settings asks a scan image view
    // for its picture again; another inspection setting does not.
    void defectZoneSettingRedraws_data()
    {
        QTest::addColumn<int>("setting"); // index into defectZoneSettings, -1 another one
        QTest::addColumn<bool>("redrawn");
        const char* names[] = {"bonding reference",  "lowest depth",     "highest depth",
                               "detection mode",     "lowest amplitude", "highest amplitude",
                               "absolute amplitude", "attenuation",      "inverted attenuation"};
        for (int i = 0; i < 9; ++i)
            QTest::newRow(names[i]) << i << true;
        QTest::newRow("another setting") << -1 << false;
    }
    void defectZoneSettingRedraws()
    {
        QFETCH(int, setting);
        QFETCH(bool, redrawn);
        FileNode* file = openFile(runFile("vldata"));
        const int laws = lawCount();
        Hosted hosted(file, CScanView::typeCode, 40, 30);
        QVERIFY(hosted.view);
        QVERIFY(hosted.showWindow(0, 10));
        QCOMPARE(hosted.draw(10 * laws).size(), 10 * laws);
        // Whatever the first picture still has on its way arrives before the change.
        QTest::qWait(300);
        QSignalSpy applied(hosted.view->worker(), &ViewWorkerThread::resultApplied);
        {
            ParamSysLocker locker(false);
            hmi::model::InspectionNode& inspection = *file->config()->inspection();
            const QList<hmi::param::Param*> settings = ScanImageView::defectZoneSettings(inspection);
            QCOMPARE(settings.size(), 9);
            hmi::param::Param* leaf = setting >= 0 ? settings.at(setting) : inspection.annotationFlagA();
            QVERIFY(!settings.contains(inspection.annotationFlagA()));
            // The detection mode is an enumeration: chosen by its index.
            const bool changed = leaf == inspection.annotationDetectionMode()
                ? inspection.chooseAnnotationDetectionMode(inspection.annotationDetectionMode()->toVariant().toInt() == 0)
                : changeValue(leaf);
            QVERIFY2(changed, qPrintable(leaf->objectName()));
        }
        // A wait short enough that nine rows of a view that never redraws end within the
        // test function's watchdog.
        if (redrawn)
            QTRY_VERIFY_WITH_TIMEOUT(applied.count() > 0, 10000);
        else {
            QTest::qWait(500);
            QCOMPARE(applied.count(), 0);
        }
    }

    // The C-scan's gate is held to the A-scan; an empty or inverted one takes the whole
    // A-scan (the recording's scan has no data window in use).
    void cScanGate_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("usedFirst");
        QTest::addColumn<int>("usedEnd");
        const int samples = plate().samples;
        QTest::newRow("inside") << 100 << 200 << 100 << 200;
        QTest::newRow("before the start") << -50 << 300 << 0 << 300;
        QTest::newRow("past the end") << samples - 10 << samples + 500 << samples - 10 << samples;
        QTest::newRow("wholly past the end") << samples + 10 << samples + 20 << samples << samples;
        QTest::newRow("inverted") << 300 << 100 << 0 << samples;
        QTest::newRow("empty") << 0 << 0 << 0 << samples;
    }
    void cScanGate()
    {
        QFETCH(int, first);
        QFETCH(int, end);
        QFETCH(int, usedFirst);
        QFETCH(int, usedEnd);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, CScanView::typeCode, 40, 30);
        QVERIFY(hosted.view);
        auto* cScan = static_cast<CScanView*>(hosted.view.get());
        cScan->setGate(first, end);
        QCOMPARE(cScan->gateFirst(), usedFirst);
        QCOMPARE(cScan->gateEnd(), usedEnd);
        // A gate without samples draws nothing.
        StageRecord record;
        hosted.view->fillCursorRequest(record);
        QCOMPARE(record.value<AccumulatorSettings>().limit > 0, usedEnd > usedFirst);
    }

    // The B-scan asks for the one frame at the window's start, the C-scan and the
    // metal-path scan for every shown position from it, on the index row of their cursor:
    // a row holds as many frames as the encoder's scan axis has points (the recording has
    // one row, so a later row's frames lie past its end). The B-scan takes no row.
    // The metal-path scan's lines are the followed cursor's law while the view node's
    // lawOverride is on, the first law while it is off.
    void metalPathLawOverride()
    {
        FileNode* file = openFile(runFile("vldata"));
        const int samples = plate().samples;
        const int law = lawCount() - 2;
        const int first = positionCount() / 2;
        Hosted hosted(file, MetalPathScanView::typeCode, 32, samples / 4);
        QVERIFY(hosted.view);
        const int shown = positionCount() / 5;
        QVERIFY(hosted.showWindow(first, shown));
        {
            ParamSysLocker locker(false);
            // The recording's scan has no index geometry of its own: one record per law.
            auto* values = hmi::model::ScanValuesRecord::of(hosted.view->viewNode()->scan());
            values->intMember(hmi::model::ScanValuesRecord::StepCount).setValue(samples);
            values->intMember(hmi::model::ScanValuesRecord::RecordCount).setValue(lawCount() + 1);
            values->doubleMember(hmi::model::ScanValuesRecord::PathStep).setValue(double(samples));
            QVector<double> edges;
            for (int i = 0; i <= lawCount() + 1; ++i)
                edges.append(double(i));
            values->indexGeometry().setRecords(cursortest::geometryOver(edges, false));
            hmi::model::CursorMeasurements* point = hosted.view->boundCursorNode()->point(0);
            point->setPositionFromView(0, 0);
            point->xIndex->setValue(0);
            point->pathIndex->setValue(law);
            QCOMPARE(point->pathIndex->value(), law);
        }
        const QVector<qint16> frame = storedFrame(file, first);
        QCOMPARE(frame.size(), lawCount() * samples);
        const auto firstLineIs = [&](int shownLaw) {
            hosted.view->refresh();
            return QTest::qWaitFor(
                [&] {
                    const QVector<qint16> lines = hosted.held();
                    return lines.size() == shown * samples
                        && lines.mid(0, samples) == frame.mid(shownLaw * samples, samples);
                },
                flowTimeoutMs);
        };
        QVERIFY(firstLineIs(law));
        {
            ParamSysLocker locker(false);
            ViewNode* node = hosted.view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            auto* follow = hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(
                node->settings, hmi::model::ViewRoleDefinitions::LawOverride);
            QVERIFY(follow && follow->setValue(false));
        }
        QVERIFY(firstLineIs(0));
    }

    void neededFrames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("askedCount");
        QTest::addColumn<int>("rowsOn"); // rows of the scan axis before the first frame asked
        const int positions = positionCount();
        // The B-scan asks for the frame its cursor stands on: the test puts the cursor on
        // the window's first position, on the row given.
        QTest::newRow("B-scan") << BScanView::typeCode << 5 << 10 << 0 << 1 << 0;
        QTest::newRow("B-scan, second row") << BScanView::typeCode << 5 << 10 << 1 << 1 << 1;
        QTest::newRow("C-scan") << CScanView::typeCode << 5 << 10 << 0 << 10 << 0;
        QTest::newRow("metal path") << MetalPathScanView::typeCode << 12 << 20 << 0 << 20 << 0;
        QTest::newRow("C-scan, whole scan") << CScanView::typeCode << 0 << positions << 0 << positions << 0;
        QTest::newRow("C-scan, second row") << CScanView::typeCode << 5 << 10 << 1 << 10 << 1;
        QTest::newRow("metal path, third row") << MetalPathScanView::typeCode << 12 << 20 << 2 << 20 << 2;
        QTest::newRow("C-scan, row below 0") << CScanView::typeCode << 5 << 10 << -1 << 10 << 0;
        QTest::newRow("top, third row") << TopView::typeCode << 10 << 10 << 2 << 10 << 2;
        QTest::newRow("end, second row") << EndView::typeCode << 3 << 12 << 1 << 12 << 1;
        QTest::newRow("slice top, third row") << SliceTopView::typeCode << 10 << 10 << 2 << 10 << 2;
        QTest::newRow("slice end") << SliceEndView::typeCode << 0 << 12 << 0 << 12 << 0;
    }
    void neededFrames()
    {
        QFETCH(int, code);
        QFETCH(int, first);
        QFETCH(int, shown);
        QFETCH(int, row);
        QFETCH(int, askedCount);
        QFETCH(int, rowsOn);
        FileNode* file = openFile(runFile("vldata"));
        int rowLength = 0;
        {
            ParamSysLocker locker;
            rowLength = file->config()->encoderSetup()->scanAxis()->count()->value();
        }
        QVERIFY(rowLength >= positionCount());
        const int askedFirst = first + rowsOn * rowLength;
        Hosted hosted(file, code, 40, 30);
        QVERIFY(hosted.view);
        QVERIFY(hosted.showWindow(first, shown));
        {
            ParamSysLocker locker(false);
            hmi::model::CursorMeasurements* point = hosted.view->boundCursorNode()->point(0);
            point->xIndex->setValue(row);
            QCOMPARE(point->xIndex->value(), row);
            if (code == BScanView::typeCode)
                point->yIndex->setValue(first);
        }
        const QList<qint64> frames = askedFrames(*hosted.view);
        QCOMPARE(frames.size(), askedCount);
        for (int k = 0; k < askedCount; ++k)
            QCOMPARE(frames[k], qint64(askedFirst + k));
    }

    // A box kind made as a sheet or the views tree makes it (no cursor to follow) follows
    // a box of its own, laid over the beams from above the shallowest hole down to short of
    // the back wall, and shows the holes: the top family's column at the middle law's x of
    // a hole peaks at the position where that law's ray meets it, the end family's row at
    // that position peaks at the hole's depth (within one position, one column).
    void ownBoxShowsTheHoles_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("top") << TopView::typeCode;
        QTest::newRow("end") << EndView::typeCode;
        QTest::newRow("slice top") << SliceTopView::typeCode;
        QTest::newRow("slice end") << SliceEndView::typeCode;
    }
    void ownBoxShowsTheHoles()
    {
        QFETCH(int, code);
        FileNode* file = openFile(runFile("vldata"));
        const sampledata::PlateSetup setup = plate();
        const int positions = positionCount();
        Hosted hosted(file, code, 2 * positions, 48);
        QVERIFY(hosted.view);
        QVERIFY(hosted.showWindow(0, positions));
        ExtractionBox box;
        {
            ParamSysLocker locker;
            hmi::model::CursorNode* cursor = hosted.view->boundCursorNode();
            QVERIFY(cursor);
            QCOMPARE(cursor->points->elementCount(), 4);
            box.x0 = ViewBase::boxPointCoordinate(cursor, 0, 0);
            box.x2 = ViewBase::boxPointCoordinate(cursor, 2, 0);
            box.z0 = ViewBase::boxPointCoordinate(cursor, 0, 2);
            box.z1 = ViewBase::boxPointCoordinate(cursor, 1, 2);
        }
        double shallowest = setup.thickness;
        double deepest = 0.0;
        for (const sampledata::SideDrilledHole& h : setup.holes) {
            shallowest = std::min(shallowest, h.depth - setup.holeRadius());
            deepest = std::max(deepest, h.depth + setup.holeRadius());
        }
        QVERIFY2(box.z0 <= shallowest && box.z1 >= deepest && box.z1 < setup.thickness && box.x2 > box.x0,
                 qPrintable(QStringLiteral("box x [%1, %2] z [%3, %4]").arg(box.x0).arg(box.x2).arg(box.z0).arg(box.z1)));
        DataLayoutRecord record;
        hosted.view->buildExtractionLayout(record);
        const int columns = record.gateTables.size();
        QVERIFY(columns > 1);
        const QList<qint64> frames = askedFrames(*hosted.view);
        QCOMPARE(int(frames.size()), positions);
        const QVector<qint16> picture = hosted.draw(positions * columns);
        hosted.saveGrab(QStringLiteral("own-box-%1").arg(code));
        QCOMPARE(picture.size(), positions * columns);
        QVERIFY(std::any_of(picture.begin(), picture.end(), [&](qint16 v) { return v != picture.first(); }));
        const auto at = [&](int row, int column) { return std::abs(int(picture[row * columns + column])); };
        const bool top = code == TopView::typeCode || code == SliceTopView::typeCode;
        const double start = top ? box.x0 : box.z0;
        const double pitch = ((top ? box.x2 : box.z1) - start) / columns;
        const int law = lawCount() / 2;
        const double beta = lawAngle(setup, law) * pi / 180.0;
        const double alpha = incidence(setup, lawAngle(setup, law));
        constexpr int noShift = std::numeric_limits<int>::min();
        int shift = noShift;
        int seen = 0;
        for (int hole = 0; hole < int(setup.holes.size()); ++hole) {
            const sampledata::SideDrilledHole& h = setup.holes[size_t(hole)];
            const int row = int(std::lround(crossing(law, hole).position / setup.positionStep));
            // The hole's near side on the law's ray, from the array's middle.
            const double along = h.depth - setup.holeRadius() * std::cos(beta);
            const double x = setup.wedgeHeight * std::tan(alpha) + along * std::tan(beta);
            const double place = top ? x : along;
            const int column = int(std::floor((place - start) / pitch));
            if (row < 2 || row >= positions - 2 || column < 2 || column >= columns - 2)
                continue;
            // The top family's columns count x from the probe's reference point, which the
            // plate's table does not place against the array's middle: the first hole's
            // streak gives that offset (in positions), the others must keep it. The end
            // family's columns count depth, which needs no offset.
            if (top && shift == noShift) {
                int best = -1;
                for (int r = 0; r < positions; ++r)
                    if (at(r, column) > best) {
                        best = at(r, column);
                        shift = r - row;
                    }
                QVERIFY2(std::abs(shift) <= 8, qPrintable(QStringLiteral("hole %1 lies %2 positions off").arg(hole).arg(shift)));
                continue;
            }
            // The strongest value near the expected place: along the positions (top) or the
            // depths (end), a hole's width either side.
            const int expected = top ? row + shift : column;
            const int reach = top ? 3 : std::max(2, int(std::ceil(setup.holeDiameter / pitch)));
            int best = -1;
            int bestAt = -1;
            for (int k = -reach; k <= reach; ++k) {
                const int r = top ? expected + k : row;
                const int c = top ? column : column + k;
                if (r < 0 || r >= positions || c < 0 || c >= columns)
                    continue;
                if (at(r, c) > best) {
                    best = at(r, c);
                    bestAt = top ? r : c;
                }
            }
            QVERIFY2(best > 10 * setup.noise * sampledata::fullScaleCounts,
                     qPrintable(QStringLiteral("hole %1: %2 at most near row %3, column %4").arg(hole).arg(best).arg(row).arg(column)));
            const int slack = top ? 1 : 1 + int(std::ceil(0.5 / pitch));
            QVERIFY2(std::abs(bestAt - expected) <= slack,
                     qPrintable(QStringLiteral("hole %1 peaks at %2, expected %3").arg(hole).arg(bestAt).arg(expected)));
            ++seen;
        }
        QVERIFY(seen >= 2);
    }

    // The top and end views and their slices: each line is a shown position of the
    // cursor's row, each value the strongest sample of the recorded frame inside one column
    // of the cursor's box (along x for the top family, along z for the end family).
    void boxProjections_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("top") << TopView::typeCode;
        QTest::newRow("end") << EndView::typeCode;
        QTest::newRow("slice top") << SliceTopView::typeCode;
        QTest::newRow("slice end") << SliceEndView::typeCode;
        QTest::newRow("line top") << LineTopView::typeCode;
        QTest::newRow("line end") << LineEndView::typeCode;
    }
    void boxProjections()
    {
        QFETCH(int, code);
        FileNode* file = openFile(runFile("vldata"));
        const int positions = positionCount();
        Hosted hosted(file, code, 2 * positions, 48);
        QVERIFY(hosted.view);
        QVERIFY(hosted.showWindow(0, positions));
        QVERIFY(placeBox(*hosted.view));
        // The columns as the box lies once placed (its corners settle on the beams).
        DataLayoutRecord record;
        hosted.view->buildExtractionLayout(record);
        const int columns = record.gateTables.size();
        QVERIFY(columns > 1);
        // The top and end views and the slices show the window's positions, the line views
        // every position of the row.
        const QList<qint64> frames = askedFrames(*hosted.view);
        QVERIFY(frames.size() >= positions);
        const QVector<qint16> picture = hosted.draw(int(frames.size()) * columns);
        hosted.saveGrab(QStringLiteral("box-projection-%1").arg(code));
        QCOMPARE(picture.size(), int(frames.size()) * columns);
        int echoes = 0;
        const sampledata::PlateSetup setup = plate();
        for (int k = 0; k < frames.size(); ++k) {
            QCOMPARE(frames[k], qint64(k));
            const QVector<qint16> frame = storedFrame(file, k);
            QVERIFY(!frame.isEmpty());
            for (int c = 0; c < columns; ++c) {
                const int expected = strongestMagnitude(frame, record.gateTables[c]);
                QCOMPARE(std::abs(int(picture[k * columns + c])), expected);
                if (expected > 10 * setup.noise * 32767)
                    ++echoes;
            }
        }
        // The box lies on the middle law's sound path: some columns see more than noise.
        QVERIFY(echoes > 0);
        // A slice keeps the picture's lines in its sample array, one row per position.
        if (auto* slice = dynamic_cast<CursorSliceView*>(hosted.view.get())) {
            const auto heldSlice = [&] {
                ViewLocker locker(slice);
                const ScanImageView::RenderParams& p = slice->renderParams();
                QVector<qint16> rows;
                if (!p.samples || p.counters[0] < positions || p.stride < columns)
                    return rows;
                for (int k = 0; k < positions; ++k)
                    rows += QVector<qint16>(p.samples + k * p.stride, p.samples + k * p.stride + columns);
                return rows;
            };
            QTRY_COMPARE(heldSlice(), picture);
        }
        // Across the positions the top family's rulers span the box's x extent (its
        // points 0 and 2), the end family's its depth (points 0 and 1), as the columns do.
        const bool top = code == TopView::typeCode || code == SliceTopView::typeCode || code == LineTopView::typeCode;
        QCOMPARE(hosted.view->orientation(), 0);
        float low = 0.0f;
        float high = 0.0f;
        hosted.view->verticalValueRange(low, high);
        double first = 0.0;
        double last = 0.0;
        {
            ParamSysLocker locker;
            hmi::model::CursorNode* cursor = hosted.view->boundCursorNode();
            first = ViewBase::boxPointCoordinate(cursor, 0, top ? 0 : 2);
            last = ViewBase::boxPointCoordinate(cursor, top ? 2 : 1, top ? 0 : 2);
        }
        QVERIFY(last - first > 0.1);
        QVERIFY2(qAbs(low - first) < 1e-3 && qAbs(high - last) < 1e-3,
                 qPrintable(QStringLiteral("[%1, %2] for [%3, %4]").arg(low).arg(high).arg(first).arg(last)));
    }

    // The kinds that lay one pixel per position of the cursor's index row: along the scan
    // axis pixel p's ruler value is the row's position p (half a step either side of it),
    // over the whole extent whether recorded or not; across, the samples or the laws as the
    // frame view's rulers show them. Orientation 3 turns and mirrors the picture; there the
    // scan axis starts at 12.5 mm, so that a ruler counted from 0 is another.
    void rowRulers_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        for (int code : {LineTraceView::typeCode, LineDepthTraceView::typeCode, LineCScanView::typeCode,
                         LineTopView::typeCode, LineEndView::typeCode, GatedScanViewKind6::typeCode})
            for (int orientation : {0, 3})
                QTest::addRow("%d, orientation %d", code, orientation) << code << orientation;
    }
    void rowRulers()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        FileNode* file = openFile(runFile("vldata"));
        if (orientation == 3) {
            ParamSysLocker locker;
            file->config()->encoderSetup()->axis(0)->start()->setValue(12.5);
        }
        const int along = 3 * positionCount();
        const int across = 70;
        const bool turned = orientation >= 2;
        Hosted hosted(file, code, turned ? across : along, turned ? along : across, orientation);
        QVERIFY(hosted.view);
        QCOMPARE(hosted.view->orientation(), orientation);
        float scanLow = 0.0f, scanHigh = 0.0f, acrossLow = 0.0f, acrossHigh = 0.0f;
        if (turned) {
            hosted.view->verticalValueRange(scanLow, scanHigh);
            hosted.view->horizontalValueRange(acrossLow, acrossHigh);
        } else {
            hosted.view->horizontalValueRange(scanLow, scanHigh);
            hosted.view->verticalValueRange(acrossLow, acrossHigh);
        }
        const double start = scanAxisPosition(file, 0);
        QCOMPARE(start, orientation == 3 ? 12.5 : 0.0);
        const double step = scanAxisPosition(file, 1) - start;
        QVERIFY(step > 0.0);
        QVERIFY2(qAbs(scanLow - (start - step / 2)) < 1e-3 && qAbs(scanHigh - (start + (along - 0.5) * step)) < 1e-3,
                 qPrintable(QStringLiteral("[%1, %2] for %3 positions from %4 by %5")
                                .arg(scanLow)
                                .arg(scanHigh)
                                .arg(along)
                                .arg(start)
                                .arg(step)));
        // The metal-path trace's rulers show the metal path as depth.
        if (code == LineTraceView::typeCode) {
            const hmi::model::StyleHandle style =
                turned ? hosted.view->horizontalAxisStyle() : hosted.view->verticalAxisStyle();
            QCOMPARE(style.kind(), int(hmi::model::StyleKind::ZAxis));
        }
        // The box kinds' rulers across are the box's (boxProjections).
        if (code == LineTopView::typeCode || code == LineEndView::typeCode)
            return;
        Hosted frame(file, FocalLawFrameView::typeCode, 64, 48, 0);
        QVERIFY(frame.view);
        // The frame view lays its samples along x in orientation 0, the laws along y.
        float low = 0.0f, high = 0.0f;
        if (code == LineCScanView::typeCode)
            frame.view->verticalValueRange(low, high);
        else
            frame.view->horizontalValueRange(low, high);
        QVERIFY(high > low);
        QCOMPARE(acrossLow, low);
        QCOMPARE(acrossHigh, high);
    }

    // The line C-scan reads the C-scan's values over the positions of its cursor's index
    // row: line k is position k, each value the strongest sample of a law inside the gate
    // (here the scan's data window around the hole echoes), one value per law.
    void lineCScanPicture()
    {
        FileNode* file = openFile(runFile("vldata"));
        const sampledata::PlateSetup setup = plate();
        const int laws = lawCount();
        const int positions = positionCount();
        const int first = sampleOfTime(crossing(0, 0).time) - 20;
        const int end = first + 160;
        {
            ParamSysLocker locker(false);
            auto* entry = dynamic_cast<hmi::model::ScanEntry*>(file->config()->scans()->children().first());
            QVERIFY(entry && entry->scanObject());
            hmi::model::ScanNode* scan = entry->scanObject();
            QCOMPARE(scan->sampleDivisor().value(), 1);
            scan->dataWindowFlag().setValue(true);
            scan->dataWindowStart().setValue(first);
            scan->dataWindowWidth().setValue(end - first);
        }
        Hosted hosted(file, LineCScanView::typeCode, 2 * positions, 4 * laws);
        QVERIFY(hosted.view);
        const QList<qint64> frames = askedFrames(*hosted.view);
        QCOMPARE(frames.size(), positions);
        const QVector<qint16> picture = hosted.draw(positions * laws);
        hosted.saveGrab(QStringLiteral("line-cscan"));
        QCOMPARE(picture.size(), positions * laws);
        auto* view = static_cast<LineCScanView*>(hosted.view.get());
        QCOMPARE(view->usedGate().first, first);
        QCOMPARE(view->usedGate().end, end);
        int echoes = 0;
        for (int k = 0; k < positions; ++k) {
            QCOMPARE(frames[k], qint64(k));
            const QVector<qint16> frame = storedFrame(file, k);
            QVERIFY(!frame.isEmpty());
            for (int law = 0; law < laws; ++law) {
                QVector<int> gate;
                for (int s = first; s < end; ++s)
                    gate << law * setup.samples + s;
                const int expected = strongestMagnitude(frame, gate);
                QCOMPARE(std::abs(int(picture[k * laws + law])), expected);
                if (expected > 10 * setup.noise * 32767)
                    ++echoes;
            }
        }
        // The gate holds the shallowest hole's echoes: some cells see more than noise.
        QVERIFY(echoes > 0);
        // The pixel of position k and law l shows that value.
        for (int law = 0; law < laws; ++law)
            for (int k = 0; k < positions; k += 5)
                QCOMPARE(laidOutAt(*hosted.view, k, 4 * law + 2, laws), QPoint(k, law));
    }

    // In depth mode each column of the top and end views shows where its strongest
    // sample lies in the box's depth: the code over the box's [z0, z1] at full scale, the
    // sample's depth as a point placed on it reads it (within a sample's step).
    void boxDepths_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("top") << TopView::typeCode;
        QTest::newRow("end") << EndView::typeCode;
        QTest::newRow("line top") << LineTopView::typeCode;
        QTest::newRow("line end") << LineEndView::typeCode;
    }
    void boxDepths()
    {
        QFETCH(int, code);
        FileNode* file = openFile(runFile("vldata"));
        const int positions = positionCount();
        const int samples = plate().samples;
        Hosted hosted(file, code, 2 * positions, 48);
        QVERIFY(hosted.view);
        ViewBase& view = *hosted.view;
        QVERIFY(hosted.showWindow(0, positions));
        QVERIFY(placeBox(view));
        {
            ParamSysLocker locker;
            hmi::model::ViewItemWriteLock write(view.viewNode());
            view.viewNode()->settings.mode2.setValue(1);
        }
        view.setDisplayModeA(1);
        QCOMPARE(view.displayModeA(), 1);
        DataLayoutRecord record;
        view.buildExtractionLayout(record);
        const int columns = record.gateTables.size();
        QVERIFY(columns > 1);
        double z0 = 0.0;
        double z1 = 0.0;
        {
            ParamSysLocker locker;
            z0 = ViewBase::boxPointCoordinate(view.boundCursorNode(), 0, 2);
            z1 = ViewBase::boxPointCoordinate(view.boundCursorNode(), 1, 2);
        }
        QVERIFY(z1 - z0 > 1.0);
        const QVector<qint16> picture = hosted.draw(positions * columns);
        QCOMPARE(picture.size(), positions * columns);
        // Depths of samples as a point of another view's cursor takes them.
        Hosted ascan(file, AScanView::typeCode, 200, 100, 0);
        hmi::model::CursorMeasurements* point = nullptr;
        {
            ParamSysLocker locker;
            point = ascan.view->boundCursorNode()->point(0);
        }
        QHash<int, double> depths;
        const auto depthOf = [&](int index) {
            if (!depths.contains(index)) {
                ParamSysLocker locker(false);
                point->setPositionFromView(index % samples, index / samples);
                depths.insert(index, readMeasurementValues(*point).second);
            }
            return depths.value(index);
        };
        const double fullScale = view.grid().fullScaleCode;
        // Half a sample's depth step of the steepest law, and the code's own rounding.
        const double tolerance = std::abs(depthOf(samples / 2 + 1) - depthOf(samples / 2)) + 2.0 * (z1 - z0) / fullScale;
        for (int k = 0; k < positions; ++k) {
            const QVector<qint16> frame = storedFrame(file, k);
            QVERIFY(!frame.isEmpty());
            for (int c = 0; c < columns; ++c) {
                const QVector<int>& table = record.gateTables[c];
                int strongest = -1;
                for (int index : table)
                    if (frame[index] != -32768 && (strongest < 0 || std::abs(int(frame[index])) > std::abs(int(frame[strongest]))))
                        strongest = index;
                QVERIFY(strongest >= 0);
                const double shown = z0 + picture[k * columns + c] / fullScale * (z1 - z0);
                const double expected = std::clamp(depthOf(strongest), z0, z1);
                QVERIFY2(std::abs(shown - expected) <= tolerance,
                         qPrintable(QStringLiteral("position %1, column %2: sample %3 of law %4 at depth %5 shown "
                                                   "at %6 (code %7)")
                                        .arg(k)
                                        .arg(c)
                                        .arg(strongest % samples)
                                        .arg(strongest / samples)
                                        .arg(expected)
                                        .arg(shown)
                                        .arg(picture[k * columns + c])));
            }
        }
        hosted.saveGrab(QStringLiteral("box-depth-%1").arg(code));
    }

    // A measurement at a hole's echo maps onto the pixel of the top and end views (and
    // their slices) that shows it: the line of the echo's position, the column of the
    // cursor's box its coordinate falls in, in each orientation. The box lies off-centre
    // around the echo, so that a column or position counted from the wrong end shows
    // another.
    void measurementOnTheBoxEcho_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        const QList<QPair<const char*, int>> kinds = {{"top", TopView::typeCode},
                                                      {"end", EndView::typeCode},
                                                      {"slice top", SliceTopView::typeCode},
                                                      {"slice end", SliceEndView::typeCode},
                                                      {"line top", LineTopView::typeCode},
                                                      {"line end", LineEndView::typeCode}};
        for (const auto& kind : kinds)
            for (int orientation = 0; orientation <= 3; ++orientation)
                QTest::addRow("%s, orientation %d", kind.first, orientation) << kind.second << orientation;
    }
    void measurementOnTheBoxEcho()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        FileNode* file = openFile(runFile("vldata"));
        const sampledata::PlateSetup setup = plate();
        const int positions = positionCount();
        const int law = 0;
        const int position = int(std::lround(crossing(law, 1).position / setup.positionStep));
        QVERIFY(position >= 0 && position < positions);
        const bool turned = orientation >= 2;
        const int across = 2 * positions;
        const int along = 48;
        Hosted hosted(file, code, turned ? along : across, turned ? across : along, orientation);
        QVERIFY(hosted.view);
        QCOMPARE(hosted.view->orientation(), orientation);
        QVERIFY(hosted.showWindow(0, positions));
        const QVector<qint16> section = storedFrame(file, position);
        QVERIFY(!section.isEmpty());
        const int echo = strongestSamplePastWedge(section, law);
        QVERIFY(echo > 0);

        // The measured point: a fifth point of the cursor, which the box does not use, at
        // the echo.
        hmi::model::CursorMeasurements* point = nullptr;
        {
            ParamSysLocker locker;
            hmi::model::CursorNode* cursor = hosted.view->boundCursorNode();
            cursor->pointCount.setCount(5u);
            point = cursor->point(4);
            point->setPositionFromView(echo, law);
            point->setClampedPosition(qQNaN(), scanAxisPosition(file, position));
            QCOMPARE(point->pathIndex->value(), law);
            QCOMPARE(point->stepIndex->value(), echo);
            QCOMPARE(point->yIndex->value(), position);
        }
        const MeasurementValues values = readMeasurementValues(*point);
        const QPointF at(values.first, values.second);
        // A quarter of the way into the box along x and along z, in the middle of a column.
        setBox(hosted.view->boundCursorNode(), at.x() - 3.5, at.y() - 2.5, at.x() + 8.5, at.y() + 5.5);
        // The line-sizing rule gives the box its columns.
        DataLayoutRecord record;
        hosted.view->buildExtractionLayout(record);
        const int columns = record.gateTables.size();
        QVERIFY(columns > 1);
        const int echoIndex = law * setup.samples + echo;
        QVERIFY2(std::any_of(record.gateTables.cbegin(), record.gateTables.cend(),
                             [&](const QVector<int>& table) { return table.contains(echoIndex); }),
                 "no column of the box holds the echo");
        const int lines = int(askedFrames(*hosted.view).size());
        QCOMPARE(hosted.draw(lines * columns).size(), lines * columns);

        // The column the point's coordinate falls in, counted over the box's corners as the
        // cursor holds them (the corners move when set, so they are read back).
        const bool topFamily = code == TopView::typeCode || code == SliceTopView::typeCode
                               || code == LineTopView::typeCode;
        const int axis = topFamily ? 0 : 2;
        double low = 0.0;
        double high = 0.0;
        {
            ParamSysLocker locker;
            hmi::model::CursorNode* cursor = hosted.view->boundCursorNode();
            low = ViewBase::boxPointCoordinate(cursor, 0, axis);
            high = ViewBase::boxPointCoordinate(cursor, 3, axis);
        }
        const double coordinate = topFamily ? at.x() : at.y();
        const int column = int(std::floor((coordinate - low) / (high - low) * columns));
        QVERIFY(column >= 0 && column < columns);
        // Away from the middle, so that a column counted from the wrong end is another.
        QVERIFY(2 * column + 1 != columns);

        int x = -1;
        int y = -1;
        hosted.view->measurementToPixel(*point, x, y);
        const QPoint shown = laidOutAt(*hosted.view, x, y, columns);
        const QString where = QStringLiteral("echo of law %1 at sample %2, position %3: pixel (%4, %5) shows "
                                             "position %6, column %7 of %8")
                                  .arg(law)
                                  .arg(echo)
                                  .arg(position)
                                  .arg(x)
                                  .arg(y)
                                  .arg(shown.x())
                                  .arg(shown.y())
                                  .arg(columns);
        QVERIFY2(shown == QPoint(position, column), qPrintable(where));
        // The box's columns take the samples by the beam paths, the point its coordinates by
        // the beams' outlines: both count the sample axis from the exit point.
        QVERIFY2(record.gateTables[column].contains(echoIndex), qPrintable(where));
        hosted.saveGrab(QStringLiteral("box-measurement-%1-orientation%2").arg(code).arg(orientation));
    }

    // A B-scan of several frames puts each frame's laws after the previous frame's: frame
    // f of the picture is every law of the window's f-th recorded frame, as stored. It asks for
    // those frames, hands the count to its image routines and sizes its line storage for
    // them (frames x samples); a count below 1 is 1.
    void bScanOfSeveralFrames_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("heldCount");
        QTest::newRow("three frames") << 3 << 3;
        QTest::newRow("no frames asked") << 0 << 1;
    }
    void bScanOfSeveralFrames()
    {
        QFETCH(int, count);
        QFETCH(int, heldCount);
        FileNode* file = openFile(runFile("vldata"));
        const sampledata::PlateSetup setup = plate();
        const int laws = lawCount();
        const int frameSize = laws * setup.samples;
        const int first = positionCount() / 2;
        Hosted several(file, BScanView::typeCode, 4 * laws, setup.samples / 4);
        QVERIFY(several.view);
        auto* bScan = static_cast<BScanView*>(several.view.get());
        QVERIFY(several.standCursorOn(first));
        bScan->setFrameCount(count);
        QCOMPARE(bScan->frameCount(), heldCount);
        {
            ViewLocker locker(several.view.get());
            QCOMPARE(several.view->grid().samplesPerLine, setup.samples);
            QCOMPARE(several.view->bytesPerLine(), 2 * heldCount * setup.samples);
            QCOMPARE(several.view->image().lineColourCount, heldCount * setup.samples);
        }
        const QList<qint64> frames = askedFrames(*several.view);
        QCOMPARE(frames.size(), heldCount);
        for (int f = 0; f < heldCount; ++f)
            QCOMPARE(frames[f], qint64(first + f));
        QVector<qint16> expected;
        for (int f = 0; f < heldCount; ++f)
            expected += storedFrame(file, first + f);
        QCOMPARE(expected.size(), heldCount * frameSize);
        QVERIFY2(several.drawUntil(expected), "the B-scan never showed its frames side by side as stored");
        {
            ViewLocker locker(several.view.get());
            QCOMPARE(bScan->renderParams().count, heldCount);
        }
        several.saveGrab(QStringLiteral("bscan-frames%1").arg(heldCount));

    }

    // The measurements each kind offers for its followed cursor, in order: the A-scan's
    // three, the B-scan's and the metal-path scan's two, the C-scan's one.
    void boundMeasurements_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("A-scan") << 1 << QList<int>{3, 6, 7};
        QTest::newRow("B-scan") << BScanView::typeCode << QList<int>{3, 7};
        QTest::newRow("C-scan") << CScanView::typeCode << QList<int>{7};
        QTest::newRow("metal-path scan") << MetalPathScanView::typeCode << QList<int>{3, 7};
    }
    void boundMeasurements()
    {
        QFETCH(int, code);
        QFETCH(QList<int>, codes);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, code, 40, 30);
        QVERIFY(hosted.view);
        const QList<MeasurementBinding> bindings = hosted.view->boundMeasurements();
        QList<int> offered;
        for (const MeasurementBinding& binding : bindings) {
            offered << binding.code;
            QVERIFY(!binding.active);
            QCOMPARE(binding.fileId, file->objectName());
            QCOMPARE(binding.cursorId, hosted.view->boundCursorId());
            QVERIFY(!binding.cursorId.isEmpty());
            QCOMPARE(binding.first, 0);
            QCOMPARE(binding.second, 0);
        }
        QCOMPARE(offered, codes);
    }

    // A scan image composes many frames per picture: its worker runs above the others'
    // priority, while the A-scan's inherits its creator's.
    void workerPriorities_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("priority");
        QTest::newRow("B-scan") << 2 << int(QThread::HighPriority);
        QTest::newRow("C-scan") << 7 << int(QThread::HighPriority);
        QTest::newRow("metal-path scan") << 8 << int(QThread::HighPriority);
        QTest::newRow("A-scan") << 1 << int(QThread::InheritPriority);
    }
    void workerPriorities()
    {
        QFETCH(int, code);
        QFETCH(int, priority);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, code, 40, 30);
        QVERIFY(hosted.view);
        QTRY_VERIFY(hosted.view->worker()->isRunning());
        QCOMPARE(int(hosted.view->worker()->priority()), priority);
    }

    // In highlight mode, where its arrow keys scroll, a scan image view draws the edge
    // markers of its orientation over its picture; out of it, none. A view that cannot zoom
    // (the A-scan) has no highlight mode and draws none. The marker is looked for pixel by
    // pixel (its opaque ones), since the picture under it may change between two paints
    // while results arrive.
    void edgeImagesFollowTheOrientation_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QImage>("marker"); // the first of the pair the orientation draws
        QTest::newRow("C-scan, lines along x") << 7 << 0 << true << true << leftEdgeImage();
        QTest::newRow("C-scan, lines along y") << 7 << 2 << true << true << topEdgeImage();
        QTest::newRow("B-scan, lines along x") << 2 << 1 << true << true << leftEdgeImage();
        QTest::newRow("C-scan, out of highlight mode") << 7 << 0 << false << false << leftEdgeImage();
        QTest::newRow("A-scan") << 1 << 0 << true << false << leftEdgeImage();
    }
    void edgeImagesFollowTheOrientation()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        QFETCH(bool, highlight);
        QFETCH(bool, drawn);
        QFETCH(QImage, marker);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, code, 80, 60);
        QVERIFY(hosted.view);
        hosted.view->setOrientation(orientation, true);
        hosted.view->setHighlightMode(true);
        hosted.view->setHighlightMode(highlight);
        QCOMPARE(hosted.view->isHighlightMode(), highlight && code != 1);
        QCOMPARE(hosted.view->edgeImages(), drawn);
        QImage picture(80, 60, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        {
            QPainter painter(&picture);
            hosted.view->paint(&painter);
        }
        // The first marker sits edgeImageMargin in from its edge, centred across (give or
        // take the rounding of the centre).
        const QImage opaqueMarker = marker.convertToFormat(QImage::Format_ARGB32);
        const QPoint centre = orientation < 2
            ? QPoint(edgeImageMargin, (picture.height() - marker.height()) / 2)
            : QPoint((picture.width() - marker.width()) / 2, edgeImageMargin);
        const auto shownAt = [&](QPoint at) {
            int opaque = 0;
            for (int y = 0; y < opaqueMarker.height(); ++y)
                for (int x = 0; x < opaqueMarker.width(); ++x) {
                    const QRgb wanted = opaqueMarker.pixel(x, y);
                    if (qAlpha(wanted) != 255)
                        continue;
                    ++opaque;
                    if (!picture.rect().contains(at + QPoint(x, y)) || picture.pixel(at + QPoint(x, y)) != wanted)
                        return false;
                }
            return opaque > 0;
        };
        bool found = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                found = found || shownAt(centre + QPoint(dx, dy));
        QCOMPARE(found, drawn);
    }

    // The pixel layout of 3 lines of 4 values on a 6 x 8 picture: lines along x for
    // orientations 0 and 1 and along y for 2 and 3; each pixel takes the value under its
    // centre; an orientation outside 0 to 3 or an empty shape maps nothing.
    void pixelLayout_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("length");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("index");
        const int unmapped = unmappedPixel;
        // 6 x 8: along x two pixels a line, two a value along y.
        QTest::newRow("orientation 0, first pixel") << 0 << 3 << 4 << QPoint(0, 0) << 0;
        QTest::newRow("orientation 0, second line") << 0 << 3 << 4 << QPoint(2, 0) << 4;
        QTest::newRow("orientation 0, last pixel") << 0 << 3 << 4 << QPoint(5, 7) << 11;
        QTest::newRow("orientation 0, value along y") << 0 << 3 << 4 << QPoint(1, 5) << 2;
        // Across y 8 pixels over 3 lines, across x 6 pixels over 4 values.
        QTest::newRow("orientation 2, first pixel") << 2 << 3 << 4 << QPoint(0, 0) << 0;
        QTest::newRow("orientation 2, last line") << 2 << 3 << 4 << QPoint(0, 7) << 8;
        QTest::newRow("orientation 2, value along x") << 2 << 3 << 4 << QPoint(5, 0) << 3;
        QTest::newRow("orientation 4") << 4 << 3 << 4 << QPoint(0, 0) << unmapped;
        QTest::newRow("no lines") << 0 << 0 << 4 << QPoint(3, 3) << unmapped;
        QTest::newRow("empty lines") << 0 << 3 << 0 << QPoint(3, 3) << unmapped;
    }
    void pixelLayout()
    {
        QFETCH(int, orientation);
        QFETCH(int, lines);
        QFETCH(int, length);
        QFETCH(QPoint, pixel);
        QFETCH(int, index);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, CScanView::typeCode, 6, 8);
        QVERIFY(hosted.view);
        ScanImageView* view = hosted.scanView();
        ViewLocker locker(view);
        view->image().orientation = orientation;
        view->setLineShape(lines, length);
        view->layOutLines();
        QCOMPARE(view->image().painter->size(), QSize(6, 8));
        QCOMPARE(view->image().indexMap.size(), 48);
        QCOMPARE(view->pixelValues().size(), 48);
        QCOMPARE(view->image().indexMap[pixel.y() * 6 + pixel.x()], index);
    }

    // A picture turned without a change of size is laid out again for the new
    // orientation before the next result is shown: pixel (0, 7) of a 6 x 8 picture of 3
    // lines of 4 values shows value 3 of line 0 with lines along x, value 0 of line 2 with
    // lines along y. The frame view's lines (laws) run along y in orientation 0, its
    // samples along x as its first axis, the metal path, runs.
    void pixelLayoutFollowsTheOrientation_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("turned");
        QTest::newRow("C-scan") << CScanView::typeCode << 3 << 8;
        QTest::newRow("focal law frame") << FocalLawFrameView::typeCode << 8 << 3;
        QTest::newRow("slice top") << SliceTopView::typeCode << 3 << 8;
    }
    void pixelLayoutFollowsTheOrientation()
    {
        QFETCH(int, code);
        QFETCH(int, before);
        QFETCH(int, turned);
        FileNode* file = openFile(runFile("vldata"));
        Hosted hosted(file, code, 6, 8, 0);
        QVERIFY(hosted.view);
        ScanImageView* view = hosted.scanView();
        ViewLocker locker(view);
        view->setLineShape(3, 4);
        view->layOutLines();
        QCOMPARE(view->image().indexMap.value(7 * 6), before);
        view->setOrientation(2, true);
        view->beforeCursorData(CursorDataRecord());
        QCOMPARE(view->image().indexMap.value(7 * 6), turned);
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
};

QTEST_MAIN(TestScanImageViews)
#include "tst_scanimageviews.moc"

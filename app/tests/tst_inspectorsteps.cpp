// An inspector steps along a recording the sample generator made: the sheet's views share
// one cursor, and moving it shows the new frame and law in each.

#include "wholeprogram.h"

#include "app/analysisbar.h"
#include "layout/viewlayoutitem.h"
#include "model/document/valuerecord.h"
#include "views2d/scalebar.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "param/paramsys.h"
#include "tools/sampledata/platemodel.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <cmath>
#include <optional>

using namespace wholeprogram;

namespace {

QString runFile(const QString& run, const char* suffix)
{
    return QStringLiteral(VORLAN_SAMPLE_DATA_DIR "/%1/plate-sdh.%2").arg(run, QLatin1String(suffix));
}

// The frame and law the cursor a view follows stands on, as its point publishes them.
struct Standing
{
    int frame = -1;
    int law = -1;
};

Standing standingOf(const ViewFrame& frame)
{
    hmi::param::ParamSysLocker locker;
    hmi::model::CursorNode* cursor = frame.view->boundCursorNode();
    hmi::model::CursorMeasurements* point = cursor ? cursor->point(0) : nullptr;
    return point ? Standing{point->yIndex->value(), point->pathIndex->value()} : Standing{};
}

bool isTraceGreen(QRgb pixel)
{
    return qGreen(pixel) >= 160 && qRed(pixel) < 128 && qBlue(pixel) < 128;
}

// The topmost pixel of the A-scan's trace; (-1, -1) without a trace.
QPoint traceTop(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isTraceGreen(image.pixel(x, y)))
                return QPoint(x, y);
    return QPoint(-1, -1);
}

// The positions along the scan at the C-scan picture's left and right edges.
std::optional<QPair<double, double>> scanRulerSpan(const ViewFrame& frame)
{
    return rulerSpan(frame, {hmi::layout::ViewLayoutItem::TopRuler, hmi::layout::ViewLayoutItem::BottomRuler});
}

// The depths at the sector view picture's top and bottom, the lesser first.
std::optional<QPair<double, double>> depthRulerSpan(const ViewFrame& frame)
{
    auto span = rulerSpan(frame, {hmi::layout::ViewLayoutItem::LeftRuler, hmi::layout::ViewLayoutItem::RightRuler});
    if (span && span->first > span->second)
        std::swap(span->first, span->second);
    return span;
}

// The column of the picture's middle row whose colour lies farthest from the row's most
// common one, dark columns of no data and the edges aside: where the row crosses a hole's
// echo.
int echoColumn(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int y = image.height() / 2;
    const QRgb common = commonColour(image, QRect(0, y, image.width(), 1)).colour;
    int best = -1;
    int farthest = -1;
    // The picture's edges hold the cursor's line at the first position and its frame.
    constexpr int edge = 6;
    for (int x = edge; x < image.width() - edge; ++x) {
        const QRgb p = image.pixel(x, y);
        // The dark strip of positions not recorded is no echo.
        if (std::max({qRed(p), qGreen(p), qBlue(p)}) < 64)
            continue;
        const int d = std::abs(qRed(p) - qRed(common)) + std::abs(qGreen(p) - qGreen(common)) + std::abs(qBlue(p) - qBlue(common));
        if (d > farthest) {
            farthest = d;
            best = x;
        }
    }
    return best;
}

} // namespace

class TestInspectorSteps : public WholeProgramTest
{
    Q_OBJECT

private slots:
    // Stepped with the analysis bars to a frame and a law, every view of the sheet stands
    // there, and the A-scan draws that frame's law: its tallest peak stands at the height
    // and time of the largest sample the file holds for it.
    void barsStepEveryView()
    {
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
        const int laws = int(sampledata::focalLaws(setup).size());
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 4);
        QCOMPARE(frames.size(), 4);
        const auto frameOf = [&frames](int type) {
            return *std::find_if(frames.cbegin(), frames.cend(), [type](const ViewFrame& f) { return f.typeCode == type; });
        };
        const ViewFrame sector = frameOf(0);
        QVERIFY(sector.frame->viewItem());
        const ViewFrame ascan = frameOf(1);
        QFile unitData(runFile(QStringLiteral("sectorial"), "kdu"));
        QVERIFY(unitData.open(QIODevice::ReadOnly));

        // The file's samples of a frame and law, after the wedge's interface echo (which
        // stands in the first samples of every law): the part's echoes; and the largest.
        struct Largest
        {
            int code = 0;
            int sample = 0;
        };
        const auto largestOf = [&](int frame, int law) {
            Largest largest;
            if (!unitData.seek(sampledata::unitDataOffset(setup, frame, law)))
                return largest;
            const QByteArray bytes = unitData.read(2 * setup.samples);
            for (int i = setup.samples / 10; i < bytes.size() / 2; ++i) {
                const int code = qFromLittleEndian<qint16>(bytes.constData() + 2 * i);
                if (code > largest.code)
                    largest = Largest{code, i};
            }
            return largest;
        };
        // For a law, the frame on which the file holds its strongest echo: a hole's.
        const auto echoFrameOf = [&](int law) {
            int best = 0;
            for (int frame = 1; frame < setup.positions; ++frame)
                if (largestOf(frame, law).code > largestOf(best, law).code)
                    best = frame;
            return best;
        };

        struct Step
        {
            int frame;
            int law;
        };
        for (const Step step : {Step{echoFrameOf(laws / 2), laws / 2}, Step{echoFrameOf(laws - 1), laws - 1},
                                Step{echoFrameOf(0), 0}}) {
            // Each bar names what it steps as a user reads it.
            hmi::app::AnalysisBar* frameBar = barOf(sector, QStringLiteral("yIndex"), QStringLiteral("Scan position - "));
            hmi::app::AnalysisBar* lawBar = barOf(ascan, QStringLiteral("pathIndex"), QStringLiteral("Path - "));
            QVERIFY(frameBar && lawBar);
            typeInto(frameBar, step.frame);
            typeInto(lawBar, step.law);
            for (const ViewFrame& frame : frames) {
                if (frame.typeCode == 7)
                    continue;
                const Standing standing = standingOf(frame);
                QVERIFY2(standing.frame == step.frame && standing.law == step.law,
                         qPrintable(QStringLiteral("view %1 stands on frame %2, law %3 where %4, %5 was typed")
                                        .arg(frame.typeCode).arg(standing.frame).arg(standing.law)
                                        .arg(step.frame).arg(step.law)));
            }

            const Largest file = largestOf(step.frame, step.law);
            const int largest = file.code;
            const int at = file.sample;
            const QImage picture = settledPicture(ascan);
            keepPicture(ascan.frame->grab().toImage(), QStringLiteral("ascan-frame-%1-law-%2").arg(step.frame).arg(step.law));
            const QPoint top = traceTop(picture.copy(picture.width() / 10, 0, picture.width() - picture.width() / 10, picture.height()))
                               + QPoint(picture.width() / 10, 0);
            // The samples' full scale, 16377 codes, is the top row; sample i lies at
            // i / samples of the width.
            const double fullScale = 16377.0;
            const QPoint expected(int(double(at) * picture.width() / setup.samples),
                                  int(std::lround((picture.height() - 1) * (1.0 - largest / fullScale))));
            // The sector view shows the echo where the file's sample lies: its sound path
            // from the law's exit point (where each law's window starts) at the law's
            // angle. The palette's top colour marks it; the interface at the top aside.
            {
                const double angle = (setup.firstAngle + step.law * setup.angleStep) * M_PI / 180.0;
                const double soundPath = at / setup.samplingRate * setup.shearVelocity / 2.0;
                const double depth = soundPath * std::cos(angle);
                const QImage fan = settledPicture(sector).convertToFormat(QImage::Format_RGB32);
                keepPicture(sector.frame->grab().toImage(),
                            QStringLiteral("sector-frame-%1-law-%2").arg(step.frame).arg(step.law));
                const auto span = depthRulerSpan(sector);
                QVERIFY(span);
                const auto depthOf = [&](int y) { return span->first + (span->second - span->first) * (y + 0.5) / fan.height(); };
                double sum = 0.0;
                double weight = 0.0;
                for (int y = 0; y < fan.height(); ++y) {
                    if (std::abs(depthOf(y) - depth) > 3.0)
                        continue;
                    for (int x = 0; x < fan.width(); ++x) {
                        const QRgb p = fan.pixel(x, y);
                        if (qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90) {
                            sum += depthOf(y);
                            weight += 1.0;
                        }
                    }
                }
                QVERIFY2(weight > 0.0, "the sector view shows no echo near the file's");
                const double shown = sum / weight;
                QEXPECT_FAIL("", "the sector view draws a hole's echo as a streak some 3 mm long across the laws, "
                                 "its middle 0.4 to 0.9 mm below the depth the file's samples give",
                             Continue);
                QVERIFY2(std::abs(shown - depth) <= 0.3,
                         qPrintable(QStringLiteral("frame %1, law %2: the file's echo at %3 mm depth, the sector "
                                                   "view's at %4 mm")
                                        .arg(step.frame).arg(step.law).arg(depth).arg(shown)));
            }
            QVERIFY2(std::abs(top.y() - expected.y()) <= 2 && std::abs(top.x() - expected.x()) <= 3,
                     qPrintable(QStringLiteral("frame %1, law %2: the tallest peak at (%3, %4), the file's largest "
                                               "sample %5 (sample %6) at (%7, %8) of %9 x %10")
                                    .arg(step.frame).arg(step.law).arg(top.x()).arg(top.y()).arg(largest).arg(at)
                                    .arg(expected.x()).arg(expected.y()).arg(picture.width()).arg(picture.height())));
        }
        closeAllWindows();
    }

    // The arrow keys on the C-scan step its cursor a frame at a time along the scan, and
    // every view that follows it stands on the new frame.
    void arrowKeysStepTheFrame()
    {
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 4);
        QCOMPARE(frames.size(), 4);
        const ViewFrame cscan =
            *std::find_if(frames.cbegin(), frames.cend(), [](const ViewFrame& f) { return f.typeCode == 7; });
        QList<Standing> before;
        for (const ViewFrame& frame : frames)
            before << standingOf(frame);
        cscan.widget->setFocus();
        // Three presses right, one back: each a frame, though a press is worth a pixel.
        const struct
        {
            Qt::Key key;
            int presses;
            int frames;
        } steps[] = {{Qt::Key_Right, 3, 3}, {Qt::Key_Left, 1, -1}};
        int moved = 0;
        for (const auto& step : steps) {
            for (int i = 0; i < step.presses; ++i)
                QTest::keyClick(cscan.widget, step.key);
            QCoreApplication::processEvents();
            moved += step.frames;
            for (int k = 0; k < frames.size(); ++k) {
                if (frames.at(k).typeCode == 7)
                    continue;
                const Standing now = standingOf(frames.at(k));
                QVERIFY2(now.frame == before.at(k).frame + moved && now.law == before.at(k).law,
                         qPrintable(QStringLiteral("view %1 stands on frame %2, law %3; it stood on %4, %5 and the "
                                                   "keys moved %6 frames")
                                        .arg(frames.at(k).typeCode).arg(now.frame).arg(now.law)
                                        .arg(before.at(k).frame).arg(before.at(k).law).arg(moved)));
            }
        }
        closeAllWindows();
    }

    // Zoomed with the wheel and scrolled with a Ctrl-drag, the C-scan's ruler along the scan
    // follows the picture: the hole's echo the picture's middle row crosses stands at the
    // same position on the ruler, within a scan step, before and after.
    void scanRulerFollowsZoomAndScroll()
    {
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 4);
        const ViewFrame cscan =
            *std::find_if(frames.cbegin(), frames.cend(), [](const ViewFrame& f) { return f.typeCode == 7; });
        const auto echoPosition = [&](const QString& name, double& width) {
            const QImage picture = settledPicture(cscan);
            keepPicture(cscan.frame->grab().toImage(), name);
            const auto span = scanRulerSpan(cscan);
            if (!span)
                return qQNaN();
            width = std::abs(span->second - span->first);
            const double share = (echoColumn(picture) + 0.5) / picture.width();
            return span->first + share * (span->second - span->first);
        };
        double all = 0.0;
        const double before = echoPosition(QStringLiteral("cscan-whole"), all);
        QVERIFY2(std::isfinite(before), "the C-scan shows no ruler along the scan");
        QVERIFY(all >= setup.positions * setup.positionStep - 1.0);

        // The wheel, turned up over the echo: the picture shows fewer positions.
        const QImage shown = settledPicture(cscan);
        const QPoint at(echoColumn(shown), shown.height() / 2);
        QWheelEvent wheel(at, cscan.widget->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(cscan.widget, &wheel);
        double zoomed = 0.0;
        const double afterZoom = echoPosition(QStringLiteral("cscan-zoomed"), zoomed);
        QVERIFY2(zoomed < all, qPrintable(QStringLiteral("the ruler spans %1 mm after the zoom, %2 before").arg(zoomed).arg(all)));
        QVERIFY2(std::abs(afterZoom - before) <= 1.5 * setup.positionStep,
                 qPrintable(QStringLiteral("the echo at %1 mm on the ruler, %2 before the zoom").arg(afterZoom).arg(before)));

        // A Ctrl-drag a fifth of the picture to the left, away from the cursor's lines (a
        // press on those takes the cursor): later positions come into the picture.
        const auto spanBefore = scanRulerSpan(cscan);
        const QPoint from(shown.width() * 7 / 10, shown.height() * 7 / 10);
        const QPoint to = from - QPoint(shown.width() / 5, 0);
        QTest::mousePress(cscan.widget, Qt::LeftButton, Qt::ControlModifier, from);
        QVERIFY2(cscan.view->interactionMode() == 1, "the press took a cursor instead of the picture");
        // QTest's move of a widget only sets the pointer's position: the moves with the
        // button held are sent as the window system sends them.
        for (const QPoint& p : {from + (to - from) / 2, to}) {
            QMouseEvent move(QEvent::MouseMove, p, cscan.widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::ControlModifier);
            QCoreApplication::sendEvent(cscan.widget, &move);
        }
        QTest::mouseRelease(cscan.widget, Qt::LeftButton, Qt::ControlModifier, to);
        // The ruler hears of the new window when the view has drawn it.
        QTRY_VERIFY_WITH_TIMEOUT(scanRulerSpan(cscan) && std::abs(scanRulerSpan(cscan)->first - spanBefore->first)
                                                             >= 2.0 * setup.positionStep,
                                 stepTimeoutMs);
        double scrolled = 0.0;
        const double afterScroll = echoPosition(QStringLiteral("cscan-scrolled"), scrolled);
        const auto spanAfter = scanRulerSpan(cscan);
        QVERIFY(spanBefore && spanAfter);
        // The picture moved: its edges read other positions, a few scan steps off.
        QVERIFY2(std::abs(spanAfter->first - spanBefore->first) >= 2.0 * setup.positionStep,
                 qPrintable(QStringLiteral("the ruler read %1 .. %2 before the drag, %3 .. %4 after")
                                .arg(spanBefore->first).arg(spanBefore->second).arg(spanAfter->first).arg(spanAfter->second)));
        QVERIFY2(std::abs(afterScroll - before) <= 1.5 * setup.positionStep,
                 qPrintable(QStringLiteral("the echo at %1 mm on the ruler after the scroll (%2 .. %3), %4 before")
                                .arg(afterScroll).arg(spanAfter->first).arg(spanAfter->second).arg(before)));
        closeAllWindows();
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorSteps)
#include "tst_inspectorsteps.moc"

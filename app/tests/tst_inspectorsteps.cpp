// An inspector steps along a recording the sample generator made: the sheet's views share
// one cursor, and moving it shows the new frame and law in each.

#include "wholeprogram.h"
#include "platetruth.h"

#include "app/analysisbar.h"
#include "layout/viewlayoutitem.h"
#include "model/document/valuerecord.h"
#include "views2d/scalebar.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/cursors/positionlabel.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "param/paramsys.h"
#include "tools/sampledata/platemodel.h"

#include <QDoubleSpinBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QFile>
#include <QWheelEvent>
#include <QtEndian>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <cmath>
#include <limits>
#include <optional>

using namespace wholeprogram;

namespace {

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

// The largest of the file's samples of a frame and law after the wedge's interface echo
// (which stands in the first samples of every law): the part's echoes.
struct LargestSample
{
    int code = 0;
    int sample = 0;
};

LargestSample largestSampleOf(QFile& unitData, const sampledata::PlateSetup& setup, int frame, int law)
{
    LargestSample largest;
    if (!unitData.seek(sampledata::unitDataOffset(setup, frame, law)))
        return largest;
    const QByteArray bytes = unitData.read(2 * setup.samples);
    for (int i = setup.samples / 10; i < bytes.size() / 2; ++i) {
        const int code = qFromLittleEndian<qint16>(bytes.constData() + 2 * i);
        if (code > largest.code)
            largest = LargestSample{code, i};
    }
    return largest;
}

// Where the A-scan's picture shows its tallest peak, the interface's tenth at the left
// aside, and where the file's largest sample stands in it: the samples' full scale,
// 16377 codes, is the top row, and sample i lies at i / samples of the width.
std::pair<QPoint, QPoint> tracePeak(const QImage& picture, const sampledata::PlateSetup& setup, LargestSample largest)
{
    const QPoint top = traceTop(picture.copy(picture.width() / 10, 0, picture.width() - picture.width() / 10, picture.height()))
                       + QPoint(picture.width() / 10, 0);
    const double fullScale = 16377.0;
    const QPoint expected(int(double(largest.sample) * picture.width() / setup.samples),
                          int(std::lround((picture.height() - 1) * (1.0 - largest.code / fullScale))));
    return {top, expected};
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
        // The dark strip of positions not recorded is no echo, nor is a line down the
        // picture (the cursor's): an echo stands out of its row and of its column.
        if (std::max({qRed(p), qGreen(p), qBlue(p)}) < 64)
            continue;
        const auto distance = [p](QRgb other) {
            return std::abs(qRed(p) - qRed(other)) + std::abs(qGreen(p) - qGreen(other)) + std::abs(qBlue(p) - qBlue(other));
        };
        const int d = std::min(distance(common), distance(commonColour(image, QRect(x, 0, 1, image.height())).colour));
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
        const std::vector<platetruth::Beam> beams = platetruth::beamsOf(setup);
        QCOMPARE(int(beams.size()), laws);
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

        const auto largestOf = [&](int frame, int law) { return largestSampleOf(unitData, setup, frame, law); };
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
        const Step steps[] = {{echoFrameOf(laws / 2), laws / 2}, {echoFrameOf(laws - 1), laws - 1}, {echoFrameOf(0), 0}};
        for (const Step& step : steps) {
            // Each bar names what it steps as a user reads it.
            hmi::app::AnalysisBar* frameBar = barOf(sector, QStringLiteral("yIndex"), QStringLiteral("Scan position - "));
            hmi::app::AnalysisBar* lawBar = barOf(ascan, QStringLiteral("pathIndex"), QStringLiteral("Path - "));
            QVERIFY(frameBar && lawBar);
            typeInto(frameBar, step.frame);
            typeInto(lawBar, step.law);
            for (const ViewFrame& frame : frames) {
                const Standing standing = standingOf(frame);
                QVERIFY2(standing.frame == step.frame && standing.law == step.law,
                         qPrintable(QStringLiteral("view %1 stands on frame %2, law %3 where %4, %5 was typed")
                                        .arg(frame.typeCode).arg(standing.frame).arg(standing.law)
                                        .arg(step.frame).arg(step.law)));
            }

            const LargestSample file = largestOf(step.frame, step.law);
            const int largest = file.code;
            const int at = file.sample;
            const QImage picture = settledPicture(ascan);
            keepPicture(ascan.frame->grab().toImage(), QStringLiteral("ascan-frame-%1-law-%2").arg(step.frame).arg(step.law));
            const auto [top, expected] = tracePeak(picture, setup, file);
            // The sector view shows the echo where the file's sample lies: its sound path
            // from the law's exit point (where each law's window starts) along the law's
            // angle, read off the view's rulers. The palette's top colour marks it. The laws
            // beside it see the hole too (the beam is wider than a law's step), each at its
            // own path: only the pixels of the stepped law's own wedge of the fan count.
            const platetruth::Beam& beam = beams[size_t(step.law)];
            const double angle = platetruth::radians(beam.angle);
            const double depth = at / setup.samplingRate * setup.shearVelocity / 2.0 * std::cos(angle);
            const QPointF exitPoint(setup.wedgeLength + beam.exit, 0.0);
            const auto shownDepth = [&] { return sectorEchoDepth(sector, setup, beam, depth); };
            const auto checkSectorDepth = [&](const char* how) {
                keepPicture(sector.frame->grab().toImage(),
                            QStringLiteral("sector-frame-%1-law-%2-%3").arg(step.frame).arg(step.law).arg(QLatin1String(how)));
                const std::optional<double> shown = shownDepth();
                QVERIFY2(shown, qPrintable(QStringLiteral("%1: the sector view shows no echo near the file's").arg(QLatin1String(how))));
                QVERIFY2(std::abs(*shown - depth) <= 0.3,
                         qPrintable(QStringLiteral("frame %1, law %2, %3: the file's echo at %4 mm depth, the sector "
                                                   "view's at %5 mm")
                                        .arg(step.frame).arg(step.law).arg(QLatin1String(how)).arg(depth).arg(*shown)));
            };
            checkSectorDepth("fitted");
            const auto fittedSpan = depthRulerSpan(sector);
            if (QTest::currentTestFailed())
                return;
            // Zoomed in on the echo by the wheel, the rulers follow the picture.
            if (&step == &steps[std::size(steps) - 1]) {
                // Over the echo, where the rulers put it; the picture lets the pointer
                // through to the view under it.
                const auto across = rulerSpan(sector, {hmi::layout::ViewLayoutItem::BottomRuler, hmi::layout::ViewLayoutItem::TopRuler});
                QVERIFY(across && fittedSpan);
                const QPointF echo = exitPoint + QPointF(depth * std::tan(angle), depth);
                const QPoint centre(int((echo.x() - across->first) / (across->second - across->first) * sector.widget->width()),
                                    int((echo.y() - fittedSpan->first) / (fittedSpan->second - fittedSpan->first) * sector.widget->height()));
                QWheelEvent wheel(centre, sector.widget->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(sector.widget, &wheel);
                const auto zoomedIn = [&] {
                    const auto zoomedSpan = depthRulerSpan(sector);
                    return zoomedSpan && zoomedSpan->second - zoomedSpan->first < 0.9 * (fittedSpan->second - fittedSpan->first);
                };
                QTRY_VERIFY2_WITH_TIMEOUT(zoomedIn(), "the wheel did not zoom the sector view's rulers in", stepTimeoutMs);
                checkSectorDepth("zoomed");
                if (QTest::currentTestFailed())
                    return;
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

    // The view that holds the sheet's cursor (the B-scan of a single-beam scan, the TOFD
    // view of a pitch-catch pair) steps the A-scan with it: stepped to a frame, every view
    // stands there and the A-scan draws that frame's samples.
    void holderStepsTheAScan_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("scanType");
        QTest::addColumn<int>("holder");
        QTest::newRow("conventional") << QStringLiteral("conventional") << int(sampledata::ScanType::Conventional) << 8;
        QTest::newRow("tofd") << QStringLiteral("tofd") << int(sampledata::ScanType::Tofd) << 31;
    }
    void holderStepsTheAScan()
    {
        QFETCH(QString, run);
        QFETCH(int, scanType);
        QFETCH(int, holder);
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType(scanType), true);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(run, "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 2);
        QCOMPARE(frames.size(), 2);
        const auto frameOf = [&frames](int type) {
            return *std::find_if(frames.cbegin(), frames.cend(), [type](const ViewFrame& f) { return f.typeCode == type; });
        };
        const ViewFrame held = frameOf(holder);
        const ViewFrame ascan = frameOf(1);
        QVERIFY(held.view && ascan.view);

        // The file's samples of the one law, frame by frame.
        QFile unitData(runFile(run, "kdu"));
        QVERIFY(unitData.open(QIODevice::ReadOnly));
        QVector<QVector<int>> codes;
        for (int frame = 0; frame < setup.positions; ++frame) {
            QVERIFY(unitData.seek(sampledata::unitDataOffset(setup, frame, 0)));
            const QByteArray bytes = unitData.read(2 * setup.samples);
            QCOMPARE(bytes.size(), 2 * setup.samples);
            QVector<int> line(setup.samples);
            for (int i = 0; i < setup.samples; ++i)
                line[i] = qFromLittleEndian<qint16>(bytes.constData() + 2 * i);
            codes << line;
        }
        // Where a frame's A-scan stands farthest above the first frame's at one time: a
        // hole's echo there, noise on the first frame.
        int echoFrame = 1;
        int echoSample = 0;
        for (int frame = 1; frame < setup.positions; ++frame)
            for (int i = 0; i < setup.samples; ++i)
                if (codes[frame][i] - codes[0][i] > codes[echoFrame][echoSample] - codes[0][echoSample]) {
                    echoFrame = frame;
                    echoSample = i;
                }

        // Typed into the view's bar of the scan position; a view of every position (the
        // TOFD view) has none, and its Right key steps a frame a press.
        if (hmi::app::AnalysisBar* bar = barOf(held, QStringLiteral("yIndex"), QStringLiteral("Scan position - "))) {
            typeInto(bar, echoFrame);
        } else {
            const int from = standingOf(held).frame;
            QVERIFY(from >= 0 && from <= echoFrame);
            held.widget->setFocus();
            for (int i = from; i < echoFrame; ++i)
                QTest::keyClick(held.widget, Qt::Key_Right);
            QCoreApplication::processEvents();
        }
        for (const ViewFrame& frame : frames)
            QVERIFY2(standingOf(frame).frame == echoFrame,
                     qPrintable(QStringLiteral("view %1 stands on frame %2 where %3 was typed")
                                    .arg(frame.typeCode).arg(standingOf(frame).frame).arg(echoFrame)));

        // The trace's top over the echo's columns stands at the tallest sample they show
        // (sample i at i / samples of the width, the samples' full scale at the top row).
        const QImage picture = settledPicture(ascan).convertToFormat(QImage::Format_RGB32);
        keepPicture(ascan.frame->grab().toImage(), QStringLiteral("%1-holder-bar-frame-%2").arg(run).arg(echoFrame));
        const int column = int(double(echoSample) * picture.width() / setup.samples);
        const int firstSample = std::max(0, int(std::floor(double(column - 1) * setup.samples / picture.width())));
        const int endSample = std::min(setup.samples, int(std::ceil(double(column + 2) * setup.samples / picture.width())));
        const auto topRow = [&](int frame) {
            const int tallest = std::max(0, *std::max_element(codes[frame].cbegin() + firstSample, codes[frame].cbegin() + endSample));
            return int(std::lround((picture.height() - 1) * (1.0 - tallest / 16377.0)));
        };
        int shown = -1;
        for (int y = 0; y < picture.height() && shown < 0; ++y)
            for (int x = std::max(0, column - 1); x <= std::min(picture.width() - 1, column + 1); ++x)
                if (isTraceGreen(picture.pixel(x, y)))
                    shown = y;
        QVERIFY2(std::abs(topRow(echoFrame) - topRow(0)) > 6, "the echo's frame and the first draw alike: the check tells nothing");
        QVERIFY2(std::abs(shown - topRow(echoFrame)) <= 2,
                 qPrintable(QStringLiteral("frame %1, sample %2: the trace's top on row %3, the file's samples put it on "
                                           "row %4 (frame 0's on %5)")
                                .arg(echoFrame).arg(echoSample).arg(shown).arg(topRow(echoFrame)).arg(topRow(0))));
    }

    // Stepped to each hole's frame, with the C-scan's arrow keys or with the bar of the scan
    // position, the A-scan draws the law's echo of that hole: the trace's top over the
    // echo's time stands at the largest of the file's samples there. The hole's frame and
    // time come from the plate (the law's ray through the hole, the path to its near face).
    void stepsToEachHole_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("scanType");
        QTest::addColumn<int>("views");
        QTest::addColumn<bool>("keys");
        for (const bool keys : {true, false}) {
            const char* how = keys ? "keys" : "bar";
            QTest::addRow("sectorial, %s", how) << QStringLiteral("sectorial") << int(sampledata::ScanType::Sectorial) << 4 << keys;
            QTest::addRow("linear, %s", how) << QStringLiteral("linear") << int(sampledata::ScanType::Linear) << 3 << keys;
        }
    }
    void stepsToEachHole()
    {
        QFETCH(QString, run);
        QFETCH(int, scanType);
        QFETCH(int, views);
        QFETCH(bool, keys);
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType(scanType), true);
        const std::vector<platetruth::Beam> beams = platetruth::beamsOf(setup);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(run, "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, views);
        QCOMPARE(frames.size(), views);
        const auto frameOf = [&frames](int type) {
            return *std::find_if(frames.cbegin(), frames.cend(), [type](const ViewFrame& f) { return f.typeCode == type; });
        };
        const ViewFrame cscan = frameOf(7);
        const ViewFrame ascan = frameOf(1);
        hmi::app::AnalysisBar* frameBar = frameBarOf(frames);
        QVERIFY(frameBar);
        // The first law, the least steep of the sector, sees every hole within its window.
        const int law = 0;
        hmi::app::AnalysisBar* lawBar = barOf(ascan, QStringLiteral("pathIndex"), QStringLiteral("Path - "));
        QVERIFY(lawBar);
        typeInto(lawBar, law);
        QCOMPARE(standingOf(ascan).law, law);
        const platetruth::Beam& beam = beams[size_t(law)];
        QFile unitData(runFile(run, "kdu"));
        QVERIFY(unitData.open(QIODevice::ReadOnly));
        const auto samplesOf = [&](int frame) {
            QVector<int> codes;
            if (!unitData.seek(sampledata::unitDataOffset(setup, frame, law)))
                return codes;
            const QByteArray bytes = unitData.read(2 * setup.samples);
            for (int i = 0; i + 1 < bytes.size(); i += 2)
                codes << qFromLittleEndian<qint16>(bytes.constData() + i);
            return codes;
        };

        int checked = 0;
        for (const sampledata::SideDrilledHole& hole : setup.holes) {
            const int target = int(std::lround(platetruth::crossingPosition(beam, hole) / setup.positionStep));
            if (target < 0 || target >= setup.positions)
                continue;
            if (keys) {
                const int from = standingOf(ascan).frame;
                cscan.widget->setFocus();
                for (int i = 0; i < std::abs(target - from); ++i)
                    QTest::keyClick(cscan.widget, target > from ? Qt::Key_Right : Qt::Key_Left);
                QCoreApplication::processEvents();
            } else {
                typeInto(frameBar, target);
            }
            for (const ViewFrame& frame : frames)
                QVERIFY2(standingOf(frame).frame == target && standingOf(frame).law == law,
                         qPrintable(QStringLiteral("view %1 stands on frame %2, law %3 where the hole at %4 mm asks for "
                                                   "frame %5, law %6")
                                        .arg(frame.typeCode).arg(standingOf(frame).frame).arg(standingOf(frame).law)
                                        .arg(hole.x).arg(target).arg(law)));
            // The echo's time in the part (each law's window starts at its exit point),
            // within its pulse's spread and a quarter of its carrier's period.
            const double time = 2.0 * platetruth::pathToHole(setup, beam, hole, setup.positionOf(target)) / beam.velocity;
            const double spread = 3.0 * setup.pulseWidth + 0.25 / setup.frequency;
            const int first = std::max(0, int(std::floor((time - setup.windowStart - spread) * setup.samplingRate)));
            const int end = std::min(setup.samples, int(std::ceil((time - setup.windowStart + spread) * setup.samplingRate)));
            QVERIFY2(first < end, "the hole's echo lies outside the recorded samples");
            const QVector<int> onHole = samplesOf(target);
            const QVector<int> onFirst = samplesOf(0);
            QCOMPARE(onHole.size(), setup.samples);
            const int tallest = *std::max_element(onHole.cbegin() + first, onHole.cbegin() + end);
            const int noise = *std::max_element(onFirst.cbegin() + first, onFirst.cbegin() + end);

            const QImage picture = settledPicture(ascan).convertToFormat(QImage::Format_RGB32);
            keepPicture(ascan.frame->grab().toImage(), QStringLiteral("%1-%2-hole-%3").arg(run, keys ? "keys" : "bar").arg(hole.x));
            const int left = int(double(first) * picture.width() / setup.samples);
            const int right = std::min(picture.width() - 1, int(double(end) * picture.width() / setup.samples));
            int shown = -1;
            for (int y = 0; y < picture.height() && shown < 0; ++y)
                for (int x = left; x <= right; ++x)
                    if (isTraceGreen(picture.pixel(x, y)))
                        shown = y;
            const auto rowOf = [&](int code) { return int(std::lround((picture.height() - 1) * (1.0 - std::max(code, 0) / 16377.0))); };
            QVERIFY2(rowOf(noise) - rowOf(tallest) > 6,
                     qPrintable(QStringLiteral("the hole at %1 mm: its echo (%2) stands no higher than the first frame's "
                                               "noise (%3) there")
                                    .arg(hole.x).arg(tallest).arg(noise)));
            QVERIFY2(std::abs(shown - rowOf(tallest)) <= 2,
                     qPrintable(QStringLiteral("the hole at %1 mm, frame %2, law %3: the trace's top over samples %4 .. %5 "
                                               "on row %6, the file's largest sample %7 on row %8")
                                    .arg(hole.x).arg(target).arg(law).arg(first).arg(end).arg(shown).arg(tallest)
                                    .arg(rowOf(tallest))));
            // The sector view shows the same echo at the depth its sample gives: the
            // largest sample's path along the law's angle, within 0.3 mm.
            if (setup.scanType == sampledata::ScanType::Sectorial) {
                const int at = int(std::max_element(onHole.cbegin() + first, onHole.cbegin() + end) - onHole.cbegin());
                const double depth = (at / setup.samplingRate + setup.windowStart) * beam.velocity / 2.0
                                     * std::cos(platetruth::radians(beam.angle));
                const std::optional<double> shownDepth = sectorEchoDepth(frameOf(0), setup, beam, depth);
                keepPicture(frameOf(0).frame->grab().toImage(),
                            QStringLiteral("%1-%2-sector-hole-%3").arg(run, keys ? "keys" : "bar").arg(hole.x));
                QVERIFY2(shownDepth && std::abs(*shownDepth - depth) <= 0.3,
                         qPrintable(QStringLiteral("the hole at %1 mm: its sample at %2 mm depth, the sector view's echo at %3")
                                        .arg(hole.x).arg(depth).arg(shownDepth ? QString::number(*shownDepth) : QStringLiteral("none"))));
            }
            ++checked;
        }
        QVERIFY2(checked == int(setup.holes.size()), qPrintable(QStringLiteral("only %1 holes lie on the law's scan").arg(checked)));
    }

    // The arrow keys up and down on the C-scan step its cursor a law at a time across the
    // laws, held at the first and the last, and every view that follows it stands on the
    // new law: the bar under the A-scan reads it and the A-scan draws that law's samples.
    void arrowKeysStepTheLaw_data() { phasedArrayRuns(); }

    void arrowKeysStepTheLaw()
    {
        QFETCH(QString, run);
        QFETCH(int, scanType);
        QFETCH(int, views);
        const auto type = sampledata::ScanType(scanType);
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(type, true);
        const int laws = platetruth::lawCountOf(setup);
        QVERIFY(laws > 4);
        // A failed check leaves no window open for the next row.
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(run, "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, views);
        QCOMPARE(frames.size(), views);
        const auto frameOf = [&frames](int typeCode) {
            return *std::find_if(frames.cbegin(), frames.cend(), [typeCode](const ViewFrame& f) { return f.typeCode == typeCode; });
        };
        const ViewFrame cscan = frameOf(7);
        const ViewFrame ascan = frameOf(1);
        QFile unitData(runFile(run, "kdu"));
        QVERIFY(unitData.open(QIODevice::ReadOnly));

        // Which way the laws run down the C-scan: as its ruler across them reads.
        const auto span = rulerSpan(cscan, {hmi::layout::ViewLayoutItem::LeftRuler, hmi::layout::ViewLayoutItem::RightRuler});
        QVERIFY2(span && span->first != span->second, "the C-scan shows no ruler across the laws");
        const int down = span->second > span->first ? 1 : -1;
        // Past the last law, three back, one on, past the first: a law a press, though a
        // press is worth a pixel, and no further than the laws go.
        const struct
        {
            Qt::Key key;
            int presses;
        } steps[] = {{Qt::Key_Down, laws + 1}, {Qt::Key_Up, 3}, {Qt::Key_Down, 1}, {Qt::Key_Up, laws + 1}};
        const int first = standingOf(ascan).law;
        QVERIFY(first >= 0 && first < laws);
        QList<int> expectedLaws;
        for (const auto& step : steps) {
            const int from = expectedLaws.isEmpty() ? first : expectedLaws.last();
            expectedLaws << std::clamp(from + step.presses * (step.key == Qt::Key_Down ? down : -down), 0, laws - 1);
        }

        // An echo stands clear of the noise at ten times its deviation: there the tallest
        // peak lies at the largest sample's time; below, only its height tells.
        const int clearOfNoise = int(10.0 * setup.noise * sampledata::fullScaleCounts);
        // The frame where most of the laws the keys reach hold an echo clear of the noise,
        // and of those the one whose weakest echo is the strongest: there the laws' A-scans
        // differ most. Typed into the bar of the scan position, as a user does.
        const auto echoScore = [&](int frame) {
            int weakest = std::numeric_limits<int>::max();
            int clear = 0;
            for (const int law : expectedLaws) {
                const int code = largestSampleOf(unitData, setup, frame, law).code;
                weakest = std::min(weakest, code);
                clear += code > clearOfNoise ? 1 : 0;
            }
            return std::make_pair(clear, weakest);
        };
        int echoFrame = 0;
        for (int frame = 1; frame < setup.positions; ++frame)
            if (echoScore(frame) > echoScore(echoFrame))
                echoFrame = frame;
        hmi::app::AnalysisBar* frameBar = frameBarOf(frames);
        hmi::app::AnalysisBar* lawBar = barOf(ascan, QStringLiteral("pathIndex"), QStringLiteral("Path - "));
        QVERIFY(frameBar && lawBar);
        typeInto(frameBar, echoFrame);
        QCOMPARE(standingOf(ascan).frame, echoFrame);

        int timed = 0;
        cscan.widget->setFocus();
        for (int k = 0; k < int(std::size(steps)); ++k) {
            for (int i = 0; i < steps[k].presses; ++i)
                QTest::keyClick(cscan.widget, steps[k].key);
            QCoreApplication::processEvents();
            const int law = expectedLaws.at(k);
            for (const ViewFrame& frame : frames) {
                const Standing now = standingOf(frame);
                QVERIFY2(now.frame == echoFrame && now.law == law,
                         qPrintable(QStringLiteral("view %1 stands on frame %2, law %3 where the keys took it to "
                                                   "frame %4, law %5 of %6")
                                        .arg(frame.typeCode).arg(now.frame).arg(now.law).arg(echoFrame).arg(law)
                                        .arg(laws)));
            }
            QCOMPARE(int(std::lround(lawBar->spinBox()->value())), law);
            // The C-scan's one crosshair is the sheet's cursor, and its label at the edge of
            // the laws reads what their ruler reads: the law's angle, or its number.
            {
                hmi::views2d::CursorBase* crosshair = nullptr;
                int crosshairs = 0;
                for (int i = 0; i < cscan.view->cursors().count(); ++i) {
                    hmi::views2d::CursorBase* cursor = cscan.view->cursors().at(i);
                    if (cursor->kind() == hmi::views2d::CartesianKind || cursor->kind() == hmi::views2d::LinkedCrosshairKind) {
                        ++crosshairs;
                        crosshair = cursor;
                    }
                }
                QCOMPARE(crosshairs, 1);
                hmi::views2d::PositionLabel* label = crosshair->positionLabel(span->first == span->second ? 0 : 1);
                QString text;
                int x = 0;
                int y = 0;
                QVERIFY(label && label->compute(text, x, y));
                const double value = type == sampledata::ScanType::Sectorial ? setup.firstAngle + law * setup.angleStep
                                                                              : law + 1.0;
                static const QRegularExpression number(QStringLiteral("^-?[0-9.]+"));
                const QRegularExpressionMatch read = number.match(text);
                QVERIFY2(read.hasMatch() && std::abs(read.captured().toDouble() - value) < 0.05,
                         qPrintable(QStringLiteral("law %1: the crosshair's label reads \"%2\" where its ruler reads %3")
                                        .arg(law).arg(text).arg(value)));
            }
            // The C-scan draws the crosshair across the middle of the law's band: the rows
            // of its red line, the laws' bands running down as the ruler reads.
            {
                const QImage plan = settledPicture(cscan).convertToFormat(QImage::Format_RGB32);
                QList<int> lineRows;
                for (int y = 0; y < plan.height(); ++y) {
                    int red = 0;
                    for (int x = 0; x < plan.width(); ++x) {
                        const QRgb p = plan.pixel(x, y);
                        red += qRed(p) > 200 && qGreen(p) < 100 && qBlue(p) < 100 ? 1 : 0;
                    }
                    if (red > plan.width() * 8 / 10)
                        lineRows << y;
                }
                const int band = down > 0 ? law : laws - 1 - law;
                const double top = double(band) * plan.height() / laws;
                const double bottom = double(band + 1) * plan.height() / laws;
                QVERIFY2(!lineRows.isEmpty() && lineRows.first() >= top && lineRows.last() < bottom,
                         qPrintable(QStringLiteral("law %1: the C-scan's crosshair on rows %2 .. %3, the law's band "
                                                   "%4 .. %5 of %6")
                                        .arg(law).arg(lineRows.value(0, -1)).arg(lineRows.value(lineRows.size() - 1, -1))
                                        .arg(top).arg(bottom).arg(plan.height())));
            }

            const QImage picture = settledPicture(ascan);
            for (const ViewFrame& frame : frames)
                keepPicture(frame.frame->grab().toImage(),
                            QStringLiteral("%1-keys-view-%2-law-%3").arg(run).arg(frame.typeCode).arg(law));
            const LargestSample file = largestSampleOf(unitData, setup, echoFrame, law);
            const auto [top, expected] = tracePeak(picture, setup, file);
            const bool clear = file.code > clearOfNoise;
            timed += clear ? 1 : 0;
            QVERIFY2(std::abs(top.y() - expected.y()) <= 2 && (!clear || std::abs(top.x() - expected.x()) <= 3),
                     qPrintable(QStringLiteral("frame %1, law %2: the tallest peak at (%3, %4), the file's largest "
                                               "sample %5 (sample %6) at (%7, %8)")
                                    .arg(echoFrame).arg(law).arg(top.x()).arg(top.y()).arg(file.code).arg(file.sample)
                                    .arg(expected.x()).arg(expected.y())));
        }
        QVERIFY2(timed >= 2, "too few of the laws reached hold an echo clear of the noise to tell them apart");
    }

    // A double click on the C-scan puts the cursor on the law whose band it hits, the
    // first, a middle and the last, and every view that follows it stands there.
    void doubleClickPicksTheLaw_data() { phasedArrayRuns(); }

    void doubleClickPicksTheLaw()
    {
        QFETCH(QString, run);
        QFETCH(int, scanType);
        QFETCH(int, views);
        const int laws = platetruth::lawCountOf(sampledata::PlateSetup::defaults(sampledata::ScanType(scanType), true));
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(run, "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, views);
        QCOMPARE(frames.size(), views);
        const ViewFrame cscan =
            *std::find_if(frames.cbegin(), frames.cend(), [](const ViewFrame& f) { return f.typeCode == 7; });
        hmi::app::AnalysisBar* lawBar = nullptr;
        for (const ViewFrame& frame : frames)
            if (frame.typeCode == 1)
                lawBar = barOf(frame, QStringLiteral("pathIndex"), QStringLiteral("Path - "));
        QVERIFY(lawBar);
        // The picture lays the laws in equal bands, the first at the end where the ruler
        // across them reads the lesser value.
        const auto span = rulerSpan(cscan, {hmi::layout::ViewLayoutItem::LeftRuler, hmi::layout::ViewLayoutItem::RightRuler});
        QVERIFY2(span && span->first != span->second, "the C-scan shows no ruler across the laws");
        const QImage picture = settledPicture(cscan);
        for (const int law : {laws - 1, laws / 2, 0}) {
            const int band = span->second > span->first ? law : laws - 1 - law;
            const QPoint at(picture.width() / 2, int((band + 0.5) * picture.height() / laws));
            QTest::mouseDClick(cscan.widget, Qt::LeftButton, Qt::NoModifier, at);
            QCoreApplication::processEvents();
            for (const ViewFrame& frame : frames) {
                QVERIFY2(standingOf(frame).law == law,
                         qPrintable(QStringLiteral("a double click at row %1 of %2 on the C-scan: view %3 stands on "
                                                   "law %4, the row's band is law %5's of %6")
                                        .arg(at.y()).arg(picture.height()).arg(frame.typeCode)
                                        .arg(standingOf(frame).law).arg(law).arg(laws)));
            }
            QCOMPARE(int(std::lround(lawBar->spinBox()->value())), law);
        }
    }

    // An angular cursor made from the sector view's command and dragged by its ray with
    // the mouse turns to the law whose ray runs under the pointer: dropped on the ray of
    // the plate's 50 degrees law, it stands on that law.
    void angularCursorFollowsTheDrag()
    {
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
        const std::vector<platetruth::Beam> beams = platetruth::beamsOf(setup);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 4);
        QCOMPARE(frames.size(), 4);
        const ViewFrame sector = *std::find_if(frames.cbegin(), frames.cend(), [](const ViewFrame& f) { return f.typeCode == 0; });
        // The sector view's frame made the active one, as a click on its title does.
        QTest::mouseClick(sector.frame, Qt::LeftButton, Qt::NoModifier, QPoint(sector.frame->width() / 2, 4));
        QCoreApplication::processEvents();
        QAction* add = command(window, "cursor_angular");
        QVERIFY2(add && add->isEnabled(), "the sector view offers no angular cursor");
        add->trigger();
        QCoreApplication::processEvents();
        hmi::views2d::CursorBase* angular = sector.view->cursors().findByKind(hmi::views2d::AngularKind);
        QVERIFY2(angular, "the command made no angular cursor on the sector view");
        settledPicture(sector);

        const auto standsOn = [&]() {
            hmi::param::ParamSysLocker locker;
            hmi::model::CursorNode* node = angular->node();
            return node && node->points->elementCount() > 0 ? node->point(0)->pathIndex->value() : -1;
        };
        // From the middle of its ray, to a point 20 mm along the 50 degrees law's ray from
        // its exit point, where the rulers put it.
        const int target = int(std::lround((50.0 - setup.firstAngle) / setup.angleStep));
        QVERIFY(target > 0 && target < int(beams.size()));
        QCOMPARE(beams[size_t(target)].angle, 50.0);
        QVERIFY(standsOn() != target);
        const QPoint from = (angular->pixel(1) + angular->pixel(2)) / 2;
        const auto across = rulerSpan(sector, {hmi::layout::ViewLayoutItem::BottomRuler, hmi::layout::ViewLayoutItem::TopRuler});
        const auto down = depthRulerSpan(sector);
        QVERIFY(across && down);
        const platetruth::Beam& beam = beams[size_t(target)];
        const double angle = platetruth::radians(beam.angle);
        const QPointF point(setup.wedgeLength + beam.exit + 20.0 * std::sin(angle), 20.0 * std::cos(angle));
        const QPoint to(int(std::lround((point.x() - across->first) / (across->second - across->first) * sector.widget->width())),
                        int(std::lround((point.y() - down->first) / (down->second - down->first) * sector.widget->height())));
        QTest::mousePress(sector.widget, Qt::LeftButton, Qt::NoModifier, from);
        for (int k = 1; k <= 8; ++k) {
            QMouseEvent move(QEvent::MouseMove, from + (to - from) * k / 8, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(sector.widget, &move);
        }
        QTest::mouseRelease(sector.widget, Qt::LeftButton, Qt::NoModifier, to);
        QCoreApplication::processEvents();
        keepPicture(sector.frame->grab().toImage(), QStringLiteral("angular-dragged"));
        QVERIFY2(standsOn() == target,
                 qPrintable(QStringLiteral("dragged from (%1, %2) onto the 50 degrees ray at (%3, %4), the angular cursor "
                                           "stands on law %5, where the plate puts 50 degrees at law %6")
                                .arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()).arg(standsOn()).arg(target)));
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

        // A Ctrl-drag a fifth of the picture towards the echo's far side, away from the
        // cursor's lines (a press on those takes the cursor): positions beyond the other
        // edge come into the picture, and the echo stays in it.
        const auto spanBefore = scanRulerSpan(cscan);
        const QImage zoomedPicture = settledPicture(cscan);
        const bool echoOnTheLeft = echoColumn(zoomedPicture) < zoomedPicture.width() / 2;
        const QPoint from(shown.width() * (echoOnTheLeft ? 3 : 7) / 10, shown.height() * 7 / 10);
        const QPoint to = from + QPoint(echoOnTheLeft ? shown.width() / 5 : -shown.width() / 5, 0);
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

private:
    // The depth at which the sector view shows a law's echo, read off its rulers: the
    // palette's top colour within the law's own wedge of the fan (the laws beside it see
    // the hole too, each at its own path) and within 3 mm of the depth looked for. The view
    // measures across from the wedge's back, its length behind the probe's reference, and
    // each law enters the part at its exit point (Snell's law, platetruth).
    static std::optional<double> sectorEchoDepth(const ViewFrame& sector, const sampledata::PlateSetup& setup,
                                                 const platetruth::Beam& beam, double depth)
    {
        const double angle = platetruth::radians(beam.angle);
        const QPointF exitPoint(setup.wedgeLength + beam.exit, 0.0);
        const QImage fan = settledPicture(sector).convertToFormat(QImage::Format_RGB32);
        const auto across = rulerSpan(sector, {hmi::layout::ViewLayoutItem::BottomRuler, hmi::layout::ViewLayoutItem::TopRuler});
        const auto down = depthRulerSpan(sector);
        if (!across || !down)
            return std::nullopt;
        double sum = 0.0;
        double weight = 0.0;
        for (int y = 0; y < fan.height(); ++y) {
            const double z = down->first + (down->second - down->first) * (y + 0.5) / fan.height();
            for (int x = 0; x < fan.width(); ++x) {
                const double lateral = across->first + (across->second - across->first) * (x + 0.5) / fan.width();
                const double seen = std::atan2(lateral - exitPoint.x(), z - exitPoint.y());
                const double path = std::hypot(lateral - exitPoint.x(), z - exitPoint.y());
                if (std::abs(seen - angle) > 0.5 * platetruth::radians(setup.angleStep)
                    || std::abs(path * std::cos(angle) - depth) > 3.0)
                    continue;
                const QRgb p = fan.pixel(x, y);
                if (qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90) {
                    sum += path * std::cos(angle);
                    weight += 1.0;
                }
            }
        }
        return weight > 0.0 ? std::optional<double>(sum / weight) : std::nullopt;
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorSteps)
#include "tst_inspectorsteps.moc"

// An inspector puts a gate over a hole's echo on the A-scan of a recording the sample
// generator made: the gate reads the echo the file holds there. The truth comes from the
// plate's description (the law's ray through the hole, the path to its near face) and from
// the file's bytes (the largest sample in the gate's span).

#include "gatetesting.h"

#include "app/analysisbar.h"
#include "layout/viewlayoutitem.h"
#include "model/document/filenode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "param/leaf.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "tools/sampledata/platemodel.h"
#include "views2d/cursors/angularcursor.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/gatelabel.h"
#include "views2d/cursors/positionlabel.h"
#include "views2d/headerbar.h"
#include "views2d/scalebar.h"
#include "views2d/valuelabel.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

using namespace wholeprogram;
using namespace gatetest;
using hmi::layout::ViewLayoutItem;

class TestInspectorGates : public WholeProgramTest
{
    Q_OBJECT

private slots:
    void initTestCase() { WholeProgramTest::initTestCase(); }
    void cleanupTestCase() { WholeProgramTest::cleanupTestCase(); }

    // The sectorial run's middle law (steeper than the first, so its depths are not the
    // first law's) and the linear run's middle aperture, over each hole its ray crosses
    // within the recorded positions.
    void gateReadsTheHolesEcho_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("scanType");
        QTest::addColumn<int>("views");
        QTest::addColumn<int>("holeIndex");
        const struct
        {
            const char* run;
            sampledata::ScanType type;
            int views;
        } runs[] = {{"sectorial", sampledata::ScanType::Sectorial, 4}, {"linear", sampledata::ScanType::Linear, 3}};
        for (const auto& run : runs) {
            const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(run.type, true);
            const platetruth::Beam beam = platetruth::beamsOf(setup)[size_t(platetruth::lawCountOf(setup) / 2)];
            for (int h = 0; h < int(setup.holes.size()); ++h) {
                const int at = int(std::lround(platetruth::crossingPosition(beam, setup.holes[size_t(h)]) / setup.positionStep));
                if (at >= 0 && at < setup.positions)
                    QTest::addRow("%s, hole %d", run.run, h + 1) << QString::fromLatin1(run.run) << int(run.type) << run.views << h;
            }
        }
    }
    void gateReadsTheHolesEcho()
    {
        QFETCH(QString, run);
        QFETCH(int, scanType);
        QFETCH(int, views);
        QFETCH(int, holeIndex);
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType(scanType), true);
        const std::vector<platetruth::Beam> beams = platetruth::beamsOf(setup);
        const int law = platetruth::lawCountOf(setup) / 2;
        const platetruth::Beam& beam = beams[size_t(law)];
        const sampledata::SideDrilledHole* hole = &setup.holes[size_t(holeIndex)];
        const int target = int(std::lround(platetruth::crossingPosition(beam, *hole) / setup.positionStep));

        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(run, "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, views);
        QCOMPARE(frames.size(), views);
        const auto found = std::find_if(frames.cbegin(), frames.cend(), [](const ViewFrame& f) { return f.typeCode == 1; });
        QVERIFY(found != frames.cend());
        const ViewFrame ascan = *found;
        hmi::app::AnalysisBar* frameBar = frameBarOf(frames);
        hmi::app::AnalysisBar* lawBar = barOf(ascan, QStringLiteral("pathIndex"), QStringLiteral("Path - "));
        QVERIFY(frameBar && lawBar);
        typeInto(lawBar, law);
        typeInto(frameBar, target);
        settledPicture(ascan);

        // The A-scan's pane made current with a click, then the window's gate command.
        const QPoint corner(ascan.widget->width() - 4, 4);
        QTest::mouseClick(ascan.widget, Qt::LeftButton, Qt::NoModifier, corner);
        QCoreApplication::processEvents();
        QAction* addGate = command(window, "cursor_gate");
        QVERIFY(addGate && addGate->isEnabled());
        addGate->trigger();
        QTest::qWait(200);
        hmi::views2d::CursorBase* gate = gateOf(ascan.view);
        QVERIFY2(gate, "the gate command put no gate on the A-scan");
        settledPicture(ascan);

        // An untouched gate publishes finite values, its width its end less its start.
        std::map<QString, QVariant> values = publishedOf(gate);
        QVERIFY2(values.size() >= 18, qPrintable(QStringLiteral("the gate publishes %1 values").arg(values.size())));
        verifyFinite(values, "the new gate");
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(std::abs(numberOf(values, "_W") - (numberOf(values, "_P1_S") - numberOf(values, "_P0_S"))) < 1e-6,
                 qPrintable(QStringLiteral("the new gate's width %1, its ends at %2 and %3")
                                .arg(numberOf(values, "_W")).arg(numberOf(values, "_P0_S")).arg(numberOf(values, "_P1_S"))));

        // The echo's time from the plate: the law's path to the hole's near face.
        const EchoSpan span = echoSpanOf(setup, beam, *hole, target);
        const QVector<int> codes = unitSamples(runFile(run, "kdu"), setup, target, law);
        QCOMPARE(int(codes.size()), setup.samples);
        const auto codeAt = [&codes](int i) { return codes[i]; };
        const double echoLevel = 100.0 * largestCodeIn(codes, setup, span) / fullScaleCode;
        QVERIFY2(echoLevel > 5.0, qPrintable(QStringLiteral("the hole's echo is only %1 %").arg(echoLevel)));

        // The gate dragged as a user drags it: the whole gate down to half the echo's height,
        // then each end onto the echo's span, by the A-scan's rulers.
        QVERIFY(dragGateOnto(ascan, gate, beam, span, echoLevel / 2.0));
        const QImage picture = settledPicture(ascan);
        keepPicture(ascan.frame->grab().toImage(), QStringLiteral("%1-gate-on-hole-%2").arg(run).arg(hole->x));
        values = publishedOf(gate);
        verifyFinite(values, "the gate on the echo");
        if (QTest::currentTestFailed())
            return;

        // What the gate should read: the file's largest sample in the gate's span.
        const GateReading reading = gateReadingOf(gate);
        const int first = reading.first;
        const int last = reading.last;
        const double amplitude = reading.amplitude;
        QVERIFY2(reading.valid, "the gate over the echo measures nothing");
        QVERIFY2(first >= 0 && first < last && last < setup.samples,
                 qPrintable(QStringLiteral("the gate spans samples %1 .. %2").arg(first).arg(last)));
        const int peak = peakIndexIn(codes, first, last);
        const double peakLevel = 100.0 * std::abs(codeAt(peak)) / fullScaleCode;
        QVERIFY2(std::abs(amplitude - peakLevel) < 0.02,
                 qPrintable(QStringLiteral("the gate over samples %1 .. %2 reads %3 %, the file's largest there is %4 % "
                                           "at sample %5")
                                .arg(first).arg(last).arg(amplitude).arg(peakLevel).arg(peak)));
        const double peakPath = (peak / setup.samplingRate + setup.windowStart) * beam.velocity / 2.0;
        QVERIFY2(std::abs(numberOf(values, "_G_S") - peakPath) < 0.05,
                 qPrintable(QStringLiteral("the gate's peak at %1 mm, the file's at sample %2, %3 mm")
                                .arg(numberOf(values, "_G_S")).arg(peak).arg(peakPath)));
        // The echo comes from the hole's face nearest the law's exit: its radius short of the
        // centre along the law's ray.
        const double nearFace = hole->depth - setup.holeRadius() * std::cos(platetruth::radians(beam.angle));
        QVERIFY2(std::abs(numberOf(values, "_G_Z") - nearFace) < 0.3,
                 qPrintable(QStringLiteral("the gate's depth %1 mm, the hole's near face at %2 mm")
                                .arg(numberOf(values, "_G_Z")).arg(nearFace)));
        // The ends' depths along the same law.
        for (const char* end : {"_P0", "_P1"}) {
            const double path = numberOf(values, (QByteArray(end) + "_S").constData());
            const double depth = numberOf(values, (QByteArray(end) + "_Z").constData());
            QVERIFY2(std::abs(depth - path * std::cos(platetruth::radians(beam.angle))) < 0.05,
                     qPrintable(QStringLiteral("the gate's end %1 at %2 mm of path lies %3 mm deep on a law at %4 degrees")
                                    .arg(QLatin1String(end)).arg(path).arg(depth).arg(beam.angle)));
        }
        // The inspector reads the amplitude beside the view as the amplitude ruler gives it:
        // in percent, to a tenth.
        const QString shown = QString::number(peakLevel, 'f', 1) + QLatin1Char('%');
        QStringList texts;
        for (auto* label : ascan.frame->findChildren<hmi::views2d::ValueLabel*>())
            if (label->isVisible())
                texts << label->displayText();
        QVERIFY2(texts.join(QLatin1Char('\n')).contains(shown),
                 qPrintable(QStringLiteral("the gate's %1 is nowhere beside the view: %2").arg(shown, texts.join(QLatin1String(" | ")))));
        // The header's arrows read what the gate measured: ⇘ the path to its peak, ⇓⊻ the
        // depth there, ⇒ the lateral position the pool publishes with them.
        const auto headerNumber = [&](const QString& caption) -> std::optional<double> {
            for (auto* label : ascan.frame->findChildren<hmi::views2d::ValueLabel*>())
                if (label->isVisible() && label->caption() == caption) {
                    const QRegularExpressionMatch number =
                        QRegularExpression(QStringLiteral("-?\\d+(\\.\\d+)?")).match(label->displayText().replace(QChar(0x2212), QLatin1Char('-')));
                    if (number.hasMatch())
                        return number.captured().toDouble();
                }
            return std::nullopt;
        };
        const struct
        {
            QString caption;
            double truth;
            double tolerance;
        } headerRows[] = {
            {QStringLiteral("\u21D8"), peakPath, 0.06},
            {QStringLiteral("\u21D3\u22BB"), nearFace, 0.31},
            {QStringLiteral("\u21D2"), numberOf(values, "_G_X"), 0.006},
        };
        for (const auto& header : headerRows) {
            const std::optional<double> read = headerNumber(header.caption);
            QVERIFY2(read && std::abs(*read - header.truth) < header.tolerance,
                     qPrintable(QStringLiteral("the header's %1 reads %2, the gate measured %3")
                                    .arg(header.caption, read ? QString::number(*read) : QStringLiteral("nothing"))
                                    .arg(header.truth)));
        }
        Q_UNUSED(picture);
        // The cursors' labels on the A-scan read their values as its rulers do: lengths to
        // the hundredth, amplitudes in percent to the tenth, never a value's every digit.
        const QStringList labels = cursorLabelsOf(ascan.view);
        const QRegularExpression everyDigit(QStringLiteral("\\d\\.\\d{3,}"));
        const QRegularExpression percent(QStringLiteral("(^|\\s)-?\\d+\\.\\d%$"));
        for (const QString& text : labels)
            QVERIFY2(!everyDigit.match(text).hasMatch(),
                     qPrintable(QStringLiteral("a label on the A-scan reads \"%1\"").arg(text)));
        QVERIFY2(std::any_of(labels.cbegin(), labels.cend(), [&](const QString& t) { return percent.match(t).hasMatch(); }),
                 qPrintable(QStringLiteral("no label on the A-scan reads an amplitude in percent: %1").arg(labels.join(QLatin1String(" | ")))));
        // The label on the gate reads what it measured, in percent and in decibels of full
        // scale, and when the echo came: the peak sample's time in the recorded window.
        const double peakTime = peak / setup.samplingRate + setup.windowStart;
        const QString measured = QStringLiteral("%1, %2 dB at ").arg(shown).arg(20.0 * std::log10(peakLevel / 100.0), 0, 'f', 1);
        const QRegularExpression timeText(QStringLiteral(" at (\\d+\\.\\d\\d) \u00B5s$"));
        QVERIFY2(std::any_of(labels.cbegin(), labels.cend(),
                             [&](const QString& t) {
                                 const QRegularExpressionMatch time = timeText.match(t);
                                 return t.startsWith(QLatin1String("Gate")) && t.contains(QStringLiteral(": ") + measured)
                                        && time.hasMatch() && std::abs(time.captured(1).toDouble() - peakTime) < 0.006;
                             }),
                 qPrintable(QStringLiteral("no gate label reads %1%2 \u00B5s: %3")
                                .arg(measured).arg(peakTime, 0, 'f', 2).arg(labels.join(QLatin1String(" | ")))));
        // An angular cursor put on the sector view reads the same way.
        const auto sector = std::find_if(frames.cbegin(), frames.cend(), [](const ViewFrame& f) { return f.typeCode == 0; });
        if (sector != frames.cend()) {
            QTest::mouseClick(sector->widget, Qt::LeftButton, Qt::NoModifier, QPoint(sector->widget->width() - 4, 4));
            QCoreApplication::processEvents();
            QAction* addAngular = command(window, "cursor_angular");
            QVERIFY(addAngular && addAngular->isEnabled());
            addAngular->trigger();
            QTest::qWait(200);
            settledPicture(*sector);
            keepPicture(sector->frame->grab().toImage(), QStringLiteral("%1-angular").arg(run));
            const QStringList angular = cursorLabelsOf(sector->view);
            QVERIFY2(std::any_of(angular.cbegin(), angular.cend(), [](const QString& t) { return t.startsWith(QLatin1String("Angular")); }),
                     qPrintable(QStringLiteral("the sector view's labels: %1").arg(angular.join(QLatin1String(" | ")))));
            for (const QString& text : angular)
                QVERIFY2(!everyDigit.match(text).hasMatch(),
                         qPrintable(QStringLiteral("a label on the sector view reads \"%1\"").arg(text)));
        }
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorGates)
#include "tst_inspectorgates.moc"

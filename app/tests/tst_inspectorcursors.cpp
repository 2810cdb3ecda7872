// An inspector measures on a recording the sample generator made with the cursors its
// views give: the A-scan exports the trace of the frame and law the sheet's cursor stands
// on, and a cursor made from a view's menu comes back with the session.

#include "wholeprogram.h"
#include "platetruth.h"

#include "app/analysisbar.h"
#include "app/layoutframemenubar.h"
#include "app/savequestiondialog.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "param/paramsys.h"
#include "tools/sampledata/platemodel.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/hyperboliccursor.h"
#include "views2d/cursors/positionlabel.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QFile>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace wholeprogram;

namespace {


// Picks the entry of a shared command in the view's own menu, as a user does: the menu
// closes, then the command runs. False when the menu did not offer it enabled.
bool pickCommandFromViewMenu(const ViewFrame& frame, QAction* command)
{
    return command && pickFromViewMenu(frame, [command](QMenu* menu) {
               return menuEntry(menu, [command](QAction* entry, const QString&) { return entry == command; });
           });
}

// The view's frame made the current one, as a click on its title does.
void makeCurrent(const ViewFrame& frame)
{
    QWidget* title = frame.frame->titleBar();
    QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, title->rect().center());
    QCoreApplication::processEvents();
}

// The samples of an exported A-scan: its frame row's number, its size row's sample and
// law counts, the law titles and the sample rows' cells (amplitudes in percent).
struct ExportedTrace
{
    int frame = -1;
    int samples = -1;
    int laws = -1;
    QStringList titles;
    QVector<double> cells;
};

ExportedTrace readExport(const QString& path)
{
    ExportedTrace trace;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return trace;
    bool inRows = false;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
        const QString key = fields.value(0).remove(QLatin1Char('"'));
        if (key == QLatin1String("#Frame")) {
            trace.frame = fields.value(1).toInt();
        } else if (key == QLatin1String("#Size")) {
            trace.samples = fields.value(2).toInt();
            trace.laws = fields.value(4).toInt();
        } else if (key.startsWith(QLatin1String("Law "))) {
            trace.titles = fields;
            inRows = true;
        } else if (inRows) {
            bool ok = false;
            const double cell = key.toDouble(&ok);
            if (ok)
                trace.cells << cell;
        }
    }
    return trace;
}

// The hyperbolic cursors of a view, by their points' records.
QList<hmi::model::PointPosition> hyperbolicPoints(const ViewFrame& frame)
{
    QList<hmi::model::PointPosition> points;
    hmi::param::ParamSysLocker locker;
    for (int i = 0; i < frame.view->cursors().count(); ++i) {
        hmi::views2d::CursorBase* cursor = frame.view->cursors().at(i);
        hmi::model::CursorNode* node = cursor && cursor->kind() == 9 ? cursor->node() : nullptr;
        if (node && node->point(0))
            points << node->point(0)->position();
    }
    return points;
}

// Where a view's hyperbolic cursor stands and what it draws: its published scan position
// and depth and its apex pixel; whether the ruler along the scan reads its scan position
// at its pixel, and whether the curve it draws runs through its apex and opens away from
// it down the path axis, the same either side.
struct Apex
{
    double position = 0.0;
    double depth = 0.0;
    QPoint pixel;
    double readAcross = 0.0;
    QList<int> curveRows; // apex, left end, right end
    bool standsOnItsPixel = false;
    bool drawsItsCurve = false;
};

QString describe(const Apex& a)
{
    QStringList rows;
    for (int row : a.curveRows)
        rows << QString::number(row);
    return QStringLiteral("scan position %1 mm, depth %2 mm, pixel (%3, %4), the scan ruler reads %5 there; curve rows "
                          "at the apex and its ends %6")
        .arg(a.position).arg(a.depth).arg(a.pixel.x()).arg(a.pixel.y()).arg(a.readAcross)
        .arg(rows.join(QStringLiteral(", ")));
}

std::optional<Apex> apexOf(const ViewFrame& frame)
{
    hmi::views2d::HyperbolicCursor* cursor = nullptr;
    for (int i = 0; i < frame.view->cursors().count(); ++i)
        if (auto* found = dynamic_cast<hmi::views2d::HyperbolicCursor*>(frame.view->cursors().at(i)))
            cursor = found;
    const auto across = rulerSpan(frame, {hmi::layout::ViewLayoutItem::BottomRuler, hmi::layout::ViewLayoutItem::TopRuler});
    if (!cursor || !across)
        return std::nullopt;
    Apex a;
    {
        hmi::param::ParamSysLocker locker;
        hmi::model::CursorNode* node = cursor->node();
        if (!node || !node->point(0))
            return std::nullopt;
        a.position = node->point(0)->pointY->value();
        a.depth = node->point(0)->position().value5;
    }
    const QSize size = frame.widget->size();
    a.pixel = cursor->pixel(0);
    a.readAcross = across->first + (across->second - across->first) * a.pixel.x() / size.width();
    const double pixelMm = std::abs(across->second - across->first) / size.width();
    a.standsOnItsPixel = frame.widget->rect().contains(a.pixel) && std::abs(a.readAcross - a.position) <= 2.0 * pixelMm;
    const QVector<int>& curve = cursor->curve();
    const int n = hmi::views2d::HyperbolicCursor::halfWidth;
    if (curve.size() != 2 * n + 1 || a.pixel.x() - n < 0 || a.pixel.x() + n >= size.width())
        return a;
    a.curveRows = {curve[n], curve[0], curve[2 * n]};
    // The path axis runs down the view: the ends lie below the apex.
    a.drawsItsCurve = a.depth > 0.0 && std::abs(curve[n] - a.pixel.y()) <= 2 && curve[0] > curve[n] + 2
                      && curve[2 * n] > curve[n] + 2 && std::abs(curve[0] - curve[2 * n]) <= 1
                      && curve[0] < size.height() * 4;
    return a;
}

} // namespace

class TestInspectorCursors : public WholeProgramTest
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Exports the A-scan with its frame's command and holds the file against the unit
    // data's samples of the frame and law the cursor stands on.
    void checkExport(VorlanMainWindow* window, const ViewFrame& ascan, const sampledata::PlateSetup& setup, QFile& unitData, const QString& name)
    {
        const Standing standing = standingOf(ascan);
        QVERIFY2(standing.frame >= 0 && standing.frame < setup.positions && standing.law >= 0,
                 qPrintable(QStringLiteral("%1: the cursor stands on frame %2, law %3").arg(name).arg(standing.frame)
                                .arg(standing.law)));
        const QString path = m_folder.filePath(name + QStringLiteral(".csv"));
        forgetBoxes();
        answerFileDialogs({path});
        makeCurrent(ascan);
        QVERIFY2(pickCommandFromViewMenu(ascan, command(window, "view_exportToCSV")),
                 "the A-scan's menu offers no CSV export");
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        const ExportedTrace trace = readExport(path);
        QCOMPARE(trace.frame, standing.frame + 1);
        QCOMPARE(trace.laws, 1);
        QCOMPARE(trace.titles, QStringList{QStringLiteral("Law %1").arg(standing.law + 1)});
        QCOMPARE(trace.samples, setup.samples);
        QCOMPARE(trace.cells.size(), setup.samples);
        QVERIFY(unitData.seek(sampledata::unitDataOffset(setup, standing.frame, standing.law)));
        const QByteArray bytes = unitData.read(2 * setup.samples);
        QCOMPARE(bytes.size(), 2 * setup.samples);
        int differing = 0;
        for (int i = 0; i < setup.samples; ++i) {
            // A cell is the sample in percent of the 16-bit full scale, six digits.
            const double percent = qFromLittleEndian<qint16>(bytes.constData() + 2 * i) * 100.0 / 32767.0;
            if (std::abs(trace.cells[i] - percent) > 1e-5 * std::max(1.0, std::abs(percent)))
                ++differing;
        }
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1: %2 of %3 cells differ from frame %4, law %5 of the file")
                                                .arg(name).arg(differing).arg(setup.samples).arg(standing.frame)
                                                .arg(standing.law)));
    }

private slots:
    void initTestCase()
    {
        WholeProgramTest::initTestCase();
        QVERIFY(m_folder.isValid());
    }

    // Right after opening, and again once stepped to another frame and law with the bars
    // the sheet shows (or the keys of the view that holds the cursor where it shows no
    // bar), the A-scan's CSV export writes the one law the cursor stands on, with that
    // frame's samples of the file.
    void aScanExportsTheCursorsTrace_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("scanType");
        QTest::addColumn<int>("views");
        QTest::newRow("sectorial") << QStringLiteral("sectorial") << int(sampledata::ScanType::Sectorial) << 4;
        QTest::newRow("linear") << QStringLiteral("linear") << int(sampledata::ScanType::Linear) << 3;
        QTest::newRow("conventional") << QStringLiteral("conventional") << int(sampledata::ScanType::Conventional) << 2;
        QTest::newRow("tofd") << QStringLiteral("tofd") << int(sampledata::ScanType::Tofd) << 2;
    }
    void aScanExportsTheCursorsTrace()
    {
        QFETCH(QString, run);
        QFETCH(int, scanType);
        QFETCH(int, views);
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType(scanType), true);
        const int laws = int(sampledata::focalLaws(setup).size());
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(run, "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, views);
        QCOMPARE(frames.size(), views);
        const auto ascan = std::find_if(frames.cbegin(), frames.cend(), [](const ViewFrame& f) { return f.typeCode == 1; });
        QVERIFY(ascan != frames.cend());
        QFile unitData(runFile(run, "kdu"));
        QVERIFY(unitData.open(QIODevice::ReadOnly));

        checkExport(window, *ascan, setup, unitData, run + QStringLiteral("-opened"));
        if (QTest::currentTestFailed())
            return;

        const Standing opened = standingOf(*ascan);
        const Standing target{(opened.frame + setup.positions / 2) % setup.positions, laws > 1 ? (opened.law + laws / 2) % laws : 0};
        hmi::app::AnalysisBar* lawBar = barOf(*ascan, QStringLiteral("pathIndex"), QStringLiteral("Path - "));
        if (lawBar && lawBar->isVisible())
            typeInto(lawBar, target.law);
        hmi::app::AnalysisBar* frameBar = nullptr;
        const ViewFrame* holder = nullptr;
        for (const ViewFrame& frame : frames) {
            hmi::app::AnalysisBar* bar = barOf(frame, QStringLiteral("yIndex"), QStringLiteral("Scan position - "));
            if (!frameBar && bar && bar->isVisible())
                frameBar = bar;
            if (!holder && frame.typeCode != 1)
                holder = &frame;
        }
        if (frameBar) {
            typeInto(frameBar, target.frame);
        } else {
            QVERIFY(holder);
            holder->widget->setFocus();
            for (int i = opened.frame; i < target.frame; ++i)
                QTest::keyClick(holder->widget, Qt::Key_Right);
            QCoreApplication::processEvents();
        }
        const Standing stepped = standingOf(*ascan);
        QVERIFY2(stepped.frame == target.frame && stepped.law == target.law,
                 qPrintable(QStringLiteral("stepped to frame %1, law %2: the cursor stands on %3, %4")
                                .arg(target.frame).arg(target.law).arg(stepped.frame).arg(stepped.law)));
        checkExport(window, *ascan, setup, unitData, run + QStringLiteral("-stepped"));
    }
    // The sector view's crosshair stands where the sheet's cursor stands, as the bar of
    // the scan position and the C-scan's keys move it: on its frame, its law and its sample,
    // drawn where the law's ray puts that sample against the view's rulers; its label at
    // the bottom edge reads what the ruler under it reads.
    void sectorCrosshairFollowsTheSheetsCursor()
    {
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
        const std::vector<platetruth::Beam> beams = platetruth::beamsOf(setup);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 4);
        const auto frameOf = [&frames](int typeCode) {
            return *std::find_if(frames.cbegin(), frames.cend(), [typeCode](const ViewFrame& f) { return f.typeCode == typeCode; });
        };
        const ViewFrame sector = frameOf(0);
        const ViewFrame cscan = frameOf(7);
        QVERIFY(sector.view && cscan.view);
        hmi::views2d::CursorBase* crosshair = nullptr;
        for (int i = 0; i < sector.view->cursors().count(); ++i)
            if (sector.view->cursors().at(i)->kind() == hmi::views2d::LinkedCrosshairKind)
                crosshair = sector.view->cursors().at(i);
        QVERIFY2(crosshair, "the sector view has no crosshair of its own");
        hmi::app::AnalysisBar* frameBar = barOf(sector, QStringLiteral("yIndex"), QStringLiteral("Scan position - "));
        QVERIFY(frameBar);
        const auto across = rulerSpan(sector, {hmi::layout::ViewLayoutItem::BottomRuler, hmi::layout::ViewLayoutItem::TopRuler});
        const auto down = rulerSpan(sector, {hmi::layout::ViewLayoutItem::LeftRuler, hmi::layout::ViewLayoutItem::RightRuler});
        QVERIFY(across && down);

        // Two frames, and the law stepped twice on the C-scan at each, towards the first
        // law: as the C-scan's ruler across the laws runs.
        const auto lawSpan = rulerSpan(cscan, {hmi::layout::ViewLayoutItem::LeftRuler, hmi::layout::ViewLayoutItem::RightRuler});
        QVERIFY(lawSpan && lawSpan->first != lawSpan->second);
        const Qt::Key towardsFirst = lawSpan->second > lawSpan->first ? Qt::Key_Up : Qt::Key_Down;
        for (const int frame : {setup.positions / 3, setup.positions / 2}) {
            typeInto(frameBar, frame);
            for (int press = 0; press < 2; ++press) {
                cscan.widget->setFocus();
                QTest::keyClick(cscan.widget, towardsFirst);
                QCoreApplication::processEvents();
                settledPicture(sector);
                const Standing sheet = standingOf(sector);
                QCOMPARE(sheet.frame, frame);
                QVERIFY(sheet.law >= 0 && sheet.law < int(beams.size()));
                int crossFrame = -1;
                int crossLaw = -1;
                {
                    hmi::param::ParamSysLocker locker;
                    hmi::model::CursorNode* own = crosshair->node();
                    QVERIFY(own && own->point(0));
                    crossFrame = own->point(0)->yIndex->value();
                    crossLaw = own->point(0)->pathIndex->value();
                }
                const QString where = QStringLiteral("the sheet on frame %1, law %2; the crosshair on frame %3, law %4")
                                          .arg(sheet.frame).arg(sheet.law).arg(crossFrame).arg(crossLaw);
                QVERIFY2(crossFrame == sheet.frame && crossLaw == sheet.law, qPrintable(where));
                // Drawn inside the band of its law: seen from the law's exit point, across from
                // the wedge's back, within half a step of the law's angle.
                const platetruth::Beam& beam = beams[size_t(sheet.law)];
                const QPoint drawn = crosshair->pixel(0);
                const QSize size = sector.widget->size();
                const QPointF read(across->first + (across->second - across->first) * drawn.x() / size.width(),
                                   down->first + (down->second - down->first) * drawn.y() / size.height());
                const double pixelMm = std::abs(across->second - across->first) / size.width();
                const double seen = std::atan2(read.x() - (setup.wedgeLength + beam.exit), read.y()) * 180.0 / platetruth::pi;
                QVERIFY2(read.y() > 0.0 && std::abs(seen - beam.angle) <= setup.angleStep / 2.0 + 0.5,
                         qPrintable(QStringLiteral("%1: drawn at (%2, %3) mm by the rulers, %4 degrees from the exit "
                                                   "point of the law of %5 degrees")
                                        .arg(where).arg(read.x()).arg(read.y()).arg(seen).arg(beam.angle)));
                hmi::views2d::PositionLabel* label = crosshair->positionLabel(hmi::views2d::PositionLabel::BottomEdge);
                QString text;
                int x = 0;
                int y = 0;
                QVERIFY(label && label->compute(text, x, y));
                static const QRegularExpression number(QStringLiteral("^-?[0-9.]+"));
                const QRegularExpressionMatch value = number.match(text);
                QVERIFY2(value.hasMatch() && std::abs(value.captured().toDouble() - read.x()) < 0.05 + pixelMm,
                         qPrintable(QStringLiteral("%1: the label reads \"%2\" where the ruler reads %3")
                                        .arg(where, text).arg(read.x())));
            }
        }
        keepPicture(sector.frame->grab().toImage(), QStringLiteral("sector-crosshair"));
    }
    // A hyperbolic cursor made from the TOFD view's menu is saved with the session and is
    // there again, on the TOFD view, once the session is opened again.
    void hyperbolicCursorComesBackWithTheSession()
    {
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("tofd"), "vldata"));
        QVERIFY(window);
        // The sheet's TOFD view once it is there and drawn.
        const auto bandOf = [](VorlanMainWindow* shown) {
            QDeadlineTimer deadline(stepTimeoutMs);
            do {
                const QList<ViewFrame> frames = viewFrames(shown);
                const auto band = std::find_if(frames.cbegin(), frames.cend(), [](const ViewFrame& f) { return f.typeCode == 31; });
                if (band != frames.cend()) {
                    settledPicture(*band);
                    return *band;
                }
                QTest::qWait(50);
            } while (!deadline.hasExpired());
            return ViewFrame{};
        };
        const ViewFrame band = bandOf(window);
        QVERIFY(band.view);
        QVERIFY(hyperbolicPoints(band).isEmpty());
        forgetBoxes();
        makeCurrent(band);
        QVERIFY2(pickCommandFromViewMenu(band, command(window, "cursor_hyperbolic")), "the TOFD view's menu offers no hyperbolic cursor");
        QTRY_COMPARE_WITH_TIMEOUT(hyperbolicPoints(band).size(), 1, stepTimeoutMs);
        settledPicture(band);
        keepPicture(band.frame->grab().toImage(), QStringLiteral("tofd-hyperbolic-made"));
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        const hmi::model::PointPosition made = hyperbolicPoints(band).first();
        const std::optional<Apex> placed = apexOf(band);
        QVERIFY(placed);
        qInfo().noquote() << "made:" << describe(*placed);
        // Where a new one stands: halfway along the scan, at a depth.
        QVERIFY2(std::abs(placed->pixel.x() - band.widget->width() / 2) <= 1, qPrintable(describe(*placed)));
        QVERIFY2(placed->standsOnItsPixel && placed->depth > 0.0, qPrintable(describe(*placed)));
        QVERIFY2(placed->drawsItsCurve, qPrintable(describe(*placed)));
        {
            // Where the plate echoes: the row of the sample at which a diffractor at a depth
            // under the pair's centre answers, the trace's samples down the view. The apex
            // stands at its depth; the curve's ends, its half width of columns either side,
            // at the depth of the apex's root-sum with that offset along the scan.
            const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Tofd, true);
            const auto across = rulerSpan(band, {hmi::layout::ViewLayoutItem::BottomRuler, hmi::layout::ViewLayoutItem::TopRuler});
            QVERIFY(across);
            const double height = band.widget->height();
            const auto rowOf = [&](double depth) {
                const double path = sampledata::pitchCatchPath(setup, placed->position, placed->position, depth);
                const double sample = (path / setup.longitudinalVelocity - setup.windowStart) * setup.samplingRate;
                return sample / setup.samples * height;
            };
            const double offset = hmi::views2d::HyperbolicCursor::halfWidth * std::abs(across->second - across->first)
                                  / band.widget->width();
            const double apexRow = rowOf(placed->depth);
            const double endRow = rowOf(std::hypot(placed->depth, offset));
            const QString rows = QStringLiteral("%1; the plate puts the apex on row %2 and the ends on row %3")
                                     .arg(describe(*placed)).arg(apexRow).arg(endRow);
            QVERIFY2(std::abs(placed->pixel.y() - apexRow) <= 2.0 && std::abs(placed->curveRows.value(1) - endRow) <= 2.0
                         && std::abs(placed->curveRows.value(2) - endRow) <= 2.0,
                     qPrintable(rows));
        }
        QVERIFY2(made.flag, "the new hyperbolic cursor stands on no data");

        // Saved through the window's command; the recording itself is left as it is.
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [] {
            if (auto* question = qobject_cast<hmi::app::SaveQuestionDialog*>(QApplication::activeModalWidget()))
                question->buttonBox()->button(QDialogButtonBox::Ignore)->click();
        });
        answering.start(50);
        const QString session = m_folder.filePath(QStringLiteral("tofd.vlsession"));
        answerFileDialogs({session});
        command(window, "file_saveSession")->trigger();
        QCoreApplication::processEvents();
        QVERIFY2(QFile::exists(session), qPrintable(boxes().join(QLatin1Char('\n'))));
        closeAllWindows();

        hmi::app::VorlanMainWindowContainer::instance()->createMainWindow(QString());
        QCOMPARE(mainWindows().size(), 1);
        VorlanMainWindow* reopened = mainWindows().first();
        reopened->resize(windowSize);
        answerFileDialogs({session});
        command(reopened, "file_loadSession")->trigger();
        const auto showing = [] {
            for (VorlanMainWindow* shown : mainWindows())
                if (!shown->currentFileId().isEmpty())
                    return shown;
            return static_cast<VorlanMainWindow*>(nullptr);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(showing(), qPrintable(boxes().join(QLatin1Char('\n'))), stepTimeoutMs);
        reopened = showing();
        const ViewFrame again = bandOf(reopened);
        QVERIFY(again.view);
        keepPicture(again.frame->grab().toImage(), QStringLiteral("tofd-hyperbolic-reopened"));
        // The TOFD view comes back with its hyperbolic cursor, on the recording's data.
        const QList<hmi::model::PointPosition> points = hyperbolicPoints(again);
        QCOMPARE(points.size(), 1);
        QVERIFY2(points.first().flag, "the hyperbolic cursor read back stands on no data");
        settledPicture(again);
        const std::optional<Apex> back = apexOf(again);
        QVERIFY(back);
        qInfo().noquote() << "reopened:" << describe(*back);
        QVERIFY2(back->standsOnItsPixel, qPrintable(describe(*back)));
        // The session keeps six digits of each coordinate.
        QVERIFY2(std::abs(back->position - placed->position) < 1e-3 && std::abs(back->depth - placed->depth) < 1e-3
                     && (back->pixel - placed->pixel).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("made: %1\nreopened: %2").arg(describe(*placed), describe(*back))));
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorCursors)
#include "tst_inspectorcursors.moc"

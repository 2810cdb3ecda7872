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
#include "views2d/cursors/cursorlist.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace wholeprogram;

namespace {


// Picks the entry of a shared command in the menu a right click on the view shows, as a
// user does: the menu closes, then the command runs. False when the menu did not offer it
// enabled.
bool pickFromViewMenu(const ViewFrame& frame, QAction* command)
{
    // Off every cursor: the view's own menu, not a cursor's.
    QPoint at(-1, -1);
    for (int y = frame.widget->height() - 4; y >= 0 && at.x() < 0; y -= 3)
        for (int x = frame.widget->width() - 4; x >= 0 && at.x() < 0; x -= 3)
            if (frame.view->cursors().cursorIdAt(QPoint(x, y)).isEmpty())
                at = QPoint(x, y);
    if (at.x() < 0 || !command)
        return false;
    bool offered = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        std::function<void(QMenu*)> search = [&](QMenu* shown) {
            for (QAction* entry : shown->actions()) {
                if (entry == command && entry->isEnabled())
                    offered = true;
                else if (entry->menu())
                    search(entry->menu());
            }
        };
        search(menu);
        menu->close();
    });
    const QPoint global = frame.widget->mapToGlobal(at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, frame.frame->mapFromGlobal(global), global);
    QApplication::sendEvent(frame.frame, &event);
    if (offered)
        command->trigger();
    QCoreApplication::processEvents();
    return offered;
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
        QVERIFY2(pickFromViewMenu(ascan, command(window, "view_exportToCSV")),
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
        QVERIFY2(pickFromViewMenu(band, command(window, "cursor_hyperbolic")), "the TOFD view's menu offers no hyperbolic cursor");
        QTRY_COMPARE_WITH_TIMEOUT(hyperbolicPoints(band).size(), 1, stepTimeoutMs);
        settledPicture(band);
        keepPicture(band.frame->grab().toImage(), QStringLiteral("tofd-hyperbolic-made"));
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        const hmi::model::PointPosition made = hyperbolicPoints(band).first();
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
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorCursors)
#include "tst_inspectorcursors.moc"

// A sheet of the program's own window over the sample plate recording: an A-scan and a
// B-scan following the point cursor (a linked crosshair) of a C-scan, each in its 2D view
// frame, with a cursor analysis bar below the C-scan bound to the cursor's scan index.
//
// (steps) Arrow steps on the C-scan and steps of the analysis bar's slider (key presses,
// each a press and a release), each timed from the event to the end of the paint of the
// last of the three views that had something new to show: a view counts at its first
// paint after the step and after the last result its worker applied for the step; a view
// with nothing new (the cursor moved within the cell it shows) does not paint and is left
// out. A step ends once each view whose worker applied a result has painted after it and
// the three have been quiet for the settle time. The anchor, in the same run: the leaf each input writes, written directly under the
// tree lock with the values the inputs wrote, in blocks taking turns with the inputs.
// Goals: p99 of each input at most 8 ms; a view that has nothing new to show (the C-scan
// and the B-scan, whose data stays while the crosshair moves) applies no result, which
// the results a step of each view show.
//
// (restore) Two recordings of the plate, one with ten times the positions, each opened in
// a new window with the same four-sheet session (each sheet the same three views), taking
// turns: the time from the session's opening to the end of the first paint after a result
// of every view of the shown sheet. The reference, in the same window once it has painted:
// the time to read from the file's store the frames the shown sheet's views show (the
// C-scan's row, the B-scan's and the A-scan's frames), each frame's bytes copied and
// summed. Goal: the larger recording within 1.2x of its read time plus the smaller's fixed
// cost (the smaller's restore less its read time).
//
// The recordings are made first by the sample generator, in a temporary folder or in the
// folder given, where recordings made before are used again (for a profiler's runs).
//
// usage: bench_sheet [steps] [restore rounds] [settle ms] [folder]   (0 rounds: steps only)

#include "bench/benchstats.h"
#include "app/analysisbar.h"
#include "app/layoutcontainerviewdata2d.h"
#include "app/maintabwidget.h"
#include "app/mainwindowcontainer.h"
#include "app/mainwindowhost.h"
#include "app/sheet.h"
#include "app/startup.h"
#include "app/vorlanmainwindow.h"
#include "base/appmessagebox.h"
#include "base/baselibrary.h"
#include "base/messagebox.h"
#include "base/palettetheme.h"
#include "base/valuestore.h"
#include "layout/analysisdescriptor.h"
#include "layout/viewlayoutitem.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "model/document/rootsection.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"
#include "model/state/palettemanager.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "ui/branding.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursorframe.h"
#include "views2d/viewbase.h"
#include "views2d/viewkinds.h"
#include "views2d/viewlocker.h"
#include "views2d/viewwidget.h"
#include "views2d/viewworkerthread.h"

#include "tools/sampledata/platemodel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using hmi::app::LayoutContainerViewData2D;
using hmi::param::ParamSysLocker;
using hmi::views2d::ViewBase;

using benchstats::median;
using benchstats::percentile;

namespace {

constexpr int aScanType = 1;
constexpr int bScanType = 2;
constexpr int cScanType = 7;
// The analysis kind of a cursor point's scan index.
constexpr int scanIndexKind = 8;
constexpr int sessionSheets = 4;
constexpr int positionFactor = 10;
constexpr int stepTimeoutMs = 3000;
constexpr int restoreTimeoutMs = 60000;
// Steps run back and forth in runs of this many, so that the cursor stays inside the scan.
constexpr int stepRun = 20;
// Inputs and their anchors take turns in blocks of this many steps.
constexpr int blockSteps = 50;
constexpr double stepGoalMs = 8.0;

QElapsedTimer& benchClock()
{
    static QElapsedTimer clock;
    return clock;
}

double nowMs()
{
    return benchClock().nsecsElapsed() / 1.0e6;
}

// The end of every paint of a watched widget: the application's delivery of the paint
// event returns only once the widget has painted.
class BenchApplication : public QApplication
{
public:
    using QApplication::QApplication;
    std::function<void(QObject*)> paintEnded;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool paint = event->type() == QEvent::Paint;
        const bool handled = QApplication::notify(receiver, event);
        if (paint && paintEnded)
            paintEnded(receiver);
        return handled;
    }
};

// One view of the sheet as the bench watches it: the ends of its widget's paints and the
// times its worker applied a result, since the window began.
struct WatchedView
{
    QString name;
    ViewBase* view = nullptr;
    QWidget* widget = nullptr;
    std::vector<double> paints;
    std::atomic<double> lastResult{-1.0};
    std::atomic<int> results{0};
};

class ViewWatch
{
public:
    explicit ViewWatch(BenchApplication& application)
        : m_application(application)
    {
        m_application.paintEnded = [this](QObject* receiver) {
            for (auto& watched : m_views)
                if (watched->widget == receiver)
                    watched->paints.push_back(nowMs());
        };
        m_tick.setInterval(1);
        m_tick.start();
    }
    ~ViewWatch()
    {
        m_application.paintEnded = nullptr;
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
    }
    ViewWatch(const ViewWatch&) = delete;
    ViewWatch& operator=(const ViewWatch&) = delete;

    void add(const QString& name, ViewBase* view, QWidget* widget)
    {
        auto watched = std::make_unique<WatchedView>();
        watched->name = name;
        watched->view = view;
        watched->widget = widget;
        WatchedView* held = watched.get();
        // Emitted on the worker thread under the view lock.
        m_connections << QObject::connect(
            view->worker(), &hmi::views2d::ViewWorkerThread::resultApplied, view->worker(),
            [held] {
                held->lastResult.store(nowMs());
                ++held->results;
            },
            Qt::DirectConnection);
        // A result applied before the watch began counts as applied now.
        {
            hmi::views2d::ViewLocker locker(view);
            if (!view->worker()->heldResults().isEmpty())
                held->lastResult.store(nowMs());
        }
        m_views.push_back(std::move(watched));
    }
    const std::vector<std::unique_ptr<WatchedView>>& views() const { return m_views; }

    // Each view's state, for a wait that ran out.
    void printStates() const
    {
        for (const auto& watched : m_views)
            std::printf("  %s: %s, widget %dx%d%s, %zu paints, %d results, the last at %.1f ms\n",
                        qPrintable(watched->name), watched->view->isStarted() ? "started" : "not started",
                        watched->widget->width(), watched->widget->height(),
                        watched->widget->isVisible() ? "" : " hidden", watched->paints.size(),
                        watched->results.load(), watched->lastResult.load());
    }

    // What one step gave: the time from its start to the last view's paint (negative when
    // some view did not paint in time) and each view's own time.
    struct Outcome
    {
        double total = -1.0;
        std::vector<double> perView;
        // The results each view's worker applied during the step.
        std::vector<int> results;
    };

    // Runs input and the event loop until the views have been quiet for settleMs and each
    // view whose worker applied a result since the start has painted after it. A view that
    // has nothing new to show (a step within the cell it already shows) does not paint and
    // is left out; with needResult (a view's first picture) every view must have painted
    // after a result, and the results applied before the start count.
    Outcome measure(const std::function<void()>& input, double settleMs, double timeoutMs, bool needResult)
    {
        std::vector<int> resultsBefore;
        for (auto& watched : m_views) {
            watched->paints.clear();
            if (!needResult)
                watched->lastResult.store(-1.0);
            resultsBefore.push_back(watched->results.load());
        }
        const double start = nowMs();
        input();
        Outcome outcome;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            const double now = nowMs();
            double lastEvent = start;
            bool complete = true;
            bool anyPainted = false;
            outcome.perView.clear();
            for (auto& watched : m_views) {
                const double result = watched->lastResult.load();
                lastEvent = std::max(lastEvent, result);
                if (!watched->paints.empty())
                    lastEvent = std::max(lastEvent, watched->paints.back());
                const double after = std::max(start, result);
                auto painted = std::find_if(watched->paints.begin(), watched->paints.end(),
                                            [after](double at) { return at > after; });
                const bool waited = result >= 0.0 || needResult;
                if (painted == watched->paints.end()) {
                    complete = complete && !waited;
                    outcome.perView.push_back(-1.0);
                } else {
                    anyPainted = true;
                    outcome.perView.push_back(*painted - start);
                }
            }
            const bool quiet = now - lastEvent >= settleMs;
            if ((complete && anyPainted && quiet) || now - start > timeoutMs) {
                if (complete && anyPainted)
                    outcome.total = *std::max_element(outcome.perView.begin(), outcome.perView.end());
                for (size_t v = 0; v < m_views.size(); ++v)
                    outcome.results.push_back(m_views[v]->results.load() - resultsBefore[v]);
                return outcome;
            }
        }
    }

private:
    BenchApplication& m_application;
    std::vector<std::unique_ptr<WatchedView>> m_views;
    QList<QMetaObject::Connection> m_connections;
    // Wakes the loop while it waits for the workers.
    QTimer m_tick;
};

// Four sheets of an A-scan and a B-scan above a C-scan; the A-scan and the B-scan follow
// the C-scan's linked crosshair.
QByteArray sessionXml(const QString& recording)
{
    QString sheets;
    for (int sheet = 0; sheet < sessionSheets; ++sheet) {
        const int cursor = 11 + sheet;
        sheets += QStringLiteral(R"(  <sheet name="Sheet %1">
   <column width="100">
    <row height="60">
     <item class="HViewFrame" file="0" scan="0" type="ascanview" width="40" boundcursor="%2"/>
     <item class="HViewFrame" file="0" scan="0" type="bscanview" width="60" boundcursor="%2"/>
    </row>
    <item class="HViewFrame" file="0" scan="0" type="cscanview" height="40">
     <cursor id="%2" type="linkedcrosshair"/>
    </item>
   </column>
  </sheet>
)")
                      .arg(sheet + 1)
                      .arg(cursor);
    }
    return QStringLiteral(R"(<!DOCTYPE layout>
<layout name="bench" description="A-, B- and C-scans" version="1">
 <files>
  <file id="0" path="%1"/>
 </files>
 <window>
%2 </window>
 <links/>
</layout>
)")
        .arg(recording.toHtmlEscaped(), sheets)
        .toUtf8();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The megabytes to ask the sample generator for so that it records exactly positions
// positions of the default plate: the middle of the sizes that give that count; 0 when no
// size does.
double megabytesForPositions(int positions)
{
    const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, false);
    // The first size in bytes, up to 4e9, whose count reaches count (or is too large).
    auto firstReaching = [&](int count) {
        qint64 low = 0;
        qint64 high = 4000000000LL;
        while (high - low > 1) {
            const qint64 middle = (low + high) / 2;
            const int given = sampledata::positionsForDataSize(setup, double(middle));
            if (given >= count || given == 0)
                high = middle;
            else
                low = middle;
        }
        return double(high);
    };
    const double from = firstReaching(positions);
    const double to = firstReaching(positions + 1);
    const double bytes = std::floor((from + to) / 2.0);
    return sampledata::positionsForDataSize(setup, bytes) == positions ? bytes / 1.0e6 : 0.0;
}

// The sample generator's recording of the default plate, or of the plate with that many
// positions, as <folder>/<name>.vldata; empty on a failure, which is printed.
QString record(const QString& folder, const QString& name, int positions)
{
    const QString recording = folder + QLatin1Char('/') + name + QStringLiteral(".vldata");
    if (QFileInfo::exists(recording))
        return recording;
    QStringList arguments{QStringLiteral("--out"), folder, QStringLiteral("--name"), name};
    if (positions > 0) {
        const double megabytes = megabytesForPositions(positions);
        if (megabytes <= 0.0) {
            std::printf("no recording size gives %d positions\n", positions);
            return QString();
        }
        arguments << QStringLiteral("--size") << QString::number(megabytes, 'f', 6);
    }
    QProcess generator;
    generator.setProcessChannelMode(QProcess::MergedChannels);
    generator.start(QStringLiteral(VORLAN_SAMPLEDATA), arguments);
    if (!generator.waitForFinished(600000) || generator.exitStatus() != QProcess::NormalExit
        || generator.exitCode() != 0) {
        std::printf("the sample generator failed: %s\n", generator.readAll().constData());
        return QString();
    }
    return recording;
}

// The program's start-up, in its order, without the hand-over, the help and the signals.
void startProgram(const QString& home)
{
    qputenv("HOME", QFile::encodeName(home));
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("vorlan-bench"));
    QCoreApplication::setApplicationName(hmi::ui::applicationName());
    QCoreApplication::setApplicationVersion(QLatin1String(hmi::app::programVersion));
    const QString filesFolder = hmi::app::documentsFolder();
    QDir().mkpath(filesFolder);
    qApp->setProperty(hmi::ui::myFilesPathProperty, filesFolder);
    hmi::buildPalettes();
    hmi::app::loadPalettes(filesFolder + QStringLiteral("/db/palettes/"));
    hmi::kdlInit();
    hmi::param::initParamSys();
    hmi::app::registerProgramTypes();
    hmi::app::loadViewAppearance(QLatin1String(hmi::model::viewAppearanceResource));
    hmi::app::setMainWindowHost(hmi::app::VorlanMainWindowContainer::instance());
    // A box would wait for a click that never comes: its text is printed instead.
    hmi::setMessageBoxPresenter([](hmi::AppMessageBox& box) {
        std::printf("box: %s\n", qPrintable(box.text()));
        return int(QMessageBox::Yes);
    });
}

void stopProgram()
{
    hmi::setMessageBoxPresenter({});
    hmi::app::setMainWindowHost(nullptr);
    hmi::model::PaletteManager::deleteInstance();
    hmi::model::closeAllFiles();
    hmi::kdlDeinit();
    hmi::param::deinitParamSys();
    hmi::app::releaseProgramTypes();
}

// A window of its own size showing the recording through the session.
hmi::app::VorlanMainWindow* newWindow()
{
    auto* window = hmi::app::VorlanMainWindowContainer::instance()->createMainWindow(QString());
    window->setWindowState(Qt::WindowNoState);
    window->resize(1600, 1000);
    QCoreApplication::processEvents();
    return window;
}

struct SheetViews
{
    LayoutContainerViewData2D* aScan = nullptr;
    LayoutContainerViewData2D* bScan = nullptr;
    LayoutContainerViewData2D* cScan = nullptr;
    bool complete() const { return aScan && bScan && cScan && aScan->view() && bScan->view() && cScan->view(); }
};

SheetViews viewsOf(hmi::app::Sheet* sheet)
{
    SheetViews views;
    for (LayoutContainerViewData2D* frame : sheet->findChildren<LayoutContainerViewData2D*>()) {
        ViewBase* view = frame->view();
        if (!view)
            continue;
        switch (view->typeCode()) {
        case aScanType: views.aScan = frame; break;
        case bScanType: views.bScan = frame; break;
        case cScanType: views.cScan = frame; break;
        default: break;
        }
    }
    return views;
}

void watchSheet(ViewWatch& watch, const SheetViews& views)
{
    for (const auto& [name, frame] : {std::make_pair("A-scan", views.aScan), std::make_pair("B-scan", views.bScan),
                                      std::make_pair("C-scan", views.cScan)})
        watch.add(QLatin1String(name), frame->view(), frame->viewItem()->viewWidget());
}

void keyClick(QWidget* widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// The direction of step i of a walk that starts in the middle and runs back and forth.
Qt::Key stepKey(int i)
{
    return (i / stepRun) % 2 == 0 ? Qt::Key_Right : Qt::Key_Left;
}

// The step times of one input or its anchor: every step that painted, those that painted
// all three views (the cursor went into another cell: the followers show a new A-scan
// and B-scan), and the steps that painted nothing.
struct StepSeries
{
    std::vector<double> all;
    std::vector<double> allViews;
    int unpainted = 0;
};

struct StepFigures
{
    StepSeries input;
    StepSeries anchor;
    std::vector<std::vector<double>> perView{3};
    std::vector<int> results{0, 0, 0};
};

void printSeries(const char* name, const StepSeries& series)
{
    const double p99 = percentile(series.all, 0.99);
    std::printf("%s: median %.2f ms, p99 %.2f ms over %zu steps (p99 goal <= %.0f ms: %s); all three views painted "
                "in %zu (median %.2f ms, p99 %.2f ms); %d painted nothing\n",
                name, median(series.all), p99, series.all.size(), stepGoalMs, p99 <= stepGoalMs ? "met" : "not met",
                series.allViews.size(), median(series.allViews), percentile(series.allViews, 0.99), series.unpainted);
}

void printFigures(const char* name, const StepFigures& figures, const ViewWatch& watch)
{
    printSeries(name, figures.input);
    printSeries("  anchor, the leaf written directly", figures.anchor);
    const double inputP99 = percentile(figures.input.all, 0.99);
    const double anchorP99 = percentile(figures.anchor.all, 0.99);
    const double ratio = anchorP99 > 0.0 ? inputP99 / anchorP99 : 0.0;
    std::printf("  p99 ratio to the anchor %.2f, median ratio %.2f; all three views: p99 ratio %.2f\n", ratio,
                median(figures.anchor.all) > 0.0 ? median(figures.input.all) / median(figures.anchor.all) : 0.0,
                percentile(figures.anchor.allViews, 0.99) > 0.0
                    ? percentile(figures.input.allViews, 0.99) / percentile(figures.anchor.allViews, 0.99)
                    : 0.0);
    for (size_t v = 0; v < watch.views().size(); ++v)
        std::printf("  %s: painted in %zu steps, at median %.2f ms, p99 %.2f ms; %.2f results a step\n",
                    qPrintable(watch.views()[v]->name), figures.perView[v].size(), median(figures.perView[v]),
                    percentile(figures.perView[v], 0.99),
                    figures.input.all.empty() ? 0.0
                                              : double(figures.results[v]) / double(figures.input.all.size()));
}

void keep(StepFigures& figures, const ViewWatch::Outcome& outcome, bool anchor)
{
    StepSeries& series = anchor ? figures.anchor : figures.input;
    if (outcome.total < 0.0) {
        ++series.unpainted;
        return;
    }
    series.all.push_back(outcome.total);
    if (std::all_of(outcome.perView.begin(), outcome.perView.end(), [](double at) { return at >= 0.0; }))
        series.allViews.push_back(outcome.total);
    if (anchor)
        return;
    for (size_t v = 0; v < outcome.perView.size() && v < figures.perView.size(); ++v) {
        if (outcome.perView[v] >= 0.0)
            figures.perView[v].push_back(outcome.perView[v]);
        figures.results[v] += outcome.results[v];
    }
}

// Steps of one input in blocks, each block replayed by writing its values straight into
// the leaf: input(i) makes step i, value() reads the leaf, write(v) writes it directly.
StepFigures runSteps(ViewWatch& watch, int steps, double settleMs, const std::function<void(int)>& input,
                     const std::function<double()>& value, const std::function<void(double)>& write)
{
    StepFigures figures;
    for (int first = 0; first < steps; first += blockSteps) {
        const int count = std::min(blockSteps, steps - first);
        const double before = value();
        std::vector<double> written;
        for (int i = first; i < first + count; ++i) {
            keep(figures, watch.measure([&] { input(i); }, settleMs, stepTimeoutMs, false), false);
            written.push_back(value());
        }
        // Back to where the block began, then the same values again.
        watch.measure([&] { write(before); }, settleMs, stepTimeoutMs, false);
        for (double target : written)
            keep(figures, watch.measure([&] { write(target); }, settleMs, stepTimeoutMs, false), true);
    }
    return figures;
}

// A session opened in a new window, its first sheet's views watched until each painted
// its first picture: the times from the start of the opening to its end and to the last
// of those paints. No window (deleted, the failure printed) when it did not show so.
struct ShownSession
{
    hmi::app::VorlanMainWindow* window = nullptr;
    SheetViews views;
    double openedMs = 0.0;
    double paintedMs = 0.0;
};

// What reading the frames a sheet's views show costs: the time to copy each frame's bytes
// out of the file's store and to sum them (so that no byte is left unread), and the bytes.
struct FrameRead
{
    double ms = 0.0;
    qint64 bytes = 0;
    qint64 frames = 0;
};

FrameRead readShownFrames(const SheetViews& views)
{
    QList<qint64> keys;
    for (hmi::app::LayoutContainerViewData2D* frame : {views.cScan, views.bScan})
        if (auto* scanView = dynamic_cast<hmi::views2d::CataloguedScanImageView*>(frame->view()))
            keys << scanView->neededFrames();
    keys << hmi::views2d::boundCursorFrameKeys(*views.aScan->view());
    FrameRead read;
    hmi::ValueStore* store = nullptr;
    {
        ParamSysLocker locker;
        auto* file = dynamic_cast<hmi::model::FileNode*>(
            hmi::model::FilesSection::instance()->tryChild(views.cScan->view()->fileId()));
        store = file ? file->store() : nullptr;
    }
    if (!store)
        return read;
    const double start = nowMs();
    quint64 sum = 0;
    for (qint64 key : keys) {
        const QByteArray bytes = store->readBlock(key);
        for (char byte : bytes)
            sum += quint8(byte);
        read.bytes += bytes.size();
        ++read.frames;
    }
    read.ms = nowMs() - start;
    // The sum is what the loop is for: printed where no reader sees it.
    if (sum == 1)
        std::printf(" ");
    return read;
}

ShownSession showSession(const QString& session, ViewWatch& watch)
{
    ShownSession shown;
    shown.window = newWindow();
    const double start = nowMs();
    shown.window->openSession(session);
    shown.openedMs = nowMs() - start;
    hmi::app::Sheet* sheet = shown.window->tabWidget()->sheet(0);
    shown.views = sheet ? viewsOf(sheet) : SheetViews();
    if (!shown.views.complete() || shown.window->tabWidget()->count() != sessionSheets) {
        std::printf("the session did not open as four sheets, the first of an A-, B- and C-scan\n");
        delete shown.window;
        shown.window = nullptr;
        return shown;
    }
    watchSheet(watch, shown.views);
    const ViewWatch::Outcome painted = watch.measure([] {}, 300.0, restoreTimeoutMs, true);
    if (painted.total < 0.0) {
        std::printf("the views did not paint their first pictures\n");
        watch.printStates();
        delete shown.window;
        shown.window = nullptr;
        return shown;
    }
    shown.paintedMs = shown.openedMs + painted.total;
    return shown;
}

int runStepBench(const QString& session, int positions, int steps, double settleMs, BenchApplication& application)
{
    ViewWatch watch(application);
    const ShownSession shown = showSession(session, watch);
    if (!shown.window)
        return 1;
    hmi::app::VorlanMainWindow* window = shown.window;
    const SheetViews& views = shown.views;

    // The cursor the A-scan follows, which the C-scan shows.
    ViewBase* cScan = views.cScan->view();
    hmi::views2d::CursorList& cursors = cScan->cursors();
    hmi::model::CursorNode* cursor = nullptr;
    int layoutId = -1;
    {
        ParamSysLocker locker;
        cursor = dynamic_cast<hmi::model::CursorNode*>(views.aScan->view()->viewNode()->followedCursor.targetOrNull());
        if (cursor)
            layoutId = cursor->cursorId.value();
    }
    int index = -1;
    for (int i = 0; i < cursors.count() && cursor; ++i)
        if (cursors.at(i)->node() == cursor)
            index = i;
    if (index < 0) {
        std::printf("the C-scan does not show the cursor the A-scan follows\n");
        delete window;
        return 1;
    }
    cursors.setCurrent(index);

    hmi::layout::AnalysisDescriptor descriptor;
    descriptor.kind = scanIndexKind;
    descriptor.fileId = window->currentFileId();
    descriptor.cursorId = QString::number(layoutId);
    views.cScan->addCursorAnalysisBar(descriptor, false);
    hmi::app::AnalysisBar* bar = views.cScan->analysisBars().isEmpty() ? nullptr : views.cScan->analysisBars().last();
    if (!bar) {
        std::printf("the C-scan frame has no analysis bar\n");
        delete window;
        return 1;
    }
    watch.measure([] {}, 300.0, stepTimeoutMs, false);

    hmi::param::Param* point = nullptr;
    hmi::param::Param* scanIndex = nullptr;
    // The cursor's point and the two leaves the inputs move.
    const hmi::model::StyleHandle* horizontal = nullptr;
    QString arrowLeaf;
    {
        ParamSysLocker locker;
        point = cursor->point(0);
        scanIndex = cursor->point(0)->analysisLeaf(scanIndexKind);
        horizontal = &cursor->styles.handle(1);
        if (hmi::param::Param* leaf = horizontal->coordinateLeafOf(point))
            arrowLeaf = leaf->objectName();
    }
    if (!scanIndex || !horizontal->coordinateLeafOf(point)) {
        std::printf("the cursor's point has no scan index or no horizontal coordinate\n");
        delete window;
        return 1;
    }
    QWidget* cWidget = views.cScan->viewItem()->viewWidget();
    // The walk starts in the middle of the scan.
    watch.measure(
        [&] {
            ParamSysLocker locker(false);
            scanIndex->setFromVariant(QVariant(positions / 2));
        },
        settleMs, stepTimeoutMs, false);
    std::printf("sheet: C-scan %dx%d, B-scan %dx%d, A-scan %dx%d; scan index %d (the bar's range %d..%d)\n", cWidget->width(),
                cWidget->height(), views.bScan->viewItem()->viewWidget()->width(),
                views.bScan->viewItem()->viewWidget()->height(), views.aScan->viewItem()->viewWidget()->width(),
                views.aScan->viewItem()->viewWidget()->height(), bar->slider()->value(), bar->slider()->minimum(),
                bar->slider()->maximum());
    std::printf("an arrow step moves the leaf \"%s\", a bar step the leaf \"%s\"\n", qPrintable(arrowLeaf),
                qPrintable(scanIndex ? scanIndex->objectName() : QString()));

    const StepFigures arrows = runSteps(
        watch, steps, settleMs, [&](int i) { keyClick(cWidget, stepKey(i)); },
        [&] {
            ParamSysLocker locker;
            return horizontal->coordinateOf(point);
        },
        [&](double value) {
            ParamSysLocker locker(false);
            horizontal->setCoordinate(point, value);
        });
    printFigures("arrow steps", arrows, watch);

    const StepFigures barSteps = runSteps(
        watch, steps, settleMs, [&](int i) { keyClick(bar->slider(), stepKey(i)); },
        [&] {
            ParamSysLocker locker;
            return scanIndex->toVariant().toDouble();
        },
        [&](double value) {
            ParamSysLocker locker(false);
            scanIndex->setFromVariant(QVariant(int(value)));
        });
    printFigures("analysis-bar steps", barSteps, watch);
    delete window;
    return 0;
}

int runRestoreBench(const QStringList& sessions, const QStringList& names, int rounds,
                    BenchApplication& application)
{
    std::vector<std::vector<double>> opened(size_t(sessions.size()));
    std::vector<std::vector<double>> painted(size_t(sessions.size()));
    std::vector<std::vector<double>> readMs(size_t(sessions.size()));
    std::vector<FrameRead> reads(size_t(sessions.size()));
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < sessions.size(); ++which) {
            // Taking turns: each round starts with the other recording.
            const int s = (which + round) % int(sessions.size());
            ViewWatch watch(application);
            const ShownSession shown = showSession(sessions.at(s), watch);
            if (!shown.window)
                return 1;
            opened[size_t(s)].push_back(shown.openedMs);
            painted[size_t(s)].push_back(shown.paintedMs);
            reads[size_t(s)] = readShownFrames(shown.views);
            readMs[size_t(s)].push_back(reads[size_t(s)].ms);
            delete shown.window;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    for (int s = 0; s < sessions.size(); ++s) {
        const std::vector<double>& times = painted[size_t(s)];
        const auto [fastest, slowest] = std::minmax_element(times.begin(), times.end());
        std::printf("restore %s: session opened in %.1f ms, first sheet painted at %.1f ms (medians; painted %.1f to "
                    "%.1f ms) over %zu rounds; its views' %lld frames (%.1f MB) read in %.1f ms\n",
                    qPrintable(names.at(s)), median(opened[size_t(s)]), median(times), *fastest, *slowest,
                    times.size(), reads[size_t(s)].frames, reads[size_t(s)].bytes / 1.0e6, median(readMs[size_t(s)]));
    }
    if (sessions.size() == 2) {
        const double ratio = median(painted[1]) / median(painted[0]);
        const double fixedCost = median(painted[0]) - median(readMs[0]);
        const double reference = median(readMs[1]) + fixedCost;
        const double goalRatio = reference > 0.0 ? median(painted[1]) / reference : 0.0;
        std::printf("restore %dx against its read time plus the 1x fixed cost (%.1f + %.1f = %.1f ms): %.2f (goal <= "
                    "1.2: %s); over 1x %.2f; opening alone %.2f\n",
                    positionFactor, median(readMs[1]), fixedCost, reference, goalRatio,
                    goalRatio <= 1.2 ? "met" : "not met", ratio, median(opened[1]) / median(opened[0]));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchClock().start();
    // Each line as it comes, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    hmi::param::registerParamCore();
    hmi::model::installFilesSection();
    hmi::model::installRootSection();
    BenchApplication application(argc, argv);
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const int rounds = argc > 2 ? std::max(0, std::atoi(argv[2])) : 5;
    const double settleMs = argc > 3 ? std::max(1.0, std::atof(argv[3])) : 50.0;

    QTemporaryDir temporary;
    const QDir folder(QFileInfo(argc > 4 ? QString::fromLocal8Bit(argv[4]) : temporary.path()).absoluteFilePath());
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return 1;
    const int positions = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, false).positions;
    const QString small = record(folder.path(), QStringLiteral("plate-sdh"), 0);
    const QString large = record(folder.path(), QStringLiteral("plate-sdh-long"), positions * positionFactor);
    if (small.isEmpty() || large.isEmpty())
        return 1;
    std::printf("recordings: %.1f MB and %.1f MB\n", QFileInfo(small).size() / 1.0e6, QFileInfo(large).size() / 1.0e6);
    const QStringList sessions{folder.filePath(QStringLiteral("small.vlsession")),
                               folder.filePath(QStringLiteral("large.vlsession"))};
    if (!writeFile(sessions.at(0), sessionXml(small)) || !writeFile(sessions.at(1), sessionXml(large)))
        return 1;

    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    startProgram(home.path());
    int status = runStepBench(sessions.at(0), positions, steps, settleMs, application);
    if (status == 0 && rounds > 0)
        status = runRestoreBench(sessions, {QStringLiteral("1x"), QStringLiteral("%1x").arg(positionFactor)}, rounds,
                                 application);
    stopProgram();
    return status;
}

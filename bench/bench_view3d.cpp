// The preset 3D view's render pass on a real display, in the plan view of the sample
// configuration the test fixture "SampleData" writes (run the tests once first), the view
// 800 x 600 pixels as the layout item drives it:
// (1) a pass with no flag set (renderNow on an unchanged scene) against a bare render of
//     the same window, the two taking turns in each round. Goal: within 1.2 x.
// (2) a pass that rebuilds one probe assembly, marked dirty as an encoder or data-cursor
//     change marks it (the probes take turns), against the same bare render. Goal: p99 at
//     most 16 ms, one paint.
// Each sample ends once the window's commands have completed (a glFinish) and is taken
// twice: wall time, and the processor time of the GUI thread. Under Xvfb the OpenGL
// driver (Mesa's llvmpipe) rasterises on threads of its own, which the wall time holds
// and the GUI thread's time does not; on a graphics card that work leaves the processor.
// Median and p99 over the rounds.
//
// usage: xvfb-run -a -s "-screen 0 1280x1024x24" bench_view3d [rounds] [configuration]

#include "view3d/presetview3dwidget.h"
#include "view3d/probeassembly.h"

#include "model/document/tests/documentfixture.h"
#include "view3d/tests/presetviewsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSurfaceFormat>
#include <QtTest>

#include <vtkRenderWindow.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

using namespace hmi;
using hmi::view3d::PresetView3DWidget;

namespace {

constexpr int viewWidth = 800;
constexpr int viewHeight = 600;
constexpr int warmUpRounds = 20;

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[index];
}

bool settled(const PresetView3DWidget& view)
{
    if (view.itemsDirty() || view.sceneDirty() || view.legendDirty() || view.cameraDirty() || view.filterDirty())
        return false;
    const QList<view3d::ProbeAssembly*> probes = view.probeAssemblies();
    return std::none_of(probes.begin(), probes.end(), [](view3d::ProbeAssembly* p) { return p->isDirty(); });
}

double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

struct Sample
{
    double wall = 0.0;
    double thread = 0.0;
};

struct Samples
{
    std::vector<double> wall;
    std::vector<double> thread;
    void add(const Sample& s)
    {
        wall.push_back(s.wall);
        thread.push_back(s.thread);
    }
};

// Milliseconds from the call to the window's commands completed, on both clocks.
Sample timed(vtkRenderWindow* window, const std::function<void()>& work)
{
    QElapsedTimer timer;
    const double t0 = threadMs();
    timer.start();
    work();
    window->WaitForCompletion();
    return Sample{double(timer.nsecsElapsed()) / 1e6, threadMs() - t0};
}

void printRow(const char* name, const char* clock, const std::vector<double>& times, const std::vector<double>& anchor)
{
    const double median = percentile(times, 0.5);
    const double p99 = percentile(times, 0.99);
    const double anchorMedian = percentile(anchor, 0.5);
    const double anchorP99 = percentile(anchor, 0.99);
    std::printf("%-24s %-11s median %7.3f ms  p99 %7.3f ms   bare render: median %7.3f ms  p99 %7.3f ms   "
                "ratio of medians %5.2f x, of p99s %5.2f x\n",
                name, clock, median, p99, anchorMedian, anchorP99, median / anchorMedian, p99 / anchorP99);
}

void print(const char* name, const Samples& times, const Samples& anchor)
{
    printRow(name, "wall", times.wall, anchor.wall);
    printRow(name, "GUI thread", times.thread, anchor.thread);
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform has no OpenGL context: the bench draws on the X display it
    // is started on.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const QString path =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(SAMPLE_DATA_DIR "/sectorial/plate-sdh.vlcfg");
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "no configuration at %s (run the tests once to write the sample)\n", qPrintable(path));
        return 1;
    }
    documenttest::startModel();
    param::initParamSys();
    model::FileNode* file = documenttest::addFile();
    file->load(path, false);
    param::ParamSys::commitPending();

    presetviewtest::ShownView shown(file->objectName(), viewWidth, viewHeight);
    if (!shown.exposed()) {
        std::fprintf(stderr, "the view was never shown: is there an X display?\n");
        return 1;
    }
    PresetView3DWidget* view = shown.view;
    presetviewtest::applyLiveSettings(*view, PresetView3DWidget::PlanView);
    for (int i = 0; i < 200 && !settled(*view); ++i)
        QTest::qWait(10);
    const QList<view3d::ProbeAssembly*> probes = view->probeAssemblies();
    if (!settled(*view) || probes.isEmpty()) {
        std::fprintf(stderr, "the plan view did not settle, or shows no probe (%d)\n", int(probes.size()));
        return 1;
    }
    vtkRenderWindow* window = view->renderWindow();
    const std::function<void()> bareRender = [window] { window->Render(); };
    const std::function<void()> pass = [view] { view->renderNow(); };

    Samples clean;
    Samples cleanAnchor;
    Samples rebuild;
    Samples rebuildAnchor;
    for (int round = -warmUpRounds; round < rounds; ++round) {
        const bool kept = round >= 0;
        const bool passFirst = (round & 1) != 0;
        Sample a = timed(window, passFirst ? pass : bareRender);
        Sample b = timed(window, passFirst ? bareRender : pass);
        if (passFirst)
            std::swap(a, b);
        if (kept) {
            cleanAnchor.add(a);
            clean.add(b);
        }
        view3d::ProbeAssembly* probe = probes.at(int(std::abs(round)) % probes.size());
        probe->markDirty();
        const Sample rebuilt = timed(window, pass);
        if (probe->isDirty() || !settled(*view)) {
            std::fprintf(stderr, "the pass left the marked probe or a flag dirty\n");
            return 1;
        }
        const Sample anchor = timed(window, bareRender);
        if (kept) {
            rebuild.add(rebuilt);
            rebuildAnchor.add(anchor);
        }
    }
    std::printf("plan view of %s, %d x %d pixels, %d probe assemblies; %d rounds after %d to warm up; each sample "
                "to the window's commands completed\n",
                qPrintable(QFileInfo(path).fileName()), viewWidth, viewHeight, int(probes.size()), rounds,
                warmUpRounds);
    std::printf("goals: a pass with no flag set within 1.2 x the bare render; a pass with one probe rebuilt p99 "
                "<= 16 ms\n");
    print("pass, no flag set", clean, cleanAnchor);
    print("pass, one probe rebuilt", rebuild, rebuildAnchor);
    std::fflush(stdout);
    std::_Exit(0);
}

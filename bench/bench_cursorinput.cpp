// The cursor list's input on a view of the sample recording at 1200 x 800 pixels with 21
// cursors (the hover crosshair and 20 cartesian cursors): 10 000 mouse moves over the view
// and 2 000 arrow steps of the current cursor, each timed from the event to the end of its
// handling (where a moved point has asked for its refresh). The anchor, in the same run:
// a plain QPolygon::containsPoint loop over the same hit regions per move; the list's hover
// test (hoverPartAt) is compared with it (goal: within 3x), the whole move and the step
// are given as p99 (goal: 2 ms).
//
// usage: bench_cursorinput [moves] [steps]   (over the sample recording the tests write)

#include "bench/benchstats.h"
#include "views2d/tests/viewtestsupport.h"

#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorlist.h"

#include "model/state/cursornode.h"
#include "model/state/displaypreferences.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace viewtest;

using benchstats::median;
using benchstats::percentile;

namespace {

constexpr int benchWidth = 1200;
constexpr int benchHeight = 800;
constexpr int benchCursors = 20;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int moves = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 2000;
    auto unit = setUpViewTests();
    auto& preferences = hmi::model::DisplayPreferences::instance();
    preferences.targetPixelSize = 5;
    preferences.cursorLineWidth = 1;

    FileNode* file = openFile(runFile("vldata"));
    {
        auto view = makeView<TestView>(file, nullptr, QString(), 2, hmi::model::StyleHandle(hmi::model::StyleKind::XAxis),
                                       hmi::model::StyleHandle(hmi::model::StyleKind::SecondXAxis));
        view->setAxisRanges(&horizontalRange, &verticalRange);
        view->resize(benchWidth, benchHeight, nullptr);
        view->hostWidget.setView(view.get());
        CursorList& list = view->cursors();
        list.addHoverCrosshairCursor();
        for (int i = 0; i < benchCursors; ++i) {
            list.addCartesianCursor(-1);
            CursorBase* cursor = list.at(list.count() - 1);
            {
                ParamSysLocker locker;
                hmi::model::CursorNode* node = cursor->node();
                node->styles.first.setCoordinate(node->point(0), 40.0 + 7.0 * i);
                node->styles.second.setCoordinate(node->point(0), 5.0 + 4.0 * i);
            }
            cursor->updatePixelPositions();
        }
        QCoreApplication::processEvents();

        std::vector<QPolygon> regions;
        for (int i = 0; i < list.count(); ++i)
            for (const HitRegion& region : list.at(i)->hitRegions())
                regions.push_back(region.area);

        std::vector<double> moveTimes;
        std::vector<double> hoverTimes;
        std::vector<double> anchorTimes;
        moveTimes.reserve(size_t(moves));
        hoverTimes.reserve(size_t(moves));
        anchorTimes.reserve(size_t(moves));
        QElapsedTimer clock;
        int anchorHits = 0;
        for (int i = 0; i < moves; ++i) {
            const QPoint position((i * 37) % benchWidth, (i * 53) % benchHeight);
            QMouseEvent move(QEvent::MouseMove, position, position, position, Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            clock.start();
            list.mouseMove(&view->hostWidget, &move);
            moveTimes.push_back(clock.nsecsElapsed() / 1.0e6);
            clock.start();
            const int part = list.hoverPartAt(position);
            hoverTimes.push_back(clock.nsecsElapsed() / 1.0e6);
            clock.start();
            for (const QPolygon& region : regions)
                anchorHits += region.containsPoint(position, Qt::OddEvenFill) ? 1 : 0;
            anchorTimes.push_back(clock.nsecsElapsed() / 1.0e6);
            anchorHits += part;
            if (i % 500 == 0)
                QCoreApplication::processEvents();
        }
        std::vector<double> stepTimes;
        stepTimes.reserve(size_t(steps));
        list.setCurrent(1);
        for (int i = 0; i < steps; ++i) {
            clock.start();
            list.stepCurrent((i / 20) % 2 == 0 ? 1 : -1, 1 + i % 2);
            stepTimes.push_back(clock.nsecsElapsed() / 1.0e6);
            if (i % 20 == 19)
                list.resetInteraction();
            if (i % 100 == 0)
                QCoreApplication::processEvents();
        }
        const double hover = percentile(hoverTimes, 0.99);
        const double anchor = percentile(anchorTimes, 0.99);
        std::printf("mouse move p99: %.4f ms (goal 2 ms)\n", percentile(moveTimes, 0.99));
        std::printf("arrow step p99: %.4f ms (goal 2 ms)\n", percentile(stepTimes, 0.99));
        std::printf("hover test p99: %.4f ms, containsPoint loop p99: %.4f ms, ratio %.2f (goal <= 3)\n", hover,
                    anchor, anchor > 0.0 ? hover / anchor : 0.0);
        std::printf("(%d regions, %d hits)\n", int(regions.size()), anchorHits);
    }
    hmi::model::closeAllFiles();
    hmi::param::deinitParamSys();
    return 0;
}

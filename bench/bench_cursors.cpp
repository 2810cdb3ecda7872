// Cursor points that follow their view: one change of the view's encoder position until
// every point has read its new position. Prints the microseconds per change for 200 and
// 800 points (best of a few rounds) and their ratio; the cost should grow linearly, 800
// points within 4.5 times the cost of 200. The times are the main thread's processor
// time, so that other work on a loaded machine counts as little as it can.
//
// usage: bench_cursors [rounds [points]]   (with points: that count alone, for a profile)

#include "model/config/inspectionnode.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/document/modeltypes.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include "base/logger.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <ctime>

using namespace hmi;
using namespace hmi::param;
using namespace hmi::model;

namespace {

// Cursors of two points each, the usual size of a cursor.
constexpr int pointsPerCursor = 2;

struct Setup
{
    FileNode* file = nullptr;
    ViewNode* view = nullptr;
    QList<CursorMeasurements*> points;
};

Setup buildSetup(int pointCount)
{
    Setup setup;
    {
        ParamSysLocker locker(false);
        setup.file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
    }
    ParamSysLocker locker(false);
    // Without an encoded axis the view's y runs over the inspection's positions: room for
    // every change of the rounds.
    setup.file->config()->inspection()->entryCount()->setValue(100000);
    ScanNode* scan = scanOf(setup.file->config()->scans()->appendElement(scanClassNameForKind(ScanKind(2))));
    ScanValuesRecord* values = ScanValuesRecord::attach(scan);
    values->intMember(ScanValuesRecord::StepCount).setValue(10);
    values->intMember(ScanValuesRecord::RecordCount).setValue(1);
    IndexGeometryRecord record;
    record.v[4] = record.v[10] = 1.0;
    record.v[6] = 1.0;
    record.v[17] = 10.0;
    record.v[19] = 1.0;
    values->indexGeometry().setRecords({record});
    FileWorkerNode* worker = setup.file->worker();
    setup.view = new ViewNode(worker->itemsC, QStringLiteral("view"));
    setup.view->setScan(scan->entry());
    for (int i = 0; i < pointCount / pointsPerCursor; ++i) {
        auto* cursor = new CursorNode(worker->itemsA, QStringLiteral("cursor%1").arg(i), -1, 1, defaultStylePair(),
                                      QStringLiteral("view"));
        cursor->pointCount.setCount(pointsPerCursor);
        for (int p = 0; p < pointsPerCursor; ++p)
            setup.points.append(cursor->point(p));
    }
    return setup;
}

// One position change and every point's read of it; false when a point missed it. Kept
// out of line so that a profiler can collect this alone (callgrind --toggle-collect).
[[gnu::noinline]] bool moveOnce(Setup& setup, double position)
{
    // The view moves its own position: it lifts its protection for the change.
    ViewItemWriteLock locker(setup.view);
    // Without an index axis a point's x stays at 0: the change moves y.
    setup.view->position.setValues(position, 0.0);
    const double first = setup.view->position.axis0SnappedPosition->value();
    const double second = setup.view->position.axis1SnappedPosition->value();
    bool all = true;
    for (CursorMeasurements* point : setup.points)
        all = all && point->pointY->value() == first && point->pointX->value() == second;
    return all;
}

// The calling thread's processor time in microseconds.
double threadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Microseconds per change, the best of the rounds.
double measure(int pointCount, int rounds)
{
    Setup setup = buildSetup(pointCount);
    double best = 0.0;
    const int changes = 20;
    for (int round = 0; round < rounds; ++round) {
        const double start = threadMicroseconds();
        for (int i = 0; i < changes; ++i) {
            if (!moveOnce(setup, 10.0 * (round * changes + i + 1))) {
                std::fprintf(stderr, "a point did not follow its view\n");
                std::exit(1);
            }
        }
        const double perChange = (threadMicroseconds() - start) / changes;
        if (round == 0 || perChange < best)
            best = perChange;
    }
    ParamSysLocker locker(false);
    FilesSection::instance()->removeElement(setup.file);
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationVersion(QStringLiteral("3.19.4"));
    setLogLevel(LogCritical + 1);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    registerParamCore();
    installFilesSection();
    registerModelTypes();
    initParamSys();
    if (argc > 2) {
        const int points = std::max(pointsPerCursor, QByteArray(argv[2]).toInt());
        std::printf("%d points: %.1f us per change\n", points, measure(points, rounds));
        closeAllFiles();
        deinitParamSys();
        return 0;
    }
    const double small = measure(200, rounds);
    const double large = measure(800, rounds);
    std::printf("200 points: %.1f us per change\n800 points: %.1f us per change\nratio: %.2f (expected at most 4.5)\n",
                small, large, large / small);
    closeAllFiles();
    deinitParamSys();
    return large / small <= 4.5 ? 0 : 2;
}

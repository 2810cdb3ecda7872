// Cursor points that follow their view: one change of the view's encoder position until
// every point has read its new position. Prints, for 200, 800 and 1600 points, the
// microseconds per change and per point (the median of the rounds), then the 1600-point
// change against its goal of 10 ms (a 60 Hz frame is 16.7 ms) and the growth of the cost
// per point from 200 to 1600. The times are the main thread's processor time, so that
// other work on a loaded machine counts as little as it can.
//
// usage: bench_cursors [rounds [points]]   (with points: that count alone, for a profile)
//        bench_cursors instructions         (under callgrind, when valgrind is installed:
//                                            instructions per point at 200 and 1600)
//
// The instruction counts are those of the changes alone (callgrind --toggle-collect on
// moveOnce); each size runs 20 changes in one round.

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
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace hmi;
using namespace hmi::param;
using namespace hmi::model;

namespace {

// Cursors of two points each, the usual size of a cursor.
constexpr int pointsPerCursor = 2;
// Changes per round.
constexpr int changesPerRound = 20;
// The goal for a change of the largest size, in milliseconds.
constexpr double goalMilliseconds = 10.0;
constexpr int sizes[] = {200, 800, 1600};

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Microseconds per change, the median of the rounds.
double measure(int pointCount, int rounds)
{
    Setup setup = buildSetup(pointCount);
    std::vector<double> perChange;
    for (int round = 0; round < rounds; ++round) {
        const double start = threadMicroseconds();
        for (int i = 0; i < changesPerRound; ++i) {
            if (!moveOnce(setup, 10.0 * (round * changesPerRound + i + 1))) {
                std::fprintf(stderr, "a point did not follow its view\n");
                std::exit(1);
            }
        }
        perChange.push_back((threadMicroseconds() - start) / changesPerRound);
    }
    ParamSysLocker locker(false);
    FilesSection::instance()->removeElement(setup.file);
    return median(perChange);
}

// Instructions per point of the changes of one size, counted by callgrind running this
// program for that size alone; 0 when the count is not found in its report.
double instructionsPerPoint(const QString& valgrind, int points)
{
    QProcess process;
    process.start(valgrind, {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=/dev/null"),
                             QStringLiteral("--toggle-collect=*moveOnce*"), QCoreApplication::applicationFilePath(),
                             QStringLiteral("1"), QString::number(points)});
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return 0.0;
    const QString report = QString::fromLocal8Bit(process.readAllStandardError());
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Collected : (\\d+)")).match(report);
    return match.hasMatch() ? match.captured(1).toDouble() / (double(changesPerRound) * points) : 0.0;
}

int countInstructions()
{
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty()) {
        std::printf("valgrind is not installed: no instruction counts\n");
        return 0;
    }
    const double small = instructionsPerPoint(valgrind, sizes[0]);
    const double large = instructionsPerPoint(valgrind, sizes[2]);
    if (small <= 0.0 || large <= 0.0) {
        std::printf("callgrind gave no count\n");
        return 1;
    }
    std::printf("instructions per point: %.0f at %d points, %.0f at %d points\n", small, sizes[0], large, sizes[2]);
    std::printf("ratio %d/%d: %.3f (goal: within 10%%)\n", sizes[2], sizes[0], large / small);
    return large / small <= 1.1 && small / large <= 1.1 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationVersion(QStringLiteral("3.19.4"));
    setLogLevel(LogCritical + 1);
    if (argc > 1 && QByteArray(argv[1]) == "instructions")
        return countInstructions();
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    registerParamCore();
    installFilesSection();
    registerModelTypes();
    initParamSys();
    if (argc > 2) {
        const int points = std::max(pointsPerCursor, QByteArray(argv[2]).toInt());
        const double perChange = measure(points, rounds);
        std::printf("%d points: %.1f us per change, %.2f us per point\n", points, perChange, perChange / points);
        closeAllFiles();
        deinitParamSys();
        return 0;
    }
    double perPoint[std::size(sizes)] = {};
    double largest = 0.0;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const double perChange = measure(sizes[i], rounds);
        perPoint[i] = perChange / sizes[i];
        largest = perChange;
        std::printf("%d points: %.1f us per change, %.2f us per point\n", sizes[i], perChange, perPoint[i]);
    }
    const double milliseconds = largest / 1000.0;
    std::printf("%d points: %.2f ms per change (median of %d rounds); goal %.1f ms; ratio %.2f\n", sizes[2],
                milliseconds, rounds, goalMilliseconds, milliseconds / goalMilliseconds);
    std::printf("time per point %d/%d: %.2f\n", sizes[2], sizes[0], perPoint[2] / perPoint[0]);
    closeAllFiles();
    deinitParamSys();
    return milliseconds <= goalMilliseconds ? 0 : 2;
}

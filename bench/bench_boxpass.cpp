// A box over the full extent of a 2000-frame x 4096-sample C-scan snapshot: the box pass
// (statistics, defect zone, extent; two walks over the samples) against, in the same run,
// a plain loop summing |s| over the same samples and a memcpy of the same bytes. Each
// figure is the median of the runs. Goal: the pass at least 0.5 x the plain loop's
// throughput. The pass itself takes no lock: an annotation box on a view of the sample
// recording the tests write reads its record and publishes its result around it, each in
// one hold of the tree lock; those two holds are timed over the same snapshot (goal:
// at most 1 ms each), and left out when the recording is missing.
//
// usage: bench_boxpass [runs]

#include "views2d/tests/viewtestsupport.h"

#include "views2d/cursors/boxpass.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/rectboxcursor.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace viewtest;

namespace {

constexpr int benchFrames = 2000;
constexpr int benchSamples = 4096;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The box's two holds of the tree lock over the snapshot, each the median of the runs:
// reading its record and publishing its result.
void timeLockScopes(const QList<SampleBuffer>& frames, int runs)
{
    if (!QFileInfo::exists(runFile("vldata"))) {
        std::printf("lock scopes: the sample recording is missing (%s)\n", qPrintable(runFile("vldata")));
        return;
    }
    auto unit = setUpViewTests();
    FileNode* file = openFile(runFile("vldata"));
    {
        auto view = makeRangedView(file, hmi::model::StyleKind::XAxis, hmi::model::StyleKind::ZAxis, 7);
        const QString id = view->cursors().addRectBoxCursor(-1, true);
        view->cursors().updateCursors();
        auto* box = qobject_cast<RectBoxCursor*>(view->cursors().at(view->cursors().indexOfId(id)));
        if (!box) {
            std::printf("lock scopes: no box was made\n");
            return;
        }
        {
            ViewLocker locker(view.get());
            DataGrid& grid = view->grid();
            grid.first0 = 0.0;
            grid.last0 = benchFrames;
            grid.sampleStart = 0.0f;
            grid.sampleEnd = float(benchSamples);
            grid.samplesPerLine = benchSamples;
        }
        {
            ParamSysLocker locker(false);
            hmi::model::CursorNode* node = box->node();
            node->styles.first.setCoordinate(node->point(0), 0.0);
            node->styles.second.setCoordinate(node->point(0), 0.0);
            node->styles.first.setCoordinate(node->point(3), benchFrames);
            node->styles.second.setCoordinate(node->point(3), benchSamples);
        }
        std::vector<double> readTimes;
        std::vector<double> publishTimes;
        int counted = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            BoxPassRecord record;
            const bool ready = box->readPassRecord(3, int(frames.size()), record);
            readTimes.push_back(timer.nsecsElapsed() / 1e6);
            if (!ready) {
                std::printf("lock scopes: the box reads no record\n");
                return;
            }
            const BoxPassResult result = runBoxPass(record, frames);
            counted = result.statistics.count;
            timer.restart();
            box->publish(record, result, frames);
            publishTimes.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("lock: read  %8.3f ms  publish %8.3f ms  (goal <= 1 ms each; %d samples counted)\n",
                    median(readTimes), median(publishTimes), counted);
    }
    hmi::model::closeAllFiles();
    hmi::param::deinitParamSys();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QList<SampleBuffer> frames;
    quint32 state = 12345;
    for (int f = 0; f < benchFrames; ++f) {
        SampleBuffer frame = SampleBuffer::zeros(benchSamples);
        qint16* data = frame.data();
        for (int j = 0; j < benchSamples; ++j) {
            state = state * 1664525u + 1013904223u;
            data[j] = qint16(int(state >> 17) - 16384);
        }
        frames.append(frame);
    }
    BoxPassRecord record;
    record.viewType = 7;
    record.samplesPerBeam = benchSamples;
    record.beams = {BeamLine{QPointF(0, 0), QPointF(0, 1)}};
    record.scanStep = 1.0;
    for (int f = 0; f < benchFrames; ++f)
        record.framePositions.append(f + 0.5);
    record.sampleStart = 0.0;
    record.sampleStep = 1.0;
    record.rect = QRectF(0.0, 0.0, benchFrames, benchSamples);
    record.extentRect = record.rect;
    record.boxArea = 1.0;

    std::vector<qint16> copy(static_cast<size_t>(benchSamples));
    std::vector<double> passTimes;
    std::vector<double> loopTimes;
    std::vector<double> copyTimes;
    long long checksum = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const BoxPassResult result = runBoxPass(record, frames);
        passTimes.push_back(timer.nsecsElapsed() / 1e6);
        checksum += result.statistics.count;

        timer.restart();
        long long sum = 0;
        for (const SampleBuffer& frame : frames) {
            const qint16* data = frame.constData();
            for (int j = 0; j < benchSamples; ++j)
                sum += std::abs(int(data[j]));
        }
        loopTimes.push_back(timer.nsecsElapsed() / 1e6);
        checksum += sum;

        timer.restart();
        for (const SampleBuffer& frame : frames)
            std::memcpy(copy.data(), frame.constData(), sizeof(qint16) * benchSamples);
        copyTimes.push_back(timer.nsecsElapsed() / 1e6);
        checksum += copy[size_t(run % benchSamples)];
    }
    const double pass = median(passTimes);
    const double loop = median(loopTimes);
    const double bytes = double(benchFrames) * benchSamples * sizeof(qint16);
    std::printf("box pass   %8.2f ms  %7.1f MB/s\n", pass, bytes / pass / 1e3);
    std::printf("plain loop %8.2f ms  %7.1f MB/s\n", loop, bytes / loop / 1e3);
    std::printf("memcpy     %8.2f ms  %7.1f MB/s\n", median(copyTimes), bytes / median(copyTimes) / 1e3);
    std::printf("pass / loop throughput %.2f (goal >= 0.5)  [%lld]\n", loop / pass, checksum % 7);
    timeLockScopes(frames, runs);
    return 0;
}

// Generates the default sample file (the sectorial plate) as the start command does and
// sets its time and the size of its .vldata against their goals (1.5 s, 30 MB), beside a
// plain write of the same .vldata bytes to a new file. The model's types register once per
// process, so one generation is timed; the unit data file's rendering alone is timed over
// a few rounds beside it.
//
// usage: bench_sampledata [rounds]

#include "tools/sampledata/samplerecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, false);

    double rendering = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray bytes = sampledata::unitData(setup, 1);
        rendering = std::min(rendering, timer.nsecsElapsed() * 1e-9);
        if (bytes.isEmpty())
            return 1;
    }

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const sampledata::SampleFiles files = sampledata::SampleFiles::in(folder.path(), QStringLiteral("plate-sdh"));
    QElapsedTimer timer;
    timer.start();
    try {
        sampledata::recordSample(setup, 1, files);
    } catch (const std::exception& e) {
        std::printf("the generation failed: %s\n", e.what());
        return 1;
    }
    const double generation = timer.nsecsElapsed() * 1e-9;
    const double megabytes = QFileInfo(files.data).size() / 1.0e6;

    // The reference: the same bytes written to a new file and flushed to the page cache.
    double writing = 0.0;
    {
        QFile source(files.data);
        if (!source.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = source.readAll();
        QFile copy(folder.filePath(QStringLiteral("copy.vldata")));
        timer.start();
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush())
            return 1;
        writing = timer.nsecsElapsed() * 1e-9;
    }
    std::printf("default sample: %d positions, %d samples per law\n", setup.positions, setup.samples);
    std::printf("%-28s %8.3f s (best of %d)\n", "unit data rendering", rendering, rounds);
    std::printf("%-28s %8.3f s (goal 1.5 s) %s\n", "whole generation", generation, generation <= 1.5 ? "met" : "MISSED");
    std::printf("%-28s %8.3f s (ratio %.0f)\n", "writing the same .vldata", writing, generation / writing);
    std::printf("%-28s %8.1f MB (goal 30 MB) %s\n", ".vldata size", megabytes, megabytes < 30.0 ? "met" : "MISSED");
    return 0;
}

// Building a view's image-sized index maps at 1920 x 1080 pixels (500 lines of 2048
// samples) against a naive loop of the same formula over the same map: the four
// builders that fill one entry per pixel (lines along rows and columns, dividing first and
// multiplying the quotient). Each figure is the median of the runs, the builder and its
// naive loop interleaved; the ratio is the naive time over the builder's (goal >= 0.8).
//
// usage: bench_indexmaps [runs]

#include "views2d/indexmaps.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace hmi::views2d;

namespace {

constexpr int benchWidth = 1920;
constexpr int benchHeight = 1080;
constexpr int benchLines = 500;
constexpr int benchSamples = 2048;

using BenchBuilder = bool (*)(const DataGrid&, ViewImage&);
using BenchNaive = void (*)(QVector<int>&);

// The formulas as a reader would first write them: one entry at a time, in double.
void naiveRowsByLine(QVector<int>& map)
{
    const int n = benchLines;
    const int s = benchSamples;
    for (int i = 0; i < benchHeight; ++i)
        for (int j = 0; j < benchWidth; ++j)
            map[i * benchWidth + j] = int(std::trunc(std::trunc(i * (double(n) / benchHeight)) * s
                                                     + j * (double(s) / benchWidth)));
}

void naiveColumnsByLine(QVector<int>& map)
{
    const int n = benchLines;
    const int s = benchSamples;
    for (int i = 0; i < benchHeight; ++i)
        for (int j = 0; j < benchWidth; ++j)
            map[i * benchWidth + j] = s * int(std::trunc(j * (double(n) / benchWidth)))
                + int(std::trunc(i * (double(s) / benchHeight)));
}

void naiveSegmentedColumns(QVector<int>& map)
{
    const int n = benchLines;
    const int s = benchSamples;
    for (int i = 0; i < benchHeight; ++i)
        for (int j = 0; j < benchWidth; ++j)
            map[i * benchWidth + j] = int(std::trunc(double(j) / benchWidth * n)) * s
                + int(std::trunc(double(i) / benchHeight * s));
}

void naiveSegmentedRows(QVector<int>& map)
{
    const int n = benchLines;
    const int s = benchSamples;
    for (int i = 0; i < benchHeight; ++i)
        for (int j = 0; j < benchWidth; ++j)
            map[i * benchWidth + j] = int(std::trunc(double(i) / benchHeight * n)) * s
                + int(std::trunc(double(j) / benchWidth * s));
}

struct BenchCase
{
    const char* name;
    BenchBuilder builder;
    BenchNaive naive;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    QObject owner;
    DataGrid grid;
    grid.lineCount = benchLines;
    ViewImage image;
    image.painter = std::make_unique<PainterContext>(&owner, benchWidth, benchHeight);
    image.width = benchWidth;
    image.height = benchHeight;
    auto layout = std::make_unique<LineGridLayout>();
    layout->totalLineCount = benchLines;
    layout->lineLength = benchSamples;
    image.layout = std::move(layout);
    image.indexMap = QVector<int>(benchWidth * benchHeight, 0);
    QVector<int> naive(benchWidth * benchHeight, 0);

    const BenchCase cases[] = {
        {"rows by line", indexMapRowsByLine, naiveRowsByLine},
        {"columns by line", indexMapColumnsByLine, naiveColumnsByLine},
        {"segmented columns", segmentedMapColumns, naiveSegmentedColumns},
        {"segmented rows", segmentedMapRows, naiveSegmentedRows},
    };
    std::printf("index maps at %d x %d, %d lines of %d samples, median of %d runs\n", benchWidth, benchHeight,
                benchLines, benchSamples, runs);
    int failures = 0;
    for (const BenchCase& c : cases) {
        std::vector<double> built;
        std::vector<double> plain;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            c.builder(grid, image);
            built.push_back(timer.nsecsElapsed() / 1.0e6);
            timer.restart();
            c.naive(naive);
            plain.push_back(timer.nsecsElapsed() / 1.0e6);
        }
        const bool same = naive == image.indexMap;
        failures += !same;
        const double ratio = median(plain) / median(built);
        std::printf("%-18s builder %7.2f ms  naive loop %7.2f ms  ratio %.2f (goal >= 0.8)%s\n", c.name,
                    median(built), median(plain), ratio, same ? "" : "  MAPS DIFFER");
    }
    return failures ? 1 : 0;
}

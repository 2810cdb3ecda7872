// The views tree's layout lists: 200 user layouts and the standard set, both libraries
// built, filtered for one sector scan and each match drawn as a 16 x 16 icon, against
// parsing the same files with QDomDocument alone, in the same run. Times are processor
// time of the thread, medians over rounds. Goal: within 2x of the plain parse.
//
// usage: bench_layoutlibrary [rounds]

#include "layout/layoutlibrary.h"
#include "layout/layoutsheetwidget.h"
#include "layout/standardlayouts.h"

#include <QApplication>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace hmi::layout;

namespace {

double benchlayoutlibraryNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double benchlayoutlibraryMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The user's folder: 200 layouts made from the built-in ones under their own names,
// half of them one folder down.
void benchlayoutlibraryWriteUserLayouts(const QString& folder)
{
    const QList<StandardLayout> made = standardLayouts();
    for (int i = 0; i < 200; ++i) {
        HLayoutDoc doc = made.at(i % made.size()).document;
        doc.name = QStringLiteral("User layout %1").arg(199 - i, 3, 10, QLatin1Char('0'));
        const QString sub = i % 2 ? QStringLiteral("/mine/") : QStringLiteral("/");
        QDir().mkpath(folder + sub);
        doc.saveFile(folder + sub + QStringLiteral("layout%1.xml").arg(i));
    }
}

int benchlayoutlibraryListAndDraw(const QStringList& folders, const LayoutProfile& profile)
{
    int icons = 0;
    QPixmap icon(16, 16);
    const QPalette palette;
    for (const QString& folder : folders) {
        LayoutLibrary library(folder);
        library.filter(profile);
        for (const HLayoutDoc& doc : library.matches()) {
            buildLayoutWidget(doc, nullptr, &icon, palette, false);
            ++icons;
        }
    }
    return icons;
}

int benchlayoutlibraryParseOnly(const QStringList& folders)
{
    int parsed = 0;
    for (const QString& folder : folders) {
        QDirIterator files(folder, QStringList{QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QDomDocument dom;
            if (file.open(QIODevice::ReadOnly) && dom.setContent(&file))
                ++parsed;
        }
    }
    return parsed;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir user;
    benchlayoutlibraryWriteUserLayouts(user.path());
    const QStringList folders{user.path(), QStringLiteral(VORLAN_SOURCE_DIR "/app/resources/layouts")};
    const LayoutProfile sector = LayoutProfile::forOneScan(0, 1, false);

    std::vector<double> listed;
    std::vector<double> parsed;
    int icons = 0;
    int files = 0;
    for (int round = 0; round < rounds; ++round) {
        double start = benchlayoutlibraryNow();
        files = benchlayoutlibraryParseOnly(folders);
        parsed.push_back(benchlayoutlibraryNow() - start);
        start = benchlayoutlibraryNow();
        icons = benchlayoutlibraryListAndDraw(folders, sector);
        listed.push_back(benchlayoutlibraryNow() - start);
    }
    const double libraryTime = benchlayoutlibraryMedian(listed);
    const double parseTime = benchlayoutlibraryMedian(parsed);
    std::printf("files parsed: %d, icons drawn: %d, rounds: %d\n", files, icons, rounds);
    std::printf("libraries built, filtered and iconed: %.2f ms\n", libraryTime);
    std::printf("QDomDocument parse alone: %.2f ms\n", parseTime);
    std::printf("ratio: %.2f (goal <= 2.0)\n", parseTime > 0 ? libraryTime / parseTime : 0.0);
    return 0;
}

// The path proxy's cost for the scan editor: installing the scan list (105 entries) over
// a configuration's item model, and one row insertion in the source afterwards (every
// entry looked up again), each against the same 105 path look-ups in a plain loop over a
// model in the same state. Times are processor time of the thread, medians over rounds.
//
// usage: bench_pathproxy [rounds]

#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/fileconfigitemmodel.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "widgets/panelpathlists.h"
#include "widgets/parampathproxymodel.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace hmi;
using namespace hmi::param;
using namespace hmi::model;

namespace {

double benchpathproxyNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double benchpathproxyMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::unique_ptr<FileConfigItemModel> benchpathproxyModel(FileNode* file)
{
    auto model = std::make_unique<FileConfigItemModel>(file);
    model->setColumns({new PropertyColumn("label"), new ValueColumn()});
    model->setConfigNode(file->config());
    return model;
}

void benchpathproxyLookUp(FileConfigItemModel& model, const QStringList& paths)
{
    for (const QString& path : paths) {
        bool found = false;
        model.indexForPath(path.startsWith(QLatin1Char('>')) ? path.mid(1) : path, &found);
    }
}

// Fetches the rows of the first top-level row not fetched yet that has some: one row
// insertion in the source. The time of that fetch; negative when there is none.
double benchpathproxyInsertRows(FileConfigItemModel& model)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (!model.canFetchMore(index))
            continue;
        const double start = benchpathproxyNow();
        model.fetchMore(index);
        const double elapsed = benchpathproxyNow() - start;
        if (model.rowCount(index) > 0)
            return elapsed;
    }
    return -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 21;
    registerParamCore();
    installFilesSection();
    initParamSys();
    registerModelTypes();

    FileNode* file = nullptr;
    {
        ParamSysLocker locker(false);
        file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
    }
    const QStringList paths = hmi::widgets::buildScanPaths(scanOf(file->config()->scans()->childAt(0)));

    std::vector<double> install;
    std::vector<double> installAnchor;
    std::vector<double> insertion;
    std::vector<double> insertionAnchor;
    int shown = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            std::unique_ptr<FileConfigItemModel> model = benchpathproxyModel(file);
            const double start = benchpathproxyNow();
            benchpathproxyLookUp(*model, paths);
            installAnchor.push_back(benchpathproxyNow() - start);
            // With every row the list needs fetched: what a refresh looks up.
            const double again = benchpathproxyNow();
            benchpathproxyLookUp(*model, paths);
            insertionAnchor.push_back(benchpathproxyNow() - again);
        }
        std::unique_ptr<FileConfigItemModel> model = benchpathproxyModel(file);
        hmi::widgets::ParamPathProxyModel proxy(nullptr, QStringLiteral("bench"), model.get());
        double start = benchpathproxyNow();
        proxy.setPathList(paths);
        install.push_back(benchpathproxyNow() - start);
        shown = proxy.rowCount();
        const double fetched = benchpathproxyInsertRows(*model);
        if (fetched < 0) {
            std::printf("no unfetched row to insert\n");
            return 1;
        }
        insertion.push_back(fetched);
    }

    const double a = benchpathproxyMedian(install);
    const double aAnchor = benchpathproxyMedian(installAnchor);
    const double b = benchpathproxyMedian(insertion);
    const double bAnchor = benchpathproxyMedian(insertionAnchor);
    std::printf("scan list of %d entries, %d top-level rows shown; medians of %d rounds (processor time)\n",
                int(paths.size()), shown, rounds);
    std::printf("%-28s %10s %10s %7s\n", "", "proxy ms", "anchor ms", "ratio");
    std::printf("%-28s %10.3f %10.3f %7.2f\n", "setPathList", a, aAnchor, aAnchor > 0 ? a / aAnchor : 0.0);
    std::printf("%-28s %10.3f %10.3f %7.2f\n", "one source row insertion", b, bAnchor, bAnchor > 0 ? b / bAnchor : 0.0);
    std::printf("goals: each ratio <= 2; setPathList <= 16 ms\n");
    {
        ParamSysLocker locker(false);
        FilesSection::instance()->removeElement(file);
    }
    closeAllFiles();
    deinitParamSys();
    return 0;
}

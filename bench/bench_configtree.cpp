// The views tree of a file with data and four scans, over the built-in layouts: the
// builder's first refresh and a refresh with nothing changed, against drawing the same
// pictures once each with buildLayoutWidget, in the same run. Times are processor time of
// the thread, medians over rounds. Goals: the first refresh within 1.2x of the drawing
// alone; a refresh with nothing changed within 0.1x (the pictures are kept).
//
// usage: bench_configtree [rounds]

#include "base/palettetheme.h"
#include "layout/layoutlibrary.h"
#include "layout/layoutsheetwidget.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scanentry.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "widgets/configtreeitem.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace hmi;
using namespace hmi::model;
using hmi::param::ParamSysLocker;

namespace {

double benchconfigtreeNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double benchconfigtreeMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

FileNode* benchconfigtreeFile()
{
    ParamSysLocker locker(false);
    auto* file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
    ScanListNode* scans = file->config()->scans();
    for (int kind : {0, 1, 0, 1})
        scans->appendElement(scanClassNameForKind(hmi::param::ScanKind(kind)));
    while (scans->childCount() > 4)
        scans->removeElement(scans->childAt(0));
    file->config()->hasData()->setValue(true);
    return file;
}

// The pictures the tree shows (the layouts of each scan and of the file), read beforehand.
QList<hmi::layout::HLayoutDoc> benchconfigtreeLayouts(FileNode* file)
{
    QList<hmi::layout::LayoutProfile> profiles;
    {
        ParamSysLocker locker;
        const int encoderMode = int(file->config()->encoderSetup()->mode()->value());
        for (hmi::param::Param* element : file->config()->scans()->children())
            profiles << hmi::layout::LayoutLibrary::scanProfile(dynamic_cast<ScanEntry*>(element), encoderMode);
    }
    profiles << hmi::layout::layoutFilterForFile(file->objectName());
    hmi::layout::LayoutLibrary library(QLatin1String(hmi::widgets::ConfigTreeItem::standardLayoutsFolder));
    QList<hmi::layout::HLayoutDoc> layouts;
    for (const hmi::layout::LayoutProfile& profile : profiles)
        layouts += library.select(profile);
    return layouts;
}

void benchconfigtreeDraw(const QList<hmi::layout::HLayoutDoc>& layouts, ConfigNode* config)
{
    QPixmap picture(16, 16);
    for (const hmi::layout::HLayoutDoc& doc : layouts)
        hmi::layout::buildLayoutWidget(doc, config, &picture, hmi::lightPalette, false);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir user;
    app.setProperty("MyFilesPath", user.path());
    hmi::param::registerParamCore();
    installFilesSection();
    registerModelTypes();
    hmi::param::initParamSys();
    FileNode* file = benchconfigtreeFile();

    std::vector<double> anchor;
    std::vector<double> first;
    std::vector<double> unchanged;
    int drawn = 0;
    int items = 0;
    for (int round = 0; round < rounds; ++round) {
        const QList<hmi::layout::HLayoutDoc> layouts = benchconfigtreeLayouts(file);
        drawn = layouts.size();
        double start = benchconfigtreeNow();
        benchconfigtreeDraw(layouts, file->config());
        anchor.push_back(benchconfigtreeNow() - start);

        QTreeWidget tree;
        start = benchconfigtreeNow();
        hmi::widgets::ConfigTreeItem builder(file->objectName(), tree.invisibleRootItem());
        first.push_back(benchconfigtreeNow() - start);
        start = benchconfigtreeNow();
        builder.slotScanListChanged();
        unchanged.push_back(benchconfigtreeNow() - start);
        items = 0;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            items += (*it)->type() == hmi::widgets::LayoutFileItem ? 1 : 0;
    }
    const double anchorTime = benchconfigtreeMedian(anchor);
    const double firstTime = benchconfigtreeMedian(first);
    const double unchangedTime = benchconfigtreeMedian(unchanged);
    std::printf("pictures drawn once: %d, layout entries: %d, rounds: %d\n", drawn, items, rounds);
    std::printf("drawing alone: %.2f ms\n", anchorTime);
    std::printf("first refresh: %.2f ms, ratio %.2f (goal <= 1.2)\n", firstTime,
                anchorTime > 0 ? firstTime / anchorTime : 0.0);
    std::printf("refresh with nothing changed: %.2f ms, ratio %.2f (goal <= 0.1)\n", unchangedTime,
                anchorTime > 0 ? unchangedTime / anchorTime : 0.0);
    closeAllFiles();
    hmi::param::deinitParamSys();
    return 0;
}

// The views tree of a file with data and four scans, over the built-in layouts: the
// builder's first refresh (a new tree and builder, no preview drawn yet) and a refresh with
// nothing changed, against drawing the previews that first refresh draws, each once with
// buildLayoutWidget, in the same run. Times are processor time of the thread, medians over
// rounds. Goals: the first refresh within 1.2x of the drawing alone; a refresh with nothing
// changed within 0.1x (the entries and pictures are kept).
//
// The built-in layouts are read once per process, by the first tree made: that reading is
// shown on its own and left out of the rounds.
//
// usage: bench_configtree [rounds]

#include "base/palettetheme.h"
#include "layout/layoutsheetwidget.h"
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

    // Counts what each refresh draws; the first tree also records what it drew, for the
    // anchor to draw the same.
    int drawnNow = 0;
    bool recording = true;
    QList<hmi::layout::HLayoutDoc> drawnDocs;
    hmi::widgets::ConfigTreeItem::setPreviewRenderer([&](const hmi::layout::HLayoutDoc& layout,
                                                         ConfigNode* config, QPixmap* target,
                                                         const QPalette& palette) {
        ++drawnNow;
        if (recording)
            drawnDocs.append(layout);
        hmi::layout::buildLayoutWidget(layout, config, target, palette, false);
    });
    double start = benchconfigtreeNow();
    {
        QTreeWidget tree;
        hmi::widgets::ConfigTreeItem builder(file->objectName(), tree.invisibleRootItem());
    }
    const double processFirst = benchconfigtreeNow() - start;
    recording = false;

    std::vector<double> anchor;
    std::vector<double> first;
    std::vector<double> unchanged;
    int drawnFirst = 0;
    int drawnUnchanged = 0;
    int items = 0;
    for (int round = 0; round < rounds; ++round) {
        start = benchconfigtreeNow();
        benchconfigtreeDraw(drawnDocs, file->config());
        anchor.push_back(benchconfigtreeNow() - start);

        QTreeWidget tree;
        drawnNow = 0;
        start = benchconfigtreeNow();
        hmi::widgets::ConfigTreeItem builder(file->objectName(), tree.invisibleRootItem());
        first.push_back(benchconfigtreeNow() - start);
        drawnFirst = drawnNow;
        drawnNow = 0;
        start = benchconfigtreeNow();
        builder.slotScanListChanged();
        unchanged.push_back(benchconfigtreeNow() - start);
        drawnUnchanged = drawnNow;
        items = 0;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            items += (*it)->type() == hmi::widgets::LayoutFileItem ? 1 : 0;
    }
    hmi::widgets::ConfigTreeItem::setPreviewRenderer({});
    const double anchorTime = benchconfigtreeMedian(anchor);
    const double firstTime = benchconfigtreeMedian(first);
    const double unchangedTime = benchconfigtreeMedian(unchanged);
    std::printf("layout entries: %d, pictures drawn by the anchor: %d, by a first refresh: %d, "
                "by a refresh with nothing changed: %d, rounds: %d\n",
                items, int(drawnDocs.size()), drawnFirst, drawnUnchanged, rounds);
    std::printf("the process's first tree, reading the built-in layouts: %.2f ms\n", processFirst);
    std::printf("drawing alone: %.3f ms\n", anchorTime);
    std::printf("first refresh: %.3f ms, ratio %.2f (goal <= 1.2)\n", firstTime,
                anchorTime > 0 ? firstTime / anchorTime : 0.0);
    std::printf("refresh with nothing changed: %.3f ms, ratio %.3f (goal <= 0.1)\n", unchangedTime,
                anchorTime > 0 ? unchangedTime / anchorTime : 0.0);
    closeAllFiles();
    hmi::param::deinitParamSys();
    return 0;
}

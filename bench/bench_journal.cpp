// The undo journal's cost for a user: a one-leaf edit of a configuration with the journal
// against the same edit with the journals suspended, one undo step, and the memory the
// journal holds after 25 edits, at 1, 16 and 64 scans. Times are processor time of the
// thread (medians over the edits): on a shared machine the wall clock mostly measures the
// other processes. Memory is what the allocator hands back when the journal is closed.
//
// usage: bench_journal [edits per figure] [scans: one size instead of 1, 16 and 64]
//                      [thickness | value: one of the two leaves, for a profiler]

#include "model/config/partnode.h"
#include "model/config/probetypes.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace hmi;
using namespace hmi::param;
using namespace hmi::model;

namespace {

void benchjournalCollect(Param* node, std::vector<Param*>& nodes)
{
    nodes.push_back(node);
    for (Param* child : node->children())
        benchjournalCollect(child, nodes);
}

double benchjournalNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double benchjournalMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

size_t benchjournalHeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A file with six probes and the given number of scans (kinds in turn), built with the
// journals suspended and then given a fresh history.
FileNode* benchjournalFile(int scans)
{
    ParamSys::setJournalsSuspended(true);
    FileNode* file = nullptr;
    {
        ParamSysLocker locker(false);
        file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
        for (const char* name : {LinearArrayProbe::storedClassName, LinearArrayProbe::storedClassName,
                                 SingleElementProbe::storedClassName, SingleElementProbe::storedClassName,
                                 SingleElementProbe::storedClassName})
            file->config()->probes()->appendElement(QLatin1String(name));
    }
    for (int i = file->config()->scans()->elementCount(); i < scans; ++i) {
        ParamSysLocker locker(false);
        file->config()->scans()->appendElement(scanClassNameForKind(ScanKind(i % 4)));
    }
    ParamSys::setJournalsSuspended(false);
    ParamSys::resetJournal(file->config());
    std::fprintf(stderr, "built %d scans\n", scans);
    return file;
}

// The first double leaf of the last scan that takes a slightly larger value and keeps it.
DoubleLeaf* benchjournalEditableLeaf(ConfigNode* config)
{
    ParamSysLocker locker(false);
    std::vector<Param*> nodes;
    benchjournalCollect(config->scans()->children().last(), nodes);
    for (Param* node : nodes) {
        auto* leaf = dynamic_cast<DoubleLeaf*>(node);
        if (!leaf)
            continue;
        const double before = leaf->value();
        const double wanted = before + 0.5;
        {
            ParamSysLocker edit(false);
            leaf->setValue(wanted);
        }
        if (leaf->value() == wanted) {
            ParamSysLocker edit(false);
            leaf->setValue(before);
            return leaf;
        }
    }
    return nullptr;
}

struct Figures
{
    int nodes = 0;
    int xmlBytes = 0;
    double withJournal = 0.0;
    double afterCatchUp = 0.0;
    double without = 0.0;
    double undo = 0.0;
    double undoWorst = 0.0;
    double memory = 0.0;
    int journalSize = 0;
};

Figures benchjournalMeasure(FileNode* file, bool partThickness, int edits)
{
    Figures figures;
    ConfigNode* config = file->config();
    {
        ParamSysLocker locker(false);
        std::vector<Param*> nodes;
        benchjournalCollect(config, nodes);
        figures.nodes = int(nodes.size());
    }
    figures.xmlBytes = int(XmlContext(config, XmlContext::Persistent).text().size());
    DoubleLeaf* leaf = partThickness ? config->part()->thickness() : benchjournalEditableLeaf(config);
    if (!leaf) {
        std::printf("no editable double leaf found\n");
        return figures;
    }
    const double base = leaf->value();
    int step = 0;
    const auto edit = [&] {
        ParamSysLocker locker(false);
        leaf->setValue(base + 0.25 * (++step % 7 + 1));
    };

    // Interleaved, so that both see the same load of the machine.
    std::vector<double> journalled, suspended;
    // The edit with the journal is the second of two: the first comes right after the
    // catch-up of the suspended edit, which wrote the whole configuration and left the
    // caches full of it (shown apart, as the first edit after a catch-up).
    std::vector<double> afterCatchUp;
    for (int i = 0; i < edits; ++i) {
        double start = benchjournalNow();
        edit();
        afterCatchUp.push_back(benchjournalNow() - start);
        start = benchjournalNow();
        edit();
        journalled.push_back(benchjournalNow() - start);
        // Likewise the second of two edits without it: the first would meet the caches as
        // the journal's work left them.
        ParamSys::setJournalsSuspended(true);
        edit();
        start = benchjournalNow();
        edit();
        suspended.push_back(benchjournalNow() - start);
        ParamSys::setJournalsSuspended(false); // records the step made meanwhile
    }
    figures.withJournal = benchjournalMedian(journalled);
    figures.afterCatchUp = benchjournalMedian(afterCatchUp);
    figures.without = benchjournalMedian(suspended);

    // 25 edits after a save, the memory they hold, then the undo steps.
    ParamSys::resetJournal(config);
    for (int i = 0; i < 25; ++i)
        edit();
    figures.journalSize = ParamSys::journalSize(config);
    std::vector<double> undos;
    while (ParamSys::journalSize(config) > 1) {
        const double start = benchjournalNow();
        if (!ParamSys::undo(config))
            break;
        undos.push_back(benchjournalNow() - start);
    }
    figures.undo = benchjournalMedian(undos);
    figures.undoWorst = undos.empty() ? 0.0 : *std::max_element(undos.begin(), undos.end());

    ParamSys::resetJournal(config);
    for (int i = 0; i < 25; ++i)
        edit();
    malloc_trim(0);
    const size_t held = benchjournalHeapInUse();
    ParamSys::closeJournal(config);
    malloc_trim(0);
    figures.memory = double(held) - double(benchjournalHeapInUse());
    ParamSys::openJournal(config);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int edits = argc > 1 ? std::max(3, atoi(argv[1])) : 41;
    registerParamCore();
    installFilesSection();
    initParamSys();
    registerModelTypes();

    std::printf("one-leaf edit of a configuration with six probes, medians of %d edits (processor time)\n", edits);
    std::printf("%-16s %6s %8s %10s %12s %12s %7s %12s %10s %10s %12s\n", "leaf", "scans", "nodes", "XML bytes",
                "journal ms", "without ms", "ratio", "1st after ms", "undo ms", "worst ms", "journal MB");
    std::vector<int> sizes{1, 16, 64};
    if (argc > 2)
        sizes = {std::max(1, atoi(argv[2]))};
    for (int scans : sizes) {
        FileNode* file = benchjournalFile(scans);
        // The part's wall thickness, which every scan follows, and a value of one scan alone.
        for (bool partThickness : {true, false}) {
            if (argc > 3 && qstrcmp(argv[3], partThickness ? "value" : "thickness") == 0)
                continue;
            const Figures f = benchjournalMeasure(file, partThickness, edits);
            std::printf("%-16s %6d %8d %10d %12.4f %12.4f %7.2f %12.4f %10.3f %10.3f %12.3f\n",
                        partThickness ? "part thickness" : "value of a scan", scans, f.nodes, f.xmlBytes,
                        f.withJournal, f.without, f.without > 0 ? f.withJournal / f.without : 0.0, f.afterCatchUp,
                        f.undo, f.undoWorst, f.memory / 1e6);
            if (f.journalSize != 25)
                std::printf("note: the journal held %d steps after 25 edits, not 25\n", f.journalSize);
        }
        ParamSysLocker locker(false);
        FilesSection::instance()->removeElement(file);
    }
    std::printf("goals: ratio <= 3, undo <= 5 ms at 64 scans, journal <= 5 MB at 64 scans\n");
    closeAllFiles();
    deinitParamSys();
    return 0;
}

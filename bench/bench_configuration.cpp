// Builds a configuration with six probes and four scans (one of each kind), writes it at
// level 2 and reads it into a fresh configuration; prints the milliseconds (processor time
// of the thread) of each phase (best of a few rounds) and the cost of adding scans one at
// a time against four. Reading should cost at most about three times building, and four
// scans about four times one. Eight scans of one kind added one after another should each
// cost about the same: a rising cost means that adding a scan does work for every scan
// already there. Each transaction also snapshots the whole configuration into its undo
// journal, a cost that grows with the configuration; so the eight steps are measured once
// more with the journals suspended, which leaves the scans' own cost. With "nojournal"
// the journals are suspended throughout.
//
// Then a configuration file with 1, 16 and 64 scans saved and loaded, each against its
// reference in the same run: the save against writing the file's bytes to a new file,
// the load against opening the file and reading its bytes with a stream parse of the
// configuration's XML. The save is also set beside a walk that only reads each node's
// class and children, the least any save that reads the nodes does; beside the same walk
// reading each node's name as well (the tag of every element written); and beside a write
// of the bytes that is synced and renamed over the old file, as a save's is. Then the same
// files are loaded into a new file node and closed again, the close against the load.
// With "files" only this part runs; with "save" or "load" only that side of it, each
// against its reference, so that a profiler can be pointed at one (callgrind
// --toggle-collect='hmi::model::FileNode::save()' or '...::load(*'), and a number of scans
// after it (1, 16 or 64) runs that file alone.
//
// With "census" it counts, untimed, how many nodes a save could pass over (below a node
// that is not active, below an element that carries nothing); with "dump FOLDER [FILE...]"
// it writes what the saves write into FOLDER, for comparing two builds.
//
// usage: bench_configuration [rounds] [nojournal | files | save [scans] | load [scans] | census |
//                                      dump FOLDER [FILE...]]

#include "base/typename.h"
#include "model/config/probetypes.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "param/leaf.h"
#include "param/paramsys.h"
#include "param/startup.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <typeinfo>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include <unistd.h>

using namespace hmi;
using namespace hmi::param;
using namespace hmi::model;

namespace {

FileNode* addFile()
{
    ParamSysLocker locker(false);
    return dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
}

void removeFile(FileNode* file)
{
    ParamSysLocker locker(false);
    FilesSection::instance()->removeElement(file);
}

// Five probes more (six in all: three arrays, three single elements), in one transaction.
void addProbes(ConfigNode* config)
{
    ParamSysLocker locker(false);
    for (const char* name : {LinearArrayProbe::storedClassName, LinearArrayProbe::storedClassName,
                             SingleElementProbe::storedClassName, SingleElementProbe::storedClassName,
                             SingleElementProbe::storedClassName})
        config->probes()->appendElement(QLatin1String(name));
}

// Scans of the given kinds after the configuration's first one, one transaction each.
void addScans(ConfigNode* config, const QList<int>& kinds)
{
    for (int kind : kinds) {
        ParamSysLocker locker(false);
        config->scans()->appendElement(scanClassNameForKind(ScanKind(kind)));
    }
}

// A file with six probes and no scan.
FileNode* emptiedFile()
{
    FileNode* file = addFile();
    addProbes(file->config());
    ParamSysLocker locker(false);
    file->config()->scans()->clearElements();
    return file;
}

// The processor time the step takes on this thread: on a shared machine the wall clock
// mostly measures the other processes.
double elapsed(const std::function<void()>& step)
{
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    const double start = now();
    step();
    return now() - start;
}

// Eight scans of kind 0 added one after another to one file, one transaction each; the
// best time of each step over the rounds goes into steps.
constexpr int sequenceSteps = 8;
void kindZeroSequence(double (&steps)[sequenceSteps], double& firstFour)
{
    FileNode* sameKind = emptiedFile();
    double each[sequenceSteps] = {};
    for (double& step : each)
        step = elapsed([&] { addScans(sameKind->config(), {0}); });
    firstFour = std::min(firstFour, each[0] + each[1] + each[2] + each[3]);
    for (int i = 0; i < sequenceSteps; ++i)
        steps[i] = std::min(steps[i], each[i]);
    removeFile(sameKind);
}

// A file of the given number of scans, every kind in turn, saved at path.
FileNode* savedFileOfScans(int scans, const QString& path)
{
    FileNode* file = emptiedFile();
    {
        ParamSysLocker locker(false);
        for (int i = 0; i < scans; ++i)
            file->config()->scans()->appendElement(scanClassNameForKind(ScanKind(i % 4)));
    }
    file->saveAs(path, true);
    return file;
}

// What a walk that reads each node's class and children, and with names each node's name
// too (every element a save writes is tagged with it), adds up, so that the compiler keeps
// the reads.
size_t walkNodes(const Param* node, bool names, int* count)
{
    ++*count;
    size_t sum = size_t(node->kind()) + (names ? size_t(node->objectName().size()) : 0);
    for (const Param* child : node->children())
        sum += walkNodes(child, names, count);
    return sum;
}

// Saves and loads a configuration file of each size; best of the rounds, each figure
// measured right after its reference.
enum class FileSides { Both, Save, Load };
void filesAgainstTheirBytes(int rounds, FileSides sides = FileSides::Both, int onlyScans = 0)
{
    const bool saving = sides != FileSides::Load;
    const bool loading = sides != FileSides::Save;
    QTemporaryDir directory;
    for (int scans : {1, 16, 64}) {
        if (onlyScans != 0 && scans != onlyScans)
            continue;
        const QString path = directory.filePath(QStringLiteral("scans%1.%2").arg(scans).arg(QLatin1String(FileNode::configSuffix)));
        FileNode* file = savedFileOfScans(scans, path);
        QByteArray configuration;
        {
            ParamSysLocker locker;
            configuration = XmlContext(file->config(), XmlContext::Persistent).bytes(2);
        }
        FileNode* reader = addFile();
        double save = 1e300, write = 1e300, durable = 1e300, walk = 1e300, named = 1e300, load = 1e300,
               parse = 1e300;
        size_t walked = 0;
        int nodes = 0;
        qint64 size = 0;
        for (int round = 0; round < rounds; ++round) {
            QFile saved(path);
            saved.open(QIODevice::ReadOnly);
            const QByteArray bytes = saved.readAll();
            saved.close();
            size = bytes.size();
            const QString copy = directory.filePath(QStringLiteral("copy"));
            if (saving) {
                write = std::min(write, elapsed([&] {
                    QFile written(copy);
                    written.open(QIODevice::WriteOnly | QIODevice::Truncate);
                    written.write(bytes);
                    written.close();
                }));
                // What a save that keeps the old file until the new one is whole adds in the
                // kernel: a new file, synced, renamed over the old.
                const QString fresh = directory.filePath(QStringLiteral("fresh"));
                durable = std::min(durable, elapsed([&] {
                    QFile written(fresh);
                    written.open(QIODevice::WriteOnly | QIODevice::Truncate);
                    written.write(bytes);
                    written.flush();
                    ::fdatasync(written.handle());
                    written.close();
                    std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(copy).constData());
                }));
                save = std::min(save, elapsed([&] { file->save(); }));
                walk = std::min(walk, elapsed([&] {
                    ParamSysLocker locker;
                    nodes = 0;
                    walked += walkNodes(file->config(), false, &nodes);
                }));
                named = std::min(named, elapsed([&] {
                    ParamSysLocker locker;
                    nodes = 0;
                    walked += walkNodes(file->config(), true, &nodes);
                }));
            }
            if (!loading)
                continue;
            parse = std::min(parse, elapsed([&] {
                QFile read(path);
                read.open(QIODevice::ReadOnly);
                const QByteArray all = read.readAll();
                QXmlStreamReader stream(configuration);
                while (!stream.atEnd())
                    stream.readNext();
                if (all.isEmpty() || stream.hasError())
                    std::printf("note: the reference read nothing\n");
            }));
            load = std::min(load, elapsed([&] { reader->load(path, false); }));
        }
        std::printf("%2d scans, a file of %lld bytes (%d of XML):", scans, size, int(configuration.size()));
        if (saving)
            std::printf(" save %8.2f ms, writing its bytes %6.2f ms, %6.1f x (synced and renamed %6.2f ms, %5.1f x the "
                        "bytes; reading its %d nodes %6.2f ms, %5.1f x; with their names %6.2f ms, %5.1f x)%s",
                        save, write, save / write, durable, durable / write, nodes, walk, walk / write, named,
                        named / write, loading ? ";" : "");
        if (saving && walked == 0)
            std::printf(" note: the walk read nothing");
        if (loading)
            std::printf(" load %8.2f ms, open and stream parse %6.2f ms, %6.1f x", load, parse, load / parse);
        std::printf("\n");
    }
}

// Closes a configuration file of each size right after loading it into a new file node;
// best of the rounds, the close against the load that came before it. The files written
// to be loaded stay open: closing them is what is measured.
void closingAgainstLoading(int rounds)
{
    QTemporaryDir directory;
    for (int scans : {1, 16, 64}) {
        const QString path = directory.filePath(QStringLiteral("closed%1.%2").arg(scans).arg(QLatin1String(FileNode::configSuffix)));
        savedFileOfScans(scans, path);
        double load = 1e300, close = 1e300;
        for (int round = 0; round < rounds; ++round) {
            FileNode* reader = addFile();
            load = std::min(load, elapsed([&] { reader->load(path, false); }));
            close = std::min(close, elapsed([&] { removeFile(reader); }));
        }
        std::printf("%2d scans: close %8.2f ms, its load %8.2f ms, %6.2f x\n", scans, close, load, close / load);
    }
}

// How much of a configuration a save could pass over: the nodes below a node that is not
// active itself, those below a node that denies the child on their path, how many of
// them are active all the same (their classes answer without their parents), and the
// nodes below an element that carries nothing. Counted once, not timed.
struct CensusCounts
{
    int nodes = 0;
    int selfInactive = 0;
    int belowInactive = 0;
    int belowInactiveActive = 0;
    int belowInactiveActiveLeaves = 0;
    int belowDenied = 0;
    int belowDeniedActive = 0;
    int belowDeniedActiveLeaves = 0;
    int belowInactiveCarrying = 0;
    int silentTops = 0;
    int belowSilent = 0;
    int parents = 0;
    int silentParents = 0;
    QMap<QString, int> activeBelowInactive;
    QMap<QString, int> carryingBelowInactive;
};
bool censusCarries(const Param* node)
{
    XmlContext::ElementShape shape;
    XmlContext::elementBytes(node, XmlContext::Persistent, &shape);
    return !shape.isNull
           && (shape.hasChildNodes || shape.attributes > (node->version() != 1 ? 1 : 0) || node->kind() == Param::ListKind);
}
void censusWalk(const Param* node, bool inactiveAbove, bool deniedAbove, bool silentAbove, CensusCounts* counts)
{
    ++counts->nodes;
    const bool active = node->isChildActive(nullptr);
    const bool leaf = dynamic_cast<const Leaf*>(node) != nullptr;
    // The dynamic class: a template's instance has no meta-object of its own.
    const QString demangled = hmi::demangledTypeName(typeid(*node).name(), true);
    const QString className = demangled.isEmpty() ? QString::fromLatin1(typeid(*node).name()) : demangled;
    if (!active)
        ++counts->selfInactive;
    if (inactiveAbove) {
        ++counts->belowInactive;
        if (active) {
            ++counts->belowInactiveActive;
            counts->activeBelowInactive[className] += 1;
            if (leaf)
                ++counts->belowInactiveActiveLeaves;
        }
    }
    if (deniedAbove) {
        ++counts->belowDenied;
        if (active) {
            ++counts->belowDeniedActive;
            if (leaf)
                ++counts->belowDeniedActiveLeaves;
        }
    }
    const bool carries = censusCarries(node);
    const bool droppable = node->parentParam() && node->parentParam()->kind() != Param::ListKind;
    if (!node->children().isEmpty()) {
        ++counts->parents;
        if (!carries && droppable)
            ++counts->silentParents;
    }
    if (inactiveAbove && !silentAbove && carries) {
        ++counts->belowInactiveCarrying;
        counts->carryingBelowInactive[className + QStringLiteral(" (") + node->path() + QLatin1Char(')')] += 1;
    }
    if (silentAbove)
        ++counts->belowSilent;
    else if (!carries && droppable)
        ++counts->silentTops;
    const bool silent = silentAbove || (!carries && droppable);
    for (const Param* child : node->children())
        censusWalk(child, inactiveAbove || !active, deniedAbove || !node->isChildActive(child), silent, counts);
}
void census()
{
    for (int scans : {1, 16, 64}) {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("census%1.%2").arg(scans).arg(QLatin1String(FileNode::configSuffix)));
        FileNode* file = savedFileOfScans(scans, path);
        ParamSysLocker locker;
        CensusCounts counts;
        censusWalk(file->config(), false, false, false, &counts);
        std::printf("%2d scans: %d nodes, %d not active themselves; below a node not active: %d (%d of them active, "
                    "%d active leaves; %d elements that carry something); below a node that denies the child on "
                    "their path: %d (%d active, %d active leaves); %d elements that carry nothing under a plain "
                    "parent, %d nodes below them; %d parents, %d of them in elements that carry nothing\n",
                    scans, counts.nodes, counts.selfInactive, counts.belowInactive, counts.belowInactiveActive,
                    counts.belowInactiveActiveLeaves, counts.belowInactiveCarrying, counts.belowDenied,
                    counts.belowDeniedActive, counts.belowDeniedActiveLeaves, counts.silentTops, counts.belowSilent, counts.parents, counts.silentParents);
        for (auto it = counts.activeBelowInactive.cbegin(); it != counts.activeBelowInactive.cend(); ++it)
            std::printf("    active below a node not active: %5d %s\n", it.value(), qPrintable(it.key()));
        for (auto it = counts.carryingBelowInactive.cbegin(); it != counts.carryingBelowInactive.cend(); ++it)
            std::printf("    carrying below a node not active: %5d %s\n", it.value(), qPrintable(it.key()));
        std::fflush(stdout);
    }
}

// Writes what the saves write, for comparing two builds byte for byte (run both with
// QT_HASH_SEED=0): the files of 1, 16 and 64 scans as saved, their configurations' text at
// level 2, and for each file given the configuration text it loads to and that
// configuration saved again.
void dumpSaves(const QString& folder, const QStringList& inputs)
{
    const auto writeText = [](const QString& path, FileNode* file) {
        QByteArray text;
        {
            ParamSysLocker locker;
            text = XmlContext::documentBytes(file->config(), XmlContext::Persistent, 2);
        }
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
            std::printf("note: %s was not written\n", qPrintable(path));
    };
    for (int scans : {1, 16, 64}) {
        const QString stem = QStringLiteral("%1/scans%2").arg(folder).arg(scans);
        FileNode* file = savedFileOfScans(scans, stem + QLatin1Char('.') + QLatin1String(FileNode::configSuffix));
        file->save();
        writeText(stem + QStringLiteral(".xml"), file);
    }
    for (const QString& input : inputs) {
        const QString stem = folder + QStringLiteral("/resaved-") + QFileInfo(input).fileName();
        FileNode* file = addFile();
        file->load(input, true);
        writeText(stem + QStringLiteral(".xml"), file);
        file->saveAs(stem + QLatin1Char('.') + QLatin1String(FileNode::configSuffix), true);
    }
}

void printSteps(const char* title, const double (&steps)[sequenceSteps])
{
    std::printf("%s, ms:", title);
    for (double step : steps)
        std::printf(" %.2f", step);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    registerParamCore();
    installFilesSection();
    initParamSys();
    registerModelTypes();
    const bool withoutJournals = argc > 2 && qstrcmp(argv[2], "nojournal") == 0;
    if (argc > 2 && qstrcmp(argv[2], "files") == 0) {
        filesAgainstTheirBytes(rounds);
        closingAgainstLoading(rounds);
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (argc > 3 && qstrcmp(argv[2], "dump") == 0) {
        QStringList inputs;
        for (int i = 4; i < argc; ++i)
            inputs << QString::fromLocal8Bit(argv[i]);
        dumpSaves(QString::fromLocal8Bit(argv[3]), inputs);
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (argc > 2 && qstrcmp(argv[2], "census") == 0) {
        census();
        std::_Exit(0);
    }
    if (argc > 2 && (qstrcmp(argv[2], "save") == 0 || qstrcmp(argv[2], "load") == 0)) {
        filesAgainstTheirBytes(rounds, qstrcmp(argv[2], "save") == 0 ? FileSides::Save : FileSides::Load,
                               argc > 3 ? atoi(argv[3]) : 0);
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (withoutJournals)
        ParamSys::setJournalsSuspended(true);

    double build = 1e300, write = 1e300, read = 1e300, oneScan = 1e300, fourScans = 1e300, fourOfKindZero = 1e300;
    double kindAlone[4] = {1e300, 1e300, 1e300, 1e300};
    double kindZeroSteps[sequenceSteps];
    double unjournalledSteps[sequenceSteps];
    std::fill(std::begin(kindZeroSteps), std::end(kindZeroSteps), 1e300);
    std::fill(std::begin(unjournalledSteps), std::end(unjournalledSteps), 1e300);
    double unjournalledFour = 1e300;
    int scanCount = 0;
    QByteArray written;
    for (int round = 0; round < rounds; ++round) {
        FileNode* file = nullptr;
        build = std::min(build, elapsed([&] {
            file = addFile();
            addProbes(file->config());
            addScans(file->config(), {1, 2, 3});
        }));
        {
            ParamSysLocker locker(false);
            scanCount = file->config()->scans()->elementCount();
        }
        write = std::min(write, elapsed([&] { written = XmlContext(file->config(), XmlContext::Persistent).text(); }));
        FileNode* fresh = addFile();
        read = std::min(read, elapsed([&] {
            XmlContext context;
            context.setContent(written);
            context.restore(fresh->config());
        }));
        const QByteArray rewritten = XmlContext(fresh->config(), XmlContext::Persistent).text();
        if (round == 0 && rewritten.size() != written.size())
            std::printf("note: the configuration read back writes %d bytes, not %d\n", int(rewritten.size()),
                        int(written.size()));

        // The same scans added to a configuration without scans: each kind alone, then all
        // four; and four of one kind against one of it.
        double alone = 0.0;
        for (int kind = 0; kind < 4; ++kind) {
            FileNode* single = emptiedFile();
            const double one = elapsed([&] { addScans(single->config(), {kind}); });
            alone += one;
            kindAlone[kind] = std::min(kindAlone[kind], one);
            removeFile(single);
        }
        oneScan = std::min(oneScan, alone);
        FileNode* four = emptiedFile();
        fourScans = std::min(fourScans, elapsed([&] { addScans(four->config(), {0, 1, 2, 3}); }));
        kindZeroSequence(kindZeroSteps, fourOfKindZero);
        if (!withoutJournals) {
            ParamSys::setJournalsSuspended(true);
            kindZeroSequence(unjournalledSteps, unjournalledFour);
            ParamSys::setJournalsSuspended(false);
        }
        for (FileNode* node : {four, fresh, file})
            removeFile(node);
    }
    std::printf("configuration: 6 probes, %d scans, %d bytes of XML at level 2 (best of %d)\n", scanCount,
                int(written.size()), rounds);
    std::printf("build %8.2f ms\nwrite %8.2f ms\nread  %8.2f ms (%.2f x build)\n", build, write, read, read / build);
    std::printf("one scan alone: kind 0 %.2f ms, kind 1 %.2f ms, kind 2 %.2f ms, kind 3 %.2f ms\n", kindAlone[0],
                kindAlone[1], kindAlone[2], kindAlone[3]);
    std::printf("the four kinds together %8.2f ms against %8.2f ms alone (%.2f x)\n", fourScans, oneScan,
                fourScans / oneScan);
    std::printf("four scans of kind 0 %8.2f ms (%.2f x one)\n", fourOfKindZero, fourOfKindZero / kindAlone[0]);
    printSteps("eight scans of kind 0 one after another (best of each step)", kindZeroSteps);
    if (!withoutJournals) {
        std::printf("without the undo journals: four scans of kind 0 %8.2f ms (%.2f x the first)\n", unjournalledFour,
                    unjournalledFour / unjournalledSteps[0]);
        printSteps("eight scans of kind 0 one after another, without the undo journals", unjournalledSteps);
    }
    filesAgainstTheirBytes(rounds);
    closingAgainstLoading(rounds);
    // The files written are left open: closing them is measured above.
    std::fflush(stdout);
    std::_Exit(0);
}

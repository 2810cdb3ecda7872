/*
 * Changes one random leaf of the parameter tree after another. Each timer tick runs step(), which
 * gathers candidate nodes of a random file; randomizeChild() then draws children of one node until
 * a leaf passes isApplicable(), and sets it by its type or from its list of values. The draws come
 * from m_random, so adding or reordering one changes what a seed produces. Nested calls take the
 * tree lock again, so it must allow re-entry by the same thread.
 */
#include "widgets/debug/randomparamworker.h"

#include "base/logger.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "param/leaf.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "widgets/itemdata.h"

#include <QMetaType>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

namespace hmi::widgets {

using hmi::param::Leaf;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The two sub-nodes of a scan a step may change: its extent node and its third range.
constexpr int randomworkerScanSubNodes[] = {19, 88};

void randomworkerAddChildren(const Param* node, std::vector<Param*>& out)
{
    if (node)
        out.insert(out.end(), node->children().begin(), node->children().end());
}

void randomworkerAddGrandchildren(const Param* node, std::vector<Param*>& out)
{
    if (node)
        for (const Param* child : node->children())
            randomworkerAddChildren(child, out);
}

bool randomworkerIsNumeric(int type)
{
    return type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::ULongLong
           || type == QMetaType::Double;
}

} // namespace

// step() restarts the timer, so the interval drawn here is replaced before it can fire, though its
// draw still advances the generator. Called from a constructor, step() runs this class's version
// even in a derived class.
RandomParamWorker::RandomParamWorker(const int& index, quint32 seed)
    : m_random(seed)
{
    setObjectName(QStringLiteral("worker %1").arg(index));
    m_stepTimer = new QTimer(this);
    connect(m_stepTimer, &QTimer::timeout, this, &RandomParamWorker::step);
    m_stepTimer->start(int(below(10)));
    step();
}

RandomParamWorker::~RandomParamWorker()
{
    delete m_stepTimer;
}

quint32 RandomParamWorker::below(quint32 n)
{
    return m_random.bounded(n);
}

void RandomParamWorker::step()
{
    randomStep();
    // The timer repeats by itself; starting it again gives the next wait a new length of 0 to 4
    // ms. randomStep() catches standard exceptions, so this is still reached after such a failure.
    m_stepTimer->start(int(below(5)));
}

void RandomParamWorker::randomStep()
{
    try {
        // Declared inside the try block, so the lock is released before the handler logs.
        ParamSysLocker locker;
        auto* files = model::FilesSection::instance();
        if (!files || files->childCount() == 0)
            return;
        // The check above keeps below() from being called with 0. A child that is not a file ends
        // the step without a change.
        auto* file = dynamic_cast<model::FileNode*>(files->childAt(below(quint32(files->childCount()))));
        if (!file)
            return;
        model::ConfigNode* config = file->config();
        model::FileWorkerNode* worker = file->worker();
        if (below(100) < 5)
            return;

        std::vector<Param*> candidates{config->inspection(), config->part(), config->encoderSetup()};
        candidates.push_back(config->encoderSetup()->axis(0));
        candidates.push_back(config->encoderSetup()->axis(1));
        // The cast is unchecked: it relies on every child of probes() being a ProbeNode.
        for (Param* element : config->probes()->children()) {
            auto* probe = static_cast<model::ProbeNode*>(element);
            candidates.push_back(probe);
            candidates.push_back(probe->beam());
            candidates.push_back(probe->wedge());
        }
        for (Param* element : config->scans()->children()) {
            candidates.push_back(element);
            if (model::ScanNode* scan = model::scanOf(element))
                for (int number : randomworkerScanSubNodes)
                    candidates.push_back(scan->child(number));
        }
        if (worker) {
            randomworkerAddGrandchildren(worker->itemsA, candidates);
            randomworkerAddGrandchildren(worker->itemsB, candidates);
            randomworkerAddChildren(worker->itemsC, candidates);
        }
        // The list starts with five entries, so it is never empty. Each entry is equally likely,
        // however many leaves it has, and a null one is passed over by randomizeChild().
        randomizeChild(candidates[below(quint32(candidates.size()))]);
    } catch (const std::exception& e) {
        logError(QStringLiteral("%1: a random step failed: %2").arg(objectName(), QString::fromLocal8Bit(e.what())));
    }
}

void RandomParamWorker::randomizeChild(Param* node)
{
    ParamSysLocker locker;
    // A node without children (or none at all) offers nothing to choose from.
    if (!node || node->childCount() == 0)
        return;
    for (int attempt = 0; attempt < attemptsPerNode; ++attempt) {
        Param* child = node->childAt(below(quint32(node->childCount())));
        auto* leaf = dynamic_cast<Leaf*>(child);
        const int kind = child->kind();
        if (!leaf || kind < 4 || kind > 7 || !isApplicable(leaf))
            continue;
        // A discrete leaf without values also goes to changeByName(), which logs it and ends the
        // search; a leaf of an unsupported type only costs an attempt.
        if (!leaf->isDiscrete() && leaf->values(true).isEmpty()) {
            const int type = leaf->dataType();
            if (randomworkerIsNumeric(type)) {
                if (changeNumeric(leaf))
                    return;
                continue;
            }
            if (type == QMetaType::QString) {
                const QString text = QStringLiteral("random %1").arg(m_random.generate());
                logInfo(QStringLiteral("%1 (%2) := %3").arg(leaf->path(), leaf->displayText(), text));
                leaf->setFromVariant(text);
                return;
            }
            logInfo(QStringLiteral("%1: no random value for its type").arg(leaf->path()));
            continue;
        }
        changeByName(leaf);
        return;
    }
}

// True when the call is done (changed, or no room for a change); false when the leaf's
// value or limits are no numbers to work with, which costs the attempt.
bool RandomParamWorker::changeNumeric(Leaf* leaf)
{
    const auto traits = traitsFromVariant(leaf->traits(false));
    bool ok = false;
    const double value = leaf->toVariant().toDouble(&ok);
    if (!traits || !ok)
        return false;
    const double minimum = traits->at(0).toDouble();
    const double maximum = traits->at(1).toDouble();
    const double step = traits->at(3).toDouble();
    // The window reaches 10 steps each way, cut at the limits, and is divided into tenths. With
    // limits 0 and 100, step 1 and value 95, low is 85, high 100 and count 150; a draw of 0 to 149
    // gives 85.0 to 99.9, so high itself is not reached.
    const double low = std::max(minimum, value - resolution * step);
    const double high = std::min(maximum, value + resolution * step);
    const double count = std::fabs(resolution * (high - low));
    // value needs its own test: std::max and std::min return their first argument when the second
    // is NaN, so a NaN value would leave low and high at the limits.
    if (!std::isfinite(value) || !std::isfinite(low) || !std::isfinite(high) || !std::isfinite(count)) {
        logInfo(QStringLiteral("%1: its value or limits are no numbers").arg(leaf->path()));
        return false;
    }
    // Capped because converting a double beyond the quint32 range is undefined. With a step of 0
    // the window is empty, and the return below keeps below() from getting 0.
    const double n = std::min(std::floor(count), double(std::numeric_limits<quint32>::max()));
    if (n < 1.0)
        return true;
    const double changed = low + double(below(quint32(n))) / resolution;
    logInfo(QStringLiteral("%1 (%2) := %3").arg(leaf->path(), leaf->displayText(), QString::number(changed, 'g')));
    leaf->setFromVariant(changed);
    return true;
}

void RandomParamWorker::changeByName(Leaf* leaf)
{
    const hmi::param::NamedValueList pairs = leaf->values(true);
    if (pairs.isEmpty()) {
        logInfo(QStringLiteral("%1 (%2): no values to choose from").arg(leaf->displayText(), leaf->path()));
        return;
    }
    const hmi::param::NamedValue& pair = pairs.at(int(below(quint32(pairs.size()))));
    // Logged before the set, so the log names the leaf even if the set throws.
    logInfo(QStringLiteral("%1 (%2) := %3").arg(leaf->path(), leaf->displayText(), pair.second.toString()));
    leaf->setFromVariant(pair.second);
}

bool RandomParamWorker::isApplicable(Leaf* leaf)
{
    ParamSysLocker locker;
    if (!leaf->isEditable() || !leaf->isMarked())
        return false;
    model::FileNode* file = nullptr;
    for (Param* walk = leaf; walk && !file; walk = walk->parentParam())
        file = dynamic_cast<model::FileNode*>(walk);
    // Outside a file only the leaf's own answers count.
    if (!file)
        return true;
    model::ConfigNode* config = file->config();
    const Param::Flags flags = leaf->flags();
    if (config->inspection()->annotationFlagA()->value() && !(flags & Param::InspectionOption))
        return false;
    // The checks add up: in mode 2 with data present, a leaf needs both WithData and ModeTwo.
    if (file->hasData() && !(flags & Param::WithData))
        return false;
    // Mode 0 works by exclusion: a leaf passes unless it carries NotModeZero, but the file's
    // worker must exist and be idle. Modes 1 to 3 need their own flag, and other values add no
    // restriction.
    switch (int(config->validationMode()->value())) {
    case 0: return file->worker() && file->worker()->isIdle() && !(flags & Param::NotModeZero);
    case 1: return bool(flags & Param::ModeOne);
    case 2: return bool(flags & Param::ModeTwo);
    case 3: return bool(flags & Param::ModeThree);
    default: return true;
    }
}

} // namespace hmi::widgets

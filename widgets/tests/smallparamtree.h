#pragma once
// A small parameter subtree the widget tests build below the tree root ("testTree"): a
// plain group, a Yes/No group that keeps its folded state, a number with limits and a
// unit, a Yes/No leaf, a closed choice, a text, and a number applied while edited whose
// writes take as long as the test says.

#include "param/enumleaf.h"
#include "param/leafclasses.h"
#include "param/paramsys.h"

#include <QThread>

namespace smalltree {

using namespace hmi::param;

// Its writes take delayMs each and are counted.
class SlowLeaf : public PercentOffsetLeaf
{
public:
    using PercentOffsetLeaf::PercentOffsetLeaf;

    bool setValue(const double& value) override
    {
        ++writes;
        if (delayMs > 0)
            QThread::msleep(delayMs);
        return PercentOffsetLeaf::setValue(value);
    }

    int writes = 0;
    int delayMs = 0;
};

struct Tree
{
    Param* root = nullptr;
    Param* group = nullptr;
    BooleanLeaf* folded = nullptr;
    PercentOffsetLeaf* number = nullptr;
    BooleanLeaf* flag = nullptr;
    ValueLeaf<AmplitudeDetectionModeEnum>* choice = nullptr;
    StringLeaf* text = nullptr;
    SlowLeaf* live = nullptr;
};

inline Tree makeTree()
{
    ParamSysLocker locker;
    Tree tree;
    tree.root = new Param(locker.root(), QStringLiteral("testTree"));
    tree.group = new Param(tree.root, QStringLiteral("group"));
    tree.group->setFlags(Param::EditablePreference);
    new PercentOffsetLeaf(tree.group, QStringLiteral("inner"), 1.0);
    tree.folded = new BooleanLeaf(tree.root, QStringLiteral("folded"), false);
    tree.folded->setFlags(Param::EditablePreference);
    new IntegerLeaf(tree.folded, QStringLiteral("innerB"), 2);
    tree.number = new PercentOffsetLeaf(tree.root, QStringLiteral("number"), 12.5);
    tree.flag = new BooleanLeaf(tree.root, QStringLiteral("flag"), false);
    tree.choice = new ValueLeaf<AmplitudeDetectionModeEnum>(tree.root, QStringLiteral("choice"));
    tree.text = new StringLeaf(tree.root, QStringLiteral("text"), QStringLiteral("abc"));
    tree.live = new SlowLeaf(tree.root, QStringLiteral("live"), 0.0);
    tree.live->setFlags(Param::Compact);
    ParamSys::commitPending();
    return tree;
}

} // namespace smalltree

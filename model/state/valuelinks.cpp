#include "model/state/linkableleaf.h"

#include "model/state/cursorlookup.h"
#include "model/state/cursormeasurements.h"
#include "param/derivedleaf_impl.h"
#include "param/paramsys.h"

#include "base/logger.h"

#include <QCoreApplication>
#include <QSet>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

const char* const linksContext = "hmi::model::LinkableLeaf";

// The leaves whose chain is passing a change on now (under the tree lock): a change of
// one of them is the chain's own echo and is not passed on again.
QSet<const Param*>& passingLeaves()
{
    static QSet<const Param*> leaves;
    return leaves;
}

// Takes a chain's leaves out of passingLeaves() however the passing ends.
class PassingScope
{
public:
    explicit PassingScope(const QVector<const Param*>& leaves)
        : m_leaves(leaves)
    {
        for (const Param* leaf : m_leaves)
            passingLeaves().insert(leaf);
    }
    ~PassingScope()
    {
        for (const Param* leaf : m_leaves)
            passingLeaves().remove(leaf);
    }
    PassingScope(const PassingScope&) = delete;
    PassingScope& operator=(const PassingScope&) = delete;

private:
    QVector<const Param*> m_leaves;
};

CursorMeasurements* pointOf(const Param* leaf)
{
    return dynamic_cast<CursorMeasurements*>(leaf->parentParam());
}

// The placed flag of a leaf's cursor; true without a cursor.
bool placedFlagOf(const Param* leaf)
{
    CursorMeasurements* point = pointOf(leaf);
    return point ? point->ownerFlag() : true;
}

void clearPlacedFlagOf(const Param* leaf)
{
    if (CursorMeasurements* point = pointOf(leaf))
        point->setOwnerFlag(false);
}

// The neighbour on one side; a link to the leaf itself counts as none.
template <typename T, int Instance>
LinkableLeaf<T, Instance>* neighbour(const LinkableLeaf<T, Instance>* leaf, bool towardsHead)
{
    LinkableLeaf<T, Instance>* next = towardsHead ? leaf->previousLinked() : leaf->nextLinked();
    return next == leaf ? nullptr : next;
}

// The last leaf reached from leaf on one side, each leaf visited once.
template <typename T, int Instance>
LinkableLeaf<T, Instance>* endOfChain(LinkableLeaf<T, Instance>* leaf, bool towardsHead)
{
    QSet<const LinkableLeaf<T, Instance>*> visited{leaf};
    for (LinkableLeaf<T, Instance>* next = neighbour(leaf, towardsHead); next && !visited.contains(next);
         next = neighbour(next, towardsHead)) {
        visited.insert(next);
        leaf = next;
    }
    return leaf;
}

QString decimal(int value)
{
    return QStringLiteral("%1").arg(value, 0, 10, QLatin1Char(' '));
}

} // namespace

const QStringList& linkedValueKindNames()
{
    using Kinds = hmi::param::EnumInfo<hmi::param::LinkKind>;
    static const QStringList names = [] {
        QStringList list;
        for (int kind = 0; kind < Kinds::count; ++kind)
            list.append(QCoreApplication::translate(linksContext, Kinds::nameList[kind]));
        return list;
    }();
    return names;
}

template <typename T, int Instance>
QVector<LinkableLeaf<T, Instance>*> LinkableLeaf<T, Instance>::chain() const
{
    auto* self = const_cast<LinkableLeaf*>(this);
    LinkableLeaf* head = endOfChain(self, true);
    QVector<LinkableLeaf*> leaves{head};
    QSet<const LinkableLeaf*> visited{head};
    for (LinkableLeaf* next = neighbour(head, false); next && !visited.contains(next); next = neighbour(next, false)) {
        visited.insert(next);
        leaves.append(next);
    }
    return leaves;
}

template <typename T, int Instance>
void LinkableLeaf<T, Instance>::dependencyChanged(Param* source)
{
    this->invalidate();
    if (this->notificationsBlocked() || (source && source->notificationsBlocked()))
        return;
    // A leaf without links, the common case, has no chain to walk.
    if (!neighbour(this, true) && !neighbour(this, false))
        return;
    ParamSysLocker locker;
    if (passingLeaves().contains(this))
        return;
    const QVector<LinkableLeaf*> leaves = chain();
    if (leaves.size() < 2)
        return;
    const PassingScope scope(QVector<const Param*>(leaves.begin(), leaves.end()));
    // Outwards on both sides, one neighbour at a time: each takes the value its inner
    // neighbour holds after taking it (a neighbour may clamp it), and none is reached twice.
    QSet<const LinkableLeaf*> reached{this};
    for (const bool towardsHead : {true, false}) {
        const LinkableLeaf* from = this;
        for (LinkableLeaf* next = neighbour(from, towardsHead); next && !reached.contains(next);
             next = neighbour(next, towardsHead)) {
            reached.insert(next);
            const bool placed = placedFlagOf(next);
            next->setValue(from->value());
            if (!placed)
                clearPlacedFlagOf(next);
            from = next;
        }
    }
}

template <typename T, int Instance>
void LinkableLeaf<T, Instance>::linkChangeRecords(LinkRecords& records) const
{
    // Most leaves are not linked: they need not wait for the lock.
    if (!neighbour(this, true))
        return;
    ParamSysLocker locker;
    const LinkableLeaf* previous = neighbour(this, true);
    if (!previous)
        return;
    CursorMeasurements* point = pointOf(this);
    CursorMeasurements* linkedPoint = pointOf(previous);
    if (!point || !linkedPoint)
        return;
    // A point outside any cursor has no number: its link is not recorded, and the
    // writer collecting the records goes on.
    try {
        LinkRecord record;
        record.cursorId = point->ownerIntValue();
        record.linkedCursorId = linkedPoint->ownerIntValue();
        if (record.cursorId == record.linkedCursorId)
            return;
        record.pointIndex = point->indexInCursor();
        record.linkedPointIndex = linkedPoint->indexInCursor();
        record.valueKind = linkedValueKind();
        records.append(record);
    } catch (const Exception& e) {
        logDebug(e.message());
    }
}

template <typename T, int Instance>
void linkValueTo(LinkableLeaf<T, Instance>* self, LinkableLeaf<T, Instance>* partner)
{
    ParamSysLocker locker;
    if (!self->linksAcrossScans()) {
        auto* partnerPoint = partner->template parentAs<Param>();
        auto* selfPoint = self->template parentAs<Param>();
        if (!sameScan(partnerPoint, selfPoint)) {
            auto* partnerMeasurements = pointOf(partner);
            auto* selfMeasurements = pointOf(self);
            const int kind = self->linkedValueKind();
            const QString kindName = kind >= 0 && kind < linkedValueKindCount
                ? linkedValueKindNames().at(kind)
                : hmi::param::enumToString(hmi::param::LinkKind(kind));
            auto number = [](CursorMeasurements* point, bool cursor) {
                if (!point)
                    return decimal(-1);
                return decimal(cursor ? point->ownerIntValue() : point->indexInCursor());
            };
            logError(QCoreApplication::translate(
                         linksContext, "Cursor %1 point %2 and cursor %3 point %4 show different scans: "
                                       "their %5 is not linked")
                         .arg(number(partnerMeasurements, true), number(partnerMeasurements, false),
                              number(selfMeasurements, true), number(selfMeasurements, false), kindName));
            return;
        }
    }
    if (self->chain().contains(partner))
        return;
    LinkableLeaf<T, Instance>* head = endOfChain(partner, true);
    LinkableLeaf<T, Instance>* tail = endOfChain(self, false);
    head->setPreviousLinked(tail);
    if (tail->nextLinked() != head)
        tail->setNextLinked(head);
    const bool placed = placedFlagOf(self);
    self->setValue(partner->value());
    if (!placed)
        clearPlacedFlagOf(self);
}

void MeasurementPoint::collectLinkRecords(LinkRecords& records) const
{
    if (!m_linkable)
        return;
    LinkableDoubleLeaf* leaves[3] = {};
    for (int axis = 0; axis < 3; ++axis) {
        leaves[axis] = dynamic_cast<LinkableDoubleLeaf*>(m_sources[size_t(axis)].data());
        if (!leaves[axis])
            return;
    }
    for (LinkableDoubleLeaf* leaf : leaves)
        leaf->linkChangeRecords(records);
}

template class LinkableLeaf<double>;
template class LinkableLeaf<double, 1>;
template class LinkableLeaf<double, 2>;
template class LinkableLeaf<qint32>;
template void linkValueTo(LinkableLeaf<double>*, LinkableLeaf<double>*);
template void linkValueTo(LinkableLeaf<double, 1>*, LinkableLeaf<double, 1>*);
template void linkValueTo(LinkableLeaf<double, 2>*, LinkableLeaf<double, 2>*);
template void linkValueTo(LinkableLeaf<qint32>*, LinkableLeaf<qint32>*);

} // namespace hmi::model

/*
 * Compiles the DerivedLeaf instances and defines two integer leaves computed from the shape of the
 * tree: a target's child count, and the parent's position among the children of the node above it.
 * Each attaches the node it follows to itself, and value() runs recompute() when the leaf is
 * dirty. The counting leaf also recounts as soon as its target changes, and passes size requests
 * to a target that is a list.
 */
#include "param/derivedleaf_impl.h"

#include "param/listparam.h"

#include <limits>

namespace hmi::param {

// A new value type needs a line here and its extern twin in the header; without this line its
// members are undefined at link time.
template class DerivedLeaf<bool>;
template class DerivedLeaf<qint32>;
template class DerivedLeaf<quint32>;
template class DerivedLeaf<double>;
template class DerivedLeaf<QString>;
template class DerivedLeaf<QDateTime>;
template class DerivedLeaf<Point3>;

namespace {

Exception missingOwner(const Param* node)
{
    return Exception(node->path() + QStringLiteral(": ") + node->objectName()
                         + QCoreApplication::translate("hmi::param::OwnerDerivedParam", " has no owner"),
                     ValueError);
}

} // namespace

// --- ForwardingParam -------------------------------------------------------------

ForwardingParam::ForwardingParam(Param* parent, const QString& name, Param* target)
    : DerivedLeaf<qint32>(parent, name)
    , m_target(target)
{
    ParamSysLocker locker;
    addDependency(m_target);
}

bool ForwardingParam::recompute() const
{
    store(m_target->childCount());
    return true;
}

void ForwardingParam::dependencyChanged(Param* /*source*/)
{
    // Counted at once: a change that leaves the count as it was tells nobody.
    const qint32 before = storedValue();
    // A dirty leaf skips the recount, as its stored count is no longer one to compare with. If a
    // clean leaf goes from 3 children to 4, it is invalidated and observers hear of it; if it
    // still counts 3, it only gets a new stamp below.
    if (isDirty() || !recompute() || storedValue() != before) {
        invalidate();
        return;
    }
    markComputed();
}

bool ForwardingParam::setCount(const uint& count)
{
    auto* list = dynamic_cast<ListParam*>(m_target);
    return list && list->resize(count);
}

qint32 ForwardingParam::maximum() const
{
    // The list's "no maximum" is the largest unsigned count; as a signed limit it would
    // read as -1 and refuse every count.
    const auto* list = dynamic_cast<const ListParam*>(m_target);
    if (!list || list->maximumCount() > uint(std::numeric_limits<qint32>::max()))
        return DerivedLeaf<qint32>::maximum();
    return qint32(list->maximumCount());
}

qint32 ForwardingParam::minimum() const
{
    const auto* list = dynamic_cast<const ListParam*>(m_target);
    if (!list)
        return DerivedLeaf<qint32>::minimum();
    // Clamped before the cast: a minimum of 3000000000 becomes 2147483647 instead of a negative
    // limit.
    return qint32(qMin(list->minimumCount(), uint(std::numeric_limits<qint32>::max())));
}

QString ForwardingParam::elementTypeName() const
{
    const auto* list = dynamic_cast<const ListParam*>(m_target);
    return list ? list->elementTypeName() : Param::typeTagName();
}

QString ForwardingParam::longLabel() const
{
    return Param::tr("Number of %1 elements").arg(elementTypeName());
}

QString ForwardingParam::infoText() const
{
    return Param::tr("How many elements of the class %1 the list holds; a new count adds or removes elements at "
                     "its end.")
        .arg(elementTypeName());
}

// --- OwnerDerivedParam --------------------------------------------------------------

OwnerDerivedParam::OwnerDerivedParam(Param* parent, const QString& name)
    : DerivedLeaf<qint32>(parent, name)
{
    ParamSysLocker locker;
    try {
        // The source is two levels up. The throw is caught in this constructor, so a leaf without
        // an owner is still built, but follows nothing.
        if (!parent || !parent->parentParam())
            throw missingOwner(parent ? parent : static_cast<Param*>(this));
        addDependency(parent->parentParam());
    } catch (const Exception& e) {
        logError((parent ? parent->path() : QString()) + QStringLiteral(": the index ") + name
                 + QStringLiteral(" follows no owner: ") + e.message());
    } catch (...) {
    }
}

QString OwnerDerivedParam::longLabel() const
{
    return Param::tr("Position in the list");
}

QString OwnerDerivedParam::infoText() const
{
    return Param::tr("The position of the element in its list, counted from 0; -1 when it is in no list.");
}

bool OwnerDerivedParam::recompute() const
{
    try {
        const Param* parent = parentParam();
        if (!parent)
            throw missingOwner(this);
        const Param* owner = parent->parentParam();
        if (!owner)
            throw missingOwner(parent);
        // The position counts from 0, so the third child gives 2. A parent that is not found gives
        // -1, which is stored, but the false result keeps the leaf dirty and the next read
        // searches again.
        const int index = owner->children().indexOf(const_cast<Param*>(parent));
        store(index);
        return index >= 0;
    } catch (const Exception& e) {
        logError((parentParam() ? parentParam()->objectName() : QString()) + QStringLiteral(": the index ")
                 + objectName() + QStringLiteral(" cannot be computed: ") + e.message());
        logError(QStringLiteral("the index is ") + path());
        // Replaces an index from an earlier computation, which value() would otherwise go on
        // returning.
        store(-1);
        return false;
    }
}

} // namespace hmi::param

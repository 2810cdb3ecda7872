#pragma once
// What a scan's value set and value group share: the leaves that are offered only while
// the node's `enabled` is set, and the indexed values of the node's list. An item holds
// its position in the list and one double whose display unit the node's `unitMode`
// chooses; the node (Owner) answers the unit, the limits and the default of its items.
//
// Owner provides the members `enabled`, `activeCount` and `unitMode`, the list of the
// item leaves' sources (itemSources), and the item rules: itemInitial(index),
// itemDefault(index), itemMinimum(), itemMaximum(), itemUnitCode(mode) (0 keeps the unit)
// and resetsItem(old unit, mode).

#include "model/config/modelnode.h"
#include "param/derivedleaf.h"
#include "param/paramsys.h"

namespace hmi::model {

// A leaf of a value node offered only while the node's `enabled` is set.
template <typename T, typename Owner>
class EnabledFollowingLeaf : public hmi::param::ValueLeaf<T>
{
public:
    EnabledFollowingLeaf(Owner* owner, const QString& name, const T& initial)
        : hmi::param::ValueLeaf<T>(owner, name, initial)
        , m_owner(owner)
        , m_default(initial)
    {
        hmi::param::ParamSysLocker locker;
        this->addDependency(&owner->enabled);
    }
    bool isChildActive(const hmi::param::Param* /*child*/) const override
    {
        hmi::param::ParamSysLocker locker;
        return m_owner->enabled.value();
    }
    T defaultValue() const override { return m_default; }

private:
    Owner* m_owner;
    T m_default;
};

// The unit mode of a value node: Count values from 0.
template <typename Owner, int Count>
class UnitModeLeaf : public EnabledFollowingLeaf<qint32, Owner>
{
public:
    UnitModeLeaf(Owner* owner, const QString& name)
        : EnabledFollowingLeaf<qint32, Owner>(owner, name, 0)
    {
    }
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return Count - 1; }
};

// An item's first value: the one of its index for indexes 1 and 2, else that of index 0.
inline double initialByIndex(const double (&initials)[3], qint32 index)
{
    return index == 1 || index == 2 ? initials[index] : initials[0];
}

// The node three levels up (leaf, item, list, node); code 3 when there is none.
hmi::param::Param* valueNodeAbove(const hmi::param::Param* leaf);
// An item's position, refreshed first.
qint32 itemIndexOf(hmi::param::OwnerDerivedParam& index);

// The value of one item, in the unit its node's unit mode chooses.
template <typename Owner>
class ScanValueItemLeaf : public hmi::param::DoubleLeaf
{
public:
    ScanValueItemLeaf(hmi::param::Param* parent, const QString& name, qint32 itemIndex);

    qint32 itemIndex() const { return m_itemIndex; }
    Owner& owner() const;

    // Offered while its index is below the node's active count.
    bool isChildActive(const hmi::param::Param* child) const override;
    // Marked while the node is enabled.
    bool isMarked() const override;
    double defaultValue() const override;
    double minimum() const override;
    double maximum() const override;
    void dependencyChanged(hmi::param::Param* source) override;

private:
    // The holder's unit before the change.
    int chooseDisplayUnit();

    qint32 m_itemIndex;
};

// One indexed value of a node's list, created by its stored class name.
template <typename Owner>
class ScanValueItem : public ModelNode<ScanValueItem<Owner>>
{
public:
    static constexpr const char* storedClassName = Owner::itemClassName;
    static constexpr int storedVersion = 1;

    ScanValueItem(hmi::param::Param* parent, const QString& name)
        : ModelNode<ScanValueItem<Owner>>(parent, name)
    {
    }

    hmi::param::OwnerDerivedParam index{this, QStringLiteral("index")};
    ScanValueItemLeaf<Owner> value{this, QStringLiteral("value"), itemIndexOf(index)};
};

// The list of a node's items.
template <typename Owner>
using ScanValueList = NamedList<ScanValueItem<Owner>>;

} // namespace hmi::model

/*
 * Gives the item leaf its behaviour for whichever node type owns the list. The leaf looks its
 * owner up through the parents on each use and asks it for sources, unit, limits and default.
 * Construction registers the sources and chooses the unit; a later change of `unitMode` chooses it
 * again and may reset the value before the base class handles the change.
 */
#pragma once
// The members of the item templates; included by the units that instantiate them.

#include "model/config/scanvalueitems.h"
#include "param/leafholder.h"

namespace hmi::model {

template <typename Owner>
ScanValueItemLeaf<Owner>::ScanValueItemLeaf(hmi::param::Param* parent, const QString& name, qint32 itemIndex)
    : hmi::param::DoubleLeaf(parent, name, Owner::itemInitial(itemIndex), hmi::param::RatioHolder)
    , m_itemIndex(itemIndex)
{
    hmi::param::ParamSysLocker locker;
    for (hmi::param::Param* source : owner().itemSources())
        addDependency(source);
    chooseDisplayUnit();
}

template <typename Owner>
Owner& ScanValueItemLeaf<Owner>::owner() const
{
    // A missing node already throws in valueNodeAbove(); a null here means that the node exists
    // but is of another type.
    if (auto* node = dynamic_cast<Owner*>(valueNodeAbove(this)))
        return *node;
    throw Exception(path() + QCoreApplication::translate("hmi::model::ScanValueItem", ": the value's list belongs to another node"),
                    ValueError);
}

template <typename Owner>
int ScanValueItemLeaf<Owner>::chooseDisplayUnit()
{
    auto* shown = static_cast<hmi::param::LeafHolder<double>*>(holder());
    // Read before the switch, because resetsItem() needs the old unit and the holder no longer
    // knows it afterwards.
    const int before = shown->unit();
    Owner& node = owner();
    hmi::param::ParamSysLocker locker;
    if (const int code = Owner::itemUnitCode(node.unitMode.value()))
        setHolderUnit(code);
    return before;
}

template <typename Owner>
bool ScanValueItemLeaf<Owner>::isChildActive(const hmi::param::Param* /*child*/) const
{
    hmi::param::ParamSysLocker locker;
    // The unsigned comparison also shuts out negative indexes: with a count of 2, indexes 0 and 1
    // are offered, while -1 turns into 4294967295 and is not.
    return quint32(m_itemIndex) < quint32(owner().activeCount.value());
}

template <typename Owner>
bool ScanValueItemLeaf<Owner>::isMarked() const
{
    hmi::param::ParamSysLocker locker;
    return owner().enabled.value();
}

template <typename Owner>
double ScanValueItemLeaf<Owner>::defaultValue() const
{
    return owner().itemDefault(m_itemIndex);
}

template <typename Owner>
double ScanValueItemLeaf<Owner>::minimum() const
{
    return owner().itemMinimum(hmi::param::DoubleLeaf::minimum());
}

template <typename Owner>
double ScanValueItemLeaf<Owner>::maximum() const
{
    return owner().itemMaximum(hmi::param::DoubleLeaf::maximum());
}

template <typename Owner>
void ScanValueItemLeaf<Owner>::dependencyChanged(hmi::param::Param* source)
{
    Owner& node = owner();
    if (source == &node.unitMode) {
        // The unit is switched first, so the default is stored under the new unit. In a
        // ScanValueGroup going from mode 0 to 2, the old LogRatio leads to a reset to
        // `linkedValue`.
        const int before = chooseDisplayUnit();
        hmi::param::ParamSysLocker locker;
        if (Owner::resetsItem(before, node.unitMode.value()))
            setValue(defaultValue());
    }
    hmi::param::DoubleLeaf::dependencyChanged(source);
}

} // namespace hmi::model

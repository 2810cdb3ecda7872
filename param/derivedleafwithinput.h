#pragma once
// A derived leaf that also takes one value of its own: an ordinary value leaf (its
// input, stored in the configuration like any leaf) that the computation uses. Writing
// the derived leaf writes its input; the derived value follows through the dependency.

#include "param/derivedleaf.h"

namespace hmi::param {

inline constexpr char inputLeafName[] = "input";

// A leaf whose decimals are those of its parent leaf: an input shows and rounds the
// quantity of the leaf it feeds. Without a parent it throws (code 3, naming the leaf);
// under a node that is no leaf it keeps its own.
template <typename Base>
class ParentDecimals : public Base
{
public:
    using Base::Base;

    int decimals() const override
    {
        if (const auto* leaf = dynamic_cast<const Leaf*>(this->template parentAs<Param>()))
            return leaf->decimals();
        return Base::decimals();
    }
};

template <typename T>
class DerivedLeafWithInput : public DerivedLeaf<T>
{
public:
    // With withHolder the derived value gets a display holder; the input never has one.
    explicit DerivedLeafWithInput(Param* parent, const QString& name, bool withHolder = false)
        : DerivedLeafWithInput(parent, name, withHolder ? PlainHolder : NoHolder)
    {
    }
    DerivedLeafWithInput(Param* parent, const QString& name, HolderKind holderKind)
        : DerivedLeaf<T>(parent, name, holderKind)
        , m_input(this, QLatin1String(inputLeafName), T())
    {
        ParamSysLocker locker;
        this->addDependency(&m_input);
    }
    DerivedLeafWithInput(Param* parent, const QString& name, int holderKind) = delete;

    // Writes the input; false when it is write-protected or the value is unchanged.
    bool setValue(const T& value) override { return m_input.setValue(value); }

    ValueLeaf<T>& input() { return m_input; }
    const ValueLeaf<T>& input() const { return m_input; }

    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName()
    {
        return storedValueInstanceName<StoredTemplate::DerivedLeafWithInput, T>();
    }
    static const QString& staticTypeName()
    {
        static const QString name = composeTypeName(DerivedLeaf<T>::staticTypeName(), staticClassName());
        return name;
    }

private:
    ParentDecimals<ValueLeaf<T>> m_input;
};

} // namespace hmi::param

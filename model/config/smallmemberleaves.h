#pragma once
// Small computed members of configuration nodes: a quantity that a configuration kind
// does not have and reads as 0.0; a flag that holds while a referenced flag does and
// otherwise answers the opposite of the node's own flag; and a reference whose choice is
// first put to another reference's test.
//
//     auto* none = new ZeroLeaf(node, "unusedOffset");
//     auto* shown = new FlagOrNotLeaf(node, "shown", &probe->forced(), &node->hidden());
//     auto* ref = new GuardedRef(node, "wedge", wedges, &probe->wedgeRef());

#include "param/derivedleaf.h"
#include "param/paramref.h"
#include "param/paramsys.h"

#include <QPointer>

namespace hmi::model {

// Always computed, always 0.0.
class ZeroLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    using hmi::param::DerivedLeaf<double>::DerivedLeaf;

protected:
    bool recompute() const override
    {
        store(0.0);
        return true;
    }
};

// True while the referenced flag is; else the negation of the node's own flag. A flag
// that is gone reads as false.
class FlagOrNotLeaf : public hmi::param::DerivedLeaf<bool>
{
public:
    FlagOrNotLeaf(hmi::param::Param* parent, const QString& name, hmi::param::ValueLeaf<bool>* referenced,
                  hmi::param::ValueLeaf<bool>* own)
        : hmi::param::DerivedLeaf<bool>(parent, name)
        , m_referenced(referenced)
        , m_own(own)
    {
        hmi::param::ParamSysLocker locker;
        for (hmi::param::Param* source : {static_cast<hmi::param::Param*>(referenced),
                                          static_cast<hmi::param::Param*>(own)})
            if (source)
                addSource(source);
    }

protected:
    bool recompute() const override
    {
        store((m_referenced && m_referenced->value()) || !(m_own && m_own->value()));
        return true;
    }

private:
    QPointer<hmi::param::ValueLeaf<bool>> m_referenced;
    QPointer<hmi::param::ValueLeaf<bool>> m_own;
};

// A reference that designates only what the guard reference would also accept, and then
// only what a plain reference accepts. Without a guard (or once it is gone) the plain
// answer stands.
class GuardedRef : public hmi::param::ParamRef
{
public:
    GuardedRef(hmi::param::Param* parent, const QString& name, hmi::param::Param* container,
               const hmi::param::ParamRef* guard, bool mayBeEmpty = true, bool acceptMissing = true)
        : hmi::param::ParamRef(parent, name, container, mayBeEmpty, acceptMissing)
        , m_guard(guard)
    {
    }

    bool acceptsTarget(hmi::param::Param* child) const override
    {
        if (m_guard && !m_guard->acceptsTarget(child))
            return false;
        return hmi::param::ParamRef::acceptsTarget(child);
    }

private:
    QPointer<const hmi::param::ParamRef> m_guard;
};

} // namespace hmi::model

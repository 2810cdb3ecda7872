#pragma once
// How two kinds of leaves of the model write themselves into the configuration XML,
// apart from the framework's rules (a value leaf with its value at every level, a
// derived leaf with its value only above the state-copy level):
//
// - ConstantLeaf<Base>: a leaf whose class answers constants. A stored file needs
//   nothing of it: it is left out up to the persistent level and written with its value
//   into state copies and diagnostic documents.
// - LinkedValueNode<Base>: a value linked with another node (or with none). It is left
//   out while the parent of the node it is linked with has its flag leaf set, and written
//   with its value otherwise, at every level. A linked node that has no parent is a fault
//   of the tree: writing throws (code 3, naming the linked node).
//
// The parent's flag leaf is what the parent answers as a FlagLeafOwner; a parent that is
// none has no flag leaf.

#include "param/leaf.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

#include <QDomElement>
#include <QPointer>

namespace hmi::model {

template <typename Base>
class ConstantLeaf : public Base
{
public:
    using Base::Base;

    bool hasOwnXml() const override { return true; }
    QDomElement toXml(hmi::param::XmlContext& context) const override
    {
        if (context.level() <= hmi::param::XmlContext::Persistent)
            return QDomElement();
        return this->valueXml(context);
    }
};

// A node whose flag leaf decides whether the values linked with its children are written.
class FlagLeafOwner
{
public:
    virtual ~FlagLeafOwner() = default;
    // Null when the node has none.
    virtual const hmi::param::ValueLeaf<bool>* flagLeaf() const = 0;
};

template <typename Base>
class LinkedValueNode : public Base
{
public:
    using Base::Base;

    // The node the value is linked with; null when unlinked or once that node is gone.
    hmi::param::Param* linkedNode() const { return m_linked.data(); }
    void setLinkedNode(hmi::param::Param* node) { m_linked = node; }

    // Whether the value is left out of the XML: the linked node's parent has its flag set.
    // Throws (code 3) for a linked node without a parent.
    bool isWithheld() const
    {
        hmi::param::ParamSysLocker locker;
        const hmi::param::Param* linked = m_linked.data();
        if (!linked)
            return false;
        const auto* owner = dynamic_cast<const FlagLeafOwner*>(linked->parentAs<hmi::param::Param>());
        const hmi::param::ValueLeaf<bool>* flag = owner ? owner->flagLeaf() : nullptr;
        return flag && flag->value();
    }

    bool hasOwnXml() const override { return true; }
    QDomElement toXml(hmi::param::XmlContext& context) const override
    {
        if (isWithheld())
            return QDomElement();
        return this->valueXml(context);
    }

private:
    QPointer<hmi::param::Param> m_linked;
};

} // namespace hmi::model

#pragma once
// Plain leaf subclasses: the on/off flag leaf that the flag parameters of the
// parameter definitions derive from, and the base of the small fixed-code nodes.

#include "param/valueleaf.h"

namespace hmi::param {

class FlagLeaf : public ValueLeaf<bool>
{
public:
    using ValueLeaf<bool>::ValueLeaf;

    VORLAN_STORED_CLASS_MEMBERS(FlagLeaf, ValueLeaf<bool>)
};

// A node of a parameter-definition class that answers the constant code 5 and has a
// type name and type tag of its own. Definition provides staticClassName().
template <typename Definition>
class FixedCodeNode : public Definition
{
public:
    using Definition::Definition;

    int dataType() const override { return 5; }
    QString typeTag() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName()
    {
        static const QString name = storedInstanceName(StoredTemplate::FixedCodeNode, Definition::staticClassName());
        return name;
    }
    static const QString& staticTypeName()
    {
        static const QString name = composeTypeName(
            composeTypeName(Param::staticTypeName(), Definition::staticClassName()), staticClassName());
        return name;
    }
};

} // namespace hmi::param

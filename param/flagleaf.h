#pragma once
// Plain leaf subclasses: the on/off flag leaf that the flag parameters of the
// parameter definitions derive from, and the base of the small fixed-code nodes.

#include "base/typename.h"
#include "param/valueleaf.h"

namespace hmi::param {

class FlagLeaf : public ValueLeaf<bool>
{
public:
    using ValueLeaf<bool>::ValueLeaf;

    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();
};

// A node of a parameter-definition class that answers the constant code 5 and has a
// type name and type tag of its own.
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
        static const QString name = demangledTypeName<FixedCodeNode<Definition>>(false);
        return name;
    }
    static const QString& staticTypeName()
    {
        static const QString name =
            composeTypeName(composeTypeName(Param::staticTypeName(), demangledTypeName<Definition>(false)),
                            staticClassName());
        return name;
    }
};

} // namespace hmi::param

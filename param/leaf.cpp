#include "param/leaf.h"

#include "base/typename.h"

namespace hmi::param {

Leaf::Leaf(Param* parent, const QString& name)
    : Param(parent, name)
{
}

QString composeTypeName(const QString& baseTypeName, const QString& className)
{
    return baseTypeName + QLatin1Char('[') + className + QLatin1Char(']');
}

const QString& Leaf::staticTypeName()
{
    static const QString name = composeTypeName(Param::staticTypeName(), demangledTypeName<Leaf>(false));
    return name;
}

QString Leaf::typeTag() const
{
    static const QString tag = demangledTypeName<Leaf>(false);
    return tag;
}

} // namespace hmi::param

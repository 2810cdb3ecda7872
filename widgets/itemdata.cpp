/*
 * Recovers nodes, leaves and traits from variants by testing the stored type itself, so a value of
 * another type, or an empty variant, gives null or nullopt instead of a converted default.
 */
#include "widgets/itemdata.h"

#include <QVariant>

namespace hmi::widgets {

using hmi::param::Leaf;
using hmi::param::Param;

Param* nodeFromVariant(const QVariant& value)
{
    static const int nodeType = qMetaTypeId<Param*>();
    const int type = value.userType();
    if (type == nodeType)
        return value.value<Param*>();
    // A plain QObject pointer is accepted too, if the object is a Param.
    if (type == QMetaType::QObjectStar)
        return qobject_cast<Param*>(value.value<QObject*>());
    return nullptr;
}

Leaf* leafFromVariant(const QVariant& value)
{
    // A null node stays null through the cast.
    return dynamic_cast<Leaf*>(nodeFromVariant(value));
}

std::optional<Leaf::Traits> traitsFromVariant(const QVariant& value)
{
    Leaf::Traits traits;
    const int type = value.userType();
    if (type == Leaf::traitsMetaTypeId())
        traits = value.value<Leaf::Traits>();
    else if (type == QMetaType::QVariantList)
        traits = value.toList().toVector();
    else
        return std::nullopt;
    // Every element is read by its place: fewer than five would read as zero limits.
    if (traits.size() < 5)
        return std::nullopt;
    return traits;
}

} // namespace hmi::widgets

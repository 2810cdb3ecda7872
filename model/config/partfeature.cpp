/*
 * Connects a part feature to the part that holds it and finds the feature class for a kind. The
 * constructor climbs from the feature to its part and makes the part's geometry follow the side
 * leaf. The kind leaf is given typeNameForKind, whose class names refer to the classes
 * partFeatureRegistry holds.
 */
#include "model/config/partfeature.h"

#include "model/config/partnode.h"
#include "model/config/quadfeatures.h"
#include "param/derivedleaf_impl.h"
#include "param/paramsys.h"

#include <iterator>

namespace hmi::param {
template class DerivedLeaf<PartFeatureKind>;
}

namespace hmi::model {

using namespace hmi::param;

TypeRegistry* partFeatureRegistry()
{
    // The initializer runs once, so the quad features join the shared registry a single time.
    static TypeRegistry* const registry = [] {
        TypeRegistry* base = KindRegistry<PartFeature>::instance();
        registerQuadFeatures(base);
        return base;
    }();
    return registry;
}

PartFeatureSideLeaf::PartFeatureSideLeaf(Param* parent, const QString& name, int initial)
    : IntLeaf(parent, name, initial)
{
}

bool PartFeatureSideLeaf::isEditable() const
{
    const auto* feature = parentAs<PartFeature>();
    return IntLeaf::isEditable() && feature->part()->shape()->isValue1or2() && feature->hasSide();
}

PartFeature::PartFeature(Param* parent, const QString& name)
    : ModelNode(parent, name)
    , kind(this, QStringLiteral("kind"), &typeNameForKind)
    , side(this, QStringLiteral("side"), 1)
{
    ParamSysLocker locker;
    // Without a parent there is no part to climb to, so nothing is connected.
    if (parent) {
        // The part's geometry follows the side of its current feature.
        PartNode* owner = part();
        side.addDependency(owner->shape());
        owner->geometry()->addSource(&side);
    }
    kind.invalidate();
    notifyObservers();
}

PartNode* PartFeature::part() const
{
    // The direct parent is the feature list; the part is the list's parent.
    return parentAs<Param>()->parentAs<PartNode>();
}

QString PartFeature::typeNameForKind(const PartFeatureKind& kind)
{
    // Kind 0 is the base class; other kinds need a selectable row.
    if (int(kind) == 0)
        return staticClassName();
    for (const QuadFeatureClassRow& row : quadFeatureClassRows)
        if (row.selectable && row.kind == int(kind))
            return QString::fromLatin1(row.className);
    throw Exception(QStringLiteral("No part feature class has the kind %1").arg(enumToString(kind)), InternalError);
}

} // namespace hmi::model

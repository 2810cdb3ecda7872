#include "model/config/partprofile.h"

#include "model/config/quadfeatures.h"

namespace hmi::model {

namespace {
constexpr int firstArcKind = 4;
constexpr int lastArcKind = 6;
} // namespace

ProfileClass profileClassOf(int kind)
{
    if (kind == 0)
        return ProfileClass::None;
    if (kind >= firstArcKind && kind <= lastArcKind)
        return ProfileClass::Arc;
    return ProfileClass::Polygon;
}

PartProfile readPartProfile(const PartFeature* feature)
{
    PartProfile profile;
    const auto* quad = dynamic_cast<const QuadFeatureBase*>(feature);
    if (!quad)
        return profile;
    profile.kind = quad->classCode();
    profile.profileClass = profileClassOf(profile.kind);
    const double halfWidth = quad::widthFactor * quad->width.value();
    for (int k = 0; k < 4; ++k) {
        const QuadSegment* segment = quad->quadrants[k];
        ProfileFlank& flank = profile.flanks[std::size_t(k)];
        flank.depth = segment->height->value();
        if (const auto* a = dynamic_cast<const QuadSegmentA*>(segment)) {
            // A straight face runs from its root at the offset out to the half width.
            flank.openingHalfWidth = halfWidth;
            flank.rootX = a->offset->value();
            flank.angle = a->angle->value();
        } else if (const auto* b = dynamic_cast<const QuadSegmentB*>(segment)) {
            // An arc of radius extent whose centre lies shift out and inset in; its
            // lowest point is the root, and the offset is where it meets the surface.
            flank.openingHalfWidth = b->offset->value();
            flank.radius = b->extent->value();
            flank.centreX = b->shift->value();
            flank.centreY = b->inset->value();
            flank.rootX = flank.centreX;
        }
    }
    return profile;
}

void addPartFeatureDependencies(hmi::param::Param* dependent, PartFeature* feature)
{
    if (!feature)
        return;
    dependent->addDependency(&feature->kind);
    auto* quad = dynamic_cast<QuadFeatureBase*>(feature);
    if (!quad)
        return;
    dependent->addDependency(&quad->width);
    for (QuadSegment* segment : quad->quadrants) {
        for (hmi::param::DoubleLeaf* value : segment->values)
            dependent->addDependency(value);
        dependent->addDependency(segment->height);
    }
}

} // namespace hmi::model

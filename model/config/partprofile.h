#pragma once
// What the part's scene and the 2D part overlay draw of the current part feature: the
// class of its cross-section profile, chosen by the feature's kind, and the values of
// its four flanks read off the quadrant leaves. One reading serves every drawing, so
// the 3D profile and the 2D lines cannot disagree on what a quadrant value means.

#include <array>

namespace hmi::param {
class Param;
}

namespace hmi::model {

class PartFeature;

enum class ProfileClass {
    None,    // the plain feature: no section of its own
    Arc,     // family B: kinds 4 to 6, arc flanks
    Polygon, // family A and any other kind: straight flanks
};

// Kind 0 draws no profile, kinds 4 to 6 arc flanks, any other kind (negative ones
// included) straight flanks.
ProfileClass profileClassOf(int kind);

// One flank of the profile (0 upper left, 1 upper right, 2 lower left, 3 lower right),
// all lengths unsigned distances from the centre line or from the flank's surface.
struct ProfileFlank
{
    double openingHalfWidth = 0.0; // the flank's surface corner from the centre line
    double rootX = 0.0;            // the flank's root corner from the centre line
    double depth = 0.0;            // how far the flank reaches in from its surface
    double angle = 0.0;            // straight flanks: the face's angle, degrees
    double radius = 0.0;           // arc flanks: the arc's radius
    double centreX = 0.0;          // arc flanks: the centre from the centre line
    double centreY = 0.0;          // arc flanks: the centre from the flank's surface
};

struct PartProfile
{
    ProfileClass profileClass = ProfileClass::None;
    int kind = 0;
    std::array<ProfileFlank, 4> flanks{};
};

// Reads the feature's profile; the caller holds the tree lock. A feature of no quadrant
// class gives class None whatever its kind says.
PartProfile readPartProfile(const PartFeature* feature);

// Makes dependent follow what readPartProfile reads of the feature: its kind, and of a
// quadrant feature its width and each quadrant's values and depth. The caller holds the
// tree lock; a null feature adds nothing.
void addPartFeatureDependencies(hmi::param::Param* dependent, PartFeature* feature);

} // namespace hmi::model

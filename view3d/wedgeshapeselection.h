#pragma once
// Which scene object draws the part and which the probe's wedge. The part's shape picks
// a flat or a curved body; the wedge's kind and contact shape pick one of ten wedge
// shape kinds, each drawn by the class of its row in wedgeShapeKinds (or by nothing).

#include <QString>

#include <memory>

namespace hmi::model {
class PartNode;
class ProbeNode;
}

namespace hmi::view3d {

class PartObject;
class WedgeObject;

// Part body kinds.
inline constexpr int flatPartKind = 1;
inline constexpr int curvedPartKind = 2;

void defaultPartKind(int& kind);
// Under the tree lock: shape 0 a flat body, 1 or 2 a curved one; any other shape leaves
// kind as it was.
void partKind(int& kind, const hmi::model::PartNode* part);
// Null for a kind that is neither.
std::unique_ptr<PartObject> createPartBody(const int& kind);

// The class that draws a wedge shape kind.
enum class WedgeShapeClass { None, Block, Cylinder };
inline constexpr int wedgeShapeKindCount = 10;
inline constexpr WedgeShapeClass wedgeShapeKinds[wedgeShapeKindCount] = {
    WedgeShapeClass::None,     WedgeShapeClass::Block,    WedgeShapeClass::Block, WedgeShapeClass::Block,
    WedgeShapeClass::Cylinder, WedgeShapeClass::Cylinder, WedgeShapeClass::Cylinder,
    WedgeShapeClass::Block,    WedgeShapeClass::Block,    WedgeShapeClass::Block};

// The wedge shape kind 0..9 of the probe's wedge: the base 1, 4 or 7 from the wedge's
// kind, plus 1 for a contact shape of 1 or 3 and 2 for 2 or 4; 0 for a wedge of kind 0.
// A probe without a wedge leaves kind as far as it was set.
void classifyWedge(int& kind, const hmi::model::ProbeNode* probe);
// Null for kind 0, for kinds above 9 and for kinds no class draws.
std::unique_ptr<WedgeObject> createWedgeShape(const int& kind);

} // namespace hmi::view3d

#pragma once
// What the part objects, their skip layers and the profile objects share: the lookup of
// a file's part, the unit preference they follow, the profile pieces' looks.

#include "base/numeric.h"

#include <QString>

class QObject;
class vtkActor;

namespace hmi::model {
class PartNode;
}

namespace hmi::view3d {

// The factor that halves the side width, and sets the widened copy's red, opacity and
// diffuse coefficient.
inline constexpr double profileFactor = 0.5;

// The part of the open file fileId; the caller holds the tree lock. Throws Exception
// when no such file is open or it has no part.
hmi::model::PartNode* partNodeOfFile(const QString& fileId);

// Follows the unit-system preference with receiver's slot (queued and unique); nothing
// when the tree has no such preference. The caller holds the tree lock.
void followUnitPreference(QObject* receiver, const char* slot);

// The looks of a profile's pieces: faces (see-through), edges (lines), and the profile
// filled in the front layer (faces without edges). Grey for the plain copy (side 0),
// red for the widened one.
enum class ProfilePiece { Faces, Edges, Fill };
void applyProfileLook(vtkActor* actor, ProfilePiece piece, double side);

// The point as VTK takes it: geometry is held in floats.
inline void toVtkPoint(const Vector3f& p, double out[3])
{
    out[0] = double(p.x());
    out[1] = double(p.y());
    out[2] = double(p.z());
}

} // namespace hmi::view3d

namespace hmi::view3d {

// The looks of a plate's top or bottom: its grid surface and its outline.
enum class PlatePiece { Surface, Outline };
void applyPlateLook(vtkActor* actor, PlatePiece piece);

} // namespace hmi::view3d

#pragma once
// What the part objects, their skip layers and the profile objects share: the lookup of
// a file's part, the unit preference they follow, the profile pieces' looks.

#include "view3d/partprofileobject.h"

#include "base/numeric.h"

#include <QString>

#include <vtkPoints.h>

#include <array>

class QObject;
class vtkActor;

namespace hmi::model {
class PartNode;
struct PartProfile;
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

namespace hmi::view3d {

class DimensionSet;
class PartProfileObject;

// Reads the profile and the wall thickness of the file's part for a profile object,
// which follows the unit preference on a flat part; false, logged with the prefix, when
// the lookup fails.
bool readProfileOf(PartProfileObject* object, const QString& fileId, hmi::model::PartProfile& profile,
                   double& thickness, const char* logPrefix);

// A point of the set as the geometry holds it.
inline Vector3f profilePoint(vtkPoints* points, int i)
{
    double p[3];
    points->GetPoint(i, p);
    return Vector3f(float(p[0]), float(p[1]), float(p[2]));
}

// A flank's label: the dimension entry, the flank, the point it hangs on, whether the
// text stands left of it, and its offset.
struct FlankLabel
{
    int entry;
    int flank;
    int anchor;
    bool leftOfText;
    Vector3f offset;
};
// Writes each flank's text at its label, or hides the label for an empty text.
void setFlankLabels(DimensionSet* set, vtkPoints* points, const FlankLabel (&labels)[4],
                    const std::array<QString, 4>& texts);

} // namespace hmi::view3d


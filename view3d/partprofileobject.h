#pragma once
// The base of the scene objects that draw the cross-section profile of the current part
// item as an extruded solid, once plain (side 0) and once widened (side = the side width).
// It owns the vertex set every piece of the profile shares, the dimension set the
// subclasses fill, and remembers the file and part-dimension block of its last update so
// that refresh can rebuild it. The base itself draws nothing.

#include "view3d/sceneobject.h"

#include <QString>

class vtkCellArray;
class vtkPoints;

namespace hmi::view3d {

class DimensionSet;
struct PartProfileObjectPrivate;

// The part's dimensions as the part object hands them to its profiles; it outlives them.
struct PartDimensions
{
    double thickness = 0.0; // the profile reaches from y = 0 down to y = -thickness
    double backZ = 0.0;
    double frontZ = 0.0;
    double sideWidth = 0.0;
    double radius = 0.0;
    bool flip = false;     // the probe surface is the inner wall of a curved part
    bool coneTurn = false;
    bool itemAxis = false;
};

// The pieces of a profile by their looks: faces (see-through), edges (lines), and the
// profile filled in the front layer (faces without edges).
enum class ProfilePiece { Faces, Edges, Fill };

class PartProfileObject : public SceneObject
{
    Q_OBJECT

public:
    explicit PartProfileObject(const double* side);
    ~PartProfileObject() override;

    double side() const { return m_side; }
    const QString& fileId() const { return m_fileId; }
    const PartDimensions* partDimensions() const { return m_partDims; }
    vtkPoints* points() const;
    DimensionSet* dimensionSet() const { return m_dimensionSet; }

    // Rebuilds the whole profile from the tree; the base draws nothing.
    virtual void update(const QString& fileId, const PartDimensions* partDims);
    // Re-runs update with the stored file and block once there has been one.
    int doRefresh() override;

protected:
    void setPoints(vtkPoints* points);
    // A vertex set of count points at the origin, the object's own.
    void makePoints(int count);
    // A piece drawing the vertex set's cells as faces or as lines, in its look.
    void addPiece(vtkCellArray* cells, bool lines, ProfilePiece look);
    void rememberSource(const QString& fileId, const PartDimensions* partDims);
    // Takes ownership and relays the set's change signal as this object's own.
    void setDimensionSet(DimensionSet* set);
    // Ends an update: a profile of a part scanned from its inner wall is turned over
    // into the wall (moved down by the thickness, half a turn about x) once, however
    // often it is updated; then the pose is applied.
    void finishUpdate(const PartDimensions& dims);

private:
    std::unique_ptr<PartProfileObjectPrivate> d;
    DimensionSet* m_dimensionSet = nullptr;
    QMetaObject::Connection m_relay;
    double m_side;
    QString m_fileId;
    const PartDimensions* m_partDims = nullptr;
    bool m_turnedOver = false;
};

// Appends a quadrilateral (a, b, c, d) or a line (a, b) of point ids to a cell array.
void insertQuadCell(vtkCellArray* cells, int a, int b, int c, int d);
void insertLineCell(vtkCellArray* cells, int a, int b);

} // namespace hmi::view3d

#pragma once
// A probe's wedge in the 3D view. WedgeObject is what the probe assembly holds of any
// wedge drawing; WedgeShape draws a block wedge (flat, or with its contact face curved
// across its width or along its length) with a box for the probe housing on top and up
// to five dimensions: one shared point set, faces, sides and the profile outline.

#include "view3d/dimensionset.h"

#include "geometry/geometryrecord.h"

#include <QString>

class vtkCellArray;
class vtkPoints;
template <class T>
class vtkSmartPointer;

namespace hmi::model {
class ProbeNode;
}

namespace hmi::view3d {

class WedgeObject : public DimensionedSceneObject
{
    Q_OBJECT

public:
    explicit WedgeObject(const int& entryCount)
        : DimensionedSceneObject(entryCount)
    {
    }

    // Reads the wedge of the probe probeName of the open file fileId and draws it.
    virtual void buildFromProbe(const QString& probeName, const QString& fileId) = 0;
    // Forgets what was drawn; the next build draws afresh.
    virtual void clear() {}
};

// The geometry the scene draws a probe's wedge and housing from: the probe's element
// grid laid on the wedge's top face and the wedge's outline, as the focal-law model
// builds them. False, with the record reset, when the probe or its wedge does not
// describe itself. The caller holds the tree lock.
bool sceneGeometryOf(const hmi::model::ProbeNode* probe, hmi::geometry::GeometryRecord& record);

// Which contour the wedge's contact face has, by the wedge's contact shape: flat, curved
// across the width (y-z) or along the length (x-y), each curve with its flag.
enum class WedgeContour { None, Flat, AcrossWidth, AlongLength };
struct WedgeContourRow
{
    WedgeContour contour;
    bool flag;
};
WedgeContourRow wedgeContourOf(int contactShape);

class WedgeShape : public WedgeObject
{
    Q_OBJECT

public:
    // Segments of every arc.
    static constexpr int arcSegments = 20;
    // Slot 3 is left out below this squared length.
    static constexpr double shortSquaredLength = 1e-6;
    static constexpr char angleSuffix[] = "\u00b0";

    WedgeShape();
    ~WedgeShape() override;

    void buildFromProbe(const QString& probeName, const QString& fileId) override;
    void clear() override;

    // The band builders: a strip of quads between two arcs (into the faces) or between
    // an arc and a straight edge (into the sides), N segments about centre C of radius R.
    void addArcBandYZ(const float* a0, const float* a1, const float* a2, const float* a3, const float* c, double r,
                      int n, bool flag);
    void addArcBandXY(const float* a0, const float* a1, const float* a2, const float* a3, const float* c, double r,
                      int n, bool flag);
    void addArcSideYZ(const float* a0, const float* a1, const float* a2, const float* a3, const float* c, double r,
                      int n, bool flag);
    void addArcSideXY(const float* a0, const float* a1, const float* a2, const float* a3, const float* c, double r,
                      int n, bool flag);

    bool isCollapsed() const;
    vtkPoints* points() const;
    vtkCellArray* faceCells() const;
    vtkCellArray* sideCells() const;
    vtkCellArray* outlineCells() const;

private:
    void addArcStrip(const float* a0, const float* a1, const float* a2, const float* a3, const float* c, double r,
                     int n, bool flag, bool planeYZ, bool band);

    struct Private;
    std::unique_ptr<Private> d;
};

// Appends one cell of the given point ids; the array is not marked modified.
void insertTriangle(vtkSmartPointer<vtkCellArray>& cells, long long a, long long b, long long c);
void insertQuad(vtkSmartPointer<vtkCellArray>& cells, long long a, long long b, long long c, long long d);
void insertPentagon(vtkSmartPointer<vtkCellArray>& cells, long long a, long long b, long long c, long long d,
                    long long e);
void insertLine(vtkSmartPointer<vtkCellArray>& cells, long long a, long long b);

// True for a single element, or when the last element's corner 2 lies beyond the first
// element's corner 1 along the first axis.
bool elementsRunForward(const hmi::geometry::GeometryRecord& record);

} // namespace hmi::view3d

/*
 * Draws a straight-flanked profile from sixteen points whose cells are fixed in the constructor.
 * An update reads the file's profile, computes eight corners in x and y, writes them at the part's
 * front and back z, and in dimension mode 1 places the dimension entries from those same points.
 * The cells hold point ids only, so moving a point moves the faces and lines that use it.
 */
#include "view3d/polygonprofileobject.h"

#include "view3d/dimensionset.h"
#include "view3d/partprofilesupport_p.h"

#include "model/config/partprofile.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkSmartPointer.h>

#include <cmath>

namespace hmi::view3d {

namespace {

// Even ids lie left and odd ids right, in pairs from the top down; adding 8 gives the same corner
// in the back layer. So {0, 1, 9, 8} spans the top opening.
constexpr int polygonFaceQuads[][4] = {
    {0, 1, 9, 8}, {1, 3, 11, 9}, {0, 2, 10, 8}, {6, 7, 15, 14}, {7, 5, 13, 15}, {6, 4, 12, 14},
    {2, 4, 12, 10}, {3, 5, 13, 11}, // the side faces between the layers
    {0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6}, // the profile filled in the front layer
};
constexpr int polygonOutlineLines[][2] = {
    {0, 1}, {0, 8}, {8, 9}, {9, 1}, {6, 7}, {6, 14}, {15, 7}, {14, 15}, {0, 2}, {2, 4}, {2, 10}, {4, 6},
    {4, 12}, {1, 3}, {3, 5}, {3, 11}, {5, 7}, {5, 13}, {8, 10}, {10, 12}, {12, 14}, {9, 11}, {11, 13}, {13, 15},
};
constexpr double polygonTolerance = 1e-6;
const char polygonLogPrefix[] = "Polygon profile: ";

QString angleText(double angle)
{
    return QString::number(angle, 'f', 1) + QChar(0x00B0);
}

} // namespace

struct PolygonProfileObject::Private
{
    vtkSmartPointer<vtkCellArray> faces = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkCellArray> outline = vtkSmartPointer<vtkCellArray>::New();
};

PolygonProfileObject::PolygonProfileObject(const double* side)
    : PartProfileObject(side)
    , d(std::make_unique<Private>())
{
    makePoints(pointCount);
    for (const auto& q : polygonFaceQuads)
        insertQuadCell(d->faces, q[0], q[1], q[2], q[3]);
    addPiece(d->faces, false, ProfilePiece::Faces);
    for (const auto& l : polygonOutlineLines)
        insertLineCell(d->outline, l[0], l[1]);
    addPiece(d->outline, true, ProfilePiece::Edges);

    setDimensionSet(new DimensionSet(dimensionCount));
}

PolygonProfileObject::~PolygonProfileObject() = default;

vtkCellArray* PolygonProfileObject::faces() const
{
    return d->faces;
}

vtkCellArray* PolygonProfileObject::outline() const
{
    return d->outline;
}

void PolygonProfileObject::update(const QString& fileId, const PartDimensions* partDims)
{
    if (!partDims)
        return;
    const double hs = profileFactor * side();
    rememberSource(fileId, partDims);
    model::PartProfile profile;
    double t = 0.0;
    // A failed read returns before a corner is written here, so the shape of the last update
    // stays.
    if (!readProfileOf(this, fileId, profile, t, polygonLogPrefix))
        return;
    const auto& f = profile.flanks;
    // The lower flanks' depths count up from the bottom: with t = 10, a depth of 3 above and 5
    // below puts corner 2 at y = -3 and corner 4 at y = -5, a root face of 2 if both root x are
    // equal.
    const double corners[8][2] = {
        {-f[0].openingHalfWidth - hs, 0.0},
        {f[1].openingHalfWidth + hs, 0.0},
        {-f[0].rootX - hs, -f[0].depth},
        {f[1].rootX + hs, -f[1].depth},
        {-f[2].rootX - hs, -(t - f[2].depth)},
        {f[3].rootX + hs, -(t - f[3].depth)},
        {-f[2].openingHalfWidth - hs, -t},
        {f[3].openingHalfWidth + hs, -t},
    };
    vtkPoints* pts = points();
    for (int i = 0; i < 8; ++i) {
        const float x = float(corners[i][0]), y = float(corners[i][1]);
        pts->SetPoint(i, x, y, float(partDims->frontZ));
        pts->SetPoint(i + 8, x, y, float(partDims->backZ));
    }

    if (dimensionMode() == 1) {
        DimensionSet* set = dimensionSet();
        const auto p = [pts](int i) { return profilePoint(pts, i); };
        if (side() != 0.0) {
            set->setLinearEntry(0, p(8), p(9), Vector3f(0, 18, 0), 0);
        } else {
            // Both ends take the y of the shallower upper root corner, so the gap is measured
            // level even if the two depths differ: depths of 3 and 4 give y = -3.
            const float y = std::max(p(10).y(), p(11).y());
            const Vector3f gapLeft(p(10).x(), y, p(10).z()), gapRight(p(11).x(), y, p(11).z());
            set->setLinearEntry(2, gapLeft, gapRight, Vector3f(0, std::abs(p(10).y() - p(8).y()) + 2.0f, 0), 0);
            const float gap = (gapRight - gapLeft).norm();
            // An opening just as wide as the gap would repeat its number, so it gets no entry.
            if ((p(9) - p(8)).norm() != gap)
                set->setLinearEntry(0, p(8), p(9), Vector3f(0, 8, 0), 0);
            // A root face of no length gets no entry, nor does one as long as the thickness, as
            // with depths of 0.
            const double rootFace = (p(12) - p(10)).norm();
            if (rootFace > polygonTolerance && std::abs(rootFace - t) > polygonTolerance)
                set->setLinearEntry(1, p(10), p(12), Vector3f(-4, 0, 0), 2);
            if ((p(15) - p(14)).norm() != gap)
                set->setLinearEntry(3, p(14), p(15), Vector3f(0, -3, 0), 1);
            // A vertical flank has no angle to show.
            std::array<QString, 4> texts;
            for (std::size_t k = 0; k < 4; ++k)
                if (std::abs(f[k].openingHalfWidth - f[k].rootX) > polygonTolerance)
                    texts[k] = angleText(f[k].angle);
            // A row names the entry, the flank and that flank's opening corner in the back layer;
            // texts is indexed by flank, not by entry.
            const FlankLabel labels[4] = {{4, 1, 9, false, {15, 10, 10}}, {5, 0, 8, true, {-15, 10, 10}},
                                          {6, 3, 15, false, {15, -10, 10}}, {7, 2, 14, true, {-15, -10, 10}}};
            setFlankLabels(set, pts, labels, texts);
        }
        set->notifyChanged();
    }
    pts->Modified();
    finishUpdate(*partDims);
}

} // namespace hmi::view3d

/*
 * Builds the points and cells of a part profile whose flanks are arcs, for display through VTK.
 * The constructor registers four cell arrays once, and update() refills them from the profile it
 * reads. Corners 0 to 7 lie on the front and their twins 8 to 15 on the back; in the arc samples,
 * even numbers are front points and the next odd ones their back twins. The corners must be placed
 * before the arcs are sampled, because the sampler reads them back, and the cells must be reset
 * before it appends its faces.
 */
#include "view3d/arcprofileobject.h"

#include "view3d/dimensionset.h"
#include "view3d/partprofilesupport_p.h"

#include "model/config/partprofile.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace hmi::view3d {

namespace {

constexpr double arcTolerance = 1e-6;
// Below this radicand a sample is too close to the arc's end to trust the root.
constexpr double arcRadicandTolerance = 1e-9;
// Compared with a squared distance, so it stands for a length of 0.001.
constexpr double arcRootFaceTolerance = 1e-6;
// The intervals a flank's arc is sampled in: 16 samples fill its 32 points.
constexpr int arcIntervals = ArcProfileObject::samplesPerFlank - 1;
// An opening at most this wide is too narrow to carry a label.
constexpr double arcLabelledOpening = 1.0;
const char arcLogPrefix[] = "Arc profile: ";

// Each row joins two front corners with their back twins, numbered 8 higher: {2, 4, 12, 10} is the
// face between the left root corners 2 and 4.
constexpr int arcStraightQuads[][4] = {{0, 1, 9, 8}, {2, 4, 12, 10}, {3, 5, 13, 11}, {6, 7, 15, 14}};

// Per flank: the corners the sampler starts and ends its faces on, and the surface and
// root corners that bound its samples' heights.
struct ArcFlankRow
{
    int firstQuad[2];
    int lastQuad[2];
    int surfaceCorner;
    int rootCorner;
    double sign; // the arc's half below (-1) or above (+1) its centre
};
// The samples run towards larger x on every flank, so the left flanks 0 and 2 start at the opening
// and the right flanks 1 and 3 at the root. The first and last quads follow that direction.
constexpr ArcFlankRow arcFlankRows[4] = {
    {{8, 0}, {2, 10}, 0, 2, -1.0},
    {{11, 3}, {1, 9}, 1, 3, -1.0},
    {{14, 6}, {4, 12}, 6, 4, 1.0},
    {{13, 5}, {15, 7}, 7, 5, 1.0},
};

// Linking i with i + 2 keeps front and back apart: 16 to 45 draws 16-18-...-46 and 17-19-...-47 in
// one pass. The argument to is therefore two less than the last point.
void addChain(vtkCellArray* lines, int from, int to)
{
    for (int i = from; i <= to; ++i)
        insertLineCell(lines, i, i + 2);
}

using Line = std::pair<int, int>;
void addLines(vtkCellArray* lines, std::initializer_list<Line> list)
{
    for (const Line& l : list)
        insertLineCell(lines, l.first, l.second);
}

QString radiusText(double radius)
{
    return QString::number(radius, 'f', 1) + QLatin1String(" mm");
}

} // namespace

struct ArcProfileObject::Private
{
    vtkSmartPointer<vtkCellArray> straightFaces = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkCellArray> arcFaces = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkCellArray> profileFaces = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkCellArray> edgeLines = vtkSmartPointer<vtkCellArray>::New();
};

ArcProfileObject::ArcProfileObject(const double* side)
    : PartProfileObject(side)
    , d(std::make_unique<Private>())
{
    makePoints(pointCount);
    resetCells();
    // The pieces are registered once with these arrays, so later updates must refill the same
    // objects and not replace them.
    addPiece(d->straightFaces, false, ProfilePiece::Faces);
    addPiece(d->arcFaces, false, ProfilePiece::Faces);
    addPiece(d->edgeLines, true, ProfilePiece::Edges);
    addPiece(d->profileFaces, false, ProfilePiece::Fill);

    setDimensionSet(new DimensionSet(dimensionCount));
}

ArcProfileObject::~ArcProfileObject() = default;

vtkCellArray* ArcProfileObject::straightFaces() const
{
    return d->straightFaces;
}

vtkCellArray* ArcProfileObject::arcFaces() const
{
    return d->arcFaces;
}

vtkCellArray* ArcProfileObject::profileFaces() const
{
    return d->profileFaces;
}

vtkCellArray* ArcProfileObject::edgeLines() const
{
    return d->edgeLines;
}

void ArcProfileObject::resetCells()
{
    d->straightFaces->Initialize();
    for (const auto& q : arcStraightQuads)
        insertQuadCell(d->straightFaces, q[0], q[1], q[2], q[3]);
    d->arcFaces->Initialize();
    // The upper strip joins the upper-right samples 110..80 with the upper-left 16..46.
    d->profileFaces->Initialize();
    // The strip starts on the opening corners 1 and 0. The sum i + j stays 126, which pairs 110
    // with 16 at the opening and 80 with 46 at the root.
    int previousI = 1, previousJ = 0;
    for (int i = 110; i >= 80; i -= 2) {
        const int j = 126 - i;
        insertQuadCell(d->profileFaces, i, j, previousJ, previousI);
        previousI = i;
        previousJ = j;
    }
    insertQuadCell(d->profileFaces, 3, 2, 46, 80);
    insertQuadCell(d->profileFaces, 2, 3, 5, 4);
    d->edgeLines->Initialize();
    addLines(d->edgeLines, {{0, 1}, {8, 9}, {2, 4}, {3, 5}, {10, 12}, {11, 13}, {0, 16}, {8, 17}});
    addChain(d->edgeLines, 16, 45);
    addLines(d->edgeLines, {{47, 10}, {46, 2}, {3, 80}, {11, 81}});
    addChain(d->edgeLines, 80, 109);
    insertLineCell(d->edgeLines, 111, 9);
    insertLineCell(d->edgeLines, 110, 1);
    // Tells VTK that the arrays were changed in place.
    for (vtkCellArray* cells : {d->straightFaces.Get(), d->arcFaces.Get(), d->profileFaces.Get(), d->edgeLines.Get()})
        cells->Modified();
}

void ArcProfileObject::sampleFlankArc(int flank, double radius, double centreX, double centreY, double frontZ,
                                      double backZ)
{
    const ArcFlankRow& row = arcFlankRows[flank];
    vtkPoints* pts = points();
    const bool left = flank == 0 || flank == 2;
    // centreX is measured outwards from the middle, so the left flanks use it negated. With radius
    // 6 and centreX 2, a left arc starts at x = -8 and a right one ends at 8.
    const double centre = left ? -centreX : centreX;
    const double start = left ? -(radius + centreX) : pts->GetPoint(3 + (flank == 3 ? 2 : 0))[0];
    const double end = left ? pts->GetPoint(flank == 0 ? 2 : 4)[0] : radius + centreX;
    // The root lies outside the arc's reach, so this flank gets no samples and no arc faces.
    if (end < start)
        return;
    const double surfaceY = pts->GetPoint(row.surfaceCorner)[1];
    const double rootY = pts->GetPoint(row.rootCorner)[1];
    const double lowY = std::min(surfaceY, rootY), highY = std::max(surfaceY, rootY);
    const double step = (end - start) / arcIntervals;
    const int first = flankFirstPoint[flank];
    // These hold the last usable sample. A left flank starts exactly on the circle's outermost
    // point, where the radicand is 0, so its first sample falls back to the surface height.
    double sampleX = start, sampleY = surfaceY;
    int last = -1;
    for (int k = 0; k < samplesPerFlank; ++k) {
        // The last sample lands on the end itself, not a rounding step past it.
        const double x = k == arcIntervals ? end : start + k * step;
        if (x > end)
            break;
        const double radicand = radius * radius - (x - centre) * (x - centre);
        if (radicand >= arcRadicandTolerance) {
            sampleX = x;
            sampleY = centreY + row.sign * std::sqrt(radicand);
        }
        // Keeps the arc between the flank's surface and root corners even where the circle reaches
        // further.
        const double y = std::clamp(sampleY, lowY, highY);
        const int id = first + 2 * k;
        pts->SetPoint(id, float(sampleX), float(y), float(frontZ));
        pts->SetPoint(id + 1, float(sampleX), float(y), float(backZ));
        // The first sample joins the flank's starting corners; each later one joins the two points
        // of the sample before it.
        if (k == 0)
            insertQuadCell(d->arcFaces, row.firstQuad[0], row.firstQuad[1], id, id + 1);
        else
            insertQuadCell(d->arcFaces, id - 1, id - 2, id, id + 1);
        last = id;
    }
    // Closes the gap to the corners at the arc's end. For flank 0 with last = 46 this is the quad
    // 2, 10, 47, 46.
    if (last >= 0) {
        insertQuadCell(d->arcFaces, row.lastQuad[0], row.lastQuad[1], last + 1, last);
        d->arcFaces->Modified();
    }
}

void ArcProfileObject::update(const QString& fileId, const PartDimensions* partDims)
{
    if (!partDims)
        return;
    // The distance by which the outline is moved outwards; it is 0 when side() is 0, and the
    // profile is then drawn at its own size.
    const double hs = profileFactor * side();
    rememberSource(fileId, partDims);
    model::PartProfile profile;
    double wall = 0.0;
    if (!readProfileOf(this, fileId, profile, wall, arcLogPrefix))
        return;
    // Each update draws the profile anew: appending to the last one's cells would
    // repeat every face and line per refresh.
    resetCells();

    const auto& f = profile.flanks;
    const double t = partDims->thickness;
    const double h = profileFactor;
    // With thickness 10 and depths 4 and 3, the left side has 3 left between its flanks. Depths
    // that overlap give 0, so corner 4 never starts out above corner 2.
    const double a = std::max(0.0, t - (f[0].depth + f[2].depth)) * h;
    const double c = std::max(0.0, t - (f[1].depth + f[3].depth)) * h;
    // Corners go in left and right pairs from the upper opening through the two root levels to the
    // lower opening. The upper surface is y = 0 and the lower one y = -t.
    double p[8][2] = {
        {-f[0].openingHalfWidth - hs, 0.0},
        {f[1].openingHalfWidth + hs, 0.0},
        {-f[0].rootX, -f[0].depth},
        {f[1].rootX, -f[1].depth},
        {-f[2].rootX, 0.0},
        {f[3].rootX, 0.0},
        {-f[2].openingHalfWidth, -t},
        {f[3].openingHalfWidth, -t},
    };
    // Replaces the 0.0 entered above, since the lower root corners are placed from the upper ones.
    p[4][1] = p[2][1] - 2.0 * a;
    p[5][1] = p[3][1] - 2.0 * c;
    // A root on the middle line stays there, so the two sides are not pulled apart by the offset.
    if (std::abs(f[0].rootX) > arcTolerance)
        p[2][0] -= hs;
    if (std::abs(f[2].rootX) > arcTolerance)
        p[4][0] -= hs;
    if (std::abs(f[1].rootX) > arcTolerance)
        p[3][0] += hs;
    if (std::abs(f[3].rootX) > arcTolerance)
        p[5][0] += hs;
    if (hs != 0.0) {
        // One side at a time: upper root corner u, lower l, the upper flank's depth.
        const auto widen = [&](int u, int l, double share, double upperDepth) {
            // The lower root corner is already on the lower surface, so only the upper one moves,
            // and no deeper than that surface.
            if (p[l][1] == -t) {
                p[u][1] = std::max(p[u][1] - hs, -t);
            } else {
                // The corners approach each other by hs but stop midway. With heights -4 and -7,
                // share 1.5 and hs 1 they become -5 and -6; with hs 2 both end at -5.5. The lower
                // corner goes first because it needs the upper one's unmoved height.
                p[l][1] = std::min(p[u][1] - share, p[l][1] + hs);
                p[u][1] = std::max({-upperDepth - share, p[u][1] - hs, -t});
            }
        };
        widen(2, 4, a, f[0].depth);
        widen(3, 5, c, f[1].depth);
    }
    if (std::abs(f[2].openingHalfWidth) > arcTolerance)
        p[6][0] -= hs;
    if (std::abs(f[3].openingHalfWidth) > arcTolerance)
        p[7][0] += hs;
    vtkPoints* pts = points();
    for (int i = 0; i < 8; ++i) {
        pts->SetPoint(i, float(p[i][0]), float(p[i][1]), float(partDims->frontZ));
        pts->SetPoint(i + 8, float(p[i][0]), float(p[i][1]), float(partDims->backZ));
    }
    sampleFlankArc(0, f[0].radius + hs, f[0].centreX, f[0].centreY, partDims->frontZ, partDims->backZ);
    sampleFlankArc(1, f[1].radius + hs, f[1].centreX, f[1].centreY, partDims->frontZ, partDims->backZ);

    // These kinds have arcs on the lower flanks as well; the others get one flat face per lower
    // flank.
    if (profile.kind == 5 || profile.kind == 6) {
        addLines(d->edgeLines, {{6, 48}, {14, 49}});
        addChain(d->edgeLines, 48, 77);
        addLines(d->edgeLines, {{78, 4}, {79, 12}, {5, 112}, {13, 113}});
        addChain(d->edgeLines, 112, 141);
        insertLineCell(d->edgeLines, 142, 7);
        insertLineCell(d->edgeLines, 143, 15);
        int previousI = 5, previousJ = 4;
        // Here i + j stays 190: 112 pairs with 78 at the root and 142 with 48 at the opening.
        for (int i = 112; i <= 142; i += 2) {
            const int j = 190 - i;
            insertQuadCell(d->profileFaces, i, j, previousJ, previousI);
            previousI = i;
            previousJ = j;
        }
        insertQuadCell(d->profileFaces, 7, 6, 48, 142);
        // The centre of a lower arc is given relative to the lower surface and mirrored: thickness
        // 10 and centreY -1 put it at y = -9.
        sampleFlankArc(2, f[2].radius + hs, f[2].centreX, -t - f[2].centreY, partDims->frontZ, partDims->backZ);
        sampleFlankArc(3, f[3].radius + hs, f[3].centreX, -t - f[3].centreY, partDims->frontZ, partDims->backZ);
    } else {
        // Straight lower flanks.
        insertQuadCell(d->straightFaces, 4, 6, 14, 12);
        insertQuadCell(d->straightFaces, 5, 7, 15, 13);
        addLines(d->edgeLines, {{4, 6}, {5, 7}, {12, 14}, {13, 15}});
        insertQuadCell(d->profileFaces, 4, 6, 7, 5);
    }

    if (dimensionMode() == 1) {
        DimensionSet* set = dimensionSet();
        const auto q = [pts](int i) { return profilePoint(pts, i); };
        // A shifted outline gets the opening width alone, without the other dimensions or the
        // flank labels.
        if (side() != 0.0) {
            set->setLinearEntry(0, q(8), q(9), Vector3f(0, 18, 0), 0);
        } else {
            set->setLinearEntry(0, q(8), q(9), Vector3f(0, 8, 0), 0);
            if ((q(12) - q(10)).squaredNorm() >= arcRootFaceTolerance)
                set->setLinearEntry(1, q(10), q(12), Vector3f(-4, 0, 0), 2);
            if (f[0].rootX + f[1].rootX > 0.0) {
                // Both ends take the height of the higher root corner, so the dimension runs level
                // even when the flanks differ in depth.
                const float y = std::max(q(10).y(), q(11).y());
                set->setLinearEntry(2, Vector3f(q(10).x(), y, q(10).z()), Vector3f(q(11).x(), y, q(11).z()),
                                    Vector3f(0, std::abs(q(10).y() - q(8).y()) + 2.0f, 0), 0);
            }
            set->setLinearEntry(3, q(14), q(15), Vector3f(0, -5, 0), 1);
            // A narrow opening or a flank without a radius has no label.
            std::array<QString, 4> texts;
            // Flanks that fail this test keep an empty text; a radius of 6 reads "6.0 mm".
            for (std::size_t k = 0; k < 4; ++k)
                if (f[k].openingHalfWidth > arcLabelledOpening && std::abs(f[k].radius) > arcTolerance)
                    texts[k] = radiusText(f[k].radius);
            const FlankLabel labels[4] = {{4, 1, 9, false, {10, 10, 10}}, {5, 0, 8, true, {-10, 10, 10}},
                                          {6, 3, 15, false, {10, -10, 10}}, {7, 2, 14, true, {-10, -10, 10}}};
            setFlankLabels(set, pts, labels, texts);
        }
        set->notifyChanged();
    }
    // SetPoint() does not mark the points as changed, so without this VTK could keep drawing the
    // old positions.
    pts->Modified();
    finishUpdate(*partDims);
}

} // namespace hmi::view3d

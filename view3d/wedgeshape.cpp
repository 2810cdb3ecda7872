/*
 * Turns a probe's wedge settings into a translucent solid with its housing's footprint on it.
 * Face, side and outline cells lie in three arrays over one shared point list, each array drawn by
 * its own actor. buildFromProbe empties them, reads the tree into a geometry record under the
 * lock, sets 18 points with fixed ids and then adds the faces for the contact shape. Curved
 * contacts append further points, so the fixed 18 have to be in place before an arc is added. The
 * dimension entries come last.
 */
#include "view3d/wedgeshape.h"

#include "view3d/look.h"
#include "view3d/probelookup.h"

#include "base/exception.h"
#include "base/logger.h"
#include "geometry/wedgesolid.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/probenode.h"
#include "model/config/scansetuprecords.h"
#include "model/config/wedgenode.h"
#include "param/paramsys.h"

#include <Eigen/Geometry>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkTransformPolyDataFilter.h>

#include <array>
#include <cmath>

namespace hmi::view3d {

namespace {

using D = model::ProbeDefinitions;

constexpr std::array<double, 3> wedgeColour{0.55, 0.75, 0.95};
constexpr double wedgeOpacity = 0.45;
constexpr double wedgeAmbient = 0.3;
// The sides' and the outline's shine: none of the view markers.
constexpr double sideShine = 12.0;
constexpr double outlineShine = 14.0;
constexpr float wedgeLineWidth = 2.0f;
constexpr double degreesToRadians = M_PI / 180.0;

// The contour by contact shape: 0 flat, 1 and 3 across the width, 2 and 4 along the length.
constexpr WedgeContourRow wedgeContourRows[] = {{WedgeContour::Flat, false},
                                                {WedgeContour::AcrossWidth, false},
                                                {WedgeContour::AlongLength, false},
                                                {WedgeContour::AcrossWidth, true},
                                                {WedgeContour::AlongLength, true}};

// A configuration point as the scene holds it.
Vector3f wedgeScenePoint(const geometry::Point& p)
{
    // Swaps and negates y and z: (1, 2, 3) becomes (1, -3, -2). Lengths stay the same and a second
    // application gives the first point back, but the map mirrors, so it reverses the sense of a
    // turn.
    return Vector3f(float(p.x()), float(-p.z()), float(-p.y()));
}

void wedgeSetPoint(vtkPoints* points, vtkIdType id, const Vector3f& p)
{
    points->SetPoint(id, double(p.x()), double(p.y()), double(p.z()));
}

Vector3f wedgeTurnAboutX(const Vector3f& p, double angle)
{
    // A positive angle turns y towards z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return Vector3f(p.x(), float(p.y() * c - p.z() * s), float(p.y() * s + p.z() * c));
}

void wedgeInsertCell(vtkCellArray* cells, std::initializer_list<vtkIdType> ids)
{
    cells->InsertNextCell(vtkIdType(ids.size()), ids.begin());
}

void wedgeResetCells(vtkCellArray* cells)
{
    cells->Reset();
}

} // namespace

void insertTriangle(vtkSmartPointer<vtkCellArray>& cells, long long a, long long b, long long c)
{
    wedgeInsertCell(cells, {a, b, c});
}

void insertQuad(vtkSmartPointer<vtkCellArray>& cells, long long a, long long b, long long c, long long d)
{
    wedgeInsertCell(cells, {a, b, c, d});
}

void insertPentagon(vtkSmartPointer<vtkCellArray>& cells, long long a, long long b, long long c, long long d,
                    long long e)
{
    wedgeInsertCell(cells, {a, b, c, d, e});
}

void insertLine(vtkSmartPointer<vtkCellArray>& cells, long long a, long long b)
{
    wedgeInsertCell(cells, {a, b});
}

// Compares the x of the last element's corner2 with that of the first element's corner1, so 30
// against 0 is forward and equal values are not. One element counts as forward; an empty record
// does not.
bool elementsRunForward(const geometry::GeometryRecord& record)
{
    if (record.elements.size() == 1)
        return true;
    if (record.elements.isEmpty())
        return false;
    return record.elements.last().corner2.x() > record.elements.first().corner1.x();
}

WedgeContourRow wedgeContourOf(int contactShape)
{
    // Codes outside the table, such as -1 or 5, get no contour, and buildFromProbe then adds no
    // contact faces.
    if (contactShape < 0 || contactShape >= int(std::size(wedgeContourRows)))
        return {WedgeContour::None, false};
    return wedgeContourRows[contactShape];
}

// Reads the tree, so the caller holds the lock. The record is reset first and filled after the
// checks, so a false return leaves it reset.
bool sceneGeometryOf(const model::ProbeNode* probe, geometry::GeometryRecord& record)
{
    record.reset();
    model::ProbeSetupRecord setupRecord;
    if (!probe->describe(setupRecord.probe) || !probe->wedge()->readGeometry(setupRecord.wedge))
        return false;
    const geometry::focal::ProbeSetup setup = model::probeSetupOf(setupRecord);
    // The grid is sized from the counts: a probe that cannot hold them has no geometry.
    if (geometry::focal::checkProbeSetup(setup).code != geometry::focal::Success ||
        setup.elementCount > quint32(D::elementPositions))
        return false;
    geometry::placeGridOnWedge(setup, record);
    geometry::buildWedgeSolid(setup, record);
    return true;
}

struct WedgeShape::Private
{
    vtkSmartPointer<vtkPoints> points = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkCellArray> faceCells = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkCellArray> sideCells = vtkSmartPointer<vtkCellArray>::New();
    // True for the wedge mode codes 0 and 2, as the last build that got that far left it; clear()
    // does not touch it.
    bool collapsed = false;
    vtkSmartPointer<vtkCellArray> outlineCells = vtkSmartPointer<vtkCellArray>::New();
};

WedgeShape::WedgeShape()
    : WedgeObject(5)
    , d(std::make_unique<Private>())
{
    d->points->SetDataTypeToFloat();
    // Builds one part: a poly data over the shared points and one cell array, its transform filter
    // and its actor. The poly data keeps references to the points and cells, so buildFromProbe can
    // refill them without wiring anything again.
    const auto feed = [this](vtkCellArray* cells, bool lines, const Look& look) {
        auto data = vtkSmartPointer<vtkPolyData>::New();
        data->SetPoints(d->points);
        if (lines)
            data->SetLines(cells);
        else
            data->SetPolys(cells);
        vtkActor* actor = addTransformedActorPart();
        currentTransformFilter()->SetInputData(data);
        currentTransformFilter()->Update();
        applyLook(actor, look);
        actor->GetProperty()->SetAmbientColor(look.colour.data());
        return actor;
    };
    Look faces;
    faces.colour = wedgeColour;
    faces.opacity = wedgeOpacity;
    faces.ambient = wedgeAmbient;
    faces.lineWidth = wedgeLineWidth;
    faces.edges = true;
    vtkActor* actor = feed(d->faceCells, false, faces);
    actor->GetProperty()->SetEdgeColor(wedgeColour.data());
    actor->GetProperty()->SetShading(0);
    Look sides = faces;
    sides.lineWidth = 1.0f;
    sides.edges = false;
    sides.specularPower = sideShine;
    feed(d->sideCells, false, sides);
    // Copied from the faces and not from the sides, so the outline keeps the width of 2.
    Look outline = faces;
    outline.edges = false;
    outline.specularPower = outlineShine;
    feed(d->outlineCells, true, outline);
}

WedgeShape::~WedgeShape() = default;

bool WedgeShape::isCollapsed() const { return d->collapsed; }
vtkPoints* WedgeShape::points() const { return d->points; }
vtkCellArray* WedgeShape::faceCells() const { return d->faceCells; }
vtkCellArray* WedgeShape::sideCells() const { return d->sideCells; }
vtkCellArray* WedgeShape::outlineCells() const { return d->outlineCells; }

void WedgeShape::clear()
{
    d->points->Reset();
    d->points->Modified();
    wedgeResetCells(d->faceCells);
    wedgeResetCells(d->sideCells);
    wedgeResetCells(d->outlineCells);
}

// Adds a strip of quads between two edges, a0 to a1 and a2 to a3. The first is an arc of radius r
// about c. With band the second is an arc too and the quads go to the faces; otherwise it is
// straight and they go to the sides. Each edge gets its two ends and n points between, so n = 4
// adds 12 points and 5 quads. The last of the n falls on the end itself up to rounding, and the
// closing quad joins it to the exact corner. With n = 0 that quad is the whole strip.
void WedgeShape::addArcStrip(const float* a0, const float* a1, const float* a2, const float* a3, const float* c,
                             double r, int n, bool flag, bool planeYZ, bool band)
{
    // Angles are taken in the plane (p, q): (y, z) or (x, y); the third coordinate of
    // every generated point is copied from an end point.
    const int p = planeYZ ? 1 : 0;
    const int q = planeYZ ? 2 : 1;
    const int third = planeYZ ? 0 : 2;
    const auto toward = [&](const float* from) {
        // For (y, z) this angle is measured from z towards y, while startAngle measures from y
        // towards z. The difference below therefore comes out with the opposite sign, which is why
        // the (y, z) strip starts at a1 and ends at a0.
        return planeYZ ? std::atan2(double(c[1]) - double(from[1]), double(c[2]) - double(from[2]))
                       : std::atan2(double(c[1]) - double(from[1]), double(c[0]) - double(from[0]));
    };
    const auto startAngle = [&](const float* from) {
        return std::atan2(double(from[q]) - double(c[q]), double(from[p]) - double(c[p]));
    };
    // Each edge runs from its start towards its end.
    const float* firstStart = planeYZ ? a1 : a0;
    const float* firstEnd = planeYZ ? a0 : a1;
    const float* secondStart = planeYZ ? a3 : a2;
    const float* secondEnd = planeYZ ? a2 : a3;
    const float firstThird = planeYZ ? (band ? a1[0] : a0[0]) : a0[2];
    const float secondThird = secondStart[third];

    vtkPoints* points = d->points;
    vtkCellArray* cells = band ? d->faceCells : d->sideCells;
    vtkIdType lastFirst = points->InsertNextPoint(double(firstStart[0]), double(firstStart[1]), double(firstStart[2]));
    vtkIdType lastSecond =
        points->InsertNextPoint(double(secondStart[0]), double(secondStart[1]), double(secondStart[2]));
    if (n > 0) {
        double step = (toward(a1) - toward(a0)) / n;
        const bool reverses = planeYZ ? step < 0.0 : step > 0.0;
        // These give the chord from a0 to a1. Take (x, y) with c = (0, 0), r = 10, a0 = (-10, 0)
        // and a1 = (10, 0): the chord is 20 = 2r and the angles give a sweep of +180 degrees,
        // through (0, -10). Without the flag the sign is turned and the arc goes through (0, 10).
        const double dx = double(a0[0]) - double(a1[0]);
        const double dy = double(a0[1]) - double(a1[1]);
        const double dz = double(a0[2]) - double(a1[2]);
        // A half circle's direction is not defined by its ends: unless the flag keeps
        // atan2's, it is swept the other way.
        if (reverses && std::sqrt(dx * dx + dy * dy + dz * dz) == 2.0 * r && !flag)
            step = -step;
        const double s1 = startAngle(firstStart);
        const double s2 = startAngle(secondStart);
        float straight[3] = {secondStart[0], secondStart[1], secondStart[2]};
        float advance[3];
        for (int k = 0; k < 3; ++k)
            advance[k] = (secondEnd[k] - secondStart[k]) / float(n);
        for (int i = 1; i <= n; ++i) {
            double first[3];
            first[p] = double(c[p]) + r * std::cos(s1 + i * step);
            first[q] = double(c[q]) + r * std::sin(s1 + i * step);
            first[third] = double(firstThird);
            double second[3];
            // Both arcs take the same step, each from its own start angle, so their points stay
            // side by side.
            if (band) {
                second[p] = double(c[p]) + r * std::cos(s2 + i * step);
                second[q] = double(c[q]) + r * std::sin(s2 + i * step);
                second[third] = double(secondThird);
            } else {
                for (int k = 0; k < 3; ++k) {
                    straight[k] += advance[k];
                    second[k] = double(straight[k]);
                }
            }
            const vtkIdType newFirst = points->InsertNextPoint(first);
            const vtkIdType newSecond = points->InsertNextPoint(second);
            // The ids go round the quad: listing first before second on both edges would make it
            // cross itself.
            const vtkIdType quad[4] = {lastSecond, lastFirst, newFirst, newSecond};
            cells->InsertNextCell(4, quad);
            lastFirst = newFirst;
            lastSecond = newSecond;
        }
    }
    // The band along the length appends its ends second edge first.
    vtkIdType firstEndId = 0;
    vtkIdType secondEndId = 0;
    if (!planeYZ && band) {
        secondEndId = points->InsertNextPoint(double(secondEnd[0]), double(secondEnd[1]), double(secondEnd[2]));
        firstEndId = points->InsertNextPoint(double(firstEnd[0]), double(firstEnd[1]), double(firstEnd[2]));
    } else {
        firstEndId = points->InsertNextPoint(double(firstEnd[0]), double(firstEnd[1]), double(firstEnd[2]));
        secondEndId = points->InsertNextPoint(double(secondEnd[0]), double(secondEnd[1]), double(secondEnd[2]));
    }
    const vtkIdType closing[4] = {lastSecond, lastFirst, firstEndId, secondEndId};
    cells->InsertNextCell(4, closing);
}

// The four wrappers fix the plane and the kind of strip: YZ arcs keep x and XY arcs keep z, a band
// joins two arcs and a side joins an arc to a straight edge. In a side the first pair, a0 and a1,
// is the arc.
void WedgeShape::addArcBandYZ(const float* a0, const float* a1, const float* a2, const float* a3, const float* c,
                              double r, int n, bool flag)
{
    addArcStrip(a0, a1, a2, a3, c, r, n, flag, true, true);
}

void WedgeShape::addArcBandXY(const float* a0, const float* a1, const float* a2, const float* a3, const float* c,
                              double r, int n, bool flag)
{
    addArcStrip(a0, a1, a2, a3, c, r, n, flag, false, true);
}

void WedgeShape::addArcSideYZ(const float* a0, const float* a1, const float* a2, const float* a3, const float* c,
                              double r, int n, bool flag)
{
    addArcStrip(a0, a1, a2, a3, c, r, n, flag, true, false);
}

void WedgeShape::addArcSideXY(const float* a0, const float* a1, const float* a2, const float* a3, const float* c,
                              double r, int n, bool flag)
{
    addArcStrip(a0, a1, a2, a3, c, r, n, flag, false, false);
}

// The old shape is emptied before the tree is read, so a probe that does not validate leaves
// nothing drawn. Exceptions are not caught here and reach the caller, with the shape already
// empty.
void WedgeShape::buildFromProbe(const QString& probeName, const QString& fileId)
{
    clear();
    DimensionSet* set = dimensionSet();
    // Hidden first, so that the early returns below leave no dimensions of the former wedge
    // switched on.
    for (int i = 0; i < 5; ++i)
        set->setEntryVisible(i, false);

    geometry::GeometryRecord record;
    int wedgeKind = 0;
    int housingMode = 0;
    bool showDims = false;
    int contactShape = 0;
    double m1 = 0.0;
    double m2 = 0.0;
    double wedgeAngle = 0.0;
    {
        param::ParamSysLocker locker;
        model::ProbeNode* probe = probeNodeOfFile(fileId, probeName);
        QString message;
        if (!probe->geometry()->validate(message) || !sceneGeometryOf(probe, record)) {
            d->points->Modified();
            return;
        }
        model::WedgeNode* wedge = probe->wedge();
        wedgeKind = wedge->wedgeModeCode();
        housingMode = probe->intValue(D::ElementShape);
        showDims = wedge->wedgeEnabled.test();
        contactShape = wedge->contactShape.value();
        m1 = probe->doubleValue(D::EdgeMarginPrimary);
        m2 = probe->doubleValue(D::EdgeMarginSecondary);
        wedgeAngle = wedge->wedgeAngle.value();
    }

    vtkSmartPointer<vtkCellArray>& faces = d->faceCells;
    vtkSmartPointer<vtkCellArray>& sides = d->sideCells;
    insertQuad(faces, 4, 5, 6, 7);
    // Ids 0 to 9 are the wedge's corners. The first four quads fill the ring between corners 6 to
    // 9 and the housing's top, 10 to 13; the last four join that top to the footprint, 14 to 17.
    for (const auto& q : {std::array<int, 4>{6, 7, 10, 11}, {7, 8, 12, 10}, {8, 9, 13, 12}, {9, 6, 11, 13},
                          {13, 16, 17, 11}, {15, 17, 11, 10}, {14, 15, 10, 12}, {14, 16, 13, 12}})
        insertQuad(sides, q[0], q[1], q[2], q[3]);

    // Fixes the size at 18, so points that the arc strips insert get the ids from 18 on.
    d->points->SetNumberOfPoints(18);
    // For mode 0 the points all fall on the origin. The cells inserted above keep valid ids but
    // have no area.
    if (wedgeKind == 0) {
        for (vtkIdType i = 0; i < 18; ++i)
            d->points->SetPoint(i, 0.0, 0.0, 0.0);
        d->collapsed = true;
        d->points->Modified();
        return;
    }

    std::array<Vector3f, 10> p;
    for (int i = 0; i < 10; ++i)
        p[std::size_t(i)] = wedgeScenePoint(record.corners[std::size_t(i)]);
    d->collapsed = wedgeKind == 2;
    if (d->collapsed) {
        // Corner 6 moves onto 5 and 7 onto 4, so the quad 4, 5, 6, 7 shrinks to a line. The points
        // move and the cells stay, so the faces below need no second version.
        p[6] = p[5];
        p[7] = p[4];
    }
    for (int i = 0; i < 10; ++i)
        wedgeSetPoint(d->points, i, p[std::size_t(i)]);
    insertLine(d->outlineCells, 1, 9);
    insertLine(d->outlineCells, 9, 6);
    insertLine(d->outlineCells, 6, 5);
    insertLine(d->outlineCells, 5, 0);

    // The housing's footprint: the outer corners of the first and last element, grown by
    // the probe's margins in the wedge's untilted frame.
    std::array<Vector3f, 4> footprint{Vector3f::Zero(), Vector3f::Zero(), Vector3f::Zero(), Vector3f::Zero()};
    if (record.elements.isEmpty()) {
        logDebug(QStringLiteral("Wedge shape: probe %1 has no elements; its housing stands on the origin")
                     .arg(probeName));
    } else {
        const auto& first = record.elements.first();
        const auto& last = record.elements.last();
        // Entries 0 and 1 take corners 2 and 3 of the element at the forward end, entries 2 and 3
        // take corners 1 and 4 of the other. If the elements run backwards, first and last change
        // places.
        if (elementsRunForward(record))
            footprint = {wedgeScenePoint(last.corner2), wedgeScenePoint(last.corner3),
                         wedgeScenePoint(first.corner1), wedgeScenePoint(first.corner4)};
        else
            footprint = {wedgeScenePoint(first.corner2), wedgeScenePoint(first.corner3),
                         wedgeScenePoint(last.corner1), wedgeScenePoint(last.corner4)};
    }
    const double theta = wedgeAngle * degreesToRadians;
    const std::array<Vector3f, 4> margins{Vector3f(float(-m1), 0.0f, float(-m2)), Vector3f(float(m1), 0.0f, float(-m2)),
                                          Vector3f(float(-m1), 0.0f, float(m2)), Vector3f(float(m1), 0.0f, float(m2))};
    for (std::size_t k = 0; k < 4; ++k) {
        // The axes are renamed so that the wedge's tilt is a turn about x: turned back by theta,
        // the corner gets its margin in the flat and is then tilted again. At an angle of 0 with
        // m1 = 2 and m2 = 3, entry 0 moves from (x, y, z) to (x + 3, y, z - 2) and entry 3 to (x -
        // 3, y, z + 2).
        Vector3f q(footprint[k].z(), footprint[k].y(), -footprint[k].x());
        q = wedgeTurnAboutX(q, -theta) + margins[k];
        q = wedgeTurnAboutX(q, theta);
        footprint[k] = Vector3f(-q.z(), q.y(), q.x());
    }
    // Qa, Qb, Qc, Qd are ids 15, 17, 14, 16 on the wedge and 10, 11, 12, 13 on top.
    wedgeSetPoint(d->points, 15, footprint[0]);
    wedgeSetPoint(d->points, 17, footprint[1]);
    wedgeSetPoint(d->points, 14, footprint[2]);
    wedgeSetPoint(d->points, 16, footprint[3]);
    const double housingHeight = 0.0;
    std::array<Vector3f, 4> top = footprint;
    if (housingHeight > 0.0) {
        Vector3f n = (footprint[2] - footprint[3]).cross(footprint[2] - footprint[0]);
        if (n.norm() > 0.0f) {
            n.normalize();
            for (auto& q : top)
                q += float(housingHeight) * n;
        }
    }
    wedgeSetPoint(d->points, 10, top[0]);
    wedgeSetPoint(d->points, 11, top[1]);
    wedgeSetPoint(d->points, 12, top[2]);
    wedgeSetPoint(d->points, 13, top[3]);
    if (housingMode == 1)
        insertQuad(faces, 16, 17, 15, 14);

    // Goes through the same map as the corners; the radius needs no change, as the map keeps
    // lengths.
    const Vector3f centre = wedgeScenePoint(record.curvatureCentre);
    const float c[3] = {centre.x(), centre.y(), centre.z()};
    const double r = record.partRadius;
    const WedgeContourRow contour = wedgeContourOf(contactShape);
    std::array<std::array<float, 3>, 10> pc;
    for (std::size_t i = 0; i < 10; ++i)
        pc[i] = {p[i].x(), p[i].y(), p[i].z()};
    switch (contour.contour) {
    // The contact is the quad 0, 1, 2, 3. Corners 6 to 9 get no face of their own here, as the
    // ring of side quads already lies there.
    case WedgeContour::Flat:
        insertQuad(faces, 0, 1, 2, 3);
        insertPentagon(faces, 0, 1, 9, 6, 5);
        insertPentagon(faces, 2, 3, 4, 7, 8);
        insertQuad(faces, 0, 3, 4, 5);
        insertQuad(faces, 1, 2, 8, 9);
        insertLine(d->outlineCells, 0, 1);
        break;
    case WedgeContour::AlongLength:
        insertQuad(faces, 0, 3, 4, 5);
        insertQuad(faces, 1, 2, 8, 9);
        addArcBandXY(pc[1].data(), pc[0].data(), pc[2].data(), pc[3].data(), c, r, arcSegments, contour.flag);
        addArcSideXY(pc[1].data(), pc[0].data(), pc[9].data(), pc[5].data(), c, r, arcSegments, contour.flag);
        addArcSideXY(pc[2].data(), pc[3].data(), pc[8].data(), pc[4].data(), c, r, arcSegments, contour.flag);
        insertTriangle(sides, 9, 6, 5);
        insertTriangle(sides, 8, 7, 4);
        insertQuad(faces, 6, 7, 8, 9);
        break;
    // Here the contact bends in (y, z), so those two pentagons stay, and it is the faces 0, 3, 4,
    // 5 and 1, 2, 8, 9 that become strips.
    case WedgeContour::AcrossWidth:
        insertPentagon(faces, 0, 1, 9, 6, 5);
        insertPentagon(faces, 2, 3, 4, 7, 8);
        addArcBandYZ(pc[0].data(), pc[3].data(), pc[1].data(), pc[2].data(), c, r, arcSegments, contour.flag);
        addArcSideYZ(pc[0].data(), pc[3].data(), pc[5].data(), pc[4].data(), c, r, arcSegments, contour.flag);
        addArcSideYZ(pc[1].data(), pc[2].data(), pc[9].data(), pc[8].data(), c, r, arcSegments, contour.flag);
        break;
    case WedgeContour::None:
        break;
    }
    // SetPoint and InsertNextPoint do not mark the points as changed; without this the filters
    // could keep the old output.
    d->points->Modified();

    if (dimensionMode() == 0)
        return;
    if (dimensionMode() == 1) {
        setDimensionsEnabled(true);
        if (showDims) {
            set->setEntryVisible(0, true);
            set->setLinearEntry(0, p[0], p[1], Vector3f(0.0f, -3.0f, 0.0f), 1);
            set->setEntryVisible(1, true);
            set->setLinearEntry(1, p[1], p[2], Vector3f(0.0f, -3.0f, 0.0f), 2);
            set->setEntryVisible(2, true);
            set->setLinearEntry(2, p[0], p[5], Vector3f(4.0f, 0.0f, 0.0f), 3);
            const float back = (p[2] - p[8]).norm();
            // The second height is shown if it is long enough and differs from the first: 20 and
            // 32 show both, 20 and 20 just one.
            if ((p[2] - p[8]).squaredNorm() >= shortSquaredLength && back != (p[0] - p[5]).norm()) {
                set->setEntryVisible(3, true);
                set->setLinearEntry(3, p[2], p[8], Vector3f(-4.0f, 0.0f, 0.0f), 2);
            }
            if (wedgeAngle > 0.0) {
                set->setEntryVisible(4, true);
                // One decimal, so 36.87 reads 36.9. In mode 2 corner 7 lies on corner 4, and the
                // label goes with it.
                set->setEntry(4, p[7], QString::number(wedgeAngle, 'f', 1) + QString::fromUtf8(angleSuffix),
                              Vector3f(10.0f, 10.0f, 0.0f));
            }
        }
    }
    set->notifyChanged();
}

} // namespace hmi::view3d

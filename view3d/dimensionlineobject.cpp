/*
 * Draws one dimension from four line sources and an arc source, each piped through a transform
 * filter to an actor made in the constructor. The showing methods work out the end points, rewrite
 * the sources and make the object visible; showLinear and showArc do so through setGeometry, while
 * showLine touches a single source. Source points stay untransformed, and the reading methods
 * return them that way.
 */
#include "view3d/dimensionlineobject.h"

#include "view3d/look.h"
#include "view3d/scenemarkers.h"

#include <vtkActor.h>
#include <vtkAlgorithm.h>
#include <vtkArcSource.h>
#include <vtkLineSource.h>
#include <vtkSmartPointer.h>
#include <vtkTransformPolyDataFilter.h>

#include <Eigen/Geometry>

#include <cmath>

namespace hmi::view3d {

namespace {

// Dimension lines are light grey and stay lines in wireframe mode.
constexpr double dimensionLineGrey = 0.8;
constexpr double dimensionLineDiffuse = 0.5;
// Ticks run along x once the displacement is clearly along x.
constexpr float dimensionLineTickUpper = 0.001f;
constexpr float dimensionLineTickLower = -0.001f;

bool dimensionLineFinite(const Vector3f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

} // namespace

struct DimensionLineObjectPrivate
{
    // Indexed by Part from ExtensionLine1 to Tick2; DimensionLine, the fifth value, has the arc
    // source instead and must not index this array.
    vtkSmartPointer<vtkLineSource> lines[4];
    vtkSmartPointer<vtkArcSource> arc;
};

DimensionLineObject::DimensionLineObject()
    : d(std::make_unique<DimensionLineObjectPrivate>())
{
    const float widths[PartCount] = {1.0f, 1.0f, 3.0f, 3.0f, 2.0f};
    for (auto& line : d->lines)
        line = vtkSmartPointer<vtkLineSource>::New();
    d->arc = vtkSmartPointer<vtkArcSource>::New();
    for (int part = 0; part < PartCount; ++part) {
        vtkAlgorithm* source = part == DimensionLine ? static_cast<vtkAlgorithm*>(d->arc)
                                                     : static_cast<vtkAlgorithm*>(d->lines[part]);
        vtkActor* actor = addTransformedActorPart();
        // The filter is that of the part just added, so it is wired before the next pass adds
        // another.
        currentTransformFilter()->SetInputConnection(source->GetOutputPort(0));
        currentTransformFilter()->Update();
        Look look;
        look.colour = {dimensionLineGrey, dimensionLineGrey, dimensionLineGrey};
        look.ambient = dimensionLineGrey;
        look.diffuse = dimensionLineDiffuse;
        look.lineWidth = widths[part];
        look.specularPower = axesMarker;
        applyLook(actor, look);
        // Keeps the lines out of the scene bounds that the renderer uses to frame the camera.
        actor->UseBoundsOff();
    }
}

DimensionLineObject::~DimensionLineObject() = default;

void DimensionLineObject::setGeometry(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& dd,
                                      const Vector3f& e, const Vector3f& f, const Vector3f& g, bool arc)
{
    const auto wide = [](const Vector3f& v, double out[3]) {
        out[0] = double(v.x());
        out[1] = double(v.y());
        out[2] = double(v.z());
    };
    const auto set = [&](vtkLineSource* line, const Vector3f& p, const Vector3f& q) {
        double pd[3];
        double qd[3];
        wide(p, pd);
        wide(q, qd);
        line->SetPoint1(pd);
        line->SetPoint2(qd);
    };
    set(d->lines[ExtensionLine1], a, c);
    set(d->lines[ExtensionLine2], b, e);
    set(d->lines[Tick1], c + dd, c - dd);
    set(d->lines[Tick2], e + f, e - f);
    double cd[3];
    double ed[3];
    double gd[3];
    wide(c, cd);
    wide(e, ed);
    wide(g, gd);
    d->arc->SetPoint1(cd);
    d->arc->SetPoint2(ed);
    // The arc source draws a half turn about the midpoint as the straight segment c-e; about
    // any other centre one segment would end on the circle through c, not on e.
    if (!arc) {
        const Vector3f middle = (c + e) * 0.5f;
        wide(middle, gd);
    }
    d->arc->SetCenter(gd);
    d->arc->SetResolution(arc ? 100 : 1);
}

void DimensionLineObject::showLine(const Vector3f& p, const Vector3f& q)
{
    d->lines[ExtensionLine1]->SetPoint1(double(p.x()), double(p.y()), double(p.z()));
    d->lines[ExtensionLine1]->SetPoint2(double(q.x()), double(q.y()), double(q.z()));
    setVisible(true);
}

// Only x counts, and the limits are strict: (0.5, 3, 0) gives ticks along x, while (0, 3, 0) or an
// x of exactly 0.001 gives ticks along y.
Vector3f DimensionLineObject::tickDirection(const Vector3f& v)
{
    if (v.x() > dimensionLineTickUpper || v.x() < dimensionLineTickLower)
        return Vector3f(1.0f, 0.0f, 0.0f);
    return Vector3f(0.0f, 1.0f, 0.0f);
}

// With a = (0,0,0), b = (10,0,0) and extra = (0,-5,0) the line runs from (0,-5,0) to (10,-5,0),
// the ticks span y = -4 to -6 and the label position is (5,-5,0).
Vector3f DimensionLineObject::showLinear(const Vector3f& a, const Vector3f& b, const Vector3f& extra)
{
    const Vector3f p = a + extra;
    const Vector3f q = b + extra;
    const Vector3f t = tickDirection(extra);
    const Vector3f label = (p + q) * 0.5f;
    setGeometry(a, b, p, t, q, t, label, false);
    setVisible(true);
    return label;
}

bool DimensionLineObject::showArc(Vector3f& labelPosition, const Vector3f& p1, const Vector3f& p2,
                                  const Vector3f& extra, double radius, const Vector3f& side,
                                  const Vector3f& normal)
{
    if (!dimensionLineFinite(p1) || !dimensionLineFinite(p2) || !dimensionLineFinite(extra)
        || !dimensionLineFinite(side) || !dimensionLineFinite(normal) || !std::isfinite(radius))
        return false;
    const Vector3 a = p1.cast<double>();
    const Vector3 b = p2.cast<double>();
    const Vector3 n = normal.cast<double>();
    // u lies in the circle's plane at right angles to the chord and is flipped if it points away
    // from side. It is zero when the points coincide or the normal runs along the chord.
    Vector3 u = (b - a).cross(n);
    if ((side.cast<double>() - a).dot(u) < 0)
        u = -u;
    // The chord must fit the circle and u must give the centre a side; testing here keeps
    // the numeric helper's range error from reaching the render pass.
    if (u.norm() == 0.0 || (b - a).norm() > 2 * radius)
        return false;
    const Vector3 centre = chordCentreOffset(a, b, radius, u);
    const Vector3 ex = extra.cast<double>();
    // Splits extra into a part along the normal, which shifts the whole arc, and an in-plane part
    // of which only the length s counts: it widens the radius, whatever its direction. The split
    // needs a normal of unit length.
    const Vector3 en = ex.dot(n) * n;
    const double s = (ex - en).norm();
    const Vector3 w1 = (a - centre).normalized();
    const Vector3 w2 = (b - centre).normalized();
    // With a = (-3,0,0), b = (3,0,0), radius 5, centre (0,-4,0) and s = 2, w1 is (-0.6,0.8,0), a1
    // is (-4.2,1.6,0), r is 7 and the label lands at (0,3,0).
    const Vector3 a1 = a + en + s * w1;
    const Vector3 a2 = b + en + s * w2;
    const Vector3 g = centre + en;
    const Vector3 m = 0.5 * (a1 + a2) - g;
    const double r = (a1 - g).norm();
    // m points from the arc's centre to the middle of its chord. For a half turn it vanishes and
    // gives the label no direction, so this test must come before the division.
    if (!centre.allFinite() || !w1.allFinite() || !w2.allFinite() || m.norm() == 0.0)
        return false;
    const Vector3 label = g + r * m / m.norm();
    if (!label.allFinite())
        return false;
    // Sources and labelPosition change only after every test has passed, so a false return leaves
    // the previous drawing as it was. The unit vectors w1 and w2 make the ticks radial.
    setGeometry(p1, p2, a1.cast<float>(), w1.cast<float>(), a2.cast<float>(), w2.cast<float>(), g.cast<float>(),
                true);
    setVisible(true);
    labelPosition = label.cast<float>();
    return true;
}

void DimensionLineObject::linePoints(int part, Vector3f& first, Vector3f& second) const
{
    double* p1 = part == DimensionLine ? d->arc->GetPoint1() : d->lines[part]->GetPoint1();
    first = Vector3f(float(p1[0]), float(p1[1]), float(p1[2]));
    double* p2 = part == DimensionLine ? d->arc->GetPoint2() : d->lines[part]->GetPoint2();
    second = Vector3f(float(p2[0]), float(p2[1]), float(p2[2]));
}

// After a straight dimension this is the midpoint of the line, not the g that was passed in.
Vector3f DimensionLineObject::arcCentre() const
{
    double* c = d->arc->GetCenter();
    return Vector3f(float(c[0]), float(c[1]), float(c[2]));
}

int DimensionLineObject::arcResolution() const
{
    return d->arc->GetResolution();
}

} // namespace hmi::view3d

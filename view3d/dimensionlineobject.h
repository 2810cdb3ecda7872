#pragma once
// The lines of one dimension annotation: two extension lines from the measured points to
// the dimension line, the dimension line (straight, or an arc about a centre) and a tick
// across each of its ends. Five transformed parts, so an owner can place them together.

#include "view3d/sceneobject.h"

namespace hmi::view3d {

struct DimensionLineObjectPrivate;

class DimensionLineObject : public SceneObject
{
    Q_OBJECT

public:
    enum Part { ExtensionLine1, ExtensionLine2, Tick1, Tick2, DimensionLine, PartCount };

    DimensionLineObject();
    ~DimensionLineObject() override;

    // Extension lines a-c and b-e, ticks c±d and e±f, dimension line c-e (an arc about g
    // when arc is set, the straight segment otherwise).
    void setGeometry(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d,
                     const Vector3f& e, const Vector3f& f, const Vector3f& g, bool arc);
    // The first extension line from p to q; shows the object.
    void showLine(const Vector3f& p, const Vector3f& q);
    // A straight dimension between a and b displaced by extra; returns the label position.
    Vector3f showLinear(const Vector3f& a, const Vector3f& b, const Vector3f& extra);
    // An arc dimension on the circle of the radius through p1 and p2, its centre on the
    // side of the chord where side lies, in the plane normal to normal. False, and
    // nothing drawn or shown, when no such circle exists (a chord longer than the
    // diameter, a side on the chord's line) or an input is not finite.
    bool showArc(Vector3f& labelPosition, const Vector3f& p1, const Vector3f& p2, const Vector3f& extra,
                 double radius, const Vector3f& side, const Vector3f& normal);
    // Ticks run along x for a dimension displaced along x, along y otherwise.
    static Vector3f tickDirection(const Vector3f& v);

    // The two end points of one of the five line sources (the arc: its first and second point).
    void linePoints(int part, Vector3f& first, Vector3f& second) const;
    // The arc's centre and resolution.
    Vector3f arcCentre() const;
    int arcResolution() const;

private:
    std::unique_ptr<DimensionLineObjectPrivate> d;
};

} // namespace hmi::view3d

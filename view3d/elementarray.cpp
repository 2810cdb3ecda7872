/*
 * Keeps a list of element rectangles and turns it into three VTK parts: coloured boxes, an outline
 * polygon around them, and a disc that replaces both for one kind of probe. Records come from
 * loadFromProbe or from an owner. deriveOrientation works out the face normal and three flags that
 * tell how the numbering runs, and setAperture marks roles and values. Those marks reach the
 * picture only when draw runs, through update or rebuild; it refills the shared points, faces and
 * colours from scratch. The outline and the dimensions pick their elements by the flags, so the
 * flags must match the records before drawing.
 */
#include "view3d/elementarray.h"

#include "view3d/look.h"
#include "view3d/probelookup.h"
#include "view3d/wedgeshape.h"

#include "base/exception.h"
#include "model/config/probenode.h"
#include "model/config/wedgenode.h"
#include "param/paramsys.h"

#include <Eigen/Geometry>

#include <vtkActor.h>
#include <vtkCellData.h>
#include <vtkCellArray.h>
#include <vtkCylinderSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace hmi::view3d {

namespace {

using Record = ElementArrayObject::ElementRecord;
constexpr double h = ElementArrayObject::midpointFactor;

// Inactive, first transmitter, transmitter, first receiver, receiver.
constexpr unsigned char roleColours[][4] = {
    {150, 150, 150, 255}, {255, 40, 40, 255}, {255, 160, 40, 255}, {40, 80, 255, 255}, {40, 200, 255, 255}};
constexpr char colourArrayName[] = "colors";
// Used twice: in the outline's first look and by draw, which sets the opacity to 0 while the disc
// shows and must bring this value back afterwards.
constexpr double outlineOpacity = 0.5;
// The element parts' shine: none of the view markers.
constexpr double elementShine = 20.0;
constexpr int discResolution = 60;
constexpr std::array<double, 3> discColour{0.0, 0.6, 0.8};
constexpr double discRed = 1.0;
constexpr double discGreen = 0.8;
constexpr double discEdgeRed = 1.0;
// The face tilt is turned into radians as tilt * degreeFactor / degreeDivisor.
constexpr double degreeFactor = M_PI;
constexpr double degreeDivisor = 180.0;

// SetPoint does not check the id, so the slot must already exist; draw sizes the array before it
// writes a box or the outline.
void setPoint(vtkPoints* points, vtkIdType id, const Vector3f& p)
{
    points->SetPoint(id, double(p.x()), double(p.y()), double(p.z()));
}

// Moves the point down the scene's y axis, not against the face normal, even when the face is
// tilted.
Vector3f lowered(Vector3f p, double lift)
{
    p.y() -= float(lift);
    return p;
}

Vector3f midpoint(const Vector3f& a, const Vector3f& b)
{
    return float(h) * (a + b);
}

// Appends the quad with its ids in reverse, so that its faces point outwards.
void addReversedQuad(vtkCellArray* cells, vtkIdType a, vtkIdType b, vtkIdType c, vtkIdType d)
{
    const vtkIdType ids[4] = {d, c, b, a};
    cells->InsertNextCell(4, ids);
}

// The colours are cell scalars, matched to the box faces by order alone, so a box needs exactly
// one tuple per face.
void appendColour(vtkUnsignedCharArray* colours, ElementRole role, int times)
{
    const unsigned char* c = elementRoleColour(role);
    for (int k = 0; k < times; ++k)
        colours->InsertNextTypedTuple(c);
}

// Gives the actor and the object's part flag the same state, so that they stay in step when draw
// swaps the boxes for the disc.
void setPartShown(SceneObject& object, int part, double opacity, bool shown)
{
    object.vtkObjectAt(part)->GetProperty()->SetOpacity(opacity);
    object.vtkObjectAt(part)->SetVisibility(shown ? 1 : 0);
    object.setPartVisible(part, shown);
}

// Clamps before narrowing to int: with last 7, -1 gives 0 and 8 gives 7. last must not be
// negative, so callers need at least one element.
int clampIndex(long long i, int last)
{
    return int(std::clamp<long long>(i, 0, last));
}

} // namespace

// The role's number is the row in roleColours, so enum and table must keep the same order. The
// four bytes are static and not the caller's to free.
const unsigned char* elementRoleColour(ElementRole role)
{
    return roleColours[int(role)];
}

// The VTK objects are created once and refilled, not replaced, because the meshes built in the
// constructor hold these very instances.
struct ElementArrayObject::Private
{
    int probeKind = 0;
    QVector<Record> elements;
    vtkSmartPointer<vtkPoints> points = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkCellArray> boxFaces = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkCellArray> outlineFaces = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkUnsignedCharArray> faceColours = vtkSmartPointer<vtkUnsignedCharArray>::New();
    vtkSmartPointer<vtkCylinderSource> disc = vtkSmartPointer<vtkCylinderSource>::New();
    vtkSmartPointer<vtkTransform> discTransform = vtkSmartPointer<vtkTransform>::New();
    bool lastDescending = false;
    bool lastLeftOfFirst = false;
    bool firstRowAlongX = false;
    double offsetAlongZ = 0.0;
    double offsetAlongX = 0.0;
    double faceTilt = 0.0;
    // May be zero or less; divide by rows() instead.
    int rowCount = 0;
    // -1 in both ends means that no aperture range is remembered.
    int apertureFirst = -1;
    int apertureLast = -1;
    // Its length scales the box heights: 1 at first, normalLength once deriveOrientation has run.
    Vector3f faceNormal{0.0f, 1.0f, 0.0f};
    // Outline corner C as last drawn, and whether the outline was drawn at all.
    Vector3f outlineC = Vector3f::Zero();
    bool outlineDrawn = false;

    // Without elements along the second axis the array is one row deep.
    int rows() const { return rowCount > 0 ? rowCount : 1; }
    void addBox(vtkIdType p, const Record& e, double value);
    void drawOutline();
    void placeDimensions(DimensionSet* set);
};

// Fills eight point slots from p: the element's rectangle in the first four, the same corners
// raised along the normal in the next four.
void ElementArrayObject::Private::addBox(vtkIdType p, const Record& e, double value)
{
    const std::array<Vector3f, 4> corners{e.corner0, e.corner1, e.corner2, e.corner3};
    // With a normal of length 0.5, value 2 gives a height of 0.5 * 2.5 = 1.25. Value 0 still gives
    // 0.25, so the box keeps some body.
    const Vector3f lift = faceNormal * float(value + h);
    for (int k = 0; k < 4; ++k) {
        setPoint(points, p + k, corners[std::size_t(k)]);
        setPoint(points, p + 4 + k, corners[std::size_t(k)] + lift);
    }
    // The rectangle, its raised copy and four sides make six faces, the number that draw passes to
    // appendColour for each box.
    addReversedQuad(boxFaces, p, p + 1, p + 2, p + 3);
    addReversedQuad(boxFaces, p + 4, p + 5, p + 6, p + 7);
    addReversedQuad(boxFaces, p, p + 1, p + 5, p + 4);
    addReversedQuad(boxFaces, p + 3, p + 2, p + 6, p + 7);
    addReversedQuad(boxFaces, p + 2, p + 1, p + 5, p + 6);
    addReversedQuad(boxFaces, p, p + 4, p + 7, p + 3);
}

// Finds the four elements at the ends of the grid and takes a different corner from each, so the
// polygon bounds the face whichever way the elements are numbered. Needs at least one element.
void ElementArrayObject::Private::drawOutline()
{
    const int n = elements.size();
    const int last = n - 1;
    const int r = rows();
    // Together with 0 and last, these are the grid's corner elements. For 8 elements in 2 rows
    // numbered along x, u is 4 (start of the second row) and w is 3 (end of the first); numbered
    // across the rows, they are 1 and 6.
    long long u = 0;
    long long w = 0;
    if (!firstRowAlongX) {
        u = r - 1;
        w = last + 1 - r;
    } else {
        u = n - n / r;
        w = n / r - 1;
    }
    // With more rows than elements n / r is 0: 2 elements in 3 rows give u = 2 and w = -1, which
    // become 1 and 0.
    const int iu = clampIndex(u, last);
    const int iw = clampIndex(w, last);
    // Corners 0 to 3 of the elements that bound the face, by the array's orientation.
    const int picks[2][2][4] = {{{0, iw, last, iu}, {iw, 0, iu, last}}, {{iu, last, iw, 0}, {last, iu, 0, iw}}};
    // For the 8 elements in 2 rows along x, with the last one at lower z and higher x than the
    // first, the corners 0 to 3 come from elements 4, 7, 3 and 0.
    const int* pick = picks[lastDescending ? 1 : 0][lastLeftOfFirst ? 1 : 0];
    std::array<Vector3f, 4> q{elements[pick[0]].corner0, elements[pick[1]].corner1, elements[pick[2]].corner2,
                              elements[pick[3]].corner3};
    for (auto& p : q)
        p = lowered(p, outlineLift);
    if (offsetAlongZ > 0.0 || offsetAlongX > 0.0) {
        const double t = faceTilt * degreeFactor / degreeDivisor;
        const auto turnAboutX = [](const Vector3f& p, double a) {
            const double c = std::cos(a);
            const double s = std::sin(a);
            return Vector3f(p.x(), float(p.y() * c - p.z() * s), float(p.y() * s + p.z() * c));
        };
        // Out of the tilted face frame, grown by the margins, back again.
        const float mz = float(offsetAlongZ);
        const float mx = float(offsetAlongX);
        // In the turned frame x is the scene's z and z is the scene's -x, so these vectors push
        // each corner away from the middle of the face.
        const std::array<Vector3f, 4> grow{Vector3f(-mz, 0.0f, mx), Vector3f(-mz, 0.0f, -mx), Vector3f(mz, 0.0f, -mx),
                                           Vector3f(mz, 0.0f, mx)};
        // The margins have to be added in the untilted frame to lie in the plane of the face. At
        // tilt 0 with margins 2 along x and 1 along z, corner 0 at x 0, z -4 becomes (-4, y, 0),
        // grows to (-5, y, 2) and returns as x -2, z -5.
        for (std::size_t k = 0; k < 4; ++k) {
            Vector3f p(q[k].z(), q[k].y(), -q[k].x());
            p = turnAboutX(p, -t) + grow[k];
            p = turnAboutX(p, t);
            q[k] = Vector3f(-p.z(), p.y(), p.x());
        }
    }
    // The outline's slots follow the 16 of each element: with 8 elements they are 128 to 131.
    const vtkIdType base = 16 * vtkIdType(n);
    // A, D, C, B around the face.
    setPoint(points, base, q[0]);
    setPoint(points, base + 1, q[3]);
    setPoint(points, base + 2, q[2]);
    setPoint(points, base + 3, q[1]);
    const vtkIdType ids[4] = {base, base + 1, base + 2, base + 3};
    outlineFaces->InsertNextCell(4, ids);
    // Kept for placeDimensions, which measures the margin along z to this corner; drawOutline must
    // therefore run first.
    outlineC = q[2];
    outlineDrawn = true;
}

// Shows only the entries that apply and relies on draw having hidden all four. The reference is
// the element with the smallest x in the row of greatest z, and its neighbour is the next one
// along x.
void ElementArrayObject::Private::placeDimensions(DimensionSet* set)
{
    const long long n = elements.size();
    const int last = int(n) - 1;
    const long long r = rows();
    const bool a = lastDescending;
    const bool b = lastLeftOfFirst;
    const bool c = firstRowAlongX;
    // Reference element, its neighbour and the step between them, by orientation.
    struct Choice
    {
        long long e0, e1, step;
    };
    // For 8 elements in 2 rows with the last at lower z and higher x, numbering along x gives
    // elements 0 and 1, and numbering across the rows gives 0 and 2, a step of one column.
    const Choice choices[2][2][2] = {
        {{{r - 1, (r - 1) + r, r}, {n - n / r, n - n / r + 1, 1}}, {{last, last - r, r}, {last, last - 1, 1}}},
        {{{0, r, r}, {0, 1, 1}}, {{n - r, n - 2 * r, r}, {n / r - 1, n / r - 2, 1}}}};
    const Choice& choice = choices[a ? 1 : 0][b ? 1 : 0][c ? 1 : 0];
    const Record& e0 = elements[clampIndex(choice.e0, last)];
    const Record& e1 = elements[clampIndex(choice.e1, last)];
    Vector3f p1;
    Vector3f p2;
    Vector3f p3;
    // A step that reaches n leaves no neighbour, as with 8 elements in a single column of 8 rows.
    // The element's own corners then serve, and entry 1 measures its width instead of the pitch.
    if (choice.step < n) {
        p1 = midpoint(e0.corner0, e0.corner1);
        p2 = midpoint(e0.corner2, e0.corner3);
        p3 = midpoint(e1.corner2, e1.corner3);
    } else {
        p1 = e0.corner0;
        p2 = e0.corner3;
        p3 = e0.corner2;
    }
    p1 = lowered(p1, dimensionLift);
    p2 = lowered(p2, dimensionLift);
    p3 = lowered(p3, dimensionLift);
    const float width = (e0.corner1 - e0.corner0).norm();
    set->setEntryVisible(0, true);
    // Spans the element's size along z; the vector points towards -x by the margin plus one
    // element width.
    set->setLinearEntry(0, p1, p2, Vector3f(float(-offsetAlongX) - width, 0.0f, 0.0f), 2);
    set->setEntryVisible(1, true);
    set->setLinearEntry(1, p3, p2, Vector3f(0.0f, 0.0f, float(offsetAlongZ + sideDistance)), 4);
    // Without an outline there is no corner to measure the margin to.
    if (offsetAlongZ > 0.0 && outlineDrawn) {
        // Looks for the element at greatest z and greatest x. It stays 0 when the numbering runs
        // down in both, as element 0 is then that one. For 8 in 2 rows along x, descending in z
        // only, it is 4 - 1 = 3.
        long long e2 = 0;
        if (!a && !b)
            e2 = last;
        else if (!a && b)
            e2 = c ? n - n / r : r - 1;
        else if (a && !b)
            e2 = c ? n / r - 1 : n - r;
        const Vector3f p4 = lowered(elements[clampIndex(e2, last)].corner2, dimensionLift);
        set->setEntryVisible(2, true);
        // The far end takes only its z from the outline, so the line runs straight along z.
        set->setLinearEntry(2, p4, Vector3f(p4.x(), p4.y(), outlineC.z()),
                            Vector3f(float(offsetAlongX) + 1.0f, 2.0f, 0.0f), 3);
    }
    if (offsetAlongX > 0.0) {
        // The far end is computed from the margin, so this entry needs no outline and also works
        // for the disc.
        const Vector3f q1 = lowered(e0.corner0, dimensionLift);
        set->setEntryVisible(3, true);
        set->setLinearEntry(3, q1, q1 - Vector3f(float(offsetAlongX), 0.0f, 0.0f),
                            Vector3f(0.0f, 2.0f, float(-offsetAlongZ - normalLength)), 5);
    }
}

// The parts are added as boxes, outline and disc. draw addresses them as 0, 1 and 2, so this order
// is fixed.
ElementArrayObject::ElementArrayObject()
    : DimensionedSceneObject(4)
    , d(std::make_unique<Private>())
{
    d->faceColours->SetNumberOfComponents(4);
    d->faceColours->SetName(colourArrayName);

    auto boxes = vtkSmartPointer<vtkPolyData>::New();
    // The outline mesh below uses the same points, so one resize in draw serves both.
    boxes->SetPoints(d->points);
    boxes->SetPolys(d->boxFaces);
    boxes->GetCellData()->SetScalars(d->faceColours);
    Look look;
    look.specularPower = elementShine;
    look.edges = true;
    vtkActor* actor = addTransformedActorPart();
    // Asked for right after the part is added, so that the mesh goes into that part's filter.
    currentTransformFilter()->SetInputData(boxes);
    currentTransformFilter()->Update();
    applyLook(actor, look);

    auto outline = vtkSmartPointer<vtkPolyData>::New();
    outline->SetPoints(d->points);
    outline->SetPolys(d->outlineFaces);
    Look outlineLook;
    outlineLook.colour = {h, h, h};
    outlineLook.opacity = outlineOpacity;
    outlineLook.specularPower = elementShine;
    actor = addTransformedActorPart();
    currentTransformFilter()->SetInputData(outline);
    currentTransformFilter()->Update();
    applyLook(actor, outlineLook);
    actor->GetProperty()->SetSpecular(h);

    // A VTK cylinder stands along y, centred on the origin; the transform built in draw counts on
    // both.
    d->disc->SetCenter(0.0, 0.0, 0.0);
    d->disc->SetResolution(discResolution);
    d->disc->SetHeight(discHeight);
    d->disc->CappingOn();
    auto placedDisc = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
    placedDisc->SetInputConnection(d->disc->GetOutputPort(0));
    placedDisc->SetTransform(d->discTransform);
    placedDisc->Update();
    Look discLook;
    discLook.colour = discColour;
    discLook.specularPower = elementShine;
    discLook.edges = true;
    actor = addTransformedActorPart();
    currentTransformFilter()->SetInputConnection(placedDisc->GetOutputPort(0));
    currentTransformFilter()->Update();
    applyLook(actor, discLook);
    actor->GetProperty()->SetEdgeColor(discEdgeRed, 0.0, 0.0);
    actor->GetProperty()->SetShading(0);
}

ElementArrayObject::~ElementArrayObject()
{
    // Cuts this object's own signals while d still exists; connections coming in are ended by
    // QObject's destructor.
    disconnect(this, nullptr, nullptr, nullptr);
}

bool ElementArrayObject::isValidElement(const int& i) const
{
    return i >= 0 && i < d->elements.size();
}

// Redraws the stored records without reading the probe again, and reports success for an empty
// list too.
bool ElementArrayObject::rebuild()
{
    draw();
    return true;
}

void ElementArrayObject::update()
{
    // Drawing through the flag's own rebuild clears it.
    if (!rebuildIfDirty())
        draw();
    notifyChanged();
}

// Faces and colours are appended in step, and the modification times are raised last, once the
// arrays are complete.
void ElementArrayObject::draw()
{
    d->faceColours->Reset();
    const int n = d->elements.size();
    d->points->Reset();
    // Two boxes of 8 points per element, plus one more block of 16 whose first four slots hold the
    // outline. Slots of a box that is not drawn are not referred to by any face.
    d->points->SetNumberOfPoints(16 * (vtkIdType(n) + 1));
    d->boxFaces->Reset();
    d->outlineFaces->Reset();
    d->outlineDrawn = false;
    if (n == 0) {
        // Resetting or filling the arrays in place need not raise their modification time, and
        // without that VTK may keep showing the old picture.
        d->points->Modified();
        d->boxFaces->Modified();
        d->outlineFaces->Modified();
        d->faceColours->Modified();
        return;
    }

    // The first element of each role, by index, gets its own colour: if 2 to 4 transmit, element 2
    // is the first transmitter and 3 and 4 are plain ones.
    bool firstTransmitter = true;
    bool firstReceiver = true;
    for (int i = 0; i < n; ++i) {
        const Record& e = d->elements[i];
        const vtkIdType p = 16 * vtkIdType(i);
        // Outside the aperture an element gets one box of least height, whatever its roles and
        // values say.
        if (!e.inAperture) {
            d->addBox(p, e, 0.0);
        } else {
            if (e.transmits)
                d->addBox(p, e, e.transmitValue);
            // The second half of the element's slots, so an element with both roles keeps two
            // separate boxes on one rectangle.
            if (e.receives)
                d->addBox(p + 8, e, e.receiveValue);
        }
        if (n != 1 && !e.inAperture) {
            appendColour(d->faceColours, ElementRole::Inactive, 6);
            continue;
        }
        // Transmission before reception, the order in which the boxes were added above.
        if (e.transmits) {
            appendColour(d->faceColours, firstTransmitter ? ElementRole::FirstTransmitter : ElementRole::Transmitter, 6);
            firstTransmitter = false;
        }
        if (e.receives) {
            appendColour(d->faceColours, firstReceiver ? ElementRole::FirstReceiver : ElementRole::Receiver, 6);
            firstReceiver = false;
        }
    }

    // Only element 0 is drawn as the disc; the early return above guarantees that it exists.
    if (d->probeKind == singleElementKind) {
        setPartShown(*this, 0, 0.0, false);
        setPartShown(*this, 1, 0.0, false);
        setPartShown(*this, 2, 1.0, true);
        const Record& e = d->elements[0];
        const Vector3f centre = midpoint(e.corner0, e.corner2);
        // vtkTransform applies the last call first: the disc is raised by half its height so that
        // its base lies at the origin, then tilted about z, then moved to the element's centre.
        d->discTransform->Identity();
        d->discTransform->Translate(double(centre.x()), double(centre.y()), double(centre.z()));
        d->discTransform->RotateWXYZ(d->faceTilt, 0.0, 0.0, 1.0);
        d->discTransform->Translate(0.0, h * discHeight, 0.0);
        d->disc->SetRadius(h * double((e.corner1 - e.corner0).norm()));
        // Red for transmission alone, yellow once the element receives.
        if (e.inAperture)
            vtkObjectAt(2)->GetProperty()->SetColor(discRed, e.receives ? discGreen : 0.0, 0.0);
    } else {
        d->drawOutline();
        setPartShown(*this, 0, 1.0, true);
        setPartShown(*this, 1, outlineOpacity, true);
        setPartShown(*this, 2, 0.0, false);
    }
    d->points->Modified();
    d->boxFaces->Modified();
    d->outlineFaces->Modified();
    d->faceColours->Modified();

    // Hidden first because placeDimensions shows entries 2 and 3 only when there are margins.
    DimensionSet* set = dimensionSet();
    for (int i = 0; i < 4; ++i)
        set->setEntryVisible(i, false);
    if (dimensionMode() == 0)
        return;
    setDimensionsEnabled(false);
    if (dimensionMode() == 2)
        d->placeDimensions(set);
    set->notifyChanged();
}

// Takes the corners from the scene geometry if there are any, otherwise lays out a plain grid from
// the probe's sizes, pitches and margins.
void ElementArrayObject::loadFromProbe(const QString& probeName, const QString& fileId)
{
    using D = model::ProbeDefinitions;
    {
        // The lock covers just the reading; orientation and drawing work on the copied records
        // after it is released.
        param::ParamSysLocker locker;
        model::ProbeNode* probe = probeNodeOfFile(fileId, probeName);
        // The elements as the scene draws them: the probe's grid laid on its wedge.
        model::GeometryRecord record;
        if (!sceneGeometryOf(probe, record))
            record.reset();
        d->elements.clear();
        if (record.elements.isEmpty()) {
            const long long count = probe->elementCountTotal()->value();
            // A count outside what a probe can hold would size the drawing from a bad file.
            if (count > 0 && count <= D::elementPositions) {
                d->elements.resize(int(count));
                const double sx = probe->doubleValue(D::ElementSizePrimary);
                const double sz = probe->doubleValue(D::ElementSizeSecondary);
                const double ox = probe->doubleValue(D::EdgeMarginPrimary);
                const double oz = probe->doubleValue(D::EdgeMarginSecondary);
                const double px = probe->doubleValue(D::PitchPrimary);
                const double pz = probe->doubleValue(D::PitchSecondary);
                const long long nx = probe->intValue(D::ElementCountPrimary);
                const long long nz = probe->intValue(D::ElementCountSecondary);
                const double hx = h * sx;
                const double hz = h * sz;
                // Without the test of nx, a probe with no columns would step through all its rows
                // for nothing.
                for (long long r = 0; nx > 0 && r < nz; ++r) {
                    for (long long c = 0; c < nx; ++c) {
                        const long long i = nx * r + c;
                        if (i >= count)
                            break;
                        // x0 and z0 are the element's centre. With pitch 1, size 0.8 and margin 2,
                        // column 3 has x0 = 3 + 2 + 0.4 = 5.4 and spans 5.0 to 5.8. Rows go
                        // towards negative z.
                        const double x0 = double(c) * px + ox + hx;
                        const double z0 = double(r) * pz + oz + hz;
                        Record& e = d->elements[int(i)];
                        e.corner0 = Vector3f(float(x0 - hx), 0.0f, float(-(z0 + hz)));
                        e.corner1 = Vector3f(float(x0 + hx), 0.0f, float(-(z0 + hz)));
                        e.corner2 = Vector3f(float(x0 + hx), 0.0f, float(hz - z0));
                        e.corner3 = Vector3f(float(x0 - hx), 0.0f, float(hz - z0));
                    }
                    // Stops once the total is reached, however many rows the probe states.
                    if (nx * (r + 1) >= count)
                        break;
                }
            }
        } else {
            d->elements.resize(record.elements.size());
            // Turns the model's axes into the scene's and raises the layout slightly: (3, 2, -5)
            // becomes (3, 5.01, -2).
            const auto scene = [](const Vector3& p) {
                return Vector3f(float(p.x()), float(-p.z() + layoutLift), float(-p.y()));
            };
            for (int k = 0; k < record.elements.size(); ++k) {
                const auto& from = record.elements[k];
                Record& e = d->elements[k];
                e = Record();
                e.corner0 = scene(from.corner1);
                e.corner1 = scene(from.corner2);
                e.corner2 = scene(from.corner3);
                e.corner3 = scene(from.corner4);
            }
        }
        probe->connectChanged(this, SLOT(markDirty()));
        d->probeKind = probe->typeCode();
        d->rowCount = probe->intValue(D::ElementCountSecondary);
        d->offsetAlongZ = probe->doubleValue(D::EdgeMarginSecondary);
        d->offsetAlongX = probe->doubleValue(D::EdgeMarginPrimary);
        try {
            d->faceTilt = probe->wedge()->wedgeAngle.value();
        } catch (const model::NoWedgeException&) {
            // A probe on no wedge stands upright.
            d->faceTilt = 0.0;
        }
    }
    if (d->elements.isEmpty())
        return;
    // Must come before update, as draw needs the normal and the flags of the new records.
    deriveOrientation();
    if (d->elements.size() == 1)
        d->elements[0].inAperture = true;
    setAperture(0, 0, true, {}, false);
    update();
}

// Has to be called again whenever corners change. It looks at elements 0, 1 and the last only, so
// it expects a regular grid.
void ElementArrayObject::deriveOrientation()
{
    const int n = d->elements.size();
    if (n == 0)
        return;
    const Record& first = d->elements[0];
    // The order of the factors makes a level face point up: (0, 0, 4) x (0.8, 0, 0) = (0, 3.2, 0),
    // scaled to (0, 0.5, 0).
    Vector3f normal = (first.corner3 - first.corner0).cross(first.corner1 - first.corner0);
    const float length = normal.norm();
    // A flat element has no facing: the boxes then grow straight up.
    if (length > 0.0f && std::isfinite(length))
        d->faceNormal = normal / length * float(normalLength);
    else
        d->faceNormal = Vector3f(0.0f, float(normalLength), 0.0f);
    const Record& last = d->elements[n - 1];
    // One or two elements count as a row along x. The exact comparison below holds for the plain
    // grid, where a row's z comes from the same sum in every column.
    const float secondZ = n <= 2 ? first.corner0.z() : d->elements[1].corner0.z();
    d->firstRowAlongX = first.corner0.z() == secondZ;
    // Ties count as true here and in the next flag: a single row is descending, a single column is
    // left of the first.
    d->lastDescending = last.corner0.z() <= first.corner0.z();
    d->lastLeftOfFirst = last.corner0.x() <= first.corner0.x();
}

void ElementArrayObject::clearAperture()
{
    for (Record& e : d->elements) {
        e.inAperture = false;
        e.transmits = false;
        e.receives = false;
        e.transmitValue = 0.0;
        e.receiveValue = 0.0;
    }
    // A placement that clears and sets the same range again must see it applied.
    d->apertureFirst = -1;
    d->apertureLast = -1;
}

// Adds to the marks already set and does not redraw: call clearAperture first to move the
// aperture, and update afterwards.
void ElementArrayObject::setAperture(const int& first, const int& last, const bool& active, const QList<double>& values,
                                     const bool& forReception)
{
    const int n = d->elements.size();
    if (n == 0 || (first == d->apertureFirst && last == d->apertureLast && !isDirty()))
        return;
    // Stored before the range is checked, so a range that marks nothing is remembered as well.
    d->apertureFirst = first;
    d->apertureLast = last;
    if (first < 0 || first > last || last >= n)
        return;
    for (int k = first; k <= last; ++k) {
        Record& e = d->elements[k];
        // A short list leaves the rest as they were: 5 values for elements 3 to 6 set 3 and 4,
        // while 5 and 6 keep their old values but are still marked.
        if (values.size() > k) {
            if (forReception)
                e.receiveValue = values[k];
            else
                e.transmitValue = values[k];
        }
        e.inAperture = active;
        if (forReception)
            e.receives = true;
        else
            e.transmits = true;
    }
}

const QVector<ElementArrayObject::ElementRecord>& ElementArrayObject::elements() const { return d->elements; }
// Edits through this reference show only after update; changed corners need deriveOrientation
// before it.
QVector<ElementArrayObject::ElementRecord>& ElementArrayObject::elementRecords() { return d->elements; }
int ElementArrayObject::probeKind() const { return d->probeKind; }
int ElementArrayObject::rowCount() const { return d->rowCount; }
double ElementArrayObject::offsetAlongX() const { return d->offsetAlongX; }
double ElementArrayObject::offsetAlongZ() const { return d->offsetAlongZ; }
double ElementArrayObject::faceTilt() const { return d->faceTilt; }
Vector3f ElementArrayObject::faceNormal() const { return d->faceNormal; }
bool ElementArrayObject::lastDescending() const { return d->lastDescending; }
bool ElementArrayObject::lastLeftOfFirst() const { return d->lastLeftOfFirst; }
bool ElementArrayObject::firstRowAlongX() const { return d->firstRowAlongX; }
int ElementArrayObject::apertureFirst() const { return d->apertureFirst; }
int ElementArrayObject::apertureLast() const { return d->apertureLast; }
// This and the VTK getters below hand out objects that d owns; the next draw refills them in
// place.
vtkPoints* ElementArrayObject::points() const { return d->points; }
vtkCellArray* ElementArrayObject::boxFaces() const { return d->boxFaces; }
vtkCellArray* ElementArrayObject::outlineFaces() const { return d->outlineFaces; }
vtkUnsignedCharArray* ElementArrayObject::faceColours() const { return d->faceColours; }
vtkTransform* ElementArrayObject::discTransform() const { return d->discTransform; }
// Set only when draw shows the disc, so it is of use for that probe kind alone.
double ElementArrayObject::discRadius() const { return d->disc->GetRadius(); }

// Only stores the values. An owner fills elementRecords, calls this and deriveOrientation, then
// update.
void ElementArrayObject::setLayout(int probeKind, int rowCount, double offsetAlongX, double offsetAlongZ,
                                   double faceTilt)
{
    d->probeKind = probeKind;
    d->rowCount = rowCount;
    d->offsetAlongX = offsetAlongX;
    d->offsetAlongZ = offsetAlongZ;
    d->faceTilt = faceTilt;
}

} // namespace hmi::view3d

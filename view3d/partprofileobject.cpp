/*
 * Holds what the drawn profiles share: one vertex set, the pieces that draw cells on it, an owned
 * dimension set and the source of the last update. A subclass's update has to remember its source,
 * set up the points before adding pieces, since a piece takes the set in place at that moment, and
 * end with finishUpdate(). Refresh then repeats the update from the remembered source.
 */
#include "view3d/partprofileobject.h"

#include "view3d/dimensionset.h"
#include "view3d/partprofilesupport_p.h"

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkSmartPointer.h>

namespace hmi::view3d {

namespace {
// The file id of a profile not yet built from any file.
const char partProfileNoFile[] = "---";
// Half a turn about y and about z: together half a turn about x.
constexpr float profileFlipAngle = 180.0f;
} // namespace

struct PartProfileObjectPrivate
{
    vtkSmartPointer<vtkPoints> points;
};

// The side is read only here, so the address of a local value will do; null counts as 0.
PartProfileObject::PartProfileObject(const double* side)
    : d(std::make_unique<PartProfileObjectPrivate>())
    , m_side(side ? *side : 0.0)
    , m_fileId(QLatin1String(partProfileNoFile))
{
}

PartProfileObject::~PartProfileObject()
{
    if (m_dimensionSet) {
        disconnect(m_relay);
        disconnect(this, nullptr, nullptr, nullptr);
        delete m_dimensionSet;
    }
}

vtkPoints* PartProfileObject::points() const
{
    return d->points;
}

void PartProfileObject::setPoints(vtkPoints* points)
{
    d->points = points;
}

void PartProfileObject::makePoints(int count)
{
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetNumberOfPoints(count);
    for (int i = 0; i < count; ++i)
        points->SetPoint(i, 0.0, 0.0, 0.0);
    d->points = points;
}

void PartProfileObject::addPiece(vtkCellArray* cells, bool lines, ProfilePiece look)
{
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(d->points);
    if (lines)
        data->SetLines(cells);
    else
        data->SetPolys(cells);
    applyProfileLook(addActorPart(), look, m_side);
    currentMapper()->SetInputData(data);
}

void PartProfileObject::rememberSource(const QString& fileId, const PartDimensions* partDims)
{
    m_fileId = fileId;
    m_partDims = partDims;
}

void PartProfileObject::setDimensionSet(DimensionSet* set)
{
    // The old set is deleted before the new one is stored, so the argument must be a different set
    // or null.
    if (m_dimensionSet) {
        disconnect(m_relay);
        delete m_dimensionSet;
    }
    m_dimensionSet = set;
    if (set)
        m_relay = connect(set, &SceneItem::changed, this, &SceneItem::changed);
}

void PartProfileObject::finishUpdate(const PartDimensions& dims)
{
    // Every refresh runs the update again; turning over each time would walk the
    // profile one thickness further down per refresh.
    if (dims.flip && !m_turnedOver && !isPoseLocked()) {
        // With a thickness of 10 the profile's top at y = 0 ends up at -10 and its lower end at 0.
        // While the pose is locked the flag stays false, so a later update can still make the
        // turn.
        translateBy(Vector3f(0.0f, float(-dims.thickness), 0.0f));
        rotateBy(Vector3f(0.0f, profileFlipAngle, profileFlipAngle));
        m_turnedOver = true;
    }
    applyPose();
}

void PartProfileObject::update(const QString& /*fileId*/, const PartDimensions* /*partDims*/)
{
}

int PartProfileObject::doRefresh()
{
    if (m_partDims)
        update(m_fileId, m_partDims);
    return 1;
}

// The ids must run round the quad's edge, as VTK joins them in the order given.
void insertQuadCell(vtkCellArray* cells, int a, int b, int c, int d)
{
    const vtkIdType ids[4] = {a, b, c, d};
    cells->InsertNextCell(4, ids);
}

void insertLineCell(vtkCellArray* cells, int a, int b)
{
    const vtkIdType ids[2] = {a, b};
    cells->InsertNextCell(2, ids);
}

} // namespace hmi::view3d

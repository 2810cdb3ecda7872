/*
 * Draws the gates of a scan as three parts: dashed paths, coloured gate stretches and level
 * crosses. setSource collects the gate records and rebuild turns them into geometry through
 * drawRecord, so a new binding shows only after a rebuild. collectGates is handed the refreshGates
 * slot, which runs both steps again with the stored names. Colours are kept per line, so every
 * line added to the ranges or markers needs its own colour tuple.
 */
#include "view3d/beamrangeobject.h"

#include "base/exception.h"
#include "base/logger.h"
#include "view3d/beampaths_p.h"
#include "view3d/beamsource.h"
#include "view3d/look.h"
#include "view3d/partprofileobject.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkUnsignedCharArray.h>

#include <cmath>
#include <typeinfo>

namespace hmi::view3d {

namespace {

// Lengths this close to zero leave a path undrawn.
constexpr double rangeZeroLength = 1e-6;
constexpr char rangeColourName[] = "ranges";

vtkSmartPointer<vtkUnsignedCharArray> rangeColourArray()
{
    auto colours = vtkSmartPointer<vtkUnsignedCharArray>::New();
    colours->SetNumberOfComponents(3);
    colours->SetName(rangeColourName);
    return colours;
}

// Repeats the record's colour once for each line just added, as cell data is matched to cells by
// index.
void rangeAppendColour(vtkUnsignedCharArray* colours, const GateRecord& record, int times)
{
    const unsigned char rgb[3] = {record.red, record.green, record.blue};
    for (int i = 0; i < times; ++i)
        colours->InsertNextTypedTuple(rgb);
}

} // namespace

// Points and lines for each of the three parts. The dashed paths have no colour array, since they
// share the one colour of pathLook.
struct BeamRangeObject::Private
{
    vtkSmartPointer<vtkPoints> pathPoints = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkPoints> rangePoints = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkPoints> markerPoints = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkCellArray> rangeLines = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkCellArray> pathLines = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkCellArray> markerLines = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkUnsignedCharArray> rangeColours = rangeColourArray();
    vtkSmartPointer<vtkUnsignedCharArray> markerColours = rangeColourArray();
};

const Look& BeamRangeObject::pathLook()
{
    // Built on the first call and shared by all objects from then on.
    static const Look look = [] {
        Look dashed;
        dashed.colour = {1.0, 0.5, 0.0};
        dashed.ambient = 0.6;
        dashed.diffuse = 0.4;
        dashed.lineWidth = 2.0f;
        return dashed;
    }();
    return look;
}

BeamRangeObject::BeamRangeObject(BeamSource* source, bool useExtraPath)
    : d(std::make_unique<Private>())
    , m_source(source)
    , m_useExtraPath(useExtraPath)
{
    const auto addPart = [this](vtkPoints* points, vtkCellArray* lines, vtkUnsignedCharArray* colours) {
        auto polyData = vtkSmartPointer<vtkPolyData>::New();
        polyData->SetPoints(points);
        polyData->SetLines(lines);
        // Cell data rather than point data: a whole line takes the gate's colour.
        if (colours)
            polyData->GetCellData()->SetScalars(colours);
        vtkActor* actor = addTransformedActorPart();
        currentTransformFilter()->SetInputData(polyData);
        currentTransformFilter()->Update();
        return actor;
    };
    // The parts are added in the order of the Part enum, which is how they are told apart by
    // index; a new part belongs at the same place in both.
    applyLook(addPart(d->pathPoints, d->pathLines, nullptr), pathLook());
    Look range;
    range.lineWidth = 3.0f;
    applyLook(addPart(d->rangePoints, d->rangeLines, d->rangeColours), range);
    Look marker;
    marker.lineWidth = 15.0f;
    applyLook(addPart(d->markerPoints, d->markerLines, d->markerColours), marker);
}

BeamRangeObject::~BeamRangeObject() = default;

vtkPoints* BeamRangeObject::pathPoints() const
{
    return d->pathPoints;
}

vtkCellArray* BeamRangeObject::pathLines() const
{
    return d->pathLines;
}

vtkPoints* BeamRangeObject::rangePoints() const
{
    return d->rangePoints;
}

vtkCellArray* BeamRangeObject::rangeLines() const
{
    return d->rangeLines;
}

vtkUnsignedCharArray* BeamRangeObject::rangeColours() const
{
    return d->rangeColours;
}

vtkPoints* BeamRangeObject::markerPoints() const
{
    return d->markerPoints;
}

vtkCellArray* BeamRangeObject::markerLines() const
{
    return d->markerLines;
}

vtkUnsignedCharArray* BeamRangeObject::markerColours() const
{
    return d->markerColours;
}

bool BeamRangeObject::rebuild()
{
    for (vtkPoints* points : {d->pathPoints.Get(), d->rangePoints.Get(), d->markerPoints.Get()})
        clearPoints(points);
    for (vtkCellArray* cells : {d->pathLines.Get(), d->rangeLines.Get(), d->markerLines.Get()})
        clearCells(cells);
    d->rangeColours->Reset();
    d->markerColours->Reset();
    // For scan kinds 1, 3 and 5 the second probe draws no gates. The arrays were cleared before
    // this test, so earlier geometry disappears as well.
    if (!(m_source->isOddBeamMode() && m_source->secondProbe())) {
        for (const GateRecord& record : m_gates)
            drawRecord(record);
    }
    // Marked again because drawRecord inserts after the clearing above.
    for (vtkPoints* points : {d->pathPoints.Get(), d->rangePoints.Get(), d->markerPoints.Get()})
        points->Modified();
    d->rangeColours->Modified();
    d->markerColours->Modified();
    return true;
}

void BeamRangeObject::drawRecord(const GateRecord& record)
{
    PathPolyline path;
    if (m_useExtraPath) {
        path = m_source->normalPath();
    } else {
        // The path index is the gate's, which the user sets: a law the scan does not
        // have draws nothing.
        if (record.pointSetting < 0 || record.pointSetting >= m_source->rayCount())
            return;
        // The trimmed path keeps the lengths of the whole ray, on which the gate's values are
        // measured. If 10 is cut off, the path starts at length 10, and a gate from 5 to 20 is
        // drawn from 10 to 20.
        path = trimmedPath(m_source->rayAt(record.pointSetting), m_source->scanValueB());
    }
    const double length = pathEndLength(path);
    if (path.isEmpty() || std::abs(length) <= rangeZeroLength)
        return;
    appendDashes(d->pathPoints, d->pathLines, path, dashLength);

    // Both ends are limited to the path's end. On a path ending at 40 a gate from 30 to 50 shows
    // 30 to 40, while one from 45 to 50 becomes 40 to 40 and is left out.
    const double start = std::min(record.start, length);
    const double end = std::min(record.end, length);
    if (end > start) {
        // A stretch over bends becomes several lines, so the difference in cell count says how
        // many colours to add.
        const int before = int(d->rangeLines->GetNumberOfCells());
        appendPolyline(d->rangePoints, d->rangeLines, pathBetween(path, start, end));
        rangeAppendColour(d->rangeColours, record, int(d->rangeLines->GetNumberOfCells()) - before);
    }

    if (record.level > 0.0) {
        // The last point of the stretch up to the level is the point at the level. A level before
        // the start of a trimmed path falls on its first point, one past the end on its last.
        const Vector3f centre = pathBetween(path, 0.0, std::min(record.level, length)).last().point;
        const int first = int(d->markerPoints->GetNumberOfPoints());
        for (int axis = 0; axis < 3; ++axis) {
            for (const double side : {-markerHalfSize, markerHalfSize}) {
                double p[3] = {double(centre.x()), double(centre.y()), double(centre.z())};
                p[axis] += side;
                d->markerPoints->InsertNextPoint(p);
            }
            // Two points per axis, in order: x uses first and first + 1, y first + 2 and first +
            // 3, z first + 4 and first + 5. Each arm is twice markerHalfSize long, 4.
            insertLineCell(d->markerLines, first + 2 * axis, first + 2 * axis + 1);
        }
        // One colour for each of the three arms.
        rangeAppendColour(d->markerColours, record, 3);
    }
}

void BeamRangeObject::setSource(const QString& scanName, const QString& fileId)
{
    // refreshGates passes these same members as the arguments, so neither may be cleared before it
    // has been assigned.
    m_fileId = fileId;
    m_scanName = scanName;
    // Emptied before collecting, so a failure leaves no gates of the previous binding.
    m_gates.clear();
    QString failure;
    try {
        m_gates = collectGates(fileId, scanName, m_useExtraPath, this, SLOT(refreshGates()));
    } catch (const Exception& e) {
        failure = QStringLiteral("The 3D view shows no gates of scan %1 in file %2: %3")
                      .arg(scanName, fileId, e.message());
    } catch (const std::bad_cast&) {
        failure = QStringLiteral("The 3D view shows no gates of scan %1 in file %2: a gate's node is of another class")
                      .arg(scanName, fileId);
    }
    // Every edit of the scan's nodes collects again: one line while the same failure lasts.
    if (!failure.isEmpty() && failure != m_loggedFailure)
        logError(failure);
    // Success stores an empty text, so the same failure is logged again if it returns after a good
    // collection.
    m_loggedFailure = failure;
}

bool BeamRangeObject::refreshGates()
{
    // Until setSource has been given a file id there are no names to collect with.
    if (m_fileId == QLatin1String(unboundFileId))
        return false;
    setSource(m_scanName, m_fileId);
    // Reached from queued tree notifications: a source that cannot answer leaves the
    // drawing as it was.
    try {
        rebuild();
    } catch (const Exception& e) {
        logError(QStringLiteral("The 3D view could not draw the gates of scan %1: %2").arg(m_scanName, e.message()));
    }
    // Sent after a failed drawing too, because the records have been collected anew in any case.
    notifyChanged();
    return true;
}

} // namespace hmi::view3d

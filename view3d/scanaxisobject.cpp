/*
 * Draws the path an encoder-driven scan takes over a part, as polygons in VTK. Data flows one way:
 * updateFromFile copies the configuration into a ScanAxisLayout, rebuildGeometry turns that layout
 * into points and cells, and the part transforms then shift and turn the result by the setup's
 * offsets. Strips, arrows and bands index one shared point list, so their cell lists are emptied
 * and refilled together with it. Changes in the configuration come back through markDirty, and
 * rebuild then repeats the read. The scan direction runs along z, the index direction along x or,
 * on a curved part, around its axis.
 */
#include "view3d/scanaxisobject.h"

#include "view3d/look.h"
#include "view3d/vtkview3dwidget_p.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/pathnumerics.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/probeplacementnode.h"
#include "model/config/scanarrays.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTransformPolyDataFilter.h>

#include <Eigen/Geometry>

#include <cmath>

namespace hmi::view3d {

namespace {
using Matrix4 = Eigen::Matrix4f;

constexpr double stripShade = 0.5;  // the strips' green and blue, the bands' opacity
constexpr double stripAmbient = 0.4;
constexpr double markAmbient = 0.6;
constexpr double plainSpecularPower = 1.0; // no marker: the views restyle the path freely
constexpr double bandGreen = 0.9;
constexpr double bandBlue = 0.3;
// Strip scaling turns the templates' y = 1 into 0.1 and the placement adds 1, so strips lie at y =
// 1.1. Bands are scaled to 0 in y and stay at 1.0, which keeps the two layers out of one plane.
constexpr float stripLift = 0.1f;
constexpr char updateFailedText[] = "Scan axes: the encoder setup cannot be read: ";
constexpr char cappedText[] = "Scan axes: %1 index lines asked for, the first %2 drawn";

// The templates, in the strips' unit frame (y = 1 lifts them off the surface).
const Vector3f squareCorners[4] = {{-1, 1, 0}, {1, 1, 0}, {1, 1, 1}, {-1, 1, 1}};
const Vector3f arrowheadEnd[3] = {{1, 1, 0}, {0, 1, 1}, {-1, 1, 0}};   // apex at z = 1
const Vector3f arrowheadStart[3] = {{0, 1, 0}, {1, 1, 1}, {-1, 1, 1}}; // apex at z = 0
const Vector3f turnMarker[3] = {{1, 1, 0.5f}, {-1, 1, 1}, {-1, 1, 0}};

Matrix4 translation(float x, float y, float z)
{
    Matrix4 m = Matrix4::Identity();
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

Matrix4 scaling(float x, float y, float z)
{
    Matrix4 m = Matrix4::Identity();
    m(0, 0) = x;
    m(1, 1) = y;
    m(2, 2) = z;
    return m;
}

// The turn about the part's axis, (0, 0, 1) through (0, -radius, 0).
Matrix4 partAxisTurn(double angle, double radius)
{
    // Map reads the 16 floats column by column, Eigen's default layout, and the return copies them
    // before the local array goes.
    const std::array<float, 16> m = rotationAboutAxis(float(angle), Vector3f(0, 0, 1), Vector3f(0, -float(radius), 0));
    return Eigen::Map<const Matrix4>(m.data());
}

// m has to be affine: the fourth component is dropped, not divided out.
Vector3f apply(const Matrix4& m, const Vector3f& p)
{
    return (m * p.homogeneous()).head<3>();
}

vtkIdType insertPoint(vtkPoints* points, const Vector3f& p)
{
    return points->InsertNextPoint(double(p.x()), double(p.y()), double(p.z()));
}

void addTriangle(vtkCellArray* cells, vtkPoints* points, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const vtkIdType ids[3] = {insertPoint(points, a), insertPoint(points, b), insertPoint(points, c)};
    cells->InsertNextCell(3, ids);
}

void addQuad(vtkCellArray* cells, vtkPoints* points, const Vector3f& a, const Vector3f& b, const Vector3f& c,
             const Vector3f& e)
{
    const vtkIdType ids[4] = {insertPoint(points, a), insertPoint(points, b), insertPoint(points, c),
                              insertPoint(points, e)};
    cells->InsertNextCell(4, ids);
}

void addTemplateTriangle(vtkCellArray* cells, vtkPoints* points, const Matrix4& m, const Vector3f (&t)[3])
{
    addTriangle(cells, points, apply(m, t[0]), apply(m, t[1]), apply(m, t[2]));
}

// The quadrilateral from the start edge of one frame to the end edge of the other.
void addStrip(vtkCellArray* cells, vtkPoints* points, const Matrix4& start, const Matrix4& end)
{
    addQuad(cells, points, apply(start, squareCorners[3]), apply(start, squareCorners[2]), apply(end, squareCorners[1]),
            apply(end, squareCorners[0]));
}
} // namespace

struct ScanAxisObject::Private
{
    vtkSmartPointer<vtkPoints> points = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkCellArray> stripCells = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkCellArray> bandCells = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkCellArray> arrowCells = vtkSmartPointer<vtkCellArray>::New();
    vtkSmartPointer<vtkSphereSource> originSphere = vtkSmartPointer<vtkSphereSource>::New();
    vtkSmartPointer<vtkPolyData> data[3];
};

ScanAxisObject::ScanAxisObject()
    : d(std::make_unique<Private>())
{
    // The order follows the Part enum: strips, arrows, bands, then the sphere added last.
    // setVisible addresses the sphere by its enum value, so adding the parts in another order
    // would keep the wrong one on screen.
    vtkCellArray* cells[3] = {d->stripCells, d->arrowCells, d->bandCells};
    const Look looks[3] = {
        {{1.0, stripShade, stripShade}, 1.0, stripAmbient, 1.0, plainSpecularPower, 1.0f, false},
        {{1.0, 1.0, 1.0}, 1.0, markAmbient, 1.0, plainSpecularPower, 1.0f, false},
        {{originRadius, bandGreen, bandBlue}, stripShade, markAmbient, 1.0, plainSpecularPower, 1.0f, false},
    };
    for (int i = 0; i < 3; ++i) {
        d->data[i] = vtkSmartPointer<vtkPolyData>::New();
        d->data[i]->SetPoints(d->points);
        d->data[i]->SetPolys(cells[i]);
        vtkActor* actor = addTransformedActorPart();
        // The part just added owns the current filter; its input has to be set before the next
        // part replaces it as current.
        currentTransformFilter()->SetInputData(d->data[i]);
        currentTransformFilter()->Update();
        applyLook(actor, looks[i]);
    }
    d->originSphere->SetCenter(0.0, 0.0, 0.0);
    d->originSphere->SetRadius(originRadius);
    vtkActor* origin = addTransformedActorPart();
    currentTransformFilter()->SetInputConnection(d->originSphere->GetOutputPort(0));
    currentTransformFilter()->Update();
    origin->GetProperty()->SetColor(0.0, 1.0, 0.0);
    origin->GetProperty()->SetSpecularPower(plainSpecularPower);
}

ScanAxisObject::~ScanAxisObject() = default;

vtkPoints* ScanAxisObject::points() const
{
    return d->points;
}

vtkCellArray* ScanAxisObject::stripCells() const
{
    return d->stripCells;
}

vtkCellArray* ScanAxisObject::bandCells() const
{
    return d->bandCells;
}

vtkCellArray* ScanAxisObject::arrowCells() const
{
    return d->arrowCells;
}

void ScanAxisObject::updateFromFile(const QString& fileId)
{
    // Work on a copy: m_layout changes only after the whole read has succeeded. A field this read
    // does not set keeps its last value.
    ScanAxisLayout read = m_layout;
    float scanOffset = 0.0f;
    float indexOffset = 0.0f;
    float turn = 0.0f;
    try {
        param::ParamSysLocker locker;
        model::ConfigNode* config = configOfOpenFile(fileId);
        model::EncoderSetupNode* encoder = config->encoderSetup();
        model::PartNode* part = config->part();
        model::PartFeature* item = part->currentItem();
        model::EncoderAxisNode* scanAxis = encoder->scanAxis();
        model::EncoderAxisNode* indexAxis = encoder->indexAxis();
        // Connect on a change of file only, since rebuild passes the same id again. The lookups
        // above have already succeeded, so a file whose lookup throws there does not become the
        // bound one.
        if (fileId != m_fileId) {
            m_fileId = fileId;
            part->shape()->connectChanged(this, SLOT(markDirty()));
            if (item)
                item->kind.connectChanged(this, SLOT(markDirty()));
            encoder->mode()->connectChanged(this, SLOT(markDirty()));
            for (model::EncoderAxisNode* axis : {scanAxis, indexAxis}) {
                axis->start()->connectChanged(this, SLOT(markDirty()));
                axis->step()->connectChanged(this, SLOT(markDirty()));
                axis->length()->connectChanged(this, SLOT(markDirty()));
            }
            indexAxis->source()->connectChanged(this, SLOT(markDirty()));
            for (param::Param* offset : {encoder->offsetX(), encoder->offsetY(), encoder->rotation()})
                offset->connectChanged(this, SLOT(markDirty()));
            config->scans()->connectChanged(this, SLOT(markDirty()));
        }

        read.curved = part->shape()->isValue1or2() && item && int(item->kind.value()) == 1;
        read.radius = read.curved ? part->radius()->value() : 0.0;

        if (!encoder->mode()->isValue1or2()) {
            read.mode = 0;
        } else {
            read.scanStart = float(scanAxis->start()->value());
            read.scanLength = scanAxis->length()->value();
            read.scanStep = scanAxis->step()->value();
            if (int(encoder->mode()->value()) == 2) {
                read.indexLength = indexAxis->length()->value();
                read.indexStart = indexAxis->start()->value();
                read.indexStep = indexAxis->step()->value();
                read.mode = int(indexAxis->source()->value()) == 2 ? 3 : 2;
            } else {
                // A line scan is a raster of one line: with length 0 the end equals the start, and
                // a step of 1.0 puts the next line past it. That step also gives the strip the
                // minimum half-width, as 1.0 - 0.5 is not above stripGap.
                read.indexLength = 0.0;
                read.indexStart = indexAxis->start()->value();
                read.indexStep = 1.0;
                read.mode = 1;
            }
            // The pass of the last phased-array scan of the list.
            for (param::Param* child : config->scans()->children()) {
                auto* entry = dynamic_cast<model::ScanEntry*>(child);
                model::ScanNode* scan = entry ? entry->scanObject() : nullptr;
                if (!scan || !scan->isKind1())
                    continue;
                model::BeamOutlineTable& table = scan->beamTable();
                table.refresh();
                const QVector<model::BeamOutlineRecord> records = table.first();
                read.passWidth = model::vectorExtentMax(records) - model::vectorExtentMin(records);
                model::ProbeNode* probe = scan->probeRef().typedTarget();
                model::ProbePlacementNode* placement = probe ? probe->beam() : nullptr;
                if (!placement)
                    continue;
                read.passOffsetZ = placement->scanOffset.value();
                read.passOffsetX = placement->indexOffset.value();
                const double skew = placement->skew.value();
                if (skew != referenceSkew) {
                    // The pass's extent across the scan line, the probe turned about y.
                    const double angle = (referenceSkew - skew) * M_PI / 180.0;
                    // At skew 90 the records' extent stands as it is. For width 40 and skew 30 the
                    // angle is 60 degrees, x is -40 x 0.5 x 0.5 = -10 and the width becomes 20; at
                    // skew 0 it shrinks to nearly 0.
                    const double x = -read.passWidth * skewWidthFactor * std::cos(angle);
                    read.passWidth = 2.0 * std::abs(x);
                }
                placement->scanOffset.connectChanged(this, SLOT(markDirty()));
                placement->indexOffset.connectChanged(this, SLOT(markDirty()));
                table.connectChanged(this, SLOT(markDirty()));
            }
        }
        scanOffset = float(encoder->offsetY()->value());
        indexOffset = float(encoder->offsetX()->value());
        turn = float(encoder->rotation()->value());
    } catch (const Exception& e) {
        logError(QLatin1String(updateFailedText) + e.message());
        return;
    }
    d->originSphere->SetCenter(0.0, 0.0, 0.0);
    // The layout has to be stored before rebuildGeometry reads it. placeAllParts adds to the
    // transforms the parts already have, so they are reset first; without that each update would
    // move the path by the offsets once more.
    m_layout = read;
    rebuildGeometry();
    resetAllParts();
    placeAllParts(Vector3f(indexOffset, 0.0f, -scanOffset), Vector3f(0.0f, -turn, 0.0f), Vector3f::Zero());
}

bool ScanAxisObject::rebuild()
{
    if (m_fileId != QLatin1String(unboundFileId))
        updateFromFile(m_fileId);
    return true;
}

void ScanAxisObject::setVisible(const bool& visible)
{
    SceneObject::setVisible(visible);
    if (!visible) {
        // The base call has just hidden the sphere with the rest, so it is switched on again
        // afterwards. Its flag has to be true as well, because placePart and applyPose skip parts
        // whose flag is false.
        setPartVisible(OriginPart, true);
        vtkObjectAt(OriginPart)->SetVisibility(1);
    }
}

void ScanAxisObject::setLayout(const ScanAxisLayout& layout)
{
    // Lasts until the next successful rebuild of a bound file, which reads the configuration over
    // it.
    m_layout = layout;
    rebuildGeometry();
}

double ScanAxisObject::stripHalfWidth(double indexStep)
{
    // A step of 5 gives 4.5 x 0.5 = 2.25, a step of 10 exceeds the limit with 9.5 and gives 4.0,
    // and a step of 1 leaves 0.5, not above stripGap, and gives 1.0. NaN fails both comparisons
    // and also ends at 1.0.
    const double w = indexStep - stripGap;
    if (w > stripWidthLimit)
        return stripWidthLimit * widthFactor;
    if (w > stripGap)
        return w * widthFactor;
    return minimumHalfWidth;
}

void ScanAxisObject::rebuildGeometry()
{
    // Cells hold ids into the shared points, so all four containers are emptied together. Reset
    // keeps the allocated memory for the next fill.
    d->points->Reset();
    d->stripCells->Reset();
    d->bandCells->Reset();
    d->arrowCells->Reset();
    const ScanAxisLayout& l = m_layout;
    if (l.mode != 0) {
        const float strip = float(stripHalfWidth(l.indexStep));
        const float band = float(l.passWidth * widthFactor);
        const Matrix4 stripScale = scaling(strip, stripLift, strip);
        const Matrix4 bandScale = scaling(band, 0.0f, band);
        // With scanStart 0, scanLength 100 and a half-width of 2.25, a flat line's strip runs from
        // z = 2.25 to z = -100, so travel from start to finish is towards -z.
        const Matrix4 startPlacement = translation(0.0f, 1.0f, l.scanStart);
        const Matrix4 endPlacement = translation(0.0f, 1.0f, -(l.scanStart + float(l.scanLength)));
        const double end = l.indexStart + l.indexLength;
        // A step that is not a positive number draws the first line only; a step tiny
        // against the axis draws the first maximumLineCount lines.
        const bool stepping = std::isfinite(l.indexStep) && l.indexStep > 0.0;
        // Rounding can push the last line past the end: 3 x 0.1 is 0.30000000000000004, above a
        // length of 0.3. A millionth of a step lets that line through without admitting another.
        const double tolerance = stepping ? l.indexStep * 1e-6 : 0.0;
        const auto lineAt = [&](qint64 i) { return i == 0 ? l.indexStart : l.indexStart + double(i) * l.indexStep; };
        const auto drawn = [&](qint64 i) {
            return (i == 0 || stepping) && i < maximumLineCount && lineAt(i) <= end + tolerance;
        };
        // Lines outnumber intervals by one: length 10000 at step 1 asks for 10001, so a quotient
        // equal to the cap is already over it. The warning appears once and is armed again when a
        // later layout fits.
        if (stepping && std::isfinite(end) && std::isfinite(l.indexStart)
            && (end - l.indexStart) / l.indexStep >= double(maximumLineCount)) {
            if (!m_capLogged)
                logWarning(QString::fromLatin1(cappedText)
                               .arg((end - l.indexStart) / l.indexStep + 1.0, 0, 'g', 6)
                               .arg(maximumLineCount));
            m_capLogged = true;
        } else {
            m_capLogged = false;
        }
        bool forward = true;
        for (qint64 i = 0; drawn(i); ++i) {
            const double q = lineAt(i);
            Matrix4 line;
            Matrix4 bandFrame;
            Matrix4 step;
            if (l.curved) {
                // Index positions are arc lengths on a curved part, so dividing by the radius
                // gives the turn in radians: 50 on a radius of 100 is 0.5.
                line = partAxisTurn(-q / l.radius, l.radius);
                bandFrame = partAxisTurn(-(q + l.passOffsetX) / l.radius, l.radius)
                            * translation(0.0f, 0.0f, -float(l.passOffsetZ));
                step = partAxisTurn(l.indexStep / l.radius, l.radius);
            } else {
                line = translation(float(q), 0.0f, 0.0f);
                bandFrame = translation(float(q + l.passOffsetX), 0.0f, -float(l.passOffsetZ));
                step = translation(float(l.indexStep), 0.0f, 0.0f);
            }
            // Read the products from right to left: the template is scaled, moved to an end of the
            // scan line, then carried to its index position.
            const Matrix4 start = line * startPlacement * stripScale;
            const Matrix4 finish = line * endPlacement * stripScale;
            addStrip(d->stripCells, d->points, start, finish);
            addStrip(d->bandCells, d->points, bandFrame * startPlacement * bandScale,
                     bandFrame * endPlacement * bandScale);
            if (forward || l.mode == 3)
                addTemplateTriangle(d->arrowCells, d->points, start, arrowheadStart);
            else
                addTemplateTriangle(d->arrowCells, d->points, finish, arrowheadEnd);
            const Matrix4& turnSide = forward || l.mode == 3 ? finish : start;
            // The last line has no successor, so it gets neither turn marker nor joint. A line
            // scan therefore yields 11 points: 4 for the strip, 4 for the band and 3 for the
            // arrowhead.
            if (drawn(i + 1)) {
                if (l.mode != 3)
                    addTemplateTriangle(d->arrowCells, d->points, turnSide, turnMarker);
                const Matrix4 next = step * turnSide;
                addQuad(d->stripCells, d->points, apply(turnSide, squareCorners[3]), apply(next, squareCorners[2]),
                        apply(next, squareCorners[1]), apply(turnSide, squareCorners[0]));
            }
            forward = !forward;
        }
    }
    // Inserting points and cells does not update VTK's modification times; without these calls the
    // transform filters would keep their old output.
    d->points->Modified();
    d->stripCells->Modified();
    d->bandCells->Modified();
    d->arrowCells->Modified();
    for (const auto& data : d->data)
        data->Modified();
    applyPose();
}

} // namespace hmi::view3d

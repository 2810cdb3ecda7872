#include "model/state/pointleaves.h"

#include "model/config/probenode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/state/cursorlookup.h"
#include "model/state/cursornode.h"
#include "model/state/partarclength.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/viewnode.h"
#include "param/paramhandle.h"
#include "param/paramsys.h"
#include "param/transformset.h"

#include "base/exception.h"
#include "base/logger.h"

#include <cmath>
#include <limits>
#include <utility>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamHandle;
using hmi::param::ParamSysLocker;
using hmi::param::TransformSet;

namespace {

using Triple = std::array<double, 3>;

CursorMeasurements* framePointOf(const Param* leaf)
{
    return leaf->parentAs<CursorMeasurements>();
}

CursorNode* pointFramesCursorOrNull(CursorMeasurements* point)
{
    try {
        return findAncestorOfType(point);
    } catch (const Exception&) {
        return nullptr;
    }
}

QVector3D toVector(const Triple& p)
{
    return QVector3D(float(p[0]), float(p[1]), float(p[2]));
}

Triple fromVector(const QVector3D& v)
{
    return {v.x(), v.y(), v.z()};
}

// The scan point as floats, as the frames take it.
Triple scanPointOf(CursorMeasurements* point)
{
    const PointPosition& record = point->position();
    return fromVector(toVector({record.value3, record.value4, record.value5}));
}

// The path of the point's record on a scan that follows sound paths; none (the leaf is
// not computed) for a record outside the scan's paths.
const PathPolyline* pathOf(CursorMeasurements* point)
{
    ScanValuesRecord* values = ScanValuesRecord::of(cursorScanOf(point));
    RecordTableParam<PathPolyline>& paths = values->pathList();
    paths.refresh();
    const int i = point->pathIndex->value();
    if (i < 0 || i >= paths.count())
        return nullptr;
    return &paths.records()[i];
}

// The point's place on its path, in the part's axes: before the path (or at a distance
// that is not a number) its first point, beyond it its last; none on an empty path.
std::optional<Triple> pathPointOf(CursorMeasurements* point, const PathPolyline& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const double distance = point->pathDistance->value();
    try {
        return swapAxes(pointAt(path, distance));
    } catch (const Exception& e) {
        if (e.code() != InternalError)
            throw;
    }
    return swapAxes(distance > 0.0 ? path.last().point : path.first().point);
}

} // namespace

void logComputationFailure(const Param* leaf, const QString& text)
{
    logError(QStringLiteral("%1: not computed: %2").arg(leaf->path(), text));
}

std::optional<qint32> truncatedInt32(double value)
{
    const double t = std::trunc(value);
    if (!std::isfinite(t) || t < double(std::numeric_limits<qint32>::min())
        || t > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(t);
}

ParamHandle pointTransformHandle(CursorMeasurements* point, Param* /*frameNode*/)
{
    return findAncestorOfType(point)->transformRef(0);
}

ParamHandle pointFrameHandle(CursorMeasurements* point)
{
    return findAncestorOfType(point)->frameHandle(0);
}

QMatrix4x4 scanRecordMatrix(CursorMeasurements* point)
{
    const ParamHandle handle = findAncestorOfType(point)->scanRecordHandle(0);
    if (!handle.frame)
        return QMatrix4x4();
    handle.frame->refresh();
    return handle.frame->frameMatrix();
}

Triple mapPoint(const ParamHandle& handle, const Triple& p)
{
    if (!handle.frame)
        return p;
    return fromVector(handle.frame->mapLocal(toVector(p)));
}

Triple mapChain(const ParamHandle& handle, const Triple& p)
{
    return fromVector(handle.mapFromGlobal(toVector(p)));
}

// --- the point's frame ----------------------------------------------------------------------

bool PointFrame::recompute()
{
    auto* point = parentAs<CursorMeasurements>();
    QMatrix4x4& matrix = frameMatrixRef();
    matrix.setToIdentity();
    matrix.translate(float(point->pointX->value()), float(point->pointY->value()));
    return true;
}

// --- frameX and frameY --------------------------------------------------------------------

FrameAxisLeaf::FrameAxisLeaf(CursorMeasurements* point, const QString& name, int axis)
    : DerivedLeaf<double>(point, name, true)
    , m_axis(axis)
{
    ParamSysLocker locker;
    addSource(axis == 0 ? static_cast<Param*>(point->pointX) : point->pointY);
    addSource(point->pointFrame);
    // The view the cursor shows decides the scan, whose probe decides the frame.
    if (CursorNode* cursor = pointFramesCursorOrNull(point))
        addDependency(&cursor->viewRef);
    followRecordFrame();
    computeLimits();
}

bool FrameAxisLeaf::followRecordFrame()
{
    ParamSysLocker locker;
    CursorNode* cursor = pointFramesCursorOrNull(framePointOf(this));
    Param* frame = cursor ? cursor->scanRecordFrameOrNull() : nullptr;
    Param* choice = cursor ? cursor->scanProbeReferenceOrNull() : nullptr;
    ViewNode* view = cursor ? cursor->view() : nullptr;
    Param* shownScan = view ? &view->scanName : nullptr;
    bool changed = false;
    for (auto [held, wanted] : {std::pair{&m_recordFrame, frame}, std::pair{&m_frameChoice, choice},
                                std::pair{&m_viewScan, shownScan}}) {
        if (held->data() == wanted)
            continue;
        if (held->data() && !held->data()->isDestroying())
            removeDependency(held->data());
        *held = wanted;
        if (wanted)
            addDependencyOnce(wanted);
        changed = true;
    }
    return changed;
}

std::array<double, 2> frameLimits(const QMatrix4x4& s, double lower, double upper, int axis)
{
    std::array<double, 2> limits{};
    const double ends[2] = {lower, upper};
    for (int k = 0; k < 2; ++k) {
        QMatrix4x4 m;
        m.translate(axis == 0 ? float(ends[k]) : 0.0f, axis == 0 ? 0.0f : float(ends[k]));
        const QVector3D at = (s * m).map(QVector3D());
        limits[size_t(k)] = axis == 0 ? at.x() : at.y();
    }
    return limits;
}

std::optional<double> framePositionFor(const QMatrix4x4& s, double v, int axis)
{
    bool invertible = false;
    const QMatrix4x4 inverse = s.inverted(&invertible);
    // A frame that flattens an axis has no position to give back for the value.
    if (!invertible)
        return std::nullopt;
    const QVector3D q = inverse.map(axis == 0 ? QVector3D(float(v), 0, 0) : QVector3D(0, float(v), 0));
    return axis == 0 ? q.x() : q.y();
}

double wholeArcLength(double length)
{
    return std::trunc(std::fabs(length));
}

void FrameAxisLeaf::computeLimits()
{
    computeLogged(this, [this] {
        CursorMeasurements* point = framePointOf(this);
        Param* leaf = m_axis == 0 ? static_cast<Param*>(point->pointX) : point->pointY;
        auto* coordinate = static_cast<hmi::param::ValueLeaf<double>*>(leaf);
        const std::array<double, 2> limits =
            frameLimits(scanRecordMatrix(point), coordinate->minimum(), coordinate->maximum(), m_axis);
        m_limits[0] = limits[0];
        m_limits[1] = limits[1];
        return true;
    });
}

bool FrameAxisLeaf::recompute() const
{
    return computeLogged(this, [this] {
        CursorMeasurements* point = framePointOf(this);
        const QMatrix4x4 s = scanRecordMatrix(point);
        point->pointFrame->refresh();
        const QVector3D at = (s * point->pointFrame->frameMatrix()).map(QVector3D());
        store(m_axis == 0 ? at.x() : at.y());
        return true;
    });
}

void FrameAxisLeaf::dependencyChanged(Param* source)
{
    // A move of the point leaves its frame where it is: the frame is looked for again only
    // when what chooses it (the cursor's view, the scan that view shows, the scan's probe)
    // or the frame itself changed, or while the point's sources go.
    const bool moved = source == &stamp() && !source->notificationsBlocked();
    const bool otherFrame = !moved && followRecordFrame();
    invalidate();
    // The limits are the view's limits seen from the frame: they move with it.
    if ((source && source->notificationsBlocked()) || otherFrame || (source && source == m_recordFrame))
        computeLimits();
}

bool FrameAxisLeaf::validate(QString& message) const
{
    if (!pointOwnerGate(this, message))
        return false;
    if (const auto* point = dynamic_cast<const CursorMeasurements*>(parentParam())) {
        const Param* source = m_axis == 0 ? static_cast<const Param*>(point->pointX) : point->pointY;
        if (!pointSourceCheck(source, message))
            return false;
    }
    return DerivedLeaf<double>::validate(message);
}

bool FrameAxisLeaf::setValue(const double& value)
{
    if (!std::isfinite(value))
        return false;
    try {
        ParamSysLocker locker;
        CursorMeasurements* point = framePointOf(this);
        const std::optional<double> position = framePositionFor(scanRecordMatrix(point), value, m_axis);
        if (!position) {
            logError(QStringLiteral("%1: the scan record's frame cannot be inverted: %2 is not set")
                         .arg(path(), QString::number(value)));
            return false;
        }
        if (m_axis == 0)
            point->pointX->setValue(*position);
        else
            point->pointY->setValue(*position);
        return true;
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: not set: %2").arg(path(), e.message()));
    }
    return false;
}

// --- framePoint and chainPoint ------------------------------------------------------------------

namespace {

// The arc length on the part from p to q along its scanning surface (the second form
// measures about p's centre of curvature).
std::optional<double> partArcLengthOf(CursorMeasurements* point, const Triple& p, const Triple& q, bool secondForm)
{
    const QVector3D a = toVector(p);
    const QVector3D b = toVector(q);
    return secondForm ? partArcLength2(point, a, b) : partArcLength(point, a, b);
}

// The arc length of a chain point's axis 0: from the path's first point to the point,
// less the wedge's reach for scans of kinds 0 and 1; whole numbers. The frames map in
// the part's axes; the arcs are measured on the walls, which lie in the axes the rays are
// traced in (the paths' own): each mapped point is swapped back before it is measured.
std::optional<double> chainArcLength(CursorMeasurements* point, const PathPolyline& path)
{
    const std::optional<Triple> onPath = pathPointOf(point, path);
    if (!onPath)
        return std::nullopt;
    const ParamHandle k = pointTransformHandle(point, nullptr);
    const Triple a = swapAxes(mapPoint(k, swapAxes(path.first().point)));
    const Triple b = swapAxes(mapPoint(k, *onPath));
    const std::optional<double> length = partArcLengthOf(point, a, b, false);
    if (!length || !std::isfinite(*length))
        return std::nullopt;
    double value = wholeArcLength(*length);
    ScanNode* scan = cursorScanOf(point);
    if (scan->isKind0or1()) {
        ProbeNode* probe = scan->probeRef().typedTarget();
        if (!probe)
            throw Exception(QStringLiteral("the scan has no probe"), NotFoundError);
        WedgeNode* wedge = probe->wedge();
        wedge->referenceFrame.refresh();
        const hmi::param::Point3 reference = wedge->referencePoint.value();
        // The wedge's reach is measured in the plane of the path's first point (z is
        // the scan axis in the walls' axes).
        Triple c = swapAxes(mapPoint(k, {reference.x, reference.y, reference.z}));
        c[2] = a[2];
        const std::optional<double> reach = partArcLengthOf(point, a, c, true);
        if (!reach || !std::isfinite(*reach))
            return std::nullopt;
        value -= wholeArcLength(*reach);
    }
    return value;
}

} // namespace

std::optional<double> pathDepthOf(CursorMeasurements* point)
{
    const PathPolyline* path = pathOf(point);
    if (!path)
        return std::nullopt;
    const std::optional<Triple> onPath = pathPointOf(point, *path);
    if (!onPath)
        return std::nullopt;
    const Triple p = *onPath;
    const ParamHandle h = pointTransformHandle(point, point->pointFrame);
    // The frames map in the part's axes (depth along z); the part's walls lie in the
    // axes its rays are traced in (depth along -y): the point goes into the walls' axes
    // to be projected, and back.
    const Triple a = mapPoint(h, p);
    const Triple b = swapAxes(fromVector(partSurfacePoint(point, toVector(swapAxes(a)))));
    const Triple c = mapChain(h, b);
    return std::sqrt((c[0] - p[0]) * (c[0] - p[0]) + (c[1] - p[1]) * (c[1] - p[1]) + (c[2] - p[2]) * (c[2] - p[2]));
}

FrameCoordinateLeaf::FrameCoordinateLeaf(CursorMeasurements* point, const QString& name, int set, int axis)
    : DerivedLeaf<double>(point, name, true)
    , m_set(set)
    , m_axis(axis)
{
}

bool FrameCoordinateLeaf::recompute() const
{
    return computeLogged(this, [this] {
        CursorMeasurements* point = framePointOf(this);
        const ParamHandle h = pointTransformHandle(point, point->pointFrame);
        Triple value = mapPoint(h, scanPointOf(point));
        if (m_set == 2)
            value = mapChain(pointFrameHandle(point), value);
        if (m_axis != 0 || point->requiresKind6()) {
            store(value[size_t(m_axis)]);
            return true;
        }
        const PathPolyline* path = pathOf(point);
        if (!path)
            return false;
        std::optional<double> length;
        if (m_set == 1) {
            const std::optional<Triple> onPath = pathPointOf(point, *path);
            if (!onPath)
                return false;
            length = partArcLengthOf(point, Triple{0, 0, 0}, swapAxes(mapPoint(h, *onPath)), false);
        } else
            length = chainArcLength(point, *path);
        if (!length)
            return false;
        store(*length);
        return true;
    });
}

bool FrameCoordinateLeaf::validate(QString& message) const
{
    if (!pointOwnerGate(this, message))
        return false;
    const auto* point = dynamic_cast<const CursorMeasurements*>(parentParam());
    if (point && point->scanPoint && !pointSourceCheck(point->scanPoint->source(m_axis), message))
        return false;
    return DerivedLeaf<double>::validate(message);
}

bool FrameCoordinateLeaf::setValue(const double& value)
{
    if (!std::isfinite(value))
        return false;
    ParamSysLocker locker;
    CursorMeasurements* point = framePointOf(this);
    MeasurementPoint* set = m_set == 1 ? point->framePoint : point->chainPoint;
    Triple p;
    for (int axis = 0; axis < 3; ++axis) {
        p[size_t(axis)] = axis == m_axis ? value
                                         : static_cast<hmi::param::ValueLeaf<double>*>(set->source(axis))->value();
    }
    p = fromVector(toVector(p));
    const ParamHandle h = pointTransformHandle(point, point->pointFrame);
    if (m_set == 2)
        p = mapPoint(pointFrameHandle(point), p);
    const Triple r = mapChain(h, p);
    // A frame that cannot place the point leaves it where it is.
    if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2]))
        return false;
    point->setPosition(r[0], r[1], r[2]);
    return true;
}

} // namespace hmi::model

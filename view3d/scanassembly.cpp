/*
 * Computes and caches what one scan draws for one of its probes, and serves it to five child
 * objects. Changes in the configuration tree only set stale flags; the next getter that needs a
 * value refreshes it. The flags form a chain: new parameters bring new laws and make the coverage
 * corners stale, and new corners make the edge, fan and window paths stale. Paths are kept in the
 * wedge frame, traced in the scene and mapped back. Visibility, dimension mode and pose are handed
 * on to the children, and the dimensions are measured from the selected element of the path
 * object.
 */
#include "view3d/scanassembly.h"

#include "base/exception.h"
#include "base/logger.h"
#include "geometry/raytracer.h"
#include "geometry/surfaces.h"
#include "model/config/dualprobescan.h"
#include "model/config/partnode.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanbeamtables.h"
#include "model/config/scanlistnode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"
#include "param/prefssection.h"
#include "view3d/beamcoverage.h"
#include "view3d/beamcoverageobject.h"
#include "view3d/beamframes.h"
#include "view3d/beampathobject.h"
#include "view3d/beampointobject.h"
#include "view3d/beamrangeobject.h"
#include "view3d/beamsegmentsurfaceobject.h"
#include "view3d/lawgeometry.h"
#include "view3d/probereferenceline.h"

#include <vtkActor.h>

#include <algorithm>
#include <cmath>

namespace hmi::view3d {

using hmi::geometry::tracing::RayTracer;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The probe's frequency is stored in hertz: over this it is in kilohertz, so that a
// velocity in metres per second over it gives the wavelength in millimetres.
constexpr double frequencyDivisor = 1000.0;
// The preferences the builders read, with the values they take while there are none.
constexpr char pointLimitName[] = "sceneDetailLevel";
constexpr char repeatCountName[] = "partRepeatCount";
constexpr int pointLimitDefault = 30;
// Taken when the preference is missing or does not convert. Only a count of 2 or more has an
// effect, in buildEdgePaths, where it stretches a plate over that many thicknesses.
constexpr int repeatCountDefault = 1;

// The scan's element ranges: first and last element of the first probe, then the second's.
constexpr int firstElementChild = 52;
constexpr int lastElementChild = 53;
constexpr int secondFirstElementChild = 54;
constexpr int secondLastElementChild = 55;
// The element rays the scan traces for each probe.
constexpr int firstBeamPathsChild = 64;
constexpr int secondBeamPathsChild = 65;
// The length of the scan's range.
constexpr int rangeChild = 34;

// Tests for null at each step down the tree, so a missing root or section gives null. The
// temporary locker is gone after its own line: a caller that uses the node must hold a lock of its
// own, as the callers here do.
hmi::model::FileNode* assemblyFileOf(const QString& fileId)
{
    Param* root = ParamSysLocker().root();
    Param* files = root ? root->tryChild(QStringLiteral("files")) : nullptr;
    return files ? dynamic_cast<hmi::model::FileNode*>(files->tryChild(fileId)) : nullptr;
}

int preferenceValue(const char* name, int fallback)
{
    Param* root = ParamSysLocker().root();
    Param* prefs = root ? root->tryChild(QLatin1String(hmi::param::prefsSectionName)) : nullptr;
    Param* leaf = prefs ? prefs->tryChild(QLatin1String(name)) : nullptr;
    // Stays false both for a missing leaf and for a value that does not convert, and either one
    // gives the fallback. A stored 0 converts well and is returned as 0.
    bool ok = false;
    const int value = leaf ? leaf->toVariant().toInt(&ok) : 0;
    return ok ? value : fallback;
}

// How far the first law's beam runs from its source to its exit, in the role's half:
// the stretch the drawing cuts off the rays' starts.
double sourceToExit(const hmi::geometry::focal::LawTable& laws, bool secondProbe)
{
    if (laws.isEmpty())
        return 0.0;
    const hmi::geometry::focal::LawSide& half = laws.first().sides[secondProbe ? 1 : 0];
    const double length = (half.exitPoint - half.apertureCentre).norm();
    // A length that is infinite or not a number becomes 0, so that it does not spread into
    // scanValueB and the law conversion and tracing that take it.
    return std::isfinite(length) ? length : 0.0;
}

double sourceToExit(const hmi::model::ScanNode& scan, bool secondProbe)
{
    hmi::model::WedgeContactGeometry* geometry = hmi::model::pathGeometryOf(scan);
    if (!geometry)
        return 0.0;
    // The record is read only after this refresh, so the length belongs to the scan's present
    // geometry.
    geometry->refresh();
    return sourceToExit(geometry->record()->laws, secondProbe);
}

double doubleOf(Param* leaf)
{
    return leaf ? leaf->toVariant().toDouble() : 0.0;
}

// A path through the points of a flat x, y, z list in the configuration's axes, with the
// lengths a traced path carries.
PathPolyline pathOfFlatList(const QVector<double>& flat)
{
    PathPolyline path;
    path.reserve(flat.size() / 3);
    double length = 0.0;
    // An incomplete last triple is dropped: 8 values give two points. Three points that lie 3 and
    // then 4 apart get the segment lengths 0, 3 and 4 and the cumulative lengths 0, 3 and 7.
    for (int k = 0; k + 2 < flat.size(); k += 3) {
        PathPoint entry;
        entry.point = scenePointOf({flat[k], flat[k + 1], flat[k + 2]});
        entry.segmentLength = path.isEmpty() ? 0.0 : double((entry.point - path.last().point).norm());
        length += entry.segmentLength;
        entry.cumulativeLength = length;
        path.append(entry);
    }
    return path;
}

// What a path builder reads of the tree, taken under the tree lock the builder holds for
// its whole pass (the frames point into the tree).
struct BuildContext
{
    bool fileThere = false;
    RayTracer tracer;
    int pointLimit = pointLimitDefault;
    int repeatCount = repeatCountDefault;
    double thickness = 0.0;
    bool curvedPart = false;
    ResolvedBeamFrames frames;
};

// Runs under the lock its caller already holds. Without the file or its configuration the defaults
// remain and fileThere stays false, which each builder tests before it uses the frames.
void takeContext(BuildContext& context, const QString& fileId, const QString& scanName)
{
    hmi::model::FileNode* file = assemblyFileOf(fileId);
    if (!file || !file->config())
        return;
    context.fileThere = true;
    hmi::model::PartNode* part = file->config()->part();
    if (part) {
        context.tracer = part->geometry()->tracer();
        context.thickness = part->thickness()->value();
        const int shape = int(part->shape()->value());
        // Shapes 1 and 2 are the curved ones. refreshLaws and buildEdgePaths replace the tracer's
        // surfaces only while this is false; a curved part keeps the surfaces its geometry gave.
        context.curvedPart = shape == 1 || shape == 2;
    }
    context.pointLimit = preferenceValue(pointLimitName, pointLimitDefault);
    context.repeatCount = preferenceValue(repeatCountName, repeatCountDefault);
    context.frames = BeamFrames(fileId, scanName).resolve();
}

// Traced in the scene from `start` towards `aim`, brought back into the role's wedge frame
// point by point and put behind `front`.
PathPolyline tracedBack(const BuildContext& context, ResolvedBeamFrames& frames, bool role, const Vector3f& start,
                        const Vector3f& aim, double length, const Vector3f& front)
{
    PathPolyline traced;
    // Goes in as the limit and comes back as the number of points found, to which the path is then
    // cut.
    int count = context.pointLimit;
    const hmi::geometry::tracing::TraceRay ray = RayTracer::makeRay(start, aim, float(length));
    context.tracer.traceRays(&ray, 1, &count, &traced);
    traced.resize(count);
    PathPolyline path;
    path.reserve(count + 1);
    PathPoint first;
    // The front point is put in untraced. The points behind it keep the lengths the tracer gave
    // them, so the stretch from the front to the start of the trace is in no cumulative length.
    first.point = front;
    path.append(first);
    for (PathPoint point : traced) {
        point.point = frames.mapToWedge(point.point, role);
        path.append(point);
    }
    return path;
}

double separationOf(const Vector3f& a, const Vector3f& b)
{
    // Both points are widened to double before the subtraction, so the difference is not rounded
    // to float.
    return (toDouble3(a) - toDouble3(b)).norm();
}

} // namespace

// The assembly's caches with their stale flags. Each flag guards the values that one refresh or
// builder writes, and all of them start true so that the first getter computes.
struct ScanAssemblyData
{
    // Owned by the assembly and deleted in its destructor. The default constructor leaves the
    // slots null, so code that takes a slot directly has to test it.
    std::array<SceneObject*, ScanAssembly::ItemCount> items{};
    QString ownerFileId;
    // The assembly's, then those of the objects in slots 0, 3, 1, 2 and 4.
    std::array<bool, 6> visible{true, true, true, true, true, true};
    // Guards elementRays, while lawsDirty guards the laws together with their traced rays. A
    // conversion alone fills the laws but leaves lawsDirty as it was.
    bool raysDirty = true;
    bool lawsDirty = true;
    bool secondProbe = false;
    bool paramsDirty = true;
    bool coverageDirty = true;
    bool fanDirty = true;
    bool edgePathsDirty = true;
    bool windowPathsDirty = true;
    // Set by every parameter refresh: the normal path follows the parameters, and another
    // getter may have refreshed them first.
    bool normalPathDirty = true;
    QList<PathPolyline> elementRays;
    QVector<BeamLawGeometry> laws;
    int scanKind = 4;
    bool wedgeFlag = false;
    bool scanFlag = false;
    QString scanName;
    QString probeName;
    QString fileId;
    // The length of the scan's range, and after it the stretch from the first law's source to its
    // exit. bind sets both, and each completed law conversion sets them again.
    double scanValueA = 0.0;
    double scanValueB = 0.0;
    double partRadius = 0.0;
    Vector3f partAxisPoint = Vector3f::Zero();
    Vector3f partAxisDirection = Vector3f::Zero();
    double wedgeValue = 0.0;
    double probeValueA = 0.0;
    double probeValueB = 0.0;
    double scanValueC = 0.0;
    int probeKind = 0;
    int skipCount = 0;
    int coverageIndex = 0;
    int fanRayCount = ScanAssembly::fanRayCount;
    QList<PathPolyline> fanPaths;
    QList<PathPolyline> edgePaths;
    std::array<PathPolyline, 2> windowPaths;
    PathPolyline normalPath;
    CoverageCorners coverage;

    // The entry of `visible` that holds a slot's value.
    static int visibleIndexOf(int slot)
    {
        // Slot 3 is kept in entry 2, right behind slot 0 in entry 1, which moves slots 1 and 2 to
        // entries 3 and 4. Entry 0 is the assembly's own value, so no slot maps to it.
        static constexpr int indexOfSlot[ScanAssembly::ItemCount] = {1, 3, 4, 2, 5};
        return indexOfSlot[slot];
    }
    // Needs at least one law; the callers here test the list first.
    const BeamLawGeometry& law0() const { return laws.first(); }
    Vector3f ownSource(const BeamLawGeometry& law) const
    {
        return secondProbe ? law.sourcePointSecond : law.sourcePointFirst;
    }
};

// --- construction and binding ----------------------------------------------------------

ScanAssembly::ScanAssembly(const QString& probeName, const QString& scanName, const QString& fileId,
                           bool secondProbe)
    : DimensionedSceneObject(dimensionCount)
    , d(std::make_unique<ScanAssemblyData>())
{
    d->secondProbe = secondProbe;
    d->ownerFileId = fileId;
    d->fileId = fileId;
    d->scanName = scanName;
    d->probeName = probeName;
    d->coverage = CoverageCorners(scanName);
    d->fanPaths.reserve(fanRayCount);
    // Must come before createItems, which reads the scan kind found here. The other way round the
    // gate overlay would be made for the default kind 4.
    bind();
    createItems();
    // The two separations start hidden. buildDimensions puts entry 3 back to the visibility it
    // found, so it stays hidden until something else shows it.
    dimensionSet()->setEntryVisible(3, false);
    dimensionSet()->setEntryVisible(5, false);
}

// Makes an assembly bound to no scan, with empty names, no children and all caches stale. Methods
// that walk the children through itemsInOrder find none.
ScanAssembly::ScanAssembly()
    : d(std::make_unique<ScanAssemblyData>())
{
    d->fanPaths.reserve(fanRayCount);
}

ScanAssembly::~ScanAssembly()
{
    // The children were built with a pointer to this assembly, so they go first, while its data
    // still exists. Each is cut from its receivers before it is deleted, so that no signal sent on
    // the way out reaches a half destroyed assembly.
    for (SceneObject* item : d->items) {
        if (!item)
            continue;
        item->disconnect();
        delete item;
    }
    disconnect();
}

// Reads the scan's first values and follows the tree nodes they come from. A missing scan, file or
// probe is logged and leaves the defaults, such as scan kind 4, with no connection made.
void ScanAssembly::bind()
{
    try {
        ParamSysLocker locker;
        hmi::model::ScanNode* scan = findScan(d->fileId, d->scanName);
        hmi::model::FileNode* file = assemblyFileOf(d->fileId);
        if (!scan || !file) {
            logError(QStringLiteral("The 3D view finds no scan %1 in file %2 to draw.").arg(d->scanName, d->fileId));
            return;
        }
        auto* probe = dynamic_cast<hmi::model::ProbeNode*>(file->config()->probes()->tryChild(d->probeName));
        if (!probe) {
            logError(QStringLiteral("The 3D view finds no probe %1 for scan %2.").arg(d->probeName, d->scanName));
            return;
        }
        d->probeKind = probe->typeCode();
        d->scanValueA = doubleOf(scan->child(rangeChild));
        d->scanValueB = sourceToExit(*scan, d->secondProbe);
        d->scanKind = scan->mode().value();
        d->scanFlag = scan->flagLeaf().value();
        if (hmi::model::PartNode* part = file->config()->part()) {
            d->partRadius = part->radius()->value();
            d->partAxisPoint = view3d::partAxisPoint(part);
        }
        d->partAxisDirection = view3d::partAxisDirection();
        d->raysDirty = d->lawsDirty = d->paramsDirty = true;

        // Computed before the connections are made: their first computation is no change
        // the assembly has to follow.
        hmi::model::WedgeContactGeometry* geometry = hmi::model::pathGeometryOf(*scan);
        if (geometry)
            geometry->refresh();
        for (const int number : {firstBeamPathsChild, secondBeamPathsChild})
            scan->childAs<hmi::model::BeamPathTable>(number)->refresh();
        // Both tables are followed, whichever probe is drawn. A change makes the parameters stale
        // along with the rays and laws, and through the parameters also the coverage and the paths
        // built on it.
        for (const int number : {firstBeamPathsChild, secondBeamPathsChild}) {
            Param* rays = scan->child(number);
            rays->connectChanged(this, SLOT(invalidateParameters()));
            rays->connectChanged(this, SLOT(invalidateRays()));
            rays->connectChanged(this, SLOT(invalidateLaws()));
        }
        // The laws come from the scan's path geometry: its changes reach all three caches.
        if (geometry) {
            geometry->connectChanged(this, SLOT(invalidateParameters()));
            geometry->connectChanged(this, SLOT(invalidateRays()));
            geometry->connectChanged(this, SLOT(invalidateLaws()));
        }
        if (probe->geometry())
            probe->geometry()->connectChanged(this, SLOT(invalidateLaws()));
        using Row = hmi::model::ProbeDefinitions::Row;
        // A row the probe does not define gives no leaf and is not followed. These values feed the
        // coverage, so a change marks the parameters stale but not the element rays.
        for (const Row row : {Row::ConventionalMode, Row::Frequency, Row::ProbeLength})
            if (Param* leaf = probe->definition(row))
                leaf->connectChanged(this, SLOT(invalidateParameters()));
        hmi::model::WedgeNode* wedge = probe->wedge();
        // True for wedge kinds 0 and 2. refreshParameters repeats this test, so the two places
        // have to change together.
        d->wedgeFlag = wedge->wedgeModeCode() == 2 || wedge->wedgeModeCode() == 0;
        wedge->velocity.connectChanged(this, SLOT(invalidateParameters()));
    } catch (const Exception& e) {
        logError(QStringLiteral("The 3D view could not bind scan %1: %2").arg(d->scanName, e.message()));
    }
}

void ScanAssembly::createItems()
{
    // Created in this order; the gate overlay draws along the normal path in kind 6.
    d->items[CoverageItem] = new BeamCoverageObject(this);
    d->items[SurfaceItem] = new BeamSegmentSurfaceObject(this);
    d->items[PointItem] = new BeamPointObject(this);
    d->items[PathItem] = new BeamPathObject(this);
    auto* gates = new BeamRangeObject(this, d->scanKind == 6);
    d->items[GateItem] = gates;
    gates->setSource(d->scanName, d->ownerFileId);

    // The structure signal is passed on from the coverage object alone, the changed signal from
    // each child. A listener therefore connects to the assembly and not to its children.
    connect(d->items[CoverageItem], &SceneItem::structureChanged, this, &SceneItem::structureChanged,
            Qt::UniqueConnection);
    for (SceneObject* item : d->items)
        connect(item, &SceneItem::changed, this, &SceneItem::changed);
}

// Fixes the order in which the children are rebuilt, posed and given a dimension mode: gates
// first, surface last. Empty slots are left out, so callers need no null test.
QList<SceneObject*> ScanAssembly::itemsInOrder() const
{
    QList<SceneObject*> items;
    for (const int slot : {GateItem, CoverageItem, PathItem, PointItem, SurfaceItem})
        if (d->items[size_t(slot)])
            items << d->items[size_t(slot)];
    return items;
}

BeamPathObject* ScanAssembly::pathItem() const
{
    return static_cast<BeamPathObject*>(d->items[PathItem]);
}

// --- invalidation ------------------------------------------------------------------------

void ScanAssembly::invalidateRays()
{
    // The invalidate slots set a flag and do nothing more. The value is computed by the next
    // getter that needs it, so many changes in a row cost a single refresh.
    d->raysDirty = true;
}

void ScanAssembly::invalidateLaws()
{
    d->lawsDirty = true;
}

void ScanAssembly::invalidateParameters()
{
    d->paramsDirty = true;
}

void ScanAssembly::invalidateCoverage()
{
    d->coverageDirty = true;
}

void ScanAssembly::invalidateFan()
{
    d->fanDirty = true;
}

// Makes only the corners stale. The next call of coverageCorners computes them with the new index
// and marks the edge, fan and window paths stale in turn. An unchanged index keeps all caches.
void ScanAssembly::setCoverageIndex(const int& index)
{
    if (d->coverageIndex == index)
        return;
    d->coverageIndex = index;
    d->coverageDirty = true;
}

void ScanAssembly::setSkipCount(int count)
{
    // A negative count is taken as 0. The law rays are traced to a depth that depends on the
    // count, so a new one makes the laws stale. Unlike the invalidate slots this also marks the
    // assembly itself dirty.
    count = std::max(0, count);
    if (d->skipCount == count)
        return;
    d->skipCount = count;
    d->lawsDirty = true;
    markDirty();
}

bool ScanAssembly::raysStale() const
{
    return d->raysDirty;
}

bool ScanAssembly::lawsStale() const
{
    return d->lawsDirty;
}

bool ScanAssembly::parametersStale() const
{
    return d->paramsDirty;
}

bool ScanAssembly::coverageStale() const
{
    return d->coverageDirty;
}

// --- the caches ------------------------------------------------------------------------

void ScanAssembly::refreshRays()
{
    // The rays are converted into a list of their own and stored at the end. An exception
    // therefore leaves the earlier rays and the stale flag in place, and the next getter tries
    // again.
    try {
        ParamSysLocker locker;
        hmi::model::ScanNode* scan = findScan(d->fileId, d->scanName);
        if (!scan)
            throw Exception(QStringLiteral("no scan %1 in file %2").arg(d->scanName, d->fileId), 3);
        auto* table = scan->childAs<hmi::model::BeamPathTable>(d->secondProbe ? secondBeamPathsChild
                                                                              : firstBeamPathsChild);
        table->refresh();
        const QVector<QVector<double>> rays = table->first();
        ResolvedBeamFrames frames = BeamFrames(d->fileId, d->scanName).resolve();
        QList<PathPolyline> converted;
        converted.reserve(rays.size());
        for (const QVector<double>& flat : rays) {
            PathPolyline path = pathOfFlatList(flat);
            // The rays of the second probe are mapped from the first wedge's frame into the
            // second's, so that elementRays is in the frame of the probe this assembly draws.
            if (d->secondProbe)
                for (PathPoint& point : path)
                    point.point = frames.mapFirstToSecond(point.point);
            converted.append(path);
        }
        d->elementRays = converted;
        d->raysDirty = false;
    } catch (const Exception& e) {
        logError(QStringLiteral("The 3D view could not read the element rays of scan %1: %2")
                     .arg(d->scanName, e.message()));
    }
}

// Reads the scan's path record into the law cache without tracing the elements' rays, which
// refreshLaws does afterwards. It leaves lawsDirty alone: laws that are only converted serve the
// path lengths, the origins and the coverage corners, but not the drawing of rays.
void ScanAssembly::convertLaws()
{
    ParamSysLocker locker;
    hmi::model::ScanNode* scan = findScan(d->fileId, d->scanName);
    if (!scan)
        throw Exception(QStringLiteral("no scan %1 in file %2").arg(d->scanName, d->fileId), 3);
    QString message;
    // An entry that does not validate keeps the laws converted last; the message is not used.
    if (!scan->entry()->validate(message))
        return;
    hmi::model::WedgeContactGeometry* geometry = hmi::model::pathGeometryOf(*scan);
    if (!geometry)
        return;
    geometry->refresh();
    const hmi::model::PathRecord record = geometry->record();
    LawConversion how;
    how.secondProbe = d->secondProbe;
    how.firstElement = scan->childAs<hmi::param::IntLeaf>(d->secondProbe ? secondFirstElementChild
                                                                          : firstElementChild)->value();
    how.lastElement = scan->childAs<hmi::param::IntLeaf>(d->secondProbe ? secondLastElementChild
                                                                         : lastElementChild)->value();
    // Read again with each conversion, because a change in the tree reaches the assembly only as a
    // stale flag and carries no value. The conversion below and the later tracing both use
    // scanValueB.
    d->scanValueA = doubleOf(scan->child(rangeChild));
    d->scanValueB = sourceToExit(record->laws, d->secondProbe);
    d->scanKind = scan->mode().value();
    how.scanKind = d->scanKind;
    how.scanValueB = d->scanValueB;
    ResolvedBeamFrames frames = BeamFrames(d->fileId, d->scanName).resolve();
    // Both wedges are found before the laws are touched: a missing one throws here and
    // leaves them as they were; once found, a mapping no longer fails.
    if (d->secondProbe)
        frames.mapFirstToSecond(Vector3f::Zero());
    how.firstToSecond = [&frames](const Vector3f& p) { return frames.mapFirstToSecond(p); };
    // Converted over the laws before, so that their rays' storage serves the new ones.
    view3d::convertLawsInto(record->laws, record->delays, how, d->laws);
}

void ScanAssembly::refreshLaws()
{
    try {
        // Conversion first, then tracing, since traceLawRays works on the laws made here. An
        // exception in either step leaves lawsDirty set, so the next getter tries again.
        convertLaws();
        ParamSysLocker locker;
        hmi::model::ScanNode* scan = findScan(d->fileId, d->scanName);
        BuildContext context;
        takeContext(context, d->fileId, d->scanName);
        if (!scan || !context.fileThere)
            return;
        // For a part 10 thick and a skip count of 2 the depth set below is 10 * 3 = 30: the rays
        // run through the part and the two layers under it.
        RayPassSettings settings;
        settings.secondProbe = d->secondProbe;
        settings.useScanPath = scan->isFlaggedKind0or1();
        settings.scanValueB = d->scanValueB;
        settings.pointLimit = context.pointLimit;
        // Through the part and each layer drawn below it for the skips.
        settings.partDepth = context.thickness * (d->skipCount + 1);
        // A plate's layers are drawn unfolded, one below the other: the refracted rays
        // cross them straight instead of turning at the back wall.
        if (!context.curvedPart)
            context.tracer.setSurfaces({}, settings.partDepth);
        traceLawRays(d->laws, context.tracer, context.frames, settings);
        d->lawsDirty = false;
    } catch (const Exception& e) {
        logError(QStringLiteral("The 3D view could not compute the laws of scan %1: %2").arg(d->scanName, e.message()));
    }
}

void ScanAssembly::refreshParameters()
{
    try {
        {
            // Held for the reading in this block only; convertLaws and refreshLaws take their own
            // lock further down.
            ParamSysLocker locker;
            hmi::model::ScanNode* scan = findScan(d->fileId, d->scanName);
            hmi::model::FileNode* file = assemblyFileOf(d->fileId);
            if (!scan || !file)
                throw Exception(QStringLiteral("no scan %1 in file %2").arg(d->scanName, d->fileId), 3);
            auto* probe = dynamic_cast<hmi::model::ProbeNode*>(file->config()->probes()->child(d->probeName));
            if (!probe)
                throw Exception(QStringLiteral("%1 is not a probe").arg(d->probeName), 5);
            using Row = hmi::model::ProbeDefinitions::Row;
            hmi::model::WedgeNode* wedge = probe->wedge();
            d->wedgeFlag = wedge->wedgeModeCode() == 2 || wedge->wedgeModeCode() == 0;
            d->wedgeValue = wedge->velocity.value();
            // A 5 MHz probe stores 5000000, which gives 5000 here. A velocity of 5900 metres per
            // second over that is a wavelength of 1.18 millimetres.
            d->probeValueA = probe->doubleValue(Row::Frequency) / frequencyDivisor;
            d->probeValueB = doubleOf(probe->definition(Row::ProbeLength));
            d->scanValueC = scan->velocity().value();
        }
        // The conversion leaves the elements without rays: laws that were up to date are
        // traced again with it.
        if (d->lawsDirty)
            convertLaws();
        else
            refreshLaws();
        d->paramsDirty = false;
        // Everything derived from the laws and the probe values is stale now. An exception skips
        // these two lines, so paramsDirty stays true and the next getter starts over.
        d->coverageDirty = d->edgePathsDirty = d->fanDirty = d->windowPathsDirty = d->normalPathDirty = true;
    } catch (const Exception& e) {
        logError(QStringLiteral("The 3D view could not read the probe values of scan %1: %2")
                     .arg(d->scanName, e.message()));
    }
}

void ScanAssembly::refreshCoverage()
{
    // Comes first because it marks the coverage stale again and fills the laws used below. The
    // coverage flag is cleared only at the end, after that has happened.
    if (d->paramsDirty)
        refreshParameters();
    if (!d->laws.isEmpty()) {
        // The first law alone decides the corners, however many laws there are. Without laws the
        // earlier corners remain, and the path builders return before they use them.
        const BeamLawGeometry& law = d->law0();
        CoverageInputs inputs;
        inputs.exit = law.exitPoint;
        inputs.origin = law.origin;
        inputs.source = d->ownSource(law);
        inputs.wedgeValue = d->wedgeValue;
        inputs.probeValueA = d->probeValueA;
        inputs.probeValueB = d->probeValueB;
        inputs.scanValueC = d->scanValueC;
        inputs.wedgeFlag = d->wedgeFlag;
        inputs.scanKind = d->scanKind;
        inputs.coverageIndex = d->coverageIndex;
        d->coverage.update(inputs);
    }
    d->coverageDirty = false;
    // The normal path is not marked, as it hangs on the first law's exit point and the part's
    // thickness and not on the corners.
    d->edgePathsDirty = d->fanDirty = d->windowPathsDirty = true;
}

std::array<Vector3f, 4> ScanAssembly::coverageCorners()
{
    // Both flags are tested because a failed parameter refresh leaves paramsDirty set while
    // coverageDirty is already cleared. The corners are then tried again at the next call.
    if (d->paramsDirty || d->coverageDirty)
        refreshCoverage();
    return d->coverage.corners();
}

// --- the path builders -------------------------------------------------------------------

void ScanAssembly::buildEdgePaths()
{
    // The corners are fetched before the flag is cleared, since their refresh marks the edge paths
    // stale. Done afterwards it would undo the clearing and force a second build. buildWindowPaths
    // and buildFan keep the same order.
    const std::array<Vector3f, 4> c = coverageCorners();
    d->edgePaths.clear();
    d->edgePathsDirty = false;
    if (d->laws.isEmpty())
        return;
    const bool role = d->secondProbe;
    const Vector3f origin = d->law0().origin;
    ParamSysLocker locker;
    BuildContext context;
    takeContext(context, d->fileId, d->scanName);
    if (!context.fileThere)
        return;
    ResolvedBeamFrames& frames = context.frames;
    const Vector3f c0m = frames.mapFromWedge(c[0], role);
    const Vector3f c1m = frames.mapFromWedge(c[1], role);
    const Vector3f c2m = frames.mapFromWedge(c[2], role);
    const Vector3f c3m = frames.mapFromWedge(c[3], role);
    // A plate drawn over several thicknesses: the edges run between its outer planes.
    if (!context.curvedPart && context.repeatCount >= 2) {
        // With a thickness of 10 and a repeat count of 3 the planes lie at y 0 and y -30, their
        // normals facing each other across the plate.
        const double depth = context.thickness * context.repeatCount;
        hmi::geometry::tracing::Surfaces planes;
        planes.push_back(std::make_unique<hmi::geometry::tracing::PlaneSurface>(Vector3f::Zero(),
                                                                                 Vector3f(0.0f, -1.0f, 0.0f)));
        planes.push_back(std::make_unique<hmi::geometry::tracing::PlaneSurface>(
            Vector3f(0.0f, float(-depth), 0.0f), Vector3f(0.0f, 1.0f, 0.0f)));
        context.tracer.setSurfaces(std::move(planes), depth);
    }
    // Traced in the scene, both kept there until the corner fix below.
    const auto traceScene = [&context](const Vector3f& from, const Vector3f& aim, double length) {
        PathPolyline traced;
        int count = context.pointLimit;
        const hmi::geometry::tracing::TraceRay ray = RayTracer::makeRay(from, aim, float(length));
        context.tracer.traceRays(&ray, 1, &count, &traced);
        traced.resize(count);
        return traced;
    };
    // Each trace starts at corner 2 or 3 and aims at corner 0 or 1, with the distance between the
    // two corners as its length.
    PathPolyline first = traceScene(c2m, c0m, separationOf(c0m, c2m));
    PathPolyline second = traceScene(c3m, c1m, separationOf(c1m, c3m));
    // The far edge ends on the surface: both edges get a corner there.
    if (second.size() == 2 && second[1].point.y() == 0.0f && first.size() > 1) {
        // If the second trace ends at (40, 0, 3) and the first one's second point is (30, -20, 3),
        // the second gets the corner (40, 0, 0) and the first gets (40, -20, 3). Both edges then
        // end at the same x.
        PathPoint corner;
        corner.point = Vector3f(second[1].point.x(), 0.0f, 0.0f);
        second.append(corner);
        PathPoint firstCorner;
        firstCorner.point = Vector3f(corner.point.x(), first[1].point.y(), first[1].point.z());
        first.append(firstCorner);
    }
    // The second trace is stored first, so edge path 0 belongs to corners 3 and 1 and path 1 to
    // corners 2 and 0. Each starts with the first law's origin, put in front untraced and already
    // in the wedge frame.
    for (PathPolyline* traced : {&second, &first}) {
        PathPolyline path;
        path.reserve(traced->size() + 1);
        PathPoint front;
        front.point = origin;
        path.append(front);
        for (PathPoint point : *traced) {
            point.point = frames.mapToWedge(point.point, role);
            path.append(point);
        }
        d->edgePaths.append(path);
    }
}

void ScanAssembly::buildWindowPaths()
{
    const std::array<Vector3f, 4> c = coverageCorners();
    d->windowPaths = {};
    d->windowPathsDirty = false;
    if (d->laws.isEmpty())
        return;
    const BeamLawGeometry& law = d->law0();
    const double length = law.pathLength;
    // A law without a path length has no window to draw, so both paths stay empty and the cleared
    // flag keeps this answer until something changes.
    if (length == 0.0)
        return;
    const bool role = d->secondProbe;
    const Vector3f x = law.exitPoint;
    const Vector3f p = law.origin;
    Vector3f c0 = c[0];
    Vector3f c1 = c[1];
    // Without the wedge's spread the near corners move up to the exit along 45 degrees.
    if (!d->wedgeFlag && c0.y() != 0.0f && d->scanKind != 5 && d->scanKind != 6) {
        // With the exit at x 20, y 0 and a corner at y -5, the corner moves to x = -5 - 0 + 20 =
        // 15 and y = 0, and keeps its z.
        for (Vector3f* corner : {&c0, &c1})
            *corner = Vector3f(corner->y() - x.y() + x.x(), x.y(), corner->z());
    }
    // With corner 2 at a distance of 15 and a path length of 10, the length ends before the
    // corner: both paths are straight lines of two points and nothing is traced. With a path
    // length of 60 the remaining 45 is traced from the corner.
    const double u = separationOf(c[2], p);
    if (u > length) {
        for (int k = 0; k < 2; ++k) {
            PathPoint start;
            start.point = p;
            PathPoint end;
            end.point = pointAtDistance(p, c[size_t(2 + k)], length);
            d->windowPaths[size_t(k)] = {start, end};
        }
        return;
    }
    ParamSysLocker locker;
    BuildContext context;
    takeContext(context, d->fileId, d->scanName);
    if (!context.fileThere)
        return;
    ResolvedBeamFrames& frames = context.frames;
    const Vector3f pm = frames.mapFromWedge(p, role);
    const Vector3f c3m = frames.mapFromWedge(c[3], role);
    const Vector3f front = frames.mapToWedge(pm, role);
    d->windowPaths[0] = tracedBack(context, frames, role, frames.mapFromWedge(c[2], role),
                                   frames.mapFromWedge(c0, role), length - u, front);
    // This path subtracts the distance to its own corner 3, not the one to corner 2, because the
    // two corners need not lie equally far from the origin.
    d->windowPaths[1] = tracedBack(context, frames, role, c3m, frames.mapFromWedge(c1, role),
                                   length - separationOf(pm, c3m), front);
}

void ScanAssembly::buildFan()
{
    const std::array<Vector3f, 4> c = coverageCorners();
    d->fanPaths.clear();
    d->fanDirty = false;
    if (d->laws.isEmpty())
        return;
    const BeamLawGeometry& law = d->law0();
    const bool role = d->secondProbe;
    const Vector3f x = law.exitPoint;
    Vector3f c0 = c[0];
    Vector3f c1 = c[1];
    Vector3f pa = law.origin;
    Vector3f pb = law.origin;
    // With the flag set the starts are spread along x, by the same fraction of the probe length to
    // each side of the origin. Without it all rays start at the origin, and the corners are moved
    // as in buildWindowPaths.
    if (d->wedgeFlag) {
        const float half = float(beam::centerFraction * d->probeValueB);
        pa.x() -= half;
        pb.x() += half;
    } else if (c0.y() != 0.0f && d->scanKind != 5 && d->scanKind != 6) {
        for (Vector3f* corner : {&c0, &c1})
            *corner = Vector3f(corner->y() - x.y() + x.x(), x.y(), corner->z());
    }
    const Vector3 e1 = toDouble3(c[3]) - toDouble3(c[2]);
    const Vector3 e2 = toDouble3(c1) - toDouble3(c0);
    const Vector3 e3 = toDouble3(pb) - toDouble3(pa);
    ParamSysLocker locker;
    BuildContext context;
    takeContext(context, d->fileId, d->scanName);
    if (!context.fileThere)
        return;
    ResolvedBeamFrames& frames = context.frames;
    // One length for the whole fan: from the first law's exit point to the source of the probe
    // this assembly draws.
    const double rayLength = separationOf(x, d->ownSource(law));
    const int n = d->fanRayCount;
    // Steps along each edge; the first and the last ray run along the coverage's edges.
    const double share = n > 1 ? 1.0 / (n - 1) : 0.0;
    // Five rays give a share of 0.25, so they lie at 0, 0.25, 0.5, 0.75 and 1 of each edge. A
    // single ray has the share 0 and runs through corners 2 and 0.
    for (int k = 0; k < n; ++k) {
        const Vector3f start = toFloat3(toDouble3(pa) + e3 * (share * k));
        const Vector3f a = frames.mapFromWedge(toFloat3(toDouble3(c[2]) + e1 * (share * k)), role);
        const Vector3f b = frames.mapFromWedge(toFloat3(toDouble3(c0) + e2 * (share * k)), role);
        d->fanPaths.append(tracedBack(context, frames, role, a, b, rayLength, start));
    }
}

void ScanAssembly::buildNormalPath()
{
    if (d->paramsDirty)
        refreshParameters();
    // Only scan kinds 5 and 6 have a normal path. This return and the one for a missing file leave
    // the flag set and the earlier path in place, so the next call tries again.
    if (d->paramsDirty || d->laws.isEmpty() || (d->scanKind != 5 && d->scanKind != 6))
        return;
    const bool role = d->secondProbe;
    const Vector3f x = d->law0().exitPoint;
    ParamSysLocker locker;
    BuildContext context;
    takeContext(context, d->fileId, d->scanName);
    if (!context.fileThere)
        return;
    ResolvedBeamFrames& frames = context.frames;
    const Vector3f xm = frames.mapFromWedge(x, role);
    // Aims straight down from the exit point to the depth of the part: with the exit at (12, 0, 0)
    // and a thickness of 25 the target is (12, -25, 0), both still in the wedge frame before the
    // mapping.
    const Vector3f tm = frames.mapFromWedge(Vector3f(x.x(), float(-context.thickness), x.z()), role);
    context.tracer.setRay(xm, tm, float(separationOf(tm, xm)));
    int count = context.pointLimit;
    PathPolyline path;
    context.tracer.traceFrom(xm, count, path);
    path.resize(count);
    for (PathPoint& point : path)
        point.point = frames.mapToWedge(point.point, role);
    d->normalPath = path;
    d->normalPathDirty = false;
}

// --- BeamSource ----------------------------------------------------------------------

int ScanAssembly::rayCount()
{
    // Each getter refreshes only what it answers from. Those that return a ray, a law or a path by
    // index expect an index below the matching count, so ask for the count first.
    if (d->raysDirty)
        refreshRays();
    return d->elementRays.size();
}

PathPolyline ScanAssembly::rayAt(int i)
{
    if (d->raysDirty)
        refreshRays();
    return d->elementRays[i];
}

int ScanAssembly::lawCount()
{
    if (d->lawsDirty)
        refreshLaws();
    return d->laws.size();
}

BeamLawGeometry ScanAssembly::lawAt(int i)
{
    if (d->lawsDirty)
        refreshLaws();
    return d->laws[i];
}

int ScanAssembly::lawFirstActive(int i)
{
    // A negative index is answered before any refresh, and an index past the last law gives 0 as
    // well: with three laws, index 3 gives 0. The answer 0 alone does not tell whether the law
    // exists.
    if (i < 0)
        return 0;
    if (d->lawsDirty)
        refreshLaws();
    return i < d->laws.size() ? d->laws[i].firstActive : 0;
}

int ScanAssembly::lawLastActive(int i)
{
    if (i < 0)
        return 0;
    if (d->lawsDirty)
        refreshLaws();
    return i < d->laws.size() ? d->laws[i].lastActive : 0;
}

double ScanAssembly::lawElementDelay(int i, int j)
{
    if (d->lawsDirty)
        refreshLaws();
    if (i < 0 || i >= d->laws.size() || j < 0 || j >= d->laws[i].elements.size())
        return 0.0;
    const BeamElementGeometry& element = d->laws[i].elements[j];
    // An inactive element and a negative delay both read as 0, the same answer as for an index out
    // of range.
    return element.active && element.delay >= 0.0 ? element.delay : 0.0;
}

double ScanAssembly::lawPathLength(int i)
{
    // Tests the parameter flag and not the law flag. refreshParameters converts the laws too, and
    // the path length is read from them without first tracing rays. The index must lie within the
    // laws.
    if (d->paramsDirty)
        refreshParameters();
    return d->laws[i].pathLength;
}

Vector3f ScanAssembly::lawOrigin(int i)
{
    if (d->paramsDirty)
        refreshParameters();
    const Vector3f origin = d->laws[i].origin;
    return d->secondProbe ? mapFirstToSecond(origin) : origin;
}

int ScanAssembly::edgePathCount()
{
    // An empty list is built again as well, so edges that could not be made before, for lack of
    // laws or of the file, appear without any flag being set.
    if (d->paramsDirty || d->coverageDirty || d->edgePathsDirty || d->edgePaths.isEmpty())
        buildEdgePaths();
    return d->edgePaths.size();
}

PathPolyline ScanAssembly::edgePathAt(int i)
{
    if (d->paramsDirty || d->coverageDirty || d->edgePathsDirty)
        buildEdgePaths();
    return d->edgePaths[i];
}

int ScanAssembly::fanPathCount()
{
    if (d->paramsDirty || d->coverageDirty || d->fanDirty || d->fanPaths.isEmpty())
        buildFan();
    return d->fanPaths.size();
}

PathPolyline ScanAssembly::fanPathAt(int i)
{
    if (d->paramsDirty || d->coverageDirty || d->fanDirty || d->fanPaths.isEmpty())
        buildFan();
    return d->fanPaths[i];
}

PathPolyline ScanAssembly::windowPath(int i)
{
    if (d->paramsDirty || d->coverageDirty || d->windowPathsDirty)
        buildWindowPaths();
    return d->windowPaths[size_t(i)];
}

PathPolyline ScanAssembly::normalPath()
{
    if (d->paramsDirty || d->normalPathDirty)
        buildNormalPath();
    return d->normalPath;
}

double ScanAssembly::scanValueB()
{
    // Answers what bind or the last conversion stored and refreshes nothing; a caller that needs
    // the present value asks for the laws first.
    return d->scanValueB;
}

int ScanAssembly::coverageIndex()
{
    return d->coverageIndex;
}

bool ScanAssembly::secondProbe()
{
    return d->secondProbe;
}

int ScanAssembly::scanKind()
{
    return d->scanKind;
}

bool ScanAssembly::isValid()
{
    ParamSysLocker locker;
    hmi::model::ScanNode* scan = findScan(d->fileId, d->scanName);
    QString message;
    // A scan that is gone counts as invalid. The text that validation gives is dropped, as only
    // the answer is needed here.
    return scan && scan->entry()->validate(message);
}

// --- frames and accessors ------------------------------------------------------------

Vector3f ScanAssembly::mapFromWedge(const Vector3f& point, bool secondProbe) const
{
    // This and the next two mappings set up the frames anew for each point. The path builders
    // resolve them once and map all points of a pass with the result.
    return BeamFrames(d->fileId, d->scanName).mapFromWedge(point, secondProbe);
}

Vector3f ScanAssembly::mapToWedge(const Vector3f& point, bool secondProbe) const
{
    return BeamFrames(d->fileId, d->scanName).mapToWedge(point, secondProbe);
}

Vector3f ScanAssembly::mapFirstToSecond(const Vector3f& point) const
{
    return BeamFrames(d->fileId, d->scanName).mapFirstToSecond(point);
}

SceneObject* ScanAssembly::item(int slot) const
{
    return slot >= 0 && slot < ItemCount ? d->items[size_t(slot)] : nullptr;
}

bool ScanAssembly::wedgeFlag() const
{
    return d->wedgeFlag;
}

double ScanAssembly::scanValueA() const
{
    return d->scanValueA;
}

QString ScanAssembly::scanName() const
{
    return d->scanName;
}

QString ScanAssembly::probeName() const
{
    return d->probeName;
}

QString ScanAssembly::fileId() const
{
    return d->fileId;
}

void ScanAssembly::setDimensionMode(const int& mode)
{
    // Only hands the mode on and measures nothing itself. The dimensions follow it when setVisible
    // or rebuild next calls updateDimensions.
    SceneItem::setDimensionMode(mode);
    for (SceneObject* item : itemsInOrder())
        item->setDimensionMode(mode);
}

// --- visibility and the update cycle -------------------------------------------------

void ScanAssembly::setItemVisible(int slot, const bool& visible)
{
    SceneObject* object = item(slot);
    if (!object)
        return;
    object->setVisible(visible);
    // Stores what the object answers and not what was asked, so the entry stays true to the object
    // if the two differ.
    d->visible[size_t(ScanAssemblyData::visibleIndexOf(slot))] = object->isVisible();
}

bool ScanAssembly::itemVisible(int slot) const
{
    return slot >= 0 && slot < ItemCount && d->visible[size_t(ScanAssemblyData::visibleIndexOf(slot))];
}

void ScanAssembly::setVisibility(bool coverage, bool surface, bool points, bool paths)
{
    // The assembly counts as visible when one of the four is. The gates take no part, neither in
    // this test nor in the calls below, and keep the visibility they had.
    d->visible[0] = coverage || surface || points || paths;
    setItemVisible(CoverageItem, coverage);
    setItemVisible(SurfaceItem, surface);
    setItemVisible(PointItem, points);
    setItemVisible(PathItem, paths);
}

void ScanAssembly::reapplyVisibility()
{
    // rebuild calls this after the children have been rebuilt, so that each one shows or hides as
    // last stored, including the gates.
    for (const int slot : {CoverageItem, SurfaceItem, PointItem, PathItem, GateItem})
        setItemVisible(slot, itemVisible(slot));
}

bool ScanAssembly::assemblyVisible() const
{
    return d->visible[0];
}

void ScanAssembly::hideDimensions()
{
    // Does not tell the set's listeners; updateDimensions does that once, whether the dimensions
    // were built or hidden.
    for (int i = 0; i < dimensionCount; ++i)
        dimensionSet()->setEntryVisible(i, false);
}

void ScanAssembly::setVisible(const bool& visible)
{
    d->visible[0] = visible;
    for (const int slot : {CoverageItem, SurfaceItem, PointItem, PathItem, GateItem})
        setItemVisible(slot, visible);
    bool wanted = false;
    try {
        // Dimensions need a mode other than 0, at least one law, a selected element (-1 means
        // none) and a valid scan. The tests stop at the first that fails, so hiding the assembly
        // neither computes laws nor validates the scan.
        wanted = dimensionMode() != 0 && visible && lawCount() > 0 && pathItem() && pathItem()->currentElement() != -1
            && isValid();
    } catch (const Exception& e) {
        logError(QStringLiteral("The 3D view could not show scan %1: %2").arg(d->scanName, e.message()));
    }
    updateDimensions(wanted);
}

void ScanAssembly::updateDimensions(bool wanted)
{
    // A set with fewer entries than the assembly uses has no place for the dimensions, so nothing
    // is built and nobody is notified.
    if (dimensionSet()->entryCount() < dimensionCount)
        return;
    try {
        if (wanted)
            buildDimensions();
        else
            hideDimensions();
    } catch (const Exception& e) {
        logError(QStringLiteral("The 3D view could not measure scan %1: %2").arg(d->scanName, e.message()));
        // A failure half way may have shown some entries already. Hiding them all keeps a mixture
        // of new and old measures out of the picture.
        hideDimensions();
    }
    dimensionSet()->notifyChanged();
}

bool ScanAssembly::rebuild()
{
    // A probe that lost its wedge (or a scan the tree lost) must not end the render pass:
    // what was drawn stays, and the stale caches are tried again at the next cycle.
    bool wanted = false;
    try {
        for (SceneObject* item : itemsInOrder())
            item->rebuild();
        // Has to follow the rebuilding of the children, and is skipped together with the law
        // refresh when one of them throws.
        reapplyVisibility();
        if (d->lawsDirty)
            refreshLaws();
        // The number of element rays must match the number of laws: 16 laws with 15 rays show no
        // dimensions. The other conditions are those of setVisible, except that the scan is not
        // validated here.
        wanted = !d->laws.isEmpty() && rayCount() == d->laws.size() && dimensionMode() != 0 && pathItem()
            && pathItem()->currentElement() != -1 && assemblyVisible();
    } catch (const Exception& e) {
        logError(QStringLiteral("The 3D view could not draw scan %1: %2").arg(d->scanName, e.message()));
    }
    updateDimensions(wanted);
    return true;
}

bool ScanAssembly::updateItems()
{
    // The lighter counterpart of rebuild: it asks each child to rebuild only if dirty, and neither
    // the stored visibility nor the dimensions are applied again.
    try {
        for (SceneObject* item : itemsInOrder())
            item->rebuildIfDirty();
    } catch (const Exception& e) {
        logError(QStringLiteral("The 3D view could not draw scan %1: %2").arg(d->scanName, e.message()));
    }
    return true;
}

// --- dimensions ------------------------------------------------------------------------

namespace {

// The dimensions of the selected element: reference line, element to its point A, the
// path label with its depth line, the probes' separation (the sources' and the
// references'), in the entries of the assembly's dimension set.
enum DimensionEntry { ReferenceEntry = 0, LabelEntry = 1, InterfaceEntry = 2, SourcesEntry = 3, DepthEntry = 4,
                      ReferencesEntry = 5 };
// The dimension modes that draw the element's dimensions.
constexpr int elementDimensionMode = 4;
constexpr int pathDimensionMode = 5;
// Where the texts go from their lines, and how far below each other the separations are.
const Vector3f referenceOffset(0.0f, 3.0f, 15.0f);
const Vector3f interfaceOffset(-10.0f, 0.5f, 15.0f);
const Vector3f labelOffset(10.0f, 1.0f, 15.0f);
const Vector3f depthOffset(-0.5f, 0.0f, 15.0f);
constexpr float sourcesLift = -5.0f;
constexpr float referencesLift = -10.0f;
// Inches per millimetre for the label in the alternative unit system.
constexpr double inchesPerMillimetre = 1.0 / 25.4;
constexpr char labelPathText[] = "Path ";
constexpr char labelDepthText[] = "  Depth ";

} // namespace

void ScanAssembly::buildDimensions()
{
    DimensionSet* set = dimensionSet();
    // The sources' separation is the one entry not hidden here, because its visibility is read and
    // put back further down.
    for (const int entry : {ReferenceEntry, LabelEntry, InterfaceEntry, DepthEntry, ReferencesEntry})
        set->setEntryVisible(entry, false);
    const int mode = dimensionMode();
    if (mode != elementDimensionMode && mode != pathDimensionMode)
        return;
    if (d->lawsDirty)
        refreshLaws();
    // The selection lives in the path object while the laws may have been refreshed since it was
    // made, so both the law and the element are checked against the present lists.
    const int lawIndex = pathItem()->selectedBeam;
    if (lawIndex < 0 || lawIndex >= d->laws.size())
        return;
    const BeamLawGeometry& law = d->laws[lawIndex];
    // No selected element (-1) is taken as element 0. A law without elements then ends the method
    // at the next test.
    const int elementIndex = std::max(0, pathItem()->currentElement());
    if (elementIndex >= law.elements.size())
        return;
    const BeamElementGeometry& element = law.elements[elementIndex];
    const bool role = d->secondProbe;
    const bool sweep = d->scanKind == 5 || d->scanKind == 6;
    const bool arrayOrSingle = d->probeKind == 1 || d->probeKind == 3;
    // A curved measure is an arc with the part's radius and axis, the other kind a straight line.
    // The interface distance is asked for straight; the reference and depth measures follow the
    // scan's flag.
    const auto showMeasure = [this, set](int entry, const Vector3f& from, const Vector3f& to, const Vector3f& offset,
                                         int placement, bool curved) {
        if (curved) {
            ArcDimension arc;
            arc.radius = d->partRadius;
            arc.side = d->partAxisPoint;
            arc.normal = d->partAxisDirection;
            set->setArcEntry(entry, from, to, offset, arc, placement);
        } else {
            set->setLinearEntry(entry, from, to, offset, placement);
        }
        set->setEntryVisible(entry, true);
    };

    // Wedge kind 2 gives its single reference point. Kind 1 gives a line, on which the point
    // nearest to the selected element is taken, all in the wedge frame. Any other kind leaves this
    // empty, and the measures that need it are not set.
    std::optional<Vector3f> reference;
    bool curvedPart = false;
    {
        ParamSysLocker locker;
        hmi::model::FileNode* file = assemblyFileOf(d->fileId);
        if (file && file->config()) {
            auto* probe = dynamic_cast<hmi::model::ProbeNode*>(file->config()->probes()->child(d->probeName));
            if (!probe)
                throw Exception(QStringLiteral("%1 is not a probe").arg(d->probeName), 5);
            const hmi::model::WedgeNode* wedge = probe->wedge();
            if (wedge->wedgeModeCode() == 2) {
                const hmi::param::Point3 point = wedge->referencePoint.value();
                reference = scenePointOf({point.x, point.y, point.z});
            } else if (const std::optional<ProbeReferenceLine> line = probeReferenceLine(*probe)) {
                reference = closestPointOnReferenceLine(element.position, *line);
            }
            if (hmi::model::PartNode* part = file->config()->part()) {
                const int shape = int(part->shape()->value());
                curvedPart = shape == 1 || shape == 2;
            }
        }
    }

    if (mode == elementDimensionMode) {
        if (reference && !sweep)
            showMeasure(ReferenceEntry, element.position, *reference, referenceOffset, DimensionSet::LeftOf,
                        d->scanFlag);
        showMeasure(InterfaceEntry, element.pointA, element.position, interfaceOffset, DimensionSet::LeftOfCentre,
                    false);
    }

    // Mode 4 labels the path for scan kinds 5 and 6, and for probe kinds 1 and 3 with any scan.
    // Mode 5 labels it for the two scan kinds alone. An element without a traced ray has no end
    // point to carry the label.
    const bool pathLabel = (mode == elementDimensionMode && (sweep || arrayOrSingle)) || (mode == pathDimensionMode && sweep);
    if (pathLabel && !element.ray.isEmpty()) {
        const PathPoint end = element.ray.last();
        ParamSysLocker locker;
        hmi::model::FileNode* file = assemblyFileOf(d->fileId);
        if (file && file->config() && file->config()->part()) {
            hmi::model::PartNode* part = file->config()->part();
            ResolvedBeamFrames frames = BeamFrames(d->fileId, d->scanName).resolve();
            const RayTracer& tracer = part->geometry()->tracer();
            // Starts as the end point itself, so a tracer without surfaces gives a depth of 0.
            // Otherwise the end is mapped into the scene, projected onto the first surface there
            // and mapped back, as the label and its depth line are set in the wedge frame.
            Vector3f foot = end.point;
            if (tracer.surfaceCount() > 0) {
                const Vector3f inScene = frames.mapFromWedge(end.point, role);
                foot = frames.mapToWedge(tracer.surfaces().front()->projectToSurface(inScene), role);
            }
            // Both lengths in the scene's unit, as every other dimension of the view.
            const double depth = separationOf(foot, end.point);
            // A path of 25.4 and a depth of 12.7 millimetres read "Path 25.4  Depth 12.7", or
            // "Path 1.000  Depth 0.500" in the alternative units.
            const auto length = [](double millimetres) {
                return DimensionSet::useAlternateUnits() ? QString::number(millimetres * inchesPerMillimetre, 'f', 3)
                                                         : QString::number(millimetres, 'f', 1);
            };
            set->setEntry(LabelEntry, end.point,
                          QLatin1String(labelPathText) + length(end.cumulativeLength) + QLatin1String(labelDepthText)
                              + length(depth),
                          labelOffset);
            set->setEntryVisible(LabelEntry, true);
            showMeasure(DepthEntry, foot, end.point, depthOffset, DimensionSet::LeftOfCentre, d->scanFlag);
        }
    }

    const bool pairKind = d->scanKind == 1 || d->scanKind == 3 || d->scanKind == 5 || d->scanKind == 6;
    if (pairKind && arrayOrSingle) {
        const BeamFrames frames(d->fileId, d->scanName);
        // Each source goes through the frame of its own wedge, which makes the two comparable in
        // the scene. Sources that coincide have no separation to draw and no direction for its
        // line, so both entries are left as they are.
        const Vector3f first = frames.mapFromWedge(law.sourcePointFirst, false);
        const Vector3f second = frames.mapFromWedge(law.sourcePointSecond, true);
        if (first == second)
            return;
        // On a curved part the separations lie 1 lower: the sources' offset becomes -6 instead of
        // -5, the references' -11 instead of -10.
        const float base = curvedPart ? -1.0f : 0.0f;
        // The separations get their geometry here; whether they show is decided elsewhere.
        const bool sourcesShown = set->labelActor(SourcesEntry)->GetVisibility() != 0;
        set->setLinearEntry(SourcesEntry, first, second, Vector3f(0.0f, base + sourcesLift, 0.0f), DimensionSet::LeftOf);
        set->setEntryVisible(SourcesEntry, sourcesShown);
        if (reference) {
            // The one reference point, mapped once through each wedge's frame, gives the two ends
            // in the scene.
            set->setLinearEntry(ReferencesEntry, frames.mapFromWedge(*reference, false),
                                frames.mapFromWedge(*reference, true), Vector3f(0.0f, base + referencesLift, 0.0f),
                                DimensionSet::LeftOf);
            set->setEntryVisible(ReferencesEntry, false);
        }
    }
}

// --- the pose ------------------------------------------------------------------------

void ScanAssembly::translateBy(const Vector3f& offset)
{
    // The children get the same values as the assembly and not a pose relative to it. Each pose
    // method therefore has to reach all of them, or a child left out would no longer line up with
    // the others.
    DimensionedSceneObject::translateBy(offset);
    for (SceneObject* item : itemsInOrder())
        item->translateBy(offset);
}

void ScanAssembly::rotateBy(const Vector3f& angles)
{
    DimensionedSceneObject::rotateBy(angles);
    for (SceneObject* item : itemsInOrder())
        item->rotateBy(angles);
}

void ScanAssembly::setTransform(const Vector3f& position, const Vector3f& angles, const Vector3f& origin)
{
    DimensionedSceneObject::setTransform(position, angles, origin);
    for (SceneObject* item : itemsInOrder())
        item->setTransform(position, angles, origin);
}

void ScanAssembly::applyPose()
{
    // The assembly poses its own dimensions through the base class first and then lets each child
    // apply the pose it was given.
    DimensionedSceneObject::applyPose();
    for (SceneObject* item : itemsInOrder())
        item->applyPose();
}

void ScanAssembly::resetAllParts()
{
    DimensionedSceneObject::resetAllParts();
    for (SceneObject* item : itemsInOrder())
        item->resetAllParts();
}

void ScanAssembly::placeAllParts(const Vector3f& offset, const Vector3f& angles, const Vector3f& centre)
{
    // Takes the same route as the other pose methods: the base class for the assembly's own parts,
    // then each child with the same offset, angles and centre.
    DimensionedSceneObject::placeAllParts(offset, angles, centre);
    for (SceneObject* item : itemsInOrder())
        item->placeAllParts(offset, angles, centre);
}

} // namespace hmi::view3d

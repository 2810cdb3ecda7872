/*
 * Converts the part's thickness, groove profile and placement into line segments in view
 * coordinates. New ids, a new rectangle or a change in the model all end in recompute, which looks
 * up the file and scan, has computePartOverlay rebuild the lines and emits linesChanged. New ids
 * and a changed part feature first renew the watched nodes, since the nodes themselves may be
 * different ones. The model is read under the tree lock into local values, and the lines are built
 * from these after the lock is released.
 */
#include "views2d/partoverlay.h"
#include "views2d/sceneoverlays_p.h"

#include "base/logger.h"
#include "model/config/encodersetupnode.h"
#include "model/config/overlayoutline.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/partprofile.h"
#include "model/config/probenode.h"
#include "model/config/scanbeamtables.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/state/switchableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/changeflag.h"
#include "param/paramhandle.h"
#include "param/paramsys.h"
#include "param/transformset.h"

#include <QMatrix4x4>

#include <algorithm>
#include <exception>

namespace hmi::views2d {

namespace {

// The wedge of the scan's probe, or null: a probe may have lost its wedge.
model::WedgeNode* wedgeOfScan(const model::ScanNode& scan)
{
    auto* probe = dynamic_cast<model::ProbeNode*>(scan.probeRef().target());
    if (!probe)
        return nullptr;
    // A missing wedge is reported by exception; turning it into null lets the callers go on with
    // an offset of 0.
    try {
        return probe->wedge();
    } catch (const model::NoWedgeException&) {
        return nullptr;
    }
}

// The view's skip lines: the legs of the sound path are one more.
model::SwitchableIntLeaf* legCountOf(model::ViewNode& view)
{
    return model::viewRoleSetting<model::SwitchableIntLeaf>(view.settings, model::ViewRoleDefinitions::LegCount);
}

// The chain from the view's coordinates into the part's: the view's encoder position
// (while the file is encoded), then the scan's placement on the part.
struct ViewToPart
{
    // Either step may be null and is then skipped, so with both null the view's coordinates pass
    // through unchanged.
    hmi::param::TransformSet* position = nullptr;
    hmi::param::TransformSet* placement = nullptr;

    QVector3D map(QVector3D p) const
    {
        if (position)
            p = position->mapLocal(p);
        if (placement)
            p = hmi::param::ParamHandle(placement, 0).mapToGlobal(p);
        return p;
    }
    // Undoes map in the opposite order: placement first, then position.
    QVector3D unmap(QVector3D p) const
    {
        if (placement)
            p = hmi::param::ParamHandle(placement, 0).mapFromGlobal(p);
        if (position) {
            position->refresh();
            bool invertible = false;
            const QMatrix4x4 back = position->frameMatrix().inverted(&invertible);
            // With a frame that cannot be inverted the point keeps the value the placement step
            // gave it.
            if (invertible)
                p = back.map(p);
        }
        return p;
    }
};

} // namespace

PartOverlay::PartOverlay(QObject* parent)
    : QObject(parent)
{
    hmi::param::ParamSysLocker locker;
    dependencies = new hmi::param::ChangeFlag(nullptr, QStringLiteral("partOverlayChanged"), false);
    dependencies->connectChanged(this, SLOT(onDependencyChanged()));
}

PartOverlay::~PartOverlay()
{
    hmi::param::ParamSysLocker locker;
    // The flag was created without a parent, so it is deleted here, under the tree lock as at its
    // creation.
    delete dependencies;
}

void PartOverlay::setIds(const QString& file, const QString& scan, const QString& view)
{
    fileId = file;
    scanName = scan;
    viewId = view;
    // Watching comes before computing, so a change made after the reads is already being watched.
    watchPartNodes();
    recompute();
}

void PartOverlay::setViewRect(double viewLeft, double viewTop, double viewWidth, double viewHeight)
{
    left = viewLeft;
    top = viewTop;
    width = viewWidth;
    height = viewHeight;
    recompute();
}

void PartOverlay::watchPartNodes()
{
    hmi::param::ParamSysLocker locker;
    // Starting from an empty set keeps nodes of the previous file, scan or part feature from
    // triggering further computations.
    dependencies->clearDependencies();
    model::FileNode* file = nullptr;
    model::ScanNode* scan = overlayScan(fileId, scanName, &file);
    // A file closed while a notification was on its way leaves nothing to watch.
    model::ConfigNode* config = file ? file->config() : nullptr;
    if (!config)
        return;
    model::PartNode* part = config->part();
    if (part) {
        // These two changes bypass the dependency flag because they may replace the feature, which
        // calls for new watches and not just new lines.
        if (model::PartFeature* item = part->currentItem())
            item->connectChanged(this, SLOT(onPartItemChanged()));
        part->features()->connectChanged(this, SLOT(onPartItemChanged()));
        dependencies->addDependency(part->thickness());
    }
    if (model::EncoderSetupNode* encoder = config->encoderSetup()) {
        // The mode is watched because it decides whether the view's encoder position takes part in
        // the mapping.
        dependencies->addDependency(encoder->mode());
        dependencies->addDependency(encoder->placement());
    }
    if (model::ViewNode* view = overlayViewNode(file, viewId)) {
        if (model::SwitchableIntLeaf* legCount = legCountOf(*view))
            dependencies->addDependency(legCount);
        dependencies->addDependency(view->position.positionTransform);
    }
    // A probe without a wedge reads an offset of 0; the part feature is watched all the same.
    if (model::WedgeNode* wedge = scan ? wedgeOfScan(*scan) : nullptr)
        dependencies->addDependency(&wedge->primaryOffset);
    if (part)
        model::addPartFeatureDependencies(dependencies, part->currentItem());
}

// The file may lack a configuration or part: thickness is then 0 and the leg lines coincide at
// depth 0. A null scan skips the mapping, so the view's coordinates serve as the part's.
bool PartOverlay::computePartOverlay(model::FileNode* file, model::ScanNode* scan)
{
    overlayLines.clear();
    legLines.clear();
    double thickness = 0.0;
    int legs = 1;
    model::PartProfile profile;
    double reference = 0.0;
    // If no mapping takes place, reversed follows the sign of width: left 10 and width -4 compare
    // 10 with 6 and give true.
    double leftOnPart = left;
    double rightOnPart = left + width;
    {
        hmi::param::ParamSysLocker locker;
        model::ConfigNode* config = file ? file->config() : nullptr;
        model::PartNode* part = config ? config->part() : nullptr;
        if (part) {
            thickness = part->thickness()->value();
            profile = model::readPartProfile(part->currentItem());
        }
        model::ViewNode* view = overlayViewNode(file, viewId);
        // One skip line separates two legs, so a setting of 2 gives 3 legs; without the setting
        // there is one.
        if (model::SwitchableIntLeaf* legCount = view ? legCountOf(*view) : nullptr)
            legs = legCount->value() + 1;
        if (profile.profileClass != model::ProfileClass::None && scan) {
            ViewToPart chain;
            model::EncoderSetupNode* encoder = config->encoderSetup();
            if (view && encoder && encoder->mode()->isValue1or2())
                chain.position = view->position.positionTransform;
            chain.placement = model::BeamPathTable::sceneFrameOf(*scan);
            model::WedgeNode* wedge = wedgeOfScan(*scan);
            // The wedge offset is the y of both mapped edges. It affects their x on the part as
            // soon as the placement turns the view.
            const float across = wedge ? float(wedge->primaryOffset.value()) : 0.0f;
            leftOnPart = double(chain.map(QVector3D(float(left), across, 0.0f)).x());
            rightOnPart = double(chain.map(QVector3D(float(left + width), across, 0.0f)).x());
            // The groove's centre line: the part's origin in the view's coordinates.
            reference = double(chain.unmap(QVector3D(0.0f, 0.0f, 0.0f)).x());
        }
    }
    reversed = leftOnPart > rightOnPart;
    // Edges that meet at one x on the part mean the view runs along the groove, where a
    // cross-section has no extent; the flanks are left out then, as for a width of 0.
    const bool plain = profile.profileClass == model::ProfileClass::None || leftOnPart == rightOnPart || width == 0.0;
    profileOrigin = reference;
    if (width != 0.0)
        overlayLines << QLineF(reference, top, reference, top + height);
    // The cap bounds the number of lines whatever the setting says.
    legs = std::min(legs, model::maximumLayers);
    double depth = 0.0;
    mirrored = false;
    for (int i = 1; i <= legs; ++i) {
        legLines << overlayLines.size();
        overlayLines << QLineF(left, depth, left + width, depth);
        if (!plain) {
            profileDepth = depth;
            legThickness = thickness;
            for (int k = 0; k < 4; ++k)
                drawProfileSegment(k, profile);
            // The first leg is upright, the second upside down, and so on, as the sound path is
            // unfolded at each reflection.
            mirrored = !mirrored;
        }
        depth += thickness;
    }
    // The bottom of the last leg, which makes one leg line more than there are legs.
    legLines << overlayLines.size();
    overlayLines << QLineF(left, depth, left + width, depth);
    return true;
}

// Relies on the origin, depth, thickness and both mirror flags that computePartOverlay sets before
// the call. Straight pieces are appended first, then each arc as chords, so a flank can add
// several lines.
void PartOverlay::drawProfileSegment(int index, const model::PartProfile& profile)
{
    segmentIndex = index;
    model::OverlayOutline leg;
    leg.originX = profileOrigin;
    leg.originZ = profileDepth;
    leg.thickness = legThickness;
    leg.mirrorX = reversed;
    leg.mirrorZ = mirrored;
    model::addProfileFlank(leg, profile, index);
    overlayLines << leg.lines;
    for (const model::OverlayArc& arc : leg.arcs)
        overlayLines << model::arcChords(arc, chordStepDegrees);
}

void PartOverlay::recompute()
{
    model::FileNode* file = nullptr;
    model::ScanNode* scan = nullptr;
    {
        hmi::param::ParamSysLocker locker;
        // Reset ahead of the reads, so that a change arriving after them is not wiped out by this
        // pass.
        dependencies->setValue(false);
        scan = overlayScan(fileId, scanName, &file);
    }
    if (file)
        computePartOverlay(file, scan);
    else {
        // With the file gone the lists are emptied, and linesChanged still goes out so that the
        // view drops the old lines.
        overlayLines.clear();
        legLines.clear();
    }
    emit linesChanged();
}

void PartOverlay::onPartItemChanged()
{
    // Slots are called from Qt's event loop, which exceptions must not pass through, so they end
    // in the log. If renewing the watches throws, the lines stay as they were.
    try {
        watchPartNodes();
        recompute();
    } catch (const Exception& e) {
        logError(QStringLiteral("The part overlay of view %1 could not follow the part: %2").arg(viewId, e.message()));
    } catch (const std::exception& e) {
        logError(QStringLiteral("The part overlay of view %1 could not follow the part: %2")
                     .arg(viewId, QString::fromLocal8Bit(e.what())));
    }
}

void PartOverlay::onDependencyChanged()
{
    try {
        // The watched nodes are still the same ones here, so their values are read again without
        // renewing the watches.
        recompute();
    } catch (const Exception& e) {
        logError(QStringLiteral("The part overlay of view %1 could not be computed: %2").arg(viewId, e.message()));
    } catch (const std::exception& e) {
        logError(QStringLiteral("The part overlay of view %1 could not be computed: %2")
                     .arg(viewId, QString::fromLocal8Bit(e.what())));
    }
}

} // namespace hmi::views2d

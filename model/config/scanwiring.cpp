/*
 * Registers what each derived result of a scan observes, so that a change of a source reaches the
 * results computed from it. The entry's linking step walks the four result groups, adds their
 * sources among the scan's children, the part and the inspection, and hands each group to the scan
 * with a list of probe paths. The first group also follows one of two part velocities, and that
 * choice can be redone alone when the geometry mode changes. Registrations go through once-only
 * adds, so running the wiring again does not double them.
 */
#include "model/config/scanwiring.h"

#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"

namespace hmi::model {

using namespace hmi::param;

namespace {

// The scan's children the wiring names, by their numbers.
struct WiredScanChild
{
    // These values are passed straight to the scan's child lookup, so they must stay equal to the
    // numbers under which the scan holds those children. The enum is unscoped to let them convert
    // to int there.
    enum : int {
        ListIndex = 1,
        FirstProbe = 7,
        SecondProbe = 8,
        EnableFlag = 9,
        InputA = 10,
        InputD = 12,
        GeometryMode = 13,
        InputB = 14,
        InputC = 16,
        SettingsGroup = 18,
        InputE = 19,
        InputF = 27,
        CommonSource = 32,
        CopyA = 84,
        CopyB = 87,
    };
};

// Group 1 follows one of the part's velocities, the one the geometry mode selects.
void followSelectedPartNode(Param* observer, ScanNode& scan, PartNode* part)
{
    // Mode 0 drops the shear velocity and adds the longitudinal one; mode 2, like any other
    // non-zero mode, does the reverse. Removing the unselected velocity keeps the group from
    // reacting to a value it no longer uses. On a first call that velocity may not have been
    // registered at all.
    Param* third = part->definition(PartDefinitions::ShearVelocity);
    Param* fourth = part->definition(PartDefinitions::LongitudinalVelocity);
    const bool shear = scan.childAs<IntLeaf>(WiredScanChild::GeometryMode)->value() != 0;
    observer->removeDependency(shear ? fourth : third);
    observer->addDependencyOnce(shear ? third : fourth);
}

} // namespace

void followGeometryMode(ScanNode& scan)
{
    ConfigNode* config = scan.config();
    Param* first = scan.child(scanResultGroups[0]);
    // The helper below reads the mode and the part without checking them, so everything it touches
    // is tested here first.
    if (!config || !config->part() || !first || !scan.child(WiredScanChild::GeometryMode))
        return;
    ParamSysLocker locker;
    followSelectedPartNode(first, scan, config->part());
}

const QList<QStringList>& scanPathsShort()
{
    // The function-local static is initialised on the first call, and later callers get a
    // reference to the same list.
    static const QList<QStringList> paths{
        wedgeListPath(), wedgeChildPath("velocity"), wedgeChildPath("incidenceAngle"), wedgeChildPath("height")};
    return paths;
}

const QList<QStringList>& scanPathsLong()
{
    // Holds 24 paths: ten wedge values, the wedge list itself and thirteen direct children of the
    // probe. "height" occurs twice on purpose of place, once below the wedge and once directly
    // below the probe.
    static const QList<QStringList> paths = [] {
        QList<QStringList> list;
        for (const char* leaf : {"width", "length", "height", "referenceHeight", "incidenceAngle", "rotationAngle",
                                 "sideAngle", "primaryOffset", "secondaryOffset", "velocity"})
            list << wedgeChildPath(leaf);
        list << wedgeListPath();
        for (const char* child : {"elementCountTotal", "elementOffset", "frequency", "pitchPrimary", "pitchSecondary",
                                  "elementSizePrimary", "elementSizeSecondary", "edgeMarginPrimary",
                                  "edgeMarginSecondary", "probeType", "beam", "pulseWidth", "height"})
            list << QStringList{QString::fromLatin1(child)};
        return list;
    }();
    return paths;
}

void ScanEntry::linkDependencies()
{
    // Without a scan or a configuration there is nothing to observe, and no registration is made.
    // Past this point the numbered children are used directly, so they must have been created
    // before the call.
    ScanNode* scan = scanObject();
    if (!scan || !scan->config())
        return;
    ParamSysLocker locker(false);
    ConfigNode* config = scan->config();
    PartNode* part = config->part();
    const auto child = [scan](int number) { return scan->child(number); };

    // These four are observed by the entry itself, not by a result group. The casts give the
    // initializer list one element type.
    for (Param* source : {static_cast<Param*>(config->probes()), child(WiredScanChild::ListIndex),
                          static_cast<Param*>(config->encoderSetup()), static_cast<Param*>(config->hasData())})
        addDependencyOnce(source);
    for (int number : {36, 37, 38, 39})
        child(number)->addDependencyOnce(child(WiredScanChild::CommonSource));

    // Stays null when the configuration has no inspection; the helper below then skips it.
    Param* inspectionSource = config->inspection() ? config->inspection()->primaryStep() : nullptr;
    Param* boundInspection = scan->inspectionSettings();
    const auto observe = [](Param* observer, std::initializer_list<Param*> sources) {
        for (Param* source : sources)
            if (source)
                observer->addDependencyOnce(source);
    };

    // The first group gets its velocity from the mode-dependent call instead of a fixed source
    // list, so only the selected one is registered. The mode is a source too, because a new mode
    // changes the result even before either velocity does.
    Param* first = child(scanResultGroups[0]);
    observe(first, {part->firstGeometryNode(), part->secondGeometryNode()});
    followGeometryMode(*scan);
    observe(first, {child(WiredScanChild::SecondProbe), child(WiredScanChild::FirstProbe), child(WiredScanChild::InputA),
                    child(WiredScanChild::GeometryMode)});
    scan->bindProbeReferences(first, scanPathsShort());

    // The second group is bound with the long path list, so it takes in the element layout as well
    // as the wedge's shape.
    Param* second = child(scanResultGroups[1]);
    observe(second, {child(WiredScanChild::InputD), inspectionSource, child(WiredScanChild::SettingsGroup),
                     part->firstGeometryNode(), part->secondGeometryNode(), child(WiredScanChild::SecondProbe),
                     child(WiredScanChild::FirstProbe), child(WiredScanChild::InputA), child(WiredScanChild::InputB),
                     boundInspection, child(WiredScanChild::GeometryMode), child(WiredScanChild::InputF)});
    scan->bindProbeReferences(second, scanPathsLong());

    // Groups 85 and 88 share one source list: that of group 82 plus InputC and InputE. A source
    // added for one of them here reaches both.
    for (int group : {scanResultGroups[2], scanResultGroups[3]}) {
        Param* observer = child(group);
        observe(observer, {child(WiredScanChild::InputD), inspectionSource, child(WiredScanChild::SettingsGroup),
                           child(WiredScanChild::InputE), part->firstGeometryNode(), part->secondGeometryNode(),
                           child(WiredScanChild::SecondProbe), child(WiredScanChild::FirstProbe),
                           child(WiredScanChild::InputC), child(WiredScanChild::InputA), child(WiredScanChild::InputB),
                           boundInspection, child(WiredScanChild::GeometryMode), child(WiredScanChild::InputF)});
        scan->bindProbeReferences(observer, scanPathsLong());
    }
    for (int group : scanResultGroups)
        child(group)->addDependencyOnce(child(WiredScanChild::EnableFlag));

    // Child 84 stops observing group 82, and child 87 stops observing group 85; their other
    // registrations are left as they are.
    child(WiredScanChild::CopyA)->removeDependency(child(scanResultGroups[1]));
    child(WiredScanChild::CopyB)->removeDependency(child(scanResultGroups[2]));
}

} // namespace hmi::model

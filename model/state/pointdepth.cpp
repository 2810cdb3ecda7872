#include "model/state/pointleaves.h"

#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/state/cursorlookup.h"
#include "model/state/scanvaluesrecord.h"
#include "param/paramsys.h"

#include "base/exception.h"
#include "base/logger.h"

#include <QCoreApplication>

#include <array>
#include <cmath>
#include <limits>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

CursorMeasurements* depthPointOf(const Param* leaf)
{
    return leaf->parentAs<CursorMeasurements>();
}

// The number of whole walls above z: z / t truncated, none for a quotient beyond the int range.
std::optional<int> wallsAbove(double z, double thickness)
{
    return truncatedInt32(z / thickness);
}

PartNode* wallPartOf(CursorMeasurements* point)
{
    return cursorScanOf(point)->config()->part();
}

// The sources of a depth leaf for the scan flag's state: on its stamp (the part's walls,
// the paths, the point's frame or the part's thickness) and on the leaf itself (the path
// index and distance, or the scan depth). Each is registered once and removed once; a
// change of the sets marks the leaf changed.
template <typename Leaf>
void switchDepthSources(Leaf* leaf)
{
    ParamSysLocker locker;
    CursorMeasurements* point = depthPointOf(leaf);
    bool flag = false;
    PartNode* part = nullptr;
    Param* paths = nullptr;
    try {
        flag = point->scanFlag();
        part = wallPartOf(point);
        paths = &ScanValuesRecord::of(cursorScanOf(point))->pathList();
    } catch (const Exception&) {
        // Without a scan the leaf follows its point only.
    }
    Param* depth = point->scanPoint->source(2);
    Param* onStamp[] = {part ? part->geometry() : nullptr, paths, point->pointFrame};
    Param* onLeaf[] = {point->pathIndex, point->pathDistance};
    Param* thickness = part ? part->thickness() : nullptr;
    hmi::param::StampParam& stamp = leaf->stamp();
    const QVector<Param*> before = leaf->dependencies() + stamp.dependencies();
    for (Param* source : onStamp) {
        if (!source)
            continue;
        if (flag)
            stamp.addDependencyOnce(source);
        else
            stamp.removeDependency(source);
    }
    for (Param* source : onLeaf) {
        if (flag)
            leaf->addDependencyOnce(source);
        else
            leaf->removeDependency(source);
    }
    if (flag) {
        leaf->removeDependency(depth);
        if (thickness)
            stamp.removeDependency(thickness);
    } else {
        leaf->addDependencyOnce(depth);
        if (thickness)
            stamp.addDependencyOnce(thickness);
    }
    if (leaf->dependencies() + stamp.dependencies() != before)
        leaf->invalidate();
}

// The depth leaves follow the scan flag: registered on the leaf itself.
template <typename Leaf>
void followScanFlag(Leaf* leaf)
{
    try {
        depthPointOf(leaf)->addScanFlagDependency(leaf);
    } catch (const Exception&) {
    }
    switchDepthSources(leaf);
}

} // namespace

std::optional<double> foldDepth(double z, double thickness)
{
    if (thickness == 0.0)
        return z;
    const std::optional<int> n = wallsAbove(z, thickness);
    if (!n)
        return std::nullopt;
    if (*n % 2 == 0)
        return z - *n * thickness;
    const int sign = *n < 0 ? -1 : 1;
    return sign * (std::abs(double(*n)) + 1.0) * thickness - z;
}

std::optional<int> legNumber(double z, double thickness)
{
    if (thickness == 0.0)
        return std::nullopt;
    const std::optional<int> n = wallsAbove(z, thickness);
    if (!n || *n == std::numeric_limits<int>::max() || *n == std::numeric_limits<int>::min())
        return std::nullopt;
    return *n >= 0 ? *n + 1 : *n - 1;
}

// --- the depth in the part ----------------------------------------------------------------

PartDepthLeaf::PartDepthLeaf(CursorMeasurements* point, const QString& name)
    : DerivedLeaf<double>(point, name, true)
{
    followScanFlag(this);
}

void PartDepthLeaf::dependencyChanged(Param* source)
{
    switchDepthSources(this);
    DerivedLeaf<double>::dependencyChanged(source);
}

bool PartDepthLeaf::validate(QString& message) const
{
    if (const auto* point = dynamic_cast<const CursorMeasurements*>(parentParam())) {
        bool onPaths = false;
        try {
            onPaths = point->scanFlag();
        } catch (const std::exception&) {
            // Without a scan the depth is the folded third coordinate.
        }
        const Param* depthSource = point->scanPoint ? point->scanPoint->source(2) : nullptr;
        const std::array<const Param*, 2> sources = onPaths ? std::array<const Param*, 2>{point->pathIndex, point->pathDistance}
                                                            : std::array<const Param*, 2>{depthSource, nullptr};
        for (const Param* source : sources) {
            if (!pointSourceCheck(source, message))
                return false;
        }
    }
    return DerivedLeaf<double>::validate(message);
}

bool PartDepthLeaf::recompute() const
{
    return computeLogged(this, [this] {
        CursorMeasurements* point = depthPointOf(this);
        if (point->scanFlag()) {
            const std::optional<double> depth = pathDepthOf(point);
            if (!depth)
                return false;
            store(*depth);
            return true;
        }
        const double z = static_cast<hmi::param::ValueLeaf<double>*>(point->scanPoint->source(2))->value();
        const double thickness = wallPartOf(point)->thickness()->value();
        const std::optional<double> depth = foldDepth(z, thickness);
        if (!depth)
            return false;
        store(*depth);
        return true;
    });
}

// --- the leg text ---------------------------------------------------------------------------

LegTextLeaf::LegTextLeaf(CursorMeasurements* point, const QString& name)
    : DerivedLeaf<QString>(point, name, false)
{
    addSource(point->partDepth->holder());
    followScanFlag(this);
}

void LegTextLeaf::dependencyChanged(Param* source)
{
    switchDepthSources(this);
    DerivedLeaf<QString>::dependencyChanged(source);
}

bool LegTextLeaf::validate(QString& message) const
{
    const auto* point = dynamic_cast<const CursorMeasurements*>(parentParam());
    if (point && !pointSourceCheck(point->partDepth, message))
        return false;
    return DerivedLeaf<QString>::validate(message);
}

bool LegTextLeaf::recompute() const
{
    return computeLogged(this, [this] {
        CursorMeasurements* point = depthPointOf(this);
        std::optional<int> leg;
        if (point->scanFlag()) {
            RecordTableParam<PathPolyline>& paths = ScanValuesRecord::of(cursorScanOf(point))->pathList();
            paths.refresh();
            const int i = point->pathIndex->value();
            if (i < 0 || i >= paths.count())
                return false;
            // Legs count from 1 as on a folded depth: the first segment of a path (its
            // index 1) is its first leg in the part. A distance off the path, or a path
            // without a segment, has no leg.
            try {
                const int segment = segmentIndexAt(paths.records()[i], point->pathDistance->value());
                if (segment >= 1)
                    leg = segment;
            } catch (const Exception& e) {
                if (e.code() != InternalError)
                    throw;
            }
        } else {
            const double z = static_cast<hmi::param::ValueLeaf<double>*>(point->scanPoint->source(2))->value();
            leg = legNumber(z, wallPartOf(point)->thickness()->value());
        }
        if (!leg)
            return false;
        // The depth as its holder shows it (in the user's unit, rounded).
        auto* holder = dynamic_cast<hmi::param::Leaf*>(point->partDepth->holder());
        const QString depth = holder ? holder->roundedText() : point->partDepth->roundedText();
        store(QCoreApplication::translate("hmi::model::LegTextLeaf", "%1 (%2)")
                  .arg(depth, 0, QLatin1Char(' '))
                  .arg(QLatin1Char(legMark) + QString::number(*leg), 0, QLatin1Char(' ')));
        return true;
    });
}

// --- the reference point ------------------------------------------------------------------------

ReferenceCoordinateLeaf::ReferenceCoordinateLeaf(CursorMeasurements* point, const QString& name, int axis)
    : hmi::param::NodeRef<double>(point, name, point->framePoint->source(axis))
    , m_axis(axis)
{
    ParamSysLocker locker;
    try {
        // The inspection's reference selector.
        addDependency(cursorScanOf(point)->config()->inspection()->encodedAxisReference());
        m_followsSelector = true;
        if (axis == 2)
            point->addScanFlagDependency(this);
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: the reference follows no inspection: %2").arg(path(), e.message()));
    }
    selectReferenceSource();
}

void ReferenceCoordinateLeaf::selectReferenceSource()
{
    ParamSysLocker locker;
    CursorMeasurements* point = depthPointOf(this);
    try {
        if (m_axis == 2 && !point->requiresKind6()) {
            setSource(point->partDepth);
            return;
        }
        const int selector = int(cursorScanOf(point)->config()->inspection()->encodedAxisReference()->value());
        if (selector == 0)
            setSource(point->chainPoint->source(m_axis));
        else if (selector == 1)
            setSource(point->framePoint->source(m_axis));
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: the reference keeps its source: %2").arg(path(), e.message()));
    }
}

void ReferenceCoordinateLeaf::dependencyChanged(Param* source)
{
    // A new value of the coordinate it stands for (a child of the point, like every leaf
    // it may stand for) leaves the choice of axes 0 and 1 as it was while the inspection's
    // selector tells of its own changes. Axis 2 also follows the cursor's kind, which
    // tells nobody.
    const bool coordinate = source && source->parentParam() == parentParam();
    if (m_axis == 2 || !m_followsSelector || !coordinate)
        selectReferenceSource();
    hmi::param::NodeRef<double>::dependencyChanged(source);
}

} // namespace hmi::model

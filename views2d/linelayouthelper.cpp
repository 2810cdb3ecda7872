/*
 * Turns the two gate cursors a view node refers to into the gate slots of a decoder record, and
 * redraws the view when those gates change. Two stamps split the watching: one depends on the
 * node's cursor references, the other on the values of the gates they currently point to. A
 * changed reference rebuilds the second stamp's dependencies, and the queued gatesRegistered
 * signal then leads to the redraw; a changed gate value goes to the redraw directly. The
 * references are followed once registerDependencies has run, as the constructor registers the gate
 * values alone. Model nodes are looked up afresh under the parameter lock each time instead of
 * being kept.
 */
#include "views2d/linelayouthelper.h"

#include "views2d/viewbase.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/scanarrays.h"
#include "model/config/scannode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursorvariants.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/derivednodes.h"
#include "param/paramsys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::views2d {

using hmi::model::ExtendedCursorNode;
using hmi::model::ViewNode;
using hmi::param::ParamSysLocker;

namespace {

// The gate cursor a reference points to; null when unset, gone or not a gate.
ExtendedCursorNode* gateOf(const hmi::model::ViewCursorRef& reference)
{
    return dynamic_cast<ExtendedCursorNode*>(reference.targetOrNull());
}

// May be null; layoutStep treats a missing setting like one that is off.
hmi::model::SwitchableBoolLeaf* followedGateModeOf(ViewNode* node)
{
    return hmi::model::viewRoleSetting<hmi::model::SwitchableBoolLeaf>(
        node->settings, hmi::model::ViewRoleDefinitions::FollowedGateMode);
}

// The count is tested first because an empty gate would otherwise be asked for point -1.
hmi::model::CursorMeasurements* lastPoint(const ExtendedCursorNode& gate)
{
    const int count = gate.points->elementCount();
    return count > 0 ? gate.point(count - 1) : nullptr;
}

// One slot from a gate; its present flag is the caller's. Absent: the slot of no gate.
void writeSlot(GateSlot& slot, const ExtendedCursorNode* gate)
{
    if (!gate) {
        slot.start = 0;
        slot.end = 0;
        slot.level = 0;
        slot.absolute = false;
        slot.mode = GateSlot::Crossing;
        return;
    }
    // Start and end follow the order of the points and are not sorted, so start may lie above end.
    // A gate with one point gives the same step for both; a missing point or leaf counts as 0.
    hmi::model::CursorMeasurements* first = gate->point(0);
    hmi::model::CursorMeasurements* last = lastPoint(*gate);
    slot.start = first && first->stepIndex ? first->stepIndex->value() : 0;
    slot.end = last && last->stepIndex ? last->stepIndex->value() : 0;
    slot.level = LineLayoutHelper::levelCode(first && first->extractionLevel ? first->extractionLevel->value() : 0.0);
    slot.absolute = gate->absoluteDetection.value();
    // Another detection mode keeps what the record held.
    const int mode = gate->gateDisplayMode.value();
    if (mode == ExtendedCursorNode::PeakMode)
        slot.mode = GateSlot::Peak;
    else if (mode == ExtendedCursorNode::FirstCrossingMode)
        slot.mode = GateSlot::Crossing;
}

} // namespace

// The view is kept as a plain pointer that both slots use, so it has to outlive this object.
LineLayoutHelper::LineLayoutHelper(ViewBase* view)
    : QObject(nullptr)
    , m_view(view)
    , m_referenceStamp(std::make_unique<hmi::param::StampParam>(nullptr, QStringLiteral("lineLayoutReferences")))
    , m_gateStamp(std::make_unique<hmi::param::StampParam>(nullptr, QStringLiteral("lineLayoutGates")))
{
    m_referenceStamp->connectChanged(this, SLOT(onReferencesChanged()));
    m_gateStamp->connectChanged(this, SLOT(onGatesChanged()));
    // Connected before the first registration so that its signal is caught too. Being queued, the
    // redraw runs later from the event loop, not inside the constructor or whichever call
    // registered the gates.
    connect(this, &LineLayoutHelper::gatesRegistered, this, &LineLayoutHelper::onGatesChanged, Qt::QueuedConnection);
    registerGateDependencies();
}

LineLayoutHelper::~LineLayoutHelper()
{
    // Resetting the stamps here destroys them with the lock held; left to member destruction, they
    // would go after the locker had released it.
    ParamSysLocker locker;
    m_referenceStamp.reset();
    m_gateStamp.reset();
}

qint16 LineLayoutHelper::levelCode(double levelPercentOfFullScale)
{
    // Adding 0.5 before floor rounds halves upward: 2.5 becomes 3 and -2.5 becomes -2.
    const double code = std::floor(levelPercentOfFullScale * levelPercent * levelFullScale + 0.5);
    // Tested before the clamp, since a NaN would pass through it and has no defined conversion to
    // an integer. Infinities also give 0, not an end of the range.
    if (!std::isfinite(code))
        return 0;
    // Clamped while still a double, so a code of 40000 ends at 32767 instead of overflowing the
    // conversion.
    return qint16(std::clamp(code, double(std::numeric_limits<qint16>::min()),
                             double(std::numeric_limits<qint16>::max())));
}

// Null when the file is gone, the view has no id yet or the child is of another type. Callers hold
// the parameter lock for the lookup and for as long as they use the node.
ViewNode* LineLayoutHelper::findViewNode() const
{
    auto* file = dynamic_cast<hmi::model::FileNode*>(hmi::model::FilesSection::instance()->tryChild(m_view->fileId()));
    if (!file || m_view->viewId().isEmpty())
        return nullptr;
    return dynamic_cast<ViewNode*>(file->worker()->itemsC->tryChild(m_view->viewId()));
}

// Without a view node the reference stamp is left with no dependencies, so this has to be called
// again once the node exists.
void LineLayoutHelper::registerDependencies()
{
    {
        ParamSysLocker locker;
        m_referenceStamp->clearDependencies();
        if (ViewNode* node = findViewNode()) {
            m_referenceStamp->addDependency(&node->secondaryCursor);
            m_referenceStamp->addDependency(&node->followedCursor);
        }
        m_referenceStamp->setStamp(hmi::param::nextSerial());
    }
    registerGateDependencies();
}

// Starts from an empty dependency list, so a gate the view no longer refers to stops causing
// redraws.
void LineLayoutHelper::registerGateDependencies()
{
    {
        ParamSysLocker locker;
        m_gateStamp->clearDependencies();
        ViewNode* node = findViewNode();
        if (node) {
            for (const hmi::model::ViewCursorRef* reference :
                 {static_cast<const hmi::model::ViewCursorRef*>(&node->secondaryCursor),
                  static_cast<const hmi::model::ViewCursorRef*>(&node->followedCursor)}) {
                ExtendedCursorNode* gate = gateOf(*reference);
                if (!gate)
                    continue;
                hmi::model::CursorMeasurements* first = gate->point(0);
                hmi::model::CursorMeasurements* last = lastPoint(*gate);
                // These are the leaves writeSlot reads; a further one read there needs an entry
                // here, or its changes won't redraw the view.
                for (hmi::param::Param* source :
                     {static_cast<hmi::param::Param*>(first ? first->stepIndex : nullptr),
                      static_cast<hmi::param::Param*>(last ? last->stepIndex : nullptr),
                      static_cast<hmi::param::Param*>(first ? first->extractionLevel : nullptr),
                      static_cast<hmi::param::Param*>(&gate->gateDisplayMode),
                      static_cast<hmi::param::Param*>(&gate->absoluteDetection)})
                    if (source)
                        m_gateStamp->addDependency(source);
            }
            // This setting decides whether the second gate's own mode counts in layoutStep, so
            // switching it has to redraw as well.
            if (hmi::model::SwitchableBoolLeaf* mode = followedGateModeOf(node))
                m_gateStamp->addDependency(mode);
        } else {
            logWarning(QStringLiteral("View %1 has no node to follow gates from").arg(m_view->viewId()));
        }
        m_referenceStamp->setStamp(hmi::param::nextSerial());
    }
    // Emitted after the block has released its lock, and also when no node was found.
    emit gatesRegistered();
}

// Throws before touching the record when the view has no node. The lock spans the whole step
// because the gates and the scan are read through plain pointers into the tree.
LineLayoutHelper::Gates LineLayoutHelper::layoutStep(DecoderSettings& record)
{
    ParamSysLocker locker;
    ViewNode* node = findViewNode();
    if (!node)
        throw hmi::param::ParamNotFoundException(
            QStringLiteral("No view node %1 in file %2").arg(m_view->viewId(), m_view->fileId()));
    Gates found;
    const ExtendedCursorNode* first = gateOf(node->secondaryCursor);
    found.first = first != nullptr;
    writeSlot(record.firstGate, first);
    // Set after writeSlot, which leaves this flag alone; an absent gate thus has zeroed values and
    // present false.
    record.firstGate.present = found.first;

    const ExtendedCursorNode* second = gateOf(node->followedCursor);
    found.second = second != nullptr;
    writeSlot(record.secondGate, second);
    // The followed gate keeps its own mode only while the setting exists and is on. With it off, a
    // gate set to first crossing is still written as Peak; the first slot has no such override.
    const hmi::model::SwitchableBoolLeaf* followMode = followedGateModeOf(node);
    if (second && !(followMode && followMode->value()))
        record.secondGate.mode = GateSlot::Peak;

    // Lines across the laws run from the last law when the laws run against x.
    record.lawOrder = false;
    if (hmi::model::ScanNode* scan = node->scan()) {
        hmi::model::LawTableNode& table = scan->lawTable();
        table.refresh();
        // Without a scan or with an empty table the order stays false, and first() and last() need
        // at least one record.
        const QVector<hmi::model::LawRecord> laws = table.records();
        if (!laws.isEmpty())
            record.lawOrder = laws.first().exitPoint[0] > laws.last().endPoint[0];
    }
    m_referenceStamp->setStamp(hmi::param::nextSerial());
    return found;
}

// No redraw is asked for here: the registration's own signal queues it. Exceptions are logged and
// stopped because Qt does not support throwing out of a slot.
void LineLayoutHelper::onReferencesChanged()
{
    try {
        registerGateDependencies();
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1 could not follow its gates: %2").arg(m_view->viewId(), QString::fromUtf8(e.what())));
    }
}

// Reached from the gate stamp and from the queued gatesRegistered signal, so one change of
// reference can end in more than one refresh.
void LineLayoutHelper::onGatesChanged()
{
    try {
        m_view->refresh();
    } catch (const std::exception& e) {
        logError(QStringLiteral("View %1 could not redraw for its gates: %2").arg(m_view->viewId(), QString::fromUtf8(e.what())));
    }
}

} // namespace hmi::views2d

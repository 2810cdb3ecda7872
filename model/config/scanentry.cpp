/*
 * Presents one scan of a configuration's list to views, cursors and panels by handing their
 * questions to the scan it carries. The constructor leaves the scan pointer null. The kind, the
 * mode and flag questions, reading and the activity test cope with an entry without a scan, while
 * the probe bindings, record searches, wedge questions and the selection need one. Calls that read
 * several leaves take the parameter system's lock first, so that the values belong together.
 */
#include "model/config/scanentry.h"

#include "model/config/scannode.h"
#include "model/config/scansubnodes.h"
#include "model/config/scanupgrade.h"
#include "model/config/wedgenode.h"
#include "param/paramsys.h"

#include <QCoreApplication>

namespace hmi::model {

using namespace hmi::param;

ScanEntry::ScanEntry(Param* parent, const QString& name, int family)
    : ModelNode(parent, name)
    , m_family(family)
{
}

QString ScanEntry::label() const
{
    // The node's name is the list's key ("model::ScanKind0Node004"), no name for a user:
    // a scan is shown by its place in its configuration's list.
    ParamSysLocker locker(true);
    const Param* list = parentAs<Param>();
    // The cast only satisfies indexOf, which looks for a non-const pointer; nothing is changed. An
    // entry without a parent, or one its parent does not list, gives -1 and keeps the node's own
    // label.
    const int index = list ? int(list->children().indexOf(const_cast<ScanEntry*>(this))) : -1;
    if (index < 0)
        return ModelNode::label();
    // The index counts from 0 and the label from 1: the first entry reads "Scan 1". Removing an
    // earlier entry therefore renumbers the later ones.
    return QCoreApplication::translate("hmi::model::ScanEntry", "Scan %1").arg(index + 1);
}

int ScanEntry::scanKindCode() const
{
    return m_scan ? m_scan->scanKindCode() : noneCode();
}

bool ScanEntry::isScanModeOne() const
{
    ScanNode* scan = scanObject();
    return scan && scan->isModeOne();
}

bool ScanEntry::tableFlagValue() const
{
    ScanNode* scan = scanObject();
    ParamSysLocker locker;
    return scan && scan->childAs<BoolValueLeaf>(32)->value();
}

bool ScanEntry::isScanKind2or3() const
{
    ScanNode* scan = scanObject();
    return scan && scan->isKind2or3();
}

void ScanEntry::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    ScanNode* scan = scanObject();
    // The upgrade is given the scan because it rewrites the element for that scan, and
    // formatVersion is virtual, so a concrete class sets its own target format. Without a scan the
    // element is read as it stands.
    ModelNode::fromXml(scan ? upgradedScanElement(element, *scan, formatVersion()) : element);
}

bool ScanEntry::isChildActive(const Param* child) const
{
    ParamSysLocker locker;
    // The scan can only veto a child; one it accepts must still pass the node's own test. A null
    // child is not put to the scan at all.
    if (child && m_scan && !m_scan->isChildActive(child))
        return false;
    return ModelNode::isChildActive(child);
}

void ScanEntry::bindProbeReferences(Param* target, const QList<QStringList>& paths)
{
    // From here on the calls use the scan without testing for it, so the entry must already carry
    // one.
    scanObject()->bindProbeReferences(target, paths);
}

void ScanEntry::unbindAllProbeReferences(Param* target, const QList<QStringList>& paths)
{
    scanObject()->unbindAllProbeReferences(target, paths);
}

void ScanEntry::unbindProbeReferences(Param* target)
{
    scanObject()->unbindProbeReferences(target);
}

int ScanEntry::forwardScanValue(double value, int column) const
{
    // Despite the name, this is the nearest-record search; the two searches below differ in the
    // end they start from.
    return scanObject()->findNearestRecord(value, column);
}

int ScanEntry::findRecordFromEnd(double value, int column) const
{
    return scanObject()->findRecordFromEnd(value, column);
}

int ScanEntry::findRecordFromStart(double value, int column) const
{
    return scanObject()->findRecordFromStart(value, column);
}

namespace {

int probeNumber(ProbeRef& reference)
{
    return reference.typedTarget()->probeNumber()->value();
}

} // namespace

bool ScanEntry::usesProbeNumber(int number) const
{
    ParamSysLocker locker;
    ScanNode* scan = scanObject();
    // The second reference is resolved only if the first does not match, so a second reference
    // without a probe throws only in that case.
    return probeNumber(scan->probeRef()) == number || probeNumber(scan->secondProbeRef()) == number;
}

bool ScanEntry::wedgeModeIsSet() const
{
    ParamSysLocker locker;
    return scanObject()->probeRef().typedTarget()->wedge()->classCode() != 0;
}

bool ScanEntry::wedgeModeIsOne() const
{
    ParamSysLocker locker;
    try {
        // ScanExtentNode::facts asks this while a mode is validated, where a scan without a probe
        // has to count as a plain no instead of ending the check with an exception.
        return scanObject()->probeRef().typedTarget()->wedge()->classCode() == 1;
    } catch (const Exception&) {
        return false;
    }
}

int ScanEntry::activeSelection() const
{
    ParamSysLocker locker;
    ScanNode* scan = scanObject();
    // The order of the tests is the precedence: with 82 enabled, the value of 83 is returned even
    // if both flags of 85 are set too.
    if (scan->childAs<ScanValueGroup>(82)->enabled.value())
        return scan->childAs<ScanResultNode>(83)->integerValue();
    auto* sub = scan->childAs<ScanSubNode>(85);
    if (sub->firstFlag.value() && sub->secondFlag.value())
        return scan->childAs<PathNode>(86)->integerValue();
    auto* range = scan->childAs<ThirdRangeNode>(88);
    // A mode other than 0 is not enough, flagB must be set as well. If no alternative holds, the
    // answer is 0.
    if (range->rangeCMode.value() != 0 && range->flagB.value())
        return scan->childAs<ScanPathBinding>(89)->integerValue();
    return 0;
}

} // namespace hmi::model

/*
 * Holds the settings a scan's sizing curves are computed with and reads the probe's element size
 * on demand. The diameter leaf goes from the scan to its probe each time it recomputes, so it
 * keeps no probe pointer that could go stale. The kind leaf passes dependencies on to its inner
 * member node, and the settings node uses this to tie that member to the scan.
 */
#include "model/curves/sizingsettings.h"

#include "model/config/probenode.h"
#include "model/config/scannode.h"
#include "param/paramsys.h"

namespace hmi::model {

using namespace hmi::param;

SizingDiameterLeaf::SizingDiameterLeaf(Param* parent, const QString& name, ScanNode* scan)
    : DerivedLeaf<double>(parent, name)
    , m_scan(scan)
{
}

double SizingDiameterLeaf::current()
{
    ParamSysLocker locker;
    // Marked stale first, so that value() computes again instead of answering the kept number.
    markStaleQuietly();
    return value();
}

bool SizingDiameterLeaf::recompute() const
{
    ProbeNode* probe = m_scan ? m_scan->probeRef().typedTarget() : nullptr;
    // Without a scan or a probe the diameter is 0.
    store(probe ? probe->doubleValue(ProbeDefinitions::ElementSizePrimary) : 0.0);
    return true;
}

SizingBoundedInt::SizingBoundedInt(Param* parent, const QString& name, qint32 highest)
    : IntLeaf(parent, name, 0)
    , m_highest(highest)
{
}

SizingKindLeaf::SizingKindLeaf(Param* parent, const QString& name)
    : RecordingChoiceLeaf(QT_TRANSLATE_NOOP("hmi::KeyedText", "Computed curve mode"), parent, name,
                          SizingSettingsNode::settingsKindMaximum)
{
}

void SizingKindLeaf::addDependencyOfMember(Param* source)
{
    m_member.addDependency(source);
}

void SizingKindLeaf::removeDependencyOfMember(Param* source)
{
    m_member.removeDependency(source);
}

SizingSettingsNode::SizingSettingsNode(Param* entry, const QString& name, ScanNode* scan)
    : Param(entry, name)
    , diameter(this, QStringLiteral("diameter"), scan)
{
    ParamSysLocker locker;
    if (scan)
        settingsKind.addDependencyOfMember(scan->child(24));
}

SizingSettingsNode::~SizingSettingsNode() = default;

SizingSettingsNode* sizingSettingsOf(Param* entry)
{
    return entry ? dynamic_cast<SizingSettingsNode*>(entry->child(QLatin1String(SizingSettingsNode::nodeName)))
                 : nullptr;
}

} // namespace hmi::model

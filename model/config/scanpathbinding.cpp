/*
 * Mirrors one block of the inspection's scan settings as a set of text elements that belong to a
 * scan. The constructor finds the block through the configuration that owns the holder, makes the
 * binding's stamp depend on it and rebuilds the elements; the destructor removes that dependency.
 * A later change arrives in dependencyChanged, where the base class acts first and the prefixed
 * elements are then enabled or disabled by their partners' values.
 */
#include "model/config/scanpathbinding.h"

#include "base/exception.h"
#include "model/config/inspectionnode.h"
#include "model/config/scanboundleaves.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"
#include "param/paramsys.h"

namespace hmi::model {

using namespace hmi::param;

const QStringList& ScanPathBinding::firstPaths()
{
    static const QStringList paths{QLatin1String(ScanSettingsPaths::blockNames[0])};
    return paths;
}

const QStringList& ScanPathBinding::secondPaths()
{
    static const QStringList paths{QLatin1String(ScanSettingsPaths::blockNames[1])};
    return paths;
}

ScanPathBinding::ScanPathBinding(Param* holder, const QString& name)
    : ModelNode(holder, name)
{
    // Both static lists are built before the parameter lock is taken, so their first
    // initialisation does not run under it here.
    firstPaths();
    secondPaths();
    if (!holder)
        throw Exception(QStringLiteral("The path binding %1 needs the scan it belongs to").arg(path()), ValueError);
    ParamSysLocker locker;
    // A holder that is no ScanEntry, or has no scan part, counts as not bound and takes the second
    // block.
    auto* entry = dynamic_cast<ScanEntry*>(holder);
    const bool bound = entry && entry->scanPart() && entry->scanPart()->isBound();
    const QStringList& paths = bound ? firstPaths() : secondPaths();
    auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(holder));
    InspectionNode* inspection = config ? config->inspection() : nullptr;
    Param* settings = inspection ? inspection->scanSettings() : nullptr;
    if (settings && settings->hasChild(paths.first())) {
        m_bound = settings->child(paths.first());
        bindingStamp().addDependency(m_bound);
    }
    // Must follow the assignment of m_bound, which boundNodes reads.
    rebuild();
}

ScanPathBinding::~ScanPathBinding()
{
    ParamSysLocker locker;
    // The pointer turns null once the block is gone; isDestroying covers the time while it is
    // still being torn down.
    if (m_bound && !m_bound->isDestroying())
        bindingStamp().removeDependency(m_bound);
}

TypeRegistry* ScanPathBinding::elementRegistry() const
{
    return KindRegistry<PathBindingEntry>::instance();
}

QList<Param*> ScanPathBinding::boundNodes() const
{
    ParamSysLocker locker;
    QList<Param*> nodes;
    if (!m_bound)
        return nodes;
    for (Param* child : m_bound->children()) {
        if (dynamic_cast<Leaf*>(child))
            nodes << child;
    }
    return nodes;
}

void ScanPathBinding::assignElement(Param* /*element*/, Param* /*node*/)
{
    // An element keeps its own text: only its name follows the value it stands for, so the
    // block's derived values are not computed each time the block changes.
}

QHash<QString, Param*> ScanPathBinding::childrenByName() const
{
    QHash<QString, Param*> byName;
    for (Param* child : children())
        byName.insert(child->objectName(), child);
    return byName;
}

void ScanPathBinding::dependencyChanged(Param* source)
{
    BoundNodeCollection::dependencyChanged(source);
    synchronisePairs();
}

void ScanPathBinding::synchronisePairs()
{
    ParamSysLocker locker;
    // The hash is a copy, so setting values and notifying observers below cannot disturb the loop.
    const QHash<QString, Param*> byName = childrenByName();
    const QLatin1String prefixText(prefix);
    for (auto it = byName.constBegin(); it != byName.constEnd(); ++it) {
        if (!it.key().startsWith(prefixText) || it.key() == prefixText)
            continue;
        auto* partner = dynamic_cast<PathBindingEntry*>(it.value());
        // With the prefix "use", "useGate" looks up "Gate"; an unknown name yields null and the
        // pair is skipped.
        auto* base = dynamic_cast<PathBindingEntry*>(byName.value(it.key().mid(prefixText.size())));
        // A prefixed element without its partner stays as it is.
        if (!partner || !base)
            continue;
        const bool baseIsDefault = base->value() == base->defaultValue();
        // Acts only when the enabled state has to flip, so repeated calls notify nobody. Disabling
        // discards the partner's text, and enabling it again does not bring that back.
        if (baseIsDefault && partner->isEnabled()) {
            partner->setValue(partner->defaultValue());
            partner->setEnabled(false);
            partner->notifyObservers();
        } else if (!baseIsDefault && !partner->isEnabled()) {
            partner->setEnabled(true);
            partner->notifyObservers();
        }
    }
}

} // namespace hmi::model

#include "param/bindingregistry.h"

#include "param/param.h"
#include "param/paramref.h"
#include "param/paramsys.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <vector>

namespace hmi::param {

namespace {

struct BoundEntry
{
    // Guarded: a bound node destroyed without unbinding is skipped, then pruned.
    QPointer<Param> bound;
    Param* key = nullptr;
    QList<QStringList> paths;
};

struct ReferenceEntry
{
    ParamRef* reference = nullptr;
    std::vector<BoundEntry> bindings;
};

// Kept in insertion order, so dependencies are made in the same order in every run.
using ContainerTable = std::vector<ReferenceEntry>;

struct Registry
{
    std::mutex mutex;
    QHash<Param*, ContainerTable> containers;
    // The container a reference's bindings are filed under. A reference whose
    // container went away, or was replaced, still finds its entries through it.
    QHash<ParamRef*, Param*> filedUnder;
};

Registry& bindingRegistry()
{
    static Registry* const instance = new Registry;
    return *instance;
}

ReferenceEntry* findReference(ContainerTable& table, ParamRef* reference)
{
    auto it = std::find_if(table.begin(), table.end(),
                           [reference](const ReferenceEntry& e) { return e.reference == reference; });
    return it == table.end() ? nullptr : &*it;
}

BoundEntry* findBound(ReferenceEntry& entry, Param* bound)
{
    auto it = std::find_if(entry.bindings.begin(), entry.bindings.end(),
                           [bound](const BoundEntry& e) { return e.key == bound; });
    return it == entry.bindings.end() ? nullptr : &*it;
}

// Bound nodes destroyed without unbinding: their dependencies died with them.
void dropDeadBindings(ReferenceEntry& entry)
{
    auto& b = entry.bindings;
    b.erase(std::remove_if(b.begin(), b.end(), [](const BoundEntry& e) { return !e.bound; }), b.end());
}

// Hands use() each dependency (dependent, source) that the bindings of entry chosen by
// select() imply: the bound node on the target and on the nodes its paths lead to, the
// reference on the lists among those. A reference that designates nothing (its element
// was just removed) binds nothing; its bound nodes let go of the removed node when it dies.
template <typename Select, typename Use>
void visitPairs(const ReferenceEntry& entry, Select select, Use use)
{
    if (std::none_of(entry.bindings.begin(), entry.bindings.end(), select))
        return;
    ParamRef* reference = entry.reference;
    Param* target = reference->tryTarget();
    if (!target || target->isDestroying())
        return;
    QHash<QStringList, Param*> resolved;
    for (const BoundEntry& b : entry.bindings) {
        Param* bound = b.bound.data();
        if (!select(b) || !bound || bound->isDestroying())
            continue;
        use(bound, target);
        for (const QStringList& path : b.paths) {
            auto hit = resolved.constFind(path);
            if (hit == resolved.constEnd()) {
                QStringList parts = path;
                hit = resolved.insert(path, target->resolvePath(parts));
            }
            Param* node = *hit;
            if (!node)
                continue;
            use(bound, node);
            if (node->kind() == Param::ListKind)
                use(reference, node);
        }
    }
}

// Makes the dependencies of the bindings of entry chosen by select(). Only a binding
// added or a reference retargeted can change what a binding resolves to, so the other
// bindings of the container are left as they are.
template <typename Select>
void establish(const ReferenceEntry& entry, Select select)
{
    visitPairs(entry, select, [](Param* dependent, Param* source) { dependent->addDependency(source); });
}

// Drops the dependencies of reference's bindings (only bound's when given), except those
// another binding of the table implies too. Such a binding shares a dependent with the
// dropped ones: it binds one of their bound nodes, or its reference is one of them.
void drop(ContainerTable& table, ParamRef* reference, Param* onlyBound)
{
    ReferenceEntry* entry = findReference(table, reference);
    if (!entry)
        return;
    const auto selected = [onlyBound](const BoundEntry& b) { return !onlyBound || b.key == onlyBound; };
    QSet<QPair<Param*, Param*>> stale;
    QSet<Param*> dependents;
    visitPairs(*entry, selected, [&](Param* dependent, Param* source) {
        stale.insert(qMakePair(dependent, source));
        dependents.insert(dependent);
    });
    if (stale.isEmpty())
        return;
    for (const ReferenceEntry& other : table) {
        const bool own = other.reference == reference;
        const bool referenceDepends = dependents.contains(other.reference);
        const auto mayImplyOne = [&](const BoundEntry& b) {
            return !(own && selected(b)) && (referenceDepends || dependents.contains(b.key));
        };
        visitPairs(other, mayImplyOne, [&](Param* dependent, Param* source) {
            stale.remove(qMakePair(dependent, source));
            dependent->addDependency(source);
        });
    }
    for (const auto& pair : stale)
        pair.first->removeDependency(pair.second);
}

// Drops dead bound nodes, references left without bindings and a container left
// without references.
void pruneEmpty(Registry& r, Param* container)
{
    auto it = r.containers.find(container);
    if (it == r.containers.end())
        return;
    ContainerTable& table = *it;
    for (auto e = table.begin(); e != table.end();) {
        dropDeadBindings(*e);
        if (e->bindings.empty()) {
            r.filedUnder.remove(e->reference);
            e = table.erase(e);
        } else {
            ++e;
        }
    }
    if (table.empty())
        r.containers.erase(it);
}

// Where R's bindings are, or would be, filed; null when R has neither a filing nor a container.
Param* containerKey(Registry& r, ParamRef* reference)
{
    if (Param* filed = r.filedUnder.value(reference))
        return filed;
    return reference->container();
}

// The entry of (R, B) and the container it is filed under; binding null when absent.
struct Located
{
    Param* key = nullptr;
    ContainerTable* table = nullptr;
    BoundEntry* binding = nullptr;
};

Located locate(Registry& r, ParamRef* reference, Param* bound)
{
    Located found;
    found.key = containerKey(r, reference);
    auto it = r.containers.find(found.key);
    if (!found.key || it == r.containers.end())
        return found;
    found.table = &*it;
    if (ReferenceEntry* entry = findReference(*it, reference))
        found.binding = findBound(*entry, bound);
    return found;
}

// Dependencies are moved only while R still has its live container; otherwise only
// the entries change.
bool mayTouchDependencies(ParamRef* reference, Param* key)
{
    Param* container = reference->container();
    return container && container == key && !container->isDestroying();
}

void eraseBound(Registry& r, Param* key, ParamRef* reference, Param* bound)
{
    ContainerTable& table = r.containers[key];
    ReferenceEntry* entry = findReference(table, reference);
    auto& b = entry->bindings;
    b.erase(std::remove_if(b.begin(), b.end(), [bound](const BoundEntry& e) { return e.key == bound; }), b.end());
    pruneEmpty(r, key);
}

void store(Registry& r, Param* key, ParamRef* reference, Param* bound, const QList<QStringList>& paths)
{
    ContainerTable& table = r.containers[key];
    ReferenceEntry* entry = findReference(table, reference);
    if (!entry) {
        table.push_back(ReferenceEntry{reference, {}});
        entry = &table.back();
        r.filedUnder.insert(reference, key);
    }
    if (BoundEntry* existing = findBound(*entry, bound))
        existing->paths = paths;
    else
        entry->bindings.push_back(BoundEntry{bound, bound, paths});
}

// Every operation takes the tree lock before the registry's own, the order that
// re-establishment needs anyway, so callers outside the tree lock cannot deadlock.
struct RegistryLock
{
    ParamSysLocker tree{false};
    Registry& r = bindingRegistry();
    std::lock_guard<std::mutex> lock{r.mutex};
};

} // namespace

void BindingRegistry::add(ParamRef* reference, Param* bound, const QList<QStringList>& paths)
{
    RegistryLock locked;
    Registry& r = locked.r;
    Param* container = reference->container();
    if (!container)
        return;
    Param* key = r.filedUnder.value(reference);
    if (key && key != container) {
        // Retargeted to another container: the bindings move with the reference.
        ContainerTable& old = r.containers[key];
        ReferenceEntry* entry = findReference(old, reference);
        ReferenceEntry moved = std::move(*entry);
        old.erase(old.begin() + (entry - old.data()));
        if (old.empty())
            r.containers.remove(key);
        r.containers[container].push_back(std::move(moved));
        r.filedUnder.insert(reference, container);
    }
    store(r, container, reference, bound, paths);
    // A reference that moved brings its other bindings, which are made here too.
    const bool moved = key && key != container;
    establish(*findReference(r.containers[container], reference),
              [moved, bound](const BoundEntry& b) { return moved || b.key == bound; });
    pruneEmpty(r, container);
}

void BindingRegistry::remove(ParamRef* reference, Param* bound)
{
    RegistryLock locked;
    Registry& r = locked.r;
    const Located found = locate(r, reference, bound);
    if (!found.binding)
        return;
    if (mayTouchDependencies(reference, found.key))
        drop(*found.table, reference, bound);
    eraseBound(r, found.key, reference, bound);
}

void BindingRegistry::removePaths(ParamRef* reference, Param* bound, const QList<QStringList>& paths)
{
    RegistryLock locked;
    Registry& r = locked.r;
    const Located found = locate(r, reference, bound);
    if (!found.binding)
        return;
    Param* key = found.key;
    QList<QStringList> remaining = found.binding->paths;
    for (const QStringList& path : paths)
        remaining.removeAll(path);
    const bool touch = mayTouchDependencies(reference, key);
    if (touch)
        drop(*found.table, reference, bound);
    eraseBound(r, key, reference, bound);
    if (!remaining.isEmpty()) {
        store(r, key, reference, bound, remaining);
        // The drop above removed the whole binding's dependencies; the kept paths
        // are bound again at once rather than at the container's next change.
        if (touch)
            establish(*findReference(r.containers[key], reference),
                      [bound](const BoundEntry& b) { return b.key == bound; });
    }
}

void BindingRegistry::removeReference(ParamRef* reference)
{
    RegistryLock locked;
    Registry& r = locked.r;
    Param* key = containerKey(r, reference);
    auto it = r.containers.find(key);
    if (!key || it == r.containers.end())
        return;
    ReferenceEntry* entry = findReference(*it, reference);
    if (!entry)
        return;
    it->erase(it->begin() + (entry - it->data()));
    r.filedUnder.remove(reference);
    if (it->empty()) {
        r.containers.erase(it);
        return;
    }
    // What the other references bind does not depend on this one.
    if (key == reference->container() && !key->isDestroying())
        pruneEmpty(r, key);
}

void BindingRegistry::refresh(ParamRef* reference, bool afterChange)
{
    RegistryLock locked;
    Registry& r = locked.r;
    Param* container = reference->container();
    if (!container)
        return;
    auto it = r.containers.find(container);
    if (it == r.containers.end())
        return;
    // Only this reference's bindings resolve through what it designates.
    if (afterChange) {
        if (const ReferenceEntry* entry = findReference(*it, reference))
            establish(*entry, [](const BoundEntry&) { return true; });
    } else {
        drop(*it, reference, nullptr);
    }
    pruneEmpty(r, container);
}

QList<QStringList> BindingRegistry::paths(ParamRef* reference, Param* bound)
{
    Registry& r = bindingRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const Located found = locate(r, reference, bound);
    return found.binding ? found.binding->paths : QList<QStringList>();
}

bool BindingRegistry::hasReference(ParamRef* reference)
{
    Registry& r = bindingRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.filedUnder.contains(reference);
}

} // namespace hmi::param

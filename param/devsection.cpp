/*
 * Builds and tears down the dev section and answers lookups in its startup entry. The constructor
 * adds that entry before it starts the worker and its tasks, because the unit scan writes into it;
 * teardown stops the worker before the nodes go. Two file-wide pointers hold the state: section is
 * set once construction has succeeded, and startupEntryNode becomes null by itself when the entry
 * is deleted.
 */
#include "param/devsection.h"

#include "base/registeredobject.h"
#include "param/devworkerthread.h"
#include "param/flagsandvalues.h"
#include "param/periodictask.h"

#include <QPointer>

namespace hmi::param {

namespace {

DevSection* section = nullptr;
QPointer<DevEntry> startupEntryNode;

// Each name once: a section built again in the same process finds its creators there.
// Another creator under one of these names still throws (code 3).
void registerOnce(TypeRegistry* registry, const QString& typeName, NodeCreator creator)
{
    if (registry->findCreator(typeName) != creator)
        registry->registerFactory(typeName, creator);
}

} // namespace

const char DevSection::prefixOfOverrides[] = "override";

DevSection::DevSection(Param* parent, const QString& name)
    : SubtreeList(parent, name)
{
    if (devWorkerThread())
        throw Exception(QStringLiteral("A dev section exists already: %1 cannot be built").arg(path()),
                        InternalError);
    registerOnce(KindRegistry<FlagsAndList>::instance(), FlagsAndListWithTexts::staticClassName(),
                 &createNode<FlagsAndListWithTexts>);
    registerOnce(paramRegistry(), FlagsAndValues::staticClassName(), &createNode<FlagsAndValues>);
    registerOnce(paramRegistry(), ValuePair::staticClassName(), &createNode<ValuePair>);
    setValidationMode(ValidationOff);
    startupEntryNode = dynamic_cast<DevEntry*>(addElement(QLatin1String(DevEntry::startupEntryName), QString()));
    try {
        startDevWorker();
        PeriodicTask::startAll();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the worker is
        // stopped here. Left running, it would make the check at the top refuse the next section.
        stopDevWorker();
        startupEntryNode = nullptr;
        throw;
    }
}

DevSection::~DevSection()
{
    stopDevWorker();
    if (section == this)
        section = nullptr;
}

DevEntry* DevSection::startupEntry()
{
    if (!startupEntryNode)
        throw Exception(QCoreApplication::translate("hmi::param::DevSection", "The dev section has no startup entry"),
                        NotFoundError);
    return startupEntryNode;
}

NetworkInterfaceEntry* DevSection::preferredInterface()
{
    NetworkInterfaceEntry* last = nullptr;
    for (Param* element : startupEntry()->interfaces.elements()) {
        auto* entry = dynamic_cast<NetworkInterfaceEntry*>(element);
        if (!entry)
            continue;
        // With a loopback interface listed before a network card, the card is returned; with
        // loopback interfaces alone, the loop runs out and last holds the final one.
        if (!entry->isLoopBack())
            return entry;
        last = entry;
    }
    return last;
}

bool DevSection::hasPrefixedChild()
{
    return prefixedChild() != nullptr;
}

Param* DevSection::prefixedChild()
{
    const DevEntry* entry = startupEntry();
    ParamSysLocker locker;
    for (Param* child : entry->children()) {
        if (child->objectName().startsWith(QLatin1String(prefixOfOverrides)))
            return child;
    }
    return nullptr;
}

void createDevSection(Param* root, const QString& name)
{
    // Held while the constructor waits for the worker to create its tasks, so a task's constructor
    // must not take this lock: both threads would wait for each other.
    ParamSysLocker locker;
    section = new DevSection(root, name);
}

void destroyDevSection()
{
    // Stopped before the lock is taken, so that a task finishing its work may still take it.
    stopDevWorker();
    ParamSysLocker locker;
    // The destructor calls stopDevWorker() again, which returns at once because the thread is
    // already gone.
    delete section;
    section = nullptr;
}

DevSection* devSection()
{
    return section;
}

RegisteredObject* lookupByObjectName(const QObject* object)
{
    return object ? threadedObjectRegistry()->value(object->objectName(), nullptr) : nullptr;
}

} // namespace hmi::param

#pragma once
// The "dev" section: the child of the tree root that describes the program's local
// setting. It is a list of DevEntry elements with one permanent element, the startup
// entry, and it owns the dev worker thread (DevWorkerThread), started when the section
// is built and stopped before it goes. Its subtree is never validated.

#include "param/deventry.h"

class QObject;

namespace hmi {
class RegisteredObject;
}

namespace hmi::param {

class DevSection : public SubtreeList<DevEntry>
{
public:
    // Registers the dev subtree's creators, adds the startup entry, starts the worker
    // thread and starts its tasks. Throws (code 5) while a worker thread exists already.
    DevSection(Param* parent, const QString& name);
    // Stops the worker thread first: its synchronisation objects go with it.
    ~DevSection() override;

    static const char prefixOfOverrides[];

    // Throws (code 2) when there is none.
    static DevEntry* startupEntry();
    // The first interface of the startup entry that is not a loopback interface, else
    // the last one; null without interfaces.
    static NetworkInterfaceEntry* preferredInterface();
    // Direct children of the startup entry whose names begin with prefixOfOverrides.
    static bool hasPrefixedChild();
    static Param* prefixedChild();
};

// Under the tree lock; the section is kept in a process-wide pointer.
void createDevSection(Param* root, const QString& name);
void destroyDevSection();
DevSection* devSection();

// The registered base-library object named as object is; null when there is none.
RegisteredObject* lookupByObjectName(const QObject* object);

} // namespace hmi::param

#pragma once
// The start-up of the parameter core: the registration of everything looked up by name
// or by type before the first node is built, and the parameter system's start-up and
// shut-down that build and delete the tree's root with its sections. main runs
// registerParamCore() once (it is idempotent, so tests run it too), then initParamSys()
// after the base library's start-up and deinitParamSys() after the last file is closed.

#include "param/rootsection.h"

namespace hmi::param {

void registerParamCore();

// Builds, in this order: the root "System", the global transform set, the "dev"
// section (its worker thread runs when it returns), the "files" and the "prefs"
// section. A step that throws undoes the steps before it and passes the exception on.
// Throws (code 5), building nothing, while any of them exists.
void initParamSys();
// Deletes the "dev", "files" and "prefs" sections, the global transform set and the
// root; whatever is missing is passed over.
void deinitParamSys();

// The "files" section: its class is the document model's (a list of file entries until
// the model sets its creator); built and deleted by the two sequences above.
RootSectionSlot& filesSectionSlot();

} // namespace hmi::param

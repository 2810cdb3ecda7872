#pragma once
// The root of the parameter tree, "System". The parameter system's start-up builds it
// (ParamSys::createRoot) with its sections below, and its shut-down deletes it last.

#include "param/param.h"

namespace hmi::param {

// Names of the root and of its sections ("prefs": prefsSectionName of displayunits.h).
inline constexpr char rootName[] = "System";
inline constexpr char devSectionName[] = "dev";
inline constexpr char filesSectionName[] = "files";

class RootParam : public Param
{
    Q_OBJECT
public:
    RootParam();
    // Delivers the deferred deletions still pending first: objects scheduled for
    // deletion may refer to nodes of the tree.
    ~RootParam() override;
};

} // namespace hmi::param

/*
 * Decides whether a parameter is offered for editing through a chain of refusals: the node's own
 * state first, then its flags against the configuration's restriction, data and validation mode.
 * The one-argument form only finds the configuration and leaves the testing to the two-argument
 * form.
 */
#include "model/document/paramavailability.h"

#include "model/config/inspectionnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"

namespace hmi::model {

using hmi::param::Param;

namespace {

// The file-node condition under which mode 0 refuses the parameters flagged 0x80: the
// configuration belongs to a file that has been set up completely.
bool paramAvailabilityFileIsReady(const ConfigNode* config)
{
    for (const Param* walk = config; walk; walk = walk->parentParam()) {
        if (const auto* file = dynamic_cast<const FileNode*>(walk))
            return file->isReady();
    }
    // A configuration under no file node counts as not ready, so mode 0 then refuses nothing.
    return false;
}

} // namespace

bool isParamAvailable(const Param* node, const ConfigNode* config)
{
    hmi::param::ParamSysLocker locker;
    if (!node || node->isDestroying() || !node->isEditable() || !node->isActive())
        return false;
    if (!config)
        return true;
    const Param::Flags flags = node->flags();
    // The flag is a permission: a parameter without it is refused while the restriction is on.
    if (!(flags & Param::InspectionOption) && config->inspection()->annotationFlagA()->value())
        return false;
    if (!(flags & Param::WithData) && config->hasData()->value())
        return false;
    switch (int(config->validationMode()->value())) {
    // Mode 0 reads its flag as a refusal, whereas modes 1 to 3 each demand their own flag.
    case 0: return !(flags & Param::NotModeZero) || !paramAvailabilityFileIsReady(config);
    case 1: return bool(flags & Param::ModeOne);
    case 2: return bool(flags & Param::ModeTwo);
    case 3: return bool(flags & Param::ModeThree);
    default: return true;
    }
}

bool isParamAvailable(const Param* node)
{
    hmi::param::ParamSysLocker locker;
    const ConfigNode* config = nullptr;
    if (node) {
        // A file without a configuration does not end the walk; if none is found, only the node's
        // own state counts.
        for (const Param* walk = node; walk && !config; walk = walk->parentParam()) {
            if (const auto* file = dynamic_cast<const FileNode*>(walk))
                config = file->config();
        }
    }
    return isParamAvailable(node, config);
}

} // namespace hmi::model

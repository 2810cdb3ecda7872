#pragma once
// What the scan tests share: scans and probes added to a file's configuration, and the
// probe class of each probe type.

#include "model/config/probetypes.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/document/tests/documentfixture.h"

namespace scantest {

using namespace hmi::model;
using namespace hmi::param;

inline ScanNode* addScan(ConfigNode* config, int kind)
{
    ParamSysLocker locker;
    return scanOf(config->scans()->appendElement(scanClassNameForKind(ScanKind(kind))));
}

// Makes the configuration's only scan one of the given kind.
inline ScanNode* onlyScanOfKind(ConfigNode* config, int kind)
{
    ParamSysLocker locker(false);
    ScanListNode* scans = config->scans();
    while (scans->childCount() > 0)
        scans->removeElement(scans->childAt(0));
    return scanOf(scans->appendElement(scanClassNameForKind(ScanKind(kind))));
}

inline ProbeNode* addProbe(ConfigNode* config, const char* className)
{
    ParamSysLocker locker;
    return static_cast<ProbeNode*>(config->probes()->appendElement(QLatin1String(className)));
}

inline const char* probeClassOfType(int type)
{
    switch (type) {
    case 1: return LinearArrayProbe::storedClassName;
    case 2: return DualRowArrayProbe::storedClassName;
    case 3: return SingleElementProbe::storedClassName;
    default: return EqualSidedElementProbe::storedClassName;
    }
}

} // namespace scantest

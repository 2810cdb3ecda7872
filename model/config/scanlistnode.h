#pragma once
// The scans of a configuration. An element added without a type is a phased-array
// scan entry; elements are read back under their stored names, so that whatever names
// a scan finds it after a load.

#include "model/config/configregistries.h"
#include "model/config/scankind0node.h"

namespace hmi::model {

class ScanListNode : public NamedList<ScanNode, ScanKind0Node, &scanRegistry>
{
public:
    using NamedList::NamedList;
};

} // namespace hmi::model

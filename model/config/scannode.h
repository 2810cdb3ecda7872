#pragma once
// The scan part of every element of a configuration's scan list: its kind (phased-array
// and conventional scans are told apart from TOFD and pitch-catch scans by it), the
// flag that linked leaves follow, and two references to probes of the configuration
// (transmitter and receiver), stored by the probes' names.

#include "model/config/modelnode.h"
#include "param/enumleaf.h"
#include "param/paramref.h"

namespace hmi::model {

class ScanNode : public ModelNode<ScanNode>
{
public:
    static constexpr char storedClassName[] = "model::ScanNode";
    static constexpr int storedVersion = 1;

    ScanNode(hmi::param::Param* parent, const QString& name, hmi::param::ScanKind kind = hmi::param::ScanKind(0));

    // The scan part of a list element; elements that wrap a scan answer it.
    virtual ScanNode* scanObject() { return this; }
    bool isKind0or1() const;
    bool isKind2or3() const;
    // Each scan class answers it for itself.
    virtual bool scanTest() const { return false; }

    hmi::param::ValueLeaf<hmi::param::ScanKind> kindLeaf;
    hmi::param::BoolValueLeaf linkFlag;
    hmi::param::ParamRef firstReference;
    hmi::param::ParamRef secondReference;
};

} // namespace hmi::model

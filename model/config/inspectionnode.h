#pragma once
// The inspection settings of a configuration: which entry of the "dev" section the
// file's data belong to, which entry's data folder acquisitions are written below, the
// entry count of a loaded data file, and the two options the parameter tree model
// follows (the first restricts editing, the second opens nodes that are otherwise shown
// read-only).

#include "model/config/modelnode.h"
#include "param/paramref.h"

namespace hmi::model {

class InspectionNode : public ModelNode<InspectionNode>
{
public:
    static constexpr char storedClassName[] = "model::InspectionNode";
    static constexpr int storedVersion = 1;

    InspectionNode(hmi::param::Param* parent, const QString& name);

    // The entry proposed when the dev reference names no entry.
    static QString defaultEntryName();

    hmi::param::ParamRef devReference;
    hmi::param::ParamRef storageReference;
    hmi::param::IntLeaf count{this, QStringLiteral("count"), 0};
    hmi::param::BoolValueLeaf restricted{this, QStringLiteral("restricted"), false};
    hmi::param::BoolValueLeaf expertEditing{this, QStringLiteral("expertEditing"), false};
};

} // namespace hmi::model

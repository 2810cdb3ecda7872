#pragma once
// The detail child of a file node; the file node only creates and deletes it.

#include "model/config/modelnode.h"

namespace hmi::model {

class FileDetailNode : public ModelNode<FileDetailNode>
{
public:
    static constexpr char storedClassName[] = "model::FileDetailNode";
    static constexpr int storedVersion = 1;

    using ModelNode::ModelNode;
};

} // namespace hmi::model

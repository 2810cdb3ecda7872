#pragma once
// Whether the configuration panel and the parameter-bound widgets offer a parameter for
// editing: the parameter must be editable and enabled, and its flags must allow the
// state of its configuration: the inspection's restriction (flag 0x01), acquisition data
// in the file (0x40) and the configuration's validation mode (1: 0x04, 2: 0x10, 3: 0x08;
// 0: the parameter must not carry 0x80 once its file is ready).
//
//     if (!isParamAvailable(leaf))
//         editor->setEnabled(false);

namespace hmi::param {
class Param;
}

namespace hmi::model {

class ConfigNode;

// Under the tree lock. A null node is not available; a node in no file (or a null
// config) answers whether it is editable and enabled.
bool isParamAvailable(const hmi::param::Param* node, const ConfigNode* config);
// The same against the configuration of node's own file.
bool isParamAvailable(const hmi::param::Param* node);

} // namespace hmi::model

#pragma once
// What the 3D views and their scene objects share when they read an open file.

#include <QString>

namespace hmi::model {
class ConfigNode;
}

namespace hmi::view3d {

// The configuration of the open file fileId; throws Exception (code 2) when the tree
// holds no such file or the file no configuration. The caller holds the tree lock.
hmi::model::ConfigNode* configOfOpenFile(const QString& fileId);

} // namespace hmi::view3d

#pragma once
// The probe of an open file by name, as the probe's scene objects look it up each time
// they read the configuration.

#include <QString>

namespace hmi::model {
class ProbeNode;
}

namespace hmi::view3d {

// The probe named probeName of the open file fileId; the caller holds the tree lock.
// Throws the tree's not-found exception when the file or the probe does not exist, and
// Exception (code 1) when the file's node is no open file.
hmi::model::ProbeNode* probeNodeOfFile(const QString& fileId, const QString& probeName);

} // namespace hmi::view3d

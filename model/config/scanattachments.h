#pragma once
// Nodes that the higher layers of the model hang below every scan's entry once the scan
// is built (the cursor model's values record among them). The configuration layer
// knows them only through this table: a layer adds its maker once, at static
// initialisation, and every scan built afterwards gets the node.
//
//     const bool registered = (addScanAttachment("valuesRecord", &makeRecord), true);

#include <QString>

namespace hmi::param {
class Param;
}

namespace hmi::model {

class ScanNode;

// Makes the attached node as a child of the scan's entry, named name.
using ScanAttachmentMaker = void (*)(ScanNode& scan, const QString& name);

// Adds a maker; a name added twice keeps its first maker.
void addScanAttachment(const char* name, ScanAttachmentMaker maker);
// Runs every maker for a scan whose entry lacks the node.
void attachScanAttachments(ScanNode& scan);
// Whether a child of a scan's entry is one of the attached nodes: they are the scan's
// working state, not part of the stored configuration.
bool isScanAttachment(const hmi::param::Param* child);

} // namespace hmi::model

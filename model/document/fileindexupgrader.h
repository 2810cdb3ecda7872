#pragma once
// Rebuilds the frame index of data files written by older versions, whose frames are
// keyed by an older formula, while such a file is loaded. Every file node owns one (a
// Qt child); it hears the node's load directly, so the upgrade runs inside the load on
// the loading thread. A converted file is marked and saved, so this runs once per file;
// a read-only file is converted in memory at each open. Any doubt leaves the index as
// it was: an unreadable frame, one outside the encoder grid or two frames that would
// share a key.

#include "param/derivedleaf.h"
#include "param/enumleaf.h"

#include <QObject>

namespace hmi {
class ValueStore;
}

namespace hmi::param {
class Param;
}

namespace hmi::model {

class FileNode;

class FileIndexUpgrader : public QObject
{
    Q_OBJECT
public:
    // The value the upgrade writes into the file's container once it has converted it
    // (the version it reads is the file's FileNode::Keys::formatVersion).
    static constexpr char markerKey[] = "frameIndexUpgraded";
    // The last format version whose frames carry the older keys.
    static constexpr int lastOldVersion = 4;
    // An older frame record starts with three little-endian 32-bit integers: its type
    // (1 to 8), then the scan and the index position in encoder counts.
    static constexpr int recordTypeOffset = 0;
    static constexpr int recordScanOffset = 4;
    static constexpr int recordIndexOffset = 8;
    static constexpr int recordHeaderSize = 12;
    static constexpr int firstRecordType = 1;
    static constexpr int lastRecordType = 8;

    explicit FileIndexUpgrader(FileNode* file);

    // The settings of a file's inspection that tell how its frames were acquired: the
    // inspection mode, the encoded-axis reference and the channel mode, the selection
    // code, the rate of an acquisition that is not encoded and the grid acquisition code.
    // Null for no file or a file without an inspection.
    using InspectionModeLeaf = hmi::param::ValueLeaf<hmi::param::InspectionFirstEnum>;
    using AxisReferenceLeaf = hmi::param::ValueLeaf<hmi::param::InspectionSecondEnum>;
    using ChannelModeLeaf = hmi::param::ValueLeaf<hmi::param::InspectionLastEnum>;
    using SelectionCodeLeaf = hmi::param::ValueLeaf<hmi::param::InspectionFlagEnum>;
    static InspectionModeLeaf* inspectionModeOf(const FileNode* file);
    static AxisReferenceLeaf* encodedAxisReferenceOf(const FileNode* file);
    static ChannelModeLeaf* channelModeOf(const FileNode* file);
    static SelectionCodeLeaf* selectionCodeOf(const FileNode* file);
    static hmi::param::DoubleLeaf* listedValueOf(const FileNode* file);
    static hmi::param::DerivedLeaf<qint32>* acquisitionCodeOf(const FileNode* file);

public slots:
    void slotUpgradeFile(hmi::ValueStore* store, hmi::param::Param* config);
};

} // namespace hmi::model

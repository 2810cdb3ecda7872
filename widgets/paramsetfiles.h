#pragma once
// A probe, or the wedge fitted to it, kept in a file of its own (".vlprobe", ".vlwedge")
// and brought into another configuration: the node XML of the probe or wedge under a
// fixed root tag. A probe file leaves out the probe's computed geometry and its slot, and
// its wedge list while the probe's wedge option is off; reading it keeps the probe's
// name, place and number and the slot it had, and sets the wedge option to whether the
// file carries a wedge.
//
//     if (!ParamSetFiles::saveProbe(path, fileId, probeName)) ...  // already reported
//
// GUI thread. Files are read before the tree lock is taken and written after it is
// released, atomically; a failed load rolls back every change it made. Every failure is
// logged and shown in a critical box, and the operation answers false.

#include <QString>

namespace hmi::widgets {

class ParamSetFiles
{
public:
    // The tags of the files; values stored in every file ever written.
    static constexpr char probeRootTag[] = "vlProbe";
    static constexpr char wedgeRootTag[] = "vlWedge";
    static constexpr char wedgeListTag[] = "wedges";
    // Never saved: the probe's geometry is computed, and in part from its pairing.
    static constexpr char firstDroppedTag[] = "geometry";
    // Never saved, and dropped again when read: the slot belongs to the configuration's wiring.
    static constexpr char secondDroppedTag[] = "assignedSlot";

    static bool saveProbe(const QString& path, const QString& fileId, const QString& probeName);
    static bool saveWedge(const QString& path, const QString& fileId, const QString& probeName);
    static bool loadProbe(const QString& path, const QString& fileId, const QString& probeName);
    static bool loadWedge(const QString& path, const QString& fileId, const QString& probeName);
};

} // namespace hmi::widgets

#pragma once
// An entry of the "dev" section: the startup entry describes the program's local
// setting (host, settings, devices met, base-library units, network interfaces).

#include "param/devnodes.h"
#include "param/networkinterfaceentry.h"
#include "param/unitentry.h"

namespace hmi::param {

class DevEntry : public SubtreeNode<DevEntry>
{
public:
    DevEntry(Param* parent, const QString& name);

    // The name of the one entry the section makes.
    static const char startupEntryName[];
    // Added to the host name in the host text.
    static const QString& hostSuffix();

    BoolValueLeaf startup{this, QStringLiteral("startup"), objectName() == QLatin1String(startupEntryName)};
    TextLeaf comment{this, QStringLiteral("comment")};
    DevEntrySettings settings{this, QStringLiteral("settings")};
    DevRecordList records{this, QStringLiteral("records")};
    UnitList units{this, QStringLiteral("units")};
    DevNamedList namedRecords{this, QStringLiteral("namedRecords")};
    SubtreeList<NetworkInterfaceEntry> interfaces{this, QStringLiteral("interfaces")};
    BoolValueLeaf offline{this, QStringLiteral("offline"), false};
    SubtreeList<RangeEntry> ranges{this, QStringLiteral("ranges")};
    TextLeaf* const host{createHostText()};
    // Where the entry comes from (a loaded data file's own entry has loadedFileOrigin),
    // the data format of its acquisitions and the folder they are written below.
    static constexpr int loadedFileOrigin = 2;
    IntLeaf origin{this, QStringLiteral("origin"), 0};
    UIntLeaf dataVersion{this, QStringLiteral("dataVersion"), 1};
    TextLeaf dataFolder{this, QStringLiteral("dataFolder"), defaultDataFolder()};

    // "acquisitions" below the program's data location.
    static QString defaultDataFolder();

private:
    TextLeaf* createHostText();
};

} // namespace hmi::param

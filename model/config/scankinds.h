#pragma once
// The four scan classes, one per kind. Kinds 0 and 1 are entries that carry their scan
// (the first family); kinds 2 and 3 hold theirs (the second family). One table gives, per
// kind, the stored class name and the creator: the list's element classes, the
// registry's keys and the class a kind change creates.

#include "model/config/familyonescanentry.h"
#include "model/config/scanentry.h"
#include "model/config/scannodecommon.h"

namespace hmi::model {

struct ScanKindRow
{
    int kind;
    const char* className;
    int family;
    bool bound;
};

inline constexpr ScanKindRow scanKindRows[] = {
    {0, "model::ScanKind0Node", 1, true},
    {1, "model::ScanKind1Node", 1, true},
    {2, "model::ScanKind2Holder", 0, false},
    {3, "model::ScanKind3Holder", 0, false},
};

// The name under which the family's base class was stored; it reads as kind 0.
inline constexpr char scanBaseClassName[] = "model::ScanNode";

// The stored class name of a kind; throws (code 5) for any other value.
QString scanClassNameForKind(const hmi::param::ScanKind& kind);
// Registers the four classes under their names, and kind 0 under the base name too.
void registerScanKinds(hmi::param::TypeRegistry* registry);

// Kinds 0 and 1: the entry is the scan, a common one.
template <int Kind>
class ScanKindEntry : public ModelNode<ScanKindEntry<Kind>, FamilyOneScanEntry>, public ScanNodeCommon
{
    static_assert(scanKindRows[Kind].bound, "a common scan is bound");
    static_assert(scanKindRows[Kind].family == FamilyOneScanEntry::familyNumber);

public:
    static constexpr const char* storedClassName = scanKindRows[Kind].className;
    static constexpr int storedVersion = 13;

    ScanKindEntry(hmi::param::Param* parent, const QString& name)
        : ModelNode<ScanKindEntry<Kind>, FamilyOneScanEntry>(parent, name)
        , ScanNodeCommon(this, Kind)
    {
        completeConstruction();
        this->linkDependencies();
    }
};

// Kinds 2 and 3: the entry holds a scan.
class ScanHolderBase : public ScanEntry
{
public:
    ScanHolderBase(hmi::param::Param* parent, const QString& name, int kind);

private:
    class HeldScan : public ScanNode
    {
    public:
        using ScanNode::ScanNode;
        using ScanNode::completeConstruction;
    };
    HeldScan m_held;
};

template <int Kind>
class ScanKindHolder : public ModelNode<ScanKindHolder<Kind>, ScanHolderBase>
{
public:
    static constexpr const char* storedClassName = scanKindRows[Kind].className;
    static constexpr int storedVersion = 13;

    ScanKindHolder(hmi::param::Param* parent, const QString& name)
        : ModelNode<ScanKindHolder<Kind>, ScanHolderBase>(parent, name, Kind)
    {
    }
};

using ScanKind0Node = ScanKindEntry<0>;
using ScanKind1Node = ScanKindEntry<1>;
using ScanKind2Holder = ScanKindHolder<2>;
using ScanKind3Holder = ScanKindHolder<3>;

extern template class ScanKindEntry<0>;
extern template class ScanKindEntry<1>;
extern template class ScanKindHolder<2>;
extern template class ScanKindHolder<3>;

} // namespace hmi::model

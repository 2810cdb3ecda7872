#pragma once
// The scan items, one class per kind: a node of the configuration's scan list that
// carries its concrete scan as a second base, so that the scan's children are the
// item's and the scan lives and dies with it. Kinds 0 and 1 are the first family
// (phased-array scans, on FamilyOneScanEntry); kinds 2 and 3 the second. One table gives,
// per kind, the stored class name and the creator: the list's element classes, the
// registry's keys and the class a kind change creates. The kind is the class's: each
// item answers it through scanKindCode().

#include "model/config/familyonescanentry.h"
#include "model/config/scanentry.h"
#include "model/config/scannodecommon.h"
#include "model/config/scanvarianta.h"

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

// The scan of a kind whose own class is not built yet: the common scan for kind 0, the
// plain scan for kinds 2 and 3. The concrete classes take their place in ScanItemParts.
template <int Kind>
class PlainScanPart : public std::conditional_t<scanKindRows[Kind].bound, ScanNodeCommon, ScanNode>
{
    using Base = std::conditional_t<scanKindRows[Kind].bound, ScanNodeCommon, ScanNode>;

public:
    explicit PlainScanPart(ScanEntry* entry)
        : PlainScanPart(entry, std::integral_constant<bool, scanKindRows[Kind].bound>())
    {
    }
    void itemConstructed() { this->kind().invalidate(); }

private:
    PlainScanPart(ScanEntry* entry, std::true_type)
        : Base(entry, Kind)
    {
    }
    PlainScanPart(ScanEntry* entry, std::false_type)
        : Base(entry, false, Kind)
    {
    }
};

// Per kind: the entry class the item is built on and the scan it carries. The scan
// class is constructed with the item and offers itemConstructed(), run once the item
// is complete.
template <int Kind>
struct ScanItemParts;
template <>
struct ScanItemParts<0>
{
    using Entry = FamilyOneScanEntry;
    using Scan = PlainScanPart<0>; // the kind-0 scan class (ScanNodeVariantB) goes here
};
template <>
struct ScanItemParts<1>
{
    using Entry = FamilyOneScanEntry;
    using Scan = ScanNodeVariantA;
};
template <>
struct ScanItemParts<2>
{
    using Entry = ScanEntry;
    using Scan = PlainScanPart<2>;
};
template <>
struct ScanItemParts<3>
{
    using Entry = ScanEntry;
    using Scan = PlainScanPart<3>; // the kind-3 scan class (ScanNodeVariantC) goes here
};

template <int Kind>
class ScanKindEntry : public ModelNode<ScanKindEntry<Kind>, typename ScanItemParts<Kind>::Entry>,
                      public ScanItemParts<Kind>::Scan
{
    using Entry = typename ScanItemParts<Kind>::Entry;
    using Scan = typename ScanItemParts<Kind>::Scan;
    static_assert(scanKindRows[Kind].kind == Kind);
    static_assert(std::is_base_of_v<ScanNodeCommon, Scan> == scanKindRows[Kind].bound,
                  "the bound kinds carry a common scan");
    static_assert(std::is_base_of_v<FamilyOneScanEntry, Entry> == (scanKindRows[Kind].family == 1));

public:
    static constexpr const char* storedClassName = scanKindRows[Kind].className;
    static constexpr int storedVersion = 13;

    ScanKindEntry(hmi::param::Param* parent, const QString& name)
        : ModelNode<ScanKindEntry<Kind>, Entry>(parent, name)
        , Scan(this)
    {
        this->completeConstruction();
        this->linkDependencies();
        Scan::itemConstructed();
    }

    // The item's own scan part; none once that part is gone (while the item is destroyed).
    ScanNode* scanObject() const override
    {
        return this->scanPart() ? static_cast<ScanNode*>(const_cast<ScanKindEntry*>(this)) : nullptr;
    }
    int scanKindCode() const override { return Kind; }
};

// The second family's name for its items.
template <int Kind>
using ScanKindHolder = ScanKindEntry<Kind>;

using ScanKind0Node = ScanKindEntry<0>;
using ScanKind1Node = ScanKindEntry<1>;
using ScanKind2Holder = ScanKindEntry<2>;
using ScanKind3Holder = ScanKindEntry<3>;

extern template class ScanKindEntry<0>;
extern template class ScanKindEntry<1>;
extern template class ScanKindEntry<2>;
extern template class ScanKindEntry<3>;

} // namespace hmi::model

#pragma once
// The scan items, one class per kind: a node of the configuration's scan list that
// carries its concrete scan, so that the scan's children are the item's and the scan
// lives and dies with it. Kinds 0 and 1 are the first family (phased-array scans, on
// FamilyOneScanEntry), whose item is its scan (the scan is its second base); kinds 2 and
// 3 the second, whose item holds its scan as a member. One table gives,
// per kind, the stored class name and the creator: the list's element classes, the
// registry's keys and the class a kind change creates. The kind is the class's: each
// item answers it through scanKindCode().

#include "model/config/familyonescanentry.h"
#include "model/config/scanentry.h"
#include "model/config/dualprobescan.h"
#include "model/config/scannodecommon.h"
#include "model/config/scanvarianta.h"
#include "model/config/scanvariantb.h"
#include "model/config/scanvariantc.h"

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

// The scan class each of kinds 0 and 1 carries.
template <int Kind>
struct CommonScan;
template <>
struct CommonScan<0>
{
    using Type = ScanNodeVariantB;
};
template <>
struct CommonScan<1>
{
    using Type = ScanNodeVariantA;
};

// Kinds 0 and 1: the entry is the scan, a common one.
template <int Kind>
class ScanKindEntry : public ModelNode<ScanKindEntry<Kind>, FamilyOneScanEntry>, public CommonScan<Kind>::Type
{
    static_assert(scanKindRows[Kind].bound, "a common scan is bound");
    static_assert(scanKindRows[Kind].family == FamilyOneScanEntry::familyNumber);

public:
    static constexpr const char* storedClassName = scanKindRows[Kind].className;
    static constexpr int storedVersion = 13;

    ScanKindEntry(hmi::param::Param* parent, const QString& name)
        : ModelNode<ScanKindEntry<Kind>, FamilyOneScanEntry>(parent, name)
        , CommonScan<Kind>::Type(this, Kind)
    {
        this->completeConstruction();
        this->linkDependencies();
    }

    // The item's own scan part; none once that part is gone (while the item is destroyed).
    ScanNode* scanObject() const override
    {
        return this->scanPart() ? static_cast<ScanNode*>(const_cast<ScanKindEntry*>(this)) : nullptr;
    }
    int scanKindCode() const override { return Kind; }
};

// Kinds 2 and 3: the entry holds a scan.
class ScanHolderBase;

// The holder's mode: the kind of the scan it holds, computed again whenever the holder
// marks it.
class HolderModeNode : public hmi::param::DerivedLeaf<qint32>
{
public:
    HolderModeNode(ScanHolderBase* holder, const QString& name);

protected:
    bool recompute() const override;

private:
    ScanHolderBase* m_holder;
};

class ScanHolderBase : public ScanEntry
{
public:
    static constexpr char modeNodeName[] = "holderMode";

    ScanHolderBase(hmi::param::Param* parent, const QString& name, int kind);
    HolderModeNode& modeNode() { return m_modeNode; }

    // A level of the holders' type paths; never stored, so no type tag of its own.
    static constexpr char levelClassName[] = "model::ScanHolderBase";
    QString className() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();

protected:
    // The end of a holder's construction: the mode node marked, stamped and notified,
    // then the holder's own observers.
    void finishConstruction();

private:
    HolderModeNode m_modeNode;
};

// The scan each holder kind holds.
template <int Kind>
struct HeldScan;
template <>
struct HeldScan<2>
{
    using Type = DualProbeScan;
};
template <>
struct HeldScan<3>
{
    using Type = ScanNodeVariantC;
};

// What the kind-3 holder fixes: its referenced flag (the second-probe flag, set: a
// pitch-catch scan always listens with its second probe), its integer mode (2) and its
// selector setting (0).
struct FixedScanSettings
{
    static constexpr int integerMode = 2;
    static constexpr int selector = 0;
    // The scan's children the holder takes from nobody: the three it fixes, the flag
    // node, the option and the switch.
    static constexpr int fixedChildren[] = {6, 16, 26, 9, 25, 77};
};

template <int Kind>
class ScanKindHolder : public ModelNode<ScanKindHolder<Kind>, ScanHolderBase>
{
    static_assert(!scanKindRows[Kind].bound && scanKindRows[Kind].family == 0, "only kinds 2 and 3 hold their scan");

public:
    static constexpr const char* storedClassName = scanKindRows[Kind].className;
    static constexpr int storedVersion = 13;

    ScanKindHolder(hmi::param::Param* parent, const QString& name);

    // The scan the item holds, a member of the item; none once it is gone.
    ScanNode* scanObject() const override
    {
        return this->scanPart() ? static_cast<ScanNode*>(const_cast<typename HeldScan<Kind>::Type*>(&m_scan))
                                : nullptr;
    }
    int scanKindCode() const override { return Kind; }
    typename HeldScan<Kind>::Type& heldScan() { return m_scan; }
    // Kind 3: the members the holder fixed.
    hmi::param::IntLeaf& integerMode() { return m_scan.scanMode(); }
    hmi::param::IntLeaf& fixedSetting() { return *m_scan.template childAs<hmi::param::IntLeaf>(26); }
    QList<hmi::param::Param*> fixedMembers() const;
    bool isChildActive(const hmi::param::Param* child) const override;
    // Kind 3: the pitch-catch scan's own checks (probe type, equal wedge angles) follow
    // the entry's.
    bool validate(QString& message) const override;

private:
    typename HeldScan<Kind>::Type m_scan;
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

#pragma once
// A probe of the configuration: its element layout along the primary and the secondary
// axis, frequency and pulse width, free texts, slot, element selection, beam node,
// computed element geometry and the list of wedges fitted to it, whose first element
// is the probe's wedge. ProbeNode is the base of the four probe types
// (probetypes.h) and is itself never created: its stored class name is the name of
// the probe registry, under which a linear array probe is created.

#include "base/numeric.h"
#include "model/config/focallawtypes.h"
#include "model/config/modelnode.h"
#include "model/definitions/probedefinitions.h"
#include "model/definitions/probegeometrydefinitions.h"
#include "param/computedvalue.h"
#include "param/derivedleaf.h"
#include "param/enumcatalogue.h"
#include "param/kindselector.h"

#include <array>

namespace hmi::param {
extern template class DerivedLeaf<ProbeKind>;
} // namespace hmi::param

namespace hmi::model {

class ElementMask;
class KeyedCurveTable;
class PairedProbeRef;
class ProbeNode;
class ProbeList;
class ProbePlacementNode;
class ProbeSlotLeaf;
class WedgeList;
class WedgeNode;

// A probe without a wedge (code 4).
class NoWedgeException : public Exception
{
public:
    using Exception::Exception;
};

// The element layout of a probe as plain numbers, for consumers outside the tree.
struct ProbeDescription
{
    qint32 kind = 0;
    qint32 reserved = 0;
    qint32 elementCount = 0;
    qint32 elementCountPrimary = 0;
    qint32 elementCountSecondary = 0;
    double gapPrimary = 0.0;
    double gapSecondary = 0.0;
    double elementSizePrimary = 0.0;
    double elementSizeSecondary = 0.0;
    double edgeMarginPrimary = 0.0;
    double edgeMarginSecondary = 0.0;
    // In MHz.
    double frequency = 0.0;
    qint32 conventionalMode = 0;
};

// The computed element centres of a probe, with the probe's placement values: the
// probe it is paired with, its coupling, offsets and element height, the centre and
// spans of its selected elements (following the centres) and two frames.
class ProbeGeometryNode : public ModelNode<ProbeGeometryNode, hmi::param::ComputedValue<GeometryRecord>>
{
public:
    static constexpr char storedClassName[] = "model::ProbeGeometryNode";
    static constexpr int storedVersion = 1;
    using Row = ProbeGeometryDefinitions::Row;

    ProbeGeometryNode(hmi::param::Param* parent, const QString& name);

    // Refreshed first.
    GeometryRecord record();
    ProbeNode* probe() const { return m_probe; }
    hmi::param::Param* definition(Row row) const { return m_children[row]; }
    PairedProbeRef* pairedProbe() const;

protected:
    bool recompute() override;

private:
    ProbeNode* m_probe = nullptr;
    hmi::param::Param* m_children[ProbeGeometryDefinitions::RowCount] = {};
};

// The values of the capability table of the configuration's product that probes read.
struct ProbeCapabilityKeys
{
    static constexpr char phasedArrayProbes[] = "maxPhasedArrayProbes";
    static constexpr char conventionalProbes[] = "maxConventionalProbes";
    // The pulse-width limit in ns, with "ut" for conventional probes and "pa" for others.
    static constexpr char pulseWidthFormat[] = "%1MaxPulseWidth";
    static constexpr char conventionalPrefix[] = "ut";
    static constexpr char phasedArrayPrefix[] = "pa";
    // The name of the pulse-width mode a new probe starts with.
    static constexpr char singleElementPulseMode[] = "singleElementPulseWidthMode";
    static constexpr char arrayPulseMode[] = "arrayPulseWidthMode";
    // Whether the product takes the paired equal-sided use (0 refuses it), and the
    // single-element, linear and dual-row uses (0 refuses them); absent, 4.
    static constexpr char pairedUsage[] = "pairedProbeUse";
    static constexpr char otherUsages[] = "otherProbeUses";
    static constexpr int usageDefault = 4;
};

// The initial pulse-width mode of the probe that owns leaf, from its product.
int pulseWidthModeDefault(const hmi::param::Param* leaf);

class ProbeNode : public ModelNode<ProbeNode, hmi::param::KindCodedNode<hmi::param::ProbeKind>>
{
public:
    static constexpr char storedClassName[] = "model::ProbeNode";
    static constexpr int storedVersion = 8;
    using Row = ProbeDefinitions::Row;

    ProbeNode(hmi::param::Param* parent, const QString& name, bool singleElement = false);
    ~ProbeNode() override;

    // The class code: 0 the base, 1 linear, 2 dual-row, 3 single-element, 4 equal-sided.
    virtual int typeCode() const { return 0; }
    int classCode() const final { return typeCode(); }
    virtual bool isConventional() const { return false; }
    // Whether the probe list leaves the probe out of its included count.
    virtual bool isExcluded() const { return false; }
    // Which side of the configuration's kind the probe counts on.
    virtual bool kindTest() const { return isConventional(); }
    // Whether the probe's wedge couples its wedge angle and the refracted angle in the
    // part; such a probe's placement takes no correction for the wedge's length.
    virtual bool couplesWedgeAngles() const { return false; }
    bool isSingleElement() const { return m_singleElement; }
    bool isTwoDimensional() const { return typeCode() == 2; }
    bool isLocked() const;
    bool hasName(const QString& text) const { return objectName() == text; }

    // The caption, refreshed.
    QString label() const override;
    // False, leaving the record as it was, when a value it reads is invalid.
    virtual bool describe(ProbeDescription& description) const;
    // Refuses a probe of a category the product takes none of.
    bool validate(QString& message) const override;
    // The probe with its children (but its wedges and geometry).
    bool isTreeValid(QString& message) const;
    // Whether a scan may use the probe; a probe class that does not say so is unusable.
    virtual bool isUsable() const { return false; }
    // Whether the probe offers its auxiliary length.
    virtual bool hasAuxiliaryLength() const { return false; }
    bool isChildActive(const hmi::param::Param* child) const override;

    // The first wedge of the wedge list; NoWedgeException (code 4) without one.
    WedgeNode* wedge() const;
    WedgeList* wedgeList() const { return m_wedges; }
    // The last element's centre moved onto the circle of a curved part. A wedge longer
    // than the part's diameter, an element at the centre of curvature or a probe
    // without elements throws (code 3); a missing wedge NoWedgeException.
    Vector3 projectOntoCurvedPart() const;

    // Reads every stored version.
    void fromXml(const QDomElement& element) override;

    // The list the probe is in, or null.
    ProbeList* probeList() const;
    hmi::param::Param* definition(Row row) const { return m_children[row]; }
    template <typename T>
    T* childAs(Row row) const
    {
        return static_cast<T*>(m_children[row]);
    }
    hmi::param::OwnerDerivedParam* probeNumber() const { return m_probeNumber; }
    hmi::param::KindSelectorLeaf<hmi::param::ProbeKind>* probeType() const { return m_probeType; }
    hmi::param::DerivedLeaf<hmi::param::ProbeComputedEnum>* usageKind() const;
    ProbeSlotLeaf* assignedSlot() const { return childAs<ProbeSlotLeaf>(ProbeDefinitions::AssignedSlot); }
    hmi::param::DerivedLeaf<qint32>* elementCountTotal() const;
    hmi::param::DerivedLeaf<QString>* caption() const;
    ElementMask* elementMask() const { return m_elementMask; }
    ProbePlacementNode* beam() const { return m_beam; }
    ProbeGeometryNode* geometry() const { return m_geometry; }
    KeyedCurveTable* wedgeSelection() const { return m_wedgeSelection; }
    // How the probe is wired to the instrument, as the acquisition set-up takes it: its
    // slot, whether it takes paired slots, its first element's offset among the channels
    // and its element count.
    std::array<qint32, 4> connectionSettings() const;
    // The values of plain leaves, read under the tree lock.
    double doubleValue(Row row) const;
    int intValue(Row row) const;
    bool boolValue(Row row) const;

protected:
    // For the probe types' constructors: invalidates the class code after a layout change.
    void invalidateProbeType();

private:
    hmi::param::Param* createChild(const DefinitionPlacement& placement);

    bool m_singleElement;
    hmi::param::Param* m_children[ProbeDefinitions::RowCount] = {};
    hmi::param::OwnerDerivedParam* m_probeNumber = nullptr;
    hmi::param::KindSelectorLeaf<hmi::param::ProbeKind>* m_probeType = nullptr;
    ElementMask* m_elementMask = nullptr;
    ProbePlacementNode* m_beam = nullptr;
    ProbeGeometryNode* m_geometry = nullptr;
    WedgeList* m_wedges = nullptr;
    KeyedCurveTable* m_wedgeSelection = nullptr;
};

} // namespace hmi::model

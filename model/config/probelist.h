#pragma once
// The probes of a configuration (at least one, at most what the product allows), the
// registry of their slot leaves through which the probes share the instrument's four
// slots, the reference by which a scan or a beam names a probe of a kind it accepts, and
// the mapping from probe type values to probe classes.

#include "model/config/configregistries.h"
#include "model/config/probenode.h"
#include "param/paramref.h"

#include <QVector>

namespace hmi::model {

class ProbeList;

// The probe registry's own name: the base class's stored name. A linear array probe is
// created under it, so that stored probes of the oldest form are read.
const QString& probeRegistryName();
// The class a probe type value creates; a value outside 0 to 4 throws (code 5).
QString probeTypeClassName(const hmi::param::ProbeKind& value);

// The values of the product's capability table, refreshed; empty outside a configuration.
QHash<QString, QVariant> productCapabilities(const hmi::param::Param* node);
// The most probes a configuration may hold: the product's limit, 6 when it gives none.
int probeLimitOf(const QHash<QString, QVariant>& capabilities);

// A probe's slot (0 none, 1 to 4). Registered with its probe list while it lives.
class ProbeSlotLeaf : public probe::AssignedSlot
{
public:
    ProbeSlotLeaf(hmi::param::Param* parent, const QString& name);
    ~ProbeSlotLeaf() override;

    // A paired probe reports a stored 1 as 2 and a stored 3 as 4.
    int reportedValue() const;
    // Also makes every other probe check its slot again.
    bool setValue(const hmi::param::ProbeScanCheckEnum& value) override;
    bool accepts(const hmi::param::ProbeScanCheckEnum& value) const override;
    hmi::param::NamedValueList values(bool onlyAccepted) const override;
    int checkRange(QString& message) const override;
    bool isEditable() const override;

private:
    friend class ProbeList;
    ProbeList* m_list = nullptr;
};

class ProbeList : public NamedList<ProbeNode, ProbeNode, &probeRegistry>
{
    Q_DECLARE_TR_FUNCTIONS(ProbeList)
public:
    static constexpr int storedVersion = 3;
    static constexpr int defaultMaximum = 6;
    static constexpr int defaultPhasedArrayMaximum = 4;
    static constexpr int defaultConventionalMaximum = 4;
    // Type names older versions stored: up to version 1 the first three, up to 2 the fourth.
    static constexpr char legacyArrayType[] = "model::PhasedArrayProbe";
    static constexpr char legacySingleType[] = "model::ConventionalProbe";
    static constexpr char legacySquareType[] = "model::ConventionalSquareProbe";
    static constexpr char legacyMatrixType[] = "model::MatrixProbe";

    ProbeList(hmi::param::Param* parent, const QString& name, uint minimumCount = 0,
              uint maximumCount = hmi::param::ListParam::noMaximum);
    ~ProbeList() override;

    int version() const override { return storedVersion; }
    QString elementTypeName() const override;
    void fromXml(const QDomElement& element) override;
    // The list's maximum follows the product, so that the product's limit is the one the
    // list checks its count against.
    void dependencyChanged(hmi::param::Param* source) override;
    // The product's limits of probes of each category and in all.
    bool validate(QString& message) const override;
    // The probes whose isConventional answers false.
    int phasedArrayCount() const;
    // The probes whose isExcluded answers false, counted under the tree lock: the
    // probes' code asks from any thread while the list may change.
    int includedElementCount() const;
    ProbeNode* probe(int index) const { return static_cast<ProbeNode*>(element(index)); }

    // The slot leaves of the list's probes, in the order they were made.
    const QVector<ProbeSlotLeaf*>& slotRegistry() const { return m_slotRegistry; }
    void registerSlot(ProbeSlotLeaf* leaf);
    void unregisterSlot(ProbeSlotLeaf* leaf);

private:
    void readLimit();
    QVector<ProbeSlotLeaf*> m_slotRegistry;
};

using ProbeListNode = ProbeList;

// A reference to a probe of the configuration that accepts probes by kind: any probe,
// conventional probes, phased-array probes, or probes of one usage kind.
class ProbeRef : public ModelNode<ProbeRef, hmi::param::TypedRef<ProbeNode>>
{
public:
    static constexpr char storedClassName[] = "model::ProbeRef";
    static constexpr int storedVersion = 1;
    enum Filter { AnyProbe = 6, ConventionalProbes = 7, PhasedArrayProbes = 8 };

    ProbeRef(hmi::param::Param* parent, const QString& name, hmi::param::Param* container, int kindFilter = AnyProbe,
             bool mayBeEmpty = false);

    // Its code: which probes it takes.
    int kindFilter() const { return m_kindFilter; }
    QString longLabel() const override;
    QString infoText() const override;
    Flags flags() const override;
    bool acceptsTypedTarget(ProbeNode* candidate) const override;
    // The probe test alone.
    bool acceptsProbe(const ProbeNode* probe) const;

private:
    int m_kindFilter;
};

} // namespace hmi::model

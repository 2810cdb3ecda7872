#pragma once
// The first child of a probe's geometry node: the probe it is paired with.

#include "model/config/probelist.h"

namespace hmi::model {

// The probe a probe is paired with, by name; empty for none. A probe is paired with
// one other probe at most, and never with itself; a probe that another one has chosen
// chooses none itself.
class PairedProbeRef : public ProbeRef
{
public:
    // Refers into the probe list of the probe that owns geometry.
    PairedProbeRef(ProbeGeometryNode* geometry, const QString& name);

    // "No probe" first, then one choice per probe.
    hmi::param::NamedValueList values(bool onlyAccepted) const override;
    // Whether candidate may be chosen.
    bool acceptsTypedTarget(ProbeNode* candidate) const override;
    // Refuses a reference to its own probe only; anything it cannot resolve passes.
    int checkRange(QString& message) const override;
    QString shortLabel() const override;
    QString infoText() const override;
    QString noteText() const override;
    Flags flags() const override;
    QString className() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();

    // Whether some probe of the list (its own included) refers to its own probe.
    bool isReferenced() const;
    // Whether the list holds more than one probe.
    bool hasOtherProbes() const;
    // The first probe of the list, other than candidate, that refers to candidate.
    const ProbeNode* referrerOf(const ProbeNode* candidate) const;

private:
    const ProbeNode* ownProbe() const;
    // Whether the paired-probe reference of probe names target (by name); false when it
    // cannot be resolved.
    static bool refersTo(const ProbeNode* probe, const ProbeNode* target);
};

} // namespace hmi::model

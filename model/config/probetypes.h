#pragma once
// The four probe types: a linear array (one element row), a dual-row array (two rows),
// a single-element probe (labelled with its slot) and an equal-sided single-element
// probe whose secondary element size follows the primary one.

#include "model/config/probenode.h"

namespace hmi::model {

class LinearArrayProbe : public ModelNode<LinearArrayProbe, ProbeNode>
{
public:
    static constexpr char storedClassName[] = "model::LinearArrayProbe";
    static constexpr int storedVersion = 8;

    LinearArrayProbe(hmi::param::Param* parent, const QString& name, bool singleElement = false);

    int typeCode() const override { return 1; }
    bool isUsable() const override { return true; }
};

class DualRowArrayProbe : public ModelNode<DualRowArrayProbe, ProbeNode>
{
public:
    static constexpr char storedClassName[] = "model::DualRowArrayProbe";
    static constexpr int storedVersion = 8;

    DualRowArrayProbe(hmi::param::Param* parent, const QString& name);

    int typeCode() const override { return 2; }
    bool isUsable() const override { return true; }
};

class SingleElementProbe : public ModelNode<SingleElementProbe, LinearArrayProbe>
{
public:
    static constexpr char storedClassName[] = "model::SingleElementProbe";
    static constexpr int storedVersion = 8;
    // The key older versions registered the class under.
    static constexpr char legacyKey[] = "model::UtProbe";

    SingleElementProbe(hmi::param::Param* parent, const QString& name);

    int typeCode() const override { return 3; }
    bool isConventional() const override { return true; }
    bool couplesWedgeAngles() const override { return true; }
    // The caption and the text of the probe's slot.
    QString label() const override;
};

class EqualSidedElementProbe : public ModelNode<EqualSidedElementProbe, SingleElementProbe>
{
public:
    static constexpr char storedClassName[] = "model::EqualSidedElementProbe";
    static constexpr int storedVersion = 8;
    static constexpr char legacyKey[] = "model::UtSquareProbe";

    EqualSidedElementProbe(hmi::param::Param* parent, const QString& name);

    int typeCode() const override { return 4; }
    // The secondary element size follows the primary one.
    void dependencyChanged(hmi::param::Param* source) override;
};

} // namespace hmi::model

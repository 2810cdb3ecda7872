#pragma once
// Scan-bound values computed from the probe the inspection works with: the squared
// ratio of a scan setting against the probe's mode block, the total time of a pulse
// cycle, the mode block's factor, and two flags (the wedge fitted to a cylinder, a flag
// of the node a reference designates).
//
// The probe model keeps no mode blocks of its own yet: `probeModeBlock` reads the two
// blocks from the probe's primary and secondary leaves, and the probe the inspection
// works with is the first probe of the configuration's list (the model's inspection
// names none). Both are single functions, so that a fuller probe model replaces them
// in one place.

#include "param/derivedleaf.h"

namespace hmi::model {

class ConfigNode;
class ProbeNode;
class ScanNode;

// The timing of a mode block: an optional delay and the duration of a pulse at a rate.
struct ProbeTiming
{
    double delay = 0;
    qint32 firstCount = 0;
    qint32 secondCount = 0;
    double duration = 0;

    double optionalDelay(bool flag) const { return flag ? delay : 0.0; }
    // (first count + second count) / rate · the time scale + the duration.
    double durationFor(double rate) const;
};

// One of the two mode blocks of a probe: 0 for multi-beam (kinds 0 and 1) or bound
// scans, 1 for the others.
struct ProbeModeBlock
{
    double offset = 0;
    double divisor = 0;
    double factor = 0;
    ProbeTiming timing;
};

// The block of a probe; throws (code 5) for a block other than 0 or 1.
ProbeModeBlock probeModeBlock(const ProbeNode& probe, int block);
// The probe the configuration's inspection works with; throws ParamNotFoundException
// when there is none.
ProbeNode* inspectionProbe(const ConfigNode& config);
// The configuration above node; throws when there is none.
ConfigNode* configurationOf(const hmi::param::Param* node);

struct ScanProbeConstants
{
    // Microseconds per millisecond (K1), as in the other scan-bound values.
    static constexpr double timeScale = 1000.0;
    // What the mode factor answers when its block cannot be found (K7).
    static constexpr double modeFactorFallback = 1.0;
};

// The inputs of the squared ratio, in the order of its formula.
struct RatioSquaredInputs
{
    double setting = 0; // q, the scan's inspection settings value
    double offset = 0;
    double probeValue = 0; // R, of the scan's first probe
    double divisor = 0;
    double pulseRate = 0; // rateB, child 80
};
// (q − offset)² · R / (divisor · (K1 / rateB)); nothing is guarded.
double ratioSquared(const RatioSquaredInputs& in);

// A computed double whose sources are not guarded (a zero rate, base value or divisor):
// the result is kept as it comes, infinite or no number, and is valid whatever it is,
// since it is computed, never a value a user or a file gives.
template <typename Base>
class UnguardedResult : public Base
{
public:
    using Base::Base;
    bool mayHoldNonFinite(const double&) const override { return true; }
    bool accepts(const double&) const override { return true; }
};

// The squared ratio of the scan's inspection settings value against its mode block.
// Any failure to find a source leaves 0, and the leaf stays dirty.
class ScanRatioSquaredLeaf : public UnguardedResult<hmi::param::DerivedLeaf<double>>
{
public:
    ScanRatioSquaredLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);

    // The block of the probe that carries the offset and the divisor.
    virtual ProbeModeBlock probeModeNode(const ProbeNode& probe) const;
    virtual double offsetOf(const ProbeModeBlock& block) const { return block.offset; }
    virtual double divisorOf(const ProbeModeBlock& block) const { return block.divisor; }
    // The block's factor; 0 when the block cannot be found.
    double modeFactor() const;

protected:
    bool recompute() const override;
    ScanNode* scan() const { return m_scan; }

private:
    ScanNode* m_scan;
};

// The total time of the scan's pulse cycle, its terms in a fixed order (`scanTotalTime`).
// Any failure to find a source leaves 0, and the leaf stays dirty.
class ScanTotalTimeLeaf : public UnguardedResult<hmi::param::DerivedLeaf<double>>
{
public:
    ScanTotalTimeLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);

protected:
    bool recompute() const override;

private:
    ScanNode* m_scan;
};

// The factor of the probe's mode block that the scan's bound flag chooses (the first
// block for bound scans); the fallback when the block cannot be found.
struct ProbeModeFactor
{
    static double constant() { return ScanProbeConstants::modeFactorFallback; }
    static double of(const ScanNode& scan);
};

// Whether the inspection's probe has a wedge fitted to a cylinder (contact shape 2) with
// elements selected, on a part of shape 1. False on any failure.
class WedgeModeFlagLeaf : public hmi::param::DerivedLeaf<bool>
{
public:
    static constexpr int cylinderContact = 2;
    static constexpr int partShape = 1;

    WedgeModeFlagLeaf(hmi::param::Param* parent, const QString& name);
    // The rule on plain values, in the order they are read.
    static bool holds(int shape, bool hasElements, int contactShape);

protected:
    bool recompute() const override;
};

// The value of a bool leaf (flagName) of the node that a reference child of the leaf's
// parent (referenceName) designates. False on any failure.
class ReferencedFlagLeaf : public hmi::param::DerivedLeaf<bool>
{
public:
    ReferencedFlagLeaf(hmi::param::Param* parent, const QString& name, const QString& referenceName,
                       const QString& flagName);

protected:
    bool recompute() const override;

private:
    QString m_referenceName;
    QString m_flagName;
};

} // namespace hmi::model

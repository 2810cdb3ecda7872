#pragma once
// What the sizing curves of one scan share: the scan's sampled axis, the position the
// last calibration chose, the curve family for the probes and settings in force, and
// every configuration value the curves read or write (the scan's velocity, offsets and
// reference levels, its sizing settings, its two probes and the part). Each accessor
// takes the tree lock itself; family() expects it held.
//
//     auto context = QSharedPointer<SizingContext>::create(entry);
//     CurveFamily family;
//     { ParamSysLocker locker; family = context->family(); }

#include "base/eigenpointlist.h"
#include "model/curves/axismapping.h"

#include <memory>

namespace hmi::model {

class ProbeNode;
class SizingSettingsNode;

// The level curves of a family keyed by their ascending parameter.
using CurveFamily = hmi::EigenPointListMap;
using CurveRecord = hmi::EigenPointList;

class SizingContext : public ScanAxisMapping
{
public:
    explicit SizingContext(ScanEntry* entry);
    ~SizingContext() override;

    // The scan's sizing settings; throws (code 2) when the scan has none.
    SizingSettingsNode& settings() const;
    void setPositionFromIndex(int index);
    double position() const { return m_position; }

    // The scan's velocity (m/s), computed when stale.
    double scanVelocity() const;
    // The first offset minus the second (µs).
    double scanOffset() const;
    double scanReferenceLevel() const;
    double scanReferenceLevelCopy() const;
    // The first probe's frequency (Hz); −1 when it cannot be reached.
    double probeFrequency() const;
    // The first probe's pitch (mm), the spacing below which points are one; 0 when it
    // cannot be reached.
    double minimumSpacing() const;
    // The part's coefficient per length (dB/mm); throws outside a configuration.
    double partCoefficient() const;
    double settingsStoredLevel() const;
    // The stored level, the scan's reference level and its copy all become value; the
    // settings kind's member does not hear the scan's reference level change.
    void storeReferenceLevel(double value);
    // The second probe's own family when it holds one, else the family generated for
    // the diameter and the second probe's pitch; empty when a probe cannot be reached.
    // Callers hold the tree lock.
    CurveFamily family() const;

    // The curve settings of the sizing curves: interpolated items, gain steps and the
    // further curves; the factor of further curve i is the scan's one (the curve
    // settings' list, furtherCurveFactor), whichever curve set asks.
    bool interpolateItems() const override;
    double curveFactor(quint8 curve) const override;
    bool stepsEnabled() const override;
    bool linearInterpolation() const override;
    quint8 curveCount() const override;

private:
    ProbeNode* firstProbe() const;
    ProbeNode* secondProbe() const;

    struct Private;
    std::unique_ptr<Private> d;
    double m_position = 0.0;
};

} // namespace hmi::model

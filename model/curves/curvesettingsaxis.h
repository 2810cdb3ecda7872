#pragma once
// The axis of an amplitude curve set: the scan's axis, and the curve settings the item map
// and the sampled curves ask of it, read afresh from the scan's curve settings node at
// every call, so an edited setting holds from the next rebuild on.
//
//     auto axis = QSharedPointer<CurveSettingsAxis>::create(entry);
//     SnappingCurve curve(beam, axis, owner);   // joined linearly while curveEnabled is set

#include "model/curves/axismapping.h"
#include "model/curves/workbufferrecord.h"

namespace hmi::model {

class CurveSettingsNode;

// The curve settings of a scan; throws (code 3) when the scan has none.
CurveSettingsNode& curveSettingsOf(const ScanNode& scan);
// The factor of the scan's further curve i, under the tree lock; throws
// (ParamNotFoundException) past the list of further curves. Every axis of the scan's
// curves answers curveFactor with it.
double furtherCurveFactor(const ScanNode& scan, quint8 curve);
// The work-buffer record embedded in the scan's further curve i, the same way; callers
// hold the tree lock.
const WorkBufferRecord& furtherCurveRecord(const ScanNode& scan, int curve);

class CurveSettingsAxis : public ScanAxisMapping
{
public:
    explicit CurveSettingsAxis(ScanEntry* entry);

    // curveParameterA.
    bool interpolateItems() const override;
    // The factor of further curve i; throws (ParamNotFoundException) past the list.
    double curveFactor(quint8 curve) const override;
    // curveParameterB.
    bool stepsEnabled() const override;
    // curveEnabled.
    bool linearInterpolation() const override;
    // curveParameterD, within what the answer can hold (below 0: none).
    quint8 curveCount() const override;

    // The scan's curve settings; throws (code 3) when the scan has none.
    CurveSettingsNode& settings() const;
};

} // namespace hmi::model

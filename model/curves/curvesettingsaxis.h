#pragma once
// The axis of an amplitude curve set: the scan's axis, and the curve settings the item map
// and the sampled curves ask of it, read afresh from the scan's curve settings node at
// every call, so an edited setting holds from the next rebuild on.
//
//     auto axis = QSharedPointer<CurveSettingsAxis>::create(entry);
//     SnappingCurve curve(beam, axis, owner);   // joined linearly while curveEnabled is set

#include "model/curves/axismapping.h"

namespace hmi::model {

class CurveSettingsNode;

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

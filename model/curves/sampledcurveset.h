#pragma once
// The amplitude curves of one scan: an item-map node whose curves are snapping curves
// over the scan's curve-settings axis. It caches whether curves are joined linearly
// (curveEnabled), applies a gain to every curve on request, and on a reset hands its
// curves to the scan's second set, which keeps what it was handed.
//
//     auto* curves = scan->childAs<SampledCurveSetNode>(SampledCurvesChild);
//     curves->applyValue(-6.0);

#include "model/curves/itemmapparam.h"

namespace hmi::model {

class CurveSettingsAxis;
class CurveSettingsNode;
class ScanEntry;

class SampledCurveSetNode : public ScanItemMapBase
{
public:
    static constexpr int curveLimitValue = 3;

    // Throws (code 3) when entry carries no scan with curve settings.
    SampledCurveSetNode(ScanEntry* entry, const QString& name);
    ~SampledCurveSetNode() override;

    bool isEnabled() const { return m_enabled; }
    // A new value is stored and every curve told that its points changed.
    void setEnabled(bool enabled);
    // Every curve's amplitudes times the gain's factor, then a new serial and the
    // observers told, with or without curves.
    void applyValue(double gain);
    // Whether this is the scan's second set, the one the first hands its curves to.
    bool isCopyTarget() const;

    bool isApplicable() const override;
    int curveLimit() const override { return curveLimitValue; }
    // The record embedded in the scan's further curve id (the curve settings' list);
    // throws (ParamNotFoundException) past the list.
    bool childRecord(int id, WorkBufferRecord& record) const override;

protected:
    // The first set copies its curves (when any holds a point) into the second and is
    // emptied; the second keeps its curves.
    void resetItems() override;
    void refreshItems() override;

private:
    CurveSettingsNode& requiredSettings() const;
    SampledCurveSetNode& copyTarget() const;

    bool m_enabled = false;
};

} // namespace hmi::model

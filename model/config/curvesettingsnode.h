#pragma once
// The scan's reference-curve settings, which the amplitude curve sets read through their
// axis (CurveSettingsAxis): whether beams between key curves are interpolated, whether
// gain steps are computed, whether curves are always joined linearly, how many further
// curves each curve has and the factor of each. The list of further curves always holds
// furtherCurveLimit elements, so every further curve a sampled curve can have finds its
// factor.
//
//     auto* settings = scan->childAs<CurveSettingsNode>(CurveSettingsChild);
//     settings->curveParameterD.setValue(2);           // two further curves
//     settings->furtherCurve(1)->factor.setValue(0.5);

#include "model/config/modelnode.h"
#include "model/config/recordingchoiceleaf.h"
#include "model/curves/workbufferrecord.h"
#include "param/valueleaf.h"

namespace hmi::model {

// One further curve: the factor its amplitudes take of the main curve's, and the record
// of the work buffer the curve sets answer for it (working state: zero when made, never
// stored).
class FurtherCurveItem : public ModelNode<FurtherCurveItem>
{
public:
    static constexpr char storedClassName[] = "model::FurtherCurveItem";
    static constexpr int storedVersion = 1;
    static constexpr double defaultFactor = 0.5;

    FurtherCurveItem(hmi::param::Param* parent, const QString& name);

    // Callers hold the tree lock.
    WorkBufferRecord& record() { return m_record; }
    const WorkBufferRecord& record() const { return m_record; }

    hmi::param::DoubleLeaf factor;

private:
    WorkBufferRecord m_record{};
};

using FurtherCurveList = NamedList<FurtherCurveItem>;

class CurveSettingsNode : public ModelNode<CurveSettingsNode>
{
public:
    static constexpr char storedClassName[] = "model::CurveSettingsNode";
    static constexpr int storedVersion = 1;
    // As many further curves as a sampled curve keeps.
    static constexpr int furtherCurveLimit = 3;

    CurveSettingsNode(hmi::param::Param* parent, const QString& name);

    // Null beyond the list.
    FurtherCurveItem* furtherCurve(int curve) const;

    // Beams between key curves are interpolated.
    hmi::param::BoolValueLeaf curveParameterA;
    // Gain steps are computed.
    hmi::param::BoolValueLeaf curveParameterB;
    // Curves are always joined linearly.
    hmi::param::BoolValueLeaf curveEnabled;
    // The number of further curves.
    hmi::param::IntLeaf curveParameterD;
    // 3 shows the recorded curve on the A-scan.
    RecordingChoiceLeaf<hmi::param::IntLeaf> curveKind;
    FurtherCurveList furtherCurves;
};

} // namespace hmi::model

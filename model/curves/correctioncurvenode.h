#pragma once
// The correction curves of one scan: the gain, in decibels, the instrument adds along the
// samples of a trace, one AxisPointCurve per frame key, with the settings the correction
// curve cursor reads (whether it is shown, its message mode, the tolerance band around the
// scan's reference level, whether its vertices can be edited). Two named children of the
// scan's list element, made once the scan is complete: the settings and the map (a map
// without curves stores nothing).
//
//     CorrectionCurveMapNode* curves = correctionCurvesOf(entry);  // tree lock held
//     MapItemHandle set = curves->addItem(frame);
//     auto curve = set->curve().dynamicCast<AxisPointCurve>();
//     curve->appendPoint();

#include "model/config/recordingchoiceleaf.h"
#include "model/curves/axispointcurve.h"
#include "model/curves/itemmapparam.h"
#include "param/valueleaf.h"

namespace hmi::model {

class ScanEntry;

// The item map of the correction curves: AxisPointCurves on the scan's sample axis, whose
// host it is. Every change of a curve gives the map a new serial and tells its observers.
class CorrectionCurveMapNode : public ScanItemMapBase, public AxisCurveHost
{
public:
    static constexpr char nodeName[] = "correctionCurves";
    // The values are kept to tenths of a decibel: the label shows one decimal.
    static constexpr double correctionStep = 0.1;
    // Two vertices never share a sample index: the curve has a slope between any two.
    static constexpr int vertexSpacing = 1;

    // Throws (code 3) when entry holds no scan.
    CorrectionCurveMapNode(ScanEntry* entry, const QString& name);
    ~CorrectionCurveMapNode() override;

    // The curve of a set of this map; null for another kind of curve or none.
    static AxisPointCurve* curveOf(const MapItem* set);

    void pointListChanged(int id) override;
    void pointChanged(int id, int position) override;
    void sizeChanged(int id) override;
    double valueStep() const override { return correctionStep; }
    // The first vertex holds the value from the trace's start to the second one.
    bool startMayDiffer() const override { return false; }
    // A vertex stays strictly between its neighbours and on the axis.
    bool acceptMove(const AxisPoint& point, const AxisPoint* previous, const AxisPoint* next,
                    double& target) const override;
    int minimumSpacing() const override { return vertexSpacing; }
};

class CorrectionCurveNode : public hmi::param::Param
{
public:
    static constexpr char nodeName[] = "correctionCurveSettings";
    // Display modes: vertices can be grabbed and edited; no value label.
    static constexpr int editMode = 1;
    static constexpr int noLabelMode = 2;
    // Half width of the tolerance band, in percent of full screen height.
    static constexpr double defaultTolerance = 5.0;

    CorrectionCurveNode(hmi::param::Param* entry, const QString& name);
    ~CorrectionCurveNode() override;


    RecordingChoiceLeaf<hmi::param::BoolValueLeaf> enabled{
        QT_TRANSLATE_NOOP("hmi::KeyedText", "Correction curve enabled"), this, QStringLiteral("enabled"), false};
    // The cursor shows one message in place of the curve.
    hmi::param::BoolValueLeaf messageMode{this, QStringLiteral("messageMode"), false};
    hmi::param::DoubleLeaf tolerance{this, QStringLiteral("tolerance"), defaultTolerance};
    hmi::param::IntLeaf displayMode{this, QStringLiteral("displayMode"), editMode};
    // Its changes only redraw the curve.
    hmi::param::IntLeaf displayParameter{this, QStringLiteral("displayParameter"), 0};
    // The A-scan's option for the cursor follows it (3: on).
    RecordingChoiceLeaf<hmi::param::IntLeaf> optionMode{
        QT_TRANSLATE_NOOP("hmi::KeyedText", "Correction curve mode"), this, QStringLiteral("optionMode"), 0};
};

// The correction-curve settings and map of a scan list element; null when it has none.
// Caller holds the tree lock.
CorrectionCurveNode* correctionCurveSettingsOf(const hmi::param::Param* entry);
CorrectionCurveMapNode* correctionCurvesOf(const hmi::param::Param* entry);
// Makes both for the scan of entry (the scan builds them once it is complete).
void createCorrectionCurveNodes(ScanEntry* entry);
// Whether a child of a scan's entry is one of the nodes the curve cursors keep there (the
// correction curves and their settings, the curve parameters): made once the scan is
// complete, after the scan's own members.
bool isCurveCursorNode(const hmi::param::Param* child);

} // namespace hmi::model

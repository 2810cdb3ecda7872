#pragma once
// The sizing settings of one scan: what its sizing curves are computed with (the family
// parameter, the calibrated offset and its corrections, the reference mode, the further
// curves) and the level the last computation stored. A child of the scan entry, made
// after the curve settings; its leaves stand in the order below.
// The scan's offsets and the copy of its reference level have no numbered child of the
// scan and live here under their own names.
//
//     SizingSettingsNode* settings = sizingSettingsOf(entry);
//     settings->familyParameter.setValue(3.0);

#include "model/config/recordingchoiceleaf.h"
#include "param/derivedleaf.h"
#include "param/derivednodes.h"
#include "param/valueleaf.h"

namespace hmi::model {

class ScanNode;

// The crystal diameter of the scan's first probe (mm): its element size along the
// primary axis, read afresh whenever it is asked (the probe may change under the scan).
class SizingDiameterLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    SizingDiameterLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    // The value computed again now.
    double current();

protected:
    bool recompute() const override;

private:
    ScanNode* m_scan;
};

// An integer setting with a fixed highest value.
class SizingBoundedInt : public hmi::param::IntLeaf
{
public:
    SizingBoundedInt(hmi::param::Param* parent, const QString& name, qint32 highest);
    qint32 maximum() const override { return m_highest; }
    qint32 minimum() const override { return 0; }

private:
    qint32 m_highest;
};

// The settings kind; its member node follows the scan's reference level, except while
// the sizing curves write that level themselves.
class SizingKindLeaf : public RecordingChoiceLeaf<SizingBoundedInt>
{
public:
    SizingKindLeaf(hmi::param::Param* parent, const QString& name);
    hmi::param::StampParam& member() { return m_member; }
    void addDependencyOfMember(hmi::param::Param* source);
    void removeDependencyOfMember(hmi::param::Param* source);

private:
    hmi::param::StampParam m_member{nullptr, QStringLiteral("referenceFollower")};
};

class SizingSettingsNode : public hmi::param::Param
{
public:
    static constexpr char nodeName[] = "sizingSettings";
    static constexpr int furtherCurveMaximum = 3;
    static constexpr int referenceModeMaximum = 2;
    static constexpr int scaledCurveModeMaximum = 2;
    static constexpr int settingsKindMaximum = 3;

    // Made for the scan of entry; the settings kind's member follows the scan's reference
    // level (child 24).
    SizingSettingsNode(hmi::param::Param* entry, const QString& name, ScanNode* scan);
    ~SizingSettingsNode() override;

    hmi::param::BoolValueLeaf curveSettingA{this, QStringLiteral("curveSettingA"), false};
    hmi::param::BoolValueLeaf curveSettingB{this, QStringLiteral("curveSettingB"), false};
    hmi::param::DoubleLeaf storedLevel{this, QStringLiteral("storedLevel"), 0.0};
    hmi::param::DoubleLeaf referenceCoefficient{this, QStringLiteral("referenceCoefficient"), 0.0};
    hmi::param::DoubleLeaf calibratedOffset{this, QStringLiteral("calibratedOffset"), 0.0};
    hmi::param::DoubleLeaf transferCorrection{this, QStringLiteral("transferCorrection"), 0.0};
    SizingDiameterLeaf diameter;
    SizingBoundedInt referenceMode{this, QStringLiteral("referenceMode"), referenceModeMaximum};
    hmi::param::DoubleLeaf userParameter{this, QStringLiteral("userParameter"), 0.0};
    hmi::param::DoubleLeaf familyParameter{this, QStringLiteral("familyParameter"), 0.0};
    SizingBoundedInt furtherCurveCount{this, QStringLiteral("furtherCurveCount"), furtherCurveMaximum};
    SizingBoundedInt scaledCurveMode{this, QStringLiteral("scaledCurveMode"), scaledCurveModeMaximum};
    SizingKindLeaf settingsKind{this, QStringLiteral("settingsKind")};
    // The scan's two offsets (µs; the first minus the second is the scan offset) and
    // the copy of its reference level the sizing curves keep.
    hmi::param::DoubleLeaf firstOffset{this, QStringLiteral("firstOffset"), 0.0};
    hmi::param::DoubleLeaf secondOffset{this, QStringLiteral("secondOffset"), 0.0};
    hmi::param::DoubleLeaf referenceLevelCopy{this, QStringLiteral("referenceLevelCopy"), 0.0};
};

// The sizing settings of a scan list element; null when it has none.
SizingSettingsNode* sizingSettingsOf(hmi::param::Param* entry);

} // namespace hmi::model

#pragma once
// The scan's parameters of its recorded and computed amplitude curves (the curve cursors
// of kinds 13 and 14) that no landed settings node holds: the gain the stored curves were
// recorded at, whether each cursor scales its curve by the scan's gain since then, and
// the outcome of the computed curve's last reference take. A named child of the scan's
// list element, made once the scan is complete.
//
//     CurveParametersNode* parameters = curveParametersOf(entry);    // tree lock held
//     parameters->shiftCurveSets(scanCurrentLevel(*scan) - parameters->referenceLevel.value());

#include "param/param.h"
#include "param/valueleaf.h"

namespace hmi::model {

class ScanEntry;

class CurveParametersNode : public hmi::param::Param
{
public:
    static constexpr char nodeName[] = "curveParameters";
    // The outcomes of a reference take: none yet, taken, failed.
    enum Status { NoTake = 0, Taken = 1, Failed = 2 };

    CurveParametersNode(hmi::param::Param* entry, const QString& name);
    ~CurveParametersNode() override;

    // Every stored recorded curve (the scan's amplitude curves) scaled by a gain difference
    // in decibels; the curves' node gets a new serial and tells its observers. False, with
    // nothing changed, for a difference that is no finite number or a scan without them.
    bool shiftCurveSets(double difference);

    // The scan's gain (dB) when the stored curves were recorded.
    hmi::param::DoubleLeaf referenceLevel{this, QStringLiteral("referenceLevel"), 0.0};
    hmi::param::BoolValueLeaf recordedLevelCorrection{this, QStringLiteral("recordedLevelCorrection"), false};
    hmi::param::BoolValueLeaf computedLevelCorrection{this, QStringLiteral("computedLevelCorrection"), false};
    hmi::param::IntLeaf computedStatus{this, QStringLiteral("computedStatus"), NoTake};
};

// The curve parameters of a scan list element; null when it has none. Caller holds the
// tree lock.
CurveParametersNode* curveParametersOf(const hmi::param::Param* entry);

} // namespace hmi::model

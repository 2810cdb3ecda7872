#pragma once
// The sizing curves of one scan: an item-map node whose curves are SizingCurves over one
// SizingContext. It caches the settings' family parameter and computes every curve again
// from the family when that parameter or the scan's first offset changes; the cursors
// look a curve up by beam id to size an indication with it.
//
// The scan makes it after its sizing settings and the two sampled curve sets.
//
//     SizingCurveSetNode* node = sizingCurvesOf(entry);
//     node->addItem(beam);
//     node->refreshAll();

#include "model/curves/itemmapparam.h"

namespace hmi::model {

class ScanEntry;
class ScanNode;
class SizingContext;
class SizingSettingsNode;

class SizingCurveSetNode : public ScanItemMapBase
{
public:
    static constexpr char nodeName[] = "sizingCurves";

    // Throws (code 3) when entry carries no scan with sizing settings.
    SizingCurveSetNode(ScanEntry* entry, const QString& name);
    ~SizingCurveSetNode() override;

    double familyParameter() const { return m_familyParameter; }
    // Every curve computed again from the family.
    void refreshAll();
    // A parameter (fuzzy) equal to the cached one changes nothing; another one is cached
    // and every curve computed again.
    void setFamilyParameter(double value);

    void dependencyChanged(hmi::param::Param* source) override;
    bool isApplicable() const override;
    int curveLimit() const override;
    // The record embedded in the scan's further curve id (the curve settings' list);
    // throws (ParamNotFoundException) past the list.
    bool childRecord(int id, WorkBufferRecord& record) const override;

    SizingContext& context() const;
    const QSharedPointer<SizingContext>& sharedContext() const { return m_context; }
    SizingSettingsNode& settings() const;

protected:
    void refreshItems() override;

private:
    // The settings of the scan the node belongs to; throws (code 3) once it has none.
    SizingSettingsNode& requiredSettings() const;

    QSharedPointer<SizingContext> m_context;
    double m_familyParameter = 0.0;
};

// The sizing curves of a scan list element; null when it has none.
SizingCurveSetNode* sizingCurvesOf(hmi::param::Param* entry);

} // namespace hmi::model

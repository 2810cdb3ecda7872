#pragma once
// Children of a scan that follow the inspection settings block of the scan's kind or
// bound flag, nodes below the scan's first probe, and sources of the scan: the sampling
// rate index (child 11), the kind-bound and kind-path-bound values (children 72 and 73)
// and the flag-bound value (child 98). The values of the three bound leaves are the scan
// classes' answers.
//
// The settings blocks are the inspection's children named by blockNames: block 1 for
// phased-array (bound) scans, block 2 for the others.

#include "model/config/probeboundleaf.h"
#include "model/config/scancomputeddefinitions.h"
#include "model/config/scannode.h"

#include <QSet>

namespace hmi::model {

struct ScanSettingsPaths
{
    // The blocks below the inspection's scan settings: of bound scans, of the others.
    static constexpr const char* blockNames[] = {"boundScans", "otherScans"};
    static constexpr char pulserName[] = "pulse";
    static constexpr const char* pulserLeaves[] = {"width", "voltage", "damping", "delay", "filter"};
    // Below the block: the rate index follows its block's rate.
    static constexpr char rateName[] = "rate";
    // The kind-path-bound value's seven paths, below the block.
    static constexpr const char* timingPaths[] = {"timing/start", "timing/range", "timing/points", "timing/rate",
                                                  "timing/averaging", "timing/gain", "timing/velocity"};

    // The paths of each list, for block 0 (first) or 1 (second).
    static QStringList kindPaths(int block);
    static QStringList flagPaths(int block);
    static QStringList timingPathList(int block);
    static QStringList ratePath(int block);
};

// The sampling rate index: one of six, but only those the scan's probe offers.
class RateIndexLeaf : public ScanSettingLeaf<qint32>
{
public:
    // Probe frequencies (Hz) up to which the lowest, respectively the middle, rates serve.
    static constexpr double lowFrequency = 5.0e6;
    static constexpr double middleFrequency = 10.0e6;
    static constexpr int highestIndex = 5;
    // Relative tolerance of the frequency comparisons.
    static constexpr double frequencyTolerance = 1e-9;

    RateIndexLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    ~RateIndexLeaf() override;

    // The indexes offered; empty when the probe or its block cannot be found.
    QSet<int> availableSet() const;
    // The index the leaf takes when it is made.
    int defaultIndex() const;

    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return highestIndex; }
    bool accepts(const qint32& index) const override;
    bool isEditable() const override;
    // Every value is in range: what is offered decides, not the limits.
    int checkRange(QString& message) const override;
    QString label() const override;
    QString infoText() const override;
    // Left out of state copies: the probe decides it again.
    QDomElement toXml(hmi::param::XmlContext& context) const override;

private:
    PathObservation m_settings;
};

// The level flag (child 27): whether the selector setting (child 26) is 2.
class SelectorFlagLeaf : public ScanSettingLeaf<bool>
{
public:
    using ScanSettingLeaf::ScanSettingLeaf;
    void dependencyChanged(hmi::param::Param* source) override;
};

// The kind-bound value (child 72), under the scan's derived-setting definition.
class KindBoundLeaf : public scancomputed::DerivedSetting
{
public:
    KindBoundLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    ~KindBoundLeaf() override;

private:
    PathObservation m_settings;
};

// The kind-path-bound value (child 73).
class KindPathBoundLeaf : public ScanClassValueLeaf
{
public:
    KindPathBoundLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);

private:
    PathObservation m_settings;
};

// The flag-bound value (child 98): the scan's bound flag chooses the block.
class FlagBoundLeaf : public ProbeBoundLeafBase
{
public:
    FlagBoundLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan, bool flag);

private:
    PathObservation m_settings;
};

} // namespace hmi::model

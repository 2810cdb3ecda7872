#pragma once
// The third law range of a scan (child 88): its mode, its flags and levels. The forced
// flag stays on for scans that need it; the mode and the option flag read the values
// the first format version stored.

#include "model/config/modelnode.h"
#include "model/document/linkedleaf.h"

#include <memory>

namespace hmi::model {

class ScanNode;

namespace thirdrange {
constexpr double levelDefault = 0.0;
constexpr double levelBDefault = 100.0;
constexpr double limitCDefault = 50.0;
constexpr double limitDDefault = 1.0;
constexpr qint32 modeCount = 3;
} // namespace thirdrange

// On (not 0) while its scan is of kind 2 or 3 or the scan's flag is set.
class ForcedFlagLeaf : public hmi::param::IntLeaf
{
public:
    ForcedFlagLeaf(hmi::param::Param* parent, const QString& name, ScanNode* scan);
    qint32 defaultValue() const override;
    bool accepts(const qint32& value) const override;
    void dependencyChanged(hmi::param::Param* source) override;

private:
    bool needsFlag() const;
    ScanNode* m_scan;
};

// The mode of the third range, 0 to 2.
class RangeCModeLeaf : public hmi::param::IntLeaf
{
public:
    RangeCModeLeaf(hmi::param::Param* parent, const QString& name);
    int version() const override;
    qint32 defaultValue() const override;
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override { return thirdrange::modeCount - 1; }
    void fromXml(const QDomElement& element) override;
};

// Off while the scan's switch is not 0.
class OptionFlagLeaf : public hmi::param::BoolValueLeaf
{
public:
    OptionFlagLeaf(hmi::param::Param* parent, const QString& name, hmi::param::IntLeaf* switchLeaf);
    int version() const override;
    void dependencyChanged(hmi::param::Param* source) override;
    void fromXml(const QDomElement& element) override;

private:
    hmi::param::IntLeaf* m_switch;
};

// The range's linked state: held by the range node, it belongs to the scan above it.
class RangeLinkedLeaf : public LinkedLeaf
{
public:
    RangeLinkedLeaf(hmi::param::Param* parent, const QString& name);
    hmi::param::Param* scanOwner() const override;
};

class ThirdRangeNode : public ModelNode<ThirdRangeNode>
{
public:
    static constexpr char storedClassName[] = "model::ThirdRangeNode";
    static constexpr int storedVersion = 1;
    // `scan` may be null (a node outside a scan); `switchLeaf` the scan's switch, if any.
    ThirdRangeNode(hmi::param::Param* parent, const QString& name, ScanNode* scan = nullptr,
                   hmi::param::IntLeaf* switchLeaf = nullptr);

    ForcedFlagLeaf forcedFlag;
    std::unique_ptr<hmi::param::BoolValueLeaf> heapFlag;
    RangeCModeLeaf rangeCMode;
    OptionFlagLeaf optionFlag;
    hmi::param::DoubleLeaf offsetValue{this, QStringLiteral("offsetValue"), 0.0};
    hmi::param::BoolValueLeaf flagB{this, QStringLiteral("flagB"), false};
    hmi::param::BoolValueLeaf flagC{this, QStringLiteral("flagC"), false};
    hmi::param::DoubleLeaf levelA{this, QStringLiteral("levelA"), 0.0};
    hmi::param::DoubleLeaf levelB{this, QStringLiteral("levelB"), 0.0};
    std::unique_ptr<RangeLinkedLeaf> linkedState;
    hmi::param::DoubleLeaf limitA{this, QStringLiteral("limitA"), 0.0};
    hmi::param::DoubleLeaf limitB{this, QStringLiteral("limitB"), 0.0};
    hmi::param::DoubleLeaf limitC{this, QStringLiteral("limitC"), 0.0};
    hmi::param::DoubleLeaf limitD{this, QStringLiteral("limitD"), 0.0};
};

} // namespace hmi::model

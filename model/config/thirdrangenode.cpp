#include "model/config/thirdrangenode.h"

#include "model/config/scannode.h"
#include "model/config/thirdrangerules.h"

namespace hmi::model {

using hmi::param::Param;

ForcedFlagLeaf::ForcedFlagLeaf(Param* parent, const QString& name, ScanNode* scan)
    : hmi::param::IntLeaf(parent, name, 0)
    , m_scan(scan)
{
    if (m_scan) {
        addDependency(&m_scan->flagLeaf());
        addDependency(&m_scan->kind());
    }
    setValue(defaultValue());
}

bool ForcedFlagLeaf::needsFlag() const
{
    return m_scan && (m_scan->isKind2or3() || m_scan->flagLeaf().value());
}

qint32 ForcedFlagLeaf::defaultValue() const
{
    return forcedFlagDefault(needsFlag());
}

bool ForcedFlagLeaf::accepts(const qint32& value) const
{
    return isForcedFlagAllowed(value, needsFlag()) && hmi::param::IntLeaf::accepts(value);
}

void ForcedFlagLeaf::dependencyChanged(Param* source)
{
    const bool needs = needsFlag();
    if (!isForcedFlagAllowed(value(), needs))
        setValue(forcedFlagDefault(needs));
    hmi::param::IntLeaf::dependencyChanged(source);
}

namespace {
const QStringList& rangeCModeNames()
{
    static const QStringList names{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    return names;
}
} // namespace

RangeCModeLeaf::RangeCModeLeaf(Param* parent, const QString& name)
    : hmi::param::IntLeaf(parent, name, thirdrange::rangeCModeDefault)
{
}

int RangeCModeLeaf::version() const
{
    return thirdrange::storedVersion;
}

qint32 RangeCModeLeaf::defaultValue() const
{
    return thirdrange::rangeCModeDefault;
}

void RangeCModeLeaf::fromXml(const QDomElement& element)
{
    hmi::param::IntLeaf::fromXml(currentVersionElement(element, thirdrange::storedVersion, [this](const QString& text) {
        return convertedRangeCModeText(text, rangeCModeNames(), [this](int mode) { return accepts(mode); });
    }));
}

OptionFlagLeaf::OptionFlagLeaf(Param* parent, const QString& name, hmi::param::IntLeaf* switchLeaf)
    : hmi::param::BoolValueLeaf(parent, name, false)
    , m_switch(switchLeaf)
{
    if (m_switch)
        addDependency(m_switch);
}

int OptionFlagLeaf::version() const
{
    return thirdrange::storedVersion;
}

void OptionFlagLeaf::dependencyChanged(Param* source)
{
    if (m_switch && m_switch->value() != 0)
        setValue(false);
    hmi::param::BoolValueLeaf::dependencyChanged(source);
}

void OptionFlagLeaf::fromXml(const QDomElement& element)
{
    // The first version's third value is the flag's "on".
    hmi::param::BoolValueLeaf::fromXml(currentVersionElement(element, thirdrange::storedVersion, [](const QString& text) {
        return convertedOptionFlagText(text, QStringLiteral("true"));
    }));
}

RangeLinkedLeaf::RangeLinkedLeaf(Param* parent, const QString& name)
    : LinkedLeaf(parent, name, true)
{
}

Param* RangeLinkedLeaf::scanOwner() const
{
    Param* range = parent();
    return range ? range->parent() : nullptr;
}

ThirdRangeNode::ThirdRangeNode(Param* parent, const QString& name, ScanNode* scan, hmi::param::IntLeaf* switchLeaf)
    : ModelNode(parent, name)
    , forcedFlag(this, QStringLiteral("forcedFlag"), scan)
    , heapFlag(std::make_unique<hmi::param::BoolValueLeaf>(this, QStringLiteral("heapFlag"), false))
    , rangeCMode(this, QStringLiteral("rangeCMode"))
    , optionFlag(this, QStringLiteral("optionFlag"), switchLeaf)
    , linkedState(std::make_unique<RangeLinkedLeaf>(this, QStringLiteral("linkedState")))
{
    levelA.setValue(thirdrange::levelDefault);
    levelB.setValue(thirdrange::levelBDefault);
    limitA.setValue(thirdrange::levelDefault);
    limitB.setValue(thirdrange::levelDefault);
    limitC.setValue(thirdrange::limitCDefault);
    limitD.setValue(thirdrange::limitDDefault);
}

} // namespace hmi::model

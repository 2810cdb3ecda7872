/*
 * Builds the third range of a scan from leaves whose values or bounds follow other leaves. The
 * forced flag and the option flag register what they depend on and correct themselves in
 * dependencyChanged, while the limits hold no copy of their bounds and work them out from the scan
 * on each call. Reading the mode or the option flag from XML first passes the element through the
 * version conversion, then through the base reader. The node hands its leaves the scan and switch
 * pointers, either of which may be null.
 */
#include "model/config/thirdrangenode.h"

#include "model/config/axisgroup.h"
#include "model/config/inspectionnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/config/thirdrangerules.h"
#include "param/paramsys.h"

#include <cmath>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

ForcedFlagLeaf::ForcedFlagLeaf(Param* parent, const QString& name, ScanNode* scan)
    : hmi::param::IntLeaf(parent, name, 0)
    , m_scan(scan)
{
    // Both inputs of needsFlag are registered, so a change of either can reach dependencyChanged;
    // a new input there needs its own dependency here.
    if (m_scan) {
        addDependency(&m_scan->flagLeaf());
        addDependency(&m_scan->kind());
    }
    // The base starts at 0, which is refused when the scan needs the flag, so the value is set
    // again once m_scan is known.
    setValue(defaultValue());
}

bool ForcedFlagLeaf::needsFlag() const
{
    // Without a scan the flag is never needed and 0 stays allowed.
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
    // Only a value that has become illegal is replaced: 0 turns into 1 when the need arises, but a
    // 1 stays 1 when the need ends.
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
    // Conversion asks accepts, not isValueAllowed, so a stored mode 1 is not dropped for being
    // hidden from editors.
    hmi::param::IntLeaf::fromXml(currentVersionElement(element, thirdrange::storedVersion, [this](const QString& text) {
        return convertedRangeCModeText(text, rangeCModeNames(), [this](int mode) { return accepts(mode); });
    }));
}

hmi::param::NamedValueList RangeCModeLeaf::values(bool onlyAccepted) const
{
    hmi::param::NamedValueList list;
    const QStringList& names = rangeCModeNames();
    // The index doubles as the mode number, so the order of the names matters. With onlyAccepted,
    // mode 1 is skipped and at most 0 and 2 remain.
    for (int mode = 0; mode < names.size(); ++mode)
        if (!onlyAccepted || (isValueAllowed(mode) && accepts(mode)))
            list.append({names[mode], QVariant(mode)});
    return list;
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
    // A switch that goes back to 0 does not bring back an earlier true; the flag stays off until
    // it is set again.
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

double settingTimeLimit(const ScanNode& scan)
{
    // Held until return, so the limit and the velocity are read under one lock.
    ParamSysLocker locker;
    double limit = InspectionNode::fallbackSettingLimit;
    if (InspectionNode* inspection = scan.config() ? scan.config()->inspection() : nullptr)
        limit = inspection->scanSettings()->block(scan.isKind0or1())->settingLimit()->value();
    // Read through the derived leaf, so a velocity that is out of date is computed first.
    const double time = limit / scan.velocity().value();
    // A limit of 50 at velocity 2 gives 25; at velocity 0 the quotient is infinite or NaN, and the
    // highest double stands in for it.
    return std::isfinite(time) ? time : hmi::param::ValueTraits<double>::highest();
}

RangeLimitLeaf::RangeLimitLeaf(Param* parent, const QString& name, double defaultValue, int holderKind, ScanNode* scan,
                               RangeLimitSource low, RangeLimitSource high)
    : ConstantDefaultLeaf(parent, name, defaultValue, holderKind)
    , m_scan(scan)
    , m_low(low)
    , m_high(high)
{
}

double RangeLimitLeaf::minimum() const
{
    return bound(m_low, ConstantDefaultLeaf::minimum());
}

double RangeLimitLeaf::maximum() const
{
    return bound(m_high, ConstantDefaultLeaf::maximum());
}

// Turns a bound's source into a number, with `plain` as the base class's own bound. Plain returns
// before the parent check, so only the other sources can throw.
double RangeLimitLeaf::bound(RangeLimitSource kind, double plain) const
{
    if (kind == RangeLimitSource::Plain)
        return plain;
    if (!parentParam())
        throw Exception(path() + QStringLiteral(": the range limit ") + objectName()
                            + QStringLiteral(" belongs to no third range"),
                        ValueError);
    // Without a scan, Zero still means 0, while the time and reach sources fall back to the
    // constant.
    if (!m_scan)
        return kind == RangeLimitSource::Zero ? 0.0 : plain;
    switch (kind) {
    case RangeLimitSource::Zero:
        return 0.0;
    case RangeLimitSource::SettingTime:
        return settingTimeLimit(*m_scan);
    case RangeLimitSource::AxisReach:
        return AxisGroup(*m_scan).sourceValue();
    case RangeLimitSource::Plain:
        break;
    }
    return plain;
}

ThirdRangeNode::ThirdRangeNode(Param* parent, const QString& name, ScanNode* scan, hmi::param::IntLeaf* switchLeaf)
    : ModelNode(parent, name)
    , forcedFlag(this, QStringLiteral("forcedFlag"), scan)
    , heapFlag(std::make_unique<thirdrangedef::Switch1>(this, QStringLiteral("heapFlag"), false))
    , rangeCMode(this, QStringLiteral("rangeCMode"))
    , optionFlag(this, QStringLiteral("optionFlag"), switchLeaf)
    , linkedState(std::make_unique<thirdrangedef::LinkedValue>(this, QStringLiteral("linkedState")))
    , limitA(this, QStringLiteral("limitA"), thirdrange::levelDefault, hmi::param::LengthHolder, scan, RangeLimitSource::Zero,
             RangeLimitSource::SettingTime)
    , limitB(this, QStringLiteral("limitB"), thirdrange::levelDefault, hmi::param::LengthHolder, scan, RangeLimitSource::Zero,
             RangeLimitSource::AxisReach)
{
    levelA.setValue(thirdrange::levelDefault);
}

// The plain answer is worked out first, as an argument, so `message` may be written even when the
// linked state decides the result.
int ThirdRangeNode::validityMode(QString& message) const
{
    return linkedNodeStatus(linkedState.get(), ModelNode::validityMode(message));
}

} // namespace hmi::model

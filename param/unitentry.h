#pragma once
// A base-library unit as the "dev" subtree lists it: the unit scan adds one entry per
// registered unit, reads the unit's description into it and writes what the unit says
// of itself. Descriptions of older forms (versions 1 to 3) are upgraded when read.

#include "param/unitblock.h"

namespace hmi::param {

class UnitDescriptionText : public SubtreeNode<UnitDescriptionText, TextLeaf>
{
public:
    using SubtreeNode::SubtreeNode;
};

class UnitHardwareIdText : public SubtreeNode<UnitHardwareIdText, TextLeaf>
{
public:
    using SubtreeNode::SubtreeNode;
};

class UnitEntry : public SubtreeNode<UnitEntry>
{
public:
    using SubtreeNode::SubtreeNode;

    // The state the scan gives a unit that says neither of the known state texts.
    enum State { Simulated = 0, Live = 1, Unknown = 2 };
    static constexpr int currentVersion = 4;
    // The description a version 1 document starts from.
    static const char builtinDescriptionFile[];

    int version() const override { return currentVersion; }
    // Upgrades a copy of an older element, then reads it; the caller's document is not changed.
    void fromXml(const QDomElement& element) override;

    TextLeaf fileName{this, QStringLiteral("fileName")};
    TextLeaf title{this, QStringLiteral("title")};
    DoubleLeaf reserve{this, QStringLiteral("reserve"), double(devdefaults::reserveBytes), DataSizeHolder};
    DoubleLeaf startDelay{this, QStringLiteral("startDelay"), 0.0, TimeHolder};
    DoubleLeaf stopDelay{this, QStringLiteral("stopDelay"), 0.0, TimeHolder};
    DoubleLeaf settleTime{this, QStringLiteral("settleTime"), 0.0, TimeHolder};
    IntLeaf channelCount{this, QStringLiteral("channelCount"), 0};
    IntLeaf boardCount{this, QStringLiteral("boardCount"), 0};
    UnitBlock blockA{this, QStringLiteral("blockA")};
    UnitBlock blockB{this, QStringLiteral("blockB")};
    SubtreeList<TextItem> tags{this, QStringLiteral("tags")};
    UnitElementList limits{this, QStringLiteral("limits")};
    IntLeaf state{this, QStringLiteral("state"), Simulated};
    UnitDescriptionText* const description{new UnitDescriptionText(this, QStringLiteral("description"))};
    UIntLeaf dataVersion{this, QStringLiteral("dataVersion"), 0};
    TextLeaf firmware{this, QStringLiteral("firmware")};
    DoubleLeaf memory{this, QStringLiteral("memory"), devdefaults::upperBound, DataSizeHolder};
    UnitHardwareIdText hardwareId{this, QStringLiteral("hardwareId")};

private:
    void upgradeToVersion2(QDomElement& element);
    void upgradeToVersion3(QDomElement& element) const;
    void upgradeToVersion4(QDomElement& element) const;
};

class UnitList : public SubtreeList<UnitEntry>
{
public:
    using SubtreeList::SubtreeList;

    // The first live unit, else the first unit; an empty list throws ParamNotFoundException.
    UnitEntry* preferredUnit() const;
};

} // namespace hmi::param

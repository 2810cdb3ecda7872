#pragma once
// The smaller node classes of the "dev" subtree, the part of the tree that describes the
// program's local setting (see DevSection). Each class holds its children as members,
// one row per child in child order with its name and default; the values written into
// stored descriptions are the names of these rows.

#include "param/derivedleaf.h"
#include "param/subtreenode.h"
#include "param/valueleaf.h"

namespace hmi::param {

// Constants of the dev subtree: defaults of its values and of its operations.
namespace devdefaults {
inline constexpr double upperBound = 1000.0;
inline constexpr double lowerBound = 10.0;
// Single-precision constants: the values are the floats widened.
inline constexpr float reserveBytes = 4096.0f;
inline constexpr float sampleTime = 0.02f;
inline constexpr float lowRatio = 0.25f;
inline constexpr float longTime = 2.5f;
inline constexpr float highRatio = 0.75f;
// What the unit scan writes into each unit's reserve.
inline constexpr float scannedReserveBytes = 65536.0f;
// Keys of value pairs closer than this are the same key.
inline constexpr double pairKeyTolerance = 1e-6;
// Counter ticks over a rate in hertz, in milliseconds.
inline constexpr float elapsedScale = 1000.0f;
} // namespace devdefaults

// Two settings fixed when the entry is built: they read true and 2 and refuse changes.
class DevEntrySettings : public SubtreeNode<DevEntrySettings>
{
public:
    DevEntrySettings(Param* parent, const QString& name);

    BoolValueLeaf enabled{this, QStringLiteral("enabled"), false};
    UIntLeaf mode{this, QStringLiteral("mode"), 0};
};

// A device the program has met, with its identification and calibration.
class DevRecord : public SubtreeNode<DevRecord>
{
public:
    DevRecord(Param* parent, const QString& name);

    TextLeaf deviceName{this, QStringLiteral("deviceName")};
    TextLeaf model{this, QStringLiteral("model")};
    TextLeaf serialNumber{this, QStringLiteral("serialNumber")};
    DoubleLeaf gain{this, QStringLiteral("gain"), 0.0};
    BoolValueLeaf active{this, QStringLiteral("active"), false};
    IntLeaf kind{this, QStringLiteral("kind"), 0};
    BoolValueLeaf calibrated{this, QStringLiteral("calibrated"), false};
    DoubleLeaf offset{this, QStringLiteral("offset"), 0.0};
    DoubleLeaf range{this, QStringLiteral("range"), 0.0};
    IntLeaf channel{this, QStringLiteral("channel"), 0};
    TextLeaf note{this, QStringLiteral("note")};
};

// A device record kept under a name of its own in the entry's named list.
class NamedDevRecord : public SubtreeNode<NamedDevRecord, DevRecord>
{
public:
    using SubtreeNode::SubtreeNode;
};

class DevRecordList : public SubtreeList<DevRecord>
{
public:
    using SubtreeList::SubtreeList;

    // Whether the first record is calibrated; an empty list throws ParamNotFoundException.
    bool firstFlag() const;
};

class DevNamedList : public SubtreeList<NamedDevRecord>
{
public:
    using SubtreeList::SubtreeList;

    static const char primaryName[];
    // The record named primaryName; throws ParamNotFoundException when there is none.
    Param* namedChild() const;
};

// One text of a unit's or block's text list.
class TextItem : public SubtreeNode<TextItem, TextLeaf>
{
public:
    using SubtreeNode::SubtreeNode;
};

class FlagsAndList : public SubtreeNode<FlagsAndList>
{
public:
    using SubtreeNode::SubtreeNode;

    ListParam& list() { return items; }

    BoolValueLeaf enabled{this, QStringLiteral("enabled"), false};
    BoolValueLeaf visible{this, QStringLiteral("visible"), false};
    ListParam items{this, QStringLiteral("items")};
};

class FlagsAndListWithTexts : public SubtreeNode<FlagsAndListWithTexts, FlagsAndList>
{
public:
    using SubtreeNode::SubtreeNode;

    TextLeaf title{this, QStringLiteral("title")};
    TextLeaf note{this, QStringLiteral("note")};
};

// One row of a block's table: a key and the number that belongs to it.
class ValuePair : public SubtreeNode<ValuePair>
{
public:
    using SubtreeNode::SubtreeNode;

    DoubleLeaf key{this, QStringLiteral("key"), 0.0};
    IntLeaf value{this, QStringLiteral("value"), 0};
};

// Two hardware counters of a block with the time each started at.
class UnitCounters : public SubtreeNode<UnitCounters>
{
public:
    using SubtreeNode::SubtreeNode;

    // The time, in milliseconds after the first time, that both counts take at the
    // given rate (in hertz); the sum of the counts wraps as the hardware's 32-bit one.
    double elapsed(double rate) const;
    // The second time when the flag is set, else 0.
    double secondValueIf(bool flag) const;

    UIntLeaf firstCount{this, QStringLiteral("firstCount"), 0};
    DoubleLeaf firstTime{this, QStringLiteral("firstTime"), 0.0, TimeHolder};
    UIntLeaf secondCount{this, QStringLiteral("secondCount"), 0};
    DoubleLeaf secondTime{this, QStringLiteral("secondTime"), 0.0, TimeHolder};
};

// A value computed from two leaves by a fixed function, again whenever either changed.
template <typename T, typename A, typename B>
class CombinedLeaf : public DerivedLeaf<T>
{
public:
    using Combine = T (*)(const A& a, const B& b);

    CombinedLeaf(Param* parent, const QString& name, ValueLeaf<A>& a, ValueLeaf<B>& b, Combine combine)
        : DerivedLeaf<T>(parent, name)
        , m_a(a)
        , m_b(b)
        , m_combine(combine)
    {
        this->addSource(&a);
        this->addSource(&b);
    }

protected:
    bool recompute() const override
    {
        this->store(m_combine(m_a.value(), m_b.value()));
        return true;
    }

private:
    ValueLeaf<A>& m_a;
    ValueLeaf<B>& m_b;
    Combine m_combine;
};

// A watched range of the entry's plain list; an enabled range must be ordered.
class RangeEntry : public SubtreeNode<RangeEntry>
{
public:
    RangeEntry(Param* parent, const QString& name);

    bool validate(QString& message) const override;

    DoubleLeaf low{this, QStringLiteral("low"), 0.0};
    DoubleLeaf high{this, QStringLiteral("high"), 0.0};
    BoolValueLeaf enabled{this, QStringLiteral("enabled"), false};
    BoolValueLeaf alarm{this, QStringLiteral("alarm"), false};
    TextLeaf rangeName{this, QStringLiteral("rangeName")};
    // Whether the lower bound lies at or below the upper bound.
    CombinedLeaf<bool, double, double> ordered{this, QStringLiteral("ordered"), low, high,
                                               [](const double& a, const double& b) { return a <= b; }};

private:
    // The refusal of a reversed range, fixed when the entry is built.
    QString m_reversedText;
};

} // namespace hmi::param

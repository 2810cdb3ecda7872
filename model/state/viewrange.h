#pragma once
// The range side of a view's settings: the two ends of the view's amplitude range, the
// range input with its position index, the unit factors of the scale group, and the eight
// bound leaves that
// turn the range ends into bounds of the scan or the cursor the view depends on. The
// classes are children of the settings node (their parent), which is a child of the
// view node; they find their siblings by the names below, so the settings node builds
// them under these names, each after the siblings it reads:
//
//     auto* low = new RangeEndLeaf(settings, QLatin1String(viewrange::rangeLowName), true);
//     auto* high = new RangeEndLeaf(settings, QLatin1String(viewrange::rangeHighName), false);
//     auto* bound = new ViewRangeBoundLeaf(settings, QLatin1String(viewrange::lowBoundAName), true);
//     bound->value();   // fromRangeFraction(rangeLow)
//
// Every operation takes the tree lock itself.

#include "model/state/viewenums.h"
#include "param/derivedleaf.h"
#include "param/valueleaf.h"

#include <QPointer>

#include <atomic>

namespace hmi::model {

class ScanNode;
class ViewNode;
class RangeEndLeaf;

namespace viewrange {

// The children of the settings node that the range side reads, by name.
inline constexpr char scaleModeName[] = "scaleMode";
inline constexpr char scaleGroupName[] = "scaleGroup";
inline constexpr char rangeInputName[] = "rangeInput";
inline constexpr char rangeInputIndexName[] = "rangeInputIndex";
inline constexpr char rangeInputRefName[] = "rangeInputRef";
inline constexpr char rangeLowName[] = "rangeLow";
inline constexpr char rangeHighName[] = "rangeHigh";
inline constexpr char lowBoundAName[] = "lowBoundA";
inline constexpr char highBoundAName[] = "highBoundA";
inline constexpr char lowBoundBName[] = "lowBoundB";
inline constexpr char highBoundBName[] = "highBoundB";
inline constexpr char lowBoundCName[] = "lowBoundC";
inline constexpr char highBoundCName[] = "highBoundC";
inline constexpr char lowBoundDName[] = "lowBoundD";
inline constexpr char highBoundDName[] = "highBoundD";

// The lowest value of the low end and the highest of the high end.
inline constexpr double rangeEndLowest = 0.0;
inline constexpr double rangeEndHighest = 10000.0;
// The range ends count along the colour table's codes, which run to 32752; the samples'
// full scale (16377 codes) lies at this range end.
inline constexpr double rangeEndSampleFullScale = rangeEndHighest * 16377.0 / 32752.0;
// The window a view shows untouched: a tenth of the samples' full scale, in which a
// recording's noise lies low and its echoes high.
inline constexpr double rangeEndUntouchedHigh = rangeEndSampleFullScale / 10.0;
// Values this close count as equal.
inline constexpr double tolerance = 1e-9;
// The ends of a range are at least this far apart.
inline constexpr double rangeEndGap = 1.0;
// The full scale of an axis fraction (a percentage).
inline constexpr double axisFullScale = 100.0;
// The range input's upper limit is the position count divided by this, within
// rangeUnitMinimum and rangeInputCeiling.
inline constexpr double rangeInputDivisor = 10.0;
inline constexpr double rangeInputCeiling = 1.0e6;

// The view types whose axis follows the followed cursor's reference point along axis 2,
// along axis 0, and those whose axis follows the shown scan's range leaves.
inline constexpr int cursorDepthViewTypes[] = {28, 21, 14, 37, 41};
inline constexpr int cursorWidthViewTypes[] = {29, 20, 16};
inline constexpr int scanRangeViewTypes[] = {7, 6, 19, 25, 36, 40};

// The file's position count: the encoder setup's frame count for an encoded acquisition,
// else the inspection's entry count. Throws when node lies in no file.
int positionCount(const hmi::param::Param* node);
// The factor of the preferences' unit system (1 without preferences): the unit factor
// of the scale group (child 23) of a view's settings.
double unitFactor(const hmi::param::Param* node);
// The axis unit factor of the scale group: axisFullScale while its sibling scaleMode is
// 1, else unitFactor.
double axisUnitFactor(const hmi::param::Param* scaleGroup);
// The part's leaf that bounds a view axis by default (its thickness). Throws when node
// lies in no file.
hmi::param::DoubleLeaf* partRangeLeaf(const hmi::param::Param* node);
// The view node of a child of its settings node; null when there is none.
ViewNode* viewOfSettingsChild(const hmi::param::Param* node);
// The scan named by the view's scan name in the view's file; null when there is none.
// Throws when the view lies in no file.
ScanNode* namedScanOf(const ViewNode* view);
// The value of a double leaf (a derived one computed first), of its holder with
// throughHolder; 0 for a node that is no double leaf.
double doubleValueOf(const hmi::param::Param* node, bool throughHolder = false);

} // namespace viewrange

// One end of the view's amplitude range (rangeLow, rangeHigh): at least rangeEndGap
// apart, each limited by the other's value.
class RangeEndLeaf : public hmi::param::DoubleLeaf
{
public:
    RangeEndLeaf(hmi::param::Param* parent, const QString& name, bool isLowEnd);

    bool isLowEnd() const { return m_isLowEnd; }
    double minimum() const override;
    double maximum() const override;
    double defaultValue() const override { return rangeEndDefault(m_isLowEnd); }

private:
    // The other end; null until it is built.
    const RangeEndLeaf* otherEnd() const;

    bool m_isLowEnd;
};

// The range input (rangeInput): from rangeUnitMinimum to rangeValueLimit.
class RangeInputLeaf : public hmi::param::DoubleLeaf
{
public:
    RangeInputLeaf(hmi::param::Param* parent, const QString& name);

    static double fixedMinimum() { return rangeUnitMinimum; }
    // The position count over rangeInputDivisor, never below rangeUnitMinimum and never
    // above rangeInputCeiling. Throws when the leaf lies in no file.
    double rangeValueLimit() const;
    double minimum() const override { return fixedMinimum(); }
    // rangeValueLimit; no limit outside a file.
    double maximum() const override;
};

// The position index of the range input (rangeInputIndex): the position count scaled by
// rangeUnitMinimum / rangeInput, never above the count.
class RangeInputIndexLeaf : public hmi::param::DerivedLeaf<qint32>
{
public:
    RangeInputIndexLeaf(hmi::param::Param* parent, const QString& name);

    // The position count minus the value of rangeInputRef.
    int remainingRefCount() const;
    // The index for an input and a count; an input below rangeUnitMinimum (also one that
    // is no number) counts as rangeUnitMinimum.
    static int indexFor(double input, int count);

protected:
    bool recompute() const override;
};

// The stored position (rangeInputRef), shown through a reference that follows
// rangeInputIndex.
class RangeInputRefLeaf : public hmi::param::IntLeaf
{
public:
    RangeInputRefLeaf(hmi::param::Param* parent, const QString& name);

    // The position count minus rangeInputIndex.
    int remainingCount() const;
};

// What the eight bound leaves share: a derived value, the conversion of a range end
// (rangeLow for the low end, else rangeHigh), limits converted from the end's limits,
// and a rebinding that runs later, once for any number of requests, on the leaf's thread.
class ViewBoundBase : public hmi::param::DerivedLeaf<double>
{
public:
    bool isLowEnd() const { return m_isLowEnd; }
    // The settings node (the parent).
    hmi::param::Param* owner() const { return m_owner; }
    ViewNode* view() const { return viewrange::viewOfSettingsChild(this); }
    RangeEndLeaf* rangeEnd() const;

    // The range end's limits, converted; no limit while a conversion cannot be made.
    double minimum() const override;
    double maximum() const override;
    // Inactive: valid. Active: within the converted limits, else invalid with a message
    // naming both limits.
    int validityMode(QString& message) const override;
    QString displayName() const override;

    // The conversion of a value of the range end into the leaf's value.
    virtual double convert(double value) const = 0;

protected:
    ViewBoundBase(hmi::param::Param* parent, const QString& name, bool isLowEnd);

    bool recompute() const override;
    // Connects a change of node (from any thread) to one later call of rebind().
    void rebindOnChange(hmi::param::Param* node);
    virtual void rebind() = 0;
    // Replaces the dependency on the previous source by one on source (none for null) and
    // computes the value again.
    void dependOn(QPointer<hmi::param::Param>& previous, hmi::param::Param* source);

private:
    void requestRebind();

    hmi::param::Param* m_owner;
    bool m_isLowEnd;
    std::atomic<bool> m_rebindPending{false};
};

// A bound that follows the scan the view shows (lowBoundA, highBoundA): the range end as
// a value of the scan's unit range, symmetric about zero for a scan of sign mode 0.
class ViewRangeBoundLeaf : public ViewBoundBase
{
public:
    ViewRangeBoundLeaf(hmi::param::Param* parent, const QString& name, bool isLowEnd);

    double convert(double value) const override { return fromRangeFraction(value); }
    // lo + (x / v) * (v - lo), with v the unit factor and lo -v for a scan of sign mode 0,
    // else 0; toRangeFraction is its inverse.
    double fromRangeFraction(double x) const;
    double toRangeFraction(double x) const;
    // Depends on the sign mode of the scan the view names now.
    void rebindToScan();

protected:
    void rebind() override { rebindToScan(); }

private:
    // The unit factor v and the low end lo of the scan's unit range.
    struct RangeFrame
    {
        double factor;
        double low;
    };
    RangeFrame rangeFrame() const;

    QPointer<hmi::param::Param> m_scanSource;
};

// lowBoundC, highBoundC: the inverse conversion.
class ViewRangeFractionLeaf : public ViewRangeBoundLeaf
{
public:
    using ViewRangeBoundLeaf::ViewRangeBoundLeaf;
    double convert(double value) const override { return toRangeFraction(value); }
};

// A bound that follows the view's axis sources (lowBoundB, highBoundB): the range end as
// a place between the axis's low and high end.
class ViewRangeLimitLeaf : public ViewBoundBase
{
public:
    ViewRangeLimitLeaf(hmi::param::Param* parent, const QString& name, bool isLowEnd);

    double convert(double value) const override { return fromAxisFraction(value); }

    // The nodes that give the ends of the view's axis by its type; null for a type
    // without. Throws what the lookups throw (no file, a followed cursor without the point).
    hmi::param::Param* axisLowSource() const;
    hmi::param::Param* axisHighSource() const;
    // 0 while the scan flag is set or without a source, else the source's value (read
    // through its holder for the stored form).
    double axisLow() const;
    double axisLowStored() const;
    // The part's range leaf while the scan flag is set or without a source, else the
    // source's value.
    double axisHigh() const;
    double axisHighStored() const;
    // (x - axisLow) / (axisHigh - axisLow) * axisFullScale; 0 when the axis has no
    // length or the result is no finite number.
    double toAxisFraction(double x) const;
    double fromAxisFraction(double x) const;
    // The flag of the values record of the scan the view names.
    bool scanFlag() const;
    // Depends on the two axis sources of now, when there are both.
    void rebindToAxisSources();

protected:
    void rebind() override { rebindToAxisSources(); }

private:
    hmi::param::Param* axisSource(bool high) const;

    QPointer<hmi::param::Param> m_lowSource;
    QPointer<hmi::param::Param> m_highSource;
};

// lowBoundD, highBoundD: the inverse conversion.
class ViewAxisFractionLeaf : public ViewRangeLimitLeaf
{
public:
    using ViewRangeLimitLeaf::ViewRangeLimitLeaf;
    double convert(double value) const override { return toAxisFraction(value); }
};

} // namespace hmi::model

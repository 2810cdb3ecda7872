/*
 * Models one axis of an encoder setup as leaves that derive their values from one another. Source
 * and resolution give the count length, the count length limits the step, and the step snaps the
 * length; start, step, length and grid mode then give count, origin, end, margin and the two
 * bounds. Writes to the count length or the end run the other way, into the resolution or the
 * length. Axis 0 is the scan axis; the index axis can take over its input, which source code 2
 * stands for. The position methods of the node work on the derived leaves, and older stored forms
 * are upgraded on a copy before they are read.
 */
#include "model/config/encoderaxisnode.h"

#include "base/basicvalues.h"
#include "base/logger.h"
#include "base/numeric.h"
#include "model/config/encodersetupnode.h"
#include "model/config/linkedvalueleaves.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/definitions/insertedtext.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace hmi::model {

using namespace hmi::param;
using AxisRows = EncoderAxisDefinitions;

namespace {

// The children of device definitions an axis needs for a clock-and-direction source.
constexpr char encoderInputsName[] = "encoderInputs";
constexpr char clockDirectionName[] = "clockDirection";

// Leaves reach their siblings through the owning axis, so the leaf classes here work only as
// direct children of an EncoderAxisNode.
const EncoderAxisNode* axisOf(const Param* leaf)
{
    return leaf->parentAs<EncoderAxisNode>();
}

// Code 0 counts grid points with both ends included; the other codes count the cells between them.
// Count, end, origin and margin all branch on this number and must agree on it.
int gridOf(const EncoderAxisNode* axis)
{
    return int(axis->gridMode()->value());
}

// The text of the owning axis' index, which the axis' texts name.
struct AxisName
{
    static QString text(const Param* node) { return enumToString(EncoderAxisIdEnum(axisOf(node)->axisIndex())); }
};
template <typename Definition>
using AxisText = InsertedText<Definition, AxisName>;

// The range check of a child that is off: never a range error.
template <typename Definition>
class AxisChecked : public AxisText<Definition>
{
public:
    using Base = AxisText<Definition>;
    using Base::Base;
    // Returns 2 for a child that is off and leaves the message untouched. The checks in this file
    // that find an error return 0 instead.
    int checkRange(QString& message) const override
    {
        if (!this->isChildActive(nullptr))
            return 2;
        return Base::checkRange(message);
    }
};

// A divisor that is 0 or not finite gives no value: the recomputation keeps the last one.
bool usableDivisor(double divisor)
{
    return std::isfinite(divisor) && divisor != 0.0;
}

class AxisIndexLeaf : public encoderaxis::AxisIndex
{
public:
    using Defined::Defined;

protected:
    bool recompute() const override
    {
        store(axisOf(this)->axisIndex());
        return true;
    }
};

// Which input drives the axis. Code 1 is the clock-and-direction input, and code 2 takes the input
// of the scan axis.
class SourceLeaf : public AxisText<encoderaxis::Source>
{
public:
    using InsertedText::InsertedText;

    bool accepts(const EncoderAxisEnum& value) const override
    {
        const int code = int(value);
        // The scan axis has no other axis to take its input from, so code 2 is refused there.
        if (code == 2 && axisOf(this)->axisIndex() == 0)
            return false;
        if (code == 1 && !hasClockDirectionInput())
            return false;
        return inRange(value);
    }

    // Compares the index axis with the scan axis. Codes 0 and 1 together are an error, while equal
    // codes pass, and so does a pair in which either side is 2. The test sits here and not in
    // accepts(), so a differing value can be set first and is reported when the range is checked.
    int checkRange(QString& message) const override
    {
        ParamSysLocker locker;
        const EncoderAxisNode* axis = axisOf(this);
        if (axis->axisIndex() != 0 && isActive()) {
            const int own = int(value());
            const int scan = int(axis->setup()->scanAxis()->source()->value());
            if (own != 2 && scan != 2 && own != scan) {
                // A null message means that the caller wants the result only, so no text is built.
                if (!message.isNull())
                    message += QCoreApplication::translate("EncoderAxisNode::Source",
                                                           "Both axes must use the same kind of encoder input.");
                return 0;
            }
        }
        return Defined::checkRange(message);
    }

private:
    // The clock-and-direction input exists only where the device definition offers it.
    bool hasClockDirectionInput() const
    {
        // The child found at the end of the chain is not used: getting through without an
        // exception is the answer. A throw on the way, whichever step it comes from, counts as an
        // input that is not offered.
        try {
            ParamSysLocker locker;
            auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(this));
            if (!config || !config->inspection())
                return false;
            config->inspection()->deviceDefinition()->target()->child(QLatin1String(encoderInputsName))->child(
                QLatin1String(clockDirectionName));
            return true;
        } catch (...) {
            return false;
        }
    }
};

using ResolutionLeaf = AxisChecked<encoderaxis::Resolution>;

// The length of one encoder count, countScale divided by the resolution. It is a view of the
// resolution: reading derives it, and writing changes the resolution.
class CountLengthLeaf : public AxisText<encoderaxis::CountLength>
{
public:
    using InsertedText::InsertedText;

    // Writes the resolution that gives this count length; stores nothing itself.
    bool setValue(const double& value) override
    {
        ParamSysLocker locker;
        // Zero, infinity and NaN are turned away before the division, so the resolution never
        // receives a value made from them.
        if (!usableDivisor(value))
            return false;
        const double resolution = EncoderAxisNode::countScale / value;
        // A resolution within the tolerance of the present one is not written. Otherwise the
        // rounding of the two divisions could turn writing back the value just read into a change.
        DoubleLeaf* leaf = axisOf(this)->resolution();
        if (!std::isfinite(resolution) || leaf->isWriteProtected()
            || fuzzyEqual(resolution, leaf->value(), EncoderAxisNode::tolerance))
            return false;
        return leaf->setValue(resolution);
    }

    bool isEditable() const override { return isChildActive(nullptr) && !isWriteProtected(); }

    int checkRange(QString& message) const override
    {
        ParamSysLocker locker;
        // Read for its side effect: it gives a pending recomputation the chance to run. If the
        // leaf is still dirty afterwards, recompute() has refused the resolution, and that is what
        // the next test reports.
        value();
        if (isDirty() && isActive()) {
            if (!message.isNull())
                message += QCoreApplication::translate("EncoderAxisNode::CountLength",
                                                       "The encoder resolution must be a number above zero.");
            return 0;
        }
        return InsertedText::checkRange(message);
    }

protected:
    bool recompute() const override
    {
        ParamSysLocker locker;
        const EncoderAxisNode* axis = axisOf(this);
        // With the scan axis' input the axis' own resolution does not count, so the smallest
        // allowed length is stored. Through StepLeaf::minimum() this leaves the step as free as
        // the range permits.
        if (int(axis->source()->value()) == 2) {
            store(minimum());
            return true;
        }
        const double resolution = axis->resolution()->value();
        // Returning false keeps the last value and leaves the leaf dirty, which checkRange()
        // relies on to report the error.
        if (!usableDivisor(resolution))
            return false;
        store(EncoderAxisNode::countScale / resolution);
        return true;
    }
};

class StepLeaf : public AxisChecked<encoderaxis::Step>
{
public:
    using AxisChecked::AxisChecked;
    // Never below one count, nor below the row's smallest step (never 0).
    double minimum() const override
    {
        return std::max(axisOf(this)->countLength()->value(), AxisChecked::minimum());
    }
};

// The length of the axis, kept at a multiple of the step both when it is written and when the step
// changes.
class AxisLengthLeaf : public AxisText<encoderaxis::Length>
{
public:
    using InsertedText::InsertedText;

    // Snapped to the step, halves away from zero.
    bool setValue(const double& value) override
    {
        ParamSysLocker locker;
        const double step = axisOf(this)->step()->value();
        double snapped = value;
        // With step 2 a value of 5 gives round(2.5) = 3 steps and so 6, and -5 gives -6. A step
        // that is zero, negative or not finite leaves the value unsnapped.
        if (std::isfinite(step) && step > 0.0)
            snapped = std::round(value / step) * step;
        // Catches a value that came in as infinity or NaN, and a product that overflowed.
        if (!std::isfinite(snapped))
            return false;
        return InsertedText::setValue(snapped);
    }

    // An editor steps the length by the axis' step.
    double step() const override
    {
        ParamSysLocker locker;
        return axisOf(this)->step()->value();
    }

    void dependencyChanged(Param* source) override
    {
        // A new step makes the stored length snap again: a length of 10 becomes 9 when the step
        // changes to 3. This happens before the base class handles the change. Changes of other
        // sources leave the length as it is.
        if (!notificationsBlocked() && source == axisOf(this)->step()) {
            ParamSysLocker locker;
            setValue(storedValue());
        }
        InsertedText::dependencyChanged(source);
    }
};

// The position of grid index 0: the start itself or, in grid mode 1, a point cellOffset of a step
// further on, inside the first cell. indexOf() and positionOfIndex() both measure from here.
class OriginLeaf : public encoderaxis::Origin
{
public:
    using Defined::Defined;

protected:
    bool recompute() const override
    {
        const EncoderAxisNode* axis = axisOf(this);
        double origin = axis->start()->value();
        if (gridOf(axis) == 1)
            origin += axis->step()->value() * EncoderAxisNode::cellOffset;
        store(origin);
        return true;
    }
};

// The number of grid points or cells along the axis.
class CountLeaf : public encoderaxis::Count
{
public:
    using Defined::Defined;

protected:
    bool recompute() const override
    {
        // An axis that is off still counts as one position and not as none.
        if (!isActive()) {
            store(1);
            return true;
        }
        const EncoderAxisNode* axis = axisOf(this);
        const double step = axis->step()->value();
        if (!usableDivisor(step))
            return false;
        // A length of 10 with step 2 holds 5 steps: 6 points in grid mode 0, which counts both
        // ends, and 5 cells otherwise. The sum is made in double and saturated last, so a tiny
        // step cannot overflow the int.
        const double steps = std::trunc(axis->length()->value() / step);
        store(saturatedInt(gridOf(axis) == 0 ? steps + 1.0 : steps));
        return true;
    }
};

// The far end of the axis, derived from start, count and step. It can be edited although it is
// derived, because a write is turned into a new length.
class EndLeaf : public AxisChecked<encoderaxis::End>
{
public:
    using AxisChecked::AxisChecked;

    bool isEditable() const override { return isChildActive(nullptr) && !isWriteProtected(); }

    // Moves the end by changing the length.
    bool setValue(const double& value) override
    {
        ParamSysLocker locker;
        const EncoderAxisNode* axis = axisOf(this);
        // The length snaps to the step, so the end may settle beside the value asked for. With
        // start 1, step 2 and grid mode 0, an end of 6 asks for length 5, which becomes 6, and the
        // end then reads 7.
        return axis->length()->setValue(value - axis->start()->value());
    }

protected:
    bool recompute() const override
    {
        const EncoderAxisNode* axis = axisOf(this);
        const double step = axis->step()->value();
        double end = axis->start()->value() + double(axis->count()->value()) * step;
        // In grid mode 0 the count includes the starting point, so one step is taken off: from
        // start 0 with step 2, 6 points end at 12 - 2 = 10, the same end that 5 cells reach.
        if (gridOf(axis) == 0)
            end -= step;
        store(end);
        return true;
    }
};

class RefreshFlagLeaf : public encoderaxis::RefreshFlag
{
public:
    using Defined::Defined;

    void dependencyChanged(Param* source) override
    {
        if (!notificationsBlocked()) {
            // The source is recognized by its type, so a change from a source of another type goes
            // straight to the base class.
            if (auto* kind = dynamic_cast<ValueLeaf<ConfigFamilyEnum>*>(source)) {
                ParamSysLocker locker;
                const int now = int(kind->value());
                // Changing to family 1 or 3 raises the flag unless the snapshot value was 2. The
                // flag is only ever raised here, not cleared.
                if ((now == 1 || now == 3) && int(kind->snapshotValue()) != 2)
                    setValue(true);
            }
        }
        Defined::dependencyChanged(source);
    }
};

// The preset of the axis, off whenever the axis' input comes from elsewhere; the range check
// follows the same rule.
class PresetLeaf : public AxisFollowerLeaf<AxisText<encoderaxis::Preset>>
{
public:
    using AxisFollowerLeaf::AxisFollowerLeaf;

    // Off on an index axis that takes the scan axis' input.
    bool isChildActive(const Param* child) const override
    {
        const EncoderAxisNode* axis = axisOf(this);
        const EncoderSetupNode* setup = axis->setup();
        // Only the index axis needs the test, as SourceLeaf refuses code 2 on the scan axis.
        if (axis == setup->indexAxis()) {
            ParamSysLocker locker;
            if (int(axis->source()->value()) == 2)
                return false;
        }
        return InsertedText::isChildActive(child);
    }

    // Not asked for while it is off.
    int checkRange(QString& message) const override
    {
        if (!isChildActive(nullptr))
            return 2;
        return InsertedText::checkRange(message);
    }
};

// A user's choice: on the scan axis it asks for a refresh first; on the index axis a
// real change is a change of the file.
class UserFlagLeaf : public AxisText<encoderaxis::UserFlag>
{
public:
    using InsertedText::InsertedText;

    bool setValue(const bool& value) override
    {
        ParamSysLocker locker;
        const EncoderAxisNode* axis = axisOf(this);
        // On the scan axis every write raises the refresh flag, even one that repeats the present
        // value. On the index axis the file is touched before the value is stored, and only if the
        // value differs.
        if (axis->axisIndex() == 0)
            axis->refreshFlag()->setValue(true);
        else if (value != this->value())
            touchOwningFile(this);
        return InsertedText::setValue(value);
    }
};

// The count length multiplied by scaledNumerator / scaledDenominator. It is computed from the
// resolution directly, so unlike CountLengthLeaf it does not look at the source.
class ScaledCountLengthLeaf : public encoderaxis::ScaledCountLength
{
public:
    using Defined::Defined;

    // The value is derived and not entered, so no result is turned away by a range.
    bool accepts(const double& /*value*/) const override { return true; }

protected:
    bool recompute() const override
    {
        double resolution = 0.0;
        {
            ParamSysLocker locker;
            resolution = axisOf(this)->resolution()->value();
        }
        if (!usableDivisor(resolution))
            return false;
        store(EncoderAxisNode::countScale / resolution * EncoderAxisNode::scaledNumerator
              / EncoderAxisNode::scaledDenominator);
        return true;
    }
};

// The grid mode exists on the scan axis only.
class GridModeLeaf : public encoderaxis::GridMode
{
public:
    using Defined::Defined;
    bool isChildActive(const Param* child) const override
    {
        if (axisOf(this)->axisIndex() != 0)
            return false;
        return Defined::isChildActive(child);
    }
};

// How far the bounds reach beyond start and end.
class MarginLeaf : public encoderaxis::Margin
{
public:
    using Defined::Defined;

protected:
    bool recompute() const override
    {
        const EncoderAxisNode* axis = axisOf(this);
        // The index axis takes a fraction of its step, capped at marginLimit so that a large step
        // does not widen the range without limit.
        if (axis->axisIndex() != 0)
            store(std::min(axis->step()->value() / EncoderAxisNode::marginDivisor, EncoderAxisNode::marginLimit));
        else if (gridOf(axis) != 0)
            store(0.0);
        else
            store(axis->countLength()->value() * EncoderAxisNode::cellOffset);
        return true;
    }
};

// One class serves both bounds, so that they follow the same rules; Lower selects the side.
template <typename Definition, bool Lower>
class BoundLeaf : public Definition
{
public:
    using Definition::Definition;

protected:
    bool recompute() const override
    {
        const EncoderAxisNode* axis = axisOf(this);
        if (!axis->isActive()) {
            // An axis that is off gets the range from 0 to 1. It is a plain non-empty interval
            // that depends on none of the other leaves.
            this->store(Lower ? 0.0 : 1.0);
            return true;
        }
        // Whichever bound reads first brings the end up to date; the other finds it clean.
        ParamSysLocker locker;
        const double end = axis->end()->value();
        const double start = axis->start()->value();
        const double margin = axis->margin()->value();
        // The end may lie below the start, hence min and max: start 10, end 6 and margin 1 give
        // the bounds 5 and 11.
        this->store(Lower ? std::min(start, end) - margin : std::max(start, end) + margin);
        return true;
    }
};
using LowerBoundLeaf = BoundLeaf<encoderaxis::LowerBound, true>;
using UpperBoundLeaf = BoundLeaf<encoderaxis::UpperBound, false>;

} // namespace

// Converts to int by cutting off the fraction. NaN becomes 0 and values beyond the int range stop
// at its limits, because casting such a double directly is undefined behaviour.
int saturatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lowest = double(std::numeric_limits<int>::min());
    constexpr double highest = double(std::numeric_limits<int>::max());
    if (value <= lowest)
        return std::numeric_limits<int>::min();
    if (value >= highest)
        return std::numeric_limits<int>::max();
    return int(value);
}

// Builds the children in the order of the placement table and connects each one as soon as it
// exists. The order of the table is therefore a precondition: the step needs the count length
// before it, and the bounds need margin, start and end. The setup must already be the parent and
// have its mode and, for the index axis, its scan axis.
EncoderAxisNode::EncoderAxisNode(Param* parent, const QString& name, const int& axisIndex)
    : ModelNode(parent, name)
    , m_axisIndex(axisIndex)
{
    ParamSysLocker locker;
    const DefinitionTable& table = AxisRows::table;
    for (int i = 0; i < table.placementCount; ++i) {
        const DefinitionPlacement& placement = table.placements[i];
        const QString key = QString::fromLatin1(placement.nodeName);
        Param* node = nullptr;
        switch (placement.row) {
        case AxisRows::AxisIndex: node = new AxisIndexLeaf(this, key); break;
        case AxisRows::Source: node = createDefinition<SourceLeaf>(this, key); break;
        case AxisRows::Resolution: node = createDefinition<ResolutionLeaf, true>(this, key); break;
        case AxisRows::Caption: node = createDefinition<AxisText<encoderaxis::Caption>>(this, key); break;
        case AxisRows::Start: node = createDefinition<AxisChecked<encoderaxis::Start>, true>(this, key); break;
        case AxisRows::GridMode: node = createDefinition<GridModeLeaf>(this, key); break;
        case AxisRows::CountLength: node = new CountLengthLeaf(this, key, LengthHolder); break;
        case AxisRows::Step: node = new StepLeaf(this, key, 0.0, true); break;
        case AxisRows::Length: node = new AxisLengthLeaf(this, key, 0.0, true); break;
        case AxisRows::SourceFlag: node = createDefinition<AxisText<encoderaxis::SourceFlag>>(this, key); break;
        case AxisRows::Origin: node = new OriginLeaf(this, key, LengthHolder); break;
        case AxisRows::Count: node = new CountLeaf(this, key); break;
        case AxisRows::End: node = new EndLeaf(this, key, LengthHolder); break;
        case AxisRows::RefreshFlag: node = createDefinition<RefreshFlagLeaf>(this, key); break;
        case AxisRows::Preset: node = createDefinition<PresetLeaf, true>(this, key); break;
        case AxisRows::UserFlag: node = createDefinition<UserFlagLeaf>(this, key); break;
        case AxisRows::ScaledCountLength: node = new ScaledCountLengthLeaf(this, key, TimeHolder); break;
        case AxisRows::Margin: node = new MarginLeaf(this, key, LengthHolder); break;
        case AxisRows::LowerBound: node = new LowerBoundLeaf(this, key, LengthHolder); break;
        case AxisRows::UpperBound: node = new UpperBoundLeaf(this, key, LengthHolder); break;
        // Rows without special behaviour here are made by the table's own factory.
        default: node = placement.create(this, key); break;
        }
        // Recorded before the second switch, which already reaches the new node through accessors
        // such as step() and length().
        m_children[placement.row] = node;
        // Sources that exist by now; later children attach to earlier ones only.
        switch (placement.row) {
        case AxisRows::Resolution: node->addDependency(source()); break;
        case AxisRows::CountLength:
            countLength()->addSource(source());
            countLength()->addSource(resolution());
            break;
        case AxisRows::Step:
            node->addDependency(countLength());
            // The scan axis starts with step 1, or with the minimum if one encoder count is
            // longer. minimum() reads the count length, so that leaf has to be built by now.
            step()->setValue(axisIndex == 0 ? std::max(static_cast<StepLeaf*>(node)->minimum(), 1.0)
                                            : indexInitialStep);
            break;
        case AxisRows::Length:
            node->addDependency(step());
            // Set only after the step has its first value, because the setter snaps the default
            // length to it.
            length()->setValue(length()->defaultValue());
            break;
        case AxisRows::SourceFlag: node->addDependency(source()); break;
        case AxisRows::Origin:
            origin()->addSource(start());
            origin()->addSource(step());
            origin()->addSource(gridMode());
            break;
        case AxisRows::Count:
            count()->addSource(step());
            count()->addSource(length());
            count()->addSource(gridMode());
            break;
        case AxisRows::End:
            end()->addSource(start());
            end()->addSource(gridMode());
            end()->addSource(count());
            break;
        case AxisRows::Preset:
            node->addDependency(refreshFlag());
            node->addDependency(start());
            node->addDependency(source());
            break;
        case AxisRows::ScaledCountLength:
            static_cast<ScaledCountLengthLeaf*>(node)->setHolderUnit(TimeS);
            static_cast<ScaledCountLengthLeaf*>(node)->addSource(resolution());
            break;
        case AxisRows::Margin:
            margin()->addSource(gridMode());
            margin()->addSource(countLength());
            margin()->addSource(step());
            break;
        case AxisRows::LowerBound:
        case AxisRows::UpperBound: {
            auto* bound = static_cast<DerivedLeaf<double>*>(node);
            bound->addSource(margin());
            bound->addSource(start());
            bound->addSource(end());
            // The bounds read whether the axis is active, and that follows the mode, so a mode
            // change must make them recompute even if no position changed.
            bound->addSource(setup()->mode());
            break;
        }
        default: break;
        }
    }
    // The range check of this source compares it with the scan axis' source, so a change over
    // there concerns this leaf too.
    if (axisIndex != 0)
        source()->addDependency(setup()->scanAxis()->source());
    // The mode decides in isChildActive() whether the axis and its children are on, so each child
    // has to hear of its changes, whatever else it depends on.
    Param* mode = setup()->mode();
    const QList<Param*> built = children();
    for (Param* child : built)
        child->addDependency(mode);
    addDependency(mode);
    addDependency(start());
    addDependency(end());
    addDependency(gridMode());
}

EncoderSetupNode* EncoderAxisNode::setup() const
{
    return parentAs<EncoderSetupNode>();
}

// The range is half open: the lower bound belongs to it and the upper bound does not. One lock
// covers both reads, so that the two bounds belong to the same state.
bool EncoderAxisNode::contains(double p) const
{
    ParamSysLocker locker;
    if (p < lowerBound()->value())
        return false;
    return p < upperBound()->value();
}

int EncoderAxisNode::indexOf(double p) const
{
    double step = 0.0;
    double origin = 0.0;
    {
        ParamSysLocker locker;
        step = this->step()->value();
        origin = this->origin()->value();
    }
    // A step of practically zero would make the division meaningless, so every position then maps
    // to index 0.
    if (fuzzyEqual(step, 0.0, tolerance))
        return 0;
    // floor() and not a cast, because a cast would round towards zero and treat positions below
    // the origin differently from those above. Indices can be negative and are not limited to the
    // count; callers that need a position on the axis have to ask contains() as well.
    return saturatedInt(std::floor((p - origin) / step + cellOffset));
}

// Moves a position onto the grid by way of its index. With a step near zero the index is 0, which
// gives the origin.
double EncoderAxisNode::positionOf(double p) const
{
    return positionOfIndex(indexOf(p));
}

double EncoderAxisNode::positionOfIndex(int index) const
{
    ParamSysLocker locker;
    return origin()->value() + double(index) * step()->value();
}

bool EncoderAxisNode::isChildActive(const Param* child) const
{
    ParamSysLocker locker;
    // The mode acts as the number of axes in use: 0 turns both off, 1 leaves the scan axis (index
    // 0) on, and 2 leaves both on.
    if (m_axisIndex >= int(setup()->mode()->value()))
        return false;
    return ModelNode::isChildActive(child);
}

// Narrower than being active: an active resolution or source flag is still unavailable while the
// axis takes the scan axis' input. A null child is not available.
bool EncoderAxisNode::isChildAvailable(const Param* child) const
{
    ParamSysLocker locker;
    if (!child || !child->isActive())
        return false;
    if (child == resolution() || child == sourceFlag())
        return int(source()->value()) != 2;
    return true;
}

// Reads the present form directly and brings older ones up to date first. The upgrades add up: a
// version 1 element gets both the preset and the grid mode, a version 2 element only the grid
// mode.
void EncoderAxisNode::fromXml(const QDomElement& element)
{
    const int stored = readXmlVersion(element);
    if (stored == storedVersion) {
        ModelNode::fromXml(element);
        return;
    }
    // QDomElement is a handle to a shared node, so without the deep clone the added children would
    // end up in the caller's document.
    QDomElement copy = element.cloneNode(true).toElement();
    QDomDocument document = element.ownerDocument();
    if (stored <= 1) {
        // The preset started out as the start.
        const QDomElement storedStart = copy.firstChildElement(start()->objectName());
        if (!storedStart.isNull()) {
            // Cloned once more for the same reason: renaming and appending the handle itself would
            // turn the stored start into the preset and leave the axis without a start.
            QDomElement copied = storedStart.cloneNode(true).toElement();
            copied.setTagName(preset()->objectName());
            copy.appendChild(copied);
        }
    }
    if (stored <= 2) {
        // The default is written out explicitly, so reading an older element sets the grid mode
        // instead of keeping what the node held before.
        QDomElement grid = document.createElement(gridMode()->objectName());
        grid.setAttribute(QLatin1String(xml::valueAttribute),
                          ValueTraits<EncoderFlagEnum>::toText(gridMode()->defaultValue()));
        copy.appendChild(grid);
    }
    ModelNode::fromXml(copy);
}

} // namespace hmi::model

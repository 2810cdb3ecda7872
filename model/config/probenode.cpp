/*
 * Builds a probe from its table of definitions and wires the children so that a change of one
 * reaches those that depend on it. Stored leaves take limits and editability from the probe's
 * lock, class and element values; derived leaves recompute counts, extents, caption, usage kind
 * and wedge state. A usage kind can also be set, which writes type, pairing and shape and may
 * replace the probe. The geometry node turns layout and mask into a record of element centres,
 * which its derived children summarise. Children are made in table order and some read earlier
 * siblings while being built, so that order matters.
 */
#include "model/config/probenode.h"

#include "base/basicvalues.h"
#include "base/logger.h"
#include "model/config/elementmask.h"
#include "model/config/keyedcurvetable.h"
#include "model/config/pairedproberef.h"
#include "model/config/probelist.h"
#include "model/config/probeplacementnode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"
#include "model/definitions/insertedtext.h"
#include "param/derivedleaf_impl.h"
#include "param/leafholder.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::param {
template class DerivedLeaf<ProbeKind>;
}

namespace hmi::model {

using namespace hmi::param;
using D = ProbeDefinitions;

namespace {

// --- families of editability and activity -----------------------------------------------------

enum Family : quint8 {
    LockedFamily = 1,           // not editable while the probe is locked
    NoConventional = 2,         // inactive for conventional probes
    NoLinear = 4,               // inactive for linear probes (type code 1)
    NoEqualSided = 8,           // inactive for equal-sided probes (type code 4)
    PhasedArrayEditable = 16,   // not editable for conventional probes
};

// A row not listed, like the -1 that rowOf gives for a node that is no definition, has no family,
// so no family test restricts it.
quint8 familiesOf(int row)
{
    switch (row) {
    case D::InfoText1:
    case D::Frequency:
    case D::InfoText2:
    case D::EdgeMarginPrimary:
    case D::EdgeMarginSecondary:
    case D::ElementSizePrimary:
    case D::WedgeOption:
        return LockedFamily;
    case D::ElementSizeSecondary:
        return LockedFamily | NoEqualSided;
    case D::PitchPrimary:
    case D::ElementCountPrimary:
    case D::ElementOffset:
        return NoConventional;
    case D::PitchSecondary:
    case D::ElementCountSecondary:
        return NoConventional | NoLinear;
    case D::ElementShape:
    case D::PulseWidthMode:
        return PhasedArrayEditable;
    default:
        return 0;
    }
}

const ProbeNode* probeOf(const Param* leaf)
{
    return leaf->parentAs<ProbeNode>();
}

// Whether the probe's wedge is of the rotated kind (its class code, brought up to date).
bool wedgeIsRotated(const WedgeNode* wedge)
{
    ParamSysLocker locker(true);
    return int(wedge->wedgeMode.value()) == 1;
}

// Whether the probe's parent offers the leaf; true without a parent.
bool offeredByParent(const Param* leaf)
{
    const Param* parent = leaf->parentParam();
    return parent ? parent->isChildActive(leaf) : true;
}

// Finds the row by comparing pointers with the probe's array. A child still being created has not
// been entered there yet and gives -1, so no family restricts it while its start value is set.
int rowOf(const ProbeNode* probe, const Param* child)
{
    for (int row = 0; row < D::RowCount; ++row)
        if (probe->definition(ProbeDefinitions::Row(row)) == child)
            return row;
    return -1;
}

template <typename Leaf>
typename Leaf::ValueType valueOf(const Param* leaf)
{
    return static_cast<const Leaf*>(leaf)->value();
}

// A probe parameter: its editability follows its row's families.
template <typename Base>
class ProbeParam : public Base
{
public:
    using Base::Base;

    // The first family found decides. A locked-family row answers from the probe's lock and the
    // leaf's write protection without asking the base; a phased-array row needs a
    // non-conventional, editable probe; the base answers for the remaining rows. The row is looked
    // up on each call because this class serves many rows.
    bool isEditable() const override
    {
        ParamSysLocker locker(true);
        const ProbeNode* probe = probeOf(this);
        const quint8 families = familiesOf(rowOf(probe, this));
        if (families & LockedFamily)
            return !probe->isLocked() && !this->isWriteProtected();
        if (families & PhasedArrayEditable)
            return !probe->isConventional() && probe->isEditable();
        return Base::isEditable();
    }

protected:
    const ProbeNode* probe() const { return probeOf(this); }
};

// The pitches may not be smaller than the element while they count.
template <typename Definition, ProbeDefinitions::Row Size>
class PitchLeaf : public ProbeParam<Definition>
{
public:
    using ProbeParam<Definition>::ProbeParam;
    // With an element size of 0.5 the pitch can go down to 0.5, where the elements touch; a
    // smaller one would give a negative gap in the extents and in describe. While the pitch is
    // inactive the bound is 0, so the element size does not restrict an unused value.
    double minimum() const override
    {
        ParamSysLocker locker(true);
        if (!this->isChildActive(nullptr))
            return 0.0;
        return this->probe()->doubleValue(Size);
    }
};

class CountSecondaryLeaf : public ProbeParam<probe::ElementCountSecondary>
{
public:
    using ProbeParam::ProbeParam;
    // Type 2 is the dual-row class and may use the definition's whole range; the other types have
    // a single row, so 0 and 1 are the accepted counts.
    bool accepts(const qint32& value) const override
    {
        if (probe()->typeCode() != 2)
            return value == 0 || value == 1;
        return inRange(value);
    }
};

class ElementOffsetLeaf : public ProbeParam<probe::ElementOffset>
{
public:
    using ProbeParam::ProbeParam;
    // Offset and total count together may not pass elementPositions: a probe of 32 elements can
    // start 32 positions before that end and no later. The subtraction is done in 64 bits because
    // the total may be saturated at a 32-bit limit.
    qint32 maximum() const override
    {
        const qint64 total = probe()->elementCountTotal()->value();
        return qint32(std::max<qint64>(qint64(D::elementPositions) - total, std::numeric_limits<qint32>::min()));
    }
};

class ConventionalModeLeaf : public ProbeParam<probe::ConventionalMode>
{
public:
    using ProbeParam::ProbeParam;
    bool accepts(const ProbeSettingEnum& value) const override
    {
        if (!probe()->isConventional())
            return int(value) == 0;
        return inRange(value);
    }
};

class PairedSlotsLeaf : public ProbeParam<probe::PairedSlots>
{
public:
    using ProbeParam::ProbeParam;
    // Pairing follows the probe type and the list. When it stops being offered, for example
    // because the list drops from two phased-array probes to one, a stored true is cleared before
    // the base handles the change. The two tests in front keep a leaf that is going away, or has
    // no parent, from asking the probe.
    void dependencyChanged(Param* source) override
    {
        if (!isDestroying() && parentParam() && !probe()->isChildActive(this))
            setValue(false);
        ProbeParam::dependencyChanged(source);
    }
};

class PulseWidthLeaf : public ProbeParam<probe::PulseWidth>
{
public:
    using ProbeParam::ProbeParam;

    // Mode 0, or a frequency without a period, gives the smallest width. Otherwise the width is
    // period(), cut to the maximum so that the default does not exceed the leaf's own bound.
    double defaultValue() const override
    {
        ParamSysLocker locker(true);
        if (probe()->intValue(D::PulseWidthMode) != 0 && hasPeriod())
            return std::min(period(), maximum());
        return minimum();
    }
    // Two bounds compete: the product's, read by category and divided by capabilityScale, and
    // period() times pulseWidthBound. With both present the smaller wins: a product bound of 500
    // and a frequency bound of 400 give 400. With neither, the definition's own maximum is left.
    double maximum() const override
    {
        ParamSysLocker locker(true);
        const QString key = QString::fromLatin1(ProbeCapabilityKeys::pulseWidthFormat)
                                .arg(QLatin1String(probe()->isConventional() ? ProbeCapabilityKeys::conventionalPrefix
                                                                             : ProbeCapabilityKeys::phasedArrayPrefix));
        const QVariant limit = productCapabilities(this).value(key);
        // Without a period only the product bounds the width, and a product that gives no
        // limit leaves the frequency's bound.
        if (!hasPeriod())
            return limit.isValid() ? limit.toDouble() / double(D::capabilityScale) : ProbeParam::maximum();
        const double bound = period() * double(D::pulseWidthBound);
        if (!limit.isValid())
            return bound;
        return std::min(limit.toDouble() / double(D::capabilityScale), bound);
    }
    bool isEditable() const override
    {
        return probe()->intValue(D::PulseWidthMode) == 1 && ProbeParam::isEditable();
    }
    // A frequency that gives no period leaves the width as it is.
    void dependencyChanged(Param* source) override
    {
        // Sets the width afresh, so one typed in mode 1 lasts until the frequency or the mode
        // changes.
        if (!isDestroying() && parentParam() && hasPeriod())
            setValue(defaultValue());
        ProbeParam::dependencyChanged(source);
    }

private:
    // Only a positive frequency has a period; 1/0 would make the width infinite.
    bool hasPeriod() const { return std::isfinite(period()) && period() > 0.0; }
    // The result already includes the factor halfPeriod, so callers must not apply it again. A
    // frequency of zero or below, or NaN, which fails the comparison, gives 0, and hasPeriod then
    // answers false.
    double period() const
    {
        const double f = probe()->doubleValue(D::Frequency);
        return f > 0.0 ? double(D::frequencyScale) / f * double(D::halfPeriod) : 0.0;
    }
};

// Never offered: the probe locks itself while its curve table holds entries.
class LockedLeaf : public probe::Locked
{
public:
    using Defined::Defined;
    bool isChildActive(const Param* /*child*/) const override { return false; }
};

class PulseWidthModeLeaf : public ProbeParam<probe::PulseWidthMode>
{
public:
    using ProbeParam::ProbeParam;
    ProbeStoredDefaultEnum defaultValue() const override
    {
        return ProbeStoredDefaultEnum(pulseWidthModeDefault(this));
    }
};

// The auxiliary length's display side names its default in a word.
class AuxiliaryLengthHolder : public LeafHolder<double>
{
public:
    using LeafHolder::LeafHolder;

    // The default is rounded before the comparison and a tolerance is allowed, so that digits lost
    // to rounding do not hide the fact that the value is the default.
    QString displayText() const override
    {
        ParamSysLocker locker(true);
        if (fuzzyEqual(value(), rounded(defaultValue()), D::defaultWordTolerance))
            return QCoreApplication::translate(probe::AuxiliaryLength::row().className, "Default");
        return LeafHolder::displayText();
    }
    QString className() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticClassName()
    {
        static const QString name = QStringLiteral("ProbeNode::AuxiliaryLengthHolder");
        return name;
    }
    static const QString& staticTypeName()
    {
        static const QString name = composeTypeName(LeafHolder::staticTypeName(), staticClassName());
        return name;
    }
};

class AuxiliaryLengthLeaf : public ProbeParam<probe::AuxiliaryLength>
{
public:
    AuxiliaryLengthLeaf(Param* parent, const QString& name)
        : ProbeParam(parent, name)
    {
        adoptHolder(new AuxiliaryLengthHolder(this, PlainHolder));
    }

    bool isEditable() const override { return !probe()->isLocked(); }
    bool isChildActive(const Param* /*child*/) const override
    {
        if (!probe()->hasAuxiliaryLength())
            return false;
        return offeredByParent(this);
    }
};

// --- derived values --------------------------------------------------------------------------------

class ElementCountTotalLeaf : public probe::ElementCountTotal
{
public:
    using Base = probe::ElementCountTotal;
    using Base::Base;

protected:
    bool recompute() const override
    {
        ParamSysLocker locker(true);
        const ProbeNode* probe = probeOf(this);
        // Counts come from files: multiplied in 64 bits, the total saturates.
        const qint64 total = qint64(probe->intValue(D::ElementCountPrimary)) * probe->intValue(D::ElementCountSecondary);
        // 100000 by 100000 elements make 10000000000, which is stored as 2147483647; a 32-bit
        // product would overflow.
        store(qint32(std::clamp<qint64>(total, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())));
        return true;
    }
};

template <typename Definition, ProbeDefinitions::Row Margin, ProbeDefinitions::Row Size, ProbeDefinitions::Row Pitch,
          ProbeDefinitions::Row Count>
class ExtentLeaf : public Definition
{
public:
    using Definition::Definition;

protected:
    // Adds both margins, the elements and the gaps between them, a gap being pitch minus size.
    // Margin 1 with four elements of size 0.5 at pitch 0.6 gives 2 + 2 + 3 * 0.1 = 4.3. With one
    // element the pitch drops out. The count is held as a double, so the products cannot overflow
    // an integer.
    bool recompute() const override
    {
        ParamSysLocker locker(true);
        const ProbeNode* probe = probeOf(this);
        const double n = probe->intValue(Count);
        const double size = probe->doubleValue(Size);
        this->store(2.0 * probe->doubleValue(Margin) + n * size + (n - 1.0) * (probe->doubleValue(Pitch) - size));
        return true;
    }
};
using ProbeLengthLeaf = ExtentLeaf<probe::ProbeLength, D::EdgeMarginPrimary, D::ElementSizePrimary, D::PitchPrimary,
                                   D::ElementCountPrimary>;
using ProbeWidthLeaf = ExtentLeaf<probe::ProbeWidth, D::EdgeMarginSecondary, D::ElementSizeSecondary, D::PitchSecondary,
                                  D::ElementCountSecondary>;

class CaptionLeaf : public probe::Caption
{
    Q_DECLARE_TR_FUNCTIONS(ProbeNode)
public:
    using Base = probe::Caption;
    using Base::Base;

protected:
    // Without a valid usage kind the caption is built from the number alone, as separator and kind
    // stay empty. Without a parent there is no probe to ask, and nothing is stored.
    bool recompute() const override
    {
        ParamSysLocker locker(true);
        if (!parentParam())
            return false;
        const ProbeNode* probe = probeOf(this);
        const QString number = QString::number(probe->probeNumber()->value(), 10);
        QString separator;
        QString kind;
        if (probe->usageKind()->isValid()) {
            separator = QStringLiteral(" - ");
            kind = probe->usageKind()->toString();
        }
        // The three texts go in through one arg call, so a percent sign in a kind's name is not
        // taken for a placeholder.
        store(tr("Probe %1%2%3").arg(number, separator, kind));
        return true;
    }
};

class WedgeStateLeaf : public probe::WedgeState
{
public:
    using Base = probe::WedgeState;
    using Base::Base;

    Flags flags() const override { return Base::flags() | ModeOne; }
    // Offered only while the probe is locked and its wedge is a rotated one; a probe
    // without a wedge throws NoWedgeException.
    bool isChildActive(const Param* /*child*/) const override
    {
        const ProbeNode* probe = probeOf(this);
        // The lock is tested before the wedge is asked for, so an unlocked probe without a wedge
        // answers false and does not throw.
        if (!probe->isLocked())
            return false;
        if (!wedgeIsRotated(probe->wedge()))
            return false;
        return offeredByParent(this);
    }

protected:
    // Entries in the wedge selection outrank the wedge list: 2 means the selection has entries, 1
    // that it has none but there is at least one wedge, 0 neither. WedgeValueLeaf relies on the 2.
    bool recompute() const override
    {
        ParamSysLocker locker(true);
        const ProbeNode* probe = probeOf(this);
        if (probe->wedgeSelection()->hasEntries())
            store(2);
        else
            store(probe->wedgeList() && probe->wedgeList()->elementCount() > 0 ? 1 : 0);
        return true;
    }
};

class WedgeValueLeaf : public probe::WedgeValue
{
public:
    using Base = probe::WedgeValue;
    using Base::Base;

    Flags flags() const override { return Base::flags() | ModeOne; }
    bool isChildActive(const Param* /*child*/) const override
    {
        // Follows the state leaf, so the value is not offered where its state is hidden. The
        // exception the state leaf lets through for a locked probe without a wedge comes out here
        // as well.
        if (!probeOf(this)->definition(D::WedgeState)->isChildActive(nullptr))
            return false;
        return offeredByParent(this);
    }

protected:
    // State 2 says that the selection has entries to take the largest key from; the other states
    // give 0.
    bool recompute() const override
    {
        ParamSysLocker locker(true);
        const ProbeNode* probe = probeOf(this);
        const auto* state = static_cast<const DerivedLeaf<qint32>*>(probe->definition(D::WedgeState));
        store(state->value() == 2 ? probe->wedgeSelection()->maximumKey() : 0.0);
        return true;
    }
};

// --- probe type and usage kind -------------------------------------------------------------------

// The probe type offers the four probe classes; the base's own value is not a choice.
class ProbeTypeLeaf : public KindSelectorLeaf<ProbeKind>
{
public:
    ProbeTypeLeaf(ProbeNode* probe, const QString& name)
        : KindSelectorLeaf(probe, name, &probeTypeClassName)
    {
    }
    bool accepts(const ProbeKind& value) const override { return int(value) != 0 && inRange(value); }
    NamedValueList values(bool onlyAccepted) const override
    {
        NamedValueList choices = KindSelectorLeaf::values(onlyAccepted);
        choices.erase(std::remove_if(choices.begin(), choices.end(),
                                     [](const NamedValue& entry) {
                                         return int(ValueTraits<ProbeKind>::fromVariant(entry.second)) == 0;
                                     }),
                      choices.end());
        return choices;
    }
    // Replaces the probe by one of the class of the value: nothing may touch this leaf
    // or its probe once it answers true.
    bool setValue(const ProbeKind& value) override
    {
        // Type 0 maps to the base class's registered name, so passing it on could replace the
        // probe by one created under that name.
        if (int(value) == 0)
            return false;
        return KindSelectorLeaf::setValue(value);
    }
};

// The probe type, paired slots and element shape each usage kind stands for.
struct UsageTriple
{
    int probeType;
    bool pairedSlots;
    int elementShape;
};
// The index is the usage kind, so the order is part of the meaning: kind 0 is type 4, paired,
// shape 1, and kind 2 is type 3, unpaired, shape 0. setValue goes from the index to the three
// values; recompute searches for the three values and stores the index.
constexpr UsageTriple usageTriples[] = {{4, true, 1}, {4, false, 1}, {3, false, 0}, {1, false, 0}, {2, false, 0}};

class UsageKindLeaf : public ProbeParam<probe::UsageKind>
{
public:
    using ProbeParam::ProbeParam;

    bool isEditable() const override { return !probe()->isLocked(); }

    // The uses the product takes. Use 1 is never offered, but a probe whose class
    // computes it keeps it: it is refused among the choices only.
    bool accepts(const ProbeComputedEnum& kind) const override
    {
        ParamSysLocker locker(true);
        if (!inRange(kind))
            return false;
        const QHash<QString, QVariant> capabilities = productCapabilities(this);
        const int paired =
            capabilities.value(QLatin1String(ProbeCapabilityKeys::pairedUsage), ProbeCapabilityKeys::usageDefault).toInt();
        const int others =
            capabilities.value(QLatin1String(ProbeCapabilityKeys::otherUsages), ProbeCapabilityKeys::usageDefault).toInt();
        // Two product capabilities switch kinds off: pairedUsage at 0 refuses kind 0, otherUsages
        // at 0 refuses kinds 2 to 4. Kind 1 depends on neither.
        const int k = int(kind);
        if (paired == 0 && k == 0)
            return false;
        if (others == 0 && k >= 2 && k <= 4)
            return false;
        return true;
    }
    NamedValueList values(bool onlyAccepted) const override
    {
        NamedValueList choices = ProbeParam::values(onlyAccepted);
        if (onlyAccepted)
            choices.erase(std::remove_if(choices.begin(), choices.end(),
                                         [](const NamedValue& entry) {
                                             return int(ValueTraits<ProbeComputedEnum>::fromVariant(entry.second)) == 1;
                                         }),
                          choices.end());
        return choices;
    }

    // Sets the probe's type, which may replace the probe, then the other two values on
    // the probe the list holds under the same name.
    bool setValue(const ProbeComputedEnum& kind) override
    {
        ParamSysLocker locker;
        const int k = int(kind);
        // The number indexes usageTriples, so it is checked before the table is read; a kind
        // outside 0 to 4 is logged and changes nothing.
        if (k < 0 || k >= int(std::size(usageTriples))) {
            logCritical(QStringLiteral("A probe has no usage kind ") + enumToString(kind));
            return false;
        }
        ProbeNode* probe = parentAs<ProbeNode>();
        // Name and list are fetched before the type is set, because they are how the replacement
        // is found afterwards. A probe outside a list offers no such way back, so it is refused
        // before anything changes.
        const QString name = probe->objectName();
        ProbeList* list = probe->probeList();
        if (!list)
            throw Exception(QStringLiteral("The probe ") + name + QStringLiteral(" (") + probe->path()
                                + QStringLiteral(") is in no probe list: its use cannot change"),
                            ValueError);
        const UsageTriple& triple = usageTriples[k];
        // From here on this leaf and its probe may be gone: only the locals are used.
        bool changed = probe->probeType()->setValue(ProbeKind(triple.probeType));
        // The list, not the old pointer, gives the probe to write to. If it holds no probe of that
        // name any more, pairing and shape are left alone and the answer tells just whether the
        // type changed.
        auto* current = dynamic_cast<ProbeNode*>(list->elementNamed(name));
        if (!current)
            return changed;
        // With |= both setters run even when the type has already changed; a short-circuiting ||
        // would skip them.
        changed |= current->childAs<BooleanLeaf>(D::PairedSlots)->setValue(triple.pairedSlots);
        changed |= current->childAs<ValueLeaf<ProbeWedgeLinkEnum>>(D::ElementShape)->setValue(ProbeWedgeLinkEnum(triple.elementShape));
        return changed;
    }

protected:
    bool recompute() const override
    {
        ParamSysLocker locker(true);
        const ProbeNode* probe = probeOf(this);
        const int type = probe->typeCode();
        const bool paired = probe->boolValue(D::PairedSlots);
        const int shape = probe->intValue(D::ElementShape);
        // An exact match gives the kind directly. Values that fit no row fall back on the type:
        // type 4, unpaired, with shape 0 matches nothing and becomes kind 1, and a paired type 1
        // becomes kind 3.
        for (int k = 0; k < int(std::size(usageTriples)); ++k) {
            const UsageTriple& triple = usageTriples[k];
            if (triple.probeType == type && triple.pairedSlots == paired && triple.elementShape == shape) {
                store(ProbeComputedEnum(k));
                return true;
            }
        }
        // Otherwise the kind of the probe's class.
        switch (type) {
        case 4: store(ProbeComputedEnum(paired ? 0 : 1)); break;
        case 3: store(ProbeComputedEnum(2)); break;
        case 2: store(ProbeComputedEnum(4)); break;
        default: store(ProbeComputedEnum(3)); break;
        }
        return true;
    }
};

template <typename T>
Param* makeLeaf(Param* parent, const QString& name, bool withHolder = false)
{
    // Some leaf types take a start value before the holder flag, others take the flag third. The
    // test picks the constructor that fits; passing the flag third to the first sort could turn it
    // into the start value.
    if constexpr (std::is_constructible_v<T, Param*, const QString&, typename T::ValueType, bool>)
        return withHolder ? new T(parent, name, typename T::ValueType(), true) : new T(parent, name);
    else
        return new T(parent, name, withHolder);
}

template <typename T>
void setInitial(Param* leaf, const typename T::ValueType& value)
{
    static_cast<T*>(leaf)->setValue(value);
}

} // namespace

// --- pulse width mode ----------------------------------------------------------------------------------

QHash<QString, QVariant> productCapabilities(const Param* node)
{
    ParamSysLocker locker(true);
    // A node without an owner and one whose owner is not a configuration both give an empty table,
    // so callers fall back on the default they pass to value().
    try {
        auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(node));
        if (!config)
            return {};
        return config->productProperties()->refreshedProperties();
    } catch (const NoOwnerNodeException&) {
        return {};
    }
}

int pulseWidthModeDefault(const Param* leaf)
{
    ParamSysLocker locker(true);
    const auto* probe = leaf->parentAs<ProbeNode>();
    const QString key = QLatin1String(probe->isSingleElement() ? ProbeCapabilityKeys::singleElementPulseMode
                                                               : ProbeCapabilityKeys::arrayPulseMode);
    using Info = EnumInfo<ProbeStoredDefaultEnum>;
    // The product gives the mode by name. A missing entry is read as the first name, and a name
    // found nowhere in the enumeration falls through the loop, so both end at value 0.
    const QString name = productCapabilities(leaf).value(key, QString::fromLatin1(Info::names()[0])).toString();
    for (int value = 0; value < Info::nameCount(); ++value)
        if (name == QLatin1String(Info::names()[value]))
            return value;
    return 0;
}

// --- geometry ------------------------------------------------------------------------------------------

namespace {

using GeometryRows = ProbeGeometryDefinitions;

// The number of the probe that owns a child of its geometry node: its index plus 1.
struct ProbeNumberText
{
    static QString text(const Param* node)
    {
        ParamSysLocker locker(true);
        const ProbeNode* probe = node->parentAs<ProbeGeometryNode>()->probe();
        return QString::number(qint64(probe->probeNumber()->value()) + 1);
    }
};
template <typename Definition>
using NumberedText = InsertedText<Definition, ProbeNumberText>;

// What the derived children read of the element centres.
template <int Axis>
double centreOf(const GeometryRecord& record)
{
    if (record.elements.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (const ElementRecord& element : record.elements)
        sum += element.centre[Axis];
    return sum / double(record.elements.size());
}

template <int Axis>
double spanOf(const GeometryRecord& record)
{
    // Measures between the outermost centres, not the element edges: centres at -1, 0 and 1 span 2
    // whatever the element size. Without this test an empty record would give minus infinity.
    if (record.elements.isEmpty())
        return 0.0;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const ElementRecord& element : record.elements) {
        const double v = element.centre[Axis];
        low = std::min(low, v);
        high = std::max(high, v);
    }
    return high - low;
}

bool holdsElements(const GeometryRecord& record)
{
    return !record.elements.isEmpty();
}

// A derived child of the geometry node: one rule over the node's element centres.
template <typename Definition, typename T, T (*Rule)(const GeometryRecord&)>
class GeometryRuleLeaf : public Definition
{
public:
    GeometryRuleLeaf(ProbeGeometryNode* geometry, const QString& name)
        : Definition(geometry, name)
    {
        ParamSysLocker locker;
        this->addSource(geometry);
    }

protected:
    bool recompute() const override
    {
        ParamSysLocker locker(true);
        // record() brings the node up to date first and so is not const, while recompute is; hence
        // the cast.
        auto* geometry = const_cast<ProbeGeometryNode*>(this->template parentAs<ProbeGeometryNode>());
        this->store(Rule(geometry->record()));
        return true;
    }
};

} // namespace

ProbeGeometryNode::ProbeGeometryNode(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    valueRef().reset();
    // Set before the children are made, since PairedProbeRef's constructor asks this node for its
    // probe to find the list.
    m_probe = parentAs<ProbeNode>();
    const ProbeNode* probe = m_probe;
    try {
        if (auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(probe)))
            addSource(config->part()->shape());
    } catch (const NoOwnerNodeException&) {
        // A probe outside a configuration has no part.
    }
    addSource(probe->usageKind());
    addSource(probe->elementCountTotal());
    for (const D::Row row : {D::ElementSizePrimary, D::ElementSizeSecondary, D::ConventionalMode})
        addSource(probe->definition(row));
    addSource(probe->elementMask());
    for (const D::Row row : {D::ElementCountPrimary, D::PitchPrimary, D::EdgeMarginPrimary, D::ElementCountSecondary,
                             D::PitchSecondary, D::EdgeMarginSecondary, D::Frequency, D::ElementOffset})
        addSource(probe->definition(row));

    namespace g = probegeometry;
    const DefinitionTable& table = GeometryRows::table;
    for (int i = 0; i < table.placementCount; ++i) {
        const DefinitionPlacement& placement = table.placements[i];
        const QString key = QString::fromLatin1(placement.nodeName);
        Param* node = nullptr;
        // Rows that need behaviour beyond their definition get it here: NumberedText puts the
        // probe's number into texts, and GeometryRuleLeaf binds a rule and its axis at compile
        // time, with 0, 1 and 2 for x, y and z. Rows not named use the table's own create
        // function.
        switch (placement.row) {
        case GeometryRows::PairedProbe: node = new PairedProbeRef(this, key); break;
        case GeometryRows::CouplingMode: node = createDefinition<g::CouplingMode>(this, key); break;
        case GeometryRows::ContactGap: node = createDefinition<NumberedText<g::ContactGap>, true>(this, key); break;
        case GeometryRows::OffsetPrimary: node = createDefinition<NumberedText<g::OffsetPrimary>, true>(this, key); break;
        case GeometryRows::OffsetSecondary:
            node = createDefinition<NumberedText<g::OffsetSecondary>, true>(this, key);
            break;
        case GeometryRows::CentreX: node = new GeometryRuleLeaf<g::CentreX, double, &centreOf<0>>(this, key); break;
        case GeometryRows::CentreY: node = new GeometryRuleLeaf<g::CentreY, double, &centreOf<1>>(this, key); break;
        case GeometryRows::CentreZ: node = new GeometryRuleLeaf<g::CentreZ, double, &centreOf<2>>(this, key); break;
        case GeometryRows::SpanPrimary: node = new GeometryRuleLeaf<g::SpanPrimary, double, &spanOf<0>>(this, key); break;
        case GeometryRows::ElementHeight: node = createDefinition<NumberedText<g::ElementHeight>, true>(this, key); break;
        case GeometryRows::SpanSecondary:
            node = new GeometryRuleLeaf<g::SpanSecondary, double, &spanOf<1>>(this, key);
            break;
        case GeometryRows::HasElements: node = new GeometryRuleLeaf<g::HasElements, bool, &holdsElements>(this, key); break;
        case GeometryRows::ProbeFrame: node = new g::ProbeFrame(this, key); break;
        case GeometryRows::ElementFrame: node = new g::ElementFrame(this, key); break;
        default: node = placement.create(this, key); break;
        }
        m_children[placement.row] = node;
    }
}

PairedProbeRef* ProbeGeometryNode::pairedProbe() const
{
    return static_cast<PairedProbeRef*>(m_children[GeometryRows::PairedProbe]);
}

// --- the paired probe ------------------------------------------------------------------------------------

PairedProbeRef::PairedProbeRef(ProbeGeometryNode* geometry, const QString& name)
    : ProbeRef(geometry, name, geometry->probe()->probeList(), AnyProbe, true)
{
}

const ProbeNode* PairedProbeRef::ownProbe() const
{
    return parentAs<ProbeGeometryNode>()->probe();
}

// target() throws when there is nothing to refer to, which here simply means no. Probes are
// compared by name, as in the other tests of this class.
bool PairedProbeRef::refersTo(const ProbeNode* probe, const ProbeNode* target)
{
    try {
        return probe->geometry()->pairedProbe()->target()->objectName() == target->objectName();
    } catch (const Exception&) {
        return false;
    }
}

NamedValueList PairedProbeRef::values(bool onlyAccepted) const
{
    ParamSysLocker locker(true);
    // The choice of no probe goes in front of whatever the base offers, so a pairing can be undone
    // even when no probe is acceptable.
    NamedValueList choices;
    choices.append({QString::fromLatin1(GeometryRows::noProbeChoice), QVariant(QString())});
    choices += ProbeRef::values(onlyAccepted);
    return choices;
}

// Walks the list because the link is stored on the referring side; the probe referred to holds
// nothing that shows it.
bool PairedProbeRef::isReferenced() const
{
    ParamSysLocker locker(true);
    const ProbeNode* own = ownProbe();
    const auto* list = dynamic_cast<const ProbeList*>(container());
    if (!list)
        return false;
    for (int i = 0; i < list->elementCount(); ++i)
        if (refersTo(list->probe(i), own))
            return true;
    return false;
}

bool PairedProbeRef::hasOtherProbes() const
{
    ParamSysLocker locker(true);
    const auto* list = dynamic_cast<const ProbeList*>(container());
    return list && list->elementCount() > 1;
}

// The first referrer found is enough, as acceptsTypedTarget refuses a second one. The candidate
// itself is passed over, so a probe that names itself is not its own referrer.
const ProbeNode* PairedProbeRef::referrerOf(const ProbeNode* candidate) const
{
    ParamSysLocker locker(true);
    const auto* list = dynamic_cast<const ProbeList*>(container());
    if (!list)
        return nullptr;
    for (int i = 0; i < list->elementCount(); ++i) {
        const ProbeNode* probe = list->probe(i);
        if (probe->objectName() != candidate->objectName() && refersTo(probe, candidate))
            return probe;
    }
    return nullptr;
}

// Keeps pairs one-directional and without chains. Say probe 1 refers to probe 2: then 2 accepts
// nobody, being referenced; 3 can take neither 2, which has a referrer, nor 1, which has a target;
// and 1 may choose 2 again, because the referrer found is 1 itself.
bool PairedProbeRef::acceptsTypedTarget(ProbeNode* candidate) const
{
    ParamSysLocker locker(true);
    if (!candidate || isReferenced())
        return false;
    const ProbeNode* own = ownProbe();
    if (candidate->objectName() == own->objectName())
        return false;
    if (const ProbeNode* referrer = referrerOf(candidate))
        return referrer->objectName() == own->objectName();
    try {
        // Called for its exception alone: a target that can be fetched means the candidate is
        // already paired.
        candidate->geometry()->pairedProbe()->target();
        return false;
    } catch (const Exception&) {
        return true;
    }
}

// Answers 0 for a probe paired with itself and 2 otherwise. A target that cannot be fetched also
// gives 2, since this reference may be empty; the message is left untouched.
int PairedProbeRef::checkRange(QString& /*message*/) const
{
    try {
        ParamSysLocker locker(true);
        return target()->objectName() == ownProbe()->objectName() ? 0 : 2;
    } catch (const Exception&) {
        return 2;
    }
}

namespace {
const DefinitionRow& pairedRow()
{
    return GeometryRows::rows[GeometryRows::PairedProbe];
}
QString pairedText(const char* text)
{
    return QCoreApplication::translate(pairedRow().translationContext(), text);
}
} // namespace

QString PairedProbeRef::shortLabel() const
{
    ParamSysLocker locker(true);
    return pairedText(pairedRow().shortText).arg(QString::number(qint64(ownProbe()->probeNumber()->value()) + 1), 0,
                                                  QLatin1Char(' '));
}

QString PairedProbeRef::infoText() const
{
    return pairedText(pairedRow().info);
}

QString PairedProbeRef::noteText() const
{
    return pairedText(pairedRow().note);
}

Param::Flags PairedProbeRef::flags() const
{
    return Flags(pairedRow().flagWord);
}

const QString& PairedProbeRef::staticClassName()
{
    static const QString name = QString::fromLatin1(GeometryRows::rows[GeometryRows::PairedProbe].className);
    return name;
}

const QString& PairedProbeRef::staticTypeName()
{
    static const QString name = composeTypeName(ProbeRef::staticTypeName(), staticClassName());
    return name;
}

// The value is brought up to date and copied under one lock, so the caller gets a whole record
// that later changes do not touch.
GeometryRecord ProbeGeometryNode::record()
{
    ParamSysLocker locker;
    refresh();
    return value();
}

bool ProbeGeometryNode::recompute()
{
    ParamSysLocker locker(true);
    const auto* probe = parentAs<ProbeNode>();
    ElementLayout layout;
    layout.countPrimary = probe->intValue(D::ElementCountPrimary);
    layout.countSecondary = probe->intValue(D::ElementCountSecondary);
    layout.pitchPrimary = probe->doubleValue(D::PitchPrimary);
    layout.pitchSecondary = probe->doubleValue(D::PitchSecondary);
    layout.sizePrimary = probe->doubleValue(D::ElementSizePrimary);
    layout.sizeSecondary = probe->doubleValue(D::ElementSizeSecondary);
    layout.marginPrimary = probe->doubleValue(D::EdgeMarginPrimary);
    layout.marginSecondary = probe->doubleValue(D::EdgeMarginSecondary);
    layout.offset = probe->intValue(D::ElementOffset);
    // The record is rebuilt in place and reset first, so that a smaller layout leaves no elements
    // of the previous one behind.
    GeometryRecord& record = valueRef();
    record.reset();
    const ElementMask* mask = probe->elementMask();
    fillElementCentres(record, layout, [mask](int index) { return mask->isSelected(index); });
    return true;
}

// --- the probe -----------------------------------------------------------------------------------------

ProbeNode::ProbeNode(Param* parent, const QString& name, bool singleElement)
    : ModelNode(parent, name)
    , m_singleElement(singleElement)
{
    ParamSysLocker locker;
    const DefinitionTable& table = ProbeDefinitions::table;
    // Table order is creation order, and some children read earlier ones while being made: the
    // secondary pitch starts from the secondary element size, and the pulse width asks for its
    // mode. A new row must come after those it reads.
    for (int i = 0; i < table.placementCount; ++i) {
        const DefinitionPlacement& placement = table.placements[i];
        // The probe's own nodes stand at the places the table leaves free.
        switch (placement.place) {
        case 4:
            m_probeNumber = new OwnerDerivedParam(this, QStringLiteral("probeNumber"));
            m_probeType = new ProbeTypeLeaf(this, QStringLiteral("probeType"));
            break;
        case 31:
            // The geometry node's constructor takes the mask as a source, so the mask is made
            // before it.
            m_elementMask = new ElementMask(this, QStringLiteral("elementMask"));
            m_beam = new ProbePlacementNode(this, QStringLiteral("beam"));
            m_geometry = new ProbeGeometryNode(this, QStringLiteral("geometry"));
            break;
        case 34:
            m_wedges = new WedgeList(this, QStringLiteral("wedges"));
            break;
        case 36:
            m_wedgeSelection = new KeyedCurveTable(this, QStringLiteral("wedgeSelection"));
            break;
        default:
            break;
        }
        m_children[placement.row] = createChild(placement);
    }
    definition(D::Locked)->setProtectionMode(Protected);

    // What each child follows.
    const auto follow = [this](D::Row row, std::initializer_list<Param*> sources) {
        for (Param* source : sources)
            definition(row)->addDependency(source);
    };
    // A dependency tells a stored leaf of a change, so that it can look at its bounds or value
    // again. It differs from the addSource used further down, which names what a derived value is
    // computed from.
    Param* locked = definition(D::Locked);
    follow(D::PairedSlots, {m_probeType});
    follow(D::ElementShape, {m_probeType});
    // A paired probe reports another slot number than an unpaired one, so the slot must hear of
    // the pairing.
    follow(D::AssignedSlot, {definition(D::PairedSlots)});
    for (const D::Row row : {D::InfoText1, D::Frequency, D::InfoText2, D::WedgeOption})
        follow(row, {locked});
    follow(D::PulseWidth, {definition(D::Frequency), definition(D::PulseWidthMode)});
    for (const D::Row row : {D::ElementSizePrimary, D::ElementSizeSecondary, D::EdgeMarginPrimary, D::EdgeMarginSecondary})
        follow(row, {m_probeType, locked});
    // The pitches take their minimum from the element sizes, and the offset takes its maximum from
    // the total count, so they follow the values that set their bounds.
    follow(D::PitchPrimary, {definition(D::ElementSizePrimary), m_probeType});
    follow(D::PitchSecondary, {definition(D::ElementSizeSecondary), m_probeType});
    follow(D::ElementCountPrimary, {m_probeType});
    follow(D::ElementCountSecondary, {m_probeType});
    follow(D::ElementOffset, {definition(D::ElementCountTotal), m_probeType});
    follow(D::ConventionalMode, {m_probeType});
    // Pairing is offered while the list has at least two phased-array probes, so a change of the
    // list can end it. A probe outside a list has nothing to follow here.
    if (ProbeList* list = probeList()) {
        follow(D::ElementOffset, {list});
        follow(D::PairedSlots, {list});
    }

    auto* usage = usageKind();
    usage->addSource(definition(D::PairedSlots));
    usage->addSource(locked);
    usage->addSource(definition(D::ElementShape));
    try {
        if (auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(usage)))
            usage->addSource(config->inspectionFlag());
    } catch (const NoOwnerNodeException&) {
    }
    auto* total = elementCountTotal();
    total->addSource(definition(D::ElementCountPrimary));
    total->addSource(definition(D::ElementCountSecondary));
    for (const D::Row extent : {D::ProbeLength, D::ProbeWidth}) {
        // The four sources match the four values ExtentLeaf reads for that direction; one read
        // there but left out here would leave the extent stale when it changes.
        auto* leaf = childAs<DerivedLeaf<double>>(extent);
        const bool primary = extent == D::ProbeLength;
        leaf->addSource(definition(primary ? D::EdgeMarginPrimary : D::EdgeMarginSecondary));
        leaf->addSource(definition(primary ? D::ElementSizePrimary : D::ElementSizeSecondary));
        leaf->addSource(definition(primary ? D::PitchPrimary : D::PitchSecondary));
        leaf->addSource(definition(primary ? D::ElementCountPrimary : D::ElementCountSecondary));
    }
    caption()->addSource(m_probeNumber);
    caption()->addSource(usage);
    auto* state = childAs<DerivedLeaf<qint32>>(D::WedgeState);
    state->addSource(m_wedgeSelection);
    state->addSource(m_wedges);
    childAs<DerivedLeaf<double>>(D::WedgeValue)->addSource(state);

    // Added here and not in the geometry node's constructor, because the wedge list is made at
    // place 34 and the geometry node at place 31.
    m_geometry->addSource(m_wedges);
    addDependency(caption());
    invalidateProbeType();
}

Param* ProbeNode::createChild(const DefinitionPlacement& placement)
{
    const QString key = QString::fromLatin1(placement.nodeName);
    const bool single = m_singleElement;
    Param* node = nullptr;
    switch (placement.row) {
    case D::PairedSlots:
        node = makeLeaf<PairedSlotsLeaf>(this, key);
        setInitial<PairedSlotsLeaf>(node, false);
        break;
    case D::ElementShape:
        node = makeLeaf<ProbeParam<probe::ElementShape>>(this, key);
        break;
    case D::UsageKind:
        node = new UsageKindLeaf(this, key);
        break;
    case D::AssignedSlot:
        node = new ProbeSlotLeaf(this, key);
        break;
    case D::InfoText1:
        node = createDefinition<ProbeParam<probe::InfoText1>>(this, key);
        break;
    case D::Frequency:
        node = createDefinition<ProbeParam<probe::Frequency>, true>(this, key);
        break;
    case D::InfoText2:
        node = createDefinition<ProbeParam<probe::InfoText2>>(this, key);
        break;
    case D::Locked:
        node = createDefinition<LockedLeaf>(this, key);
        break;
    case D::PulseWidthMode:
        node = createDefinition<PulseWidthModeLeaf>(this, key);
        break;
    case D::AuxiliaryLength: {
        auto* leaf = new AuxiliaryLengthLeaf(this, key);
        leaf->setValue(leaf->defaultValue());
        node = leaf;
        break;
    }
    case D::PulseWidth: {
        // The 0.0 is replaced at once by defaultValue(), which asks the probe for the pulse width
        // mode and may ask for the frequency, so both rows must have been made before this one.
        auto* leaf = new PulseWidthLeaf(this, key, 0.0, true);
        leaf->setValue(leaf->defaultValue());
        node = leaf;
        break;
    }
    case D::ElementSizePrimary:
    case D::ElementSizeSecondary: {
        // A single-element probe starts with the same size in both directions, an array with a
        // separate default for each.
        const bool primary = placement.row == D::ElementSizePrimary;
        node = primary ? makeLeaf<ProbeParam<probe::ElementSizePrimary>>(this, key, true)
                       : makeLeaf<ProbeParam<probe::ElementSizeSecondary>>(this, key, true);
        setInitial<DoubleLeaf>(node, single ? double(D::singleElementSizeDefault)
                                            : (primary ? D::sizePrimaryDefault : D::sizeSecondaryDefault));
        break;
    }
    case D::EdgeMarginPrimary:
    case D::EdgeMarginSecondary: {
        const bool primary = placement.row == D::EdgeMarginPrimary;
        node = primary ? makeLeaf<ProbeParam<probe::EdgeMarginPrimary>>(this, key, true)
                       : makeLeaf<ProbeParam<probe::EdgeMarginSecondary>>(this, key, true);
        // A single-element probe starts without margins, so while its counts are 1 its extents
        // equal the element size.
        setInitial<DoubleLeaf>(node, single ? 0.0 : (primary ? D::marginPrimaryDefault : D::marginSecondaryDefault));
        break;
    }
    case D::PitchPrimary:
        node = createDefinition<PitchLeaf<probe::PitchPrimary, D::ElementSizePrimary>, true>(this, key);
        break;
    case D::PitchSecondary:
        node = makeLeaf<PitchLeaf<probe::PitchSecondary, D::ElementSizeSecondary>>(this, key, true);
        // Starts at the secondary element size, the smallest pitch PitchLeaf allows while active,
        // so the first gap is zero.
        setInitial<DoubleLeaf>(node, doubleValue(D::ElementSizeSecondary));
        break;
    case D::ElementCountPrimary:
        node = createDefinition<ProbeParam<probe::ElementCountPrimary>>(this, key);
        break;
    case D::ElementCountSecondary:
        node = createDefinition<CountSecondaryLeaf>(this, key);
        break;
    case D::ElementCountTotal:
        node = new ElementCountTotalLeaf(this, key);
        break;
    case D::ElementOffset:
        node = createDefinition<ElementOffsetLeaf, true>(this, key);
        break;
    case D::ProbeWidth:
        node = new ProbeWidthLeaf(this, key, true);
        break;
    case D::ProbeLength:
        node = new ProbeLengthLeaf(this, key, true);
        break;
    case D::ConventionalMode:
        node = createDefinition<ConventionalModeLeaf>(this, key);
        break;
    case D::Caption:
        node = new CaptionLeaf(this, key);
        break;
    case D::WedgeOption:
        node = createDefinition<ProbeParam<probe::WedgeOption>>(this, key);
        break;
    case D::WedgeState:
        node = new WedgeStateLeaf(this, key);
        break;
    case D::WedgeValue:
        node = new WedgeValueLeaf(this, key, true);
        break;
    default:
        node = placement.create(this, key);
        break;
    }
    return node;
}

ProbeNode::~ProbeNode()
{
    ParamSysLocker locker;
    // These children are destroyed in a fixed order before the node's base takes the rest.
    // m_wedges is set to null at once, so wedge() throws for a probe being destroyed and does not
    // read a freed list.
    delete m_wedges;
    m_wedges = nullptr;
    delete m_children[D::AuxiliaryLength];
    delete m_geometry;
    m_geometry = nullptr;
    delete m_beam;
    m_beam = nullptr;
    delete m_elementMask;
    m_elementMask = nullptr;
    delete m_children[D::ElementShape];
    delete m_children[D::PairedSlots];
    // The others go last to first with the node.
    std::fill(std::begin(m_children), std::end(m_children), nullptr);
}

// The type is marked stale before the observers are told, so one that reads it in reply does not
// get the old value.
void ProbeNode::invalidateProbeType()
{
    ParamSysLocker locker;
    m_probeType->invalidate();
    notifyObservers();
}

ProbeList* ProbeNode::probeList() const
{
    return dynamic_cast<ProbeList*>(parentParam());
}

DerivedLeaf<ProbeComputedEnum>* ProbeNode::usageKind() const
{
    return childAs<DerivedLeaf<ProbeComputedEnum>>(D::UsageKind);
}

DerivedLeaf<qint32>* ProbeNode::elementCountTotal() const
{
    return childAs<DerivedLeaf<qint32>>(D::ElementCountTotal);
}

DerivedLeaf<QString>* ProbeNode::caption() const
{
    return childAs<DerivedLeaf<QString>>(D::Caption);
}

// The cast is unchecked: the child must exist and its leaf must hold a double. For other types use
// intValue or boolValue, as a wrong row is undefined behaviour here.
double ProbeNode::doubleValue(Row row) const
{
    return static_cast<const ValueLeaf<double>*>(m_children[row])->value();
}

// The order is slot, pairing as 0 or 1, offset and total count, read under one lock so that they
// belong together. The slot is the stored number, not the reported one: a paired probe storing 1
// gives 1 here.
std::array<qint32, 4> ProbeNode::connectionSettings() const
{
    ParamSysLocker locker(true);
    return {intValue(D::AssignedSlot), boolValue(D::PairedSlots) ? 1 : 0, intValue(D::ElementOffset),
            elementCountTotal()->value()};
}

// Int leaves are read directly and enumeration leaves through their variant. The child must
// already exist, since a null one would be dereferenced on the second path.
int ProbeNode::intValue(Row row) const
{
    const Param* node = m_children[row];
    if (const auto* leaf = dynamic_cast<const ValueLeaf<qint32>*>(node))
        return leaf->value();
    // Enumerations are 32-bit values.
    return static_cast<const Leaf*>(node)->toVariant().toInt();
}

bool ProbeNode::boolValue(Row row) const
{
    return static_cast<const ValueLeaf<bool>*>(m_children[row])->value();
}

bool ProbeNode::isLocked() const
{
    return boolValue(D::Locked);
}

QString ProbeNode::label() const
{
    ParamSysLocker locker(true);
    return caption()->value();
}

// A null child asks about the probe itself and goes to the base. For a child, the family tests and
// the pairing rule can just rule it out; one that passes still needs the base's yes. The secondary
// element size, for example, is ruled out for type 4.
bool ProbeNode::isChildActive(const Param* child) const
{
    if (!child)
        return ModelNode::isChildActive(child);
    ParamSysLocker locker(true);
    const int row = rowOf(this, child);
    const quint8 families = familiesOf(row);
    if ((families & NoConventional) && isConventional())
        return false;
    if ((families & NoLinear) && typeCode() == 1)
        return false;
    if ((families & NoEqualSided) && typeCode() == 4)
        return false;
    // Pairing needs a partner: this probe and at least one other phased-array probe in the same
    // list.
    if (row == D::PairedSlots) {
        const ProbeList* list = probeList();
        if (isConventional() || !list || list->phasedArrayCount() < 2)
            return false;
    }
    return ModelNode::isChildActive(child);
}

// The first wedge of the list counts as the probe's wedge. There is no null answer, so callers
// need not test for one but must expect the exception.
WedgeNode* ProbeNode::wedge() const
{
    ParamSysLocker locker(true);
    if (m_wedges && m_wedges->elementCount() > 0)
        return m_wedges->element(0);
    throw NoWedgeException(QCoreApplication::translate("hmi::model::ProbeNode", "The probe %1 has no wedge.")
                               .arg(objectName(), 0, QLatin1Char(' ')),
                           FileError);
}

// The validity tests run before the first write, so false leaves the description untouched. Gaps
// are derived as pitch minus element size: 0.6 and 0.5 give 0.1. The frequency is divided by
// frequencyScale.
bool ProbeNode::describe(ProbeDescription& description) const
{
    ParamSysLocker locker(true);
    for (const Param* node : {m_children[D::ElementCountTotal], m_children[D::ElementSizePrimary],
                              m_children[D::ElementSizeSecondary], m_children[D::ConventionalMode],
                              m_children[D::ElementCountPrimary], m_children[D::PitchPrimary],
                              m_children[D::EdgeMarginPrimary], m_children[D::EdgeMarginSecondary],
                              m_children[D::ElementCountSecondary], m_children[D::PitchSecondary],
                              m_children[D::Frequency]})
        if (!node->isValid())
            return false;
    description.kind = intValue(D::UsageKind);
    description.elementCount = elementCountTotal()->value();
    description.elementSizePrimary = doubleValue(D::ElementSizePrimary);
    description.elementSizeSecondary = doubleValue(D::ElementSizeSecondary);
    description.conventionalMode = intValue(D::ConventionalMode);
    description.elementCountPrimary = intValue(D::ElementCountPrimary);
    description.frequency = doubleValue(D::Frequency) / double(D::frequencyScale);
    description.gapPrimary = doubleValue(D::PitchPrimary) - description.elementSizePrimary;
    description.edgeMarginPrimary = doubleValue(D::EdgeMarginPrimary);
    description.edgeMarginSecondary = doubleValue(D::EdgeMarginSecondary);
    description.elementCountSecondary = intValue(D::ElementCountSecondary);
    description.gapSecondary = doubleValue(D::PitchSecondary) - description.elementSizeSecondary;
    return true;
}

// Refuses a category when the product's number for it is 0; how many there may be is checked by
// the list. The defaults are compared with nothing but 0 here, so a product that gives no limits
// takes both categories.
bool ProbeNode::validate(QString& message) const
{
    const QHash<QString, QVariant> capabilities = productCapabilities(this);
    const int phasedArray =
        capabilities.value(QLatin1String(ProbeCapabilityKeys::phasedArrayProbes), ProbeList::defaultPhasedArrayMaximum).toInt();
    const int conventional = capabilities.value(QLatin1String(ProbeCapabilityKeys::conventionalProbes), 2).toInt();
    if (phasedArray == 0 && !isConventional()) {
        if (!message.isNull())
            message += QCoreApplication::translate("hmi::model::ProbeNode", "The product takes no phased-array probe.");
        return false;
    }
    if (conventional == 0 && isConventional()) {
        if (!message.isNull())
            message += QCoreApplication::translate("hmi::model::ProbeNode", "The product takes no conventional probe.");
        return false;
    }
    return ModelNode::validate(message);
}

bool ProbeNode::isTreeValid(QString& message) const
{
    ParamSysLocker locker(true);
    // validityMode settles two cases on its own: 0 is invalid, and 2 is valid without looking at
    // the children. Another answer leaves the decision to the children.
    const int status = validityMode(message);
    if (status == 0)
        return false;
    if (status == 2)
        return true;
    for (const Param* child : children()) {
        // Wedges and geometry are left out of this walk, so a fault in them does not make this
        // answer false.
        if (child == m_wedges || child == m_geometry)
            continue;
        if (!child->validate(message))
            return false;
    }
    return true;
}

// Moves the last element's centre along the line through the part's axis until it lies at the
// part's radius, keeping y. The axis is at x = h, z = d, placed so that the origin lies on the
// surface too. With r = 5 and h = 3, d is 4; a centre at (3, 2, -2) is 6 away from the axis, k is
// 5/6 and the result is (3, 2, -1).
Vector3 ProbeNode::projectOntoCurvedPart() const
{
    const GeometryRecord record = m_geometry->record();
    if (record.elements.isEmpty())
        throw Exception(QStringLiteral("The probe %1 has no element to project").arg(objectName()), ValueError);
    const Vector3 p = record.elements.last().centre;
    double r = 0.0;
    {
        ParamSysLocker locker(true);
        auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(this));
        if (!config)
            throw Exception(QStringLiteral("The probe %1 is in no configuration").arg(objectName()), ValueError);
        r = config->part()->radius()->value();
    }
    double h = 0.0;
    {
        WedgeNode* current = wedge();
        ParamSysLocker locker(true);
        h = current->length.value() * double(D::halfPeriod);
    }
    // Written as a negated test so that NaN is refused as well; beyond the radius the square root
    // would be of a negative number.
    if (!(std::abs(h) <= r))
        throw Exception(QStringLiteral("The wedge of the probe %1 is longer than the diameter of the part").arg(objectName()),
                        ValueError);
    const double d = std::sqrt(r * r - h * h);
    const double l = std::hypot(p.x() - h, p.z() - d);
    // A point on the axis gives no direction to move in, and k would divide by zero.
    if (!(l > 0.0) || !std::isfinite(l))
        throw Exception(QStringLiteral("The last element of the probe %1 lies at the centre of the part").arg(objectName()),
                        ValueError);
    const double k = r / l;
    return Vector3(h + (p.x() - h) * k, p.y(), d + (p.z() - d) * k);
}

void ProbeNode::fromXml(const QDomElement& element)
{
    const int stored = readXmlVersion(element);
    // An element of the current version is read as it stands. For others the changes go into a
    // deep copy, as QDom elements share their nodes with the caller's document.
    if (stored == storedVersion) {
        ModelNode::fromXml(element);
        return;
    }
    QDomElement copy = element.cloneNode(true).toElement();
    if (stored <= 2) {
        // Up to version 2 the edge margins of a single-element probe are not kept as margins. The
        // primary one is dropped and the secondary one is added to the secondary offset of the
        // first wedge: margin 1.5 and offset 2 become offset 3.5. Without that offset element the
        // secondary margin is dropped too.
        if (m_singleElement) {
            const QString valueName = QLatin1String(xml::valueAttribute);
            copy.removeChild(copy.firstChildElement(definition(D::EdgeMarginPrimary)->objectName()));
            QDomElement secondary = copy.firstChildElement(definition(D::EdgeMarginSecondary)->objectName());
            const double a = QLocale::c().toDouble(secondary.attribute(valueName, QStringLiteral("0")));
            copy.removeChild(secondary);
            QDomElement offset = copy.firstChildElement(m_wedges->objectName()).firstChildElement().firstChildElement(
                QStringLiteral("secondaryOffset"));
            if (!offset.isNull()) {
                const double b = QLocale::c().toDouble(offset.attribute(valueName, QStringLiteral("0")));
                offset.setAttribute(valueName, QString::number(a + b, 'g', 6));
            }
        }
        copy.setAttribute(QStringLiteral("migrated"), QStringLiteral("yes"));
    }
    ModelNode::fromXml(copy);
}

} // namespace hmi::model

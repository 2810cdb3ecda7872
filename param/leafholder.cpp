/*
 * Shows a leaf's stored value in a display unit and converts input back. A constant table holds
 * one row of small stateless functions per holder kind; for doubles, the holder's methods look up
 * their row by kind and apply it to the owner's value, limits and step, reading settings through
 * DoubleHolderView. Other value types branch on their type at compile time and take only what they
 * follow from the table. Reads go from the owner through toDisplay(), writes through fromDisplay()
 * to the owner's setValue(), so the two must stay inverse. The constructor subscribes to display
 * settings only; the link to the owner waits for the first observer.
 */
#include "param/leafholder.h"

#include "base/numeric.h"
#include "base/unitlabels.h"
#include "param/derivedleaf_impl.h"
#include "param/displayunits.h"
#include "param/nodearena_p.h"
#include "param/transformset.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace hmi::param {

using namespace units;

namespace {

// What a holder follows besides its owner, so that a change of it marks the holder dirty.
enum class Follows { Nothing, UnitSystem, PathSettings, OwnerTransform };

// The path mode (0..3) and velocity that the mode-dependent kinds read; ok is false
// (after logging) when either setting cannot be found.
struct PathSettings
{
    // Turned true only after both settings were read. When the velocity lookup throws, mode may
    // already be filled, so the rows test ok before they use either number.
    bool ok = false;
    unsigned mode = 0;
    double velocity = 0;
};

} // namespace

// What a row of the double-valued kinds reads of its holder.
class DoubleHolderView
{
public:
    // Keeps only a reference, so a view must not outlive its holder; the holder builds a temporary
    // one for each lookup.
    explicit DoubleHolderView(const LeafHolder<double>& holder)
        : m_holder(holder)
    {
    }
    // Any answer other than 1 counts as metric.
    bool imperial() const { return unitSystemOf(&m_holder) == 1; }
    int unitCode() const { return m_holder.unitCode(); }
    // The display unit, as the holder's own row answers it.
    int unit() const { return m_holder.unit(); }
    // The qualified call skips LeafHolder's override. Plain rows use this as their unit function,
    // so calling the override here would look up the same row again and recurse without end.
    int sourceUnit() const { return m_holder.NodeRef<double>::unit(); }
    // Without an owner this is 0.0, which makes frequencyUnit choose hertz.
    double ownerMaximum() const
    {
        const ValueLeaf<double>* owner = m_holder.typedSource();
        return owner ? owner->maximum() : 0.0;
    }
    double ownerValue() const
    {
        const ValueLeaf<double>* owner = m_holder.typedSource();
        return owner ? owner->value() : 0.0;
    }
    // Looks both settings up afresh on each call, starting from the owner. Both must be found,
    // even for the modes that don't use the velocity; otherwise the mode-dependent rows fall back
    // to 0 for unit, decimals and value.
    PathSettings path() const
    {
        PathSettings settings;
        try {
            const Param* owner = m_holder.source();
            settings.mode = owner->nearestAs<Leaf>(QLatin1String(pathModeName))->toVariant().toUInt();
            settings.velocity = owner->nearestAs<Leaf>(QLatin1String(velocityName))->toVariant().toDouble();
            settings.ok = true;
        } catch (const Exception& e) {
            logError(m_holder.path() + QStringLiteral(": the path mode or velocity cannot be read: ") + e.message());
        }
        return settings;
    }
    // The owner's step in the display unit, rounded to the shown decimals and never finer
    // than one unit of the last of them.
    double roundedStep(double sourceStep) const
    {
        // Converting a step as if it were a value works because the rows that use this only scale,
        // without an offset. With two decimals, a converted step of 0.004 rounds to 0.00, and 0.01
        // is returned instead, so stepping always changes the shown number; 0.25 stays 0.25.
        const double converted = m_holder.rounded(m_holder.toDisplay(sourceStep));
        const double unitOfLastDecimal = std::pow(10.0, -m_holder.decimals());
        return unitOfLastDecimal <= converted ? converted : unitOfLastDecimal;
    }

private:
    const LeafHolder<double>& m_holder;
};

namespace {

using View = DoubleHolderView;

// Rounds half away from zero and keeps the low 32 bits, as stored counts are. A value
// beyond the 64-bit range (or not finite) has no such bits: it keeps its value for the
// owner's range check to judge, instead of becoming whatever the conversion made of it.
double roundedCount(double value)
{
    const double rounded = roundToDecimals(value, 0);
    constexpr double countLimit = 9223372036854775808.0; // 2^63
    // The comparison is negated so that NaN, for which every comparison is false, takes this
    // branch too. Converting such a value to qint64 would be undefined.
    if (!(std::fabs(rounded) < countLimit))
        return value;
    // Going through qint64 keeps negative and large values defined, since only the integer
    // conversion wraps: -1 becomes 4294967295 and 4294967296 becomes 0.
    return double(quint32(qint64(rounded)));
}

// One row per holder kind: what it follows, and for double values its display unit, its
// decimals (from the owner's), the conversion to the display unit and back, and its step
// (from the owner's). The rows of the kinds that convert other value types show doubles
// as stored.
struct HolderKindRow
{
    // Must equal the row's position in the table, because rowOf() indexes by it; a static_assert
    // below enforces this.
    HolderKind kind;
    Follows follows;
    int (*unit)(const View&);
    // The second argument is the owner's number of decimals, from which a row derives its own or
    // which it ignores.
    int (*decimals)(const View&, int places);
    double (*toDisplay)(const View&, double stored);
    double (*fromDisplay)(const View&, double shown);
    double (*step)(const View&, double ownerStep);
};

// These lambdas capture nothing, so they convert to the row's function pointers and the table can
// be a compile-time constant. Whatever they need of the holder has to come through the view.
constexpr auto sourceUnit = [](const View& h) -> int { return h.sourceUnit(); };
constexpr auto sameDecimals = [](const View&, int places) { return places; };
constexpr auto unchanged = [](const View&, double v) { return v; };
constexpr auto roundedStep = [](const View& h, double s) { return h.roundedStep(s); };
// Shown in the alternative unit system with one decimal more (or fewer).
constexpr auto moreDecimalsImperial = [](const View& h, int places) { return h.imperial() ? places + 1 : places; };
// The two factors swap places compared with the LengthHolder row, because a per-length quantity
// scales inversely to a length.
constexpr auto perLengthToDisplay = [](const View& h, double v) { return h.imperial() ? v * A : v; };
constexpr auto perLengthFromDisplay = [](const View& h, double d) { return h.imperial() ? d * B : d; };
// Ignores the owner's decimals: scaled units get two, others none. The range tests rely on the
// unit codes from KiloBytes to TeraBytes, and from KiloCount to GigaCount, being consecutive.
constexpr auto sizeDecimals = [](const View& h, int) {
    const int code = h.unit();
    return (code >= KiloBytes && code <= TeraBytes) || (code >= KiloCount && code <= GigaCount) ? 2 : 0;
};
constexpr auto sizeToDisplay = [](const View& h, double v) { return v * dataSizeDisplayFactor(h.unit()); };
// With a factor of 1 the input passes unrounded. Otherwise the division can leave a fraction, so
// the result is brought back to a whole count: with a factor of 0.001, a shown 1.5 would be stored
// as 1500.
constexpr auto sizeFromDisplay = [](const View& h, double d) {
    const double factor = dataSizeDisplayFactor(h.unit());
    return factor == 1.0 ? d : roundedCount(d / factor);
};
// The unit depends on the owner's maximum, not its value, so it stays put while the value moves.
// The fraction is cut off first: a maximum of 14999.9 still gives Hz, 15000 gives kHz, and 1500000
// gives MHz.
constexpr auto frequencyUnit = [](const View& h) -> int {
    const double top = std::fabs(std::trunc(h.ownerMaximum()));
    return top <= 14999 ? FrequencyHz : top <= 1499999 ? FrequencyKHz : FrequencyMHz;
};
// The added places keep the owner's resolution visible in the larger unit: a value stored in whole
// hertz needs three decimals in kHz and six in MHz.
constexpr auto frequencyDecimals = [](const View& h, int places) {
    const int code = h.unit();
    return code == FrequencyMHz ? places + 6 : code == FrequencyKHz ? places + 3 : places;
};
constexpr auto frequencyToDisplay = [](const View& h, double v) {
    const int code = h.unit();
    return code == FrequencyMHz ? v / double(F) : code == FrequencyKHz ? v / double(D) : v;
};
constexpr auto frequencyFromDisplay = [](const View& h, double d) {
    const int code = h.unit();
    return code == FrequencyMHz ? d * double(F) : code == FrequencyKHz ? d * double(D) : d;
};

// Values pass through unchanged, but the step still goes through roundedStep, so an owner's step
// finer than the last shown decimal is raised to it.
constexpr HolderKindRow plainRow(HolderKind kind, Follows follows = Follows::Nothing)
{
    return {kind, follows, sourceUnit, sameDecimals, unchanged, unchanged, roundedStep};
}

// clang-format off
constexpr HolderKindRow holderKindRows[] = {
    plainRow(NoHolder),
    plainRow(PlainHolder),
    {LengthHolder, Follows::UnitSystem,
     [](const View& h) -> int { return h.imperial() ? LengthIn : LengthMm; },
     moreDecimalsImperial,
     [](const View& h, double v) { return h.imperial() ? v * B : v; },
     [](const View& h, double d) { return h.imperial() ? d * A : d; },
     roundedStep},
    {VelocityHolder, Follows::UnitSystem,
     [](const View& h) -> int { return h.imperial() ? VelocityInUs : VelocityMs; },
     moreDecimalsImperial,
     [](const View& h, double v) { return h.imperial() ? v / C : v; },
     [](const View& h, double d) { return h.imperial() ? d * C : d; },
     roundedStep},
    {ReciprocalHolderA, Follows::UnitSystem,
     [](const View& h) -> int { return h.imperial() ? PerInB : PerMmB; },
     sameDecimals, perLengthToDisplay, perLengthFromDisplay, roundedStep},
    {ReciprocalHolderB, Follows::UnitSystem,
     [](const View& h) -> int { return h.imperial() ? PointsPerIn : PointsPerMm; },
     sameDecimals, perLengthToDisplay, perLengthFromDisplay, roundedStep},
    {ReciprocalHolderC, Follows::UnitSystem,
     [](const View& h) -> int { return h.imperial() ? PerIn : PerMm; },
     [](const View& h, int places) { return h.imperial() ? places - 1 : places; },
     perLengthToDisplay, perLengthFromDisplay,
     [](const View& h, double s) { return h.roundedStep(h.imperial() ? s * double(G) : s); }},
    {TimeHolder, Follows::Nothing,
     [](const View& h) -> int { return h.unitCode() == TimeNs || h.unitCode() == TimeS ? h.unitCode() : int(TimeUs); },
     sameDecimals,
     [](const View& h, double v) { return h.unit() == TimeNs ? v * double(D) : h.unit() == TimeS ? v / double(F) : v; },
     [](const View& h, double d) { return h.unit() == TimeNs ? d / double(D) : h.unit() == TimeS ? d * double(F) : d; },
     roundedStep},
    {RateHolder, Follows::UnitSystem,
     [](const View& h) -> int {
         // The chosen code is a time unit, or 0 for no choice, and is combined here with the unit
         // system's length. Another code is returned as it is.
         const int code = h.unitCode();
         if (code == 0 || code == TimeUs)
             return h.imperial() ? RateInUs : RateMmUs;
         if (code == TimeS)
             return h.imperial() ? RateInS : RateMmS;
         return code;
     },
     [](const View& h, int places) {
         // With three decimals at the owner, mm/us shows three, in/us four, in/s two and mm/s one,
         // since the numbers grow or shrink with the unit.
         const int code = h.unit();
         return code == RateInUs ? places + 1 : code == RateInS ? places - 1 : code == RateMmS ? places - 2 : places;
     },
     [](const View& h, double v) {
         const int code = h.unit();
         return code == RateMmS ? v * double(F) : code == RateInUs ? v * B : code == RateInS ? v * B * double(F) : v;
     },
     [](const View& h, double d) {
         switch (h.unit()) {
         case RateMmUs: return d;
         case RateMmS: return d / double(F);
         case RateInUs: return d * A;
         case RateInS: return d * A / double(F);
         default: return 0.0;
         }
     },
     roundedStep},
    {FrequencyHolder, Follows::Nothing,
     [](const View& h) -> int { return h.unitCode() != 0 ? h.unitCode() : frequencyUnit(h); },
     frequencyDecimals, frequencyToDisplay, frequencyFromDisplay, roundedStep},
    {FrequencyAutoHolder, Follows::Nothing,
     frequencyUnit, frequencyDecimals, frequencyToDisplay, frequencyFromDisplay, roundedStep},
    {RatioHolder, Follows::UnitSystem,
     [](const View& h) -> int {
         // A chosen length code only says that a length is wanted: the unit system decides between
         // inches and millimetres, whichever of them was chosen. This is why the row follows the
         // unit system.
         const int code = h.unitCode();
         if (code == 0)
             return int(Ratio);
         if (code == LogRatio || code == Ratio)
             return code;
         return h.imperial() ? LengthIn : LengthMm;
     },
     [](const View& h, int places) { return h.unit() == LengthIn ? places + 1 : places; },
     [](const View& h, double v) {
         // Ratio and LengthMm both show the stored number itself, so a stored 80 reads as 80 in
         // either; inches and the logarithmic unit are the ones converted.
         const int code = h.unit();
         return code == LengthIn ? v * B : code == LogRatio ? L2 * std::log10(v * L3) : v;
     },
     [](const View& h, double d) {
         const int code = h.unit();
         return code == LengthIn ? d * A : code == LogRatio ? std::pow(L1, d / L2) * L4 : d;
     },
     // A fixed step per unit: the owner's step in percent says nothing about decibels.
     [](const View& h, double) {
         // Bypasses roundedStep, so neither the owner's step nor the shown decimals affect the
         // result.
         const int code = h.unit();
         return code == LengthIn ? L3 : code == LogRatio ? R : code == LengthMm ? P2 : 1.0;
     }},
    {DataSizeHolder, Follows::Nothing,
     [](const View& h) -> int { return dataSizeUnitCode(h.ownerValue()); },
     sizeDecimals, sizeToDisplay, sizeFromDisplay, roundedStep},
    {CountHolder, Follows::Nothing,
     [](const View& h) -> int { return h.unitCode() >= KiloCount && h.unitCode() <= GigaCount ? h.unitCode() : int(KiloCount); },
     sizeDecimals, sizeToDisplay, sizeFromDisplay, roundedStep},
    plainRow(IndexHolder),
    plainRow(LocalTimeHolder),
    plainRow(TransformedPointHolder, Follows::OwnerTransform),
    // A path length: doubled for the modes that go there and back (0, 2), as a time at
    // the path's velocity for the modes that count time (2, 3).
    {ModeDoublingHolder, Follows::PathSettings,
     [](const View& h) -> int {
         const PathSettings path = h.path();
         if (!path.ok)
             return 0;
         return path.mode >= 2 ? int(TimeUs) : h.imperial() ? LengthIn : LengthMm;
     },
     [](const View& h, int places) {
         // Only inches get the extra decimal. In the time modes the unit system has no influence,
         // so the owner's decimals stay.
         const PathSettings path = h.path();
         return !path.ok ? 0 : h.imperial() && path.mode < 2 ? places + 1 : places;
     },
     [](const View& h, double v) {
         const PathSettings path = h.path();
         if (!path.ok)
             return 0.0;
         // The change to inches is left out in the time modes because the velocity applies to the
         // stored length. For a metric stored 30 at velocity 6, mode 0 shows 60, mode 1 shows 30,
         // mode 2 shows 60 / 6 = 10 and mode 3 shows 30 / 6 = 5.
         double r = h.imperial() && path.mode < 2 ? v * B : v;
         if (path.mode == 0 || path.mode == 2)
             r = r + r;
         if (path.mode == 2 || path.mode == 3)
             r = r / path.velocity;
         return r;
     },
     [](const View& h, double d) {
         const PathSettings path = h.path();
         if (!path.ok)
             return 0.0;
         // Takes the same decisions on unit system and mode as the conversion to the display unit,
         // undoing each step taken there. A change to the mode tests on one side has to be made on
         // the other.
         double r = h.imperial() && path.mode < 2 ? d * A : d;
         if (path.mode == 0 || path.mode == 2)
             r = r * R;
         if (path.mode == 2 || path.mode == 3)
             r = r * path.velocity;
         return r;
     },
     roundedStep},
    // A per-length quantity, per time at the path's velocity for the modes that count time.
    {ModePlainHolder, Follows::PathSettings,
     [](const View& h) -> int {
         const PathSettings path = h.path();
         if (!path.ok)
             return 0;
         return path.mode >= 2 ? int(PerUs) : h.imperial() ? PerIn : PerMm;
     },
     [](const View& h, int places) {
         // Only metric per-length display keeps the owner's decimals; inches and the time modes
         // show one fewer. With two at the owner, mode 0 shows two in metric and one in imperial,
         // and mode 2 shows one in both.
         const PathSettings path = h.path();
         return !path.ok ? 0 : !h.imperial() && path.mode < 2 ? places : places - 1;
     },
     [](const View& h, double v) {
         const PathSettings path = h.path();
         if (!path.ok)
             return 0.0;
         // Multiplies by the velocity where the path length divides, because a quantity per length
         // times length per time gives one per time: 2 per mm at velocity 6 shows as 12 per us.
         // Nothing is doubled for modes 0 and 2 here.
         const double r = h.imperial() && path.mode < 2 ? v * A : v;
         return path.mode == 2 || path.mode == 3 ? r * path.velocity : r;
     },
     [](const View& h, double d) {
         const PathSettings path = h.path();
         if (!path.ok)
             return 0.0;
         const double r = h.imperial() && path.mode < 2 ? d * B : d;
         return path.mode == 2 || path.mode == 3 ? r / path.velocity : r;
     },
     roundedStep},
    // A share of one in percent: two decimals fewer, none below the point.
    {FractionHolder, Follows::Nothing,
     [](const View&) -> int { return int(Ratio); },
     [](const View&, int places) { return std::max(places - 2, 0); },
     [](const View&, double v) { return v * L4; },
     [](const View&, double d) { return d * L3; },
     roundedStep},
};
// clang-format on

constexpr int holderKindCount = int(std::size(holderKindRows));

// Evaluated at compile time. A row put in the wrong place would otherwise silently give a kind its
// neighbour's conversions.
constexpr bool rowsFollowTheirKinds()
{
    for (int i = 0; i < holderKindCount; ++i)
        if (int(holderKindRows[i].kind) != i)
            return false;
    return true;
}
static_assert(rowsFollowTheirKinds(), "one row per holder kind, in the order of HolderKind");
// The check above also passes for a table cut short at its end; this one catches that. It relies
// on FractionHolder being the last kind, so a kind added after it needs this line changed along
// with its row.
static_assert(holderKindCount == FractionHolder + 1, "every holder kind has its row");

// A kind outside the table is treated as PlainHolder, so its value is shown as stored and no read
// goes past the array.
const HolderKindRow& rowOf(int kind)
{
    return holderKindRows[kind >= 0 && kind < holderKindCount ? kind : int(PlainHolder)];
}

// Indices are shown counting from one; the arithmetic wraps as the stored type does, so
// that a shown 0 is stored as a value the owner's range check refuses.
template <typename T>
T shiftedIndex(const T& value, int offset)
{
    using Unsigned = std::make_unsigned_t<T>;
    // Computed in the unsigned type because signed overflow is undefined. With an offset of -1, a
    // shown 0 becomes 4294967295 for quint32 and -1 for qint32.
    return T(Unsigned(Unsigned(value) + Unsigned(offset)));
}

} // namespace

// The owner must not be null, as its name is read for the base class. The Unlinked tag leaves the
// link to the owner unmade; observerAdded() makes it later.
template <typename T>
LeafHolder<T>::LeafHolder(ValueLeaf<T>* owner, int kind)
    : NodeRef<T>(owner, owner->objectName() + QLatin1String(holderSuffix), owner, typename NodeRef<T>::Unlinked())
    , m_kind(kind)
{
    ParamSysLocker locker(false);
    // Subscribes only to what alters the conversion, not to the owner's value. A new row that
    // reads a setting must name it in its follows column, or a followed holder keeps showing a
    // value converted under the old setting.
    switch (rowOf(kind).follows) {
    case Follows::UnitSystem: dependOnDisplaySetting(this, locker); break;
    case Follows::PathSettings: dependOnDisplaySettings(this, owner, locker); break;
    case Follows::OwnerTransform: owner->transformRef(0).addDependenciesTo(this); break;
    case Follows::Nothing: break;
    }
}

template <typename T>
void* LeafHolder<T>::operator new(std::size_t size)
{
    // Has to stay paired with operator delete below, which gives the node back to the same arena
    // together with its size.
    return NodeArena::holders().allocateNode(size);
}

template <typename T>
void LeafHolder<T>::operator delete(void* object, std::size_t size) noexcept
{
    NodeArena::holders().releaseNode(object, size);
}

template <typename T>
void LeafHolder<T>::setUnitCode(const int& code)
{
    // Checked before anything is assigned, so a refused code leaves the holder unchanged and still
    // valid.
    if (!holderUnitCodes(m_kind).contains(code)) {
        const char* const context = "hmi::param::LeafHolder";
        throw Exception(this->path() + QCoreApplication::translate(context, ": the value cannot be shown in ")
                            + labelTableText(code, false)
                            + QCoreApplication::translate(context, "; its display unit stays as it was"),
                        InternalError);
    }
    // A value already computed is in the former unit, so the holder is invalidated after the new
    // code is in place.
    m_unitCode = code;
    this->invalidate();
}

template <typename T>
int LeafHolder<T>::sourceDecimals() const
{
    const Leaf* leaf = this->sourceLeaf();
    return leaf ? leaf->decimals() : 0;
}

template <typename T>
int LeafHolder<T>::unit() const
{
    if constexpr (std::is_same_v<T, double>)
        return rowOf(m_kind).unit(View(*this));
    if constexpr (std::is_same_v<T, Point3>)
        return NoUnit;
    return NodeRef<T>::unit();
}

template <typename T>
int LeafHolder<T>::decimals() const
{
    // The row receives the owner's decimals, or 0 when there is no source, and turns them into the
    // shown ones. Points have a fixed two.
    if constexpr (std::is_same_v<T, double>)
        return rowOf(m_kind).decimals(View(*this), sourceDecimals());
    if constexpr (std::is_same_v<T, Point3>)
        return 2;
    return sourceDecimals();
}

template <typename T>
T LeafHolder<T>::toDisplay(const T& v) const
{
    if constexpr (std::is_same_v<T, double>) {
        return rowOf(m_kind).toDisplay(View(*this), v);
    } else if constexpr (std::is_integral_v<T>) {
        // Other integer kinds show the stored number; for an index, a stored 0 is shown as 1.
        return m_kind == IndexHolder ? shiftedIndex(v, 1) : v;
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        // The instant stays the same and only its representation changes between UTC and local
        // time.
        return m_kind == LocalTimeHolder ? v.toTimeSpec(Qt::LocalTime) : v;
    } else if constexpr (std::is_same_v<T, Point3>) {
        // Without a source there is no transform to apply, so the point is returned in its own
        // coordinates.
        if (m_kind != TransformedPointHolder || !this->source())
            return v;
        const double in[3] = {v.x, v.y, v.z};
        double out[3];
        this->source()->transformRef(0).mapToGlobal(in, out);
        return Point3{out[0], out[1], out[2]};
    } else {
        return v;
    }
}

template <typename T>
T LeafHolder<T>::fromDisplay(const T& d) const
{
    if constexpr (std::is_same_v<T, double>) {
        return rowOf(m_kind).fromDisplay(View(*this), d);
    } else if constexpr (std::is_integral_v<T>) {
        return m_kind == IndexHolder ? shiftedIndex(d, -1) : d;
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return m_kind == LocalTimeHolder ? d.toTimeSpec(Qt::UTC) : d;
    } else if constexpr (std::is_same_v<T, Point3>) {
        if (m_kind != TransformedPointHolder)
            return d;
        // Reached from accepts() as well as setValue(), since both convert their argument first,
        // so merely checking such a point logs too.
        logError(this->path() + QStringLiteral(": a point in global coordinates cannot be written back"));
        return Point3{};
    } else {
        return d;
    }
}

template <typename T>
T LeafHolder<T>::value() const
{
    // Held over the whole read, so that m_following cannot change between the test and the use of
    // the kept value.
    ParamSysLocker locker(true);
    if (m_following)
        return NodeRef<T>::value();
    // Nothing tells the holder of its owner's changes: it keeps no value of its own.
    const T shown = NodeRef<T>::value();
    // The base class has just computed and kept the value through recompute(). Marking it stale
    // makes the next read convert again; without this, a holder nobody observes would go on
    // returning its first result. The value is copied out beforehand.
    const_cast<LeafHolder*>(this)->markStaleQuietly();
    return shown;
}

template <typename T>
void LeafHolder<T>::observerAdded()
{
    // Only the first observer makes the link; later calls do nothing, and the holder goes on
    // following even if its observers leave. No lock is taken here, so the caller has to hold the
    // tree lock, as changeSignalConnected() does.
    if (!m_following) {
        m_following = true;
        this->linkSource();
    }
}

template <typename T>
void LeafHolder<T>::changeSignalConnected()
{
    ParamSysLocker locker;
    observerAdded();
}

template <typename T>
bool LeafHolder<T>::recompute() const
{
    // With no owner nothing is stored, so the previously kept value remains and the computation
    // still counts as done.
    if (ValueLeaf<T>* owner = this->typedSource())
        this->store(toDisplay(owner->value()));
    return true;
}

template <typename T>
bool LeafHolder<T>::setValue(const T& value)
{
    ValueLeaf<T>* owner = this->typedSource();
    // The holder neither checks nor stores the input; the owner judges the converted value, and
    // its answer is returned. For an index, a shown 5 reaches the owner as 4. Without an owner the
    // write fails.
    return owner && owner->setValue(fromDisplay(value));
}

template <typename T>
T LeafHolder<T>::defaultValue() const
{
    ValueLeaf<T>* owner = this->typedSource();
    if (!owner)
        return T();
    if constexpr (std::is_same_v<T, Point3>)
        return owner->defaultValue();
    // Rounded to the shown decimals, since a default that is a round number in the stored unit
    // rarely stays one after conversion.
    return this->rounded(toDisplay(owner->defaultValue()));
}

template <typename T>
T LeafHolder<T>::convertedBound(const T& bound, const T& unlimited) const
{
    // The owner's class limit serves as the mark for no bound. Converted, it would look like a
    // real limit or overflow: for a quint32 index with a class maximum of 4294967295, adding one
    // would wrap to 0 and leave an upper bound below every shown index.
    if (ValueTraits<T>::equal(bound, unlimited))
        return unlimited;
    return toDisplay(bound);
}

template <typename T>
T LeafHolder<T>::convertedLowerBound(const T& bound, const T& unlimited) const
{
    // Indices are shown counting from one.
    if constexpr (std::is_integral_v<T>) {
        // Shifted even when it equals the class minimum, unlike other bounds: a stored minimum of
        // 0 has to appear as 1, or the display would offer a 0 that stands for no index.
        if (m_kind == IndexHolder)
            return shiftedIndex(bound, 1);
    }
    return convertedBound(bound, unlimited);
}

template <typename T>
T LeafHolder<T>::maximum() const
{
    ValueLeaf<T>* owner = this->typedSource();
    if (!owner)
        return ValueTraits<T>::highest();
    if constexpr (std::is_same_v<T, Point3>)
        return owner->maximum();
    // The comparison is with the class maximum, so only a limit narrower than that is converted.
    return convertedBound(owner->maximum(), owner->classMaximum());
}

template <typename T>
T LeafHolder<T>::minimum() const
{
    ValueLeaf<T>* owner = this->typedSource();
    if (!owner)
        return ValueTraits<T>::lowest();
    if constexpr (std::is_same_v<T, Point3>)
        return owner->minimum();
    return convertedLowerBound(owner->minimum(), owner->classMinimum());
}

template <typename T>
T LeafHolder<T>::rangeMaximum() const
{
    ValueLeaf<T>* owner = this->typedSource();
    return owner ? convertedBound(owner->rangeMaximum(), owner->classMaximum()) : ValueTraits<T>::highest();
}

template <typename T>
T LeafHolder<T>::rangeMinimum() const
{
    ValueLeaf<T>* owner = this->typedSource();
    return owner ? convertedLowerBound(owner->rangeMinimum(), owner->classMinimum()) : ValueTraits<T>::lowest();
}

template <typename T>
T LeafHolder<T>::step() const
{
    ValueLeaf<T>* owner = this->typedSource();
    if (!owner)
        return ValueTraits<T>::defaultStep();
    // For doubles the row converts the step. Integers keep the owner's, because shifting an index
    // by one leaves the distance between two values unchanged. Dates have no step and return an
    // invalid QDateTime.
    if constexpr (std::is_same_v<T, double>)
        return rowOf(m_kind).step(View(*this), owner->step());
    else if constexpr (std::is_same_v<T, QDateTime>)
        return QDateTime();
    else
        return owner->step();
}

template <typename T>
bool LeafHolder<T>::accepts(const T& value) const
{
    ValueLeaf<T>* owner = this->typedSource();
    // The test runs in the owner's unit on the value that setValue() would pass on, so both judge
    // the same number. Without an owner every value is accepted.
    return !owner || owner->accepts(fromDisplay(value));
}

template <typename T>
int LeafHolder<T>::validityMode(QString& message) const
{
    const Param* owner = this->source();
    if (!owner)
        return 2;
    // The first question to the owner serves only its answer; its text is dropped, as it would
    // speak in the owner's unit. Only an answer of 0, a refusal, goes on to look for a message.
    QString quiet;
    const int sourceAnswer = owner->validityMode(quiet);
    if (sourceAnswer != 0)
        return sourceAnswer;
    // The holder's own check speaks in display units; when it passes, the owner's does.
    if (ValueLeaf<T>::checkRange(message) == 0)
        return 0;
    // The owner asks its holder for this message: asked again meanwhile, the holder has no
    // objection of its own, so that the owner gives its refusal itself.
    if (m_askingOwner)
        return 2;
    // The rollback resets the flag on leaving the scope, also when the owner's check throws; a
    // flag left set would silence later messages.
    const QScopedValueRollback<bool> asking(m_askingOwner, true);
    return owner->validityMode(message);
}

template <typename T>
const QString& LeafHolder<T>::staticClassName()
{
    return storedValueInstanceName<StoredTemplate::LeafHolder, T>();
}

template <typename T>
const QString& LeafHolder<T>::staticTypeName()
{
    static const QString name = composeTypeName(NodeRef<T>::staticTypeName(), staticClassName());
    return name;
}

// The member templates are defined only in this source file, so these instantiations provide the
// code for the header's extern declarations. A further value type needs a line in both places.
template class LeafHolder<qint32>;
template class LeafHolder<quint32>;
template class LeafHolder<double>;
template class LeafHolder<QString>;
template class LeafHolder<QDateTime>;
template class LeafHolder<Point3>;

template <typename T>
Param* createLeafHolder(ValueLeaf<T>* owner, int kind)
{
    // Decided at compile time, so LeafHolder is not instantiated for these four types; asking for
    // their holder fails at run time instead.
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, Point2> || std::is_same_v<T, QHostAddress>
                  || std::is_same_v<T, QStringList>)
        throwNoDisplaySide(owner);
    else
        return new LeafHolder<T>(owner, kind);
}

// Must leave by throwing: createLeafHolder() has no return statement after calling it.
void throwNoDisplaySide(const Param* leaf)
{
    throw Exception(leaf->path() + QCoreApplication::translate("hmi::param::LeafHolder", " has no display side"),
                    InternalError);
}

// Includes the types without a display side, so that generic code can name any of them and gets
// the exception rather than a link error.
template Param* createLeafHolder<bool>(ValueLeaf<bool>*, int);
template Param* createLeafHolder<qint32>(ValueLeaf<qint32>*, int);
template Param* createLeafHolder<quint32>(ValueLeaf<quint32>*, int);
template Param* createLeafHolder<double>(ValueLeaf<double>*, int);
template Param* createLeafHolder<QString>(ValueLeaf<QString>*, int);
template Param* createLeafHolder<QDateTime>(ValueLeaf<QDateTime>*, int);
template Param* createLeafHolder<Point2>(ValueLeaf<Point2>*, int);
template Param* createLeafHolder<Point3>(ValueLeaf<Point3>*, int);
template Param* createLeafHolder<QHostAddress>(ValueLeaf<QHostAddress>*, int);
template Param* createLeafHolder<QStringList>(ValueLeaf<QStringList>*, int);

} // namespace hmi::param

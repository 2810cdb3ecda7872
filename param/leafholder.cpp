#include "param/leafholder.h"

#include "base/numeric.h"
#include "base/unitlabels.h"
#include "param/derivedleaf_impl.h"
#include "param/displayunits.h"
#include "param/transformset.h"

#include <cmath>

namespace hmi::param {

using namespace units;

namespace {

bool dependsOnUnitSystem(int kind)
{
    switch (kind) {
    case LengthHolder:
    case VelocityHolder:
    case ReciprocalHolderA:
    case ReciprocalHolderB:
    case ReciprocalHolderC:
    case RateHolder:
    case RatioHolder: return true;
    default: return false;
    }
}

// Rounds half away from zero and keeps the low 32 bits, as stored counts are. A value
// beyond the 64-bit range (or not finite) has no such bits: it keeps its value for the
// owner's range check to judge, instead of becoming whatever the conversion made of it.
double roundedCount(double value)
{
    const double rounded = roundToDecimals(value, 0);
    constexpr double countLimit = 9223372036854775808.0; // 2^63
    if (!(std::fabs(rounded) < countLimit))
        return value;
    return double(quint32(qint64(rounded)));
}

} // namespace

template <typename T>
LeafHolder<T>::LeafHolder(ValueLeaf<T>* owner, int kind)
    : NodeRef<T>(owner, owner->objectName() + QLatin1String(holderSuffix), owner)
    , m_kind(kind)
{
    ParamSysLocker locker(false);
    if (kind == ModeDoublingHolder || kind == ModePlainHolder)
        dependOnDisplaySettings(this, owner, locker);
    else if (dependsOnUnitSystem(kind))
        dependOnDisplaySetting(this, locker);
    else if (kind == TransformedPointHolder)
        owner->transformRef(0).addDependenciesTo(this);
}

template <typename T>
void LeafHolder<T>::setUnitCode(const int& code)
{
    if (!holderUnitCodes(m_kind).contains(code)) {
        const char* const context = "hmi::param::LeafHolder";
        throw Exception(this->path() + QCoreApplication::translate(context, ": the value cannot be shown in ")
                            + labelTableText(code, false)
                            + QCoreApplication::translate(context, "; its display unit stays as it was"),
                        InternalError);
    }
    m_unitCode = code;
    this->invalidate();
}

template <typename T>
int LeafHolder<T>::unitSystem() const
{
    return unitSystemOf(this);
}

template <typename T>
int LeafHolder<T>::sourceDecimals() const
{
    const Leaf* leaf = this->sourceLeaf();
    return leaf ? leaf->decimals() : 0;
}

template <typename T>
bool LeafHolder<T>::pathSettings(unsigned& mode, double& velocity) const
{
    try {
        const Param* owner = this->source();
        const auto* modeLeaf = owner->nearestAs<Leaf>(QLatin1String(pathModeName));
        const auto* velocityLeaf = owner->nearestAs<Leaf>(QLatin1String(velocityName));
        mode = modeLeaf->toVariant().toUInt();
        velocity = velocityLeaf->toVariant().toDouble();
        return true;
    } catch (const Exception& e) {
        logError(this->path() + QStringLiteral(": the path mode or velocity cannot be read: ") + e.message());
        return false;
    }
}

template <typename T>
int LeafHolder<T>::unit() const
{
    if constexpr (std::is_same_v<T, double>) {
        const int u = m_kind == PlainHolder || m_kind == DataSizeHolder || m_kind == CountHolder ? 0 : unitSystem();
        switch (m_kind) {
        case LengthHolder: return u == 1 ? LengthIn : LengthMm;
        case VelocityHolder: return u == 1 ? VelocityInUs : VelocityMs;
        case ReciprocalHolderA: return u == 1 ? PerInB : PerMmB;
        case ReciprocalHolderB: return u == 1 ? PointsPerIn : PointsPerMm;
        case ReciprocalHolderC: return u == 1 ? PerIn : PerMm;
        case TimeHolder: return m_unitCode == TimeNs || m_unitCode == TimeS ? m_unitCode : TimeUs;
        case RateHolder:
            if (m_unitCode == 0 || m_unitCode == TimeUs)
                return u == 1 ? RateInUs : RateMmUs;
            if (m_unitCode == TimeS)
                return u == 1 ? RateInS : RateMmS;
            return m_unitCode;
        case FrequencyHolder:
        case FrequencyAutoHolder: {
            if (m_kind == FrequencyHolder && m_unitCode != 0)
                return m_unitCode;
            const ValueLeaf<double>* owner = this->typedSource();
            const double top = owner ? std::fabs(std::trunc(owner->maximum())) : 0;
            return top <= 14999 ? FrequencyHz : top <= 1499999 ? FrequencyKHz : FrequencyMHz;
        }
        case RatioHolder:
            if (m_unitCode == 0)
                return Ratio;
            if (m_unitCode == LogRatio || m_unitCode == Ratio)
                return m_unitCode;
            return u == 1 ? LengthIn : LengthMm;
        case DataSizeHolder: {
            const ValueLeaf<double>* owner = this->typedSource();
            return dataSizeUnitCode(owner ? owner->value() : 0.0);
        }
        case CountHolder: return m_unitCode >= KiloCount && m_unitCode <= GigaCount ? m_unitCode : KiloCount;
        case ModeDoublingHolder:
        case ModePlainHolder: {
            unsigned mode = 0;
            double velocity = 0;
            if (!pathSettings(mode, velocity))
                return 0;
            if (mode >= 2)
                return m_kind == ModeDoublingHolder ? TimeUs : PerUs;
            if (m_kind == ModeDoublingHolder)
                return u == 1 ? LengthIn : LengthMm;
            return u == 1 ? PerIn : PerMm;
        }
        default: break;
        }
    }
    if constexpr (std::is_same_v<T, Point3>)
        return NoUnit;
    return NodeRef<T>::unit();
}

template <typename T>
int LeafHolder<T>::decimals() const
{
    const int places = sourceDecimals();
    if constexpr (std::is_same_v<T, double>) {
        switch (m_kind) {
        case LengthHolder:
        case VelocityHolder: return unitSystem() == 1 ? places + 1 : places;
        case ReciprocalHolderC: return unitSystem() == 1 ? places - 1 : places;
        case RateHolder: {
            const int code = unit();
            return code == RateInUs ? places + 1 : code == RateInS ? places - 1 : code == RateMmS ? places - 2 : places;
        }
        case FrequencyHolder:
        case FrequencyAutoHolder: {
            const int code = unit();
            return code == FrequencyMHz ? places + 6 : code == FrequencyKHz ? places + 3 : places;
        }
        case RatioHolder: return unit() == LengthIn ? places + 1 : places;
        case DataSizeHolder:
        case CountHolder: {
            const int code = unit();
            return (code >= KiloBytes && code <= TeraBytes) || (code >= KiloCount && code <= GigaCount) ? 2 : 0;
        }
        case ModeDoublingHolder: {
            unsigned mode = 0;
            double velocity = 0;
            if (!pathSettings(mode, velocity))
                return 0;
            return unitSystem() == 1 && mode < 2 ? places + 1 : places;
        }
        case ModePlainHolder: {
            unsigned mode = 0;
            double velocity = 0;
            if (!pathSettings(mode, velocity))
                return 0;
            return unitSystem() == 0 && mode < 2 ? places : places - 1;
        }
        default: return places;
        }
    }
    if constexpr (std::is_same_v<T, Point3>)
        return 2;
    return places;
}

template <typename T>
T LeafHolder<T>::toDisplay(const T& v) const
{
    if constexpr (std::is_same_v<T, double>) {
        switch (m_kind) {
        case LengthHolder: return unitSystem() == 1 ? v * B : v;
        case VelocityHolder: return unitSystem() == 1 ? v / C : v;
        case ReciprocalHolderA:
        case ReciprocalHolderB:
        case ReciprocalHolderC: return unitSystem() == 1 ? v * A : v;
        case TimeHolder: return unit() == TimeNs ? v * double(D) : unit() == TimeS ? v / double(F) : v;
        case RateHolder: {
            const int code = unit();
            return code == RateMmS ? v * double(F) : code == RateInUs ? v * B : code == RateInS ? v * B * double(F) : v;
        }
        case FrequencyHolder:
        case FrequencyAutoHolder: {
            const int code = unit();
            return code == FrequencyMHz ? v / double(F) : code == FrequencyKHz ? v / double(D) : v;
        }
        case RatioHolder: {
            const int code = unit();
            return code == LengthIn ? v * B : code == LogRatio ? L2 * std::log10(v * L3) : v;
        }
        case DataSizeHolder:
        case CountHolder: return v * dataSizeDisplayFactor(unit());
        case ModeDoublingHolder: {
            unsigned mode = 0;
            double velocity = 0;
            if (!pathSettings(mode, velocity))
                return 0;
            double r = unitSystem() == 1 && mode < 2 ? v * B : v;
            if (mode == 0 || mode == 2)
                r = r + r;
            if (mode == 2 || mode == 3)
                r = r / velocity;
            return r;
        }
        case ModePlainHolder: {
            unsigned mode = 0;
            double velocity = 0;
            if (!pathSettings(mode, velocity))
                return 0;
            double r = unitSystem() == 1 && mode < 2 ? v * A : v;
            if (mode == 2 || mode == 3)
                r = r * velocity;
            return r;
        }
        default: return v;
        }
    } else if constexpr (std::is_same_v<T, quint32>) {
        return m_kind == IndexHolder ? v + 1 : v;
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return m_kind == LocalTimeHolder ? v.toTimeSpec(Qt::LocalTime) : v;
    } else if constexpr (std::is_same_v<T, Point3>) {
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
        switch (m_kind) {
        case LengthHolder: return unitSystem() == 1 ? d * A : d;
        case VelocityHolder: return unitSystem() == 1 ? d * C : d;
        case ReciprocalHolderA:
        case ReciprocalHolderB:
        case ReciprocalHolderC: return unitSystem() == 1 ? d * B : d;
        case TimeHolder: return unit() == TimeNs ? d / double(D) : unit() == TimeS ? d * double(F) : d;
        case RateHolder: {
            const int code = unit();
            if (code == RateMmUs)
                return d;
            if (code == RateMmS)
                return d / double(F);
            if (code == RateInUs)
                return d * A;
            if (code == RateInS)
                return d * A / double(F);
            return 0;
        }
        case FrequencyHolder:
        case FrequencyAutoHolder: {
            const int code = unit();
            return code == FrequencyMHz ? d * double(F) : code == FrequencyKHz ? d * double(D) : d;
        }
        case RatioHolder: {
            const int code = unit();
            return code == LengthIn ? d * A : code == LogRatio ? std::pow(L1, d / L2) * L4 : d;
        }
        case DataSizeHolder:
        case CountHolder: {
            const int code = unit();
            const double factor = dataSizeDisplayFactor(code);
            return factor == 1.0 ? d : roundedCount(d / factor);
        }
        case ModeDoublingHolder: {
            unsigned mode = 0;
            double velocity = 0;
            if (!pathSettings(mode, velocity))
                return 0;
            double r = unitSystem() == 1 && mode <= 1 ? d * A : d;
            if (mode == 0 || mode == 2)
                r = r * R;
            if (mode == 2 || mode == 3)
                r = r * velocity;
            return r;
        }
        case ModePlainHolder: {
            unsigned mode = 0;
            double velocity = 0;
            if (!pathSettings(mode, velocity))
                return 0;
            double r = unitSystem() == 1 && mode < 2 ? d * B : d;
            if (mode == 2 || mode == 3)
                r = r / velocity;
            return r;
        }
        default: return d;
        }
    } else if constexpr (std::is_same_v<T, quint32>) {
        return m_kind == IndexHolder ? d - 1 : d;
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return m_kind == LocalTimeHolder ? d.toTimeSpec(Qt::UTC) : d;
    } else if constexpr (std::is_same_v<T, Point3>) {
        if (m_kind != TransformedPointHolder)
            return d;
        logError(this->path() + QStringLiteral(": a point in global coordinates cannot be written back"));
        return Point3{};
    } else {
        return d;
    }
}

template <typename T>
bool LeafHolder<T>::recompute() const
{
    if (ValueLeaf<T>* owner = this->typedSource())
        this->store(toDisplay(owner->value()));
    return true;
}

template <typename T>
bool LeafHolder<T>::setValue(const T& value)
{
    ValueLeaf<T>* owner = this->typedSource();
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
    return this->rounded(toDisplay(owner->defaultValue()));
}

template <typename T>
T LeafHolder<T>::convertedBound(const T& bound, const T& unlimited) const
{
    if (ValueTraits<T>::equal(bound, unlimited))
        return unlimited;
    return toDisplay(bound);
}

template <typename T>
T LeafHolder<T>::convertedLowerBound(const T& bound, const T& unlimited) const
{
    // Indices are shown counting from one.
    if constexpr (std::is_same_v<T, quint32>) {
        if (m_kind == IndexHolder)
            return bound + 1;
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
T LeafHolder<T>::classMinimum() const
{
    ValueLeaf<T>* owner = this->typedSource();
    return owner ? owner->classMinimum() : ValueLeaf<T>::classMinimum();
}

template <typename T>
T LeafHolder<T>::classMaximum() const
{
    ValueLeaf<T>* owner = this->typedSource();
    return owner ? owner->classMaximum() : ValueLeaf<T>::classMaximum();
}

template <typename T>
T LeafHolder<T>::step() const
{
    ValueLeaf<T>* owner = this->typedSource();
    if (!owner)
        return ValueTraits<T>::defaultStep();
    if constexpr (std::is_same_v<T, double>) {
        if (m_kind == RatioHolder) {
            const int code = unit();
            return code == LengthIn ? L3 : code == LogRatio ? R : code == LengthMm ? P2 : 1.0;
        }
        double sourceStep = owner->step();
        if (m_kind == ReciprocalHolderC && unitSystem() == 1)
            sourceStep *= double(G);
        const double converted = this->rounded(toDisplay(sourceStep));
        const double unitOfLastDecimal = std::pow(10.0, -decimals());
        return unitOfLastDecimal <= converted ? converted : unitOfLastDecimal;
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return QDateTime();
    } else {
        return owner->step();
    }
}

template <typename T>
bool LeafHolder<T>::accepts(const T& value) const
{
    ValueLeaf<T>* owner = this->typedSource();
    return !owner || owner->accepts(fromDisplay(value));
}

template <typename T>
int LeafHolder<T>::validityMode(QString& message) const
{
    const Param* owner = this->source();
    if (!owner)
        return 2;
    QString quiet;
    const int sourceAnswer = owner->validityMode(quiet);
    if (sourceAnswer != 0)
        return sourceAnswer;
    // The holder's own check speaks in display units; when it passes, the owner's does.
    if (ValueLeaf<T>::checkRange(message) == 0)
        return 0;
    return owner->validityMode(message);
}

template <typename T>
const QString& LeafHolder<T>::staticClassName()
{
    static const QString name = demangledTypeName<LeafHolder<T>>(false);
    return name;
}

template <typename T>
const QString& LeafHolder<T>::staticTypeName()
{
    static const QString name = composeTypeName(NodeRef<T>::staticTypeName(), staticClassName());
    return name;
}

template class LeafHolder<qint32>;
template class LeafHolder<quint32>;
template class LeafHolder<double>;
template class LeafHolder<QString>;
template class LeafHolder<QDateTime>;
template class LeafHolder<Point3>;

template <typename T>
Param* createLeafHolder(ValueLeaf<T>* owner, int kind)
{
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, Point2> || std::is_same_v<T, QHostAddress>)
        throwNoDisplaySide(owner);
    else
        return new LeafHolder<T>(owner, kind);
}

void throwNoDisplaySide(const Param* leaf)
{
    throw Exception(leaf->path() + QCoreApplication::translate("hmi::param::LeafHolder", " has no display side"),
                    InternalError);
}

template Param* createLeafHolder<bool>(ValueLeaf<bool>*, int);
template Param* createLeafHolder<qint32>(ValueLeaf<qint32>*, int);
template Param* createLeafHolder<quint32>(ValueLeaf<quint32>*, int);
template Param* createLeafHolder<double>(ValueLeaf<double>*, int);
template Param* createLeafHolder<QString>(ValueLeaf<QString>*, int);
template Param* createLeafHolder<QDateTime>(ValueLeaf<QDateTime>*, int);
template Param* createLeafHolder<Point2>(ValueLeaf<Point2>*, int);
template Param* createLeafHolder<Point3>(ValueLeaf<Point3>*, int);
template Param* createLeafHolder<QHostAddress>(ValueLeaf<QHostAddress>*, int);

} // namespace hmi::param

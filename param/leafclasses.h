#pragma once
// The value-leaf classes of the model: one class per quantity, each a type of its own
// with its own stored name, differing from its siblings only in the constants of its
// row below (limits, unit, decimals, display side). Nodes of the model build leaves of
// these classes, or derive from them and answer their own parameter's limits.
//
//     LengthLeaf thickness(part, QStringLiteral("thickness"), 12.5, true); // stored in mm, shown in the user's units
//     TimeLeaf delay(scan, QStringLiteral("delay"), 0.0, true);
//     delay.setHolderUnit(TimeNs); // only classes whose holder offers a choice of unit have this

#include "param/typeregistry.h"
#include "param/valueleaf.h"

#include <limits>

namespace hmi::param {

namespace leafclass {

// Stand for "no limit": their texts are long, so range messages say so in words.
inline constexpr double settingLowest = -999999999.0;
inline constexpr double settingHighest = 999999999.0;
inline constexpr double floatHighest = double(std::numeric_limits<float>::max());
inline constexpr double largest = std::numeric_limits<double>::max();
inline constexpr double intLowest = double(std::numeric_limits<qint32>::min());
inline constexpr double intHighest = double(std::numeric_limits<qint32>::max());
inline constexpr double unsignedHighest = double(std::numeric_limits<quint32>::max());
// The classes whose value is no number take their limits from the value type.
inline constexpr double ofValueType = 0.0;

// One row per class: identifier, value type, stored class name (written into type names:
// never change one), lower and upper limit, unit (the code of its label in the label
// table), decimals (for a text: the longest text), and the display side that a leaf
// asked for a holder builds.
// clang-format off
#define VORLAN_LEAF_CLASSES(ROW) \
    ROW(String,            QString,   "param::StringLeaf",            ofValueType,   ofValueType,     0,  9999, PlainHolder)            \
    ROW(Boolean,           bool,      "param::BooleanLeaf",           0.0,           1.0,             0,  0,    PlainHolder)            \
    ROW(Integer,           qint32,    "param::IntegerLeaf",           intLowest,     intHighest,      0,  0,    PlainHolder)            \
    ROW(Unsigned,          quint32,   "param::UnsignedLeaf",          0.0,           unsignedHighest, 0,  0,    PlainHolder)            \
    ROW(Volume,            double,    "param::VolumeLeaf",            0.0,           settingHighest,  49, 0,    PlainHolder)            \
    ROW(Factor,            double,    "param::FactorLeaf",            settingLowest, settingHighest,  42, 1,    PlainHolder)            \
    ROW(TimeAttenuation,   double,    "param::TimeAttenuationLeaf",   settingLowest, settingHighest,  17, 2,    PlainHolder)            \
    ROW(StateInteger,      qint32,    "param::StateIntegerLeaf",      intLowest,     intHighest,      0,  0,    PlainHolder)            \
    ROW(Distance,          double,    "param::DistanceLeaf",          0.0,           floatHighest,    2,  2,    LengthHolder)           \
    ROW(PathAttenuation,   double,    "param::PathAttenuationLeaf",   settingLowest, settingHighest,  15, 1,    ReciprocalHolderC)      \
    ROW(EncoderResolution, double,    "param::EncoderResolutionLeaf", settingLowest, settingHighest,  27, 10,   ReciprocalHolderA)      \
    ROW(Amplitude,         double,    "param::AmplitudeLeaf",         settingLowest, largest,         26, 1,    RatioHolder)            \
    ROW(PointDensity,      double,    "param::PointDensityLeaf",      settingLowest, largest,         52, 10,   ReciprocalHolderB)      \
    ROW(Pitch,             double,    "param::PitchLeaf",             settingLowest, largest,         19, 1,    PlainHolder)            \
    ROW(SampleCount,       double,    "param::SampleCountLeaf",       0.0,           largest,         43, 0,    PlainHolder)            \
    ROW(Attenuation,       double,    "param::AttenuationLeaf",       settingLowest, largest,         15, 1,    ReciprocalHolderC)      \
    ROW(Velocity,          double,    "param::VelocityLeaf",          0.0,           largest,         3,  2,    VelocityHolder)         \
    ROW(Gain,              double,    "param::GainLeaf",              settingLowest, largest,         13, 1,    PlainHolder)            \
    ROW(Angle,             double,    "param::AngleLeaf",             -floatHighest, floatHighest,    40, 2,    PlainHolder)            \
    ROW(FrameIndex,        quint32,   "param::FrameIndexLeaf",        0.0,           unsignedHighest, 0,  0,    PlainHolder)            \
    ROW(Time,              double,    "param::TimeLeaf",              settingLowest, largest,         21, 10,   TimeHolder)             \
    ROW(SpacePoint,        Point3,    "param::SpacePointLeaf",        ofValueType,   ofValueType,     0,  0,    TransformedPointHolder) \
    ROW(LawCount,          double,    "param::LawCountLeaf",          0.0,           largest,         47, 3,    PlainHolder)            \
    ROW(Real,              double,    "param::RealLeaf",              -largest,      largest,         0,  10,   PlainHolder)            \
    ROW(Length,            double,    "param::LengthLeaf",            0.0,           floatHighest,    2,  2,    LengthHolder)           \
    ROW(PlanePoint,        Point2,    "param::PlanePointLeaf",        ofValueType,   ofValueType,     0,  0,    PlainHolder)            \
    ROW(Percent,           double,    "param::PercentLeaf",           settingLowest, largest,         26, 1,    PlainHolder)            \
    ROW(DataSize,          double,    "param::DataSizeLeaf",          0.0,           largest,         30, 0,    DataSizeHolder)         \
    ROW(Timestamp,         QDateTime, "param::TimestampLeaf",         ofValueType,   ofValueType,     0,  0,    LocalTimeHolder)        \
    ROW(Coordinate,        double,    "param::CoordinateLeaf",        -floatHighest, floatHighest,    2,  2,    LengthHolder)           \
    ROW(Rate,              double,    "param::RateLeaf",              0.0,           floatHighest,    4,  3,    RateHolder)             \
    ROW(PercentOffset,     double,    "param::PercentOffsetLeaf",     -200.0,        200.0,           26, 1,    PlainHolder)            \
    ROW(Frequency,         double,    "param::FrequencyLeaf",         settingLowest, largest,         25, 2,    FrequencyAutoHolder)
// clang-format on

struct Row
{
    const char* className;
    double minimum;
    double maximum;
    int unit;
    int decimals;
    int holderKind;
};

inline constexpr Row rows[] = {
#define VORLAN_LEAF_CLASS_ROW(Id, Type, Name, Lowest, Highest, Unit, Decimals, Holder) \
    {Name, Lowest, Highest, Unit, Decimals, Holder},
    VORLAN_LEAF_CLASSES(VORLAN_LEAF_CLASS_ROW)
#undef VORLAN_LEAF_CLASS_ROW
};

} // namespace leafclass

enum class LeafClassId : int {
#define VORLAN_LEAF_CLASS_ID(Id, Type, Name, Lowest, Highest, Unit, Decimals, Holder) Id,
    VORLAN_LEAF_CLASSES(VORLAN_LEAF_CLASS_ID)
#undef VORLAN_LEAF_CLASS_ID
};

constexpr const leafclass::Row& leafClassRow(LeafClassId id)
{
    return leafclass::rows[int(id)];
}

// Whether the holder of a class lets its owner choose the unit.
constexpr bool offersHolderUnits(LeafClassId id)
{
    return holderUnitCodes(leafClassRow(id).holderKind).count > 0;
}

template <typename T, LeafClassId Id>
class LeafClass : public ValueLeaf<T>
{
public:
    static constexpr const leafclass::Row& row = leafClassRow(Id);

    // With withHolder the leaf gets the display side of its row.
    LeafClass(Param* parent, const QString& name, const T& initial = T(), bool withHolder = false)
        : ValueLeaf<T>(parent, name, initial, withHolder ? row.holderKind : NoHolder)
    {
    }
    // Another display side, for the quantities that also follow settings of their own
    // (a path length shown as depth or time).
    LeafClass(Param* parent, const QString& name, const T& initial, HolderKind holderKind)
        : ValueLeaf<T>(parent, name, initial, holderKind)
    {
    }
    // A holder kind passed as a plain number would otherwise be taken as "with holder".
    LeafClass(Param* parent, const QString& name, const T& initial, int holderKind) = delete;

    T minimum() const override { return classMinimum(); }
    T maximum() const override { return classMaximum(); }
    T classMinimum() const override
    {
        if constexpr (std::is_arithmetic_v<T>)
            return T(row.minimum);
        else
            return ValueLeaf<T>::classMinimum();
    }
    T classMaximum() const override
    {
        if constexpr (std::is_arithmetic_v<T>)
            return T(row.maximum);
        else
            return ValueLeaf<T>::classMaximum();
    }
    int unit() const override { return row.unit; }
    int decimals() const override { return row.decimals; }
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }

    // Only the classes whose holder offers a choice of unit have this member.
    template <LeafClassId Class = Id, std::enable_if_t<offersHolderUnits(Class), int> = 0>
    void setHolderUnit(const int& code)
    {
        ValueLeaf<T>::setHolderUnit(code);
    }
    template <LeafClassId Class = Id, std::enable_if_t<!offersHolderUnits(Class), int> = 0>
    void setHolderUnit(const int& code) = delete;

    static const QString& staticClassName()
    {
        static const QString name = QString::fromLatin1(row.className);
        return name;
    }
    static const QString& staticTypeName()
    {
        static const QString name = composeTypeName(Leaf::staticTypeName(), staticClassName());
        return name;
    }
};

#define VORLAN_LEAF_CLASS_NAME(Id, Type, Name, Lowest, Highest, Unit, Decimals, Holder) \
    using Id##Leaf = LeafClass<Type, LeafClassId::Id>;                                  \
    extern template class LeafClass<Type, LeafClassId::Id>;
VORLAN_LEAF_CLASSES(VORLAN_LEAF_CLASS_NAME)
#undef VORLAN_LEAF_CLASS_NAME

// The double-valued classes that lists and readers create by name, each with a registry
// of its own: identifier, and whether a leaf created by name gets its display side.
#define VORLAN_REGISTERED_LEAF_CLASSES(ROW) \
    ROW(Real, false)                        \
    ROW(Percent, false)                     \
    ROW(Gain, false)                        \
    ROW(Angle, false)                       \
    ROW(Time, true)

// The registry of a class of the list above, holding the class under its stored name;
// null for the other classes. A leaf created through it starts at 0.
TypeRegistry* leafClassRegistry(LeafClassId id);

} // namespace hmi::param

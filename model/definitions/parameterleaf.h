#pragma once
// The parameter leaf of one value-leaf class: the leaf that node classes create as a
// plain value child and that most parameter definitions derive from. It adds one level
// to the type path and marks the leaf as a parameter (attribute 1); everything else is
// the value-leaf class's own.
//
//     ParameterLeaf<LengthLeaf> wall(part, QStringLiteral("wall"), 12.5, true);
//     // typeName(): Param[param::Leaf][param::LengthLeaf][model::ParameterLeaf<param::LengthLeaf>]

#include "param/enumleaf.h"
#include "param/leafclasses.h"
#include "param/prefsleaves.h"

namespace hmi::model {

// The stored name of a value-leaf class inside a parameter leaf's name. The preference
// leaves share the type path of their enumeration's value leaf, so they are named here
// to keep every parameter leaf's name its own.
template <typename Base>
struct ValueLeafClassName
{
    static QString text() { return Base::staticClassName(); }
};
#define VORLAN_NAMED_VALUE_LEAF(Class, Name)                                                                          \
    template <>                                                                                                        \
    struct ValueLeafClassName<hmi::param::Class>                                                                       \
    {                                                                                                                  \
        static QString text() { return QStringLiteral(Name); }                                                        \
    };
VORLAN_NAMED_VALUE_LEAF(LanguageLeaf, "param::LanguageLeaf")
VORLAN_NAMED_VALUE_LEAF(BackgroundModeLeaf, "param::BackgroundModeLeaf")
VORLAN_NAMED_VALUE_LEAF(UnitFactorLeaf, "param::UnitFactorLeaf")
VORLAN_NAMED_VALUE_LEAF(DependentChoiceLeaf, "param::DependentChoiceLeaf")
VORLAN_NAMED_VALUE_LEAF(MigratedChoiceLeaf, "param::MigratedChoiceLeaf")
#undef VORLAN_NAMED_VALUE_LEAF

template <typename Base>
class ParameterLeaf : public Base
{
public:
    using Base::Base;

    int attribute() const override { return hmi::param::Leaf::SpecialAttribute; }
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }

    static const QString& staticClassName()
    {
        static const QString name =
            QLatin1String("model::ParameterLeaf<") + ValueLeafClassName<Base>::text() + QLatin1Char('>');
        return name;
    }
    static const QString& staticTypeName()
    {
        static const QString name = hmi::param::composeTypeName(Base::staticTypeName(), staticClassName());
        return name;
    }
};

// The value-leaf classes that parameter leaves are made of, compiled once in
// parameterleaf.cpp.
#define VORLAN_PARAMETER_LEAF_BASES(X)                                                                                 \
    X(hmi::param::StringLeaf)                                                                                          \
    X(hmi::param::BooleanLeaf)                                                                                         \
    X(hmi::param::IntegerLeaf)                                                                                         \
    X(hmi::param::LengthLeaf)                                                                                          \
    X(hmi::param::DistanceLeaf)                                                                                        \
    X(hmi::param::RealLeaf)                                                                                            \
    X(hmi::param::VelocityLeaf)                                                                                        \
    X(hmi::param::ValueLeaf<hmi::param::PartEnum>)                                                                     \
    X(hmi::param::ValueLeaf<hmi::param::PartFlagEnum>)                                                                 \
    X(hmi::param::ValueLeaf<hmi::param::ScanCommonEnum>)                                                               \
    X(hmi::param::ValueLeaf<hmi::param::PrefsChoiceEnum>)                                                              \
    X(hmi::param::ValueLeaf<hmi::param::PrefsFourthEnum>)                                                              \
    X(hmi::param::ValueLeaf<hmi::param::CsvExportContent>)                                                             \
    X(hmi::param::LanguageLeaf)                                                                                        \
    X(hmi::param::BackgroundModeLeaf)                                                                                  \
    X(hmi::param::DependentChoiceLeaf)                                                                                 \
    X(hmi::param::MigratedChoiceLeaf)                                                                                  \
    X(hmi::param::CoordinateLeaf)

#define VORLAN_EXTERN_PARAMETER_LEAF(Base) extern template class ParameterLeaf<Base>;
VORLAN_PARAMETER_LEAF_BASES(VORLAN_EXTERN_PARAMETER_LEAF)
#undef VORLAN_EXTERN_PARAMETER_LEAF

} // namespace hmi::model

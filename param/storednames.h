#pragma once
// The class names that files and registries store: the type attribute of list
// elements and the registry keys that recreate them. They are literals here, one row
// per class, and never the compiler's spelling of the class, which may change with
// the compiler. A class that stores its name needs a row, else it does not compile;
// another library gives its own classes rows by specialising StoredClassName in its
// own table, included before the classes.
//
// A template instance is stored as its template's name with its argument's stored
// name in angle brackets: "param::ValueLeaf<double>", "param::TypedList<param::DevEntry>".
// Value types have rows of their own below; the catalogued enumerations get theirs
// from the catalogue.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

class QDateTime;
class QHostAddress;
class QMatrix4x4;
class QStringList;

namespace hmi::param {

struct Point2;
struct Point3;

class BackgroundModeLeaf;
class BoolLeaf;
class SourceChangeFlag;
class StampParam;
class DependentChoiceLeaf;
class DerivedParam;
class FlagLeaf;
class ForwardingParam;
class LanguageLeaf;
class ListParam;
class MigratedChoiceLeaf;
class OwnerDerivedParam;
class ParamRef;
class SourceSetsParam;
class TransformSet;
class UnitFactorLeaf;
class DevEntry;
class DevEntrySettings;
class DevRecord;
class FlagsAndList;
class FlagsAndListWithTexts;
class FlagsAndValues;
class Leaf;
class LimitText;
class NamedDevRecord;
class NetworkInterfaceEntry;
class RangeEntry;
class TextItem;
class UnitBlock;
class UnitBlockTable;
class UnitCounters;
class UnitDescriptionText;
class UnitEntry;
class UnitHardwareIdText;
class UnitListElement;
class ValuePair;

// Never change a name: files saved with it could no longer be read.
// clang-format off
#define VORLAN_STORED_CLASS_NAMES(ROW) \
    ROW(Leaf,                  "param::Leaf")                  \
    ROW(DevEntry,              "param::DevEntry")              \
    ROW(DevEntrySettings,      "param::DevEntrySettings")      \
    ROW(DevRecord,             "param::DevRecord")             \
    ROW(NamedDevRecord,        "param::NamedDevRecord")        \
    ROW(NetworkInterfaceEntry, "param::NetworkInterfaceEntry") \
    ROW(UnitEntry,             "param::UnitEntry")             \
    ROW(UnitDescriptionText,   "param::UnitDescriptionText")   \
    ROW(UnitHardwareIdText,    "param::UnitHardwareIdText")    \
    ROW(UnitBlock,             "param::UnitBlock")             \
    ROW(UnitBlockTable,        "param::UnitBlockTable")        \
    ROW(UnitCounters,          "param::UnitCounters")          \
    ROW(UnitListElement,       "param::UnitListElement")       \
    ROW(LimitText,             "param::LimitText")             \
    ROW(ValuePair,             "param::ValuePair")             \
    ROW(FlagsAndList,          "param::FlagsAndList")          \
    ROW(FlagsAndListWithTexts, "param::FlagsAndListWithTexts") \
    ROW(FlagsAndValues,        "param::FlagsAndValues")        \
    ROW(RangeEntry,            "param::RangeEntry")            \
    ROW(TextItem,              "param::TextItem")              \
    ROW(ListParam,             "param::ListParam")             \
    ROW(StampParam,            "param::StampParam")            \
    ROW(DerivedParam,          "param::DerivedParam")          \
    ROW(SourceSetsParam,       "param::SourceSetsParam")       \
    ROW(BoolLeaf,              "param::BoolLeaf")              \
    ROW(SourceChangeFlag,      "param::SourceChangeFlag")      \
    ROW(TransformSet,          "param::TransformSet")          \
    ROW(FlagLeaf,              "param::FlagLeaf")              \
    ROW(ParamRef,              "param::ParamRef")              \
    ROW(ForwardingParam,       "param::ForwardingParam")       \
    ROW(OwnerDerivedParam,     "param::OwnerDerivedParam")     \
    ROW(LanguageLeaf,          "param::LanguageLeaf")          \
    ROW(BackgroundModeLeaf,    "param::BackgroundModeLeaf")    \
    ROW(UnitFactorLeaf,        "param::UnitFactorLeaf")        \
    ROW(DependentChoiceLeaf,   "param::DependentChoiceLeaf")   \
    ROW(MigratedChoiceLeaf,    "param::MigratedChoiceLeaf")

// The templates whose instances store their names.
#define VORLAN_STORED_TEMPLATE_NAMES(ROW) \
    ROW(ValueLeaf,            "param::ValueLeaf")            \
    ROW(DerivedLeaf,          "param::DerivedLeaf")          \
    ROW(DerivedLeafWithInput, "param::DerivedLeafWithInput") \
    ROW(ComputedValue,        "param::ComputedValue")        \
    ROW(ContainerParam,       "param::ContainerParam")       \
    ROW(NodeRef,              "param::NodeRef")              \
    ROW(LeafHolder,           "param::LeafHolder")           \
    ROW(TypedList,            "param::TypedList")            \
    ROW(TypedRef,             "param::TypedRef")             \
    ROW(FixedCodeNode,        "param::FixedCodeNode")        \
    ROW(KindSelectorLeaf,     "param::KindSelectorLeaf")

// The value types that template arguments name.
#define VORLAN_STORED_VALUE_TYPE_NAMES(ROW) \
    ROW(bool,         "bool")          \
    ROW(qint32,       "int")           \
    ROW(quint32,      "unsigned int")  \
    ROW(double,       "double")        \
    ROW(QString,      "QString")       \
    ROW(QDateTime,    "QDateTime")     \
    ROW(Point2,       "param::Point2") \
    ROW(Point3,       "param::Point3") \
    ROW(QHostAddress, "QHostAddress")  \
    ROW(QStringList,  "QStringList")   \
    ROW(QMatrix4x4,   "QMatrix4x4")    \
    ROW(QList<int>,   "QList<int>")    \
    ROW(QVector<int>, "QVector<int>")  \
    ROW(QByteArray,   "QByteArray")
// clang-format on

template <typename T>
struct StoredClassName; // no row, no stored name

#define VORLAN_STORED_CLASS_NAME_ROW(Class, Name) \
    template <>                                   \
    struct StoredClassName<Class>                 \
    {                                             \
        static constexpr char text[] = Name;      \
    };
VORLAN_STORED_CLASS_NAMES(VORLAN_STORED_CLASS_NAME_ROW)
#undef VORLAN_STORED_CLASS_NAME_ROW

template <typename T>
const QString& storedClassName()
{
    static const QString name = QString::fromLatin1(StoredClassName<T>::text);
    return name;
}

// Builds a type-path name: the base's name followed by the class name in brackets.
QString composeTypeName(const QString& baseTypeName, const QString& className);

// The type name of the class Self with its own stored name, derived from Base.
template <typename Self, typename Base>
const QString& storedTypeName()
{
    static const QString name = composeTypeName(Base::staticTypeName(), storedClassName<Self>());
    return name;
}

// The name members of a class Self derived from Base whose stored name is its row in
// storednames.h; written in the class's body.
#define VORLAN_STORED_CLASS_MEMBERS(Self, Base)                                                          \
    QString typeName() const override { return staticTypeName(); }                                      \
    QString className() const override { return staticClassName(); }                                    \
    static const QString& staticClassName() { return ::hmi::param::storedClassName<Self>(); }           \
    static const QString& staticTypeName() { return ::hmi::param::storedTypeName<Self, Base>(); }

enum class StoredTemplate {
#define VORLAN_STORED_TEMPLATE_ID(Template, Name) Template,
    VORLAN_STORED_TEMPLATE_NAMES(VORLAN_STORED_TEMPLATE_ID)
#undef VORLAN_STORED_TEMPLATE_ID
};

inline constexpr const char* storedTemplateNames[] = {
#define VORLAN_STORED_TEMPLATE_TEXT(Template, Name) Name,
    VORLAN_STORED_TEMPLATE_NAMES(VORLAN_STORED_TEMPLATE_TEXT)
#undef VORLAN_STORED_TEMPLATE_TEXT
};

// The stored name of an instance of a template over an argument's stored name.
inline QString storedInstanceName(StoredTemplate instanceOf, const QString& argument)
{
    return QLatin1String(storedTemplateNames[int(instanceOf)]) + QLatin1Char('<') + argument + QLatin1Char('>');
}

template <typename T>
struct StoredValueTypeName; // no row, no stored name

#define VORLAN_STORED_VALUE_TYPE_ROW(Type, Name) \
    template <>                                  \
    struct StoredValueTypeName<Type>             \
    {                                            \
        static constexpr char text[] = Name;     \
    };
VORLAN_STORED_VALUE_TYPE_NAMES(VORLAN_STORED_VALUE_TYPE_ROW)
#undef VORLAN_STORED_VALUE_TYPE_ROW

template <typename T>
const QString& storedValueTypeName()
{
    static const QString name = QString::fromLatin1(StoredValueTypeName<T>::text);
    return name;
}

// The stored name of a template's instance over a value type.
template <StoredTemplate Template, typename T>
const QString& storedValueInstanceName()
{
    static const QString name = storedInstanceName(Template, storedValueTypeName<T>());
    return name;
}

} // namespace hmi::param

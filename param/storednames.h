#pragma once
// The class names that files and registries store: the type attribute of list
// elements and the registry keys that recreate them. They are literals here, one row
// per class, and never the compiler's spelling of the class, which may change with
// the compiler. A class that stores its name needs a row, else it does not compile;
// another library gives its own classes rows by specialising StoredClassName in its
// own table, included before the classes.

#include <QString>

namespace hmi::param {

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
    ROW(TextItem,              "param::TextItem")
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

} // namespace hmi::param

#pragma once
// The value names of the enumerations carried by the parameter tree. Each
// enumeration type E is a plain 32-bit enumeration with the values 0..N-1 and one
// name per value; the names are the text form of its values in XML documents, the
// settings store and messages. E is known to the metatype system under its short
// name and its full name, and streams as one signed 32-bit integer.
//
// The registry from metatype id to names lets code that holds only a QVariant
// recognise and name an enumeration value.

#include "param/storednames.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QHash>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

#include <type_traits>

namespace hmi::param {

// Filled by the catalogue for every enumeration type it declares:
// static constexpr int count; static const char* const* names(); static constexpr int nameCount().
template <typename E>
struct EnumInfo;

template <typename E>
struct IsCataloguedEnum : std::false_type
{
};

// --- the registry from metatype id to value names ----------------------------------------

void registerEnumNames(const int& metaTypeId, const QStringList& names);
bool isRegisteredEnum(const int& metaTypeId);
bool isRegisteredEnumVariant(const QVariant& value);

// A value of a registered enumeration held as {index, metatype id}.
struct EnumValueRef
{
    int index = 0;
    int metaTypeId = 0;
};

bool isValidEnumValue(const EnumValueRef& value);
// Empty for an unknown type or an index without a name.
const QString& enumValueName(const EnumValueRef& value);
QString enumValueText(const EnumValueRef& value);
// Index 0 unless the variant holds a registered enumeration.
EnumValueRef enumValueOf(const QVariant& value);

inline constexpr char enumTranslationContext[] = "Enumeration";

// --- one enumeration ---------------------------------------------------------------------

// The names list of E, built once from the catalogue.
template <typename E>
const QStringList& enumNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (int i = 0; i < EnumInfo<E>::nameCount(); ++i)
            list << QString::fromLatin1(EnumInfo<E>::names()[i]);
        return list;
    }();
    return names;
}

// The name of a value; "Type::n(BAD)" for a value without a name.
template <typename E>
QString enumToString(const E& value)
{
    const int v = int(value);
    if (v >= 0 && v <= EnumInfo<E>::count - 1 && v < enumNames<E>().size())
        return enumNames<E>().at(v);
    return QStringLiteral("%1::%2(BAD)").arg(storedValueTypeName<E>()).arg(v);
}

template <typename E>
QHash<QString, E> enumIndexByName()
{
    QHash<QString, E> map;
    int i = 0;
    for (const QString& name : enumNames<E>())
        map.insert(name, E(i++));
    return map;
}

// False, and the output untouched, for a text that names no value.
template <typename E>
bool enumFromName(E& value, const QString& name)
{
    static const QHash<QString, E> map = enumIndexByName<E>();
    const auto it = map.constFind(name);
    if (it == map.constEnd())
        return false;
    value = it.value();
    return true;
}

template <typename E>
QString translatedEnumName(const E& value)
{
    return QCoreApplication::translate(enumTranslationContext, enumToString(value).toLocal8Bit().constData());
}

// Registers E with the metatype system (short and full name), its stream operators
// and its names; idempotent. The start-up registration runs it for every enumeration.
template <typename E>
int registerEnumeration()
{
    static const int id = [] {
        const int metaTypeId = qMetaTypeId<E>();
        const QByteArray fullName = "hmi::" + storedValueTypeName<E>().toLatin1();
        if (QMetaType::type(fullName.constData()) != metaTypeId)
            QMetaType::registerTypedef(fullName.constData(), metaTypeId);
        qRegisterMetaTypeStreamOperators<E>(fullName.constData());
        registerEnumNames(metaTypeId, enumNames<E>());
        return metaTypeId;
    }();
    return id;
}

// Streaming: QDataStream writes an enumeration as its underlying type, one signed
// 32-bit integer here, and nothing else; stored containers rely on that.
static_assert(sizeof(qint32) == 4);

} // namespace hmi::param

// Declares an enumeration's metatype under its short name.
#define VORLAN_DECLARE_ENUM_METATYPE(Name)                                                                             \
    template <>                                                                                                        \
    struct QMetaTypeId<hmi::param::Name>                                                                               \
    {                                                                                                                  \
        enum { Defined = 1 };                                                                                          \
        static int qt_metatype_id()                                                                                    \
        {                                                                                                              \
            static QBasicAtomicInt id = Q_BASIC_ATOMIC_INITIALIZER(0);                                                 \
            if (const int known = id.loadAcquire())                                                                    \
                return known;                                                                                          \
            const int registered =                                                                                     \
                qRegisterMetaType<hmi::param::Name>(#Name, reinterpret_cast<hmi::param::Name*>(quintptr(-1)));         \
            id.storeRelease(registered);                                                                               \
            return registered;                                                                                         \
        }                                                                                                              \
    };

#include "param/enumnames.h"

#include <mutex>

namespace hmi::param {

namespace {

// Filled at start-up and read from any thread afterwards; the mutex only guards
// late registrations (an enumeration first used after start-up).
std::mutex registryMutex;
QHash<int, QStringList>& enumNameRegistry()
{
    static QHash<int, QStringList> names;
    return names;
}

QStringList namesOf(int metaTypeId)
{
    std::lock_guard<std::mutex> locker(registryMutex);
    return enumNameRegistry().value(metaTypeId);
}

} // namespace

void registerEnumNames(const int& metaTypeId, const QStringList& names)
{
    std::lock_guard<std::mutex> locker(registryMutex);
    enumNameRegistry().insert(metaTypeId, names);
}

bool isRegisteredEnum(const int& metaTypeId)
{
    std::lock_guard<std::mutex> locker(registryMutex);
    return enumNameRegistry().contains(metaTypeId);
}

bool isRegisteredEnumVariant(const QVariant& value)
{
    return isRegisteredEnum(value.userType());
}

bool isValidEnumValue(const EnumValueRef& value)
{
    return value.index >= 0 && value.index < namesOf(value.metaTypeId).size();
}

const QString& enumValueName(const EnumValueRef& value)
{
    static const QString none;
    std::lock_guard<std::mutex> locker(registryMutex);
    const auto it = enumNameRegistry().constFind(value.metaTypeId);
    if (it == enumNameRegistry().constEnd() || value.index < 0 || value.index >= it->size())
        return none;
    return it->at(value.index); // the registry's entries are never removed
}

QString enumValueText(const EnumValueRef& value)
{
    return QCoreApplication::translate(enumTranslationContext, enumValueName(value).toLocal8Bit().constData());
}

EnumValueRef enumValueOf(const QVariant& value)
{
    EnumValueRef ref;
    ref.metaTypeId = value.userType();
    // Every registered enumeration is stored as one 32-bit integer.
    if (value.userType() >= QMetaType::User && isRegisteredEnum(ref.metaTypeId)
        && QMetaType::sizeOf(ref.metaTypeId) == int(sizeof(qint32)))
        ref.index = *static_cast<const qint32*>(value.constData());
    return ref;
}

} // namespace hmi::param

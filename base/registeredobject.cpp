#include "base/registeredobject.h"

#include "base/logger.h"

namespace hmi {

namespace {

// The library's own units are named "kdl:<unit file>"; other workers are the real ones.
const QLatin1String ownUnitPrefix("kdl");

QHash<QString, RegisteredObject*> registry;

template <typename T, typename Signal>
bool assign(RegisteredObject* object, T& member, const T& value, Signal signal)
{
    if (member == value)
        return false;
    member = value;
    emit(object->*signal)(value);
    return true;
}

} // namespace

TextAlreadySetError::TextAlreadySetError(const QString& objectName, const QString& text)
    : Exception(tr("The text of %1 is set already (\"%2\")").arg(objectName, text), FileError)
{
}

RegisteredObject::RegisteredObject(const QString& name, const QString& fileName)
    : m_registryKey(name)
    , m_fileName(fileName)
{
    setObjectName(name);
    // A later object of the same name takes the entry over.
    registry.insert(m_registryKey, this);
}

RegisteredObject::~RegisteredObject()
{
    // The entry may belong to a newer object of the same name by now.
    if (registry.value(m_registryKey) == this)
        registry.remove(m_registryKey);
}

bool RegisteredObject::setStatus(int status)
{
    if (m_status.exchange(status) == status)
        return false;
    emit statusChanged(status);
    return true;
}

bool RegisteredObject::replaceStatus(int expected, int status)
{
    if (expected == status || !m_status.compare_exchange_strong(expected, status))
        return false;
    emit statusChanged(status);
    return true;
}

bool RegisteredObject::setText(const QString& text)
{
    const bool changed = m_text != text;
    m_text = text; // also turns an empty text into a null one and back
    if (changed)
        emit textChanged(text);
    return changed;
}

void RegisteredObject::setTextOnce(const QString& text)
{
    if (!m_text.isEmpty())
        throw TextAlreadySetError(objectName(), m_text);
    setText(text);
}

bool RegisteredObject::setRingSizeProperty(int ringSize)
{
    return assign(this, m_ringSize, ringSize, &RegisteredObject::ringSizeChanged);
}

bool RegisteredObject::setEnabled(bool enabled)
{
    return assign(this, m_enabled, enabled, &RegisteredObject::enabledChanged);
}

QString RegisteredObject::stateText() const
{
    return QStringLiteral("none");
}

void RegisteredObject::gainLimits(bool /*multiBeam*/, int /*gain*/, int& lower, int& upper) const
{
    lower = 0;
    upper = 0;
}

QHash<QString, RegisteredObject*>* threadedObjectRegistry()
{
    return &registry;
}

RegisteredObject* firstUnprefixedObject()
{
    for (auto it = registry.cbegin(); it != registry.cend(); ++it) {
        if (!it.key().startsWith(ownUnitPrefix))
            return it.value();
    }
    const QString text = QStringLiteral("No worker other than the library's own units is registered");
    logCritical(text);
    throw Exception(text, FileError);
}

} // namespace hmi

#pragma once
// Readable names of classes from their run-time type identity. Callers that need
// a name more than once keep it in a function-local static.

#include <QString>

#include <typeinfo>

namespace hmi {

// The qualifier that keepNamespace == false removes wherever it occurs.
inline constexpr char ownNamespaceQualifier[] = "hmi::";

// mangledTypeName is typeid(T).name(). An undecodable name gives an empty text.
QString demangledTypeName(const char* mangledTypeName, bool keepNamespace);

template <typename T>
QString demangledTypeName(bool keepNamespace)
{
    return demangledTypeName(typeid(T).name(), keepNamespace);
}

} // namespace hmi

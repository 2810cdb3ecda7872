/*
 * Turns a mangled C++ type name into readable Qt text.
 */
#include "base/typename.h"

#include <cxxabi.h>

#include <cstdlib>

namespace hmi {

QString demangledTypeName(const char* mangledTypeName, bool keepNamespace)
{
    int status = 0;
    char* buffer = abi::__cxa_demangle(mangledTypeName, nullptr, nullptr, &status);
    QString name = buffer ? QString::fromLatin1(buffer) : QString();
    // The demangler allocates with malloc and name holds its own copy; free accepts the null of a
    // failed decoding.
    std::free(buffer);
    if (!keepNamespace)
        name.remove(QLatin1String(ownNamespaceQualifier), Qt::CaseSensitive);
    return name;
}

} // namespace hmi

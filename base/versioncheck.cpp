/*
 * Compares a stored version number with the supported one and throws when they don't fit; whether
 * an older one is refused depends on the innermost scope object alive on the calling thread.
 */
#include "base/versioncheck.h"

#include <memory>
#include <vector>

namespace hmi {

namespace {

// Created at a thread's first scope, freed when the thread ends.
thread_local std::unique_ptr<std::vector<VersionCheckScope*>> scopeStack;

int versionErrorCode(quint64 stored, uint supported, int code)
{
    // A nonzero code from the caller wins; otherwise stored 5 against supported 3 gives FileError,
    // and 3 against 5 ValueError.
    if (code != 0)
        return code;
    return supported < stored ? FileError : ValueError;
}

} // namespace

VersionException::VersionException(const QString& name, quint64 stored, uint supported, int code)
    : Exception(tr("%1 has version %2, but this software supports version %3.")
                    .arg(name)
                    .arg(stored)
                    .arg(supported),
                versionErrorCode(stored, supported, code))
    , m_reason(stored > supported ? tr("It was made by a newer version of the software.")
                                  : tr("It was made by an older version of the software."))
{
}

void checkVersion(const QString& name, quint64 stored, uint supported, int code)
{
    if (supported < stored)
        throw VersionException(name, stored, supported, code);
    // Equal versions pass, and older ones too unless the current scope rejects them.
    if (supported > stored && isOlderVersionRejected())
        throw VersionException(name, stored, supported, code);
}

VersionCheckScope::VersionCheckScope(bool rejectOlder)
    : m_rejectOlder(rejectOlder)
{
    if (!scopeStack)
        scopeStack = std::make_unique<std::vector<VersionCheckScope*>>();
    scopeStack->push_back(this);
}

VersionCheckScope::~VersionCheckScope()
{
    // Pops the last entry without comparing it with this, so scopes must end in reverse order on
    // the thread that created them.
    if (scopeStack && !scopeStack->empty())
        scopeStack->pop_back();
}

bool isOlderVersionRejected()
{
    // Only the innermost scope counts: a lenient one inside a strict one accepts older versions
    // until it ends.
    return scopeStack && !scopeStack->empty() && scopeStack->back()->rejectsOlder();
}

} // namespace hmi

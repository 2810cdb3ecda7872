#pragma once
// Comparison of a stored version number with the one the software writes today.
// A newer stored version is always refused; an older one is accepted unless the
// calling thread is inside a VersionCheckScope that refuses older versions.

#include "base/exception.h"

#include <QCoreApplication> // Q_DECLARE_TR_FUNCTIONS

namespace hmi {

class VersionException : public Exception
{
    Q_DECLARE_TR_FUNCTIONS(VersionException)
public:
    // code 0 lets the comparison decide: 4 for a newer stored version, 3 for an older one.
    VersionException(const QString& name, quint64 stored, uint supported, int code);

    QString reason() const { return m_reason; }
    // The version text of the software that wrote the file, filled in by the file reader.
    void setFileVersion(const QString& version) { m_fileVersion = version; }
    QString fileVersion() const { return m_fileVersion; }

private:
    QString m_reason;
    QString m_fileVersion;
};

// The stored number is taken whole: files keep versions as 64-bit numbers.
void checkVersion(const QString& name, quint64 stored, uint supported, int code = 0);

// Scopes nest per thread and the innermost one decides; they must be destroyed
// in the reverse order of their creation, which a stack frame guarantees.
class VersionCheckScope
{
public:
    explicit VersionCheckScope(bool rejectOlder);
    ~VersionCheckScope();
    VersionCheckScope(const VersionCheckScope&) = delete;
    VersionCheckScope& operator=(const VersionCheckScope&) = delete;

    bool rejectsOlder() const { return m_rejectOlder; }

private:
    bool m_rejectOlder;
};

bool isOlderVersionRejected();

} // namespace hmi

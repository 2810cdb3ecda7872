#pragma once
// The one exception class through which the whole system reports failures: a
// human-readable message and a category code. Handlers catch it by reference,
// log message() and show it to the user.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>

namespace hmi {

// Categories of failure carried by Exception::code().
enum ExceptionCode {
    WrongTypeError = 1,  // a node is not of the expected type, or no such ancestor exists
    NotFoundError = 2,   // a named thing does not exist
    ValueError = 3,      // a structural or value error; also a refused older stored version
    FileError = 4,       // a file or data error; also a stored version newer than the software
    InternalError = 5    // a defect or impossible state; the message gets a diagnostic addition
};

class Exception : public std::exception
{
public:
    Exception(const QString& message, int code);
    Exception(const Exception& other) = default;
    Exception& operator=(const Exception& other) = default;
    ~Exception() override;

    // The message in the local 8-bit encoding; valid until the next call on this object.
    const char* what() const noexcept override;
    virtual QString message() const;
    int code() const { return m_code; }

private:
    mutable QByteArray m_whatCache;
    QString m_message;
    int m_code;
};

// Diagnostic text appended to internal-error messages. No frames are collected:
// the result always holds one fixed entry, whatever depth is asked for.
QStringList stackTrace(int depth);

} // namespace hmi

/*
 * Fixes the text of a failure when the exception is constructed and hands it out as a QString or
 * as bytes.
 */
#include "base/exception.h"

namespace hmi {

namespace {
const char internalErrorAddition[] = "\nInternal error, please report it with the steps that led to it.\n";
const QChar exceptionTraceSeparator = QLatin1Char('\n');
} // namespace

QStringList stackTrace(int /*depth*/)
{
    return QStringList(QStringLiteral("(no stack trace available)"));
}

Exception::Exception(const QString& message, int code)
    : m_message(code == InternalError
                    ? message + QLatin1String(internalErrorAddition) + stackTrace(10).join(exceptionTraceSeparator)
                    : message)
    , m_code(code)
{
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    // Kept in a member because the returned pointer must outlive this call; the virtual message()
    // lets a subclass supply the text.
    m_whatCache = message().toLocal8Bit();
    return m_whatCache.constData();
}

QString Exception::message() const
{
    return m_message;
}

} // namespace hmi

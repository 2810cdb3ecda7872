/*
 * Writes one error line per exception: an Exception gives its message(), anything else its what(),
 * decoded from the local 8-bit encoding.
 */
#include "widgets/logcaught.h"

#include "base/exception.h"
#include "base/logger.h"

namespace hmi::widgets {

void logCaught(const QString& who, const char* where, const std::exception& e)
{
    const auto* own = dynamic_cast<const Exception*>(&e);
    logError(QStringLiteral("%1: %2: %3")
                 .arg(who, QLatin1String(where), own ? own->message() : QString::fromLocal8Bit(e.what())));
}

} // namespace hmi::widgets

#pragma once
// The process-wide levelled log. Any thread may log; each line names its thread.
// An entry of severity s prints when logLevel() <= s. Until initLogLevel() has
// read the level from the settings, the level is 9999 and nothing prints.
//
// Severities 0 to 2 go to standard output, 3 to 5 to standard error. The
// printf-style entries print whenever the level is at most 3, whatever their
// label, and add no thread name of their own.

#include <QString>

class QWidget;

namespace hmi {

enum LogSeverity { LogTrace = 0, LogDebug = 1, LogInfo = 2, LogWarning = 3, LogError = 4, LogCritical = 5 };

void initLogLevel();
void setLogLevel(int level);
int logLevel();
void closeLog();
// Lets the user pick the level; the choice is kept in the settings.
void showLogLevelDialog(QWidget* parent);

// The calling thread's name, fixed at its first call.
const char* currentThreadName();

void logTrace(const QString& text);
void logDebug(const QString& text);
void logInfo(const QString& text);
void logWarning(const QString& text);
void logError(const QString& text);
void logCritical(const QString& text);

#define VORLAN_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
void logPrintfTrace(const char* format, ...) VORLAN_PRINTF_FORMAT;
void logPrintfDebug(const char* format, ...) VORLAN_PRINTF_FORMAT;
void logPrintfInfo(const char* format, ...) VORLAN_PRINTF_FORMAT;
void logPrintfWarning(const char* format, ...) VORLAN_PRINTF_FORMAT;
void logPrintfError(const char* format, ...) VORLAN_PRINTF_FORMAT;
void logPrintfCritical(const char* format, ...) VORLAN_PRINTF_FORMAT;
#undef VORLAN_PRINTF_FORMAT

} // namespace hmi

/*
 * Writes log lines to the standard streams, filtered by one process-wide level kept in the
 * application settings. The QString functions share write() and the printf-style ones
 * writePrintf(); both build the whole line in a buffer of the calling thread, then write and flush
 * it. Until initLogLevel() or setLogLevel() runs, the starting level of 9999 suppresses all
 * output.
 */
#include "base/logger.h"

#include "base/posixthread.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QInputDialog>
#include <QSettings>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace hmi {

namespace {

// Read and written without a lock: a change reaches other threads at their next entry.
std::atomic<int> level{9999};
std::atomic<bool> initialised{false};

const char levelKey[] = "log/level";
const char lineFormat[] = "[%1] %2";
const char endOfLine[] = "\n";
constexpr int printfLevel = LogWarning;
constexpr int printfRoom = 4096; // bytes for the formatted text, terminating zero included

const char* const severityLabels[] = {"TRACE ", "DEBUG ", "INFO ", "WARN ", "ERROR ", "CRIT! "};

thread_local QByteArray threadName;
thread_local QByteArray lineBuffer;

// One buffer per thread, so lines are built without a lock; the reference must not be handed to
// another thread.
QByteArray& buffer()
{
    if (lineBuffer.capacity() < printfRoom)
        lineBuffer.reserve(printfRoom);
    return lineBuffer;
}

FILE* streamFor(int severity)
{
    return severity <= LogInfo ? stdout : stderr;
}

void write(int severity, const QString& text)
{
    if (level.load(std::memory_order_relaxed) > severity)
        return;
    CancellationStateGuard noCancel;
    QByteArray& line = buffer();
    line = severityLabels[severity];
    // Both values go into one arg() call, which replaces the markers in a single pass. Chained
    // calls would also replace a "%2" that happens to stand in the thread name.
    line += QString::fromLatin1(lineFormat).arg(QString::fromLocal8Bit(currentThreadName()), text).toLocal8Bit();
    line += endOfLine;
    FILE* stream = streamFor(severity);
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fflush(stream);
}

void writePrintf(int label, const char* format, va_list arguments)
{
    // The threshold is the fixed printfLevel, whatever the label: at level LogWarning a trace line
    // still passes, and at LogError nothing does.
    if (level.load(std::memory_order_relaxed) > printfLevel)
        return;
    CancellationStateGuard noCancel;
    QByteArray& line = buffer();
    line = severityLabels[label];
    const int labelLength = line.size();
    // Room for the label, the text, the newline and the final zero. With the 5-byte "WARN " that
    // is 4102 bytes: at most 4095 of text, the newline at index 4100 and the zero at 4101.
    line.resize(labelLength + printfRoom + 1);
    int length = std::vsnprintf(line.data() + labelLength, printfRoom, format, arguments);
    if (length < 0)
        length = 0;
    // vsnprintf returns the length the full text would have needed, so a text of 5000 bytes
    // reports 5000 although only 4095 were stored.
    if (length > printfRoom - 1)
        length = printfRoom - 1;
    line[labelLength + length] = '\n';
    line[labelLength + length + 1] = '\0';
    FILE* stream = streamFor(label);
    std::fwrite(line.constData(), 1, size_t(labelLength + length + 1), stream);
    std::fflush(stream);
}

// The position in this list is the level itself: 2 is Information, and 6, Silent, lies above the
// last severity label.
QStringList levelNames()
{
    return {QCoreApplication::translate("hmi::Logger", "Trace"),
            QCoreApplication::translate("hmi::Logger", "Debug"),
            QCoreApplication::translate("hmi::Logger", "Information"),
            QCoreApplication::translate("hmi::Logger", "Warning"),
            QCoreApplication::translate("hmi::Logger", "Error"),
            QCoreApplication::translate("hmi::Logger", "Critical"),
            QCoreApplication::translate("hmi::Logger", "Silent")};
}

} // namespace

// QSettings without arguments uses the application's organisation and name, so these must be set
// first. A missing entry gives 2, Information.
void initLogLevel()
{
    QSettings settings;
    level = settings.value(QLatin1String(levelKey), 2).toInt();
    initialised = true;
}

void setLogLevel(int newLevel)
{
    level = newLevel;
    QSettings settings;
    settings.setValue(QLatin1String(levelKey), newLevel);
}

int logLevel()
{
    return level;
}

void closeLog()
{
    initialised = false;
}

void showLogLevelDialog(QWidget* parent)
{
    const QStringList names = levelNames();
    const int current = logLevel();
    const QString chosen = QInputDialog::getItem(parent, QCoreApplication::translate("hmi::Logger", "Log level"),
                                                 QCoreApplication::translate("hmi::Logger", "Messages to log:"),
                                                 names, current, true);
    if (chosen.isEmpty())
        return;
    const int chosenLevel = names.indexOf(chosen);
    if (chosenLevel != current)
        setLogLevel(chosenLevel);
}

const char* currentThreadName()
{
    // The name is fixed at the thread's first use; a later change of the object name does not
    // show.
    if (threadName.isEmpty()) {
        QThread* thread = QThread::currentThread();
        const QString name = thread ? thread->objectName() : QString();
        threadName = name.isEmpty() ? QByteArray::number(quintptr(QThread::currentThreadId())) : name.toLocal8Bit();
    }
    return threadName.constData();
}

void logTrace(const QString& text) { write(LogTrace, text); }
void logDebug(const QString& text) { write(LogDebug, text); }
void logInfo(const QString& text) { write(LogInfo, text); }
void logWarning(const QString& text) { write(LogWarning, text); }
void logError(const QString& text) { write(LogError, text); }
void logCritical(const QString& text) { write(LogCritical, text); }

// A macro because each variadic function must start and end its own argument list before passing
// it on.
#define VORLAN_DEFINE_LOG_PRINTF(function, label)                                                                      \
    void function(const char* format, ...)                                                                             \
    {                                                                                                                  \
        va_list arguments;                                                                                             \
        va_start(arguments, format);                                                                                   \
        writePrintf(label, format, arguments);                                                                         \
        va_end(arguments);                                                                                             \
    }
VORLAN_DEFINE_LOG_PRINTF(logPrintfTrace, LogTrace)
VORLAN_DEFINE_LOG_PRINTF(logPrintfDebug, LogDebug)
VORLAN_DEFINE_LOG_PRINTF(logPrintfInfo, LogInfo)
VORLAN_DEFINE_LOG_PRINTF(logPrintfWarning, LogWarning)
VORLAN_DEFINE_LOG_PRINTF(logPrintfError, LogError)
VORLAN_DEFINE_LOG_PRINTF(logPrintfCritical, LogCritical)
#undef VORLAN_DEFINE_LOG_PRINTF

} // namespace hmi

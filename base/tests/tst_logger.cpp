/*
 * Runs the QString loggers and the printf-style loggers at different levels and compares what
 * reaches stdout and stderr. The output is captured per call, reduced to short tags and compared
 * as a sorted list. The level is global state shared by the tests, and the first two depend on
 * order: one needs the level unread, the next reads it from freshly cleared settings. Later tests
 * set the level they need themselves.
 */
#include "base/logger.h"

#include "capturestream.h"

#include <QtTest>

#include <thread>

using namespace hmi;

namespace {
struct Output
{
    QByteArray out;
    QByteArray err;
};

template <typename F>
Output capture(F&& write)
{
    // Both streams are captured before the callback runs, and their texts are read while the
    // captures are still alive.
    CaptureStream out(stdout);
    CaptureStream err(stderr);
    write();
    return {out.text(), err.text()};
}

void logEverything()
{
    logTrace(QStringLiteral("t"));
    logDebug(QStringLiteral("d"));
    logInfo(QStringLiteral("i"));
    logWarning(QStringLiteral("w"));
    logError(QStringLiteral("e"));
    logCritical(QStringLiteral("c"));
}

void printfEverything()
{
    logPrintfTrace("pt %d\n", 0);
    logPrintfDebug("pd %d\n", 1);
    logPrintfInfo("pi %d\n", 2);
    logPrintfWarning("pw %d\n", 3);
    logPrintfError("pe %d\n", 4);
    logPrintfCritical("pc %d\n", 5);
}

// What each line says, without label and thread: "i" for logInfo, "pi" for logPrintfInfo.
QList<QByteArray> tags(const QByteArray& text, char separator = '\n')
{
    QList<QByteArray> result;
    for (const QByteArray& line : text.split(separator)) {
        if (line.isEmpty())
            continue;
        const int thread = line.indexOf("] ");
        // A QString line such as "INFO [main] i" is cut after "] " and gives "i". A printf line
        // such as "INFO pi 2" has no bracket, so its second word "pi" is taken. Comma-separated
        // expectations are kept whole.
        result << (separator != '\n' ? line : thread >= 0 ? line.mid(thread + 2) : line.split(' ').value(1));
    }
    // Sorting lets the tables list the tags in any order.
    std::sort(result.begin(), result.end());
    return result;
}
} // namespace

class TestLogger : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("qmr-test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_logger"));
        // A level stored by an earlier run would change the default that levelComesFromTheSettings
        // expects.
        QSettings().clear();
        QThread::currentThread()->setObjectName(QStringLiteral("main"));
    }

    void nothingPrintsBeforeTheLevelIsRead()
    {
        // Must run before anything calls initLogLevel or setLogLevel; until then the level is
        // 9999, above every severity.
        QCOMPARE(logLevel(), 9999);
        const Output output = capture([] {
            logEverything();
            printfEverything();
        });
        QVERIFY(output.out.isEmpty());
        QVERIFY(output.err.isEmpty());
    }

    void levelComesFromTheSettings()
    {
        initLogLevel();
        QCOMPARE(logLevel(), 2);
        setLogLevel(4);
        // Reading back 4 shows that setLogLevel also stores the level; a text that is no number
        // reads as 0.
        initLogLevel();
        QCOMPARE(logLevel(), 4);
        QSettings().setValue(QStringLiteral("log/level"), QStringLiteral("loud"));
        initLogLevel();
        QCOMPARE(logLevel(), 0);
    }

    void severitiesFollowTheLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("stdoutHas");
        QTest::addColumn<QByteArray>("stderrHas");
        // The two families filter differently. At level 2 logTrace and logDebug are silent while
        // their printf counterparts still print; at level 4 logError and logCritical print but no
        // printf call does, not even the error ones.
        QTest::newRow("default level") << 2 << QByteArray("i,pt,pd,pi") << QByteArray("w,e,c,pw,pe,pc");
        QTest::newRow("errors only") << 4 << QByteArray("") << QByteArray("e,c");
        QTest::newRow("unknown name") << -1 << QByteArray("t,d,i,pt,pd,pi") << QByteArray("w,e,c,pw,pe,pc");
        QTest::newRow("silent") << 6 << QByteArray("") << QByteArray("");
    }
    void severitiesFollowTheLevel()
    {
        QFETCH(int, level);
        QFETCH(QByteArray, stdoutHas);
        QFETCH(QByteArray, stderrHas);
        setLogLevel(level);
        const Output output = capture([] {
            logEverything();
            printfEverything();
        });
        QCOMPARE(tags(output.out), tags(stdoutHas, ','));
        QCOMPARE(tags(output.err), tags(stderrHas, ','));
    }

    void qstringLinesCarryLabelAndThreadName()
    {
        setLogLevel(0);
        const Output output = capture([] {
            logInfo(QStringLiteral("hello"));
            logCritical(QStringLiteral("bad"));
        });
        QCOMPARE(output.out, QByteArray("INFO [main] hello\n"));
        QCOMPARE(output.err, QByteArray("CRIT! [main] bad\n"));
    }

    void unnamedThreadLogsItsId()
    {
        setLogLevel(0);
        QByteArray id;
        const Output output = capture([&] {
            std::thread([&] {
                // The id has to be taken inside the new thread; join makes it safe to read
                // afterwards.
                id = QByteArray::number(quintptr(QThread::currentThreadId()));
                logInfo(QStringLiteral("x"));
            }).join();
        });
        QCOMPARE(output.out, "INFO [" + id + "] x\n");
    }

    void longPrintfTextIsCut()
    {
        setLogLevel(2);
        const QByteArray text(5000, 'a');
        const Output output = capture([&] { logPrintfInfo("%s", text.constData()); });
        // Of the 5000 characters 4095 remain. The label does not count towards that limit, and the
        // line still ends with a line feed.
        QCOMPARE(output.out, QByteArray("INFO ") + QByteArray(4095, 'a') + '\n');
    }

    void concurrentThreadsWriteWholeLines()
    {
        setLogLevel(0);
        const Output output = capture([] {
            auto writer = [](const QString& name) {
                QThread::currentThread()->setObjectName(name);
                for (int i = 0; i < 200; ++i)
                    logInfo(QStringLiteral("message %1 from %2").arg(i).arg(name));
            };
            std::thread a(writer, QStringLiteral("alpha"));
            std::thread b(writer, QStringLiteral("beta"));
            a.join();
            b.join();
        });
        const QList<QByteArray> lines = output.out.split('\n');
        // Two threads write 200 lines each, and splitting after the last line feed adds one empty
        // item: 401.
        QCOMPARE(lines.size(), 401);
        for (int i = 0; i < 400; ++i) {
            const QByteArray& line = lines.at(i);
            // Start and end must name the same thread, so a line mixed from both writers fails.
            const bool alpha = line.startsWith("INFO [alpha] message ") && line.endsWith(" from alpha");
            const bool beta = line.startsWith("INFO [beta] message ") && line.endsWith(" from beta");
            QVERIFY2(alpha || beta, line.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"

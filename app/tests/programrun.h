#pragma once
// What the tests of the whole program share: one run of the program with its output, a
// home and runtime folder of its own for it, and pictures of the X display it shows on.
//
//     ProgramFolders folders;                       // home, runtime, and what a test adds
//     ProgramRun run(folders.environment(), folders.path("samples"), {"sample.vlcfg"});
//     run.waitFor("STARTING EXEC...");
//     const QImage screen = grabScreen(folders.environment(), picturePath);

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace programtest {

constexpr int startTimeoutMs = 40000;

// A temporary top folder with the program's home (its files folder made, so that the
// working directory does change at start-up) and a private runtime folder, and the
// environment that points the program at them.
class ProgramFolders
{
public:
    ProgramFolders()
    {
        QDir top(m_top.path());
        for (const char* folder : {"home/Documents/My Vorlan Files", "runtime"})
            m_made = top.mkpath(QLatin1String(folder)) && m_made;
        m_made = QFile::setPermissions(path(QStringLiteral("runtime")), QFileDevice::ReadOwner |
                                                                            QFileDevice::WriteOwner |
                                                                            QFileDevice::ExeOwner) &&
                 m_made;
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QT_QPA_PLATFORM"})
            m_environment.remove(QLatin1String(name));
        m_environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        // The X keyboard library hands strndup a bound longer than its text, which the C
        // library allows and the strict check refuses, in every program that opens a display.
        QString sanitizer = m_environment.value(QStringLiteral("ASAN_OPTIONS"));
        sanitizer.replace(QLatin1String("strict_string_checks=1"), QLatin1String("strict_string_checks=0"));
        if (!sanitizer.isEmpty())
            m_environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer);
    }

    bool isValid() const { return m_top.isValid() && m_made; }
    QString path(const QString& relative) const { return m_top.filePath(relative); }
    const QProcessEnvironment& environment() const { return m_environment; }
    // Kept for a look when a test failed.
    void keep() { m_top.setAutoRemove(false); }

private:
    QTemporaryDir m_top;
    bool m_made = true;
    QProcessEnvironment m_environment;
};

// One run of the program, its standard output and error merged in the order written.
class ProgramRun
{
public:
    ProgramRun(const QProcessEnvironment& environment, const QString& folder, const QStringList& arguments)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(folder);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(VORLAN_PROGRAM), arguments);
    }
    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }

    // Waits until the output holds the text; false after the time-out or when the program ended.
    bool waitFor(const QString& text, int timeoutMs = startTimeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!output().contains(text)) {
            if (clock.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
                return output().contains(text);
            m_process.waitForReadyRead(100);
        }
        return true;
    }

    // Sends a terminate signal and waits for the end; the exit code, or -1.
    int terminate()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(startTimeoutMs))
            return -1;
        output();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // The names of the windows the program reported, each once, in order.
    QStringList windowNames()
    {
        QStringList names;
        const QRegularExpression titled(QStringLiteral("(MainWindow_\\d+) is titled"));
        auto match = titled.globalMatch(output());
        while (match.hasNext()) {
            const QString name = match.next().captured(1);
            if (!names.contains(name))
                names << name;
        }
        return names;
    }

    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QString m_output;
};

// The texts appear in the output in this order; the first missing or misplaced one is named.
inline QString outOfOrder(const QString& output, const QStringList& texts)
{
    int from = 0;
    for (const QString& text : texts) {
        const int at = output.indexOf(text, from);
        if (at < 0)
            return text;
        from = at + text.size();
    }
    return QString();
}

// A picture of the whole display, saved at picture (replaced) by the screenshot tool; a
// null image, with the tool's complaint in error, when none was taken.
inline QImage grabScreen(const QProcessEnvironment& environment, const QString& picture, QString* error = nullptr)
{
    QFile::remove(picture);
    QProcess screenshot;
    screenshot.setProcessEnvironment(environment);
    screenshot.start(QStringLiteral(VORLAN_SCREENSHOT), {picture});
    if (!screenshot.waitForFinished(startTimeoutMs) || screenshot.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(screenshot.readAllStandardError());
        return QImage();
    }
    return QImage(picture);
}

} // namespace programtest

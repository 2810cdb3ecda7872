// The whole program on a real X display, in a home and runtime folder of its own: started
// on the sample from the sample's folder, it logs its start-up in order and shows the
// sample's window (a picture of the screen is kept with the test's output); a second
// start from another folder hands its file over and ends; "--force" starts a second
// program; a terminate signal takes each down through its shut-down.

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int startTimeoutMs = 40000;
const char shownSuffix[] = " - Vorlan Standard 3.19.4";
const char notice[] = "Another instance of Vorlan is running.\nActivating existing Vorlan window.\n";

// One run of the program, its standard output and error merged in the order written.
class Run
{
public:
    Run(const QProcessEnvironment& environment, const QString& folder, const QStringList& arguments)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(folder);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(VORLAN_PROGRAM), arguments);
    }
    ~Run()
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

QString titled(const QString& window, const QString& file)
{
    return QStringLiteral("%1 is titled \"%2%3\"").arg(window, file, QLatin1String(shownSuffix));
}

// The texts appear in the output in this order; the first missing or misplaced one is named.
QString outOfOrder(const QString& output, const QStringList& texts)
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

int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 3; y += 7) {
        for (int x = 0; x < image.width() && colours.size() < 3; x += 7)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

} // namespace

class TestWholeProgram : public QObject
{
    Q_OBJECT

    QTemporaryDir m_top;
    QProcessEnvironment m_environment;
    std::unique_ptr<Run> m_first;

    QString path(const QString& relative) const { return m_top.filePath(relative); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_top.isValid());
        QVERIFY2(QFile::exists(QStringLiteral(VORLAN_SAMPLE)), VORLAN_SAMPLE);
        QDir top(m_top.path());
        // The files folder exists, so the program's working directory does change at start-up.
        for (const char* folder : {"home/Documents/My Vorlan Files", "runtime", "work", "samples"})
            QVERIFY(top.mkpath(QLatin1String(folder)));
        QVERIFY(QFile::setPermissions(path(QStringLiteral("runtime")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(QFile::copy(QStringLiteral(VORLAN_SAMPLE), path(QStringLiteral("samples/sample.vlcfg"))));
        QVERIFY(QFile::copy(QStringLiteral(VORLAN_SAMPLE), path(QStringLiteral("work/other.vlcfg"))));
        QVERIFY(QDir().mkpath(QStringLiteral(VORLAN_ARTEFACTS)));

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

    void cleanupTestCase()
    {
        m_first.reset();
        if (QTest::currentTestFailed())
            m_top.setAutoRemove(false);
    }

    // Started from the sample's folder with the sample's name alone.
    void startsOnTheSample()
    {
        m_first = std::make_unique<Run>(m_environment, path(QStringLiteral("samples")),
                                        QStringList{QStringLiteral("sample.vlcfg")});
        const QString title = titled(QStringLiteral("MainWindow_0"), QStringLiteral("sample.vlcfg"));
        QVERIFY2(m_first->waitFor(QStringLiteral("STARTING EXEC...")), qPrintable(m_first->output()));
        QVERIFY2(m_first->waitFor(title), qPrintable(m_first->output()));
        const QString missing = outOfOrder(m_first->output(),
                                           {QStringLiteral("thread:\"Main\" - \n\n\nSTARTING INIT..."),
                                            QStringLiteral("thread:\"Main\" - KDL INIT..."),
                                            QStringLiteral("thread:\"Main\" - STEP 2 ParamSys init"),
                                            QStringLiteral("thread:\"Main\" - Vorlanex: Loading preferences ..."),
                                            QStringLiteral("thread:\"Main\" - STARTING EXEC...")});
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" in:\n") + m_first->output()));
        QCOMPARE(m_first->windowNames(), QStringList{QStringLiteral("MainWindow_0")});

        // The screen is taken again until the window has painted: on a loaded machine its
        // first paint may come seconds after its title.
        const QString picture = QStringLiteral(VORLAN_ARTEFACTS "/started-on-the-sample.png");
        QDeadlineTimer deadline(startTimeoutMs);
        QImage image;
        do {
            QTest::qWait(500);
            QFile::remove(picture);
            QProcess screenshot;
            screenshot.setProcessEnvironment(m_environment);
            screenshot.start(QStringLiteral(VORLAN_SCREENSHOT), {picture});
            QVERIFY(screenshot.waitForFinished(startTimeoutMs));
            QVERIFY2(screenshot.exitCode() == 0, screenshot.readAllStandardError().constData());
            image = QImage(picture);
            QVERIFY(!image.isNull());
        } while (colourCount(image) <= 1 && !deadline.hasExpired());
        QVERIFY2(colourCount(image) > 1, "the screen shows nothing");
    }

    // From another folder, with a relative path: the running program opens it in one new window.
    void secondStartHandsItsFileOver()
    {
        QVERIFY(m_first);
        Run second(m_environment, path(QStringLiteral("work")), {QStringLiteral("other.vlcfg")});
        QVERIFY(second.process().waitForFinished(startTimeoutMs));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(second.output(), QString::fromLatin1(notice));

        QVERIFY2(m_first->waitFor(titled(QStringLiteral("MainWindow_1"), QStringLiteral("other.vlcfg")), 10000),
                 qPrintable(m_first->output()));
        QTest::qWait(500);
        QCOMPARE(m_first->windowNames(), QStringList({"MainWindow_0", "MainWindow_1"}));
        QCOMPARE(m_first->output().count(QStringLiteral("other.vlcfg") + QLatin1String(shownSuffix)),
                 m_first->output().count(titled(QStringLiteral("MainWindow_1"), QStringLiteral("other.vlcfg"))));
    }

    // "--force" runs a program of its own beside the first, which hears nothing of it.
    void forceStartsAnotherProgram()
    {
        QVERIFY(m_first);
        Run forced(m_environment, path(QStringLiteral("work")), {QStringLiteral("--force")});
        QVERIFY2(forced.waitFor(QStringLiteral("STARTING EXEC...")), qPrintable(forced.output()));
        QVERIFY(!forced.output().contains(QLatin1String("Another instance")));
        QCOMPARE(forced.windowNames(), QStringList{QStringLiteral("MainWindow_0")});
        QVERIFY2(forced.terminate() == 0, qPrintable(forced.output()));
        QVERIFY2(outOfOrder(forced.output(), {QStringLiteral("DeInit() paramsys"), QStringLiteral("Finished.")})
                     .isEmpty(),
                 qPrintable(forced.output()));
        QCOMPARE(m_first->windowNames(), QStringList({"MainWindow_0", "MainWindow_1"}));
    }

    // A start on a file that cannot be read: its box comes once the window is shown and the
    // event loop runs, and a terminate signal while the box is open ends the program
    // through its shut-down.
    void terminateWhileALoadBoxIsOpen()
    {
        QVERIFY(m_first);
        QFile bad(path(QStringLiteral("work/bad.vlcfg")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a file of the program");
        bad.close();
        Run forced(m_environment, path(QStringLiteral("work")), {QStringLiteral("--force"), QStringLiteral("bad.vlcfg")});
        QVERIFY2(forced.waitFor(QStringLiteral("A box is shown: Error loading file")), qPrintable(forced.output()));
        const QString missing = outOfOrder(forced.output(), {QStringLiteral("MainWindow_0 is titled"),
                                                             QStringLiteral("thread:\"Main\" - STARTING EXEC..."),
                                                             QStringLiteral("A box is shown: Error loading file")});
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" in:\n") + forced.output()));
        QVERIFY2(forced.terminate() == 0, qPrintable(forced.output()));
        QVERIFY2(outOfOrder(forced.output(), {QStringLiteral("A box is shown: Error loading file"),
                                              QStringLiteral("DeInit() paramsys"), QStringLiteral("Finished.")})
                     .isEmpty(),
                 qPrintable(forced.output()));
        QCOMPARE(forced.windowNames(), QStringList{QStringLiteral("MainWindow_0")});
        QCOMPARE(m_first->windowNames(), QStringList({"MainWindow_0", "MainWindow_1"}));
    }

    void quittingRunsTheShutDown()
    {
        QVERIFY(m_first);
        const int exitCode = m_first->terminate();
        QVERIFY2(exitCode == 0, qPrintable(m_first->output()));
        const QString missing = outOfOrder(m_first->output(), {QStringLiteral("thread:\"Main\" - STARTING EXEC..."),
                                                               QStringLiteral("thread:\"Main\" - DeInit() paramsys"),
                                                               QStringLiteral("thread:\"Main\" - Finished.")});
        QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral(" in:\n") + m_first->output()));
        // The lock is gone with the program: the next start is the running instance again.
        QVERIFY(QDir(path(QStringLiteral("runtime"))).entryList(QDir::Files | QDir::System).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWholeProgram)
#include "tst_wholeprogram.moc"

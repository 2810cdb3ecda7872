// The whole program on a real X display, in a home and runtime folder of its own: started
// on the sample from the sample's folder, it logs its start-up in order and shows the
// sample's window (a picture of the screen is kept with the test's output); a second
// start from another folder hands its file over and ends; "--force" starts a second
// program; a terminate signal takes each down through its shut-down.

#include "programrun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QtTest>

using namespace programtest;

namespace {

const char shownSuffix[] = " - Vorlan Standard 3.19.4";
const char notice[] = "Another instance of Vorlan is running.\nActivating existing Vorlan window.\n";

QString titled(const QString& window, const QString& file)
{
    return QStringLiteral("%1 is titled \"%2%3\"").arg(window, file, QLatin1String(shownSuffix));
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

    ProgramFolders m_folders;
    std::unique_ptr<ProgramRun> m_first;

    QString path(const QString& relative) const { return m_folders.path(relative); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folders.isValid());
        QVERIFY2(QFile::exists(QStringLiteral(VORLAN_SAMPLE)), VORLAN_SAMPLE);
        QDir top(path(QString()));
        for (const char* folder : {"work", "samples"})
            QVERIFY(top.mkpath(QLatin1String(folder)));
        QVERIFY(QFile::copy(QStringLiteral(VORLAN_SAMPLE), path(QStringLiteral("samples/sample.vlcfg"))));
        QVERIFY(QFile::copy(QStringLiteral(VORLAN_SAMPLE), path(QStringLiteral("work/other.vlcfg"))));
        QVERIFY(QDir().mkpath(QStringLiteral(VORLAN_ARTEFACTS)));
    }

    void cleanupTestCase()
    {
        m_first.reset();
        if (QTest::currentTestFailed())
            m_folders.keep();
    }

    // Started from the sample's folder with the sample's name alone.
    void startsOnTheSample()
    {
        m_first = std::make_unique<ProgramRun>(m_folders.environment(), path(QStringLiteral("samples")),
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
            QString error;
            image = grabScreen(m_folders.environment(), picture, &error);
            QVERIFY2(!image.isNull(), qPrintable(error));
        } while (colourCount(image) <= 1 && !deadline.hasExpired());
        QVERIFY2(colourCount(image) > 1, "the screen shows nothing");
    }

    // From another folder, with a relative path: the running program opens it in one new window.
    void secondStartHandsItsFileOver()
    {
        QVERIFY(m_first);
        ProgramRun second(m_folders.environment(), path(QStringLiteral("work")), {QStringLiteral("other.vlcfg")});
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
        ProgramRun forced(m_folders.environment(), path(QStringLiteral("work")), {QStringLiteral("--force")});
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
        ProgramRun forced(m_folders.environment(), path(QStringLiteral("work")), {QStringLiteral("--force"), QStringLiteral("bad.vlcfg")});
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

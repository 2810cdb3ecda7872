// vorlan-viewdemo run offscreen on the sample recording: the views of the codes with a
// class are made, shown and grabbed, each code without one is named on stderr and left
// out, and the program ends cleanly (the sanitizers watch the views' whole life).

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestViewDemo : public QObject
{
    Q_OBJECT

    static QString recording() { return QStringLiteral(SAMPLE_DATA_DIR "/sectorial/plate-sdh.vldata"); }

    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };

    static Run run(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VIEWDEMO_TOOL), arguments);
        Run result;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

private slots:
    void initTestCase() { QVERIFY2(QFileInfo::exists(recording()), "the SampleData fixture's recording is missing"); }

    // Codes 2 and 7 have classes; 3 (the tree's code) and 47 (beyond the catalogue) have
    // none. Each built view is grabbed at the size of its widget in the window.
    void grabsTheBuiltKinds()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const Run result = run({QStringLiteral("--grab"), folder.path(), QStringLiteral("--size"),
                                QStringLiteral("800x600"), QStringLiteral("--wait"), QStringLiteral("5000"),
                                recording(), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("7"),
                                QStringLiteral("47")});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QVERIFY2(result.err.contains(QStringLiteral("type 3")), qPrintable(result.err));
        QVERIFY2(result.err.contains(QStringLiteral("type 47")), qPrintable(result.err));
        QVERIFY2(!result.err.contains(QStringLiteral("type 2")) && !result.err.contains(QStringLiteral("type 7")),
                 qPrintable(result.err));
        const QStringList grabs = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        QCOMPARE(grabs, (QStringList{QStringLiteral("view-0-2.png"), QStringLiteral("view-1-7.png")}));
        for (const QString& grab : grabs) {
            const QImage picture(QDir(folder.path()).filePath(grab));
            QVERIFY2(picture.width() >= 160 && picture.height() >= 120, qPrintable(grab));
            QVERIFY2(result.out.contains(QDir(folder.path()).filePath(grab)), qPrintable(result.out));
        }
    }

    // What cannot be shown ends with a message and a status, never a window.
    void refusesWhatItCannotShow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("no type") << QStringList{recording()} << 2;
        QTest::newRow("type not a number") << QStringList{recording(), QStringLiteral("C")} << 2;
        QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/plate.vldata"), QStringLiteral("7")}
                                      << 1;
        QTest::newRow("bad size") << QStringList{QStringLiteral("--size"), QStringLiteral("0x0"), recording(),
                                                 QStringLiteral("7")}
                                  << 2;
    }
    void refusesWhatItCannotShow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        const Run result = run(arguments);
        QCOMPARE(result.status, status);
        QVERIFY(result.err.startsWith(QStringLiteral("vorlan-viewdemo:")));
    }
};

QTEST_MAIN(TestViewDemo)
#include "tst_viewdemo.moc"

// File questions through the replaceable provider, and the save dialog that starts in
// the folder chosen last for the same kind of file.

#include "uitestsupport.h"

#include "ui/branding.h"
#include "ui/filedialogs.h"

#include <QApplication>
#include <QDir>

using namespace hmi::ui;

class TestFileDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<uitest::SettingsSandbox> m_sandbox;
    QList<FileQuestion> m_asked;
    QStringList m_answers;

private slots:
    void initTestCase()
    {
        m_sandbox = std::make_unique<uitest::SettingsSandbox>();
        qApp->setProperty(myFilesPathProperty, QStringLiteral("/home/user/My Vorlan Files"));
        setFileDialogProvider([this](const FileQuestion& question) {
            m_asked << question;
            return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        });
    }
    void cleanupTestCase() { setFileDialogProvider({}); }

    void lastFolderPerKey()
    {
        const QString files = QStringLiteral("/home/user/My Vorlan Files");
        const QString csv = QLatin1String(settingskeys::lastDirectoryCsv);
        const QString reference = QLatin1String(settingskeys::lastDirectoryRefAScan);
        const auto ask = [&](const QString& key, const QString& name) {
            return getSaveFileNameInLastDir(nullptr, name, QStringLiteral("Save to CSV file"),
                                            QStringLiteral("*.csv"), key);
        };

        m_answers << QStringLiteral("/data/exports/frame.csv");
        QCOMPARE(ask(csv, QStringLiteral("frame.csv")), QStringLiteral("/data/exports/frame.csv"));
        QCOMPARE(m_asked.last().kind, FileQuestion::SaveFile);
        QCOMPARE(m_asked.last().startPath, files + QDir::separator() + QStringLiteral("frame.csv"));
        QCOMPARE(m_asked.last().caption, QStringLiteral("Save to CSV file"));
        QCOMPARE(m_asked.last().filter, QStringLiteral("*.csv"));
        QCOMPARE(VlSettings().value(csv).toString(), QStringLiteral("/data/exports"));

        // The same key starts in the new folder; the other key still in its own.
        ask(csv, QStringLiteral("next.csv"));
        QCOMPARE(m_asked.last().startPath, QStringLiteral("/data/exports") + QDir::separator() + "next.csv");
        ask(reference, QStringLiteral("refAScan.csv"));
        QCOMPARE(m_asked.last().startPath, files + QDir::separator() + QStringLiteral("refAScan.csv"));

        // A cancelled question stores nothing.
        QVERIFY(!VlSettings().contains(reference));
        QCOMPARE(VlSettings().value(csv).toString(), QStringLiteral("/data/exports"));
    }

    void openQuestionsGoThroughTheProvider()
    {
        m_answers << QStringLiteral("/pictures/logo.png");
        QCOMPARE(askOpenFileName(nullptr, QStringLiteral("Open File"), QString(), QStringLiteral("*.png")),
                 QStringLiteral("/pictures/logo.png"));
        QCOMPARE(m_asked.last().kind, FileQuestion::OpenFile);
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"

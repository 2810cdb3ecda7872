// The external listing viewer: the lines reach the program as one file, at most eleven
// viewers run at once, and a program that cannot start takes its viewer and file with it.
// A shell script of the test stands in for the viewer program.
#include "widgets/debug/textlistingviewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using hmi::widgets::TextListingViewer;

namespace {

// A script that copies the listing (its last argument) into copyFolder under the listing's
// own name, then waits until it is killed when waits is true.
QString writeViewerScript(const QTemporaryDir& folder, const QString& copyFolder, bool waits)
{
    // The folder has to exist before the script runs, because cp does not create it.
    QDir().mkpath(copyFolder);
    const QString path = folder.filePath(waits ? QStringLiteral("waitingviewer.sh") : QStringLiteral("viewer.sh"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    // The empty loop walks through the arguments and leaves the last one in the variable last. The
    // slash after the folder makes cp keep the listing's own file name, and the quotes allow
    // blanks in both paths.
    QByteArray text = "#!/bin/sh\nfor last; do :; done\ncp \"$last\" \"" + copyFolder.toLocal8Bit() + "/\"\n";
    // exec lets sleep take the place of the shell, so killing the viewer's process ends the sleep
    // too and leaves no child behind.
    if (waits)
        text += "exec sleep 60\n";
    script.write(text);
    script.close();
    // A newly written file is not executable, and the script is started as a program.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
}

QStringList copiesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files);
}

// A file that cannot be opened reads as a marker text and not as empty, since an empty copy is the
// right result for a listing without text.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class TestTextListingViewer : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    void cleanup()
    {
        // A viewer deletes itself once its program has ended, so the list may hold pointers that
        // have become null.
        for (const QPointer<TextListingViewer>& viewer : std::as_const(m_started)) {
            if (viewer)
                viewer->kill();
        }
        // The count is shared by all viewers of the process; waiting for 0 gives the next test all
        // eleven places. The folder goes only after that, when no viewer is running any more.
        QTRY_COMPARE(TextListingViewer::runningCount(), 0u);
        m_started.clear();
        TextListingViewer::setViewerProgram(QString());
        // A failed test leaves its folder on disk, with the script and the copies.
        if (QTest::currentTestFailed())
            m_folder->setAutoRemove(false);
        m_folder.reset();
    }

    void linesReachTheProgramAsOneFile_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("written");
        // The newline stands between lines only; none follows the last one. That is why no lines
        // and one empty line give the same empty file.
        QTest::newRow("two lines") << QStringList{QStringLiteral("digraph g {"), QStringLiteral("}")}
                                   << QByteArray("digraph g {\n}");
        QTest::newRow("no lines") << QStringList() << QByteArray();
        QTest::newRow("one empty line") << QStringList{QString()} << QByteArray();
    }

    void linesReachTheProgramAsOneFile()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, written);
        const QString copies = m_folder->filePath(QStringLiteral("copies"));
        TextListingViewer::setViewerProgram(writeViewerScript(*m_folder, copies, false));

        QPointer<TextListingViewer> viewer = new TextListingViewer(lines);
        QVERIFY(viewer->isAccepted());
        // Asked for now, because the viewer is gone by the time the copy is compared.
        const QString listingFile = viewer->listingFileName();
        QVERIFY(QFile::exists(listingFile));
        // The program ends: the viewer goes, and its temporary file with it.
        QTRY_VERIFY(viewer.isNull());
        // The copy made by the script outlives the listing, so the content can still be checked
        // after the temporary file is removed.
        QCOMPARE(contentsOf(QDir(copies).filePath(QFileInfo(listingFile).fileName())), written);
        QVERIFY(!QFile::exists(listingFile));
        QCOMPARE(TextListingViewer::runningCount(), 0u);
    }

    void atMostElevenRunAtOnce()
    {
        const QString copies = m_folder->filePath(QStringLiteral("copies"));
        TextListingViewer::setViewerProgram(writeViewerScript(*m_folder, copies, true));
        for (unsigned i = 0; i < TextListingViewer::maximumRunning; ++i)
            m_started << new TextListingViewer({QStringLiteral("listing %1").arg(i)});
        // Eleven copies prove that the programs really ran, not just that the viewers were
        // counted.
        QTRY_COMPARE(copiesIn(copies).size(), 11);
        QCOMPARE(TextListingViewer::runningCount(), 11u);

        QPointer<TextListingViewer> twelfth = new TextListingViewer({QStringLiteral("twelfth")});
        // A refused viewer starts no process and takes no place in the count, but it still deletes
        // itself later.
        QVERIFY(!twelfth->isAccepted());
        QCOMPARE(twelfth->state(), QProcess::NotRunning);
        QCOMPARE(TextListingViewer::runningCount(), 11u);
        QTRY_VERIFY(twelfth.isNull());
        // Leaves time for a wrongly started twelfth program to drop its copy.
        QTest::qWait(200);
        QCOMPARE(copiesIn(copies).size(), 11);

        // One program closed: the next listing shows again.
        m_started.first()->kill();
        QTRY_COMPARE(TextListingViewer::runningCount(), 10u);
        m_started << new TextListingViewer({QStringLiteral("after one closed")});
        QVERIFY(m_started.last()->isAccepted());
        const QString shown = QDir(copies).filePath(QFileInfo(m_started.last()->listingFileName()).fileName());
        // The script copies in its own time, so the content is polled until the marker for a
        // missing file gives way to the text.
        QTRY_COMPARE(contentsOf(shown), QByteArray("after one closed"));
        QCOMPARE(TextListingViewer::runningCount(), 11u);
    }

    void aProgramThatCannotStartTakesItsViewerAlong()
    {
        TextListingViewer::setViewerProgram(m_folder->filePath(QStringLiteral("no-such-viewer")));
        QPointer<TextListingViewer> viewer = new TextListingViewer({QStringLiteral("graph")});
        // Accepted only means that a place was free. The failed start shows later and then removes
        // the viewer, its place in the count and its file.
        QVERIFY(viewer->isAccepted());
        const QString listingFile = viewer->listingFileName();
        QTRY_VERIFY(viewer.isNull());
        QCOMPARE(TextListingViewer::runningCount(), 0u);
        QVERIFY(!QFile::exists(listingFile));
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    // The viewers that wait until they are killed; cleanup ends those still alive.
    QList<QPointer<TextListingViewer>> m_started;
};

QTEST_MAIN(TestTextListingViewer)
#include "tst_textlistingviewer.moc"

// Files across main windows: the same file reached by another path (a symbolic link
// among them) is refused, further files open in new windows and a failed one takes its
// window with it, and the sheets stored with a data file come back.

#include "windowtesting.h"

#include "app/hinstrumenttoolbar.h"
#include "app/maintabwidget.h"
#include "layout/hlayoutdoc.h"
#include "model/document/fileworkernode.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>


using namespace windowtest;
using namespace hmi::app;

class TestFileWindows : public WindowFixture
{
    Q_OBJECT

private slots:
    // A file reached through another path to the same file is the same file.
    void sameFileByAnyPathIsRefused()
    {
        const QString path = writeConfig(QStringLiteral("a.vlcfg"));
        QDir().mkpath(pathOf(QStringLiteral("sub")));
        QVERIFY(QFile::link(path, pathOf(QStringLiteral("link.vlcfg"))));
        VorlanMainWindow* window = newWindow();
        QVERIFY(window->openFile(path));
        VorlanMainWindow* other = newWindow();
        for (const char* name : {"a.vlcfg", "sub/../a.vlcfg", "link.vlcfg"}) {
            const QString second = pathOf(QLatin1String(name));
            QVERIFY2(VorlanMainWindow::isFileOpen(second), name);
            m_boxes.clear();
            QVERIFY2(!other->openFile(second), name);
            QCOMPARE(shownBoxes(),
                     QStringList{QStringLiteral("File %1 or a file with the same name is already opened.").arg(second)});
        }
        QVERIFY(!VorlanMainWindow::isFileOpen(pathOf(QStringLiteral("b.vlcfg"))));
        QCOMPARE(openFileCount(), 1);
        QVERIFY(other->currentFileId().isEmpty());
        QCOMPARE(m_host.windows.size(), 2);
    }

    void furtherFilesOpenInNewWindows()
    {
        const QString first = writeConfig(QStringLiteral("a.vlcfg"));
        // The same name in another folder is another file.
        const QString second = writeConfig(QStringLiteral("a.vlcfg"), pathOf(QStringLiteral("other")));
        const QString broken = writeConfig(QStringLiteral("b.vlcfg"));
        patchValue(broken, QStringLiteral("config"), QByteArray("<config"));
        VorlanMainWindow* window = newWindow(first);
        QCOMPARE(openFileCount(), 1);
        const QString firstId = window->currentFileId();
        QVERIFY(window->openFile(second));
        QCOMPARE(m_host.windows.size(), 2);
        QCOMPARE(window->currentFileId(), firstId);
        VorlanMainWindow* added = m_host.windows.last();
        QVERIFY(!added->currentFileId().isEmpty());
        QVERIFY(added->currentFileId() != firstId);
        // A failed load takes its new window with it.
        QVERIFY(!window->openFile(broken));
        QCOMPARE(m_host.windows.size(), 2);
        QCOMPARE(shownBoxes().size(), 1);
        QVERIFY(shownBoxes().first().startsWith(QStringLiteral("Error loading file: ")));
        QCOMPARE(openFileCount(), 2);
    }

    void storedSheetsComeBack()
    {
        const QString path = writeData(QStringLiteral("sheets.vldata"));
        {
            VorlanMainWindow* writer = newWindow(path);
            writer->tabWidget()->slotAddTab();
            writer->tabWidget()->slotAddTab();
            writer->tabWidget()->setTabText(1, QStringLiteral("Welds"));
            const QByteArray xml = writer->tabWidget()->sessionLayout(writer->currentFileId()).toXml();
            m_host.clear();
            patchValue(path, QStringLiteral("sessionLayout"), xml);
        }
        VorlanMainWindow* window = newWindow(path);
        QCOMPARE(window->tabWidget()->count(), 3);
        QCOMPARE(window->tabWidget()->tabText(1), QStringLiteral("Welds"));
        QCOMPARE(window->tabWidget()->currentIndex(), 0);
    }
};

QTEST_MAIN(TestFileWindows)
#include "tst_filewindows.moc"

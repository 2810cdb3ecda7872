// The recent-files list shared by the windows: what is stored, what the menu shows, the
// clear command; and the preferences that every window writes as it goes.

#include "windowtesting.h"

#include "base/filestore.h"
#include "param/prefssection.h"

#include <QAction>
#include <QDomDocument>
#include <QFile>
#include <QMenu>

using namespace windowtest;
using namespace hmi::app;

// Checks the recent-files list from both sides, as stored in the settings and as shown in a
// window's menu, and then the writing of the preferences when a window is destroyed. The list
// tests create empty files, add their paths to a window and compare stored() with shown(), which
// may differ because a stored path without a file is not shown. The preference tests create and
// delete windows to cause a write and read the settings after each one, so the order of changes
// and deletions is what they test.
class TestRecentFiles : public WindowFixture
{
    Q_OBJECT

    // Names of the test folder's files; a name that starts with "C:" stays as it is.
    QString full(const QString& name) const
    {
        return name.startsWith(QLatin1String("C:")) ? name : pathOf(name);
    }
    // The files stay empty, which is enough here: the paths are added to the list without the
    // files being loaded.
    void create(const QStringList& names) const
    {
        for (const QString& name : names) {
            QFile file(full(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    // Opens the settings anew on each call, so the result is what was stored and not a copy held
    // by a window.
    QStringList stored() const
    {
        hmi::ui::VlSettings settings;
        return settings.value(QStringLiteral("recentFileList")).toStringList();
    }
    // Collects the texts of the visible entries in menu order. An entry whose path does not fit
    // its text adds an extra "wrong data" line, so the caller's comparison fails and shows the
    // path.
    static QStringList shown(VorlanMainWindow* window)
    {
        QStringList texts;
        for (QAction* entry : window->recentFileActions()) {
            if (entry->isVisible()) {
                texts << entry->text();
                // Everything after the first blank is the name, with "&&" turned back into "&":
                // "&1 R&&D.vldata" gives "R&D.vldata", which must be the file name of the stored
                // path. Names with blanks stay whole, as section() runs to the end.
                if (QFileInfo(entry->data().toString()).fileName() != entry->text().section(QLatin1Char(' '), 1).replace(QStringLiteral("&&"), QStringLiteral("&")))
                    texts << QStringLiteral("wrong data: ") + entry->data().toString();
            }
        }
        return texts;
    }

private slots:
    void listRules_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("removedAfter");
        QTest::addColumn<QStringList>("expectStored");
        QTest::addColumn<QStringList>("expectShown");
        // Adding a, b, c and a again gives a, c, b: the second a replaces the first one instead of
        // standing next to it.
        QTest::newRow("added again moves to the front")
            << QStringList{"a.vldata", "b.vlcfg", "c.vldata"} << QStringList{"a.vldata", "b.vlcfg", "c.vldata", "a.vldata"}
            << QStringList{} << QStringList{"a.vldata", "c.vldata", "b.vlcfg"}
            << QStringList{"&1 a.vldata", "&2 c.vldata", "&3 b.vlcfg"};
        QStringList eleven;
        for (int i = 0; i < 11; ++i)
            eleven << QStringLiteral("f%1.vlcfg").arg(i);
        QStringList newestTen;
        QStringList newestTenShown;
        // Runs from f10 down to f1, newest first, so f0 is the one left out. The number is 11 - i:
        // f10 gets "&1" and f2 gets "&9", while f1 would get "&10", which is corrected below.
        for (int i = 10; i > 0; --i) {
            newestTen << eleven.at(i);
            newestTenShown << QStringLiteral("&%1 %2").arg(11 - i).arg(eleven.at(i));
        }
        // The tenth takes its mnemonic on its last digit, not the first entry's 1.
        newestTenShown.last() = QStringLiteral("1&0 ") + eleven.at(1);
        QTest::newRow("an eleventh pushes the oldest out") << eleven << eleven << QStringList{} << newestTen
                                                          << newestTenShown;
        // b is the newer entry and stays first in the settings, but a is shown as number 1: the
        // menu numbers what it shows, not what is stored.
        QTest::newRow("a deleted file stays stored, unshown")
            << QStringList{"a.vldata", "b.vldata"} << QStringList{"a.vldata", "b.vldata"} << QStringList{"b.vldata"}
            << QStringList{"b.vldata", "a.vldata"} << QStringList{"&1 a.vldata"};
        // Letter case and separators make distinct entries; a path on no present drive is
        // kept and not shown.
        QTest::newRow("case, separators and drives")
            << QStringList{"a.vldata"} << QStringList{"a.vldata", "A.vldata", "C:\\files\\a.vldata", "C:/files/a.vldata"}
            << QStringList{} << QStringList{"C:/files/a.vldata", "C:\\files\\a.vldata", "A.vldata", "a.vldata"}
            << QStringList{"&1 a.vldata"};
        // Qt menus take a single "&" as the mark of a mnemonic, so the one in the name has to be
        // doubled in the text while the stored path keeps it single.
        QTest::newRow("an ampersand in a name is no mnemonic")
            << QStringList{"R&D.vldata"} << QStringList{"R&D.vldata"} << QStringList{} << QStringList{"R&D.vldata"}
            << QStringList{"&1 R&&D.vldata"};
    }
    void listRules()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, added);
        QFETCH(QStringList, removedAfter);
        QFETCH(QStringList, expectStored);
        QFETCH(QStringList, expectShown);
        create(existing);
        VorlanMainWindow* window = newWindow();
        // Nothing has been added yet, so the menu must start disabled; this also shows that no
        // entries are left from an earlier row.
        QVERIFY(!window->recentFilesMenu()->isEnabled());
        for (const QString& name : added)
            window->addRecentFile(full(name));
        for (const QString& name : removedAfter)
            QVERIFY(QFile::remove(full(name)));
        // The files were deleted without the window taking part, so it has to be told to look at
        // the disk again.
        window->updateRecentFileActions();
        QStringList expected;
        for (const QString& name : expectStored)
            expected << full(name);
        QCOMPARE(stored(), expected);
        QCOMPARE(shown(window), expectShown);
        QCOMPARE(window->recentFilesMenu()->isEnabled(), !expectShown.isEmpty());
    }

    // Works only because the path stays in the settings while its file is gone: the first window
    // hides the entry, and a window made after the file is back shows it with no further
    // addRecentFile.
    void aFileThatComesBackIsShownAgain()
    {
        create({QStringLiteral("a.vldata")});
        VorlanMainWindow* window = newWindow();
        window->addRecentFile(pathOf(QStringLiteral("a.vldata")));
        QVERIFY(QFile::remove(pathOf(QStringLiteral("a.vldata"))));
        window->updateRecentFileActions();
        QCOMPARE(shown(window), QStringList());
        QVERIFY(!window->recentFilesMenu()->isEnabled());
        create({QStringLiteral("a.vldata")});
        // Every new window reads the list afresh.
        QCOMPARE(shown(newWindow()), QStringList{QStringLiteral("&1 a.vldata")});
    }

    void clearingTheHistoryHidesEveryEntry()
    {
        create({QStringLiteral("a.vldata"), QStringLiteral("b.vlcfg")});
        VorlanMainWindow* window = newWindow();
        window->addRecentFile(pathOf(QStringLiteral("a.vldata")));
        window->addRecentFile(pathOf(QStringLiteral("b.vlcfg")));
        QCOMPARE(shown(window).size(), 2);
        window->actionRegistry()->action(QStringLiteral("file_clearfilehistory"))->trigger();
        // Waits with the event loop running, so the command may finish after trigger() has
        // returned.
        QTRY_VERIFY(!window->recentFilesMenu()->isEnabled());
        QCOMPARE(shown(window), QStringList());
        // The stored list has to be empty as well, or the next window would bring the entries
        // back.
        QCOMPARE(stored(), QStringList());
    }

    // Each window writes the one preferences section as it is when the window goes.
    void preferencesAreWrittenWhenAWindowGoes()
    {
        const QString key = QLatin1String(hmi::param::PrefsSectionBase::settingsKey);
        VorlanMainWindow* first = newWindow();
        VorlanMainWindow* second = newWindow();
        // Creating windows must not write the section, otherwise the value read after the first
        // deletion would prove nothing.
        QCOMPARE(QSettings().value(key).toByteArray(), QByteArray());
        setPreference(QStringLiteral("unitSystem"), 1);
        // The second window is still open, so the write belongs to each window that goes and not
        // to the last one alone.
        delete first;
        const QByteArray written = QSettings().value(key).toByteArray();
        QVERIFY(written.contains("<"));
        setPreference(QStringLiteral("unitSystem"), 0);
        delete second;
        const QByteArray again = QSettings().value(key).toByteArray();
        QVERIFY(!again.isEmpty());
        // unitSystem was 1 at the first write and 0 at the second. Equal documents would mean that
        // the second window wrote nothing or wrote an outdated state.
        QVERIFY(again != written);
    }
    // A stored value the program refuses is written back as it was stored when a window
    // goes, next to the values that were taken: the defaults never replace the user's.
    void refusedPreferencesAreWrittenBackAsStored()
    {
        const QString key = QLatin1String(hmi::param::PrefsSectionBase::settingsKey);
        // Reads the value attribute of one preference straight from the stored XML, without the
        // program's own loading. A missing element gives an empty string, which matches none of
        // the expected values.
        const auto storedValue = [](const QByteArray& document, const QString& name) {
            QDomDocument dom;
            dom.setContent(document);
            return dom.documentElement().firstChildElement(name).attribute(QStringLiteral("value"));
        };
        QDomDocument document;
        {
            ParamSysLocker locker;
            // Starting from the program's own document keeps every other preference valid, so the
            // two values changed below are the only differences.
            document.setContent(hmi::model::rootSectionNode()->preferencesDocument());
        }
        QDomElement root = document.documentElement();
        // 99 is a value the program refuses for this preference, while the 40 set next is one it
        // accepts; the test needs one of each in the same document.
        root.firstChildElement(QStringLiteral("partRepeatCount")).setAttribute(QStringLiteral("value"), 99);
        root.firstChildElement(QStringLiteral("sceneDetailLevel")).setAttribute(QStringLiteral("value"), 40);
        QSettings().setValue(key, document.toByteArray(1));
        {
            ParamSysLocker locker;
            // Loads what was just put in the settings. The lock ends with this block, before the
            // wait for the message box runs the event loop.
            hmi::model::rootSectionNode()->loadPreferences(QSharedPointer<hmi::FileStore>::create());
        }
        QCOMPARE(preference(QStringLiteral("sceneDetailLevel"))->toVariant().toInt(), 40);
        // The refused 99 is not in use; the preference stands at 1. That 1 is what must not reach
        // the settings later.
        QCOMPARE(preference(QStringLiteral("partRepeatCount"))->toVariant().toInt(), 1);
        QTRY_COMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().contains(QLatin1String("partRepeatCount")));
        // A window is made only to be destroyed, since its going is what writes the preferences.
        delete newWindow();
        const QByteArray written = QSettings().value(key).toByteArray();
        // Written as 99 although 1 is in use, so the refused text must have been kept since
        // loading.
        QCOMPARE(storedValue(written, QStringLiteral("partRepeatCount")), QStringLiteral("99"));
        QCOMPARE(storedValue(written, QStringLiteral("sceneDetailLevel")), QStringLiteral("40"));
        // Set by the user, the preference is written as set.
        setPreference(QStringLiteral("partRepeatCount"), 5);
        // Once the user has set a value, the kept 99 no longer counts and the 5 is written.
        delete newWindow();
        QCOMPARE(storedValue(QSettings().value(key).toByteArray(), QStringLiteral("partRepeatCount")),
                 QStringLiteral("5"));
        // Preferences are set without a window and outlive those deleted here, so the test does
        // not leave its 5 and 40 behind.
        setPreference(QStringLiteral("partRepeatCount"), 1);
        setPreference(QStringLiteral("sceneDetailLevel"), 30);
    }
};

QTEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"

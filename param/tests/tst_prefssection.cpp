/*
 * Checks how a preferences section loads and saves its values, which can come from a file at a
 * fixed path, from a document in QSettings, or from neither. Each test plants one or both sources,
 * loads a new section and checks the values taken, what remains on disk and in the settings, and
 * which message boxes came up. The boxes are collected in m_boxes by a presenter that
 * initTestCase() installs once, while init() empties the sources and the list before every test. A
 * box may arrive after the load has returned, so the tests run the event loop before they count.
 */
#include "param/prefsleaves.h"
#include "param/prefssection.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include "base/appmessagebox.h"
#include "base/filestore.h"
#include "base/messagebox.h"

#include <QtTest>

#include <QApplication>

using namespace hmi;
using namespace hmi::param;

namespace {
QSharedPointer<FileStore> store()
{
    return QSharedPointer<FileStore>::create();
}

// A preference with limits, as the program's sections have them.
class Level : public IntLeaf
{
public:
    // The name must match the element that prefsDocument() writes, and the 0 is what a refused
    // value falls back to.
    Level(Param* parent)
        : IntLeaf(parent, QStringLiteral("level"), 0)
    {
    }
    // With this limit the tests' stored 3 is taken and their 99 is refused.
    qint32 maximum() const override { return 10; }
};

// prefsDocument(1, 3) gives unitSystem 1 and level 3. The numbers go in unchecked, so a document
// can hold a level beyond the limit.
QByteArray prefsDocument(int unitSystem, int level)
{
    return QStringLiteral("<prefs>\n <unitSystem value=\"%1\"/>\n <level value=\"%2\"/>\n</prefs>\n")
        .arg(unitSystem)
        .arg(level)
        .toUtf8();
}
} // namespace

class TestPrefsSection : public QObject
{
    Q_OBJECT

    QStringList m_boxes;

private slots:
    void initTestCase()
    {
        // Writable locations that QStandardPaths hands out from here on lie in test directories,
        // so this comes before any path is asked for.
        QStandardPaths::setTestModeEnabled(true);
        registerParamCore();
        // Recording the text and answering Ok at once keeps a test from blocking on a dialog that
        // nobody closes.
        setMessageBoxPresenter([this](AppMessageBox& box) {
            m_boxes << box.text();
            return int(QMessageBox::Ok);
        });
    }
    void init()
    {
        // Both sources are emptied, because a file or a stored document left by one test would be
        // loaded by the next.
        QSettings().clear();
        QFile::remove(PrefsSectionBase::preferencesFilePath());
        QDir().mkpath(QFileInfo(PrefsSectionBase::preferencesFilePath()).path());
        m_boxes.clear();
    }

    // Loading alone must not write to the settings: with no source the key is still absent
    // afterwards.
    void firstStartKeepsTheDefaults()
    {
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        prefs.loadPreferences(store());
        QCOMPARE(prefs.unitSystem().value(), 0);
        QVERIFY(!QSettings().contains(QLatin1String(PrefsSectionBase::settingsKey)));
    }

    void saveAndLoadRoundTrip()
    {
        {
            // This section is destroyed before the second one is made, so the 1 read below can
            // only come from what was saved.
            PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
            prefs.unitSystem().setValue(1);
            prefs.savePreferences();
        }
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        // The spy is attached before the load, as it would otherwise miss the change from 0 to 1.
        QSignalSpy changed(&prefs.unitSystem(), &Param::signalChanged);
        prefs.loadPreferences(store());
        QCOMPARE(prefs.unitSystem().value(), 1);
        QCOMPARE(changed.count(), 1); // delivered by the load itself
    }

    void aFileIsConsumedOnceRead()
    {
        const QString path = PrefsSectionBase::preferencesFilePath();
        FileStore().write(path, "<prefs>\n <unitSystem value=\"1\"/>\n</prefs>\n");
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        prefs.loadPreferences(store());
        QCOMPARE(prefs.unitSystem().value(), 1);
        QVERIFY(!QFile::exists(path));
        prefs.savePreferences();
        QVERIFY(!QFile::exists(path)); // saved to the settings store, not to a file
        QVERIFY(QSettings().contains(QLatin1String(PrefsSectionBase::settingsKey)));
    }

    void aBadFileIsKeptAndReported()
    {
        const QString path = PrefsSectionBase::preferencesFilePath();
        // The unitSystem element is never closed, so the document is malformed even though the
        // value in it would be valid.
        FileStore().write(path, "<prefs><unitSystem value=\"1\"></prefs>");
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        prefs.loadPreferences(store());
        QCOMPARE(prefs.unitSystem().value(), 0);
        QVERIFY(QFile::exists(path)); // the user's preferences are not thrown away
        QTRY_VERIFY(!m_boxes.isEmpty());
        // The wait above ends at the first box. These 50 ms give a second one time to appear, so
        // that a double report fails the count.
        QTest::qWait(50);
        QVERIFY2(m_boxes.size() == 1, qPrintable(m_boxes.join(QLatin1String(" | "))));
    }

    // A refused value falls back alone and is reported once, with the document's other
    // values taken; saving writes it back as it was stored. A file with a refused value
    // is also set aside, so that it is read this once.
    void refusedPreferencesAreReportedOnce_data()
    {
        QTest::addColumn<int>("fileLevel"); // -1: no file
        QTest::addColumn<int>("storedLevel");
        QTest::addColumn<int>("unitSystem");
        QTest::addColumn<int>("level");
        // The file says 2 and 99, the store 1 and 3. The file wins as a whole: unitSystem becomes
        // 2, and the refused level falls back to the default 0, not to the stored 3.
        QTest::newRow("refused file, stored preferences") << 99 << 3 << 2 << 0;
        QTest::newRow("refused file, nothing stored") << 99 << -1 << 2 << 0;
        QTest::newRow("refused stored preferences") << -1 << 99 << 1 << 0;
    }
    void refusedPreferencesAreReportedOnce()
    {
        QFETCH(int, fileLevel);
        QFETCH(int, storedLevel);
        QFETCH(int, unitSystem);
        QFETCH(int, level);
        const QString path = PrefsSectionBase::preferencesFilePath();
        const QString aside = PrefsSectionBase::refusedFilePath();
        // init() does not remove this file, so the test does so itself, here and at its end.
        QFile::remove(aside);
        // The stored document has unitSystem 1 and the file has 2, so the value read tells which
        // source was used.
        if (storedLevel >= 0)
            QSettings().setValue(QLatin1String(PrefsSectionBase::settingsKey), prefsDocument(1, storedLevel));
        const QByteArray file = prefsDocument(2, fileLevel);
        if (fileLevel >= 0)
            FileStore().write(path, file);
        {
            PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
            // The leaf must exist before the load to receive its value. Declared after the
            // section, it is also destroyed before its parent.
            Level levelLeaf(&prefs);
            prefs.loadPreferences(store());
            QCOMPARE(prefs.unitSystem().value(), unitSystem);
            QCOMPARE(levelLeaf.value(), level);
            QTRY_COMPARE(m_boxes.size(), 1);
            QVERIFY(prefs.preferencesDocument().contains("<level value=\"99\"/>"));
        }
        if (fileLevel >= 0) {
            // Read once: the next start takes the stored preferences without a word.
            PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
            Level levelLeaf(&prefs);
            prefs.loadPreferences(store());
            // Where 3 was stored, the second start gives 1 and 3. Where nothing was stored, it
            // gives the defaults 0 and 0.
            QCOMPARE(prefs.unitSystem().value(), storedLevel >= 0 ? 1 : 0);
            QCOMPARE(levelLeaf.value(), qMax(storedLevel, 0));
            QCOMPARE(FileStore().read(aside), file);
        }
        // The list was not cleared between the two starts, so a report from the second would make
        // the count 2.
        QTest::qWait(50);
        QVERIFY2(m_boxes.size() == 1, qPrintable(m_boxes.join(QLatin1String(" | "))));
        QVERIFY(!QFile::exists(path));
        QFile::remove(aside);
    }

    // A stored text that names no value of its set falls back and is reported as a number
    // beyond its limits is, with the file's own text, and kept as stored.
    void unnamedValuesAreReported_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("taken");
        QTest::addColumn<bool>("named");
        QTest::newRow("a name") << QStringLiteral("Black") << 1 << true;
        QTest::newRow("a number") << QStringLiteral("7") << 0 << false;
        QTest::newRow("a name of no value") << QStringLiteral("Grey") << 0 << false;
    }
    void unnamedValuesAreReported()
    {
        QFETCH(QString, text);
        QFETCH(int, taken);
        QFETCH(bool, named);
        const QString document = QStringLiteral("<prefs>\n <uiPalette value=\"%1\"/>\n</prefs>\n").arg(text);
        QSettings().setValue(QLatin1String(PrefsSectionBase::settingsKey), document.toUtf8());
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        BackgroundModeLeaf palette(&prefs, QStringLiteral("uiPalette"));
        prefs.loadPreferences(store());
        {
            // The lock ends with this block and is not held while the wait below runs the event
            // loop.
            ParamSysLocker locker;
            QCOMPARE(int(palette.value()), taken);
        }
        // A fixed wait is needed for the row that expects no box: a retrying check for 0 would
        // pass at once.
        QTest::qWait(50);
        if (!named) {
            QCOMPARE(m_boxes.size(), 1);
            QVERIFY2(m_boxes.first().contains(QLatin1String("uiPalette")), qPrintable(m_boxes.first()));
            QVERIFY(prefs.preferencesDocument().contains(QStringLiteral("<uiPalette value=\"%1\"/>").arg(text).toUtf8()));
        } else {
            QCOMPARE(m_boxes.size(), 0);
        }
    }

    // A stored document the section cannot read at all is kept aside before the defaults
    // are saved over it.
    void anUnreadableStoredDocumentIsKeptAside()
    {
        const QByteArray broken("<prefs><unitSystem value=\"1\"></prefs>");
        QSettings().setValue(QLatin1String(PrefsSectionBase::settingsKey), broken);
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        prefs.loadPreferences(store());
        QCOMPARE(prefs.unitSystem().value(), 0);
        // This save would overwrite the only copy of the broken text, which must by then be under
        // the second key.
        prefs.savePreferences();
        QCOMPARE(QSettings().value(QLatin1String(PrefsSectionBase::unreadableSettingsKey)).toByteArray(), broken);
        QTRY_COMPARE(m_boxes.size(), 1);
    }

    // The unit system has three values; any other is refused when it is delivered.
    void unitSystemHasThreeValues_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("taken");
        // -1 and 3 lie just outside the accepted range of 0 to 2.
        QTest::newRow("-1") << -1 << false;
        QTest::newRow("0") << 0 << true;
        QTest::newRow("2") << 2 << true;
        QTest::newRow("3") << 3 << false;
        QTest::newRow("7") << 7 << false;
    }
    void unitSystemHasThreeValues()
    {
        QFETCH(int, value);
        QFETCH(bool, taken);
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        {
            ParamSysLocker locker;
            // Starting from 1 makes the outcomes distinct: a refused 3 leaves 1, whereas 0 and 2
            // replace it.
            prefs.unitSystem().setValue(1);
        }
        {
            ParamSysLocker locker;
            prefs.unitSystem().setValue(value);
        }
        ParamSysLocker locker(true);
        QCOMPARE(prefs.unitSystem().value(), taken ? value : 1);
    }

    // A file that cannot be read stays for the user to mend, but the stored preferences
    // apply meanwhile: the defaults would replace them in the store at exit.
    void anUnreadableFileLeavesTheStoredPreferences()
    {
        const QString path = PrefsSectionBase::preferencesFilePath();
        // The broken file says 0 and both defaults are 0, so reading 1 and 3 proves that the store
        // was used.
        QSettings().setValue(QLatin1String(PrefsSectionBase::settingsKey), prefsDocument(1, 3));
        FileStore().write(path, "<prefs><unitSystem value=\"0\"></prefs>");
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        Level level(&prefs);
        prefs.loadPreferences(store());
        QCOMPARE(prefs.unitSystem().value(), 1);
        QCOMPARE(level.value(), 3);
        QVERIFY(QFile::exists(path));
        QTRY_COMPARE(m_boxes.size(), 1);
    }

    void aFileInTheWorkingDirectoryIsIgnored()
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // The document is well formed, so only its place can be the reason that it is ignored.
        FileStore().write(dir.filePath(QStringLiteral("prefs.xml")), "<prefs><unitSystem value=\"1\"/></prefs>");
        PrefsSectionBase prefs(nullptr, QStringLiteral("prefs"));
        prefs.loadPreferences(store());
        // A failing check returns from the function at once, so the working directory is restored
        // before the first one.
        QDir::setCurrent(previous);
        QCOMPARE(prefs.unitSystem().value(), 0);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("prefs.xml"))));
    }

    void theSectionComesAndGoesWithTheTree()
    {
        Param root(nullptr, QStringLiteral("System"));
        Param* section = createRootSection(&root, QStringLiteral("prefs"));
        QCOMPARE(rootSection(), section);
        QCOMPARE(section->parentParam(), &root);
        QVERIFY(dynamic_cast<PrefsSectionBase*>(section));
        // Destroying the section must both clear rootSection() and take the child out of the tree
        // while the root is still alive.
        destroyRootSection();
        QCOMPARE(rootSection(), nullptr);
        QCOMPARE(root.childCount(), 0);
    }
};

// The application object made here provides the event loop that the waits depend on.
QTEST_MAIN(TestPrefsSection)
#include "tst_prefssection.moc"

/*
 * Tests preference leaves for language, background, unit factor, dependent choice and migrated
 * choice, both through their values and through the effects those values have. A ParamSysLocker
 * groups changes into one transaction: a test either lets the scope end, which commits or refuses
 * the changes, or calls discardPending first to drop them. Language tests look at the translation
 * actually active in the application, which outlives a single test. Message boxes are caught by a
 * presenter installed in initTestCase and collected in m_boxes, so tests that count boxes clear
 * that list first.
 */
#include "param/paramsys.h"
#include "param/prefsleaves.h"
#include "param/startup.h"
#include "param/xmlcontext.h"

#include "base/appmessagebox.h"
#include "base/logger.h"
#include "base/messagebox.h"

#include <QtTest>

#include <QApplication>
#include <QDomDocument>
#include <QTranslator>

using namespace hmi;
using namespace hmi::param;

namespace {
// These values are indexes into the table behind languageCode. French is deliberately the one
// without a translation, so choosing it exercises the failure path.
const UiLanguage french = UiLanguage(1);
const UiLanguage german = UiLanguage(2);
const UiLanguage spanish = UiLanguage(3);

// Translated by the test's own translations: "Sonde" in German, "Sonda" in Spanish.
QString probe()
{
    // When no installed translator knows this context and text, translate returns the source text,
    // so a result of "probe" means that neither German nor Spanish is active.
    return QCoreApplication::translate("tst_prefsleaves", "probe");
}

// Runs before main, so before the QApplication exists.
const QString directoryBeforeTheApplication = LanguageLeaf::translationsDirectory();

// A leaf whose values above 10 are refused.
class Limited : public IntLeaf
{
public:
    using IntLeaf::IntLeaf;
    qint32 maximum() const override { return 10; }
};
} // namespace

class TestPrefsLeaves : public QObject
{
    Q_OBJECT

    QStringList m_boxes;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        setLogLevel(LogCritical);
        registerParamCore();
        // Answers Ok at once instead of showing a dialog, so a test run never waits for a user.
        setMessageBoxPresenter([this](AppMessageBox& box) {
            m_boxes << box.text();
            return int(QMessageBox::Ok);
        });
    }

    void languageCodes()
    {
        QCOMPARE(languageCode(0), QStringLiteral("en"));
        // The table has 12 entries, so 11 is the last valid index; 12 and -1 lie just outside it
        // and give a null string.
        QVERIFY(!languageCode(11).isEmpty());
        QVERIFY(languageCode(12).isNull());
        QVERIFY(languageCode(-1).isNull());
        int fiveCharacters = 0;
        for (int i = 0; i < 12; ++i)
            fiveCharacters += languageCode(i).size() == 5 ? 1 : 0;
        QCOMPARE(fiveCharacters, 2);
    }

    void languagesLoadOnlyFromTheProgramsFolders()
    {
        // Valid translations lying in the working directory are never picked up.
        QTemporaryDir dir;
        // The German file is copied under French names. If the leaf looked in the working
        // directory, choosing French would succeed and probe() would return "Sonde".
        for (const QString& prefix : {QStringLiteral("vorlan_"), QStringLiteral("qtbase_")}) {
            QVERIFY(QFile::copy(QStringLiteral(":/translations/vorlan_de.qm"), dir.filePath(prefix + "fr.qm")));
            QTranslator decoy;
            // Proves that the copy is loadable, so the later failure comes from where the file
            // lies and not from its content.
            QVERIFY(decoy.load(prefix + "fr", dir.path()));
        }
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        m_boxes.clear();
        LanguageLeaf language(nullptr, QStringLiteral("language"));
        QVERIFY(language.applyLanguage()); // English needs no file
        // The value is accepted although its translation cannot be loaded; the failure shows only
        // in appliedLanguage and in a message box.
        QVERIFY(language.setValue(french));
        QDir::setCurrent(previous);
        QCOMPARE(probe(), QStringLiteral("probe"));
        QCOMPARE(language.appliedLanguage(), QStringLiteral("en"));
        // The box appears from the event loop after setValue has returned, so the check has to
        // keep processing events until it arrives.
        QTRY_COMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().contains(QLatin1String("fr")));
        // An index outside the table loads nothing and says so only in the log.
        {
            ParamSysLocker locker;
            language.setValue(UiLanguage(40));
            // applyLanguage works on the value still pending in this transaction, here 40, and
            // reports the failure through its result.
            QVERIFY(!language.applyLanguage());
            ParamSys::discardPending();
        }
        // Gives a delayed box time to appear; the count must still be the 1 from the French
        // attempt.
        QTest::qWait(20);
        QVERIFY2(m_boxes.size() == 1, qPrintable(m_boxes.join(QLatin1String(" | "))));
    }

    void translationsLieBesideTheProgram()
    {
        const QString directory = LanguageLeaf::translationsDirectory();
        // A program in /opt/app/bin gives /opt/app/share/vorlan/translations, because cleanPath
        // resolves the "..".
        QCOMPARE(directory,
                 QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vorlan/translations")));
        // Before the application object exists as well, never the working directory.
        QCOMPARE(directoryBeforeTheApplication, directory);
    }

    void aFailedLoadKeepsTheLanguageShown()
    {
        m_boxes.clear();
        LanguageLeaf language(nullptr, QStringLiteral("language"));
        QVERIFY(language.setValue(german));
        QCOMPARE(language.appliedLanguage(), QStringLiteral("de"));
        QCOMPARE(probe(), QStringLiteral("Sonde"));
        QVERIFY(language.setValue(french)); // there is no French translation
        QCOMPARE(language.appliedLanguage(), QStringLiteral("de"));
        QCOMPARE(probe(), QStringLiteral("Sonde"));
        QTRY_COMPARE(m_boxes.size(), 1);
        // The message names the language that stays in use, not just the one that failed.
        QVERIFY2(m_boxes.first().contains(QLatin1String("(de)")), qPrintable(m_boxes.first()));
    }

    // The program follows the committed language only.
    void languagesChangeWithTheirTransaction_data()
    {
        QTest::addColumn<bool>("appliedEarly");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::newRow("committed") << false << false << "Sonda";
        QTest::newRow("refused") << false << true << "Sonde";
        QTest::newRow("applied early, committed") << true << false << "Sonda";
        QTest::newRow("applied early, refused") << true << true << "Sonde";
    }
    void languagesChangeWithTheirTransaction()
    {
        QFETCH(bool, appliedEarly);
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        m_boxes.clear();
        // The initial value alone must bring German in, since the row before may have left Spanish
        // active.
        LanguageLeaf language(nullptr, QStringLiteral("language"), german);
        QCOMPARE(probe(), QStringLiteral("Sonde"));
        Limited other(nullptr, QStringLiteral("other"));
        {
            ParamSysLocker locker;
            QVERIFY(language.setValue(spanish));
            QCOMPARE(probe(), QStringLiteral("Sonde")); // not before the commit
            if (appliedEarly) {
                // Applies the pending Spanish ahead of the commit. In the refused row this has to
                // be undone when the transaction ends.
                QVERIFY(language.applyLanguage());
                QCOMPARE(probe(), QStringLiteral("Sonda"));
            }
            if (refused)
                other.setValue(99);
        }
        QCOMPARE(probe(), shown);
        QCOMPARE(language.appliedLanguage(), QLatin1String(refused ? "de" : "es"));
        QCOMPARE(language.value(), refused ? german : spanish);
        // Neither a commit nor a refusal may raise a box, and a delayed one would only show up
        // after events have run.
        QTest::qWait(20);
        QVERIFY(m_boxes.isEmpty());
    }

    void backgroundAndFactors()
    {
        ParamSysLocker locker;
        BackgroundModeLeaf background(nullptr, QStringLiteral("background"));
        // The colours read as alpha, red, green, blue: mode 0 is opaque white with an opaque black
        // foreground, toggling makes the background black, and mode 2 makes both fully
        // transparent.
        QCOMPARE(background.background().rgba(), 0xffffffffu);
        QCOMPARE(background.foreground().rgba(), 0xff000000u);
        background.toggle();
        QCOMPARE(background.background().rgba(), 0xff000000u);
        background.toggle();
        QCOMPARE(int(background.value()), 0);
        background.setValue(BackgroundMode(2));
        QCOMPARE(background.background().rgba(), 0u);
        QCOMPARE(background.foreground().rgba(), 0u);

        UnitFactorLeaf factor(nullptr, QStringLiteral("factor"));
        QCOMPARE(factor.unitFactor(), 1.0);
        factor.setValue(PrefsUnitFactorEnum(2));
        QCOMPARE(factor.unitFactor(), 25.4);
        // The leaves are declared after the locker and so destroyed before it; their pending
        // values are dropped while they still exist.
        ParamSys::discardPending();
    }

    void dependentChoices()
    {
        ParamSysLocker locker;
        ValueLeaf<PrefsChoiceEnum> choice(nullptr, QStringLiteral("choice"));
        DependentChoiceLeaf dependent(nullptr, QStringLiteral("dependent"), &choice);
        QCOMPARE(int(dependent.value()), 1);
        dependent.setValue(PrefsDependentEnum(0));
        QVERIFY(dependent.isInEffect());
        // Choice 3 does not allow the dependent value 0, so it moves to 1. Under choice 4 a value
        // of 2 stays, while a 0 set afterwards is kept but is not in effect.
        choice.setValue(PrefsChoiceEnum(3));
        QCOMPARE(int(dependent.value()), 1);
        dependent.setValue(PrefsDependentEnum(2));
        choice.setValue(PrefsChoiceEnum(4));
        QCOMPARE(int(dependent.value()), 2); // only 0 is switched on
        dependent.setValue(PrefsDependentEnum(0));
        QVERIFY(!dependent.isInEffect());
        ParamSys::discardPending();
    }

    void olderTextsAreMigrated()
    {
        ParamSysLocker locker;
        Param prefs(nullptr, QStringLiteral("prefs"));
        // Starts at 2 so that the 1 expected below can only come from the migrated text.
        MigratedChoiceLeaf migrated(&prefs, QStringLiteral("migrated"), PrefsMigratedEnum(2));
        XmlContext old;
        old.setContent(QStringLiteral("<prefs><migrated version=\"2\" value=\"%1\"/></prefs>")
                           .arg(QLatin1String(MigratedChoiceLeaf::olderTexts[1]))
                           .toUtf8());
        old.restore(&prefs);
        QCOMPARE(int(migrated.value()), 1);
        // Writing uses the current version 3, even though the value was read from version 2.
        QVERIFY(XmlContext(&prefs, XmlContext::Plain).text().contains("version=\"3\""));
        XmlContext current;
        current.setContent("<prefs><migrated version=\"3\" value=\"on\"/></prefs>");
        // Moves the value away from the migrated 1, so an unchanged 2 shows that the unknown text
        // was not taken over.
        migrated.setValue(PrefsMigratedEnum(2));
        current.restore(&prefs); // "on" is no name of the current version
        QCOMPARE(int(migrated.value()), 2);
        // Read by the leaf itself, a negative version is a version far above the current
        // one, not an old form whose texts would be migrated.
        QDomDocument negative;
        negative.setContent(QStringLiteral("<migrated version=\"-1\" value=\"on\"/>"));
        // Whether the leaf throws or not is left open; what counts is that the value stays 2.
        try {
            migrated.fromXml(negative.documentElement());
        } catch (const hmi::Exception&) {
        }
        QCOMPARE(int(migrated.value()), 2);
        ParamSys::discardPending();
    }
};

QTEST_MAIN(TestPrefsLeaves)
#include "tst_prefsleaves.moc"

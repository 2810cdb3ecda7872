#include "param/paramsys.h"
#include "param/prefsleaves.h"
#include "param/startup.h"
#include "param/xmlcontext.h"

#include "base/appmessagebox.h"
#include "base/logger.h"
#include "base/messagebox.h"

#include <QtTest>

#include <QApplication>

using namespace hmi;
using namespace hmi::param;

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
        setMessageBoxPresenter([this](AppMessageBox& box) {
            m_boxes << box.text();
            return int(QMessageBox::Ok);
        });
    }

    void languageCodes()
    {
        QCOMPARE(languageCode(0), QStringLiteral("en"));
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
        // A translation file lying in the working directory is never picked up.
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QFile decoy(dir.filePath(QStringLiteral("vorlan_fr.qm")));
        decoy.open(QIODevice::WriteOnly);
        decoy.write("not a translation");
        decoy.close();
        m_boxes.clear();
        ParamSysLocker locker;
        LanguageLeaf language(nullptr, QStringLiteral("language"));
        QVERIFY(language.applyLanguage()); // English needs no file
        QVERIFY(language.setValue(UiLanguage(1)));
        QDir::setCurrent(previous);
        QTRY_COMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().contains(QLatin1String("fr")));
        // An index outside the table loads nothing and says so only in the log.
        language.setValue(UiLanguage(40));
        QVERIFY(!language.applyLanguage());
        QTest::qWait(20);
        QCOMPARE(m_boxes.size(), 1);
        ParamSys::discardPending();
    }

    void backgroundAndFactors()
    {
        ParamSysLocker locker;
        BackgroundModeLeaf background(nullptr, QStringLiteral("background"));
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
        MigratedChoiceLeaf migrated(&prefs, QStringLiteral("migrated"), PrefsMigratedEnum(2));
        XmlContext old;
        old.setContent(QStringLiteral("<prefs><migrated version=\"2\" value=\"%1\"/></prefs>")
                           .arg(QLatin1String(MigratedChoiceLeaf::olderTexts[1]))
                           .toUtf8());
        old.restore(&prefs);
        QCOMPARE(int(migrated.value()), 1);
        QVERIFY(XmlContext(&prefs, XmlContext::Plain).text().contains("version=\"3\""));
        XmlContext current;
        current.setContent("<prefs><migrated version=\"3\" value=\"on\"/></prefs>");
        migrated.setValue(PrefsMigratedEnum(2));
        current.restore(&prefs); // "on" is no name of the current version
        QCOMPARE(int(migrated.value()), 2);
        ParamSys::discardPending();
    }
};

QTEST_MAIN(TestPrefsLeaves)
#include "tst_prefsleaves.moc"

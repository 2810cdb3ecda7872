// The product's words, the branding resources behind "productBranding:" and the two
// settings stores: the executable's own (VlSettings) and the libraries' default store.

#include "uitestsupport.h"

#include "ui/branding.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>

using namespace hmi::ui;

// Checks that the branding and settings names agree with what is stored on disk and compiled into
// the resources. The setup slot runs once before the tests and prepares what they share: the
// settings sandbox, the application's names and the search paths behind the branding prefix. The
// settings tests write through one settings object and read through another, so a value has to
// pass through the store itself. The icon test loads real pixmaps instead of only comparing paths.
class TestBranding : public QObject
{
    Q_OBJECT
    std::unique_ptr<uitest::SettingsSandbox> m_sandbox;

private slots:
    void initTestCase()
    {
        // Comes before any settings object is made; as a member it lasts until the test object is
        // destroyed, not just to the end of this slot.
        m_sandbox = std::make_unique<uitest::SettingsSandbox>();
        // A default-constructed QSettings takes its store from these two names, which
        // settingsStoresAreSeparate() relies on.
        QCoreApplication::setOrganizationName(organisationName());
        QCoreApplication::setApplicationName(applicationName());
        installBrandingSearchPaths();
    }

    // The settings a program of an earlier release stored, under its store's names and
    // its keys, are what this one reads: the names live in the users' settings.
    void storedSettingsOfEarlierRunsAreRead_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("storedAs");
        QTest::newRow("geometry") << QString(settingskeys::geometry) << "geometry";
        QTest::newRow("state") << QString(settingskeys::state) << "state";
        QTest::newRow("recent files") << QString(settingskeys::recentFileList) << "recentFileList";
        QTest::newRow("recent sessions") << QString(settingskeys::recentSessionList) << "recentSessionList";
        QTest::newRow("product") << QString(settingskeys::lastProductId) << "lastproductid";
        QTest::newRow("folder") << QString(settingskeys::lastDirectory) << "lastdirectory";
        QTest::newRow("reference folder") << QString(settingskeys::lastDirectoryRefAScan) << "lastdirectoryrefascan";
        QTest::newRow("csv folder") << QString(settingskeys::lastDirectoryCsv) << "lastdirectorycsv";
    }
    void storedSettingsOfEarlierRunsAreRead()
    {
        QFETCH(QString, key);
        QFETCH(QString, storedAs);
        // The value carries its own key, as in "stored under geometry", so reading a different
        // row's entry cannot pass.
        const QString value = QStringLiteral("stored under ") + storedAs;
        {
            // The names are spelled out so that a changed constant fails here; the scope ends the
            // writer before the read.
            QSettings earlier(QStringLiteral("Corvane"), QStringLiteral("Vorlanex"));
            earlier.setValue(storedAs, value);
        }
        QCOMPARE(VlSettings().value(key).toString(), value);
        VlSettings().remove(key);
    }

    // Only ":/vorlan" holds the drawings; the icons still load through the prefix.
    void iconsResolveThroughTheRoots()
    {
        QCOMPARE(QDir::searchPaths(QLatin1String(brandingPrefix)), brandingRoots());
        QVERIFY(!QFile::exists(QStringLiteral(":/corvane_vorlan")));
        const QList<int> sizes = {16, 32, 256};
        // Guards the at(i) calls below, since a failed QCOMPARE leaves the function.
        QCOMPARE(applicationIconFiles().size(), sizes.size());
        for (int i = 0; i < sizes.size(); ++i) {
            const QString& file = applicationIconFiles().at(i);
            QVERIFY2(file.startsWith(QStringLiteral("productBranding:/application_icons/")), qPrintable(file));
            const QPixmap icon(file);
            QVERIFY2(!icon.isNull(), qPrintable(file));
            // Order counts: entry 0 must be 16 pixels square, entry 1 32 and entry 2 256.
            QCOMPARE(icon.size(), QSize(sizes.at(i), sizes.at(i)));
        }
        QVERIFY(!QPixmap(QStringLiteral("productBranding:/images/vendor_logo.png")).isNull());
        QVERIFY(QFile::exists(QStringLiteral("productBranding:/copyrightnotice.html")));
        QVERIFY(showVendorLogo());
    }

    void settingsStoresAreSeparate()
    {
        {
            VlSettings first;
            QCOMPARE(first.organizationName(), makerName());
            QCOMPARE(first.applicationName(), productGenerationName());
            first.setValue(QLatin1String(settingskeys::lastDirectory), QStringLiteral("/data/a"));
        }
        {
            VlSettings second;
            QCOMPARE(second.value(QLatin1String(settingskeys::lastDirectory)).toString(), QStringLiteral("/data/a"));
        }
        QSettings defaults;
        QCOMPARE(defaults.organizationName(), organisationName());
        QCOMPARE(defaults.applicationName(), applicationName());
        // Were both names to lead to one store, the "/data/a" written above would show up here.
        QVERIFY(!defaults.contains(QLatin1String(settingskeys::lastDirectory)));
        defaults.setValue(QStringLiteral("logLevel"), 3);
        defaults.sync();
        QVERIFY(!VlSettings().contains(QStringLiteral("logLevel")));
    }
};

// Supplies the application object that QPixmap needs.
QTEST_MAIN(TestBranding)
#include "tst_branding.moc"

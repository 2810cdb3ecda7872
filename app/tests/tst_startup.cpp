// The start-up routines that the whole-program test cannot set up: the help resources come
// only from the program's own folder, the command line is made absolute against the
// folder the program was started in, the view appearance is read or its failure told, and
// the user's palettes are read.

#include "app/startup.h"

#include "base/appmessagebox.h"
#include "base/messagebox.h"
#include "model/palettes/palettefile.h"
#include "model/palettes/palettestore.h"
#include "model/state/displaypreferences.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QResource>
#include <QTemporaryDir>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // A "help.rcc" in a folder beside the working directory, where an older start looked
    // first, is never taken; the one in the program's folder is.
    void helpResourcesOnlyBesideTheProgram()
    {
        const QString built = QStringLiteral(VORLAN_HELP_RCC);
        QVERIFY2(QFile::exists(built), qPrintable(built));
        QTemporaryDir top;
        QDir folders(top.path());
        for (const char* folder : {"work", "resources", "program", "installed"})
            QVERIFY(folders.mkdir(QLatin1String(folder)));
        QVERIFY(QFile::copy(built, top.filePath(QStringLiteral("resources/help.rcc"))));
        QVERIFY(QFile::copy(built, top.filePath(QStringLiteral("work/help.rcc"))));
        QVERIFY(QFile::copy(built, top.filePath(QStringLiteral("installed/help.rcc"))));
        const QString start = QDir::currentPath();
        QVERIFY(QDir::setCurrent(top.filePath(QStringLiteral("work"))));

        const bool withoutHelp = hmi::app::registerHelpResources(top.filePath(QStringLiteral("program")));
        const bool pagesWithout = QFile::exists(QStringLiteral(":/help/index.html"));
        const bool unknownFolder = hmi::app::registerHelpResources(QString());
        const bool withHelp = hmi::app::registerHelpResources(top.filePath(QStringLiteral("installed")));
        QDir::setCurrent(start);

        QVERIFY(!withoutHelp);
        QVERIFY(!pagesWithout);
        QVERIFY(!unknownFolder);
        QVERIFY(withHelp);
        QVERIFY(QFile::exists(QStringLiteral(":/help/index.html")));
        QVERIFY(QResource::unregisterResource(top.filePath(QStringLiteral("installed/help.rcc"))));
    }

    // The compiled-in file fills the record; a file the store cannot read is told once in
    // a box with its reason, and start-up goes on.
    void viewAppearanceLoadsOrTellsWhy()
    {
        QStringList boxes;
        hmi::setMessageBoxPresenter([&](hmi::AppMessageBox& box) {
            boxes << box.text();
            return int(QMessageBox::Ok);
        });
        QVERIFY(hmi::app::loadViewAppearance(QLatin1String(hmi::model::viewAppearanceResource)));
        QCOMPARE(hmi::model::DisplayPreferences::instance().envelopeLineColor, 0xFF0000);
        QCOMPARE(hmi::model::DisplayPreferences::instance().gridColor, 0x938888);

        QTemporaryDir folder;
        const QString broken = folder.filePath(QStringLiteral("broken.ini"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[cursor\ntargetPixelSize=7\n");
        file.close();
        QVERIFY(!hmi::app::loadViewAppearance(broken));
        QTRY_COMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Error loading view apperance file. : ")),
                 qPrintable(boxes.first()));
        QVERIFY(boxes.first().contains(broken));
        hmi::setMessageBoxPresenter({});
    }

    // Start-up reads the built-in palettes, the views' defaults among them, and the
    // palettes of the user's folder into the one store.
    void userPalettesAreLoaded()
    {
        QTemporaryDir folder;
        hmi::model::Palette palette;
        palette.name = QStringLiteral("Harbour");
        hmi::model::PaletteFile().save(palette, folder.filePath(QStringLiteral("harbour.xml")));
        hmi::app::loadPalettes(folder.path());
        QVERIFY(hmi::model::paletteStore().contains(QStringLiteral("Harbour")));
        QVERIFY(!hmi::model::paletteStore().value(QStringLiteral("Harbour")).builtIn);
        for (const char* name : {"Rainbow", "Depth"}) {
            QVERIFY2(hmi::model::paletteStore().value(QString::fromLatin1(name)).builtIn, name);
            QVERIFY(hmi::model::paletteStore().value(QString::fromLatin1(name)).stops.size() >= 2);
        }
    }

    void argumentsBecomeAbsolute_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("program only") << QStringList{"vorlan"} << QStringList{"vorlan"};
        QTest::newRow("relative file") << QStringList{"bin/vorlan", "a.vlcfg"}
                                       << QStringList{"bin/vorlan", "/start/here/a.vlcfg"};
        QTest::newRow("up and down") << QStringList{"vorlan", "../x/./b.vldata", "--force"}
                                     << QStringList{"vorlan", "/start/x/b.vldata", "--force"};
        QTest::newRow("absolute, empty, force first") << QStringList{"vorlan", "--force", "/d/c.vlsession", ""}
                                                      << QStringList{"vorlan", "--force", "/d/c.vlsession", ""};
    }
    void argumentsBecomeAbsolute()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QCOMPARE(hmi::app::absoluteArguments(arguments, QStringLiteral("/start/here")), expected);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

// The views' colours from the preferences' palette choice, and a file's encoder axes.
#include "base/logger.h"
#include "model/config/displaylookups.h"
#include "model/config/encodersetupnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "model/document/rootsection.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

// Each test runs on a parameter tree of its own: init() builds it and cleanup() takes it down,
// while the registrations in initTestCase() are made once for the whole run.
class TestDisplayLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode sends QStandardPaths to separate test locations, so a run does not touch the
        // user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        setLogLevel(LogCritical);
        registerParamCore();
        installFilesSection();
        installRootSection();
        registerModelTypes();
    }
    void init() { initParamSys(); }
    void cleanup()
    {
        // The files go first, while the parameter system their nodes belong to still exists.
        closeAllFiles();
        deinitParamSys();
    }

    void colours_data()
    {
        QTest::addColumn<int>("palette");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<QRgb>("foreground");
        QTest::newRow("white") << 0 << QRgb(0xFFFFFFFF) << QRgb(0xFF000000);
        QTest::newRow("black") << 1 << QRgb(0xFF000000) << QRgb(0xFFFFFFFF);
        // A palette value outside the two known ones gives the colour 0 for both lookups, fully
        // transparent black, and no exception.
        QTest::newRow("unknown") << 2 << QRgb(0) << QRgb(0);
    }
    void colours()
    {
        QFETCH(int, palette);
        ParamSysLocker locker(false);
        rootSectionNode()->uiPalette()->setValue(BackgroundMode(palette));
        QTEST(backgroundColor(), "background");
        QTEST(foregroundColor(), "foreground");
    }

    void withoutPreferencesTheLookupThrows()
    {
        ParamSysLocker locker(false);
        Param* prefs = ParamSys::rootNode()->child(QStringLiteral("prefs"));
        // Renaming the node hides it from a lookup by name without destroying it. The cached child
        // is dropped after each rename so that a stale entry cannot answer, and the name is put
        // back before cleanup() runs.
        prefs->setObjectName(QStringLiteral("elsewhere"));
        ParamSys::rootNode()->dropCachedChild(QString());
        QVERIFY_EXCEPTION_THROWN(backgroundColor(), ParamNotFoundException);
        prefs->setObjectName(QStringLiteral("prefs"));
        ParamSys::rootNode()->dropCachedChild(QString());
    }

    void axesOfAFile()
    {
        ParamSysLocker locker(false);
        auto* file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
        QCOMPARE(encoderAxis0OfFile(file), file->config()->encoderSetup()->scanAxis());
        QCOMPARE(encoderAxis1OfFile(file), file->config()->encoderSetup()->indexAxis());
    }
};

QTEST_GUILESS_MAIN(TestDisplayLookups)
#include "tst_displaylookups.moc"

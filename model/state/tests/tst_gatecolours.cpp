// The gate colours of the colour codes: the fixed entries, the two that follow the
// preferences' palette choice, and black outside the table.
#include "base/logger.h"
#include "base/exception.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "model/document/rootsection.h"
#include "model/state/gatecolours.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

class TestGateColours : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        setLogLevel(LogCritical);
        registerParamCore();
        installFilesSection();
        installRootSection();
        registerModelTypes();
        initParamSys();
    }
    void cleanupTestCase() { deinitParamSys(); }

    void coloursOfTheCodes_data()
    {
        QTest::addColumn<int>("palette");
        QTest::addColumn<int>("code");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("first fixed") << 0 << 0 << QRgb(0xFF966208);
        QTest::newRow("red") << 0 << 3 << QRgb(0xFFFF3333);
        QTest::newRow("white") << 0 << 9 << QRgb(0xFFFFFFFF);
        QTest::newRow("last fixed") << 0 << 11 << QRgb(0xFF00B6DE);
        QTest::newRow("black in the table") << 0 << 12 << QRgb(0xFF000000);
        QTest::newRow("background, white palette") << 0 << 13 << QRgb(0xFFFFFFFF);
        QTest::newRow("foreground, white palette") << 0 << 14 << QRgb(0xFF000000);
        QTest::newRow("background, black palette") << 1 << 13 << QRgb(0xFF000000);
        QTest::newRow("foreground, black palette") << 1 << 14 << QRgb(0xFFFFFFFF);
        QTest::newRow("last code") << 1 << 15 << QRgb(0xFF000000);
        QTest::newRow("just past the table") << 0 << 16 << QRgb(0);
        QTest::newRow("negative") << 1 << -1 << QRgb(0);
    }
    void coloursOfTheCodes()
    {
        QFETCH(int, palette);
        QFETCH(int, code);
        {
            ParamSysLocker locker(false);
            rootSectionNode()->uiPalette()->setValue(BackgroundMode(palette));
        }
        QTEST(gateColour(code), "colour");
    }

    // The twelve fixed colours, each once, in the codes before black.
    void theFixedColoursAreTheTwelveOfTheGates()
    {
        const QSet<QRgb> expected = {0xFFFF8400, 0xFFFF3333, 0xFF966208, 0xFF00B6DE, 0xFFFF28FF, 0xFFFFFFFF,
                                     0xFF93919A, 0xFF723CFF, 0xFF0080FF, 0xFF0007D0, 0xFF00FF00, 0xFFFFF000};
        QSet<QRgb> found;
        for (int code = 0; code < 12; ++code)
            found.insert(gateColour(code));
        QCOMPARE(found, expected);
    }
};

QTEST_GUILESS_MAIN(TestGateColours)
#include "tst_gatecolours.moc"

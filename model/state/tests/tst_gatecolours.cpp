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

    // A view's colour setting names a colour: each fixed colour and black by its name,
    // the no-colour name as -1, a name outside the list (or spelt otherwise) as black.
    void coloursOfTheNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint32>("colour");
        QTest::newRow("first") << "Brown" << qint32(0x966208);
        QTest::newRow("red, a default") << "Red" << qint32(0xFF3333);
        QTest::newRow("two words") << "Light Blue" << qint32(0x0080FF);
        QTest::newRow("last fixed") << "Cyan" << qint32(0x00B6DE);
        QTest::newRow("white") << "White" << qint32(0xFFFFFF);
        QTest::newRow("black") << "Black" << qint32(0);
        QTest::newRow("no colour") << "None" << qint32(-1);
        QTest::newRow("outside the list") << "Turquoise" << qint32(0);
        QTest::newRow("other case") << "red" << qint32(0);
        QTest::newRow("empty") << "" << qint32(0);
    }
    void coloursOfTheNames()
    {
        QFETCH(QString, name);
        QTEST(gateColourOfName(name), "colour");
    }

    // Fourteen names: the twelve fixed colours in code order, each the colour of its code
    // without the alpha, then black and the no-colour name; the settings' defaults are
    // among them.
    void namesFollowTheCodes()
    {
        const QStringList& names = gateColourNames();
        QCOMPARE(names.size(), 14);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 14);
        for (int code = 0; code < 12; ++code)
            QCOMPARE(QRgb(gateColourOfName(names.at(code))), gateColour(code) & 0xFFFFFFu);
        QCOMPARE(names.at(12), QStringLiteral("Black"));
        QCOMPARE(names.at(13), QString::fromLatin1(noGateColourName));
        for (const char* name : {"Red", "Green", "Blue", "Yellow"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
    }
};

QTEST_GUILESS_MAIN(TestGateColours)
#include "tst_gatecolours.moc"

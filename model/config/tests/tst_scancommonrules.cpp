/*
 * Checks the scan, range and extent rules as free functions, with plain fact structs and literal
 * arguments and without any configuration or parameter nodes. Rules with several cases run from
 * data tables, where Qt Test calls the slot once per row of its "_data" partner. The same pattern
 * recurs: which values a rule accepts, what its default is, and what replaces a refused value. The
 * stored-text conversions run on small in-memory XML documents, which also show whether the source
 * was left unchanged.
 */
#include "model/config/scancommonrules.h"
#include "model/config/scanextentrules.h"
#include "model/config/thirdrangerules.h"

#include <QDomDocument>

#include <QtTest>

using namespace hmi::model;

namespace {

// The flags are set independently: a flagged kind 1 scan has both the first and the second one
// true.
ScanModeFacts facts(bool kind1, bool flagged, bool referenced)
{
    ScanModeFacts scan;
    scan.kind1 = kind1;
    scan.flaggedKind0or1 = flagged;
    scan.referencedFlag = referenced;
    return scan;
}

// Probes one mode beyond each end of 1 to 5, so a row's list is exact and also proves that 0 and 6
// are refused. The result is ascending, which lets scanModes() use first() and last() as the
// lowest and highest mode.
QList<int> offered(const ScanModeFacts& scan)
{
    QList<int> modes;
    for (int mode = 0; mode <= 6; ++mode)
        if (isScanModeAllowed(mode, scan))
            modes << mode;
    return modes;
}

} // namespace

class TestScanCommonRules : public QObject
{
    Q_OBJECT

private slots:
    void scanModes_data()
    {
        // The values of each row below are streamed in the order of these columns, and QFETCH
        // finds them by the same name and type.
        QTest::addColumn<bool>("kind1");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<bool>("referenced");
        QTest::addColumn<QList<int>>("modes");
        QTest::addColumn<int>("defaultMode");
        // A refused mode falls back to the default, or to the first mode offered when the
        // default is not (a flagged kind 1 scan).
        QTest::addColumn<int>("fallback");
        // Compared with the next row, a referenced scan loses mode 5 and nothing else; the kind 1
        // and flagged kind 1 pairs differ in the same way.
        QTest::newRow("kind 2") << false << false << false << QList<int>{1, 2, 3, 5} << 1 << 1;
        QTest::newRow("kind 2, referenced") << false << false << true << QList<int>{1, 2, 3} << 1 << 1;
        QTest::newRow("kind 1") << true << false << false << QList<int>{2, 5} << 2 << 2;
        QTest::newRow("kind 1, referenced") << true << false << true << QList<int>{2} << 2 << 2;
        QTest::newRow("flagged kind 0") << false << true << false << QList<int>{1, 4, 5} << 1 << 1;
        QTest::newRow("flagged kind 1") << true << true << false << QList<int>{1, 4, 5} << 2 << 1;
        QTest::newRow("flagged kind 1, referenced") << true << true << true << QList<int>{1, 4} << 2 << 1;
    }
    void scanModes()
    {
        QFETCH(bool, kind1);
        QFETCH(bool, flagged);
        QFETCH(bool, referenced);
        QFETCH(QList<int>, modes);
        QFETCH(int, defaultMode);
        QFETCH(int, fallback);
        const ScanModeFacts scan = facts(kind1, flagged, referenced);
        QCOMPARE(offered(scan), modes);
        QCOMPARE(scanModeDefault(scan), defaultMode);
        // An offered mode is kept even when it is not the default: for kind 2 the last mode is 5
        // and stays 5, although the default is 1.
        QCOMPARE(revalidatedScanMode(modes.last(), scan), modes.last());
        QCOMPARE(revalidatedScanMode(6, scan), fallback);
        // The member's limits come first.
        QVERIFY(!isScanModeAllowed(modes.first(), scan, modes.first() + 1, 5));
    }

    void scanModeMessages()
    {
        QString first;
        QString second;
        // Modes 3 and 4 are refused for opposite reasons, 3 on a flagged scan and 4 on an
        // unflagged one, so each must give its own text.
        QVERIFY(!isScanModeValid(3, facts(false, true, false), first));
        QVERIFY(!isScanModeValid(4, facts(false, false, false), second));
        QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
        // One string serves both accepted modes, so it stays empty only if acceptance writes no
        // message.
        QString none;
        QVERIFY(isScanModeValid(4, facts(false, true, false), none));
        QVERIFY(isScanModeValid(3, facts(false, false, false), none));
        QVERIFY(none.isEmpty());
    }

    void windowsAtTheirLimits()
    {
        // The window reaches the second argument to either side of the first and is cut at the
        // third: 0 - 1 gives -1, but a limit of -0.5 wins. The huge 1e9 ends exactly on the limit,
        // and 10 + 70 meets 80 without being cut.
        QCOMPARE(windowLow(0.0, 1.0, -100.0), -1.0);
        QCOMPARE(windowHigh(0.0, 1.0, 100.0), 1.0);
        QCOMPARE(windowLow(0.0, 1.0, -0.5), -0.5);
        QCOMPARE(windowLow(10.0, 1e9, 0.0), 0.0);
        QCOMPARE(windowHigh(10.0, 1e9, 80.0), 80.0);
        QCOMPARE(windowHigh(10.0, 70.0, 80.0), 80.0);
    }

    void setupRecord()
    {
        ScanSetupModeFields record;
        fillScanSetupMode(5, 42.0, record);
        QCOMPARE(record.mode, 5);
        QVERIFY(record.mode5);
        QCOMPARE(record.first, scancommon::mode5Value);
        QCOMPARE(record.second, scancommon::mode5Value);
        // The same record is filled again on purpose: leaving mode 5 must clear its flag and
        // overwrite both values, or the earlier ones would survive.
        fillScanSetupMode(2, 42.0, record);
        QVERIFY(!record.mode5);
        QCOMPARE(record.first, 42.0);
        QCOMPARE(record.second, 42.0);
    }

    void rangeModes()
    {
        // With the flag set, rule A loses mode 2 but keeps 1, while rule B loses 0 but keeps 2.
        // Modes 3 for A and -1 for B are refused even without the flag.
        QVERIFY(isRangeModeAAllowed(2, false));
        QVERIFY(!isRangeModeAAllowed(2, true));
        QVERIFY(isRangeModeAAllowed(1, true));
        QVERIFY(!isRangeModeAAllowed(3, false));
        QVERIFY(!isRangeModeBAllowed(0, true));
        QVERIFY(isRangeModeBAllowed(2, true));
        QVERIFY(isRangeModeBAllowed(0, false));
        QVERIFY(!isRangeModeBAllowed(-1, false));
    }

    void forcedFlag()
    {
        QCOMPARE(forcedFlagDefault(true), 1);
        QCOMPARE(forcedFlagDefault(false), 0);
        QVERIFY(!isForcedFlagAllowed(0, true));
        QVERIFY(isForcedFlagAllowed(0, false));
        QCOMPARE(followedForcedFlag(0, true), 1);
        // Only a refused value is replaced: 0 becomes the default 1 while the flag is forced, but
        // 3 stays 3.
        QCOMPARE(followedForcedFlag(3, true), 3);
        QCOMPARE(followedForcedFlag(0, false), 0);
    }

    void firstVersionReadersConvertACopy_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("legacy word") << "Legacy" << "Mode1";
        QTest::newRow("known name") << "Mode0" << "Mode0";
        QTest::newRow("unknown name") << "Sideways" << "Mode2";
        // Mode3 is a known name, yet the predicate passed by the test accepts only modes below 3,
        // so it ends at Mode2 just like an unknown name.
        QTest::newRow("refused mode") << "Mode3" << "Mode2";
    }
    void firstVersionReadersConvertACopy()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QDomDocument document;
        QVERIFY(document.setContent(QStringLiteral("<third><rangeCMode value=\"%1\"/></third>").arg(stored)));
        // QDomElement handles share their node, so a conversion made in place would show up in the
        // document. The text is therefore taken before converting and compared afterwards.
        const QString before = document.toString();
        // A name's position in this list is its mode number.
        const QStringList names{"Mode0", "Mode1", "Mode2", "Mode3"};
        const QDomElement element = document.documentElement().firstChildElement();
        const QDomElement converted = currentVersionElement(element, thirdrange::storedVersion, [&](const QString& text) {
            return convertedRangeCModeText(text, names, [](int mode) { return mode < 3; });
        });
        QCOMPARE(converted.attribute("value"), read);
        QCOMPARE(converted.attribute("version"), QString("2"));
        QCOMPARE(document.toString(), before);
    }

    void currentElementsReadAsStored()
    {
        QDomDocument document;
        // The element already carries the requested version, so "Always" must come back as it is,
        // although the converter would turn it into "2".
        QVERIFY(document.setContent(QStringLiteral("<optionFlag version=\"2\" value=\"Always\"/>")));
        const auto convert = [](const QString& text) { return convertedOptionFlagText(text, "2"); };
        QCOMPARE(currentVersionElement(document.documentElement(), 2, convert).attribute("value"), QString("Always"));
        // Without the attribute the same element counts as an old one and is converted, again on a
        // copy.
        document.documentElement().removeAttribute("version");
        const QDomElement old = currentVersionElement(document.documentElement(), 2, convert);
        QCOMPARE(old.attribute("value"), QString("2"));
        QCOMPARE(document.documentElement().attribute("value"), QString("Always"));
        QCOMPARE(convertedOptionFlagText("false", "2"), QString("false"));
    }

    void extentModes_data()
    {
        QTest::addColumn<bool>("curvedKind0or1");
        QTest::addColumn<bool>("wedgeKindOne");
        QTest::addColumn<int>("defaultMode");
        QTest::addColumn<QList<int>>("validModes");
        // A curved kind 0 or 1 adds mode 2, and the wedge decides between 0 and 1. The default is
        // compared separately because it need not be among the valid modes: the second row has
        // default 1 but accepts 0 and 2.
        QTest::newRow("kind 0 on a curved part, wedge of kind 1") << true << true << 1 << QList<int>{1, 2};
        QTest::newRow("kind 0 on a curved part, other wedge") << true << false << 1 << QList<int>{0, 2};
        QTest::newRow("kind 2 or a flat part, wedge of kind 1") << false << true << 2 << QList<int>{1};
        QTest::newRow("kind 2 or a flat part, other wedge") << false << false << 2 << QList<int>{0};
    }
    void extentModes()
    {
        QFETCH(bool, curvedKind0or1);
        QFETCH(bool, wedgeKindOne);
        QFETCH(int, defaultMode);
        QFETCH(QList<int>, validModes);
        ExtentFacts facts;
        facts.curvedKind0or1 = curvedKind0or1;
        facts.wedgeKindOne = wedgeKindOne;
        QCOMPARE(extentModeDefault(facts), defaultMode);
        QList<int> valid;
        QStringList messages;
        for (int mode = -1; mode <= 3; ++mode) {
            QString message;
            if (isExtentModeValid(mode, facts, message))
                valid << mode;
            else
                messages << message;
        }
        QCOMPARE(valid, validModes);
        // Modes -1 and 3 are refused in every row, so there are always messages to check. An empty
        // QString equals a null one, so this catches both.
        QVERIFY(!messages.contains(QString()));

        // Mode 2 is kept on a curved part and otherwise comes from the default; choice 3 is
        // brought to 2, while choice 1 further down is kept.
        const ExtentRepair repaired = repairedExtentMode(2, 3, curvedKind0or1, facts);
        QCOMPARE(repaired.mode, curvedKind0or1 ? 2 : defaultMode);
        QCOMPARE(repaired.choice, 2);
        QCOMPARE(repairedExtentMode(0, 1, false, facts).choice, 1);
    }

    void extentValues()
    {
        ExtentFacts facts;
        facts.thickness = 30;
        // Checked before the curved facts are set, so the result is still built on the fixed base;
        // the later calls depend on the facts added below.
        QCOMPARE(extentMultipleDefault(2, 2, facts), 2 * extent::multipleBase);
        facts.curvedPart = true;
        facts.configurationHasKind0or1 = true;
        QCOMPARE(extentMultipleDefault(1, 2, facts), 30 / extent::thicknessDivisor);
        QCOMPARE(extentMultipleDefault(2, 2, facts), 2 * extentMultipleDefault(1, 2, facts));
        // With 1 as the second argument the thickness is not used, even though both curved facts
        // are set.
        QCOMPARE(extentMultipleDefault(1, 1, facts), extent::multipleBase);

        // The first argument selects the source: 0 takes the 4, 1 takes the 30, and 2 takes the 8
        // times its scale.
        QCOMPARE(selectedExtent(0, 4, 8, 30), 4.0);
        QCOMPARE(selectedExtent(1, 4, 8, 30), 30.0);
        QCOMPARE(selectedExtent(2, 4, 8, 30), 8 * extent::secondScale);
        QCOMPARE(chosenExtent(0, 4, 8), 4.0);
        QCOMPARE(chosenExtent(3, 4, 8), 8.0);

        // A difference of 1e-12 counts as rounding and keeps the 50, whereas 51 against 50 is
        // replaced by the last argument.
        QCOMPARE(followedMultiple(50, 50 + 1e-12, 10), 50.0);
        QCOMPARE(followedMultiple(51, 50, 10), 10.0);
        // Values outside 0 to 5 go to the fallback 1, not to the nearest bound; the bound 5 itself
        // is kept.
        QCOMPARE(followedBoundedValue(-1, 0, 5, 1), 1.0);
        QCOMPARE(followedBoundedValue(6, 0, 5, 1), 1.0);
        QCOMPARE(followedBoundedValue(5, 0, 5, 1), 5.0);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestScanCommonRules)
#include "tst_scancommonrules.moc"

/*
 * Looks up a fixed set of keys in the label, long and medium texts. The table says only whether
 * each lookup must find something, so the wording behind a key may change without touching it. A
 * key may lack the long or the medium text and still have a label, and an unknown or empty key
 * gives empty texts.
 */
#include "base/keyedtext.h"

#include <QtTest>

using namespace hmi;

class TestKeyedText : public QObject
{
    Q_OBJECT
private slots:
    void lookup_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("hasLabel");
        QTest::addColumn<bool>("hasLong");
        QTest::addColumn<bool>("hasMedium");
        QTest::newRow("gate entry") << QStringLiteral("depthA") << true << true << true;
        QTest::newRow("medium only") << QStringLiteral("soundPath") << true << false << true;
        QTest::newRow("label only") << QStringLiteral("U(r)") << true << false << false;
        QTest::newRow("long only") << QStringLiteral("gain") << true << true << false;
        QTest::newRow("column switch") << QStringLiteral("boundLength2") << true << true << false;
        QTest::newRow("unknown") << QStringLiteral("noSuchKey") << false << false << false;
        // Keys are case-sensitive: "depthA" has all three texts, "DepthA" has none.
        QTest::newRow("case differs") << QStringLiteral("DepthA") << false << false << false;
        QTest::newRow("empty") << QString() << false << false << false;
    }
    void lookup()
    {
        QFETCH(QString, key);
        QFETCH(bool, hasLabel);
        QFETCH(bool, hasLong);
        QFETCH(bool, hasMedium);
        QCOMPARE(!keyedLabelText(key).isEmpty(), hasLabel);
        QCOMPARE(!keyedLongText(key).isEmpty(), hasLong);
        QCOMPARE(!keyedMediumText(key).isEmpty(), hasMedium);
    }

    void entriesShareTexts()
    {
        // Two different keys may lead to one and the same text.
        QCOMPARE(keyedLongText(QStringLiteral("depthA")), keyedLongText(QStringLiteral("peakAmplitudeA")));
        QCOMPARE(keyedLabelText(QStringLiteral("A%")), QByteArray("A%"));
        QCOMPARE(keyedLabelText(QStringLiteral("wedgeScanOffset")), keyedLabelText(QStringLiteral("scanOffset")));
    }
};

QTEST_GUILESS_MAIN(TestKeyedText)
#include "tst_keyedtext.moc"

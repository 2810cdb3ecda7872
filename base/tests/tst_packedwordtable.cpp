/*
 * Checks the bit layout of a table of 16-bit words: the top bit is a flag, the next three hold a
 * round number and the low twelve a value. Marking an index picks the word by index modulo count
 * and stores the quotient, modulo 8, as the round. The value bits must survive this, as must the
 * other words.
 */
#include "base/packedwordtable.h"

#include "base/exception.h"

#include <QtTest>

using namespace hmi;

class TestPackedWordTable : public QObject
{
    Q_OBJECT
private slots:
    void markSetsFlagAndFieldKeepingTheValue_data()
    {
        QTest::addColumn<quint32>("index");
        QTest::addColumn<quint32>("count");
        QTest::addColumn<int>("word");
        QTest::addColumn<quint16>("expected");
        QTest::newRow("first round") << 5u << 8u << 5 << quint16(0x8000 | 0x0A05);
        QTest::newRow("third round") << 21u << 8u << 5 << quint16(0x8000 | (2 << 12) | 0x0A05);
        // Index 39 with count 4 is word 3 in round 9, and 9 modulo 8 leaves 1 in the field.
        QTest::newRow("field wraps after eight rounds")
            << 9u * 4 + 3 << 4u << 3 << quint16(0x8000 | (1 << 12) | 0x0A03);
        QTest::newRow("whole table") << 31u << 32u << 31 << quint16(0x8000 | 0x0A1F);
    }

    void markSetsFlagAndFieldKeepingTheValue()
    {
        QFETCH(quint32, index);
        QFETCH(quint32, count);
        QFETCH(int, word);
        QFETCH(quint16, expected);
        QVector<quint16> words(PackedWordTable::defaultSize);
        for (int i = 0; i < words.size(); ++i)
            words[i] = quint16(0x7000 | 0x0A00 | i); // a stale field, value 0xA00 + i
        PackedWordTable table(words);
        table.mark(index, count);
        QCOMPARE(table.words().at(word), expected);
        // The input, with this one word replaced, becomes the expected table.
        words[word] = expected;
        QCOMPARE(table.words(), words); // no other word changed
    }

    void maxValueReadsOnlyTheValueBits()
    {
        PackedWordTable table(QVector<quint16>{0x8001, 0x0123, 0xF00A, 0x0FFE});
        // Unmasked, 0xF00A would win; its value is only 0x00A.
        QCOMPARE(table.maxValue(), 0x0FFE);
        table.clear();
        QCOMPARE(table.words(), QVector<quint16>(4, 0));
        QCOMPARE(table.maxValue(), 0);
        QCOMPARE(PackedWordTable().words(), QVector<quint16>(PackedWordTable::defaultSize, 0));
    }

    void markRefusesCountsOutsideTheTable()
    {
        PackedWordTable table;
        for (quint32 count : {0u, quint32(PackedWordTable::defaultSize) + 1}) {
            QVERIFY_EXCEPTION_THROWN(table.mark(40, count), Exception);
        }
        // A refused count must leave the table untouched.
        QCOMPARE(table.words(), PackedWordTable().words());
    }
};

QTEST_GUILESS_MAIN(TestPackedWordTable)
#include "tst_packedwordtable.moc"

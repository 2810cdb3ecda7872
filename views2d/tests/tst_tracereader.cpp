// One beam of a stored frame: the block the chain reaches, and frames whose headers or
// law index would make the read leave the block.

#include "views2d/layers/tracereader.h"

#include "views2d/samples/tests/chainbuilder.h"

#include <QtTest>

using hmi::views2d::readTrace;

// Qt Test pairs readTrace_data() with readTrace() by name and runs the slot once per row. An empty
// "appended" column also means the call must return false.
class TestTraceReader : public QObject
{
    Q_OBJECT

private slots:
    void readTrace_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("blockCount");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("law");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QVector<qint16>>("appended");
        QTest::newRow("first block, beam 1") << 2 << 2 << 3 << 0 << 1 << 0 << QVector<qint16>{100, 101, 102};
        // Samples are 1000 * block + 100 * beam + point, so block 1, beam 2 starts at 1200.
        QTest::newRow("second block, beam 2") << 2 << 2 << 3 << 1 << 2 << 0 << QVector<qint16>{1200, 1201, 1202};
        QTest::newRow("chain ends before the block") << 2 << 2 << 3 << 2 << 0 << 0 << QVector<qint16>{};
        QTest::newRow("block count 0") << 1 << 0 << 3 << 0 << 0 << 0 << QVector<qint16>{};
        QTest::newRow("block count 9") << 1 << 9 << 3 << 0 << 0 << 0 << QVector<qint16>{};
        QTest::newRow("no points per beam") << 1 << 1 << 0 << 0 << 0 << 0 << QVector<qint16>{};
        // Each block has 3 beams, so laws 0 to 2 exist and 3 is the first one past them.
        QTest::newRow("law past the beams of the last block") << 1 << 1 << 3 << 0 << 3 << 0 << QVector<qint16>{};
        // A second block follows here, so the end of the frame alone need not stop a read past the
        // first block's beams.
        QTest::newRow("law past the beams of the first block") << 2 << 2 << 3 << 0 << 3 << 0 << QVector<qint16>{};
        QTest::newRow("negative law") << 1 << 1 << 3 << 0 << -1 << 0 << QVector<qint16>{};
        // Law 2 is the last beam, and 4 bytes are two of its three qint16 samples.
        QTest::newRow("frame cut inside the samples") << 1 << 1 << 3 << 0 << 2 << 4 << QVector<qint16>{};
        QTest::newRow("frame cut inside the header") << 1 << 1 << 3 << 0 << 0 << 300 << QVector<qint16>{};
    }
    void readTrace()
    {
        QFETCH(int, blocks);
        QFETCH(int, blockCount);
        QFETCH(int, points);
        QFETCH(int, block);
        QFETCH(int, law);
        QFETCH(int, cut);
        QFETCH(QVector<qint16>, appended);
        chaintest::ChainSpec spec;
        spec.blocks = blocks;
        spec.blockCount = quint32(blockCount);
        spec.beams = 3;
        spec.points = quint32(points);
        spec.sample = [](int b, int beam, int point) { return qint16(1000 * b + 100 * beam + point); };
        const QByteArray chain = chaintest::chainOf(spec);
        // An allocation of exactly the frame's bytes, so that a read beyond them is caught.
        const QByteArray frame(chain.constData(), chain.size() - cut);
        // The leading -7 shows that samples are added behind what the vector holds, and that a
        // failed read leaves it unchanged.
        QVector<qint16> out = {-7};
        // The qualified name is needed: inside the class, the slot readTrace() hides the function
        // under test.
        QCOMPARE(hmi::views2d::readTrace(frame, quint32(block), law, out), !appended.isEmpty());
        QCOMPARE(out, QVector<qint16>{-7} + appended);
    }

    void emptyFrame()
    {
        QVector<qint16> out = {5};
        QVERIFY(!hmi::views2d::readTrace(QByteArray(), 0, 0, out));
        QCOMPARE(out, QVector<qint16>{5});
    }
};

QTEST_MAIN(TestTraceReader)
#include "tst_tracereader.moc"

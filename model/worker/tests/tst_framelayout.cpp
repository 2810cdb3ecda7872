// Frame lengths from block headers: the header walk of up to 8 blocks, the first header
// for more, decimation, and frames whose headers do not fit their bytes.

#include "model/worker/framelayout.h"

#include <QtEndian>
#include <QtTest>

#include <limits>

using namespace hmi::model;

namespace {

struct BlockSpec
{
    quint32 channels;
    quint32 index;
    quint32 points;
    quint32 divisorMinusOne;
};

qint64 expectedBlockLength(const BlockSpec& block)
{
    return 256 + qint64(block.channels) * (2 * qint64(block.points / (block.divisorMinusOne + 1)) + 16);
}

// The blocks laid out one after the other; the first header carries the block count.
QByteArray frameOf(quint32 blockCount, const QVector<BlockSpec>& blocks)
{
    QByteArray frame;
    for (const BlockSpec& block : blocks) {
        QByteArray bytes(int(expectedBlockLength(block)), '\0');
        auto* header = reinterpret_cast<uchar*>(bytes.data());
        qToLittleEndian<quint32>(blockCount, header + 4);
        qToLittleEndian<quint32>(block.channels | (block.index << 11), header + 16);
        header[20] = uchar((block.divisorMinusOne & 1) << 7);
        header[21] = uchar(block.divisorMinusOne >> 1);
        qToLittleEndian<quint32>(block.points, header + 28);
        frame.append(bytes);
    }
    return frame;
}

} // namespace

class TestFrameLayout : public QObject
{
    Q_OBJECT

private slots:
    void lengths_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("length");

        const BlockSpec small{2, 0, 4, 0};
        const BlockSpec second{3, 1, 6, 0};
        const BlockSpec third{1, 2, 10, 1};
        const QByteArray three = frameOf(3, {small, second, third});
        const qint64 threeLength = expectedBlockLength(small) + expectedBlockLength(second) + expectedBlockLength(third);
        QTest::newRow("one block") << frameOf(1, {small}) << qint64(1000) << expectedBlockLength(small);
        QTest::newRow("walked headers") << three << qint64(three.size()) << threeLength;
        QTest::newRow("decimated points") << frameOf(1, {third}) << qint64(1000) << qint64(256 + 5 * 2 + 16);
        // Nine blocks: every one takes the first header's length, whatever the others say.
        QVector<BlockSpec> nine(9, small);
        nine[3] = second;
        QTest::newRow("first header for nine") << frameOf(9, nine) << qint64(9 * 1000) << 9 * expectedBlockLength(small);
        QTest::newRow("beyond the bytes") << three << qint64(three.size() - 1) << qint64(-1);
        // The second block's header says block 0 again: the walk runs off the frame.
        QTest::newRow("no header for a block") << frameOf(2, {small, small}) << qint64(2 * 304 + 10) << qint64(-1);
        QTest::newRow("no blocks") << frameOf(0, {small}) << qint64(1000) << qint64(-1);
        QTest::newRow("shorter than a header") << frameOf(1, {small}) << qint64(255) << qint64(-1);
        const BlockSpec huge{0x7FF, 0, 0x1FFFFF, 0};
        QByteArray hugeHeader = frameOf(0xFFFFFFFF, {BlockSpec{0, 0, 0, 0}});
        qToLittleEndian<quint32>(huge.channels | (huge.index << 11), reinterpret_cast<uchar*>(hugeHeader.data()) + 16);
        qToLittleEndian<quint32>(huge.points, reinterpret_cast<uchar*>(hugeHeader.data()) + 28);
        QTest::newRow("counts beyond 64 bits") << hugeHeader << std::numeric_limits<qint64>::max() << qint64(-1);
    }

    void lengths()
    {
        QFETCH(QByteArray, frame);
        QFETCH(qint64, available);
        QFETCH(qint64, length);
        QCOMPARE(recordedFrameLength(frame.constData(), available), length);
    }
};

QTEST_GUILESS_MAIN(TestFrameLayout)
#include "tst_framelayout.moc"

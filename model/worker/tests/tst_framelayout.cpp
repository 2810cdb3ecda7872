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

    // Every field at its place: neighbours set to all ones must not leak into a field.
    void headerFields()
    {
        QByteArray bytes(256, '\xFF');
        auto* header = reinterpret_cast<uchar*>(bytes.data());
        qToLittleEndian<quint32>(3, header + 4);
        qToLittleEndian<quint32>(0x80000001u, header + 8);
        qToLittleEndian<quint32>(7, header + 12);
        qToLittleEndian<quint32>(0xF8000000u | (0x1234u << 11) | 0x155u, header + 16);
        header[20] = uchar(0x7F | ((5 & 1) << 7)); // decimation minus one: 5
        header[21] = uchar(0x80 | (5 >> 1));
        qToLittleEndian<quint32>(0xFFE00000u | 600u, header + 28);
        const FrameBlockHeader fields = readBlockHeader(header);
        QCOMPARE(fields.blockCount, 3u);
        QCOMPARE(fields.attributeA, 0x80000001u);
        QCOMPARE(fields.attributeB, 7u);
        QCOMPARE(fields.channelCount, 0x155u);
        QCOMPARE(fields.blockIndex, 0x1234u);
        QCOMPARE(fields.decimation, 6u);
        QCOMPARE(fields.rawPointCount, 600u);
        QCOMPARE(fields.points(), 100u);
        QCOMPARE(fields.length(), 256 + qint64(0x155) * (16 + 200));
    }

    void blockWalk_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<quint32>("requested");
        QTest::addColumn<qint64>("offset");

        const BlockSpec first{2, 0, 4, 0};
        const BlockSpec second{3, 1, 6, 0};
        const QByteArray two = frameOf(2, {first, second});
        QTest::newRow("first block") << two << qint64(two.size()) << 0u << qint64(0);
        QTest::newRow("second block") << two << qint64(two.size()) << 1u << expectedBlockLength(first);
        QTest::newRow("beyond the chain") << two << qint64(two.size()) << 2u << qint64(-1);
        QTest::newRow("second block cut short") << two << qint64(two.size() - 1) << 1u << qint64(-1);
        QTest::newRow("first block cut short, first asked") << two << expectedBlockLength(first) - 1 << 0u << qint64(-1);
        QTest::newRow("block count 0") << frameOf(0, {first}) << qint64(1000) << 0u << qint64(-1);
        QTest::newRow("block count 9") << frameOf(9, {first}) << qint64(1000) << 0u << qint64(-1);
    }

    void blockWalk()
    {
        QFETCH(QByteArray, frame);
        QFETCH(qint64, available);
        QFETCH(quint32, requested);
        QFETCH(qint64, offset);
        const FrameBlock block = findFrameBlock(frame.constData(), available, requested);
        QCOMPARE(block.offset, offset);
        if (block.isValid())
            QCOMPARE(block.header.blockIndex, requested);
    }
};

QTEST_GUILESS_MAIN(TestFrameLayout)
#include "tst_framelayout.moc"

// The drag forms of the layout context and of an item record: every field in the order
// the sheet pane reads it, null and empty texts kept apart, read back field by field, and
// the reader's refusal of cursor counts it cannot trust.

#include "layout/layoutitemrecord.h"
#include "layout/stlayoutcontext.h"

#include <QBuffer>
#include <QtTest>

using namespace hmi::layout;

namespace {

QDomDocument documentOf(const QString& text)
{
    QDomDocument document;
    document.setContent(text);
    return document;
}

// A stream over bytes in the payloads' version.
template <typename Write>
QByteArray bytesOf(Write write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(payloadStreamVersion);
    write(out);
    return bytes;
}

LayoutItemRecord recordWithEveryField()
{
    LayoutItemRecord record(11);
    record.scanIndex = 12;
    record.fileId = QStringLiteral("file7");
    record.itemKind = QStringLiteral("LayoutItemModel3D");
    record.contentId = 13;
    record.standalone = false;
    record.boundCursorId = 14;
    record.secondCursorId = 15;
    record.cursors.emplace_back(3, 21);
    record.cursors.back().state = documentOf(QStringLiteral("<cursor a=\"1\"/>"));
    record.annotations.emplace_back(4, 31);
    record.annotations.emplace_back(5, 32);
    record.annotations.back().state = documentOf(QStringLiteral("<note/>"));
    record.state = documentOf(QStringLiteral("<options x=\"2\"/>"));
    record.fileIndex = 16;
    return record;
}

} // namespace

class TestLayoutPayload : public QObject
{
    Q_OBJECT

private slots:
    void contextIsFiveValuesInOrder()
    {
        const StLayoutContext context{2, true, QStringLiteral("file1"), QLatin1String(""), QString()};
        const QByteArray expected = bytesOf([](QDataStream& out) {
            out << qint32(2) << true << QStringLiteral("file1") << QString(QLatin1String("")) << QString();
        });
        QCOMPARE(bytesOf([&](QDataStream& out) { out << context; }), expected);
        // 4 + 1 + (4 + 10) + 4 + 4: the empty text has a length, the null one the marker.
        QCOMPARE(expected.size(), 27);

        QDataStream in(expected);
        in.setVersion(payloadStreamVersion);
        StLayoutContext read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(read == context);
        QVERIFY(!read.scanMapping.isNull());
        QVERIFY(read.extra.isNull());
        QVERIFY(in.atEnd());
    }

    void contextPassesQueuedSignals()
    {
        QCOMPARE(QMetaType::type("StLayoutContext"), qMetaTypeId<StLayoutContext>());
    }

    void recordIsWrittenInTheReadersOrder()
    {
        const LayoutItemRecord record = recordWithEveryField();
        const QByteArray expected = bytesOf([](QDataStream& out) {
            out << qint32(11) << qint32(12) << qint32(16) << QStringLiteral("LayoutItemModel3D") << qint32(13) << false
                << qint32(14) << qint32(15);
            // Each cursor: layout id, then kind, then its state with an indent of 1.
            out << qint32(1) << qint32(21) << qint32(3) << QStringLiteral("<cursor a=\"1\"/>\n");
            out << qint32(2) << qint32(31) << qint32(4) << QString() << qint32(32) << qint32(5)
                << QStringLiteral("<note/>\n");
            out << QStringLiteral("<options x=\"2\"/>\n");
        });
        QCOMPARE(bytesOf([&](QDataStream& out) { out << record; }), expected);

        QDataStream in(expected);
        in.setVersion(payloadStreamVersion);
        LayoutItemRecord read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(in.atEnd());
        QCOMPARE(read.paneId, 11);
        QCOMPARE(read.scanIndex, 12);
        QCOMPARE(read.fileIndex, 16);
        QCOMPARE(read.itemKind, record.itemKind);
        QCOMPARE(read.contentId, 13);
        QCOMPARE(read.standalone, false);
        QCOMPARE(read.boundCursorId, 14);
        QCOMPARE(read.secondCursorId, 15);
        // The file id does not travel: the item takes its file from the context.
        QVERIFY(read.fileId.isEmpty());
        QCOMPARE(int(read.cursors.size()), 1);
        QCOMPARE(read.cursors[0].cursorKind, 3);
        QCOMPARE(read.cursors[0].layoutId, 21);
        QCOMPARE(read.cursors[0].state.documentElement().attribute(QStringLiteral("a")), QStringLiteral("1"));
        QCOMPARE(int(read.annotations.size()), 2);
        QVERIFY(read.annotations[0].state.isNull());
        QCOMPARE(read.annotations[1].layoutId, 32);
        QCOMPARE(read.annotations[1].state.documentElement().tagName(), QStringLiteral("note"));
        QCOMPARE(read.state.documentElement().attribute(QStringLiteral("x")), QStringLiteral("2"));
    }

    void readerRefusesCountsItCannotTrust_data()
    {
        QTest::addColumn<qint32>("count");
        QTest::addColumn<int>("cursorsGiven");
        QTest::addColumn<int>("status");
        QTest::newRow("negative") << qint32(-1) << 0 << int(QDataStream::ReadCorruptData);
        QTest::newRow("above the bound") << qint32(maximumPayloadCursors + 1) << 0 << int(QDataStream::ReadCorruptData);
        QTest::newRow("largest int") << qint32(0x7fffffff) << 0 << int(QDataStream::ReadCorruptData);
        QTest::newRow("more than the bytes hold") << qint32(3) << 1 << int(QDataStream::ReadPastEnd);
    }

    void readerRefusesCountsItCannotTrust()
    {
        QFETCH(qint32, count);
        QFETCH(int, cursorsGiven);
        QFETCH(int, status);
        const QByteArray bytes = bytesOf([&](QDataStream& out) {
            out << qint32(1) << qint32(-1) << qint32(0) << QString() << qint32(6) << true << qint32(-1) << qint32(-1)
                << count;
            for (int i = 0; i < cursorsGiven; ++i)
                out << qint32(40 + i) << qint32(1) << QString();
        });
        QDataStream in(bytes);
        in.setVersion(payloadStreamVersion);
        LayoutItemRecord read;
        in >> read;
        QCOMPARE(int(in.status()), status);
        QCOMPARE(read.contentId, 6);
        QCOMPARE(int(read.cursors.size()), cursorsGiven);
        QVERIFY(read.annotations.empty());
    }

    // A drag may come from another program: a state nested too deep reads as no state,
    // and the record goes on to its end.
    void statesTooDeepReadAsEmpty_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("kept");
        QTest::newRow("20 levels") << 20 << true;
        QTest::newRow("100000 levels") << 100000 << false;
    }
    void statesTooDeepReadAsEmpty()
    {
        QFETCH(int, depth);
        QFETCH(bool, kept);
        const QString state = QStringLiteral("<options>") + QStringLiteral("<x>").repeated(depth) +
                              QStringLiteral("</x>").repeated(depth) + QStringLiteral("</options>");
        const QByteArray bytes = bytesOf([&](QDataStream& out) {
            out << qint32(1) << qint32(0) << qint32(0) << QStringLiteral("LayoutItemDefault") << qint32(-1) << true
                << qint32(-1) << qint32(-1) << qint32(1) << qint32(7) << qint32(5) << state << qint32(0) << state;
        });
        QDataStream in(bytes);
        in.setVersion(payloadStreamVersion);
        LayoutItemRecord read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(in.atEnd());
        QCOMPARE(int(read.cursors.size()), 1);
        QCOMPARE(read.state.isNull(), !kept);
        QCOMPARE(read.cursors[0].state.isNull(), !kept);
    }

    void copiesDoNotShareDocuments()
    {
        const LayoutItemRecord original = recordWithEveryField();
        LayoutItemRecord copy = original;
        copy.state.documentElement().setAttribute(QStringLiteral("x"), QStringLiteral("changed"));
        copy.cursors[0].state.documentElement().setAttribute(QStringLiteral("a"), QStringLiteral("changed"));
        QCOMPARE(original.state.documentElement().attribute(QStringLiteral("x")), QStringLiteral("2"));
        QCOMPARE(original.cursors[0].state.documentElement().attribute(QStringLiteral("a")), QStringLiteral("1"));
        QCOMPARE(copy.fileId, original.fileId);
        QCOMPARE(int(copy.annotations.size()), 2);
    }
};

QTEST_MAIN(TestLayoutPayload)
#include "tst_layoutpayload.moc"

// The drag forms of the layout context and of an item record: every field in the order
// the sheet pane reads it, null and empty texts kept apart, read back field by field, and
// the reader's refusal of cursor counts it cannot trust.

#include "layout/layoutitemrecord.h"
#include "layout/layoutpayloads.h"
#include "layout/stlayoutcontext.h"

#include <QBuffer>
#include <QtTest>

using namespace hmi::layout;

namespace {

// Parses a short XML text into a state document. The attributes and tag names in these texts are
// what the tests look up after a read, so they differ from one state to the next.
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
    // The stream writes straight into this array, so it is complete as soon as the callback
    // returns.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The byte form of Qt types can depend on the stream version, so it is set before the first
    // write. Each test that reads through a stream sets the same version.
    out.setVersion(payloadStreamVersion);
    write(out);
    return bytes;
}

// A record whose numbers are all different, so two fields swapped in the stream cannot compare
// equal by chance. It is also the source for the copy test and the new-item round trip.
LayoutItemRecord recordWithEveryField()
{
    LayoutItemRecord record(11);
    record.scanIndex = 12;
    // Set although the stream leaves it out: the round trip can then show that the file id read
    // back is empty.
    record.fileId = QStringLiteral("file7");
    record.itemKind = QStringLiteral("LayoutItemModel3D");
    record.contentId = 13;
    record.standalone = false;
    record.boundCursorId = 14;
    record.secondCursorId = 15;
    // The constructor takes the kind first and the layout id second, here kind 3 and id 21. The
    // stream has them the other way round.
    record.cursors.emplace_back(3, 21);
    record.cursors.back().state = documentOf(QStringLiteral("<cursor a=\"1\"/>"));
    // This annotation keeps its null state, while the next one gets a document. Both forms of a
    // state thus pass through the same list.
    record.annotations.emplace_back(4, 31);
    record.annotations.emplace_back(5, 32);
    record.annotations.back().state = documentOf(QStringLiteral("<note/>"));
    record.state = documentOf(QStringLiteral("<options x=\"2\"/>"));
    record.fileIndex = 16;
    return record;
}

} // namespace

// Qt Test runs each private slot as one test. A slot ending in _data fills the table for the slot
// of the same name, which then runs once per row.
class TestLayoutPayload : public QObject
{
    Q_OBJECT

private slots:
    void contextIsFiveValuesInOrder()
    {
        // The last two texts differ on purpose: one is empty but not null, the other null.
        // QString's == treats them as equal, so the byte comparison and the isNull checks below
        // must tell them apart.
        const StLayoutContext context{2, true, QStringLiteral("file1"), QLatin1String(""), QString()};
        const QByteArray expected = bytesOf([](QDataStream& out) {
            out << qint32(2) << true << QStringLiteral("file1") << QString(QLatin1String("")) << QString();
        });
        // Comparing bytes rather than values also catches a writer and a reader that change their
        // order together.
        QCOMPARE(bytesOf([&](QDataStream& out) { out << context; }), expected);
        // 4 + 1 + (4 + 10) + 4 + 4: the empty text has a length, the null one the marker.
        QCOMPARE(expected.size(), 27);

        // Reads the hand-built bytes, not the writer's output, so the reader is tested on its own.
        QDataStream in(expected);
        in.setVersion(payloadStreamVersion);
        StLayoutContext read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(read == context);
        QVERIFY(!read.scanMapping.isNull());
        QVERIFY(read.extra.isNull());
        // Nothing may be left over: a field that was not read would leave bytes for whatever
        // follows the context in a larger payload.
        QVERIFY(in.atEnd());
    }

    void contextPassesQueuedSignals()
    {
        // Queued connections find argument types by name, and the lookup gives 0 for a name that
        // is not registered. The name must therefore be spelled here as it is in a signal's
        // signature, without the namespace.
        QCOMPARE(QMetaType::type("StLayoutContext"), qMetaTypeId<StLayoutContext>());
    }

    void recordIsWrittenInTheReadersOrder()
    {
        const LayoutItemRecord record = recordWithEveryField();
        // The file index 16 comes third, right after the pane id and scan index, although the
        // record builder sets it last. The order here is the one to keep when a field is added.
        const QByteArray expected = bytesOf([](QDataStream& out) {
            out << qint32(11) << qint32(12) << qint32(16) << QStringLiteral("LayoutItemModel3D") << qint32(13) << false
                << qint32(14) << qint32(15);
            // Each cursor: layout id, then kind, then its state with an indent of 1.
            out << qint32(1) << qint32(21) << qint32(3) << QStringLiteral("<cursor a=\"1\"/>\n");
            // The count 2 covers both annotations. The first has no document, so its state is
            // written as a null text rather than as empty XML.
            out << qint32(2) << qint32(31) << qint32(4) << QString() << qint32(32) << qint32(5)
                << QStringLiteral("<note/>\n");
            // The record's own state closes the stream, after both lists. Its text ends in a
            // newline because QDomDocument puts one after the root element.
            out << QStringLiteral("<options x=\"2\"/>\n");
        });
        QCOMPARE(bytesOf([&](QDataStream& out) { out << record; }), expected);

        QDataStream in(expected);
        in.setVersion(payloadStreamVersion);
        LayoutItemRecord read;
        in >> read;
        // The status is checked before the values, because a stream that ran out of bytes hands
        // back zeros and null texts that look like real fields.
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
        // The null text must come back as a null document, so that no state stays different from
        // an empty one.
        QVERIFY(read.annotations[0].state.isNull());
        QCOMPARE(read.annotations[1].layoutId, 32);
        QCOMPARE(read.annotations[1].state.documentElement().tagName(), QStringLiteral("note"));
        QCOMPARE(read.state.documentElement().attribute(QStringLiteral("x")), QStringLiteral("2"));
    }

    void readerRefusesCountsItCannotTrust_data()
    {
        // The count is what the stream claims, cursorsGiven is how many cursors really follow it.
        // A claim outside the bounds is corrupt data; a permitted claim with too few bytes behind
        // it runs past the end.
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
        // The eight fields before the cursor list are well formed, with content id 6 as a marker.
        // The count is then the first thing the reader can object to.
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
        // Fields read before the bad count keep their values; a refusal does not reset the record.
        QCOMPARE(read.contentId, 6);
        // With a count of 3 and one cursor present, just that complete cursor is kept and no
        // half-read second one is added. The refused counts add none.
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
        // The depth counts the x elements inside the root, so 20 gives 21 nested elements. The
        // deep text is still well-formed XML, so nesting is the only thing that sets it apart.
        const QString state = QStringLiteral("<options>") + QStringLiteral("<x>").repeated(depth) +
                              QStringLiteral("</x>").repeated(depth) + QStringLiteral("</options>");
        // The same text serves as the state of the one cursor and of the record, with an empty
        // annotation list between them. A dropped cursor state must not shift what is read after
        // it.
        const QByteArray bytes = bytesOf([&](QDataStream& out) {
            out << qint32(1) << qint32(0) << qint32(0) << QStringLiteral("LayoutItemDefault") << qint32(-1) << true
                << qint32(-1) << qint32(-1) << qint32(1) << qint32(7) << qint32(5) << state << qint32(0) << state;
        });
        QDataStream in(bytes);
        in.setVersion(payloadStreamVersion);
        LayoutItemRecord read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        // The status stays Ok and the end is reached because the text of a dropped state is still
        // consumed.
        QVERIFY(in.atEnd());
        QCOMPARE(int(read.cursors.size()), 1);
        QCOMPARE(read.state.isNull(), !kept);
        QCOMPARE(read.cursors[0].state.isNull(), !kept);
    }

    void copiesDoNotShareDocuments()
    {
        // QDomDocument copies share their nodes, so a plain memberwise copy of a record would let
        // an edit in one show up in the other. The record has to clone its documents.
        const LayoutItemRecord original = recordWithEveryField();
        LayoutItemRecord copy = original;
        copy.state.documentElement().setAttribute(QStringLiteral("x"), QStringLiteral("changed"));
        // Cursor states are checked apart from the record's own state, since they are copied with
        // the list's elements.
        copy.cursors[0].state.documentElement().setAttribute(QStringLiteral("a"), QStringLiteral("changed"));
        QCOMPARE(original.state.documentElement().attribute(QStringLiteral("x")), QStringLiteral("2"));
        QCOMPARE(original.cursors[0].state.documentElement().attribute(QStringLiteral("a")), QStringLiteral("1"));
        QCOMPARE(copy.fileId, original.fileId);
        QCOMPARE(int(copy.annotations.size()), 2);
    }

    // The three pane payloads read back what their writers wrote.
    void panePayloadsReadBack()
    {
        QCOMPARE(paneMimeTypes(), (QStringList{"application/x-layout-new", "application/x-itemlayout",
                                               "application/x-itemlayout-new"}));
        const StLayoutContext context{1, true, QStringLiteral("f2"), QStringLiteral("scan3"), QString()};
        const std::optional<LayoutPayload> layout =
            readLayoutPayload(writeLayoutPayload({QStringLiteral("f1"), QStringLiteral("/l/a.xml"), context}));
        // QVERIFY leaves the test on failure, so the optional is not dereferenced when it is
        // empty.
        QVERIFY(layout);
        QCOMPARE(layout->windowFileId, QStringLiteral("f1"));
        QCOMPARE(layout->layoutPath, QStringLiteral("/l/a.xml"));
        QVERIFY(layout->context == context);
        QCOMPARE(readItemPayload(writeItemPayload(QStringLiteral("f1"))), std::optional<QString>(QStringLiteral("f1")));

        NewItemPayload item;
        item.windowFileId = QStringLiteral("f1");
        item.itemClass = QStringLiteral("LayoutItemModel3D");
        item.record = recordWithEveryField();
        item.record.contentId = 3;
        // The builder's scan index 12 would be refused below, where the file has 2 scans and the
        // last valid index is 1.
        item.record.scanIndex = 1;
        item.context = context;
        const std::optional<NewItemPayload> read = readNewItemPayload(writeNewItemPayload(item), 2);
        QVERIFY(read);
        QCOMPARE(read->windowFileId, item.windowFileId);
        QCOMPARE(read->itemClass, item.itemClass);
        QCOMPARE(read->record.contentId, 3);
        QCOMPARE(read->record.scanIndex, 1);
        QCOMPARE(int(read->record.annotations.size()), 2);
        // The record's file is not in the stream: the context names it.
        QVERIFY(read->record.fileId.isEmpty());
        QVERIFY(read->context == context);
    }

    // A new item from another process: cut short, padded, oversized, or saying what this
    // program never writes, it is refused.
    void newItemPayloadRefusals_data()
    {
        // The change is a small command the test decodes: a class name, a word with a number, or a
        // word for damage to the payload. Everything else stays valid, so one row tests one rule.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as written") << "" << true;
        QTest::newRow("no class: nothing made") << "no class" << true;
        QTest::newRow("measurement list") << "LayoutItemMeasurement" << true;
        QTest::newRow("summary") << "LayoutItemSummary" << true;
        QTest::newRow("view item") << "HViewFrame" << true;
        QTest::newRow("a frame's kind") << "LayoutFrame" << false;
        QTest::newRow("the empty item") << "LayoutItemDefault" << false;
        QTest::newRow("21 cursors") << "cursors 21" << true;
        QTest::newRow("22 cursors") << "cursors 22" << false;
        QTest::newRow("22 annotations") << "annotations 22" << false;
        QTest::newRow("content id -2") << "content -2" << false;
        // 46 and 47 stand on either side of the upper limit for content ids; -2 tests the lower
        // side.
        QTest::newRow("last view kind") << "content 46" << true;
        QTest::newRow("content id past the view kinds") << "content 47" << false;
        // -1 is accepted as a scan index while -2 is not. With 2 scans the accepted range is
        // therefore -1 to 1.
        QTest::newRow("scan -1") << "scan -1" << true;
        QTest::newRow("last scan") << "scan 1" << true;
        QTest::newRow("scan past the file's") << "scan 2" << false;
        QTest::newRow("scan -2") << "scan -2" << false;
        QTest::newRow("cut short") << "cut" << false;
        QTest::newRow("bytes after the context") << "pad" << false;
        QTest::newRow("over a megabyte") << "huge" << false;
    }
    void newItemPayloadRefusals()
    {
        QFETCH(QString, change);
        QFETCH(bool, accepted);
        NewItemPayload item;
        item.windowFileId = QStringLiteral("f1");
        item.itemClass = QStringLiteral("LayoutItemModel3D");
        item.record.contentId = 2;
        const QStringList words = change.split(QLatin1Char(' '));
        // "cursors 22" gives 22 and "scan -2" gives -2. Rows without a number get 0, which their
        // branch does not use.
        const int number = words.size() > 1 ? words.at(1).toInt() : 0;
        // These branches change the item before it is written, so the payload stays well formed
        // and only its content can be refused. For "huge", the text takes two bytes a character,
        // so half the limit in characters fills it and the other fields go over.
        if (change == QLatin1String("no class"))
            item.itemClass.clear();
        else if (change.startsWith(QLatin1String("Layout")) || change == QLatin1String("HViewFrame"))
            item.itemClass = change;
        else if (words.first() == QLatin1String("cursors"))
            item.record.cursors.assign(size_t(number), LayoutCursorRecord(1, 5));
        else if (words.first() == QLatin1String("annotations"))
            item.record.annotations.assign(size_t(number), LayoutCursorRecord(15, 5));
        else if (words.first() == QLatin1String("content"))
            item.record.contentId = number;
        else if (words.first() == QLatin1String("scan"))
            item.record.scanIndex = number;
        else if (change == QLatin1String("huge"))
            item.context.extra = QString(maximumPayloadBytes / 2, QLatin1Char('x'));
        // Cutting and padding work on the finished bytes, since the writer itself cannot produce
        // them.
        QByteArray bytes = writeNewItemPayload(item);
        if (change == QLatin1String("cut"))
            bytes.chop(1);
        else if (change == QLatin1String("pad"))
            bytes.append('\0');
        // The 2 is the number of scans of the receiving file, which the scan rows are measured
        // against.
        QCOMPARE(readNewItemPayload(bytes, 2).has_value(), accepted);
    }

    // The layout and item payloads refuse the same misshapes.
    void layoutAndItemPayloadRefusals()
    {
        // The unchanged payload is read first. Without that, the refusals below could come from
        // the null path or the default context instead of the changed length.
        const QByteArray layout = writeLayoutPayload({QStringLiteral("f1"), QString(), StLayoutContext()});
        QVERIFY(readLayoutPayload(layout));
        QVERIFY(!readLayoutPayload(layout.chopped(1)));
        QVERIFY(!readLayoutPayload(layout + QByteArray(1, 'x')));
        const QByteArray item = writeItemPayload(QStringLiteral("f1"));
        QVERIFY(!readItemPayload(item.chopped(1)));
        QVERIFY(!readItemPayload(item + QByteArray(1, 'x')));
        // Half the limit in UTF-16 characters is already the whole limit in bytes, and the length
        // field before the text takes it over.
        QVERIFY(!readItemPayload(writeItemPayload(QString(maximumPayloadBytes / 2, QLatin1Char('x')))));
    }
};

// Supplies main and runs the slots. The class is declared in a .cpp file with Q_OBJECT, so its moc
// output has to be included after it.
QTEST_MAIN(TestLayoutPayload)
#include "tst_layoutpayload.moc"

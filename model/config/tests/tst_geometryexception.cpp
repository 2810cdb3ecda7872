// The geometry's exception: kinds, item part, detail kind, default text, copies.
#include "model/config/geometryexception.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::model;

// Checks both ways of building a GeometryException, from a detail text and from a kind with an
// optional item, and the texts it puts together from them. The message comes from the detail or
// from the kind's table text, and the full text from the table text followed by the item part.
// Expected texts are taken from kindText() itself, so rewording a table entry does not break the
// tests as long as the entries stay distinct.
class TestGeometryException : public QObject
{
    Q_OBJECT

private slots:
    void detailKind()
    {
        const GeometryException e(QStringLiteral("the wedge is upside down"));
        QCOMPARE(e.kind(), 5);
        QCOMPARE(e.code(), 2);
        QCOMPARE(e.message(), QStringLiteral("the wedge is upside down"));
        QCOMPARE(e.detail(), QStringLiteral("the wedge is upside down"));
        // Built from a detail alone, the exception carries no item.
        QVERIFY(e.item().isEmpty());
        // The full text holds the table's text of kind 5, not the detail.
        QCOMPARE(e.fullText(), GeometryException::kindText(5));
        QVERIFY(!e.fullText().contains(QStringLiteral("upside")));
    }

    // Kinds 0 to 5 take the table's texts, any other the default text; an item adds
    // the item part after the message, an empty item nothing.
    void kindsAndItems_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("defaultText");
        QTest::newRow("kind 0") << 0 << QString() << true;
        QTest::newRow("kind 1 with item") << 1 << QStringLiteral("probe 2") << false;
        QTest::newRow("kind 4") << 4 << QString() << false;
        QTest::newRow("kind 5 with item") << 5 << QStringLiteral("wedge") << false;
        QTest::newRow("kind 6") << 6 << QStringLiteral("part") << true;
        QTest::newRow("kind -1") << -1 << QString() << true;
    }
    void kindsAndItems()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        QFETCH(bool, defaultText);
        const GeometryException e(kind, item);
        QCOMPARE(e.kind(), kind);
        QCOMPARE(e.code(), 2);
        QCOMPARE(e.message(), e.messageFor(kind));
        // Kind -1 is outside the table, so its text serves as the default text. Kind 0 is expected
        // to equal it too, although it is a table entry.
        QCOMPARE(e.messageFor(kind) == GeometryException::kindText(-1), defaultText);
        QVERIFY(!e.message().isEmpty());
        QCOMPARE(e.itemText().isEmpty(), item.isEmpty());
        // A QString contains the empty string, so this holds for rows without an item as well.
        QVERIFY(e.itemText().contains(item));
        QCOMPARE(e.fullText(), e.message() + e.itemText());
    }

    void tableTextsDiffer()
    {
        QSet<QString> texts;
        // Starts at 1 because kind 0 shares the default text. The five texts and the default text
        // of kind 7 make 6 set entries; two equal texts would leave fewer.
        for (int kind = 1; kind <= 5; ++kind)
            texts.insert(GeometryException::kindText(kind));
        texts.insert(GeometryException::kindText(7));
        QCOMPARE(texts.size(), 6);
    }

    // What a handler catches is a copy: it keeps the message, kind, item and detail.
    void copiesKeepEverything()
    {
        try {
            // A const local cannot be moved from, so the throw has to copy it.
            const GeometryException thrown(3, QStringLiteral("leg 2"));
            throw thrown;
        } catch (const Exception& e) {
            QCOMPARE(e.message(), GeometryException::kindText(3));
            // Caught by the base class, what() still gives the derived class's message in local
            // 8-bit form, without the item "leg 2".
            QCOMPARE(QString::fromLocal8Bit(e.what()), GeometryException::kindText(3));
        }
        const GeometryException original(QStringLiteral("no real root"));
        const GeometryException copy(original);
        QCOMPARE(copy.message(), original.message());
        QCOMPARE(copy.kind(), 5);
        QCOMPARE(copy.detail(), original.detail());
        QCOMPARE(copy.fullText(), original.fullText());
        const GeometryException withItem(2, QStringLiteral("wedge"));
        const GeometryException itemCopy(withItem);
        QCOMPARE(itemCopy.item(), QStringLiteral("wedge"));
        QCOMPARE(itemCopy.fullText(), withItem.fullText());
        QCOMPARE(itemCopy.message(), withItem.message());
    }
};

QTEST_GUILESS_MAIN(TestGeometryException)
#include "tst_geometryexception.moc"

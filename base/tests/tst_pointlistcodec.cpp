/*
 * Checks that point lists, and maps of them keyed by a number, survive conversion to and from
 * several written forms: DOM elements, base64 text of a Qt 4.8 data stream, the same stream
 * compressed, and comma-separated lines. Most cases write a form, compare its exact layout, then
 * read it back and compare with the source. Others feed hand-made input to pin down what is
 * dropped, what falls back to a default list and what is reported. The slots share no data, but
 * some change the default locale for a moment and must put it back before they compare.
 */
#include "base/pointlistcodec.h"

#include "pointlists.h"

#include <QtTest>

#include <limits>

using namespace hmi;

namespace {
// An indent of -1 makes QDom write no line breaks or blanks between elements, so the result can be
// compared with a one-line literal.
QString xmlOf(const QDomNode& node)
{
    QString text;
    QTextStream stream(&text);
    node.save(stream, -1);
    return text;
}

// The returned element holds a reference to its node, so it and its children stay usable after the
// local document is destroyed.
QDomElement firstElementOf(const QString& xml)
{
    QDomDocument document;
    document.setContent(xml);
    return document.documentElement();
}

// A codec that keeps its form under a tag of its own.
class ProbeShapeCodec : public PointListMapCodec
{
public:
    // storeInDocument searches for, replaces and creates an element of this name; the plain codec
    // uses polylineSet for the same purpose.
    QString tagName() const override { return QStringLiteral("probeShape"); }
};
} // namespace

class TestPointListCodec : public QObject
{
    Q_OBJECT
private slots:
    void elementLayout()
    {
        QDomDocument document;
        // A value of 0 is written as the word zero. Each point becomes (x,y), and semicolons
        // separate the points.
        QCOMPARE(xmlOf(PointListMapCodec::pointListToXml(listOf(0, {{1, 2}, {3.5, -4}}), document)),
                 QStringLiteral("<curve val=\"zero\"><points positions=\"(1,2);(3.5,-4)\"/></curve>"));
        // Six significant digits for points, full precision for the value, whatever the locale.
        QLocale::setDefault(QLocale(QLocale::German));
        // German writes a decimal comma, which would clash with the comma between x and y.
        // 1.23456789 is rounded to 1.23457, and 1e-7 comes out as 1e-07.
        const QString written =
            xmlOf(PointListMapCodec::pointListToXml(listOf(2.5, {{1.23456789, 1e-7}}), document));
        // QCOMPARE leaves the function when it fails, so the locale is restored first; otherwise a
        // failure here would leave German set for the slots that follow.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(written, QStringLiteral("<curve val=\"2.5\"><points positions=\"(1.23457,1e-07)\"/></curve>"));
        // 1e-12 is close enough to zero to get the keyword too. A list without points still gets
        // its points element, with an empty text.
        QCOMPARE(xmlOf(PointListMapCodec::pointListToXml(listOf(1e-12, {}), document)),
                 QStringLiteral("<curve val=\"zero\"><points positions=\"\"/></curve>"));
    }

    // Faults have two grades here. Unusable points cost the list its points but leave its value;
    // an unusable value or a wrong tag costs the whole list, and the reader returns a
    // default-constructed one.
    void readingListElements_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<EigenPointList>("list");
        QTest::newRow("points and value")
            << "<curve val=\"3\"><points positions=\"(1,2);(-3,4.5)\"/></curve>" << listOf(3, {{1, 2}, {-3, 4.5}});
        QTest::newRow("zero keyword in any case") << "<curve val=\"ZeRo\"><points positions=\"(1,2)\"/></curve>"
                                                  << listOf(0, {{1, 2}});
        QTest::newRow("value in exponent form") << "<curve val=\"1.5e2\"/>" << listOf(150, {});
        // The parentheses are decoration for the reader: 1,2;3,4 gives the same points as
        // (1,2);(3,4).
        QTest::newRow("marks are optional") << "<curve val=\"1\"><points positions=\"1,2;3,4\"/></curve>"
                                            << listOf(1, {{1, 2}, {3, 4}});
        // The valid (1,2) is discarded along with (x,4), so a curve is not silently read with a
        // gap in it.
        QTest::newRow("one malformed point drops them all")
            << "<curve val=\"1\"><points positions=\"(1,2);(x,4)\"/></curve>" << listOf(1, {});
        QTest::newRow("a point without y") << "<curve val=\"1\"><points positions=\"(1,2);(3)\"/></curve>"
                                           << listOf(1, {});
        QTest::newRow("empty points text") << "<curve val=\"1\"><points positions=\"\"/></curve>" << listOf(1, {});
        QTest::newRow("no points element") << "<curve val=\"1\"><other/></curve>" << listOf(1, {});
        QTest::newRow("value missing") << "<curve><points positions=\"(1,2)\"/></curve>" << EigenPointList();
        QTest::newRow("value negative") << "<curve val=\"-2\"><points positions=\"(1,2)\"/></curve>"
                                        << EigenPointList();
        QTest::newRow("value not a number") << "<curve val=\"none\"><points positions=\"(1,2)\"/></curve>"
                                            << EigenPointList();
        QTest::newRow("value NaN") << "<curve val=\"nan\"><points positions=\"(1,2)\"/></curve>" << EigenPointList();
        QTest::newRow("another tag") << "<line val=\"1\"><points positions=\"(1,2)\"/></line>" << EigenPointList();
    }
    void readingListElements()
    {
        QFETCH(QString, xml);
        QFETCH(EigenPointList, list);
        const EigenPointList read = PointListMapCodec::pointListFromXml(firstElementOf(xml));
        // QVERIFY cannot print a list, so the message gives the number of points and the value
        // that were read.
        QVERIFY2(read == list, qPrintable(QStringLiteral("%1 points, value %2").arg(read.points().size()).arg(read.value())));
    }

    void elementFormOfMaps()
    {
        EigenPointListMap map;
        map.insert(2.0, listOf(2, {{2, 2}}));
        // Inserted after the list for 2 but expected as the first child of the form below: curves
        // follow the order of the keys, not of insertion.
        map.insert(0.0, listOf(0, {{0, 1}, {1, 0}}));
        map.insert(5.0, listOf(5, {})); // a value without points is not written
        QDomDocument document;
        const QDomNode form = PointListMapCodec::pointListMapToXml(map, document);
        QCOMPARE(form.nodeName(), QStringLiteral("polylineSet"));
        QCOMPARE(form.childNodes().size(), 2);
        QCOMPARE(form.firstChild().toElement().attribute(QStringLiteral("val")), QStringLiteral("zero"));

        // The list for 5 was left out of the form, so it must leave the map before the round trip
        // can compare equal.
        map.remove(5.0);
        const PointListMapCodec codec;
        QVERIFY(codec.readPointListMap(form) == map);
        // An empty map gives a null node rather than an empty element. storeInDocument takes a
        // null node as the order to remove the stored form.
        QVERIFY(PointListMapCodec::pointListMapToXml({}, document).isNull());
        QVERIFY(PointListMapCodec::pointListMapFromXml(QDomElement()).isEmpty());
    }

    // Reading goes through the children in document order and inserts by value, so a repeated
    // value replaces the earlier list. Nodes that are not curves, such as the XML comment, are
    // passed over.
    void laterListsOfOneValueWin()
    {
        const QDomElement root = firstElementOf(QStringLiteral(
            "<polylineSet><curve val=\"1\"><points positions=\"(1,1)\"/></curve><!-- note -->"
            "<curve val=\"1\"><points positions=\"(2,2)\"/></curve><curve val=\"-1\"/></polylineSet>"));
        // The first curve puts (1,1) under 1, the second replaces it with (2,2), and the curve
        // with value -1 is rejected, which leaves one entry.
        const EigenPointListMap map = PointListMapCodec::pointListMapFromXml(root);
        QCOMPARE(map.size(), 1);
        QVERIFY(map.value(1.0) == listOf(1, {{2, 2}}));

        // A NaN value would stand for every key and replace another list.
        const EigenPointListMap withNan = PointListMapCodec::pointListMapFromXml(firstElementOf(QStringLiteral(
            "<polylineSet><curve val=\"1\"><points positions=\"(1,1)\"/></curve>"
            "<curve val=\"NaN\"><points positions=\"(2,2)\"/></curve></polylineSet>")));
        QCOMPARE(withNan.size(), 1);
        QVERIFY(withNan.value(1.0) == listOf(1, {{1, 1}}));
    }

    // Unlike the element form, the text form keeps lists without points, so the map compares equal
    // after the round trip with nothing removed.
    void textForm()
    {
        EigenPointListMap map;
        map.insert(1.0, listOf(1, {{1, 2}, {3, 4}}));
        map.insert(2.0, listOf(2, {})); // kept by the text form
        QDomDocument document;
        const QDomNode form = PointListMapCodec::pointListMapToText(map, document);
        QVERIFY(form.isText());
        const QString text = form.nodeValue();
        QVERIFY(text.startsWith(QLatin1Char('\n')) && text.endsWith(QLatin1Char('\n')));
        // The newlines at both ends make split return an empty first and last string, which pass
        // the length test as well.
        for (const QString& line : text.split(QLatin1Char('\n')))
            QVERIFY(line.size() <= 60);

        // The Qt 4 stream form: the greatest key first.
        QDataStream in(QByteArray::fromBase64(text.toLatin1()));
        // The stream starts with a 32-bit entry count followed by the first key, so these two
        // reads are enough to see the order: 2 entries, with key 2 ahead of key 1.
        quint32 count = 0;
        double firstKey = 0;
        in >> count >> firstKey;
        QCOMPARE(count, 2u);
        QCOMPARE(firstKey, 2.0);

        const PointListMapCodec codec;
        // readPointListMap chooses the decoder by the kind of node. This text node takes the
        // stream route; the element in elementFormOfMaps took the XML route, and a comment node
        // gives an empty map.
        QVERIFY(codec.readPointListMap(form) == map);
        // Carriage returns added to the line ends must not disturb the base64 decoding.
        QVERIFY(codec.pointListMapFromText(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))) == map);
        QVERIFY(PointListMapCodec::pointListMapToText({}, document).isNull());
        QVERIFY(codec.readPointListMap(document.createComment(QStringLiteral("x"))).isEmpty());
    }

    // The curve-table form: the stream form compressed, in base64, in lines of 60.
    void curveTableForm()
    {
        EigenPointListMap map;
        // Twenty entries make the compressed text long enough to need more than one line. Key and
        // list value differ on purpose, for example key 1.5 with value 3, so a decoder that
        // rebuilt one from the other would fail.
        for (int key = 0; key < 20; ++key)
            map.insert(key * 0.5, listOf(key, {{key, 2.0 * key}, {3.0, -4.0}}));
        QDomDocument document;
        const QDomText form = encodeCurveTable(map, document);
        const QString text = form.nodeValue();
        QVERIFY(text.startsWith(QLatin1Char('\n')) && text.endsWith(QLatin1Char('\n')));
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 1);
        for (const QString& line : lines)
            QVERIFY(line.size() <= 60);
        // The expected bytes are built here without the codec. The version is set before anything
        // is written because it decides how the types are laid out in the stream.
        QByteArray stream;
        QDataStream out(&stream, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_8);
        out << map;
        QCOMPARE(qUncompress(QByteArray::fromBase64(text.toLatin1())), stream);

        bool ok = false;
        QVERIFY(decodeCurveTable(text, &ok) == map);
        QVERIFY(ok);
        // Reset so that the next check proves the call sets the flag, not that it was still true
        // from the call before.
        ok = false;
        QVERIFY(decodeCurveTable(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")), &ok) == map);
        QVERIFY(ok);
        QVERIFY(encodeCurveTable({}, document).nodeValue().isEmpty());
        ok = false;
        // Empty text is the written form of an empty map, so it decodes with ok set to true and
        // does not count as damage.
        QVERIFY(decodeCurveTable(QString(), &ok).isEmpty());
        QVERIFY(ok);
    }

    // An entry without a number has no place in a map: it is left out, and said so; the
    // table's other entries are read.
    void curveTableEntriesWithoutANumber_data()
    {
        QTest::addColumn<double>("key");
        QTest::addColumn<double>("value");
        // NaN compares false with every number, itself included, so a map ordered by key could
        // neither place nor find such an entry.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("value") << 2.0 << nan;
        QTest::newRow("key") << nan << 2.0;
        QTest::newRow("both") << nan << nan;
    }
    void curveTableEntriesWithoutANumber()
    {
        QFETCH(double, key);
        QFETCH(double, value);
        QByteArray stream;
        QDataStream out(&stream, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_8);
        // Written field by field, since a map could not be relied on to hold a NaN key. An entry
        // is its key, a 32-bit point count, the coordinates and the list's value. The good entry
        // comes second, so it is read correctly only if the rejected one was consumed to its last
        // byte.
        out << quint32(2) << key << qint32(1) << 3.0 << 4.0 << value;
        out << 1.0 << qint32(1) << 1.0 << 2.0 << 1.0;
        const QString text = breakIntoLines(QString::fromLatin1(qCompress(stream).toBase64()), 60);
        // The expectation has to be registered before the decoding; the case fails if the warning
        // does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("curve table entry without a number")));
        bool ok = false;
        const EigenPointListMap read = decodeCurveTable(text, &ok);
        QVERIFY(ok);
        EigenPointListMap expected;
        expected.insert(1.0, listOf(1, {{1.0, 2.0}}));
        QVERIFY(read == expected);
    }

    void damagedTextForms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Two bytes are too few even for the 32-bit entry count at the start of a stream.
        QTest::newRow("not a stream") << QByteArray("!!");
        QByteArray huge;
        QDataStream out(&huge, QIODevice::WriteOnly);
        // The entry claims 2147483647 points, but only 8 bytes follow. Room reserved on the
        // strength of that count would run to some 34 GB at two doubles a point, so the count has
        // to be checked against the data.
        out << quint32(1) << 1.0 << qint32(0x7fffffff) << 1.0;
        QTest::newRow("point count beyond the data") << huge;
    }
    void damagedTextForms()
    {
        QFETCH(QByteArray, bytes);
        const PointListMapCodec codec;
        QVERIFY(codec.pointListMapFromText(breakIntoLines(QString::fromLatin1(bytes.toBase64()), 60)).isEmpty());
    }

    void lineBreaking_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("broken");
        const QString a60(60, QLatin1Char('a'));
        const QString b60(60, QLatin1Char('b'));
        const QString c10(10, QLatin1Char('c'));
        // 130 characters split into 60, 60 and 10, with a newline before the first line and after
        // each one.
        QTest::newRow("130") << 130 << "\n" + a60 + "\n" + b60 + "\n" + c10 + "\n";
        // An exact multiple of the line length must not leave an empty line at the end.
        QTest::newRow("120") << 120 << "\n" + a60 + "\n" + b60 + "\n";
        QTest::newRow("5") << 5 << QStringLiteral("\naaaaa\n");
        // Empty text gives a single newline, not one for the start and another for the end.
        QTest::newRow("empty") << 0 << QStringLiteral("\n");
    }
    void lineBreaking()
    {
        QFETCH(int, length);
        QFETCH(QString, broken);
        // The full text has 130 characters, and left() cuts it to the row's length; the change of
        // letter every 60 shows where the breaks fall.
        const QString text = (QString(60, QLatin1Char('a')) + QString(60, QLatin1Char('b')) + QString(10, QLatin1Char('c'))).left(length);
        QCOMPARE(breakIntoLines(text, 60), broken);
        // A line length of 0 turns breaking off, but the newlines around the text stay.
        QCOMPARE(breakIntoLines(text, 0), text.isEmpty() ? QStringLiteral("\n") : "\n" + text + "\n");
    }

    void storingInDocuments()
    {
        QDomDocument original;
        original.setContent(QStringLiteral("<config><inspection/><polylineSet>old</polylineSet></config>"));
        // Copies of a QDomDocument share their nodes, so an edit made through the codec's copy
        // would show up in the original. This text is compared later to prove that it does not.
        const QString before = original.toString();
        QDomDocument forms;
        EigenPointListMap map;
        map.insert(1.0, listOf(1, {{1, 2}}));
        const PointListMapCodec codec;

        // The old form is replaced, not added to.
        QDomDocument stored;
        stored.setContent(codec.storeInDocument(PointListMapCodec::pointListMapToXml(map, forms), original));
        const QDomElement holder = stored.documentElement().firstChildElement(QStringLiteral("polylineSet"));
        // The holder and the element form are both called polylineSet, one inside the other. A
        // single child means that the text "old" has gone and only the new form is left.
        QCOMPARE(holder.childNodes().size(), 1);
        QVERIFY(codec.readPointListMap(holder.firstChild()) == map);
        QCOMPARE(original.toString(), before);

        QDomDocument text;
        // Starts from the document that already holds the element form, so a form of one kind has
        // to give way to the other kind.
        text.setContent(codec.storeInDocument(PointListMapCodec::pointListMapToText(map, forms), stored));
        QVERIFY(codec.readPointListMap(text.documentElement().firstChildElement(QStringLiteral("polylineSet")).firstChild())
                == map);

        // A null form removes the stored one, searched depth first below the top element.
        QDomDocument nested;
        nested.setContent(QStringLiteral("<config><group><probeShape>x</probeShape></group></config>"));
        const ProbeShapeCodec probeCodec;
        const QByteArray removed = probeCodec.storeInDocument(QDomNode(), nested);
        QVERIFY(!removed.contains("probeShape"));
        // Only the holder is removed; its parent stays behind as an empty element.
        QVERIFY(removed.contains("<group/>"));

        QDomDocument fresh;
        fresh.setContent(QStringLiteral("<config/>"));
        const QByteArray added = probeCodec.storeInDocument(PointListMapCodec::pointListMapToXml(map, forms), fresh);
        // Without an existing holder, one is created directly below the top element. The output is
        // indented by one blank per level.
        QVERIFY2(added.contains("<config>\n <probeShape>\n  <polylineSet>"), added);
    }

    // An unreadable line gives the point (-1,-1). A warning is issued only when the line does not
    // have exactly two fields; a field that is not a number gives the same point silently.
    void pointText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("warns");
        QTest::newRow("two numbers") << "1.5,2" << 1.5 << 2.0 << false;
        QTest::newRow("blanks around numbers") << " 1.5 , 2 " << 1.5 << 2.0 << false;
        QTest::newRow("three fields") << "1,2,3" << -1.0 << -1.0 << true;
        QTest::newRow("one field") << "1" << -1.0 << -1.0 << true;
        QTest::newRow("not a number") << "a,2" << -1.0 << -1.0 << false;
        QTest::newRow("empty field") << "1," << -1.0 << -1.0 << false;
        // The comma splits this into 1;5 and 2, and the first field is no number.
        QTest::newRow("decimal comma is not read") << "1;5,2" << -1.0 << -1.0 << false;
    }
    void pointText()
    {
        QFETCH(QString, line);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, warns);
        // The warning has to quote the line; escaping makes its characters match literally.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(line)));
        QCOMPARE(pointFromCsvLine(line), Vector2(x, y));
    }

    void pointTextImport()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("bad line")));
        // The first line is a header, (1,2) and (3,0) are kept, (-1,5) is dropped for its negative
        // x, and "bad line" is dropped with a warning because it is a single field.
        const QString text = QStringLiteral("x,y\n1,2\n-1,5\nbad line\n3,0\n");
        QVERIFY(pointListFromCsv(QStringLiteral("Zero"), text) == listOf(0, {{1, 2}, {3, 0}}));
        // The first line is skipped whatever it holds, so a text of one line yields the value and
        // no points.
        QVERIFY(pointListFromCsv(QStringLiteral("4.5"), QStringLiteral("1,1")) == listOf(4.5, {}));
        // An unusable value gives a default-constructed list even though the text has valid
        // points.
        QVERIFY(pointListFromCsv(QStringLiteral("-3"), text) == EigenPointList());
        QVERIFY(pointListFromCsv(QStringLiteral("depth"), text) == EigenPointList());
    }

    // Text that is not a number gives -1, while a negative number is returned as it is, so a
    // result below zero covers both cases for a caller that accepts only values from 0 up.
    void valueTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("keyword") << "ZERO" << 0.0;
        QTest::newRow("number") << "12.5" << 12.5;
        QTest::newRow("negative") << "-2" << -2.0;
        QTest::newRow("not a number") << "zero!" << -1.0;
        QTest::newRow("decimal comma") << "1,5" << -1.0;
        QTest::newRow("NaN") << "nan" << -1.0;
    }
    void valueTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // With German as the default locale, 1,5 would become 1.5 if the parser followed it; the
        // expected -1 shows that it does not.
        QLocale::setDefault(QLocale(QLocale::German));
        const double parsed = parseValueText(text);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(parsed, value);
    }
};

QTEST_APPLESS_MAIN(TestPointListCodec)
#include "tst_pointlistcodec.moc"

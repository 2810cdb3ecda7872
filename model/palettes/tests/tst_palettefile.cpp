/*
 * Tests the palette file format from both sides: what save writes, what load accepts and which
 * error each fault gives. Round trips go through save and load, while the accepted and refused
 * cases are XML texts built by paletteFixture and written to a temporary folder. The pinned texts
 * and numbers guard files that already exist, so a failure there means that the format has
 * changed.
 */
#include "model/palettes/palette.h"
#include "model/palettes/palettefile.h"

#include "base/exception.h"

#include <QtTest>

using hmi::model::Palette;
using hmi::model::PaletteFile;
using hmi::model::PaletteReadError;
namespace format = hmi::model::PaletteFormat;

// Lets the enum serve as a column type in the data tables.
Q_DECLARE_METATYPE(PaletteReadError)

namespace {

// The special colours differ from each other and from the defaults of reset(), so a swapped or
// unread one shows up in a comparison.
Palette samplePalette(const QString& name, const QGradientStops& stops)
{
    Palette palette;
    palette.name = name;
    palette.stops = stops;
    palette.noDataColor = QColor("#102030");
    palette.noIftColor = QColor("#405060");
    palette.filteredColor = QColor("#708090");
    return palette;
}

// Has to return void because QVERIFY leaves with a plain return; a failure ends this helper, not
// the test that called it. The bytes reach the disk when the QFile is destroyed at the end, before
// a loader opens the path.
void writePaletteFixture(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A palette element around the given children, as the writer spells it.
QByteArray paletteFixture(const QByteArray& children, const QByteArray& tag = "ColorPalette")
{
    // Other tests rely on this text: acceptedVariants expects the name Hand, and refusedPalettes
    // inserts a stop right after version="1"> and its line break. The document type stays
    // ColorPalette even when the tag differs, so it is the element that decides.
    return "<!DOCTYPE ColorPalette>\n<" + tag + " name=\"Hand\" version=\"1\">\n" + children + "</" + tag + ">\n";
}

// Loads into a fresh Palette, whose special colours are invalid, so valid ones in the result come
// from the reader. An exception passes on to the caller.
Palette loadedFixture(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fixture.xml");
    writePaletteFixture(path, bytes);
    Palette palette;
    PaletteFile().load(palette, path);
    return palette;
}

} // namespace

class TestPaletteFile : public QObject
{
    Q_OBJECT
private slots:
    // The texts are stored in every palette file.
    void formatTextsArePinned()
    {
        // The literals are repeated on purpose: comparing with the constants alone would let a
        // changed tag pass unnoticed while old files became unreadable.
        QCOMPARE(QString(format::paletteTag), QString("ColorPalette"));
        QCOMPARE(QString(format::stopTag), QString("Point"));
        QCOMPARE(QString(format::specialTag), QString("SpecialColor"));
        QCOMPARE(QString(format::nameAttribute), QString("name"));
        QCOMPARE(QString(format::markerAttribute), QString("version"));
        QCOMPARE(QString(format::markerValue), QString("1"));
        QCOMPARE(QString(format::positionAttribute), QString("pos"));
        QCOMPARE(QString(format::colorAttribute), QString("color"));
        QCOMPARE(QString(format::identifierAttribute), QString("id"));
        QCOMPARE(QString(format::noDataIdentifier), QString("nodata"));
        QCOMPARE(QString(format::noIftIdentifier), QString("noift"));
        QCOMPARE(QString(format::filteredIdentifier), QString("filtered"));
        // These three numbers fix the mapping of positions; with another scale or offset, the
        // stops of stored files would move.
        QCOMPARE(format::scale, 200.0);
        QCOMPARE(format::offset, 100.0);
        QCOMPARE(format::lowest, -100.0);
    }

    void resetGivesTheReaderDefaultsAndKeepsTheOrigin()
    {
        Palette palette = samplePalette("P", {{0, Qt::blue}, {1, Qt::white}});
        palette.builtIn = true;
        palette.filePath = "/somewhere/p.xml";
        Palette copy = palette;
        copy.stops.append({0.5, Qt::green});
        QCOMPARE(palette.stops.size(), 2); // the copy is its own

        palette.reset();
        QVERIFY(palette.name.isEmpty());
        QVERIFY(palette.stops.isEmpty());
        QCOMPARE(palette.noDataColor, QColor(Qt::red));
        QCOMPARE(palette.noIftColor, QColor(Qt::yellow));
        QCOMPARE(palette.filteredColor, QColor(Qt::black));
        QVERIFY(palette.builtIn);
        QCOMPARE(palette.filePath, QString("/somewhere/p.xml"));
        // The default special colours come from reset(), not from construction.
        QVERIFY(!Palette().noDataColor.isValid());
    }

    void savedPaletteReadsBackEqual_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QGradientStops>("stops");
        // Neither save nor load sorts, so the falling positions must come back falling.
        QTest::newRow("descending, kept in order")
            << "Rainbow" << QGradientStops{{1.0, QColor("#ff0000")}, {0.5, QColor("#00ff00")}, {0.0, QColor("#0000ff")}};
        // 1/3 has no exact decimal form and is stored as -33.3333; the two stops there must remain
        // two, in this order.
        QTest::newRow("odd positions and duplicates")
            << "Thirds" << QGradientStops{{0.0, Qt::black}, {1.0 / 3, QColor("#123456")}, {1.0 / 3, Qt::white}, {1.0, Qt::cyan}};
        // An empty name is still written as an attribute, which is all the reader asks for.
        QTest::newRow("no stops, empty name") << "" << QGradientStops{};
        // Covers the escaping of markup characters in an attribute and a letter outside ASCII.
        QTest::newRow("markup in the name") << "a<b & \"c\" \u00e9" << QGradientStops{{0.25, Qt::gray}};
    }
    void savedPaletteReadsBackEqual()
    {
        QFETCH(QString, name);
        QFETCH(QGradientStops, stops);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.xml");
        const Palette saved = samplePalette(name, stops);
        PaletteFile file;
        file.save(saved, path);

        // Starts with another name, another stop and an origin of its own, to show that load
        // replaces the first two and keeps the last.
        Palette loaded = samplePalette("old", {{0.5, Qt::red}});
        loaded.builtIn = true;
        loaded.filePath = "kept";
        file.load(loaded, path);
        QCOMPARE(loaded.name, saved.name);
        QCOMPARE(loaded.stops.size(), saved.stops.size());
        for (int i = 0; i < saved.stops.size(); ++i) {
            // Positions are stored with at least four decimals, so the error is at most 0.00005 /
            // 200 = 0.00000025, inside the tolerance.
            QVERIFY(qAbs(loaded.stops[i].first - saved.stops[i].first) < 1e-6);
            QCOMPARE(loaded.stops[i].second, saved.stops[i].second);
        }
        QCOMPARE(loaded.noDataColor, saved.noDataColor);
        QCOMPARE(loaded.noIftColor, saved.noIftColor);
        QCOMPARE(loaded.filteredColor, saved.filteredColor);
        QVERIFY(loaded.builtIn);
        QCOMPARE(loaded.filePath, QString("kept"));
    }

    void writtenDocumentHasTheFileLayout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.xml");
        // The alpha of 40 is there to be lost.
        QColor translucent(0x12, 0x34, 0x56, 40);
        PaletteFile().save(samplePalette("P", {{0.0, translucent}, {0.75, Qt::white}}), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Pins the start of the file: the document type directly followed by the palette element,
        // with no XML declaration, which load would refuse.
        QVERIFY2(bytes.startsWith("<!DOCTYPE ColorPalette>\n<ColorPalette "), bytes.constData());
        QVERIFY(bytes.contains("\n    <Point "));
        // The stops at 0.0 and 0.75 in file values: 0 * 200 - 100 = -100 and 0.75 * 200 - 100 =
        // 50.
        QVERIFY(bytes.contains("pos=\"-100\""));
        QVERIFY(bytes.contains("pos=\"50\""));
        QVERIFY(bytes.contains("color=\"#123456\"")); // the alpha is not stored
        const int noData = bytes.indexOf("id=\"nodata\"");
        const int noIft = bytes.indexOf("id=\"noift\"");
        const int filtered = bytes.indexOf("id=\"filtered\"");
        // A missing entry has index -1 and fails the chain too.
        QVERIFY(noData > 0 && noData < noIft && noIft < filtered);
    }

    void acceptedVariants_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QGradientStops>("stops");
        QTest::addColumn<QColor>("noData");
        // The default from reset(), expected in the rows that name no nodata colour.
        const QColor red(Qt::red);
        const QColor darkRed("darkred");
        // The file value 0 is the middle of the ramp: (0 + 100) / 200 = 0.5.
        QTest::newRow("tag in other letter case")
            << paletteFixture("<Point pos=\"0\" color=\"#00ff00\"/>", "COLORPALETTE")
            << QGradientStops{{0.5, QColor(Qt::green)}} << red;
        QTest::newRow("both ends of the range")
            << paletteFixture("<Point pos=\"100\" color=\"#000000\"/><Point pos=\"-100\" color=\"#ffffff\"/>")
            << QGradientStops{{1.0, QColor(Qt::black)}, {0.0, QColor(Qt::white)}} << red;
        // Five spellings of one colour, all at (-50 + 100) / 200 = 0.25; stops at the same
        // position are neither merged nor dropped.
        QTest::newRow("colour spellings")
            << paletteFixture("<Point pos=\"-50\" color=\"#8B0000\"/><Point pos=\"-50\" color=\"#8b0000\"/>"
                              "<Point pos=\"-50\" color=\"Dark Red\"/><Point pos=\"-50\" color=\"dark-red\"/>"
                              "<Point pos=\"-50\" color=\"DARKRED\"/>")
            << QGradientStops{{0.25, darkRed}, {0.25, darkRed}, {0.25, darkRed}, {0.25, darkRed}, {0.25, darkRed}}
            << red;
        // The second nodata entry overwrites blue with green. The unknown element and the extra
        // attribute are passed over without an error.
        QTest::newRow("no stops, later special colour wins, others ignored")
            << paletteFixture("<SpecialColor id=\"nodata\" color=\"blue\"/><Other/>"
                              "<SpecialColor id=\"nodata\" color=\"#00ff00\" extra=\"x\"/>")
            << QGradientStops{} << QColor(Qt::green);
        // 1e2 is 100, the upper end of the range; #000 is the short form of black.
        QTest::newRow("exponent notation") << paletteFixture("<Point pos=\"1e2\" color=\"#000\"/>")
                                           << QGradientStops{{1.0, QColor(Qt::black)}} << red;
        // Exactly the limit must pass; the row "too many stops" below covers one more.
        QTest::newRow("as many stops as a palette may hold")
            << paletteFixture(QByteArray("<Point pos=\"100\" color=\"#000\"/>").repeated(format::maximumStops))
            << QGradientStops(format::maximumStops, {1.0, QColor(Qt::black)}) << red;
    }
    void acceptedVariants()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QGradientStops, stops);
        QFETCH(QColor, noData);
        const Palette palette = loadedFixture(contents);
        QCOMPARE(palette.name, QString("Hand"));
        // An exact comparison works because the positions in the table, 0, 0.25, 0.5 and 1, have
        // exact binary values.
        QCOMPARE(palette.stops, stops);
        QCOMPARE(palette.noDataColor, noData);
        // No row names these two, so the defaults of reset() must appear.
        QCOMPARE(palette.noIftColor, QColor(Qt::yellow));
        QCOMPARE(palette.filteredColor, QColor(Qt::black));
    }

    void positionsReadInTheCLocaleWhateverTheUserLocale()
    {
        // German writes the decimal sign as a comma, so a reader that used the default locale
        // would not take -37.5 as meant.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const Palette palette = loadedFixture(paletteFixture("<Point pos=\"-37.5\" color=\"#000000\"/>"));
        // Restored before the comparison, since a failing QCOMPARE returns at once and would leave
        // the German locale to the tests that follow.
        QLocale::setDefault(saved);
        // (-37.5 + 100) / 200 = 0.3125, which is exact in binary.
        QCOMPARE(palette.stops, (QGradientStops{{0.3125, QColor(Qt::black)}}));
    }

    void refusedPalettes_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<PaletteReadError>("error");
        QTest::newRow("other element") << paletteFixture("", "Palette") << PaletteReadError::NotAPalette;
        // The declaration becomes the document's first child, so the reader is handed a null
        // element; the comment in the next row does the same.
        QTest::newRow("declaration first")
            << "<?xml version=\"1.0\"?>\n" + paletteFixture("") << PaletteReadError::NotAPalette;
        QTest::newRow("comment first") << "<!-- made by hand -->\n" + paletteFixture("") << PaletteReadError::NotAPalette;
        // Written by hand because paletteFixture always adds a name. It lacks the text that
        // refusedPalettes replaces, so no stop is put into it.
        QTest::newRow("no name") << QByteArray("<ColorPalette version=\"1\"/>") << PaletteReadError::NoName;
        QTest::newRow("stop without colour")
            << paletteFixture("<Point pos=\"0\"/>") << PaletteReadError::StopAttributeMissing;
        QTest::newRow("stop without position")
            << paletteFixture("<Point color=\"red\"/>") << PaletteReadError::StopAttributeMissing;
        // A comma is no decimal sign in the C locale.
        QTest::newRow("position no number")
            << paletteFixture("<Point pos=\"0,5\" color=\"red\"/>") << PaletteReadError::StopPositionNotANumber;
        QTest::newRow("position below the range")
            << paletteFixture("<Point pos=\"-100.001\" color=\"red\"/>") << PaletteReadError::StopPositionOutOfRange;
        QTest::newRow("position above the range")
            << paletteFixture("<Point pos=\"100.001\" color=\"red\"/>") << PaletteReadError::StopPositionOutOfRange;
        // "nan" does parse as a number, so the range check has to catch it; every comparison with
        // it is false.
        QTest::newRow("position nan")
            << paletteFixture("<Point pos=\"nan\" color=\"red\"/>") << PaletteReadError::StopPositionOutOfRange;
        QTest::newRow("position infinite")
            << paletteFixture("<Point pos=\"-inf\" color=\"red\"/>") << PaletteReadError::StopPositionOutOfRange;
        QTest::newRow("stop colour unknown")
            << paletteFixture("<Point pos=\"0\" color=\"reddish\"/>") << PaletteReadError::StopColorInvalid;
        QTest::newRow("special without identifier")
            << paletteFixture("<SpecialColor color=\"red\"/>") << PaletteReadError::SpecialAttributeMissing;
        // Two hex digits are not a length QColor accepts.
        QTest::newRow("special colour unknown")
            << paletteFixture("<SpecialColor id=\"noift\" color=\"#12\"/>") << PaletteReadError::SpecialColorInvalid;
        // Identifiers are compared exactly, unlike the palette tag and the colour names.
        QTest::newRow("identifier in other case")
            << paletteFixture("<SpecialColor id=\"NoData\" color=\"red\"/>") << PaletteReadError::SpecialIdentifierUnknown;
        // With the stop the test puts ahead, one stop more than a palette may hold.
        QTest::newRow("too many stops")
            << paletteFixture(QByteArray("<Point pos=\"0\" color=\"red\"/>").repeated(format::maximumStops))
            << PaletteReadError::TooManyStops;
    }
    void refusedPalettes()
    {
        QFETCH(QByteArray, contents);
        QFETCH(PaletteReadError, error);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.xml");
        // A valid stop ahead of the fault shows that a refusal drops what was read.
        writePaletteFixture(path, contents.replace("version=\"1\">\n", "version=\"1\">\n<Point pos=\"0\" color=\"red\"/>"));
        // Filled beforehand, so the empty name and stops at the end must be the reader's doing.
        Palette palette = samplePalette("before", {{0.5, Qt::blue}});
        try {
            PaletteFile().load(palette, path);
            // QFAIL records the failure and returns; it does not throw, so the catch below is not
            // entered.
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), int(hmi::FileError));
            // Uses contains because load puts its own prefix before the reader's text.
            QVERIFY2(e.message().contains(hmi::model::paletteReadErrorText(error)), qPrintable(e.message()));
        }
        QVERIFY(palette.name.isEmpty());
        QVERIFY(palette.stops.isEmpty());
    }

    void errorTextsArePinned()
    {
        const QStringList expected{"The element is not a palette.",
                                   "The palette has no name.",
                                   "A colour stop lacks its position or its colour.",
                                   "A colour stop position is not a number.",
                                   "A colour stop position is outside the palette.",
                                   "A colour stop colour is not a valid colour.",
                                   "A special colour lacks its identifier or its colour.",
                                   "A special colour is not a valid colour.",
                                   "A special colour has an unknown identifier.",
                                   "The palette has more colour stops than a palette may hold."};
        QStringList texts;
        // Runs over the enum's numbers, 1 to 10, so a new error needs a higher bound here and
        // another expected text.
        for (int error = 1; error <= 10; ++error)
            texts << hmi::model::paletteReadErrorText(PaletteReadError(error));
        QCOMPARE(texts, expected);
    }

    // Counterpart of refusedPalettes: when the file cannot be opened or parsed, load throws before
    // readPaletteElement runs, so the palette is not even reset.
    void unreadableFileLeavesThePaletteAlone()
    {
        QTemporaryDir dir;
        // The end tag is missing, which makes the XML itself faulty rather than the palette.
        writePaletteFixture(dir.filePath("broken.xml"), "<ColorPalette name=\"x\">");
        for (const QString& name : {QString("missing.xml"), QString("broken.xml")}) {
            Palette palette = samplePalette("before", {{0.5, Qt::blue}});
            QVERIFY_EXCEPTION_THROWN(PaletteFile().load(palette, dir.filePath(name)), hmi::Exception);
            QCOMPARE(palette.name, QString("before"));
            QCOMPARE(palette.stops.size(), 1);
        }
    }

    void colorKeyDropsHyphensAndSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("words") << "Dark Red" << "darkred";
        QTest::newRow("hyphens") << "dark-Slate-grey" << "darkslategrey";
        QTest::newRow("hex") << "#AbC" << "#abc";
        // Only the hyphen and the plain space are dropped, not other white space.
        QTest::newRow("tab kept") << "dark\tred" << "dark\tred";
    }
    void colorKeyDropsHyphensAndSpaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(PaletteFile::colorKey(text), key);
    }
};

// QColor needs no GUI application, so these tests also run without a display.
QTEST_GUILESS_MAIN(TestPaletteFile)
#include "tst_palettefile.moc"

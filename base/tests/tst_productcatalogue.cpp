/*
 * Checks a catalogue that reads product definitions from .ini files in one directory, and the
 * helper that sorts preferred ids to the front. The parser cases work on bytes alone; the others
 * build a temporary directory, or use the shipped one, and go through listing, existence check and
 * loading. A definition is loaded on first request and then kept, so several cases depend on when
 * a file is rewritten. Failures arrive as exceptions, which a small helper turns into a code and a
 * message to compare.
 */
#include "base/productcatalogue.h"

#include "base/exception.h"

#include <QtTest>

using namespace hmi;

namespace {
// WriteOnly truncates an existing file, so a second call replaces its content. The file is closed
// when the function returns, so the catalogue can read all the data straight afterwards. A failed
// QVERIFY leaves only this helper, not the calling slot.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The code and message of the Exception an operation throws; code 0 when it throws none.
template <typename Operation>
QPair<int, QString> failureOf(Operation operation)
{
    try {
        operation();
    } catch (const Exception& e) {
        return {e.code(), e.message()};
    }
    return {0, QString()};
}

// The order matters: shippedProducts passes this list as the preference and expects the same order
// back.
const QStringList modelIds = {QStringLiteral("zudararo"), QStringLiteral("tamrin"), QStringLiteral("oxel1664"),
                              QStringLiteral("oxel16128")};
} // namespace

class TestProductCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void parsing_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QVariantHash>("definition");
        QTest::newRow("entries") << QByteArray("vendorName=Corvane\nuiName=Oxel 16:64\n")
                                 << QVariantHash{{"vendorName", "Corvane"}, {"uiName", "Oxel 16:64"}};
        QTest::newRow("comments and empty lines") << QByteArray(";a=1\n\n;\nb=2") << QVariantHash{{"b", "2"}};
        // A semicolon marks a comment only in the first column; after a blank it becomes part of
        // the key.
        QTest::newRow("blank before ';' is an entry") << QByteArray(" ;a=1") << QVariantHash{{" ;a", "1"}};
        // Nothing is trimmed: the key is "a " and the value is " 1 ", with their blanks.
        QTest::newRow("blanks belong to key and value") << QByteArray("a = 1 ") << QVariantHash{{"a ", " 1 "}};
        QTest::newRow("first separator splits") << QByteArray("a=b=c") << QVariantHash{{"a", "b=c"}};
        // An empty key is allowed. Inside section S it is stored as S/, the prefix with nothing
        // after it.
        QTest::newRow("empty key and value") << QByteArray("=v\nk=\n[S]\n=w")
                                             << QVariantHash{{"", "v"}, {"k", ""}, {"S/", "w"}};
        // Text after the closing bracket of a header is ignored. The prefix keeps probes of Limits
        // apart from probes of Other.
        QTest::newRow("sections prefix their keys") << QByteArray("[Limits] ignored=1\nprobes=4\n[Other]\nprobes=2")
                                                    << QVariantHash{{"Limits/probes", "4"}, {"Other/probes", "2"}};
        // Keys under [General] get no prefix, just like keys ahead of the first header.
        QTest::newRow("general section resets") << QByteArray("[Limits]\na=1\n[General]\nb=2")
                                                << QVariantHash{{"Limits/a", "1"}, {"b", "2"}};
        QTest::newRow("section names are case-sensitive") << QByteArray("[general]\nb=2")
                                                          << QVariantHash{{"general/b", "2"}};
        // Sections may be reopened. In turn a is 1, X/a is 3, a becomes 2 and X/a becomes 4, so
        // the last value of each full key stays.
        QTest::newRow("later value wins") << QByteArray("a=1\n[X]\na=3\n[General]\na=2\n[X]\na=4")
                                          << QVariantHash{{"a", "2"}, {"X/a", "4"}};
        // The byte order mark must not end up in the first key, nor a carriage return in a value.
        // The literal is in two pieces because the letter a is a hex digit and would otherwise be
        // taken into the escape before it.
        QTest::newRow("CRLF and BOM") << QByteArray("\xEF\xBB\xBF" "a=1\r\n\r\nb=2\r\n")
                                      << QVariantHash{{"a", "1"}, {"b", "2"}};
        QTest::newRow("empty") << QByteArray() << QVariantHash();
    }
    void parsing()
    {
        QFETCH(QByteArray, data);
        QFETCH(QVariantHash, definition);
        QCOMPARE(ProductCatalogue::parseProductDefinition(data), definition);
    }

    // One bad line fails the whole parse, and the message has to quote that line so that it can be
    // found in the file.
    void parseErrors_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("line");
        QTest::newRow("header without closing mark") << QByteArray("a=1\n[Limits\nb=2") << "[Limits";
        QTest::newRow("entry without separator") << QByteArray("a=1\nmodel oxel") << "model oxel";
        // With a blank in front this is not a comment, and as an entry it lacks the equals sign.
        QTest::newRow("blank before ';' without separator") << QByteArray(" ;comment") << " ;comment";
    }
    void parseErrors()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, line);
        const auto failure = failureOf([&] { ProductCatalogue::parseProductDefinition(data); });
        QCOMPARE(failure.first, int(InternalError));
        QVERIFY2(failure.second.contains(line), qPrintable(failure.second));
    }

    void shippedProducts()
    {
        // The directory is a macro supplied by the build, so this case reads the real product
        // files and fails when one of them lacks a name or has another vendor.
        ProductCatalogue catalogue(QStringLiteral(VORLAN_PRODUCT_DIR));
        QStringList ids = catalogue.listProductFiles();
        QCOMPARE(ProductCatalogue::defaultProductId(), QStringLiteral("generic"));
        QVERIFY(ids.contains(ProductCatalogue::defaultProductId()));
        for (const QString& id : ids) {
            QVERIFY(catalogue.productFileExists(id));
            const ProductDefinition& definition = catalogue.productDefinition(id);
            QCOMPARE(definition.value(QStringLiteral("vendorName")).toString(), QStringLiteral("Corvane"));
            QVERIFY2(!definition.value(QStringLiteral("uiName")).toString().isEmpty(), qPrintable(id));
        }
        QVERIFY(!catalogue.defaultProductValue().isEmpty());

        // The product choice lists the known models first.
        orderByPreference(ids, modelIds);
        QCOMPARE(ids.mid(0, 4), modelIds);
        // The four known models and the default product make five. Adding a product file means
        // changing this number.
        QCOMPARE(ids.size(), 5);
    }

    void loadingAndKeeping()
    {
        QTemporaryDir dir;
        const QString products = dir.filePath(QStringLiteral("products"));
        // Creates the products directory as well, and in it a directory whose name ends like a
        // product file.
        QVERIFY(QDir().mkpath(products + QStringLiteral("/folder.ini")));
        writeFile(products + QStringLiteral("/alpha.ini"), "uiName=Alpha\nmanufacturer=A\n");
        writeFile(products + QStringLiteral("/beta.v2.ini"), "uiName=Beta\n");
        writeFile(products + QStringLiteral("/broken.ini"), "[General\n");
        writeFile(products + QStringLiteral("/notes.txt"), "uiName=Notes\n");
        ProductCatalogue catalogue(products);

        // Directories and other names are not products; an id ends at the first dot.
        QCOMPARE(catalogue.listProductFiles(), (QStringList{"alpha", "beta", "broken"}));
        QVERIFY(catalogue.productFileExists(QStringLiteral("alpha")));
        // The list shortens beta.v2.ini to beta, but the lookup wants a file called beta.ini,
        // which does not exist.
        QVERIFY(!catalogue.productFileExists(QStringLiteral("beta")));
        QCOMPARE(failureOf([&] { catalogue.productDefinition(QStringLiteral("beta")); }).first, int(InternalError));

        // Loaded once: a changed file is not read again.
        const ProductDefinition& alpha = catalogue.productDefinition(QStringLiteral("alpha"));
        writeFile(products + QStringLiteral("/alpha.ini"), "uiName=Changed\n");
        // Compares addresses: the same kept object must be handed out again, not an equal copy.
        // This is also what keeps the reference alpha valid.
        QCOMPARE(&catalogue.productDefinition(QStringLiteral("alpha")), &alpha);
        QCOMPARE(alpha.value(QStringLiteral("uiName")).toString(), QStringLiteral("Alpha"));

        // A failed load keeps nothing: the repaired file is read on the next request.
        const auto failure = failureOf([&] { catalogue.productDefinition(QStringLiteral("broken")); });
        QCOMPARE(failure.first, int(InternalError));
        // The parser knows only the bytes, so the loader has to add the path to the message while
        // keeping the line that the parser quoted.
        QVERIFY2(failure.second.contains(products + QStringLiteral("/broken.ini")), qPrintable(failure.second));
        QVERIFY2(failure.second.contains(QStringLiteral("[General")), qPrintable(failure.second));
        writeFile(products + QStringLiteral("/broken.ini"), "uiName=Mended\n");
        QCOMPARE(catalogue.productDefinition(QStringLiteral("broken")).value(QStringLiteral("uiName")).toString(),
                 QStringLiteral("Mended"));

        // Definitions keep their place while others are added.
        QCOMPARE(&catalogue.productDefinition(QStringLiteral("alpha")), &alpha);

        // loadProductFile is static and takes a full path; no catalogue or directory is involved.
        const auto unreadable = failureOf([] { ProductCatalogue::loadProductFile(QStringLiteral("/nonexistent/x.ini")); });
        QCOMPARE(unreadable.first, int(InternalError));
        QVERIFY(unreadable.second.contains(QStringLiteral("/nonexistent/x.ini")));
    }

    // Every id the catalogue lists can be loaded: the extension's letter case counts.
    void listedProductsLoad()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("Upper.INI")), "uiName=Upper\n");
        writeFile(dir.filePath(QStringLiteral("Mixed.Ini")), "uiName=Mixed\n");
        writeFile(dir.filePath(QStringLiteral("Lower.ini")), "uiName=Lower\n");
        ProductCatalogue catalogue(dir.path());
        const QStringList ids = catalogue.listProductFiles();
        // Only the extension in small letters counts. If Upper were listed, the lookup would ask
        // for Upper.ini, which a case-sensitive file system does not find.
        QCOMPARE(ids, QStringList{QStringLiteral("Lower")});
        for (const QString& id : ids) {
            QVERIFY(catalogue.productFileExists(id));
            QCOMPARE(catalogue.productDefinition(id).value(QStringLiteral("uiName")).toString(), id);
        }
        QVERIFY(!catalogue.productFileExists(QStringLiteral("Upper")));
    }

    // A file's failure names the file and carries the internal-error notice once.
    void fileErrorsCarryOneNotice_data()
    {
        QTest::addColumn<QByteArray>("data"); // empty: no file at all
        QTest::addColumn<QString>("detail");
        // The detail is empty because no line can be quoted; contains() is true for an empty
        // string, so the check then rests on the file name alone.
        QTest::newRow("missing file") << QByteArray() << QString();
        QTest::newRow("header without closing mark") << QByteArray("[General\n") << "[General";
        QTest::newRow("entry without separator") << QByteArray("uiName=A\nmodel\n") << "model";
    }
    void fileErrorsCarryOneNotice()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("broken.ini"));
        if (!data.isEmpty())
            writeFile(fileName, data);
        const auto failure = failureOf([&] { ProductCatalogue::loadProductFile(fileName); });
        QCOMPARE(failure.first, int(InternalError));
        QVERIFY2(failure.second.contains(fileName) && failure.second.contains(detail), qPrintable(failure.second));
        // An exception without a text of its own yields just the notice, which saves repeating its
        // wording here.
        const QString notice = Exception(QString(), InternalError).message();
        // A parse error already carries the notice when the loader adds the file name; building a
        // new exception from that whole message would give it twice.
        QCOMPARE(failure.second.count(notice), 1);
    }

    void idsFromFilesStayInTheDirectory_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent directory") << "../outside";
        // The placeholder is filled in by the test itself, since each row gets a temporary
        // directory of its own.
        QTest::newRow("absolute path") << "%1/outside";
        QTest::newRow("subdirectory") << "sub/inner";
        QTest::newRow("empty") << "";
    }
    // An id must be a plain name within the directory. One that leads elsewhere counts as missing,
    // even where the path it forms points to a readable file.
    void idsFromFilesStayInTheDirectory()
    {
        QFETCH(QString, id);
        QTemporaryDir dir;
        const QString products = dir.filePath(QStringLiteral("products"));
        QVERIFY(QDir().mkpath(products + QStringLiteral("/sub")));
        writeFile(dir.filePath(QStringLiteral("outside.ini")), "uiName=Outside\n");
        writeFile(products + QStringLiteral("/sub/inner.ini"), "uiName=Inner\n");
        writeFile(products + QStringLiteral("/alpha.ini"), "uiName=Alpha\n");
        id.replace(QStringLiteral("%1"), dir.path());
        ProductCatalogue catalogue(products);

        // Makes sure the target really exists, so the refusals below are due to the id and not to
        // a missing file. filePath returns an absolute path unchanged, which covers that row; the
        // empty id has no file and is exempt.
        QVERIFY(QFile::exists(QDir(products).filePath(id + QStringLiteral(".ini"))) || id.isEmpty());
        QVERIFY(!catalogue.productFileExists(id));
        const auto failure = failureOf([&] { catalogue.productDefinition(id); });
        QCOMPARE(failure.first, int(InternalError));
        QVERIFY(!catalogue.listProductFiles().contains(id));
    }

    // Listing and existence checks treat a missing directory as an empty one; only a request for
    // content raises.
    void missingDirectory()
    {
        ProductCatalogue catalogue(QStringLiteral("/nonexistent/products"));
        QVERIFY(catalogue.listProductFiles().isEmpty());
        QVERIFY(!catalogue.productFileExists(ProductCatalogue::defaultProductId()));
        QCOMPARE(failureOf([&] { catalogue.defaultProductValue(); }).first, int(InternalError));
    }

    // The default product's file exists but lacks the key that defaultProductValue reads; that
    // gives an empty string and no exception.
    void defaultValueWithoutKey()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("generic.ini")), "uiName=Generic\n");
        ProductCatalogue catalogue(dir.path());
        QCOMPARE(catalogue.defaultProductValue(), QString());
    }

    void preferredOrder_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QStringList>("ordered");
        // From c, b, a, b the preferred a and b come first in the order of the preference, the
        // second b disappears, and c follows.
        QTest::newRow("preferred first, duplicates collapse")
            << QStringList{"c", "b", "a", "b"} << QStringList{"a", "b"} << QStringList{"a", "b", "c"};
        // A preferred id that is not in the list is not added to it.
        QTest::newRow("absent preferred text") << QStringList{"c", "b"} << QStringList{"x"} << QStringList{"c", "b"};
        // e and a move to the front in preference order, x is skipped, and d and c keep their
        // relative order.
        QTest::newRow("others keep their order")
            << QStringList{"d", "a", "c", "e"} << QStringList{"e", "x", "a"} << QStringList{"e", "a", "d", "c"};
        QTest::newRow("empty list") << QStringList{} << QStringList{"a"} << QStringList{};
    }
    void preferredOrder()
    {
        QFETCH(QStringList, list);
        QFETCH(QStringList, preferred);
        QFETCH(QStringList, ordered);
        // The list is reordered in place, so the fetched copy is both input and result.
        orderByPreference(list, preferred);
        QCOMPARE(list, ordered);
    }
};

QTEST_GUILESS_MAIN(TestProductCatalogue)
#include "tst_productcatalogue.moc"

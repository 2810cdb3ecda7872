// The CSV row writer: quoting, labelled rows split at commas, empty rows, and the
// exception class of the CSV files.

#include "model/document/csvdocument.h"

#include <QBuffer>
#include <QtTest>

using namespace hmi;
using namespace hmi::model;

// Needs no model, so it derives from QObject directly; each test makes its own CsvDocument or
// calls the static quoted().
class TestCsvDocument : public QObject
{
    Q_OBJECT

private slots:
    void quoting_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << QStringLiteral("50%") << QStringLiteral("50%");
        // The quote character is a backslash, doubled here only by C++ escaping: a,b is written as
        // \a,b\.
        QTest::newRow("separator") << QStringLiteral("a,b") << QStringLiteral("\\a,b\\");
        // Each line end becomes two backslashes, so the three at the end are the last line end
        // plus the closing quote.
        QTest::newRow("line ends") << QStringLiteral("a\nb\n") << QStringLiteral("\\a\\\\b\\\\\\");
        // A quote character inside the field causes quoting but is itself written once, not
        // doubled.
        QTest::newRow("quote") << QStringLiteral("a\\b") << QStringLiteral("\\a\\b\\");
        QTest::newRow("empty") << QString() << QString();
    }
    void quoting()
    {
        QFETCH(QString, field);
        QTEST(CsvDocument::quoted(field), "written");
    }

    void rows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("labelled") << QStringLiteral("labelled") << QByteArray("Name,1,2,3\n");
        // An empty value still counts as one field, hence the comma after the label.
        QTest::newRow("labelled, empty value") << QStringLiteral("empty value") << QByteArray("Name,\n");
        QTest::newRow("with trailer") << QStringLiteral("trailer") << QByteArray("Name,1,2,mm\n");
        // The same kind of text that a labelled row splits at its commas stays one field here, and
        // is therefore quoted.
        QTest::newRow("single field") << QStringLiteral("single") << QByteArray("\\x,y\\\n");
        QTest::newRow("no fields") << QStringLiteral("none") << QByteArray("\n");
        QTest::newRow("UTF-8") << QStringLiteral("utf8") << QByteArray("\xc2\xb5s\n");
    }
    void rows()
    {
        QFETCH(QString, kind);
        QBuffer buffer;
        // Opened without QIODevice::Text, so line ends arrive as the plain \n the rows expect.
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        CsvDocument document;
        document.setDevice(&buffer);
        // A kind that matches no branch falls through to endRow(), so a misspelt one would test
        // the empty row.
        if (kind == QLatin1String("labelled"))
            document.writeLabelledRow(QStringLiteral("Name"), QStringLiteral("1,2,3"));
        else if (kind == QLatin1String("empty value"))
            document.writeLabelledRow(QStringLiteral("Name"), QString());
        else if (kind == QLatin1String("trailer"))
            document.writeLabelledRowWithTrailer(QStringLiteral("Name"), QStringLiteral("1,2"), QStringLiteral("mm"));
        else if (kind == QLatin1String("single"))
            document.writeSingleFieldRow(QStringLiteral("x,y"));
        else if (kind == QLatin1String("utf8"))
            document.writeSingleFieldRow(QString::fromUtf8("\xc2\xb5s"));
        else
            document.endRow();
        // Read without closing or flushing anything: ending the row must already have delivered
        // its bytes.
        QTEST(buffer.data(), "written");
        QVERIFY(document.row().isEmpty());
    }

    // The row keeps its fields until it ends; without a device it is dropped.
    void rowWithoutDevice()
    {
        CsvDocument document;
        document.addField(QStringLiteral("a"));
        document.addField(QStringLiteral("b,c"));
        // addField() stores the quoted form, so quoting does not wait for the end of the row. The
        // inner parentheses keep the macro from splitting its argument at the list's comma.
        QCOMPARE(document.row(), (QStringList{"a", "\\b,c\\"}));
        document.endRow();
        QVERIFY(document.row().isEmpty());
    }

    void exceptionIsTheCommonOne()
    {
        try {
            // Thrown as the derived class and caught as a reference to the base, which keeps the
            // dynamic type for the cast below.
            throw CsvFileException(QStringLiteral("cannot read"), FileError);
        } catch (const Exception& e) {
            QCOMPARE(e.message(), QStringLiteral("cannot read"));
            QCOMPARE(e.code(), int(FileError));
            QCOMPARE(QByteArray(e.what()), QByteArray("cannot read"));
            QVERIFY(dynamic_cast<const CsvFileException*>(&e));
        }
    }
};

QTEST_GUILESS_MAIN(TestCsvDocument)
#include "tst_csvdocument.moc"

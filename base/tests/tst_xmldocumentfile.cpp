/*
 * Exercises reading, parsing and writing XML through XmlDocumentFile, using real files in
 * temporary folders that vanish with each test. Besides the content, the tests follow the
 * remembered file name: a successful read or write sets it, a successful setText clears it, and a
 * failure leaves it as it was. Failures are expected as hmi::Exception, with messages that help to
 * locate the cause.
 */
#include "base/xmldocumentfile.h"

#include "base/exception.h"

#include "filesizelimit.h"

#include <QtTest>


using hmi::XmlDocumentFile;

namespace {

// An unreadable file yields a marker instead of empty bytes, so a comparison tells it apart from a
// file that exists but is empty.
QByteArray xmlFileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failing QVERIFY returns from this helper only; the calling test records the failure but
// carries on. The file is closed on return, so the bytes are written out before the test opens the
// path again.
void writeXmlFixture(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestXmlDocumentFile : public QObject
{
    Q_OBJECT
private slots:
    void readingFailuresNameTheirCause_data()
    {
        QTest::addColumn<QByteArray>("contents"); // null: no file at all
        QTest::addColumn<QStringList>("expectedParts");
        QTest::newRow("missing file") << QByteArray() << QStringList{"missing.xml", "No such file"};
        // Column 8 of the third line is the unquoted 1: two spaces, then <c, a space, x and = fill
        // columns 1 to 7.
        QTest::newRow("syntax error on line 3")
            << QByteArray("<a>\n  <b/>\n  <c x=1/>\n</a>\n") << QStringList{"line 3", "column 8"};
        QTest::newRow("unclosed element") << QByteArray("<a>\n<b>\n") << QStringList{"line 3"};
    }
    void readingFailuresNameTheirCause()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, expectedParts);
        QTemporaryDir dir;
        const QString path = dir.filePath("missing.xml");
        // Only a null array skips the fixture, leaving the path without a file for the first row.
        if (!contents.isNull())
            writeXmlFixture(path, contents);
        XmlDocumentFile xml;
        xml.setText("<before/>");
        QFile file(path);
        try {
            xml.readFrom(file);
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), int(hmi::FileError));
            for (const QString& part : expectedParts)
                QVERIFY2(e.message().contains(part), qPrintable(e.message()));
        }
        QVERIFY(xml.fileName().isEmpty());
        QVERIFY(!file.isOpen());
    }

    void anOversizedFileIsRefusedBeforeReading()
    {
        QTemporaryDir dir;
        QFile big(dir.filePath("big.xml"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte above the limit is the smallest size that must be refused.
        QVERIFY(big.resize(XmlDocumentFile::maximumFileSize + 1)); // sparse: costs no disk
        big.close();
        XmlDocumentFile xml;
        QVERIFY_EXCEPTION_THROWN(xml.readFrom(big), hmi::Exception);
        QVERIFY(!big.isOpen());
    }

    void writtenDocumentReadsBackEqualWithLineFeedsAndFourSpaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("doc.xml");
        XmlDocumentFile out;
        // This is a reference, so the assignment below replaces the document held by out. It has
        // to precede the createElement calls, because elements belong to the document that made
        // them.
        QDomDocument& doc = out.document();
        doc = QDomDocument(QDomImplementation().createDocumentType("Root", QString(), QString()));
        QDomElement root = doc.createElement("Root");
        root.setAttribute("name", QString::fromUtf8("Pal\u00e9tte"));
        QDomElement child = doc.createElement("Child");
        child.setAttribute("v", "1");
        root.appendChild(child);
        doc.appendChild(root);
        QFile file(path);
        out.writeTo(file);
        QCOMPARE(out.fileName(), path);
        QVERIFY(!file.isOpen());

        const QByteArray bytes = xmlFileContents(path);
        // The helper reads without text translation, so a carriage return in the file would show
        // up here.
        QVERIFY(!bytes.contains('\r'));
        QVERIFY(!bytes.startsWith("<?xml"));
        QVERIFY(bytes.startsWith("<!DOCTYPE Root>"));
        QVERIFY2(bytes.contains("\n    <Child v=\"1\"/>\n"), bytes.constData());
        QVERIFY(bytes.contains(QString::fromUtf8("Pal\u00e9tte").toUtf8()));

        XmlDocumentFile in;
        QFile again(path);
        in.readFrom(again);
        QCOMPARE(in.fileName(), path);
        // Both sides are serialised in memory with the same indent, so the file's wider indent
        // does not affect the comparison.
        QCOMPARE(in.toByteArray(), out.toByteArray());
        // toByteArray indents by one space where the written file uses four.
        QVERIFY(in.toByteArray().contains("\n <Child v=\"1\"/>\n"));
    }

    void textParsingForgetsTheFileAndReportsItsErrors()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("doc.xml");
        writeXmlFixture(path, "<a/>");
        XmlDocumentFile xml;
        QFile file(path);
        xml.readFrom(file);
        QCOMPARE(xml.fileName(), path);
        try {
            xml.setText("<a>\n\n<b></a>");
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), int(hmi::FileError));
            QVERIFY2(e.message().contains("line 3"), qPrintable(e.message()));
        }
        QCOMPARE(xml.fileName(), path); // a failed parse keeps the name
        xml.setText("<b/>");
        QVERIFY(xml.fileName().isEmpty());
        QCOMPARE(xml.document().documentElement().tagName(), QString("b"));
    }

    void writingFailures()
    {
        QTemporaryDir dir;
        XmlDocumentFile xml;
        xml.setText("<a><b/></a>");
        // The parent folders do not exist, so the file cannot be created.
        QFile file(dir.filePath("no/such/folder/doc.xml"));
        try {
            xml.writeTo(file);
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), int(hmi::FileError));
            QVERIFY2(e.message().contains(file.fileName()), qPrintable(e.message()));
        }
        QVERIFY_EXCEPTION_THROWN(xml.writeToFileSafely(file.fileName()), hmi::Exception);
        // The name was already empty after setText, and neither failed write may set it.
        QVERIFY(xml.fileName().isEmpty());
    }

    void aFailedSafeWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("doc.xml");
        writeXmlFixture(path, "<old/>");
        XmlDocumentFile xml;
        // The 4096 characters are meant to outgrow the limit of 1024 set below, so that the first
        // write fails.
        xml.setText("<new>" + QString(4096, 'x') + "</new>");
        {
            // The inner block confines the limit to the failing write; the same document is then
            // written in full to the same path.
            FileSizeLimit limit(1024);
            QVERIFY_EXCEPTION_THROWN(xml.writeToFileSafely(path), hmi::Exception);
        }
        // The old content must survive whole, neither truncated nor mixed with the new text.
        QCOMPARE(xmlFileContents(path), QByteArray("<old/>"));
        xml.writeToFileSafely(path);
        QVERIFY(xmlFileContents(path).startsWith("<new>xxx"));
        QCOMPARE(xml.fileName(), path);
    }
};

QTEST_GUILESS_MAIN(TestXmlDocumentFile)
#include "tst_xmldocumentfile.moc"

// The limits of outside XML: a text within them parses, one that passes a limit or is
// not XML is refused with the line and column where it happened, the document left empty.

#include "base/boundedxml.h"
#include "base/exception.h"

#include <QtTest>

using namespace hmi;

class TestBoundedXml : public QObject
{
    Q_OBJECT

private slots:
    void limits_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("line");
        // Small limits: depth 3, 5 elements, 2 attributes per element.
        QTest::newRow("within") << QByteArray("<a x=\"1\" y=\"2\"><b><c/></b><b/></a>") << true << QString() << 0;
        QTest::newRow("one level too deep") << QByteArray("<a>\n<b>\n<c>\n<d/></c></b></a>") << false
                                            << "nested deeper than 3" << 4;
        QTest::newRow("one element too many") << QByteArray("<a><b/><b/><b/><b/>\n<b/></a>") << false
                                              << "more than 5 elements" << 2;
        QTest::newRow("one attribute too many") << QByteArray("<a>\n\n<b x=\"1\" y=\"2\" z=\"3\"/></a>") << false
                                                << "more than 2 attributes" << 3;
        QTest::newRow("an '=' in a quoted value") << QByteArray("<a x=\"p=q\" y='r=s'/>") << true << QString() << 0;
        QTest::newRow("not well-formed") << QByteArray("<a>\n<b></a>") << false << "error at line 2" << 2;
    }
    void limits()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        QFETCH(QString, reason);
        QFETCH(int, line);
        XmlLimits limits;
        limits.depth = 3;
        limits.elements = 5;
        limits.attributes = 2;
        QDomDocument document;
        document.setContent(QByteArray("<old/>"));
        try {
            setBoundedContent(document, text, limits);
        } catch (const Exception& e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            QCOMPARE(e.code(), int(FileError));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("line %1").arg(line)), qPrintable(e.message()));
            QVERIFY(document.isNull());
            return;
        }
        QVERIFY(accepted);
        QCOMPARE(document.documentElement().tagName(), QStringLiteral("a"));
    }

    // The default limits take what the program writes and refuse a text nested so deep
    // that building the DOM would overflow the stack.
    void defaultDepth()
    {
        QDomDocument document;
        setBoundedContent(document, QByteArray("<x>").repeated(1000) + QByteArray("</x>").repeated(1000));
        QVERIFY(!document.isNull());
        QVERIFY_EXCEPTION_THROWN(
            setBoundedContent(document, QByteArray("<x>").repeated(100000) + QByteArray("</x>").repeated(100000)),
            Exception);
    }
};

QTEST_GUILESS_MAIN(TestBoundedXml)
#include "tst_boundedxml.moc"

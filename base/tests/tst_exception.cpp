/*
 * Checks how hmi::Exception builds its text. InternalError adds diagnostics to the message, and
 * copying or assigning carries that finished text along without adding more. The other tested
 * codes leave the text alone, and what() returns message() in the local 8-bit encoding. Each slot
 * builds its own exceptions, so the order of the tests doesn't matter.
 */
#include "base/exception.h"

#include <QtTest>

using hmi::Exception;

namespace {
class Overriding : public Exception
{
public:
    // The stored text differs from the override, so what() shows which of the two it used.
    Overriding()
        : Exception(QStringLiteral("stored"), hmi::ValueError)
    {
    }
    QString message() const override { return QStringLiteral("overridden"); }
};
} // namespace

class TestException : public QObject
{
    Q_OBJECT
private slots:
    void internalErrorGetsDiagnosticAdditionOnce()
    {
        const Exception internal(QString(), hmi::InternalError);
        QVERIFY(!internal.message().isEmpty());
        // The trace is taken again here, in the function that built the exception, so the two
        // traces can agree.
        QVERIFY(internal.message().endsWith(hmi::stackTrace(10).join(QLatin1Char('\n'))));

        const Exception copy(internal);
        QCOMPARE(copy.message(), internal.message());
        Exception assigned(QStringLiteral("other"), 1);
        assigned = internal;
        QCOMPARE(assigned.message(), internal.message());
        QCOMPARE(assigned.code(), int(hmi::InternalError));
    }

    void otherCodesKeepTheMessage_data()
    {
        QTest::addColumn<int>("code");
        for (int code = 1; code <= 4; ++code)
            QTest::addRow("code %d", code) << code;
    }
    void otherCodesKeepTheMessage()
    {
        QFETCH(int, code);
        QVERIFY(Exception(QString(), code).message().isEmpty());
        QCOMPARE(Exception(QStringLiteral("bad value"), code).message(), QStringLiteral("bad value"));
    }

    void whatUsesTheVirtualMessageInLocalEncoding()
    {
        const Overriding overriding;
        QCOMPARE(QByteArray(overriding.what()), QByteArray("overridden"));

        const QString text = QString::fromUtf8("Länge 5 µm → ok");
        const Exception e(text, hmi::ValueError);
        const QByteArray first = e.what();
        QCOMPARE(QByteArray(e.what()), first);
        QCOMPARE(first, text.toLocal8Bit());
        QCOMPARE(e.message(), text);
    }

    void caughtAsStandardException()
    {
        try {
            throw Exception(QStringLiteral("boom"), hmi::FileError);
        } catch (const std::exception& e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("boom"));
            // Leaves the slot before QFAIL, which is reached if nothing was thrown.
            return;
        }
        QFAIL("not caught");
    }
};

QTEST_GUILESS_MAIN(TestException)
#include "tst_exception.moc"

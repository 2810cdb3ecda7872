/*
 * Checks how a stored version number is compared with a supported one and what the raised
 * exception carries. checkCode reduces each outcome to an integer, so a pass reads as 0 and a
 * refusal as the exception's code. A VersionCheckScope changes how older numbers are treated while
 * it lives, so the tests build guards as locals and let block ends restore the outer setting.
 */
#include "base/versioncheck.h"

#include <QtTest>

#include <optional>
#include <thread>

using hmi::checkVersion;
using hmi::VersionCheckScope;
using hmi::VersionException;

namespace {
// The code a check raises, 0 when it passes.
int checkCode(uint stored, uint supported, int code = 0)
{
    try {
        checkVersion(QStringLiteral("x"), stored, supported, code);
    } catch (const VersionException& e) {
        return e.code();
    }
    return 0;
}

// NoScope builds no guard at all, while Accepting builds one with false; both must let older
// numbers pass.
enum Scope { NoScope, Accepting, Rejecting };
} // namespace

class TestVersionCheck : public QObject
{
    Q_OBJECT
private slots:
    void comparison_data()
    {
        QTest::addColumn<uint>("stored");
        QTest::addColumn<uint>("supported");
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("expected");
        for (int scope : {NoScope, Accepting, Rejecting}) {
            QTest::addRow("equal, scope %d", scope) << 10u << 10u << scope << 0;
            QTest::addRow("newer, scope %d", scope) << 11u << 10u << scope << 4;
            // Only the older row depends on the scope: 9 against 10 gives 3 under Rejecting and 0
            // otherwise.
            QTest::addRow("older, scope %d", scope) << 9u << 10u << scope << (scope == Rejecting ? 3 : 0);
        }
    }
    void comparison()
    {
        QFETCH(uint, stored);
        QFETCH(uint, supported);
        QFETCH(int, scope);
        QFETCH(int, expected);
        // The optional outlives the if, so the guard is still in force when checkCode runs.
        std::optional<VersionCheckScope> guard;
        if (scope != NoScope)
            guard.emplace(scope == Rejecting);
        QCOMPARE(checkCode(stored, supported), expected);
    }

    void exceptionCarriesNameNumbersAndReason()
    {
        try {
            checkVersion(QStringLiteral("layout"), 12, 7);
            QFAIL("not raised");
        } catch (const VersionException& e) {
            QVERIFY(e.message().contains(QLatin1String("layout")));
            QVERIFY(e.message().contains(QLatin1String("12")));
            QVERIFY(e.message().contains(QLatin1String("7")));
            QVERIFY(e.reason().contains(QLatin1String("newer")));
            QVERIFY(e.fileVersion().isEmpty());
        }
        // Built directly, since without a rejecting scope checkVersion lets 1 against 2 pass and
        // raises nothing.
        const VersionException older(QStringLiteral("n"), 1, 2, 0);
        QVERIFY(older.reason().contains(QLatin1String("older")));
    }

    void explicitCodeIsKept()
    {
        QCOMPARE(checkCode(11, 10, 5), 5);
        VersionCheckScope rejecting(true);
        QCOMPARE(checkCode(9, 10, 5), 5);
    }

    void innermostScopeDecides()
    {
        VersionCheckScope outer(true);
        QCOMPARE(checkCode(9, 10), 3);
        {
            VersionCheckScope inner(false);
            QCOMPARE(checkCode(9, 10), 0);
            QVERIFY(!hmi::isOlderVersionRejected());
        }
        QCOMPARE(checkCode(9, 10), 3);
    }

    void scopesArePerThread()
    {
        VersionCheckScope rejecting(true);
        int otherThread = -1;
        // Joining before the read makes the plain int safe to share; -1 would show that the lambda
        // stored nothing.
        std::thread([&] { otherThread = checkCode(9, 10); }).join();
        QCOMPARE(otherThread, 0);
        QCOMPARE(checkCode(9, 10), 3);
    }

    void fileVersionIsCarried()
    {
        VersionException e(QStringLiteral("f"), 4, 3, 0);
        e.setFileVersion(QStringLiteral("2.4.1"));
        const VersionException rethrown = e;
        QCOMPARE(rethrown.fileVersion(), QStringLiteral("2.4.1"));
        // Code 0 asks for the default, which for 4 against 3 is the newer code, 4.
        QCOMPARE(rethrown.code(), 4);
    }
};

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"

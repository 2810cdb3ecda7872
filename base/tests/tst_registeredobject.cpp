/*
 * Checks how registered objects enter and leave the registry by name, which setter calls count as
 * changes, how a text is kept from being replaced, and how the search for an unprefixed object
 * passes over the library's units. The registry is shared by the tests, so sizes are compared with
 * the one found at the start, not with zero. Objects live no longer than their test, which keeps
 * their names out of later lookups.
 */
#include "base/registeredobject.h"

#include "base/logger.h"

#include "capturestream.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace hmi;

namespace {
// A name without an entry gives a null pointer, and the lookup adds no entry of its own.
RegisteredObject* registered(const QString& name)
{
    return threadedObjectRegistry()->value(name);
}
} // namespace

class TestRegisteredObject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Points QStandardPaths at test locations, so that files written there stay apart from the
        // user's own.
        QStandardPaths::setTestModeEnabled(true);
        setLogLevel(LogTrace);
    }

    void registryFollowsObjectsOfOneName_data()
    {
        QTest::addColumn<bool>("olderGoesFirst");
        QTest::newRow("older destroyed first") << true;
        QTest::newRow("newer destroyed first") << false;
    }

    // The newer object takes over the name, so two objects make the map grow by one. An older
    // object destroyed first must leave the entry alone, because it no longer points to that
    // object.
    void registryFollowsObjectsOfOneName()
    {
        QFETCH(bool, olderGoesFirst);
        const int before = threadedObjectRegistry()->size();
        auto older = std::make_unique<RegisteredObject>(QStringLiteral("unit"), QStringLiteral("a"));
        QCOMPARE(registered("unit"), older.get());
        auto newer = std::make_unique<RegisteredObject>(QStringLiteral("unit"), QStringLiteral("b"));
        QCOMPARE(registered("unit"), newer.get());
        QCOMPARE(threadedObjectRegistry()->size(), before + 1);

        if (olderGoesFirst) {
            older.reset();
            QCOMPARE(registered("unit"), newer.get()); // the newer object stays reachable
            newer.reset();
        } else {
            newer.reset();
            // The older object is still alive here, yet the name does not fall back to it.
            QVERIFY(!threadedObjectRegistry()->contains(QStringLiteral("unit")));
            older.reset();
        }
        QVERIFY(!threadedObjectRegistry()->contains(QStringLiteral("unit")));
        QCOMPARE(threadedObjectRegistry()->size(), before);
    }

    // Removal must not depend on the name at destruction alone: neither the name given to the
    // constructor nor the later one may keep a dangling pointer.
    void renamedObjectLeavesNoEntryBehind()
    {
        auto object = std::make_unique<RegisteredObject>(QStringLiteral("first"), QString());
        object->setObjectName(QStringLiteral("second"));
        object.reset();
        QVERIFY(!threadedObjectRegistry()->contains(QStringLiteral("first")));
        QVERIFY(!threadedObjectRegistry()->contains(QStringLiteral("second")));
    }

    void settersNotifyOnlyRealChanges()
    {
        RegisteredObject object(QStringLiteral("setters"), QStringLiteral("setters.kdu"));
        QCOMPARE(object.fileName(), QStringLiteral("setters.kdu"));
        struct Row
        {
            const char* signal;
            std::function<bool()> change;
            QVariant value;
        };
        // Each value must differ from what the object starts with, otherwise the first call would
        // not count as a change.
        const Row rows[] = {
            {SIGNAL(statusChanged(int)), [&] { return object.setStatus(2); }, 2},
            {SIGNAL(textChanged(QString)), [&] { return object.setText(QStringLiteral("t")); }, QStringLiteral("t")},
            {SIGNAL(ringSizeChanged(int)), [&] { return object.setRingSizeProperty(7); }, 7},
            {SIGNAL(enabledChanged(bool)), [&] { return object.setEnabled(false); }, false},
        };
        for (const Row& row : rows) {
            QSignalSpy spy(&object, row.signal);
            QVERIFY2(row.change(), row.signal);
            // The second call passes the same value, so it must return false and emit nothing; the
            // spy therefore stays at one signal.
            QVERIFY2(!row.change(), row.signal);
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0), row.value);
        }
        QCOMPARE(object.status(), 2);
        QCOMPARE(object.ringSize(), 7);
        QVERIFY(!object.isEnabled());

        // The meta-object's properties reach the same setters.
        QVERIFY(object.setProperty("status", 1));
        QCOMPARE(object.status(), 1);
        QVERIFY(object.setProperty("text", QStringLiteral("u")));
        QCOMPARE(object.text(), QStringLiteral("u"));
        QCOMPARE(object.property("frameCount").toLongLong(), 0);
        QCOMPARE(object.property("backlog").toInt(), 0);
    }

    void textIsSetOnceUntilCleared()
    {
        RegisteredObject object(QStringLiteral("once"), QString());
        QVERIFY(!object.hasText());
        object.setText(QStringLiteral("a"));
        try {
            object.setTextOnce(QStringLiteral("b"));
            QFAIL("not raised");
        } catch (const TextAlreadySetError& e) {
            QCOMPARE(e.code(), int(FileError));
            // The message has to name both the object and the text that was kept.
            QVERIFY(e.message().contains(QLatin1String("once")));
            QVERIFY(e.message().contains(QLatin1String("\"a\"")));
        }
        QCOMPARE(object.text(), QStringLiteral("a"));
        object.clearText();
        QVERIFY(!object.hasText());
        object.setTextOnce(QStringLiteral("b"));
        QCOMPARE(object.text(), QStringLiteral("b"));
    }

    void firstUnprefixedObjectSkipsTheLibrarysUnits()
    {
        RegisteredObject unit(QStringLiteral("kdl:a.kdu"), QString());
        CaptureStream err(stderr);
        try {
            firstUnprefixedObject();
            QFAIL("not raised");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(FileError));
        }
        // The failed search writes exactly one line to stderr.
        QCOMPARE(err.text().count('\n'), 1);

        // The prefixed unit is still registered, so the search has to pass over it to find this
        // one.
        RegisteredObject device(QStringLiteral("probe"), QString());
        QCOMPARE(firstUnprefixedObject(), &device);
    }
};

QTEST_GUILESS_MAIN(TestRegisteredObject)
#include "tst_registeredobject.moc"

#include "param/paramjournal.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <QtTest>

using namespace hmi::param;

namespace {
struct Config
{
    Param file{nullptr, QStringLiteral("file")};
    Param config{&file, QStringLiteral("config")};
    Param probe{&config, QStringLiteral("probe")};
    IntLeaf gain{&probe, QStringLiteral("gain")};
    IntLeaf outside{&file, QStringLiteral("outside")};
    Config() { ParamSys::openJournal(&config); }
    ~Config() { ParamSys::closeJournal(&config); }
    void setGain(int value)
    {
        ParamSysLocker locker;
        gain.setValue(value);
    }
};

class Positive : public IntLeaf
{
public:
    using IntLeaf::IntLeaf;
    int validityMode(QString&) const override { return value() >= 0 ? 1 : 0; }
};
} // namespace

class TestParamJournal : public QObject
{
    Q_OBJECT
private slots:
    void historyIsCapped()
    {
        Config c;
        QCOMPARE(ParamSys::journalSize(&c.config), 1);
        for (int i = 1; i <= 30; ++i)
            c.setGain(i);
        QCOMPARE(ParamSys::journalSize(&c.config), 25);
        QVERIFY(ParamSys::isJournalModified(&c.config));
        for (int i = 0; i < 24; ++i)
            QVERIFY(ParamSys::undo(&c.config));
        QCOMPARE(c.gain.value(), 6); // the oldest kept snapshot
        QVERIFY(!ParamSys::undo(&c.config));
        // Fewer than two snapshots, yet not the saved state: still modified.
        QVERIFY(ParamSys::isJournalModified(&c.config));
        ParamSys::resetJournal(&c.config);
        QVERIFY(!ParamSys::isJournalModified(&c.config));
    }

    void onlyRealChangesInsideTheRootRecord()
    {
        Config c;
        {
            ParamSysLocker locker;
            c.gain.setValue(5);
            c.gain.setValue(0); // back to the recorded text
        }
        QCOMPARE(ParamSys::journalSize(&c.config), 1);
        {
            ParamSysLocker locker;
            c.outside.setValue(9);
        }
        QCOMPARE(ParamSys::journalSize(&c.config), 1);
        QVERIFY(!ParamSys::isJournalModified(&c.config));
    }

    void pausedJournalsCatchUpOnce()
    {
        Config c;
        QCOMPARE(ParamSys::setJournalPaused(&c.gain, true, true), &c.config);
        c.setGain(1);
        c.setGain(2);
        QCOMPARE(ParamSys::journalSize(&c.config), 1);
        QCOMPARE(ParamSys::setJournalPaused(&c.config, false, false), &c.config);
        QCOMPARE(ParamSys::journalSize(&c.config), 2);
        ParamSys::setJournalPaused(&c.config, true, false);
        ParamSys::setJournalPaused(&c.config, false, false); // nothing changed meanwhile
        QCOMPARE(ParamSys::journalSize(&c.config), 2);
        QCOMPARE(ParamSys::setJournalPaused(&c.outside, true, true), nullptr);

        ParamSys::setJournalsSuspended(true);
        c.setGain(3);
        QCOMPARE(ParamSys::journalSize(&c.config), 2);
        ParamSys::setJournalsSuspended(false);
        QCOMPARE(ParamSys::journalSize(&c.config), 3);
    }

    void undoRestoresWithoutRecording()
    {
        Config c;
        c.setGain(1);
        c.setGain(2);
        QCOMPARE(ParamSys::journalSize(&c.config), 3);
        QVERIFY(ParamSys::undo(&c.config));
        QCOMPARE(ParamSys::journalSize(&c.config), 2);
        QCOMPARE(c.gain.value(), 1);
        c.setGain(1); // unchanged: nothing recorded
        QCOMPARE(ParamSys::journalSize(&c.config), 2);
    }

    void refusedUndoKeepsTheHistory()
    {
        Param config(nullptr, QStringLiteral("config"));
        Positive level(&config, QStringLiteral("level"), -5); // invalid from the start
        ParamSys::openJournal(&config);
        {
            ParamSysLocker locker;
            level.setValue(3);
        }
        QCOMPARE(ParamSys::journalSize(&config), 2);
        QVERIFY(!ParamSys::undo(&config)); // -5 is refused at delivery
        QCOMPARE(level.value(), 3);
        QCOMPARE(ParamSys::journalSize(&config), 2);
        ParamSys::closeJournal(&config);
    }

    void connectionsAndMissingJournals()
    {
        Config c;
        QObject receiver;
        QVERIFY(ParamSys::connectJournal(&c.config, &receiver, SLOT(deleteLater())));
        QVERIFY(!ParamSys::connectJournal(&c.config, &receiver, SLOT(deleteLater())));
        try {
            ParamSys::journalSize(&c.probe);
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), 5);
            QVERIFY(e.message().contains(c.probe.path()));
        }
        QVERIFY_EXCEPTION_THROWN(ParamSys::closeJournal(&c.probe), hmi::Exception);
        ParamSys::openJournal(&c.config); // already open: the history stays
        c.setGain(4);
        ParamSys::openJournal(&c.config);
        QCOMPARE(ParamSys::journalSize(&c.config), 2);
    }
};

QTEST_GUILESS_MAIN(TestParamJournal)
#include "tst_paramjournal.moc"

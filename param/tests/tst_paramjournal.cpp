#include "param/listparam.h"
#include "param/paramjournal.h"
#include "param/paramsys.h"
#include "param/typeregistry.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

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

// Reading it fails while failing is set, after its value was read.
class Fragile : public IntLeaf
{
public:
    using IntLeaf::IntLeaf;
    void fromXml(const QDomElement& element) override
    {
        IntLeaf::fromXml(element);
        if (failing)
            throw hmi::Exception(QStringLiteral("unreadable"), hmi::FileError);
    }
    static inline bool failing = false;
};

// Records the value of each commit.
class Recording : public IntLeaf
{
public:
    using IntLeaf::IntLeaf;
    void commit() override
    {
        IntLeaf::commit();
        committed << value();
    }
    QList<int> committed;
};

// Deletes its victim when it commits: a node committed before it in the same
// transaction is then gone by the time the journals record the commit.
class Reaper : public IntLeaf
{
public:
    using IntLeaf::IntLeaf;
    void commit() override
    {
        IntLeaf::commit();
        delete victim;
        victim = nullptr;
    }
    Param* victim = nullptr;
};

// Counts the journal's notices; editOnce makes its first delivery edit the subtree.
class NoticeCounter : public QObject
{
    Q_OBJECT
public:
    explicit NoticeCounter(Config* edited = nullptr)
        : m_edited(edited)
    {
    }
    int notices = 0;

public slots:
    void take()
    {
        if (++notices == 1 && m_edited)
            m_edited->setGain(100);
    }

private:
    Config* m_edited;
};

class Probe : public Param
{
public:
    Probe(Param* parent, const QString& name)
        : Param(parent, name)
    {
    }
    QString typeTag() const override { return QStringLiteral("Probe"); }
    IntLeaf gain{this, QStringLiteral("gain")};
};

class PhasedProbe : public Probe
{
public:
    using Probe::Probe;
    QString typeTag() const override { return QStringLiteral("PhasedProbe"); }
    IntLeaf elements{this, QStringLiteral("elements"), 16};
};

// A probe whose detail is written only while its mode is not 0.
class SwitchedProbe : public Param
{
public:
    SwitchedProbe(Param* parent, const QString& name)
        : Param(parent, name)
    {
    }
    QString typeTag() const override { return QStringLiteral("SwitchedProbe"); }
    bool isChildActive(const Param* child) const override
    {
        return (child != &detail || mode.value() != 0) && Param::isChildActive(child);
    }
    IntLeaf mode{this, QStringLiteral("mode")};
    IntLeaf detail{this, QStringLiteral("detail"), 5};
};

class ProbeList : public ListParam
{
public:
    using ListParam::ListParam;
    QString elementTypeName() const override { return QStringLiteral("Probe"); }
    TypeRegistry* elementRegistry() const override
    {
        static TypeRegistry* const registry = [] {
            auto* created = new TypeRegistry(QStringLiteral("Probe"));
            created->registerFactory(QStringLiteral("Probe"), &createNode<Probe>);
            created->registerFactory(QStringLiteral("PhasedProbe"), &createNode<PhasedProbe>);
            created->registerFactory(QStringLiteral("SwitchedProbe"), &createNode<SwitchedProbe>);
            return created;
        }();
        return registry;
    }
};

struct ListConfig
{
    Param config{nullptr, QStringLiteral("config")};
    ProbeList probes{&config, QStringLiteral("probes")};
    ListConfig()
    {
        ParamSysLocker locker;
        probes.appendElement();
        ParamSys::openJournal(&config);
    }
    ~ListConfig() { ParamSys::closeJournal(&config); }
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

    // A file load resets the journal inside the transaction that read the file: what
    // changed before the reset is the saved state, what changes after it is a step. A
    // save writes the subtree's text before its reset, and the reset trusts what that
    // writing found only while nothing changed after it.
    void aResetInsideATransactionKeepsLaterChanges_data()
    {
        QTest::addColumn<bool>("writtenFirst");
        QTest::addColumn<bool>("changeAfterReset");
        QTest::newRow("nothing after the reset") << false << false;
        QTest::newRow("a change after the reset") << false << true;
        QTest::newRow("written first, nothing after the reset") << true << false;
        QTest::newRow("written first, a change after the reset") << true << true;
    }

    void aResetInsideATransactionKeepsLaterChanges()
    {
        QFETCH(bool, writtenFirst);
        QFETCH(bool, changeAfterReset);
        Config c;
        {
            ParamSysLocker locker;
            if (writtenFirst)
                QVERIFY(XmlContext::documentBytes(&c.config, XmlContext::Persistent, 2).contains("gain"));
            c.gain.setValue(3);
            ParamSys::resetJournal(&c.config);
            if (changeAfterReset)
                c.gain.setValue(4);
        }
        QCOMPARE(ParamSys::journalSize(&c.config), changeAfterReset ? 2 : 1);
        QCOMPARE(ParamSys::isJournalModified(&c.config), changeAfterReset);
        QCOMPARE(ParamSys::undo(&c.config), changeAfterReset);
        QCOMPARE(c.gain.value(), 3);
        QVERIFY(!ParamSys::isJournalModified(&c.config));
    }

    // One transaction of many nodes outside the journal's subtree, each below a parent of
    // its own, with one edit inside it placed among them: the edit is recorded alone.
    void editAmongManyOutsideChangesIsRecorded_data()
    {
        QTest::addColumn<int>("insideAt");
        QTest::newRow("first") << 0;
        QTest::newRow("among them") << 1000;
        QTest::newRow("last") << 2000;
    }

    void editAmongManyOutsideChangesIsRecorded()
    {
        QFETCH(int, insideAt);
        Config c;
        // Owned by the file, as the journal's root is.
        std::vector<IntLeaf*> leaves;
        for (int i = 0; i < 2000; ++i) {
            auto* group = new Param(&c.file, QStringLiteral("group%1").arg(i));
            auto* holder = new Param(group, QStringLiteral("holder"));
            leaves.push_back(new IntLeaf(holder, QStringLiteral("value")));
        }
        {
            ParamSysLocker locker;
            for (int i = 0; i <= int(leaves.size()); ++i) {
                if (i == insideAt)
                    c.gain.setValue(7);
                if (i < int(leaves.size()))
                    leaves[size_t(i)]->setValue(i + 1);
            }
        }
        QCOMPARE(ParamSys::journalSize(&c.config), 2);
        QVERIFY(ParamSys::undo(&c.config));
        QCOMPARE(c.gain.value(), 0);
        QCOMPARE(leaves.back()->value(), 2000);
    }

    // The journal tells the nodes still in a wide parent by that parent's children as an
    // earlier commit found them; a sibling that a commit hook deleted since must not be
    // taken for one of them (the sanitizer build reports the read of the deleted node).
    void aSiblingDeletedByACommitHookIsNotRead_data()
    {
        QTest::addColumn<int>("earlierCommits");
        QTest::newRow("the parent met for the first time") << 0;
        QTest::newRow("the parent met by an earlier commit") << 1;
        QTest::newRow("the parent met by several earlier commits") << 3;
    }
    void aSiblingDeletedByACommitHookIsNotRead()
    {
        QFETCH(int, earlierCommits);
        Config c;
        auto* wide = new Param(&c.config, QStringLiteral("wide"));
        std::vector<IntLeaf*> leaves;
        for (int i = 0; i < 40; ++i)
            leaves.push_back(new IntLeaf(wide, QStringLiteral("value%1").arg(i)));
        auto* reaper = new Reaper(wide, QStringLiteral("reaper"));
        ParamSys::resetJournal(&c.config);
        for (int e = 0; e < earlierCommits; ++e) {
            ParamSysLocker locker;
            leaves[size_t(e)]->setValue(e + 1);
            leaves[size_t(e) + 1]->setValue(e + 1);
        }
        const int steps = ParamSys::journalSize(&c.config);
        {
            ParamSysLocker locker;
            leaves[20]->setValue(5);
            reaper->setValue(9);
            reaper->victim = leaves[20];
        }
        QCOMPARE(reaper->victim, nullptr);
        QCOMPARE(wide->childCount(), 40);
        QCOMPARE(ParamSys::journalSize(&c.config), steps + 1);
        QVERIFY(ParamSys::undo(&c.config));
        QCOMPARE(reaper->value(), 0);
        QCOMPARE(ParamSys::journalSize(&c.config), steps);
    }

    // A child that came into a wide parent after a commit met that parent is one of its
    // children for the next commit.
    void anEditOfAChildNewToAWideParentIsRecorded_data()
    {
        QTest::addColumn<bool>("movedIn");
        QTest::newRow("made there") << false;
        QTest::newRow("moved in from another parent") << true;
    }
    void anEditOfAChildNewToAWideParentIsRecorded()
    {
        QFETCH(bool, movedIn);
        Config c;
        auto* wide = new Param(&c.config, QStringLiteral("wide"));
        std::vector<IntLeaf*> leaves;
        for (int i = 0; i < 40; ++i)
            leaves.push_back(new IntLeaf(wide, QStringLiteral("value%1").arg(i)));
        IntLeaf* late = movedIn ? new IntLeaf(&c.probe, QStringLiteral("late")) : nullptr;
        ParamSys::resetJournal(&c.config);
        {
            ParamSysLocker locker;
            leaves[0]->setValue(1);
            leaves[1]->setValue(1);
        }
        QCOMPARE(ParamSys::journalSize(&c.config), 2);
        {
            ParamSysLocker locker(false);
            if (movedIn)
                late->setParent(wide);
            else
                late = new IntLeaf(wide, QStringLiteral("late"));
        }
        {
            ParamSysLocker locker;
            late->setValue(8);
        }
        QCOMPARE(ParamSys::journalSize(&c.config), 3);
        QVERIFY(ParamSys::undo(&c.config));
        QCOMPARE(ParamSys::journalSize(&c.config), 2);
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

    void structuralChangesAreRecorded()
    {
        ListConfig c;
        {
            ParamSysLocker locker;
            c.probes.appendElement(QStringLiteral("PhasedProbe"));
        }
        QCOMPARE(ParamSys::journalSize(&c.config), 2);
        {
            ParamSysLocker locker;
            c.probes.removeElement(c.probes.children().first());
        }
        QCOMPARE(ParamSys::journalSize(&c.config), 3);
        ParamSys::resetJournal(&c.config);
        {
            ParamSysLocker locker;
            c.probes.removeElement(nullptr);
        }
        QVERIFY(ParamSys::isJournalModified(&c.config));
    }

    // A value changed while it is left out of the text, then written again as part of its
    // list's element, then left out again with a new value: the last change is a step, and
    // its undo brings back the value and its mode.
    void aValueLeftOutAgainAfterItsListWroteItIsRecorded()
    {
        ListConfig c;
        SwitchedProbe* probe = nullptr;
        {
            ParamSysLocker locker;
            probe = static_cast<SwitchedProbe*>(c.probes.appendElement(QStringLiteral("SwitchedProbe")));
        }
        ParamSys::resetJournal(&c.config);
        {
            ParamSysLocker locker;
            probe->detail.setValue(6);
        }
        {
            ParamSysLocker locker;
            probe->mode.setValue(1);
            c.probes.appendElement();
        }
        {
            ParamSysLocker locker;
            probe->mode.setValue(0);
            probe->detail.setValue(7);
        }
        QVERIFY(ParamSys::undo(&c.config));
        QCOMPARE(probe->mode.value(), 1);
        QCOMPARE(probe->detail.value(), 6);
        QCOMPARE(c.probes.elementCount(), 3);
    }

    // A value the text leaves out (inactive), changed again together with a mark that its
    // element, or its child's, then carries: the element is no longer left out, and the
    // commit is a step. A journal that took the value as left out again would keep the
    // newest state without the mark.
    void aLeftOutValueThatGainsAMarkIsRecorded_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("onChild");
        for (const bool onChild : {false, true}) {
            const char* where = onChild ? "its child" : "the value";
            for (const char* mark : {"disabled", "text key", "flags"})
                QTest::newRow(qPrintable(QStringLiteral("%1 on %2").arg(QLatin1String(mark), QLatin1String(where))))
                    << QString::fromLatin1(mark) << onChild;
        }
    }
    void aLeftOutValueThatGainsAMarkIsRecorded()
    {
        QFETCH(QString, mark);
        QFETCH(bool, onChild);
        ListConfig c;
        SwitchedProbe* probe = nullptr;
        Param* note = nullptr;
        {
            ParamSysLocker locker;
            probe = static_cast<SwitchedProbe*>(c.probes.appendElement(QStringLiteral("SwitchedProbe")));
            note = new Param(&probe->detail, QStringLiteral("note"));
        }
        ParamSys::resetJournal(&c.config);
        const auto text = [&] { return XmlContext(&c.config, XmlContext::Persistent).text(); };
        const QByteArray saved = text();
        // Left out, and found so by the journal.
        {
            ParamSysLocker locker;
            probe->detail.setValue(6);
        }
        QCOMPARE(text(), saved);
        QCOMPARE(ParamSys::journalSize(&c.config), 1);
        {
            ParamSysLocker locker;
            Param* marked = onChild ? note : &probe->detail;
            if (mark == QLatin1String("disabled"))
                marked->setEnabled(false);
            else if (mark == QLatin1String("text key"))
                marked->setTextKey(QStringLiteral("noted"));
            else
                marked->setFlags(Param::WithData);
            probe->detail.setValue(7);
        }
        QVERIFY(text() != saved);
        QCOMPARE(ParamSys::journalSize(&c.config), 2);
        QVERIFY(ParamSys::isJournalModified(&c.config));
    }

    // A value edited, an element of the same shape before its own taken out, the value
    // edited again: the second edit is a step at the value's own element, not at the one
    // that now stands where the value's parent stood, and each undo gives back its state.
    void aValueEditedAgainAfterAnElementBeforeItWentIsRecordedInPlace()
    {
        ListConfig c;
        QList<Probe*> probes;
        {
            ParamSysLocker locker;
            for (int gain : {10, 20, 30}) {
                probes << static_cast<Probe*>(c.probes.appendElement());
                probes.last()->gain.setValue(gain);
            }
        }
        ParamSys::resetJournal(&c.config);
        const auto text = [&] { return XmlContext(&c.config, XmlContext::Persistent).text(); };
        QList<QByteArray> states{text()};
        {
            ParamSysLocker locker;
            probes.at(1)->gain.setValue(21);
        }
        states << text();
        {
            ParamSysLocker locker;
            c.probes.removeElement(probes.at(0));
        }
        states << text();
        {
            ParamSysLocker locker;
            probes.at(1)->gain.setValue(22);
        }
        states << text();
        QCOMPARE(ParamSys::journalSize(&c.config), int(states.size()));
        while (states.size() > 1) {
            QVERIFY(ParamSys::undo(&c.config));
            states.removeLast();
            QCOMPARE(text(), states.last());
        }
    }

    void undoBringsBackARemovedElement()
    {
        ListConfig c;
        {
            ParamSysLocker locker;
            auto* phased = static_cast<PhasedProbe*>(c.probes.appendElement(QStringLiteral("PhasedProbe")));
            phased->gain.setValue(12);
            phased->elements.setValue(64);
            static_cast<Probe*>(c.probes.appendElement())->gain.setValue(3);
        }
        QStringList names;
        for (const Param* element : c.probes.children())
            names << element->objectName();
        {
            ParamSysLocker locker;
            c.probes.removeElement(c.probes.children().at(1));
        }
        QVERIFY(ParamSys::undo(&c.config));
        QStringList restored;
        for (const Param* element : c.probes.children())
            restored << element->objectName();
        QCOMPARE(restored, names);
        auto* phased = dynamic_cast<PhasedProbe*>(c.probes.children().at(1));
        QVERIFY(phased);
        QCOMPARE(phased->gain.value(), 12);
        QCOMPARE(phased->elements.value(), 64);
        QCOMPARE(static_cast<Probe*>(c.probes.children().at(2))->gain.value(), 3);
    }

    // Many one-value edits of a wide configuration, the values' texts growing and
    // shrinking, with something else every few edits: every undo gives back the whole
    // configuration as it was at that step, and values edited back to the saved state
    // leave it unmodified.
    void eachUndoGivesBackItsState_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<int>("groups");
        QTest::newRow("values alone") << QString() << 4;
        QTest::newRow("many values in one transaction") << QStringLiteral("many") << 4;
        // A commit then finds the elements of more parents than it holds at hand.
        QTest::newRow("many values of many parents in one transaction") << QStringLiteral("many") << 40;
        QTest::newRow("a list change after a value in it") << QStringLiteral("list") << 4;
        QTest::newRow("a paused journal catching up") << QStringLiteral("paused") << 4;
    }
    void eachUndoGivesBackItsState()
    {
        QFETCH(QString, between);
        QFETCH(int, groups);
        ListConfig c;
        std::vector<IntLeaf*> leaves;
        for (int g = 0; g < groups; ++g) {
            auto* group = new Param(&c.config, QStringLiteral("group%1").arg(g));
            for (int i = 0; i < 160 / groups; ++i)
                leaves.push_back(new IntLeaf(group, QStringLiteral("value%1").arg(i)));
        }
        ParamSys::resetJournal(&c.config);
        const auto text = [&] { return XmlContext(&c.config, XmlContext::Persistent).text(); };
        QList<QByteArray> states{text()};
        const auto made = [&] {
            const QByteArray now = text();
            if (now != states.last())
                states << now;
            if (states.size() > ParamJournal::maximumEntries)
                states.removeFirst();
            QCOMPARE(ParamSys::journalSize(&c.config), int(states.size()));
        };
        int next = 0;
        const auto edit = [&](size_t leaf) {
            static const int scales[] = {10, 100000, 1000, 10, 100};
            ++next;
            leaves[leaf % leaves.size()]->setValue(next * 7919 % scales[next % 5]);
        };
        for (int e = 1; e <= 150; ++e) {
            const bool special = e % 17 == 0;
            if (special && between == QLatin1String("paused"))
                ParamSys::setJournalPaused(&c.config, true, false);
            {
                ParamSysLocker locker;
                edit(size_t(e) * 37);
                if (special && between == QLatin1String("many"))
                    for (size_t k = 1; k <= 30; ++k)
                        edit(size_t(e) * 37 + k * 5);
                // A value inside the list, then the list's change: the list's element is
                // taken with that value as it was.
                if (e % 17 == 16 && between == QLatin1String("list"))
                    static_cast<Probe*>(c.probes.children().last())->gain.setValue(e);
                if (special && between == QLatin1String("list"))
                    c.probes.appendElement();
            }
            if (special && between == QLatin1String("paused")) {
                {
                    ParamSysLocker locker;
                    edit(size_t(e) * 11);
                }
                ParamSys::setJournalPaused(&c.config, false, false);
            }
            made();
        }
        while (states.size() > 1) {
            QVERIFY(ParamSys::undo(&c.config));
            states.removeLast();
            QCOMPARE(text(), states.last());
        }
        QVERIFY(!ParamSys::undo(&c.config));

        ParamSys::resetJournal(&c.config);
        const int kept = leaves.front()->value();
        for (int value : {kept + 12345, kept}) {
            ParamSysLocker locker;
            leaves.front()->setValue(value);
        }
        QCOMPARE(ParamSys::journalSize(&c.config), 3);
        QVERIFY(!ParamSys::isJournalModified(&c.config));
    }

    void readStatesMoveSerialsForward_data()
    {
        QTest::addColumn<QString>("storedSerial"); // empty: as written
        QTest::newRow("state copy of this process") << QString();
        QTest::newRow("serial at the end of the range") << QStringLiteral("18446744073709551615");
    }
    void readStatesMoveSerialsForward()
    {
        QFETCH(QString, storedSerial);
        Config c;
        Param watcher(nullptr, QStringLiteral("watcher")); // an observer outside the copy
        watcher.addDependency(&c.gain);
        c.setGain(1);
        XmlContext copy(&c.config, XmlContext::StateCopy);
        QDomElement gain = copy.document().elementsByTagName(QStringLiteral("gain")).at(0).toElement();
        QVERIFY(gain.hasAttribute(QLatin1String(xml::serialAttribute)));
        if (!storedSerial.isEmpty())
            gain.setAttribute(QLatin1String(xml::serialAttribute), storedSerial);
        c.setGain(2);
        QCOMPARE(ParamSys::journalSize(&c.config), 3);

        const quint64 before = nextSerial();
        {
            ParamSysLocker locker;
            copy.restore(&c.config);
        }
        QCOMPARE(c.gain.value(), 1);
        QVERIFY(c.gain.serial() > before);
        QVERIFY(c.gain.serial() < nextSerial());
        QCOMPARE(ParamSys::journalSize(&c.config), 4);
        c.setGain(3);
        QCOMPARE(ParamSys::journalSize(&c.config), 5);
    }

    void undoThatCannotReadLeavesAllAsItWas()
    {
        Config c;
        Fragile fragile(&c.probe, QStringLiteral("fragile"));
        {
            ParamSysLocker locker;
            c.gain.setValue(1);
            fragile.setValue(1);
        }
        {
            ParamSysLocker locker;
            c.gain.setValue(2);
            fragile.setValue(2);
        }
        QCOMPARE(ParamSys::journalSize(&c.config), 3);
        Fragile::failing = true;
        QVERIFY_EXCEPTION_THROWN(ParamSys::undo(&c.config), hmi::Exception);
        Fragile::failing = false;
        QCOMPARE(c.gain.value(), 2);
        QCOMPARE(fragile.value(), 2);
        QCOMPARE(ParamSys::journalSize(&c.config), 3);
        QVERIFY(ParamSys::undo(&c.config));
        QCOMPARE(c.gain.value(), 1);
        QCOMPARE(fragile.value(), 1);
        QCOMPARE(ParamSys::journalSize(&c.config), 2);
    }

    // A receiver of a node's change, called inside the commit, sets another stored node:
    // that change is in the tree though not delivered, and the states the journal names
    // must hold it.
    void changesMadeByCommitHooksAreInTheStates()
    {
        Config c;
        IntLeaf follower(&c.probe, QStringLiteral("follower"));
        QObject::connect(&c.gain, &Param::signalChanged, &follower, [&] {
            ParamSysLocker locker;
            follower.setValue(c.gain.value() * 2);
        });
        const auto text = [&] { return XmlContext(&c.config, XmlContext::Persistent).text(); };
        QList<QByteArray> states{text()};
        c.setGain(3);
        QCOMPARE(follower.value(), 6);
        states << text();
        {
            ParamSysLocker locker;
            follower.setValue(7);
        }
        states << text();
        QCOMPARE(ParamSys::journalSize(&c.config), 3);
        while (states.size() > 1) {
            QVERIFY(ParamSys::undo(&c.config));
            states.removeLast();
            QCOMPARE(text(), states.last());
        }
        QVERIFY(!ParamSys::isJournalModified(&c.config));
    }

    // A replay walks every state, oldest first, each delivered on its own, and ends on the
    // newest; the history stays. A state the delivery refuses ends it on the newest state.
    void replayWalksTheStatesInOrder()
    {
        Param config(nullptr, QStringLiteral("config"));
        Recording gain(&config, QStringLiteral("gain"));
        ParamSys::openJournal(&config);
        for (int value : {1, 2, 3}) {
            ParamSysLocker locker;
            gain.setValue(value);
        }
        gain.committed.clear();
        QVERIFY(ParamSys::replayJournal(&config));
        QCOMPARE(gain.committed, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(ParamSys::journalSize(&config), 4);
        QVERIFY(ParamSys::undo(&config));
        QCOMPARE(gain.value(), 2);
        ParamSys::closeJournal(&config);

        Param refusing(nullptr, QStringLiteral("refusing"));
        Positive level(&refusing, QStringLiteral("level"), -5); // refused at delivery
        ParamSys::openJournal(&refusing);
        for (int value : {3, 4}) {
            ParamSysLocker locker;
            level.setValue(value);
        }
        QVERIFY(!ParamSys::replayJournal(&refusing));
        QCOMPARE(level.value(), 4);
        QCOMPARE(ParamSys::journalSize(&refusing), 3);
        ParamSys::closeJournal(&refusing);

        Config c;
        try {
            ParamSys::replayJournal(&c.probe);
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), 5);
        }
    }

    // Edits in a row are told in one delivery, and none is lost: an edit after a delivery,
    // one made by the receiving slot itself, one made before anyone listened, an undo.
    void noticesAreCoalescedButNeverLost()
    {
        Config c;
        c.setGain(1); // before any receiver
        NoticeCounter counter(&c);
        QVERIFY(ParamSys::connectJournal(&c.config, &counter, SLOT(take())));
        for (int value = 2; value < 6; ++value)
            c.setGain(value);
        // One delivery for the four edits; the first delivery's own edit posts a second one.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(counter.notices, 2);
        QCOMPARE(c.gain.value(), 100);
        c.setGain(7);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(counter.notices, 3);
        QVERIFY(ParamSys::undo(&c.config));
        QVERIFY(ParamSys::undo(&c.config));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(counter.notices, 4);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(counter.notices, 4);

        // A receiver connected late still hears the next change.
        Config quiet;
        quiet.setGain(1);
        quiet.setGain(2);
        QCoreApplication::sendPostedEvents();
        NoticeCounter late;
        QVERIFY(ParamSys::connectJournal(&quiet.config, &late, SLOT(take())));
        QVERIFY(!ParamSys::connectJournal(&quiet.config, &late, SLOT(take())));
        quiet.setGain(3);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(late.notices, 1);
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

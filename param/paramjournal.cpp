#include "param/paramjournal.h"

#include "base/exception.h"
#include "param/param.h"
#include "param/paramsys.h"

#include <memory>
#include <utility>
#include <vector>

namespace hmi::param {

namespace {

struct Journals
{
    // In opening order, so that recording runs in the same order in every run.
    std::vector<std::unique_ptr<ParamJournal>> table;
    bool suspended = false;
    bool restoring = false;
};

Journals& journals()
{
    static Journals data;
    return data;
}

ParamJournal* find(const Param* root)
{
    for (const auto& journal : journals().table)
        if (journal->root() == root)
            return journal.get();
    return nullptr;
}

ParamJournal* require(const Param* root, const char* operation)
{
    if (ParamJournal* journal = find(root))
        return journal;
    throw Exception(QCoreApplication::translate("hmi::param::ParamJournal", "%1: %2 has no change journal")
                        .arg(QLatin1String(operation), root ? root->path() : QString()),
                    InternalError);
}

} // namespace

ParamJournal::ParamJournal(Param* root)
    : m_serial(nextSerial())
    , m_root(root)
{
    m_entries.prepend(snapshot(m_serial));
    m_newestText = m_savedText = m_entries.first().text();
}

XmlContext ParamJournal::snapshot(quint64 serial) const
{
    // The persistent level records the class of every list element, and the mark
    // lets lists read their elements by name: an undo re-creates a removed element
    // as what it was, under its name, with its values.
    XmlContext entry(m_root, XmlContext::Persistent, serial);
    entry.markAsMadeHere();
    return entry;
}

void ParamJournal::record()
{
    const quint64 latest = m_root->latestSerial(true, true);
    if (latest <= m_serial)
        return;
    m_serial = latest;
    XmlContext entry = snapshot(latest);
    QByteArray text = entry.text();
    if (!m_entries.isEmpty() && text == m_newestText)
        return;
    if (m_entries.size() >= maximumEntries)
        m_entries.removeLast();
    m_entries.prepend(entry);
    m_newestText = std::move(text);
    emit entriesAdded(m_root);
}

void ParamJournal::reset()
{
    m_entries.clear();
    m_serial = nextSerial();
    m_entries.prepend(snapshot(m_serial));
    m_newestText = m_savedText = m_entries.first().text();
}

bool ParamJournal::isModified() const
{
    return !m_entries.isEmpty() && m_newestText != m_savedText;
}

bool ParamJournal::undo()
{
    if (m_entries.size() <= 1)
        return false;
    try {
        m_entries.at(1).restore(m_root);
    } catch (...) {
        // A half-restored state is neither kept nor recorded: the transaction's
        // changes are rolled back and the history stays as it was.
        ParamSys::discardPending();
        throw;
    }
    m_serial = nextSerial();
    journals().restoring = true;
    bool accepted = false;
    try {
        accepted = ParamSys::deliverNotifications();
    } catch (...) {
        journals().restoring = false;
        throw;
    }
    journals().restoring = false;
    if (accepted) {
        m_entries.removeFirst();
        m_newestText = m_entries.first().text();
        // The newest snapshot is another one now: whoever compares it with the saved
        // state (a file's "needs saving") looks again.
        emit entriesAdded(m_root);
    }
    return accepted;
}

// --- the journal operations of ParamSys ------------------------------------------

void ParamSys::openJournal(Param* root)
{
    ParamSysLocker locker(false);
    if (find(root))
        return;
    journals().table.push_back(std::make_unique<ParamJournal>(root));
}

void ParamSys::closeJournal(Param* root)
{
    ParamSysLocker locker(false);
    auto& table = journals().table;
    for (auto it = table.begin(); it != table.end(); ++it) {
        if ((*it)->root() == root) {
            table.erase(it);
            return;
        }
    }
    throw Exception(QCoreApplication::translate("hmi::param::ParamJournal", "Closing the change journal of %1: it has none")
                        .arg(root ? root->path() : QString()),
                    InternalError);
}

int ParamSys::journalSize(Param* root)
{
    return require(root, "journalSize")->size();
}

bool ParamSys::isJournalModified(Param* root)
{
    return require(root, "isJournalModified")->isModified();
}

bool ParamSys::connectJournal(Param* root, const QObject* receiver, const char* member)
{
    ParamSysLocker locker(false);
    ParamJournal* journal = require(root, "connectJournal");
    return bool(QObject::connect(journal, SIGNAL(entriesAdded(hmi::param::Param*)), receiver, member,
                                 Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection)));
}

void ParamSys::resetJournal(Param* root)
{
    ParamSysLocker locker(false);
    require(root, "resetJournal")->reset();
}

Param* ParamSys::setJournalPaused(Param* node, bool paused, bool searchAncestors)
{
    ParamSysLocker locker(false);
    ParamJournal* journal = find(node);
    if (!journal && node && searchAncestors) {
        const Param* top = node->root();
        for (const Param* p = node->parentParam(); p && p != top && !journal; p = p->parentParam())
            journal = find(p);
    }
    if (!journal)
        return nullptr;
    if (!paused && journal->isPaused()) {
        journal->setPaused(false);
        journal->record();
    } else {
        journal->setPaused(paused);
    }
    return journal->root();
}

bool ParamSys::undo(Param* root)
{
    ParamSysLocker locker(false);
    return require(root, "undo")->undo();
}

void ParamSys::setJournalsSuspended(bool suspended)
{
    ParamSysLocker locker(false);
    Journals& data = journals();
    if (!suspended && data.suspended)
        for (const auto& journal : data.table)
            journal->record();
    data.suspended = suspended;
}

void ParamSys::recordJournals(const std::vector<CommittedNode>& committed)
{
    Journals& data = journals();
    if (data.suspended || data.restoring)
        return;
    for (const auto& journal : data.table) {
        if (journal->isPaused())
            continue;
        // A walk from a committed node's parent towards the root stops at the first node
        // an earlier walk found outside the journal's tree: the nodes of one change share
        // most of their ancestors, which are then read once, not once per node. The
        // parents themselves are not kept (siblings follow one another in the list).
        const Param* root = journal->root();
        LargeOrderedSet<const Param> outside;
        const Param* parentOutside = nullptr;
        std::vector<const Param*> walked;
        for (const CommittedNode& entry : committed) {
            if (entry.node == root) {
                journal->record();
                break;
            }
            const Param* parent = entry.parent;
            if (!parent || parent == parentOutside)
                continue;
            bool inside = false;
            walked.clear();
            for (const Param* p = parent; p; p = p->parentParam()) {
                if (p == root) {
                    inside = true;
                    break;
                }
                if (outside.contains(p))
                    break;
                if (p != parent)
                    walked.push_back(p);
            }
            if (inside) {
                journal->record();
                break;
            }
            for (const Param* p : walked)
                outside.insert(p);
            parentOutside = parent;
        }
    }
}

} // namespace hmi::param

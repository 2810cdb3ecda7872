#pragma once
// The undo history of one subtree (a file's configuration): up to 25 states, newest
// first, one more per committed transaction that changed the subtree's text.
// ParamSys keeps the journals and offers the operations on them.
//
// The states are not whole copies. The journal keeps the text of the newest state and,
// per step, the elements of the nodes that the step changed as they were before and
// after it; a commit writes only the elements of the nodes it committed, and an undo
// reads back only the elements of its step.

#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

namespace hmi::param {

class Param;

class ParamJournal : public QObject
{
    Q_OBJECT
public:
    static constexpr int maximumEntries = 25;

    explicit ParamJournal(Param* root);
    ~ParamJournal() override;

    Param* root() const { return m_root; }
    int size() const;
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }

    // Takes a step when the subtree's serial moved on and its text changed: writes the
    // whole subtree and compares it with the newest state.
    void record();
    // Takes a step for a commit of these nodes, writing only the elements of those
    // inside the subtree; falls back on record() where that cannot tell.
    void recordCommitted(const std::vector<ParamSys::CommittedNode>& committed);
    // Notes that the subtree changed while nothing was recorded, so that the next
    // record() or undo() does not take the newest state for the subtree's.
    void noteUnrecorded() { m_unrecorded = true; }
    // Drops every step and starts again from the current state, which counts as saved.
    void reset();
    // Whether the newest state differs from the state last marked as saved.
    bool isModified() const;
    // Applies the state before the newest and delivers it; the newest is dropped
    // only when the delivery was accepted.
    bool undo();
    // Applies every state the journal holds, oldest first, each delivered on its own, and
    // ends on the newest; the steps stay. False when a delivery refused a state: the
    // subtree is then set back to the newest state.
    bool replay();
    // Connects receiver's member to entriesAdded, queued and once (false when it already
    // is); the notices pending are taken by the next delivery.
    bool connectReceiver(const QObject* receiver, const char* member);

signals:
    // A step was recorded, or an undo dropped the newest one. One notice stands for every
    // change until a receiver takes it: edits in a row cost one queued delivery, not one each.
    void entriesAdded(hmi::param::Param* root);

private:
    struct History;

    void notify();

    // Set when a notice is posted, cleared by a receiver's delivery before its slot runs;
    // shared with the deliveries, which may outlive the journal.
    std::shared_ptr<std::atomic<bool>> m_noticePending = std::make_shared<std::atomic<bool>>(false);
    bool m_paused = false;
    bool m_unrecorded = false;
    quint64 m_serial = 0;
    Param* m_root;
    std::unique_ptr<History> m_history;
};

} // namespace hmi::param

#pragma once
// The undo history of one subtree (a file's configuration): up to 25 XML snapshots,
// newest first, one more per committed transaction that changed the subtree's text.
// ParamSys keeps the journals and offers the operations on them.

#include "param/xmlcontext.h"

#include <QByteArray>
#include <QList>
#include <QObject>

namespace hmi::param {

class Param;

class ParamJournal : public QObject
{
    Q_OBJECT
public:
    static constexpr int maximumEntries = 25;

    explicit ParamJournal(Param* root);

    Param* root() const { return m_root; }
    int size() const { return m_entries.size(); }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }

    // Takes a snapshot when the subtree's serial moved on and its text changed.
    void record();
    // Drops every snapshot and starts again from the current state, which counts as saved.
    void reset();
    // Whether the newest snapshot differs from the state last marked as saved.
    bool isModified() const;
    // Applies the snapshot before the newest and delivers it; the newest is dropped
    // only when the delivery was accepted.
    bool undo();

signals:
    // A snapshot was recorded, or an undo dropped the newest one.
    void entriesAdded(hmi::param::Param* root);

private:
    XmlContext snapshot(quint64 serial) const;

    bool m_paused = false;
    quint64 m_serial = 0;
    Param* m_root;
    QList<XmlContext> m_entries;
    // The newest snapshot's text, kept so that a commit writes only its own snapshot's.
    QByteArray m_newestText;
    QByteArray m_savedText;
};

} // namespace hmi::param

#pragma once
// Nodes computed from other nodes. A StampParam records, as its serial, the state
// of a set of sources at the last successful computation; a DerivedParam owns one,
// is marked dirty when a source becomes newer than the stamp and recomputes when
// asked (refresh). BoolLeaf and SourceChangeFlag are the simplest value holders of
// the core.

#include "param/valueleaf.h"

#include <QHash>
#include <QSet>

namespace hmi::param {

class StampParam : public Param
{
    Q_OBJECT
public:
    static constexpr quint64 notSet = ~quint64(0);

    StampParam(Param* parent, const QString& name);

    void setStamp(quint64 serial);
    // No source can be newer afterwards, until setStamp or markStale.
    void invalidate();
    // Older than every source; dirty, and observers are told.
    void markStale();
    bool hasStamp() const;
    bool isDirty() const { return m_dirty; }

    void dependencyChanged(Param* source) override;
    bool isMarked() const override;
    void commit() override;
    QVariant toVariant() const override;
    VORLAN_STORED_CLASS_MEMBERS(StampParam, Param)

private:
    bool m_dirty = false;
};

class DerivedParam : public Param
{
    Q_OBJECT
public:
    DerivedParam(Param* parent, const QString& name);

    void addSource(Param* source);
    void removeSource(Param* source);
    void addSourceOnce(Param* source);
    bool sourcesValid() const;
    // Whether a source is newer than the last computation (or none was made yet, or the
    // last one was rolled back).
    bool sourcesChanged() const;
    // Recomputes when dirty, a source changed since the last computation and every source
    // is valid. Dirty with no newer source, the content is still that of the sources: the
    // node is clean again without computing.
    void refresh();
    bool isDirty() const { return m_dirty; }
    StampParam& stamp() { return m_stamp; }
    void setInvalidText(const QString& text) { m_invalidText = text; }

    void dependencyChanged(Param* source) override;
    bool validate(QString& message) const override;
    // Nothing is restored: the content is recomputed from the sources as they were left.
    void revert() override;
    // Final, as the node's commit may not run (Param::setPlainCommit).
    void commit() final { Param::commit(); }
    VORLAN_STORED_CLASS_MEMBERS(DerivedParam, Param)

protected:
    // The computation itself; true on success.
    virtual bool recompute() = 0;

private:
    QString m_invalidText;
    bool m_dirty = true;
    // A computation is due whatever the sources say: none made yet, or rolled back.
    bool m_computationDue = true;
    StampParam m_stamp;
};

// A derived node with two sets of sources: those it is built on, fixed at construction,
// and those added later (a selection that follows the user's choices, say), which can
// be removed again. Both are followed alike; the subclass's computation tells them
// apart. A source that is destroyed leaves its set.
class SourceSetsParam : public DerivedParam
{
    Q_OBJECT
public:
    SourceSetsParam(Param* parent, const QString& name, const QSet<Param*>& fixedSources);

    const QSet<Param*>& fixedSources() const { return m_fixedSources; }
    const QSet<Param*>& addedSources() const { return m_addedSources; }
    // False for a null source and one the node already follows (in either set).
    bool addSource(Param* source);
    // Only an added source can be removed; false for others.
    bool removeSource(Param* source);

    VORLAN_STORED_CLASS_MEMBERS(SourceSetsParam, DerivedParam)

private:
    void follow(Param* source);

    QSet<Param*> m_fixedSources;
    QSet<Param*> m_addedSources;
};

// The stamp prefix of derived nodes' stamp children.
inline constexpr char stampPrefix[] = "stamp_";

class BoolLeaf : public ValueLeaf<bool>
{
public:
    BoolLeaf(Param* parent, const QString& name, const bool& value = false);

    // Clearing is always allowed and records the change without calling observers;
    // setting is refused while write-protected.
    bool setValue(const bool& value) override;
    void set() { setValue(true); }
    // A flag that went back to false emits no change signals.
    void commit() override;
    bool isEditable() const override;
    VORLAN_STORED_CLASS_MEMBERS(BoolLeaf, ValueLeaf<bool>)
};

// Set when any source's text differs from the texts recorded at its last reset.
class SourceChangeFlag : public BoolLeaf
{
public:
    SourceChangeFlag(Param* parent, const QString& name);

    // Setting false records the sources' texts; setting true forgets them.
    bool setValue(const bool& value) override;
    void dependencyChanged(Param* source) override;
    VORLAN_STORED_CLASS_MEMBERS(SourceChangeFlag, BoolLeaf)

private:
    QHash<Param*, QString> snapshotOfSources() const;

    QHash<Param*, QString> m_sourceTexts;
};

} // namespace hmi::param

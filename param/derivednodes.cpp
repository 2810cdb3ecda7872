/*
 * Tracks when computed nodes fall behind their sources, by comparing serials. Sources hang on a
 * stamp child; one newer than the stamp makes it dirty and the news passes to the derived node,
 * which marks itself dirty too. Nothing is computed until refresh(), which validate() also calls;
 * success gives the stamp a new serial. SourceSetsParam adds sources that can come and go, while
 * the two flag leaves record that something changed.
 */
#include "param/derivednodes.h"

#include "base/exception.h"
#include "param/paramsys.h"


namespace hmi::param {

namespace {
const char referenceMarker[] = "<reference>";
} // namespace

// --- StampParam ----------------------------------------------------------------

StampParam::StampParam(Param* parent, const QString& name)
    : Param(parent, name)
{
}

void StampParam::setStamp(quint64 serial)
{
    setSerial(serial);
    m_dirty = false;
}

void StampParam::invalidate()
{
    // With the largest quint64 as serial, the comparison in dependencyChanged() drops every
    // notice.
    setSerial(notSet);
    m_dirty = false;
}

void StampParam::markStale()
{
    // The dirty mark alone makes sourcesChanged() true, so a recomputation follows even when no
    // source has a newer serial.
    setSerial(0);
    m_dirty = true;
    notifyObserversThroughParent();
}

bool StampParam::hasStamp() const
{
    return serial() != notSet;
}

void StampParam::dependencyChanged(Param* source)
{
    // With the stamp at 40, a source at 38 was already taken in and is ignored, while one at 41
    // makes the stamp dirty. The stamp then takes a fresh serial, which no longer tells when the
    // content was computed.
    if (source->latestSerial(false, false) <= serial())
        return;
    m_dirty = true;
    setSerial(nextSerial());
    notifyObserversThroughParent();
}

bool StampParam::isMarked() const
{
    return !m_dirty && isChildActive(nullptr);
}

void StampParam::commit()
{
    if (m_dirty)
        touchTransaction();
    else
        clearChanged();
}

QVariant StampParam::toVariant() const
{
    if (m_dirty)
        return tr("stale since %1").arg(serial());
    if (!hasStamp())
        return tr("not computed");
    return tr("computed at %1").arg(serial());
}

// --- DerivedParam -----------------------------------------------------------------

DerivedParam::DerivedParam(Param* parent, const QString& name)
    : Param(parent, name)
    , m_stamp(this, QLatin1String(stampPrefix) + name)
{
    setPlainCommit();
    // Joins the caller's transaction only, as derived leaves do.
    const bool inTransaction = ParamSys::ownsLock();
    ParamSysLocker locker;
    addDependency(&m_stamp);
    if (inTransaction)
        notifyObservers(false);
}

void DerivedParam::addSource(Param* source)
{
    m_stamp.addDependency(source);
}

void DerivedParam::removeSource(Param* source)
{
    m_stamp.removeDependency(source);
}

void DerivedParam::addSourceOnce(Param* source)
{
    m_stamp.addDependencyOnce(source);
}

bool DerivedParam::sourcesValid() const
{
    for (const Param* source : m_stamp.dependencies())
        if (!source->isValid())
            return false;
    return true;
}

bool DerivedParam::sourcesChanged() const
{
    // The dirty mark must be tested before the serials: a stale stamp has moved to a serial above
    // the source that changed, so the comparison below could miss that change.
    if (m_computationDue || m_stamp.isDirty())
        return true;
    const quint64 computed = m_stamp.serial();
    for (const Param* source : m_stamp.dependencies())
        if (source->latestSerial(false, false) > computed)
            return true;
    return false;
}

void DerivedParam::refresh()
{
    if (!m_dirty)
        return;
    if (!sourcesChanged()) {
        m_dirty = false;
        return;
    }
    // On an invalid source or a failed computation both marks stay set, so the next refresh()
    // tries again. The sources are checked first, so recompute() runs only on valid ones.
    if (!sourcesValid() || !recompute())
        return;
    // Taken after recompute(), so the stamp also lies above serials handed out during the
    // computation.
    m_stamp.setStamp(nextSerial());
    m_computationDue = false;
    m_dirty = false;
}

void DerivedParam::dependencyChanged(Param* /*source*/)
{
    // Leaves m_computationDue alone, so refresh() can still find that no source is newer and skip
    // the computation.
    m_dirty = true;
    setSerial(nextSerial());
    notifyObservers(false);
}

void DerivedParam::revert()
{
    m_dirty = true;
    m_computationDue = true; // the content may hold what the rolled-back transaction made
    if (isChanged())
        setSerial(nextSerial());
    clearChanged();
}

bool DerivedParam::validate(QString& message) const
{
    // Validation runs when a transaction ends and while sources are checked: a
    // computation that throws makes the node invalid there, it does not escape.
    try {
        // Validating a const node may thus compute it. A null message means that the caller wants
        // only the verdict; an empty but non-null one collects texts.
        const_cast<DerivedParam*>(this)->refresh();
    } catch (const Exception& e) {
        if (!message.isNull())
            message += e.message();
        return false;
    }
    if (!m_dirty)
        return Param::validate(message);
    if (message.isNull())
        return false;
    if (!m_invalidText.isNull()) {
        message += m_invalidText;
        return false;
    }
    // Called for the texts the sources append, not for their results. The general text below is
    // used only if the message is still empty.
    for (const Param* source : m_stamp.dependencies())
        source->validate(message);
    if (message.isEmpty())
        message += tr("%1 cannot be computed").arg(longLabel());
    return false;
}

// --- SourceSetsParam ---------------------------------------------------------------------

SourceSetsParam::SourceSetsParam(Param* parent, const QString& name, const QSet<Param*>& fixedSources)
    : DerivedParam(parent, name)
{
    ParamSysLocker locker;
    for (Param* source : fixedSources) {
        if (!source || source == this)
            continue;
        m_fixedSources.insert(source);
        follow(source);
    }
}

void SourceSetsParam::follow(Param* source)
{
    DerivedParam::addSource(source);
    // Only the key is used after the source is gone, and only under the tree lock that
    // its destruction holds.
    connect(source, &QObject::destroyed, this,
            [this, source] {
                // The direct connection runs this during the source's destruction, before its
                // address can be reused for a new node that the sets would mistake for the old
                // one.
                m_fixedSources.remove(source);
                m_addedSources.remove(source);
            },
            Qt::DirectConnection);
}

bool SourceSetsParam::addSource(Param* source)
{
    ParamSysLocker locker;
    if (!source || source == this || m_fixedSources.contains(source) || m_addedSources.contains(source))
        return false;
    m_addedSources.insert(source);
    follow(source);
    // A new source makes the content stale, even if the source itself is older.
    stamp().markStale();
    return true;
}

bool SourceSetsParam::removeSource(Param* source)
{
    ParamSysLocker locker;
    if (!m_addedSources.remove(source))
        return false;
    // Undoes the connection made in follow(); otherwise adding and removing the same source
    // repeatedly would pile up handlers.
    disconnect(source, &QObject::destroyed, this, nullptr);
    DerivedParam::removeSource(source);
    // The content may still reflect the removed source although none of the remaining ones is
    // newer, so only this makes it due for recomputation.
    stamp().markStale();
    return true;
}

// --- BoolLeaf -------------------------------------------------------------------------

BoolLeaf::BoolLeaf(Param* parent, const QString& name, const bool& value)
    : ValueLeaf<bool>(parent, name, value)
{
}

bool BoolLeaf::setValue(const bool& value)
{
    ParamSysLocker locker;
    if (!value) {
        if (!storedValue())
            return false;
        storedValue() = false;
        notifyObservers(true);
        setSerial(nextSerial());
        return true;
    }
    if (isWriteProtected() || storedValue())
        return false;
    storedValue() = true;
    setSerial(nextSerial());
    notifyObservers(false);
    return true;
}

void BoolLeaf::commit()
{
    // Only a fall from a committed true to false ends here, with the change mark cleared. A flag
    // raised and lowered between two commits has a committed false and takes the path below.
    if (committedValue() && !storedValue()) {
        committedValue() = false;
        clearChanged();
        return;
    }
    committedValue() = storedValue();
    touchTransaction();
}

bool BoolLeaf::isEditable() const
{
    return storedValue() ? Param::isEditable() : false;
}

// --- SourceChangeFlag -------------------------------------------------------------------

SourceChangeFlag::SourceChangeFlag(Param* parent, const QString& name)
    : BoolLeaf(parent, name, true)
{
}

QHash<Param*, QString> SourceChangeFlag::snapshotOfSources() const
{
    // The map also serves as the list of visited nodes, so a source reached by two paths, or
    // through a cycle, is handled once.
    QHash<Param*, QString> texts;
    QVector<Param*> pending = dependencies();
    while (!pending.isEmpty()) {
        Param* source = pending.takeFirst();
        if (source->notificationsBlocked() || texts.contains(source))
            continue;
        const auto* leaf = source->kind() == Leaf::ValueKind ? dynamic_cast<const Leaf*>(source) : nullptr;
        if (leaf) {
            texts.insert(source, leaf->toString());
        } else if (source->kind() == 8) {
            texts.insert(source, QLatin1String(referenceMarker));
            pending += source->dependencies();
        } else {
            // Without a text to compare, such a source shows up only by joining or leaving the
            // snapshot, not by its own changes.
            texts.insert(source, QString());
        }
    }
    return texts;
}

bool SourceChangeFlag::setValue(const bool& value)
{
    ParamSysLocker locker;
    if (!value) {
        // Recorded before the base call, so resetting a flag that is already false still takes in
        // the current texts.
        const QHash<Param*, QString> texts = snapshotOfSources();
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            m_sourceTexts.insert(it.key(), it.value());
    } else {
        m_sourceTexts.clear();
    }
    return BoolLeaf::setValue(value);
}

void SourceChangeFlag::dependencyChanged(Param* /*source*/)
{
    if (storedValue())
        return;
    // Compares texts, not serials: a source rewritten from "5" to "5" leaves the flag false, one
    // that now reads "7" sets it. A flag already set returns above without taking a snapshot.
    if (snapshotOfSources() != m_sourceTexts)
        setValue(true);
}

} // namespace hmi::param

/*
 * Implements a leaf that caches a computed value and refreshes it lazily. The leaf depends on its
 * stamp child, and addSource() attaches sources to that stamp. A change marks the leaf dirty,
 * gives it a new serial and notifies observers; the next value() then calls recompute(), and
 * success cleans the leaf and renews the stamp.
 */
#pragma once
// Member definitions of DerivedLeaf<T>; included only where instances are compiled.

#include "param/derivedleaf.h"
#include "param/valueleaf_impl.h"

namespace hmi::param {

template <typename T>
DerivedLeaf<T>::DerivedLeaf(Param* parent, const QString& name, bool withHolder)
    : DerivedLeaf(parent, name, withHolder ? PlainHolder : NoHolder)
{
}

template <typename T>
DerivedLeaf<T>::DerivedLeaf(Param* parent, const QString& name, HolderKind holderKind)
    : ValueLeaf<T>(parent, name, T(), holderKind)
    , m_stamp(this, QLatin1String(stampPrefix) + name)
{
    // Joins the caller's transaction only: a node built outside one would otherwise be
    // validated by this constructor's own release before its subclass exists.
    this->setPlainCommit();
    // Asked before the locker exists, since afterwards this thread would hold the lock in either
    // case.
    const bool inTransaction = ParamSys::ownsLock();
    ParamSysLocker locker;
    this->addDependency(&m_stamp);
    if (inTransaction)
        this->notifyObservers(false);
}

template <typename T>
DerivedLeaf<T>::~DerivedLeaf() = default;

template <typename T>
void DerivedLeaf<T>::store(const T& value) const
{
    // Writes past setValue(), which refuses every value, and leaves the dirty flag and serial
    // alone; markComputed() settles those. The cast lets the const recompute() fill the cache.
    const_cast<DerivedLeaf*>(this)->storedValue() = value;
}

template <typename T>
void DerivedLeaf<T>::markComputed()
{
    m_dirty = false;
    // A fresh serial puts the stamp past the source changes already taken in, so the stamp ignores
    // late notices about them.
    m_stamp.setStamp(nextSerial());
}

template <typename T>
T DerivedLeaf<T>::value() const
{
    ParamSysLocker locker(true);
    // When recompute() fails, the leaf stays dirty and the read falls back on the value stored so
    // far, at first T().
    if (m_dirty && recompute())
        const_cast<DerivedLeaf*>(this)->markComputed();
    return ValueLeaf<T>::value();
}

template <typename T>
bool DerivedLeaf<T>::setValue(const T& value)
{
    logError(QStringLiteral("%1/%2 is computed and cannot be set to \"%3\"")
                 .arg(this->path(), staticClassName(), ValueTraits<T>::toText(value)));
    return false;
}

template <typename T>
void DerivedLeaf<T>::invalidate()
{
    m_dirty = true;
    this->setSerial(nextSerial());
    this->notifyObservers(false);
}

template <typename T>
void DerivedLeaf<T>::dependencyChanged(Param* /*source*/)
{
    invalidate();
}

template <typename T>
void DerivedLeaf<T>::addSource(Param* source)
{
    if (this->dependencies().contains(source))
        return;
    m_stamp.addDependency(source);
    invalidate();
}

template <typename T>
void DerivedLeaf<T>::revert()
{
    if (this->isChanged()) {
        // No earlier value is put back; the next read computes it again from the sources as the
        // rollback left them.
        m_dirty = true;
        this->setSerial(nextSerial());
    }
    this->clearChanged();
}

template <typename T>
void DerivedLeaf<T>::commit()
{
    this->touchTransaction();
}

template <typename T>
void DerivedLeaf<T>::addXmlAttributes(XmlAttributes& attributes, const XmlContext& context) const
{
    if (context.level() > XmlContext::StateCopy)
        ValueLeaf<T>::addXmlAttributes(attributes, context);
}

template <typename T>
void DerivedLeaf<T>::fromXml(const QDomElement& element)
{
    // Goes straight to Param, past the value leaf's own reading, so a document cannot overwrite
    // the computed value.
    Param::fromXml(element);
}

template <typename T>
const QString& DerivedLeaf<T>::staticClassName()
{
    return storedValueInstanceName<StoredTemplate::DerivedLeaf, T>();
}

template <typename T>
const QString& DerivedLeaf<T>::staticTypeName()
{
    static const QString name = composeTypeName(ValueLeaf<T>::staticTypeName(), staticClassName());
    return name;
}

} // namespace hmi::param

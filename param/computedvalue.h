#pragma once
// A derived node that holds one value of a fixed type (a matrix, a container, a record,
// a number). Through the derived node the value takes part in change tracking; this
// family's computation empties the value, and subclasses fill it.

#include "param/derivednodes.h"
#include "param/paramsys.h"

#include <QMatrix4x4>

namespace hmi::param {

// How each value type is emptied; containers and numbers by default construction.
template <typename T>
struct EmptyValue
{
    static T make() { return T(); }
};

template <>
struct EmptyValue<QMatrix4x4>
{
    static QMatrix4x4 make() { return QMatrix4x4(); } // the identity, marked as such
};

template <typename T>
class ComputedValue : public DerivedParam
{
public:
    using DerivedParam::DerivedParam;

    const T& value() const { return m_value; }
    T& valueRef() { return m_value; }
    // A second value of the same type, kept with the node for its users; the node itself
    // never reads it.
    const T& saved() const { return m_saved; }
    T& savedRef() { return m_saved; }

    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName()
    {
        return storedValueInstanceName<StoredTemplate::ComputedValue, T>();
    }
    static const QString& staticTypeName()
    {
        static const QString name = composeTypeName(DerivedParam::staticTypeName(), staticClassName());
        return name;
    }

protected:
    bool recompute() override
    {
        m_value = EmptyValue<T>::make();
        return true;
    }

private:
    T m_value = EmptyValue<T>::make();
    T m_saved = EmptyValue<T>::make();
};

// A node that holds a value of an implicitly shared container type which is set, not
// computed. A commit shares the value into the saved copy; a rolled-back transaction
// restores that copy only when the node was changed in it. Neither hook notifies
// observers: a rollback restores what they already saw.
template <typename T>
class ContainerParam : public Param
{
public:
    using Param::Param;

    const T& value() const { return m_value; }
    const T& saved() const { return m_saved; }

    // Stores a different value under the tree lock; refused while write-protected.
    bool setValue(const T& value)
    {
        ParamSysLocker locker;
        if (isWriteProtected() || value == m_value)
            return false;
        m_value = value;
        setSerial(nextSerial());
        notifyObservers();
        return true;
    }

    void commit() override
    {
        m_saved = m_value;
        touchTransaction();
    }

    void revert() override
    {
        if (isChanged()) {
            m_value = m_saved;
            setSerial(nextSerial());
        }
        clearChanged();
    }

    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName()
    {
        return storedValueInstanceName<StoredTemplate::ContainerParam, T>();
    }
    static const QString& staticTypeName()
    {
        static const QString name = composeTypeName(Param::staticTypeName(), staticClassName());
        return name;
    }

private:
    T m_saved;
    T m_value;
};

} // namespace hmi::param

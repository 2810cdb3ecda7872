#pragma once
// The member definitions of ValueLeaf<T>. Included only where instances are
// compiled (valueleaf.cpp, and the libraries that add value types of their own).

#include "base/logger.h"
#include "base/typename.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

namespace hmi::param {

template <typename T>
ValueLeaf<T>::ValueLeaf(Param* parent, const QString& name, const T& initial)
    : Leaf(parent, name)
    , m_value(initial)
    , m_snapshot(initial)
{
}

template <typename T>
ValueLeaf<T>::~ValueLeaf()
{
    Param* presenter = holder();
    if (presenter && presenter != this)
        delete presenter;
}

template <typename T>
T ValueLeaf<T>::value() const
{
    ParamSysLocker locker(true);
    return m_value;
}

template <typename T>
T ValueLeaf<T>::snapshotValue() const
{
    ParamSysLocker locker(true);
    return m_snapshot;
}

template <typename T>
bool ValueLeaf<T>::setValue(const T& value)
{
    ParamSysLocker locker(false);
    if (isWriteProtected() || Traits::equal(m_value, value))
        return false;
    m_value = value;
    setSerial(nextSerial());
    notifyObservers(false);
    return true;
}

template <typename T>
bool ValueLeaf<T>::setFromVariant(const QVariant& variant)
{
    if (!variant.canConvert(Traits::variantType()))
        return false;
    return setValue(Traits::fromVariant(variant));
}

template <typename T>
bool ValueLeaf<T>::setFromString(const QString& text)
{
    T parsed{};
    if (!Traits::parse(text, parsed)) {
        logError(QStringLiteral("%1: \"%2\" is not a value of this parameter").arg(path(), text));
        return false;
    }
    return setValue(parsed);
}

template <typename T>
QVariant ValueLeaf<T>::toVariant() const
{
    return Traits::toVariant(value());
}

template <typename T>
QString ValueLeaf<T>::toString() const
{
    return Traits::toText(value());
}

template <typename T>
void ValueLeaf<T>::commit()
{
    m_snapshot = value();
    touchTransaction();
}

template <typename T>
void ValueLeaf<T>::revert()
{
    if (isChanged()) {
        m_value = m_snapshot;
        setSerial(nextSerial());
    }
    clearChanged();
}

template <typename T>
QDomElement ValueLeaf<T>::toXml(XmlContext& context) const
{
    ParamSysLocker locker;
    QDomElement element = Param::toXml(context);
    element.setAttribute(QLatin1String(xml::valueAttribute), toString());
    return element;
}

template <typename T>
void ValueLeaf<T>::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    if (element.hasAttribute(QLatin1String(xml::valueAttribute)))
        setFromString(element.attribute(QLatin1String(xml::valueAttribute)));
    Param::fromXml(element);
}

template <typename T>
const QString& ValueLeaf<T>::staticClassName()
{
    static const QString name = demangledTypeName<ValueLeaf<T>>(false);
    return name;
}

template <typename T>
const QString& ValueLeaf<T>::staticTypeName()
{
    static const QString name = composeTypeName(Leaf::staticTypeName(), staticClassName());
    return name;
}

template <typename T>
const NamedValues& ValueLeaf<T>::valueList()
{
    static const NamedValues values;
    return values;
}

} // namespace hmi::param

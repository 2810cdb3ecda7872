#pragma once
// The value leaf: one typed value with its committed copy. setValue() stores under
// the tree lock, takes a fresh serial and notifies; the commit hook keeps the value
// as the committed copy, the revert hook goes back to it. One template serves every
// value type through ValueTraits<T>; the common instances are compiled once in
// valueleaf.cpp.

#include "param/leaf.h"
#include "param/valuetraits.h"

#include <QList>
#include <QPair>

namespace hmi::param {

using NamedValues = QList<QPair<QString, QVariant>>;

template <typename T>
class ValueLeaf : public Leaf
{
public:
    using ValueType = T;
    using Traits = ValueTraits<T>;

    ValueLeaf(Param* parent, const QString& name, const T& initial = T());
    ~ValueLeaf() override;

    // The current value, read under the tree lock.
    virtual T value() const;
    // False when write-protected or equal to the stored value; true when it stored.
    virtual bool setValue(const T& value);

    bool setFromVariant(const QVariant& value) override;
    bool setFromString(const QString& text) override;
    QVariant toVariant() const override;
    QString toString() const override;
    int dataType() const override { return Traits::variantType(); }
    void commit() override;
    void revert() override;
    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    QDomElement toXml(XmlContext& context) const override;
    void fromXml(const QDomElement& element) override;

    // The committed value, read under the tree lock.
    T snapshotValue() const;

    static const QString& staticClassName();
    static const QString& staticTypeName();
    // The named values the leaf offers; empty unless the value type names its values.
    static const NamedValues& valueList();

protected:
    // Stores without any check or notification; for subclasses that decide themselves.
    T& storedValue() { return m_value; }
    const T& storedValue() const { return m_value; }
    T& committedValue() { return m_snapshot; }

private:
    T m_value;
    T m_snapshot;
};

extern template class ValueLeaf<bool>;
extern template class ValueLeaf<qint32>;
extern template class ValueLeaf<quint32>;
extern template class ValueLeaf<double>;
extern template class ValueLeaf<QString>;
extern template class ValueLeaf<QDateTime>;
extern template class ValueLeaf<Point2>;
extern template class ValueLeaf<Point3>;

using BoolValueLeaf = ValueLeaf<bool>;
using IntLeaf = ValueLeaf<qint32>;
using UIntLeaf = ValueLeaf<quint32>;
using DoubleLeaf = ValueLeaf<double>;
using TextLeaf = ValueLeaf<QString>;
using DateTimeLeaf = ValueLeaf<QDateTime>;
using Point2Leaf = ValueLeaf<Point2>;
using Point3Leaf = ValueLeaf<Point3>;

} // namespace hmi::param

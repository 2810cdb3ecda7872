#pragma once
// A node holding one value and its committed copy, without limits, traits or display
// side (the file node's file info, its byte blocks, identities). The setter stores
// whatever it is given, without comparing and without asking for write protection;
// a discarded transaction brings the committed value back.

#include "model/definitions/nodeclasses.h"
#include "param/leaf.h"
#include "param/paramsys.h"

#include <QByteArray>
#include <QFileInfo>
#include <QUuid>
#include <QVector>

namespace hmi::model {

// The stored spelling of each value type in the nodes' type names.
template <typename T>
struct ValueNodeType;
template <>
struct ValueNodeType<QFileInfo>
{
    static constexpr char name[] = "QFileInfo";
};
template <>
struct ValueNodeType<QByteArray>
{
    static constexpr char name[] = "QByteArray";
};
template <>
struct ValueNodeType<QUuid>
{
    static constexpr char name[] = "QUuid";
};
template <>
struct ValueNodeType<QVector<short>>
{
    static constexpr char name[] = "QVector<short>";
};

// Base is the node class the value node is built on: a plain node, or a class of its
// own that owners know it by (the file node's base, the reference A-scan's base).
template <typename T, typename Base = hmi::param::Param>
class ValueNode : public Base
{
public:
    ValueNode(hmi::param::Param* parent, const QString& name)
        : Base(parent, name)
    {
    }

    // Always stores and notifies; a node being destroyed logs a warning and still stores.
    virtual bool setValue(const T& value);
    T value() const
    {
        hmi::param::ParamSysLocker locker;
        return m_value;
    }
    T committedValue() const
    {
        hmi::param::ParamSysLocker locker;
        return m_snapshot;
    }

    void commit() override;
    void revert() override;
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticTypeName()
    {
        static const QString name
            = hmi::param::composeTypeName(Base::staticTypeName(), QString::fromLatin1(ValueNodeType<T>::name));
        return name;
    }

protected:
    T m_value{};
    T m_snapshot{};
};

extern template class ValueNode<QFileInfo, FileNodeBase>;
extern template class ValueNode<QByteArray>;
extern template class ValueNode<QUuid>;
extern template class ValueNode<QVector<short>, ReferenceAScanBase>;

} // namespace hmi::model

#pragma once
// Small node classes for the kernel tests: an int value with a committed copy that
// refuses negative values, and nodes that count or misbehave in their hooks.

#include "param/param.h"
#include "param/paramsys.h"

#include <functional>
#include <stdexcept>

namespace hmi::param::test {

class IntNode : public Param
{
public:
    IntNode(Param* parent, const QString& name, int value = 0)
        : Param(parent, name)
        , m_value(value)
        , m_committed(value)
    {
    }

    bool setValue(int value)
    {
        ParamSysLocker locker;
        if (isWriteProtected() || value == m_value)
            return false;
        m_value = value;
        setSerial(nextSerial());
        notifyObservers();
        return true;
    }
    int value() const { return m_value; }
    int committed() const { return m_committed; }

    int validityMode(QString& message) const override
    {
        if (m_value >= 0)
            return 1;
        if (!message.isNull())
            message += QStringLiteral("%1 must not be negative").arg(objectName());
        return 0;
    }
    void commit() override
    {
        ++commits;
        m_committed = m_value;
        Param::commit();
    }
    void revert() override
    {
        ++reverts;
        revertOrder.push_back(this);
        m_value = m_committed;
        Param::revert();
    }
    int kind() const override { return m_kind; }
    bool isSerialCounted() const override { return true; }

    int commits = 0;
    int reverts = 0;
    int m_kind = PlainKind;
    static inline std::vector<IntNode*> revertOrder;

private:
    int m_value;
    int m_committed;
};

// Counts the observer calls it receives.
class CountingNode : public Param
{
public:
    using Param::Param;
    void dependencyChanged(Param* source) override
    {
        ++calls;
        lastSource = source;
        Param::dependencyChanged(source);
    }
    void sourceUnlinked(Param* source) override { unlinked.push_back(quintptr(source)); }
    int calls = 0;
    Param* lastSource = nullptr;
    QVector<quintptr> unlinked; // addresses: the source may be gone
};

// Runs an action in its commit hook.
class HookNode : public IntNode
{
public:
    using IntNode::IntNode;
    void commit() override
    {
        IntNode::commit();
        if (action)
            action();
    }
    std::function<void()> action;
};

} // namespace hmi::param::test

#pragma once
// Node classes that the file, configuration, scan and probe models build on: plain nodes with
// a stored class name of their own and the identity code 7. One template serves them,
// one row each; the few that carry data add it in a small class over the template.
//
//     class FileNode : public FileNodeBase { ... };   // answers its own names, kind 7

#include "param/param.h"

#include <memory>

namespace hmi::model {

enum class NodeClassId : int {
    FileChildText,
    FileNodeBase,
    SharedLink,
    ScanMember,
    ElementMaskBase,
    ReferenceAScanBase,
};

struct NodeClassRow
{
    const char* className; // stored: the type of a list element, the key of a registry
    int kind;
};

// The identity code these classes answer: none that the tree core acts on.
inline constexpr int nodeClassKind = 7;

inline constexpr NodeClassRow nodeClassRows[] = {
    {"model::FileChildTextNode", nodeClassKind},
    {"model::FileNodeBase", nodeClassKind},
    {"model::SharedLinkNode", nodeClassKind},
    {"model::ScanMemberNode", nodeClassKind},
    {"model::ElementMaskBase", nodeClassKind},
    {"model::ReferenceAScanBase", nodeClassKind},
};

template <NodeClassId Id>
class IdentifiedNode : public hmi::param::Param
{
public:
    static constexpr const NodeClassRow& row = nodeClassRows[int(Id)];

    using Param::Param;

    int kind() const override { return row.kind; }
    QString typeTag() const override { return staticClassName(); }
    QString className() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }

    static const QString& staticClassName()
    {
        static const QString name = QString::fromLatin1(row.className);
        return name;
    }
    static const QString& staticTypeName();
};

// A node with two texts, both empty when built.
template <NodeClassId Id>
class TextPairNode : public IdentifiedNode<Id>
{
public:
    using IdentifiedNode<Id>::IdentifiedNode;

    QString firstText() const { return m_first; }
    QString secondText() const { return m_second; }
    void setTexts(const QString& first, const QString& second)
    {
        m_first = first;
        m_second = second;
    }

private:
    QString m_first;
    QString m_second;
};

using FileChildTextNode = TextPairNode<NodeClassId::FileChildText>;
using FileNodeBase = TextPairNode<NodeClassId::FileNodeBase>;
using ScanMemberNode = IdentifiedNode<NodeClassId::ScanMember>;
using ElementMaskBase = IdentifiedNode<NodeClassId::ElementMaskBase>;
using ReferenceAScanBase = IdentifiedNode<NodeClassId::ReferenceAScanBase>;

// Holds a counted reference to an object shared with other nodes; the last holder to go
// releases it.
class SharedLinkNode : public IdentifiedNode<NodeClassId::SharedLink>
{
public:
    using IdentifiedNode::IdentifiedNode;

    void setShared(std::shared_ptr<void> object) { m_shared = std::move(object); }
    const std::shared_ptr<void>& shared() const { return m_shared; }

private:
    std::shared_ptr<void> m_shared;
};

// A shared link to an object of one type: built with its object, which it keeps alive
// while the node lives; other holders (a worker thread, a recorder) share it.
template <typename T>
class SharedLink : public SharedLinkNode
{
public:
    SharedLink(hmi::param::Param* parent, const QString& name, std::shared_ptr<T> object)
        : SharedLinkNode(parent, name)
    {
        setShared(std::move(object));
    }

    T* get() const { return static_cast<T*>(shared().get()); }
    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }
    std::shared_ptr<T> sharedObject() const { return std::static_pointer_cast<T>(shared()); }
};

extern template class IdentifiedNode<NodeClassId::FileChildText>;
extern template class IdentifiedNode<NodeClassId::FileNodeBase>;
extern template class IdentifiedNode<NodeClassId::SharedLink>;
extern template class IdentifiedNode<NodeClassId::ScanMember>;
extern template class IdentifiedNode<NodeClassId::ElementMaskBase>;
extern template class IdentifiedNode<NodeClassId::ReferenceAScanBase>;

} // namespace hmi::model

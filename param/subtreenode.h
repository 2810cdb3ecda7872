#pragma once
// The common part of the node classes that hold their children as data members (the
// "dev" subtree among them). Members are constructed in declaration order with the
// node as parent, so the declaration order is the child order, and they are destroyed
// in the reverse order before the node part deletes what was added at run time.
//
// SubtreeNode gives such a class a class name of its own (its row in storednames.h):
// its registry creates it under that name, and a list element of the class carries it
// as its type. SubtreeList is the list of one such class.

#include "param/leaf.h"
#include "param/paramsys.h"
#include "param/storednames.h"
#include "param/typedlist.h"

namespace hmi::param {

template <typename Self, typename Base = Param>
class SubtreeNode : public Base
{
public:
    using Base::Base;

    QString typeTag() const override { return Self::staticClassName(); }
    QString className() const override { return Self::staticClassName(); }
    QString typeName() const override { return Self::staticTypeName(); }

    static const QString& staticClassName() { return storedClassName<Self>(); }
    static const QString& staticTypeName()
    {
        static const QString name = composeTypeName(Base::staticTypeName(), staticClassName());
        return name;
    }
};

// The parent of node as the class T. Throws (code 3) when node has no parent or the
// parent is of another class.
template <typename T>
T* checkedParent(const Param* node)
{
    Param* parent = node->parentAs<Param>();
    if (T* typed = dynamic_cast<T*>(parent))
        return typed;
    throw Exception(node->path() + QCoreApplication::translate("hmi::param::SubtreeNode", " is not inside a ")
                        + T::staticClassName(),
                    ValueError);
}

template <typename Element>
class SubtreeList : public TypedList<Element>
{
public:
    using TypedList<Element>::TypedList;

    // The element at index 0; an empty list throws ParamNotFoundException.
    Element* first() const
    {
        ParamSysLocker locker;
        Param* element = this->childAt(0);
        if (auto* typed = dynamic_cast<Element*>(element))
            return typed;
        throw Exception(element->path() + QCoreApplication::translate("hmi::param::SubtreeNode", " is not a ")
                            + Element::staticClassName(),
                        InternalError);
    }

    // The elements at this moment, for loops that must not hold the tree lock.
    QList<Param*> elements() const
    {
        ParamSysLocker locker;
        return this->children();
    }
};

} // namespace hmi::param

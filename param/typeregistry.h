#pragma once
// Creation of nodes by class name. Each kind of node (one base class) has one
// registry mapping the type names of the class and its registered subclasses (and
// any aliases) to creators. Registries are built on first use, so no registration
// depends on the order in which the linker runs static initialisers.

#include <QString>

#include <memory>

namespace hmi::param {

class Param;
class TypeRegistryPrivate;

using NodeCreator = Param* (*)(Param* parent, const QString& name);

class TypeRegistry
{
public:
    explicit TypeRegistry(const QString& registryName);
    virtual ~TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // A name already present throws (code 3) and keeps the first creator.
    void registerFactory(const QString& typeName, NodeCreator creator);
    // The new node is already a child of parent. Unknown names throw (code 5).
    // The creator runs without the registry's mutex, so it may create further nodes.
    Param* create(Param* parent, const QString& name, const QString& typeName);
    NodeCreator findCreator(const QString& typeName) const;
    QString name() const;

private:
    std::unique_ptr<TypeRegistryPrivate> d;
};

// The creator of class T, constructed with (parent, name).
template <typename T>
Param* createNode(Param* parent, const QString& name)
{
    return new T(parent, name);
}

// The registry of the kind T: created on first use, named by T's type name and
// holding T's own creator (createNode<T> unless another is given) under that name.
// T provides staticClassName().
template <typename T, NodeCreator Creator = &createNode<T>>
class KindRegistry final : public TypeRegistry
{
public:
    static KindRegistry* instance()
    {
        static KindRegistry* const registry = new KindRegistry;
        return registry;
    }

private:
    KindRegistry()
        : TypeRegistry(T::staticClassName())
    {
        registerFactory(T::staticClassName(), Creator);
    }
};

// The registry of plain nodes, named and keyed by Param::typeTagName(); the default
// element registry of lists.
TypeRegistry* paramRegistry();
// The registry of parameter references (ParamRef and the classes that stand for it).
TypeRegistry* referenceRegistry();
// The registry of the value-leaf classes, each under its stored name (its type tag):
// the value leaves of every value type and catalogued enumeration, the classes of the
// leaf-class table (with the display side their own registry gives them) and the
// preference leaves built from a parent and a name. A leaf created through it starts at
// its value type's default.
TypeRegistry* leafRegistry();

} // namespace hmi::param

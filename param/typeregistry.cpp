/*
 * Keeps tables from type names to creator functions and builds nodes through them. Registration
 * and lookup share one mutex per registry, while create() looks up the creator first and calls it
 * after the lock is released. The accessor functions at the end each hand out one shared registry;
 * the leaf registry is filled in a single pass and borrows creators from the registries that some
 * leaf classes have of their own.
 */
#include "param/typeregistry.h"

#include "base/exception.h"
#include "param/enumleaf.h"
#include "param/leafclasses.h"
#include "param/param.h"
#include "param/paramref.h"
#include "param/prefsleaves.h"

#include <QCoreApplication>
#include <QHash>
#include <mutex>

namespace hmi::param {

class TypeRegistryPrivate
{
public:
    // Guards creators only; name is set in the constructor and not changed afterwards, so it is
    // read without the lock.
    mutable std::mutex mutex;
    QHash<QString, NodeCreator> creators;
    QString name;
};

TypeRegistry::TypeRegistry(const QString& registryName)
    : d(new TypeRegistryPrivate)
{
    d->name = registryName;
}

// Defined here because the unique_ptr can delete TypeRegistryPrivate only where that class is
// complete.
TypeRegistry::~TypeRegistry() = default;

QString TypeRegistry::name() const
{
    return d->name;
}

void TypeRegistry::registerFactory(const QString& typeName, NodeCreator creator)
{
    std::lock_guard<std::mutex> locker(d->mutex);
    // Checked before inserting, since QHash::insert would silently replace the creator already
    // there.
    if (d->creators.contains(typeName)) {
        throw Exception(QCoreApplication::translate("hmi::param::TypeRegistry", "The type ") + typeName
                            + QCoreApplication::translate("hmi::param::TypeRegistry", " is registered twice."),
                        ValueError);
    }
    d->creators.insert(typeName, creator);
}

NodeCreator TypeRegistry::findCreator(const QString& typeName) const
{
    std::lock_guard<std::mutex> locker(d->mutex);
    return d->creators.value(typeName, nullptr);
}

Param* TypeRegistry::create(Param* parent, const QString& name, const QString& typeName)
{
    const NodeCreator creator = findCreator(typeName);
    if (creator)
        return creator(parent, name);
    // The four-argument arg() fills all places in one pass, so a node name that itself contains
    // "%1" is left as it is.
    throw Exception(QCoreApplication::translate("hmi::param::TypeRegistry",
                                                "Cannot create \"%2\" under \"%1\": type \"%3\" is unknown to %4")
                        .arg(parent ? parent->objectName() : QStringLiteral("(no parent)"),
                             name.isNull() ? QStringLiteral("(no name)") : name, typeName, d->name),
                    InternalError);
}

TypeRegistry* paramRegistry()
{
    // Initialised once even if several threads call first, and never deleted, so it stays usable
    // while other static objects are destroyed at exit.
    static TypeRegistry* const registry = [] {
        auto* r = new TypeRegistry(Param::typeTagName());
        r->registerFactory(Param::typeTagName(), &createNode<Param>);
        return r;
    }();
    return registry;
}

TypeRegistry* referenceRegistry()
{
    return KindRegistry<ParamRef>::instance();
}

namespace {

template <typename LeafType>
void registerLeaf(TypeRegistry* registry, NodeCreator creator = &createNode<LeafType>)
{
    registry->registerFactory(LeafType::staticClassName(), creator);
}

// A class with a registry of its own is created as that registry creates it.
template <typename LeafType>
void registerLeafClass(TypeRegistry* registry, LeafClassId id)
{
    // Taking over the other registry's creator makes a leaf come out the same whichever of the two
    // registries creates it.
    const TypeRegistry* own = leafClassRegistry(id);
    registerLeaf<LeafType>(registry, own ? own->findCreator(LeafType::staticClassName()) : &createNode<LeafType>);
}

} // namespace

TypeRegistry* leafRegistry()
{
    // Two classes with the same stored name make registerFactory() throw out of the first call.
    // Nothing run in this initialiser may call leafRegistry() again, as re-entering the
    // initialisation of a static is undefined.
    static TypeRegistry* const registry = [] {
        auto* r = new TypeRegistry(QStringLiteral("param::Leaf"));
        registerLeaf<BoolValueLeaf>(r);
        registerLeaf<IntLeaf>(r);
        registerLeaf<UIntLeaf>(r);
        registerLeaf<DoubleLeaf>(r);
        registerLeaf<TextLeaf>(r);
        registerLeaf<DateTimeLeaf>(r);
        registerLeaf<Point2Leaf>(r);
        registerLeaf<Point3Leaf>(r);
        registerLeaf<AddressLeaf>(r);
        registerLeaf<TextListLeaf>(r);
#define VORLAN_REGISTER_ENUM_LEAF(Name, ...) registerLeaf<ValueLeaf<Name>>(r);
        VORLAN_ENUMERATIONS(VORLAN_REGISTER_ENUM_LEAF)
#undef VORLAN_REGISTER_ENUM_LEAF
#define VORLAN_REGISTER_LEAF_CLASS(Id, Type, Name, Lowest, Highest, Unit, Decimals, Holder) \
    registerLeafClass<Id##Leaf>(r, LeafClassId::Id);
        VORLAN_LEAF_CLASSES(VORLAN_REGISTER_LEAF_CLASS)
#undef VORLAN_REGISTER_LEAF_CLASS
        registerLeaf<LanguageLeaf>(r);
        registerLeaf<BackgroundModeLeaf>(r);
        registerLeaf<UnitFactorLeaf>(r);
        registerLeaf<MigratedChoiceLeaf>(r);
        return r;
    }();
    return registry;
}

} // namespace hmi::param

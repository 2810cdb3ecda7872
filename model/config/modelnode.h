#pragma once
// The common part of the configuration's node classes: a stored class name (the type of
// a list element and the key of its registry) and an XML version, both literals of the
// class itself, and lists that read their elements by stored name.
//
//     class WedgeNode : public ModelNode<WedgeNode>
//     {
//     public:
//         static constexpr char storedClassName[] = "model::WedgeNode";
//         static constexpr int storedVersion = 5;
//         ...
//     };

#include "base/typename.h"
#include "param/leaf.h"
#include "param/listparam.h"
#include "param/typedlist.h"
#include "param/typeregistry.h"

namespace hmi::model {

template <typename Self, typename Base = hmi::param::Param>
class ModelNode : public Base
{
public:
    using Base::Base;

    QString typeTag() const override { return Self::staticClassName(); }
    QString className() const override { return Self::staticClassName(); }
    QString typeName() const override { return Self::staticTypeName(); }
    int version() const override { return Self::storedVersion; }

    static const QString& staticClassName()
    {
        static const QString name = QString::fromLatin1(Self::storedClassName);
        return name;
    }
    static const QString& staticTypeName()
    {
        static const QString name = hmi::param::composeTypeName(Base::staticTypeName(), staticClassName());
        return name;
    }
};

// A list of one element class whose elements keep their stored names when read, so
// that references naming an element by name still find it after a load. Elements added
// without a type are of the class Default, created through Registry (the family's
// registry) or else through the default class's own registry.
template <typename T>
hmi::param::TypeRegistry* ownRegistry()
{
    return hmi::param::KindRegistry<T>::instance();
}

template <typename Element, typename Default = Element,
          hmi::param::TypeRegistry* (*Registry)() = &ownRegistry<Default>>
class NamedList : public hmi::param::TypedList<Element>
{
public:
    NamedList(hmi::param::Param* parent, const QString& name, uint minimumCount = 0,
              uint maximumCount = hmi::param::ListParam::noMaximum)
        : hmi::param::TypedList<Element>(parent, name, 0, maximumCount)
    {
        // Filled here: the base could not yet ask this class for its registry.
        this->setMinimumCount(minimumCount);
        this->fillToMinimum();
    }

    QString elementTypeName() const override { return Default::staticClassName(); }
    hmi::param::TypeRegistry* elementRegistry() const override { return Registry(); }
    void fromXml(const QDomElement& element) override { this->readElements(element); }
};

} // namespace hmi::model

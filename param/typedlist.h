#pragma once
// A list whose elements are of one node class: elements added without a type name are
// of that class, they are created through that class's registry, and the list refuses
// (at validation) any child of another class. Element provides staticClassName().

#include "param/listparam.h"
#include "param/storednames.h"
#include "param/typeregistry.h"
#include "param/xmlcontext.h"

namespace hmi::param {

template <typename Element>
class TypedList : public ListParam
{
public:
    TypedList(Param* parent, const QString& name, uint minimumCount = 0, uint maximumCount = noMaximum)
        : ListParam(parent, name, 0, maximumCount)
    {
        // Filled only now: while the base was built, it did not know the element class.
        setMinimumCount(minimumCount);
        fillToMinimum();
    }

    QString elementTypeName() const override { return Element::staticClassName(); }
    TypeRegistry* elementRegistry() const override { return KindRegistry<Element>::instance(); }

    bool checkCount(bool checkAccess, QString* message) const override
    {
        for (const Param* element : children()) {
            if (dynamic_cast<const Element*>(element))
                continue;
            if (message && !message->isNull())
                *message = QCoreApplication::translate("hmi::param::TypedList",
                                                       "\"%1\", a %2, does not belong in a list of %3")
                               .arg(element->objectName(), element->typeTag(), elementTypeName());
            return false;
        }
        return ListParam::checkCount(checkAccess, message);
    }

    // Whether a node may join the list: not null, of the element class, accepted by
    // the filter and with a name that can be stored. Callers ask before they add.
    virtual bool admits(const Param* candidate) const
    {
        return candidate && dynamic_cast<const Element*>(candidate) && acceptsElement(candidate)
            && isElementNameValid(candidate->objectName());
    }
    // The further filter of a list class; every element of the class by default.
    virtual bool acceptsElement(const Param* /*candidate*/) const { return true; }
    // A stored name is an XML tag: never empty, and bounded.
    static constexpr int maximumElementNameLength = 255;
    static bool isElementNameValid(const QString& name)
    {
        return !name.isEmpty() && name.length() <= maximumElementNameLength;
    }

    // An index outside the list (negative, or at or past the count) throws the not-found
    // exception (code 2) naming the list and the index.
    Element* element(int index) const { return static_cast<Element*>(childAt(uint(index))); }

    // Reads elements stored under another list's tag: the tag is taken as the first
    // element's name. The given element is not changed; an empty list reads nothing.
    void readXmlRetagged(const QDomElement& element)
    {
        if (elementCount() == 0)
            return;
        QDomElement copy = element.cloneNode(true).toElement();
        copy.setTagName(children().first()->objectName());
        readElements(copy);
    }

    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName()
    {
        static const QString name = storedInstanceName(StoredTemplate::TypedList, Element::staticClassName());
        return name;
    }
    static const QString& staticTypeName()
    {
        static const QString name = composeTypeName(storedTypeName<ListParam, Param>(), staticClassName());
        return name;
    }
};

} // namespace hmi::param

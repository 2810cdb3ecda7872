#include "model/config/boundnodecollection.h"

#include "param/leaf.h"
#include "param/paramsys.h"

#include <QDomElement>

namespace hmi::model {

using namespace hmi::param;

BoundNodeCollection::BoundNodeCollection(Param* parent, const QString& name)
    : ListParam(parent, name)
{
    ParamSysLocker locker;
    addDependency(&m_bindingStamp);
    addDependency(&m_secondStamp);
}

BoundNodeCollection::~BoundNodeCollection()
{
    ParamSysLocker locker;
    removeDependency(&m_bindingStamp);
    removeDependency(&m_secondStamp);
}

void BoundNodeCollection::dependencyChanged(Param* source)
{
    if (source == &m_bindingStamp && !notificationsBlocked()) {
        rebuild();
        return;
    }
    ParamSysLocker locker;
    setSerial(nextSerial());
    notifyObservers(false);
}

void BoundNodeCollection::childAdded(Param* child)
{
    ListParam::childAdded(child);
    dropCachedChild(child->objectName());
    addDependencyOnce(child);
}

void BoundNodeCollection::readStoredElements(const QDomElement& element)
{
    ListParam::fromXml(element);
}

void BoundNodeCollection::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    readStoredElements(element);
    const QList<Param*> elements = children();
    for (Param* child : elements) {
        auto* leaf = dynamic_cast<Leaf*>(child);
        if (leaf && !element.firstChildElement(leaf->objectName()).isNull())
            leaf->setFromString(leaf->toString());
    }
}

void BoundNodeCollection::rebuild()
{
    ParamSysLocker locker;
    const QList<Param*> nodes = boundNodes();
    QStringList names;
    for (const Param* node : nodes)
        names << node->objectName();
    const QList<Param*> current = children();
    for (Param* element : current) {
        if (!names.contains(element->objectName()))
            removeElement(element);
    }
    QList<Param*> ordered;
    for (Param* node : nodes) {
        Param* element = elementNamed(node->objectName());
        if (!element)
            element = addElement(node->objectName(), QString());
        if (!element)
            continue;
        assignElement(element, node);
        // What an element holds is the collection's content: its changes pass on.
        m_secondStamp.addDependencyOnce(element);
        ordered.append(element);
    }
    // Kept elements keep their state, and all of them stand in the order of their nodes.
    if (children() != ordered) {
        for (Param* element : std::as_const(ordered))
            moveChildToEnd(element);
    }
    // The elements' texts are part of the collection's content.
    setSerial(nextSerial());
    notifyObservers(false);
    m_secondStamp.notifyObservers(false);
    // Stamped only now: the bound nodes are what the elements were made from.
    m_bindingStamp.setStamp(nextSerial());
}

} // namespace hmi::model

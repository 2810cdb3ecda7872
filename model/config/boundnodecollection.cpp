#include "model/config/boundnodecollection.h"

#include "param/paramsys.h"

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
    for (Param* node : nodes) {
        Param* element = elementNamed(node->objectName());
        if (!element)
            element = addElement(node->objectName(), QString());
        if (element)
            assignElement(element, node);
    }
    // The elements' texts are part of the collection's content.
    setSerial(nextSerial());
    notifyObservers(false);
}

} // namespace hmi::model

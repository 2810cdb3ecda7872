/*
 * Finds or makes the two definition containers below the start-up entry and keeps a
 * configuration's code leaf in step with the current device. The current device is the first child
 * of the device container, so DeviceCodeLeaf depends on that container as well as on the device's
 * code, and a change of either leads back to follow().
 */
#include "model/config/devicedefinitions.h"

#include "param/derivedleaf_impl.h"
#include "param/devsection.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

namespace hmi::model {

using namespace hmi::param;

double LookupTable::valueAt(double x) const
{
    ParamSysLocker locker(true);
    return offset.value() + slope.value() * x;
}

SteppedDefinition::SteppedDefinition(Param* parent, const QString& name, double step, double initial)
    : ModelNode(parent, name)
    , step(this, QStringLiteral("step"), step)
    , initial(this, QStringLiteral("default"), initial)
{
}

DefinitionLockLeaf::DefinitionLockLeaf(Param* parent, const QString& name, BoolValueLeaf* offered)
    : DerivedLeaf(parent, name)
    , m_offered(offered)
{
    ParamSysLocker locker;
    // DeviceDefinition declares offered before locked, so the source is already built here;
    // swapping those members would break this.
    addSource(offered);
}

bool DefinitionLockLeaf::recompute() const
{
    store(!m_offered->value());
    return true;
}

DeviceDefinition::DeviceDefinition(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    new BoolValueLeaf(&encoderInputs, QLatin1String(DeviceDefinitionNames::clockDirectionInput), true);
}

bool DeviceDefinition::isAvailable() const
{
    return !locked.value();
}

namespace {

DefinitionContainer* containerNamed(const char* name, const char* builtIn)
{
    ParamSysLocker locker;
    DevSection* section = devSection();
    if (!section)
        return nullptr;
    DevEntry* entry = DevSection::startupEntry();
    const QString key = QLatin1String(name);
    // A child of another type under this key gives null through the cast; it is not replaced.
    if (entry->hasChild(key))
        return dynamic_cast<DefinitionContainer*>(entry->child(key));
    auto* container = new DefinitionContainer(entry, key);
    new DeviceDefinition(container, QLatin1String(builtIn));
    return container;
}

} // namespace

DefinitionContainer* deviceDefinitionContainer()
{
    return containerNamed(DeviceDefinitionNames::devices, DeviceDefinitionNames::builtInDevice);
}

DefinitionContainer* optionDefinitionContainer()
{
    return containerNamed(DeviceDefinitionNames::options, DeviceDefinitionNames::builtInOption);
}

DeviceDefinition* currentDeviceDefinition()
{
    ParamSysLocker locker;
    DefinitionContainer* devices = deviceDefinitionContainer();
    // Calling first() on an empty list is not allowed, so an emptied container ends here.
    if (!devices || devices->childCount() == 0)
        return nullptr;
    return dynamic_cast<DeviceDefinition*>(devices->children().first());
}

DeviceCodeLeaf::DeviceCodeLeaf(Param* parent, const QString& name)
    : IntLeaf(parent, name, 0)
{
    ParamSysLocker locker;
    m_container = deviceDefinitionContainer();
    if (m_container)
        addDependency(m_container);
    follow();
}

void DeviceCodeLeaf::follow()
{
    DeviceDefinition* current = currentDeviceDefinition();
    Param* code = current ? &current->code : nullptr;
    // The dependency moves only when another leaf supplies the code. A deleted leaf has already
    // cleared the QPointer, so nothing is removed from a dead object.
    if (code != m_code) {
        if (m_code)
            removeDependency(m_code);
        m_code = code;
        if (code)
            addDependency(code);
    }
    // Without a current device the code falls back to 0.
    setValue(current ? current->code.value() : 0);
}

void DeviceCodeLeaf::dependencyChanged(Param* /*source*/)
{
    // Only a changed code is passed on (by the setter).
    if (!notificationsBlocked())
        follow();
}

QDomElement DeviceCodeLeaf::toXml(XmlContext& context) const
{
    if (context.level() > XmlContext::StateCopy)
        return IntLeaf::toXml(context);
    return plainXml(context);
}

void DeviceCodeLeaf::fromXml(const QDomElement& element)
{
    // Bypasses IntLeaf's own reading, because the value comes from follow() and not from the
    // element.
    Param::fromXml(element);
}

} // namespace hmi::model

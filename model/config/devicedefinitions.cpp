#include "model/config/devicedefinitions.h"

#include "param/derivedleaf_impl.h"
#include "param/devsection.h"
#include "param/paramsys.h"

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

} // namespace hmi::model

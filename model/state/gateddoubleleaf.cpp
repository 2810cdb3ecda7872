/*
 * Holds a double at its default while an integer leaf reads zero, by acting on the dependency
 * notices that leaf sends.
 */
#include "model/state/gateddoubleleaf.h"

#include "param/paramsys.h"

namespace hmi::model {

GatedDoubleLeaf::GatedDoubleLeaf(hmi::param::Param* parent, const QString& name, hmi::param::IntLeaf* gate,
                                 double initial)
    : hmi::param::DoubleLeaf(parent, name, initial)
    , m_gate(gate)
{
    hmi::param::ParamSysLocker locker;
    // Without this registration a change of the gate would not reach dependencyChanged.
    if (gate)
        addDependency(gate);
}

void GatedDoubleLeaf::dependencyChanged(hmi::param::Param* source)
{
    hmi::param::ParamSysLocker locker;
    if (m_gate && m_gate->value() == 0)
        setValue(defaultValue());
    else
        hmi::param::DoubleLeaf::dependencyChanged(source);
}

} // namespace hmi::model

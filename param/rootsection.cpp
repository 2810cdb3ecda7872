#include "param/rootsection.h"

#include "param/param.h"
#include "param/paramsys.h"

namespace hmi::param {

void RootSectionSlot::setCreator(RootSectionCreator creator)
{
    m_creator = creator ? creator : m_fallback;
}

Param* RootSectionSlot::create(Param* root, const QString& name)
{
    ParamSysLocker locker;
    m_section = m_creator.load()(root, name);
    return m_section;
}

void RootSectionSlot::destroy()
{
    ParamSysLocker locker;
    delete m_section;
    m_section = nullptr;
}

} // namespace hmi::param

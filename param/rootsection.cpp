/*
 * Runs a section's creator and deletes its result under the tree lock, remembering pointer and
 * identity together.
 */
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
    m_identity = m_section ? m_section->identity() : 0;
    return m_section;
}

void RootSectionSlot::destroy()
{
    ParamSysLocker locker;
    // section() gives null for a node already deleted with its root, so it is not deleted twice.
    delete section();
    m_section = nullptr;
    m_identity = 0;
}

Param* RootSectionSlot::section() const
{
    return m_section && Param::liveNode(m_identity) == m_section ? m_section : nullptr;
}

} // namespace hmi::param

#include "model/document/fileworkernode.h"

#include "param/paramsys.h"

namespace hmi::model {

FileWorkerNode::FileWorkerNode(hmi::param::Param* parent, const QString& name)
    : ModelNode(parent, name)
{
}

void FileWorkerNode::requestUpdate(bool /*immediate*/) noexcept
{
    if (!m_closing.load())
        m_requests.fetch_add(1);
}

void FileWorkerNode::closing(bool closing) noexcept
{
    m_closing.store(closing);
}

hmi::param::Param* FileWorkerNode::findCursorNode(const QString& cursorId) const
{
    hmi::param::ParamSysLocker locker;
    for (hmi::param::Param* child : cursors.children()) {
        if (child->objectName() == cursorId)
            return child;
    }
    return nullptr;
}

} // namespace hmi::model

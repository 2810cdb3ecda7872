#include "model/worker/viewfilecompanion.h"

#include "model/document/filenode.h"
#include "model/document/fileworkernode.h"

#include <atomic>

namespace hmi::model {

namespace {

QObject* makePlainCompanion(FileWorkerNode* worker)
{
    return new ViewFileCompanion(worker);
}

std::atomic<ViewFileCompanionCreator> companionCreator{&makePlainCompanion};

} // namespace

ViewFileCompanion::ViewFileCompanion(FileWorkerNode* worker) : QObject(worker)
{
    m_file = dynamic_cast<FileNode*>(worker->parentParam());
    if (m_file)
        setObjectName(m_file->objectName());
    connect(worker, &FileWorkerNode::signalConfigured, this, &ViewFileCompanion::slotConfigured);
}

void ViewFileCompanion::slotConfigured()
{
    ++m_configured;
}

void setViewFileCompanionCreator(ViewFileCompanionCreator creator)
{
    companionCreator.store(creator ? creator : &makePlainCompanion);
}

QObject* createViewFileCompanion(FileWorkerNode* worker)
{
    return companionCreator.load()(worker);
}

} // namespace hmi::model

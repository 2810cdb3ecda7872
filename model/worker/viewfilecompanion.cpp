/*
 * Keeps a file's frame tracking in step with its worker: each configured signal runs
 * slotConfigured, then reset, which sizes the table and subscribes takeFrame. stopTracking undoes
 * both, after a frame with id 0 or a failed reset. Companions are made through one process-wide
 * creator pointer, atomic so that it can be exchanged while another thread reads it.
 */
#include "model/worker/viewfilecompanion.h"

#include "model/document/filenode.h"
#include "base/logger.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/fileworkernode.h"
#include "param/paramsys.h"

#include <atomic>

namespace hmi::model {

namespace {

// The worker is given the slot by name, so renaming takeFrame needs the same change here.
constexpr char viewfilecompanionFrameSlot[] = "takeFrame";

QObject* makePlainCompanion(FileWorkerNode* worker)
{
    return new ViewFileCompanion(worker);
}

std::atomic<ViewFileCompanionCreator> companionCreator{&makePlainCompanion};

} // namespace

ViewFileCompanion::ViewFileCompanion(FileWorkerNode* worker) : QObject(worker), m_worker(worker)
{
    // Null when the worker's parent is no file node; reset then takes its failure path.
    m_file = dynamic_cast<FileNode*>(worker->parentParam());
    if (m_file)
        setObjectName(m_file->objectName());
    connect(worker, &FileWorkerNode::signalConfigured, this, &ViewFileCompanion::slotConfigured);
}

void ViewFileCompanion::slotConfigured()
{
    ++m_configured;
    reset();
}

void ViewFileCompanion::reset()
{
    try {
        hmi::param::ParamSysLocker locker;
        m_scanTable.clear();
        ConfigNode* config = m_file ? m_file->config() : nullptr;
        ScanListNode* scans = config ? config->scans() : nullptr;
        // Thrown to share the handler below with a refused subscription.
        if (!scans)
            throw Exception(tr("The frames of %1 cannot be tracked: the file has no scan list").arg(objectName()),
                            ValueError);
        m_scanTable.resize(std::size_t(scans->childCount()));
        m_worker->connectFrameReceiver(this, viewfilecompanionFrameSlot);
        m_tracking = true;
    } catch (const Exception& e) {
        logWarning(e.message());
        // Also ends a subscription left from an earlier configuration.
        stopTracking();
    }
}

void ViewFileCompanion::takeFrame(ChainHandle frame)
{
    if (frame.id() == 0)
        stopTracking();
}

void ViewFileCompanion::stopTracking()
{
    // A refusal means there was no subscription to end.
    m_worker->disconnectFrameReceiver(this, viewfilecompanionFrameSlot);
    m_scanTable.clear();
    m_tracking = false;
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

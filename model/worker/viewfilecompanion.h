#pragma once
// The view framework's object on the side of an open file: a child of the file's worker
// node named after the file, holding a guarded reference to the file node and told when
// the worker has configured its unit. The view library installs a creator of its own
// kind; until then the worker makes this plain form.
//
// It also tracks the file's frames: each configuration sizes a table of one entry per
// scan and subscribes to the worker's frames; a frame with id 0 ends the subscription
// and empties the table. Both happen on the companion's (the GUI) thread: the
// configuration arrives queued when it is told from another thread, and the worker
// posts frames to receivers of its own thread, so the table needs no lock.

#include "model/worker/framechain.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace hmi::model {

class FileNode;
class FileWorkerNode;

class ViewFileCompanion : public QObject
{
    Q_OBJECT
public:
    explicit ViewFileCompanion(FileWorkerNode* worker);

    FileNode* file() const { return m_file.data(); }
    int configuredCount() const { return m_configured; }
    // Between a configuration and the next frame with id 0.
    bool isTracking() const { return m_tracking; }
    // One entry per scan of the configuration at the last reset; empty while stopped.
    int trackedScanCount() const { return int(m_scanTable.size()); }

public slots:
    // Counts the configuration, then resets the tracker.
    virtual void slotConfigured();
    // Sizes the table from the configuration's scans and subscribes to the frames. A
    // failure is logged and leaves the tracker stopped: the notification that called
    // it goes on.
    void reset();
    void takeFrame(hmi::model::ChainHandle frame);

private:
    void stopTracking();

    FileWorkerNode* m_worker = nullptr;
    QPointer<FileNode> m_file;
    int m_configured = 0;
    bool m_tracking = false;
    std::vector<quint8> m_scanTable;
};

// Makes the companion of a worker node; it is the node's child.
using ViewFileCompanionCreator = QObject* (*)(FileWorkerNode* worker);
// Null restores the plain form.
void setViewFileCompanionCreator(ViewFileCompanionCreator creator);
QObject* createViewFileCompanion(FileWorkerNode* worker);

} // namespace hmi::model

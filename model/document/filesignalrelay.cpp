/*
 * Turns a file node's signalLoaded into fileLoaded with the store's file name, or an empty path
 * when the store is null.
 */
#include "model/document/filesignalrelay.h"

#include "base/valuestore.h"
#include "model/document/filenode.h"

namespace hmi::model {

FileSignalRelay::FileSignalRelay(FileNode* file)
    : QObject(file)
{
    connect(file, &FileNode::signalLoaded, this, &FileSignalRelay::relayLoaded);
}

void FileSignalRelay::relayLoaded(hmi::ValueStore* store, ConfigNode* /*config*/)
{
    emit fileLoaded(store ? store->fileName() : QString());
}

} // namespace hmi::model

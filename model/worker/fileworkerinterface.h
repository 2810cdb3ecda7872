#pragma once
// What a file node and the views know of the file's worker: the item lists of the
// file's cursors and views, the position of the newest frame, the frame subscription
// and the run control. The file node holds its worker through this type only.

#include "model/worker/framechain.h"

#include <QString>

class QObject;

namespace hmi::param {
class ListParam;
class Param;
} // namespace hmi::param

namespace hmi::model {

class EncoderPositionNode;

class FileWorkerInterface
{
public:
    // The four nodes are built as children of owner, in this order.
    explicit FileWorkerInterface(hmi::param::Param* owner);
    virtual ~FileWorkerInterface();

    FileWorkerInterface(const FileWorkerInterface&) = delete;
    FileWorkerInterface& operator=(const FileWorkerInterface&) = delete;

    // itemsB's child of that name, else itemsA's (ParamNotFoundException when neither has one).
    virtual hmi::param::Param* itemByName(const QString& name) const;
    virtual bool connectFrameReceiver(QObject* receiver, const char* member) = 0;
    virtual ChainHandle currentFrame() const = 0;
    // Stops the run and waits until the unit is idle; true leaves the unit unbound.
    virtual void stop(bool keepUnbound) = 0;
    // From any thread: applies the configuration again once the unit is idle.
    virtual void restart(int unused) = 0;
    virtual void requestQueued() = 0;
    virtual void armRecorder() = 0;
    virtual double measuredRate() const = 0;
    virtual bool disconnectFrameReceiver(QObject* receiver, const char* member) = 0;
    virtual bool isIdle() const = 0;
    // Bit 0 of which sets the first position, bit 1 the second.
    virtual void setCurrentPosition(const int* which, const double* first, const double* second) = 0;
    virtual void setUnitFlag(bool flag) = 0;

    // The cursors of the file's views.
    hmi::param::ListParam* itemsA = nullptr;
    // Cursors searched before itemsA by name (the annotations' cursors).
    hmi::param::ListParam* itemsB = nullptr;
    // The file's views.
    hmi::param::ListParam* itemsC = nullptr;
    // The two encoder positions of the newest frame.
    EncoderPositionNode* currentPosition = nullptr;
};

} // namespace hmi::model

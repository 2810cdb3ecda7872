#pragma once
// The description of one data stream of a worker's frame: which clock samples it,
// how many points per channel, which channels, and the timing settings derived
// from the acquisition set-up. A frame is the blocks of all streams in list order.

#include <QVariantHash>
#include <QVector>
#include <QtGlobal>

namespace hmi {

// One channel of a stream; the worker only counts them.
struct StreamChannel
{
    quint8 bytes[20] = {};
};

// The timing settings of a stream, replaced as a whole by ThreadedObject::updateStream.
struct StreamSettings
{
    qint32 offsetSamples = 0; // first column read, and added to the points for the duration
    QVariantHash properties;
    qint32 repetitions = 1;  // multiplier of the stream's duration
    double minDuration = 0.0; // seconds; lower bound of the stream's duration
};

struct StreamDescriptor
{
    qint32 clockIndex = 0;         // into the table of sampling clock periods
    qint32 streamKind = 0;         // only the two low bits travel in a frame
    quint8 decimationMinusOne = 0; // a point is kept every decimationMinusOne + 1 points
    quint32 sampleCount = 0;       // points per channel before decimation
    float rowOffset = 0.0f;        // rows from the middle of the recorded matrix
    QVector<StreamChannel> channels;
    StreamSettings settings;
    double dutyValue = 0.0;        // share of the stream's duration spent sampling, in percent

    int channelCount() const { return channels.size(); }
};

} // namespace hmi

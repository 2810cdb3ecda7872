#pragma once
// A run of signed 16-bit samples: one A-scan, one line across the beams, one frame. A
// buffer either points into a frame's bytes (no copy; valid while those bytes live) or
// owns its samples. Copies share one block through an atomic count, so buffers cross
// threads freely; every write first makes the block this buffer's own.

#include <QMetaType>
#include <QPair>
#include <QSharedDataPointer>
#include <QVector>

#include <memory>

namespace hmi::views2d {

// Sample values at or above this magnitude are not acquired amplitudes.
constexpr int invalidSampleMagnitude = 32753;
// A place the window alignment shifted out: nothing was acquired there.
constexpr qint16 shiftedOutSample = 32754;
// No result: a line position whose gate found nothing, an empty grid cell.
constexpr qint16 noResultSample = 32755;

class SampleBufferData;

class SampleBuffer
{
public:
    // The per-sample side tables; the second one holds pairs.
    enum Side { FirstSide = 0, ThirdSide = 2, FourthSide = 3, FifthSide = 4 };
    static const int resultCount = 6;

    SampleBuffer(); // empty
    SampleBuffer(const SampleBuffer& other);
    SampleBuffer& operator=(const SampleBuffer& other);
    ~SampleBuffer();

    // A buffer over samples it does not own.
    static SampleBuffer view(const qint16* samples, quint32 count, quint32 attributeA = 0, quint32 attributeB = 0);
    // A zero-filled buffer of its own; std::bad_alloc when the count cannot be allocated.
    static SampleBuffer zeros(quint32 count, quint32 attributeA = 0, quint32 attributeB = 0);

    bool isNull() const { return !d; }
    quint32 count() const;
    bool isOwned() const;
    bool isShared() const;
    const qint16* constData() const;
    qint16 at(quint32 index) const { return constData()[index]; }
    // The samples for writing: the block is detached and made owned first.
    qint16* data();
    void set(quint32 index, qint16 value) { data()[index] = value; }

    quint32 attributeA() const;
    quint32 attributeB() const;
    void setAttributes(quint32 attributeA, quint32 attributeB);

    const QVector<int>& side(Side which) const;
    QVector<int>& sideForWrite(Side which);
    const QVector<QPair<int, int>>& sidePairs() const;
    QVector<QPair<int, int>>& sidePairsForWrite();

    int result(int index) const;
    void setResult(int index, int value);
    bool isUnmeasured() const;
    void setUnmeasured(bool unmeasured);

    // Copies samples that point into a frame's bytes into an allocation of the buffer's
    // own; an owned buffer is left as it is. std::bad_alloc leaves the buffer unchanged.
    void makeOwned();

private:
    QSharedDataPointer<SampleBufferData> d;
};

// Gate searches over [first + offset, last + offset], clipped to the buffer; positions
// are answered relative to offset, -1 when nothing passes the threshold.
int findPeak(const SampleBuffer& buffer, int first, int last, int threshold, int offset, bool absolute);
int findCrossing(const SampleBuffer& buffer, int first, int last, int threshold, int offset, bool absolute);
// The same over samples in place (a beam of a frame), without a buffer.
int findPeak(const qint16* samples, quint32 count, int first, int last, int threshold, int offset, bool absolute);
int findCrossing(const qint16* samples, quint32 count, int first, int last, int threshold, int offset,
                 bool absolute);
// The last sample of an acquired value; -1 when there is none, 0 for an empty buffer.
int lastValidSample(const SampleBuffer& buffer);
// Owned copies that keep the samples at or above (at or below) the threshold and hold 0
// elsewhere.
SampleBuffer keepAbove(const SampleBuffer& buffer, qint16 threshold);
SampleBuffer keepBelow(const SampleBuffer& buffer, qint16 threshold);
// One entry of a side table, which is made with one entry per sample when it is empty.
// An index outside the samples is ignored.
void setSideValue(SampleBuffer& buffer, int value, int index, SampleBuffer::Side which = SampleBuffer::FirstSide);
void setSidePair(SampleBuffer& buffer, int first, int second, int index);

// The 16-bit magnitude: -32768 stays negative, so it is never the largest.
inline int sampleMagnitude(qint16 value)
{
    return value == -32768 ? -32768 : (value < 0 ? -int(value) : int(value));
}

} // namespace hmi::views2d

Q_DECLARE_METATYPE(hmi::views2d::SampleBuffer)

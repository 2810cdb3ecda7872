/*
 * Implements a copy-on-write run of 16-bit samples with its side tables, and the searches and
 * filters that work on it. Copies of a SampleBuffer point to one SampleBufferData; const methods
 * read it in place, while each writing method goes through the non-const d, which clones the block
 * first when it is shared. A buffer without a block reads as empty, and the setters create one on
 * demand. The samples are either foreign memory or the block's own storage, and data() turns the
 * first into the second before handing out a writable pointer.
 */
#include "views2d/samples/samplebuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace hmi::views2d {

class SampleBufferData : public QSharedData
{
public:
    SampleBufferData() = default;
    // Runs when a shared block is detached. Owned samples are duplicated, while a view copies just
    // the pointer and goes on depending on the foreign memory. The count has to be set before
    // own() is called, since own() sizes its allocation by it.
    SampleBufferData(const SampleBufferData& other)
        : QSharedData(other),
          samples(other.samples),
          count(other.count),
          attributeA(other.attributeA),
          attributeB(other.attributeB),
          sides(other.sides),
          pairs(other.pairs),
          unmeasured(other.unmeasured)
    {
        std::copy(std::begin(other.results), std::end(other.results), std::begin(results));
        if (other.storage)
            own(other.samples);
    }
    SampleBufferData& operator=(const SampleBufferData&) = delete;

    // Makes the samples this block's own allocation, copied from source.
    void own(const qint16* source)
    {
        // For a count of 0 one element is allocated and nothing is copied, so source may be null
        // then.
        std::unique_ptr<qint16[]> copy(new qint16[count ? count : 1]);
        if (count)
            std::memcpy(copy.get(), source, size_t(count) * sizeof(qint16));
        storage = std::move(copy);
        samples = storage.get();
    }

    // Points into storage when that is set, otherwise into memory that must outlive the block.
    const qint16* samples = nullptr;
    std::unique_ptr<qint16[]> storage; // set when the block owns its samples
    quint32 count = 0;
    quint32 attributeA = 0;
    quint32 attributeB = 0;
    QVector<int> sides[5];             // the second entry is unused: pairs take its place
    QVector<QPair<int, int>> pairs;
    int results[SampleBuffer::resultCount] = {};
    bool unmeasured = true;
};

namespace {
// Returned by reference for buffers without a block, so it has to outlive the calls.
const QVector<int> samplebufferNoSide;
// Registering by name lets queued signal connections carry buffers; the id itself is not needed.
[[maybe_unused]] const int samplebufferTypeId = qRegisterMetaType<SampleBuffer>("hmi::views2d::SampleBuffer");
[[maybe_unused]] const int samplebufferListTypeId =
    qRegisterMetaType<QList<SampleBuffer>>("QList<hmi::views2d::SampleBuffer>");
const QVector<QPair<int, int>> samplebufferNoPairs;
} // namespace

SampleBuffer::SampleBuffer() = default;
SampleBuffer::SampleBuffer(const SampleBuffer& other) = default;
SampleBuffer& SampleBuffer::operator=(const SampleBuffer& other) = default;
SampleBuffer::~SampleBuffer() = default;

SampleBuffer SampleBuffer::view(const qint16* samples, quint32 count, quint32 attributeA, quint32 attributeB)
{
    SampleBuffer buffer;
    buffer.d = new SampleBufferData;
    buffer.d->samples = samples;
    // A null pointer forces the count to 0, so loops over the count never read through it. The
    // buffer still has a block and keeps its attributes.
    buffer.d->count = samples ? count : 0;
    buffer.d->attributeA = attributeA;
    buffer.d->attributeB = attributeB;
    return buffer;
}

SampleBuffer SampleBuffer::zeros(quint32 count, quint32 attributeA, quint32 attributeB)
{
    // The trailing parentheses zero the samples; without them they would be indeterminate.
    std::unique_ptr<qint16[]> storage(new qint16[count ? count : 1]());
    SampleBuffer buffer;
    buffer.d = new SampleBufferData;
    buffer.d->storage = std::move(storage);
    buffer.d->samples = buffer.d->storage.get();
    buffer.d->count = count;
    buffer.d->attributeA = attributeA;
    buffer.d->attributeB = attributeB;
    return buffer;
}

quint32 SampleBuffer::count() const
{
    return d ? d->count : 0;
}

bool SampleBuffer::isOwned() const
{
    return d && d.constData()->storage;
}

bool SampleBuffer::isShared() const
{
    // Just a snapshot: another thread may add or drop a copy right after the load.
    return d && d->ref.loadRelaxed() > 1;
}

const qint16* SampleBuffer::constData() const
{
    return d ? d->samples : nullptr;
}

// A view is copied by makeOwned; an owned but shared block is cloned by the non-const d-> that
// follows. Fetch the pointer again after copying the buffer, because writes through an older one
// would show up in the copy as well.
qint16* SampleBuffer::data()
{
    if (!d)
        return nullptr;
    makeOwned();
    return d->storage.get();
}

quint32 SampleBuffer::attributeA() const
{
    return d ? d->attributeA : 0;
}

quint32 SampleBuffer::attributeB() const
{
    return d ? d->attributeB : 0;
}

void SampleBuffer::setAttributes(quint32 attributeA, quint32 attributeB)
{
    // After this the buffer is no longer null, though its count is still 0.
    if (!d)
        d = new SampleBufferData;
    d->attributeA = attributeA;
    d->attributeB = attributeB;
}

const QVector<int>& SampleBuffer::side(Side which) const
{
    return d ? d->sides[which] : samplebufferNoSide;
}

// Detaches the whole block, so on a shared, owned buffer this duplicates the samples too. The
// caller sets the table's size; nothing ties it to the count.
QVector<int>& SampleBuffer::sideForWrite(Side which)
{
    if (!d)
        d = new SampleBufferData;
    return d->sides[which];
}

const QVector<QPair<int, int>>& SampleBuffer::sidePairs() const
{
    return d ? d->pairs : samplebufferNoPairs;
}

QVector<QPair<int, int>>& SampleBuffer::sidePairsForWrite()
{
    if (!d)
        d = new SampleBufferData;
    return d->pairs;
}

int SampleBuffer::result(int index) const
{
    return d && index >= 0 && index < resultCount ? d->results[index] : 0;
}

void SampleBuffer::setResult(int index, int value)
{
    // Tested before a block is created, so a bad index leaves a null buffer null.
    if (index < 0 || index >= resultCount)
        return;
    if (!d)
        d = new SampleBufferData;
    d->results[index] = value;
}

bool SampleBuffer::isUnmeasured() const
{
    return d ? d->unmeasured : true;
}

void SampleBuffer::setUnmeasured(bool unmeasured)
{
    if (!d)
        d = new SampleBufferData;
    d->unmeasured = unmeasured;
}

void SampleBuffer::makeOwned()
{
    // constData() looks at the block without detaching it; a plain d-> would clone a shared block
    // just to read it.
    if (!d || d.constData()->storage)
        return;
    // Allocate before detaching, so a failed allocation changes nothing.
    const SampleBufferData* shared = d.constData();
    std::unique_ptr<qint16[]> copy(new qint16[shared->count ? shared->count : 1]);
    if (shared->count)
        std::memcpy(copy.get(), shared->samples, size_t(shared->count) * sizeof(qint16));
    // This first non-const access detaches a shared view, so the other copies keep pointing at the
    // foreign samples and only this buffer gets the new allocation.
    d->storage = std::move(copy);
    d->samples = d->storage.get();
}

namespace {

// The window [first + offset, last + offset] clipped to the samples, as [from, to];
// false when the call is refused.
bool samplebufferWindow(qint64 count, int first, int last, int offset, bool acceptsCount, qint64* from, qint64* to)
{
    // For 100 samples, first 10, last 20 and offset -15 give -5 to 5, clipped to 0 to 5. The
    // refusal looks at last before the offset is added: with acceptsCount a last of 100 passes and
    // is clipped to 99, without it the call is refused. An offset that moves the window off the
    // samples leaves from above to, which the loops treat as empty.
    if (first > last)
        return false;
    if (acceptsCount ? qint64(last) > count : (count == 0 || qint64(last) >= count))
        return false;
    *from = std::max<qint64>(0, qint64(first) + offset);
    *to = std::min<qint64>(count - 1, qint64(last) + offset);
    return true;
}

} // namespace

int findPeak(const SampleBuffer& buffer, int first, int last, int threshold, int offset, bool absolute)
{
    return findPeak(buffer.constData(), buffer.count(), first, last, threshold, offset, absolute);
}

int findCrossing(const SampleBuffer& buffer, int first, int last, int threshold, int offset, bool absolute)
{
    return findCrossing(buffer.constData(), buffer.count(), first, last, threshold, offset, absolute);
}

namespace {

// The searches below run over every sample of a gate window of every beam of every frame:
// each is a reduction the compiler turns into vector instructions, then a search for the
// first sample that matches, a block of samples at a time, without a branch per sample.

// How many samples the search tests before it asks whether one matched.
constexpr qint64 samplebufferSearchBlock = 32;

// The first place in [from, to] whose sample matches; -1 when none does.
template <typename Match>
qint64 samplebufferFirstMatch(const qint16* samples, qint64 from, qint64 to, Match match)
{
    qint64 i = from;
    // For a window of 0 to 99 with the first match at 70, the blocks at 0 and 32 pass, the one at
    // 64 stops the loop, and the loop below walks from 64 to 70. It also covers the tail that is
    // too short for a block.
    for (; i + samplebufferSearchBlock - 1 <= to; i += samplebufferSearchBlock) {
        // Sample-wide masks, so that the block is tested in vector registers.
        qint16 any = 0;
        for (qint64 k = 0; k < samplebufferSearchBlock; ++k)
            any |= qint16(-qint16(match(samples[i + k])));
        if (any)
            break;
    }
    for (; i <= to; ++i) {
        if (match(samples[i]))
            return i;
    }
    return -1;
}

// Returns floor when the window is empty or holds nothing larger, so the caller has to tell that
// case apart.
qint16 samplebufferLargest(const qint16* samples, qint64 from, qint64 to, qint16 floor)
{
    qint16 best = floor;
    for (qint64 i = from; i <= to; ++i)
        best = samples[i] > best ? samples[i] : best;
    return best;
}

qint16 samplebufferSmallest(const qint16* samples, qint64 from, qint64 to, qint16 ceiling)
{
    qint16 best = ceiling;
    for (qint64 i = from; i <= to; ++i)
        best = samples[i] < best ? samples[i] : best;
    return best;
}

// The magnitude of an acquired sample, 0 for a value that is none (-32768 among them).
inline int samplebufferValidMagnitude(qint16 value)
{
    // Negated as int because 32768 does not fit in 16 bits.
    const int magnitude = value < 0 ? -int(value) : int(value);
    return magnitude < invalidSampleMagnitude ? magnitude : 0;
}

int samplebufferLargestMagnitude(const qint16* samples, qint64 from, qint64 to)
{
    int best = 0;
    for (qint64 i = from; i <= to; ++i)
        best = std::max(best, samplebufferValidMagnitude(samples[i]));
    return best;
}

} // namespace

// The sign of the threshold picks the direction: from 0 up the largest sample wins, below 0 the
// smallest, and with absolute the largest magnitude. For the samples 3, -9, 9, 4 a threshold of 5
// answers 2, -5 answers 1, and 5 with absolute answers 1, the first of the two nines.
int findPeak(const qint16* samples, quint32 count, int first, int last, int threshold, int offset, bool absolute)
{
    qint64 from = 0;
    qint64 to = -1;
    if (!samples)
        count = 0;
    // Each search answers the first of the best samples.
    if (!absolute && threshold >= 0) {
        if (!samplebufferWindow(count, first, last, offset, false, &from, &to))
            return -1;
        // A window whose samples are all at or below -32752 finds nothing: the threshold is above.
        const qint16 best = samplebufferLargest(samples, from, to, -32752);
        if (best < threshold)
            return -1;
        // best has reached a threshold of at least 0, so it came from a sample and not from the
        // floor, and the search is sure to find it.
        return int(samplebufferFirstMatch(samples, from, to, [best](qint16 v) { return v == best; }) - offset);
    }
    if (!samplebufferWindow(count, first, last, offset, true, &from, &to))
        return -1;
    if (!absolute) {
        const qint16 best = samplebufferSmallest(samples, from, to, 32752);
        // The threshold is negative here: with -200 a smallest sample of -350 is a peak, one of
        // -150 is not.
        if (best > threshold || best == 32752)
            return -1;
        return int(samplebufferFirstMatch(samples, from, to, [best](qint16 v) { return v == best; }) - offset);
    }
    const int best = samplebufferLargestMagnitude(samples, from, to);
    // A best of 0 gets past this test only when the threshold is 0.
    if (best < std::abs(threshold))
        return -1;
    // Without an acquired magnitude above 0 the window's start is the peak.
    if (best == 0)
        return int(from - offset);
    // Both casts are exact, as valid magnitudes end at 32752.
    const qint16 high = qint16(best);
    const qint16 low = qint16(-best);
    return int(samplebufferFirstMatch(samples, from, to, [high, low](qint16 v) { return (v == high) | (v == low); })
               - offset);
}

// Answers the first sample that passes, where findPeak answers the strongest. With offset 5, first
// 10 and last 20, samples 15 to 25 are searched and a hit at 18 is answered as 13.
int findCrossing(const qint16* samples, quint32 count, int first, int last, int threshold, int offset,
                 bool absolute)
{
    qint64 from = 0;
    qint64 to = -1;
    if (!samples)
        count = 0;
    const bool atLeast = !absolute && threshold >= 0;
    if (!samplebufferWindow(count, first, last, offset, !atLeast, &from, &to))
        return -1;
    qint64 at = -1;
    if (absolute) {
        const int level = std::abs(threshold);
        at = samplebufferFirstMatch(samples, from, to, [level](qint16 v) {
            const int magnitude = v < 0 ? -int(v) : int(v);
            return magnitude < invalidSampleMagnitude && magnitude >= level;
        });
    } else if (atLeast) {
        at = samplebufferFirstMatch(samples, from, to, [threshold](qint16 v) { return v >= threshold; });
    } else {
        at = samplebufferFirstMatch(samples, from, to, [threshold](qint16 v) { return v <= threshold; });
    }
    // The miss is recognised before the offset is taken off, otherwise -1 would be shifted into
    // another position.
    return at < 0 ? -1 : int(at - offset);
}

int lastValidSample(const SampleBuffer& buffer)
{
    if (buffer.count() == 0)
        return 0;
    const qint16* samples = buffer.constData();
    // The index is signed so that the loop can end below 0.
    for (qint64 i = qint64(buffer.count()) - 1; i >= 0; --i) {
        if (sampleMagnitude(samples[i]) < invalidSampleMagnitude)
            return int(i);
    }
    return -1;
}

namespace {

// The result holds samples only: attributes, side tables and results of the source are not carried
// over. With a threshold of 100, the samples 50, 100, 300 become 0, 100, 300 in keepAbove and 50,
// 100, 0 in keepBelow.
template <typename Keep>
SampleBuffer samplebufferKeep(const SampleBuffer& buffer, Keep keep)
{
    if (buffer.count() == 0)
        return SampleBuffer();
    SampleBuffer result = SampleBuffer::zeros(buffer.count());
    const qint16* from = buffer.constData();
    qint16* to = result.data();
    for (quint32 i = 0; i < buffer.count(); ++i)
        to[i] = keep(from[i]) ? from[i] : qint16(0);
    return result;
}

} // namespace

SampleBuffer keepAbove(const SampleBuffer& buffer, qint16 threshold)
{
    return samplebufferKeep(buffer, [threshold](qint16 value) { return value >= threshold; });
}

SampleBuffer keepBelow(const SampleBuffer& buffer, qint16 threshold)
{
    return samplebufferKeep(buffer, [threshold](qint16 value) { return value <= threshold; });
}

// The index is checked before the table is fetched, so an ignored call neither detaches the block
// nor creates one.
void setSideValue(SampleBuffer& buffer, int value, int index, SampleBuffer::Side which)
{
    if (index < 0 || quint32(index) >= buffer.count())
        return;
    QVector<int>& side = buffer.sideForWrite(which);
    if (side.isEmpty())
        side.fill(0, int(buffer.count()));
    // A table that is filled but shorter than the samples is not grown; an index past its end is
    // dropped.
    if (index < side.size())
        side[index] = value;
}

void setSidePair(SampleBuffer& buffer, int first, int second, int index)
{
    if (index < 0 || quint32(index) >= buffer.count())
        return;
    QVector<QPair<int, int>>& pairs = buffer.sidePairsForWrite();
    if (pairs.isEmpty())
        pairs.fill(qMakePair(0, 0), int(buffer.count()));
    if (index < pairs.size())
        pairs[index] = qMakePair(first, second);
}

} // namespace hmi::views2d

/*
 * Turns a file's encoder and scan configuration into what a processing unit and the recorder need:
 * a record written byte by byte, a list of streams and a copy of the encoder grid. Each function
 * that reads the configuration holds the tree lock until it returns, so the values of one result
 * belong together. The grid then answers without the lock: storageIndex turns counts into lengths,
 * wraps a circular axis, tests the bounds and leaves the cell arithmetic to frameIndexAt.
 */
#include "model/worker/unitrecords.h"

#include "base/numeric.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "param/paramsys.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace hmi::model {

namespace {

// Writes little-endian on every host, and the offset need not be aligned. Nothing checks the
// range: offset plus the size of T must stay within the record.
template <typename T>
void putRecordField(UnitConfig& record, int offset, T value)
{
    qToLittleEndian<T>(value, reinterpret_cast<uchar*>(&record) + offset);
}

void putRecordDouble(UnitConfig& record, int offset, double value)
{
    quint64 bits = 0;
    // Copies the bit pattern; a conversion to an integer would drop the fraction.
    std::memcpy(&bits, &value, sizeof bits);
    putRecordField<quint64>(record, offset, bits);
}

// One axis' share of the record, from its first byte on.
void putRecordAxis(UnitConfig& record, int at, const EncoderAxisNode& axis)
{
    // The fields reach up to byte at + 27: the first axis fills bytes 4 to 27, the second, with at
    // = 27, bytes 31 to 54, the last of the record.
    putRecordField<qint32>(record, at + 4, qint32(axis.source()->value()));
    // Scaled like the positions but kept as a double, so a count length below one count is not
    // rounded away.
    putRecordDouble(record, at + 8, axis.countLength()->value() * countsPerUnit);
    putRecordField<qint32>(record, at + 16, toCounts(axis.preset()->value()));
    putRecordField<qint32>(record, at + 20, toCounts(axis.start()->value()));
    putRecordField<qint32>(record, at + 24, toCounts(axis.end()->value()));
}

} // namespace

qint32 toCounts(double value)
{
    const double scaled = value * countsPerUnit;
    // NaN and infinity become 0, not one of the limits.
    if (!std::isfinite(scaled))
        return 0;
    // Rounds the magnitude and puts the sign back, so halves go away from zero on both sides: 2.5
    // gives 3 and -2.5 gives -3.
    const double magnitude = std::floor(std::fabs(scaled) + 0.5);
    const double counted = scaled < 0 ? -magnitude : magnitude;
    // The limits are tested on the double, because converting one outside the range of qint32 is
    // undefined.
    if (counted >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (counted <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(counted);
}

UnitConfig encoderRecord(const EncoderSetupNode& setup)
{
    hmi::param::ParamSysLocker locker;
    UnitConfig record;
    if (!setup.mode()->isValue1or2())
        return record;
    // The first axis: present, editable, restartable; the setup's wrap flag.
    putRecordField<quint8>(record, 0, 1);
    putRecordField<quint8>(record, 1, 1);
    putRecordField<quint8>(record, 2, 1);
    putRecordField<quint8>(record, 3, setup.auxiliaryFlag()->value() ? 1 : 0);
    putRecordAxis(record, 0, *setup.scanAxis());
    // The second axis (its fields begin one byte earlier: it has one flag byte less).
    putRecordField<quint8>(record, 28, 1);
    putRecordField<quint8>(record, 29, 1);
    // Only this flag tells that the axis is inactive; its fields are written either way.
    putRecordField<quint8>(record, 30, setup.indexAxis()->isActive() ? 1 : 0);
    putRecordAxis(record, 27, *setup.indexAxis());
    return record;
}

UnitConfig encodedFlagRecord(const EncoderSetupNode& setup)
{
    hmi::param::ParamSysLocker locker;
    UnitConfig record;
    putRecordField<quint8>(record, 0, setup.mode()->isValue1or2() ? 1 : 0);
    return record;
}

QVector<ScanStreamSpec> scanStreams(const ScanListNode& scans)
{
    hmi::param::ParamSysLocker locker;
    QVector<ScanStreamSpec> streams;
    for (hmi::param::Param* element : scans.children()) {
        const ScanNode* scan = scanOf(element);
        // Children that are no scans leave no gap: a stream's place counts scans, not children.
        if (!scan)
            continue;
        ScanStreamSpec stream;
        const qint32 points = scan->childAs<hmi::param::DerivedLeaf<qint32>>(40)->value();
        // The lower bound comes before the cast, which would turn -1 into 4294967295 points.
        stream.sampleCount = quint32(qMax(points, 1));
        stream.laws = qMax(scan->beamCount(), 1);
        streams.append(stream);
    }
    return streams;
}

EncoderGrid EncoderGrid::of(const EncoderSetupNode& setup)
{
    hmi::param::ParamSysLocker locker;
    EncoderGrid grid;
    grid.encoded = setup.mode()->isValue1or2();
    grid.circular = setup.auxiliaryFlag()->value();
    grid.firstLength = setup.scanAxis()->length()->value();
    for (int i = 0; i < 2; ++i) {
        const EncoderAxisNode* axis = setup.axis(i);
        Axis& copy = grid.axes[i];
        copy.active = axis->isActive();
        copy.origin = axis->origin()->value();
        copy.step = axis->step()->value();
        copy.lower = axis->lowerBound()->value();
        copy.upper = axis->upperBound()->value();
        copy.count = axis->count()->value();
    }
    return grid;
}

bool EncoderGrid::contains(double scanPosition, double indexPosition) const
{
    const double positions[2] = {scanPosition, indexPosition};
    for (int i = 0; i < 2; ++i) {
        // The lower bound belongs to the grid, the upper does not. The negated comparison also
        // turns NaN away, which a plain >= would let through. Inactive axes are tested too.
        if (positions[i] < axes[i].lower || !(positions[i] < axes[i].upper))
            return false;
    }
    return true;
}

qint64 EncoderGrid::frameIndexAt(double scanPosition, double indexPosition) const
{
    qint64 steps[2] = {0, 0};
    const double positions[2] = {scanPosition, indexPosition};
    for (int i = 0; i < 2; ++i) {
        const Axis& axis = axes[i];
        // An inactive axis stays at step 0 and cannot put the frame outside.
        if (!axis.active)
            continue;
        if (!std::isfinite(positions[i]))
            return -1;
        // A step of about zero would make the division useless, so the whole axis is cell 0.
        // Otherwise the quotient is saturated, so that a far position fails the range test below
        // instead of overflowing.
        const qint64 step = fuzzyEqual(axis.step, 0.0, EncoderAxisNode::tolerance)
                                ? 0
                                : saturatedInt(std::floor((positions[i] - axis.origin) / axis.step
                                                          + EncoderAxisNode::cellOffset));
        if (step < 0 || step >= axis.count)
            return -1;
        steps[i] = step;
    }
    // The scan axis runs fastest: with 100 scan cells, scan step 5 at index step 2 is frame 205.
    return steps[1] * axes[0].count + steps[0];
}

qint64 EncoderGrid::storageIndex(qint32 scanCounts, qint32 indexCounts) const
{
    double first = double(scanCounts) / countsPerUnit;
    const double second = double(indexCounts) / countsPerUnit;
    // Wrapped before the bounds test, which would refuse a second turn: with a length of 360,
    // 370000 counts are 370 and become 10. A zero length is left out, as fmod by zero gives NaN.
    if (circular && firstLength != 0.0)
        first = std::fmod(first, firstLength);
    if (!contains(first, second))
        return -1;
    return frameIndexAt(first, second);
}

} // namespace hmi::model

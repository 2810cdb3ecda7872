#pragma once
// The records a scan hands a processing unit when a run starts, read from the file's
// configuration under the tree lock: the 80-byte settings record of each scan, the
// 30-byte acquisition record the scans fill in turn, and each scan's law records (a
// channel table for transmission and one for reception per law). The byte layouts are
// shared with the unit: packed, little-endian. A record refers to what it cannot hold
// (the scan's ids, its law list) by a reference number that travels beside it: the
// scan's place in the list plus one.

#include <QByteArray>
#include <QVariantHash>
#include <QVector>
#include <QtEndian>

#include <array>
#include <cstring>
#include <type_traits>

namespace hmi::model {

class ConfigNode;
class ScanNode;

// N bytes, little-endian fields at fixed offsets.
template <int N>
struct PackedRecord
{
    static constexpr int size = N;
    std::array<quint8, N> bytes{};

    template <typename T>
    void put(int offset, T value)
    {
        static_assert(std::is_integral<T>::value, "integers only; put floating point values with putReal");
        qToLittleEndian<T>(value, bytes.data() + offset);
    }
    template <typename T>
    T get(int offset) const
    {
        return qFromLittleEndian<T>(bytes.data() + offset);
    }
    // A double as 8 bytes, a float as 4, in their IEEE form.
    template <typename Real>
    void putReal(int offset, Real value)
    {
        using Bits = std::conditional_t<sizeof(Real) == 8, quint64, quint32>;
        Bits bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        put<Bits>(offset, bits);
    }
    template <typename Real>
    Real getReal(int offset) const
    {
        using Bits = std::conditional_t<sizeof(Real) == 8, quint64, quint32>;
        const Bits bits = get<Bits>(offset);
        Real value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QByteArray toByteArray() const { return QByteArray(reinterpret_cast<const char*>(bytes.data()), N); }
};

using ScanSettingsRecord = PackedRecord<80>;
using ScanAcquisitionRecord = PackedRecord<30>;

// One law of a scan as the unit takes it.
struct LawChannelRecord
{
    static const int channels = 32;
    // Channel entry bits: the delay in counts (0..4095), the bank, in use.
    static const quint16 delayMask = 0x0FFF;
    static const int bankShift = 12;
    static const quint16 bankMask = 0x7000;
    static const quint16 usedBit = 0x8000;

    qint32 delay = 0;
    qint32 sampleOffset = 0;
    std::array<quint16, channels> transmit{};
    std::array<quint16, channels> receive{};
    qint32 activeCount = 0;

    bool operator==(const LawChannelRecord& other) const
    {
        return delay == other.delay && sampleOffset == other.sampleOffset && transmit == other.transmit
               && receive == other.receive && activeCount == other.activeCount;
    }
};

// What the law records are built from: a law's delay (when the scan's delay list has
// an entry for it), its timing values, and its transmit and receive element lists.
struct FocalLawInput
{
    struct Element
    {
        double delay = 0.0;
        bool active = false;
    };
    bool hasDelay = false;
    double delay = 0.0;
    qint32 timingA = 0;
    qint32 timingB = 0;
    double timingC = 0.0;
    double timingD = 0.0;
    int firstTransmit = 0;
    int firstReceive = 0;
    QVector<Element> transmit;
    QVector<Element> receive;
};

// The constants of the unit's counts, fixed by the unit's clocks.
struct UnitRecordConstants
{
    // Ticks of the unit's timing per second (Kt).
    static constexpr double timeUnit = 1000.0;
    // Sample count: ((2 d / c + o) / sampleTimeScale) r + 1/2 (the scale of the scan's
    // own point count).
    static constexpr double sampleTimeScale = 0.001;
    // Levels in hundredths.
    static constexpr double levelScale = 100.0;
    // A scale factor in thousandths.
    static constexpr double factorScale = 1000.0;
    static constexpr double secondOffsetDivisor = 1000.0;
    // Law delay: sign(d) floor((|d| + lawDelayHalf) / lawDelayStep) lawDelayUnit.
    static constexpr double lawDelayHalf = 5.0;
    static constexpr double lawDelayStep = 10.0;
    static constexpr qint32 lawDelayUnit = 1;
    // Sample offset: floor((a + b + c + e) / sampleOffsetScale r + 1/2).
    static constexpr double sampleOffsetScale = 1000.0;
    // A single-element scan's delay: floor(g singleDelayScale).
    static constexpr double singleDelayScale = 100.0;
    // Element delays: (delay / elementDelayScale) transmitCounts + 1/2, and the
    // receive form with r receiveCounts.
    static constexpr double elementDelayScale = 1000.0;
    static constexpr double transmitCounts = 100.0;
    static constexpr double receiveCounts = 1.0;
    // The inspection's timing value that lets the timing list's last value count.
    static constexpr double listedTimingValue = 1000.0;
    static constexpr double listedTimingTolerance = 1e-6;
};

// floor(v + 1/2), saturated to 32 bits; 0 for a value that is not finite.
qint32 roundedHalfUp(double value);
// The integer part, saturated; 0 for a value that is not finite.
qint32 integerPart(double value);

// The per-scan sample count.
qint32 scanSampleCount(const ScanNode& scan);
// A scan that runs alone at its own pace: effective count 1 and scan mode 0.
bool passesSingleScanTest(const ScanNode& scan);
// The scan's timing value: its pulse rate.
double scanTimingValue(const ScanNode& scan);

// What the worker's run asks of the scan settings record.
struct ScanTiming
{
    int mode = 1;
    double period = -1.0;
    int scanCount = 0;
    // The inspection's timing value when it selects the list (else NaN) and the
    // inspection's scans step value.
    double listedLast = 0.0;
    double stepValue = 0.0;
};

// Fills record for the scan at index (its place in the list); answers the factor the
// peak meter's reading is multiplied by (the rate divisor of a lone paced scan, else 1).
double fillScanSettingsRecord(ScanSettingsRecord& record, const ScanNode& scan, int index, const ScanTiming& timing);
// The timing inputs of the configuration.
ScanTiming scanTimingOf(const ConfigNode& config, int mode, double period);

// Fills the shared acquisition record with one scan (a field the scan does not set keeps
// the previous scan's value) and answers the scan's law records.
void fillScanAcquisitionRecord(ScanAcquisitionRecord& record, const ScanNode& scan, int index, double stepValue);
// The acquisition record before the first scan.
ScanAcquisitionRecord initialAcquisitionRecord();

// The law records of a phased-array scan for a unit of channelCount channels (1..32).
QVector<LawChannelRecord> buildLawRecords(const QVector<FocalLawInput>& laws, int channelCount, bool bankCheck,
                                          double samplingRate);
// The one law record of a scan of kinds 2 and 3.
LawChannelRecord singleElementLawRecord(bool delaySwitch, double delayValue, bool bankTwo, bool probeModeOne);
// The delay list of a scan's laws: its law corrections, one per law; empty (no law
// delayed, logged) when the corrections do not match the laws.
QVector<double> scanLawDelays(ScanNode& scan);
// A scan's law records, resized to its law count.
QVector<LawChannelRecord> scanLawRecords(ScanNode& scan, int channelCount, bool bankCheck);

// The serialised form of law records as a unit's data hash keeps them: 4 + 4 + 64 + 64
// + 4 bytes a law, little-endian.
QByteArray lawRecordBytes(const QVector<LawChannelRecord>& laws);

} // namespace hmi::model

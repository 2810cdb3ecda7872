#pragma once
// The data layout a view asks of its worker: which block and beam of a frame, the
// synchronisation window and two gates, how lines across the beams run and the per-beam
// gate tables. A plain value record: it travels to the worker thread as a queued call's
// argument, so it is registered as a metatype under its own literal name.

#include <QMetaType>
#include <QVector>

namespace hmi::views2d {

// One window or gate: a sample window, where the alignment puts its echo and how the
// echo is found.
struct GateSlot
{
    enum Mode { Peak = 0, Crossing = 1 };

    bool present = false;
    qint32 start = 0;
    qint32 end = 0;
    qint32 centre = 0;
    qint16 level = 0;
    qint32 mode = Peak; // another value: no detection
    bool absolute = false;

    bool detects() const { return mode == Peak || mode == Crossing; }
    bool operator==(const GateSlot& other) const;
    bool operator!=(const GateSlot& other) const { return !(*this == other); }
};

class DecoderSettings
{
public:
    // The name the record is registered under; stored nowhere but pinned by a test.
    static const char typeName[];

    DecoderSettings();
    DecoderSettings(const DecoderSettings& other) = default;
    DecoderSettings& operator=(const DecoderSettings& other) = default;
    virtual ~DecoderSettings();

    bool operator==(const DecoderSettings& other) const;
    bool operator!=(const DecoderSettings& other) const { return !(*this == other); }

    quint32 requestedBlock = 0;
    quint32 selectedBeam = 0;
    GateSlot window;
    GateSlot firstGate;
    GateSlot secondGate;
    bool lawOrder = false;         // lines across the beams run from the last beam
    bool resampledLine = false;    // the per-beam line has resampledLength positions
    quint32 resampledLength = 0;
    bool makeOwned = false;        // results are copied out of the frame's bytes
    quint32 maxBeams = 0;
    quint32 expectedSamples = 0;
    double gain = 0.0;             // dB
    bool bar = false;              // the gate distance writes a bar instead of the samples
    bool spare = false;
    // Per gate table, one sample index of the whole frame per point; shared between
    // copies until one of them writes.
    QVector<QVector<int>> gateTables;
    // Per sample index of the frame, the code a depth picture shows for where that sample
    // lies; empty for an amplitude picture. The peak decoders then write the code of each
    // table's peak in place of its value.
    QVector<qint16> depthCodes;

    // Registers the metatype; the library does it at load time as well.
    static int registerType();
};

// 10^(gain / 20): the linear factor of a gain in dB.
double gainFactor(double gainDb);
// A slot's detection level at the given gain, truncated toward zero.
qint16 slotThreshold(const GateSlot& slot, double gainDb);

} // namespace hmi::views2d

Q_DECLARE_METATYPE(hmi::views2d::DecoderSettings)

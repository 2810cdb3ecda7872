#pragma once
// The steps of the whole-program tests that put a gate over a hole's echo on the A-scan:
// the gate of a view, what the file's measurement pool publishes for a cursor, a drag with
// the left button as a user makes it, and the drags that bring a gate over a span of the
// trace at a level, read off the A-scan's rulers. The hole's echo and the file's samples
// come from the plate's description and the unit data's bytes.

#include "wholeprogram.h"
#include "platetruth.h"

#include "model/document/filenode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "param/paramsys.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/cursors/cursorlist.h"

#include <QFile>
#include <QMouseEvent>
#include <QtEndian>

#include <cmath>
#include <map>

namespace gatetest {

using wholeprogram::ViewFrame;

// The samples' full scale: 16377 codes are 100 %.
inline constexpr double fullScaleCode = 16377.0;

// The first cursor of that kind in the view's list; null without one.
inline hmi::views2d::CursorBase* cursorOfKind(hmi::views2d::ViewBase* view, int kind)
{
    hmi::views2d::CursorList& list = view->cursors();
    for (int i = 0; i < list.count(); ++i)
        if (list.at(i)->kind() == kind)
            return list.at(i);
    return nullptr;
}

inline hmi::views2d::CursorBase* gateOf(hmi::views2d::ViewBase* view)
{
    return cursorOfKind(view, hmi::views2d::GateKind);
}

// The pool's values and their check are the fixture's.
using wholeprogram::publishedOf;
using wholeprogram::verifyFinite;

inline double numberOf(const std::map<QString, QVariant>& values, const char* suffix)
{
    const auto it = values.find(QLatin1String(suffix));
    return it == values.end() ? std::nan("") : it->second.toDouble();
}

using wholeprogram::drag;

// The span of the trace (µs from the pulse) in which the hole's echo lies, the law's probe
// at the frame: the path to the hole's near face, widened by the pulse's length.
struct EchoSpan
{
    double from = 0.0;
    double to = 0.0;
};

inline EchoSpan echoSpanOf(const sampledata::PlateSetup& setup, const platetruth::Beam& beam,
                           const sampledata::SideDrilledHole& hole, int frame)
{
    const double time = 2.0 * platetruth::pathToHole(setup, beam, hole, setup.positionOf(frame)) / beam.velocity;
    const double spread = 3.0 * setup.pulseWidth + 0.25 / setup.frequency;
    return {time - spread, time + spread};
}

// The 16-bit samples of a law at a frame, as the run's unit data holds them; empty when
// the file does not hold them.
inline QVector<int> unitSamples(const QString& kduPath, const sampledata::PlateSetup& setup, int frame, int law)
{
    QFile unitData(kduPath);
    if (!unitData.open(QIODevice::ReadOnly) || !unitData.seek(sampledata::unitDataOffset(setup, frame, law)))
        return {};
    const QByteArray bytes = unitData.read(2 * setup.samples);
    if (bytes.size() != 2 * setup.samples)
        return {};
    QVector<int> codes(setup.samples);
    for (int i = 0; i < setup.samples; ++i)
        codes[i] = int(qFromLittleEndian<qint16>(bytes.constData() + 2 * i));
    return codes;
}

// The largest |sample| of a span of the trace (µs from the pulse), in codes.
inline int largestCodeIn(const QVector<int>& codes, const sampledata::PlateSetup& setup, const EchoSpan& span)
{
    int largest = 0;
    for (int i = std::max(0, int((span.from - setup.windowStart) * setup.samplingRate));
         i < std::min(int(codes.size()), int((span.to - setup.windowStart) * setup.samplingRate)); ++i)
        largest = std::max(largest, std::abs(codes[i]));
    return largest;
}

// The gate dragged as a user drags it: the whole gate to the level, then each end onto the
// span, by the A-scan's rulers (the gate's ends in mm of sound path at the law's velocity).
// False when the A-scan shows no time ruler.
inline bool dragGateOnto(const ViewFrame& ascan, hmi::views2d::CursorBase* gate, const platetruth::Beam& beam,
                         const EchoSpan& span, double level)
{
    const auto timeSpan =
        wholeprogram::rulerSpan(ascan, {hmi::layout::ViewLayoutItem::BottomRuler, hmi::layout::ViewLayoutItem::TopRuler});
    if (!timeSpan)
        return false;
    const QSize size = ascan.widget->size();
    const auto columnOf = [&](double t) {
        return int(std::lround((t - timeSpan->first) / (timeSpan->second - timeSpan->first) * (size.width() - 1)));
    };
    const auto rowOf = [&](double percent) { return int(std::lround((1.0 - percent / 100.0) * (size.height() - 1))); };
    const std::map<QString, QVariant> values = publishedOf(gate);
    const double startTime = numberOf(values, "_P0_S") * 2.0 / beam.velocity;
    const double endTime = numberOf(values, "_P1_S") * 2.0 / beam.velocity;
    const int middle = (columnOf(startTime) + columnOf(endTime)) / 2;
    drag(ascan.widget, QPoint(middle, rowOf(numberOf(values, "_L"))), QPoint(middle, rowOf(level)));
    const int row = rowOf(numberOf(publishedOf(gate), "_L"));
    // The end that the other would pass over moves first.
    if (columnOf(span.from) > columnOf(endTime)) {
        drag(ascan.widget, QPoint(columnOf(endTime), row), QPoint(columnOf(span.to), row));
        drag(ascan.widget, QPoint(columnOf(startTime), row), QPoint(columnOf(span.from), row));
    } else {
        drag(ascan.widget, QPoint(columnOf(startTime), row), QPoint(columnOf(span.from), row));
        drag(ascan.widget, QPoint(columnOf(endTime), row), QPoint(columnOf(span.to), row));
    }
    return true;
}

// What the gate's node keeps of its span and its last reading: the samples its ends stand
// on, whether it measured, and the amplitude (percent of full scale) it read.
struct GateReading
{
    int first = -1;
    int last = -1;
    bool valid = false;
    double amplitude = std::nan("");
};

inline GateReading gateReadingOf(hmi::views2d::CursorBase* gate)
{
    GateReading reading;
    hmi::param::ParamSysLocker locker;
    if (auto* node = dynamic_cast<hmi::model::ExtendedCursorNode*>(gate->node())) {
        reading.first = node->point(0)->stepIndex->value();
        reading.last = node->point(1)->stepIndex->value();
        reading.valid = node->measurementValid.value();
        reading.amplitude = node->measurementA.sizingAmplitude->value();
    }
    return reading;
}

// The sample of the largest |code| from first to last (the first of equals).
inline int peakIndexIn(const QVector<int>& codes, int first, int last)
{
    int peak = first;
    for (int i = first; i <= last; ++i)
        if (std::abs(codes[i]) > std::abs(codes[peak]))
            peak = i;
    return peak;
}

} // namespace gatetest

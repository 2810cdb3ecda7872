#include "views2d/angularscale.h"

#include "base/logger.h"
#include "views2d/paintercontext.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace hmi::views2d {

namespace {

// The largest span each step serves; a larger span takes the last step.
struct StepRow
{
    int spanUpTo;
    int step;
};
constexpr StepRow tickSteps[] = {{10, 1}, {20, 2}, {50, 5}, {100, 10}};
constexpr int widestStep = 20;

} // namespace

int AngularScale::tickStep(int span)
{
    for (const StepRow& row : tickSteps) {
        if (span <= row.spanUpTo)
            return row.step;
    }
    return widestStep;
}

void AngularScale::computeTicks(const QVector<float>& angles, int beamCount, const FanGeometry& geometry)
{
    m_ticks.clear();
    if (angles.isEmpty())
        return;
    const double first = angles.first();
    const double spanValue = std::round(double(angles.last()) - first);
    // A descending fan has no tick.
    if (!std::isfinite(first) || !std::isfinite(spanValue) || spanValue < 0.0)
        return;
    // Far more than the limit, whatever the step: not worth counting in int.
    const double countAtWidestStep = (spanValue + widestStep) / widestStep;
    const int span = countAtWidestStep > tickLimit ? 0 : int(spanValue);
    const int step = tickStep(span);
    const int count = countAtWidestStep > tickLimit ? tickLimit + 1 : (span + step) / step;
    if (count > tickLimit) {
        logPrintfWarning("%s - angular scale: more than %d ticks for a span of %g degrees, none drawn",
                         currentThreadName(), tickLimit, spanValue);
        return;
    }
    m_ticks.resize(count);
    const double innerRadius = geometry.radius + innerOffset;
    const double outerRadius = geometry.radius + outerOffset;
    const QPointF origin(geometry.originX, geometry.originY);
    const int lastBeam = int(geometry.beams.size()) - 1;
    // Beams per degree; a fan of one angle keeps every tick on its first beam.
    const double beamsPerDegree = span != 0 ? double(beamCount) / double(span) : 0.0;
    for (int i = 0; i < count; ++i) {
        AngularTick& tick = m_ticks[i];
        const double angle = first + double(i) * step;
        if (lastBeam < 0) {
            const double radians = qDegreesToRadians(angle);
            const QPointF unit(std::sin(radians), std::cos(radians));
            tick.inner = unit * innerRadius - origin;
            tick.outer = unit * outerRadius - origin;
        } else {
            const int index = std::clamp(int(std::lround(double(i) * step * beamsPerDegree)), 0, lastBeam);
            const FanBeam& beam = geometry.beams.at(index);
            tick.inner = beam.position + beam.direction * innerRadius - origin;
            tick.outer = beam.position + beam.direction * outerRadius - origin;
        }
        tick.label = int(std::lround(angle));
    }
}

QPoint AngularScale::labelPosition(const AngularTick& tick)
{
    const int x1 = int(tick.inner.x());
    const int y1 = int(tick.inner.y());
    const int x2 = int(tick.outer.x());
    const int y2 = int(tick.outer.y());
    // The outer end divides the inner one to tell on which side of the fan the tick
    // lies; a zero end counts as 1.
    const int d = x2 != 0 ? x2 : 1;
    int k = x1 / d;
    if (k == 0)
        k = 1;
    int x = (x1 > d && x1 > 0) ? (d - 7) / k : (d - 2) / k;
    const int e = y2 != 0 ? y2 : 1;
    int m = y1 / e;
    if (m == 0)
        m = 1;
    const int y = e < y1 ? (e - 2) / m : (e + 10) / m;
    // Room for the minus sign, and for a second digit.
    if (tick.label < 0)
        x -= 3;
    if (tick.label < -9)
        x -= 2;
    return QPoint(x, y + 5);
}

void AngularScale::drawLabels(PainterContext* context) const
{
    if (!context)
        return;
    const QFont kept = context->font();
    context->setPen(penColour, 1, false);
    context->setFont(labelFont);
    for (const AngularTick& tick : m_ticks) {
        const QPoint at = labelPosition(tick);
        context->drawText(at.x(), at.y(), QString::number(tick.label));
    }
    context->setFont(kept);
}

} // namespace hmi::views2d

#include "model/config/overlayoutline.h"

#include "model/config/partnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "param/paramsys.h"

#include <QtMath>

#include <cmath>

namespace hmi::model {

namespace {

// A circle of the outline, whole.
OverlayArc circleArc(double centreX, double centreZ, double radius)
{
    constexpr int fullTurn = 360 * 16;
    return OverlayArc{QRectF(centreX - radius, centreZ - radius, 2.0 * radius, 2.0 * radius), 0, fullTurn};
}

bool positiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

} // namespace

bool computeOverlayOutline(OverlayOutline& outline, const ScanNode& scan)
{
    outline.lines.clear();
    outline.arcs.clear();
    hmi::param::ParamSysLocker locker;
    PartNode* part = scan.config() ? scan.config()->part() : nullptr;
    if (!part)
        return false;
    const double thickness = part->thickness()->value();
    if (!positiveFinite(thickness))
        return false;
    if (!part->shape()->isValue1or2()) {
        const QRectF& area = outline.area;
        if (!(area.width() > 0.0) || !std::isfinite(area.left()) || !std::isfinite(area.right()))
            return false;
        outline.lines << QLineF(area.left(), 0.0, area.right(), 0.0)
                      << QLineF(area.left(), thickness, area.right(), thickness);
        return true;
    }
    const double outer = part->radius()->value();
    const double inner = outer - thickness;
    if (!positiveFinite(outer) || !positiveFinite(inner))
        return false;
    // Scanned from outside the crown of the outer wall touches the origin; from inside
    // the lowest point of the inner wall does.
    const double centreZ = part->shape()->isValue2() ? -inner : outer;
    outline.arcs << circleArc(0.0, centreZ, outer) << circleArc(0.0, centreZ, inner);
    return true;
}

void registerOverlayDependencies(hmi::param::Param* flag, const ScanNode& scan)
{
    hmi::param::ParamSysLocker locker;
    flag->clearDependencies();
    flag->addDependency(&scan.flagLeaf());
    flag->addDependency(&scan.lawTable());
    flag->addDependency(&scan.rangeStart());
    flag->addDependency(&scan.range());
    if (PartNode* part = scan.config() ? scan.config()->part() : nullptr) {
        flag->addDependency(part->shape());
        flag->addDependency(part->thickness());
        flag->addDependency(part->radius());
    }
}

bool layeredThreshold(double outerRadius, double thickness, double& threshold)
{
    if (outerRadius == 0.0)
        return false;
    const double ratio = (outerRadius - thickness) / outerRadius;
    if (!std::isfinite(ratio) || ratio < -1.0 || ratio > 1.0)
        return false;
    threshold = std::asin(ratio);
    return true;
}

QVector<double> wallCrossings(double angle, double outerRadius, double thickness, double reach, int maximumCount)
{
    QVector<double> crossings;
    double threshold = 0.0;
    if (maximumCount <= 0 || !layeredThreshold(outerRadius, thickness, threshold) || !std::isfinite(angle))
        return crossings;
    const double inner = outerRadius - thickness;
    const double across = outerRadius * std::sin(angle);
    double leg = 0.0;
    if (std::fabs(angle) < threshold)
        leg = outerRadius * std::cos(angle) - std::sqrt(inner * inner - across * across);
    else
        leg = 2.0 * outerRadius * std::cos(angle);
    // A grazing law (cos 90 degrees is not quite 0) would pile its crossings on its exit.
    constexpr double shortestLegShare = 1e-9;
    if (!(leg > shortestLegShare * std::fabs(outerRadius)) || !std::isfinite(leg))
        return crossings;
    for (int j = 1; j <= maximumCount && j * leg < reach; ++j)
        crossings << j * leg;
    return crossings;
}

void splitLawsByAngle(const QVector<LawRecord>& laws, double threshold, QBitArray& below, QBitArray& above)
{
    below = QBitArray(laws.size());
    above = QBitArray(laws.size());
    for (int k = 0; k < laws.size(); ++k) {
        if (qDegreesToRadians(laws[k].beamAngle) < threshold)
            below.setBit(k);
        else
            above.setBit(k);
    }
}

QVector<QLineF> layerLines(const QVector<LawRecord>& laws, const QVector<QVector<double>>& crossings,
                           const QBitArray& mask, double windowStart, double windowRange, int levelLimit)
{
    QVector<QLineF> lines;
    if (!(windowRange > 0.0) || !std::isfinite(windowStart) || !std::isfinite(windowRange))
        return lines;
    const int lawCount = std::min({int(laws.size()), int(crossings.size()), int(mask.size())});
    int levels = 0;
    for (int k = 0; k < lawCount; ++k)
        if (mask.testBit(k))
            levels = std::max(levels, int(crossings[k].size()));
    if (levelLimit >= 0)
        levels = std::min(levels, levelLimit);
    for (int j = 0; j < levels; ++j) {
        QPointF previous;
        bool hasPrevious = false;
        for (int k = 0; k < lawCount; ++k) {
            if (!mask.testBit(k) || j >= crossings[k].size())
                continue;
            const double d = crossings[k][j];
            if (!(d >= windowStart && d < windowStart + windowRange))
                continue;
            const LawRecord& law = laws[k];
            const double angle = qDegreesToRadians(law.beamAngle);
            const QPointF direction(std::sin(angle), std::cos(angle));
            const QPointF exit(law.exitPoint[0], law.exitPoint[2]);
            const QPointF p0 = exit + windowStart * direction;
            const QPointF p1 = exit + (windowStart + windowRange) * direction;
            const QPointF point = p0 + (p1 - p0) * ((d - windowStart) / windowRange);
            if (hasPrevious)
                lines << QLineF(previous, point);
            previous = point;
            hasPrevious = true;
        }
    }
    return lines;
}

bool addLayeredLines(OverlayOutline& outline, const ScanNode& scan, int levelLimit)
{
    // No more levels than a person can tell apart; the window decides before that.
    constexpr int maximumLevels = 64;
    hmi::param::ParamSysLocker locker;
    if (!scan.flagLeaf().value())
        return false;
    PartNode* part = scan.config() ? scan.config()->part() : nullptr;
    if (!part)
        return false;
    const double outer = part->radius()->value();
    const double thickness = part->thickness()->value();
    double threshold = 0.0;
    if (!layeredThreshold(outer, thickness, threshold))
        return false;
    const QVector<LawRecord> laws = scan.lawTable().records();
    const double start = scan.rangeStart().value();
    const double range = scan.range().value();
    QVector<QVector<double>> crossings;
    crossings.reserve(laws.size());
    for (const LawRecord& law : laws)
        crossings << wallCrossings(qDegreesToRadians(law.beamAngle), outer, thickness, start + range, maximumLevels);
    QBitArray below;
    QBitArray above;
    splitLawsByAngle(laws, threshold, below, above);
    outline.lines << layerLines(laws, crossings, below, start, range, -1);
    outline.lines << layerLines(laws, crossings, above, start, range, levelLimit);
    return true;
}

} // namespace hmi::model

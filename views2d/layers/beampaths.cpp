// Leg geometry, skip lines and box extraction: plain computations over numbers the view
// kinds read from the tree, so that they run on any thread without the tree lock.

#include "views2d/layers/beampaths.h"

#include "base/viewdrawing.h"

#include <QLine>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace hmi::views2d {

namespace {

// Computes how far a beam travels to the back wall, turns multiples of that path into skip-line
// pixels, and sorts the samples of many laws into image columns. legGeometry gives the path that
// skipLinePositions multiplies and drawSkipLines paints. On the other chain, ownExtractionBox can
// supply the box, extractionColumnsFor lays columns out for it, and buildExtractionColumns fills
// them with sample indices. No state is kept between calls: box, column layout and depth codes are
// written just before a successful return, so a refusal leaves the caller's objects as they were.
constexpr QRgb skipLineColour = 0xFF0080FF;

struct ColumnRow
{
    int codes[3];
    ColumnAxis axis;
};

// The box-extracting view kinds by the axis their columns run along.
const ColumnRow columnRows[] = {
    {{14, 21, 28}, ColumnAxis::X},
    {{16, 20, 29}, ColumnAxis::Z},
    {{37, 41, -1}, ColumnAxis::X},
};

// Kept apart from columnRows: 16, 20 and 29 stand in both tables, 14 only there and 1 only here,
// so a new view kind needs a decision for each.
const int skipLineTypes[] = {1, 3, 8, 16, 18, 20, 22, 26, 29};

bool isMergedTop(int typeCode)
{
    return typeCode == 37 || typeCode == 41;
}

ColumnAxis columnAxisOf(int typeCode)
{
    for (const ColumnRow& row : columnRows)
        if (std::find(std::begin(row.codes), std::end(row.codes), typeCode) != std::end(row.codes))
            return row.axis;
    return ColumnAxis::None;
}

} // namespace

double legGeometry(const LegPart& part, double angle)
{
    const double t = part.thickness;
    // The path is symmetric in the angle; a negative one past the inner wall's tangent
    // must take the chord too.
    const double a = std::abs(angle);
    if (!part.curved)
        return t / std::cos(a);
    const double r = part.radius;
    // The inner wall's radius. The last return solves the triangle of part centre, entry point and
    // inner wall by the sine rule. For t = 10, r = 50 and 30 degrees, d is 40, the angle at the
    // inner wall asin(0.625) = 38.7 degrees, and the path sin(8.7 degrees) * 40 / 0.5, about 12.1;
    // a flat wall would give 11.5.
    const double d = r - t;
    // A wall as thick as the radius is a solid bar: the beam crosses it to the far side.
    if (d <= 0.0)
        return 2.0 * r * std::cos(a);
    // At angle 0 the sine-rule formula would divide 0 by 0, so near the normal the flat formula
    // stands in.
    if (a <= legAngleTolerance)
        return t / std::cos(a);
    // Past the tangent, asin(40 / 50) = 53.1 degrees for the wall above, the beam misses the inner
    // wall and the asin below would get an argument over 1 and yield NaN.
    if (a > std::asin(d / r))
        return 2.0 * r * std::cos(a);
    return std::sin(std::asin(r * std::sin(a) / d) - a) * d / std::sin(a);
}

double backWallPath(int typeCode, const LegPart& part, double angle)
{
    // These two ignore the angle, so multiples of this path are multiples of the thickness; 29,
    // though also laid out along z, takes the leg geometry.
    if (typeCode == 16 || typeCode == 20)
        return part.thickness;
    return legGeometry(part, angle);
}

bool drawsSkipLines(int typeCode)
{
    return std::find(std::begin(skipLineTypes), std::end(skipLineTypes), typeCode) != std::end(skipLineTypes);
}

QVector<int> skipLinePositions(double path, int lines, const SkipLineAxis& axis)
{
    QVector<int> positions;
    const double span = std::abs(axis.high - axis.low);
    // The negated comparison also turns away a NaN span, which would pass a plain test for 0 or
    // less.
    if (!(span > 0.0) || !std::isfinite(span) || !std::isfinite(path) || axis.extent <= 0)
        return positions;
    // Pixels per axis unit. An axis from 0 to 100 over 500 pixels gives 5, so a path of 20 puts
    // lines at 0, 100, 200, 300 and 400; the next, at 500, is not below the extent and ends the
    // loop.
    const double scale = axis.extent / span;
    for (int k = 0; k < lines; ++k) {
        const double value = k == 0 ? firstSkipValue : k * path;
        double position = (value - axis.low) * scale;
        if (!(position < axis.extent))
            break;
        // Skipped rather than ended, because a later multiple may still reach the visible part of
        // an axis that starts below the surface.
        if (position < 0.0)
            continue;
        // Mirrored only after both range tests, which hold for the unreversed direction: 100 of
        // 500 becomes 400.
        if (axis.reversed)
            position = axis.extent - position;
        positions << int(position);
    }
    return positions;
}

void drawSkipLines(QPainter& painter, const QSize& size, const QVector<int>& positions, bool horizontal)
{
    // horizontal names the direction of the axis, not of the lines: a position is then an x and
    // its line runs from top to bottom.
    QVector<QLine> lines;
    lines.reserve(positions.size());
    for (int q : positions)
        lines << (horizontal ? QLine(q, 0, q, size.height()) : QLine(0, q, size.width(), q));
    QPen pen(QColor::fromRgba(skipLineColour), 0, Qt::DashLine);
    pen.setCosmetic(true);
    painter.save();
    painter.setPen(pen);
    painter.drawLines(lines);
    painter.restore();
}

bool ownExtractionBox(const QVector<PathSegment>& paths, double thickness, ExtractionBox& box)
{
    if (paths.isEmpty() || !std::isfinite(thickness) || !(thickness > 0.0))
        return false;
    double z0 = std::numeric_limits<double>::infinity();
    for (const PathSegment& path : paths)
        z0 = std::min({z0, path.start.y(), path.end.y()});
    // Outline points above the scanned surface have a negative depth; the box still starts at 0.
    z0 = std::max(z0, 0.0);
    const double z1 = thickness * (1.0 - ownBoxBackWallShare);
    if (!std::isfinite(z0) || !(z1 > z0))
        return false;
    // Each outline cut to the depth [z0, z1]: the x of its ends there.
    double x0 = std::numeric_limits<double>::infinity();
    double x2 = -std::numeric_limits<double>::infinity();
    for (const PathSegment& path : paths) {
        const QPointF a = path.start;
        const QPointF b = path.end;
        const double dz = b.y() - a.y();
        double from = 0.0;
        double to = 1.0;
        // Cuts the outline as a + t * (b - a) with t in [0, 1]. From depth 0 to 20 with a box of 0
        // to 18, t runs from 0 to 0.9. Taking the smaller and larger of t0 and t1 lets an outline
        // run upward as well; a level one cannot be divided by dz and is kept whole or dropped.
        if (std::abs(dz) > 0.0) {
            const double t0 = (z0 - a.y()) / dz;
            const double t1 = (z1 - a.y()) / dz;
            from = std::max(from, std::min(t0, t1));
            to = std::min(to, std::max(t0, t1));
        } else if (a.y() < z0 || a.y() > z1) {
            continue;
        }
        if (from > to)
            continue;
        // x is linear in t, so the two ends of the cut hold its extremes.
        for (const double t : {from, to}) {
            const double x = a.x() + t * (b.x() - a.x());
            x0 = std::min(x0, x);
            x2 = std::max(x2, x);
        }
    }
    if (!std::isfinite(x0) || !std::isfinite(x2) || !(x2 > x0))
        return false;
    box.x0 = x0;
    box.x2 = x2;
    box.z0 = z0;
    box.z1 = z1;
    return true;
}

bool extractionColumnsFor(int typeCode, const ExtractionBox& box, int lineLength, const QVector<PathSegment>& paths,
                          double indexSpan, ExtractionColumns& columns)
{
    const double w = box.x2 - box.x0;
    const double h = box.z1 - box.z0;
    ExtractionColumns c;
    c.axis = columnAxisOf(typeCode);
    c.count = lineLength;
    if (c.axis == ColumnAxis::Z) {
        c.start = box.z0;
        c.extent = h;
        c.origin = box.z0;
        c.bin = h / lineLength;
    } else {
        c.start = box.x0;
        c.extent = w;
        c.origin = box.x0;
        c.bin = w / lineLength;
    }
    if (isMergedTop(typeCode)) {
        if (paths.isEmpty())
            return false;
        // Only the first and last law's ends set the lateral extent, so the laws must come in
        // order across the scan for it to cover those between.
        const PathSegment& firstPath = paths.constFirst();
        const PathSegment& lastPath = paths.constLast();
        const double xs[] = {firstPath.start.x(), firstPath.end.x(), lastPath.start.x(), lastPath.end.x()};
        const double xmin = *std::min_element(std::begin(xs), std::end(xs));
        const double xmax = *std::max_element(std::begin(xs), std::end(xs));
        const double e = xmax - xmin;
        // With an index span of 30.6 and a lateral extent of 9.8, q is trunc(40.4) = 40, and a
        // line length of 400 gives ceil(400 * 9.8 / 40) = 98 columns.
        const double q = std::trunc(indexSpan + e);
        // No index span and no lateral extent give no columns to place samples in.
        if (!(q != 0.0) || !std::isfinite(q))
            return false;
        const double n = std::ceil(lineLength * e / q);
        if (!(n >= 1.0 && n <= double(std::numeric_limits<int>::max())))
            return false;
        c.count = int(n);
        c.start = xmin;
        c.extent = e;
    }
    if (c.count <= 0)
        return false;
    columns = c;
    return true;
}

bool extractionDepthCodes(const QVector<PathSegment>& paths, int samplesPerLaw, double z0, double z1, int fullScale,
                          QVector<qint16>& codes)
{
    const double height = z1 - z0;
    // Widened before multiplying, so that a large frame is refused by the limit below instead of
    // overflowing int.
    const qint64 total = qint64(paths.size()) * samplesPerLaw;
    if (paths.isEmpty() || samplesPerLaw <= 0 || !(height > 0.0) || !std::isfinite(height) || total > maxDepthCodeSamples)
        return false;
    const double scale = std::clamp(fullScale, 0, int(std::numeric_limits<qint16>::max()));
    QVector<qint16> result(static_cast<int>(total));
    qint16* out = result.data();
    for (const PathSegment& path : paths) {
        // Sample k lies k steps from the start, so the last sample sits one step short of the
        // outline's end, as in buildExtractionColumns. A depth of 5 in a range of 0 to 20 with
        // full scale 1000 gives code 250.
        const double step = (path.end.y() - path.start.y()) / samplesPerLaw;
        for (int k = 0; k < samplesPerLaw; ++k) {
            const double share = (path.start.y() + k * step - z0) / height;
            // A segment whose depth is no number gives the top of the range.
            *out++ = qint16(std::lround(std::clamp(std::isfinite(share) ? share : 0.0, 0.0, 1.0) * scale));
        }
    }
    codes = result;
    return true;
}

ExtractionResult buildExtractionColumns(const QVector<PathSegment>& paths, int lineCount, int samplesPerLaw,
                                        const ExtractionBox& box, const ExtractionColumns& columns,
                                        QVector<QVector<int>>& lists)
{
    const double w = box.x2 - box.x0;
    const double h = box.z1 - box.z0;
    if (!(w > 0.0) || !(h > 0.0) || columns.count <= 0)
        return ExtractionResult::Unchanged;
    if (paths.isEmpty() || paths.size() != lineCount || samplesPerLaw <= 0
        || qint64(lineCount) * samplesPerLaw > std::numeric_limits<int>::max()) {
        lists.clear();
        return ExtractionResult::Emptied;
    }
    const int n = columns.count;
    QVector<QVector<int>> result(n);
    QVector<double> highest(n, -std::numeric_limits<double>::infinity());
    QVector<double> lowest(n, std::numeric_limits<double>::infinity());
    const QPointF corner1(box.x0, box.z0);
    const QPointF corner2(box.x2, box.z1);
    QVector<QPointF> points;
    for (int law = 0; law < lineCount; ++law) {
        const PathSegment& path = paths.at(law);
        const QPointF step = (path.end - path.start) / samplesPerLaw;
        const QPointF start = path.start + extractionPathShrink * step;
        const QPointF end = path.end - extractionPathShrink * step;
        combinePathPoints(points, start, end, corner1, corner2);
        if (points.isEmpty())
            continue;
        const QPointF entry = points.constFirst();
        // A path that meets the box in a single point enters and leaves there.
        const QPointF exit = points.size() > 1 ? points.at(1) : points.constFirst();
        // A path straight down has no x step to divide by, so its samples are counted along z.
        const bool useZ = step.x() == 0.0;
        const double stepAlong = useZ ? step.y() : step.x();
        if (stepAlong == 0.0)
            continue;
        const double startAlong = useZ ? start.y() : start.x();
        // The first sample at or after the entry: with a step of 0.5 from x = 0, an entry at 3.2
        // is 6.4 steps away and gives sample 7, and an exit at 9.9 gives sample 19.
        const double first = std::ceil(std::abs(((useZ ? entry.y() : entry.x()) - startAlong) / stepAlong));
        // The sample at the exit is inside the box too.
        const double last = std::floor(std::abs(((useZ ? exit.y() : exit.x()) - startAlong) / stepAlong));
        if (!(first <= last) || first >= samplesPerLaw)
            continue;
        const int a = int(first);
        // A path ending inside the box would otherwise reach samplesPerLaw, one past the law's
        // last sample.
        const int b = int(std::min(last, double(samplesPerLaw - 1)));
        for (int k = a; k <= b; ++k) {
            const QPointF p = start + k * step;
            double along = 0.0;
            if (columns.axis == ColumnAxis::X)
                along = p.x();
            else if (columns.axis == ColumnAxis::Z)
                along = p.y();
            else
                continue;
            const double cell = std::trunc((along - columns.start) * n / columns.extent);
            // Compared as a double before the cast, so a position outside the columns goes to the
            // first or last one and no out-of-range value is converted to int.
            const int j = cell >= n - 1 ? n - 1 : (cell > 0.0 ? int(cell) : 0);
            result[j].append(law * samplesPerLaw + k);
            highest[j] = std::max(highest[j], along);
            lowest[j] = std::min(lowest[j], along);
        }
    }
    // Empty columns between filled ones take the samples of the nearer neighbour.
    int firstFilled = -1;
    int lastFilled = -1;
    for (int j = 0; j < n; ++j) {
        if (!result.at(j).isEmpty()) {
            if (firstFilled < 0)
                firstFilled = j;
            lastFilled = j;
        }
    }
    if (firstFilled >= 0) {
        int before = firstFilled;
        for (int j = firstFilled + 1; j < lastFilled; ++j) {
            if (!result.at(j).isEmpty()) {
                before = j;
                continue;
            }
            // The search stops at lastFilled at the latest, since j is below it and that column
            // holds samples.
            int after = j + 1;
            while (result.at(after).isEmpty())
                ++after;
            for (int k = j; k < after; ++k) {
                const double centre = k * columns.bin + columns.origin + extractionBinCentre * columns.bin;
                // Distances run to the nearest sample on either side, not to column centres, and a
                // tie goes to the earlier column. With bins of 1 from 0, column 3 has its centre
                // at 3.5; samples at 2.9 before and 5.1 after make it copy the earlier one.
                result[k] = std::abs(centre - highest.at(before)) <= std::abs(centre - lowest.at(after))
                                ? result.at(before)
                                : result.at(after);
            }
            j = after;
            before = after;
        }
    }
    lists = result;
    return ExtractionResult::Built;
}

} // namespace hmi::views2d

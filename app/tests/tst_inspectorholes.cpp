// An inspector opens each recording the sample generator made and finds the plate's four
// side-drilled holes in every picture of its acquisition layout where the plate puts them.
// The places are worked out here from the plate's description alone (its holes, velocities,
// wedge and laws, by Snell's law and straight rays), and read off each picture through the
// view's own rulers; the echo is the strongest place of the palette near it.

#include "wholeprogram.h"
#include "platetruth.h"

#include "base/unitlabels.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "views2d/colourscalebar.h"
#include "tools/sampledata/platemodel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace wholeprogram;
using namespace platetruth;
using hmi::layout::ViewLayoutItem;
using sampledata::PlateSetup;
using sampledata::ScanType;

namespace {

// The recordings of the fixture are the generator's small ones (--small): 80 positions,
// the holes at 30 to 60 mm, the sectorial laws 5 degrees apart.
PlateSetup plateOf(const QString& run)
{
    const ScanType type = run == QLatin1String("linear")         ? ScanType::Linear
                          : run == QLatin1String("conventional") ? ScanType::Conventional
                          : run == QLatin1String("tofd")         ? ScanType::Tofd
                                                                 : ScanType::Sectorial;
    return PlateSetup::defaults(type, true);
}

// The strongest echo every position of a law holds, with an amplitude of the plate's echo
// model (reflectivity x exp(-attenuation L) / sqrt(L) over the one-way path L): the wedge's
// interface through a wedge, the back wall for a law at 0 degrees.
double steadyEcho(const PlateSetup& plate, const Beam& beam)
{
    const auto spread = [&](double reflectivity, double path) {
        const double length = std::max(path, 1.0);
        return reflectivity * std::exp(-plate.attenuation * length) / std::sqrt(length);
    };
    if (beam.wedgePath > 0.0)
        return plate.interfaceReflectivity / std::sqrt(beam.wedgePath);
    return std::abs(beam.angle) < 1e-9 ? spread(plate.backWallReflectivity, plate.thickness) : 0.0;
}

double holeEcho(const PlateSetup& plate, double path)
{
    const double length = std::max(path, 1.0);
    return plate.holeReflectivity * std::exp(-plate.attenuation * length) / std::sqrt(length);
}

// The TOFD pair's path by straight rays from the transmitter (half the separation behind
// the position) to a point and on to the receiver (half the separation ahead).
double pitchCatch(const PlateSetup& plate, double p, double x, double depth)
{
    return std::hypot(x - (p - plate.probeSeparation / 2.0), depth) + std::hypot(p + plate.probeSeparation / 2.0 - x, depth);
}

// One axis of a picture as its ruler reads it: a pixel's value at its middle, read off the
// ruler at that share of the picture, whether the ruler's values fall evenly or not, and
// the unit the ruler labels it with.
struct Axis
{
    QPointer<hmi::views2d::ScaleBar> ruler;
    int pixels = 0;
    int unit = -1;
    // No number where the ruler reads none.
    double valueAt(double pixel) const
    {
        double value = std::numeric_limits<double>::quiet_NaN();
        if (ruler)
            ruler->valueAtShare((pixel + 0.5) / pixels, value);
        return value;
    }
    double pixelOf(double value) const
    {
        double share = std::numeric_limits<double>::quiet_NaN();
        if (ruler)
            ruler->shareOfValue(value, share);
        return share * pixels - 0.5;
    }
    int columnOf(double value) const
    {
        const double pixel = pixelOf(value);
        return std::isfinite(pixel) ? std::clamp(int(std::lround(pixel)), 0, pixels - 1) : 0;
    }
    // The span of a pixel over the whole picture, and of the pixel at that place.
    double perPixel() const { return std::abs(valueAt(pixels - 0.5) - valueAt(-0.5)) / pixels; }
    double perPixelAt(double pixel) const { return std::abs(valueAt(pixel + 0.5) - valueAt(pixel - 0.5)); }
};

std::optional<Axis> axisOf(const ViewFrame& frame, bool horizontal, int pixels)
{
    const ViewLayoutItem::Ruler first = horizontal ? ViewLayoutItem::BottomRuler : ViewLayoutItem::LeftRuler;
    const ViewLayoutItem::Ruler second = horizontal ? ViewLayoutItem::TopRuler : ViewLayoutItem::RightRuler;
    const Axis axis{shownRuler(frame, {first, second}), pixels, -1};
    if (!axis.ruler || !(axis.perPixel() > 0.0))
        return std::nullopt;
    return Axis{axis.ruler, pixels, axis.ruler->unit()};
}

// A picture as the magnitudes its palette shows (PaletteScale::magnitude), pixel by pixel;
// -1 where a pixel has no colour of
// the palette (rulers' lines, cursors, labels) or the background's.
struct Strengths
{
    int width = 0;
    int height = 0;
    std::vector<double> values;
    double at(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? -1.0 : values[size_t(y) * size_t(width) + size_t(x)];
    }
};

Strengths strengthsOf(const QImage& picture, PaletteScale& palette, std::optional<QRgb> background)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    Strengths s{image.width(), image.height(), {}};
    s.values.reserve(size_t(s.width) * size_t(s.height));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            s.values.push_back(background && pixel == *background ? -1.0 : palette.magnitude(pixel));
        }
    return s;
}

double median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0.0; }), values.end());
    if (values.empty())
        return -1.0;
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The strengths down a band of columns, a column's mean over the band at each row, each
// row's the mean of the rows within reach: a pulse's lobes (the samples' sign changes
// every half period) merge into its envelope, whose peak is the echo's time.
std::vector<double> bandProfile(const Strengths& s, int from, int to, int reach)
{
    std::vector<double> rows(size_t(std::max(s.height, 0)), -1.0);
    for (int y = 0; y < s.height; ++y) {
        double sum = 0.0;
        int count = 0;
        for (int x = std::max(from, 0); x <= std::min(to, s.width - 1); ++x)
            for (int r = std::max(0, y - reach); r <= std::min(s.height - 1, y + reach); ++r)
                if (s.at(x, r) >= 0.0) {
                    sum += s.at(x, r);
                    ++count;
                }
        if (count > 0)
            rows[size_t(y)] = sum / count;
    }
    return rows;
}

// The echo along a line of pixels (a profile's indices are pixels): the strongest local
// maximum between from and to, the middle of its run of equal pixels (a position's cell
// several pixels wide is such a run; a saturated echo, the middle of its runs), and the profile's
// median, which the echo must stand out of. A local maximum, not the strongest pixel: at
// the search's ends the slope of a stronger echo nearby is no echo.
struct Peak
{
    double pixel = -1.0;
    double strength = -1.0;
    double background = -1.0;
    bool standsOut() const { return pixel >= 0.0 && strength > background; }
};

Peak peakOf(const std::vector<double>& profile, int from, int to)
{
    Peak peak;
    peak.background = median(profile);
    const int size = int(profile.size());
    from = std::max(from, 0);
    to = std::min(to, size - 1);
    for (int start = from; start <= to;) {
        int end = start;
        while (end + 1 < size && profile[size_t(end + 1)] == profile[size_t(start)])
            ++end;
        int first = start;
        while (first > 0 && profile[size_t(first - 1)] == profile[size_t(start)])
            --first;
        const double value = profile[size_t(start)];
        const bool higher = (first == 0 || profile[size_t(first - 1)] < value)
                            && (end == size - 1 || profile[size_t(end + 1)] < value);
        if (higher && value > peak.strength) {
            peak.pixel = 0.5 * (first + end);
            peak.strength = value;
        }
        start = end + 1;
    }
    // An echo the palette saturates shows each cycle of its carrier at the top: the runs
    // of the strongest value are its cycles, and the envelope's middle lies midway between
    // the first and the last of them.
    if (peak.strength >= 1.0) {
        int first = -1;
        int last = -1;
        for (int i = from; i <= to; ++i)
            if (profile[size_t(i)] >= peak.strength) {
                first = first < 0 ? i : first;
                last = i;
            }
        peak.pixel = 0.5 * (first + last);
    }
    return peak;
}

// The centroid of the blob of strong pixels nearest a place: the pixels within the radii
// whose strength lies in the upper half between the part's median and its strongest, the
// one nearest the place and those joined to it. (-1, -1) without one, or when the strongest
// is not ten times the median (noise).
QPointF blobCentroid(const Strengths& s, QPointF centre, double radiusX, double radiusY)
{
    const QRect part(int(centre.x() - radiusX), int(centre.y() - radiusY), int(2 * radiusX) + 1, int(2 * radiusY) + 1);
    std::vector<double> inside;
    double strongest = -1.0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            inside.push_back(s.at(x, y));
            strongest = std::max(strongest, s.at(x, y));
        }
    // Nothing but noise near the place: no echo.
    const double background = median(inside);
    if (strongest < 0.0 || strongest < 10.0 * background)
        return QPointF(-1, -1);
    const double level = 0.5 * (background + strongest);
    QPoint nearest(-1, -1);
    double nearestDistance = 0.0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const double distance = std::hypot((x - centre.x()) / radiusX, (y - centre.y()) / radiusY);
            if (s.at(x, y) >= level && (nearest.x() < 0 || distance < nearestDistance)) {
                nearest = QPoint(x, y);
                nearestDistance = distance;
            }
        }
    std::vector<QPoint> todo{nearest};
    QSet<QPair<int, int>> seen{{nearest.x(), nearest.y()}};
    double sx = 0.0;
    double sy = 0.0;
    int count = 0;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        sx += p.x();
        sy += p.y();
        ++count;
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + step;
            if (part.contains(q) && !seen.contains({q.x(), q.y()}) && s.at(q.x(), q.y()) >= level) {
                seen.insert({q.x(), q.y()});
                todo.push_back(q);
            }
        }
    }
    return QPointF(sx / count, sy / count);
}

// The value a law's place on a laws' ruler reads: its angle on a ruler of degrees, else
// its number counted from 1, as the ruler labels the laws.
double lawValue(const Axis& axis, const Beam& beam, int law)
{
    return axis.unit == hmi::Degrees ? beam.angle : double(law + 1);
}

// A time of the recording on a ruler of time (us) or of sound path (mm: half the
// round trip's path at the wave's velocity).
double timeValue(const Axis& axis, double time, double velocity)
{
    return axis.unit == hmi::LengthMm ? time * velocity / 2.0 : time;
}

} // namespace

class TestInspectorHoles : public WholeProgramTest
{
    Q_OBJECT

    // The window of the recording the rows look at now: each recording is opened once for
    // all its views.
    QString m_run;
    VorlanMainWindow* m_window = nullptr;
    QList<ViewFrame> m_frames;

    bool openOnce(const QString& run, int views)
    {
        if (run == m_run && m_window)
            return true;
        closeAllWindows();
        m_run = run;
        m_window = openRecording(runFile(run, "vldata"));
        if (!m_window)
            return false;
        m_frames = waitForViews(m_window, views);
        return m_frames.size() == views;
    }

    std::optional<ViewFrame> frameOf(int type) const
    {
        for (const ViewFrame& frame : m_frames)
            if (frame.typeCode == type)
                return frame;
        return std::nullopt;
    }

    // Steps the cursor a view follows to a frame as a user does: the frame typed into the
    // bar under the view that steps the scan position (another view's when it has none).
    // False without such a bar, or when the view's cursor did not go there.
    bool stepTo(const ViewFrame& shown, int frame)
    {
        const auto bar = [](const ViewFrame& view) {
            return barOf(view, QStringLiteral("yIndex"), QStringLiteral("Scan position - "));
        };
        hmi::app::AnalysisBar* own = bar(shown);
        for (const ViewFrame& view : m_frames)
            if (!own)
                own = bar(view);
        if (!own)
            return false;
        typeInto(own, frame);
        hmi::param::ParamSysLocker locker;
        hmi::model::CursorNode* cursor = shown.view->boundCursorNode();
        hmi::model::CursorMeasurements* point = cursor ? cursor->point(0) : nullptr;
        return point && point->yIndex->value() == frame;
    }

    // The picture of the view as the magnitudes its palette shows, and its rulers' axes.
    struct Shown
    {
        bool changed = true;
        QImage picture;
        Strengths strengths;
        std::optional<Axis> across;
        std::optional<Axis> along;
    };
    // A sector view's background (its picture's corner, outside the fan) is no data.
    // A picture that must change (a view that follows the stepped cursor) is waited for
    // until it differs from the one before.
    Shown shown(const ViewFrame& frame, const QString& name, bool fan = false, const QImage& before = QImage())
    {
        const bool changed =
            before.isNull() || QTest::qWaitFor([&] { return frame.widget->grab().toImage() != before; }, stepTimeoutMs);
        const QImage picture = settledPicture(frame);
        keepPicture(frame.frame->grab().toImage(), name);
        hmi::views2d::ColourScaleBar* scale = frame.frame->viewItem() ? frame.frame->viewItem()->colourScale() : nullptr;
        Shown s;
        s.changed = changed;
        if (!scale)
            return s;
        std::optional<QRgb> background;
        if (fan)
            background = picture.convertToFormat(QImage::Format_RGB32).pixel(picture.width() - 1, picture.height() - 1);
        // The palette's own colours: the scale's strip shows them under its handles, which
        // cover most of them while the palette spans a tenth of the range.
        PaletteScale palette(scale->gradientStops());
        s.strengths = strengthsOf(picture, palette, background);
        s.picture = picture;
        s.across = axisOf(frame, true, picture.width());
        s.along = axisOf(frame, false, picture.height());
        return s;
    }

private slots:
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            closeAllWindows();
            m_run.clear();
            m_window = nullptr;
        }
    }

    // Each view of each recording's acquisition layout shows the four holes' echoes where
    // the plate's description puts them on its rulers.
    void viewsShowTheHoles_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("views");
        QTest::addColumn<int>("type");
        // Rows of one recording follow each other: it is opened once for them.
        QTest::newRow("sectorial C-scan") << "sectorial" << 4 << 7;
        QTest::newRow("sectorial B-scan") << "sectorial" << 4 << 2;
        QTest::newRow("sectorial true geometry") << "sectorial" << 4 << 0;
        QTest::newRow("linear C-scan") << "linear" << 3 << 7;
        QTest::newRow("linear B-scan") << "linear" << 3 << 2;
        QTest::newRow("conventional B-scan") << "conventional" << 2 << 8;
        QTest::newRow("tofd") << "tofd" << 2 << 31;
    }
    void viewsShowTheHoles()
    {
        QFETCH(QString, run);
        QFETCH(int, views);
        QFETCH(int, type);
        QVERIFY2(openOnce(run, views), qPrintable(boxes().join(QLatin1Char('\n'))));
        const std::optional<ViewFrame> frame = frameOf(type);
        QVERIFY(frame);
        const PlateSetup plate = plateOf(run);
        const std::vector<Beam> beams = beamsOf(plate);
        const int laws = int(beams.size());
        QStringList misplaced;
        QStringList deeper;
        int checked = 0;

        if (type == 7) {
            // Across, the scan positions; along, the laws, a band each. Every law meets
            // each hole at the position its own ray runs through the hole's centre: the
            // echo's row is a slanted line of the law's crossings, within a scan step.
            const Shown s = shown(*frame, run + QStringLiteral("-cscan"));
            QVERIFY(s.across && s.along);
            QCOMPARE(s.across->unit, int(hmi::LengthMm));
            for (int law = 0; law < laws; ++law) {
                const Beam& beam = beams[size_t(law)];
                // The laws' ruler reads the first and last laws' values at the picture's ends,
                // their bands' outer edges: a quarter of a law inwards stays in the band.
                const double lawStep = laws > 1 ? (lawValue(*s.along, beams.back(), laws - 1)
                                                   - lawValue(*s.along, beams.front(), 0)) / (laws - 1)
                                                : 0.0;
                const double inwards = law < laws / 2 ? 0.25 * lawStep : law > laws / 2 ? -0.25 * lawStep : 0.0;
                const int y = s.along->columnOf(lawValue(*s.along, beam, law) + inwards);
                std::vector<double> row;
                for (int x = 0; x < s.strengths.width; ++x)
                    row.push_back(s.strengths.at(x, y));
                for (size_t hole = 0; hole < plate.holes.size(); ++hole) {
                    const double at = crossingPosition(beam, plate.holes[hole]);
                    // The C-scan holds each position's strongest sample: a hole's echo that
                    // does not stand out of what every position holds (the wedge's interface,
                    // the back wall) by five times the noise's deviation does not show; two
                    // crossings less than two steps apart merge into one echo; a crossing off
                    // the recording is not in the picture.
                    const double echo = holeEcho(plate, pathToHole(plate, beam, plate.holes[hole], at));
                    double apart = 1e9;
                    for (size_t other = 0; other < plate.holes.size(); ++other)
                        if (other != hole)
                            apart = std::min(apart, std::abs(crossingPosition(beam, plate.holes[other]) - at));
                    if (at < plate.positionStep || at > plate.positionOf(plate.positions - 2)
                        || echo - steadyEcho(plate, beam) < 5.0 * plate.noise || apart < 2.0 * plate.positionStep)
                        continue;
                    ++checked;
                    // The search reaches three steps either way, short of halfway to the
                    // next hole's crossing on the law.
                    const double reach = std::min(3.0 * plate.positionStep, 0.5 * apart) / s.across->perPixel();
                    const Peak peak = peakOf(row, int(s.across->pixelOf(at) - reach), int(s.across->pixelOf(at) + reach));
                    const double found = s.across->valueAt(peak.pixel);
                    if (!peak.standsOut() || std::abs(found - at) > plate.positionStep)
                        misplaced << QStringLiteral("law %1, hole %2: crossing at %3 mm, echo at %4 mm (%5 over %6)")
                                         .arg(law).arg(hole).arg(at).arg(found).arg(peak.strength).arg(peak.background);
                }
            }
        } else if (type == 2 || type == 0 || type == 8) {
            // The B-scan and the sector view show one frame, every law: the cursor is
            // stepped to the frame where the middle law's ray runs through the hole (within
            // half a step). The B-scan along the scan shows every frame of its one law side
            // by side. The echo lies on that law at its sound path to the hole's near face
            // from that frame.
            const int law = laws / 2;
            const Beam& beam = beams[size_t(law)];
            QImage before = settledPicture(*frame);
            for (size_t hole = 0; hole < plate.holes.size(); ++hole) {
                const int position = int(std::lround(crossingPosition(beam, plate.holes[hole]) / plate.positionStep));
                if (type != 8)
                    QVERIFY2(stepTo(*frame, position), qPrintable(QStringLiteral("the cursor did not step to frame %1").arg(position)));
                const double path = pathToHole(plate, beam, plate.holes[hole], plate.positionOf(position));
                const double time = 2.0 * path / beam.velocity;
                ++checked;
                if (type == 2 || type == 8) {
                    // Across, the laws (one band each) or the scan positions; along, the time
                    // in the part from each law's exit point, where its window starts (the
                    // wedge's delay taken off).
                    const Shown s = shown(*frame, QStringLiteral("%1-bscan-hole-%2").arg(run).arg(hole));
                    QVERIFY(s.along);
                    QVERIFY2(s.along->unit == hmi::TimeUs || s.along->unit == hmi::LengthMm,
                             qPrintable(QStringLiteral("the B-scan's sample axis reads unit %1").arg(s.along->unit)));
                    // One law fills the whole width and its ruler reads no span; a third of
                    // the law's band, or of the scan step, either side of its middle is read.
                    if (type == 8)
                        QVERIFY(s.across);
                    const int x = type == 8 ? s.across->columnOf(plate.positionOf(position))
                                  : laws == 1 || !s.across ? s.strengths.width / 2
                                                           : s.across->columnOf(lawValue(*s.across, beam, law));
                    const int band = type == 8 ? std::max(1, int(plate.positionStep / 3.0 / s.across->perPixel()))
                                               : s.strengths.width / laws / 3;
                    // The pulse (a Gaussian window of sigma pulseWidth) peaks at the echo's time,
                    // its lobes merged over a quarter period; a pulse width is the tolerance,
                    // and the search reaches the other echoes of the law (the next hole, the
                    // back wall) at no time.
                    const double quarter = timeValue(*s.along, 0.25 / plate.frequency, beam.velocity);
                    const std::vector<double> column =
                        bandProfile(s.strengths, x - band, x + band, int(quarter / s.along->perPixel()));
                    const double tolerance = timeValue(*s.along, plate.pulseWidth, beam.velocity);
                    const double reach = 6.0 * tolerance / s.along->perPixel();
                    // A law at 0 degrees sees the back wall at every frame: the sample axis
                    // reads its time whatever frame the picture shows.
                    if (std::abs(beam.angle) < 1e-9) {
                        const double wall = timeValue(*s.along, 2.0 * plate.thickness / beam.velocity, beam.velocity);
                        const Peak peak = peakOf(column, int(s.along->pixelOf(wall) - reach), int(s.along->pixelOf(wall) + reach));
                        const double found = s.along->valueAt(peak.pixel);
                        QVERIFY2(peak.standsOut() && std::abs(found - wall) <= tolerance,
                                 qPrintable(QStringLiteral("the back wall expected at %1, shown at %2").arg(wall).arg(found)));
                    }
                    const double expected = timeValue(*s.along, time, beam.velocity);
                    const Peak peak = peakOf(column, int(s.along->pixelOf(expected) - reach),
                                             int(s.along->pixelOf(expected) + reach));
                    const double found = s.along->valueAt(peak.pixel);
                    if (!peak.standsOut() || std::abs(found - expected) > tolerance)
                        misplaced << QStringLiteral("frame %1, law %2, hole %3: echo expected at %4, shown at %5 (%6 over %7)")
                                         .arg(position).arg(law).arg(hole).arg(expected).arg(found)
                                         .arg(peak.strength).arg(peak.background);
                } else {
                    // The part in true geometry: across, the distance along the plate from the
                    // wedge's back, its length behind the probe's reference; along, the depth
                    // below the surface. The echo lies on the law's ray at its sound path:
                    // within one law's spacing there (its angle step at that path) across the
                    // beams, and at its depth within the pulse width's path and a pixel.
                    const Shown s = shown(*frame, QStringLiteral("%1-sector-hole-%2").arg(run).arg(hole), true, before);
                    before = s.picture;
                    QVERIFY2(s.changed, qPrintable(QStringLiteral("the true-geometry view never left its picture for frame %1")
                                                       .arg(position)));
                    QVERIFY(s.across && s.along);
                    QCOMPARE(s.across->unit, int(hmi::LengthMm));
                    QCOMPARE(s.along->unit, int(hmi::LengthMm));
                    const double beta = radians(beam.angle);
                    const QPointF expected(plate.wedgeLength + beam.exit + path * std::sin(beta), path * std::cos(beta));
                    const QPointF pixel(s.across->pixelOf(expected.x()), s.along->pixelOf(expected.y()));
                    // The echo is saturated over a few laws around its own: a blob.
                    const double radius = 4.0;
                    const QPointF blob = blobCentroid(s.strengths, pixel, radius / s.across->perPixel(),
                                                      radius / s.along->perPixel());
                    QVERIFY2(blob.x() >= 0.0, qPrintable(QStringLiteral("frame %1: no echo near hole %2").arg(position).arg(hole)));
                    const QPointF found(s.across->valueAt(blob.x()), s.along->valueAt(blob.y()));
                    const QPointF off = found - expected;
                    const double acrossBeams = off.x() * std::cos(beta) - off.y() * std::sin(beta);
                    const double spacing = path * radians(plate.angleStep);
                    const double depthTolerance = plate.pulseWidth * beam.velocity / 2.0 + s.along->perPixel();
                    if (std::abs(acrossBeams) > spacing)
                        misplaced << QStringLiteral("frame %1, hole %2: echo expected at (%3, %4) mm, shown at (%5, %6), "
                                                    "%7 mm across the beams")
                                         .arg(position).arg(hole).arg(expected.x()).arg(expected.y())
                                         .arg(found.x()).arg(found.y()).arg(acrossBeams);
                    if (std::abs(off.y()) > depthTolerance)
                        deeper << QStringLiteral("frame %1, hole %2: echo expected %3 mm deep, shown %4 mm deep, "
                                                 "%5 mm along the beam")
                                      .arg(position).arg(hole).arg(expected.y()).arg(found.y())
                                      .arg(off.x() * std::sin(beta) + off.y() * std::cos(beta));
                }
            }
        } else if (type == 31) {
            // Across, the pair's positions; along, the depth below the scanned surface that
            // the pair reads an arrival at: the depth of the point midway between the probes
            // whose straight rays have the arrival's path. The lateral wave reads 0 and the
            // back wall the plate's thickness at every position; each hole's two tips (its
            // top and bottom) diffract along their straight rays' path, which reads the tip's
            // own depth, the hole's depth less or more its radius, with the pair over the
            // hole and deeper off it. Each arrival is read at the position where it lies
            // farthest from every other one (the lateral wave, the back wall, the holes' tips),
            // and the depth it must read there is worked out from its path.
            const Shown s = shown(*frame, run + QStringLiteral("-tofd"));
            QVERIFY(s.across && s.along);
            QCOMPARE(s.across->unit, int(hmi::LengthMm));
            QCOMPARE(s.along->unit, int(hmi::LengthMm));
            const double velocity = plate.longitudinalVelocity;
            const double separation = plate.probeSeparation;
            const double lateralWave = separation / velocity;
            const auto arrivals = [&](double p) {
                std::vector<double> times{lateralWave, pitchCatch(plate, p, p, plate.thickness) / velocity};
                for (const auto& hole : plate.holes)
                    for (const double sign : {-1.0, 1.0})
                        times.push_back(pitchCatch(plate, p, hole.x, hole.depth + sign * plate.holeRadius()) / velocity);
                return times;
            };
            // The midway point at depth z has the path 2 sqrt((S/2)^2 + z^2); a shorter path
            // than the separation has no depth: before the lateral wave the ruler reads 0.
            const auto depthAt = [&](double time) {
                const double path = time * velocity;
                return path > separation ? 0.5 * std::sqrt(path * path - separation * separation) : 0.0;
            };
            // The picture's rows are the trace's samples, evenly in time: a time before the
            // lateral wave, where the ruler reads 0 throughout, lies as far above the wave's
            // row as the time as far after the wave lies below it.
            const auto rowOf = [&](double time) {
                if (time >= lateralWave)
                    return s.along->pixelOf(depthAt(time));
                return 2.0 * s.along->pixelOf(0.0) - s.along->pixelOf(depthAt(2.0 * lateralWave - time));
            };
            const auto gapAt = [&](const std::vector<double>& times, const std::vector<size_t>& read) {
                double gap = 1e9;
                for (const size_t k : read)
                    for (size_t other = 0; other < times.size(); ++other)
                        if (other != k)
                            gap = std::min(gap, std::abs(times[other] - times[k]));
                return gap;
            };
            // The envelope of a pulse peaks at its arrival; its magnitude's mean over a whole
            // period (half a period either way) follows the envelope, which no lobe of the
            // carrier outweighs. A quarter period either way in depth at that place, and the
            // pixel's depth there, is the tolerance; the search reaches half the way to the
            // nearest other arrival (the tips are read where they lie farthest apart: over
            // their hole the pulses of a shallow hole's two tips merge into one).
            const double quarter = 0.25 / plate.frequency;
            std::vector<std::vector<size_t>> reads{{0}, {1}};
            for (size_t hole = 0; hole < plate.holes.size(); ++hole)
                reads.push_back({2 + 2 * hole, 3 + 2 * hole});
            const QStringList names{QStringLiteral("lateral wave"), QStringLiteral("back wall")};
            for (const std::vector<size_t>& read : reads) {
                int best = 1;
                double bestGap = -1.0;
                for (int p = 1; p < plate.positions - 1; ++p) {
                    const double gap = gapAt(arrivals(plate.positionOf(p)), read);
                    if (gap > bestGap) {
                        bestGap = gap;
                        best = p;
                    }
                }
                const std::vector<double> times = arrivals(plate.positionOf(best));
                // The position's cell, a third of a step either side of its middle.
                const int x = s.across->columnOf(plate.positionOf(best));
                const int cell = int(plate.positionStep / 3.0 / s.across->perPixel());
                for (const size_t k : read) {
                    ++checked;
                    const double time = times[k];
                    const double expected = depthAt(time);
                    const double row = rowOf(time);
                    const double tolerance = std::max(depthAt(time + quarter) - expected, expected - depthAt(time - quarter))
                                             + s.along->perPixelAt(row);
                    const std::vector<double> column =
                        bandProfile(s.strengths, x - cell, x + cell, int(std::abs(rowOf(time + 2.0 * quarter) - row)));
                    const Peak peak = peakOf(column, int(std::floor(rowOf(time - bestGap / 2.0))),
                                             int(std::ceil(rowOf(time + bestGap / 2.0))));
                    const double found = s.along->valueAt(peak.pixel);
                    const QString name = k < 2 ? names[int(k)]
                                               : QStringLiteral("hole %1, %2 tip").arg((k - 2) / 2)
                                                     .arg(k % 2 ? QStringLiteral("lower") : QStringLiteral("upper"));
                    if (!peak.standsOut() || !(std::abs(found - expected) <= tolerance))
                        misplaced << QStringLiteral("position %1, %2: expected %3 mm deep (within %4), shown %5 mm deep "
                                                    "(%6 over %7)")
                                         .arg(best).arg(name).arg(expected).arg(tolerance).arg(found)
                                         .arg(peak.strength).arg(peak.background);
                }
            }
        }
        QVERIFY2(checked >= int(plate.holes.size()), qPrintable(QStringLiteral("%1 echoes checked").arg(checked)));
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(QLatin1Char('\n'))));
        QVERIFY2(deeper.isEmpty(), qPrintable(deeper.join(QLatin1Char('\n'))));
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorHoles)
#include "tst_inspectorholes.moc"

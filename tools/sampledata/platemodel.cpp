/*
 * Simulates the echoes a plate with side-drilled holes returns and lays them out as the unit data
 * file a recording replays. writeUnitData drives the work: for each position and law, echoes lists
 * arrival times and amplitudes, using the rays towards holes and wall, and renderAscan turns them
 * into noisy 16-bit samples. Ray times are one way and are doubled by echoes and lawWindowStart;
 * TOFD paths already run from transmitter to receiver. One NoiseSource serves the whole file, so
 * the order of the loops decides the bytes a seed gives.
 */
#include "tools/sampledata/platemodel.h"

#include "base/numeric.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace sampledata {

namespace {

constexpr double pi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * pi / 180.0;
}

double degrees(double radians)
{
    return radians * 180.0 / pi;
}

// The one-way time's derivative along the entry point: zero where Snell's law holds.
class EntryPointCondition : public hmi::RootFunction
{
public:
    EntryPointCondition(double centreX, double height, double wedgeVelocity, double targetX, double depth,
                        double partVelocity)
        : m_centreX(centreX)
        , m_height(height)
        , m_wedgeVelocity(wedgeVelocity)
        , m_targetX(targetX)
        , m_depth(depth)
        , m_partVelocity(partVelocity)
    {
    }
    // Each term is the sine of the ray's angle to the vertical divided by the velocity on that
    // side. At the centre's x the first term is zero, at the target's x the second is, so the two
    // ends of that interval have opposite signs and enclose the root.
    double operator()(double x) const override
    {
        const double inWedge = std::hypot(x - m_centreX, m_height);
        const double inPart = std::hypot(m_targetX - x, m_depth);
        return (x - m_centreX) / (m_wedgeVelocity * inWedge) - (m_targetX - x) / (m_partVelocity * inPart);
    }

private:
    double m_centreX, m_height, m_wedgeVelocity, m_targetX, m_depth, m_partVelocity;
};

// amplitude · exp(−αL) / √L over the one-way path L in the part.
double spread(const PlateSetup& setup, double reflectivity, double path)
{
    // The floor of 1 keeps the root from dividing by zero when a hole's path shrinks to nothing.
    const double length = std::max(path, 1.0);
    return reflectivity * std::exp(-setup.attenuation * length) / std::sqrt(length);
}

// A Gaussian in the angle between ray and law, with beamWidth in radians: one beam width off the
// axis leaves exp(-0.5), about 0.61, of the amplitude.
double directivity(const FocalLaw& law, double rayAngle)
{
    const double off = radians(rayAngle - law.angle) / law.beamWidth;
    return std::exp(-0.5 * off * off);
}

} // namespace

PlateSetup PlateSetup::defaults(ScanType type, bool small)
{
    PlateSetup setup;
    setup.scanType = type;
    if (type == ScanType::Linear || type == ScanType::Conventional) {
        // The back wall at 2T/cL = 8.4 µs lies well inside the window.
        setup.windowStart = 0.0;
        setup.samples = 1024;
    }
    if (type == ScanType::Tofd) {
        // From before the lateral wave (S / cL = 8.4 µs) to past the back wall
        // (2·√((S/2)² + T²) / cL = 11.9 µs).
        setup.windowStart = 5.0;
        setup.samples = 1024;
    }
    // Applied after the type's own window, which it leaves alone. The angle step matters only to
    // sectorial scans, since focalLaws reads it nowhere else.
    if (small) {
        setup.length = 80.0;
        setup.positions = 80;
        setup.holes = {{30.0, 5.0}, {40.0, 10.0}, {50.0, 15.0}, {60.0, 20.0}};
        setup.angleStep = 5.0;
    }
    return setup;
}

std::vector<FocalLaw> focalLaws(const PlateSetup& setup)
{
    std::vector<FocalLaw> laws;
    const double wavelength = setup.partVelocity() / setup.frequency;
    if (setup.scanType == ScanType::Sectorial) {
        // Both end angles count: 40 to 70 in steps of 5 gives 30 / 5 + 1 = 7 laws. The small
        // addition saves the last angle when the quotient comes out a hair below a whole number.
        const int count = int(std::floor((setup.lastAngle - setup.firstAngle) / setup.angleStep + 1e-9)) + 1;
        for (int k = 0; k < count; ++k) {
            FocalLaw law;
            law.angle = setup.firstAngle + k * setup.angleStep;
            law.centreX = setup.arrayCentreX;
            law.centreHeight = setup.wedgeHeight;
            law.firstElement = 0;
            law.elementCount = setup.elements;
            law.beamWidth = wavelength / (setup.elements * setup.pitch);
            laws.push_back(law);
        }
        return laws;
    }
    if (setup.scanType == ScanType::Conventional || setup.scanType == ScanType::Tofd) {
        // The one beam of the single element, straight down; the TOFD pair's one beam,
        // sent by the transmitter and heard by the receiver.
        FocalLaw law;
        law.elementCount = 1;
        law.beamWidth = wavelength / setup.elementSize;
        laws.push_back(law);
        return laws;
    }
    // The aperture moves by one element a law, so 64 elements with an aperture of 16 give 49 laws.
    // An aperture larger than the array gives none, which writeUnitData and positionsForDataSize
    // refuse.
    for (int first = 0; first + setup.apertureElements <= setup.elements; ++first) {
        FocalLaw law;
        law.angle = 0.0;
        // The aperture's middle measured from the array's middle. With 64 elements and an aperture
        // of 16, the first law lies at 7.5 - 31.5 = -24 pitches and the last, starting at element
        // 48, at +24.
        law.centreX = (first + 0.5 * (setup.apertureElements - 1) - 0.5 * (setup.elements - 1)) * setup.pitch;
        law.firstElement = first;
        law.elementCount = setup.apertureElements;
        law.beamWidth = wavelength / (setup.apertureElements * setup.pitch);
        laws.push_back(law);
    }
    return laws;
}

LawRay lawRay(const PlateSetup& setup, const FocalLaw& law)
{
    LawRay ray;
    ray.entryX = law.centreX;
    // Without a wedge the beam enters right at its centre, and the remaining fields keep their
    // initial values.
    if (law.centreHeight <= 0.0)
        return ray;
    // Snell's law taken backwards, from the refracted angle to the one in the wedge. With a
    // velocity ratio of 0.5, a law at 30 degrees has the sine 0.25 and an incidence of about 14.5
    // degrees. The clamp keeps asin from returning NaN.
    const double sine = setup.wedgeVelocity / setup.partVelocity() * std::sin(radians(law.angle));
    const double incidence = std::asin(std::clamp(sine, -1.0, 1.0));
    ray.incidence = degrees(incidence);
    ray.entryX = law.centreX + law.centreHeight * std::tan(incidence);
    ray.wedgeTime = law.centreHeight / (setup.wedgeVelocity * std::cos(incidence));
    return ray;
}

// Finds the fastest path from the law's centre to the hole, which need not follow the law's own
// angle; echoes weighs the difference through directivity. The time is one way.
FermatRay fermatRayToHole(const PlateSetup& setup, const FocalLaw& law, double probePosition,
                          const SideDrilledHole& hole)
{
    const double centreX = probePosition + law.centreX;
    const double height = law.centreHeight;
    const double velocity = setup.partVelocity();
    FermatRay ray;
    ray.entryX = centreX;
    // With no wedge, or the hole straight below the centre, the entry point is already known; in
    // the second case the search interval would also have no width.
    if (height > 0.0 && !hmi::fuzzyEqual(hole.x, centreX, 1e-12)) {
        const EntryPointCondition condition(centreX, height, setup.wedgeVelocity, hole.x, hole.depth, velocity);
        try {
            // The fastest entry point lies between the centre and the hole, whichever of them has
            // the smaller x, so these two bound the search.
            ray.entryX = hmi::findRootBrent(condition, std::min(centreX, hole.x), std::max(centreX, hole.x), 1e-9, 200);
        } catch (const std::logic_error& e) {
            throw std::runtime_error(std::string("no entry point towards a hole: ") + e.what());
        }
    }
    const double inWedge = std::hypot(ray.entryX - centreX, height);
    // The echo comes from the hole's near side, so the radius is taken off the distance to its
    // middle: 30 across and 40 down with a radius of 1 gives 49. The floor holds the path at zero
    // when the entry point falls inside the radius.
    ray.partPath = std::max(std::hypot(hole.x - ray.entryX, hole.depth) - setup.holeRadius(), 0.0);
    ray.time = inWedge / setup.wedgeVelocity + ray.partPath / velocity;
    ray.angle = degrees(std::atan2(hole.x - ray.entryX, hole.depth));
    return ray;
}

// The sum of both legs, so callers must not double it. A separation of 60 and a point midway at
// depth 40 give 50 + 50 = 100.
double pitchCatchPath(const PlateSetup& setup, double probePosition, double x, double depth)
{
    const double transmitter = probePosition - setup.probeSeparation / 2.0;
    const double receiver = probePosition + setup.probeSeparation / 2.0;
    return std::hypot(x - transmitter, depth) + std::hypot(receiver - x, depth);
}

namespace {

// The TOFD pair's arrivals: the lateral wave along the surface, the diffractions at each
// hole's top and bottom, the back wall's reflection midway; each spread over its whole
// path. The beams are wide enough to cover the plate between the probes: no directivity.
// The lower tip diffracts in the lateral wave's phase, the upper tip and the wall (a
// reflection off a softer medium) in the opposite one.
std::vector<Echo> pitchCatchEchoes(const PlateSetup& setup, double probePosition)
{
    const double velocity = setup.longitudinalVelocity;
    std::vector<Echo> found;
    const double surface = setup.probeSeparation;
    found.push_back({Echo::LateralWave, -1, surface / velocity, spread(setup, setup.lateralWaveAmplitude, surface)});
    for (size_t k = 0; k < setup.holes.size(); ++k) {
        const SideDrilledHole& hole = setup.holes[k];
        // The sign sets both the tip and its polarity: -1 is the upper tip, at the smaller depth,
        // and +1 the lower one.
        for (const double sign : {-1.0, 1.0}) {
            const double path = pitchCatchPath(setup, probePosition, hole.x, hole.depth + sign * setup.holeRadius());
            found.push_back({Echo::Hole, int(k), path / velocity, sign * spread(setup, setup.tipDiffraction, path)});
        }
    }
    const double wall = pitchCatchPath(setup, probePosition, probePosition, setup.thickness);
    found.push_back({Echo::BackWall, -1, wall / velocity, -spread(setup, setup.backWallReflectivity, wall)});
    return found;
}

} // namespace

std::vector<Echo> echoes(const PlateSetup& setup, const FocalLaw& law, double probePosition)
{
    // The pair has a single beam, so the law plays no part here.
    if (setup.scanType == ScanType::Tofd)
        return pitchCatchEchoes(setup, probePosition);
    std::vector<Echo> found;
    const LawRay own = lawRay(setup, law);
    if (law.centreHeight > 0.0) {
        const double wedgePath = own.wedgeTime * setup.wedgeVelocity;
        // The wedge path is above zero here because the height is; without a wedge there is no
        // interface echo and no division by a zero path.
        found.push_back({Echo::Interface, -1, 2.0 * own.wedgeTime, setup.interfaceReflectivity / std::sqrt(wedgePath)});
    }
    for (size_t k = 0; k < setup.holes.size(); ++k) {
        const FermatRay ray = fermatRayToHole(setup, law, probePosition, setup.holes[k]);
        found.push_back({Echo::Hole, int(k), 2.0 * ray.time,
                         spread(setup, setup.holeReflectivity, ray.partPath) * directivity(law, ray.angle)});
    }
    // Where the law's own ray meets the back wall; only a ray near the wall's normal returns.
    const double wallPath = setup.thickness / std::cos(radians(law.angle));
    // A slanted law meets the wall after thickness / cos(angle): 25 at 60 degrees gives 50.
    // Comparing the law's angle with 0 leaves a straight law its full wall echo and fades it for
    // steeper ones.
    found.push_back({Echo::BackWall, -1, 2.0 * (own.wedgeTime + wallPath / setup.partVelocity()),
                     spread(setup, setup.backWallReflectivity, wallPath) * directivity(law, 0.0)});
    return found;
}

std::uint64_t NoiseSource::nextBits()
{
    // SplitMix64.
    m_state += 0x9E3779B97F4A7C15ULL;
    // The mixing works on a copy: the state itself only advances by the constant, so a seed fixes
    // the whole sequence.
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The result lies above 0 and reaches 1 at most: the shifted bits run from 0 to 2^53 - 1, and one
// is added before scaling.
double NoiseSource::nextUniform()
{
    // 53 bits, shifted off zero so that the logarithm is finite.
    return (double(nextBits() >> 11) + 1.0) * (1.0 / 9007199254740992.0);
}

// The Box-Muller method makes two independent normal values from two uniform ones. The second is
// kept for the next call, so fresh bits are drawn only on every other call.
double NoiseSource::nextGaussian()
{
    if (m_hasSpare) {
        m_hasSpare = false;
        return m_spare;
    }
    const double radius = std::sqrt(-2.0 * std::log(nextUniform()));
    const double phase = 2.0 * pi * nextUniform();
    m_spare = radius * std::sin(phase);
    m_hasSpare = true;
    return radius * std::cos(phase);
}

// The window opens windowStart after the echo from the wedge's underside, because the round trip
// through the wedge is added for each law.
double lawWindowStart(const PlateSetup& setup, const FocalLaw& law)
{
    return 2.0 * lawRay(setup, law).wedgeTime + setup.windowStart;
}

void renderAscan(const PlateSetup& setup, double windowStart, const std::vector<Echo>& found, NoiseSource& noise,
                 qint16* samples)
{
    const int count = setup.samples;
    std::vector<double> signal(size_t(count), 0.0);
    const double period = setup.samplePeriod();
    // At five pulse widths the envelope has fallen to exp(-12.5), about 4e-6, so cutting the pulse
    // there leaves no visible step.
    const double reach = 5.0 * setup.pulseWidth;
    for (const Echo& echo : found) {
        // Amplitudes are fractions of full scale; echoes worth less than a hundredth of a count
        // are skipped, since rounding would lose them.
        if (std::fabs(echo.amplitude) * fullScaleCounts < 0.01)
            continue;
        // The bounds keep the pulse inside the window. With a period of 0.01, a window from 5, an
        // echo at 8 and a reach of 0.5, samples 250 to 350 are touched; an echo wholly outside
        // gives first > last and adds nothing.
        const int first = std::max(0, int(std::ceil((echo.time - reach - windowStart) / period)));
        const int last = std::min(count - 1, int(std::floor((echo.time + reach - windowStart) / period)));
        for (int i = first; i <= last; ++i) {
            const double t = windowStart + i * period - echo.time;
            const double window = t / setup.pulseWidth;
            signal[size_t(i)] += echo.amplitude * std::exp(-0.5 * window * window)
                * std::sin(2.0 * pi * setup.frequency * t);
        }
    }
    for (int i = 0; i < count; ++i) {
        // One noise value is drawn for each sample even when the noise level is zero, so the level
        // does not shift the sequence for later A-scans.
        const double value = (signal[size_t(i)] + setup.noise * noise.nextGaussian()) * fullScaleCounts;
        samples[i] = qint16(std::lround(std::clamp(value, -double(fullScaleCounts), double(fullScaleCounts))));
    }
}

// Byte offset of one law's row. After the 12-byte header come frames of 2N - 1 rows for N laws,
// and the laws fill the last N of them: with 7 laws, law 0 is row 6 of 13. Position p lies in
// frame p + 1 and the last position wraps to frame 0, so with 80 positions, position 79 is the
// first frame.
qint64 unitDataOffset(const PlateSetup& setup, int position, int law)
{
    const qint64 laws = qint64(focalLaws(setup).size());
    const qint64 rows = 2 * laws - 1;
    const qint64 frameBytes = rows * setup.samples * 2;
    const qint64 frame = (position + 1) % setup.positions;
    return 12 + frame * frameBytes + (laws - 1 + law) * setup.samples * 2;
}

// Counts the positions whose law rows fill the given bytes, but no fewer than the setup has; 0
// means it cannot be done. With 7 laws of 1024 samples a position takes 14336 bytes, so a million
// bytes needs 70 positions, raised to 80 if the setup already has 80.
int positionsForDataSize(const PlateSetup& setup, double bytes)
{
    const qint64 laws = qint64(focalLaws(setup).size());
    const double perPosition = double(laws * setup.samples * 2);
    if (laws < 1 || setup.samples < 1 || !std::isfinite(bytes) || bytes < 0.0)
        return 0;
    const double positions = std::max(double(setup.positions), std::ceil(bytes / perPosition));
    // The unit data file holds 2·laws − 1 rows a frame and one frame more than positions.
    const double unitBytes = 12.0 + double((2 * laws - 1) * setup.samples * 2) * (positions + 1.0);
    // The sizes stay in double up to this test, so a huge request is refused before the conversion
    // to int could overflow.
    return unitBytes > double(INT_MAX) ? 0 : int(positions);
}

void writeUnitData(const PlateSetup& setup, std::uint64_t seed, QIODevice& out)
{
    const std::vector<FocalLaw> laws = focalLaws(setup);
    const int lawCount = int(laws.size());
    const int rows = 2 * lawCount - 1;
    const qint64 frameBytes = qint64(rows) * setup.samples * 2;
    const qint64 total = 12 + frameBytes * (setup.positions + 1);
    // Checked before the first write, so a setup that is refused leaves the device untouched.
    if (lawCount < 1 || setup.samples < 1 || setup.positions < 1 || total > qint64(INT_MAX))
        throw std::runtime_error("the unit data file would be empty or too large");
    // Seeks before each write because the frames do not come in file order, so the device must
    // allow random access. A short write counts as a failure.
    const auto put = [&out](qint64 offset, const QByteArray& bytes) {
        if (!out.seek(offset) || out.write(bytes) != bytes.size())
            throw std::runtime_error("the unit data file cannot be written");
    };
    QByteArray header(12, '\0');
    uchar* fields = reinterpret_cast<uchar*>(header.data());
    // Three little-endian 32-bit values: rows in a frame, samples in a row, and frames, which are
    // one more than the positions.
    qToLittleEndian<qint32>(rows, fields);
    qToLittleEndian<qint32>(setup.samples, fields + 4);
    qToLittleEndian<qint32>(setup.positions + 1, fields + 8);
    put(0, header);

    // One frame's bytes, its leading zero rows kept from frame to frame.
    QByteArray frame(int(frameBytes), '\0');
    const qint64 firstLaw = unitDataOffset(setup, 0, 0) - 12 - frameBytes;
    NoiseSource noise(seed);
    std::vector<qint16> ascan(size_t(setup.samples));
    for (int position = 0; position < setup.positions; ++position) {
        // The noise is drawn position by position and law by law; swapping the loops would change
        // the file for the same seed. Every law's row is rewritten for each position, so nothing
        // carries over in the reused frame.
        for (int law = 0; law < lawCount; ++law) {
            const FocalLaw& focal = laws[size_t(law)];
            renderAscan(setup, lawWindowStart(setup, focal), echoes(setup, focal, setup.positionOf(position)), noise,
                        ascan.data());
            uchar* target = reinterpret_cast<uchar*>(frame.data()) + firstLaw + qint64(law) * setup.samples * 2;
            for (int i = 0; i < setup.samples; ++i)
                qToLittleEndian<qint16>(ascan[size_t(i)], target + 2 * i);
        }
        const qint64 offset = unitDataOffset(setup, position, 0) - firstLaw;
        put(offset, frame);
        // Recorded frame 0 is replayed by the last position; the last recorded frame, never
        // replayed, holds the same position.
        if (offset == 12)
            put(12 + frameBytes * setup.positions, frame);
    }
}

// Runs the same writer into memory, so the bytes equal those written to a file for the same setup
// and seed.
QByteArray unitData(const PlateSetup& setup, std::uint64_t seed)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeUnitData(setup, seed, buffer);
    return buffer.data();
}

} // namespace sampledata

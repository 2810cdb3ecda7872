#pragma once
// The sample plate and its echoes: one parameter table (PlateSetup) that both the
// configuration and the echo model read, the focal laws it fires, the echo times by
// Fermat's principle through wedge and part, and the A-scans they give, with noise from
// a generator of the tool's own (the standard library's distributions differ between
// versions, and the sample files must not). Lengths in millimetres, times in
// microseconds, velocities in millimetres per microsecond, angles in degrees.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <vector>

namespace sampledata {

enum class ScanType { Sectorial, Linear, Conventional, Tofd };

struct SideDrilledHole
{
    double x = 0.0;     // along the plate, from its start
    double depth = 0.0; // of the hole's centre below the scanned surface
};

// Everything the sample is made of; the configuration and the model both read it.
struct PlateSetup
{
    ScanType scanType = ScanType::Sectorial;

    // The part.
    double thickness = 25.0;
    double length = 200.0;
    double longitudinalVelocity = 5.920;
    double shearVelocity = 3.240;
    double holeDiameter = 2.0;
    std::vector<SideDrilledHole> holes = {{40.0, 5.0}, {80.0, 10.0}, {120.0, 15.0}, {160.0, 20.0}};

    // The probe and its wedge. The wedge height is the array centre's height above the
    // part; a linear scan is made in contact (no wedge), and so is a conventional one, with
    // a single-element probe of elementSize, and a TOFD one with two such probes.
    int elements = 16;
    double pitch = 0.6;
    double frequency = 5.0; // MHz
    double wedgeAngle = 36.0;
    double wedgeVelocity = 2.330;
    double wedgeHeight = 8.0;
    // Where the array's middle lies along the plate from the probe's position: the
    // encoder's position is the wedge's reference point, its front edge (wedgeLength ahead
    // of its back), and the array sits up the slope behind it. The laws leave the wedge
    // some 12 to 15 mm behind its front.
    double arrayCentreX = -19.0;
    // The wedge block: its length along the beam and its height at the back. The block
    // holds the whole array and every law's exit point lies under it.
    double wedgeLength = 24.0;
    double wedgeBlockHeight = 14.0;
    double elementSize = 6.0;
    // The TOFD pair: the transmitter and the receiver facing each other along the plate,
    // their index points probeSeparation apart and centred on the probe's position.
    double probeSeparation = 50.0;

    // The laws: sectorial from firstAngle to lastAngle (shear, through the wedge); linear
    // an aperture of apertureElements stepped by one element at 0° (longitudinal).
    double firstAngle = 40.0;
    double lastAngle = 70.0;
    double angleStep = 1.0;
    int apertureElements = 8;

    // The acquisition: samples from windowStart into the part on at samplingRate (each
    // law's window delayed by its wedge's round trip, see lawWindowStart); positions along
    // one encoder axis from 0, positionStep apart.
    double samplingRate = 100.0; // MHz
    double windowStart = 0.0;
    int samples = 2200;
    double positionStep = 1.0;
    int positions = 200;

    // The echo model: reflectivities, attenuation (nepers per millimetre of sound path
    // in the part), pulse width (standard deviation of its Gaussian window) and the
    // noise's standard deviation, all amplitudes in fractions of full scale.
    double holeReflectivity = 1.0;
    double backWallReflectivity = 1.0;
    double interfaceReflectivity = 0.5;
    // TOFD: the lateral wave's amplitude along the surface, and the diffraction at each
    // tip of a hole (its top and its bottom), both before the spread over the path.
    double lateralWaveAmplitude = 1.0;
    double tipDiffraction = 0.3;
    double attenuation = 0.004;
    double pulseWidth = 0.15;
    double noise = 0.005;

    // The defaults for a scan type; small: few positions and laws, for tests.
    static PlateSetup defaults(ScanType type, bool small);

    bool inContact() const { return scanType != ScanType::Sectorial; }
    bool phasedArray() const { return scanType == ScanType::Sectorial || scanType == ScanType::Linear; }
    // The velocity of the part's wave mode: shear for the sectorial laws through the wedge,
    // longitudinal for every other scan.
    double partVelocity() const { return scanType == ScanType::Sectorial ? shearVelocity : longitudinalVelocity; }
    double samplePeriod() const { return 1.0 / samplingRate; }
    double holeRadius() const { return holeDiameter / 2.0; }
    double positionOf(int index) const { return double(index) * positionStep; }
};

// One focal law: the ray it steers, from the centre of its aperture.
struct FocalLaw
{
    double angle = 0.0;     // refracted angle in the part
    double centreX = 0.0;   // the aperture centre, from the probe's position along the plate
    double centreHeight = 0.0; // above the part (0 in contact)
    int firstElement = 0;
    int elementCount = 0;
    double beamWidth = 0.0; // radians: the directivity's standard deviation
};

std::vector<FocalLaw> focalLaws(const PlateSetup& setup);

// The law's own ray: where it enters the part, its incidence angle in the wedge (degrees)
// and its one-way time in the wedge.
struct LawRay
{
    double entryX = 0.0; // from the probe's position
    double incidence = 0.0;
    double wedgeTime = 0.0;
};
LawRay lawRay(const PlateSetup& setup, const FocalLaw& law);

// One echo of an A-scan: its round-trip time and amplitude (fraction of full scale).
struct Echo
{
    // A TOFD pair's hole echoes are the diffractions at its tips, top then bottom.
    enum Kind { Interface, Hole, BackWall, LateralWave };
    Kind kind = Hole;
    int hole = -1;
    double time = 0.0;
    double amplitude = 0.0;
};

// The least one-way time from the law's aperture centre to the nearest surface point of
// a hole, through the wedge and the part (the entry point found with Brent's root finder),
// and the refracted angle of that ray. Throws std::runtime_error when the finder fails.
struct FermatRay
{
    double time = 0.0;
    double entryX = 0.0;  // absolute, along the plate
    double angle = 0.0;   // refracted, degrees
    double partPath = 0.0; // millimetres in the part
};
FermatRay fermatRayToHole(const PlateSetup& setup, const FocalLaw& law, double probePosition,
                          const SideDrilledHole& hole);

// The echoes of one law at one probe position.
std::vector<Echo> echoes(const PlateSetup& setup, const FocalLaw& law, double probePosition);

// The TOFD pair's straight ray from the transmitter through the point (x along the plate,
// depth below the surface) to the receiver, the pair centred on the probe position:
// its length in millimetres (the lateral wave is that of the surface point under the
// pair's centre, the back wall's that of the wall's point there).
double pitchCatchPath(const PlateSetup& setup, double probePosition, double x, double depth);

// The noise: SplitMix64 draws, Box–Muller pairs.
class NoiseSource
{
public:
    explicit NoiseSource(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t nextBits();
    // Uniform in (0, 1].
    double nextUniform();
    // Standard normal.
    double nextGaussian();

private:
    std::uint64_t m_state;
    double m_spare = 0.0;
    bool m_hasSpare = false;
};

// Full scale of the signed 16-bit samples: amplitude 1 is this many counts. The
// instrument's samples span -16376 to 16376 (the grid's full scale is 16377); codes
// beyond belong to markers, which a recording of echoes never holds.
constexpr int fullScaleCounts = 16376;

// The time from the pulse of a law's first sample: the instrument delays each law by its
// wedge's round trip, so that every law's window starts windowStart into the part and a
// sample's sound path counts from the law's exit point.
double lawWindowStart(const PlateSetup& setup, const FocalLaw& law);

// Adds the echoes' pulses (Gaussian-windowed sines at the probe frequency) and noise to
// samples whose first lies windowStart from the pulse; then converts to counts, clipped at
// full scale.
void renderAscan(const PlateSetup& setup, double windowStart, const std::vector<Echo>& echoes, NoiseSource& noise,
                 qint16* samples);

// The unit data file a replay unit plays: a header of rows, columns and frames (32-bit,
// little-endian) and the frames. A run's frame k reads recorded frame (k + 1) mod
// (frames − 1) and channel c reads row rows / 2 + c; so rows = 2·laws − 1 (the first
// laws − 1 zero) and frames = positions + 1, recorded frame j holding position
// (j + positions − 1) mod positions. The noise is drawn position by position, law by law.
QByteArray unitData(const PlateSetup& setup, std::uint64_t seed);
// The same bytes written to out (open for writing and seekable), one frame at a time: the
// file never sits whole in memory. Throws std::runtime_error when out takes less than given.
void writeUnitData(const PlateSetup& setup, std::uint64_t seed, QIODevice& out);
// The positions, at least the setup's own, whose recorded samples alone fill the given
// bytes (the frames' headers only add to them); 0 when the unit data file they need would
// be too large.
int positionsForDataSize(const PlateSetup& setup, double bytes);
// Where the samples of a position's law start in that file.
qint64 unitDataOffset(const PlateSetup& setup, int position, int law);

} // namespace sampledata

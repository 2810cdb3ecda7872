#pragma once
// What the whole-program tests hold the program against, worked out here from the plate's
// description (the generator's parameter table) and the recording's bytes alone: where
// each law's own ray meets each hole, at which frame, sample and depth, and the samples
// the file holds there. Nothing of the program's geometry is used.

#include "tools/sampledata/platemodel.h"

#include "base/valuestore.h"

#include <QtEndian>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platetruth {

using sampledata::PlateSetup;
using sampledata::ScanType;

constexpr double pi = 3.14159265358979323846;
inline double radians(double degrees) { return degrees * pi / 180.0; }

// One law as the description gives it: its refracted angle and its aperture's centre
// from the probe's position along the plate, at the array's height above the part.
struct Law
{
    double angle = 0.0;
    double centreOffset = 0.0;
};

inline std::vector<Law> lawsOf(const PlateSetup& setup)
{
    std::vector<Law> laws;
    if (setup.scanType == ScanType::Sectorial) {
        for (double angle = setup.firstAngle; angle <= setup.lastAngle + 1e-9; angle += setup.angleStep)
            laws.push_back({angle, 0.0});
        return laws;
    }
    for (int first = 0; first + setup.apertureElements <= setup.elements; ++first)
        laws.push_back({0.0, (first + 0.5 * (setup.apertureElements - 1) - 0.5 * (setup.elements - 1)) * setup.pitch});
    return laws;
}

// Where a hole's echo lies for one law: the frame whose probe position puts the law's
// own ray through the hole's centre, the echo's round trip in the part there (from the
// law's entry point, where its window starts), its sample, and the depth of the hole's
// near surface on that ray.
struct HoleEcho
{
    int hole = -1;
    int law = -1;
    int frame = -1;
    double probePosition = 0.0; // of that frame
    double soundPath = 0.0;     // one way, in the part, mm
    double time = 0.0;          // round trip in the part, µs
    double sample = 0.0;
    double depth = 0.0;         // of the near surface, mm
    bool recorded = false;      // frame and sample inside the recording
};

inline HoleEcho holeEcho(const PlateSetup& setup, int holeIndex, int lawIndex)
{
    const Law law = lawsOf(setup).at(size_t(lawIndex));
    const sampledata::SideDrilledHole& hole = setup.holes.at(size_t(holeIndex));
    const double c = setup.scanType == ScanType::Sectorial ? setup.shearVelocity : setup.longitudinalVelocity;
    const double beta = radians(law.angle);
    // Snell's law at the wedge's face; in contact the ray enters under the aperture.
    const double height = setup.scanType == ScanType::Sectorial ? setup.wedgeHeight : 0.0;
    const double alpha = std::asin(setup.wedgeVelocity / c * std::sin(beta));
    const double entryFromProbe = law.centreOffset + height * std::tan(alpha);
    HoleEcho echo;
    echo.hole = holeIndex;
    echo.law = lawIndex;
    const double through = hole.x - hole.depth * std::tan(beta) - entryFromProbe;
    echo.frame = int(std::lround(through / setup.positionStep));
    echo.probePosition = echo.frame * setup.positionStep;
    const double entry = echo.probePosition + entryFromProbe;
    const double toCentre = std::hypot(hole.x - entry, hole.depth);
    echo.soundPath = toCentre - setup.holeRadius();
    echo.time = 2.0 * echo.soundPath / c;
    echo.sample = (echo.time - setup.windowStart) * setup.samplingRate;
    // The near surface lies on the line from the entry point to the centre.
    echo.depth = hole.depth * (1.0 - setup.holeRadius() / toCentre);
    echo.recorded = echo.frame >= 0 && echo.frame < setup.positions && echo.sample >= 0.0
                    && echo.sample < setup.samples;
    return echo;
}

// The recording's samples, read from its blocks: a 256-byte header, 16 bytes per law,
// then each law's samples (signed 16-bit, little-endian), one block per frame.
class RecordedSamples
{
public:
    RecordedSamples(const QString& path, const PlateSetup& setup)
        : m_laws(int(lawsOf(setup).size()))
        , m_samples(setup.samples)
    {
        hmi::ValueStore store(path, hmi::ValueStore::ReadOnly);
        QList<qint64> ids = store.blockIds();
        std::sort(ids.begin(), ids.end());
        for (qint64 id : ids)
            m_blocks << store.readBlock(id);
    }

    int frames() const { return m_blocks.size(); }
    qint16 sample(int frame, int law, int index) const
    {
        const QByteArray& block = m_blocks.at(frame);
        const int at = 256 + 16 * m_laws + 2 * (law * m_samples + index);
        return qFromLittleEndian<qint16>(block.constData() + at);
    }
    // The largest |sample| of the law in [first, last] at the frame, and where it is.
    std::pair<int, int> largest(int frame, int law, int first, int last) const
    {
        int best = 0;
        int where = first;
        for (int i = std::max(0, first); i <= std::min(m_samples - 1, last); ++i) {
            const int value = std::abs(int(sample(frame, law, i)));
            if (value > best) {
                best = value;
                where = i;
            }
        }
        return {best, where};
    }

private:
    int m_laws;
    int m_samples;
    QVector<QByteArray> m_blocks;
};

} // namespace platetruth

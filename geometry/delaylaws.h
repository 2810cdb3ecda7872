#pragma once
// The delay laws of a filled law table: for every law and side, how much later than the
// earliest element each active element fires so that all contributions meet at the
// focal point together (or, for an unfocused law, form one plane wave), with the delay
// and the wedge and part times of the central ray. Built and run at once by its caller.

#include "geometry/focallaws.h"

namespace hmi::geometry {

// Times are length / velocity times this factor: nanoseconds for millimetres and metres
// per second. Delays are whole units of it.
inline constexpr double delayUnitFactor = 1.0e6;
// A law's time offset (in delay units) times a velocity times this factor is a length
// in millimetres.
inline constexpr double offsetLengthFactor = 1.0 / delayUnitFactor;
// A law's time offset this close to zero is none.
inline constexpr double offsetTolerance = 1e-9;

struct DelaySettings
{
    bool wedgeSide1 = false;
    bool wedgeSide0 = false;
    double partVelocity = 0.0;
    double wedgeVelocity1 = 0.0;
    double wedgeVelocity0 = 0.0;
    // A time offset per law (index = law), in delay units; may be empty.
    QVector<double> lawTimeOffsets;
};

struct DelayEntry
{
    qint32 delay = 0;
    bool active = false;
};

struct DelayHalf
{
    qint32 referenceDelay = 0;
    double wedgeTime = 0.0;
    double partTime = 0.0;
    QVector<DelayEntry> elements;
};

// One law's delays: index 0 for side 0, 1 for side 1.
struct DelayLawRecord
{
    std::array<DelayHalf, 2> halves;
};

using DelayTable = QVector<DelayLawRecord>;

class DelayLawJob
{
public:
    DelayLawJob(const focal::LawTable& laws, DelayTable& delays, const DelaySettings& settings);
    virtual ~DelayLawJob() = default;

    // Rebuilds the whole delay table from the law table.
    void run();

    // The time in the part from the element's entry point: along its path to the focal
    // point, or for an unfocused law the plane wave's lead over the exit point.
    double elementTime(const focal::LawSide& side, int element) const;
    void computeContactSide(int side);
    void computeWedgeSide(int side, double wedgeVelocity);
    // How far the law's time offset moves the elements back along the central ray.
    focal::Point virtualOffset(const focal::LawSide& side, int law, double wedgeVelocity) const;
    // The delays from the elements' times: the latest element gets none.
    static void finishHalf(const QVector<double>& times, const focal::LawSide& side, DelayHalf& half);

private:
    const focal::LawTable& m_laws;
    DelayTable& m_delays;
    const DelaySettings& m_settings;
};

} // namespace hmi::geometry

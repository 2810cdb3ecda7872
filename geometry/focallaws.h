#pragma once
// The focal-law calculator's inputs and outputs: the description of the set of laws
// (LawSetup), of each probe (ProbeSetup), the law table (one LawRecord per law, a side
// per probe) and the status a computation ends with (LawStatus).
//
// computeFocalLaws builds each probe's geometry (the second probe of a pair in the
// first one's frame), checks that the combination can be computed, marks the active
// elements of every law with their aperture centres, runs the focal-point solver of the
// scan kind and focusing mode and evaluates every law's paths. The section solvers of a
// pipe may keep fewer laws than lawCount gives: readers of a table take its own size.

#include <Eigen/Core>

#include <QVector>

#include <array>
#include <bitset>

namespace hmi::geometry {
struct GeometryRecord;
}

namespace hmi::geometry::focal {

using Point = Eigen::Vector3d;

// What the configuration hands over of one probe; lengths in millimetres, angles in
// radians.
struct ProbeSetup
{
    qint32 arrayType = 0;
    qint32 pairAxis = 0;
    quint32 elementCount = 0;
    quint32 elementsPerRow = 0;
    quint32 rowCount = 0;
    double gapX = 0;
    double gapY = 0;
    double elementLengthX = 0;
    double elementLengthY = 0;
    double firstElementX = 0;
    double firstElementY = 0;
    double frequency = 0;
    qint32 elementOrder = 0;
    bool hasWedge = false;
    qint32 surfaceShape = 0;
    double wedgeHeight1 = 0;
    double wedgeHeight2 = 0;
    double wedgeWidth = 0;
    double wedgeLength = 0;
    double wedgeAngle = 0;
    double roofAngle = 0;
    double gridOffsetX = 0;
    double gridOffsetY = 0;
    double partRadius = 0;
    double wedgeVelocity = 0;
    double pairSpacing = 0;
    double gridOffsetZ = 0;
    Point pivot = Point::Zero();
    std::array<double, 3> placementAngles{};
    Point position = Point::Zero();
};

// The whole set of laws of one computation.
struct LawSetup
{
    qint32 scanKind = 0;
    qint32 focusMode = 0;
    QVector<double> firstList;
    QVector<double> secondList;
    double angleStart = 0;
    double angleEnd = 0;
    double angleStep = 0;
    double sectionPitch = 0;
    bool unfocused = false;
    double focalValue = 0;
    bool tandemMode = false;
    bool sectionMode = false;
    bool alignFocalPoints = false;
    double secondFocalValue = 0;
    double focalOffsetY = 0;
    qint32 apertureSize = 0;
    bool halfStep = false;
    double partVelocity = 0;
    qint32 firstElementA = 0;
    qint32 lastElementA = 0;
    qint32 firstElementB = 0;
    qint32 lastElementB = 0;
    qint32 sectionDepthCount = 0;
    qint32 sectionArcCount = 0;
    std::array<std::bitset<128>, 2> elementMasks{};
    double outerRadius = 0;
    double wallThickness = 0;
    double arcOffset = 0;
    double arcWidth = 0;
    double sectionStep = 0;
};

// The path of one element of a law side.
struct ElementPath
{
    Point elementCentre = Point::Zero();
    Point interfacePoint = Point::Zero();
    Point extraPoint = Point::Zero();
    double pathLength = 0;
    bool active = false;
};

// One probe's half of a law.
struct LawSide
{
    LawSide() { elements.reserve(reservedElements); }
    static constexpr int reservedElements = 32;

    qint32 pathKind = 0;
    Point focalPoint = Point::Zero();
    Point targetPoint = Point::Zero();
    Point markerPoint = Point::Zero();
    Point exitPoint = Point::Zero();
    Point reflectionPoint = Point::Zero();
    double incidenceAngleDeg = 0;
    double incidenceAngle = 0;
    double refractedAngleDeg = 0;
    double refractedAngle = 0;
    double steeringAngle = 0;
    double partPath = 0;
    double nearField = 0;
    Point apertureCentre = Point::Zero();
    bool unfocused = false;
    QVector<ElementPath> elements;
};

// A law: side 0 for the first probe of the computation, side 1 for the second (the same
// probe in pulse-echo).
struct LawRecord
{
    std::array<LawSide, 2> sides;
};

using LawTable = QVector<LawRecord>;

// The codes a computation ends with.
enum LawStatusCode : qint32 {
    Success = 0,
    SolverLimit = 1,
    WedgeLongerThanPart = 2,
    WedgeWiderThanPart = 3,
    PairWiderThanPart = 4,
    PairSurfacesDiffer = 5,
    SingleRowWithRows = 6,
    ElementRangeOutside = 7,
    ProjectionAcrossZero = 8,
    TooManyElements = 9,
    EmptyAperture = 10,
    ElementOutsideWedge = 11,
    ExitOutsideWedge = 12,
    MatrixStepping = 13,
    NoLaws = 14,
    AngleUnreachable = 15,
    FocusAboveExit = 16,
    RangeLengthsDiffer = 17,
    RangeShorterThanAperture = 18,
    EmptyRange = 19,
    FlatWedgeAngled = 20,
    NegativeProjectionStart = 21,
    ModeNotSupported = 22,
    ProjectionWithoutWedge = 23,
    KindNotSupported = 24,
    ConfigurationError = 25,
    InvalidProbeSetup = 26,
    NoRefractedAngle = 27,
    NoSectionRay = 28,
    SectionInContact = 29,
    LawStatusCodeCount = 30
};

struct LawStatus
{
    qint32 code = Success;
    qint32 side = 0;
    qint32 value = 0;

    bool operator==(const LawStatus& other) const
    {
        return code == other.code && side == other.side && value == other.value;
    }
};

// Heights closer than this count as equal for a wedge whose angle is above
// flatWedgeAngleLimit (radians).
inline constexpr double equalHeightTolerance = 0.5;
inline constexpr double flatWedgeAngleLimit = 1e-6;
inline constexpr quint32 sweepElementLimit = 32;
inline constexpr quint32 steppingElementLimit = 128;
// Element numbers run from 0 to elementNumberLimit - 1 (the masks' bits).
inline constexpr qint32 elementNumberLimit = 128;
// The most laws a computation makes, plus one.
inline constexpr int lawCountLimit = 1024;

// The number of laws of a set-up, from 0 to lawCountLimit; a sweep without a finite,
// positive angle step or with non-finite angles has none, and a count at or past the
// limit comes back as the limit.
int lawCount(const LawSetup& setup);
// The set-up of one probe refused before anything is built: no elements, a count that
// is not rows times columns, or a flat wedge with different heights.
LawStatus checkProbeSetup(const ProbeSetup& probe);
// The checks a combination passes before a solver is chosen; `b` is null for one probe.
// With the probes' computed geometries (`geometryB` only for a second probe) each probe
// is also checked on its elements: the angle range a shape-4 surface can reach (15,
// value = that angle in whole radians, truncated) and element centres outside the wedge
// (11); the centroid of each checked shape-4 geometry is brought up to date. After the
// checks of the ranges' lengths and of each probe: an element range reaching outside its
// probe's elements or past the last mask bit (7, side = range), then a set-up without
// laws or with lawCountLimit or more (14).
LawStatus validateFocalLaws(const LawSetup& setup, const ProbeSetup& a, const ProbeSetup* b, bool allowMatrixStepping,
                            GeometryRecord* geometryA = nullptr, GeometryRecord* geometryB = nullptr);
// Sizes the table for the set-up's laws (at most lawCountLimit - 1), each side with an
// inactive path per element.
void prepareLawTable(const LawSetup& setup, const ProbeSetup& a, const ProbeSetup& b, LawTable& table);

// The one entry: the same ProbeSetup object twice is one probe (pulse-echo). The table
// is left alone when a check fails; an aperture without an active element ends with
// {EmptyAperture, side}.
LawStatus computeFocalLaws(const LawSetup& setup, const ProbeSetup& a, const ProbeSetup& b, LawTable& table,
                           bool allowMatrixStepping);

} // namespace hmi::geometry::focal

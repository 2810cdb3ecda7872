#pragma once
// The outline of the inspected part that the true-geometry view draws over its beams:
// the part's surfaces as lines (a flat part) or circles (a curved part), and, on a scan
// whose laws follow a curved part's walls, where each law's path meets the walls in turn.
// Everything is in the scene's plane (x across, z depth, down); the view's overlay item
// copies the record into its own lines and arcs.

#include "param/computedvalue.h"

#include <QBitArray>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QVector>

namespace hmi::param {
template <>
struct StoredValueTypeName<QVector<QVector<double>>>
{
    static constexpr char text[] = "QVector<QVector<double>>";
};
} // namespace hmi::param

namespace hmi::model {

class ScanNode;
struct LawRecord;
struct PartProfile;

// An arc as QPainter::drawArc takes it: its circle's bounding rectangle, the start angle
// and the span in sixteenths of a degree.
struct OverlayArc
{
    QRectF rect;
    int startAngle = 0;
    int spanAngle = 0;
};

struct OverlayOutline
{
    // Given by the caller: where the surface lines of a flat part begin and end.
    QRectF area;
    QVector<QLineF> lines;
    QVector<OverlayArc> arcs;

    // Where the next profile lands: its centre line at originX, the layer's top at
    // originZ, the layer thickness deep; mirrorX turns it left for right, mirrorZ upside
    // down (the layer under a bounce off the far wall).
    double originX = 0.0;
    double originZ = 0.0;
    double thickness = 0.0;
    bool mirrorX = false;
    bool mirrorZ = false;
    // The flank (0 upper left, 1 upper right, 2 lower left, 3 lower right) drawn last.
    int side = 0;

    // One flank of a groove in the flank's own frame (u out from the centre line, w in
    // from the flank's surface): a face from (a, 0) to (b + d, max(c, 0)), the quarter
    // circle of centre (b, c) and radius d down to its lowest point (b, c + d), and the
    // root line from (e, c + d) to (b, c + d). A radius of 0 makes the face straight and
    // draws no arc; a line without length is left out. Answers where the root line starts.
    QPointF addRoundedProfile(int flankSide, double a, double b, double c, double d, double e);
};

// The part feature's groove in one layer at the record's origin and mirroring: each
// flank's face and its half of the root line, arc flanks through their circles, the
// straight ones (and the lower flanks of kind 4) as lines. Nothing for class None.
void addPartProfile(OverlayOutline& outline, const PartProfile& profile);
// One flank of it (0 upper left, 1 upper right, 2 lower left, 3 lower right).
void addProfileFlank(OverlayOutline& outline, const PartProfile& profile, int flank);

// The lines that stand for an arc of the record: chords of at most maxStep degrees each.
QVector<QLineF> arcChords(const OverlayArc& arc, double maxStepDegrees);

// Fills the outline of the scan's part and answers whether there is something to show;
// emptied first. A flat part is unfolded for the bounces of the sound path: one layer
// per thickness the scan's window reaches (at least one), each surface a line across the
// area, the current part feature's groove in every layer, upside down in every second
// one, its centre line where the encoder placement puts the part's origin. A curved part
// is a circle of the outer radius and one of the outer radius less the thickness, their
// centre on the depth axis so that the scanned surface touches the origin; a part
// without a usable size shows nothing. Takes the tree lock.
bool computeOverlayOutline(OverlayOutline& outline, const ScanNode& scan);

// The layers a flat part of this thickness is unfolded into for a sound path reaching
// reach: ceil(reach / thickness), at least 1, at most maximumLayers.
int unfoldedLayerCount(double reach, double thickness);
inline constexpr int maximumLayers = 64;

// Makes flag follow everything computeOverlayOutline and the layered lines read.
// Takes the tree lock.
void registerOverlayDependencies(hmi::param::Param* flag, const ScanNode& scan);

// --- the layered lines of a curved part -------------------------------------------------

// The beam angle (radians) from which on a law no longer reaches the far wall of a
// curved part: asin((outer - thickness) / outer). False when that is no angle (an outer
// radius of 0, a ratio outside [-1, 1] or no number): the part then has no layers.
bool layeredThreshold(double outerRadius, double thickness, double& threshold);

// Where a law leaving the scanned wall of a curved part at angle (radians, against the
// wall's normal) meets the walls in turn, as distances along the law: a law below the
// threshold bounces between the two walls, one above it from wall to wall of the
// scanned one; every leg is as long as the first. Distances below `reach`, at most
// `maximumCount`; none where the legs have no length.
QVector<double> wallCrossings(double angle, double outerRadius, double thickness, double reach, int maximumCount);

// Where each law of a scan meets the walls of the scan's curved part: wallCrossings of the
// law's beam angle up to the end of the scan's sound-path window, at most maximumLevels,
// one row per law in law order; no rows while the part has no layers (or the scan belongs
// to no configuration). Computed when read after a change of the laws, of the part's
// radius or thickness or of the window. A child of the scan's path node, made once the
// scan is built (`ensureWallCrossings`); the layered lines read it.
class LawWallCrossings : public hmi::param::ComputedValue<QVector<QVector<double>>>
{
public:
    LawWallCrossings(hmi::param::Param* parent, const QString& name, const ScanNode& scan);

    // No more levels than a person can tell apart; the window decides before that.
    static constexpr int maximumLevels = 64;

    // A drawing aid of the scan: it never refuses a change of what it is computed from,
    // and nothing is computed to validate one.
    bool validate(QString& message) const override { return hmi::param::Param::validate(message); }

protected:
    bool recompute() override;

private:
    const ScanNode& m_scan;
};

inline constexpr char wallCrossingsName[] = "wallCrossings";
LawWallCrossings* ensureWallCrossings(ScanNode& scan);
LawWallCrossings* wallCrossingsOf(const ScanNode& scan);

// The laws of the mask split by their beam angle against the threshold (radians): those
// below it, then those at or above it.
void splitLawsByAngle(const QVector<LawRecord>& laws, double threshold, QBitArray& below, QBitArray& above);

// The lines joining, level by level, the points where the laws of the mask meet the
// walls (crossings[k][j], law k's j-th crossing), taken only where the crossing lies in
// the sound-path window [start, start + range). Law k's point at distance d runs from
// its exit point along its beam angle. Levels from 0 while any law has one, at most
// levelLimit of them when that is not negative. The points of one level are joined in
// law order.
QVector<QLineF> layerLines(const QVector<LawRecord>& laws, const QVector<QVector<double>>& crossings,
                           const QBitArray& mask, double windowStart, double windowRange, int levelLimit);

// The layered lines of the scan (both masks, the second limited to levelLimit levels)
// when its flag is set and its part gives a threshold; false, nothing added, otherwise.
// Takes the tree lock.
bool addLayeredLines(OverlayOutline& outline, const ScanNode& scan, int levelLimit);

} // namespace hmi::model

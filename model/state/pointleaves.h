#pragma once
// The computed children of a cursor point and their setters: the point's frame and its
// coordinates in the view plane, in the cursor's frame and through the scan's chain; the
// depth in the part with its leg text and the reference point; the indexes along the
// encoder axes with the bounds of the coordinates; the edits that move the point.
//
//     point->frameX->value();          // the x of the point in the scan record's frame
//     point->pointX->setValue(12.5);   // moves the point, inside one update of its cursor
//     static_cast<FrameAxisLeaf*>(point->frameX)->lowerLimit();
//
// Every computation runs under the tree lock; one that fails (an exception, a path index
// outside the scan's paths) is logged with the leaf's path and keeps the leaf dirty with
// its previous value.

#include "model/state/cursormeasurements.h"
#include "model/state/stateparameters.h"
#include "param/noderef.h"
#include "param/paramsys.h"

#include <QMatrix4x4>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

namespace hmi::param {
struct ParamHandle;
}

namespace hmi::model {

class EncoderAxisNode;
class EncoderSetupNode;
class ScanNode;

// Logs what a point leaf's computation threw (severity 4, with the leaf's path).
void logComputationFailure(const hmi::param::Param* leaf, const QString& text);
// Runs a point leaf's computation under the tree lock: an exception is logged and counts
// as a failure. A template: the bounds of every moving point run through it.
template <typename Work>
bool computeLogged(const hmi::param::Param* leaf, const Work& work)
{
    try {
        hmi::param::ParamSysLocker locker;
        return work();
    } catch (const Exception& e) {
        logComputationFailure(leaf, e.message());
    } catch (const std::exception& e) {
        logComputationFailure(leaf, QString::fromLocal8Bit(e.what()));
    }
    return false;
}
// A value truncated toward zero to a 32-bit int; none for a value that is no number or
// lies beyond the int range.
std::optional<qint32> truncatedInt32(double value);

// --- frames ------------------------------------------------------------------------------

// The handles a point's frames are read through (all from the point's cursor): the
// cursor's own (given the point's frame, or none), the cursor's frame through its scan,
// and the matrix of the scan record's frame.
hmi::param::ParamHandle pointTransformHandle(CursorMeasurements* point, hmi::param::Param* frameNode);
hmi::param::ParamHandle pointFrameHandle(CursorMeasurements* point);
QMatrix4x4 scanRecordMatrix(CursorMeasurements* point);
// A handle's own frame applied to a point, and a point taken back through the handle's
// chain (the inverse frames, outermost first).
std::array<double, 3> mapPoint(const hmi::param::ParamHandle& handle, const std::array<double, 3>& p);
std::array<double, 3> mapChain(const hmi::param::ParamHandle& handle, const std::array<double, 3>& p);

// What a record frame S makes of a view axis (0: x, 1: y): the two ends of the axis'
// range in the order given (a frame that reverses the axis gives the lower end above the
// upper one), and the view position that S shows at v on that axis (none when S cannot
// be inverted).
std::array<double, 2> frameLimits(const QMatrix4x4& s, double lower, double upper, int axis);
std::optional<double> framePositionFor(const QMatrix4x4& s, double v, int axis);
// An arc length as a whole number of its size: |length| truncated (12.9 and -12.9 give 12).
double wholeArcLength(double length);

// frameX (axis 0) and frameY (axis 1): the point's position on the view's axes seen
// from the scan record's frame, with the limits of that position. The limits are taken
// as the frame gives them: a frame that reverses the axis stores the lower limit above
// the upper one. The leaf follows that frame (a wedge that changes its size moves it)
// and the reference that chooses it (another probe brings another frame).
class FrameAxisLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    FrameAxisLeaf(CursorMeasurements* point, const QString& name, int axis);

    double lowerLimit() const { return m_limits[0]; }
    double upperLimit() const { return m_limits[1]; }
    // Moves the point to the view position that the frame shows at the value; refused
    // (false, logged) while the record's frame cannot be inverted.
    bool setValue(const double& value) override;
    void dependencyChanged(hmi::param::Param* source) override;
    // The point's gate, then the view position it is computed from, then its range.
    bool validate(QString& message) const override;

protected:
    bool recompute() const override;

private:
    void computeLimits();
    // Registers the record's current frame, the reference that chooses it and the scan
    // name of the cursor's view in place of those registered before; true when any changed.
    bool followRecordFrame();

    int m_axis;
    double m_limits[2] = {0.0, 0.0};
    QPointer<hmi::param::Param> m_recordFrame;
    QPointer<hmi::param::Param> m_frameChoice;
    QPointer<hmi::param::Param> m_viewScan;
};

// A coordinate of framePoint (set 1) or chainPoint (set 2). On scans whose data follow
// sound paths (and for cursors other than boxes), axis 0 is an arc length on the part.
class FrameCoordinateLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    FrameCoordinateLeaf(CursorMeasurements* point, const QString& name, int set, int axis);
    // Moves the point to the coordinates the set shows with this axis replaced.
    bool setValue(const double& value) override;
    // The point's gate, then the scanPoint coordinate of its axis, then its range.
    bool validate(QString& message) const override;

protected:
    bool recompute() const override;

private:
    int m_set;
    int m_axis;
};

// --- depth, leg text, reference point --------------------------------------------------------

// The depth z folded into one wall of thickness t (reflected at each wall), and the leg
// (1, 2, … downwards, -1, -2, … above the part) that holds it. A thickness of 0 keeps
// the depth and gives no leg; a quotient z / t that is no number or lies beyond the int
// range gives neither.
std::optional<double> foldDepth(double z, double thickness);
std::optional<int> legNumber(double z, double thickness);

// Which sources a depth leaf follows: the path set while the scan's flag is on, the
// depth set while it is off. A change of any source switches the sets first.
// The depth of the point's place on its sound path: its distance from the part's
// scanning surface, both taken back through the cursor's frames; none for a point
// outside the scan's paths.
std::optional<double> pathDepthOf(CursorMeasurements* point);

class PartDepthLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    // A depth is shown to a hundredth of the unit, in its text and in the leg text.
    static constexpr int depthDecimals = 2;

    PartDepthLeaf(CursorMeasurements* point, const QString& name);
    void dependencyChanged(hmi::param::Param* source) override;
    int decimals() const override { return depthDecimals; }
    // What the depth is computed from, then its range: on sound paths the path index and
    // the path distance, else the third scanPoint coordinate (also while the point has
    // no scan to ask).
    bool validate(QString& message) const override;

protected:
    bool recompute() const override;
};

class LegTextLeaf : public hmi::param::DerivedLeaf<QString>
{
public:
    // The character before the leg number.
    static constexpr char legMark = 'L';

    LegTextLeaf(CursorMeasurements* point, const QString& name);
    void dependencyChanged(hmi::param::Param* source) override;
    // The depth it is made from, then its own check.
    bool validate(QString& message) const override;

protected:
    bool recompute() const override;
};

// A coordinate of the reference point: the same axis of chainPoint (selector 0) or
// framePoint (selector 1) as the inspection's reference selector says, or the part
// depth for axis 2 on scans that follow sound paths.
class ReferenceCoordinateLeaf : public hmi::param::NodeRef<double>
{
public:
    ReferenceCoordinateLeaf(CursorMeasurements* point, const QString& name, int axis);
    void dependencyChanged(hmi::param::Param* source) override;
    void selectReferenceSource();

private:
    int m_axis;
    // Whether the inspection's selector tells the leaf of its changes (not while the
    // point had no scan when the leaf was made).
    bool m_followsSelector = false;
};

// --- indexes and bounds -------------------------------------------------------------------

// The encoder setup of the point's configuration (Exception code 1 without one).
EncoderSetupNode* encoderSetupOf(CursorMeasurements* point);

// xIndex (the position along the encoder's second axis) and yIndex (the first axis):
// the cell of the point's position while the axis is encoded, else the position
// truncated. A position that is no number or lies beyond the int range gives no index.
class EncoderIndexLeaf : public LinkableIntLeaf
{
public:
    enum Axis { XIndex, YIndex };
    EncoderIndexLeaf(CursorMeasurements* point, const QString& name, Axis axis);

    qint32 maximum() const override;
    int checkRange(QString& /*message*/) const override { return 2; }
    // Moves the point to the cell's position.
    bool setValue(const qint32& value) override;
    // The point's gate, then the view position it is computed from.
    bool validate(QString& message) const override;

protected:
    bool recompute() const override;

private:
    Axis m_axis;
};

// The distance a sizing query reads: the point's path distance.
class SizingAbscissaLeaf : public hmi::param::DerivedLeaf<double>
{
public:
    SizingAbscissaLeaf(CursorMeasurements* point, const QString& name);

protected:
    bool recompute() const override;
};

// pathIndex × stepCount + stepIndex; -1 while the point has no data.
class LinearIndexLeaf : public hmi::param::DerivedLeaf<qint32>
{
public:
    LinearIndexLeaf(CursorMeasurements* point, const QString& name);
    bool validate(QString& message) const override;

protected:
    bool recompute() const override;
};

// The limits and steps of the point's coordinates (see pointindexes.cpp); a failed
// lookup gives 0 for a bound and 1 for a step. The setters keep the point within them;
// a computed value outside them (bounds that changed since) does not refuse the
// transaction it changed in.
struct CoordinateBounds
{
    double lower = 0.0;
    double upper = 0.0;
    double step = 1.0;
};
CoordinateBounds pointXBounds(const CursorMeasurements* point);
CoordinateBounds pointYBounds(const CursorMeasurements* point);
// Both at once, with one lookup of the configuration: every point that follows its view
// asks for both on each move. Equal to the two above, failures included. A caller that
// holds the scan the point's cursor shows (its view's) passes it, saving its lookup.
struct ViewAxisBounds
{
    CoordinateBounds x;
    CoordinateBounds y;
};
ViewAxisBounds pointViewBounds(const CursorMeasurements* point, ScanNode* scan = nullptr);
CoordinateBounds scanModeBounds(const CursorMeasurements* point);
// The unit-scaled value's bounds: fixed while the point is not listed, else the
// preferences' unit factor (symmetric while the scan's unit bound is 0).
CoordinateBounds unitBounds(const CursorMeasurements* point);
inline constexpr double unlistedUnitBound = 1.0e9;

// --- edits, labels, availability ---------------------------------------------------------------

// Values closer than this are equal for the setters.
inline constexpr double editTolerance = 1e-9;
// Added to a sample's distance share before it is truncated: the nearest sample.
inline constexpr double sampleOffset = 0.5;

// The leaf of a view axis: pointX (the second encoder axis) or pointY (the first).
template <typename Base, auto Field>
class PointAxisLeaf : public RecordFieldLeaf<Base, Field>
{
public:
    using RecordFieldLeaf<Base, Field>::RecordFieldLeaf;
    double minimum() const override;
    double maximum() const override;
    double step() const override;
    int checkRange(QString& /*message*/) const override { return 2; }
    bool setValue(const double& value) override;
    QString label() const override;
    QString longLabel() const override;
    QString shortLabel() const override;
};
using PointXLeaf = PointAxisLeaf<hmi::param::DerivedLeaf<double>, &PointPosition::value1>;
using PointYLeaf = PointAxisLeaf<LinkableDoubleLeaf, &PointPosition::value2>;

class PathIndexLeaf : public RecordFieldLeaf<LinkableIntLeaf, &PointPosition::index0>
{
public:
    using RecordFieldLeaf::RecordFieldLeaf;
    qint32 minimum() const override { return 0; }
    qint32 maximum() const override;
    int checkRange(QString& /*message*/) const override { return 2; }
    bool setValue(const qint32& value) override;
};

class StepIndexLeaf : public RecordFieldLeaf<LinkableIntLeaf, &PointPosition::index1>
{
public:
    using RecordFieldLeaf::RecordFieldLeaf;
    qint32 maximum() const override;
    int checkRange(QString& /*message*/) const override { return 2; }
    bool setValue(const qint32& value) override;
};

class PathDistanceLeaf : public RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value6>
{
public:
    using RecordFieldLeaf::RecordFieldLeaf;
    bool setValue(const double& value) override;
};

class PointModeLeaf : public RecordFieldLeaf<hmi::param::DerivedLeaf<double>, &PointPosition::value7>
{
public:
    using RecordFieldLeaf::RecordFieldLeaf;
    double minimum() const override;
    double maximum() const override;
    double step() const override;
    int checkRange(QString& /*message*/) const override { return 2; }
    // Only on a beam range scan (code 1 on any other): the value, brought into the scan's
    // range, selects the path the scan maps it to. On sound paths a change below one
    // beam step is refused.
    bool setValue(const double& value) override;
};

// A coordinate of scanPoint: its setter moves the point.
template <auto Field>
class ScanCoordinateLeaf : public RecordFieldLeaf<LinkableDoubleLeaf, Field>
{
public:
    using RecordFieldLeaf<LinkableDoubleLeaf, Field>::RecordFieldLeaf;
    bool setValue(const double& value) override;
};

// The three labels of a point's coordinate: operation 0 names the point by its place in
// a freehand, box or four-point cursor; operations 1 and 2 name it by the cursor's kind.
QString coordinateLabel(const CursorMeasurements* point, int operation, const QString& common);
// Whether a point's coordinates may be edited: never the second point of a gate or an
// annotation box; otherwise only with data and neither of the cursor's two extra flags.
bool isCoordinateAvailable(const CursorMeasurements* point);

// --- the children's own classes ---------------------------------------------------------------

// Each child of a point is of a class of its own, a row of StateDefinitions over the
// class that computes it; the coordinate leaves of the cursor's frame and of the chain
// share one computing class.
using ScanXLeaf = ScanCoordinateLeaf<&PointPosition::value3>;
using ScanYLeaf = ScanCoordinateLeaf<&PointPosition::value4>;
using ScanZLeaf = ScanCoordinateLeaf<&PointPosition::value5>;
using HasDataLeaf = RecordFieldLeaf<hmi::param::DerivedLeaf<bool>, &PointPosition::flag>;

namespace pointdef {
#define VORLAN_DEFINITION_CLASS(Name, Base) using Name##Row = Defined<Base, StateDefinitions, StateDefinitions::Name>;
VORLAN_POINT_STATE_DEFINITIONS(VORLAN_DEFINITION_CLASS)
#undef VORLAN_DEFINITION_CLASS
} // namespace pointdef

#define VORLAN_DEFINITION_EXTERN(Name, Base)                                                                           \
    VORLAN_DEFINED_EXTERN(Base, StateDefinitions, StateDefinitions::Name)
VORLAN_POINT_STATE_DEFINITIONS(VORLAN_DEFINITION_EXTERN)
#undef VORLAN_DEFINITION_EXTERN

extern template class PointAxisLeaf<hmi::param::DerivedLeaf<double>, &PointPosition::value1>;
extern template class PointAxisLeaf<LinkableDoubleLeaf, &PointPosition::value2>;
extern template class ScanCoordinateLeaf<&PointPosition::value3>;
extern template class ScanCoordinateLeaf<&PointPosition::value4>;
extern template class ScanCoordinateLeaf<&PointPosition::value5>;

} // namespace hmi::model

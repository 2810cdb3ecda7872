#pragma once
// The node of one cursor point. It keeps the point's position in a PointPosition record
// and shows it through twenty children (the record's fields, the indexes along the
// encoder axes, four coordinate sets, the point's frame, its depth and texts). The
// position is set from coordinates, from the view's encoder positions or from data
// indexes; the point then keeps to the scan its cursor's view shows:
//
//     point->setPosition(x, y, z);          // clamped to the scan's region when allowed
//     point->setPositionFromView(step, record);
//     const double d = point->pathDistance->value();
//
// The children computed from frames, depths, indexes and bounds register their sources
// now; their computations come with those computations' owners (until then they answer
// no value and stay dirty).

#include "model/config/modelnode.h"
#include "model/state/linkableleaf.h"
#include "model/state/pointposition.h"
#include "param/flagleaf.h"
#include "param/nodespan.h"
#include "param/transformset.h"

#include <QPointer>

#include <array>
#include <memory>
#include <optional>

namespace hmi::model {

class CursorMeasurements;
class CursorNode;
class ScanNode;
class ScanValuesRecord;
class ViewNode;

// Makes the three coordinate leaves of a coordinate set, as children of the point.
class PointCoordinateStrategy
{
public:
    explicit PointCoordinateStrategy(int kind);
    virtual ~PointCoordinateStrategy();
    virtual hmi::param::Param* sourceFor(hmi::param::Param* parent, int axis) const;

    const int kind;
    // How many strategies live now (each is made for one coordinate set and goes with it).
    static int liveCount();

protected:
    PointCoordinateStrategy(const PointCoordinateStrategy&) = delete;
};

// The reference point's strategy: its leaves stand for another node's values.
class ReferenceCoordinateStrategy : public PointCoordinateStrategy
{
public:
    ReferenceCoordinateStrategy(int kind, hmi::param::Param* extra)
        : PointCoordinateStrategy(kind), extra(extra)
    {
    }
    hmi::param::Param* sourceFor(hmi::param::Param* parent, int axis) const override;

    hmi::param::Param* extra = nullptr;
};

// Three coordinates of a point (axes 0, 1, 2), made by a strategy as children of the point.
class MeasurementPoint : public hmi::param::Param
{
public:
    MeasurementPoint(hmi::param::Param* parent, const QString& name,
                     const std::shared_ptr<PointCoordinateStrategy>& strategy, bool linkable);
    ~MeasurementPoint() override;

    hmi::param::Param* source(int axis) const { return m_sources[size_t(axis)]; }
    bool isLinkable() const { return m_linkable; }
    // The source of an axis as a linkable leaf; std::bad_cast when it is none.
    LinkableDoubleLeaf& linkableValueOf(int axis) const;
    // Take one or all coordinates out of their chains (nothing for a set that is not linkable).
    void unlinkCoordinate(int axis);
    void unlinkCoordinates();
    // Marks the coordinate of an axis for recomputation and tells its observers (a linked
    // coordinate passes its change along its chain).
    void invalidateCoordinate(int axis);
    // The link records of the three coordinates, in axis order, for a linkable set whose
    // three coordinates are linkable leaves; nothing otherwise.
    void collectLinkRecords(LinkRecords& records) const;
    // Final, as the node's commit may not run (Param::setPlainCommit).
    void commit() final { Param::commit(); }

private:
    std::shared_ptr<PointCoordinateStrategy> m_strategy;
    bool m_linkable;
    // Guarded: the sources are the point's children, which may go first.
    std::array<QPointer<hmi::param::Param>, 3> m_sources;
};

// Kinds 0, 1, 2: the point in the scan's frame, in the cursor's frame, through the
// scan's transform chain; any other kind makes an unnamed set of fallback leaves.
MeasurementPoint* createCoordinateSet(CursorMeasurements* point, int kind);
// Kind 3: the reference point, whose leaves stand for extra's values.
MeasurementPoint* createCoordinateSet(CursorMeasurements* point, int kind, hmi::param::Param* extra);

// How a point's leaves validate. The owner gate: a leaf of a point that is not valid is
// not valid either (the point says why in a non-null message). A source check: the
// source's own validation with the same message. The leaf's own range check comes last.
// The cursor lists of a file are not validated when a transaction ends, so a point that
// is not valid (an annotation's auxiliary point before it is placed) answers so to
// whoever asks without refusing the cursor changes that touch it.
bool pointOwnerGate(const hmi::param::Param* leaf, QString& message);
bool pointSourceCheck(const hmi::param::Param* source, QString& message);

// A value leaf that shows one field of its point's record; it never caches (each read
// takes the field anew). It validates through its point's gate.
template <typename Base, auto Field>
class RecordFieldLeaf : public Base
{
public:
    using Base::Base;
    bool validate(QString& message) const override
    {
        return pointOwnerGate(this, message) && Base::validate(message);
    }

protected:
    bool recompute() const override;
};

// A computed leaf whose computation has not come yet: it stays dirty.
template <typename Base>
class PendingLeaf : public Base
{
public:
    using Base::Base;

protected:
    bool recompute() const override { return false; }
};

// The unit-scaled value: the record's field, but never below the leaf's lower bound; its
// setter writes the field.
class UnitScaledLeaf : public RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value0>
{
public:
    using RecordFieldLeaf::RecordFieldLeaf;

    // Clamped into the unit's bounds; the point keeps the value as its record's field.
    bool setValue(const double& value) override;
    double minimum() const override;
    double maximum() const override;
    int checkRange(QString& /*message*/) const override { return 2; }
    // The bound that the scan's unit gives; 0 until that is computed.
    double lowerBound() const { return m_lowerBound; }
    void setLowerBound(double bound) { m_lowerBound = bound; }

protected:
    bool recompute() const override;

private:
    double m_lowerBound = 0.0;
};

// The point's frame: it follows the point's positions on the view's axes.
class PointFrame : public hmi::param::TransformSet
{
public:
    using hmi::param::TransformSet::TransformSet;

protected:
    // The identity moved by the point's view position (pointX, pointY).
    bool recompute() override;
};

class CursorMeasurements : public ModelNode<CursorMeasurements>
{
public:
    static constexpr char storedClassName[] = "model::CursorMeasurements";
    static constexpr int storedVersion = 1;
    // The three one-letter attributes of the legacy element's coordinates.
    static constexpr const char* coordinateAttributes[3] = {"x", "y", "z"};

    CursorMeasurements(hmi::param::Param* parent, const QString& name);
    ~CursorMeasurements() override;

    const PointPosition& position() const { return *m_position; }
    // The cursor the point belongs to (its nearest cursor ancestor); null when it has none.
    CursorNode* ownerOrNull() const;
    // The point's place in its cursor's list; -1 when it is not listed or has no cursor.
    int indexInCursor() const;
    // The owning cursor's id, kind, placed flag (true without a cursor) and repositioning
    // switch (false for a point that is not listed).
    int ownerIntValue() const;
    int ownerKind() const;
    bool ownerFlag() const;
    void setOwnerFlag(bool flag);
    bool ownerRepositionFlag() const;
    // False only for a listed point of a locked cursor.
    bool isMovable() const;
    bool scanFlag() const;
    void addScanFlagDependency(hmi::param::Param* node) const;
    bool requiresKind6() const;
    QString pointLabel(const QString& text) const;
    bool validFlag() const { return m_validFlag; }
    // The leaf an analysis bar of a descriptor kind follows: 3 the path index, 5 (the
    // replayed one) the step index, 7 the x index, 6 and 8 both the y index; null for any
    // other kind.
    hmi::param::Param* analysisLeaf(int kind) const;
    void clearValidFlag() { m_validFlag = false; }

    bool validate(QString& message) const override;
    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    void fromXml(const QDomElement& element) override;
    void dependencyChanged(hmi::param::Param* source) override;
    // Puts the record back as the refused transaction found it: the children that show
    // it keep no copy of their own.
    void revert() override;
    void attachToScanAndView();
    void prefetchWorkingSet() const override;

    // Positioning.
    void setPosition(double x, double y, double z);
    void setClampedPosition(double u, double v);
    void followView();
    void setPositionFromView(int step, int record);
    // Moves the point along its record to the step nearest the path distance; nothing
    // for a point in no record or a scan without steps.
    void setPathDistance(double distance);

    // The children, in construction order.
    LinkableIntLeaf* pathIndex = nullptr;
    LinkableIntLeaf* stepIndex = nullptr;
    UnitScaledLeaf* unitScaledValue = nullptr;
    hmi::param::DerivedLeaf<double>* pointX = nullptr;
    LinkableDoubleLeaf* pointY = nullptr;
    LinkableIntLeaf* xIndex = nullptr;
    LinkableIntLeaf* yIndex = nullptr;
    MeasurementPoint* scanPoint = nullptr;
    LinkableDoubleLeaf* pathDistance = nullptr;
    hmi::param::DerivedLeaf<double>* scanModeValue = nullptr;
    hmi::param::DerivedLeaf<bool>* hasData = nullptr;
    PointFrame* pointFrame = nullptr;
    MeasurementPoint* framePoint = nullptr;
    MeasurementPoint* chainPoint = nullptr;
    hmi::param::DerivedLeaf<double>* frameX = nullptr;
    hmi::param::DerivedLeaf<double>* frameY = nullptr;
    hmi::param::DerivedLeaf<double>* partDepth = nullptr;
    hmi::param::DerivedLeaf<QString>* legText = nullptr;
    hmi::param::DerivedLeaf<qint32>* linearIndex = nullptr;
    MeasurementPoint* referencePoint = nullptr;
    // What the point is sized with: the beam id of its scan's sizing curve, the abscissa
    // (the point's path distance) and the measured amplitude.
    hmi::param::IntLeaf* sizingCurveId = nullptr;
    hmi::param::DerivedLeaf<double>* sizingAbscissa = nullptr;
    hmi::param::DoubleLeaf* sizingAmplitude = nullptr;
    // What a box view reads of its cursor's first point: the level (percent of full screen
    // height) its extraction keeps samples from, and the beam angle (degrees) of the
    // back-wall path. Stored; a point read from an older file starts at 0 for both.
    hmi::param::DoubleLeaf* extractionLevel = nullptr;
    hmi::param::DoubleLeaf* beamAngle = nullptr;
    // Whether a one-point cursor measures the sample at this point's gate position rather
    // than leaving the point unmeasured.
    hmi::param::FlagLeaf* gateEnabled = nullptr;

    // Asks the scan's sizing curve of sizingCurveId for the equivalent parameter of the
    // point and keeps the answer: none while the scan's sizing curves hold no point or
    // no curve of that id, or when the answer is (fuzzy) zero.
    std::optional<double> updateSizingParameter();
    std::optional<double> sizingParameter() const { return m_sizingParameter; }

private:
    friend class UnitScaledLeaf;
    // Keeps the record for a rollback while the running transaction has not changed the
    // point yet; every change of the record comes after it.
    void keepForRollback();
    ViewNode* viewOrNull() const;
    // The record changed since before: the node and the readers of the changed fields are told.
    void announceChanges(const PointPosition& before);
    void updateRecordValues();
    // Brings (u, v) within the point's bounds, an axis given as NaN staying where it is;
    // false when that is where the point stands. scan: the one the cursor's view shows,
    // when the caller holds it (else looked up).
    bool clampTarget(double& u, double& v, ScanNode* scan = nullptr) const;
    // indexInCursor() for the cursor the point belongs to.
    int indexIn(const CursorNode& cursor) const;
    // Puts the point at (u, v) of its view and tells the readers of what changed.
    void moveInView(double u, double v);
    // followView() for the point's cursor and that cursor's view; true when the point moved
    // (and told its observers).
    bool followView(CursorNode& cursor, ViewNode& view);
    void placeOnLineScan(ScanNode* scan, ScanValuesRecord* values);

    std::unique_ptr<CursorMeasurements*> m_ownerBuffer;
    std::unique_ptr<PointPosition> m_position;
    // The record as the running transaction found it (see keepForRollback).
    std::unique_ptr<PointPosition> m_rollback;
    bool m_validFlag = true;
    std::optional<double> m_sizingParameter;
    // The children, which a move of the point reads nearly all of.
    hmi::param::NodeSpan m_children;
    // The coordinate leaves of the frame, chain and reference sets that a move of the view
    // reaches, for asking ahead where the children do not lie together. Only addresses:
    // a hint is never read through them.
    std::array<const hmi::param::Param*, 5> m_reachedCoordinates{};
    // The owning cursor as last found, with the parent it was found through: a move asks
    // for it many times, and an ancestor search tests the class of every node it passes.
    mutable QPointer<CursorNode> m_owner;
    mutable const hmi::param::Param* m_ownerParent = nullptr;
};

extern template class RecordFieldLeaf<LinkableIntLeaf, &PointPosition::index0>;
extern template class RecordFieldLeaf<LinkableIntLeaf, &PointPosition::index1>;
extern template class RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value0>;
extern template class RecordFieldLeaf<hmi::param::DerivedLeaf<double>, &PointPosition::value1>;
extern template class RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value2>;
extern template class RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value3>;
extern template class RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value4>;
extern template class RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value5>;
extern template class RecordFieldLeaf<LinkableDoubleLeaf, &PointPosition::value6>;
extern template class RecordFieldLeaf<hmi::param::DerivedLeaf<double>, &PointPosition::value7>;

} // namespace hmi::model

/*
 * Turns a value written to one leaf of a cursor point into a move of the whole point, and supplies
 * the labels and the availability of such coordinates. The setters hand editPoint a store step and
 * a plan; the plan runs under the tree lock and either refuses or prepares a move, which runs once
 * the lock is released. Most moves call a position setter of the point and fill in the parts that
 * were not edited from the point's record. PointModeLeaf instead writes the path index after its
 * edit, and UnitScaledLeaf changes the record directly.
 */
#include "model/state/pointleaves.h"

#include "model/config/encodersetupnode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/config/scanvariantb.h"
#include "model/state/cursorlookup.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "param/paramsys.h"

#include "base/exception.h"
#include "base/numeric.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// The translation context of the texts here. The QT_TRANSLATE_NOOP entries in coordinateLabel
// repeat it as a literal and must stay equal to it, or their translations are not found at run
// time.
const char* const editingContext = "hmi::model::PointCoordinate";

// What an edit does to the point once the leaf has stored its value; empty for none.
using PointMove = std::function<void()>;

CursorMeasurements* editedPointOf(const Param* leaf)
{
    return leaf->parentAs<CursorMeasurements>();
}

// The overloads let the one editPoint template compare coordinates within editTolerance and
// indexes exactly.
bool sameValue(double a, double b)
{
    return fuzzyEqual(a, b, editTolerance);
}

bool sameValue(qint32 a, qint32 b)
{
    return a == b;
}

// The steps every setter of a point leaf shares: refused for a value that is no finite
// number (there is no place to move the point to) and for a point that may not move;
// inside one update scope of the cursor, refused for a write-protected leaf or an
// unchanged value, or when plan refuses; else the value is stored, stamped and told
// under the tree lock, and the point moved as plan said once the lock is released.
// The plan runs before anything is stored, so that a move that cannot be made changes
// nothing (its exception reaches the caller).
template <typename Leaf, typename Value>
bool editPoint(Leaf* leaf, const Value& value, const std::function<void(const Value&)>& store,
               const std::function<bool(PointMove&)>& plan)
{
    if constexpr (std::is_floating_point_v<Value>) {
        if (!std::isfinite(value))
            return false;
    }
    CursorMeasurements* point = editedPointOf(leaf);
    if (!point->isMovable())
        return false;
    // Declared outside the locked block so that the scope stays open through the store and the
    // move. It closes on return, also when the plan refuses or throws.
    std::unique_ptr<CursorUpdateScope> scope;
    {
        ParamSysLocker locker;
        try {
            scope = std::make_unique<CursorUpdateScope>(*findAncestorOfType(point), point->indexInCursor());
        } catch (const Exception&) {
            // A point outside a cursor moves alone.
        }
    }
    PointMove move;
    {
        ParamSysLocker locker;
        // A coordinate within editTolerance of the current one ends here: nothing is stored,
        // nobody is told and the point stays put.
        if (leaf->isWriteProtected() || sameValue(leaf->value(), value))
            return false;
        if (!plan(move))
            return false;
        store(value);
        // The value and its serial are both in place before the observers are told, so an observer
        // that reads the leaf finds the finished edit.
        leaf->setSerial(hmi::param::nextSerial());
        leaf->notifyObservers(false);
    }
    // A plan may accept and still leave the move empty, as PointModeLeaf does; the edit then
    // counts as done with the stored value alone.
    if (move)
        move();
    return true;
}

// The move along one record of the index geometry to a depth: between the record's start
// and end anchors, at the depth's share of their depth span. Exception code 2 without
// geometry or for a record beyond it; refused for a span that gives no share.
bool planPathSegmentMove(CursorMeasurements* point, int recordIndex, double depth, PointMove& move)
{
    ScanNode* scan = cursorScanOf(point);
    ScanValuesRecord* values = ScanValuesRecord::of(scan);
    values->indexGeometry().refresh();
    const QVector<IndexGeometryRecord>& records = values->indexGeometry().records();
    if (records.isEmpty())
        throw Exception(QCoreApplication::translate(editingContext, "The scan has no index geometry"), NotFoundError);
    if (recordIndex < 0 || recordIndex >= records.size())
        throw Exception(QCoreApplication::translate(editingContext, "The scan has no index record %1").arg(recordIndex),
                        NotFoundError);
    // Entries 12 and 14 are the start anchor's first coordinate and depth, entries 15 and 17 the
    // end anchor's.
    const auto& v = records[recordIndex].v;
    // With anchor depths 0 and 20, a depth of 5 gives t = 0.25; first coordinates of 10 and 30
    // then give x = 15. Anchors at the same depth divide by zero, and the infinite or undefined
    // share is refused below.
    double t = (depth - v[14]) / (v[17] - v[14]);
    if (!std::isfinite(t))
        return false;
    // Without this clamp a depth outside the span extends the line past its anchors: in the
    // example above, depth 30 gives t = 1.5 and x = 40. With it, t becomes 1 and x = 30, while the
    // depth is still passed on as 30.
    if (!scan->isKind3() && point->ownerRepositionFlag())
        t = qBound(0.0, t, 1.0);
    const double x = v[12] + (v[15] - v[12]) * t;
    // The move holds plain numbers and no reference into the record table, which may have been
    // rebuilt by the time it runs. The middle coordinate is read only then.
    move = [point, x, depth] { point->setPosition(x, point->position().value4, depth); };
    return true;
}

// The sample of a path distance: 0 at or before the sample axis' start, the sample count
// at or beyond its end, else the nearest sample; none for a width that gives no sample.
std::optional<int> sampleOfDistance(CursorMeasurements* point, double distance)
{
    ScanValuesRecord* values = ScanValuesRecord::of(cursorScanOf(point));
    const double start = values->doubleMember(ScanValuesRecord::PathOrigin).value();
    const double end = values->sampleEnd();
    const int count = values->intMember(ScanValuesRecord::StepCount).value();
    const double width = values->doubleMember(ScanValuesRecord::PathStep).value();
    // The start is tested before the end, so on an axis whose start and end coincide a distance at
    // that place gives 0 and not the count.
    if (distance <= start || sameValue(distance, start))
        return 0;
    // The negated comparison also holds for an end that is not a number, which therefore gives the
    // sample count.
    if (!(distance < end) || sameValue(distance, end))
        return count;
    // The distance's share of the width, times the sample count: 100 samples, start 0, width 50
    // and distance 10 give q = 20.
    const double q = count * (distance - start) / width;
    // Rounding is done on the magnitude and the sign is put back at the end, so negative quotients
    // round the same way as positive ones.
    const double k = std::trunc(std::fabs(q) + sampleOffset);
    // A zero width ends here through an infinite q. The range test must precede the cast, because
    // converting a double beyond the int range is undefined.
    if (!std::isfinite(k) || k > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return q < 0.0 ? -int(k) : int(k);
}

} // namespace

// --- the view axes ----------------------------------------------------------------------------

template <typename Base, auto Field>
double PointAxisLeaf<Base, Field>::minimum() const
{
    const auto* point = editedPointOf(this);
    // One template serves both view axes: the instance for value1 takes the x bounds, the one for
    // value2 the y bounds.
    return (Field == &PointPosition::value1 ? pointXBounds(point) : pointYBounds(point)).lower;
}

template <typename Base, auto Field>
double PointAxisLeaf<Base, Field>::maximum() const
{
    const auto* point = editedPointOf(this);
    return (Field == &PointPosition::value1 ? pointXBounds(point) : pointYBounds(point)).upper;
}

template <typename Base, auto Field>
double PointAxisLeaf<Base, Field>::step() const
{
    const auto* point = editedPointOf(this);
    return (Field == &PointPosition::value1 ? pointXBounds(point) : pointYBounds(point)).step;
}

// The leaf stores the value as given; limiting it is left to setClampedPosition, which receives
// the other axis unchanged.
template <typename Base, auto Field>
bool PointAxisLeaf<Base, Field>::setValue(const double& value)
{
    return editPoint<PointAxisLeaf, double>(
        this, value, [this](const double& v) { this->store(v); },
        [this, value](PointMove& move) {
            CursorMeasurements* point = editedPointOf(this);
            // The record is read inside the move and not in the plan, so a change of the other
            // axis made by an observer of the store is kept.
            move = [point, value] {
                const PointPosition& record = point->position();
                if (Field == &PointPosition::value1)
                    point->setClampedPosition(value, record.value2);
                else
                    point->setClampedPosition(record.value1, value);
            };
            return true;
        });
}

// The three label methods differ only in the operation number they pass: 0 for the plain label, 1
// for the long one, 2 for the short one.
template <typename Base, auto Field>
QString PointAxisLeaf<Base, Field>::label() const
{
    return coordinateLabel(editedPointOf(this), 0, Base::label());
}

template <typename Base, auto Field>
QString PointAxisLeaf<Base, Field>::longLabel() const
{
    return coordinateLabel(editedPointOf(this), 1, Base::longLabel());
}

template <typename Base, auto Field>
QString PointAxisLeaf<Base, Field>::shortLabel() const
{
    return coordinateLabel(editedPointOf(this), 2, Base::shortLabel());
}

// The template bodies are in this source file, so other sources can link only to the combinations
// instantiated here. A new base or field needs its own line.
template class PointAxisLeaf<hmi::param::DerivedLeaf<double>, &PointPosition::value1>;
template class PointAxisLeaf<LinkableDoubleLeaf, &PointPosition::value2>;

// --- the record's indexes and values ----------------------------------------------------------

bool PathDistanceLeaf::setValue(const double& value)
{
    // Checked ahead of editPoint's own test, so that a point that may not move returns false
    // before its scan is looked up.
    CursorMeasurements* point = editedPointOf(this);
    if (!point->isMovable())
        return false;
    {
        ParamSysLocker locker;
        const double current = this->value();
        const double limit =
            ScanValuesRecord::of(cursorScanOf(point))->doubleMember(ScanValuesRecord::DistanceLimit).value();
        // A point at or below the limit cannot go further down. With a limit of 3, a point at 2
        // refuses 1 but takes 5, while a point at 4 may go to 1, since the test looks at the
        // present distance and not at the target.
        if (current > value && (current <= limit || sameValue(current, limit)))
            return false;
    }
    return editPoint<PathDistanceLeaf, double>(
        this, value, [this](const double& v) { store(v); },
        [point, value](PointMove& move) {
            const std::optional<int> sample = sampleOfDistance(point, value);
            if (!sample)
                return false;
            const int k = *sample;
            // The point goes to a whole sample, not to the exact distance, and stays on its
            // present path.
            move = [point, k] { point->setPositionFromView(k, point->position().index0); };
            return true;
        });
}

// Limits the value to the scan's effective range, stores it, and sends the path found for it
// through PathIndexLeaf. Throws WrongTypeError when the scan is not a ScanNodeVariantB.
bool PointModeLeaf::setValue(const double& value)
{
    // This must come before the clamp: an infinite value would be cut to an end of the range and
    // then pass editPoint's test for finite numbers.
    if (!std::isfinite(value))
        return false;
    CursorMeasurements* point = editedPointOf(this);
    if (!point->isMovable())
        return false;
    ScanNodeVariantB* ranged = nullptr;
    double clamped = value;
    {
        ParamSysLocker locker;
        ranged = dynamic_cast<ScanNodeVariantB*>(cursorScanOf(point));
        if (!ranged)
            throw Exception(QCoreApplication::translate(editingContext, "Only a beam range scan maps an angle to a path"),
                            WrongTypeError);
        const double first = ranged->effectiveFirst.value();
        const double last = ranged->effectiveLast.value();
        // The range may run downwards: first 70 and last 40 give 40 to 70, so 75 becomes 70. A
        // value within tolerance of an end takes exactly that end.
        const double low = std::min(first, last);
        const double high = std::max(first, last);
        if (clamped < low || sameValue(clamped, low))
            clamped = low;
        else if (clamped > high || sameValue(clamped, high))
            clamped = high;
    }
    // The plan runs as a copied function object, so it returns the path through shared storage.
    // The initial -1 is never used as a path, because stored is true only after the plan has set
    // it.
    auto path = std::make_shared<int>(-1);
    const bool stored = editPoint<PointModeLeaf, double>(
        this, clamped, [this](const double& v) { store(v); },
        [point, ranged, clamped, path](PointMove& /*move*/) {
            ScanEntry* entry = ranged->entry();
            // Without sound paths the value maps straight to a path, however small the change.
            if (!point->scanFlag()) {
                *path = entry->forwardScanValue(clamped, 1);
                return true;
            }
            // On sound paths the value moves by whole beams: less than a step is no move.
            const double current = point->position().value7;
            // With a step of 0.5 and a current value of 45, 45.3 is refused and 45.5 goes on. The
            // search below then starts from the end for a falling value and from the start for a
            // rising one.
            if (std::fabs(clamped - current) < ranged->rangeStep.value())
                return false;
            *path = clamped <= current ? entry->findRecordFromEnd(clamped, 1) : entry->findRecordFromStart(clamped, 1);
            return true;
        });
    // This is a second edit with its own checks, made after editPoint has returned and its update
    // scope has closed. The result still reports only whether the angle was stored, not whether
    // the path changed.
    if (stored && *path != point->position().index0)
        point->pathIndex->setValue(*path);
    return stored;
}

// Refuses -1, the index that stands for no record elsewhere in the point. Other values are passed
// on without a clamp, together with the path index at the time of the move.
bool StepIndexLeaf::setValue(const qint32& value)
{
    if (value == -1)
        return false;
    CursorMeasurements* point = editedPointOf(this);
    return editPoint<StepIndexLeaf, qint32>(
        this, value, [this](const qint32& v) { store(v); },
        [point, value](PointMove& move) {
            move = [point, value] { point->setPositionFromView(value, point->pathIndex->value()); };
            return true;
        });
}

bool PathIndexLeaf::setValue(const qint32& value)
{
    // The inner maximum keeps the bounds in order, as qBound requires, when there are no paths to
    // choose from: a minimum of 0 and a maximum of -1 give 0.
    const qint32 clamped = qBound(minimum(), value, std::max(minimum(), maximum()));
    CursorMeasurements* point = editedPointOf(this);
    return editPoint<PathIndexLeaf, qint32>(
        this, clamped, [this](const qint32& v) { store(v); },
        [point, clamped](PointMove& move) {
            // Points that do not share an owner keep their step and change only the path.
            // Otherwise the point keeps its depth and slides to where the chosen record reaches
            // it, and a missing record throws before the index is stored.
            if (!findAncestorOfType(point)->pointsShareOwner()) {
                move = [point, clamped] { point->setPositionFromView(point->position().index1, clamped); };
                return true;
            }
            return planPathSegmentMove(point, clamped, point->position().value5, move);
        });
}

bool EncoderIndexLeaf::setValue(const qint32& value)
{
    CursorMeasurements* point = editedPointOf(this);
    return editPoint<EncoderIndexLeaf, qint32>(
        this, value, [this](const qint32& v) { store(v); },
        [this, point, value](PointMove& move) {
            EncoderSetupNode* setup = encoderSetupOf(point);
            // The X axis counts as encoded only in mode 2, the other axis in mode 1 or 2. In mode
            // 1, index 7 is therefore position 7 on X, but goes through the scan axis'
            // positionOfIndex on the other.
            const bool encoded = m_axis == XIndex ? int(setup->mode()->value()) == 2 : setup->mode()->isValue1or2();
            double position = value;
            if (encoded)
                position = (m_axis == XIndex ? setup->indexAxis() : setup->scanAxis())->positionOfIndex(value);
            const bool x = m_axis == XIndex;
            move = [point, position, x] {
                const PointPosition& record = point->position();
                if (x)
                    point->setClampedPosition(position, record.value2);
                else
                    point->setClampedPosition(record.value1, position);
            };
            return true;
        });
}

template <auto Field>
bool ScanCoordinateLeaf<Field>::setValue(const double& value)
{
    CursorMeasurements* point = editedPointOf(this);
    return editPoint<ScanCoordinateLeaf, double>(
        this, value, [this](const double& v) { this->store(v); },
        [point, value](PointMove& move) {
            if constexpr (Field == &PointPosition::value5) {
                // A pitch-catch pair outlines no beam: it has no record to move along, and
                // the point takes the depth as it is, which its views lay out. Any other
                // scan without its records refuses the depth.
                const PointPosition& record = point->position();
                ScanValuesRecord* values = ScanValuesRecord::of(cursorScanOf(point));
                // The table is refreshed before it is tested for emptiness; a stale empty table
                // with a positive separation would pass for a pitch-catch pair.
                values->indexGeometry().refresh();
                const bool pitchCatch = values->indexGeometry().records().isEmpty()
                                        && values->doubleMember(ScanValuesRecord::Separation).value() > 0.0;
                // A depth edit follows the point's record only if all three conditions hold. If
                // one fails, the plain move below changes the depth and leaves the other two
                // coordinates alone.
                if (findAncestorOfType(point)->allowsRepositioning() && record.index0 != -1 && !pitchCatch)
                    return planPathSegmentMove(point, record.index0, value, move);
            }
            move = [point, value] {
                const PointPosition& record = point->position();
                // Field is fixed for each instance, so one branch applies and the other two
                // coordinates come from the record as it is when the move runs.
                if (Field == &PointPosition::value3)
                    point->setPosition(value, record.value4, record.value5);
                else if (Field == &PointPosition::value4)
                    point->setPosition(record.value3, value, record.value5);
                else
                    point->setPosition(record.value3, record.value4, value);
            };
            return true;
        });
}

template class ScanCoordinateLeaf<&PointPosition::value3>;
template class ScanCoordinateLeaf<&PointPosition::value4>;
template class ScanCoordinateLeaf<&PointPosition::value5>;

bool UnitScaledLeaf::setValue(const double& value)
{
    // A maximum below the minimum is raised to it, so an empty range gives the minimum.
    const double clamped = qBound(minimum(), value, std::max(minimum(), maximum()));
    CursorMeasurements* point = editedPointOf(this);
    return editPoint<UnitScaledLeaf, double>(
        this, clamped, [this](const double& v) { store(v); },
        [this, point, clamped](PointMove& move) {
            move = [this, point, clamped] {
                // editPoint has released its lock by now, so the move takes one again for its
                // direct write to the record.
                ParamSysLocker locker;
                // This has to precede the write, since a rollback needs the old value0.
                point->keepForRollback();
                point->m_position->value0 = clamped;
                // No position setter is called here to pass the change on, so the leaf invalidates
                // itself and runs its own change handling.
                invalidate();
                dependencyChanged(this);
            };
            return true;
        });
}

// --- labels and availability ---------------------------------------------------------------------

QString coordinateLabel(const CursorMeasurements* point, int operation, const QString& common)
{
    // The value -1 means not found. The kind is asked first, so a failure of either call leaves
    // the index at -1 and the common text is returned unchanged.
    int kind = -1;
    int index = -1;
    try {
        kind = point->ownerKind();
        index = point->indexInCursor();
    } catch (const Exception&) {
    }
    auto text = [](const char* source) { return QCoreApplication::translate(editingContext, source); };
    if (index == -1)
        return common;
    if (operation == 0) {
        if (kind == CursorNode::FreehandKind) {
            if (index == 0)
                return common + text(" (start)");
            // Further points are numbered from 1: index 2 reads "(point 3)".
            if (index == 1)
                return common + text(" (end)");
            return common + text(" (point %1)").arg(index + 1);
        }
        if (kind == CursorNode::RectBoxKind || kind == CursorNode::AngularBoxKind) {
            // Indexes 0 and 1 belong to the first corner and 2 and 3 to the second; index 4 reads
            // "(point 5)".
            if (index == 0 || index == 1)
                return common + text(" (first corner)");
            if (index == 2 || index == 3)
                return common + text(" (second corner)");
            return common + text(" (point %1)").arg(index + 1);
        }
        return common;
    }
    // One text per cursor kind 4 to 15, for each of the two operations.
    static const char* const byKind[2][12] = {
        {QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "%1 of the freehand point"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "%1 of the gate"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "%1 of the box"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "%1 of the four-point cursor"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "%1 of the cursor (kind 8)"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "%1 of the cursor (kind 9)"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "%1 of the cursor (kind 10)"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "%1 of the cursor (kind 11)"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "%1 of the cursor (kind 12)"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "%1 of the cursor (kind 13)"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "%1 of the cursor (kind 14)"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "%1 of the annotation")},
        {QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "Freehand %1"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "Gate %1"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "Box %1"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "Four-point %1"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "Kind 8 %1"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "Kind 9 %1"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "Kind 10 %1"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "Kind 11 %1"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "Kind 12 %1"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "Kind 13 %1"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "Kind 14 %1"),
         QT_TRANSLATE_NOOP("hmi::model::PointCoordinate", "Annotation %1")}};
    // Kind 5 with operation 1 picks row 0, column 1, so a common text "Depth" becomes "Depth of
    // the gate". The range test keeps the subtraction inside the table; a further kind needs a
    // column in both rows and a wider test.
    if (kind >= 4 && kind <= 15 && (operation == 1 || operation == 2))
        return text(byKind[operation - 1][kind - 4]).arg(common);
    return common;
}

bool isCoordinateAvailable(const CursorMeasurements* point)
{
    ParamSysLocker locker;
    const int index = point->indexInCursor();
    int kind = -1;
    try {
        kind = point->ownerKind();
    } catch (const Exception&) {
    }
    // The second point of a gate offers no coordinate, whatever its data. A kind that could not be
    // read stays -1 and matches neither gate.
    if (index == 1 && (kind == CursorNode::GateKind || kind == CursorNode::ScanGateKind))
        return false;
    if (!point->hasData->value())
        return false;
    // Either flag on the cursor withdraws the coordinates of its points.
    try {
        const CursorNode* cursor = findAncestorOfType(const_cast<CursorMeasurements*>(point));
        return !cursor->extraFlag1.value() && !cursor->extraFlag2.value();
    } catch (const Exception&) {
        // With no cursor there are no flags to ask, and the point's data alone decides.
        return true;
    }
}

} // namespace hmi::model

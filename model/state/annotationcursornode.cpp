/*
 * Keeps an annotation's box values and its centre point in step with the cursor's corners and
 * view. The view axes are chosen first, then old results are cleared and new ones written through
 * the setters, which use those axes to pick the bounds to fill. Separately, a change of the point
 * count or of corner 0 or 3 arrives in dependencyChanged, which moves the centre point before
 * handing the change to the base class. A flag held during the move keeps the centre's own writes
 * from starting another one.
 */
#include "model/state/annotationcursornode.h"

#include "param/paramsys.h"

#include "base/exception.h"
#include "base/logger.h"

#include <QScopedValueRollback>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

AnnotationCursorNode::AnnotationCursorNode(Param* parent, const QString& name, int id, int kind,
                                           const StylePair& styles, const QString& viewId)
    : ModelNode<AnnotationCursorNode, CursorNode>(parent, name, id, kind, styles, viewId)
    , extentAxis0(this, QStringLiteral("extentAxis0"), 0)
    , extentAxis1(this, QStringLiteral("extentAxis1"), 1)
    , extentAxis2(this, QStringLiteral("extentAxis2"), 2)
    , planeArea(this, QStringLiteral("planeArea"))
    , boxMeasurements(this, QStringLiteral("boxMeasurements"))
    , evalAmplitude1(this, QStringLiteral("evalAmplitude1"))
    , evalAmplitudeDb(this, QStringLiteral("evalAmplitudeDb"))
    , evalAmplitude2(this, QStringLiteral("evalAmplitude2"))
    , evalPosition0(this, QStringLiteral("evalPosition0"))
    , evalMeasurements1(this, QStringLiteral("evalMeasurements1"))
    , evalMeasurements2(this, QStringLiteral("evalMeasurements2"))
    , evalMeasurements3(this, QStringLiteral("evalMeasurements3"))
    , evalPosition1(this, QStringLiteral("evalPosition1"))
    , evalPosition2(this, QStringLiteral("evalPosition2"))
    , evalBoxValue(this, QStringLiteral("evalBoxValue"))
    , boundStart0(this, QStringLiteral("boundStart0"))
    , boundEnd0(this, QStringLiteral("boundEnd0"))
    , boundStart1(this, QStringLiteral("boundStart1"))
    , boundEnd1(this, QStringLiteral("boundEnd1"))
    , boundStart2(this, QStringLiteral("boundStart2"))
    , boundEnd2(this, QStringLiteral("boundEnd2"))
    , horizontalAxis(this, QStringLiteral("horizontalAxis"), 0)
    , verticalAxis(this, QStringLiteral("verticalAxis"), 1)
    , minimumAmplitude(this, QStringLiteral("minimumAmplitude"))
    , standardDeviation(this, QStringLiteral("standardDeviation"))
    , bondingRatio(this, QStringLiteral("bondingRatio"))
    , memberCursorIds(this, QStringLiteral("memberCursorIds"))
{
    ParamSysLocker locker;
    // The amplitudes are figured from the points as they stand. (The box's record is
    // placed by the box cursor: a change it heard of would move it on its own.)
    for (Param* value : {static_cast<Param*>(&evalAmplitude1), static_cast<Param*>(&evalAmplitudeDb),
                         static_cast<Param*>(&evalAmplitude2)})
        value->addDependency(&pointCount);
    // A node read from a version-1 file has had no such values: they stay unset.
    for (AnnotationValueLeaf* value : {static_cast<AnnotationValueLeaf*>(&minimumAmplitude),
                                       static_cast<AnnotationValueLeaf*>(&standardDeviation),
                                       static_cast<AnnotationValueLeaf*>(&bondingRatio)})
        value->markUnset();
    // The area is taken in the plane of the view's axes.
    planeArea.addSource(&horizontalAxis);
    planeArea.addSource(&verticalAxis);
    // invalidateEvaluation does not touch this record, so its invalid state at the start has to be
    // set here.
    boxMeasurements.clearValidFlag();
    evalAmplitude1.markUnset();
    evalAmplitudeDb.markUnset();
    evalAmplitude2.markUnset();
    // Only the point count is followed from the start; the corner coordinates are added by
    // updateCentrePoint once the cursor has four points.
    addDependency(&pointCount);
}

// The members go in reverse order before the cursor's part.
AnnotationCursorNode::~AnnotationCursorNode() = default;

std::pair<int, int> AnnotationCursorNode::viewAxesOfType(int viewType)
{
    switch (viewType) {
    case 2:
    case 8:
    case 16:
    case 31: return {0, 2};
    case 0:
    case 9: return {1, 2};
    default: return {0, 1};
    }
}

// The axes are two separate writes: going from (0, 1) to (1, 2) passes through (1, 1), so one lock
// spans both. Bounds already stored are not moved to the new axes.
void AnnotationCursorNode::setViewAxesForViewType(int viewType)
{
    ParamSysLocker locker;
    const auto [horizontal, vertical] = viewAxesOfType(viewType);
    horizontalAxis.setValue(horizontal);
    verticalAxis.setValue(vertical);
}

bool AnnotationCursorNode::coversAxis(int axis) const
{
    ParamSysLocker locker;
    return horizontalAxis.value() == axis || verticalAxis.value() == axis;
}

// invalidateEvaluation walks this list, so a value left out of it would keep its old result. The
// array size has to match the entries: a larger size would leave null pointers at the end, which
// that loop would dereference.
std::array<AnnotationValueLeaf*, 16> AnnotationCursorNode::storedValues()
{
    return {&evalAmplitude1, &evalAmplitudeDb,  &evalAmplitude2, &evalPosition0, &evalPosition1,   &evalPosition2,
            &evalBoxValue,   &boundStart0,      &boundEnd0,      &boundStart1,   &boundEnd1,       &boundStart2,
            &boundEnd2,      &minimumAmplitude, &standardDeviation, &bondingRatio};
}

// The view axes, boundUnits, memberCursorIds and boxMeasurements stay as they are.
void AnnotationCursorNode::invalidateEvaluation()
{
    ParamSysLocker locker;
    for (AnnotationValueLeaf* value : storedValues())
        value->markUnset();
    evalMeasurements1.clearValidFlag();
    evalMeasurements2.clearValidFlag();
    evalMeasurements3.clearValidFlag();
}

int AnnotationCursorNode::shownUnit(const hmi::param::Leaf* leaf) const
{
    for (int axis = 0; axis < 3; ++axis) {
        const int unit = boundUnits[size_t(axis)];
        // Leaves are matched by address. With boundUnits {0, 7, 0}, boundEnd1 gives 7, while
        // boundEnd0 falls through to its own unit because 0 means no override; a null leaf gives
        // 0.
        if (unit != 0 && leaf && (leaf == boundStart(axis) || leaf == boundEnd(axis)))
            return unit;
    }
    return leaf ? leaf->unit() : 0;
}

AnnotationValueLeaf* AnnotationCursorNode::boundStart(int axis)
{
    AnnotationValueLeaf* starts[] = {&boundStart0, &boundStart1, &boundStart2};
    return axis >= 0 && axis <= 2 ? starts[axis] : nullptr;
}

AnnotationValueLeaf* AnnotationCursorNode::boundEnd(int axis)
{
    AnnotationValueLeaf* ends[] = {&boundEnd0, &boundEnd1, &boundEnd2};
    return axis >= 0 && axis <= 2 ? ends[axis] : nullptr;
}

const AnnotationValueLeaf* AnnotationCursorNode::boundStart(int axis) const
{
    // The cast only reuses the lookup above, which takes addresses and changes nothing.
    return const_cast<AnnotationCursorNode*>(this)->boundStart(axis);
}

const AnnotationValueLeaf* AnnotationCursorNode::boundEnd(int axis) const
{
    return const_cast<AnnotationCursorNode*>(this)->boundEnd(axis);
}

void AnnotationCursorNode::setAxisBounds(double start, double end, int axis)
{
    ParamSysLocker locker;
    AnnotationValueLeaf* first = boundStart(axis);
    AnnotationValueLeaf* last = boundEnd(axis);
    // An axis outside 0 to 2 has no leaves, so the call changes nothing. Otherwise the values are
    // stored as given, without swapping a start that is larger than its end.
    if (!first || !last)
        return;
    first->setValue(start);
    last->setValue(end);
}

// With view axes (1, 2), the corners (1, 2) and (3, 5) give axis 1 the bounds 1 to 3 and axis 2
// the bounds 2 to 5. Axis 0 keeps what it had, so stale bounds go only if invalidateEvaluation ran
// before. The lock is taken again in setAxisBounds and therefore has to nest.
void AnnotationCursorNode::setBoxBounds(const QPointF& first, const QPointF& second)
{
    ParamSysLocker locker;
    setAxisBounds(first.x(), second.x(), horizontalAxis.value());
    setAxisBounds(first.y(), second.y(), verticalAxis.value());
}

// --- the centre point ----------------------------------------------------------------------------

void AnnotationCursorNode::attachCentreCorners()
{
    // The index covers two corners of three axes each: 0 to 2 are corner 0, 3 to 5 are corner 3,
    // so 4 is corner 3 on axis 1.
    for (int i = 0; i < 6; ++i) {
        Param* leaf = annotationCornerLeaf(*this, i < 3 ? 0 : 3, i % 3);
        // Remembering the leaf keeps repeated updates from adding the same dependency again. A
        // destroyed leaf turns its QPointer null, so its replacement is attached even if it has
        // the same address.
        if (leaf && m_centreSources[size_t(i)] != leaf) {
            addDependency(leaf);
            m_centreSources[size_t(i)] = leaf;
        }
    }
}

bool AnnotationCursorNode::isCentreSource(const Param* source) const
{
    if (source == &pointCount)
        return true;
    // Empty entries are skipped, so a null source never matches a corner that is not attached yet.
    for (const QPointer<Param>& corner : m_centreSources)
        if (corner && corner == source)
            return true;
    return false;
}

void AnnotationCursorNode::dependencyChanged(Param* source)
{
    if (!m_movingCentre && isCentreSource(source))
        updateCentrePoint();
    // The base class hears of every change, including those that arrive while the centre is being
    // moved.
    ModelNode<AnnotationCursorNode, CursorNode>::dependencyChanged(source);
}

void AnnotationCursorNode::updateCentrePoint()
{
    ParamSysLocker locker;
    if (m_movingCentre)
        return;
    // The rollback restores the flag on the early return and on an exception too; left set, it
    // would block all later moves.
    QScopedValueRollback<bool> moving(m_movingCentre, true);
    AnnotationMeasurements& centre = auxiliaryPointA;
    try {
        // Without four points there is no box to halve: the view position then comes from axes 0
        // and 1 of corner 0, whatever the view axes are, with 0.0 for a missing leaf.
        if (points->elementCount() != 4) {
            centre.setPosition(0.0, 0.0, 0.0);
            auto* u = annotationCornerLeaf(*this, 0, 0);
            auto* v = annotationCornerLeaf(*this, 0, 1);
            centre.setClampedPosition(u ? u->value() : 0.0, v ? v->value() : 0.0);
            return;
        }
        attachCentreCorners();
        double position[3] = {};
        for (int axis = 0; axis < 3; ++axis) {
            const double first = annotationCornerLeaf(*this, 0, axis)->value();
            const double last = annotationCornerLeaf(*this, 3, axis)->value();
            // Corners at 2 and 8 give 2 + 6 * 0.5 = 5, and so do 8 and 2, so the corners may lie
            // either way round.
            position[axis] = first + (last - first) * centreFraction;
        }
        centre.setPosition(position[0], position[1], position[2]);
        // The bound keeps the index inside the array whatever the axis leaves hold. For position
        // (5, 1, 3) and axes (1, 2) the view position is (1, 3).
        centre.setClampedPosition(position[qBound(0, horizontalAxis.value(), 2)],
                                  position[qBound(0, verticalAxis.value(), 2)]);
    } catch (const Exception& e) {
        // The failure ends here, so whoever moved the corner does not see it and dependencyChanged
        // still reaches the base class.
        logWarning(QStringLiteral("%1: the centre point stays where it was: %2").arg(path(), e.message()));
    }
}

} // namespace hmi::model

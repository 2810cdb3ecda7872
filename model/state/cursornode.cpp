/*
 * Keeps the state of one cursor: its points, the view it refers to, and leaves derived from both.
 * The scan is found by way of viewRef, view() and scan(), and the leaves here catch a failed
 * lookup and keep their value or use a fallback. Derived leaves register their sources and are
 * told of changes through dependencyChanged; width is different in that it also moves a point when
 * set. Point moves are bracketed by CursorUpdateScope, whose outermost instance carries the second
 * point along, puts the points in order and may set the placed flag. ParamSysLocker is taken again
 * in nested calls.
 */
#include "model/state/cursornode.h"

#include "base/basicvalues.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/state/cursorlookup.h"
#include "model/state/scanvaluesrecord.h"
#include "model/state/viewnode.h"
#include "model/worker/fileworkerinterface.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/storednames.h"
#include "param/transformset.h"
#include "param/xmlcontext.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/numeric.h"

#include <QCoreApplication>
#include <QDomElement>
#include <QVector3D>

#include <optional>
#include <utility>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

// Translation context shared by the free functions and leaves here, so that their messages are
// found under the cursor's class.
const char* const cursorContext = "hmi::model::CursorNode";

// The view list of the worker that holds the cursor's list; code 3 without one.
Param* viewContainerOf(Param* cursorParent)
{
    // The parent of a cursor is the cursor list, so the worker is two levels up.
    Param* grandparent = cursorParent ? cursorParent->parentParam() : nullptr;
    if (!grandparent)
        throw Exception(QCoreApplication::translate(cursorContext, "The cursor list %1 (%2) belongs to no file worker")
                            .arg(cursorParent ? cursorParent->objectName() : QString(),
                                 cursorParent ? cursorParent->path() : QString()),
                        ValueError);
    // A grandparent of another class gives null instead of an exception. The view reference then
    // has no container, which ViewLinkStateLeaf reads as no views and therefore as not linked.
    auto* worker = dynamic_cast<FileWorkerInterface*>(grandparent);
    return worker ? worker->itemsC : nullptr;
}

// Meant for constructors of leaves: a cursor may be built before its view shows a scan, so the
// failed lookup becomes a warning and the caller registers no scan source.
ScanValuesRecord* cursorValuesOrNull(const CursorNode* cursor)
{
    try {
        return ScanValuesRecord::of(cursor->scan());
    } catch (const Exception& e) {
        logWarning(QStringLiteral("%1: the cursor is built without its scan: %2").arg(cursor->path(), e.message()));
        return nullptr;
    }
}

// What `read` takes from the cursor's scan values record; nothing, with a log line, when
// the cursor has no scan, so that the leaf keeps its value.
template <typename Read>
auto readScanValue(const hmi::param::Param& leaf, const CursorNode* cursor, Read read)
    -> std::optional<decltype(read(std::declval<ScanValuesRecord&>()))>
{
    // The exception is caught here so that a recompute can return false without storing anything.
    // The lookup is repeated on each call, as the view may show another scan by then.
    try {
        return read(*ScanValuesRecord::of(cursor->scan()));
    } catch (const Exception& e) {
        logError(QStringLiteral("%1: the scan's value is not copied: %2").arg(leaf.path(), e.message()));
        return std::nullopt;
    }
}

// A setter of the tree's rule: under the lock, unless protected or equal; new serial, observers told.
template <typename Leaf, typename T>
void setInitial(Leaf& leaf, const T& value)
{
    // The CursorNode constructor and the end of an update scope call this too, the former with the
    // lock already held.
    ParamSysLocker locker;
    if (!leaf.isWriteProtected() && leaf.value() != value)
        leaf.setValue(value);
}

} // namespace

// A cursor built with id -1 takes the incremented counter, so the first one gets 1 if nothing else
// has advanced it. Any other id is used as given.
std::atomic<int>& nextObjectId()
{
    // A local static is set up on first use, so the counter is ready even for a caller that runs
    // during static initialisation.
    static std::atomic<int> counter{0};
    return counter;
}

// --- children ---------------------------------------------------------------------------

RepositionFlagLeaf::RepositionFlagLeaf(CursorNode* cursor, const QString& name)
    : statedef::CursorFlagBRow(cursor, name, false)
    , m_cursor(cursor)
{
}

// Changing the flag places the points again from their own recorded values, so that they follow
// the new setting. When the base setter reports no change, the points are left alone.
bool RepositionFlagLeaf::setValue(const bool& value)
{
    ParamSysLocker locker;
    if (!statedef::CursorFlagBRow::setValue(value))
        return false;
    // Moving a point can end in an update scope that sets the placed flag. The flag is noted here
    // and put back after the loop, because placing points again does not mean the user has placed
    // the cursor.
    const bool placed = m_cursor->placed.value();
    const int count = m_cursor->points->elementCount();
    for (int i = 0; i < count; ++i) {
        CursorMeasurements* point = m_cursor->point(i);
        const PointPosition& record = point->position();
        // Caught for each point separately, so that one point that cannot be placed does not keep
        // the others from being placed.
        try {
            point->setPosition(record.value3, record.value4, record.value5);
        } catch (const Exception& e) {
            logError(QStringLiteral("%1: the point is not placed again: %2").arg(point->path(), e.message()));
        }
    }
    m_cursor->placed.setValue(placed);
    return true;
}

ViewLinkStateLeaf::ViewLinkStateLeaf(CursorNode* cursor, const QString& name)
    : hmi::param::DerivedLeaf<bool>(cursor, name)
    , m_cursor(cursor)
{
    ParamSysLocker locker;
    // The leaf depends on itself as well as on the views, which is why dependencyChanged needs its
    // guard against its own change.
    addSource(this);
    attachViews();
}

// Registers the two name leaves that can point at this cursor for the views present now. It runs
// again at each outside change, so a view added since the last round is picked up then.
void ViewLinkStateLeaf::attachViews()
{
    Param* views = m_cursor->viewRef.container();
    if (!views)
        return;
    for (Param* child : views->children()) {
        auto* item = dynamic_cast<ViewItemNode*>(child);
        // This test is what makes the static_cast below valid: items of another kind need not be a
        // ViewNode.
        if (!item || item->nodeKind() != 1)
            continue;
        auto* view = static_cast<ViewNode*>(item);
        addSource(&view->followedCursor);
        addSource(&view->secondaryCursor);
    }
}

void ViewLinkStateLeaf::dependencyChanged(Param* /*source*/)
{
    // The leaf is a source of its own stamp: its own change comes back through the stamp
    // and must not start another round.
    if (m_ownChange)
        return;
    // Set before attachViews and invalidate, since either may report back to this leaf; cleared
    // last, so that the next outside change starts a new round.
    m_ownChange = true;
    attachViews();
    invalidate();
    m_ownChange = false;
}

// Views refer to the cursor by its object name, not by its id. One view with a match in either
// leaf is enough, and without a view list the result is false.
bool ViewLinkStateLeaf::recompute() const
{
    Param* views = m_cursor->viewRef.container();
    bool linked = false;
    if (views) {
        for (Param* child : views->children()) {
            auto* view = dynamic_cast<ViewNode*>(child);
            if (view
                && (view->followedCursor.value() == m_cursor->objectName()
                    || view->secondaryCursor.value() == m_cursor->objectName()))
                linked = true;
        }
    }
    store(linked);
    return true;
}

ScanValueCopyLeaf::ScanValueCopyLeaf(CursorNode* cursor, const QString& name)
    : hmi::param::DerivedLeaf<double>(cursor, name)
    , m_cursor(cursor)
{
    // Without a scan at this point no source is registered; the warning has been logged by the
    // helper.
    if (ScanValuesRecord* values = cursorValuesOrNull(cursor))
        addSource(&values->doubleMember(ScanValuesRecord::ScanValue));
}

// Returning false tells the base that nothing was stored, so the previous copy stands while the
// cursor has no scan.
bool ScanValueCopyLeaf::recompute() const
{
    const auto value = readScanValue(*this, m_cursor, [](ScanValuesRecord& values) {
        return values.doubleMember(ScanValuesRecord::ScanValue).value();
    });
    if (value)
        store(*value);
    return bool(value);
}

ScanIntValueLeaf::ScanIntValueLeaf(CursorNode* cursor, const QString& name)
    : hmi::param::DerivedLeaf<qint32>(cursor, name)
    , m_cursor(cursor)
{
    if (ScanValuesRecord* values = cursorValuesOrNull(cursor))
        addSource(&values->intMember(ScanValuesRecord::ScanInt));
    // The kind decides in recompute whether the scan is read at all, so a change of kind has to
    // invalidate the value too.
    addSource(&cursor->kind);
}

bool ScanIntValueLeaf::recompute() const
{
    // This kind has a fixed value and returns before the lookup, so it also gets a result, without
    // a log line, when there is no scan.
    if (m_cursor->kindValue() == CursorNode::ScanGateKind) {
        store(2);
        return true;
    }
    const auto value = readScanValue(*this, m_cursor, [](ScanValuesRecord& values) {
        return values.intMember(ScanValuesRecord::ScanInt).value();
    });
    if (value)
        store(*value);
    return bool(value);
}

WidthLeaf::WidthLeaf(CursorNode* cursor, const QString& name)
    : hmi::param::DoubleLeaf(cursor, name, 0.0, hmi::param::PlainHolder)
    , m_cursor(cursor)
{
    // Only the point count is watched at first. The points do not exist yet, and their leaves are
    // added in dependencyChanged once there are two of them.
    addDependency(&cursor->pointCount);
}

// For a gate with two points the limit is the room left between its first point and the scan's
// bound. With a bound of 120 and the first point at 30 it is 90; with a bound of 0 the room is -30
// and the fixed maximum applies. Other cursors, and those without a scan, have the fixed maximum
// as well.
double WidthLeaf::maximum() const
{
    if (m_cursor->isGateLike() && m_cursor->points->elementCount() == 2) {
        try {
            const double bound =
                ScanValuesRecord::of(m_cursor->scan())->doubleMember(ScanValuesRecord::WidthBound).value();
            // A scan that bounds no width (its bound not past the gate's start, as a
            // recording's 0) leaves the width to the points themselves.
            const double room = bound - m_cursor->point(0)->pathDistance->value();
            return room > 0.0 ? room : fixedMaximum;
        } catch (const Exception&) {
            return fixedMaximum;
        }
    }
    return fixedMaximum;
}

// For a gate with two points the width is not free: setting it moves the second point, and what is
// stored is the width that the points then really have. For other cursors the value is stored as
// it is.
bool WidthLeaf::setValue(const double& value)
{
    if (!isStorable(value))
        return false;
    ParamSysLocker locker;
    // Moving the point tells this leaf already: the change is against the value before.
    const double old = storedValue();
    double width = value;
    if (m_cursor->isGateLike() && m_cursor->points->elementCount() == 2) {
        const double highest = maximum();
        if (width > highest)
            width = highest;
        // The first point stays where it is and anchors the gate; only the second one moves.
        CursorMeasurements* first = m_cursor->point(0);
        CursorMeasurements* second = m_cursor->point(1);
        second->setPathDistance(first->pathDistance->value() + width);
        // The point may come to rest elsewhere than asked, so the width is read back. With the
        // first point at 30 and a width of 50, the second is sent to 80; if it lands at 78.5, the
        // width becomes 48.5.
        const double reached = second->pathDistance->value() - first->pathDistance->value();
        if (reached != width)
            width = reached;
    }
    if (isWriteProtected() || fuzzyEqual(width, old, defaultTolerance))
        return false;
    // The stored value is written directly, without the base setter, so the serial and the
    // notification have to follow by hand. Without them observers would keep showing the old
    // width.
    storedValue() = width;
    setSerial(hmi::param::nextSerial());
    notifyObservers(false);
    return true;
}

// The opposite direction to setValue: the points have moved and the width follows them. The stored
// value is written directly, because going through setValue would move the second point again.
void WidthLeaf::dependencyChanged(Param* source)
{
    // The list pointer is tested because a notification may arrive while the cursor has no list.
    const int count = m_cursor->points ? m_cursor->points->elementCount() : 0;
    if (m_cursor->isGateLike() && count == 2) {
        CursorMeasurements* first = m_cursor->point(0);
        CursorMeasurements* second = m_cursor->point(1);
        // A change of the count can bring new points, so their leaves are attached here. The Once
        // variant keeps a leaf that is already attached from being added twice.
        if (source == &m_cursor->pointCount) {
            addDependencyOnce(first->pathDistance);
            addDependencyOnce(second->pathDistance);
        }
        double width = second->pathDistance->value() - first->pathDistance->value();
        // Points that have crossed give a negative difference, which is raised to at least 0.
        // Points at 30 and 20 give -10 and so a width of 0, provided the minimum is not above 0.
        const double lowest = std::max(0.0, minimum());
        width = std::min(std::max(width, lowest), maximum());
        storedValue() = width;
    } else if (m_cursor->kindValue() == CursorNode::FreehandKind && count == 2) {
        CursorMeasurements* first = m_cursor->point(0);
        CursorMeasurements* second = m_cursor->point(1);
        QVector3D a, b;
        for (int axis = 0; axis < 3; ++axis) {
            // The cast is unchecked: the three sources of a frame point must be derived double
            // leaves.
            auto* sourceA = static_cast<hmi::param::DerivedLeaf<double>*>(first->framePoint->source(axis));
            auto* sourceB = static_cast<hmi::param::DerivedLeaf<double>*>(second->framePoint->source(axis));
            if (source == &m_cursor->pointCount) {
                addDependencyOnce(sourceA);
                addDependencyOnce(sourceB);
            }
            a[axis] = float(sourceA->value());
            b[axis] = float(sourceB->value());
        }
        // For a freehand cursor the width is the straight distance in space between its two
        // points. An offset of 3, 4 and 0 along the axes gives 5. The vectors hold floats, so the
        // result has only single precision.
        storedValue() = double((b - a).length());
    }
    // Called for all kinds, and after the new width is stored, so that whoever the base tells
    // reads the new value.
    hmi::param::DoubleLeaf::dependencyChanged(source);
}

LengthLeaf::LengthLeaf(CursorNode* cursor, const QString& name)
    : hmi::param::DerivedLeaf<double>(cursor, name)
    , m_cursor(cursor)
{
    // The point coordinates are added as sources later, in dependencyChanged, when the two points
    // exist.
    addSource(&cursor->pointCount);
}

// Attaches all six coordinates before the base handles the change, so that a later move of either
// point also reaches this leaf.
void LengthLeaf::dependencyChanged(Param* source)
{
    if (m_cursor->kindValue() == CursorNode::FreehandKind && m_cursor->points->elementCount() == 2) {
        for (int i = 0; i < 2; ++i) {
            for (int axis = 0; axis < 3; ++axis)
                addSource(m_cursor->point(i)->framePoint->source(axis));
        }
    }
    hmi::param::DerivedLeaf<double>::dependencyChanged(source);
}

bool LengthLeaf::recompute() const
{
    // Returning true without a store leaves the length at its last value and still counts as a
    // finished computation, unlike the false that the scan copies return when their lookup fails.
    if (m_cursor->kindValue() != CursorNode::FreehandKind || m_cursor->points->elementCount() != 2)
        return true;
    QVector3D a, b;
    for (int axis = 0; axis < 3; ++axis) {
        a[axis] = float(static_cast<hmi::param::DerivedLeaf<double>*>(m_cursor->point(0)->framePoint->source(axis))->value());
        b[axis] = float(static_cast<hmi::param::DerivedLeaf<double>*>(m_cursor->point(1)->framePoint->source(axis))->value());
    }
    store(double((b - a).length()));
    return true;
}

namespace cursorreadings {

// Lists the readings the cursor can deliver, separated by blanks. A placed cursor with two points
// and a valid, enabled measurement gives "P1 P2 M"; one that is neither placed nor measured gives
// an empty text.
QString record(const CursorNode& cursor)
{
    QStringList sources;
    if (cursor.placed.value()) {
        for (int i = 1; i <= cursor.points->elementCount(); ++i)
            sources << QStringLiteral("P%1").arg(i);
    }
    if (cursor.measurementEnabled.value() && cursor.measurementValid.value())
        sources << QStringLiteral("M");
    return sources.join(QLatin1Char(' '));
}
// The table must name each leaf that record() reads. If one were left out, the text would go stale
// when that leaf changes.
const Source recordSources[4] = {
    [](CursorNode& c) -> Param* { return &c.placed; },
    [](CursorNode& c) -> Param* { return &c.pointCount; },
    [](CursorNode& c) -> Param* { return &c.measurementEnabled; },
    [](CursorNode& c) -> Param* { return &c.measurementValid; },
};

bool pairing(const CursorNode& cursor)
{
    return cursor.locked.value();
}
const Source pairingSources[1] = {[](CursorNode& c) -> Param* { return &c.locked; }};

// Points count only once the cursor is placed: with three points this is 0 before and 3 after.
qint32 reported(const CursorNode& cursor)
{
    return cursor.placed.value() ? qint32(cursor.points->elementCount()) : 0;
}
const Source reportedSources[2] = {
    [](CursorNode& c) -> Param* { return &c.placed; },
    [](CursorNode& c) -> Param* { return &c.pointCount; },
};

} // namespace cursorreadings

template <typename Row, typename Row::ValueType (*compute)(const CursorNode&),
          hmi::param::Param* (*const* sources)(CursorNode&), int sourceCount>
CursorReadingLeaf<Row, compute, sources, sourceCount>::CursorReadingLeaf(CursorNode* cursor, const QString& name)
    : Row(cursor, name)
    , m_cursor(cursor)
{
    // The compute function and its source table are both template arguments, so the two have to be
    // kept in step where the class is instantiated.
    for (int i = 0; i < sourceCount; ++i)
        this->addSource(sources[i](*cursor));
}

template <typename Row, typename Row::ValueType (*compute)(const CursorNode&),
          hmi::param::Param* (*const* sources)(CursorNode&), int sourceCount>
bool CursorReadingLeaf<Row, compute, sources, sourceCount>::recompute() const
{
    this->store(compute(*m_cursor));
    return true;
}

// The member templates are defined in this source file, so each combination in use must be
// instantiated here or other units would not link. The last argument has to match the length of
// the table.
template class CursorReadingLeaf<cursornodedef::MeasurementRecord, &cursorreadings::record,
                                 cursorreadings::recordSources, 4>;
template class CursorReadingLeaf<cursornodedef::PairingFlag, &cursorreadings::pairing, cursorreadings::pairingSources,
                                 1>;
template class CursorReadingLeaf<cursornodedef::ReportFlag, &cursorreadings::reported, cursorreadings::reportedSources,
                                 2>;

ScanFlagStateLeaf::ScanFlagStateLeaf(CursorNode* cursor, const QString& name)
    : statedef::CursorFlagARow(cursor, name, false)
    , m_cursor(cursor)
{
    // The row is built with false and raised to true here, which makes true the starting state
    // while false stays the value given to the base.
    setInitial(*this, true);
    addDependency(&cursor->kind);
    if (ScanValuesRecord* values = cursorValuesOrNull(cursor))
        addDependency(&values->intMember(ScanValuesRecord::UnitBound));
}

// A scan whose unit bound is not 0 rules the flag out. Otherwise the flag's own activity decides,
// as it also does when there is no scan.
bool ScanFlagStateLeaf::isAccessibleForScan() const
{
    try {
        if (ScanValuesRecord::of(m_cursor->scan())->intMember(ScanValuesRecord::UnitBound).value() != 0)
            return false;
    } catch (const Exception&) {
        // Without a scan nothing bounds the flag.
    }
    return isChildActive(nullptr);
}

int ScanFlagStateLeaf::validityMode(QString& message) const
{
    if (isAccessibleForScan())
        return statedef::CursorFlagARow::validityMode(message);
    // A null string means that the caller wants no text. An empty string that is not null does
    // receive the explanation.
    if (!message.isNull())
        message += QCoreApplication::translate(cursorContext,
                                               "The scan flag of %1 does not apply while its scan bounds the unit")
                       .arg(m_cursor->objectName());
    // The mode is 0 whatever the base would say, because a flag that the scan rules out does not
    // apply.
    return 0;
}

// Texts that stand for an old default are replaced on reading by the current default, so that they
// are not kept as if they had been entered.
template <typename Base>
void LegacyTextLeaf<Base>::fromXml(const QDomElement& element)
{
    const QString attribute = QLatin1String(hmi::param::xml::valueAttribute);
    for (const char* legacy : legacyTexts) {
        if (element.attribute(attribute) == QLatin1String(legacy)) {
            // A QDomElement refers to shared data, so setting the attribute on the element itself
            // would change the document being read. The deep copy keeps the change local.
            QDomElement copy = element.cloneNode(true).toElement();
            copy.setAttribute(attribute, this->defaultValue());
            Base::fromXml(copy);
            return;
        }
    }
    Base::fromXml(element);
}

template class LegacyTextLeaf<cursornodedef::CursorParam17>;

// --- the cursor -------------------------------------------------------------------------

CursorNode::CursorNode(Param* parent, const QString& name, int id, int kindCode, const StylePair& styles,
                       const QString& viewId)
    : ModelNode<CursorNode, CursorNodeBase>(parent, name)
    , kind(this, QStringLiteral("kind"), kindCode)
    , cursorId(this, QStringLiteral("cursorId"), id == -1 ? ++nextObjectId() : id)
    , placed(this, QStringLiteral("placed"), false)
    , primaryTextLeaf(this, QStringLiteral("primaryText"))
    , secondaryTextLeaf(this, QStringLiteral("secondaryText"))
    , extraFlag1(this, QStringLiteral("extraFlag1"), false)
    , extraFlag2(this, QStringLiteral("extraFlag2"), false)
    , locked(this, QStringLiteral("locked"), false)
    , repositionFlag(this, QStringLiteral("repositionFlag"))
    , viewRef(this, QStringLiteral("viewRef"), viewContainerOf(parent), true, false)
    , viewLinkState(this, QStringLiteral("viewLinkState"))
    , scanValueCopy((viewRef.setChildName(viewId), this), QStringLiteral("scanValueCopy"))
    , scanIntValue(this, QStringLiteral("scanIntValue"))
    , color(this, QStringLiteral("color"), 0)
    , extraFlag3(this, QStringLiteral("extraFlag3"), false)
    , points(new CursorPointList(this, QStringLiteral("points"), 0))
    , pointCount(this, QStringLiteral("pointCount"), points)
    , followsView(this, QStringLiteral("followsView"), false)
    , auxiliaryPointAFlag(this, QStringLiteral("auxiliaryPointAFlag"), false)
    , auxiliaryPointA(this, QStringLiteral("auxiliaryPointA"))
    , auxiliaryPointBFlag(this, QStringLiteral("auxiliaryPointBFlag"), false)
    , auxiliaryPointB(this, QStringLiteral("auxiliaryPointB"))
    , extraFlag4(this, QStringLiteral("extraFlag4"), false)
    , width(this, QStringLiteral("width"))
    , length(this, QStringLiteral("length"))
    , scanFlag(this, QStringLiteral("scanFlag"))
    , measurementEnabled(this, QStringLiteral("measurementEnabled"), true)
    , measurementValid(this, QStringLiteral("measurementValid"), false)
    , extraValue(this, QStringLiteral("extraValue"), 0.0)
    , annotationType(this, QStringLiteral("annotationType"), false)
    , firstMeasurement(this, QStringLiteral("firstMeasurement"))
    , measurementRecord(this, QStringLiteral("measurementRecord"))
    , pairingFlag(this, QStringLiteral("pairingFlag"))
    , reportFlag(this, QStringLiteral("reportFlag"))
    , styles(styles)
{
    // The initialiser list depends on its order: viewRef is given its view's name just before
    // scanValueCopy is built, because that leaf's constructor already asks for the scan by way of
    // the view. Moving the naming into this body would leave the scan leaves without their
    // sources.
    ParamSysLocker locker;
    primaryTextLeaf.setValue(primaryTextLeaf.defaultValue());
    secondaryTextLeaf.setValue(secondaryTextLeaf.defaultValue());
    // The colour is built with 0 and then set to 3, so a new cursor starts with 3.
    setInitial(color, 3);
    followsView.setValue(true);
    // The setter walks the point list when the flag changes, so it can run only after the list
    // exists. The constructor's parameter hides the member of the same name, hence this->.
    repositionFlag.setValue(this->styles.flag1);
    auxiliaryPointA.clearValidFlag();
    auxiliaryPointB.clearValidFlag();
}

// Members are destroyed only after this body has run, so the list is deleted here, while the
// leaves of the cursor are still alive.
CursorNode::~CursorNode()
{
    ParamSysLocker locker;
    // The points go before the leaves they read.
    delete points;
}

// Throws when the cursor has no view or its view shows no scan, so callers that can do without one
// must catch. valuesRecordOrNull is the way to the scan's record that returns null instead.
ScanNode* CursorNode::scan() const
{
    ParamSysLocker locker;
    if (ViewNode* found = view()) {
        if (ScanNode* shown = found->scan())
            return shown;
    }
    throw Exception(QCoreApplication::translate(cursorContext, "The cursor %1 has no view with a scan").arg(path()),
                    WrongTypeError);
}

// Remembers the record for the last scan seen, as the points are ordered often during a move. A
// view that switches to another scan is noticed by the changed pointer, and the record is then
// looked up anew.
ScanValuesRecord* CursorNode::valuesRecordOrNull() const
{
    ParamSysLocker locker;
    ViewNode* shown = view();
    const ScanNode* scan = shown ? shown->scan() : nullptr;
    if (!scan)
        return nullptr;
    // A scan without a record is asked again each time: one may be attached later.
    if (scan != m_valuesScan || !m_values) {
        m_valuesScan = scan;
        m_values = ScanValuesRecord::ofOrNull(scan);
    }
    return m_values.data();
}

// Returns null when the reference finds no target, and also when the target is not a view. The
// failed lookup is caught here, so callers need only test for null.
ViewNode* CursorNode::view() const
{
    ParamSysLocker locker;
    // Every point of the cursor asks for the view several times per move: the target the
    // reference found last is taken while it stands, and looked up again only when not.
    Param* target = viewRef.currentTarget();
    if (!target) {
        try {
            target = viewRef.checkedTarget();
        } catch (const Exception&) {
            return nullptr;
        }
    }
    // The class of the node the reference names is tested once per node: every point
    // of the cursor asks for the view several times per move.
    if (target != m_viewTarget.data()) {
        // A target that is no view is remembered as well, with a null view, so the cast is not
        // tried again for it.
        m_viewTarget = target;
        m_view = dynamic_cast<ViewNode*>(target);
    }
    return m_view;
}

QString CursorNode::primaryText() const
{
    ParamSysLocker locker;
    return primaryTextLeaf.value();
}

QString CursorNode::secondaryText() const
{
    ParamSysLocker locker;
    return secondaryTextLeaf.value();
}

bool CursorNode::isGateLike() const
{
    return CursorKindInfo::hasGateWidth(kindValue());
}

// True when the view is of one of the listed types, or when a point's path index is linked with a
// leaf of another cursor of the angular kind. The view is asked first because walking the chains
// costs more.
bool CursorNode::allowsRepositioning() const
{
    static constexpr int repositioningViews[] = {1, 2, 3, 4, 5, 6, 8, 11, 12, 18, 22, 23, 24, 26, 27, 30, 31};
    if (ViewNode* shown = view()) {
        const int type = shown->viewType.value();
        if (std::find(std::begin(repositioningViews), std::end(repositioningViews), type)
            != std::end(repositioningViews))
            return true;
    }
    const int id = cursorId.value();
    // The id comparison leaves out links between points of this same cursor. A leaf that belongs
    // to no cursor ends in the exception and does not count.
    auto reachesLinkedCursor = [id](LinkableIntLeaf* leaf) {
        try {
            const CursorNode* other = findAncestorOfType(leaf);
            return other->cursorId.value() != id && other->kindValue() == AngularKind;
        } catch (const Exception&) {
            return false;
        }
    };
    // Each leaf of a chain once, however the chain is damaged.
    for (int i = 0; i < points->elementCount(); ++i) {
        LinkableIntLeaf* start = point(i)->pathIndex;
        for (LinkableIntLeaf* leaf : start->chain()) {
            if (leaf != start && reachesLinkedCursor(leaf))
                return true;
        }
    }
    return false;
}

// Tells whether the points share their third scan coordinate with another cursor. This chooses the
// value by which group moves shift the gate: the recorded position if shared, the path distance if
// not.
bool CursorNode::pointsShareOwner() const
{
    const int id = cursorId.value();
    for (int i = 0; i < points->elementCount(); ++i) {
        // The coordinate need not be a linkable leaf; a point with another kind of source has no
        // chain and is passed over.
        auto* start = dynamic_cast<LinkableDoubleLeaf*>(point(i)->scanPoint->source(2));
        if (!start)
            continue;
        for (LinkableDoubleLeaf* leaf : start->chain()) {
            try {
                if (leaf != start && findAncestorOfType(leaf)->cursorId.value() != id)
                    return true;
            } catch (const Exception&) {
            }
        }
    }
    // With no foreign link found, the view's count setting decides: it must be 1 and active.
    if (ViewNode* shown = view()) {
        if (shown->settings.countSetting.value() == 1)
            return shown->settings.countSetting.isActive();
    }
    return false;
}

double CursorNode::axisValue(CursorMeasurements* p, bool shared) const
{
    return shared ? p->position().value5 : p->pathDistance->value();
}

// The counterpart of axisValue: both must be called with the same choice, or an offset measured on
// one value would be applied to the other. In the shared case the two other recorded values are
// passed back as they are.
void CursorNode::setAxisValue(CursorMeasurements* p, bool shared, double value)
{
    if (shared) {
        const PointPosition& record = p->position();
        p->setPosition(record.value3, record.value4, value);
    } else {
        p->setPathDistance(value);
    }
}

// Notes how far the second point lies from the first before the first one moves. With points at 30
// and 80 the offset is 50; when the first has gone to 45, endGroupMove puts the second at 95.
// Kinds other than gates and the two boxes have no offset and their points move alone.
void CursorNode::beginGroupMove()
{
    if (points->elementCount() <= 1)
        return;
    CursorMeasurements* first = point(0);
    CursorMeasurements* second = point(1);
    const int k = kindValue();
    if (isGateLike()) {
        const bool shared = pointsShareOwner();
        groupOffsetA = axisValue(second, shared) - axisValue(first, shared);
    } else if (k == RectBoxKind || k == AngularBoxKind) {
        // A box needs two offsets, one for each of the coordinates that its styles define.
        groupOffsetA = styles.first.coordinateOf(second) - styles.first.coordinateOf(first);
        groupOffsetB = styles.second.coordinateOf(second) - styles.second.coordinateOf(first);
    }
}

// Uses the offsets noted by beginGroupMove, so it makes sense only after that call with the same
// kind and at least two points.
void CursorNode::endGroupMove()
{
    if (points->elementCount() <= 1)
        return;
    CursorMeasurements* first = point(0);
    CursorMeasurements* second = point(1);
    const int k = kindValue();
    if (isGateLike()) {
        const bool shared = pointsShareOwner();
        setAxisValue(second, shared, axisValue(first, shared) + groupOffsetA);
    } else if (k == RectBoxKind || k == AngularBoxKind) {
        styles.first.setCoordinate(second, styles.first.coordinateOf(first) + groupOffsetA);
        styles.second.setCoordinate(second, styles.second.coordinateOf(first) + groupOffsetB);
    }
}

// Corrects only the point it is given, taking its neighbours as they are. The result for a whole
// cursor therefore depends on the order in which the points are passed in.
void CursorNode::enforcePointOrder(CursorMeasurements* p)
{
    const int index = points->children().indexOf(p);
    if (index < 0)
        return;
    const int k = kindValue();
    const int count = points->elementCount();
    // Without a values record the points are neither ordered nor clamped.
    ScanValuesRecord* values = valuesRecordOrNull();
    if (!values)
        return;
    const int stepCount = values->intMember(ScanValuesRecord::StepCount).value();
    const int recordCount = values->intMember(ScanValuesRecord::RecordCount).value();
    auto distance = [this](int i) { return point(i)->pathDistance->value(); };
    auto pathIndexOf = [this](int i) { return point(i)->pathIndex->value(); };
    auto stepOf = [this](int i) { return point(i)->stepIndex->value(); };
    // A point off the data has no path distance (it reads 0): nothing is ordered
    // against it, or a point laid on the data first would be pulled back to its law's
    // first sample.
    auto hasDistance = [this](int i) { return point(i)->position().flag; };
    // For a gate the second point must not lie before the first. A first point at step 0 or a
    // second point at or past the step count is exempt. If the points stand at 90 and 80 and the
    // second is exempt, the first is pulled back to 80.
    if (isGateLike() && count >= 2) {
        if (index == 0 && hasDistance(1) && stepOf(0) != 0 && distance(0) > distance(1))
            p->setPathDistance(distance(1));
        else if (index == 1 && hasDistance(0) && stepOf(1) < stepCount && distance(1) < distance(0))
            p->setPathDistance(distance(0));
    } else if (k == AngularBoxKind && count >= 4) {
        // Points 0 and 3 are the opposite corners that get corrected: 0 is held against 1 along
        // the path and against 2 by path index, 3 against 2 and 1 in the same way. Points 1 and 2
        // are not corrected themselves.
        if (index == 0) {
            if (hasDistance(1) && stepOf(0) != 0 && distance(0) > distance(1))
                p->setPathDistance(distance(1));
            // The path index is corrected with the point's own index1 kept, so the correction just
            // made along the path is carried over.
            if (pathIndexOf(0) != 0 && pathIndexOf(0) > pathIndexOf(2))
                p->setPositionFromView(p->position().index1, pathIndexOf(2));
        } else if (index == 3) {
            if (hasDistance(2) && stepOf(3) < stepCount && distance(3) < distance(2))
                p->setPathDistance(distance(2));
            if (pathIndexOf(3) < recordCount && pathIndexOf(3) < pathIndexOf(1))
                p->setPositionFromView(p->position().index1, pathIndexOf(1));
        }
    } else if (k == RectBoxKind && count >= 4) {
        if (index == 0) {
            // Corner 0 is kept at the lower end of both coordinates and corner 3 below at the
            // upper end. If corner 0 has 12 where point 2 has 10 in the first coordinate, it is
            // set to 10.
            styles.second.setCoordinate(p, std::min(styles.second.coordinateOf(p), styles.second.coordinateOf(point(1))));
            styles.first.setCoordinate(p, std::min(styles.first.coordinateOf(p), styles.first.coordinateOf(point(2))));
        } else if (index == 3) {
            styles.second.setCoordinate(p, std::max(styles.second.coordinateOf(p), styles.second.coordinateOf(point(2))));
            styles.first.setCoordinate(p, std::max(styles.first.coordinateOf(p), styles.first.coordinateOf(point(1))));
        }
    }
    // Applies to all kinds and all points, after the ordering, so that a coordinate taken from a
    // neighbour is also brought within the limits.
    styles.clampCoordinates(p);
}

void CursorNode::fromXml(const QDomElement& element)
{
    // Declared before the scope, so it is released after it: the scope's destructor still orders
    // the points under the lock.
    ParamSysLocker locker;
    // The outer scope orders the points once every one is read, as a move of a point
    // other than the first does (no group move), and leaves the placed flag as read.
    CursorUpdateScope scope(*this, 1, false);
    ModelNode<CursorNode, CursorNodeBase>::fromXml(element);
}

CursorUpdateScope::CursorUpdateScope(CursorNode& cursor, int pointIndex, bool marksPlaced)
    : m_cursor(cursor)
    , m_marksPlaced(marksPlaced)
{
    // Only the outermost scope notes which point started the move. Scopes nested in it just count,
    // so that a move which sets other points is treated as one.
    if (cursor.updateDepth == 0) {
        cursor.updateFirstIndex = pointIndex;
        if (pointIndex == 0)
            cursor.beginGroupMove();
    }
    ++cursor.updateDepth;
}

// The work is done by the outermost scope while the depth is still 1. Points set here may open
// scopes of their own, which are then nested and do not start the ordering again. For this reason
// the count is lowered last.
CursorUpdateScope::~CursorUpdateScope()
{
    CursorNode& cursor = m_cursor;
    if (cursor.updateDepth == 1) {
        // An exception that leaves a destructor ends the program, so failures are logged here. The
        // placed flag is then not set, since that step comes after the ordering.
        try {
            if (cursor.updateFirstIndex == 0)
                cursor.endGroupMove();
            // A negative index opens a scope that neither orders the points nor marks the cursor
            // as placed.
            if (cursor.updateFirstIndex >= 0) {
                // Going from the last point down, a later point gives way to an earlier one first.
                // A gate with points at 90 and 80 has its second point moved to 90, after which
                // the first needs no correction, unless the second was exempt.
                for (int i = cursor.points->elementCount() - 1; i >= 0; --i)
                    cursor.enforcePointOrder(cursor.point(i));
                if (m_marksPlaced)
                    setInitial(cursor.placed, true);
            }
        } catch (const std::exception& e) {
            logError(QStringLiteral("%1: the cursor's points are not kept in order: %2")
                         .arg(cursor.path(), QString::fromLocal8Bit(e.what())));
        }
    }
    --cursor.updateDepth;
}

} // namespace hmi::model

// --- kind-dependent texts and the scan's frames -----------------------------------------

namespace hmi::model {

QString WidthLeaf::label() const
{
    // Only a null text falls back to the general label; an empty text for the kind is used as it
    // is.
    const QString text = CursorKindInfo::widthLabel(m_cursor->kindValue());
    return text.isNull() ? hmi::param::DoubleLeaf::label() : text;
}

QString WidthLeaf::infoText() const
{
    return CursorKindInfo::widthInfo(m_cursor->kindValue());
}

bool WidthLeaf::isChildActive(const Param* child) const
{
    // A null child asks about the width itself, which depends on the cursor's kind; for real
    // children the base decides.
    return child ? hmi::param::DoubleLeaf::isChildActive(child) : CursorKindInfo::isActiveForKind(this);
}

namespace {

// The frame the cursor's scan's values record refers to: the reference frame of the
// wedge of the scan's probe. Throws what each lookup throws.
hmi::param::TransformSet* scanFrameOf(const CursorNode& cursor)
{
    auto* probe = dynamic_cast<ProbeNode*>(ScanValuesRecord::of(cursor.scan())->referencedNode());
    if (!probe)
        throw Exception(QCoreApplication::translate(cursorContext, "The scan of %1 refers to no probe").arg(cursor.path()),
                        WrongTypeError);
    return &probe->wedge()->referenceFrame;
}

template <typename Find>
hmi::param::ParamHandle handleOrGlobal(const CursorNode& cursor, const char* what, Find find)
{
    // The lock is held during the lookup too, so the nodes on the way from view to scan do not
    // change between the steps of find.
    ParamSysLocker locker;
    // Callers get a usable handle in any case: a failed lookup is logged and answered with the
    // global frame. The text in what serves only the log line.
    try {
        return find();
    } catch (const std::exception& e) {
        logError(QStringLiteral("%1: the %2 is the global frame: %3")
                     .arg(cursor.path(), QLatin1String(what), QString::fromLocal8Bit(e.what())));
        return hmi::param::TransformSet::globalRef();
    }
}

} // namespace

// Takes the frame from the entry of the scan, whereas frameHandle and scanRecordHandle take theirs
// from the wedge of the probe that the scan's record refers to.
hmi::param::ParamHandle CursorNode::transformRef(int which) const
{
    return handleOrGlobal(*this, "scan's frame", [this, which] { return scan()->entry()->transformRef(which); });
}

hmi::param::ParamHandle CursorNode::frameHandle(int which) const
{
    return handleOrGlobal(*this, "probe's frame",
                          [this, which] { return hmi::param::ParamHandle(scanFrameOf(*this), which); });
}

hmi::param::ParamHandle CursorNode::scanRecordHandle(int index) const
{
    return handleOrGlobal(*this, "record's frame",
                          [this, index] { return hmi::param::ParamHandle(scanFrameOf(*this), index); });
}

// For callers that must tell a missing frame from the global one: failure gives null and no log
// line.
hmi::param::TransformSet* CursorNode::scanRecordFrameOrNull() const
{
    ParamSysLocker locker;
    try {
        return scanFrameOf(*this);
    } catch (const std::exception&) {
        return nullptr;
    }
}

hmi::param::Param* CursorNode::scanProbeReferenceOrNull() const
{
    ParamSysLocker locker;
    try {
        return &scan()->probeRef();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Turns one row of the definition list, a name and its base, into an instance bound to the
// matching StateDefinitions entry.
#define VORLAN_DEFINITION_INSTANCE(Name, Base) VORLAN_DEFINED_INSTANCE(Base, StateDefinitions, StateDefinitions::Name)
// The list macro applies the macro above to its rows, so a definition added to the list gets its
// instance here without a further edit.
VORLAN_CURSOR_STATE_DEFINITIONS(VORLAN_DEFINITION_INSTANCE)
#undef VORLAN_DEFINITION_INSTANCE

} // namespace hmi::model

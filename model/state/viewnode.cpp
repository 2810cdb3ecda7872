/*
 * Keeps the links between a file's views and cursors: a view names cursors in the worker's cursor
 * list, each cursor belongs to a view, and that view may follow cursors in turn. Since such chains
 * can close into a circle, a cursor is checked for type, scan and a way back to the view before
 * followCursor() links it, and the choices offered to an editor are filtered by a similar walk.
 * Reads and changes run under the tree lock, which nests, because the methods that take it call
 * one another.
 */
#include "model/state/viewnode.h"

#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/state/cursornode.h"
#include "model/state/scanvaluesrecord.h"
#include "model/worker/fileworkerinterface.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QSet>

namespace hmi::model {

using hmi::param::Param;
using hmi::param::ParamSysLocker;

namespace {

constexpr char viewContext[] = "hmi::model::ViewNode";

// Takes a null node as well: a cursor reference built without a parent ends here with two empty
// texts in the message.
[[noreturn]] void throwNoView(const Param* node)
{
    throw Exception(QCoreApplication::translate(viewContext, "%1 (%2) belongs to no view of a file worker")
                        .arg(node ? node->objectName() : QString(), node ? node->path() : QString()),
                    ValueError);
}

// The cursor list of the worker that holds the view's list; code 3 when the view is in
// no list of a worker.
Param* cursorContainerOf(Param* view)
{
    // The list is one step up from the view and the worker two; a missing step throws, while a
    // grandparent that is not a FileWorkerInterface gives a null container without an exception.
    Param* list = view ? view->parentParam() : nullptr;
    Param* worker = list ? list->parentParam() : nullptr;
    if (!worker)
        throwNoView(view);
    auto* items = dynamic_cast<FileWorkerInterface*>(worker);
    return items ? items->itemsA : nullptr;
}

// The view a cursor node belongs to; null for anything else.
const ViewNode* viewOfCursor(const Param* node)
{
    const auto* cursor = dynamic_cast<const CursorNode*>(node);
    return cursor ? cursor->view() : nullptr;
}

// The list item a cursor node's view reference designates; null for anything else.
const ViewItemNode* viewnodeItemOfCursor(const Param* node)
{
    const auto* cursor = dynamic_cast<const CursorNode*>(node);
    if (!cursor)
        return nullptr;
    // The lookup by reference can throw, for instance when the name designates nothing; turned
    // into null, it just ends that branch of the walk in leadsBackToView().
    try {
        return dynamic_cast<const ViewItemNode*>(cursor->viewRef.target());
    } catch (...) {
        return nullptr;
    }
}

} // namespace

// --- items -------------------------------------------------------------------------------

bool ItemIndexLeaf::recompute() const
{
    const Param* item = parentParam();
    store(item ? item->childCount() : 0);
    return true;
}

ViewItemNode::ViewItemNode(Param* parent, const QString& name)
    : ModelNode<ViewItemNode>(parent, name)
    , itemIndex(this, QStringLiteral("itemIndex"))
    , itemTitle(this, QStringLiteral("itemTitle"))
    , ownerLink(this, QStringLiteral("ownerLink"))
    , scanName(this, QStringLiteral("scanName"))
{
    ParamSysLocker locker;
    // Counts the members built so far; a subclass adds its own afterwards and has to call this
    // again, as ViewNode does.
    refreshItemIndex();
    // Only the view that shows an item changes it: the transaction that creates the
    // item, and later ones that lift the protection for themselves
    // (unprotectForTransaction, as the view does when it writes), may write.
    setProtectionMode(Protected);
    unprotectForTransaction();
}

ViewItemWriteLock::ViewItemWriteLock(ViewItemNode* item)
{
    // m_locker is constructed before this body, so the protection is lifted inside the transaction
    // that the lock belongs to. With a null item only the lock is taken.
    if (item)
        item->unprotectForTransaction();
}

void ViewItemNode::refreshItemIndex()
{
    ParamSysLocker locker;
    itemIndex.invalidate();
}

QDomElement ViewItemList::toXml(hmi::param::XmlContext& context) const
{
    if (context.level() <= hmi::param::XmlContext::Persistent)
        return QDomElement();
    return hmi::param::ListParam::toXml(context);
}

ViewNode* ViewItemList::viewNodeById(int id) const
{
    {
        // The inner block gives the lock back before the exception is thrown. If two views carry
        // the same id, the first in child order is returned; a caller that goes on using the view
        // has to hold the lock itself.
        ParamSysLocker locker;
        for (Param* child : children()) {
            auto* view = dynamic_cast<ViewNode*>(child);
            if (view && view->viewId.value() == id)
                return view;
        }
    }
    throw hmi::param::ParamNotFoundException(this, QStringLiteral("view id %1").arg(id));
}

QList<ViewNode*> ViewItemList::viewNodesByName(const QString& name) const
{
    QList<ViewNode*> found;
    ParamSysLocker locker;
    for (Param* child : children()) {
        auto* view = dynamic_cast<ViewNode*>(child);
        if (view && view->objectName() == name)
            found.append(view);
    }
    return found;
}

// --- the cursor references ---------------------------------------------------------------

ViewCursorRef::ViewCursorRef(Param* parent, const QString& name)
    : hmi::param::ParamRef(parent, name, cursorContainerOf(parent), true, true)
{
}

Param* ViewCursorRef::targetOrNull() const
{
    try {
        return target();
    } catch (...) {
        return nullptr;
    }
}

bool ViewCursorRef::isUnset() const
{
    // The placeholder "unused" is a set name by this test: targetIfSet() returns null at once for
    // an empty name, but does the lookup for "unused".
    return value() == defaultValue();
}

Param* ViewCursorRef::targetIfSet() const
{
    return isUnset() ? nullptr : targetOrNull();
}

bool ViewCursorRef::isActiveForView() const
{
    const auto* view = dynamic_cast<const ViewNode*>(parentAs<Param>());
    ParamSysLocker locker;
    // A parent that is not a view counts as type 0 and so falls to the default, false.
    switch (view ? view->viewType.value() : 0) {
    case 4:
    case 5:
    case 6:
    case 7:
    case 19:
    case 25:
    case 36:
    case ViewNode::mergedViewType:
        return true;
    default:
        return false;
    }
}

bool ViewCursorRef::isGateOnViewScan(Param* candidate) const
{
    const auto* view = dynamic_cast<const ViewNode*>(parentAs<Param>());
    ParamSysLocker locker;
    const auto* cursor = dynamic_cast<const CursorNode*>(candidate);
    if (!view || !cursor || cursor->kindValue() != CursorNode::GateKind)
        return false;
    const ScanNode* shown = view->scan();
    // The scans are compared as objects, not by name. Testing shown first refuses every candidate
    // for a view without a scan before the cursor is asked for its own, so two missing scans do
    // not match.
    return shown && cursor->scan() == shown;
}

bool ViewCursorRef::leadsBackToView(const Param* candidate) const
{
    const Param* own = parentParam();
    ParamSysLocker locker;
    QSet<const ViewItemNode*> visited;
    QVector<const ViewItemNode*> pending;
    // The walk starts at the view the candidate lies on. For view A and a cursor on B, where B
    // follows a cursor on A: B is taken first, A is queued, and meeting A gives true. A cursor on
    // A itself gives true in the first round.
    if (const ViewItemNode* first = viewnodeItemOfCursor(candidate))
        pending.append(first);
    while (!pending.isEmpty()) {
        const ViewItemNode* item = pending.takeLast();
        if (item->nodeKind() != 1)
            continue;
        // Tested before the visited set, so reaching the own view ends the search with true, while
        // any other item met again is skipped; that is what stops a circle among other views.
        if (item == own)
            return true;
        if (visited.contains(item))
            continue;
        visited.insert(item);
        const auto* view = dynamic_cast<const ViewNode*>(item);
        if (!view)
            continue;
        const ViewItemNode* followed = viewnodeItemOfCursor(view->followedCursor.targetOrNull());
        if (followed && followed != item)
            pending.append(followed);
        // Skips only the secondary branch: the view behind the followed cursor is already queued.
        if (view->secondaryCursor.isPlaceholder())
            continue;
        const ViewItemNode* secondary = viewnodeItemOfCursor(view->secondaryCursor.targetOrNull());
        if (secondary && secondary != item)
            pending.append(secondary);
    }
    return false;
}

hmi::param::NamedValueList ViewCursorRef::values(bool onlyAccepted) const
{
    hmi::param::NamedValueList list = hmi::param::ParamRef::values(onlyAccepted);
    if (!onlyAccepted)
        return list;
    ParamSysLocker locker;
    Param* cursors = container();
    hmi::param::NamedValueList kept;
    for (const hmi::param::NamedValue& entry : list) {
        const QString name = entry.second.toString();
        // Only a name found in the cursor list can lead back, so entries without a cursor there,
        // and all entries when there is no container, stay in the choices. The hasChild() test
        // also keeps child() from being asked for an unknown name.
        if (!cursors || !cursors->hasChild(name) || !leadsBackToView(cursors->child(name)))
            kept << entry;
    }
    return kept;
}

bool FollowedCursorRef::acceptsTarget(Param* candidate) const
{
    // Applies to every view type, unlike the secondary reference, which leaves candidates
    // unchecked for types that follow no cursor.
    return isGateOnViewScan(candidate);
}

bool SecondaryCursorRef::acceptsTarget(Param* candidate) const
{
    if (!isActiveForView())
        return true;
    return isGateOnViewScan(candidate);
}

bool SecondaryCursorRef::isPlaceholder() const
{
    return value() == QLatin1String(placeholderName);
}

// --- the view ----------------------------------------------------------------------------

ViewNode::ViewNode(Param* parent, const QString& name)
    : ModelNode<ViewNode, ViewItemNode>(parent, name)
    , viewType(this, QStringLiteral("viewType"), 0)
    , followedCursor(this, QStringLiteral("followedCursor"))
    , secondaryCursor(this, QStringLiteral("secondaryCursor"))
    , value1(this, QStringLiteral("value1"), 0.0, hmi::param::PlainHolder)
    , value2(this, QStringLiteral("value2"), 0.0)
    , value3(this, QStringLiteral("value3"), 0.0, hmi::param::PlainHolder)
    , value4(this, QStringLiteral("value4"), 0.0, hmi::param::PlainHolder)
    , value5(this, QStringLiteral("value5"), 0.0)
    , settings(this, QStringLiteral("settings"))
    , position(this, QStringLiteral("position"))
    , viewId(this, QStringLiteral("viewId"), ++nextObjectId())
    , editFlag(this, QStringLiteral("editFlag"), false)
    , dataOffsetFlag(this, QStringLiteral("dataOffsetFlag"), false)
{
    // The base constructor asked for its count before the members above existed, so the index is
    // marked due again here.
    refreshItemIndex();
}

ViewNode::~ViewNode() = default;

void ViewNode::setScan(ScanEntry* entry)
{
    ParamSysLocker locker;
    // The pointer clears itself when the list element is deleted, but scanName keeps its text: a
    // view can have a scan name while scan() returns null.
    m_scan = entry;
    scanName.setValue(entry ? entry->objectName() : QString());
}

ScanNode* ViewNode::scan() const
{
    ParamSysLocker locker;
    return m_scan ? m_scan->scanObject() : nullptr;
}

bool ViewNode::scanFlag() const
{
    ParamSysLocker locker;
    ScanNode* shown = scan();
    if (!shown)
        return false;
    // The record's member is preferred; if reading it throws an Exception, the scan's own flag
    // leaf answers instead.
    try {
        return ScanValuesRecord::of(shown)->intMember(ScanValuesRecord::ScanFlag).value() != 0;
    } catch (const Exception&) {
        return shown->flagLeaf().toVariant().toBool();
    }
}

bool ViewNode::isMergedKind() const
{
    ParamSysLocker locker;
    return viewType.value() == mergedViewType;
}

bool ViewNode::isLinkedFrom(const Param* node) const
{
    ParamSysLocker locker;
    // Each view once: a cycle of views that does not pass through this one ends here.
    QSet<const ViewNode*> visited;
    QVector<const ViewNode*> pending;
    // A null node or one that is not a view leaves the stack empty, and the result is false.
    if (const auto* start = dynamic_cast<const ViewNode*>(node))
        pending.append(start);
    while (!pending.isEmpty()) {
        const ViewNode* q = pending.takeLast();
        if (q == this)
            return true;
        if (visited.contains(q))
            continue;
        visited.insert(q);
        // Goes through the cursor's view() and not through its view reference, as
        // leadsBackToView() does, so the two walks reach the next view by different routes.
        const ViewNode* followed = viewOfCursor(q->followedCursor.targetOrNull());
        if (followed && followed != q)
            pending.append(followed);
        if (q->secondaryCursor.isPlaceholder())
            continue;
        const ViewNode* secondary = viewOfCursor(q->secondaryCursor.targetOrNull());
        if (secondary && secondary != q)
            pending.append(secondary);
    }
    return false;
}

bool ViewNode::followCursor(CursorNode* cursor)
{
    ParamSysLocker locker;
    // The order counts: the null test protects the calls after it, and the walk runs only for a
    // cursor that passed the gate test. A gate on this very view is refused too, because
    // isLinkedFrom() is true for the view itself.
    if (!cursor || !followedCursor.acceptsTarget(cursor) || isLinkedFrom(cursor->view()))
        return false;
    // A view that may not be written now keeps its cursor: that is a refusal too.
    followedCursor.setChildName(cursor->objectName());
    return followedCursor.value() == cursor->objectName();
}

} // namespace hmi::model

/*
 * Keeps the curve items of one scan in step with the parameter tree. A change of a watched value
 * arrives in dependencyChanged, which mostly just sets flags; the next reading call goes through
 * refreshIfNeeded to refreshItems, which resets, interpolates and re-indexes in that order. Edits
 * by callers and the curves' own reports of changed points act on the map at once, then stamp and
 * notify. Loading and snapshots go through the map's XML form.
 */
#include "model/curves/itemmapparam.h"

#include "base/exception.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/curves/axismapping.h"
#include "param/paramsys.h"

#include <QCoreApplication>

#include <cstring>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The scan's children the node watches: the axis (start, end, point count), the beam
// count, then the gain, the velocity and the second count, for notification only.
constexpr int itemMapParamAxisChildren[] = {33, 35, 40};
constexpr int itemMapParamIdCountChild = 61;
constexpr int itemMapParamNotifyingChildren[] = {38, 14, 43};

QString itemMapParamText(const char* text)
{
    return QCoreApplication::translate("hmi::model::ItemMapParam", text);
}

Exception itemMapParamOrphan(const Param* node)
{
    return Exception(itemMapParamText("%1: the curve set %2 belongs to no scan").arg(node->path(), node->objectName()),
                     ValueError);
}

} // namespace

ItemMapParam::ItemMapParam(Param* parent, const QString& name, Param* modeLeaf, QSharedPointer<AxisMapping> axis,
                           QSharedPointer<ItemFactory> factory)
    : Param(parent, name)
    , m_axis(axis)
    , m_map(std::make_unique<ItemMap>(axis, std::move(factory), this))
    , m_state(std::make_unique<State>())
{
    m_state->modeLeaf = modeLeaf;
    if (!parent)
        throw itemMapParamOrphan(this);
    ParamSysLocker locker;
    if (modeLeaf)
        addDependency(modeLeaf);
    ScanNode* scan = scanOf(parent);
    if (!scan)
        throw itemMapParamOrphan(this);
    // dependencyChanged tells these sources apart later by comparing pointers: an axis child marks
    // the sample indices stale, the beam count may reset the items, and the notifying children
    // merely ask for a refresh.
    for (int number : itemMapParamAxisChildren)
        addDependency(scan->child(number));
    addDependency(scan->child(itemMapParamIdCountChild));
    for (int number : itemMapParamNotifyingChildren)
        addDependency(scan->child(number));
}

ItemMapParam::~ItemMapParam() = default;

Param* ItemMapParam::requiredParent() const
{
    if (!parent() || !scanOf(parent()))
        throw itemMapParamOrphan(this);
    return parent();
}

// Takes the tree lock although dependencyChanged already holds it, so that lock has to admit
// nested locking by one thread.
bool ItemMapParam::isAxisSource(Param* source) const
{
    ParamSysLocker locker;
    ScanNode* scan = scanOf(requiredParent());
    for (int number : itemMapParamAxisChildren) {
        if (scan->child(number) == source)
            return true;
    }
    return false;
}

void ItemMapParam::stampAndNotify()
{
    setSerial(nextSerial());
    notifyObservers();
}

bool ItemMapParam::contains(int id)
{
    refreshIfNeeded();
    return m_map->contains(id);
}

CurveHandle ItemMapParam::item(int id)
{
    refreshIfNeeded();
    return m_map->item(id);
}

MapItemHandle ItemMapParam::itemRef(int id)
{
    refreshIfNeeded();
    return m_map->itemRef(id);
}

MapItemHandle ItemMapParam::addItem(int id)
{
    if (!m_map->addItem(id))
        return {};
    stampAndNotify();
    return m_map->itemRef(id);
}

void ItemMapParam::removeItem(int id)
{
    m_map->removeItem(id);
    stampAndNotify();
}

void ItemMapParam::clearItems()
{
    m_map->clear();
    stampAndNotify();
}

void ItemMapParam::copyItems(ItemMapParam* source, ItemMapParam* target)
{
    // The copy travels as XML, so only key items are carried over; interpolated ones are not
    // written.
    XmlContext context;
    target->m_map->readXml(source->toXml(context));
}

QMap<int, CurveHandle> ItemMapParam::items()
{
    refreshIfNeeded();
    QMap<int, CurveHandle> sorted;
    for (int id : m_map->ids())
        sorted.insert(id, m_map->item(id));
    return sorted;
}

void ItemMapParam::refreshIfNeeded()
{
    // The second test stops recursion: a refresh hook may use the reading calls itself.
    if (!m_state->refreshPending || m_state->refreshing)
        return;
    // Cleared before the hook runs, so that a requestRefresh made by the hook survives for the
    // next read.
    m_state->refreshPending = false;
    m_state->refreshing = true;
    try {
        refreshItems();
    } catch (...) {
        // If the flag stayed set after a throw, dependencyChanged and all later refreshes would
        // return without doing anything.
        m_state->refreshing = false;
        throw;
    }
    m_state->refreshing = false;
}

void ItemMapParam::refreshItems()
{
    // The reset comes before the interpolation, which fills beams from the items that are left,
    // and the re-indexing comes last so that it covers the items just made.
    if (m_state->idCountChanged) {
        m_state->idCountChanged = false;
        const int count = m_axis->count3();
        // A count that changed and went back between two reads, say 64 to 32 to 64, keeps the
        // curves.
        if (count != m_state->cachedIdCount) {
            resetItems();
            m_state->cachedIdCount = count;
        }
    }
    m_map->setInterpolation(m_axis->interpolateItems());
    if (m_state->dirty) {
        m_state->dirty = false;
        reindexItems();
    }
}

void ItemMapParam::reindexItems()
{
    m_map->reindex();
}

WorkBufferRecord* ItemMapParam::workBuffer()
{
    refreshIfNeeded();
    WorkBufferRecord* records = workBufferData();
    // The size is zero until workBufferData has made the buffer, so it is read after that call.
    std::memset(records, 0, m_state->workBuffer.size() * sizeof(WorkBufferRecord));
    return records;
}

WorkBufferRecord* ItemMapParam::workBufferData()
{
    if (m_state->workBuffer.empty())
        m_state->workBuffer.resize(ItemMap::itemIdLimit);
    return m_state->workBuffer.data();
}

// Interpolated items count as well, so one key item among filled-in beams answers false.
bool ItemMapParam::isOnlyItemWithPoints(int id) const
{
    return m_map->ids().size() == 1 && m_map->contains(id) && !m_map->item(id)->points().isEmpty();
}

QVariant ItemMapParam::summaryText() const
{
    int count = m_map->ids().size();
    QString text;
    if (!m_map->contains(0)) {
        text = itemMapParamText("No curve");
    } else {
        text = itemMapParamText("Curve: ");
        const AxisPointList& points = m_map->item(0)->points();
        for (int i = 0; i < points.size() && i < summaryPointLimit; ++i)
            text += itemMapParamText("(%1, %2), ").arg(points.at(i).position, 0, 'g').arg(points.at(i).value, 0, 'g');
        // Cuts the last ", "; for a beam 0 without points it takes the ": " of the label instead,
        // leaving "Curve" in the untranslated text.
        text.chop(2);
        --count;
    }
    if (count >= 2)
        text += itemMapParamText(" and %1 more beams").arg(count, 0, 10);
    return QVariant(text);
}

QDomElement ItemMapParam::toXml(XmlContext& context) const
{
    if (!storesItems())
        return plainXml(context);
    QDomDocument document = context.document();
    QDomElement element = m_map->writeXml(document, objectName());
    if (context.level() == XmlContext::Diagnostic)
        element.setAttribute(QLatin1String(xml::typeAttribute), typeName());
    setXmlVersionAttribute(element, version());
    return element;
}

void ItemMapParam::fromXml(const QDomElement& element)
{
    if (!storesItems()) {
        Param::fromXml(element);
        return;
    }
    ParamSysLocker locker;
    // Taken over before the items are read: a refresh still pending then finds no difference in
    // the beam count and does not reset the curves just loaded.
    m_state->cachedIdCount = m_axis->count3();
    m_map->readXml(element);
    m_map->refreshKeyItems();
    Param::fromXml(element);
    stampAndNotify();
}

void ItemMapParam::dependencyChanged(Param* source)
{
    // The refresh hook's own writes (a mode it settles, say) ask for no refresh after it.
    if (m_state->refreshing)
        return;
    m_state->refreshPending = true;
    if (source && source == m_state->modeLeaf) {
        const int mode = source->toVariant().toInt();
        if (mode == 0 || mode == 2)
            resetItems();
    }
    ParamSysLocker locker;
    Param* holder = requiredParent();
    if (followsIdCount() && source == scanOf(holder)->child(itemMapParamIdCountChild))
        m_state->idCountChanged = true;
    // Kept until the refresh runs: a later change of another value must not hide that the
    // points' sample indices are to be derived again.
    if (isAxisSource(source))
        m_state->dirty = true;
    notifyObservers();
}

void ItemMapParam::takeSnapshot()
{
    QDomDocument document = m_state->snapshot.document();
    // QDomDocument admits one root element, so the earlier snapshot goes first. The local document
    // shares its data with the one it was copied from, so these edits reach the snapshot.
    while (!document.firstChild().isNull())
        document.removeChild(document.firstChild());
    document.appendChild(toXml(m_state->snapshot));
    touchTransaction();
}

void ItemMapParam::restoreSnapshot()
{
    m_map->readXml(m_state->snapshot.document().firstChildElement());
    clearChanged();
}

void ItemMapParam::pointAdded(int id)
{
    if (m_axis->interpolateItems()) {
        if (isOnlyItemWithPoints(id))
            m_map->rebuildInterpolation();
        else
            m_map->reanchorAround(id);
    }
    stampAndNotify();
}

void ItemMapParam::pointsRemoved(int id)
{
    // The emptied item goes before the re-anchoring, so that no neighbour is tied to a curve
    // without points. removeItem stamps and notifies too, so such an edit does both twice.
    if (m_map->contains(id) && m_map->item(id)->points().isEmpty())
        removeItem(id);
    if (m_axis->interpolateItems())
        m_map->reanchorAround(id);
    stampAndNotify();
}

void ItemMapParam::pointMoved(int id, int position)
{
    if (m_axis->interpolateItems())
        m_map->updatePointExcept(id, position);
    stampAndNotify();
}

// Sets both values although it answers false, so a caller that ignores the answer reads zeros.
bool ScanItemMapBase::curveLimits(double& lower, double& upper) const
{
    lower = 0.0;
    upper = 0.0;
    return false;
}

bool ScanItemMapBase::childRecord(int /*id*/, WorkBufferRecord& /*record*/) const
{
    return false;
}

} // namespace hmi::model

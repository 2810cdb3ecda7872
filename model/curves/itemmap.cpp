/*
 * Keeps the curves of a scan by id and fills the ids between them with blended ones. A key item
 * holds points of its own; an interpolated item holds up to two anchors, the curves of the nearest
 * key items below and above, and a weight from which its points are computed. Switching
 * interpolation on creates the interpolated items and switching it off drops them, so edits that
 * add, remove or shift keys switch it off first and on again afterwards. Only key items are
 * written to XML; the rest is rebuilt after reading.
 */
#include "model/curves/itemmap.h"

#include "base/logger.h"
#include "model/curves/axismapping.h"
#include "param/paramsys.h"

#include <QCoreApplication>
#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace hmi::model {

namespace {

QString itemMapText(const char* text)
{
    return QCoreApplication::translate("hmi::model::ItemMap", text);
}

} // namespace

ItemFactory::~ItemFactory() = default;

// --- MapItem ------------------------------------------------------------------------------------

MapItem::MapItem(bool interpolated, CurveHandle curve)
    : m_curve(std::move(curve))
    , m_interpolated(interpolated)
{
}

// Side 0 is the key below, side 1 the key above; null clears the side. The weight depends on both
// anchors, so it is computed again whenever one changes. The points stay as they are until
// applyInterpolation is called.
void MapItem::setAnchor(const MapItem* anchor, int side)
{
    m_interpolated = true;
    if (anchor && m_anchors[side] == anchor->m_curve)
        return;
    m_anchors[side] = anchor ? anchor->m_curve : CurveHandle();
    recomputeWeight();
}

void MapItem::makeKey()
{
    // The curve itself is left alone, so the new key starts from the points it was last blended
    // to.
    m_interpolated = false;
    m_anchors[0].reset();
    m_anchors[1].reset();
}

// The weight is 0 at the left anchor and 1 at the right one: id 5 between 2 and 10 gets 3/8 =
// 0.375. With one anchor missing it points wholly to the other.
void MapItem::recomputeWeight()
{
    if (!m_anchors[0]) {
        m_weight = 1.0;
    } else if (!m_anchors[1]) {
        m_weight = 0.0;
    } else {
        const int left = m_anchors[0]->id();
        const int right = m_anchors[1]->id();
        // Equal ids would divide by zero.
        m_weight = right == left ? 1.0 : double(id() - left) / double(right - left);
    }
}

void MapItem::applyInterpolation()
{
    if (m_interpolated)
        m_curve->interpolateFrom(m_anchors[0].data(), m_anchors[1].data(), m_weight);
}

void MapItem::applyPointInterpolation(int position)
{
    if (m_interpolated)
        m_curve->interpolatePointFrom(m_anchors[0].data(), m_anchors[1].data(), m_weight, position);
}

bool MapItem::setPointAt(int position, const AxisPoint& point)
{
    // Points set here would be lost at the next blend, so an interpolated item refuses them.
    if (m_interpolated)
        return false;
    m_curve->setPointAt(position, point);
    return true;
}

bool MapItem::removeAt(int position)
{
    if (m_interpolated)
        return false;
    m_curve->removeAt(position);
    return true;
}

// --- ItemMap ------------------------------------------------------------------------------------

ItemMap::ItemMap(QSharedPointer<AxisMapping> axis, QSharedPointer<ItemFactory> factory, ItemOwner* owner)
    : m_axis(std::move(axis))
    , m_factory(std::move(factory))
    , m_owner(owner)
{
    m_items.reserve(reservedIds);
}

ItemMap::~ItemMap() = default;

CurveHandle ItemMap::item(int id) const
{
    const MapItemHandle found = m_items.value(id);
    return found ? found->curve() : CurveHandle();
}

// Also true for a map without items.
bool ItemMap::hasNoPoints() const
{
    return std::none_of(m_items.cbegin(), m_items.cend(),
                        [](const MapItemHandle& item) { return !item->points().isEmpty(); });
}

int ItemMap::filledIdCount() const
{
    return std::clamp(m_axis->count3(), 0, itemIdLimit);
}

// A new id gets an empty key item, an interpolated one becomes a key with its blended points, and
// an existing key stays as it is. False only for an id out of range.
bool ItemMap::addItem(int id)
{
    if (!isValidId(id))
        return false;
    const MapItemHandle found = m_items.value(id);
    if (!found) {
        m_items.insert(id, MapItemHandle::create(false, m_factory->create(id, m_axis, m_owner)));
    } else if (found->isInterpolated()) {
        found->makeKey();
        // The run around the new key was blended across it, so its items now need this key as
        // their nearer anchor.
        if (m_axis->interpolateItems())
            reanchorAround(id);
    }
    return true;
}

// The neighbours are not blended again here; readXml does so once, after its last curve.
bool ItemMap::addItemWithPoints(int id, const AxisPointList& points)
{
    if (!isValidId(id))
        return false;
    auto item = MapItemHandle::create(false, m_factory->create(id, m_axis, m_owner));
    for (const AxisPoint& point : points)
        item->insertPoint(point);
    // Replaces the item already stored at this id, so of two curves with the same id the later one
    // stays.
    m_items.insert(id, item);
    return true;
}

void ItemMap::removeItem(int id)
{
    const MapItemHandle found = m_items.value(id);
    if (!found || found->isInterpolated())
        return;
    if (m_interpolate) {
        // Off and on again makes one run out of the two beside the removed key, blended between
        // the keys that remain.
        setInterpolation(false);
        m_items.remove(id);
        setInterpolation(true);
    } else {
        m_items.remove(id);
    }
}

// The last id reached from id by step over interpolated items, or id itself when the next one is a
// key or absent. With keys 2 and 6 and the items between filled, runEnd(2, +1) is 5.
int ItemMap::runEnd(int id, int step) const
{
    int end = id;
    for (;;) {
        const MapItemHandle next = m_items.value(end + step);
        if (!next || !next->isInterpolated())
            return end;
        end += step;
    }
}

void ItemMap::reanchorAround(int id)
{
    // Only a key item anchors: a curve blended from others would blend them twice.
    const MapItemHandle centre = m_items.value(id);
    if (!centre || centre->isInterpolated())
        return;
    const int first = runEnd(id, -1);
    const int last = runEnd(id, +1);
    for (int other = first; other <= last; ++other) {
        if (other == id)
            continue;
        const MapItemHandle item = m_items.value(other);
        // An item below the key has it as its right anchor, one above as its left. When 4 becomes
        // a key between 2 and 7, item 3 goes from weight 0.2 to 0.5, and item 5 now blends 4 and 7
        // with weight 1/3.
        item->setAnchor(centre.data(), other < id ? 1 : 0);
        item->applyInterpolation();
    }
}

// Both ends are included, and first above last fills nothing, as between adjacent keys. Either
// anchor may be null at the ends of the map.
void ItemMap::fillRange(int first, int last, const MapItem* left, const MapItem* right)
{
    for (int id = first; id <= last; ++id) {
        auto item = MapItemHandle::create(true, m_factory->create(id, m_axis, m_owner));
        item->setAnchor(left, 0);
        item->setAnchor(right, 1);
        item->applyInterpolation();
        m_items.insert(id, item);
    }
}

void ItemMap::setInterpolation(bool on)
{
    // The state is the only thing compared, so changed keys need it switched off and on, as
    // rebuildInterpolation does.
    if (on == m_interpolate)
        return;
    m_interpolate = on;
    const int count = filledIdCount();
    if (!on) {
        for (int id = 0; id < count; ++id) {
            const auto found = m_items.constFind(id);
            if (found != m_items.constEnd() && (*found)->isInterpolated())
                m_items.erase(found);
        }
        return;
    }
    // A sorted copy of the ids: the runs need ascending keys, and the loop adds and removes items
    // meanwhile.
    QList<int> keys = m_items.keys();
    std::sort(keys.begin(), keys.end());
    MapItemHandle previous;
    int previousId = -1;
    for (int id : keys) {
        const MapItemHandle item = m_items.value(id);
        if (item->isInterpolated())
            continue;
        // An empty key has nothing to blend from; it is dropped, and its id is filled like any
        // other gap.
        if (item->points().isEmpty()) {
            m_items.remove(id);
            continue;
        }
        // Keys 3 and 7 with a count of 10 fill 0 to 2 from key 3 alone, then 4 to 6 from both. A
        // key at or beyond the count still anchors the run below it, which ends at count − 1.
        if (id != 0)
            fillRange(previousId + 1, std::min(id, count) - 1, previous.data(), item.data());
        previous = item;
        previousId = id;
    }
    // The ids after the last key repeat it, 8 and 9 in that example. Without a key holding points
    // previousId is still −1 and nothing is filled.
    if (previousId != -1 && previousId < count - 1)
        fillRange(previousId + 1, count - 1, previous.data(), nullptr);
}

// Leaves interpolation on, whatever it was before.
void ItemMap::rebuildInterpolation()
{
    setInterpolation(false);
    setInterpolation(true);
}

// Cheaper than a rebuild after one point of a key moved: the anchors and weights still hold, so
// just that position is blended again.
void ItemMap::updatePointExcept(int keyId, int position)
{
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.key() != keyId && (*it)->isInterpolated())
            (*it)->applyPointInterpolation(position);
    }
}

void ItemMap::refreshKeyItems()
{
    for (const MapItemHandle& item : qAsConst(m_items)) {
        if (!item->isInterpolated())
            item->curve()->refresh();
    }
}

void ItemMap::recomputeAllSteps()
{
    hmi::param::ParamSysLocker locker;
    const int count = filledIdCount();
    for (int id = 0; id < count; ++id) {
        if (const MapItemHandle item = m_items.value(id))
            item->curve()->computeSteps();
    }
}

void ItemMap::reindex()
{
    hmi::param::ParamSysLocker locker;
    if (m_items.isEmpty())
        return;
    const bool interpolate = m_axis->interpolateItems();
    // Dropped first, so that only key points are converted and the items between are blended from
    // the new indices.
    if (interpolate)
        setInterpolation(false);
    for (const MapItemHandle& item : qAsConst(m_items)) {
        AxisPointList points = item->points();
        // The coordinate is what a point keeps when the axis changes; its sample index is looked
        // up anew.
        for (AxisPoint& point : points)
            point.index = m_axis->indexOf(point.position);
        item->setPoints(points);
    }
    if (interpolate)
        setInterpolation(true);
}

QDomElement ItemMap::writeXml(QDomDocument& document, const QString& name) const
{
    QDomElement element = document.createElement(name);
    const CurvePointCodec codec(m_axis);
    // Only the key curves are stored, most items being interpolated between them: they
    // are picked out in one pass over the map, with no list of every id made and looked
    // up again.
    QVarLengthArray<std::pair<int, const MapItem*>, 16> stored;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (!it.value()->isInterpolated())
            stored.append({it.key(), it.value().data()});
    // Key order keeps the stored form the same from one save to the next.
    std::sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, item] : stored) {
        QDomElement list = codec.write(document, item->points());
        list.setAttribute(QLatin1String(idAttribute), id);
        element.appendChild(list);
    }
    return element;
}

void ItemMap::readXml(const QDomElement& element)
{
    if (element.isNull()) {
        logError(itemMapText("No item map to read at line %1").arg(element.lineNumber()));
        return;
    }
    clear();
    const bool interpolate = m_interpolate;
    // Set directly rather than through setInterpolation, so the curves go in as plain keys and the
    // blending at the end runs once over the full set.
    m_interpolate = false;
    const CurvePointCodec codec(m_axis);
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (!child.isNull() && child.hasAttribute(QLatin1String(idAttribute))) {
            bool ok = false;
            const int id = child.attribute(QLatin1String(idAttribute)).toInt(&ok, 10);
            // An id that is no number ends the reading, while one out of range below skips just
            // that curve. Curves read before stay in the map.
            if (!ok)
                break;
            if (!isValidId(id)) {
                // The map keeps one work-buffer record per id: a curve beyond them is dropped.
                logError(itemMapText("The curve at line %1 has the beam id %2, outside 0 to %3; it is skipped")
                             .arg(child.lineNumber())
                             .arg(id)
                             .arg(itemIdLimit - 1));
                continue;
            }
            const AxisPointList points = codec.read(child);
            if (points.isEmpty())
                break;
            addItemWithPoints(id, points);
        } else if (!child.isNull() && child.tagName() == QLatin1String(skipTag)) {
            continue;
        } else {
            logError(itemMapText("Unexpected content in the item map at line %1; reading stops").arg(node.lineNumber()));
            break;
        }
    }
    // Reached after an early stop too, so the curves read so far are blended; when interpolation
    // was off this returns at once.
    setInterpolation(interpolate);
}

} // namespace hmi::model

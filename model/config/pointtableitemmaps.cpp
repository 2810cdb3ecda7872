/*
 * Packs the items of a scan's two maps into 16-entry records and builds those maps under the
 * scan's entry. The sampled map fills item 0 from the scan's start and range, then spaces and
 * trims a copy of its points before packing. The path map keeps items by the ids of its source and
 * takes positions from the source's point ids while packing. Both turn an index into a position as
 * index times stride less the axis's current index. They share the beam set-up, which must exist
 * before either map is constructed: the sampled refresh sets its condition, and the path map's
 * sync reads that as availability.
 */
#include "model/config/pointtableitemmaps.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/pathnumerics.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "param/paramsys.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The scan's children the point tables read.
enum PointTableChild {
    StartChild = 33,
    RangeChild = 34,
    // The sampled map depends on this child but does not read its value directly.
    PointCountChild = 40,
    StrideChild = 43,
};

// Turns a missing scan into a ValueError, so callers can use the reference unchecked; a null
// holder is reported with an empty path.
ScanNode& scanOfHolder(Param* holder, const QString& what)
{
    ScanNode* scan = scanOf(holder);
    if (!scan)
        throw Exception(QStringLiteral("%1: %2 belongs to no scan").arg(holder ? holder->path() : QString(), what),
                        ValueError);
    return *scan;
}

// The parent of a point map, once it is known to hold a beam set-up (code 3 otherwise).
Param* withBeamSetup(Param* parent)
{
    // A null parent passes through here. The constructors call this while initialising their base,
    // so a parent without a beam set-up throws before the map node exists.
    if (parent)
        beamSetupOf(parent);
    return parent;
}

Param* pointMapParent(const Param* node)
{
    if (!node->parent())
        throw Exception(QStringLiteral("%1: the point table %2 has no scan to read").arg(node->path(), node->objectName()),
                        ValueError);
    return node->parent();
}

int stride(Param* holder)
{
    ParamSysLocker locker;
    return scanOfHolder(holder, QStringLiteral("a point table")).childAs<IntLeaf>(StrideChild)->value();
}

// Takes 64 bits so that index times stride cannot overflow before the cut. Positions below 0
// become 0, and those above 2097151 become 2097151.
int clampedPosition(qint64 position)
{
    return int(std::min<qint64>(std::max<qint64>(position, 0), pointPositionLimit));
}

// sign(s)·round(|s·K|), in the 11-bit range.
int scaledValueBits(double value)
{
    const double scaled = std::round(std::abs(value * double(ScanPointTableParam::valueScale)));
    // The magnitude may reach 1024 because -1024 fits in 11 bits; pointValueBits then cuts +1024
    // to 1023. Clamping before the cast keeps huge values within int. For example, -0.25 scales to
    // 2.5, rounds to 3 and is stored as -3, bits 2045.
    const double clamped = std::min(scaled, double(pointValueHighest + 1));
    return pointValueBits(value < 0.0 ? -int(clamped) : int(clamped));
}

} // namespace

void packPointEntry(unsigned char* entry, int position, int valueBits, double slope)
{
    const quint32 p = quint32(clampedPosition(position));
    const quint32 v = quint32(valueBits) & 0x7FFu;
    entry[0] = uchar(p & 0xFFu);
    entry[1] = uchar((p >> 8) & 0xFFu);
    // Byte 2 is shared: its low 5 bits are the top of the position, its high 3 bits the bottom of
    // the value. Position 70000 (0x11170) with value bits 0x7FF gives the bytes 70 11 E1 FF.
    entry[2] = uchar(((p >> 16) & 0x1Fu) | ((v & 0x7u) << 5));
    entry[3] = uchar((v >> 3) & 0xFFu);
    entry[4] = 1;
    qToLittleEndian(slope, entry + 5);
}

PointTableEntry unpackPointEntry(const unsigned char* entry)
{
    PointTableEntry unpacked;
    unpacked.position = int(quint32(entry[0]) | (quint32(entry[1]) << 8) | ((quint32(entry[2]) & 0x1Fu) << 16));
    // The 11 bits come back without sign extension, so a stored -1 reads as 2047.
    unpacked.valueBits = int((quint32(entry[2]) >> 5) | (quint32(entry[3]) << 3));
    unpacked.flag = entry[4];
    unpacked.slope = qFromLittleEndian<double>(entry + 5);
    return unpacked;
}

int pointValueBits(int value)
{
    // Clamping comes before the mask, because masking alone would wrap: 2000 gives 1023, and -1
    // gives 2047.
    return std::min(std::max(value, pointValueLowest), pointValueHighest) & 0x7FF;
}

void spreadMinimum(AxisPointList& list, int gap)
{
    // Runs forward in place, so a point that moved pushes the next one too. With gap 4, the
    // indices 0, 1, 2, 9 become 0, 4, 8, 12. The 64-bit sum keeps an index near the int limit from
    // overflowing.
    for (int i = 1; i < list.size(); ++i) {
        const qint64 least = qint64(list[i - 1].index) + gap;
        if (list[i].index < least)
            list[i].index = int(std::min<qint64>(least, std::numeric_limits<int>::max()));
    }
}

void trimAtLimit(AxisPointList& list, int limit)
{
    // Going down keeps the indices still to be visited valid after a removal. Each point is tested
    // on its own, so the list need not be sorted.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list[i].index >= limit)
            list.removeAt(i);
    }
}

BeamSetupNode& beamSetupOf(Param* holder)
{
    ParamSysLocker locker;
    // The child must have both the right name and the right type; a child of that name but another
    // class counts as no set-up.
    auto* setup = holder && holder->hasChild(QLatin1String(BeamSetupNode::childName))
                      ? dynamic_cast<BeamSetupNode*>(holder->child(QLatin1String(BeamSetupNode::childName)))
                      : nullptr;
    if (!setup)
        throw Exception(QStringLiteral("%1 has no beam set-up").arg(holder ? holder->path() : QString()), ValueError);
    return *setup;
}

CurveHandle PointItemFactory::create(int id, const QSharedPointer<AxisMapping>& source, ItemOwner* /*owner*/) const
{
    return QSharedPointer<OwnedItemList>::create(id, source, nullptr);
}

bool ScanItemCondition::isConditionSet() const
{
    ParamSysLocker locker;
    return setup().condition.value();
}

bool ScanItemCondition::isModeTwo() const
{
    ParamSysLocker locker;
    return setup().mode.value() == 2;
}

// --- the scan's sampled map ------------------------------------------------------------------

ScanPointTableParam::ScanPointTableParam(Param* parent, const QString& name)
    : ScanItemMapBase(withBeamSetup(parent), name, nullptr, QSharedPointer<ScanItemCondition>::create(parent),
                      QSharedPointer<PointItemFactory>::create())
    , m_condition(qSharedPointerCast<ScanItemCondition>(axis()))
{
    ParamSysLocker locker;
    BeamSetupNode& setup = m_condition->setup();
    ScanNode& scan = scanOfHolder(parent, name);
    // Made on the first read.
    requestRefresh();
    // A change of one of these inputs has to reach the map, since its samples or its packed table
    // rest on them.
    for (Param* input : {static_cast<Param*>(&setup.idSet), static_cast<Param*>(&setup.scale),
                         static_cast<Param*>(&setup.mode),
                         static_cast<Param*>(&setup.condition), scan.child(StartChild), scan.child(RangeChild),
                         scan.child(PointCountChild), scan.child(StrideChild)})
        addDependency(input);
}

ScanPointTableParam::~ScanPointTableParam() = default;

Param* ScanPointTableParam::selector() const
{
    return &m_condition->setup().idSet;
}

bool ScanPointTableParam::isApplicable() const
{
    // Called for its exception alone: a map without a parent throws here instead of answering.
    pointMapParent(this);
    ParamSysLocker locker;
    return m_condition->setup().idSet.value() == 3;
}

void ScanPointTableParam::refreshItems()
{
    // Runs inside the caller's transaction: what it changes is delivered with the
    // caller's own changes, at the outermost release.
    ParamSysLocker locker;
    BeamSetupNode& setup = m_condition->setup();
    // Mode 2 does not survive a refresh: it falls back to mode 1, with the condition cleared until
    // the new samples are in.
    if (m_condition->isModeTwo()) {
        setup.mode.setValue(1);
        setup.condition.setValue(false);
    }
    ScanNode& scan = scanOfHolder(parent(), objectName());
    const double scale = setup.scale.value();
    const double start = scan.childAs<DoubleLeaf>(StartChild)->value();
    // Eleven points span ten steps, so both ends of the range are sampled. Start -25 and range 50
    // give step 5 and positions -25, -20 up to 25; with scale 2 the first value is -50.
    const double step = scan.childAs<DoubleLeaf>(RangeChild)->value() / double(sampledPoints - 1);
    const CurveHandle first = addItem(0)->curve();
    for (int i = 0; i < sampledPoints; ++i) {
        const double position = start + i * step;
        first->insertPoint(position, m_condition->indexOf(position), scale * position);
    }
    // Set after the last point is inserted, because the path map under the same entry takes this
    // condition as its sign of being available.
    setup.condition.setValue(true);
}

int ScanPointTableParam::spacing() const
{
    return m_condition->count2();
}

bool ScanPointTableParam::pointTable(unsigned char* data, int size)
{
    pointMapParent(this);
    ParamSysLocker locker;
    const QMap<int, CurveHandle> map = items();
    // The product is formed in 64 bits, so a large map cannot overflow it and slip past the size
    // check.
    if (!data || size < 0 || qint64(size) < qint64(map.size()) * pointTableRecordSize)
        return false;
    // A value that is no number has no packed form and no slope: the unit gets no table.
    for (const CurveHandle& item : map) {
        // Every item is checked before the first record is written, which is what keeps the buffer
        // untouched on failure.
        for (const AxisPoint& point : item->points()) {
            if (!std::isfinite(point.value)) {
                logError(QStringLiteral("%1: item %2 holds the value %3 at index %4; no point table is made")
                             .arg(path())
                             .arg(item->id())
                             .arg(point.value)
                             .arg(point.index));
                return false;
            }
        }
    }
    const int gap = spacing();
    unsigned char* record = data;
    for (const CurveHandle& item : map) {
        // Works on a copy: the spacing and trimming below shape the table and leave the map's own
        // points as they are.
        AxisPointList points = item->points();
        if (!points.isEmpty() && gap > 1) {
            if (points.first().index < gap)
                points.first().index = 0;
            // Spreading comes before trimming because it can push points past the axis's count. In
            // mode 2 such points stay.
            spreadMinimum(points, gap);
            if (!m_condition->isModeTwo())
                trimAtLimit(points, m_condition->count());
        }
        fillRecord(record, points);
        // Advances even when fillRecord wrote nothing, so record n still belongs to the nth id in
        // ascending order.
        record += pointTableRecordSize;
    }
    return true;
}

void ScanPointTableParam::fillRecord(unsigned char* record, const AxisPointList& points) const
{
    // Trimming can leave the list empty. The record then keeps the bytes the caller put there, as
    // do the entries after the last point, so callers should pass a zeroed buffer.
    if (points.isEmpty() || points.first().index < 1)
        return;
    // The first point gives its value but not its index: its entry sits at position 0 with slope
    // 0.
    packPointEntry(record, 0, scaledValueBits(points.first().value), 0.0);
    const int step = stride(parent());
    const int offset = m_condition->currentIndex();
    const int entries = std::min(pointTableEntryCount, int(points.size()));
    for (int k = 1; k < entries; ++k) {
        const AxisPoint& point = points[k];
        double slope = 0.0;
        // The slope runs towards the next point. It stays 0 for the list's last point and where
        // both positions would coincide, through equal indices or a zero stride. With more than 16
        // points, the last entry still takes its slope from the point that is not packed.
        if (k + 1 < points.size() && points[k + 1].index != point.index && step != 0) {
            const AxisPoint& next = points[k + 1];
            slope = clampedSlope(double(point.index) * step, double(next.index) * step, point.value, next.value)
                    * slopeScale;
        }
        // With stride 4 and offset 10, index 12 lands at 48 - 10 = 38, while index 2 would give -2
        // and is clamped to 0.
        packPointEntry(record + k * pointTableEntrySize, clampedPosition(qint64(point.index) * step - offset),
                       scaledValueBits(point.value), slope);
    }
}

ScanPointTableParam* pointTableOf(const ScanNode& scan)
{
    ParamSysLocker locker;
    Param* entry = scan.entry();
    const QString name = QLatin1String(pointTableName);
    return entry && entry->hasChild(name) ? dynamic_cast<ScanPointTableParam*>(entry->child(name)) : nullptr;
}

// Can be called repeatedly: an existing table is returned and an existing beam set-up is kept. The
// scan must already have its entry.
ScanPointTableParam* ensurePointTable(ScanNode& scan)
{
    ParamSysLocker locker;
    if (ScanPointTableParam* made = pointTableOf(scan))
        return made;
    Param* entry = scan.entry();
    // The set-up has to come first, since the table's constructor throws without it.
    if (!entry->hasChild(QLatin1String(BeamSetupNode::childName)))
        new BeamSetupNode(entry, QLatin1String(BeamSetupNode::childName));
    return new ScanPointTableParam(entry, QLatin1String(pointTableName));
}

// --- the path geometry's map -----------------------------------------------------------------

PathItemSource::~PathItemSource() = default;

// The members are initialised in declaration order, so the handle is read from m_itemSource after
// the move; the source parameter is empty by then. The cast of the axis holds because the base was
// given a PathItemCondition.
PathGeometryNodeEx::PathGeometryNodeEx(Param* parent, const QString& name, QSharedPointer<PathItemSource> source)
    : PathGeometryNode(withBeamSetup(parent), name, nullptr, QSharedPointer<PathItemCondition>::create(parent),
                       QSharedPointer<PointItemFactory>::create())
    , m_itemSource(std::move(source))
    , m_condition(qSharedPointerCast<PathItemCondition>(axis()))
    , m_handle(m_itemSource ? m_itemSource->handle() : 0)
{
    ParamSysLocker locker;
    // Made on the first read.
    requestRefresh();
    addDependency(&beamSetupOf(parent).idSet);
    addDependency(scanOfHolder(parent, name).child(StrideChild));
    if (m_itemSource && m_itemSource->itemsNode())
        addDependency(m_itemSource->itemsNode());
}

PathGeometryNodeEx::~PathGeometryNodeEx() = default;

void PathGeometryNodeEx::dependencyChanged(Param* source)
{
    // Only marks the rebuild; items are added and removed in sync. The base still hears of every
    // change.
    if (source && m_itemSource && source == m_itemSource->itemsNode())
        m_rebuildPending = true;
    PathGeometryNode::dependencyChanged(source);
}

void PathGeometryNodeEx::setCurrentItem(int id)
{
    if (id == m_currentItem)
        return;
    m_currentItem = id;
}

void PathGeometryNodeEx::refreshItems()
{
    ParamSysLocker locker;
    const int limit = axis()->count();
    for (const int id : map().ids()) {
        const CurveHandle item = map().item(id);
        for (int i = item->size() - 1; i >= 0; --i) {
            if (item->points().at(i).index >= limit)
                item->removeAt(i);
        }
    }
}

// Availability is settled first because the rebuild depends on it, and the current item is taken
// last, once the set of items is up to date.
void PathGeometryNodeEx::sync()
{
    ParamSysLocker locker;
    const bool available = m_condition->isAvailable();
    if (available != m_available) {
        m_available = available;
        m_itemSource->availabilityChanged(available);
    }
    if (m_rebuildPending) {
        m_rebuildPending = false;
        if (m_available) {
            const QVector<int> wanted = m_itemSource->itemIds();
            // A copy of the ids, so removing items does not disturb the loop. Matching items are
            // kept and just the missing ones added: with items 0 to 3, a source shrinking to three
            // laws drops item 3, and one growing to five adds item 4.
            const QList<int> ids = map().ids();
            for (int id : ids) {
                if (!m_itemSource->keyMatches(id))
                    removeItem(id);
            }
            for (int id : wanted) {
                if (!map().ids().contains(id))
                    addItem(id);
            }
        }
    }
    setCurrentItem(m_itemSource->currentItem());
}

unsigned char* PathGeometryNodeEx::pointTables(unsigned char* data, int size)
{
    ParamSysLocker locker;
    const QMap<int, CurveHandle> map = items();
    if (!data || size < 0 || qint64(size) < qint64(map.size()) * pointTableRecordSize)
        return nullptr;
    unsigned char* record = data;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it, record += pointTableRecordSize)
        fillPointTable(record, it.key());
    return data;
}

// Packs positions from the source's ids rather than from the item's own points. With stride 2,
// offset 1 and firing elements 0, 3 and 5, the entries are the origin, then positions 5 and 9 with
// values 240 and 360.
void PathGeometryNodeEx::fillPointTable(unsigned char* record, int itemId) const
{
    Param* holder = pointMapParent(this);
    const int step = stride(holder);
    const int offset = m_condition->currentIndex();
    int k = 0;
    if (m_itemSource->startsAtOrigin(itemId)) {
        packPointEntry(record, 0, 0, 0.0);
        k = 1;
    }
    for (int id : m_itemSource->pointIds(itemId)) {
        if (k >= pointTableEntryCount)
            break;
        // The ramp goes in as raw bits, without pointValueBits, which would cut it at 1023. Entry
        // 8 holds 1080, which reads as -968 in two's complement; entry 15 holds 1920, still below
        // the modulus.
        packPointEntry(record + k * pointTableEntrySize, clampedPosition(qint64(id) * step - offset),
                       (rampStep * (k + 1)) % rampModulus, 0.0);
        ++k;
    }
}

// --- the scan's path-geometry items ---------------------------------------------------------

ScanLawItemSource::ScanLawItemSource(ScanNode* scan)
    : m_scan(scan)
{
}

QVector<int> ScanLawItemSource::firingElements(int itemId) const
{
    ParamSysLocker locker;
    const QVector<LawRecord> laws = m_scan->lawTable().records();
    QVector<int> elements;
    if (itemId < 0 || itemId >= laws.size())
        return elements;
    const QVector<double>& first = laws.at(itemId).firstElements;
    for (int element = 0; element < first.size(); ++element) {
        // Any nonzero entry counts as firing: 0, 0.5, 0, 1 yields elements 1 and 3. The ascending
        // order lets the callers find element 0 by looking at the first one alone.
        if (first.at(element) != 0.0)
            elements << element;
    }
    return elements;
}

QVector<int> ScanLawItemSource::pointIds(int itemId) const
{
    QVector<int> elements = firingElements(itemId);
    // Element 0 is the origin entry the table writes first.
    if (!elements.isEmpty() && elements.first() == 0)
        elements.removeFirst();
    return elements;
}

bool ScanLawItemSource::startsAtOrigin(int itemId) const
{
    const QVector<int> elements = firingElements(itemId);
    return !elements.isEmpty() && elements.first() == 0;
}

bool ScanLawItemSource::keyMatches(int itemId) const
{
    ParamSysLocker locker;
    // Compares the number alone, so a law whose contents changed keeps its item; its elements are
    // read afresh whenever a table is filled.
    return itemId >= 0 && itemId < m_scan->lawTable().recordCount();
}

QVector<int> ScanLawItemSource::itemIds() const
{
    ParamSysLocker locker;
    QVector<int> ids(m_scan->lawTable().recordCount());
    std::iota(ids.begin(), ids.end(), 0);
    return ids;
}

Param* ScanLawItemSource::itemsNode() const
{
    return &m_scan->lawTable();
}

PathGeometryNodeEx* pathItemsOf(const ScanNode& scan)
{
    ParamSysLocker locker;
    Param* entry = scan.entry();
    const QString name = QLatin1String(pathItemsName);
    return entry && entry->hasChild(name) ? dynamic_cast<PathGeometryNodeEx*>(entry->child(name)) : nullptr;
}

PathGeometryNodeEx* ensurePathItems(ScanNode& scan)
{
    ParamSysLocker locker;
    if (PathGeometryNodeEx* made = pathItemsOf(scan))
        return made;
    // The beam set-up the map asks is the sampled point table's.
    ensurePointTable(scan);
    // The source keeps a plain pointer to the scan, so the scan must outlive this map.
    return new PathGeometryNodeEx(scan.entry(), QLatin1String(pathItemsName),
                                  QSharedPointer<ScanLawItemSource>::create(&scan));
}

} // namespace hmi::model

#pragma once
// The item maps of a scan that turn their items into packed point tables for the unit:
// ScanPointTableParam (the scan's sampled map: eleven points over the scan's range, read
// through the scan's beam set-up) and PathGeometryNodeEx (the path geometry's map, whose
// items come from an item source: for a scan's own map, its laws). Both are item map nodes (ScanItemMapBase) whose items
// are plain point lists made again by their refresh, so their XML holds no items. A
// table holds one 208-byte record (WorkBufferRecord) per item id: 16 entries of 13 bytes,
// packed without padding (position 21 bits, value 11 bits, a flag byte, the slope as a
// little-endian double).
//
//     QByteArray tables(count * pointTableRecordSize, '\0');
//     if (!map->pointTable(reinterpret_cast<uchar*>(tables.data()), tables.size())) ...

#include "model/config/modelnode.h"
#include "model/curves/axismapping.h"
#include "model/curves/itemmapparam.h"
#include "param/valueleaf.h"

namespace hmi::model {

class ScanNode;

inline constexpr int pointTableEntrySize = 13;
inline constexpr int pointTableEntryCount = 16;
inline constexpr int pointTableRecordSize = pointTableEntrySize * pointTableEntryCount;
static_assert(pointTableRecordSize == WorkBufferRecord::size);
inline constexpr int pointPositionLimit = (1 << 21) - 1;
// A value is stored as the low 11 bits of its two's complement.
inline constexpr int pointValueLowest = -1024;
inline constexpr int pointValueHighest = 1023;

// One entry as it is stored: position, the value's 11 bits, flag, slope.
struct PointTableEntry
{
    int position = 0;
    int valueBits = 0;
    int flag = 0;
    double slope = 0.0;
};
// Writes one entry: position clamped into 21 bits, the low 11 bits of valueBits, flag 1.
void packPointEntry(unsigned char* entry, int position, int valueBits, double slope);
PointTableEntry unpackPointEntry(const unsigned char* entry);
// A value clamped into the 11-bit range, as its 11 bits.
int pointValueBits(int value);

// For i from 1 on, a point closer than gap to the one before it moves up to that distance.
void spreadMinimum(AxisPointList& list, int gap);
// Removes, from the last point down, every point at or beyond limit.
void trimAtLimit(AxisPointList& list, int limit);

// The beam set-up of a scan as its point table reads it (the scan's child "beamSetup"):
// the id-set selector, the value scale, the sampling mode and the sampling condition.
class BeamSetupNode : public ModelNode<BeamSetupNode>
{
public:
    static constexpr char storedClassName[] = "model::BeamSetupNode";
    static constexpr int storedVersion = 1;
    static constexpr char childName[] = "beamSetup";
    using ModelNode::ModelNode;

    hmi::param::IntLeaf idSet{this, QStringLiteral("idSet"), 0};
    hmi::param::DoubleLeaf scale{this, QStringLiteral("scale"), 1.0};
    hmi::param::IntLeaf mode{this, QStringLiteral("mode"), 0};
    hmi::param::BoolValueLeaf condition{this, QStringLiteral("condition"), false};
};

// The beam set-up of a scan list element; throws (code 3) when it has none.
BeamSetupNode& beamSetupOf(hmi::param::Param* holder);

// Makes the configuration's point items: plain point lists on the map's axis, which
// tell nobody of their changes (the owner is not told: their maps interpolate nothing).
class PointItemFactory : public ItemFactory
{
public:
    CurveHandle create(int id, const QSharedPointer<AxisMapping>& source, ItemOwner* owner) const override;
};

// The scan's axis with the two questions the sampled refresh asks of its beam set-up.
class ScanItemCondition : public AxisMapping
{
public:
    using AxisMapping::AxisMapping;
    bool isConditionSet() const;
    bool isModeTwo() const;
    BeamSetupNode& setup() const { return beamSetupOf(holder()); }
};

// The same questions for the path geometry's map; available while the condition is set.
class PathItemCondition : public ScanItemCondition
{
public:
    using ScanItemCondition::ScanItemCondition;
    bool isAvailable() const { return isConditionSet(); }
};

class ScanPointTableParam : public ScanItemMapBase
{
public:
    // Throws (code 3) without a parent or when the parent has no scan or beam set-up.
    ScanPointTableParam(hmi::param::Param* parent, const QString& name);
    ~ScanPointTableParam() override;

    // Whether the beam set-up selects id set 3.
    bool isApplicable() const override;
    // Fills one record per item id, in id order, into data (size bytes). False, with
    // nothing written, when data cannot take every record or a point's value is no
    // finite number (logged).
    virtual bool pointTable(unsigned char* data, int size);

    ScanItemCondition& condition() const { return *m_condition; }
    // The beam set-up's id-set leaf; the map depends on it.
    hmi::param::Param* selector() const;
    const QSharedPointer<AxisMapping>& source() const { return axis(); }
    // Stored as a plain node of version 1.
    int version() const override { return 1; }

    // Value scaling of the packed values, of the slopes.
    static constexpr float valueScale = 10.0f;
    static constexpr double slopeScale = 10.0;
    static constexpr int sampledPoints = 11;

protected:
    void refreshItems() override;
    bool storesItems() const override { return false; }

private:
    // The whole-index gap between the points of a table: the scan's effective count.
    int spacing() const;
    void fillRecord(unsigned char* record, const AxisPointList& points) const;

    QSharedPointer<ScanItemCondition> m_condition;
};

// The scan's sampled map: a child of its entry named pointTableName, made with the beam
// set-up it reads once the scan is built (`ensurePointTable`); null before.
inline constexpr char pointTableName[] = "pointTable";
ScanPointTableParam* ensurePointTable(ScanNode& scan);
ScanPointTableParam* pointTableOf(const ScanNode& scan);

// What the path geometry's map is built against: where its items' point ids come from.
class PathItemSource
{
public:
    virtual ~PathItemSource();
    virtual quintptr handle() const = 0;
    // The point ids of an item; an item whose first id is set starts at the origin.
    virtual QVector<int> pointIds(int itemId) const = 0;
    virtual bool startsAtOrigin(int itemId) const = 0;
    virtual int currentItem() const = 0;
    // Whether an item still belongs to the source.
    virtual bool keyMatches(int itemId) const = 0;
    virtual void availabilityChanged(bool available) = 0;
    // The items the source holds now, which a rebuild gives the map; none by default.
    virtual QVector<int> itemIds() const { return {}; }
    // The node whose change may change the source's items: a change of it asks the map for
    // a rebuild. Null when the items change only with the map's own requests.
    virtual hmi::param::Param* itemsNode() const { return nullptr; }
};

// The path geometry's map as stored: its name and format version.
class PathGeometryNode : public ModelNode<PathGeometryNode, ScanItemMapBase>
{
public:
    static constexpr char storedClassName[] = "model::PathGeometryNode";
    static constexpr int storedVersion = 5;

    using ModelNode::ModelNode;

protected:
    bool storesItems() const override { return false; }
};

class PathGeometryNodeEx : public PathGeometryNode
{
public:
    // Throws (code 3) without a parent or when the parent has no scan or beam set-up.
    PathGeometryNodeEx(hmi::param::Param* parent, const QString& name, QSharedPointer<PathItemSource> source);
    ~PathGeometryNodeEx() override;

    const QSharedPointer<AxisMapping>& source() const { return axis(); }
    void dependencyChanged(hmi::param::Param* source) override;

    void setCurrentItem(int id);
    int currentItem() const { return m_currentItem; }
    // Whether the item is the current one.
    bool isSelected(int id) const { return id == m_currentItem; }
    // Drops the points the axis no longer reaches (at or beyond its point count).
    void refreshItems() override;
    // The availability told to the source; then, when a rebuild is pending and the map is
    // available, the items whose key no longer matches dropped and the source's other items
    // added; last, the source's current item selected.
    void sync();
    void requestRebuild() { m_rebuildPending = true; }
    bool isRebuildPending() const { return m_rebuildPending; }
    // One record per item id, 208 bytes apart; null, with nothing written, when data
    // cannot take them all.
    unsigned char* pointTables(unsigned char* data, int size);
    void fillPointTable(unsigned char* record, int itemId) const;

    static constexpr int rampStep = 120;
    static constexpr int rampModulus = 2048;

private:
    QSharedPointer<PathItemSource> m_itemSource;
    QSharedPointer<PathItemCondition> m_condition;
    quintptr m_handle = 0;
    bool m_rebuildPending = false;
    bool m_available = false;
    int m_currentItem = -1;
};

// The path geometry's items of a scan: one per law of its law table, the law's number its
// id, the elements of the first probe that fire in the law its point ids. A law whose
// element 0 fires starts at the origin, and its other firing elements follow.
class ScanLawItemSource : public PathItemSource
{
public:
    explicit ScanLawItemSource(ScanNode* scan);

    quintptr handle() const override { return quintptr(m_scan); }
    QVector<int> pointIds(int itemId) const override;
    bool startsAtOrigin(int itemId) const override;
    // A scan selects no law of its own (each view chooses the one it shows).
    int currentItem() const override { return -1; }
    bool keyMatches(int itemId) const override;
    // Nothing of the scan depends on whether its map is available.
    void availabilityChanged(bool /*available*/) override {}
    QVector<int> itemIds() const override;
    // The scan's law table.
    hmi::param::Param* itemsNode() const override;

private:
    // The firing elements of the law's first probe, in element order; none for a law the
    // table does not hold.
    QVector<int> firingElements(int itemId) const;

    ScanNode* m_scan;
};

// The scan's path-geometry map over its laws: a child of its entry named pathItemsName,
// made once the scan and its beam set-up are built (`ensurePathItems`); null before.
inline constexpr char pathItemsName[] = "pathItems";
PathGeometryNodeEx* ensurePathItems(ScanNode& scan);
PathGeometryNodeEx* pathItemsOf(const ScanNode& scan);

} // namespace hmi::model

#pragma once
// The node that holds the per-beam curves of one scan (an ItemMap) in the parameter tree:
// it stamps and notifies on every edit, reads and writes its key curves as XML, listens
// to its curves (a point added, moved or removed re-blends the interpolated ones) and
// refreshes lazily: a change of what it watches (its mode leaf, the scan's axis, beam
// count and three more scan values) only sets flags; the next read brings the items up
// to date, re-deriving every point's sample index when the axis changed since the last.
//
// The node takes no lock: its callers hold the tree lock, as every reader of the tree
// does (the lazy refresh writes). View workers copy sample vectors under it.
//
//     auto* node = new ScanItemMapBase(entry, "curves", modeLeaf, axis, factory);
//     node->addItem(3)->insertAtIndex(120, 40.0);
//     if (node->contains(beam)) draw(node->item(beam));

#include "model/curves/itemmap.h"
#include "model/curves/workbufferrecord.h"
#include "param/param.h"
#include "param/xmlcontext.h"

#include <QMap>
#include <QVariant>

#include <memory>
#include <vector>

namespace hmi::model {

class ItemMapParam : public hmi::param::Param, public ItemOwner
{
public:
    static constexpr int storedVersion = 5;
    static constexpr int summaryPointLimit = 16;

    // modeLeaf: the configuration's leaf whose values 0 and 2 reset the items (not owned;
    // may be null). Throws (code 3) without a parent.
    ItemMapParam(hmi::param::Param* parent, const QString& name, hmi::param::Param* modeLeaf,
                 QSharedPointer<AxisMapping> axis, QSharedPointer<ItemFactory> factory);
    ~ItemMapParam() override;

    bool hasNoPoints() const { return m_map->hasNoPoints(); }
    // Each refreshes the items first when a watched value changed since the last read.
    bool contains(int id);
    CurveHandle item(int id);
    MapItemHandle itemRef(int id);
    // Every item by id, in id order.
    QMap<int, CurveHandle> items();
    // Stamped and notified. addItem answers the item, null for an id the map refuses.
    MapItemHandle addItem(int id);
    void removeItem(int id);
    void clearItems();
    // target reads what source writes; target is neither stamped nor notified.
    static void copyItems(ItemMapParam* source, ItemMapParam* target);
    void refreshIfNeeded();
    // After a refresh: the whole buffer zero-filled.
    WorkBufferRecord* workBuffer();
    // The same buffer, as it is. Made on the first call of either: a file holds several
    // maps per scan, and most are never asked for it.
    WorkBufferRecord* workBufferData();
    bool isOnlyItemWithPoints(int id) const;
    QVariant summaryText() const;

    QDomElement toXml(hmi::param::XmlContext& context) const override;
    bool hasOwnXml() const override { return true; }
    bool altersChildXml() const override { return true; }
    void fromXml(const QDomElement& element) override;
    void dependencyChanged(hmi::param::Param* source) override;
    int version() const override { return storedVersion; }
    void takeSnapshot();
    void restoreSnapshot();

    void pointAdded(int id) override;
    void pointsRemoved(int id) override;
    void pointMoved(int id, int position) override;

    const QSharedPointer<AxisMapping>& axis() const { return m_axis; }
    ItemMap& map() { return *m_map; }
    bool isRefreshPending() const { return m_state->refreshPending; }
    bool isAxisDirty() const { return m_state->dirty; }

protected:
    // The hooks of the concrete nodes: what a reset of the mode or of the beam count does,
    // the refresh, the re-indexing and whether the node follows the beam count.
    virtual void resetItems() {}
    virtual void refreshItems();
    virtual void reindexItems();
    virtual bool followsIdCount() const { return false; }
    // Whether the node's XML holds its items; a node that makes them again on every
    // refresh is stored as a plain node (no items, the node's own version).
    virtual bool storesItems() const { return true; }
    // The next read refreshes, as after a change of a watched value.
    void requestRefresh() { m_state->refreshPending = true; }
    void stampAndNotify();
    hmi::param::Param* modeLeaf() const { return m_state->modeLeaf; }

private:
    // The scan of the parent; throws (code 3) once the node has lost it.
    hmi::param::Param* requiredParent() const;
    bool isAxisSource(hmi::param::Param* source) const;

    struct State
    {
        bool dirty = false;
        bool refreshPending = false;
        // The refresh hook runs: what it changes of the watched values is its own doing.
        bool refreshing = false;
        hmi::param::XmlContext snapshot;
        hmi::param::Param* modeLeaf = nullptr;
        std::vector<WorkBufferRecord> workBuffer;
        int cachedIdCount = 0;
        // The beam count changed since the last refresh: compared there, so that a change
        // of the scan's laws computes nothing until the curves are read.
        bool idCountChanged = false;
    };

    QSharedPointer<AxisMapping> m_axis;
    std::unique_ptr<ItemMap> m_map;
    std::unique_ptr<State> m_state;
};

// The item maps of the configuration types: the beam-count and mode resets and the
// questions the curve-set nodes answer.
class ScanItemMapBase : public ItemMapParam
{
public:
    using ItemMapParam::ItemMapParam;

    // Whether the scan's settings make the node's curves apply; none in this class.
    virtual bool isApplicable() const { return false; }
    // The lowest and highest amplitude a curve may take.
    virtual bool curveLimits(double& lower, double& upper) const;
    // Copies the work-buffer record of child id into record; false (nothing written) in
    // this class.
    virtual bool childRecord(int id, WorkBufferRecord& record) const;
    // The most further curves a curve of the node may carry; none in this class.
    virtual int curveLimit() const { return 0; }

protected:
    // A reset drops every curve; a new beam count resets.
    void resetItems() override { map().clear(); }
    bool followsIdCount() const override { return true; }
};

} // namespace hmi::model

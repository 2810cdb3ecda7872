#pragma once
// An element of a configuration's scan list: a node of the tree that carries a scan
// (ScanNode). Its kind is its class; writing the kind leaf replaces the entry, in the
// list, by one of the class of the new kind.

#include "model/config/modelnode.h"
#include "model/config/scanitems.h"
#include "param/kindselector.h"
#include "param/paramref.h"

namespace hmi::model {

class ScanNode;

class ScanEntry : public ModelNode<ScanEntry, hmi::param::KindCodedNode<hmi::param::ScanKind>>
{
public:
    static constexpr char storedClassName[] = "model::ScanEntry";
    static constexpr int storedVersion = 13;

    ScanEntry(hmi::param::Param* parent, const QString& name, int family);
    // An entry without a scan, of no kind; the scan list never creates one.
    ScanEntry(hmi::param::Param* parent, const QString& name)
        : ScanEntry(parent, name, 0)
    {
    }

    // The text parameter a view container makes for a scan item.
    using ItemText = scanitem::ItemText;

    int family() const { return m_family; }
    // What a user reads for the scan: the views tree, view titles and exported file names.
    QString label() const override;
    // The kind of the item's scan (0 to 3, the item's class fixes it); none without a scan.
    virtual int scanKindCode() const;
    int classCode() const override { return scanKindCode(); }
    // The current format of the entry's element.
    virtual int formatVersion() const { return version(); }
    // Reads an element of an older format from an upgraded copy (the element is unchanged).
    void fromXml(const QDomElement& element) override;
    // Registers what the scan's results follow; run once by the concrete classes, after
    // the scan is built. Subclasses call this version first.
    virtual void linkDependencies();
    bool isChildActive(const hmi::param::Param* child) const override;

    // The scan the item carries: the way to it for views, cursors and panels.
    virtual ScanNode* scanObject() const { return m_scan; }
    ScanNode* scanPart() const { return m_scan; }
    // Three questions to the scan, false without one: whether its scan mode setting
    // (child 16) is 1, the value of its table flag (child 32), whether it is of kind 2 or 3 (the scan's isKind2or3).
    bool isScanModeOne() const;
    bool tableFlagValue() const;
    bool isScanKind2or3() const;

    void bindProbeReferences(hmi::param::Param* target, const QList<QStringList>& paths);
    void unbindAllProbeReferences(hmi::param::Param* target, const QList<QStringList>& paths);
    void unbindProbeReferences(hmi::param::Param* target);
    int forwardScanValue(double value, int column) const;
    int findRecordFromEnd(double value, int column) const;
    int findRecordFromStart(double value, int column) const;

    // Whether either probe reference designates the probe of that number; throws when a
    // reference designates none.
    bool usesProbeNumber(int number) const;
    // The kind of the first probe's wedge: not 0, respectively 1. The first throws without
    // a probe or wedge; the second answers false then.
    bool wedgeModeIsSet() const;
    bool wedgeModeIsOne() const;
    // The value of the alternative that counts first (82 with 83, 85 with 86, 88 with 89).
    int activeSelection() const;

private:
    friend class ScanNode;
    int m_family;
    ScanNode* m_scan = nullptr;
};

// A reference to a child of a container that also carries an index (for the panels
// that list a container's children).
class IndexedParamRef : public hmi::param::ParamRef
{
public:
    IndexedParamRef(hmi::param::Param* parent, const QString& name, hmi::param::Param* container, int index)
        : ParamRef(parent, name, container, true, false)
        , m_index(index)
    {
    }
    int index() const { return m_index; }

private:
    int m_index;
};

// The entry of a list element; null for anything else.
inline ScanNode* scanOf(hmi::param::Param* element)
{
    auto* entry = dynamic_cast<ScanEntry*>(element);
    return entry ? entry->scanObject() : nullptr;
}

} // namespace hmi::model

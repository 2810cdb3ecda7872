#pragma once
// A value of a scan that forgets itself (goes back to 0) whenever something it depends
// on changes. What it depends on is not fixed when it is built: the scan classes add
// sources, and a leaf that follows scan links also follows the part's geometry while
// its scan's link flag is set, and the probes that the scan's two references name while
// the scan's own test answers true as well. The leaf keeps track of the links in place
// and removes them when the conditions stop holding or when it goes.
//
// Every dependency goes through the leaf's stamp, a child of the leaf that the leaf
// observes. Only the scan's link flag and a common scan's lead node are observed by
// the leaf directly (the flag from updateLinksIfFollowing on, the lead node as the
// common scan arranges): a change of either re-evaluates the links and keeps the value;
// a change reported through the stamp resets it.

#include "model/config/modelnode.h"
#include "param/derivednodes.h"
#include "param/enumleaf.h"
#include "param/paramref.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace hmi::model {

class ScanEntry;
class ScanNode;

// The element of a common scan (kind 0 or 1): changes of its lead node re-evaluate the
// scan links of the linked leaves it holds. The common scan model implements it.
class CommonScanElement
{
public:
    virtual ~CommonScanElement() = default;
    virtual hmi::param::Param* leadNode() const = 0;
};

class LinkedLeaf : public ModelNode<LinkedLeaf, hmi::param::ValueLeaf<hmi::param::LinkedLeafEnum>>
{
public:
    using Value = hmi::param::LinkedLeafEnum;
    static constexpr char storedClassName[] = "model::LinkedLeaf";
    static constexpr int storedVersion = 2;
    // What version 1 stored for the value now named by value 3.
    static constexpr char oldValueName[] = "Captured";
    // The stamp is named by this prefix followed by the leaf's name.
    static constexpr char stampNamePrefix[] = "linkStamp_";

    LinkedLeaf(hmi::param::Param* parent, const QString& name, bool followsScanLinks);
    ~LinkedLeaf() override;

    // Below each of the scan's two references: the node the leaf follows there.
    static const QList<QStringList>& scanLinkPaths();

    // The scan list element that holds the leaf; its parent unless a subclass knows better.
    virtual hmi::param::Param* scanOwner() const;

    void addSource(hmi::param::Param* source);
    void removeSource(hmi::param::Param* source);
    // The reference binds the stamp to the nodes the paths lead to from its target.
    void bindTo(hmi::param::ParamRef* node, const QList<QStringList>& paths);
    void unbindAllFrom(hmi::param::ParamRef* node);
    // Clears the scan link mark first.
    void unbindFrom(hmi::param::ParamRef* node);

    void ensureLinkedToPart();
    void ensureUnlinkedFromPart();
    void ensureLinkedToScan();
    void ensureUnlinkedFromScan();
    // Brings both links in line with the scan's link flag and its own test.
    void updateLinks();
    // The scan link alone; nothing for a leaf that does not follow scan links.
    void updateScanLink();
    // What the scan classes call once the leaf's sources are added; from then on the
    // leaf also watches its scan's link flag.
    void updateLinksIfFollowing();

    bool linkedToPart() const { return m_linkedToPart; }
    bool linkedToScan() const { return m_linkedToScan; }
    bool followsScanLinks() const { return m_followsScanLinks; }
    hmi::param::StampParam* stamp() const { return m_stamp; }

    void dependencyChanged(hmi::param::Param* source) override;
    // Version 1 elements are read through an upgraded copy.
    void fromXml(const QDomElement& element) override;

private:
    // The owner as a scan list element, and its scan part; std::bad_cast when the owner
    // is no scan list element.
    ScanEntry& ownerElement() const;
    ScanNode* ownerScan() const;
    bool scanLinkFlag() const;
    void linkToPart();
    void unlinkFromPart();
    void linkToScan();
    void unlinkFromScan();

    bool m_linkedToPart = false;
    bool m_linkedToScan = false;
    const bool m_followsScanLinks;
    hmi::param::StampParam* m_stamp;
    // The references that bind the stamp, released when the leaf goes.
    QList<QPointer<hmi::param::ParamRef>> m_boundReferences;
};

// The scan element's two references bind the leaf's stamp (first, then second) with the
// paths; detaching unbinds them in the reverse order.
void attachScanChildren(ScanEntry& element, LinkedLeaf* leaf, const QList<QStringList>& paths);
void detachScanChildren(ScanEntry& element, LinkedLeaf* leaf, const QList<QStringList>& paths);

} // namespace hmi::model

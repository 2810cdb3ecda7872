/*
 * Holds a value that falls back to 0 when something it depends on changes. Sources are attached to
 * a stamp the leaf owns, not to the leaf itself, so their changes reach dependencyChanged through
 * that one dependency. Two groups of sources come and go: the part's geometry nodes, and the
 * probes of the owning scan; one mark for each group records whether it is attached, and the
 * ensure methods read it so that repeated updates attach or detach once. For a leaf that follows
 * scan links, the scan's link flag is watched directly and decides which groups are attached.
 */
#include "model/document/linkedleaf.h"

#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"
#include "param/paramref.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <typeinfo>
#include <utility>

namespace hmi::model {

using namespace hmi::param;

namespace {

// Needs a node whose owner lookup succeeds and whose owner has a part; an owner that is not a
// ConfigNode raises std::bad_cast.
PartNode& partOf(const Param* node)
{
    return *dynamic_cast<ConfigNode&>(*findOwnerNode(node)).part();
}

} // namespace

LinkedLeaf::LinkedLeaf(Param* parent, const QString& name, bool followsScanLinks)
    : ModelNode(parent, name, Value(0))
    , m_followsScanLinks(followsScanLinks)
{
    ParamSysLocker locker;
    m_stamp = new StampParam(this, QLatin1String(stampNamePrefix) + name);
    addDependency(m_stamp);
}

LinkedLeaf::~LinkedLeaf()
{
    // Every dependency is the stamp's, and the stamp takes them with it. The bindings are
    // kept by the references: they are released through the pointers kept, never by
    // asking an owner that may be half gone when the leaf goes with an ancestor.
    ParamSysLocker locker;
    // The list holds guarded pointers, so a reference destroyed before the leaf reads as null here
    // and is skipped.
    for (const QPointer<ParamRef>& reference : std::as_const(m_boundReferences))
        if (reference)
            reference->unbind(m_stamp);
}

const QList<QStringList>& LinkedLeaf::scanLinkPaths()
{
    // The probe's geometry, through its stamp: it changes whenever a value the probe's
    // element positions come from changes.
    static const QList<QStringList> paths = {
        {QStringLiteral("geometry"), QLatin1String(stampPrefix) + QStringLiteral("geometry")}};
    return paths;
}

Param* LinkedLeaf::scanOwner() const
{
    return parentParam();
}

// A missing parent raises the same std::bad_cast as a parent of another type, so callers meet one
// kind of failure.
ScanEntry& LinkedLeaf::ownerElement() const
{
    Param* owner = scanOwner();
    if (!owner)
        throw std::bad_cast();
    return dynamic_cast<ScanEntry&>(*owner);
}

ScanNode* LinkedLeaf::ownerScan() const
{
    ScanNode* scan = ownerElement().scanObject();
    if (!scan)
        throw std::bad_cast();
    return scan;
}

bool LinkedLeaf::scanLinkFlag() const
{
    ScanNode* scan = ownerScan();
    ParamSysLocker locker;
    return scan->linkFlag().value();
}

void LinkedLeaf::addSource(Param* source)
{
    m_stamp->addDependency(source);
}

void LinkedLeaf::removeSource(Param* source)
{
    m_stamp->removeDependency(source);
}

// The reference is noted once however often it is bound, since the destructor works through this
// list.
void LinkedLeaf::bindTo(ParamRef* node, const QList<QStringList>& paths)
{
    node->bind(m_stamp, paths);
    if (!m_boundReferences.contains(node))
        m_boundReferences.append(node);
}

void LinkedLeaf::unbindAllFrom(ParamRef* node)
{
    node->unbind(m_stamp);
    m_boundReferences.removeAll(node);
}

void LinkedLeaf::unbindFrom(ParamRef* node)
{
    // Cleared here as well as in unlinkFromScan, because detachScanChildren can be called on its
    // own; the next ensureLinkedToScan then binds again.
    m_linkedToScan = false;
    unbindAllFrom(node);
}

void LinkedLeaf::linkToPart()
{
    PartNode& part = partOf(this);
    m_stamp->addDependency(part.firstGeometryNode());
    m_stamp->addDependency(part.secondGeometryNode());
    // A part without a current item still links its two geometry nodes.
    if (PartFeature* item = part.currentItem())
        m_stamp->addDependency(item->partLinkNode());
    m_linkedToPart = true;
}

void LinkedLeaf::unlinkFromPart()
{
    PartNode& part = partOf(this);
    m_stamp->removeDependency(part.firstGeometryNode());
    m_stamp->removeDependency(part.secondGeometryNode());
    if (PartFeature* item = part.currentItem())
        m_stamp->removeDependency(item->partLinkNode());
    m_linkedToPart = false;
}

void LinkedLeaf::linkToScan()
{
    ScanEntry& element = ownerElement();
    if (PartFeature* item = partOf(&element).currentItem())
        m_stamp->addDependency(item->scanLinkNode());
    attachScanChildren(element, this, scanLinkPaths());
    m_linkedToScan = true;
}

void LinkedLeaf::unlinkFromScan()
{
    ScanEntry& element = ownerElement();
    if (PartFeature* item = partOf(&element).currentItem())
        m_stamp->removeDependency(item->scanLinkNode());
    detachScanChildren(element, this, scanLinkPaths());
    m_linkedToScan = false;
}

void LinkedLeaf::ensureLinkedToPart()
{
    if (!m_linkedToPart)
        linkToPart();
}

void LinkedLeaf::ensureUnlinkedFromPart()
{
    if (m_linkedToPart)
        unlinkFromPart();
}

void LinkedLeaf::ensureLinkedToScan()
{
    if (!m_linkedToScan)
        linkToScan();
}

void LinkedLeaf::ensureUnlinkedFromScan()
{
    if (m_linkedToScan)
        unlinkFromScan();
}

void LinkedLeaf::updateScanLink()
{
    if (!m_followsScanLinks)
        return;
    ScanNode* scan = ownerScan();
    // Both conditions must hold. With the flag set and scanTest() false, updateLinks leaves the
    // part linked and the scan unlinked.
    if (scanLinkFlag() && scan->scanTest())
        ensureLinkedToScan();
    else
        ensureUnlinkedFromScan();
}

void LinkedLeaf::updateLinks()
{
    if (scanLinkFlag())
        ensureLinkedToPart();
    else
        ensureUnlinkedFromPart();
    updateScanLink();
}

void LinkedLeaf::updateLinksIfFollowing()
{
    if (!m_followsScanLinks)
        return;
    // The flag decides the links, so the leaf watches it itself rather than trust every
    // scan class to make it do so; through the stamp, a change of it would reset.
    addDependencyOnce(&ownerScan()->linkFlag());
    updateLinks();
}

// Sorts the change by its source: the lead node and the link flag only rearrange links and keep
// the value, while any other source, the stamp included, resets it to 0. The scan is looked up
// first, so a leaf without an owning scan raises std::bad_cast whatever the source.
void LinkedLeaf::dependencyChanged(Param* source)
{
    ScanNode* scan = ownerScan();
    if (scan->isKind0or1()) {
        // Only scans of kind 0 or 1 are asked for a lead node; their element must be a
        // CommonScanElement, or the cast throws.
        const auto& common = dynamic_cast<const CommonScanElement&>(ownerElement());
        if (source == common.leadNode()) {
            updateScanLink();
            return;
        }
    }
    if (source == &scan->linkFlag()) {
        if (m_followsScanLinks)
            updateLinks();
        return;
    }
    setValue(Value(0));
}

void LinkedLeaf::fromXml(const QDomElement& element)
{
    // Compared as unsigned, so a negative version such as -1 becomes 4294967295 and is read as
    // current, without the upgrade.
    if (uint(readXmlVersion(element)) >= uint(storedVersion)) {
        ModelNode::fromXml(element);
        return;
    }
    // A deep copy is changed, so the caller's document keeps its old text and version.
    QDomElement upgraded = element.cloneNode(true).toElement();
    const QString valueName = QLatin1String(xml::valueAttribute);
    // An absent attribute is judged by the leaf's present text. The old name is replaced by the
    // name of value 3; other names pass through unchanged.
    if (upgraded.attribute(valueName, toString()) == QLatin1String(oldValueName))
        upgraded.setAttribute(valueName, enumToString(Value(3)));
    setXmlVersionAttribute(upgraded, storedVersion);
    ModelNode::fromXml(upgraded);
}

void attachScanChildren(ScanEntry& element, LinkedLeaf* leaf, const QList<QStringList>& paths)
{
    ScanNode* scan = element.scanObject();
    leaf->bindTo(&scan->probeRef(), paths);
    leaf->bindTo(&scan->secondProbeRef(), paths);
}

void detachScanChildren(ScanEntry& element, LinkedLeaf* leaf, const QList<QStringList>& /*paths*/)
{
    // A binding goes as a whole: the paths it was made with need not be named again.
    ScanNode* scan = element.scanObject();
    leaf->unbindFrom(&scan->secondProbeRef());
    leaf->unbindFrom(&scan->probeRef());
}

} // namespace hmi::model

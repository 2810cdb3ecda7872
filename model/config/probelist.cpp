/*
 * Shares four slots among the probes of a configuration, holds the list to the product's limits
 * and decides which probes a reference takes. A slot leaf enters its list's registry when built
 * and leaves it when destroyed; through that registry a new single-element probe finds a free slot
 * and a changed slot notifies the others. The list reads its maximum from the product table it
 * follows, counts probes by category in validate, and renames the types of older files before
 * reading them. ProbeRef narrows the candidates by category or usage kind before the base's own
 * test.
 */
#include "model/config/probelist.h"

#include "base/logger.h"
#include "model/config/probetypes.h"
#include "model/document/confignode.h"
#include "model/document/ownerlookup.h"
#include "model/document/productlimits.h"
#include "param/paramsys.h"
#include "param/xmlcontext.h"

#include <QSet>

#include <iterator>

namespace hmi::model {

using namespace hmi::param;

const QString& probeRegistryName()
{
    return ProbeNode::staticClassName();
}

// Type 0 maps to the registry's own name and 1 to 4 to the concrete classes; a number outside that
// range throws rather than create a probe of some default class.
QString probeTypeClassName(const ProbeKind& value)
{
    switch (int(value)) {
    case 0: return probeRegistryName();
    case 1: return LinearArrayProbe::staticClassName();
    case 2: return DualRowArrayProbe::staticClassName();
    case 3: return SingleElementProbe::staticClassName();
    case 4: return EqualSidedElementProbe::staticClassName();
    default:
        throw Exception(QStringLiteral("%1: no probe class has the type %2")
                            .arg(QStringLiteral("probeTypeClassName"), enumToString(value)),
                        InternalError);
    }
}

// --- slots ----------------------------------------------------------------------------------

namespace {

constexpr int lastSlot = 4;

// The slot of a probe as it stands and as it is reported.
int reported(int stored, bool paired)
{
    if (paired && stored == 1)
        return 2;
    if (paired && stored == 3)
        return 4;
    return stored;
}

bool isPaired(const ProbeNode* probe)
{
    return probe->boolValue(ProbeDefinitions::PairedSlots);
}

} // namespace

// A single-element probe takes the lowest slot that no listed probe stores or reports; other
// probes, and probes outside a list, start at 0. With one paired probe storing 1, slots 1 and 2
// are taken and the new probe gets 3. When the four slots are taken it still gets slot 4, and
// checkRange then reports the clash.
ProbeSlotLeaf::ProbeSlotLeaf(Param* parent, const QString& name)
    : probe::AssignedSlot(parent, name)
{
    ParamSysLocker locker;
    const auto* probe = parentAs<ProbeNode>();
    m_list = probe->probeList();
    int assigned = 0;
    if (probe->isSingleElement() && m_list) {
        QSet<int> taken;
        const QList<Param*>& probes = m_list->children();
        for (const ProbeSlotLeaf* other : m_list->slotRegistry()) {
            // A probe removed in the running transaction stays registered until the
            // commit, but its slot is free already.
            if (!probes.contains(other->parentParam()))
                continue;
            const int stored = int(other->value());
            if (other->parentParam() && other->parentParam()->objectName() == probe->objectName() && stored != 0) {
                // The probe this one replaces keeps its slot.
                assigned = stored;
                taken.clear();
                break;
            }
            // Both numbers go in because a paired probe occupies two slots: a stored 3 also blocks
            // 4. A stored 0 has no effect, as the search starts at 1.
            taken << stored << other->reportedValue();
        }
        if (assigned == 0) {
            assigned = lastSlot;
            for (int slot = 1; slot <= lastSlot; ++slot)
                if (!taken.contains(slot)) {
                    assigned = slot;
                    break;
                }
        }
    }
    // The base's setter is named so that a leaf still being built does not notify the other
    // probes. Registration comes last, so the search above cannot meet this leaf.
    probe::AssignedSlot::setValue(ProbeScanCheckEnum(assigned));
    if (m_list)
        m_list->registerSlot(this);
}

ProbeSlotLeaf::~ProbeSlotLeaf()
{
    if (m_list)
        m_list->unregisterSlot(this);
}

int ProbeSlotLeaf::reportedValue() const
{
    ParamSysLocker locker(true);
    const auto* probe = dynamic_cast<const ProbeNode*>(parentParam());
    // While the probe is built its pairing is not there yet: unpaired.
    const bool paired = probe && probe->definition(ProbeDefinitions::PairedSlots) && isPaired(probe);
    return reported(int(value()), paired);
}

bool ProbeSlotLeaf::setValue(const ProbeScanCheckEnum& value)
{
    ParamSysLocker locker;
    if (!probe::AssignedSlot::setValue(value))
        return false;
    if (m_list) {
        // The loop runs over a copy, since a notified leaf could change the registry while it is
        // being walked.
        const QVector<ProbeSlotLeaf*> others = m_list->slotRegistry();
        for (ProbeSlotLeaf* other : others)
            if (other != this && !other->isDestroying())
                other->dependencyChanged(this);
    }
    return true;
}

bool ProbeSlotLeaf::accepts(const ProbeScanCheckEnum& value) const
{
    return inRange(value);
}

// A paired probe is offered two pairs of slots instead of single ones, with the values of entries
// 3 and 1 of the plain list; onlyAccepted makes no difference there.
NamedValueList ProbeSlotLeaf::values(bool onlyAccepted) const
{
    const auto* probe = dynamic_cast<const ProbeNode*>(parentParam());
    if (!probe || !isPaired(probe))
        return probe::AssignedSlot::values(onlyAccepted);
    static const NamedValueList pairedChoices = [] {
        const NamedValueList plain = ValueLeaf<ProbeScanCheckEnum>::valueList();
        NamedValueList made;
        made << NamedValue(QCoreApplication::translate("hmi::model::ProbeSlotLeaf", "Slots 3 and 4"), plain.value(3).second);
        made << NamedValue(QCoreApplication::translate("hmi::model::ProbeSlotLeaf", "Slots 1 and 2"), plain.value(1).second);
        return made;
    }();
    return pairedChoices;
}

// Answers 0 when another probe of the list stores or reports the slot stored here: a stored 2
// clashes with a paired probe storing 1, which reports 2. Slot 0 means none and clashes with
// nothing. The base decides the remaining cases.
int ProbeSlotLeaf::checkRange(QString& message) const
{
    ParamSysLocker locker(true);
    const int own = int(value());
    if (own != 0 && m_list) {
        const Param* probe = parentParam();
        for (const Param* element : m_list->children()) {
            const auto* other = dynamic_cast<const ProbeNode*>(element);
            if (!other || other == probe)
                continue;
            const ProbeSlotLeaf* slot = other->assignedSlot();
            if (int(slot->value()) == own || slot->reportedValue() == own) {
                // A null message comes from a caller who wants no text; an empty but non-null
                // string receives it.
                if (!message.isNull())
                    message = QCoreApplication::translate("hmi::model::ProbeSlotLeaf", "The slot %1 is used by the probe %2.")
                                  .arg(own)
                                  .arg(other->objectName());
                return 0;
            }
        }
    }
    return probe::AssignedSlot::checkRange(message);
}

bool ProbeSlotLeaf::isEditable() const
{
    const auto* probe = parentAs<ProbeNode>();
    return probe->isSingleElement() && probe::AssignedSlot::isEditable();
}

// --- the list -----------------------------------------------------------------------------------

namespace {

// Answers null when there is no owner node or the owner is not a configuration. The search's
// exception stops here, since a list may live outside a configuration.
ProductProperties* probeListProductTable(const Param* list)
{
    try {
        if (auto* config = dynamic_cast<ConfigNode*>(findOwnerNode(list)))
            return config->productProperties();
    } catch (const Exception&) {
    }
    return nullptr;
}

} // namespace

int probeLimitOf(const QHash<QString, QVariant>& capabilities)
{
    return capabilities.value(QLatin1String(ProductLimitKeys::maxProbes), ProbeList::defaultMaximum).toInt();
}

ProbeList::ProbeList(Param* parent, const QString& name, uint minimumCount, uint maximumCount)
    : NamedList(parent, name, minimumCount, maximumCount)
{
    ParamSysLocker locker;
    // Outside a configuration the maximum given stays.
    if (ProductProperties* table = probeListProductTable(this)) {
        readLimit();
        addDependency(table);
    }
}

void ProbeList::readLimit()
{
    setMaximumCount(uint(probeLimitOf(productCapabilities(this))));
}

// The product table is looked up again and compared with the source, so changes of other nodes do
// not touch the maximum; the base hears of the change either way.
void ProbeList::dependencyChanged(Param* source)
{
    if (source && source == probeListProductTable(this))
        readLimit();
    NamedList::dependencyChanged(source);
}

ProbeList::~ProbeList()
{
    // The probes go after the list's own members: their slots must not reach back.
    for (ProbeSlotLeaf* leaf : qAsConst(m_slotRegistry))
        leaf->m_list = nullptr;
    m_slotRegistry.clear();
}

QString ProbeList::elementTypeName() const
{
    return LinearArrayProbe::staticClassName();
}

void ProbeList::registerSlot(ProbeSlotLeaf* leaf)
{
    if (!m_slotRegistry.contains(leaf))
        m_slotRegistry.append(leaf);
}

void ProbeList::unregisterSlot(ProbeSlotLeaf* leaf)
{
    m_slotRegistry.removeAll(leaf);
}

int ProbeList::phasedArrayCount() const
{
    ParamSysLocker locker(true);
    int count = 0;
    for (const Param* element : children())
        if (const auto* probe = dynamic_cast<const ProbeNode*>(element); probe && !probe->isConventional())
            ++count;
    return count;
}

int ProbeList::includedElementCount() const
{
    ParamSysLocker locker(true);
    int count = 0;
    for (const Param* element : children())
        if (const auto* probe = dynamic_cast<const ProbeNode*>(element); probe && !probe->isExcluded())
            ++count;
    return count;
}

// Elements stored before version 3 can carry older type names. These are replaced in both the type
// and the class attribute, a name being replaced up to the last version that wrote it: at version
// 2 the matrix name is changed and the three others are left as they are.
void ProbeList::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    const int stored = readXmlVersion(element);
    if (stored >= storedVersion) {
        readElements(element);
        return;
    }
    struct Rename
    {
        const char* from;
        QString to;
        int upToVersion;
    };
    const Rename renames[] = {
        {legacyArrayType, probeRegistryName(), 1},
        {legacySingleType, SingleElementProbe::staticClassName(), 1},
        {legacySquareType, EqualSidedElementProbe::staticClassName(), 1},
        {legacyMatrixType, DualRowArrayProbe::staticClassName(), 2},
    };
    // QDomElement copies share their nodes, so a deep clone is needed to leave the caller's
    // document unchanged.
    QDomElement copy = element.cloneNode(true).toElement();
    for (QDomElement child = copy.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        for (const QString attribute : {QLatin1String(xml::typeAttribute), QLatin1String(xml::classAttribute)}) {
            if (!child.hasAttribute(attribute))
                continue;
            const QString type = child.attribute(attribute);
            for (const Rename& rename : renames) {
                if (stored <= rename.upToVersion && type == QLatin1String(rename.from)) {
                    child.setAttribute(attribute, rename.to);
                    break;
                }
            }
        }
    }
    readElements(copy);
}

// Checks the category limits before the total, so a list that breaks both gets the category's
// message. With the defaults of 4, 4 and 6, four phased-array and three conventional probes pass
// both category limits but fail as 7 in all.
bool ProbeList::validate(QString& message) const
{
    ParamSysLocker locker(true);
    const QHash<QString, QVariant> capabilities = productCapabilities(this);
    const int maximum = probeLimitOf(capabilities);
    const int phasedArrayMaximum =
        capabilities.value(QLatin1String(ProbeCapabilityKeys::phasedArrayProbes), defaultPhasedArrayMaximum).toInt();
    const int conventionalMaximum =
        capabilities.value(QLatin1String(ProbeCapabilityKeys::conventionalProbes), defaultConventionalMaximum).toInt();
    const int p = phasedArrayCount();
    const int n = elementCount();
    const auto refuse = [&message](const char* text, int limit) {
        if (!message.isNull())
            message = tr(text).arg(limit);
        return false;
    };
    if (phasedArrayMaximum < p)
        return refuse(QT_TR_NOOP("The product takes at most %1 phased-array probes."), phasedArrayMaximum);
    if (conventionalMaximum < n - p)
        return refuse(QT_TR_NOOP("The product takes at most %1 conventional probes."), conventionalMaximum);
    if (n > maximum)
        return refuse(QT_TR_NOOP("The product takes at most %1 probes."), maximum);
    return NamedList::validate(message);
}

// --- reference ------------------------------------------------------------------------------------

ProbeRef::ProbeRef(Param* parent, const QString& name, Param* container, int kindFilter, bool mayBeEmpty)
    : ModelNode(parent, name, container, mayBeEmpty, false)
    , m_kindFilter(kindFilter)
{
}

QString ProbeRef::longLabel() const
{
    const DefinitionRow& row = CodedReferenceDefinitions::rows[CodedReferenceDefinitions::Reference];
    return QCoreApplication::translate(row.translationContext(), row.longText);
}

QString ProbeRef::infoText() const
{
    const DefinitionRow& row = CodedReferenceDefinitions::rows[CodedReferenceDefinitions::Reference];
    return QCoreApplication::translate(row.translationContext(), row.info);
}

Param::Flags ProbeRef::flags() const
{
    return Flags(CodedReferenceDefinitions::rows[CodedReferenceDefinitions::Reference].flagWord);
}

bool ProbeRef::acceptsProbe(const ProbeNode* probe) const
{
    // Filters 6 to 8 name categories; another number is taken as a usage kind and must equal the
    // probe's own.
    switch (m_kindFilter) {
    case AnyProbe: return true;
    case ConventionalProbes: return probe->isConventional();
    case PhasedArrayProbes: return !probe->isConventional();
    default: return int(probe->usageKind()->value()) == m_kindFilter;
    }
}

// The null test comes first because acceptsProbe reads the candidate without checking it.
bool ProbeRef::acceptsTypedTarget(ProbeNode* candidate) const
{
    return candidate && acceptsProbe(candidate) && ModelNode::acceptsTypedTarget(candidate);
}

} // namespace hmi::model

/*
 * Keeps the element lists of the inspection settings in step with the nodes they follow. A change
 * arrives through dependencyChanged; the source and channel lists then run synchronise, which adds
 * and removes only the difference so that remaining elements keep their content. The channel list
 * also restores the order of its elements and renames their settings by position. Bindings to the
 * device definition are taken back in the destructors, before the bound object goes.
 */
#include "model/config/inspectionlists.h"

#include "base/logger.h"
#include "model/config/devicedefinitions.h"
#include "model/config/inspectionnode.h"
#include "model/document/confignode.h"
#include "model/document/fileelementlist.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"

#include <QMap>

#include <algorithm>
#include <iterator>

namespace hmi::model {

using namespace hmi::param;

namespace {

// The inspection node of a list; a list outside one reports it (code 3).
InspectionNode* inspectionOfList(const Param* list)
{
    return list->parentAs<InspectionNode>();
}

// An element's index in its list, refreshed first.
int indexOf(OwnerDerivedParam* index)
{
    ParamSysLocker locker(true);
    return index->value();
}

} // namespace

// --- zone tables ---------------------------------------------------------------------------------

ZoneTableList::~ZoneTableList()
{
    ParamSysLocker locker;
    Param* parent = parentParam();
    // A plain cast gives null for a list outside an inspection node, where inspectionOfList would
    // report an error; a destructor must not let one escape.
    auto* inspection = dynamic_cast<InspectionNode*>(parent);
    if (inspection && inspection->deviceDefinition())
        inspection->deviceDefinition()->unbind(&bindingStamp());
}

TypeRegistry* ZoneTableList::elementRegistry() const
{
    return KindRegistry<ZoneTableEntry>::instance();
}

QList<Param*> ZoneTableList::boundNodes() const
{
    ParamSysLocker locker(true);
    // A definition that cannot be resolved, or one without the zone table path, ends in the catch
    // and gives an empty list, the same answer as for a list outside an inspection node.
    try {
        auto* inspection = dynamic_cast<InspectionNode*>(parentParam());
        if (!inspection || !inspection->deviceDefinition())
            return {};
        Param* tables = inspection->deviceDefinition()->target()->child(QLatin1String(boundPath));
        return tables->children();
    } catch (const ParamNotFoundException&) {
        return {};
    }
}

void ZoneTableList::assignElement(Param* element, Param* node)
{
    auto* entry = dynamic_cast<ZoneTableEntry*>(element);
    auto* text = dynamic_cast<TextLeaf*>(node);
    // A node that is no text leaf has no text to copy, so its object name stands in.
    if (entry)
        entry->setValue(text ? text->value() : node->objectName());
}

ZoneTableSelection::ZoneTableSelection(Param* parent, const QString& name, ZoneTableList* list)
    : inspection::ZoneTableSelection(parent, name)
    , m_list(list)
    , m_fixedName(QLatin1String(fixedName))
{
    ParamSysLocker locker;
    if (list)
        addDependency(list);
}

QString ZoneTableSelection::selectedText() const
{
    ParamSysLocker locker(true);
    return m_selected;
}

void ZoneTableSelection::dependencyChanged(Param* source)
{
    // With no list, a null source would compare equal to m_list, hence the second test.
    if (source == m_list && m_list) {
        ParamSysLocker locker;
        // The map orders the entries by name, so the first match is the first in name order and
        // not in list order: of "zone_default" and "default", the latter wins wherever it stands
        // in the list.
        QMap<QString, QString> texts;
        for (const Param* element : m_list->children())
            if (auto* leaf = dynamic_cast<const TextLeaf*>(element))
                texts.insert(element->objectName(), leaf->value());
        QString candidate = m_selected;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            if (it.key().contains(m_fixedName)) {
                if (it.value().isEmpty())
                    return;
                candidate = it.value();
                break;
            }
        }
        // The serial moves only when the text differs, so a change of the list that leaves the
        // choice alone does not count as a change of the selection.
        if (candidate != m_selected) {
            m_selected = candidate;
            setSerial(nextSerial());
        }
    }
    inspection::ZoneTableSelection::dependencyChanged(source);
}

// --- sources -------------------------------------------------------------------------------------

namespace {

class SourceLabelLeaf : public inspection::SourceLabel
{
public:
    SourceLabelLeaf(Param* parent, const QString& name, ParamRef* source)
        : Defined(parent, name)
        , m_source(source)
    {
    }

protected:
    // Prefers the text of the target's label child and falls back to the target itself; a node
    // that is no leaf gives its own label. A target that is missing, invalid or inactive falls
    // through to the "-" text, so a value is stored in these cases too.
    bool recompute() const override
    {
        try {
            Param* target = m_source->target();
            if (target->isValid() && target->isActive()) {
                Param* value = target->hasChild(QLatin1String(SourceElement::labelPath))
                    ? target->child(QLatin1String(SourceElement::labelPath))
                    : target;
                auto* leaf = dynamic_cast<Leaf*>(value);
                store(leaf ? leaf->toString() : value->label());
                return true;
            }
        } catch (const ParamNotFoundException&) {
        }
        store(QLatin1String(SourceElement::noSourceLabel));
        return true;
    }

private:
    ParamRef* m_source;
};

// Answers null when no file node owns the node or the search throws; the source element then has a
// reference without a container.
Param* fileElementsOf(const Param* node)
{
    try {
        if (const FileNode* file = dynamic_cast<const FileNode*>(findOwningFile(const_cast<Param*>(node))))
            return file->elementList();
    } catch (const Exception&) {
    }
    return nullptr;
}

} // namespace

SourceElement::SourceElement(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    m_elementIndex = new OwnerDerivedParam(this, QStringLiteral("elementIndex"));
    m_index = indexOf(m_elementIndex);
    m_source = new inspection::SourceReference(this, QStringLiteral("source"), fileElementsOf(this), true, true);
    // The placeholder is set only when there is a file list to refer into and the reference has no
    // name yet, so an existing name is not overwritten.
    if (m_source->container() && m_source->value().isEmpty())
        m_source->setChildName(QLatin1String(placeholderName));
    indexOf(m_elementIndex);
    m_label = new SourceLabelLeaf(this, QStringLiteral("sourceLabel"), m_source);
    m_source->bindPaths(m_label, {QLatin1String(labelPath)});
}

SourceElement::~SourceElement()
{
    ParamSysLocker locker;
    // The source is unbound while the label still exists, and the label is deleted before the
    // source because it holds a plain pointer to it.
    if (m_source && m_label)
        m_source->unbind(m_label);
    delete m_label;
    delete m_source;
    delete m_elementIndex;
}

QString SourceElement::reportText() const
{
    ParamSysLocker locker(true);
    // The placeholder is answered before any lookup. A name that no longer resolves also gives an
    // empty text, through the catch.
    if (m_source->value() == QLatin1String(placeholderName))
        return QString();
    try {
        return m_source->target()->label();
    } catch (const ParamNotFoundException&) {
        return QString();
    }
}

SourceList::SourceList(Param* parent, const QString& name, Param* identity)
    : ModelNode(parent, name)
    , m_identity(identity)
{
}

TypeRegistry* SourceList::elementRegistry() const
{
    return KindRegistry<SourceElement>::instance();
}

void SourceList::dependencyChanged(Param* source)
{
    if (source == m_identity && !notificationsBlocked())
        synchronise();
    ModelNode::dependencyChanged(source);
}

int SourceList::sourceCount() const
{
    auto* identity = dynamic_cast<ProductProperties*>(m_identity);
    if (!identity)
        return 0;
    return identity->refreshedProperties().value(QLatin1String(countKey), 0).toInt();
}

void SourceList::synchronise()
{
    ParamSysLocker locker;
    // The clamp also keeps the removal loop finite: with a count of -1, its condition would still
    // hold for an empty list.
    const int count = std::max(sourceCount(), 0);
    // Numbering goes on from the current size: two elements and a count of 4 add source3 and
    // source4.
    for (int i = elementCount() + 1; i <= count; ++i) {
        try {
            addElement(QLatin1String(elementPrefix) + QString::number(i), QString());
        } catch (const Exception& e) {
            logError(QStringLiteral("%1: %2").arg(path(), e.message()));
            throw;
        }
    }
    // New elements are named by the count, so removal has to take the last ones. If source1 of two
    // were dropped instead, the next addition would be named source2 a second time.
    while (elementCount() > count)
        removeElement(nullptr);
}

// --- channels ------------------------------------------------------------------------------------

namespace {

// The settings channels 1 to 4 start at; later ones start at 4.
constexpr int channelDefaults[4] = {0, 1, 2, 3};

} // namespace

ChannelSettingLeaf::ChannelSettingLeaf(Param* parent, const QString& name, unsigned index)
    : Defined(parent, name)
    , m_index(index)
    , m_flagged(name == QLatin1String(flaggedName))
{
    ParamSysLocker locker;
    setValue(defaultValue());
    // The leaf's parent is the channel element and the next one up is the list. Both must already
    // be in place under an inspection node when the leaf is built, since its channel mode is
    // looked up here.
    addDependency(inspectionOfList(parentParam()->parentParam())->channelMode());
}

InspectionDerivedEnum ChannelSettingLeaf::defaultValue() const
{
    return InspectionDerivedEnum(m_index < std::size(channelDefaults) ? channelDefaults[m_index] : 4);
}

int ChannelSettingLeaf::channelMode() const
{
    return int(inspectionOfList(parentParam()->parentParam())->channelMode()->value());
}

bool ChannelSettingLeaf::isEditable() const
{
    return channelMode() == 1 && Defined::isEditable();
}

QString ChannelSettingLeaf::longLabel() const
{
    const char* format = channelMode() == 0 ? QT_TRANSLATE_NOOP("InspectionNode::ChannelSetting", "Channel %1")
                                            : QT_TRANSLATE_NOOP("InspectionNode::ChannelSetting", "Channel %1 (set)");
    // The number is filled in after translation, so translators see one pattern for all channels.
    // Indexes start at 0 and labels at 1: chset0 reads "Channel 1".
    return QCoreApplication::translate("InspectionNode::ChannelSetting", format).arg(m_index + 1);
}

QString ChannelSettingLeaf::infoText() const
{
    const char* format = channelMode() == 0
        ? QT_TRANSLATE_NOOP("InspectionNode::ChannelSetting", "The setting channel %1 takes from the device.")
        : QT_TRANSLATE_NOOP("InspectionNode::ChannelSetting", "The setting chosen for channel %1.");
    return QCoreApplication::translate("InspectionNode::ChannelSetting", format).arg(m_index + 1);
}

void ChannelSettingLeaf::followPosition(unsigned index, bool notify)
{
    ParamSysLocker locker;
    const QString name = QLatin1String(namePrefix) + QString::number(index);
    // Both index and name must match before the call is skipped, since either may be out of date
    // on its own.
    if (index == m_index && objectName() == name)
        return;
    // The element drops its cached entry before the rename, so that a lookup by the old name does
    // not go on finding this leaf.
    if (Param* element = parentParam())
        element->forgetCachedChild(this);
    setObjectName(name);
    m_index = index;
    m_flagged = name == QLatin1String(flaggedName);
    if (!notify)
        return;
    setSerial(nextSerial());
    notifyObservers();
}

void ChannelSettingLeaf::dependencyChanged(Param* source)
{
    if (!notificationsBlocked()) {
        ParamSysLocker locker;
        const InspectionDerivedEnum current = value();
        // In mode 0 each notification puts the setting back to its default, for example 2 for
        // index 2. In the other modes a chosen value survives unless it is out of range.
        if (channelMode() == 0 || !inRange(current))
            setValue(defaultValue());
    }
    Defined::dependencyChanged(source);
}

ChannelElement::ChannelElement(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    m_elementIndex = new OwnerDerivedParam(this, QStringLiteral("elementIndex"));
    // A negative index is raised to 0, because the conversion to unsigned would turn -1 into a
    // huge channel number. The list gives the setting its final name later, in
    // nameSettingsByPosition.
    const int index = std::max(indexOf(m_elementIndex), 0);
    m_setting = new ChannelSettingLeaf(this, QLatin1String(ChannelSettingLeaf::namePrefix) + QString::number(index),
                                       unsigned(index));
    setSerial(nextSerial());
}

ChannelList::ChannelList(Param* parent, const QString& name)
    : ModelNode(parent, name)
{
    ParamSysLocker locker;
    auto* inspection = inspectionOfList(this);
    // Both counts are bound, so a change of either one brings the list through dependencyChanged
    // into synchronise.
    inspection->deviceDefinition()->bindPaths(
        this, {QLatin1String(firstCountPath), QLatin1String(secondCountPath)});
}

ChannelList::~ChannelList()
{
    ParamSysLocker locker;
    auto* inspection = dynamic_cast<InspectionNode*>(parentParam());
    if (inspection && inspection->deviceDefinition())
        inspection->deviceDefinition()->unbind(this);
}

TypeRegistry* ChannelList::elementRegistry() const
{
    return KindRegistry<ChannelElement>::instance();
}

void ChannelList::dependencyChanged(Param* source)
{
    if (!notificationsBlocked()) {
        try {
            synchronise();
        } catch (const ParamNotFoundException& e) {
            // Without a definition the channels stay as they are until one is chosen.
            logWarning(QStringLiteral("%1: %2").arg(path(), e.message()));
        }
    }
    ModelNode::dependencyChanged(source);
}

void ChannelList::synchronise()
{
    ParamSysLocker locker;
    Param* target = inspectionOfList(this)->deviceDefinition()->target();
    const auto* definition = dynamic_cast<const DeviceDefinition*>(target);
    // A target of another type is reported like a missing one, so dependencyChanged handles both
    // by logging a warning and leaving the channels alone.
    if (!definition)
        throw ParamNotFoundException(this, target->objectName());
    // The wanted names also fix the order: counts of 2 and 1 give channel1, channel2, auxChannel1.
    QStringList wanted;
    for (int i = 1; i <= definition->firstChannelCount.value(); ++i)
        wanted << QLatin1String(firstPrefix) + QString::number(i);
    for (int i = 1; i <= definition->secondChannelCount.value(); ++i)
        wanted << QLatin1String(secondPrefix) + QString::number(i);
    // Only the difference changes: a stored setting survives every change that keeps
    // its channel, also while a configuration is read.
    const QList<Param*> current = children();
    // The loop runs over a copy of the children, so removing elements does not disturb it.
    for (int i = current.size() - 1; i >= 0; --i)
        if (!wanted.contains(current.at(i)->objectName()))
            removeElement(current.at(i));
    for (const QString& name : wanted) {
        if (elementNamed(name))
            continue;
        try {
            addElement(name, QString());
        } catch (const Exception& e) {
            logError(QStringLiteral("%1: %2").arg(path(), e.message()));
            throw;
        }
    }
    QStringList order;
    for (const Param* element : children())
        order << element->objectName();
    // A new element is added without a position, so channel3 can land behind an existing
    // auxChannel1 and has to be moved.
    if (order != wanted) {
        // Sorting works directly on the child list, past addElement and removeElement, so it has
        // to stand between the snapshot and the commit. By now each name is in the wanted list, so
        // no lookup in the comparison gives -1.
        snapshotElements();
        std::stable_sort(childList().begin(), childList().end(), [&wanted](const Param* a, const Param* b) {
            return wanted.indexOf(a->objectName()) < wanted.indexOf(b->objectName());
        });
        commitElements();
    }
    // Removals and moves shift positions: the settings' names follow.
    nameSettingsByPosition(true);
}

void ChannelList::revert()
{
    // The base class rolls the elements back first; naming before that would use the positions
    // being undone.
    ModelNode::revert();
    nameSettingsByPosition(false);
}

void ChannelList::nameSettingsByPosition(bool notify)
{
    const QList<Param*> elements = children();
    // An element of another type is skipped but still takes up a position. Settings already in
    // place return early from followPosition, so running over the whole list notifies only for
    // those that moved.
    for (int i = 0; i < elements.size(); ++i)
        if (auto* channel = dynamic_cast<ChannelElement*>(elements.at(i)))
            channel->setting()->followPosition(unsigned(i), notify);
}

} // namespace hmi::model

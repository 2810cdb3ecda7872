#include "param/unitentry.h"

#include "param/subtreexml.h"
#include "param/xmlcontext.h"

namespace hmi::param {

namespace {

// Version 1 kept the block values at the entry level under names of their own; each
// row names the block (0 the first, 1 the second) and the block child (from 1) the
// value now belongs to, in the order they are moved.
struct BlockMove
{
    const char* oldName;
    int block;
    int child;
};
const BlockMove blockMoves[] = {
    {"rxRows", 0, 1},       {"rxColumns", 0, 2}, {"rxGain", 0, 4},  {"txGain", 1, 4},
    {"txLow", 1, 5},        {"txHigh", 1, 6},    {"rxLow", 0, 5},   {"rxHigh", 0, 6},
    {"txChannels", 1, 8},   {"rxChannels", 0, 8}, {"txTable", 1, 11}, {"rxTable", 0, 11},
};
const char oldFirmwareName[] = "fwVersion";
const char oldSecondFirmwareName[] = "txFwVersion";
// Version 1 wrote the state as a text; these three all meant a unit of unknown state.
const char* const oldStateTexts[] = {"offline", "disabled", "unknown"};
const int headroomPercent = 100;

QString childName(const Param& node, int number)
{
    return node.children().at(number - 1)->objectName();
}

} // namespace

const char UnitEntry::builtinDescriptionFile[] = ":/param/unitdescription.xml";

void UnitEntry::fromXml(const QDomElement& element)
{
    ParamSysLocker locker;
    const int stored = readXmlVersion(element);
    if (stored == currentVersion) {
        SubtreeNode::fromXml(element);
        return;
    }
    QDomElement copy = element.cloneNode(true).toElement();
    if (stored == 0 || stored == 1)
        upgradeToVersion2(copy);
    if (stored >= 0 && stored <= 2)
        upgradeToVersion3(copy);
    if (stored >= 0 && stored <= 3)
        upgradeToVersion4(copy);
    setXmlVersionAttribute(copy, currentVersion);
    SubtreeNode::fromXml(copy);
}

void UnitEntry::upgradeToVersion2(QDomElement& element)
{
    // The built-in description is of the current version: read it by the generic reader,
    // never through this upgrade again.
    const XmlContext builtin{QString::fromLatin1(builtinDescriptionFile)};
    SubtreeNode::fromXml(builtin.document().documentElement());

    QDomDocument document = element.ownerDocument();
    QDomElement blocks[2] = {document.createElement(blockA.objectName()), document.createElement(blockB.objectName())};
    element.appendChild(blocks[0]);
    element.appendChild(blocks[1]);
    for (const BlockMove& move : blockMoves)
        moveChildElement(element, QLatin1String(move.oldName), blocks[move.block], childName(blockA, move.child));

    QDomElement firmwareElement = element.firstChildElement(QLatin1String(oldFirmwareName));
    if (!firmwareElement.isNull()) {
        firmwareElement.setTagName(firmware.objectName());
        blocks[0].appendChild(firmwareElement.cloneNode(true));
    }
    moveChildElement(element, QLatin1String(oldSecondFirmwareName), blocks[1], firmware.objectName());

    QDomElement stateElement = element.firstChildElement(state.objectName());
    const QString stateText = stateElement.attribute(QLatin1String(xml::valueAttribute));
    for (const char* old : oldStateTexts) {
        if (!stateElement.isNull() && stateText == QLatin1String(old))
            stateElement.setAttribute(QLatin1String(xml::valueAttribute), int(Unknown));
    }
}

void UnitEntry::upgradeToVersion3(QDomElement& element) const
{
    for (const UnitBlock* block : {&blockA, &blockB})
        appendValueElement(element, element.ownerDocument(), block->objectName(), block->headroom.objectName(),
                           headroomPercent);
}

void UnitEntry::upgradeToVersion4(QDomElement& element) const
{
    QDomDocument document = element.ownerDocument();
    for (const UnitBlock* block : {&blockA, &blockB}) {
        QDomElement blockElement = element.firstChildElement(block->objectName());
        if (blockElement.isNull())
            continue;
        blockElement.appendChild(document.createElement(block->counters.objectName()));
        for (const Param* counter : block->counters.children())
            appendValueElement(blockElement, document, block->counters.objectName(), counter->objectName(), 0);
        // Written beside the counters as the earlier program did; no block child has
        // these names, so the reader passes them over.
        appendValueElement(element, document, block->objectName(), startDelay.objectName(), 0);
        appendValueElement(element, document, block->objectName(), stopDelay.objectName(), 0);
    }
}

UnitEntry* UnitList::preferredUnit() const
{
    for (Param* element : elements()) {
        auto* unit = dynamic_cast<UnitEntry*>(element);
        if (unit && unit->state.value() == UnitEntry::Live)
            return unit;
    }
    return first();
}

} // namespace hmi::param

/*
 * Edits a DOM tree in place for two upgrade steps, adding a value element to a block and moving a
 * child under a new tag; a missing block or child leaves the tree unchanged.
 */
#include "param/subtreexml.h"

#include "param/xmlcontext.h"

namespace hmi::param {

void appendValueElement(const QDomElement& element, QDomDocument document, const QString& blockTag,
                        const QString& elementTag, int value)
{
    QDomElement block = element.firstChildElement(blockTag);
    if (block.isNull())
        return;
    QDomElement added = document.createElement(elementTag);
    added.setAttribute(QLatin1String(xml::valueAttribute), qlonglong(value));
    block.appendChild(added);
}

void moveChildElement(const QDomElement& source, const QString& oldTag, QDomElement target, const QString& newTag)
{
    QDomElement moved = source.firstChildElement(oldTag);
    if (moved.isNull())
        return;
    // QDomElement is a handle to a shared node, and appendChild takes a node out of its old
    // parent, so source keeps no copy.
    moved.setTagName(newTag);
    target.appendChild(moved);
}

} // namespace hmi::param

#pragma once
// Element helpers of the readers that upgrade older XML forms of a subtree before the
// generic reader runs. They work on the reader's own copy of the element.

#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace hmi::param {

// Appends to the first child element of element tagged blockTag a new element tagged
// elementTag whose value attribute is value; nothing happens without such a block.
// An element of that tag already in the block is not looked for.
void appendValueElement(const QDomElement& element, QDomDocument document, const QString& blockTag,
                        const QString& elementTag, int value);

// Moves the first child element of source tagged oldTag to the end of target, retagged
// newTag; nothing happens when source has no such child.
void moveChildElement(const QDomElement& source, const QString& oldTag, QDomElement target, const QString& newTag);

} // namespace hmi::param

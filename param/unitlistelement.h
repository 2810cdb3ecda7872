#pragma once
// The limits of a unit or of one of its blocks, per setting: each element of a block's
// limit list holds limit texts named by key texts. A key text names the settings a
// limit applies to (see limitedValue); a limit text evaluates to a number.

#include "param/subtreenode.h"
#include "param/valueleaf.h"

#include <limits>

namespace hmi::param {

// A limit given as a text. The parameter definitions that know what a limit means
// evaluate it through their own subclasses; this class reads the text as the number
// itself (C locale).
class LimitText : public SubtreeNode<LimitText, TextLeaf>
{
public:
    using SubtreeNode::SubtreeNode;

    // NaN when the node is not valid or its text is not a number.
    virtual double evaluate(double argument) const;
};

class UnitListElement : public SubtreeNode<UnitListElement>
{
public:
    using SubtreeNode::SubtreeNode;

    LimitText* addLimit(const QString& key, const QString& text);
    // Limit texts are created for elements of the document that name none yet.
    void fromXml(const QDomElement& element) override;

    // The key text of keyNode's children (each child's name followed by its text), and
    // the smallest of the enclosing block's high limit and the values that the limits
    // named by that key give for argument. The element must lie in a block's limit list
    // (code 3 otherwise).
    double limitedValue(double argument, const Param* keyNode) const;
    static QString keyText(const Param* keyNode);
};

class UnitElementList : public SubtreeList<UnitListElement>
{
public:
    using SubtreeList::SubtreeList;
};

} // namespace hmi::param

#pragma once
// The three traits a parameter definition answers beyond the node and leaf interface:
// how its value is displayed (a display-kind constant the cursor value texts choose by),
// its label as shown next to its owner, and the text of its unit. Every definition class
// (Defined<Base, Table, Index>) answers them from its row; the free functions answer for
// any node, so that views and widgets need not know whether a node is a definition.
//
//     const QString unit = parameterUnitText(node);   // "mm", or "" without a unit

#include <QString>

namespace hmi::param {
class Param;
}

namespace hmi::model {

class ParameterTraits
{
public:
    virtual ~ParameterTraits() = default;
    // 0 for most parameters; the cursor value classes choose their text by 0 to 8.
    virtual int displayKind() const = 0;
    // The label shown next to the owner (a cursor's value beside the cursor).
    virtual QString qualifiedLabel() const = 0;
    // The translated text of the unit code; empty without a unit.
    virtual QString unitText() const = 0;
};

// The answers of node's definition; for another node 0, its label and the text of its
// leaf's unit code. A null node answers 0 and empty texts.
int parameterDisplayKind(const hmi::param::Param* node);
QString parameterQualifiedLabel(const hmi::param::Param* node);
QString parameterUnitText(const hmi::param::Param* node);

} // namespace hmi::model

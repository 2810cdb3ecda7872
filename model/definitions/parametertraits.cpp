/*
 * Answers display kind, label and unit text for a node, asking its ParameterTraits first and
 * falling back to plain node and leaf data.
 */
#include "model/definitions/parametertraits.h"

#include "base/unitlabels.h"
#include "param/leaf.h"

namespace hmi::model {

int parameterDisplayKind(const hmi::param::Param* node)
{
    // dynamic_cast turns a null node into null, so null reaches the fallback below.
    if (const auto* traits = dynamic_cast<const ParameterTraits*>(node))
        return traits->displayKind();
    return 0;
}

QString parameterQualifiedLabel(const hmi::param::Param* node)
{
    if (const auto* traits = dynamic_cast<const ParameterTraits*>(node))
        return traits->qualifiedLabel();
    return node ? node->label() : QString();
}

QString parameterUnitText(const hmi::param::Param* node)
{
    if (const auto* traits = dynamic_cast<const ParameterTraits*>(node))
        return traits->unitText();
    const auto* leaf = dynamic_cast<const hmi::param::Leaf*>(node);
    // Unit codes of zero or less count as no unit and skip the label table.
    return leaf && leaf->unit() > 0 ? labelTableText(leaf->unit(), false) : QString();
}

} // namespace hmi::model

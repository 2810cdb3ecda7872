/*
 * Supplies what the shared definitions need at run time: their rows and table, the check behind
 * the file flag and the names of the transform node. The rows follow the enum of
 * FurtherDefinitions, whose numbers tie a class to its row. The transform node answers for its
 * children with a constant, whatever child is asked about.
 */
#include "model/definitions/furtherdefinitions.h"

#include <iterator>

namespace hmi::model {

namespace {

// One string for both the row name and the translation lookup, so the two cannot drift apart.
constexpr char subtreeFlagContext[] = "FileSubtree::WriteFlag";

constexpr DefinitionRow furtherRows[] = {
    DefinitionRow(subtreeFlagContext),
    DefinitionRow("ConfigNode::FirstDerivedFlag"),
    DefinitionRow("ConfigNode::SecondDerivedFlag"),
    DefinitionRow("ConfigNode::ThirdDerivedFlag"),
};
// Checks the count only; two swapped rows would still compile.
static_assert(std::size(furtherRows) == FurtherDefinitions::RowCount);

} // namespace

VORLAN_DEFINED_INSTANCE(hmi::param::FlagLeaf, FurtherDefinitions, FurtherDefinitions::SubtreeFlag)
VORLAN_DEFINED_INSTANCE(hmi::param::DerivedLeaf<bool>, FurtherDefinitions, FurtherDefinitions::FirstDerivedFlag)
VORLAN_DEFINED_INSTANCE(hmi::param::DerivedLeaf<bool>, FurtherDefinitions, FurtherDefinitions::SecondDerivedFlag)
VORLAN_DEFINED_INSTANCE(hmi::param::DerivedLeaf<bool>, FurtherDefinitions, FurtherDefinitions::ThirdDerivedFlag)

const DefinitionRow* const FurtherDefinitions::rows = furtherRows;
const DefinitionTable FurtherDefinitions::table = {"FileSubtree", furtherRows, int(std::size(furtherRows)), nullptr, 0};

int FileSubtreeFlag::checkRange(QString& message) const
{
    if (!value())
        return Base::checkRange(message);
    // A null message gets no text, only the result; an empty but non-null one gets the sentence.
    if (!message.isNull())
        message += QCoreApplication::translate(subtreeFlagContext, "The file's subtree flag cannot be switched on.");
    return 0;
}

bool TransformNode::isChildActive(const Param* /*child*/) const
{
    return false;
}

const QString& TransformNode::staticClassName()
{
    static const QString name = QStringLiteral("model::TransformNode");
    return name;
}

const QString& TransformNode::staticTypeName()
{
    // Composed from the inside out: DerivedParam's type name, then TransformSet, then this class.
    static const QString name = hmi::param::composeTypeName(
        hmi::param::composeTypeName(hmi::param::DerivedParam::staticTypeName(), QStringLiteral("param::TransformSet")),
        staticClassName());
    return name;
}

} // namespace hmi::model

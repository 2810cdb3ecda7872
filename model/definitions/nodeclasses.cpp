/*
 * Builds the type names of the identified node classes and instantiates the template for each id.
 */
#include "model/definitions/nodeclasses.h"

#include "param/leaf.h" // composeTypeName

namespace hmi::model {

template <NodeClassId Id>
const QString& IdentifiedNode<Id>::staticTypeName()
{
    static const QString name = hmi::param::composeTypeName(Param::staticTypeName(), staticClassName());
    return name;
}

// The body above is visible only here, so a new NodeClassId needs its own line or its users fail
// to link.
template class IdentifiedNode<NodeClassId::FileChildText>;
template class IdentifiedNode<NodeClassId::FileNodeBase>;
template class IdentifiedNode<NodeClassId::SharedLink>;
template class IdentifiedNode<NodeClassId::ScanMember>;
template class IdentifiedNode<NodeClassId::ElementMaskBase>;
template class IdentifiedNode<NodeClassId::ReferenceAScanBase>;

} // namespace hmi::model

#pragma once
// The ids a processing unit is told for the elements of a list node (the inspection's
// channels, a scan's elements): element name to id.

#include <QVariant>
#include <QVariantHash>

namespace hmi::param {
class Param;
}

namespace hmi::model {

// A list whose elements have ids of their own.
class IdListing
{
public:
    virtual ~IdListing();
    virtual QVariant idOf(const hmi::param::Param* element) const = 0;
};

// Under the tree lock: each child's object name to the id the list gives it when it is
// an IdListing, else to the child's own value, else to its place in the list. An
// absent list gives an empty hash.
QVariantHash collectFromIds(const hmi::param::Param* list);

} // namespace hmi::model

#pragma once
// Reading the node and traits roles of a parameter tree model's rows: the variant a
// model answers for NodeRole or TraitsRole, turned back into what it holds. Models
// other than ParamTreeModel may answer nothing, or something else, for these roles.

#include "param/leaf.h"

#include <optional>

class QVariant;

namespace hmi::widgets {

// The node a role-NodeRole variant holds; null when it holds none.
hmi::param::Param* nodeFromVariant(const QVariant& value);
// The leaf a role-NodeRole variant holds; null when it holds none or no leaf.
hmi::param::Leaf* leafFromVariant(const QVariant& value);
// The traits a role-TraitsRole variant holds (minimum, maximum, default, step,
// decimals); none when it holds no traits or fewer than five values.
std::optional<hmi::param::Leaf::Traits> traitsFromVariant(const QVariant& value);

} // namespace hmi::widgets

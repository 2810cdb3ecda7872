#pragma once
// A leaf's value as a user reads it beside a view, in a table row or a report: rounded to
// the leaf's decimals, its unit's label right after. (A leaf's display text is its name
// with the unit, the form of a column heading.)

#include <QString>

namespace hmi::param {

class Leaf;

QString leafValueText(const Leaf* leaf);

} // namespace hmi::param

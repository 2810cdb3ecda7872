#pragma once
// The stored names of a 2D view item's content, the view type code: the type attribute
// of a view item in layout XML. A name is the view type's enumeration name in lower case
// without blanks or hyphens; reading takes any case.

#include <QString>

namespace hmi::layout {

// Null for a code without a name.
QString viewContentName(int code);
// -1 for a text that names no view type.
int viewContentCode(const QString& name);

} // namespace hmi::layout

#pragma once
// The optional columns of the annotation table and of the report's annotation table:
// the flags that are on, in the one order both tables show them.

#include "model/definitions/annotationcolumns.h"

#include <QVector>

namespace hmi::model {

// The two fixed flags of the first group, the second, third and fourth groups, then
// the numbered flags from the first; only those that are true. Under the tree lock.
QVector<hmi::param::ValueLeaf<bool>*> shownAnnotationColumns(const prefs::AnnotationColumns& columns);

} // namespace hmi::model

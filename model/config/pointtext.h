#pragma once
// The text form of a point of three doubles in the configuration's record lists:
// "x; y; z", each number in its shortest form that reads back exactly.

#include "param/points.h"

#include <QString>

namespace hmi::model {

QString pointToText(const hmi::param::Point3& point);
// Three C-locale numbers, each of the first two followed by a separator word (any run
// of non-blank characters) and white space; nothing may follow the third number.
// Answers false, leaving `point` unchanged, for any other text.
bool pointFromText(const QString& text, hmi::param::Point3& point);

} // namespace hmi::model

#pragma once
// The texts QString::number gives numbers (a double as 'g' with the shortest precision
// that reads back equal, an integer in decimal), written as Latin-1 bytes into a buffer
// of the caller's: a file writes one per value leaf, and a QString made for each and
// converted again cost more than the digits themselves.

#include <QtGlobal>

namespace hmi::param {

// The largest text either function writes ("-2.2250738585072014e-308" is 24 bytes).
inline constexpr int numberTextCapacity = 32;

// value as QString::number(value, 'g', QLocale::FloatingPointShortest) gives it, -0 as
// "0" included; -1 for a value that is no finite number, whose text is left to Qt.
int doubleText(double value, char* out);
// value as QString::number(value) gives it.
int integerText(qint64 value, char* out);

} // namespace hmi::param

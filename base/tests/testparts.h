#pragma once
// A long test runs as several ctest entries of one executable (vorlan_add_test_part), each
// with its share of the rows, so that each stays short under the sanitizers and the entries
// run side by side, without compiling the source twice. Run by hand without the variable,
// the executable runs every row.

#include <QtGlobal>

namespace testparts {

inline bool inTestPart(int part)
{
    const int chosen = qEnvironmentVariableIntValue("VORLAN_TEST_PART");
    return chosen == 0 || chosen == part;
}

} // namespace testparts

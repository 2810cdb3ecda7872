#pragma once
// The process-wide table of bindings: bound node B depends on whatever reference R
// designates and on the nodes that paths lead to from there. The registry turns each
// binding into ordinary node dependencies and moves them when a reference is
// retargeted, so that a bound node observes the current targets and nothing else.
// Each operation resolves only the bindings it concerns: those of the binding added or
// removed, of the reference retargeted, and those that share a dependent with dropped
// ones (a dependency two bindings imply stays while either does).

#include <QList>
#include <QStringList>

namespace hmi::param {

class Param;
class ParamRef;

class BindingRegistry
{
public:
    BindingRegistry() = delete;

    // Records the binding (R, B), replacing an earlier path list.
    static void add(ParamRef* reference, Param* bound, const QList<QStringList>& paths);
    static void remove(ParamRef* reference, Param* bound);
    // Removes the given paths from (R, B); a binding left without paths goes.
    static void removePaths(ParamRef* reference, Param* bound, const QList<QStringList>& paths);
    // Removes every binding of R; the dependencies they made stay (the bound nodes
    // let go of them when they or their sources go).
    static void removeReference(ParamRef* reference);
    // Called before (false) and after (true) R changes what it designates.
    static void refresh(ParamRef* reference, bool afterChange);

    // The paths recorded for (R, B); empty when there is no such binding.
    static QList<QStringList> paths(ParamRef* reference, Param* bound);
    // Whether any binding is recorded for R.
    static bool hasReference(ParamRef* reference);
};

} // namespace hmi::param

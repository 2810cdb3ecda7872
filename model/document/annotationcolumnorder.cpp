/*
 * Gathers the column flags that are on in three passes under the tree lock: the first group's own
 * flags, the other groups' flags, then the numbered list elements.
 */
#include "model/document/annotationcolumnorder.h"

#include "param/paramsys.h"

namespace hmi::model {

using namespace hmi::param;

QVector<ValueLeaf<bool>*> shownAnnotationColumns(const prefs::AnnotationColumns& columns)
{
    ParamSysLocker locker(true);
    QVector<ValueLeaf<bool>*> shown;
    const auto addIfOn = [&shown](Param* node) {
        auto* flag = dynamic_cast<ValueLeaf<bool>*>(node);
        if (flag && flag->value())
            shown << flag;
    };
    auto& list = const_cast<prefs::AnnotationColumns&>(columns).columnList();
    // The numbered flags are children of the first group too: they come last.
    QVector<Param*> numbered;
    for (int i = 0; i < list.count(); ++i)
        numbered << list.element(i);
    for (Param* child : list.children())
        if (!numbered.contains(child))
            addIfOn(child);
    // The first group was handled above, so it is skipped here. Children that are no bool leaf
    // fall out in addIfOn's cast.
    for (Param* group : columns.children())
        if (group != &list)
            for (Param* child : group->children())
                addIfOn(child);
    for (Param* flag : numbered)
        addIfOn(flag);
    return shown;
}

} // namespace hmi::model

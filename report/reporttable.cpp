/*
 * Builds a row from the given nodes that are active; the rest leave no gap, so with p1 null, p2
 * comes first.
 */
#include "report/reporttable.h"

#include "param/param.h"

namespace hmi::report {

void ReportTable::addRow(const QString& label, hmi::param::Param* p1, hmi::param::Param* p2,
                         hmi::param::Param* p3, hmi::param::Param* p4)
{
    ReportRow row{label, {}};
    for (hmi::param::Param* node : {p1, p2, p3, p4})
        if (node && node->isSelfActive())
            row.params.append(node);
    if (!row.params.isEmpty())
        append(row);
}

} // namespace hmi::report

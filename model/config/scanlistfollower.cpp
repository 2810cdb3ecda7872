#include "model/config/scanlistfollower.h"

#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"

namespace hmi::model {

ScanListFollower::ScanListFollower(hmi::param::Param* parent, const QString& name, const QString& text,
                                   hmi::param::Param* configLeaf, hmi::param::Param* scanList)
    : DerivedLeaf(parent, name)
    , m_text(text)
{
    hmi::param::ParamSysLocker locker;
    for (hmi::param::Param* source : {configLeaf, scanList})
        if (source)
            addDependency(source);
}

void ScanListFollower::dependencyChanged(hmi::param::Param* source)
{
    hmi::param::ParamSysLocker locker;
    ScanListNode* scans = nullptr;
    try {
        scans = findOwningFile(this)->config()->scans();
    } catch (const NoOwningFileException&) {
        // Outside a file there is no scan list to follow.
    }
    if (scans && source == scans) {
        // Every change of the list comes here: a scan already watched is not watched
        // again.
        for (hmi::param::Param* element : scans->children()) {
            ScanNode* scan = scanOf(element);
            if (!scan)
                continue;
            for (int number : watchedChildren) {
                stamp().addDependencyOnce(scan->child(number));
                invalidate();
            }
        }
    }
    invalidate();
}

} // namespace hmi::model

/*
 * Finds the nodes a leaf must follow and takes a leaf's value from its scan by number.
 * ProbeBoundLeafBase ties its stamp to the frequency path of the scan's probe reference at
 * construction and unties it at destruction; ScanClassValueLeaf asks the scan again when its value
 * is recomputed.
 */
#include "model/config/probeboundleaf.h"

#include "model/config/scannode.h"
#include "param/derivedleaf_impl.h"

namespace hmi::model {

using namespace hmi::param;

void PathObservation::observe(Param* observer, Param* base, const QStringList& paths)
{
    if (!base)
        return;
    ParamSysLocker locker(false);
    m_observer = observer;
    for (const QString& path : paths) {
        QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        Param* found = base;
        for (const QString& part : parts) {
            found = found->hasChild(part) ? found->child(part) : nullptr;
            if (!found)
                break;
        }
        // A path without parts, such as "/", ends at the base itself; it is skipped too, so the
        // observer does not come to follow the whole base.
        if (!found || found == base)
            continue;
        observer->addDependency(found);
        m_sources << found;
    }
}

void PathObservation::release()
{
    if (m_observer) {
        ParamSysLocker locker(false);
        for (const QPointer<Param>& source : m_sources)
            if (source)
                m_observer->removeDependency(source);
    }
    m_sources.clear();
    m_observer = nullptr;
}

const QStringList& ProbeBoundLeafBase::probePaths()
{
    static const QStringList paths{QStringLiteral("frequency")};
    return paths;
}

ScanClassValueLeaf::ScanClassValueLeaf(Param* parent, const QString& name, ScanNode* scan, int number)
    : DerivedLeaf(parent, name)
    , m_scan(scan)
    , m_number(number)
{
}

bool ScanClassValueLeaf::recompute() const
{
    // The scan works on a local copy, so an answer of false leaves the stored value as it was.
    double value = storedValue();
    if (!m_scan->classValue(m_number, value))
        return false;
    store(value);
    return true;
}

ProbeBoundLeafBase::ProbeBoundLeafBase(Param* parent, const QString& name, ScanNode* scan, int number)
    : ScanClassValueLeaf(parent, name, scan, number)
{
    scan->probeRef().bindPaths(&stamp(), probePaths());
    addSource(scan->child(79));
    if (Param* settings = scan->inspectionSettings())
        addSource(settings);
}

ProbeBoundLeafBase::~ProbeBoundLeafBase()
{
    scan()->probeRef().unbind(&stamp());
}

} // namespace hmi::model

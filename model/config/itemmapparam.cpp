/*
 * Keeps the id-to-curve map of a scan current lazily. A dependency change marks the map dirty and
 * notifies observers; the next read through items, item or contains runs the subclass hook.
 * addItem and removeItem edit the map as it stands, without refreshing it first. The dirty and
 * refreshing flags, shared by these paths, keep a hook from re-entering itself.
 */
#include "model/config/itemmapparam.h"

#include "base/exception.h"
#include "param/paramsys.h"


namespace hmi::model {

using namespace hmi::param;

PointItemMapParam::PointItemMapParam(Param* parent, const QString& name, Param* selector,
                                     QSharedPointer<ItemFactory> factory, QSharedPointer<AxisMapping> source)
    : Param(parent, name)
    , m_selector(selector)
    , m_factory(std::move(factory))
    , m_source(std::move(source))
{
    if (!parent)
        throw Exception(QStringLiteral("%1: the item map %2 needs a scan to belong to").arg(path(), name), ValueError);
    ParamSysLocker locker;
    if (m_selector)
        addDependency(m_selector);
}

PointItemMapParam::~PointItemMapParam() = default;

void PointItemMapParam::refreshIfNeeded()
{
    // The map starts dirty, so the first read runs the hook. A read made from inside the hook
    // returns here and sees the partly updated items.
    if (!m_dirty || m_refreshing)
        return;
    ParamSysLocker locker;
    m_refreshing = true;
    m_dirty = false;
    try {
        refreshItems();
    } catch (...) {
        m_refreshing = false;
        throw;
    }
    m_refreshing = false;
}

PointItemMapParam::ItemMap PointItemMapParam::items()
{
    refreshIfNeeded();
    return m_items;
}

CurveHandle PointItemMapParam::item(int id)
{
    refreshIfNeeded();
    // An unknown id gives a default-constructed handle and creates nothing.
    return m_items.value(id);
}

bool PointItemMapParam::contains(int id)
{
    refreshIfNeeded();
    return m_items.contains(id);
}

CurveHandle PointItemMapParam::addItem(int id)
{
    ParamSysLocker locker;
    auto found = m_items.constFind(id);
    if (found != m_items.constEnd())
        return *found;
    CurveHandle item = m_factory->create(id, m_source, nullptr);
    m_items.insert(id, item);
    // Stamped before notifying, so an observer that compares serials already finds the new one.
    setSerial(nextSerial());
    notifyObservers();
    return item;
}

bool PointItemMapParam::removeItem(int id)
{
    ParamSysLocker locker;
    if (m_items.remove(id) == 0)
        return false;
    setSerial(nextSerial());
    notifyObservers();
    return true;
}

void PointItemMapParam::dependencyChanged(Param* /*source*/)
{
    if (m_refreshing)
        return;
    m_dirty = true;
    ParamSysLocker locker;
    notifyObservers();
}

} // namespace hmi::model

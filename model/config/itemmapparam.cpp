#include "model/config/itemmapparam.h"

#include "base/exception.h"
#include "param/paramsys.h"

#include <algorithm>

namespace hmi::model {

using namespace hmi::param;

PointItem::PointItem(int id, QSharedPointer<AxisMapping> axis, int argument)
    : m_id(id)
    , m_argument(argument)
    , m_axis(std::move(axis))
{
}

PointItem::~PointItem() = default;

int PointItem::forwardIndex(int index, double value)
{
    const auto at = std::lower_bound(m_points.begin(), m_points.end(), index,
                                     [](const ItemPoint& point, int wanted) { return point.index < wanted; });
    const int position = int(at - m_points.begin());
    if (at != m_points.end() && at->index == index)
        at->value = value;
    else
        m_points.insert(position, ItemPoint{index, value});
    return position;
}

void PointItem::refresh()
{
    if (!m_axis)
        return;
    const int limit = m_axis->count();
    m_points.erase(std::remove_if(m_points.begin(), m_points.end(),
                                  [limit](const ItemPoint& point) { return point.index >= limit; }),
                   m_points.end());
}

PointItemFactoryBase::~PointItemFactoryBase() = default;

PointItemMapParam::PointItemMapParam(Param* parent, const QString& name, Param* selector,
                           QSharedPointer<PointItemFactoryBase> factory, QSharedPointer<AxisMapping> source)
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

QSharedPointer<PointItem> PointItemMapParam::item(int id)
{
    refreshIfNeeded();
    return m_items.value(id);
}

bool PointItemMapParam::contains(int id)
{
    refreshIfNeeded();
    return m_items.contains(id);
}

QSharedPointer<PointItem> PointItemMapParam::addItem(int id)
{
    ParamSysLocker locker;
    auto found = m_items.constFind(id);
    if (found != m_items.constEnd())
        return *found;
    QSharedPointer<PointItem> item = m_factory->create(id, m_source, 0);
    m_items.insert(id, item);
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

#include "model/config/scanderivedleaves.h"

#include "param/paramsys.h"

namespace hmi::model {

using hmi::param::DoubleLeaf;
using hmi::param::Param;
using hmi::param::ParamSysLocker;

// --- exponent -------------------------------------------------------------------------------

ScanExponentLeaf::ScanExponentLeaf(Param* parent, const QString& name, ScanNode* scan,
                                   hmi::param::IntLeaf& overrideValue, hmi::param::IntLeaf& factor)
    : DerivedLeaf(parent, name)
    , m_scan(scan)
    , m_override(&overrideValue)
    , m_factor(&factor)
{
    ParamSysLocker locker;
    addSource(&overrideValue);
    addSource(&factor);
}

bool ScanExponentLeaf::recompute() const
{
    if (!m_override || !m_factor)
        return false;
    if (m_override->value() != 0) {
        store(0);
        return true;
    }
    const auto factor = quint32(m_factor->value());
    // Zero has no lowest set bit, so no exponent: counting its trailing zeros is undefined.
    if (factor == 0)
        return false;
    const int exponent = __builtin_ctz(factor);
    if (exponent > largestExponent)
        return false;
    store(exponent);
    return true;
}

bool ScanExponentLeaf::setValue(const qint32& exponent)
{
    ParamSysLocker locker;
    if (!m_override || !m_factor)
        return false;
    if (exponent == 0) {
        if (m_override->value() != 0)
            return false;
        return m_factor->setValue(1);
    }
    // An exponent the leaf could never read back is no factor at all.
    if (exponent < 0 || exponent > largestExponent)
        return false;
    const bool factorChanged = m_factor->setValue(qint32(1) << exponent);
    const bool overrideChanged = m_override->setValue(0);
    return factorChanged || overrideChanged;
}

// --- capped value -------------------------------------------------------------------------

ScanCappedLeaf::ScanCappedLeaf(Param* parent, const QString& name, ScanNode* scan, hmi::param::IntLeaf& mode,
                               hmi::param::DoubleLeaf& firstBound, hmi::param::DoubleLeaf& secondBound)
    : DoubleLeaf(parent, name, initialValue)
    , m_stamp(this, QLatin1String(hmi::param::stampPrefix) + name)
    , m_scan(scan)
    , m_mode(&mode)
    , m_firstBound(&firstBound)
    , m_secondBound(&secondBound)
{
    ParamSysLocker locker;
    addDependency(&mode);
    addDependency(&firstBound);
    addDependency(&m_stamp);
    m_stamp.addDependency(&mode);
}

void ScanCappedLeaf::dependencyChanged(Param* source)
{
    // The mode reaches the leaf twice, directly and through the stamp: only the stamp's
    // delivery resets the value, the direct one (like the first bound's) only passes the
    // change on.
    if (source != &m_stamp) {
        DoubleLeaf::dependencyChanged(source);
        return;
    }
    m_stamp.setStamp(hmi::param::nextSerial());
    if (!m_mode || m_mode->value() != 1 || !m_firstBound || !m_secondBound)
        return;
    const double first = m_firstBound->value();
    const double second = m_secondBound->value();
    setValue(first > second ? second : first);
}

double ScanCappedLeaf::maximum() const
{
    return m_firstBound ? m_firstBound->value() : DoubleLeaf::maximum();
}

bool ScanCappedLeaf::isChildActive(const Param* child) const
{
    if (!child && m_mode && m_mode->value() == 0)
        return false;
    return DoubleLeaf::isChildActive(child);
}

int ScanCappedLeaf::checkRange(QString& message) const
{
    if (!isSelfActive())
        return 1;
    return DoubleLeaf::checkRange(message);
}

} // namespace hmi::model

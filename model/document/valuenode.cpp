#include "model/document/valuenode.h"

#include "base/logger.h"

namespace hmi::model {

using namespace hmi::param;

template <typename T>
bool ValueNode<T>::setValue(const T& value)
{
    ParamSysLocker locker(false);
    if (isDestroying())
        logWarning(QStringLiteral("%1 value set on %2 while it is destroyed")
                       .arg(stackTrace(10).join(QLatin1Char('\n')), path()));
    m_value = value;
    setSerial(nextSerial());
    notifyObservers(false);
    return true;
}

template <typename T>
void ValueNode<T>::commit()
{
    if (!(m_snapshot == m_value))
        m_snapshot = m_value;
    touchTransaction();
}

template <typename T>
void ValueNode<T>::revert()
{
    if (isChanged()) {
        m_value = m_snapshot;
        setSerial(nextSerial());
    }
    clearChanged();
}

template class ValueNode<QFileInfo>;
template class ValueNode<QByteArray>;
template class ValueNode<QUuid>;
template class ValueNode<QVector<short>>;

} // namespace hmi::model

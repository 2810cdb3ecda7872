/*
 * Keeps a node's working value beside its committed copy: setting changes the first and notifies,
 * commit copies it to the second, revert copies it back.
 */
#include "model/document/valuenode.h"

#include "base/logger.h"

namespace hmi::model {

using namespace hmi::param;

template <typename T, typename Base>
bool ValueNode<T, Base>::setValue(const T& value)
{
    ParamSysLocker locker(false);
    if (this->isDestroying())
        logWarning(QStringLiteral("%1 value set on %2 while it is destroyed")
                       .arg(stackTrace(10).join(QLatin1Char('\n')), this->path()));
    m_value = value;
    this->setSerial(nextSerial());
    this->notifyObservers(false);
    return true;
}

template <typename T, typename Base>
void ValueNode<T, Base>::commit()
{
    if (!(m_snapshot == m_value))
        m_snapshot = m_value;
    this->touchTransaction();
}

template <typename T, typename Base>
void ValueNode<T, Base>::revert()
{
    if (this->isChanged()) {
        m_value = m_snapshot;
        // Going back is a change too, so it takes a new serial.
        this->setSerial(nextSerial());
    }
    this->clearChanged();
}

// The templates are defined in this source, so a further value type needs its own line here to
// link.
template class ValueNode<QFileInfo, FileNodeBase>;
template class ValueNode<QByteArray>;
template class ValueNode<QUuid>;
template class ValueNode<QVector<short>, ReferenceAScanBase>;

} // namespace hmi::model

#include "param/valueleaf_impl.h"

namespace hmi::param {

template class ValueLeaf<bool>;
template class ValueLeaf<qint32>;
template class ValueLeaf<quint32>;
template class ValueLeaf<double>;
template class ValueLeaf<QString>;
template class ValueLeaf<QDateTime>;
template class ValueLeaf<Point2>;
template class ValueLeaf<Point3>;

} // namespace hmi::param

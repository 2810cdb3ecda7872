#include "param/valueleaf_impl.h"

namespace hmi::param {

namespace leaftexts {

namespace {
const char context[] = "hmi::param::ValueLeaf";
} // namespace

QString refusedValue(const QString& caption, const QString& displayText)
{
    return QCoreApplication::translate(context, "%1: the value of %2 is not acceptable here.").arg(caption, displayText);
}

QString outOfRange(const QString& caption, const QString& displayText, const QString& minimum, const QString& maximum)
{
    return QCoreApplication::translate(context, "%1: the value of %2 must lie between %3 and %4.")
        .arg(caption, displayText, minimum, maximum);
}

QString noLimit()
{
    return QCoreApplication::translate(context, "no limit");
}

} // namespace leaftexts

template class ValueLeaf<bool>;
template class ValueLeaf<qint32>;
template class ValueLeaf<quint32>;
template class ValueLeaf<double>;
template class ValueLeaf<QString>;
template class ValueLeaf<QDateTime>;
template class ValueLeaf<Point2>;
template class ValueLeaf<Point3>;
template class ValueLeaf<QHostAddress>;

} // namespace hmi::param

/*
 * Streams and compares the layout context and registers it as a metatype during static
 * initialisation. The two stream operators pass the five fields in the same order, so a change to
 * one needs the same change in the other.
 */
#include "layout/stlayoutcontext.h"

namespace hmi::layout {

namespace {
// Before any queued signal can carry the context.
[[maybe_unused]] const int stLayoutContextTypeId = qRegisterMetaType<StLayoutContext>("StLayoutContext");
} // namespace

QDataStream& operator<<(QDataStream& out, const StLayoutContext& context)
{
    return out << qint32(context.number) << context.flag << context.fileId << context.scanMapping << context.extra;
}

QDataStream& operator>>(QDataStream& in, StLayoutContext& context)
{
    qint32 number = 0;
    bool flag = false;
    QString fileId;
    QString scanMapping;
    QString extra;
    in >> number >> flag >> fileId >> scanMapping >> extra;
    // The fields are read into locals first, so a stream that fails part way leaves the caller's
    // context as it was.
    if (in.status() == QDataStream::Ok)
        context = StLayoutContext{number, flag, fileId, scanMapping, extra};
    return in;
}

bool operator==(const StLayoutContext& a, const StLayoutContext& b)
{
    return a.number == b.number && a.flag == b.flag && a.fileId == b.fileId && a.scanMapping == b.scanMapping
        && a.extra == b.extra;
}

} // namespace hmi::layout

#include "layout/layoutpayloads.h"

#include "layout/layoutkinds.h"
#include "model/state/viewenums.h"

#include <QDataStream>

namespace hmi::layout {

namespace {

QDataStream& writer(QDataStream& out)
{
    out.setVersion(payloadStreamVersion);
    return out;
}

bool readToTheEnd(const QDataStream& in)
{
    return in.status() == QDataStream::Ok && in.atEnd();
}

bool isDroppableClass(const QString& itemClass)
{
    static const LayoutKind droppable[] = {LayoutKind::ViewItem, LayoutKind::MeasurementItem,
                                           LayoutKind::SummaryItem, LayoutKind::Model3DItem};
    if (itemClass.isEmpty())
        return true;
    for (LayoutKind kind : droppable) {
        if (itemClass == layoutKindName(kind))
            return true;
    }
    return false;
}

} // namespace

const QStringList& paneMimeTypes()
{
    static const QStringList types{QLatin1String(layoutMimeType), QLatin1String(itemMimeType),
                                   QLatin1String(newItemMimeType)};
    return types;
}

QByteArray writeLayoutPayload(const LayoutPayload& payload)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    writer(out) << payload.windowFileId << payload.layoutPath << payload.context;
    return bytes;
}

std::optional<LayoutPayload> readLayoutPayload(const QByteArray& bytes)
{
    if (bytes.size() > maximumPayloadBytes)
        return std::nullopt;
    QDataStream in(bytes);
    in.setVersion(payloadStreamVersion);
    LayoutPayload payload;
    in >> payload.windowFileId >> payload.layoutPath >> payload.context;
    if (!readToTheEnd(in))
        return std::nullopt;
    return payload;
}

QByteArray writeItemPayload(const QString& windowFileId)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    writer(out) << windowFileId;
    return bytes;
}

std::optional<QString> readItemPayload(const QByteArray& bytes)
{
    if (bytes.size() > maximumPayloadBytes)
        return std::nullopt;
    QDataStream in(bytes);
    in.setVersion(payloadStreamVersion);
    QString windowFileId;
    in >> windowFileId;
    if (!readToTheEnd(in))
        return std::nullopt;
    return windowFileId;
}

QByteArray writeNewItemPayload(const NewItemPayload& payload)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    writer(out) << payload.windowFileId << payload.itemClass << payload.record << payload.context;
    return bytes;
}

std::optional<NewItemPayload> readNewItemPayload(const QByteArray& bytes, int scanCount)
{
    if (bytes.size() > maximumPayloadBytes)
        return std::nullopt;
    QDataStream in(bytes);
    in.setVersion(payloadStreamVersion);
    NewItemPayload payload;
    in >> payload.windowFileId >> payload.itemClass >> payload.record >> payload.context;
    if (!readToTheEnd(in) || !isDroppableClass(payload.itemClass))
        return std::nullopt;
    const LayoutItemRecord& record = payload.record;
    if (record.contentId < -1 || record.contentId >= model::viewTypeCodeCount)
        return std::nullopt;
    if (record.scanIndex < -1 || record.scanIndex >= scanCount)
        return std::nullopt;
    return payload;
}

} // namespace hmi::layout

/*
 * Turns the three kinds of drag data into bytes and back, and builds the context and the record a
 * newly dropped view starts with. Each writer streams its fields in a fixed order and the matching
 * reader takes them in that same order, so a field added to one must be added to the other at the
 * same place. The readers test the size first and the end of the stream after the last field, and
 * only then look at the values.
 */
#include "layout/layoutpayloads.h"

#include "base/exception.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutkinds.h"
#include "model/config/encodersetupnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/state/viewenums.h"
#include "param/paramsys.h"

#include <QDataStream>

namespace hmi::layout {

namespace {

// Returns the stream so that the version is set before the first field is written. The encoding of
// Qt types depends on it, so every reader sets the same version before it extracts.
QDataStream& writer(QDataStream& out)
{
    out.setVersion(payloadStreamVersion);
    return out;
}

// The status shows data that was cut short, an empty array included; atEnd() shows bytes left over
// after the last field.
bool readToTheEnd(const QDataStream& in)
{
    return in.status() == QDataStream::Ok && in.atEnd();
}

bool isDroppableClass(const QString& itemClass)
{
    // The default item and the frame kinds are not listed, so their names are refused although
    // layoutKindRows has them. A further kind that can be dropped must be added here too.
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
    // Tested before anything is decoded, so an oversized drop costs no parsing; exactly 1048576
    // bytes still pass.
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
    // An empty file id comes back as an empty string inside the optional, which callers must tell
    // apart from a refusal.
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
    // The stream is tested first, because after a failed read the fields need not hold what was
    // sent.
    if (!readToTheEnd(in) || !isDroppableClass(payload.itemClass))
        return std::nullopt;
    const LayoutItemRecord& record = payload.record;
    if (record.contentId < -1 || record.contentId >= model::viewTypeCodeCount)
        return std::nullopt;
    // With three scans the indexes -1 to 2 pass; with none, only -1 does.
    if (record.scanIndex < -1 || record.scanIndex >= scanCount)
        return std::nullopt;
    return payload;
}

StLayoutContext newItemContext(const QString& fileId, const QString& scanMapping, const QString& extra)
{
    StLayoutContext context;
    {
        // The block releases the lock before the texts are filled in, as they need nothing from
        // the tree.
        hmi::param::ParamSysLocker locker;
        hmi::model::FilesSection* files = hmi::model::FilesSection::instance();
        // Each step from here allows for a null from the one before, so an unknown id or a missing
        // configuration ends as mode 0.
        auto* file = files && !fileId.isEmpty() ? dynamic_cast<hmi::model::FileNode*>(files->tryChild(fileId)) : nullptr;
        hmi::model::ConfigNode* config = file ? file->config() : nullptr;
        const int mode = config && config->encoderSetup() ? int(config->encoderSetup()->mode()->value()) : 0;
        context.number = mode == 1 || mode == 2 ? mode : 0;
        // Inverted: true means that there is no data.
        context.flag = !(file && file->hasData());
    }
    context.fileId = fileId;
    context.scanMapping = scanMapping;
    context.extra = extra;
    return context;
}

NewItemPayload extractionPayload(const QString& windowFileId, const QString& layoutFile, int cursorLayoutId,
                                 const StLayoutContext& context)
{
    HLayoutDoc doc;
    doc.loadFile(layoutFile);
    // The tests run from left to right, and each makes the first() in the next one valid.
    if (doc.windows.isEmpty() || doc.windows.first().isEmpty() || doc.windows.first().first().items.empty())
        throw Exception(QStringLiteral("The layout %1 holds no view to extract").arg(layoutFile), 4);
    NewItemPayload payload;
    payload.windowFileId = windowFileId;
    payload.itemClass = layoutKindName(LayoutKind::ViewItem);
    // A copy, since the document ends with this function. The lines after it replace the scan and
    // cursor bindings that the layout file gave the view; the scan index -1 passes
    // readNewItemPayload() even for a file without scans.
    payload.record = doc.windows.first().first().items.front();
    payload.record.scanIndex = -1;
    payload.record.standalone = false;
    payload.record.boundCursorId = cursorLayoutId;
    payload.record.secondCursorId = -1;
    payload.context = context;
    return payload;
}

} // namespace hmi::layout

#include "model/config/scanattachments.h"

#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "param/paramsys.h"

#include <QMutex>
#include <QVector>

#include <utility>

namespace hmi::model {

namespace {

struct ScanAttachmentRow
{
    QString name;
    ScanAttachmentMaker maker;
};

// Written at static initialisation, read while scans are built: guarded all the same.
QMutex& scanattachmentsMutex()
{
    static QMutex mutex;
    return mutex;
}

QVector<ScanAttachmentRow>& scanattachmentsRows()
{
    static QVector<ScanAttachmentRow> rows;
    return rows;
}

QVector<ScanAttachmentRow> scanattachmentsSnapshot()
{
    QMutexLocker lock(&scanattachmentsMutex());
    return scanattachmentsRows();
}

} // namespace

void addScanAttachment(const char* name, ScanAttachmentMaker maker)
{
    QMutexLocker lock(&scanattachmentsMutex());
    const QString key = QLatin1String(name);
    for (const ScanAttachmentRow& row : scanattachmentsRows())
        if (row.name == key)
            return;
    scanattachmentsRows().append(ScanAttachmentRow{key, maker});
}

void attachScanAttachments(ScanNode& scan)
{
    hmi::param::ParamSysLocker locker;
    for (const ScanAttachmentRow& row : scanattachmentsSnapshot())
        if (!scan.entry()->hasChild(row.name))
            row.maker(scan, row.name);
}

bool isScanAttachment(const hmi::param::Param* child)
{
    if (!child)
        return false;
    // Asked for every value of every scan when a configuration is written: the rows are
    // read in place rather than copied, and the parent's class, which costs more to ask
    // than the few names, only of a child that bears an attachment's name.
    const QString name = child->objectName();
    bool named = false;
    {
        QMutexLocker lock(&scanattachmentsMutex());
        for (const ScanAttachmentRow& row : std::as_const(scanattachmentsRows())) {
            if (row.name == name) {
                named = true;
                break;
            }
        }
    }
    return named && dynamic_cast<const ScanEntry*>(child->parentParam());
}

} // namespace hmi::model

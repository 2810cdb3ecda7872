/*
 * Answers questions about product limits in two layers. Plain functions pick the key, read the
 * number and make the comparison without touching the tree. The functions taking a file id gather
 * the product properties, configuration kind, list counts and data flag under the tree lock and
 * pass them in.
 */
#include "model/document/productlimits.h"

#include "model/config/probenode.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/paramsys.h"

namespace hmi::model {

using namespace hmi::param;

namespace {

// Callers hold the tree lock, since the result points into the tree. An unknown id, a child that
// is no file and a file without a configuration all end in the same exception.
ConfigNode* configOf(const QString& fileId)
{
    auto* file = dynamic_cast<FileNode*>(FilesSection::instance()->child(fileId));
    if (!file || !file->config())
        throw ParamNotFoundException(fileId);
    return file->config();
}

bool hasDataOf(const QString& fileId)
{
    ParamSysLocker locker(true);
    return configOf(fileId)->hasData()->value();
}

int elementCount(const Param* list)
{
    return list ? list->childCount() : 0;
}

} // namespace

QString productLimitKey(const QHash<QString, QVariant>& properties, int kind, const QString& plainKey,
                        const QString& variantKey)
{
    // A missing flag reads as false. Kind 0 then looks up maxProbes, while another kind looks up
    // its own text followed by /maxProbesOfKind. There is no fallback from a missing kind key to
    // the plain one: the limit is simply 0.
    const bool noVariants = properties.value(QLatin1String(ProductLimitKeys::noVariants)).toBool();
    if (!noVariants && kind != 0)
        return QString::fromLatin1(ProductLimitKeys::kindFormat).arg(enumToString(ConfigFamilyEnum(kind)), variantKey);
    return QString::fromLatin1(ProductLimitKeys::plainFormat).arg(plainKey);
}

int productLimitOf(const QHash<QString, QVariant>& properties, int kind, const QString& plainKey,
                   const QString& variantKey)
{
    return properties.value(productLimitKey(properties, kind, plainKey, variantKey)).toInt();
}

bool canAddTo(int limit, int count, bool hasData)
{
    // Limit 4 admits a fourth entry at count 3 and refuses a fifth at count 4. Limit 0 refuses
    // everything, and -1 turns into the largest unsigned value.
    return uint(limit) > uint(count) && !hasData;
}

bool listEditable(int limit, bool hasData)
{
    return limit != 1 && !hasData;
}

int productLimit(const QString& fileId, const QString& plainKey, const QString& variantKey)
{
    ParamSysLocker locker(true);
    ConfigNode* config = configOf(fileId);
    return productLimitOf(config->productProperties()->refreshedProperties(), int(config->configurationKind()->value()),
                          plainKey, variantKey);
}

int maxProbeCount(const QString& fileId)
{
    return productLimit(fileId, QLatin1String(ProductLimitKeys::maxProbes),
                        QLatin1String(ProductLimitKeys::maxProbesOfKind));
}

int maxScanCount(const QString& fileId)
{
    return productLimit(fileId, QLatin1String(ProductLimitKeys::maxScans),
                        QLatin1String(ProductLimitKeys::maxScansOfKind));
}

bool canAddProbe(const QString& fileId)
{
    // The outer lock spans the nested calls, which lock again, so limit, count and data flag
    // describe the same state of the tree.
    ParamSysLocker locker(true);
    return canAddTo(maxProbeCount(fileId), elementCount(configOf(fileId)->probes()), hasDataOf(fileId));
}

bool canAddScan(const QString& fileId)
{
    ParamSysLocker locker(true);
    return canAddTo(maxScanCount(fileId), elementCount(configOf(fileId)->scans()), hasDataOf(fileId));
}

bool probeListEditable(const QString& fileId)
{
    return listEditable(maxProbeCount(fileId), hasDataOf(fileId));
}

bool scanListEditable(const QString& fileId)
{
    return listEditable(maxScanCount(fileId), hasDataOf(fileId));
}

} // namespace hmi::model

#pragma once
// How many probes and scans the target product lets an open file's configuration hold,
// and whether its probe and scan lists may be edited. Each function takes the tree lock;
// a file id that names no open file throws ParamNotFoundException.

#include <QHash>
#include <QString>
#include <QVariant>

namespace hmi::model {

// The keys of the product definitions. A product with the no-variants flag has one
// limit per list; others may give per configuration kind limits in a section named as
// the kind (kind 0 always uses the plain keys).
struct ProductLimitKeys
{
    static constexpr char noVariants[] = "singleLimits";
    static constexpr char maxProbes[] = "maxProbes";
    static constexpr char maxProbesOfKind[] = "maxProbesOfKind";
    static constexpr char maxScans[] = "maxScans";
    static constexpr char maxScansOfKind[] = "maxScansOfKind";
    // Formats of the looked-up key: the plain key; a kind's text and the variant key.
    static constexpr char plainFormat[] = "%1";
    static constexpr char kindFormat[] = "%1/%2";
};

// The key a limit is looked up under, and its value (0 when missing).
QString productLimitKey(const QHash<QString, QVariant>& properties, int kind, const QString& plainKey,
                        const QString& variantKey);
int productLimitOf(const QHash<QString, QVariant>& properties, int kind, const QString& plainKey,
                   const QString& variantKey);
// The decisions, apart from the file: compared as unsigned, so a negative limit never blocks.
bool canAddTo(int limit, int count, bool hasData);
bool listEditable(int limit, bool hasData);

int productLimit(const QString& fileId, const QString& plainKey, const QString& variantKey);
int maxProbeCount(const QString& fileId);
int maxScanCount(const QString& fileId);
bool canAddProbe(const QString& fileId);
bool canAddScan(const QString& fileId);
bool probeListEditable(const QString& fileId);
bool scanListEditable(const QString& fileId);

} // namespace hmi::model

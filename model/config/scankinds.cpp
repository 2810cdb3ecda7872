#include "model/config/scankinds.h"

#include "param/typeregistry.h"

namespace hmi::model {

using namespace hmi::param;

template class ScanKindEntry<0>;
template class ScanKindEntry<1>;
template class ScanKindHolder<2>;
template class ScanKindHolder<3>;

QString scanClassNameForKind(const ScanKind& kind)
{
    static const QString names[] = {QString::fromLatin1(scanKindRows[0].className),
                                    QString::fromLatin1(scanKindRows[1].className),
                                    QString::fromLatin1(scanKindRows[2].className),
                                    QString::fromLatin1(scanKindRows[3].className)};
    const int code = int(kind);
    if (code < 0 || code >= int(std::size(names)))
        throw Exception(QStringLiteral("No scan class has the kind %1").arg(enumToString(kind)), InternalError);
    return names[code];
}

void registerScanKinds(TypeRegistry* registry)
{
    using Creator = Param* (*)(Param*, const QString&);
    static constexpr Creator creators[] = {&createNode<ScanKind0Node>, &createNode<ScanKind1Node>,
                                           &createNode<ScanKind2Holder>, &createNode<ScanKind3Holder>};
    static_assert(std::size(creators) == std::size(scanKindRows));
    for (const ScanKindRow& row : scanKindRows)
        registry->registerFactory(QLatin1String(row.className), creators[row.kind]);
    registry->registerFactory(QLatin1String(scanBaseClassName), creators[0]);
}

} // namespace hmi::model

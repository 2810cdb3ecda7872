/*
 * Maps scan kinds to stored class names and factories, and builds the items of kinds 2 and 3,
 * which hold their scan as a member. A holder's constructor completes the scan, links dependencies
 * and then announces its mode node, whose value is read from the held scan. Kind 3 goes on to
 * write its fixed settings, and reports those children as inactive.
 */
#include "model/config/scankinds.h"

#include "param/paramsys.h"
#include "param/typeregistry.h"

namespace hmi::model {

using namespace hmi::param;

QString scanClassNameForKind(const ScanKind& kind)
{
    static const QString names[] = {QString::fromLatin1(scanKindRows[0].className),
                                    QString::fromLatin1(scanKindRows[1].className),
                                    QString::fromLatin1(scanKindRows[2].className),
                                    QString::fromLatin1(scanKindRows[3].className)};
    const int code = int(kind);
    // Tested before indexing: 3 yields model::ScanKind3Holder, while -1 or 4 throws.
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
    // creators is indexed by row.kind but the names above by position, so row order, kind numbers
    // and creators must all agree.
    for (const ScanKindRow& row : scanKindRows)
        registry->registerFactory(QLatin1String(row.className), creators[row.kind]);
    registry->registerFactory(QLatin1String(scanBaseClassName), creators[0]);
}

HolderModeNode::HolderModeNode(ScanHolderBase* holder, const QString& name)
    : DerivedLeaf<qint32>(holder, name)
    , m_holder(holder)
{
}

bool HolderModeNode::recompute() const
{
    ScanNode* scan = m_holder->scanObject();
    // Without a scan nothing is stored and the result is false.
    if (!scan)
        return false;
    store(scan->scanKindCode());
    return true;
}

const QString& ScanHolderBase::staticClassName()
{
    static const QString name = QString::fromLatin1(levelClassName);
    return name;
}

const QString& ScanHolderBase::staticTypeName()
{
    static const QString name = composeTypeName(ScanEntry::staticTypeName(), staticClassName());
    return name;
}

ScanHolderBase::ScanHolderBase(Param* parent, const QString& name, int kind)
    : ScanEntry(parent, name, scanKindRows[kind].family)
    , m_modeNode(this, QLatin1String(modeNodeName))
{
}

// Kept out of the base constructor because the derived class's m_scan does not exist there yet and
// virtual calls would not reach ScanKindHolder, so the mode could not be computed.
void ScanHolderBase::finishConstruction()
{
    ParamSysLocker locker;
    m_modeNode.invalidate();
    m_modeNode.setSerial(nextSerial());
    m_modeNode.notifyObservers();
    setSerial(nextSerial());
    notifyObservers();
}

template <int Kind>
ScanKindHolder<Kind>::ScanKindHolder(Param* parent, const QString& name)
    : ModelNode<ScanKindHolder<Kind>, ScanHolderBase>(parent, name, Kind)
    , m_scan(this, Kind)
{
    m_scan.completeConstruction();
    this->linkDependencies();
    // The call is dropped at compile time for kind 3, whose scan type therefore needs no wireScan.
    if constexpr (Kind == 2)
        m_scan.wireScan();
    this->finishConstruction();
    if constexpr (Kind == 3) {
        ParamSysLocker locker;
        m_scan.beamTable().addSource(&m_scan.probeSeparation);
        m_scan.modeFlag().setValue(true);
        fixedSetting().setValue(FixedScanSettings::selector);
        integerMode().setValue(FixedScanSettings::integerMode);
        fixedSetting().setValue(FixedScanSettings::selector);
        // Listening with the second probe, it needs one that pairs with the first.
        m_scan.chooseProbes();
    }
}

template <int Kind>
QList<Param*> ScanKindHolder<Kind>::fixedMembers() const
{
    QList<Param*> members;
    if constexpr (Kind == 3) {
        for (int number : FixedScanSettings::fixedChildren)
            members << m_scan.child(number);
    }
    return members;
}

template <int Kind>
bool ScanKindHolder<Kind>::isChildActive(const Param* child) const
{
    // Fixed children are matched by address and are inactive whatever the base class would say;
    // null goes straight to the base.
    if constexpr (Kind == 3) {
        if (child) {
            for (int number : FixedScanSettings::fixedChildren) {
                if (m_scan.child(number) == child)
                    return false;
            }
        }
    }
    return ScanHolderBase::isChildActive(child);
}

template <int Kind>
bool ScanKindHolder<Kind>::validate(QString& message) const
{
    // The entry's checks run first, and if they refuse, the scan's own checks are skipped.
    if (!ScanHolderBase::validate(message))
        return false;
    if constexpr (Kind == 3)
        return m_scan.validate(message);
    return true;
}

// The header declares these extern and the holder's members are defined only here, so without
// these lines their users would not link; a new kind needs its own.
template class ScanKindEntry<0>;
template class ScanKindEntry<1>;
template class ScanKindHolder<2>;
template class ScanKindHolder<3>;

} // namespace hmi::model

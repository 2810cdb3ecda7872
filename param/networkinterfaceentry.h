#pragma once
// A network interface of the machine, in the interface list of a "dev" entry: the
// interface itself and the texts that show it.

#include "param/subtreenode.h"
#include "param/valueleaf.h"

#include <QNetworkInterface>

namespace hmi::param {

class NetworkInterfaceEntry : public SubtreeNode<NetworkInterfaceEntry>
{
public:
    NetworkInterfaceEntry(Param* parent, const QString& name);

    // A copy, read under the tree lock.
    QNetworkInterface networkInterface() const;
    // Keeps the interface and shows its name, hardware address, first address and state.
    void setNetworkInterface(const QNetworkInterface& networkInterface);
    bool isLoopBack() const;

    TextLeaf interfaceName{this, QStringLiteral("interfaceName")};
    TextLeaf hardwareAddress{this, QStringLiteral("hardwareAddress")};
    TextLeaf address{this, QStringLiteral("address")};
    BoolValueLeaf up{this, QStringLiteral("up"), false};
    TextLeaf humanName{this, QStringLiteral("humanName")};

private:
    QNetworkInterface m_interface;
};

} // namespace hmi::param

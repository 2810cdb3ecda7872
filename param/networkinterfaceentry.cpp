/*
 * Shows one network interface as a group of leaves under a tree node. The constructor gives leaves
 * their labels once; after that setNetworkInterface() keeps a copy of an interface and spreads its
 * details over the leaves in one go. The values are a snapshot: nothing here watches the system,
 * so they stand until the next call.
 */
#include "param/networkinterfaceentry.h"

#include <QPair>

namespace hmi::param {

namespace {

// The labels of the three interface texts begin alike; the whole label is what is
// translated when it is shown.
const QList<QPair<QString, QString>>& labelParts()
{
    static const QList<QPair<QString, QString>> parts{{QStringLiteral("Network"), QStringLiteral(" ")},
                                                      {QStringLiteral("interface"), QStringLiteral(" ")}};
    return parts;
}

QString interfaceLabel(const char* own)
{
    QString label;
    for (const auto& part : labelParts())
        label += part.first + part.second;
    // Each part brings its own trailing space, so own follows without a separator:
    // interfaceLabel("name") gives "Network interface name".
    return label + QLatin1String(own);
}

} // namespace

NetworkInterfaceEntry::NetworkInterfaceEntry(Param* parent, const QString& name)
    : SubtreeNode(parent, name)
{
    up.setEncodedText(QLatin1String(QT_TRANSLATE_NOOP("hmi::KeyedText", "Interface is up")));
    interfaceName.setEncodedText(interfaceLabel("name"));
    hardwareAddress.setEncodedText(interfaceLabel("hardware address"));
    address.setEncodedText(interfaceLabel("address"));
}

QNetworkInterface NetworkInterfaceEntry::networkInterface() const
{
    ParamSysLocker locker;
    return m_interface;
}

void NetworkInterfaceEntry::setNetworkInterface(const QNetworkInterface& networkInterface)
{
    ParamSysLocker locker(false);
    m_interface = networkInterface;
    const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
    interfaceName.setValue(networkInterface.name());
    hardwareAddress.setValue(networkInterface.hardwareAddress());
    // An interface can be without addresses, and first() must not be called on an empty list: the
    // leaf then gets an empty text.
    address.setValue(entries.isEmpty() ? QString() : entries.first().ip().toString());
    up.setValue(networkInterface.flags().testFlag(QNetworkInterface::IsUp));
    humanName.setValue(networkInterface.humanReadableName());
}

bool NetworkInterfaceEntry::isLoopBack() const
{
    return networkInterface().flags().testFlag(QNetworkInterface::IsLoopBack);
}

} // namespace hmi::param

/*
 * Supplies the values a dev entry works out for itself; the host text and the data folder are
 * requested by member initialisers, while the entry is still under construction.
 */
#include "param/deventry.h"

#include <QHostInfo>
#include <QStandardPaths>

namespace hmi::param {

const char DevEntry::startupEntryName[] = "startup";

const QString& DevEntry::hostSuffix()
{
    static const QString suffix = QStringLiteral(" (local)");
    return suffix;
}

DevEntry::DevEntry(Param* parent, const QString& name)
    : SubtreeNode(parent, name)
{
}

QString DevEntry::defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/acquisitions");
}

// Runs as the initialiser of host, so members declared after host must not be used here. A machine
// named lab1 gives "lab1 (local)".
TextLeaf* DevEntry::createHostText()
{
    auto* text = new TextLeaf(this, QStringLiteral("host"), QHostInfo::localHostName() + hostSuffix());
    text->setEncodedText(QLatin1String(QT_TRANSLATE_NOOP("hmi::KeyedText", "Host")));
    text->setProtectionMode(Protected);
    return text;
}

} // namespace hmi::param

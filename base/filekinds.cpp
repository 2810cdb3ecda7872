/*
 * Answers questions about files from two constant tables: one ties a name extension to an icon,
 * the other a kind name to its extensions. Part of the kind table is filled from the extension
 * table, so an extension added there also reaches kind 0, and the export kind if it carries the
 * export icon. Kind names are looked up through a list and an index, both built on first use. File
 * numbering uses neither table and looks at the directory instead.
 */
#include "base/filekinds.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QVector>

namespace hmi {

namespace {

// The order must match iconResources, which is indexed by these values; IconCount sizes that array
// and stays last.
enum Icon { DataIcon, ConfigIcon, SessionIcon, ProbeIcon, WedgeIcon, ExportIcon, DefaultIcon, IconCount };

const char* const iconResources[IconCount] = {
    ":/icons/filetypes/data.png",  ":/icons/filetypes/config.png", ":/icons/filetypes/session.png",
    ":/icons/filetypes/probe.png", ":/icons/filetypes/wedge.png",  ":/icons/filetypes/export.png",
    ":/icons/filetypes/file.png",
};

struct ExtensionRow
{
    const char* extension;
    Icon icon;
};

const ExtensionRow knownExtensions[] = {
    {"vldata", DataIcon}, {"vlcfg", ConfigIcon}, {"vlsession", SessionIcon}, {"vlprobe", ProbeIcon},
    {"vlwedge", WedgeIcon}, {"pdf", ExportIcon}, {"csv", ExportIcon}, {"png", ExportIcon},
    {"jpg", ExportIcon}, {"xml", ExportIcon},
};

// The known extensions, all of them or those of one icon.
QStringList extensionsWithIcon(int icon = -1)
{
    QStringList extensions;
    for (const ExtensionRow& row : knownExtensions) {
        if (icon < 0 || row.icon == icon)
            extensions << QString::fromLatin1(row.extension);
    }
    return extensions;
}

struct KindRow
{
    const char* name;
    QStringList extensions;
};

// AnyFile must stay the first row, because unknown names fall back to row 0. The rows call
// extensionsWithIcon() at start-up, which works because knownExtensions holds constants only and
// is ready before.
const KindRow kindRows[] = {
    {"AnyFile", extensionsWithIcon()},
    {"DataFile", {QStringLiteral("vldata")}},
    {"ConfigFile", {QStringLiteral("vlcfg")}},
    {"SessionFile", {QStringLiteral("vlsession")}},
    {"ProbeFile", {QStringLiteral("vlprobe")}},
    {"WedgeFile", {QStringLiteral("vlwedge")}},
    {"ReportFile", {QStringLiteral("pdf")}},
    {"ExportFile", extensionsWithIcon(ExportIcon)},
    {"Folder", {}},
    {"Instrument", {}},
    {"NetworkShare", {}},
    {"OtherFile", {}},
};

// Stands for the four digits of the number and the dot before the extension.
const QString numberWildcard = QStringLiteral("_[0-9][0-9][0-9][0-9].");
const QString noNumber = QStringLiteral("0000");

const QHash<QString, int>& kindIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> byName;
        const QStringList& names = fileKindNames();
        for (int i = 0; i < names.size(); ++i)
            byName.insert(names[i], i);
        return byName;
    }();
    return index;
}

} // namespace

const QStringList& fileKindNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const KindRow& row : kindRows)
            list << QString::fromLatin1(row.name);
        return list;
    }();
    return names;
}

QStringList fileKindExtensions(const QString& kindName)
{
    return kindRows[kindIndex().value(kindName, 0)].extensions;
}

QIcon fileTypeIcon(const QString& path)
{
    // Built once, so that the files of one icon share it and its pixmap cache.
    static const QVector<QIcon> icons = [] {
        QVector<QIcon> list;
        for (const char* resource : iconResources)
            list << QIcon(QString::fromLatin1(resource));
        return list;
    }();
    // Only the text after the last dot counts: "a.b.CSV" gives "csv".
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const ExtensionRow& row : knownExtensions) {
        if (suffix == QLatin1String(row.extension))
            return icons[row.icon];
    }
    return icons[DefaultIcon];
}

int nextFileNumber(const QString& directory, const QString& name, const QString& extension)
{
    QDir dir(directory);
    dir.setNameFilters({name + numberWildcard + extension});
    const QStringList entries = dir.entryList(QDir::NoFilter, QDir::NoSort);
    const QString number = entries.isEmpty() ? noNumber : QFileInfo(entries.last()).completeBaseName().right(4);
    // toInt() reads decimal despite leading zeros: "0007" gives 7 and so 8, and noNumber gives 1.
    return number.toInt() + 1;
}

} // namespace hmi

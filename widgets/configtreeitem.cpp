/*
 * Builds the branch of one open file in a tree widget: fixed entries from a table, entries for its
 * probes, wedges and scans, and groups of layouts that fit a scan or the file as a whole. Change
 * signals of the model lead to slots that rebuild parts of the branch. A rebuild copies what it
 * needs into plain records under the tree lock, lets go of it, then compares the records with what
 * is shown and leaves matching items alone. Layout libraries and preview icons are cached by
 * folder, and a generation number for each folder tells the scan rebuild when layouts have
 * changed.
 */
#include "widgets/configtreeitem.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/palettetheme.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutlibrary.h"
#include "layout/layoutsheetwidget.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"
#include "ui/branding.h"
#include "widgets/logcaught.h"
#include "widgets/panelconstants.h"
#include "widgets/propertypaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QSet>
#include <QTreeWidgetItem>

#include <algorithm>
#include <array>
#include <string>

namespace hmi::widgets {

using hmi::model::FileNode;
using hmi::param::ParamSysLocker;

// One row for each view entry of a scan kind, in the order shown: kind 0 yields Phased Array,
// A-Scan and B-Scan, kind 2 just A-Scan and B-Scan. The labels are only marked for translation
// here and looked up by translated(). The array size is written out, so an added row needs it
// raised.
const ScanViewRow scanViewRows[10] = {
    {0, ScanViewPhasedArray0, QT_TRANSLATE_NOOP("hmi::widgets::ConfigTreeItem", "Phased Array")},
    {0, ScanViewAscan, QT_TRANSLATE_NOOP("hmi::widgets::ConfigTreeItem", "A-Scan")},
    {0, ScanViewBscan0, QT_TRANSLATE_NOOP("hmi::widgets::ConfigTreeItem", "B-Scan")},
    {1, ScanViewPhasedArray1, QT_TRANSLATE_NOOP("hmi::widgets::ConfigTreeItem", "Phased Array")},
    {1, ScanViewAscan, QT_TRANSLATE_NOOP("hmi::widgets::ConfigTreeItem", "A-Scan")},
    {1, ScanViewBscan1, QT_TRANSLATE_NOOP("hmi::widgets::ConfigTreeItem", "B-Scan")},
    {2, ScanViewAscan, QT_TRANSLATE_NOOP("hmi::widgets::ConfigTreeItem", "A-Scan")},
    {2, ScanViewBscan1, QT_TRANSLATE_NOOP("hmi::widgets::ConfigTreeItem", "B-Scan")},
    {3, ScanViewAscan, QT_TRANSLATE_NOOP("hmi::widgets::ConfigTreeItem", "A-Scan")},
    {3, ScanViewTofd, QT_TRANSLATE_NOOP("hmi::widgets::ConfigTreeItem", "TOFD")},
};

// The leading colon makes this a Qt resource path, and it is also what folderCache and
// addLayoutItems test to tell built-in layouts from the user's.
const char ConfigTreeItem::standardLayoutsFolder[] = ":/layouts";

namespace {

// Takes the children out in one step before deleting them, so that the tree is not told of a
// removal for each.
void deleteChildren(QTreeWidgetItem* item)
{
    qDeleteAll(item->takeChildren());
}

// The context must match the one in the QT_TRANSLATE_NOOP marks above, or the lookup falls back to
// the English text.
QString translated(const char* text)
{
    return QCoreApplication::translate("hmi::widgets::ConfigTreeItem", text);
}

} // namespace

namespace {

// One renderer for the whole process, shared by the trees of all files. It starts empty, and while
// it is empty addLayoutItems draws the previews with buildLayoutWidget.
ConfigTreeItem::PreviewRenderer& configtreeitemRenderer()
{
    static ConfigTreeItem::PreviewRenderer renderer;
    return renderer;
}

// What tells one filter from another: compared to find a refresh with nothing changed,
// and written into the preview cache's keys.
using ProfileFields = std::array<int, 7 + hmi::layout::LayoutProfile::scanSlotCount>;

// Seven single values come first, then the scan kinds from offset 7. A further single value needs
// the 7 in the array type and the offset in the copy raised together. A profile field left out
// here would go unnoticed by the refresh comparison and the preview keys.
ProfileFields configtreeitemProfileFields(const hmi::layout::LayoutProfile& profile)
{
    ProfileFields fields{profile.kind,         int(profile.groupA),        int(profile.groupB),
                         profile.scanCount,    int(profile.hasData),       int(profile.scanValueZero),
                         profile.encoderMode};
    std::copy(profile.scanKinds.cbegin(), profile.scanKinds.cend(), fields.begin() + 7);
    return fields;
}

// The colon after each number keeps neighbours apart: 1, 12 gives "1:12:" while 11, 2 gives
// "11:2:"; without it both would read "112".
QString configtreeitemFilterKey(const ProfileFields& fields)
{
    std::string key;
    for (int field : fields)
        key += std::to_string(field) + ':';
    return QString::fromLatin1(key.data(), int(key.size()));
}

// The layout files of a folder and of its immediate subfolders, as the library reads
// them, each with its size and time: a saved, renamed or deleted layout changes them.
QHash<QString, QString> configtreeitemFolderStamps(const QString& folder)
{
    QHash<QString, QString> stamps;
    if (!QFileInfo(folder).isDir())
        return stamps;
    // The dot stands for the folder itself, so that its own files go through the same loop as
    // those of the subfolders.
    QStringList directories{QStringLiteral(".")};
    directories += QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& directory : directories) {
        const QString dirPath = folder + QLatin1Char('/') + directory + QLatin1Char('/');
        const QFileInfoList files =
            QDir(dirPath).entryInfoList(QStringList{QLatin1String(hmi::layout::LayoutLibrary::fileNameFilter)},
                                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                        QDir::Name);
        for (const QFileInfo& info : files) {
            // The key must have the form addLayoutItems uses for its lookup, an absolute file
            // path; otherwise the stamp would not be found there.
            const QString path = QFileInfo(dirPath + info.fileName()).absoluteFilePath();
            // A file of 120 bytes gets "path|120|time". Saving it with another size or time gives
            // another stamp, which makes folderCache read the folder again and drop the old
            // pictures.
            stamps.insert(path, QStringLiteral("%1|%2|%3")
                                    .arg(path)
                                    .arg(info.size())
                                    .arg(info.lastModified().toMSecsSinceEpoch()));
        }
    }
    return stamps;
}

// The program's own layouts never change: one reading serves the trees of all files.
std::shared_ptr<hmi::layout::LayoutLibrary> configtreeitemResourceLibrary(const QString& folder)
{
    static QHash<QString, std::shared_ptr<hmi::layout::LayoutLibrary>> libraries;
    std::shared_ptr<hmi::layout::LayoutLibrary>& library = libraries[folder];
    if (!library)
        library = std::make_shared<hmi::layout::LayoutLibrary>(folder);
    return library;
}

} // namespace

// The order is the order shown. The "3D Views" row must stand before the rows placed under it,
// because the constructor uses m_views3DItem as their parent while it walks the table. Rows
// without a label make no entry there; they supply the icon for the probe, wedge and scan entries
// made from the model.
const ConfigTreeItem::EntryRow ConfigTreeItem::entryRows[] = {
    {SummaryItem, QT_TR_NOOP("Summary"), panel::summaryIcon, false, nullptr},
    {MeasurementItem, QT_TR_NOOP("Measurement"), panel::measurementIcon, false, nullptr},
    {GroupItem, QT_TR_NOOP("3D Views"), nullptr, false, &ConfigTreeItem::m_views3DItem},
    {OverallItem, QT_TR_NOOP("Overall"), panel::overallIcon, true, nullptr},
    {PartItem, QT_TR_NOOP("Part"), panel::partIcon, true, nullptr},
    {PlanItem, QT_TR_NOOP("Plan"), panel::planIcon, true, nullptr},
    {GeometryItem, QT_TR_NOOP("Geometry"), panel::geometryIcon, true, nullptr},
    {AcquisitionLayoutItem, QT_TR_NOOP("Acquisition Layout"), panel::acquisitionLayoutIcon, false,
     &ConfigTreeItem::m_acquisitionItem},
    {GroupItem, QT_TR_NOOP("Layout (MultiScan)"), nullptr, false, &ConfigTreeItem::m_multiScanItem},
    {ProbeItem, nullptr, panel::probeIcon, true, nullptr},
    {WedgeItem, nullptr, panel::wedgeIcon, true, nullptr},
    {ScanItem, nullptr, panel::scanIcon, true, nullptr},
};

// Takes effect for pictures drawn from now on; icons already in a folder cache are not drawn
// again.
void ConfigTreeItem::setPreviewRenderer(PreviewRenderer renderer)
{
    configtreeitemRenderer() = std::move(renderer);
}

ConfigTreeItem::ConfigTreeItem(const QString& fileId, QTreeWidgetItem* root) : m_fileId(fileId), m_root(root)
{
    m_fileItem = newEntry(nullptr, GroupItem, tr("New File"));
    for (const EntryRow& row : entryRows) {
        if (!row.label)
            continue;
        QTreeWidgetItem* item = newEntry(row.under3DViews ? m_views3DItem : m_fileItem, row.type, tr(row.label));
        if (row.kept)
            this->*row.kept = item;
    }
    m_root->addChild(m_fileItem);
    // Set as the last step under the lock. If the file is not open or a connection throws, it
    // stays false, the error is logged, and the branch keeps its fixed entries without the scan
    // rebuild.
    bool connected = false;
    try {
        ParamSysLocker locker;
        FileNode* node = file();
        if (!node || !node->config())
            throw Exception(QStringLiteral("no open file %1").arg(fileId), FileError);
        node->connectChanged(this, SLOT(slotFileNameChanged()));
        node->config()->scans()->connectChanged(this, SLOT(slotScanListChanged()));
        node->config()->probes()->connectChanged(this, SLOT(slotProbeListChanged()));
        // showFileName takes the tree lock again while this thread already holds it, so this
        // relies on the lock being nestable.
        slotFileNameChanged();
        connected = true;
    } catch (const Exception& e) {
        logError(QStringLiteral("Config not found in TreeConfigItem: %1").arg(e.message()));
    }
    // The layout folders are read and drawn without the tree lock.
    if (connected)
        slotScanListChanged();
}

ConfigTreeItem::~ConfigTreeItem() = default;

// The base path is a property of the application object and must be set before the first tree is
// built; without it the result is just "/db/layouts".
QString ConfigTreeItem::userLayoutsFolder()
{
    return qApp->property(hmi::ui::myFilesPathProperty).toString() + QStringLiteral("/db/layouts");
}

// Looked up by id on each call instead of being kept as a pointer. The result is null if the
// lookup gives nothing or a node of another type, so callers check it, and they hold the tree lock
// for as long as they use it.
FileNode* ConfigTreeItem::file() const
{
    return qobject_cast<FileNode*>(openFileNode(m_fileId));
}

QTreeWidgetItem* ConfigTreeItem::newEntry(QTreeWidgetItem* parent, int type, const QString& label,
                                          const QString& nodeId)
{
    // An entry made without a parent is filled before it joins the tree, which then hears of
    // it once instead of once for each text.
    auto* item = parent ? new QTreeWidgetItem(parent, type) : new QTreeWidgetItem(type);
    item->setText(LabelColumn, label);
    // Made once: the probe, wedge and scan entries are made again whenever they change.
    static const QHash<int, QIcon> icons = [] {
        QHash<int, QIcon> made;
        for (const EntryRow& row : entryRows) {
            if (row.icon)
                made.insert(row.type, QIcon(QString::fromLatin1(row.icon)));
        }
        return made;
    }();
    // Types without an icon in the table, such as the scan view entries, stay without one; layout
    // entries get their preview from addLayoutItems.
    const auto icon = icons.constFind(type);
    if (icon != icons.constEnd())
        item->setIcon(LabelColumn, *icon);
    item->setText(FileIdColumn, m_fileId);
    // Tests for null, not for empty: an empty but non-null id is still written to the column,
    // which refreshMultiScanLayouts depends on for its "no owner" entries.
    if (!nodeId.isNull())
        item->setText(NodeIdColumn, nodeId);
    // Drops the default flags for selecting and dragging, so a group can be expanded but not
    // picked.
    if (type == GroupItem)
        item->setFlags(Qt::ItemIsEnabled);
    return item;
}

void ConfigTreeItem::showFileName()
{
    ParamSysLocker locker;
    FileNode* node = file();
    const QString name = node ? node->value().fileName() : QString();
    m_fileItem->setText(LabelColumn, name.isEmpty() ? tr("New File") : name);
}

// Lists the entries the model calls for as plain texts under the lock, then compares them with
// those shown and replaces the whole set if anything differs. The order is each probe followed by
// its wedge, then the scans.
void ConfigTreeItem::rebuildModelEntries()
{
    struct ModelEntry
    {
        int type;
        QString label;
        QString nodeId;
    };
    QList<ModelEntry> wanted;
    {
        ParamSysLocker locker;
        FileNode* node = file();
        if (node && node->config()) {
            for (hmi::param::Param* element : node->config()->probes()->children()) {
                auto* probe = dynamic_cast<hmi::model::ProbeNode*>(element);
                if (!probe)
                    continue;
                wanted.append({ProbeItem, probe->label(), probe->objectName()});
                // A wedge replaced or removed changes the probe's wedge list, not the probe list.
                if (probe->wedgeList())
                    probe->wedgeList()->connectChanged(this, SLOT(slotProbeListChanged()));
                try {
                    hmi::model::WedgeNode* wedge = probe->wedge();
                    // The wedge entry carries the name of its probe, not its own; the item type is
                    // what tells the two entries apart.
                    wanted.append({WedgeItem, wedge->label(), probe->objectName()});
                } catch (const Exception&) {
                    // A probe without a wedge shows no wedge entry.
                }
            }
            for (hmi::param::Param* element : node->config()->scans()->children()) {
                if (auto* scan = dynamic_cast<hmi::model::ScanEntry*>(element))
                    wanted.append({ScanItem, scan->label(), scan->objectName()});
            }
        }
    }
    // Positions are collected because the same parent also holds the fixed entries, such as Part
    // and Plan, which must stay.
    QList<int> shown;
    for (int i = 0; i < m_views3DItem->childCount(); ++i) {
        const int type = m_views3DItem->child(i)->type();
        if (type == ProbeItem || type == WedgeItem || type == ScanItem)
            shown.append(i);
    }
    // Entries that are already as wanted stay, with their selection.
    bool same = shown.size() == wanted.size();
    for (int i = 0; same && i < shown.size(); ++i) {
        const QTreeWidgetItem* item = m_views3DItem->child(shown.at(i));
        same = item->type() == wanted.at(i).type && item->text(LabelColumn) == wanted.at(i).label
               && item->text(NodeIdColumn) == wanted.at(i).nodeId;
    }
    if (same)
        return;
    // From the back, so that the positions still to come remain right: with 4, 5 and 6, taking 4
    // first would move the old 5 to 4.
    for (int i = shown.size() - 1; i >= 0; --i)
        delete m_views3DItem->takeChild(shown.at(i));
    QList<QTreeWidgetItem*> items;
    for (const ModelEntry& entry : wanted)
        items.append(newEntry(nullptr, entry.type, entry.label, entry.nodeId));
    m_views3DItem->addChildren(items);
}

// Works in four steps: read the plans under the lock, sum up everything the entries depend on in
// builtFrom, stop early if that equals the last build, otherwise bring the groups into line and
// remember the new sum. The probe, wedge and scan entries are refreshed on both ways out.
void ConfigTreeItem::rebuildScanEntries()
{
    // What the items need is read under the lock; the layouts are read and drawn after it.
    struct ScanPlan
    {
        QString name;
        QString label;
        int kind;
        hmi::layout::LayoutProfile profile;
    };
    // Starts a new round of folder checks: the first folderCache call for a user folder looks at
    // the disk, later calls in this refresh reuse its answer.
    m_foldersChecked.clear();
    QList<ScanPlan> plans;
    bool usable = false;
    bool multiScan = false;
    hmi::layout::LayoutProfile fileProfile;
    {
        ParamSysLocker locker;
        FileNode* node = file();
        hmi::param::Param* scans = node && node->config() ? node->config()->scans() : nullptr;
        m_config = node ? node->config() : nullptr;
        // Without scans, data or a valid configuration no plans are made, so the steps below
        // remove the scan groups and hide the layout entries.
        usable = scans && node->hasData() && node->config()->isValid();
        if (usable) {
            const int encoderMode = int(node->config()->encoderSetup()->mode()->value());
            for (hmi::param::Param* element : scans->children()) {
                if (auto* scan = dynamic_cast<hmi::model::ScanEntry*>(element))
                    plans.append({scan->objectName(), scan->label(), scan->scanKindCode(),
                                  hmi::layout::LayoutLibrary::scanProfile(scan, encoderMode)});
            }
            // The inspection's own count of its scans decides, computed again first when
            // it is due.
            hmi::model::InspectionNode* inspection = node->config()->inspection();
            hmi::param::ForwardingParam* counted = inspection ? inspection->scanList() : nullptr;
            // A file with one scan gets no multi-scan layouts; two are the least that count.
            multiScan = counted && counted->value() > 1;
        }
        if (multiScan) {
            try {
                fileProfile = hmi::layout::layoutFilterForFile(m_fileId);
            } catch (const Exception& e) {
                // A failure here costs the multi-scan group alone; the groups of the single scans
                // are still built.
                logError(QStringLiteral("The layouts of %1 cannot be listed: %2").arg(m_fileId, e.message()));
                multiScan = false;
            }
        }
    }

    // The entries follow from the scans, their filters and the folders as last read: when
    // none of these changed, the entries stay as they are.
    BuiltFrom builtFrom;
    // The two flags come first because they decide what follows: the file profile is added only
    // when multiScan is set. Each plan then adds its kind and a fixed number of profile fields,
    // and two texts, so different inputs cannot run together into the same lists.
    builtFrom.numbers = {int(usable), int(multiScan)};
    const auto addProfile = [&builtFrom](const hmi::layout::LayoutProfile& profile) {
        const ProfileFields fields = configtreeitemProfileFields(profile);
        builtFrom.numbers.insert(builtFrom.numbers.end(), fields.cbegin(), fields.cend());
    };
    if (multiScan)
        addProfile(fileProfile);
    for (const ScanPlan& plan : plans) {
        builtFrom.texts << plan.name << plan.label;
        builtFrom.numbers.push_back(plan.kind);
        addProfile(plan.profile);
    }
    // The generations make a changed layout folder count as a change even when the scans are the
    // same. With no layouts to show, the folders are not read at all.
    if (usable || multiScan) {
        builtFrom.numbers.push_back(folderCache(userLayoutsFolder()).generation);
        builtFrom.numbers.push_back(folderCache(QLatin1String(standardLayoutsFolder)).generation);
    }
    if (m_builtFrom && builtFrom.texts == m_builtFrom->texts && builtFrom.numbers == m_builtFrom->numbers) {
        // Still needed here, because probes and wedges are not part of the comparison above.
        rebuildModelEntries();
        return;
    }
    // Forgotten before the first item is touched and set again after the last. If something throws
    // in between, the next refresh finds no earlier state and builds anew instead of taking a
    // half-built branch for current.
    m_builtFrom.reset();

    // A scan shows a group only while the file has data.
    QSet<QString> planned;
    for (const ScanPlan& plan : plans)
        planned.insert(plan.name);
    // Backwards, since removing an element shifts those after it. Deleting a group also takes it
    // out of the file entry and deletes its children.
    for (int i = m_scanItems.size() - 1; i >= 0; --i) {
        QTreeWidgetItem* group = m_scanItems.at(i);
        if (planned.contains(group->text(NodeIdColumn)))
            continue;
        m_scanItems.removeAt(i);
        delete group;
    }
    m_acquisitionItem->setHidden(!usable);
    for (const ScanPlan& plan : plans) {
        QTreeWidgetItem* group = nullptr;
        // Groups are matched by the scan's node name, not its label, so a renamed label updates
        // the existing group. That group keeps its place, even if the order of the scans has
        // changed.
        for (int i = m_scanItems.size() - 1; i >= 0 && !group; --i) {
            if (m_scanItems.at(i)->text(NodeIdColumn) == plan.name)
                group = m_scanItems.at(i);
        }
        if (group) {
            group->setText(LabelColumn, plan.label);
            deleteChildren(group);
        } else {
            // New groups follow the last scan group, or the multi-scan entry if there is none.
            // With five fixed entries directly under the file, the multi-scan one at 4, the first
            // scan group goes to 5 and the next to 6.
            QTreeWidgetItem* after = m_scanItems.isEmpty() ? m_multiScanItem : m_scanItems.last();
            group = new QTreeWidgetItem(GroupItem);
            group->setText(LabelColumn, plan.label);
            group->setText(FileIdColumn, m_fileId);
            group->setText(NodeIdColumn, plan.name);
            group->setFlags(Qt::ItemIsEnabled);
            m_fileItem->insertChild(m_fileItem->indexOfChild(after) + 1, group);
            m_scanItems.append(group);
        }
        addScanLayouts(plan.name, plan.kind, plan.profile, group);
    }
    refreshMultiScanLayouts(multiScan, fileProfile);
    // Stored after the layouts are in place and before the model entries, which make their own
    // comparison.
    m_builtFrom = std::make_unique<BuiltFrom>(std::move(builtFrom));
    rebuildModelEntries();
}

// The slots run from the event loop: what the model throws is logged there.
void ConfigTreeItem::slotFileNameChanged()
{
    try {
        showFileName();
    } catch (const Exception& e) {
        logCaught(QStringLiteral("ConfigTreeItem ") + m_fileId, "slotFileNameChanged", e);
    }
}

// Runs for the probe list and for the wedge list of each probe found, and leaves the scan groups
// and layouts alone.
void ConfigTreeItem::slotProbeListChanged()
{
    try {
        rebuildModelEntries();
    } catch (const Exception& e) {
        logCaught(QStringLiteral("ConfigTreeItem ") + m_fileId, "slotProbeListChanged", e);
    }
}

void ConfigTreeItem::slotScanListChanged()
{
    try {
        // Layout files changed on disk are noticed the next time this rebuild runs, since it
        // starts a new round of folder checks.
        rebuildScanEntries();
    } catch (const Exception& e) {
        logCaught(QStringLiteral("ConfigTreeItem ") + m_fileId, "slotScanListChanged", e);
    }
}

// Fills the group of layouts for the file as a whole, with the filter of the file instead of that
// of one scan. The old entries are deleted first even when the group is about to be hidden, so no
// outdated layouts stay behind it.
void ConfigTreeItem::refreshMultiScanLayouts(bool applicable, const hmi::layout::LayoutProfile& profile)
{
    deleteChildren(m_multiScanItem);
    m_multiScanItem->setHidden(!applicable);
    if (!applicable)
        return;
    // No owner, but an empty text in its column: the payloads tell the two apart.
    const QString noOwner = QLatin1String("");
    const QString filterKey = configtreeitemFilterKey(configtreeitemProfileFields(profile));
    QList<QTreeWidgetItem*> items;
    // The user header is left out when there is nothing to list under it, while the standard
    // header below is kept even when empty.
    addLayoutItems(items, profile, filterKey, userLayoutsFolder(), noOwner, translated("User Layouts"), false);
    addLayoutItems(items, profile, filterKey, QLatin1String(standardLayoutsFolder), noOwner,
                   translated("Standard Layouts"), true);
    m_multiScanItem->addChildren(items);
}

// Puts the plain views of the scan's kind first, then the user's layouts and the standard ones. A
// kind without rows in scanViewRows gets layouts only. The group must be empty on entry, as the
// items are added to whatever it holds.
void ConfigTreeItem::addScanLayouts(const QString& scanName, int scanKind, const hmi::layout::LayoutProfile& profile,
                                    QTreeWidgetItem* group)
{
    const QString filterKey = configtreeitemFilterKey(configtreeitemProfileFields(profile));
    QList<QTreeWidgetItem*> items;
    for (const ScanViewRow& row : scanViewRows) {
        if (row.scanKind == scanKind)
            items.append(newEntry(nullptr, row.type, translated(row.label), scanName));
    }
    addLayoutItems(items, profile, filterKey, userLayoutsFolder(), scanName, translated("User Layouts"), false);
    addLayoutItems(items, profile, filterKey, QLatin1String(standardLayoutsFolder), scanName,
                   translated("Standard Layouts"), true);
    group->addChildren(items);
}

// Gives the folder's library and previews, read again only when needed. The generation rises with
// each library put in place, and that number is what rebuildScanEntries compares.
ConfigTreeItem::FolderCache& ConfigTreeItem::folderCache(const QString& folder)
{
    FolderCache& cache = m_folders[folder];
    // A folder is looked at once per refresh; the program's own resources never change.
    const bool resources = folder.startsWith(QLatin1Char(':'));
    if (cache.library && (resources || m_foldersChecked.contains(folder)))
        return cache;
    if (resources) {
        // The library is shared with the trees of other files, but the generation and the previews
        // belong to this tree. As no stamps are taken, the previews of resources are not cleared
        // out.
        cache.library = configtreeitemResourceLibrary(folder);
        ++cache.generation;
        return cache;
    }
    m_foldersChecked.insert(folder);
    QHash<QString, QString> stamps = configtreeitemFolderStamps(folder);
    // The test for a library matters on the first call: a missing or empty folder has no stamps,
    // which equals the empty stamps of a new cache entry, and it would otherwise be left without a
    // library.
    if (!cache.library || cache.stamps != stamps) {
        cache.stamps = std::move(stamps);
        cache.library = std::make_shared<hmi::layout::LayoutLibrary>(folder);
        ++cache.generation;
        // The pictures of files that are still there as they were stay.
        const QSet<QString> current(cache.stamps.cbegin(), cache.stamps.cend());
        // A preview key is the file's stamp, a line break and the filter key; the part before the
        // break is compared with the current stamps. If a file goes from "a|120|5" to "a|130|9",
        // its pictures for every filter are dropped and those of other files stay.
        for (auto it = cache.previews.begin(); it != cache.previews.end();) {
            if (current.contains(it.key().section(QLatin1Char('\n'), 0, 0)))
                ++it;
            else
                it = cache.previews.erase(it);
        }
    }
    return cache;
}

void ConfigTreeItem::addLayoutItems(QList<QTreeWidgetItem*>& items, const hmi::layout::LayoutProfile& profile,
                                    const QString& filterKey, const QString& folder, const QString& ownerName,
                                    const QString& header, bool keepHeader)
{
    FolderCache& cache = folderCache(folder);
    // The filter is state inside the library, which serves several scans and, for resources,
    // several files. The matches must therefore be taken right after it is set, before anyone sets
    // another.
    cache.library->filter(profile);
    const QList<hmi::layout::HLayoutDoc> layouts = cache.library->matches();
    // The user's own files that are no layout are named under the header, each with
    // why, rather than left out without a word; the built-in ones are always read.
    const bool resources = folder.startsWith(QLatin1Char(':'));
    const QList<hmi::layout::RefusedLayoutFile> refused =
        resources ? QList<hmi::layout::RefusedLayoutFile>() : cache.library->refused();
    if (layouts.isEmpty() && refused.isEmpty() && !keepHeader)
        return;
    auto* headerItem = new QTreeWidgetItem(GroupItem);
    items.append(headerItem);
    headerItem->setText(LabelColumn, header);
    headerItem->setFlags(Qt::ItemIsEnabled);
    QFont font = headerItem->font(LabelColumn);
    font.setWeight(QFont::Bold);
    font.setUnderline(true);
    headerItem->setFont(LabelColumn, font);
    // One pixmap serves all the pictures: a QIcon holds an implicitly shared copy, which separates
    // when the next layout is painted.
    QPixmap picture(16, 16);
    for (const hmi::layout::HLayoutDoc& layout : layouts) {
        // A resource path is absolute already.
        const QString path = resources ? layout.path : QFileInfo(layout.path).absoluteFilePath();
        QTreeWidgetItem* item = newEntry(nullptr, LayoutFileItem, layout.name, ownerName);
        items.append(item);
        item->setText(LayoutPathColumn, path);
        item->setToolTip(LabelColumn, layout.description);
        // The filter key is included because one layout file can look different under each
        // profile. Resource files have no stamp, so for them the path itself takes its place.
        const QString key = cache.stamps.value(path, path) + QLatin1Char('\n') + filterKey;
        auto known = cache.previews.constFind(key);
        if (known == cache.previews.constEnd()) {
            if (configtreeitemRenderer())
                configtreeitemRenderer()(layout, m_config, &picture, hmi::lightPalette);
            else
                hmi::layout::buildLayoutWidget(layout, m_config, &picture, hmi::lightPalette, false);
            known = cache.previews.insert(key, QIcon(picture));
        }
        item->setIcon(LabelColumn, *known);
    }
    for (const hmi::layout::RefusedLayoutFile& file : refused) {
        // Made as a group entry without a layout path, so it is not taken for a layout file; the
        // reason for the refusal goes into the tooltip.
        auto* notice = new QTreeWidgetItem(GroupItem);
        items.append(notice);
        notice->setText(LabelColumn, tr("%1 (cannot be read)").arg(QFileInfo(file.path).fileName()));
        notice->setToolTip(LabelColumn, tr("%1 is offered as no layout: %2").arg(QFileInfo(file.path).absoluteFilePath(), file.reason));
        // Shown, never picked or dragged.
        notice->setFlags(Qt::NoItemFlags);
    }
}

} // namespace hmi::widgets

#include "widgets/configtreeitem.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/palettetheme.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutlibrary.h"
#include "layout/layoutsheetwidget.h"
#include "model/config/encodersetupnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/wedgenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"
#include "ui/branding.h"
#include "widgets/panelconstants.h"
#include "widgets/propertypaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QTreeWidgetItem>

#include <algorithm>

namespace hmi::widgets {

using hmi::model::FileNode;
using hmi::param::ParamSysLocker;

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

const char ConfigTreeItem::standardLayoutsFolder[] = ":/layouts";

namespace {

void deleteChildren(QTreeWidgetItem* item)
{
    qDeleteAll(item->takeChildren());
}

QString translated(const char* text)
{
    return QCoreApplication::translate("hmi::widgets::ConfigTreeItem", text);
}

} // namespace

ConfigTreeItem::ConfigTreeItem(const QString& fileId, QTreeWidgetItem* root) : m_fileId(fileId), m_root(root)
{
    m_fileItem = newEntry(m_root, GroupItem, tr("New File"));
    newEntry(m_fileItem, SummaryItem, tr("Summary"));
    newEntry(m_fileItem, MeasurementItem, tr("Measurement"));
    m_views3DItem = newEntry(m_fileItem, GroupItem, tr("3D Views"));
    newEntry(m_views3DItem, OverallItem, tr("Overall"));
    newEntry(m_views3DItem, PartItem, tr("Part"));
    newEntry(m_views3DItem, PlanItem, tr("Plan"));
    newEntry(m_views3DItem, GeometryItem, tr("Geometry"));
    m_acquisitionItem = newEntry(m_fileItem, AcquisitionLayoutItem, tr("Acquisition Layout"));
    m_multiScanItem = newEntry(m_fileItem, GroupItem, tr("Layout (MultiScan)"));
    try {
        ParamSysLocker locker;
        FileNode* node = file();
        if (!node || !node->config())
            throw Exception(QStringLiteral("no open file %1").arg(fileId), FileError);
        node->connectChanged(this, SLOT(slotFileNameChanged()));
        node->config()->scans()->connectChanged(this, SLOT(slotScanListChanged()));
        node->config()->probes()->connectChanged(this, SLOT(slotProbeListChanged()));
        slotFileNameChanged();
        slotScanListChanged();
    } catch (const Exception& e) {
        logError(QStringLiteral("Config not found in TreeConfigItem: %1").arg(e.message()));
    }
}

ConfigTreeItem::~ConfigTreeItem() = default;

QString ConfigTreeItem::userLayoutsFolder()
{
    return qApp->property(hmi::ui::myFilesPathProperty).toString() + QStringLiteral("/db/layouts");
}

FileNode* ConfigTreeItem::file() const
{
    return qobject_cast<FileNode*>(openFileNode(m_fileId));
}

namespace {

// The icon of each kind of entry; groups, headers, views and layouts have none.
struct ConfigTreeIconRow
{
    int type;
    const char* icon;
};
constexpr ConfigTreeIconRow configtreeitemIcons[] = {
    {SummaryItem, panel::summaryIcon},     {MeasurementItem, panel::measurementIcon},
    {OverallItem, panel::overallIcon},     {PartItem, panel::partIcon},
    {PlanItem, panel::planIcon},           {GeometryItem, panel::geometryIcon},
    {AcquisitionLayoutItem, panel::acquisitionLayoutIcon},
    {ProbeItem, panel::probeIcon},         {WedgeItem, panel::wedgeIcon},
    {ScanItem, panel::scanIcon}};

} // namespace

QTreeWidgetItem* ConfigTreeItem::newEntry(QTreeWidgetItem* parent, int type, const QString& label,
                                          const QString& nodeId)
{
    auto* item = new QTreeWidgetItem(parent, type);
    item->setText(LabelColumn, label);
    for (const ConfigTreeIconRow& row : configtreeitemIcons) {
        if (row.type == type)
            item->setIcon(LabelColumn, QIcon(QString::fromLatin1(row.icon)));
    }
    item->setText(FileIdColumn, m_fileId);
    if (!nodeId.isNull())
        item->setText(NodeIdColumn, nodeId);
    if (type == GroupItem)
        item->setFlags(Qt::ItemIsEnabled);
    return item;
}

void ConfigTreeItem::slotFileNameChanged()
{
    ParamSysLocker locker;
    FileNode* node = file();
    const QString name = node ? node->value().fileName() : QString();
    m_fileItem->setText(LabelColumn, name.isEmpty() ? tr("New File") : name);
}

void ConfigTreeItem::slotProbeListChanged()
{
    for (int i = m_views3DItem->childCount() - 1; i >= 0; --i) {
        const int type = m_views3DItem->child(i)->type();
        if (type == ProbeItem || type == WedgeItem || type == ScanItem)
            delete m_views3DItem->takeChild(i);
    }
    ParamSysLocker locker;
    FileNode* node = file();
    if (!node || !node->config())
        return;
    for (hmi::param::Param* element : node->config()->probes()->children()) {
        auto* probe = dynamic_cast<hmi::model::ProbeNode*>(element);
        if (!probe)
            continue;
        newEntry(m_views3DItem, ProbeItem, probe->label(), probe->objectName());
        try {
            hmi::model::WedgeNode* wedge = probe->wedge();
            newEntry(m_views3DItem, WedgeItem, wedge->label(), probe->objectName());
        } catch (const Exception&) {
            // A probe without a wedge shows no wedge entry.
        }
    }
    for (hmi::param::Param* element : node->config()->scans()->children()) {
        if (auto* scan = dynamic_cast<hmi::model::ScanEntry*>(element))
            newEntry(m_views3DItem, ScanItem, scan->label(), scan->objectName());
    }
}

void ConfigTreeItem::slotScanListChanged()
{
    {
        ParamSysLocker locker;
        FileNode* node = file();
        hmi::param::Param* scans = node && node->config() ? node->config()->scans() : nullptr;
        for (int i = m_scanItems.size() - 1; i >= 0; --i) {
            QTreeWidgetItem* group = m_scanItems.at(i);
            if (scans && scans->tryChild(group->text(NodeIdColumn)))
                continue;
            m_scanItems.removeAt(i);
            delete group;
        }
        const bool usable = node && node->config() && node->hasData() && node->config()->isValid();
        m_acquisitionItem->setHidden(!usable);
        if (usable) {
            for (hmi::param::Param* element : scans->children()) {
                auto* scan = dynamic_cast<hmi::model::ScanEntry*>(element);
                if (!scan)
                    continue;
                QTreeWidgetItem* group = nullptr;
                for (int i = m_scanItems.size() - 1; i >= 0 && !group; --i) {
                    if (m_scanItems.at(i)->text(NodeIdColumn) == scan->objectName())
                        group = m_scanItems.at(i);
                }
                if (group) {
                    group->setText(LabelColumn, scan->label());
                    deleteChildren(group);
                } else {
                    QTreeWidgetItem* after = m_scanItems.isEmpty() ? m_multiScanItem : m_scanItems.last();
                    group = new QTreeWidgetItem(GroupItem);
                    group->setText(LabelColumn, scan->label());
                    group->setText(FileIdColumn, m_fileId);
                    group->setText(NodeIdColumn, scan->objectName());
                    group->setFlags(Qt::ItemIsEnabled);
                    m_fileItem->insertChild(m_fileItem->indexOfChild(after) + 1, group);
                    m_scanItems.append(group);
                }
                addScanLayouts(node, scan, group);
            }
        }
        refreshMultiScanLayouts(node);
    }
    slotProbeListChanged();
}

void ConfigTreeItem::refreshMultiScanLayouts(FileNode* node)
{
    deleteChildren(m_multiScanItem);
    const bool applicable = node && node->config() && node->hasData() && node->config()->isValid()
        && node->config()->scans()->elementCount() > 1;
    m_multiScanItem->setHidden(!applicable);
    if (!applicable)
        return;
    hmi::layout::LayoutProfile profile;
    try {
        profile = hmi::layout::layoutFilterForFile(m_fileId);
    } catch (const Exception& e) {
        logError(QStringLiteral("The layouts of %1 cannot be listed: %2").arg(m_fileId, e.message()));
        m_multiScanItem->setHidden(true);
        return;
    }
    // No owner, but an empty text in its column: the payloads tell the two apart.
    const QString noOwner = QLatin1String("");
    addLayoutItems(m_multiScanItem, profile, userLayoutsFolder(), noOwner, translated("User Layouts"), false);
    addLayoutItems(m_multiScanItem, profile, QLatin1String(standardLayoutsFolder), noOwner,
                   translated("Standard Layouts"), true);
}

void ConfigTreeItem::addScanLayouts(FileNode* node, hmi::model::ScanEntry* scan, QTreeWidgetItem* group)
{
    if (!node->hasData() || !node->config()->isValid())
        return;
    const int kind = scan->scanKindCode();
    for (const ScanViewRow& row : scanViewRows) {
        if (row.scanKind == kind)
            newEntry(group, row.type, translated(row.label), scan->objectName());
    }
    const int encoderMode = int(node->config()->encoderSetup()->mode()->value());
    const hmi::layout::LayoutProfile profile = hmi::layout::LayoutLibrary::scanProfile(scan, encoderMode);
    addLayoutItems(group, profile, userLayoutsFolder(), scan->objectName(), translated("User Layouts"), false);
    addLayoutItems(group, profile, QLatin1String(standardLayoutsFolder), scan->objectName(),
                   translated("Standard Layouts"), true);
}

void ConfigTreeItem::addLayoutItems(QTreeWidgetItem* parent, const hmi::layout::LayoutProfile& profile,
                                    const QString& folder, const QString& ownerName, const QString& header,
                                    bool keepHeader)
{
    hmi::layout::LayoutLibrary library(folder);
    library.filter(profile);
    const QList<hmi::layout::HLayoutDoc>& layouts = library.matches();
    if (layouts.isEmpty() && !keepHeader)
        return;
    hmi::model::ConfigNode* config = nullptr;
    {
        ParamSysLocker locker;
        FileNode* node = file();
        config = node ? node->config() : nullptr;
    }
    auto* headerItem = new QTreeWidgetItem(parent, GroupItem);
    headerItem->setText(LabelColumn, header);
    headerItem->setFlags(Qt::ItemIsEnabled);
    QFont font = headerItem->font(LabelColumn);
    font.setWeight(QFont::Bold);
    font.setUnderline(true);
    headerItem->setFont(LabelColumn, font);
    QPixmap icon(16, 16);
    for (const hmi::layout::HLayoutDoc& layout : layouts) {
        QTreeWidgetItem* item = newEntry(parent, LayoutFileItem, layout.name, ownerName);
        item->setText(LayoutPathColumn, QFileInfo(layout.path).absoluteFilePath());
        item->setToolTip(LabelColumn, layout.description);
        hmi::layout::buildLayoutWidget(layout, config, &icon, hmi::lightPalette, false);
        item->setIcon(LabelColumn, QIcon(icon));
    }
}

} // namespace hmi::widgets

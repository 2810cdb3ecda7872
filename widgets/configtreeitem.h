#pragma once
// The entries of a file's views and extractions tree: what the user can drag from the
// configuration panel into a sheet. The builder owns no widget; it fills the items below
// a root item it is given (a tree's invisible root) and keeps them in step with the
// file's configuration and the two layout folders.
//
//     auto* builder = new ConfigTreeItem(fileId, tree->invisibleRootItem());
//     connect(tree, &Tree::refreshLayoutList, builder, &ConfigTreeItem::slotScanListChanged);
//
// Every entry tells its kind by its QTreeWidgetItem type (ConfigItemType) and carries
// its data in the columns of ConfigItemColumn. GUI thread only; the model is read under
// the tree lock, and the layout folders are read and the previews drawn after it is
// released. Previews are kept by folder, layout file and filter; a refresh that finds the
// scans and the folders as they were keeps its entries and draws nothing. The built-in
// layouts are read once for the trees of all files.

#include "layout/layoutlibrary.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QTreeWidgetItem;

class QPalette;
class QPixmap;

namespace hmi::model {
class ConfigNode;
class FileNode;
class ScanEntry;
} // namespace hmi::model

namespace hmi::widgets {

// The type numbers of the entries; the drag payloads are chosen by them. Groups and
// headers are of type 0.
enum ConfigItemType {
    GroupItem = 0,
    ProbeItem = 1555,
    ScanItem = 1556,
    PartItem = 1557,
    PlanItem = 1558,
    // The default views of one scan.
    ScanViewPhasedArray0 = 1559,
    ScanViewPhasedArray1 = 1560,
    ScanViewAscan = 1561,
    ScanViewBscan0 = 1562,
    ScanViewBscan1 = 1563,
    ScanViewTofd = 1564,
    LayoutFileItem = 1565,
    AcquisitionLayoutItem = 1566,
    OverallItem = 1567,
    MeasurementItem = 1568,
    SummaryItem = 1569,
    WedgeItem = 1570,
    GeometryItem = 1571
};

enum ConfigItemColumn {
    LabelColumn = 0,
    // The id of the open file: the name of its node under "files".
    FileIdColumn = 1,
    // The probe's, the scan's or the layout owner's node name (a wedge entry names its
    // probe; a layout below the multi-scan group names nobody).
    NodeIdColumn = 2,
    // The absolute path of a layout file.
    LayoutPathColumn = 3
};

// The default views a scan of each kind offers, in their order in its group.
struct ScanViewRow
{
    int scanKind;
    ConfigItemType type;
    const char* label;
};
extern const ScanViewRow scanViewRows[10];

class ConfigTreeItem : public QObject
{
    Q_OBJECT
public:
    ConfigTreeItem(const QString& fileId, QTreeWidgetItem* root);
    // The items belong to the tree; the builder deletes only those it removes itself.
    ~ConfigTreeItem() override;

    QString fileId() const { return m_fileId; }
    // The entry named after the file, under which everything else lies.
    QTreeWidgetItem* fileItem() const { return m_fileItem; }
    QTreeWidgetItem* views3DItem() const { return m_views3DItem; }
    QTreeWidgetItem* acquisitionItem() const { return m_acquisitionItem; }
    QTreeWidgetItem* multiScanItem() const { return m_multiScanItem; }
    // One group per scan of a file with data, in the order they were made.
    const QList<QTreeWidgetItem*>& scanItems() const { return m_scanItems; }

    // "MyFilesPath" + "/db/layouts": the user's own layouts.
    static QString userLayoutsFolder();
    // The layouts built into the program.
    static const char standardLayoutsFolder[];

    // How a preview is drawn: buildLayoutWidget unless a test wraps it.
    using PreviewRenderer = std::function<void(const hmi::layout::HLayoutDoc& layout, hmi::model::ConfigNode* config,
                                               QPixmap* target, const QPalette& palette)>;
    static void setPreviewRenderer(PreviewRenderer renderer);

public slots:
    void slotFileNameChanged();
    // Also run whenever the tree is asked to refresh its layout lists.
    void slotScanListChanged();
    void slotProbeListChanged();

private:
    // The fixed entries in their order, with their labels and icons; the probe, wedge and
    // scan rows give only their icons.
    struct EntryRow
    {
        int type;
        const char* label;
        const char* icon;
        bool under3DViews;
        // Where the builder keeps the entry, or null.
        QTreeWidgetItem* ConfigTreeItem::*kept;
    };
    static const EntryRow entryRows[];

    // One folder's layouts as last read, and the pictures drawn of them by layout file
    // (path, size and time) and filter.
    struct FolderCache
    {
        // Each layout file's path, size and time, by path.
        QHash<QString, QString> stamps;
        std::shared_ptr<hmi::layout::LayoutLibrary> library;
        QHash<QString, QIcon> previews;
        // Counts the readings of the folder: a refresh that finds it unchanged keeps its entries.
        int generation = 0;
    };

    hmi::model::FileNode* file() const;
    // The work of the three slots, which log what it throws.
    void showFileName();
    void rebuildModelEntries();
    void rebuildScanEntries();
    void refreshMultiScanLayouts(bool applicable, const hmi::layout::LayoutProfile& profile);
    void addScanLayouts(const QString& scanName, int scanKind, const hmi::layout::LayoutProfile& profile,
                        QTreeWidgetItem* group);
    // The layouts of one folder that fit the profile, by name, each with its picture as
    // icon, after a header row that is left out when none follows and keepHeader is false:
    // appended to items, without a parent yet. filterKey tells the profile's pictures
    // apart. Runs without the tree lock.
    void addLayoutItems(QList<QTreeWidgetItem*>& items, const hmi::layout::LayoutProfile& profile,
                        const QString& filterKey, const QString& folder, const QString& ownerName,
                        const QString& header, bool keepHeader);
    // The folder's layouts, read again only when its files changed.
    FolderCache& folderCache(const QString& folder);
    QTreeWidgetItem* newEntry(QTreeWidgetItem* parent, int type, const QString& label,
                              const QString& nodeId = QString());

    QString m_fileId;
    QTreeWidgetItem* m_root;
    QTreeWidgetItem* m_fileItem = nullptr;
    QTreeWidgetItem* m_views3DItem = nullptr;
    QTreeWidgetItem* m_acquisitionItem = nullptr;
    QTreeWidgetItem* m_multiScanItem = nullptr;
    QList<QTreeWidgetItem*> m_scanItems;
    // Read under the lock for the previews drawn after it.
    QPointer<hmi::model::ConfigNode> m_config;
    QHash<QString, FolderCache> m_folders;
    // The folders whose files were looked at in the running refresh.
    QSet<QString> m_foldersChecked;
    // What the scan groups and the multi-scan group were last built from; null when they
    // must be built again.
    struct BuiltFrom
    {
        QStringList texts;
        std::vector<int> numbers;
    };
    std::unique_ptr<BuiltFrom> m_builtFrom;
};

} // namespace hmi::widgets

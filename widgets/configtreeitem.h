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
// the tree lock.

#include <QList>
#include <QObject>
#include <QString>

class QTreeWidgetItem;

namespace hmi::model {
class FileNode;
class ScanEntry;
} // namespace hmi::model

namespace hmi::layout {
struct LayoutProfile;
}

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

public slots:
    void slotFileNameChanged();
    // Also run whenever the tree is asked to refresh its layout lists.
    void slotScanListChanged();
    void slotProbeListChanged();

private:
    hmi::model::FileNode* file() const;
    void refreshMultiScanLayouts(hmi::model::FileNode* file);
    void addScanLayouts(hmi::model::FileNode* file, hmi::model::ScanEntry* scan, QTreeWidgetItem* group);
    // The layouts of one folder that fit the profile, by name, each with its picture as
    // icon, after a header row that is dropped again when none follows and keepHeader is
    // false.
    void addLayoutItems(QTreeWidgetItem* parent, const hmi::layout::LayoutProfile& profile, const QString& folder,
                        const QString& ownerName, const QString& header, bool keepHeader);
    QTreeWidgetItem* newEntry(QTreeWidgetItem* parent, int type, const QString& label,
                              const QString& nodeId = QString());

    QString m_fileId;
    QTreeWidgetItem* m_root;
    QTreeWidgetItem* m_fileItem = nullptr;
    QTreeWidgetItem* m_views3DItem = nullptr;
    QTreeWidgetItem* m_acquisitionItem = nullptr;
    QTreeWidgetItem* m_multiScanItem = nullptr;
    QList<QTreeWidgetItem*> m_scanItems;
};

} // namespace hmi::widgets

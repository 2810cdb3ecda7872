// The entries of the views tree: the fixed entries and the probe, wedge and scan entries
// of a file, what a file without data hides, the scans' default views and the layouts of
// the user's folder, and the rebuild when the scan list changes.

#include "layouttreetesting.h"

#include "widgets/configtreeitem.h"

#include "layout/layoutsheetwidget.h"
#include "model/config/wedgenode.h"

#include <QApplication>
#include <QFile>
#include <QTreeWidget>

using namespace layouttreetest;
using namespace hmi::widgets;

// Each test builds a ConfigTreeItem on a bare QTreeWidget for a file of the fixture and compares
// the entries as "type:label" strings, so a wrong type fails as well as a wrong text. Changes are
// made under the tree lock, in a scope that ends before the check. The tests then either wait with
// QTRY_COMPARE for the builder to notice by itself, or call slotScanListChanged to refresh at
// once.
class TestConfigTreeItem : public Fixture
{
    Q_OBJECT

    QString userLayouts() const { return ConfigTreeItem::userLayoutsFolder(); }

private slots:
    // Qt Test runs this before each test function. It hides the slot of the base class, which
    // therefore has to be called by name. The property belongs to the application object and
    // outlives a test, so it is set anew to a folder inside the current m_directory.
    void init()
    {
        Fixture::init();
        qApp->setProperty(hmi::ui::myFilesPathProperty, m_directory->filePath(QStringLiteral("My Files")));
    }

    // Compares the whole tree of a file without data: labels, order, node ids, file ids and icons.
    // The expected probe, wedge and scan entries are read from the configuration, so the test does
    // not depend on which probes a new file has.
    void fileWithoutDataShowsItsModelEntries()
    {
        FileNode* file = addFile();
        setScanKinds(file, {0});
        QTreeWidget tree;
        ConfigTreeItem builder(file->objectName(), tree.invisibleRootItem());
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* top = builder.fileItem();
        QCOMPARE(top->text(LabelColumn), QStringLiteral("New File"));
        // entryList reads one level only, and it lists hidden entries too. That is why the last
        // two groups appear here although the next checks want them hidden, and why the 3D entries
        // are compared on their own.
        QCOMPARE(entryList(top), (QStringList{"1569:Summary", "1568:Measurement", "0:3D Views",
                                              "1566:Acquisition Layout", "0:Layout (MultiScan)"}));
        QVERIFY(builder.acquisitionItem()->isHidden());
        QVERIFY(builder.multiScanItem()->isHidden());
        QVERIFY(builder.scanItems().isEmpty());

        QTreeWidgetItem* views3D = builder.views3DItem();
        QStringList expected{"1567:Overall", "1557:Part", "1558:Plan", "1571:Geometry"};
        QStringList nodeIds;
        {
            ParamSysLocker locker;
            for (Param* probe : file->config()->probes()->children()) {
                expected << QStringLiteral("1555:%1").arg(probe->label());
                nodeIds << probe->objectName();
                auto* wedge = static_cast<hmi::model::ProbeNode*>(probe)->wedge();
                expected << QStringLiteral("1570:%1").arg(wedge->label());
                // A wedge's entry carries the id of its probe, not of the wedge, so the same id is
                // added twice.
                nodeIds << probe->objectName();
            }
            expected << QStringLiteral("1556:%1").arg(file->config()->scans()->childAt(0)->label());
            nodeIds << scanName(file, 0);
        }
        // One probe gives two ids and the scan a third. With fewer, the loop below would pass
        // without having looked at a probe.
        QVERIFY(nodeIds.size() >= 3);
        QCOMPARE(entryList(views3D), expected);
        // The four fixed entries have no id in the list: child 4 is the first probe and takes id
        // 0, child 5 its wedge with id 1.
        for (int i = 4; i < views3D->childCount(); ++i)
            QCOMPARE(views3D->child(i)->text(NodeIdColumn), nodeIds.at(i - 4));
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            if ((*it)->type() != GroupItem)
                QCOMPARE((*it)->text(FileIdColumn), file->objectName());
        }
        // The model entries carry their icons (resources of the library); groups none.
        const QHash<int, QString> icons{{SummaryItem, "code"}, {MeasurementItem, "measurement"},
                                        {OverallItem, "3dcubes"}, {PartItem, "part"},
                                        {PlanItem, "encode"}, {GeometryItem, "geometry"},
                                        {AcquisitionLayoutItem, "device"}, {ProbeItem, "probe"},
                                        {WedgeItem, "wedge"}, {ScanItem, "scan"}};
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            const QIcon icon = (*it)->icon(LabelColumn);
            // Checks both directions: a type in the table must have an icon, and a type outside it
            // must have none.
            QCOMPARE(!icon.isNull(), icons.contains((*it)->type()));
            if (icons.contains((*it)->type())) {
                const QImage shown = icon.pixmap(16, 16).toImage();
                // Images of different formats can compare as unequal, so the resource is converted
                // to the format the pixmap came back in.
                QCOMPARE(shown, QImage(QStringLiteral(":/icons/tabs/%1.png").arg(icons.value((*it)->type())))
                                    .convertToFormat(shown.format()));
            }
        }

        // The file's entry takes the file's name once it has one.
        {
            ParamSysLocker locker(false);
            file->setValue(QFileInfo(pathOf(QStringLiteral("named.vlcfg"))));
        }
        // Retried while events are processed, as the new name need not be in the entry when the
        // lock is released.
        QTRY_COMPARE(top->text(LabelColumn), QStringLiteral("named.vlcfg"));
    }

    // Covers the layouts as they are read from disk. All files are written before the builder is
    // made, since its constructor fills the tree. The expected lists also fix the positions the
    // later child(n) calls rely on: 0 to 2 are the default views, 3 the header, 4 and 5 the
    // layouts, 6 the unreadable file and 7 the standard header.
    void fileWithDataListsScanViewsAndLayouts()
    {
        FileNode* file = addFile();
        setScanKinds(file, {0, 1});
        setHasData(file, true);
        // One scan index makes a single-scan layout and two make a multi-scan one, which decides
        // the group a file is expected in. The description "z" comes back as the tooltip.
        writeLayout(userLayouts() + QStringLiteral("/zeta.xml"), QStringLiteral("Zeta"), {0}, QStringLiteral("z"));
        writeLayout(userLayouts() + QStringLiteral("/alpha.xml"), QStringLiteral("alpha"), {0});
        writeLayout(userLayouts() + QStringLiteral("/two.xml"), QStringLiteral("Two scans"), {0, 1});
        // The folder's name starts with the full path of the user's folder, so a plain comparison
        // of path beginnings would wrongly list this file.
        writeLayout(userLayouts() + QStringLiteral("2/beside.xml"), QStringLiteral("Beside"), {0});
        QFile junk(userLayouts() + QStringLiteral("/junk.xml"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Well-formed XML with a foreign root element: the file opens and parses but is no layout.
        // The tooltip is expected to name that element.
        junk.write("<notalayout/>");
        junk.close();

        QTreeWidget tree;
        ConfigTreeItem builder(file->objectName(), tree.invisibleRootItem());
        QVERIFY(!builder.acquisitionItem()->isHidden());
        QVERIFY(!builder.multiScanItem()->isHidden());
        QCOMPARE(builder.scanItems().size(), 2);
        QTreeWidgetItem* top = builder.fileItem();
        // The scan groups follow the multi-scan group.
        QCOMPARE(top->indexOfChild(builder.scanItems().at(0)), top->indexOfChild(builder.multiScanItem()) + 1);
        QCOMPARE(top->indexOfChild(builder.scanItems().at(1)), top->indexOfChild(builder.multiScanItem()) + 2);

        // The single-scan layouts of the user's own folder only, by name in code-unit order
        // (upper case first), the file that is no layout named after them, then the
        // standard ones.
        QTreeWidgetItem* first = builder.scanItems().at(0);
        QCOMPARE(first->text(NodeIdColumn), scanName(file, 0));
        QCOMPARE(entryList(first), (QStringList{"1559:Phased Array", "1561:A-Scan", "1562:B-Scan", "0:User Layouts",
                                                "1565:Zeta", "1565:alpha", "0:junk.xml (cannot be read)",
                                                "0:Standard Layouts"}));
        // It says why, and cannot be picked or dragged.
        QTreeWidgetItem* junkEntry = first->child(6);
        QCOMPARE(junkEntry->flags(), Qt::NoItemFlags);
        QVERIFY2(junkEntry->toolTip(LabelColumn).contains(QStringLiteral("junk.xml"))
                     && junkEntry->toolTip(LabelColumn).contains(QStringLiteral("notalayout")),
                 qPrintable(junkEntry->toolTip(LabelColumn)));
        QTreeWidgetItem* zeta = first->child(4);
        const QString zetaPath = QFileInfo(userLayouts() + QStringLiteral("/zeta.xml")).absoluteFilePath();
        QCOMPARE(zeta->text(LayoutPathColumn), zetaPath);
        QCOMPARE(zeta->text(NodeIdColumn), scanName(file, 0));
        QCOMPARE(zeta->toolTip(LabelColumn), QStringLiteral("z"));
        // The header is enabled but not selectable, and its underlined font sets it apart from the
        // layouts.
        QCOMPARE(first->child(3)->flags(), Qt::ItemIsEnabled);
        QVERIFY(first->child(3)->font(LabelColumn).underline());

        // Each layout shows its picture as icon.
        const QImage icon = zeta->icon(LabelColumn).pixmap(16, 16).toImage();
        QCOMPARE(icon.size(), QSize(16, 16));
        // A pixel at the top edge differs from one in the middle, so the picture is not a single
        // flat colour.
        QVERIFY(icon.pixel(8, 0) != icon.pixel(8, 8));

        // Kinds 0 and 1 take the same layouts.
        QCOMPARE(entryList(builder.scanItems().at(1)),
                 (QStringList{"1560:Phased Array", "1561:A-Scan", "1563:B-Scan", "0:User Layouts", "1565:Zeta",
                              "1565:alpha", "0:junk.xml (cannot be read)", "0:Standard Layouts"}));
        // The unreadable file is expected here as well as under both scans, while the single-scan
        // layouts are not.
        QCOMPARE(entryList(builder.multiScanItem()),
                 (QStringList{"0:User Layouts", "1565:Two scans", "0:junk.xml (cannot be read)", "0:Standard Layouts"}));
        const QString owner = builder.multiScanItem()->child(1)->text(NodeIdColumn);
        // A column that was not set reads as a null string, so this tells an id written as empty
        // from one left out.
        QVERIFY(owner.isEmpty() && !owner.isNull());
    }

    // Writes no layout file at all. The header of the user's layouts must then be missing, not
    // stand there without entries, while the standard header stays.
    void noUserLayoutDropsItsHeader()
    {
        FileNode* file = addFile();
        setScanKinds(file, {1});
        setHasData(file, true);
        QTreeWidget tree;
        ConfigTreeItem builder(file->objectName(), tree.invisibleRootItem());
        // One scan: no multi-scan layouts.
        QVERIFY(builder.multiScanItem()->isHidden());
        QCOMPARE(entryList(builder.scanItems().at(0)),
                 (QStringList{"1560:Phased Array", "1561:A-Scan", "1563:B-Scan", "0:Standard Layouts"}));
    }

    // The first scan has kind 3 and the second kind 0, so the same two layout files are offered to
    // a scan that takes them and to one that does not. The layout for two scans also matches the
    // file's number of scans, which leaves the kinds as the reason for its absence.
    void layoutsFitTheirScanKinds()
    {
        FileNode* file = addFile();
        setScanKinds(file, {3, 0});
        setHasData(file, true);
        writeLayout(userLayouts() + QStringLiteral("/sector.xml"), QStringLiteral("Sector"), {0});
        writeLayout(userLayouts() + QStringLiteral("/two.xml"), QStringLiteral("Two sectors"), {0, 1});
        QTreeWidget tree;
        ConfigTreeItem builder(file->objectName(), tree.invisibleRootItem());
        // A TOFD scan takes no sector layout; the phased-array scan does; two scans of
        // which one is TOFD take no layout of two sector views.
        QCOMPARE(entryList(builder.scanItems().at(0)), (QStringList{"1561:A-Scan", "1564:TOFD", "0:Standard Layouts"}));
        // mid(3) skips the three default views, which this test does not look at for the second
        // scan.
        QCOMPARE(entryList(builder.scanItems().at(1)).mid(3),
                 (QStringList{"0:User Layouts", "1565:Sector", "0:Standard Layouts"}));
        QCOMPARE(entryList(builder.multiScanItem()), QStringList{"0:Standard Layouts"});
    }

    // Changes the scan list in both directions without calling the builder, so it passes only if
    // the builder follows the list by itself.
    void scanListChangeRebuildsTheEntries()
    {
        FileNode* file = addFile();
        setScanKinds(file, {0, 2});
        setHasData(file, true);
        QTreeWidget tree;
        ConfigTreeItem builder(file->objectName(), tree.invisibleRootItem());
        QCOMPARE(builder.scanItems().size(), 2);
        const QString kept = scanName(file, 0);
        QTreeWidgetItem* keptGroup = builder.scanItems().at(0);
        // Expansion belongs to the item in the tree. A group that was deleted and built again
        // would come back collapsed.
        keptGroup->setExpanded(true);
        {
            ParamSysLocker locker(false);
            ScanListNode* scans = file->config()->scans();
            scans->removeElement(scans->childAt(1));
        }
        QTRY_COMPARE(builder.scanItems().size(), 1);
        // The remaining scan keeps its group, its place and its expansion.
        QCOMPARE(builder.scanItems().at(0), keptGroup);
        QVERIFY(keptGroup->isExpanded());
        QCOMPARE(keptGroup->text(NodeIdColumn), kept);
        const QStringList views3D = entryList(builder.views3DItem());
        // The 3D views hold one entry per scan, so they have to shrink and grow along with the
        // groups.
        QCOMPARE(views3D.filter(QRegularExpression(QStringLiteral("^1556:"))).size(), 1);

        {
            ParamSysLocker locker(false);
            file->config()->scans()->appendElement(scanClassNameForKind(hmi::param::ScanKind(3)));
        }
        QTRY_COMPARE(builder.scanItems().size(), 2);
        QCOMPARE(builder.scanItems().at(1)->text(NodeIdColumn), scanName(file, 1));
        // Only the first two entries count here; they show that the new group was built for the
        // kind of the new scan.
        QCOMPARE(entryList(builder.scanItems().at(1)).mid(0, 2), (QStringList{"1561:A-Scan", "1564:TOFD"}));
        QCOMPARE(entryList(builder.views3DItem()).filter(QRegularExpression(QStringLiteral("^1556:"))).size(), 2);
    }

    // The previews are drawn after the tree lock is released, once per layout file and
    // filter: a refresh that changes nothing draws nothing, a new layout file only itself.
    void previewsAreDrawnWithoutTheLockAndKept()
    {
        FileNode* file = addFile();
        setScanKinds(file, {0, 0});
        setHasData(file, true);
        writeLayout(userLayouts() + QStringLiteral("/alpha.xml"), QStringLiteral("alpha"), {0});
        int drawn = 0;
        int drawnLocked = 0;
        // Counts the drawings but still makes them, so the icons checked below are real pictures.
        // The lambda holds references to the two counters above, which live only as long as this
        // test.
        ConfigTreeItem::setPreviewRenderer([&](const HLayoutDoc& layout, hmi::model::ConfigNode* config,
                                               QPixmap* target, const QPalette& palette) {
            ++drawn;
            if (ParamSys::ownsLock())
                ++drawnLocked;
            buildLayoutWidget(layout, config, target, palette, false);
        });
        // Puts the renderer back even when a failed check returns early. Otherwise later tests
        // would call a lambda whose counters are gone.
        const auto restore = qScopeGuard([] { ConfigTreeItem::setPreviewRenderer({}); });
        QTreeWidget tree;
        ConfigTreeItem builder(file->objectName(), tree.invisibleRootItem());
        const int first = drawn;
        QVERIFY(first > 0);
        QCOMPARE(drawnLocked, 0);
        // Both scans take the same layouts with the same filter: one picture each.
        const QStringList paths = layoutItems(tree);
        // Two scans of the same kind list each layout twice, so there are more entries than
        // drawings. Reduced to distinct paths, both numbers agree.
        QVERIFY(paths.size() > first);
        QCOMPARE(first, QSet<QString>(paths.begin(), paths.end()).size());

        builder.slotScanListChanged();
        QCOMPARE(drawn, first);
        // Child 4 is alpha, after three default views and the header. It still has its icon
        // although nothing was drawn again.
        QVERIFY(!builder.scanItems().at(0)->child(4)->icon(LabelColumn).isNull());

        writeLayout(userLayouts() + QStringLiteral("/beta.xml"), QStringLiteral("beta"), {0});
        builder.slotScanListChanged();
        // One more drawing, although the new layout belongs to both scans.
        QCOMPARE(drawn, first + 1);
        QCOMPARE(drawnLocked, 0);
    }

    // A refresh with nothing changed keeps every entry, with its selection; after a change
    // the tree is what a new tree of the file would show.
    void refreshKeepsWhatDidNotChange_data()
    {
        // Qt Test runs the test once per row. The numbers are the cases of its switch; 0 has none
        // and falls to the default, which changes nothing.
        QTest::addColumn<int>("change");
        QTest::newRow("nothing") << 0;
        QTest::newRow("user layout added") << 1;
        QTest::newRow("data dropped") << 2;
        QTest::newRow("second scan's kind") << 3;
    }

    void refreshKeepsWhatDidNotChange()
    {
        QFETCH(int, change);
        FileNode* file = addFile();
        setScanKinds(file, {0, 1});
        setHasData(file, true);
        writeLayout(userLayouts() + QStringLiteral("/alpha.xml"), QStringLiteral("alpha"), {0});
        QTreeWidget tree;
        ConfigTreeItem builder(file->objectName(), tree.invisibleRootItem());
        // Holds the item pointers from before the refresh. They are compared only for the row
        // without a change, since the other rows may delete items.
        const QList<QTreeWidgetItem*> before = allItems(tree);
        QTreeWidgetItem* alpha = childLabelled(builder.scanItems().at(0), QStringLiteral("alpha"));
        QVERIFY(alpha);
        alpha->setSelected(true);
        switch (change) {
        case 1:
            writeLayout(userLayouts() + QStringLiteral("/beta.xml"), QStringLiteral("beta"), {0});
            break;
        case 2:
            setHasData(file, false);
            break;
        case 3: {
            ParamSysLocker locker(false);
            ScanListNode* scans = file->config()->scans();
            // Removing and appending keeps the number of scans at two. A refresh that looked only
            // at the number would miss the change.
            scans->removeElement(scans->childAt(1));
            scans->appendElement(scanClassNameForKind(hmi::param::ScanKind(2)));
            break;
        }
        default:
            break;
        }
        // Called directly, so the comparison below needs no waiting.
        builder.slotScanListChanged();
        if (change == 0) {
            // The same pointers in the same order: no entry was replaced, added or moved.
            QCOMPARE(allItems(tree), before);
            QVERIFY(alpha->isSelected());
            return;
        }
        QTreeWidget fresh;
        ConfigTreeItem freshBuilder(file->objectName(), fresh.invisibleRootItem());
        // The expectation comes from a second tree built from nothing, so each kind of change is
        // checked against the full build without a list written by hand.
        QCOMPARE(treeDump(tree), treeDump(fresh));
    }

    // A probe's wedge list is followed: a wedge that goes takes its entry with it.
    void wedgeChangeRebuildsTheProbeEntries()
    {
        FileNode* file = addFile();
        setScanKinds(file, {0});
        QTreeWidget tree;
        ConfigTreeItem builder(file->objectName(), tree.invisibleRootItem());
        const int wedges = entryList(builder.views3DItem()).filter(QRegularExpression(QStringLiteral("^1570:"))).size();
        // At least one wedge has to be there, or the expected number below would be -1.
        QVERIFY(wedges > 0);
        {
            ParamSysLocker locker(false);
            auto* probe = static_cast<hmi::model::ProbeNode*>(file->config()->probes()->childAt(0));
            // Only the wedge goes; its probe stays in the list, so the number of wedge entries
            // must fall by exactly one.
            probe->wedgeList()->removeElement(probe->wedge());
        }
        QTRY_COMPARE(entryList(builder.views3DItem()).filter(QRegularExpression(QStringLiteral("^1570:"))).size(),
                     wedges - 1);
    }

private:
    // Collects the items in tree order, including hidden ones and those below collapsed entries.
    // Comparing two such lists finds an item that was replaced by one with the same text.
    static QList<QTreeWidgetItem*> allItems(QTreeWidget& tree)
    {
        QList<QTreeWidgetItem*> items;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            items << *it;
        return items;
    }

    // Every entry with its depth, type, columns and whether it is hidden or has an icon.
    static QStringList treeDump(QTreeWidget& tree)
    {
        QStringList lines;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            int depth = 0;
            // Counts the parents, so a top-level entry has depth 0 and its children 1. Without the
            // depth, two trees with the same order but different nesting would give the same dump.
            for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
                ++depth;
            QStringList columns;
            // Relies on the columns being numbered without gaps from LabelColumn to
            // LayoutPathColumn. A column added after the last one would not be compared.
            for (int column = LabelColumn; column <= LayoutPathColumn; ++column)
                columns << (*it)->text(column);
            // One line per entry, so a failed comparison names the first entry that differs. An
            // icon counts only as present or not; its picture is not compared.
            lines << QStringLiteral("%1 %2 %3 hidden=%4 icon=%5")
                         .arg(depth)
                         .arg((*it)->type())
                         .arg(columns.join(QLatin1Char('|')))
                         .arg(int((*it)->isHidden()))
                         .arg(int(!(*it)->icon(LabelColumn).isNull()));
        }
        return lines;
    }

    // The layout paths of the tree's layout entries.
    static QStringList layoutItems(QTreeWidget& tree)
    {
        // Repeated paths are kept, as the caller compares their number with that of the distinct
        // ones.
        QStringList paths;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            if ((*it)->type() == LayoutFileItem)
                paths << (*it)->text(LayoutPathColumn);
        }
        return paths;
    }
};

// Provides main with an application object, which widgets need. The class declares Q_OBJECT in a
// source file, so its moc output has to be included below it.
QTEST_MAIN(TestConfigTreeItem)
#include "tst_configtreeitem.moc"

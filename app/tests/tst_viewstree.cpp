// The views and extractions tree: the payload of every kind of entry read back field by
// field, a selection that starts with a group, where the preview goes near the screen's
// edges, which layout files count as the user's own for renaming and deleting, and the
// tree in a window's configuration panel with the window's file id and commands.

#include "windowtesting.h"

#include "widgets/tests/layouttreetesting.h"

#include "app/hinstrumenttoolbar.h"
#include "app/savelayoutdialog.h"
#include "app/viewsandextractionstreeview.h"
#include "layout/layoutitemrecord.h"
#include "model/config/encodersetupnode.h"
#include "model/config/probenode.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>

using namespace windowtest;
using namespace hmi::app;
using hmi::layout::LayoutItemRecord;
using hmi::layout::StLayoutContext;
using hmi::widgets::ConfigTreeItem;

namespace {

enum Expected { NullText, EmptyText, ScanId, ProbeId, UserLayoutPath };

// The first entry of that type; with a scan index, the one standing for that scan.
QTreeWidgetItem* findEntry(QTreeWidget& tree, int type, const QString& nodeId = QString())
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if ((*it)->type() == type && (nodeId.isNull() || (*it)->text(hmi::widgets::NodeIdColumn) == nodeId))
            return *it;
    }
    return nullptr;
}

QDataStream& payloadStream(QDataStream& stream)
{
    stream.setVersion(hmi::layout::payloadStreamVersion);
    return stream;
}

// A layout file entry of the tree for a path of the test's choice.
QTreeWidgetItem* layoutEntryFor(QTreeWidget& tree, const QString& path)
{
    auto* item = new QTreeWidgetItem(tree.invisibleRootItem(), hmi::widgets::LayoutFileItem);
    item->setText(hmi::widgets::LabelColumn, QStringLiteral("Mine"));
    item->setText(hmi::widgets::LayoutPathColumn, path);
    tree.setCurrentItem(item);
    return item;
}

void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class TestViewsTree : public WindowFixture
{
    Q_OBJECT

    QString userLayouts() const { return ConfigTreeItem::userLayoutsFolder(); }

    // A file with data, scans of kinds 0, 1 and 3, encoder mode 1 and one user layout of
    // one scan.
    FileNode* fileForPayloads()
    {
        FileNode* file = addFile();
        layouttreetest::setScanKinds(file, {0, 1, 3});
        layouttreetest::setHasData(file, true);
        {
            ParamSysLocker locker(false);
            file->config()->encoderSetup()->mode()->setValue(hmi::param::EncoderModeEnum(1));
        }
        layouttreetest::writeLayout(userLayouts() + QStringLiteral("/one.xml"), QStringLiteral("One"), {0});
        return file;
    }

private slots:
    void payloadOfEachEntry_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("scan");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("secondKind");
        QTest::addColumn<int>("viewKind");
        QTest::addColumn<int>("mapping");
        QTest::addColumn<int>("extra");
        const QString item = QLatin1String(itemLayoutMimeFormat);
        const QString layout = QLatin1String(layoutMimeFormat);
        const QString model3D = QStringLiteral("LayoutItemModel3D");
        const int text = EmptyText;
        QTest::newRow("probe") << 1555 << -1 << item << model3D << text << 1 << int(EmptyText) << int(ProbeId);
        QTest::newRow("wedge") << 1570 << -1 << item << model3D << text << 0 << int(EmptyText) << int(ProbeId);
        QTest::newRow("scan") << 1556 << 1 << item << model3D << text << 3 << int(ScanId) << int(EmptyText);
        QTest::newRow("part") << 1557 << -1 << item << model3D << text << 4 << int(EmptyText) << int(EmptyText);
        QTest::newRow("plan") << 1558 << -1 << item << model3D << text << 2 << int(EmptyText) << int(EmptyText);
        QTest::newRow("overall") << 1567 << -1 << item << model3D << text << 6 << int(EmptyText) << int(EmptyText);
        QTest::newRow("geometry") << 1571 << -1 << item << model3D << text << 5 << int(EmptyText) << int(EmptyText);
        QTest::newRow("measurement") << 1568 << -1 << item << QStringLiteral("LayoutItemMeasurement") << text << -1
                                     << int(EmptyText) << int(EmptyText);
        QTest::newRow("summary") << 1569 << -1 << item << QStringLiteral("LayoutItemSummary") << text << -1
                                 << int(EmptyText) << int(EmptyText);
        const auto scanView = [&](const char* name, int type, int scan, const char* file) {
            QTest::newRow(name) << type << scan << layout << QStringLiteral(":/default_view_layouts/%1.xml").arg(file)
                                << text << 0 << int(ScanId) << int(NullText);
        };
        scanView("phased array, kind 0", 1559, 0, "1PAV");
        scanView("phased array, kind 1", 1560, 1, "1PAV");
        scanView("A-scan, kind 0", 1561, 0, "1AH");
        scanView("A-scan, kind 1", 1561, 1, "1CONVH");
        scanView("A-scan, kind 3", 1561, 2, "1CONVH");
        scanView("B-scan, kind 0", 1562, 0, "1BV");
        scanView("B-scan, kind 1", 1563, 1, "1BV");
        scanView("TOFD", 1564, 2, "TOFDV");
        QTest::newRow("user layout") << 1565 << 0 << layout << QString() << int(UserLayoutPath) << 0 << int(ScanId)
                                     << int(NullText);
        QTest::newRow("acquisition layout") << 1566 << -1 << layout << QString() << int(NullText) << 0
                                            << int(EmptyText) << int(NullText);
    }

    void payloadOfEachEntry()
    {
        QFETCH(int, type);
        QFETCH(int, scan);
        QFETCH(QString, format);
        QFETCH(QString, second);
        QFETCH(int, secondKind);
        QFETCH(int, viewKind);
        QFETCH(int, mapping);
        QFETCH(int, extra);
        FileNode* file = fileForPayloads();
        const QString fileId = file->objectName();
        QString probeId;
        {
            ParamSysLocker locker;
            QCOMPARE(int(file->config()->encoderSetup()->mode()->value()), 1);
            probeId = file->config()->probes()->childAt(0)->objectName();
        }
        const QString scanId = scan >= 0 ? layouttreetest::scanName(file, scan) : QString();
        const auto textOf = [&](int kind, const QString& given) {
            switch (kind) {
            case NullText: return QString();
            case EmptyText: return given.isNull() ? QString(QLatin1String("")) : given;
            case ScanId: return scanId;
            case ProbeId: return probeId;
            default: return QFileInfo(userLayouts() + QStringLiteral("/one.xml")).absoluteFilePath();
            }
        };

        ViewsAndExtractionsTreeView tree(fileId, nullptr, QStringLiteral("views"));
        QTreeWidgetItem* entry = findEntry(tree, type, scan >= 0 ? scanId : QString());
        QVERIFY(entry);
        std::unique_ptr<QMimeData> data(tree.mimeData({entry}));
        QVERIFY(data);
        QCOMPARE(data->formats(), QStringList{format});

        const StLayoutContext context{1, false, fileId, textOf(mapping, QString()), textOf(extra, QString())};
        QByteArray expected;
        QDataStream out(&expected, QIODevice::WriteOnly);
        // No window holds the tree: its current file id is null.
        payloadStream(out) << QString() << textOf(secondKind, second);
        if (format == QLatin1String(itemLayoutMimeFormat)) {
            out << qint32(0) << qint32(-1) << qint32(-1) << QString() << qint32(viewKind) << true << qint32(-1)
                << qint32(-1) << qint32(0) << qint32(0) << QString();
        }
        out << qint32(1) << false << fileId << context.scanMapping << context.extra;
        QCOMPARE(data->data(format), expected);

        QDataStream in(data->data(format));
        QString windowFileId;
        QString layoutOrClass;
        payloadStream(in) >> windowFileId >> layoutOrClass;
        LayoutItemRecord record;
        if (format == QLatin1String(itemLayoutMimeFormat))
            in >> record;
        StLayoutContext read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(in.atEnd());
        QCOMPARE(layoutOrClass.isNull(), secondKind == NullText);
        QCOMPARE(record.contentId, format == QLatin1String(itemLayoutMimeFormat) ? viewKind : -1);
        QVERIFY(read == context);
        QCOMPARE(read.scanMapping.isNull(), mapping == NullText);
        QCOMPARE(read.extra.isNull(), extra == NullText);
    }

    void fileWithoutDataIsConfigurationOnly()
    {
        FileNode* file = addFile();
        ViewsAndExtractionsTreeView tree(file->objectName(), nullptr, QStringLiteral("views"));
        std::unique_ptr<QMimeData> data(tree.mimeData({findEntry(tree, hmi::widgets::SummaryItem)}));
        QDataStream in(data->data(QLatin1String(itemLayoutMimeFormat)));
        QString windowFileId;
        QString itemClass;
        LayoutItemRecord record;
        StLayoutContext context;
        payloadStream(in) >> windowFileId >> itemClass >> record >> context;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(context.number, 0);
        QVERIFY(context.flag);
    }

    void selectionStartingWithAGroupGivesNoFormats()
    {
        FileNode* file = addFile();
        ViewsAndExtractionsTreeView tree(file->objectName(), nullptr, QStringLiteral("views"));
        ConfigTreeItem* builder = tree.itemBuilder();
        QTreeWidgetItem* summary = findEntry(tree, hmi::widgets::SummaryItem);
        for (QTreeWidgetItem* group : {builder->views3DItem(), builder->fileItem(), builder->multiScanItem()}) {
            std::unique_ptr<QMimeData> data(tree.mimeData({group, summary}));
            QVERIFY(data);
            QVERIFY(data->formats().isEmpty());
        }
        QVERIFY(!tree.mimeData({}));
        std::unique_ptr<QMimeData> draggable(tree.mimeData({summary, builder->views3DItem()}));
        QCOMPARE(draggable->formats(), QStringList{QLatin1String(itemLayoutMimeFormat)});
    }

    void previewPlacementNearTheEdges_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("mouse");
        QTest::addColumn<QPoint>("corner");
        const QRect screen(0, 0, 1920, 1080);
        QTest::newRow("middle") << screen << QPoint(500, 500) << QPoint(540, 520);
        // 960 + 20 + 99 reaches the bottom row 1079: above the mouse.
        QTest::newRow("at the bottom") << screen << QPoint(500, 960) << QPoint(540, 840);
        QTest::newRow("one row higher") << screen << QPoint(500, 959) << QPoint(540, 979);
        // 1730 + 40 + 149 reaches the right column 1919: left of the mouse.
        QTest::newRow("at the right") << screen << QPoint(1730, 500) << QPoint(1540, 520);
        QTest::newRow("one column further left") << screen << QPoint(1729, 500) << QPoint(1769, 520);
        QTest::newRow("bottom right corner") << screen << QPoint(1900, 1070) << QPoint(1710, 950);
        QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QPoint(3150, 1000) << QPoint(2960, 880);
    }

    void previewPlacementNearTheEdges()
    {
        QFETCH(QRect, screen);
        QFETCH(QPoint, mouse);
        QFETCH(QPoint, corner);
        QCOMPARE(placeLayoutPreview(mouse, screen), corner);
    }

    void previewFollowsLayoutEntriesOnly()
    {
        FileNode* file = addFile();
        layouttreetest::setScanKinds(file, {0});
        layouttreetest::setHasData(file, true);
        ViewsAndExtractionsTreeView tree(file->objectName(), nullptr, QStringLiteral("views"));
        tree.expandAll();
        tree.resize(400, 800);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        const auto moveTo = [&](QTreeWidgetItem* item) {
            const QPoint pos = tree.visualItemRect(item).center();
            QMouseEvent move(QEvent::MouseMove, pos, tree.viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(tree.viewport(), &move);
        };
        QTreeWidgetItem* acquisition = tree.itemBuilder()->acquisitionItem();
        moveTo(acquisition);
        QCOMPARE(tree.previewedItem(), acquisition);
        // No renderer draws the preview yet: the label is placed, never shown.
        QVERIFY(!tree.layoutPreview()->isVisible());
        moveTo(findEntry(tree, hmi::widgets::SummaryItem));
        QVERIFY(!tree.previewedItem());
        moveTo(acquisition);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&tree, &leave);
        QVERIFY(!tree.previewedItem());
    }

    void onlyFilesInTheLayoutsFolderAreTheUsers_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("users");
        QTest::newRow("in the folder") << "db/layouts/mine.xml" << true;
        QTest::newRow("a folder that begins like it") << "db/layouts2/mine.xml" << false;
        QTest::newRow("up and out with ..") << "db/layouts/../mine.xml" << false;
        QTest::newRow("up and into a sibling") << "db/layouts/../layouts2/mine.xml" << false;
        QTest::newRow("a subfolder") << "db/layouts/deeper/mine.xml" << false;
        QTest::newRow("a missing file") << "db/layouts/gone.xml" << false;
        QTest::newRow("a link to a file elsewhere") << "db/layouts/link.xml" << false;
    }

    void onlyFilesInTheLayoutsFolderAreTheUsers()
    {
        QFETCH(QString, relative);
        QFETCH(bool, users);
        const QString myFiles = qApp->property(hmi::ui::myFilesPathProperty).toString();
        const QString path = myFiles + QLatin1Char('/') + relative;
        // Every candidate but the missing one exists, and the layouts folder itself.
        QDir().mkpath(userLayouts());
        for (const char* name :
             {"db/layouts/mine.xml", "db/layouts2/mine.xml", "db/mine.xml", "db/layouts/deeper/mine.xml"})
            writeText(myFiles + QLatin1Char('/') + QLatin1String(name), "<layout/>");
        QVERIFY(QFile::link(myFiles + QStringLiteral("/db/mine.xml"), userLayouts() + QStringLiteral("/link.xml")));
        const QString target = QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path;
        const bool existed = QFileInfo::exists(target);

        QCOMPARE(isInUserLayoutsFolder(path), users);
        FileNode* file = addFile();
        ViewsAndExtractionsTreeView tree(file->objectName(), nullptr, QStringLiteral("views"));
        QTreeWidgetItem* entry = layoutEntryFor(tree, path);
        QCOMPARE(ViewsAndExtractionsTreeView::isUserLayoutItem(entry), users);
        QSignalSpy changed(&tree, &ViewsAndExtractionsTreeView::layoutFilesChanged);
        m_answer = QMessageBox::Yes;
        tree.deleteCurrentUserLayout();
        QCOMPARE(m_questions.size(), users ? 1 : 0);
        QCOMPARE(QFileInfo::exists(target), existed && !users);
        QCOMPARE(changed.count(), users ? 1 : 0);
        if (!users) {
            // Renaming does nothing either: no dialog is opened.
            tree.renameCurrentUserLayout();
            QVERIFY(!QApplication::activeModalWidget());
            QCOMPARE(changed.count(), 0);
        }
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }

    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        const QString path = userLayouts() + QStringLiteral("/mine.xml");
        layouttreetest::writeLayout(path, QStringLiteral("Mine"), {0});
        FileNode* file = addFile();
        ViewsAndExtractionsTreeView tree(file->objectName(), nullptr, QStringLiteral("views"));
        layoutEntryFor(tree, path);
        QSignalSpy changed(&tree, &ViewsAndExtractionsTreeView::layoutFilesChanged);
        m_answer = answer;
        tree.deleteCurrentUserLayout();
        QCOMPARE(m_questions, QStringList{QStringLiteral("Do you really want to delete layout \"Mine\" ?")});
        QCOMPARE(QFileInfo::exists(path), answer != QMessageBox::Yes);
        QCOMPARE(changed.count(), answer == QMessageBox::Yes ? 1 : 0);
        QVERIFY(m_boxes.isEmpty());
    }

    void renameKeepsTheFileAndChangesItsTexts()
    {
        const QString path = userLayouts() + QStringLiteral("/mine.xml");
        layouttreetest::writeLayout(path, QStringLiteral("Mine"), {0}, QStringLiteral("old"));
        FileNode* file = addFile();
        ViewsAndExtractionsTreeView tree(file->objectName(), nullptr, QStringLiteral("views"));
        layoutEntryFor(tree, path);
        QSignalSpy changed(&tree, &ViewsAndExtractionsTreeView::layoutFilesChanged);
        QString shownName;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<SaveLayoutDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Rename Layout"));
            shownName = dialog->findChild<QLineEdit*>(QStringLiteral("nameLineEdit"))->text();
            dialog->findChild<QLineEdit*>(QStringLiteral("nameLineEdit"))->setText(QStringLiteral("  New name "));
            dialog->findChild<QLineEdit*>(QStringLiteral("descriptionLineEdit"))->setText(QStringLiteral(" new "));
            dialog->accept();
        });
        tree.renameCurrentUserLayout();
        QCOMPARE(shownName, QStringLiteral("Mine"));
        QCOMPARE(changed.count(), 1);
        hmi::layout::HLayoutDoc doc;
        doc.loadFile(path);
        QCOMPARE(doc.name, QStringLiteral("New name"));
        QCOMPARE(doc.description, QStringLiteral("new"));

        // A file that is no layout is left alone, without a dialog.
        writeText(path, "not a layout");
        tree.renameCurrentUserLayout();
        QCOMPARE(changed.count(), 1);
    }

    void windowPanelHoldsTheTree()
    {
        const QString path = writeConfig(QStringLiteral("a.vlcfg"));
        VorlanMainWindow* window = newWindow();
        QVERIFY(window->openFile(path));
        ViewsAndExtractionsTreeView* tree = window->instrumentToolbar()->viewsTree();
        QVERIFY(tree);
        QCOMPARE(tree->fileId(), window->currentFileId());
        QVERIFY(tree->isHeaderHidden());

        std::unique_ptr<QMimeData> data(tree->mimeData({findEntry(*tree, hmi::widgets::SummaryItem)}));
        QDataStream in(data->data(QLatin1String(itemLayoutMimeFormat)));
        QString windowFileId;
        payloadStream(in) >> windowFileId;
        QVERIFY(!windowFileId.isEmpty());
        QCOMPARE(windowFileId, window->currentFileId());

        // The window's delete command acts on the tree's current entry, and the lists of
        // every tree are rebuilt afterwards.
        const QString layoutPath = userLayouts() + QStringLiteral("/mine.xml");
        layouttreetest::writeLayout(layoutPath, QStringLiteral("Mine"), {0});
        layoutEntryFor(*tree, layoutPath);
        QSignalSpy refreshed(window->instrumentToolbar(), &HInstrumentToolbar::refreshLayoutList);
        m_answer = QMessageBox::Yes;
        window->actionRegistry()->action(QStringLiteral("layout_deleteFile"))->trigger();
        QVERIFY(!QFileInfo::exists(layoutPath));
        QCOMPARE(refreshed.count(), 1);
    }
};

QTEST_MAIN(TestViewsTree)
#include "tst_viewstree.moc"

// The views and extractions tree beside its payloads: the context of a file without data,
// a selection that starts with a group, where the preview goes near the screen's edges and
// that it follows layout entries only, which layout files count as the user's own,
// deleting and renaming them, and the tree in a window's panel with the window's file id
// and commands.

#include "windowtesting.h"

#include "viewstreetesting.h"

#include "widgets/tests/layouttreetesting.h"

#include "app/hinstrumenttoolbar.h"
#include "app/savelayoutdialog.h"
#include "layout/layoutlibrary.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>

using namespace windowtest;
using namespace hmi::app;
using namespace viewstreetest;
using hmi::layout::LayoutItemRecord;
using hmi::layout::StLayoutContext;
using hmi::widgets::ConfigTreeItem;

// Where the tests delete or rename a layout, they write the file, build the tree, make the entry
// current with layoutEntryFor and then call the command. The answer to a question is set in
// m_answer beforehand, and the questions asked are collected in m_questions, so no test waits for
// a click.
class TestViewsTreeActions : public WindowFixture
{
    Q_OBJECT

    QString userLayouts() const { return ConfigTreeItem::userLayoutsFolder(); }

private slots:
    // addFile alone leaves the file without data. The context comes last in the payload, so the
    // two texts and the record have to be read first to reach it.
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

    // The first item of the selection decides. A group in front gives a payload object with no
    // formats even though a draggable entry follows; the summary in front gives its format even
    // though a group follows.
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
        // An empty selection gives a null pointer, unlike the empty object a leading group gives.
        QVERIFY(!tree.mimeData({}));
        std::unique_ptr<QMimeData> draggable(tree.mimeData({summary, builder->views3DItem()}));
        QCOMPARE(draggable->formats(), QStringList{QLatin1String(itemLayoutMimeFormat)});
    }

    // The preview is 150 x 100. Its corner normally lies 40 to the right of the mouse and 20 below
    // it: (500, 500) gives (540, 520). If it would touch the last column or row, it goes to the
    // other side with the same gap, so x becomes mouse - 40 - 150 and y becomes mouse - 20 - 100.
    void previewPlacementNearTheEdges_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("mouse");
        QTest::addColumn<QPoint>("corner");
        const QRect screen(0, 0, 1920, 1080);
        QTest::newRow("middle") << screen << QPoint(500, 500) << QPoint(540, 520);
        // 960 + 20 + 99 reaches the bottom row 1079: above the mouse.
        QTest::newRow("at the bottom") << screen << QPoint(500, 960) << QPoint(540, 840);
        // 959 + 20 + 99 is 1078, one short of the last row, so the preview stays below the mouse.
        QTest::newRow("one row higher") << screen << QPoint(500, 959) << QPoint(540, 979);
        // 1730 + 40 + 149 reaches the right column 1919: left of the mouse.
        QTest::newRow("at the right") << screen << QPoint(1730, 500) << QPoint(1540, 520);
        // 1729 + 40 + 149 is 1918, one short of the last column.
        QTest::newRow("one column further left") << screen << QPoint(1729, 500) << QPoint(1769, 520);
        QTest::newRow("bottom right corner") << screen << QPoint(1900, 1070) << QPoint(1710, 950);
        // The limits come from the screen's own rectangle: its last column is 1920 + 1280 - 1 =
        // 3199 and its last row 1023. 3150 + 40 + 149 and 1000 + 20 + 99 pass them, so the corner
        // turns to (2960, 880).
        QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QPoint(3150, 1000) << QPoint(2960, 880);
    }

    void previewPlacementNearTheEdges()
    {
        QFETCH(QRect, screen);
        QFETCH(QPoint, mouse);
        QFETCH(QPoint, corner);
        QCOMPARE(placeLayoutPreview(mouse, screen), corner);
    }
    // The preview follows layout entries only, draws each layout's panes where its split
    // puts them, and is drawn again only for another entry.
    void previewFollowsLayoutEntriesOnly()
    {
        FileNode* file = addFile();
        layouttreetest::setScanKinds(file, {0, 1});
        layouttreetest::setHasData(file, true);
        layouttreetest::writeLayout(userLayouts() + QStringLiteral("/one.xml"), QStringLiteral("One"), {0});
        layouttreetest::writeLayout(userLayouts() + QStringLiteral("/two.xml"), QStringLiteral("Two"), {0, 1});
        ViewsAndExtractionsTreeView tree(file->objectName(), nullptr, QStringLiteral("views"));
        // visualItemRect gives no valid rectangle for an entry under a collapsed group, so moveTo
        // needs the tree expanded.
        tree.expandAll();
        tree.resize(400, 800);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // sendEvent delivers the move before it returns, so the preview can be checked straight
        // after. The event goes to the viewport, whose coordinates visualItemRect uses.
        const auto moveTo = [&](QTreeWidgetItem* item) {
            const QPoint pos = tree.visualItemRect(item).center();
            QMouseEvent move(QEvent::MouseMove, pos, tree.viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(tree.viewport(), &move);
        };
        // ReturnByValue picks the QLabel overload that returns a QPixmap and not a pointer. A copy
        // keeps the cache key of its source, so an equal key means that no new picture was set.
        const auto shown = [&] { return tree.layoutPreview()->pixmap(Qt::ReturnByValue); };
        const auto entryNamed = [&](const QString& label) {
            const QList<QTreeWidgetItem*> found = tree.findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
            return found.isEmpty() ? nullptr : found.first();
        };
        QTreeWidgetItem* acquisition = tree.itemBuilder()->acquisitionItem();
        moveTo(acquisition);
        QCOMPARE(tree.previewedItem(), acquisition);
        QVERIFY(tree.layoutPreview()->isVisible());
        QCOMPARE(shown().size(), QSize(150, 100));
        const qint64 acquisitionKey = shown().cacheKey();
        moveTo(acquisition);
        QCOMPARE(shown().cacheKey(), acquisitionKey);

        QTreeWidgetItem* one = entryNamed(QStringLiteral("One"));
        QTreeWidgetItem* two = entryNamed(QStringLiteral("Two"));
        QVERIFY(one && two);
        moveTo(one);
        QVERIFY(shown().cacheKey() != acquisitionKey);
        const QImage onePane = shown().toImage();
        moveTo(two);
        const QImage twoPanes = shown().toImage();
        // Both in the same frame; two side by side split it in the middle (149 x 100 / 200).
        const QRgb white = QColor(Qt::white).rgb();
        for (const QImage* picture : {&onePane, &twoPanes}) {
            QVERIFY(picture->pixel(0, 50) != white);
            QVERIFY(picture->pixel(149, 50) != white);
        }
        // 14900 / 200 is 74.5, cut to column 74: the dividing line of two panes, but plain inside
        // of a single one.
        QCOMPARE(onePane.pixel(74, 50), white);
        QVERIFY(twoPanes.pixel(74, 50) != white);
        // A point inside the left pane is white, so the coloured middle column is a line and not
        // part of a filled area.
        QCOMPARE(twoPanes.pixel(20, 20), white);

        // The summary can be dragged but is no layout, so moving onto it has to clear the
        // remembered entry and hide the label.
        moveTo(findEntry(tree, hmi::widgets::SummaryItem));
        QVERIFY(!tree.previewedItem());
        QVERIFY(!tree.layoutPreview()->isVisible());
        moveTo(acquisition);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&tree, &leave);
        QVERIFY(!tree.previewedItem());
        QVERIFY(!tree.layoutPreview()->isVisible());
    }

    // A layout file that is no layout, or has gone, previews as an empty frame.
    void previewOfABrokenOrMissingFile()
    {
        FileNode* file = addFile();
        ViewsAndExtractionsTreeView tree(file->objectName(), nullptr, QStringLiteral("views"));
        // The picture of an empty document serves as the reference. Its middle is checked to be
        // white, so that the comparison below is with an empty frame and not with some other
        // picture.
        const QImage empty = layoutPreviewPixmap(hmi::layout::HLayoutDoc(), QSize(150, 100)).toImage();
        QCOMPARE(empty.pixel(75, 50), QColor(Qt::white).rgb());
        for (const char* name : {"broken.xml", "gone.xml"}) {
            const QString path = userLayouts() + QLatin1Char('/') + QLatin1String(name);
            if (QByteArray(name) == "broken.xml")
                writeText(path, "<layout><window><sheet><item/></sheet></window></layout>");
            QTreeWidgetItem* entry = layoutEntryFor(tree, path);
            tree.expandAll();
            tree.resize(400, 800);
            tree.show();
            QVERIFY(QTest::qWaitForWindowExposed(&tree));
            const QPoint pos = tree.visualItemRect(entry).center();
            QMouseEvent move(QEvent::MouseMove, pos, tree.viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(tree.viewport(), &move);
            QCOMPARE(tree.previewedItem(), entry);
            QCOMPARE(tree.layoutPreview()->pixmap(Qt::ReturnByValue).toImage(), empty);
        }
    }

    // The default layouts the scan entries drag and the standard layouts are one-sheet
    // layouts the tree lists; nothing can be dropped on the tree itself.
    void compiledInLayoutsAreLayouts_data()
    {
        // kind is the value loadFile is expected to put in the document: 1 for standard layouts
        // whose file name begins with two, 0 for the other standard layouts and for the default
        // view layouts.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        for (const char* name : {"1PAV", "1AH", "1CONVH", "1BV", "TOFDV", "1TOPH", "1MERGEDTOPH", "1ENDH", "1CSCANH",
                                 "1THICKNESSB", "1MERGEDCSCANH"})
            QTest::newRow(name) << QStringLiteral(":/default_view_layouts/%1.xml").arg(QLatin1String(name)) << 0;
        const QDir standard(QLatin1String(ConfigTreeItem::standardLayoutsFolder));
        // An empty listing would add no rows, and the standard layouts would go untested without a
        // failure.
        QVERIFY(!standard.entryList(QDir::Files).isEmpty());
        for (const QString& name : standard.entryList(QDir::Files))
            QTest::newRow(qPrintable(name)) << standard.filePath(name)
                                            << (name.startsWith(QLatin1String("two")) ? 1 : 0);
    }
    void compiledInLayoutsAreLayouts()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        hmi::layout::HLayoutDoc doc;
        doc.loadFile(path);
        QCOMPARE(doc.kind, kind);
        QVERIFY(doc.isSingleSheet());
        QVERIFY(!doc.name.isEmpty());

        // A file of the scans the layout was made for lists it.
        const hmi::layout::LayoutProfile made = hmi::layout::LayoutLibrary::layoutProfile(doc);
        QList<int> kinds;
        for (int i = 0; i < made.scanCount; ++i)
            kinds << made.scanKinds[std::size_t(i)];
        FileNode* file = addFile();
        layouttreetest::setScanKinds(file, kinds);
        layouttreetest::setHasData(file, true);
        ViewsAndExtractionsTreeView tree(file->objectName(), nullptr, QStringLiteral("views"));
        // In an item view the viewport receives the drops, so the tree's own setting alone would
        // not prove it.
        QVERIFY(!tree.acceptDrops());
        QVERIFY(!tree.viewport()->acceptDrops());
        QCOMPARE(tree.dragDropMode(), QAbstractItemView::DragOnly);
        if (path.startsWith(QLatin1String(ConfigTreeItem::standardLayoutsFolder))) {
            const QList<QTreeWidgetItem*> listed =
                tree.findItems(doc.name, Qt::MatchExactly | Qt::MatchRecursive);
            QVERIFY(!listed.isEmpty());
            QCOMPARE(listed.first()->type(), int(hmi::widgets::LayoutFileItem));
            // Being a LayoutFileItem is not enough to be the user's own, so the type alone can't
            // decide what may be deleted or renamed.
            QVERIFY(!ViewsAndExtractionsTreeView::isUserLayoutItem(listed.first()));
        }
    }

    void onlyFilesInTheLayoutsFolderAreTheUsers_data()
    {
        // relative is taken from the folder for the user's files, and db/layouts below it is the
        // layouts folder. The rows include paths that a plain comparison of the beginning would
        // take for a match, such as db/layouts2/mine.xml or db/layouts/../mine.xml.
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("users");
        QTest::newRow("in the folder") << "db/layouts/mine.xml" << true;
        QTest::newRow("a folder that begins like it") << "db/layouts2/mine.xml" << false;
        QTest::newRow("up and out with ..") << "db/layouts/../mine.xml" << false;
        QTest::newRow("up and into a sibling") << "db/layouts/../layouts2/mine.xml" << false;
        QTest::newRow("a subfolder") << "db/layouts/deeper/mine.xml" << false;
        QTest::newRow("a missing file") << "db/layouts/gone.xml" << false;
        // The link itself lies in the folder, but it points to db/mine.xml outside it, and that
        // decides.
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
        // For the link row the file to watch is db/mine.xml at its far end, not the link.
        const QString target = QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path;
        // Noted before the delete, since a file that was missing must not be expected to exist
        // afterwards.
        const bool existed = QFileInfo::exists(target);

        QCOMPARE(isInUserLayoutsFolder(path), users);
        FileNode* file = addFile();
        ViewsAndExtractionsTreeView tree(file->objectName(), nullptr, QStringLiteral("views"));
        QTreeWidgetItem* entry = layoutEntryFor(tree, path);
        QCOMPARE(ViewsAndExtractionsTreeView::isUserLayoutItem(entry), users);
        QSignalSpy changed(&tree, &ViewsAndExtractionsTreeView::layoutFilesChanged);
        // Yes is set for the other rows as well: if the question came up for them, the file would
        // not be spared by the answer.
        m_answer = QMessageBox::Yes;
        tree.deleteCurrentUserLayout();
        QCOMPARE(m_questions.size(), users ? 1 : 0);
        // mine.xml in the folder existed and is the user's, so it is gone; the one in layouts2
        // existed and is not, so it stays; gone.xml did not exist and still doesn't.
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
        // The question calls the layout by its name, Mine, and not by the file name mine.xml.
        QCOMPARE(m_questions, QStringList{QStringLiteral("Do you really want to delete layout \"Mine\" ?")});
        QCOMPARE(QFileInfo::exists(path), answer != QMessageBox::Yes);
        QCOMPARE(changed.count(), answer == QMessageBox::Yes ? 1 : 0);
        QVERIFY(shownBoxes().isEmpty());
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
        // renameCurrentUserLayout does not return until the dialog is closed, so the dialog's part
        // is queued beforehand and runs in the dialog's own event loop. Queued after the call it
        // would come too late.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<SaveLayoutDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Rename Layout"));
            // Read before the field is overwritten, to show below that the dialog opens with the
            // current name.
            shownName = dialog->findChild<QLineEdit*>(QStringLiteral("nameLineEdit"))->text();
            // The spaces around both texts are there to be cut off: the file must end up with New
            // name and new, without them.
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

    // Here the tree is the one in the window's toolbar, so its file id, the window's id in its
    // payload and the delete command are checked through the window and not set up by the test.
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
        // Two empty ids would compare equal, so the id is first checked to be there.
        QVERIFY(!windowFileId.isEmpty());
        QCOMPARE(windowFileId, window->currentFileId());

        // The window's delete command acts on the tree's current entry, and the lists of
        // every tree are rebuilt afterwards.
        const QString layoutPath = userLayouts() + QStringLiteral("/mine.xml");
        layouttreetest::writeLayout(layoutPath, QStringLiteral("Mine"), {0});
        layoutEntryFor(*tree, layoutPath);
        // The spy starts after the layout is written and its entry made current, so the one signal
        // counted comes from the delete.
        QSignalSpy refreshed(window->instrumentToolbar(), &HInstrumentToolbar::refreshLayoutList);
        m_answer = QMessageBox::Yes;
        window->actionRegistry()->action(QStringLiteral("layout_deleteFile"))->trigger();
        QVERIFY(!QFileInfo::exists(layoutPath));
        QCOMPARE(refreshed.count(), 1);
    }
};

QTEST_MAIN(TestViewsTreeActions)
#include "tst_viewstreeactions.moc"

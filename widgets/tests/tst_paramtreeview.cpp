// The parameter tree view: exactly the chosen rows in their order, a root that moves to
// an open file, edits going into the tree, help texts of the current row; and the paths
// the property tabs choose for a view and a cursor of a file.

#include "propertyscene.h"
#include "smallparamtree.h"

#include "model/definitions/parameterclasses.h"
#include "model/document/fileconfigitemmodel.h"
#include "model/document/rootsection.h"
#include "widgets/parampathproxymodel.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>

using namespace documenttest;
using namespace hmi::widgets;

namespace {

// The object names of the view's rows, in order.
QStringList rowNames(const ParamTreeView& view)
{
    // The view's rows belong to its own model, so each index is mapped back to the tree model
    // before its node is looked up. A row whose node no longer exists gives "(gone)", so a stale
    // row shows up in the comparison instead of being passed over.
    QStringList names;
    ParamSysLocker locker;
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        const QModelIndex index = view.rowsModel()->mapToSource(view.model()->index(row, 0));
        Param* node = view.treeModel()->nodeForIndex(index);
        names << (node ? node->objectName() : QStringLiteral("(gone)"));
    }
    return names;
}

// The whole small tree as a tree, shown.
std::unique_ptr<ParamTreeView> shownTree(const smalltree::Tree& tree)
{
    // With the selection off the view shows the tree itself and not a list of chosen rows. It
    // waits until the window is exposed, because clicks and cell rectangles need a laid-out view;
    // on a timeout it answers null, which callers check with QVERIFY.
    auto view = std::make_unique<ParamTreeView>(nullptr, QStringLiteral("smallTree"));
    view->useSelection(false);
    view->setParam(tree.root, false);
    view->resize(400, 300);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// The index comes from treeModel() and is handed to the view without the mapping that rowNames()
// needs, so this helper suits views made by shownTree() and not those with chosen rows.
QModelIndex rowOf(ParamTreeView& view, const QString& path, int column = 0)
{
    const QModelIndex row = view.treeModel()->indexForPath(path);
    return row.sibling(row.row(), column);
}

// An item view takes its mouse events on the viewport, and visualRect() is in viewport
// coordinates. Pending events are run afterwards, so the effect of the click can be checked at
// once.
void click(ParamTreeView& view, const QModelIndex& index)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
    QCoreApplication::processEvents();
}

// The viewport as drawn, kept beside the test binary (tst_paramtreeview_grabs/).
QImage keptGrab(ParamTreeView& view, const QString& name)
{
    const QImage image = view.viewport()->grab().toImage();
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/tst_paramtreeview_grabs"));
    folder.mkpath(QStringLiteral("."));
    image.save(folder.filePath(name + QStringLiteral(".png")));
    return image;
}

// The box of the pixels that differ from the corner pixel (the background).
QRect drawnBox(const QImage& image, int fromY = 0)
{
    // The bottom right pixel has to be free of drawing for this to work. Rows of pixels above
    // fromY are skipped, and if nothing differs the box stays a null rectangle, for which
    // isValid() is false.
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    QRect box;
    for (int y = fromY; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The pointer is used after this lock has ended; callers that read values from the node take their
// own lock.
Param* prefsSection()
{
    ParamSysLocker locker;
    return childNamed(locker.root(), QStringLiteral("prefs"));
}

} // namespace

// Choosing rows and moving the root are tested on the prefs section and on files added to the
// tree; folding, opening an editor, sharing the width, the invalid marker and focus are tested on
// the small tree.
class TestParamTreeView : public Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The root section is in place before the fixture's own set-up runs. This slot hides the
        // fixture's, so that one must be called here.
        installRootSection();
        Fixture::initTestCase();
    }

    void chosenRowsInTheirOrder_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("rows");
        // Rows follow the order of the paths given, and a path ending in "/@" gives the row of the
        // leaf before it.
        QTest::newRow("two, reversed") << QStringList{"unitSystem/@", "language/@"}
                                       << QStringList{"unitSystem", "language"};
        // Three paths give two rows: the unknown one is dropped without leaving a gap. The last
        // path shows that a leaf can also be named without "/@".
        QTest::newRow("missing path left out") << QStringList{"dateFormat/@", "noSuchLeaf/@", "uiPalette"}
                                               << QStringList{"dateFormat", "uiPalette"};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }
    void chosenRowsInTheirOrder()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, rows);
        ParamTreeView view(nullptr, QStringLiteral("tree"));
        QCOMPARE(view.objectName(), QStringLiteral("tree"));
        view.setParam(prefsSection(), false);
        view.selectParam(paths);
        QCOMPARE(rowNames(view), rows);
        QCOMPARE(view.model()->columnCount(), 2);
        // Chosen rows form a flat list, with nothing to unfold below them.
        QCOMPARE(view.model()->hasChildren(view.model()->index(0, 0)), false);
        // Choosing rows makes the first one current straight away; with no rows there is no
        // current index.
        if (!rows.isEmpty())
            QCOMPARE(view.currentIndex().row(), 0);
        else
            QVERIFY(!view.currentIndex().isValid());
    }

    void editsGoIntoTheTree()
    {
        ParamTreeView view(nullptr, QStringLiteral("tree"));
        view.setParam(prefsSection(), false);
        view.selectParam({QStringLiteral("unitSystem/@")});
        // Column 1 holds the value.
        const QModelIndex value = view.model()->index(0, 1);
        QVERIFY(view.model()->flags(value) & Qt::ItemIsEditable);
        QVERIFY(view.model()->setData(value, 1));
        ParamSysLocker locker;
        // The value is read from the node as well as from the model, so an edit that stayed in the
        // view alone would fail.
        QCOMPARE(childNamed(prefsSection(), QStringLiteral("unitSystem"))->toVariant().toInt(), 1);
        QCOMPARE(view.model()->data(value).toInt(), 1);
    }

    void currentRowAsksForItsHelp()
    {
        ParamTreeView view(nullptr, QStringLiteral("tree"));
        view.setParam(prefsSection(), false);
        // The spy has to exist before the rows are chosen, because choosing them makes row 0
        // current and that already asks for help once.
        QSignalSpy help(&view, &ParamTreeView::signalHelpWanted);
        view.selectParam({QStringLiteral("language/@"), QStringLiteral("dateFormat/@")});
        QCOMPARE(help.count(), 1);
        // A current cell in the value column asks for the help of its row too: row 1 is
        // dateFormat.
        view.setCurrentIndex(view.model()->index(1, 1));
        QCOMPARE(help.count(), 2);
        ParamSysLocker locker;
        QCOMPARE(help.last().at(0).toString(), childNamed(prefsSection(), QStringLiteral("dateFormat"))->infoText());
        // Two empty texts would also compare equal, so the help must have content.
        QVERIFY(!help.last().at(0).toString().isEmpty());
    }

    // The property tabs: bound to the root, moved to a file, then given the paths of a
    // view or a cursor of that file.
    void rootMovesToAFile()
    {
        const QString fileId = propertytest::addFileWithViewAndCursors();
        propertytest::addFileWithViewAndCursors(); // another file with a view of the same name
        FileNode* file = nullptr;
        {
            ParamSysLocker locker;
            file = qobject_cast<FileNode*>(openFileNode(fileId));
        }
        ParamTreeView view(nullptr, QStringLiteral("TabViewProperties"));
        {
            ParamSysLocker locker;
            view.setParam(locker.root(), false);
        }
        // The bare file id is enough to move from the root to the file's node, and the model's
        // configuration moves with it.
        view.setParamPath(fileId);
        QCOMPARE(view.rootParam(), file);
        QCOMPARE(view.treeModel()->configNode(), file->config());
        const QStringList paths = viewPropertyPaths(fileId, QStringLiteral("view1"));
        // The value children of the view's settings, in their order.
        ViewNode* shown = nullptr;
        QStringList settingNames;
        {
            ParamSysLocker locker;
            shown = dynamic_cast<ViewNode*>(file->worker()->itemsC->children().first());
            // Children of the settings that are not leaves get no path, so they are left out of
            // the expected names too.
            for (Param* child : shown->settings.children()) {
                if (qobject_cast<Leaf*>(child))
                    settingNames << child->objectName();
            }
        }
        QCOMPARE(paths.size(), settingNames.size());
        QVERIFY(paths.contains(QStringLiteral("worker/views/view1/settings/countSetting")));
        view.selectParam(paths);
        QCOMPARE(rowNames(view), settingNames);
        {
            ParamSysLocker locker;
            // Both files have a view1 with the same setting names, so names alone could not show a
            // mix-up; the node's address does.
            QCOMPARE(view.treeModel()->nodeForIndex(view.rowsModel()->mapToSource(view.model()->index(0, 0))),
                     &shown->settings.selectorAFlag1);
        }
        view.setParamPath(fileId); // unchanged: nothing happens
        QCOMPARE(rowNames(view), settingNames);
        // An empty path goes back to the root the view was bound to. The chosen paths start with
        // "worker/" and lead nowhere from there, so no rows are left.
        view.setParamPath(QString());
        QCOMPARE(view.rootParam()->objectName(), ParamSysLocker().root()->objectName());
        QVERIFY(rowNames(view).isEmpty());
        view.setParamPath(QStringLiteral("files/") + fileId); // a path below the bound node
        QCOMPARE(view.rootParam(), file);
        // The rows return without another selectParam(): the view keeps its chosen paths and looks
        // them up again under each new root.
        QCOMPARE(rowNames(view), settingNames);

        // An unknown view and an unknown file both give an empty list.
        QVERIFY(viewPropertyPaths(fileId, QStringLiteral("view2")).isEmpty());
        QVERIFY(viewPropertyPaths(QStringLiteral("noFile"), QStringLiteral("view1")).isEmpty());
    }

    // A cursor is found by name alone, whichever of the two collections holds it; the path then
    // names the collection, "worker/cursors" for cursor1 and "worker/annotationCursors" for zone1.
    void cursorsOfBothCollections()
    {
        const QString fileId = propertytest::addFileWithViewAndCursors();
        const QStringList first = cursorPropertyPaths(fileId, QStringLiteral("cursor1"));
        const QStringList second = cursorPropertyPaths(fileId, QStringLiteral("zone1"));
        QVERIFY(!first.isEmpty());
        QCOMPARE(first.first(), QStringLiteral("worker/cursors/cursor1/kind"));
        QCOMPARE(second.first(), QStringLiteral("worker/annotationCursors/zone1/kind"));
        QCOMPARE(first.size(), second.size());
        {
            ParamSysLocker locker;
            QVERIFY(findCursorNode(fileId, QStringLiteral("zone1")));
            QVERIFY(!findCursorNode(fileId, QStringLiteral("cursor9")));
            QVERIFY(!findCursorNode(fileId, QString()));
            // Only value children, in child order.
            int leaves = 0;
            // Counts the children that are leaves, which must equal the number of paths; other
            // children get none.
            for (Param* child : findCursorNode(fileId, QStringLiteral("cursor1"))->children())
                leaves += qobject_cast<Leaf*>(child) ? 1 : 0;
            QCOMPARE(first.size(), leaves);
        }
        QVERIFY(cursorPropertyPaths(fileId, QStringLiteral("cursor9")).isEmpty());
        // A fixed count, to be changed here whenever a report option path is added or removed.
        QCOMPARE(reportOptionPaths(fileId).size(), 24);

        ParamTreeView view(nullptr, QStringLiteral("TabCursorProperties"));
        {
            ParamSysLocker locker;
            view.setParam(locker.root(), false);
        }
        view.setParamPath(fileId);
        view.selectParam(second);
        // Paths that lead nowhere are left out of the rows, so equal counts mean that each path
        // was found.
        QCOMPARE(view.model()->rowCount(), second.size());
    }

    // A chosen leaf that goes takes its row with it; the other rows stay in their order.
    void rowsFollowARemovedLeaf()
    {
        Param* prefs = prefsSection();
        IntLeaf* extra = nullptr;
        {
            ParamSysLocker locker;
            // The new leaf hangs below the shared prefs section, and the delete further down takes
            // it out again.
            extra = new IntLeaf(prefs, QStringLiteral("extraLeaf"), 4);
        }
        ParamTreeView view(nullptr, QStringLiteral("tree"));
        view.setParam(prefs, false);
        view.selectParam({QStringLiteral("language/@"), QStringLiteral("extraLeaf"), QStringLiteral("dateFormat/@")});
        QCOMPARE(rowNames(view), (QStringList{"language", "extraLeaf", "dateFormat"}));
        {
            ParamSysLocker locker;
            delete extra;
        }
        // Gives the view a turn of the event loop to take up the removal before its rows are read.
        QCoreApplication::processEvents();
        QCOMPARE(rowNames(view), (QStringList{"language", "dateFormat"}));
    }


    // One click folds or unfolds a group row and opens no editor; a Yes/No group keeps
    // its state in its leaf, so a rebuilt model shows it as it was left.
    void groupRowsFoldOnOneClick_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("keepsState");
        QTest::newRow("plain group") << "group" << false;
        QTest::newRow("Yes/No group") << "folded" << true;
        QTest::newRow("settings group class") << "settings" << false;
    }
    void groupRowsFoldOnOneClick()
    {
        QFETCH(QString, path);
        QFETCH(bool, keepsState);
        const smalltree::Tree tree = smalltree::makeTree();
        if (path == QLatin1String("settings")) {
            // The model's group class: its flags alone make it a group row.
            ParamSysLocker locker;
            Param* group = createDefinition<parameterclass::SettingsGroup>(tree.root, path);
            // The group gets a child so that there is something to unfold.
            new PercentOffsetLeaf(group, QStringLiteral("innerC"), 3.0);
            ParamSys::commitPending();
        }
        auto view = shownTree(tree);
        QVERIFY(view);
        // The view takes no clicks while a row folds or unfolds in its animation; the
        // clicks here follow one another at once.
        view->setAnimated(false);
        if (path == QLatin1String("settings"))
            QCOMPARE(rowOf(*view, path).data(ParamTreeModel::NodeTextRole).toString(), QStringLiteral("Settings"));
        // Reads the leaf of the Yes/No group whichever row is under test, so for the other two
        // groups it shows that their clicks leave it alone.
        auto stored = [&] {
            ParamSysLocker locker;
            return tree.folded->value();
        };
        // Both cells of a group row must fold it. For "folded" the first click opens the row and
        // stores true, and the second closes it and stores false; for the other groups the stored
        // value stays false throughout.
        for (int column : {0, 1}) {
            QModelIndex row = rowOf(*view, path);
            QVERIFY(row.data(ParamTreeModel::GroupRole).toBool());
            QVERIFY(!view->isExpanded(row));
            click(*view, rowOf(*view, path, column));
            QVERIFY(view->isExpanded(row));
            // No widget in the value cell means that the click opened no editor.
            QVERIFY(!view->indexWidget(rowOf(*view, path, 1)));
            QCOMPARE(stored(), keepsState);
            click(*view, rowOf(*view, path, column));
            QVERIFY(!view->isExpanded(row));
            QCOMPARE(stored(), false);
        }
        // Leaves the row unfolded before the model is rebuilt, so that a kept state and a lost one
        // give different results.
        click(*view, rowOf(*view, path));
        // Going through a null root makes the model drop its rows before it takes the same tree
        // again. After that only the Yes/No group is unfolded, from its leaf.
        view->treeModel()->setRoot(nullptr);
        view->treeModel()->setRoot(tree.root);
        QCoreApplication::processEvents();
        QCOMPARE(view->isExpanded(rowOf(*view, path)), keepsState);
        QCOMPARE(stored(), keepsState);
    }

    // The counterpart to the group rows: on a plain value, a single click in column 1 does open an
    // editor.
    void clickOnAValueOpensItsEditor()
    {
        const smalltree::Tree tree = smalltree::makeTree();
        auto view = shownTree(tree);
        QVERIFY(view);
        const QModelIndex value = rowOf(*view, QStringLiteral("number"), 1);
        QVERIFY(!view->indexWidget(value));
        click(*view, value);
        QVERIFY(view->indexWidget(value));
    }

    // The scroll bar's room is kept; an odd width gives column 0 the smaller half.
    void columnsShareTheWidth_data()
    {
        QTest::addColumn<int>("extra");
        QTest::newRow("even") << 0;
        QTest::newRow("odd") << 1;
    }
    void columnsShareTheWidth()
    {
        QFETCH(int, extra);
        const smalltree::Tree tree = smalltree::makeTree();
        auto view = shownTree(tree);
        QVERIFY(view);
        // The frame and the scroll bar's preferred width are added on top, so that 300 + extra
        // pixels are left for the columns. With extra 0 each gets 150; with extra 1 the 301 pixels
        // split into 150 and 151.
        const int frame = view->width() - view->contentsRect().width();
        const int scrollBar = view->verticalScrollBar()->sizeHint().width();
        view->resize(frame + scrollBar + 300 + extra, 300);
        QCoreApplication::processEvents();
        QCOMPARE(view->columnWidth(0), 150);
        QCOMPARE(view->columnWidth(1), 150 + extra);
    }

    // An empty view shows its placeholder in the middle; rows replace it.
    void emptyViewShowsThePlaceholder()
    {
        ParamTreeView view(nullptr, QStringLiteral("empty"));
        // Bound to a section but with no rows chosen, which is the state in which the placeholder
        // appears.
        view.setParam(prefsSection(), false);
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage empty = keptGrab(view, QStringLiteral("empty"));
        const QRect text = drawnBox(empty);
        QVERIFY(text.isValid());
        // The limit on the height tells a short text from a view filled with rows; the centre may
        // be off by 2 pixels each way.
        QVERIFY(text.height() < 40);
        QVERIFY(qAbs(text.center().x() - empty.width() / 2) <= 2);
        QVERIFY(qAbs(text.center().y() - empty.height() / 2) <= 2);

        view.selectParam({QStringLiteral("language/@"), QStringLiteral("dateFormat/@")});
        const QImage rows = keptGrab(view, QStringLiteral("rows"));
        // The first row starts at the top edge, far above where the placeholder stood.
        QVERIFY(drawnBox(rows).top() < 5);
        // Two rows end at twice the row height. Nothing may be drawn below that, so the
        // placeholder in the middle must be gone; the extra pixel leaves room at the edge of the
        // second row.
        QVERIFY(!drawnBox(rows, 2 * ParamTreeView::rowHeight + 1).isValid());
    }

    // An invalid row: named by the view, drawn with the marker.
    void invalidRowsAreFoundAndMarked()
    {
        const smalltree::Tree tree = smalltree::makeTree();
        auto view = shownTree(tree);
        QVERIFY(view);
        QVERIFY(view->allItemsValid());
        QVERIFY(view->firstInvalidMessage().isEmpty());
        const QImage valid = keptGrab(*view, QStringLiteral("valid"));
        {
            ParamSysLocker locker;
            // Validation goes off before the value is set, so that the invalid 300.0 gets into the
            // leaf.
            tree.number->setValidationMode(Param::ValidationOff);
            tree.number->setValue(300.0);
        }
        QCoreApplication::processEvents();
        QVERIFY(!view->allItemsValid());
        QVERIFY(!view->firstInvalidMessage().isEmpty());
        const QImage marked = keptGrab(*view, QStringLiteral("markers"));
        // The marker's red at the start of the value cell.
        const QRect cell = view->visualRect(rowOf(*view, QStringLiteral("number"), 1));
        // Looks along one line of pixels, halfway down the cell and 24 pixels from its left edge.
        // A pixel counts as red above 150 red and below 80 green; blue is not looked at.
        auto reddish = [&](const QImage& image) {
            for (int x = cell.left(); x < cell.left() + 24; ++x) {
                const QColor color = image.pixelColor(x, cell.center().y());
                if (color.red() > 150 && color.green() < 80)
                    return true;
            }
            return false;
        };
        // The picture taken before the change must have no red there, or the second check would
        // prove nothing about the marker.
        QVERIFY(!reddish(valid));
        QVERIFY(reddish(marked));
    }

    // Focus-in selects the pending row once and announces the current row.
    void focusInSelectsThePendingRowOnce()
    {
        const smalltree::Tree tree = smalltree::makeTree();
        auto view = shownTree(tree);
        QVERIFY(view);
        QString numberLabel;
        {
            ParamSysLocker locker;
            numberLabel = tree.number->label();
        }
        QSignalSpy help(view.get(), &ParamTreeView::signalHelpWanted);
        view->setPendingText(numberLabel);
        // The pending label is already answered as the current text, before the focus has selected
        // its row.
        QCOMPARE(view->currentText(), numberLabel);
        // The event is sent directly to the view, so the test does not depend on the window system
        // giving it the focus.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(view.get(), &focusIn);
        // The current cell may be in either column, so it is moved to column 0 before the
        // comparison.
        QCOMPARE(view->currentIndex().sibling(view->currentIndex().row(), 0), rowOf(*view, QStringLiteral("number")));
        // Selecting the row and the focus may each ask for help, so the exact number is left open
        // here.
        QVERIFY(help.count() >= 1);
        const QModelIndex other = rowOf(*view, QStringLiteral("text"));
        view->setCurrentIndex(other);
        const int announced = help.count();
        // The pending row was used up by the first focus-in. This one must leave the current row
        // on "text" and ask for help exactly once more.
        QCoreApplication::sendEvent(view.get(), &focusIn);
        QCOMPARE(view->currentIndex(), other);
        QCOMPARE(help.count(), announced + 1);
    }

    // Rows appended to the chosen ones; the current row stays.
    void addParamsAppendsRows()
    {
        ParamTreeView view(nullptr, QStringLiteral("tree"));
        view.setParam(prefsSection(), false);
        view.selectParam({QStringLiteral("language/@")});
        // The unknown path is dropped, as it is in selectParam().
        view.addParams({QStringLiteral("dateFormat/@"), QStringLiteral("noSuchLeaf")});
        QCOMPARE(rowNames(view), (QStringList{"language", "dateFormat"}));
        QCOMPARE(view.currentIndex().row(), 0);
        // Moves from row 0 to the appended row 1 and answers true because there was a next row.
        QVERIFY(view.selectNext());
        QCOMPARE(view.currentIndex().row(), 1);
    }

    void unknownFileUnbinds()
    {
        ParamTreeView view(nullptr, QStringLiteral("tree"));
        {
            ParamSysLocker locker;
            view.setParam(locker.root(), false);
        }
        // An unknown id leaves the view with no root at all, whereas an empty path takes it back
        // to the bound root.
        view.setParamPath(QStringLiteral("noSuchFile"));
        QVERIFY(!view.rootParam());
        QVERIFY(!view.hasRows());
    }
};

QTEST_MAIN(TestParamTreeView)
#include "tst_paramtreeview.moc"

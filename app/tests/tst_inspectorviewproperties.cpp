// An inspector changes how a view is drawn from the properties dock, through the dock's
// own editors: a checkbox clicked on the tree, a number typed into the spin box the row
// opens, a palette picked from its list. The view follows and the value stays; a 3D
// view's switches act from the dock and from the frame's menu, and each shows what the
// other did; the A-scan's scan gate is switched on from its rows.

#include "wholeprogram.h"

#include "app/layoutcontainerview3d.h"
#include "app/propertiesdock.h"
#include "layout/viewlayoutitem.h"
#include "model/palettes/palettestore.h"
#include "model/state/scangatesettings.h"
#include "model/state/view3dnode.h"
#include "model/state/viewnode.h"
#include "param/paramtreemodel.h"
#include "view3d/layoutitemmodel3d.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/headerbar.h"
#include "widgets/itemdata.h"
#include "widgets/paramtreeview.h"

#include <QComboBox>
#include <QScopeGuard>

using namespace wholeprogram;
using hmi::model::View3DMember;
using hmi::param::Param;
using hmi::param::ParamSysLocker;
using hmi::param::ParamTreeModel;
using hmi::widgets::ParamTreeView;

namespace {

constexpr char sheetTabCommand[] = "layout_addTabSheet";
constexpr char propertiesCommand[] = "view_viewproperties";

// The value cell of the dock's row that shows node, top-level or in a group; invalid when
// the dock lists no such row.
QModelIndex valueCellOf(ParamTreeView* tab, const Param* node)
{
    QAbstractItemModel* rows = tab->model();
    const auto shows = [&](const QModelIndex& row) {
        return hmi::widgets::nodeFromVariant(row.data(ParamTreeModel::NodeRole)) == node;
    };
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QModelIndex top = rows->index(r, 0);
        if (shows(top))
            return top.siblingAtColumn(1);
        for (int c = 0; c < rows->rowCount(top); ++c)
            if (shows(rows->index(c, 0, top)))
                return rows->index(c, 1, top);
    }
    return QModelIndex();
}

// Clicks the cell as a user does: a checkbox row toggles, any other row opens its editor.
void clickCell(ParamTreeView* tab, const QModelIndex& cell)
{
    tab->scrollTo(cell);
    QTest::mouseClick(tab->viewport(), Qt::LeftButton, Qt::NoModifier, tab->visualRect(cell).center());
    QCoreApplication::processEvents();
}

bool isEditable(const QModelIndex& cell)
{
    return cell.isValid() && (cell.model()->flags(cell) & Qt::ItemIsEditable);
}

// How many pixels two pictures of the same size differ in; all of them for two sizes.
int differingPixels(const QImage& a, const QImage& b)
{
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    if (first.size() != second.size())
        return std::max(first.width() * first.height(), second.width() * second.height());
    int count = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            count += first.pixel(x, y) != second.pixel(x, y) ? 1 : 0;
    return count;
}

} // namespace

class TestInspectorViewProperties : public WholeProgramTest
{
    Q_OBJECT

    // Makes the view current with a click on it and opens the dock's view tab from the
    // window's command, as the view's menu does.
    ParamTreeView* showViewProperties(VorlanMainWindow* window, QWidget* view, const QPoint& at)
    {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        QAction* properties = command(window, propertiesCommand);
        if (!properties || !properties->isEnabled())
            return nullptr;
        properties->trigger();
        QCoreApplication::processEvents();
        auto* dock = window->findChild<hmi::app::PropertiesDock*>();
        return dock && dock->isVisible() ? dock->viewTab() : nullptr;
    }

    ParamTreeView* showViewProperties(VorlanMainWindow* window, const ViewFrame& frame)
    {
        const std::optional<QPoint> off = pixelOffCursors(frame);
        return off ? showViewProperties(window, frame.widget, *off) : nullptr;
    }

    // The window on the sectorial recording and its frame of a view of that type.
    std::optional<ViewFrame> openView(VorlanMainWindow*& window, int typeCode)
    {
        window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        if (!window)
            return std::nullopt;
        for (const ViewFrame& frame : waitForViews(window, 4))
            if (frame.typeCode == typeCode)
                return frame;
        return std::nullopt;
    }

private slots:
    void initTestCase() { WholeProgramTest::initTestCase(); }
    void cleanupTestCase() { WholeProgramTest::cleanupTestCase(); }

    // The C-scan and the sector view: the header bar's checkbox hides the bar, the
    // orientation typed into its spin box turns the picture, the grey palette picked
    // from its list leaves no colour in it; each value stays in the view's settings.
    void dockEditsA2DView_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::newRow("C-scan") << 7;
        QTest::newRow("sector view") << 0;
    }
    void dockEditsA2DView()
    {
        QFETCH(int, typeCode);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = nullptr;
        const std::optional<ViewFrame> found = openView(window, typeCode);
        QVERIFY(found);
        const ViewFrame frame = *found;
        ParamTreeView* tab = showViewProperties(window, frame);
        QVERIFY(tab);
        hmi::model::ViewNode* node = frame.view->viewNode();
        QVERIFY(node);

        // The header bar: a checkbox clicked on the tree.
        hmi::views2d::HeaderBar* header = frame.frame->viewItem()->headerBar();
        QVERIFY(header);
        const QModelIndex headerCell = valueCellOf(tab, &node->settings.option9);
        QVERIFY(isEditable(headerCell));
        const bool headerShown = header->isVisible();
        QCOMPARE(headerCell.data().toBool(), headerShown);
        clickCell(tab, headerCell);
        QTRY_COMPARE_WITH_TIMEOUT(header->isVisible(), !headerShown, stepTimeoutMs);
        QCOMPARE(valueCellOf(tab, &node->settings.option9).data().toBool(), !headerShown);
        {
            ParamSysLocker locker;
            QCOMPARE(node->settings.option9.value(), !headerShown);
        }

        // The orientation: a number typed into the row's spin box.
        const QImage upright = settledPicture(frame);
        const QModelIndex orientationCell = valueCellOf(tab, &node->settings.mode1);
        QVERIFY(isEditable(orientationCell));
        QCOMPARE(frame.view->image().orientation, 0);
        clickCell(tab, orientationCell);
        auto* spin = tab->viewport()->findChild<QDoubleSpinBox*>();
        QVERIFY2(spin && spin->isVisible(), "the orientation row opens no spin box");
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QStringLiteral("1"));
        QTest::keyClick(spin, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(frame.view->image().orientation, 1, stepTimeoutMs);
        {
            ParamSysLocker locker;
            QCOMPARE(node->settings.mode1.value(), 1);
        }
        const QImage turned = settledPicture(frame);
        keepPicture(frame.frame->grab().toImage(), QStringLiteral("turned-%1").arg(typeCode));
        QVERIFY2(turned != upright, "the view's picture did not turn");

        // The palette: the grey one picked from the row's list. Its stored colours are
        // greys, the picture's truth.
        const QString grey = QStringLiteral("Grey");
        const hmi::model::Palette stored = hmi::model::paletteStore().value(grey);
        QVERIFY2(!stored.stops.isEmpty(), "no grey palette is stored");
        for (const auto& stop : stored.stops)
            QVERIFY(stop.second.red() == stop.second.green() && stop.second.green() == stop.second.blue());
        const double before = colouredShare(turned);
        QVERIFY2(before > 0.2, qPrintable(QStringLiteral("the view starts %1 coloured").arg(before)));
        const QModelIndex paletteCell = valueCellOf(tab, &node->settings.paletteName);
        QVERIFY(isEditable(paletteCell));
        clickCell(tab, paletteCell);
        auto* box = tab->viewport()->findChild<QComboBox*>();
        QVERIFY2(box, "the palette row opens no list");
        // A new view draws its scale's default palette, and its row says so.
        QCOMPARE(box->currentText(), QStringLiteral("Default"));
        const int greyRow = box->findText(grey);
        QVERIFY2(greyRow >= 0, qPrintable(QStringLiteral("the list offers no grey palette")));
        QTRY_VERIFY_WITH_TIMEOUT(box->view()->isVisible(), stepTimeoutMs);
        const QModelIndex greyItem = box->view()->model()->index(greyRow, 0);
        box->view()->scrollTo(greyItem);
        QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          box->view()->visualRect(greyItem).center());
        QCoreApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(colouredShare(settledPicture(frame)) < 0.03, stepTimeoutMs);

        keepPicture(frame.frame->grab().toImage(), QStringLiteral("grey-%1").arg(typeCode));
        {
            ParamSysLocker locker;
            QCOMPARE(node->settings.paletteName.value(), grey);
        }
        // Shown again later, the dock reads what the view keeps.
        tab = showViewProperties(window, frame);
        QVERIFY(tab);
        QCOMPARE(valueCellOf(tab, &node->settings.mode1).data().toString(), QStringLiteral("1"));
        QCOMPARE(valueCellOf(tab, &node->settings.paletteName).data().toString(), grey);
    }

    // The A-scan's scan gate: its synchronisation switch is one of the view's rows, and
    // switching it on makes the view show the gate's cursor.
    void aScanScanGateFromTheDock()
    {
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = nullptr;
        const std::optional<ViewFrame> found = openView(window, 1);
        QVERIFY(found);
        const ViewFrame frame = *found;
        ParamTreeView* tab = showViewProperties(window, frame);
        QVERIFY(tab);
        hmi::model::SwitchableBoolLeaf* gate = nullptr;
        {
            ParamSysLocker locker;
            gate = hmi::model::ScanGateSettings::of(*frame.view->viewNode()).flag;
        }
        QVERIFY(gate);
        const QModelIndex cell = valueCellOf(tab, gate);
        QVERIFY2(cell.isValid(), "the A-scan's properties list no synchronisation");
        QVERIFY(isEditable(cell));
        QVERIFY(!frame.view->cursors().hasKind(hmi::views2d::ScanGateKind));
        clickCell(tab, cell);
        QTRY_VERIFY_WITH_TIMEOUT(frame.view->cursors().hasKind(hmi::views2d::ScanGateKind), stepTimeoutMs);
        ParamSysLocker locker;
        QVERIFY(gate->value());
    }

    // The wedge of a 3D view: off from the dock's checkbox, on again from the frame's
    // 3D options menu; the scene draws it or not, the menu's entry and the dock's row
    // show the state either way. The dimensions' switch opens their values' row.
    void view3DFromTheDockAndTheMenu()
    {
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        waitForViews(window, 4);
        QAction* addSheet = command(window, sheetTabCommand);
        QVERIFY(addSheet);
        addSheet->trigger();
        QCoreApplication::processEvents();
        QVERIFY(dropFromTree(window, QStringLiteral("Overall")));
        hmi::app::LayoutContainerView3D* frame = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((frame = window->tabWidget()->currentSheet()->findChild<hmi::app::LayoutContainerView3D*>()),
                                 stepTimeoutMs);
        auto* item = qobject_cast<hmi::view3d::LayoutItemModel3D*>(frame->item());
        QVERIFY(item);
        ParamTreeView* tab = showViewProperties(window, item, item->rect().center());
        QVERIFY(tab);
        Param* wedge = nullptr;
        Param* dimensions = nullptr;
        Param* dimensionValues = nullptr;
        {
            ParamSysLocker locker;
            hmi::model::View3DNode* node = item->viewNode();
            QVERIFY(node);
            wedge = node->settings.member(View3DMember::ShowWedge);
            dimensions = node->settings.member(View3DMember::ShowDim);
            dimensionValues = node->settings.member(View3DMember::DimensionValues);
            QVERIFY(wedge->toVariant().toBool());
        }
        QAction* wedgeEntry = command(window, "view3d_showWedge");
        QVERIFY(wedgeEntry && wedgeEntry->isCheckable());
        QVERIFY(wedgeEntry->isChecked());
        // The scene as drawn once it has settled: two grabs a moment apart agree.
        const auto scene = [item] {
            QImage last = item->grabImage().toImage();
            for (int i = 0; i < 20; ++i) {
                QTest::qWait(200);
                const QImage now = item->grabImage().toImage();
                if (now == last)
                    break;
                last = now;
            }
            return last;
        };
        const QImage withWedge = scene();
        keepPicture(withWedge, QStringLiteral("scene-wedge"));
        const QModelIndex wedgeCell = valueCellOf(tab, wedge);
        QVERIFY(isEditable(wedgeCell));
        clickCell(tab, wedgeCell);
        QTRY_VERIFY_WITH_TIMEOUT(!wedgeEntry->isChecked(), stepTimeoutMs);
        const QImage withoutWedge = scene();
        keepPicture(withoutWedge, QStringLiteral("scene-no-wedge"));
        const int wedgePixels = differingPixels(withWedge, withoutWedge);
        QVERIFY2(wedgePixels > 100, qPrintable(QStringLiteral("the scene changed in %1 pixels").arg(wedgePixels)));
        {
            ParamSysLocker locker;
            QVERIFY(!wedge->toVariant().toBool());
        }

        // The frame's menu, 3D options, Wedge.
        QAction* picked = nullptr;
        QImage menuPicture;
        QTimer answering;
        answering.setInterval(50);
        connect(&answering, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            answering.stop();
            picked = menuEntry(menu, [wedgeEntry](QAction* entry, const QString&) { return entry == wedgeEntry; });
            for (QWidget* shown : picked ? picked->associatedWidgets() : QList<QWidget*>())
                if (auto* options = qobject_cast<QMenu*>(shown); options && options != menu)
                    menuPicture = options->grab().toImage();
            menu->close();
        });
        answering.start();
        const QPoint middle = frame->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, middle, frame->mapToGlobal(middle));
        QApplication::sendEvent(frame, &event);
        QVERIFY2(picked, "the frame's menu offers no wedge entry");
        picked->trigger();
        QCoreApplication::processEvents();
        if (!menuPicture.isNull())
            keepPicture(menuPicture, QStringLiteral("options-menu"));
        QVERIFY(wedgeEntry->isChecked());
        // The wedge again, where it was: the scene as it first was drawn.
        const QImage wedgeAgain = scene();
        QVERIFY2(differingPixels(wedgeAgain, withWedge) < wedgePixels / 10,
                 qPrintable(QStringLiteral("%1 pixels differ from the first scene, %2 from the one without the wedge")
                                .arg(differingPixels(wedgeAgain, withWedge)).arg(differingPixels(wedgeAgain, withoutWedge))));
        QTRY_VERIFY_WITH_TIMEOUT(valueCellOf(tab, wedge).data().toBool(), stepTimeoutMs);
        {
            ParamSysLocker locker;
            QVERIFY(wedge->toVariant().toBool());
        }

        // The dimensions: their values can be shown once they are.
        QVERIFY(!isEditable(valueCellOf(tab, dimensionValues)));
        clickCell(tab, valueCellOf(tab, dimensions));
        QTRY_VERIFY_WITH_TIMEOUT(command(window, "view3d_showDim")->isChecked(), stepTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(isEditable(valueCellOf(tab, dimensionValues)), stepTimeoutMs);
        clickCell(tab, valueCellOf(tab, dimensionValues));
        ParamSysLocker locker;
        QVERIFY(dimensionValues->toVariant().toBool());
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorViewProperties)
#include "tst_inspectorviewproperties.moc"

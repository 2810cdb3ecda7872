// The 2D view's layout item over the sample recording of a sectorial plate: the view
// numbers of the process-wide table, the file, scan and type a record and its context
// give, the titles, the refusals that leave an item empty with its number (the tree's
// exceptions among them), the notifier's events and their coalescing, the timer of the
// encoder axes and the layout-flag word on the view and its node.

#include "views2d/tests/viewtestsupport.h"

#include "layout/childsheet.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "layout/layoutregistry.h"
#include "layout/layouttree.h"
#include "layout/standardlayouts.h"
#include "layout/layoutxmlcontext.h"
#include "layout/stlayoutcontext.h"
#include "layout/viewfactory.h"
#include "layout/viewlayoutitem.h"
#include "model/state/kindnames.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/scanentry.h"
#include "model/config/scannode.h"
#include "model/document/rootsection.h"
#include "model/palettes/palettestore.h"
#include "model/state/palettemanager.h"
#include "model/state/cursornode.h"
#include "model/state/style.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/prefsleaves.h"
#include "views2d/colourscalebar.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/headerbar.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/gridlineflags.h"
#include "views2d/scalebar.h"
#include "views2d/valuelabel.h"
#include "views2d/viewlocker.h"

#include <QGridLayout>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace viewtest;
using hmi::layout::LayoutItemRecord;
using hmi::layout::StLayoutContext;
using hmi::layout::ViewLayoutItem;
using hmi::model::ViewNode;
using Tree = hmi::layout::LayoutTree<hmi::layout::ChildSheet>;

namespace {

// Counts the events of one type that reach an object.
class EventCounter : public QObject
{
public:
    EventCounter(QObject* watched, int type)
        : m_type(type)
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (int(event->type()) == m_type)
            ++count;
        return false;
    }
    int count = 0;

private:
    int m_type;
};

LayoutItemRecord viewRecord(const QString& fileId, int type)
{
    LayoutItemRecord record;
    record.itemKind = QStringLiteral("HViewFrame");
    record.fileId = fileId;
    record.contentId = type;
    return record;
}

// A sheet's own load: no flags, nothing that overrides the record.
StLayoutContext sheetContext()
{
    return StLayoutContext();
}

QString scanText(FileNode* file)
{
    ParamSysLocker locker;
    return file->config()->scans()->children().first()->label();
}

int scanCount(FileNode* file)
{
    ParamSysLocker locker;
    return file->config()->scans()->children().size();
}

int viewNodeCount(FileNode* file)
{
    ParamSysLocker locker;
    return file->worker()->itemsC->children().size();
}

QString nodeTitle(ViewLayoutItem& item)
{
    ParamSysLocker locker;
    ViewNode* node = item.view()->viewNode();
    return node ? node->itemTitle.value() : QString();
}

// The (row, column) of a widget in the item's grid; (-1, -1) when it is not there.
QPair<int, int> cellOf(ViewLayoutItem& item, QWidget* widget)
{
    const int index = item.grid()->indexOf(widget);
    if (index < 0)
        return {-1, -1};
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    item.grid()->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return {row, column};
}

// Writes the view node's colour scale position and the colour range, as the view's
// properties do.
void setColourSettings(ViewLayoutItem& item, int position, double low, double high)
{
    ParamSysLocker locker;
    ViewNode* node = item.view()->viewNode();
    hmi::model::ViewItemWriteLock write(node);
    hmi::model::viewRoleSetting<hmi::model::SwitchableIntLeaf>(
        node->settings, hmi::model::ViewRoleDefinitions::ColourScalePosition)->setValue(position);
    node->settings.rangeHigh.setValue(high);
    node->settings.rangeLow.setValue(low);
}

QPair<double, double> colourRange(ViewLayoutItem& item)
{
    ParamSysLocker locker;
    ViewNode* node = item.view()->viewNode();
    return {node->settings.rangeLow.value(), node->settings.rangeHigh.value()};
}

// A move with the left button held (QTest::mouseMove moves the platform's pointer, which
// the offscreen platform does not turn into widget events).
void dragTo(QWidget* widget, const QPoint& position)
{
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

int takenSlots()
{
    int taken = 0;
    for (int slot = 0; slot < hmi::layout::viewSlotCount; ++slot)
        taken += hmi::layout::isViewSlotTaken(slot) ? 1 : 0;
    return taken;
}

} // namespace

class TestViewLayoutItem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        hmi::model::loadPaletteDirectory(QStringLiteral(":/palettes"), true);
    }
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void init() { m_rows.beginRow(); }
    void cleanup()
    {
        if (hmi::layout::LayoutItemRegistry::exists())
            hmi::layout::LayoutItemRegistry::destroy();
        QCoreApplication::processEvents();
        m_rows.endRow();
        QCOMPARE(takenSlots(), 0);
    }

    // The XML reader's class for an item without one is the class this item registers.
    void kindIsTheReadersDefault()
    {
        ViewLayoutItem item(nullptr);
        QCOMPARE(item.kind(), QStringLiteral("HViewFrame"));
        QCOMPARE(hmi::layout::LayoutXmlContext::defaultItemClass, item.kind());
    }

    // Numbers 1 to 200 go to the items in turn, whatever their content; the 201st shares
    // number 1 and frees nothing; a freed number is the next one given, and an item whose
    // record was refused frees its number too.
    void viewNumbers()
    {
        std::vector<std::unique_ptr<ViewLayoutItem>> items;
        for (int i = 0; i < hmi::layout::viewSlotCount; ++i) {
            items.push_back(std::make_unique<ViewLayoutItem>(nullptr));
            items.back()->createView(viewRecord(QStringLiteral("noSuchFile"), 2), sheetContext());
            QVERIFY(!items.back()->view());
            QCOMPARE(items.back()->viewNumber(), i + 1);
        }
        auto extra = std::make_unique<ViewLayoutItem>(nullptr);
        extra->createView(viewRecord(QStringLiteral("noSuchFile"), 2), sheetContext());
        QCOMPARE(extra->viewNumber(), 1);
        QCOMPARE(extra->viewSlot(), -1);
        extra.reset();
        QCOMPARE(takenSlots(), hmi::layout::viewSlotCount);

        items[4].reset();
        items[7].reset();
        auto again = std::make_unique<ViewLayoutItem>(nullptr);
        again->createView(viewRecord(QStringLiteral("noSuchFile"), 2), sheetContext());
        QCOMPARE(again->viewNumber(), 5);
        // A second hand-over keeps the number the first one took.
        again->createView(viewRecord(QStringLiteral("noSuchFile"), 2), sheetContext());
        QCOMPARE(again->viewNumber(), 5);
        QCOMPARE(takenSlots(), hmi::layout::viewSlotCount - 1);
    }

    // What a record and its context make on the recording: the view of the type over the
    // scan they name, or an empty item that keeps its number. The tree's refusals (no such
    // file, a cursor number no cursor has) end in the item: nothing reaches the caller.
    void recordsAndContexts_data()
    {
        QTest::addColumn<bool>("fileInRecord");
        QTest::addColumn<bool>("fileInContext");
        QTest::addColumn<int>("scanIndex");
        QTest::addColumn<bool>("scanInContext");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("sourceCursor");
        QTest::addColumn<QString>("kindTitle");

        QTest::newRow("A-scan, first scan") << true << false << -1 << false << 1 << -1 << "A-Scan";
        QTest::newRow("B-scan, scan 0") << true << false << 0 << false << 2 << -1 << "B-Scan";
        QTest::newRow("C-scan") << true << false << -1 << false << 7 << -1 << "C-Scan";
        QTest::newRow("the context's file wins") << false << true << -1 << false << 2 << -1 << "B-Scan";
        QTest::newRow("the context's scan wins") << true << false << 7 << true << 2 << -1 << "B-Scan";
        QTest::newRow("scan index = scan count") << true << false << 1 << false << 2 << -1 << "";
        QTest::newRow("scan index below -1") << true << false << -2 << false << 2 << -1 << "";
        QTest::newRow("code without a class") << true << false << -1 << false << 3 << -1 << "";
        QTest::newRow("true geometry") << true << false << -1 << false << 0 << -1 << "True Geometry";
        QTest::newRow("top view") << true << false << -1 << false << 14 << -1 << "Top View";
        QTest::newRow("beyond the codes") << true << false << -1 << false << 47 << -1 << "";
        QTest::newRow("no such file") << false << false << -1 << false << 2 << -1 << "";
        QTest::newRow("no cursor of that number") << true << false << -1 << false << 2 << 987654 << "";
    }
    void recordsAndContexts()
    {
        QFETCH(bool, fileInRecord);
        QFETCH(bool, fileInContext);
        QFETCH(int, scanIndex);
        QFETCH(bool, scanInContext);
        QFETCH(int, type);
        QFETCH(int, sourceCursor);
        QFETCH(QString, kindTitle);
        FileNode* file = m_rows.open(runFile("vldata"));
        QCOMPARE(scanCount(file), 1);
        const int nodesBefore = viewNodeCount(file);

        LayoutItemRecord record = viewRecord(fileInRecord ? file->objectName() : QStringLiteral("noSuchFile"), type);
        record.scanIndex = scanIndex;
        if (sourceCursor != -1) {
            record.standalone = false;
            record.boundCursorId = sourceCursor;
        }
        StLayoutContext context = sheetContext();
        if (fileInContext)
            context.fileId = file->objectName();
        if (scanInContext)
            context.scanMapping = firstScanId(file);

        auto item = std::make_unique<ViewLayoutItem>(nullptr);
        item->resize(320, 240);
        item->restore(record, context);
        QCOMPARE(item->viewNumber(), 1);
        QCOMPARE(item->contentId(), type);
        QCOMPARE(bool(item->view()), !kindTitle.isEmpty());
        if (item->view()) {
            QCOMPARE(item->view()->typeCode(), type);
            QCOMPARE(item->view()->scanId(), firstScanId(file));
            QCOMPARE(item->view()->fileId(), file->objectName());
            QCOMPARE(item->viewWidget()->view(), item->view());
            QCOMPARE(item->fileId(), file->objectName());
            QCOMPARE(item->viewId(), item->view()->viewId());
            QCOMPARE(nodeTitle(*item), QStringLiteral("1: %1 - %2").arg(scanText(file), kindTitle));
        } else {
            QCOMPARE(item->viewWidget()->view(), nullptr);
            QCOMPARE(viewNodeCount(file), nodesBefore);
        }
        item.reset();
        QCOMPARE(viewNodeCount(file), nodesBefore);
    }

    // Three refresh notices before the GUI thread runs post one event; one sent after that
    // event was handled posts a new one. Other events are posted every time.
    void refreshNoticesCoalesce()
    {
        ViewLayoutItem item(nullptr);
        EventCounter refreshes(&item, 1666);
        EventCounter hostEvents(&item, 1670);
        ViewLayoutItem::notify(&item, 0, 0);
        ViewLayoutItem::notify(&item, 0, 1);
        ViewLayoutItem::notify(&item, 0, 9);
        ViewLayoutItem::notify(&item, 0, 8);
        ViewLayoutItem::notify(&item, 0, 8);
        QVERIFY(item.isRefreshPending());
        QCoreApplication::processEvents();
        QCOMPARE(refreshes.count, 1);
        QCOMPARE(hostEvents.count, 2);
        QVERIFY(!item.isRefreshPending());
        ViewLayoutItem::notify(&item, 0, 9);
        QCoreApplication::processEvents();
        QCOMPARE(refreshes.count, 2);
    }

    // Each code 0 to 9 posts one of the item's events, numbered from QEvent::User + 666;
    // any other code posts nothing.
    void notifierCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("event");
        QTest::newRow("0 layout changed") << 0 << 1666;
        QTest::newRow("1") << 1 << 1667;
        QTest::newRow("2") << 2 << 1668;
        QTest::newRow("3") << 3 << 1673;
        QTest::newRow("4") << 4 << 1671;
        QTest::newRow("5 orientation changed") << 5 << 1674;
        QTest::newRow("6") << 6 << 1672;
        QTest::newRow("7") << 7 << 1673;
        QTest::newRow("8 data arriving") << 8 << 1670;
        QTest::newRow("9 data changed") << 9 << 1666;
        QTest::newRow("10") << 10 << 0;
        QTest::newRow("11") << 11 << 0;
        QTest::newRow("-1") << -1 << 0;
    }
    void notifierCodes()
    {
        QFETCH(int, code);
        QFETCH(int, event);
        ViewLayoutItem item(nullptr);
        std::vector<std::unique_ptr<EventCounter>> counters;
        for (int type = 1666; type <= 1674; ++type)
            counters.push_back(std::make_unique<EventCounter>(&item, type));
        ViewLayoutItem::notify(&item, 0, code);
        QCoreApplication::processEvents();
        for (int type = 1666; type <= 1674; ++type)
            QCOMPARE(counters[std::size_t(type - 1666)]->count, type == event ? 1 : 0);
    }

    // The timer that repeats the ruler scales runs only for views that show an encoder
    // axis (axis styles 6 and 7).
    void timerForEncoderAxes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("running");
        QTest::newRow("A-scan: metal path and amplitude") << 1 << false;
        QTest::newRow("B-scan: second x and metal path") << 2 << true;
        // The recording is time-based: its y axis shows as the plain axis.
        QTest::newRow("C-scan: plain and x") << 7 << false;
    }
    void timerForEncoderAxes()
    {
        QFETCH(int, type);
        QFETCH(bool, running);
        FileNode* file = m_rows.open(runFile("vldata"));
        ViewLayoutItem item(nullptr);
        item.createView(viewRecord(file->objectName(), type), sheetContext());
        QVERIFY(item.view());
        const int horizontal = item.view()->horizontalAxisStyle().kind();
        const int vertical = item.view()->verticalAxisStyle().kind();
        QCOMPARE(horizontal == 6 || horizontal == 7 || vertical == 6 || vertical == 7, running);
        QCOMPARE(item.timer().isActive(), running);
        QCOMPARE(item.timer().interval(), 200);
        QVERIFY(item.timer().isSingleShot());
    }

    // A layout-flag word reaches the view's display switches and the view node's eight
    // leaves; a change of a leaf in the tree comes back as the item's word.
    void layoutFlagsReachTheView()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        ViewLayoutItem item(nullptr);
        item.resize(200, 150);
        item.createView(viewRecord(file->objectName(), 2), sheetContext());
        QVERIFY(item.view());
        QCoreApplication::processEvents();

        const quint8 word = ViewLayoutItem::TopRulerBit | ViewLayoutItem::RightRulerBit |
                            ViewLayoutItem::DisplaySwitch1Bit | ViewLayoutItem::DisplaySwitch3Bit;
        item.applyLayoutFlags(word);
        QCOMPARE(item.layoutFlags(), word);
        {
            ViewLocker locker(item.view());
            // Bits 4, 5 and 6 switch the grid's vertical lines, horizontal lines and crosses.
            const GridLineFlags* lines = item.view()->image().positionLines;
            QVERIFY(lines);
            QVERIFY(lines->m_vertical);
            QVERIFY(!lines->m_horizontal);
            QVERIFY(lines->m_crosses);
        }
        {
            ParamSysLocker locker;
            hmi::model::ViewSettingsNode& settings = item.view()->viewNode()->settings;
            QVERIFY(settings.selectorAFlag3.value());   // top
            QVERIFY(!settings.selectorAFlag4.value());  // bottom
            QVERIFY(!settings.selectorAFlag1.value());  // left
            QVERIFY(settings.selectorAFlag2.value());   // right
            QVERIFY(settings.selectorBFlag1.value());
            QVERIFY(!settings.selectorBFlag2.value());
            QVERIFY(settings.selectorBFlag3.value());
            QVERIFY(settings.selectorAFlag4.isSwitchedOn());
            QVERIFY(settings.selectorBFlag2.isSwitchedOn());
        }
        QCOMPARE(item.readLayoutFlags(), word);
        QCoreApplication::processEvents();

        {
            ParamSysLocker locker;
            ViewNode* node = item.view()->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            node->settings.selectorAFlag4.setValue(true);
        }
        QTRY_COMPARE(int(item.layoutFlags()), word | ViewLayoutItem::BottomRulerBit);
    }

    // The layout word's ruler bits show the rulers of those sides and hide the others;
    // each ruler sits in its cell beside the view.
    void rulersFollowTheLayoutWord_data()
    {
        QTest::addColumn<int>("word");
        QTest::newRow("none") << 0;
        QTest::newRow("top and right") << int(ViewLayoutItem::TopRulerBit | ViewLayoutItem::RightRulerBit);
        QTest::newRow("bottom and left") << int(ViewLayoutItem::BottomRulerBit | ViewLayoutItem::LeftRulerBit);
        QTest::newRow("all four and a display switch") << 0x1f;
    }
    void rulersFollowTheLayoutWord()
    {
        QFETCH(int, word);
        FileNode* file = m_rows.open(runFile("vldata"));
        ViewLayoutItem item(nullptr);
        item.resize(320, 240);
        item.createView(viewRecord(file->objectName(), 7), sheetContext());
        QVERIFY(item.view());
        item.applyLayoutFlags(quint8(word));
        const QPair<int, int> cells[] = {{2, 3}, {4, 3}, {3, 2}, {3, 4}};
        const int sides[] = {1, 0, 3, 2};
        for (int which = 0; which < ViewLayoutItem::RulerCount; ++which) {
            hmi::views2d::ScaleBar* ruler = item.ruler(ViewLayoutItem::Ruler(which));
            QVERIFY(ruler);
            QCOMPARE(ruler->isVisibleTo(&item), bool(word & (1 << which)));
            QCOMPARE(cellOf(item, ruler), cells[which]);
            QCOMPARE(ruler->side(), sides[which]);
        }
        QVERIFY(item.updatesEnabled());
        // A relayout too small changes nothing.
        item.applyLayoutFlags(0);
        QCOMPARE(item.relayout(1, 240), false);
        QCOMPARE(item.ruler(ViewLayoutItem::TopRuler)->isVisibleTo(&item), false);
    }

    // The rulers take the view's axis ranges and units, and the ticks of the shown ones
    // become the view's grid lines. The C-scan's bottom ruler spans the encoder's scan
    // axis, half a step beyond its first and last position.
    void rulersShowTheViewsAxes()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        ViewLayoutItem item(nullptr);
        item.resize(320, 240);
        item.createView(viewRecord(file->objectName(), 7), sheetContext());
        QVERIFY(item.view());
        item.applyLayoutFlags(ViewLayoutItem::BottomRulerBit | ViewLayoutItem::LeftRulerBit);
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        QTRY_VERIFY(item.view()->isStarted());
        item.refreshAll();
        float low = 0, high = 0;
        {
            ViewLocker locker(item.view());
            item.view()->horizontalValueRange(low, high);
        }
        QVERIFY(low != high);
        hmi::views2d::ScaleBar* bottom = item.ruler(ViewLayoutItem::BottomRuler);
        QVERIFY(bottom->valueRecord());
        const double shownLow = bottom->valueRecord()->valueAt(bottom->reversed() ? 1.0 : 0.0);
        QVERIFY2(qAbs(shownLow - std::min(low, high)) < 1e-3, qPrintable(QString::number(shownLow)));
        double first = 0, last = 0, step = 0;
        {
            ParamSysLocker locker;
            const hmi::model::EncoderAxisNode* axis = file->config()->encoderSetup()->axis(0);
            step = axis->step()->value();
            first = axis->start()->value();
            last = first + (axis->count()->value() - 1) * step;
        }
        QVERIFY(last - first > step);
        QVERIFY2(qAbs(shownLow - (first - step / 2)) < 1e-3, qPrintable(QString::number(shownLow)));
        QVERIFY2(qAbs(bottom->valueRecord()->valueAt(bottom->reversed() ? 0.0 : 1.0) - (last + step / 2)) < 1e-3,
                 qPrintable(QString::number(bottom->valueRecord()->valueAt(1.0))));
        QCOMPARE(bottom->unit(), item.view()->horizontalAxisUnit());
        QCOMPARE(item.ruler(ViewLayoutItem::LeftRuler)->unit(), item.view()->verticalAxisUnit());
        QVERIFY(!bottom->tickPixels().isEmpty());
    }

    // The x-axis rulers measure from the followed cursor while the file's inspection says
    // so (reference 1), and from nowhere with reference 0; a change of the reference
    // reaches the rulers by itself.
    void xRulersFollowTheInspectionReference()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        ViewLayoutItem item(nullptr);
        item.resize(320, 240);
        item.createView(viewRecord(file->objectName(), 7), sheetContext());
        QVERIFY(item.view());
        QCOMPARE(item.view()->verticalAxisStyle().kind(), int(hmi::model::StyleKind::XAxis));
        item.applyLayoutFlags(ViewLayoutItem::LeftRulerBit);
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        QTRY_VERIFY(item.view()->isStarted());
        item.refreshAll();
        hmi::views2d::ScaleBar* left = item.ruler(ViewLayoutItem::LeftRuler);
        QCOMPARE(item.inspectionSetting(), 0);
        QVERIFY(!left->hasOrigin());
        double cursorX = 0;
        {
            ParamSysLocker locker;
            hmi::model::CursorNode* cursor = item.view()->boundCursorNode();
            QVERIFY(cursor);
            cursorX = cursor->firstMeasurement.framePoint->source(0)->toVariant().toDouble();
            file->config()->inspection()->encodedAxisReference()->setValue(hmi::param::InspectionSecondEnum(1));
        }
        QTRY_VERIFY(left->hasOrigin());
        QCOMPARE(item.inspectionSetting(), 1);
        QCOMPARE(left->origin(), cursorX);
        // A view that follows no cursor measures from nowhere; the refresh, which the
        // event loop runs, gives no exception back.
        {
            ParamSysLocker locker;
            ViewNode* node = item.view()->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            node->followedCursor.setChildName(QStringLiteral("noSuchCursor"));
        }
        item.refreshAll();
        QVERIFY(!left->hasOrigin());
        {
            ParamSysLocker locker;
            file->config()->inspection()->encodedAxisReference()->setValue(hmi::param::InspectionSecondEnum(0));
        }
        QTRY_VERIFY(!left->hasOrigin());
    }

    // The view node's colour scale position puts the scale in its cell, on its side; 0
    // hides it.
    void colourScalePlacement_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("side");
        QTest::newRow("0 hidden") << 0 << -1 << -1 << -1;
        QTest::newRow("1 left") << 1 << 3 << 1 << 3;
        QTest::newRow("3 top") << 3 << 1 << 3 << 1;
        QTest::newRow("4 bottom") << 4 << 5 << 3 << 0;
        QTest::newRow("2 right") << 2 << 3 << 5 << 2;
        QTest::newRow("7 right") << 7 << 3 << 5 << 2;
    }
    void colourScalePlacement()
    {
        QFETCH(int, position);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, side);
        FileNode* file = m_rows.open(runFile("vldata"));
        ViewLayoutItem item(nullptr);
        item.resize(320, 240);
        item.createView(viewRecord(file->objectName(), 7), sheetContext());
        QVERIFY(item.view());
        QVERIFY(!item.colourScale()->isVisibleTo(&item));
        setColourSettings(item, position, 0.0, 10000.0);
        // The node's change reaches the item as a queued call.
        QTRY_COMPARE(item.colourScale()->isVisibleTo(&item), position != 0);
        if (position == 0)
            return;
        QCOMPARE(cellOf(item, item.colourScale()), qMakePair(row, column));
        QCOMPARE(item.colourScale()->side(), side);
        QVERIFY(!item.colourScale()->gradientStops().isEmpty());
    }

    // Dragging a handle of the colour scale with the mouse writes the view node's colour
    // range, and the view recolours its image with it; a double click on the range resets
    // it to the whole scale. A vertical scale runs from the bottom. The window's high end
    // lies beyond the scale's full scale: its handle stands at the scale's end, and the end
    // keeps its value while the other handle moves.
    void colourScaleDragRecolours_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("bottom, horizontal") << 4;
        QTest::newRow("right, vertical") << 2;
    }
    void colourScaleDragRecolours()
    {
        QFETCH(int, position);
        FileNode* file = m_rows.open(runFile("vldata"));
        ViewLayoutItem item(nullptr);
        item.resize(400, 300);
        item.createView(viewRecord(file->objectName(), 7), sheetContext());
        QVERIFY(item.view());
        setColourSettings(item, position, 0.0, 10000.0);
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        hmi::views2d::ColourScaleBar* scale = item.colourScale();
        QTRY_VERIFY(scale->isVisible());
        QCoreApplication::processEvents();
        const bool vertical = scale->isVertical();
        const int extent = scale->widgetExtentAlongAxis();
        QVERIFY(extent > 100);
        auto at = [&](double along) {
            const int across = vertical ? scale->width() / 2 : scale->height() / 2;
            return vertical ? QPoint(across, int(along)) : QPoint(int(along), across);
        };
        // The low handle: left end of a horizontal scale, bottom end of a vertical one.
        const double lowPixel = scale->markerStartPixel(hmi::views2d::ScaleBar::colourAxis);
        QCOMPARE(lowPixel, vertical ? double(extent) : 0.0);
        const int step = extent / 4;
        const double movedPixel = vertical ? lowPixel - step : lowPixel + step;
        QTest::mousePress(scale, Qt::LeftButton, Qt::NoModifier, at(lowPixel));
        dragTo(scale, at(movedPixel));
        QTest::mouseRelease(scale, Qt::LeftButton, Qt::NoModifier, at(movedPixel));
        // The scale's far end stands for the samples' full scale.
        const double expectedLow = double(step) / extent * ViewLayoutItem::colourScaleFullScale;
        QVERIFY2(qAbs(colourRange(item).first - expectedLow) < 1e-6, qPrintable(QString::number(colourRange(item).first)));
        QCOMPARE(colourRange(item).second, 10000.0);
        // The view takes the new window through its palette settings.
        QTRY_VERIFY(qAbs(item.view()->image().paletteLow - expectedLow) < 1e-6);

        // A double click on the range between the handles resets it.
        const double middle = (scale->markerStartPixel(4) + scale->markerEndPixel(4)) / 2;
        QTest::mouseDClick(scale, Qt::LeftButton, Qt::NoModifier, at(middle));
        QCOMPARE(colourRange(item), qMakePair(0.0, 10000.0));
        QTRY_COMPARE(item.view()->image().paletteLow, 0.0);
    }

    // The colour scale follows the node's range: its handles stand at the range's
    // fractions and the palette spans the strip between them.
    void colourScaleFollowsTheRange()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        ViewLayoutItem item(nullptr);
        item.resize(400, 300);
        item.createView(viewRecord(file->objectName(), 7), sheetContext());
        QVERIFY(item.view());
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        setColourSettings(item, 4, 0.25 * ViewLayoutItem::colourScaleFullScale, 0.75 * ViewLayoutItem::colourScaleFullScale);
        hmi::views2d::ColourScaleBar* scale = item.colourScale();
        QTRY_VERIFY(scale->isVisible());
        QTRY_COMPARE(scale->markerStartFraction(4), std::round(0.25 * scale->widgetExtentAlongAxis()) / scale->widgetExtentAlongAxis());
        QCOMPARE(scale->markerEndFraction(4), std::round(0.75 * scale->widgetExtentAlongAxis()) / scale->widgetExtentAlongAxis());
        const QGradientStops stops = scale->gradientStops();
        QVERIFY(!stops.isEmpty());
        const double from = scale->isUnsigned() ? 0.5 + 0.25 / 2 : 0.25;
        const double to = scale->isUnsigned() ? 0.5 + 0.75 / 2 : 0.75;
        QVERIFY2(std::any_of(stops.begin(), stops.end(), [&](const QGradientStop& s) { return qAbs(s.first - from) < 1e-9; }),
                 "no stop at the low handle");
        QVERIFY2(std::any_of(stops.begin(), stops.end(), [&](const QGradientStop& s) { return qAbs(s.first - to) < 1e-9; }),
                 "no stop at the high handle");
    }

    // The colour scale paints the stops the view colours its image with: a palette the
    // store lacks shows the default palette in both, and a node without a window shows the
    // view's window in both.
    void colourScaleMatchesTheView_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("high");
        QTest::newRow("a stored palette") << "Grey" << 7500.0;
        QTest::newRow("a palette the store lacks") << "No such palette" << 7500.0;
        QTest::newRow("no window set") << "Grey" << 0.0; // the node's window is left as made
    }
    void colourScaleMatchesTheView()
    {
        QFETCH(QString, name);
        QFETCH(double, high);
        FileNode* file = m_rows.open(runFile("vldata"));
        ViewLayoutItem item(nullptr);
        item.resize(400, 300);
        item.createView(viewRecord(file->objectName(), 7), sheetContext());
        QVERIFY(item.view());
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        {
            // The name is the node's own; the palette manager would ask whether to give it to
            // the other views as well.
            ParamSysLocker locker;
            ViewNode* node = item.view()->viewNode();
            hmi::model::PaletteManager::instance()->disconnectNode(node);
            hmi::model::ViewItemWriteLock write(node);
            node->settings.paletteName.setValue(name);
            hmi::model::viewRoleSetting<hmi::model::SwitchableIntLeaf>(
                node->settings, hmi::model::ViewRoleDefinitions::ColourScalePosition)->setValue(4);
        }
        if (high > 0.0)
            setColourSettings(item, 4, 0.0, high);
        hmi::views2d::ColourScaleBar* scale = item.colourScale();
        QTRY_VERIFY(scale->isVisible());
        QTRY_VERIFY(!item.view()->image().paletteStops.isEmpty());
        // Up to the samples' full scale, the scale's far end.
        QTRY_COMPARE(scale->gradientStops(),
                     ViewBase::middleShareStops(item.view()->image().paletteStops,
                                                ViewLayoutItem::colourScaleFullScale / ViewLayoutItem::colourRangeFullScale));
    }

    // The colour scale holds the picture's colours: the scale's colour at value v is the
    // colour the view gives code v, for a signed scan over [-m, m] (also with the palette
    // moved by the node's reference, and after the scan turned signed under the view) and
    // for a rectified one over [0, m], where a code below 0 (a scan recorded unrectified)
    // takes the colour of its magnitude. The bipolar palette tells the two signs apart.
    void colourScaleHoldsThePicturesColours_data()
    {
        QTest::addColumn<int>("signedFlag");
        QTest::addColumn<double>("reference");
        QTest::addColumn<bool>("turnedUnderTheView");
        QTest::newRow("signed") << 0 << 0.0 << false;
        QTest::newRow("signed, the palette moved by the reference") << 0 << 2500.0 << false;
        QTest::newRow("signed after the view was made") << 0 << 2500.0 << true;
        QTest::newRow("rectified, codes of both signs") << 1 << 0.0 << false;
    }
    void colourScaleHoldsThePicturesColours()
    {
        QFETCH(int, signedFlag);
        QFETCH(double, reference);
        QFETCH(bool, turnedUnderTheView);
        FileNode* file = m_rows.open(runFile("vldata"));
        auto setSignedFlag = [file](int flag) {
            ParamSysLocker locker;
            auto* scan = dynamic_cast<hmi::model::ScanNode*>(file->config()->scans()->children().first());
            QVERIFY(scan);
            scan->signedAmplitude().setValue(flag);
        };
        setSignedFlag(turnedUnderTheView ? 1 : signedFlag);
        ViewLayoutItem item(nullptr);
        item.resize(500, 300);
        item.createView(viewRecord(file->objectName(), 2), sheetContext());
        QVERIFY(item.view());
        {
            ParamSysLocker locker;
            ViewNode* node = item.view()->viewNode();
            hmi::model::PaletteManager::instance()->disconnectNode(node);
            hmi::model::ViewItemWriteLock write(node);
            node->settings.paletteName.setValue(QStringLiteral("Bipolar"));
            hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(
                node->settings, hmi::model::ViewRoleDefinitions::PaletteReference)->setValue(reference);
        }
        setColourSettings(item, 4, 0.0, 10000.0);
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        if (turnedUnderTheView) {
            QTRY_COMPARE(item.view()->image().paletteName, QStringLiteral("Bipolar"));
            setSignedFlag(signedFlag);
            QTRY_COMPARE(item.view()->grid().signedAmplitude, signedFlag);
        }
        hmi::views2d::ColourScaleBar* scale = item.colourScale();
        QTRY_VERIFY(scale->isVisible());
        QTRY_COMPARE(scale->isUnsigned(), signedFlag != 0);
        QVERIFY(!scale->isVertical());

        // The scale's colour at a share s of full scale (-1 to 1), read off the strip as drawn,
        // away from the handles at its ends; the view's colour of the code at s.
        const auto scaleColour = [scale, signedFlag](double share) {
            const int w = scale->width();
            const double x = signedFlag != 0 ? share * w : (share + 1.0) / 2.0 * w;
            return scale->grab().toImage().pixel(std::clamp(int(x), 0, w - 1), scale->height() / 2);
        };
        const auto pictureColour = [&item](double share) {
            hmi::views2d::ViewLocker locker(item.view());
            const QVector<QRgb>& table = item.view()->image().colourTable;
            // The scale's ends stand for the samples' full scale, 16377 codes.
            const int code = int(std::lround(share * 16377.0));
            return table.isEmpty() ? QRgb(0) : table.at(hmi::views2d::amplitudeColourIndex(qint16(code)));
        };
        const auto near = [](QRgb a, QRgb b) {
            constexpr int tolerance = 12;
            return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
                && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
        };
        const std::vector<double> shares = signedFlag != 0 ? std::vector<double>{0.05, 0.3, 0.6, 0.9}
                                                           : std::vector<double>{-0.9, -0.6, -0.3, -0.05, 0.0,
                                                                                 0.05, 0.3, 0.6, 0.9};
        const auto mismatch = [&]() {
            for (double share : shares) {
                const QRgb shown = scaleColour(share);
                for (double code : signedFlag != 0 ? std::vector<double>{share, -share} : std::vector<double>{share})
                    if (!near(shown, pictureColour(code)))
                        return QStringLiteral("the scale shows %1 at %2, the picture %3 for the code there")
                            .arg(QColor(shown).name())
                            .arg(share)
                            .arg(QColor(pictureColour(code)).name());
            }
            return QString();
        };
        QTRY_COMPARE(mismatch(), QString());
        // The bipolar palette's two ends are far apart: the comparison tells the signs apart.
        if (signedFlag == 0)
            QVERIFY(!near(pictureColour(-0.9), pictureColour(0.9)));
    }

    // An A-scan's gate shows four labels in the header, in this order; a B-scan's header
    // never gets labels.
    void headerLabelsOfGates_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("labels");
        QTest::newRow("A-scan") << 1 << 4;
        QTest::newRow("B-scan") << 2 << 0;
    }
    void headerLabelsOfGates()
    {
        QFETCH(int, type);
        QFETCH(int, labels);
        FileNode* file = m_rows.open(runFile("vldata"));
        ViewLayoutItem item(nullptr);
        item.resize(400, 300);
        item.createView(viewRecord(file->objectName(), type), sheetContext());
        QVERIFY(item.view());
        // A cursor of another kind never shows in an A-scan's header.
        QVERIFY(!item.view()->addCartesianCursor(-1).isEmpty());
        const QString gate = item.view()->addGateCursor(-1);
        if (gate.isEmpty() && type == 1)
            QSKIP("The cursor list makes no gate cursor on this recording");
        item.linkCursorNodes(0);
        int shown = 0;
        for (const QList<QWidget*>& group : item.headerBar()->groups())
            shown += group.size();
        QCOMPARE(shown, labels);
        if (labels == 0)
            return;
        const QList<QWidget*> group = item.headerBar()->groups().constFirst();
        QStringList captions;
        for (QWidget* label : group)
            captions << qobject_cast<hmi::views2d::ValueLabel*>(label)->caption();
        const QString name = item.view()->cursors().at(item.view()->cursors().indexOfId(gate))->displayName();
        QCOMPARE(captions, QStringList({name + QStringLiteral("^"), QStringLiteral("\u21D2"),
                                        QStringLiteral("\u21D3\u22BB"), QStringLiteral("\u21D8")}));
    }

    // What an item saves builds the same view again: its file, scan, type, its cursors
    // and its node's settings; the state is kept under the name layout files read.
    void savedRecordBuildsTheViewAgain()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        LayoutItemRecord saved;
        {
            ViewLayoutItem item(nullptr);
            item.resize(320, 240);
            item.createView(viewRecord(file->objectName(), 7), sheetContext());
            QVERIFY(item.view());
            QVERIFY(!item.view()->addCartesianCursor(-1).isEmpty());
            setColourSettings(item, 3, 1200.0, 8800.0);
            item.save(saved);
        }
        QCOMPARE(saved.itemKind, QStringLiteral("HViewFrame"));
        QCOMPARE(saved.fileId, file->objectName());
        QCOMPARE(saved.scanIndex, 0);
        QCOMPARE(saved.contentId, 7);
        QVERIFY(saved.standalone);
        QCOMPARE(saved.state.documentElement().tagName(), QStringLiteral("options"));
        // The record names each cursor by its kind: the view's own cursor (code 0, which no
        // cursor class has), then the cartesian cursor (its kind code 1), as the layout
        // writes them ("none", "cartesian").
        QStringList kinds;
        for (const hmi::layout::LayoutCursorRecord& cursor : saved.cursors)
            kinds << QString::number(cursor.cursorKind) + QLatin1Char(' ') + hmi::model::cursorKindNames().name(cursor.cursorKind);
        QCOMPARE(kinds, QStringList({"0 none", "1 cartesian"}));
        QVERIFY(saved.cursors.back().state.documentElement().hasChildNodes());

        ViewLayoutItem again(nullptr);
        again.resize(320, 240);
        again.createView(saved, sheetContext());
        QVERIFY(again.view());
        QCOMPARE(again.view()->typeCode(), 7);
        QCOMPARE(colourRange(again), qMakePair(1200.0, 8800.0));
        QVERIFY(again.view()->cursors().hasKind(hmi::views2d::CartesianKind));
        QCoreApplication::processEvents();
        QCOMPARE(cellOf(again, again.colourScale()), qMakePair(1, 3));
    }

    // An item whose record was refused saves that record back unchanged.
    void refusedRecordIsSavedAsItCame()
    {
        LayoutItemRecord record = viewRecord(QStringLiteral("noSuchFile"), 2);
        record.paneId = 4;
        record.scanIndex = 3;
        record.cursors = {hmi::layout::LayoutCursorRecord(3, 12)};
        ViewLayoutItem item(nullptr);
        item.createView(record, sheetContext());
        QVERIFY(!item.view());
        LayoutItemRecord saved(9);
        item.save(saved);
        QCOMPARE(saved.paneId, 9);
        QCOMPARE(saved.fileId, QStringLiteral("noSuchFile"));
        QCOMPARE(saved.scanIndex, 3);
        QCOMPARE(saved.contentId, 2);
        QCOMPARE(int(saved.cursors.size()), 1);
        QCOMPARE(saved.cursors.front().layoutId, 12);
    }

    // The standard layout of a linear scan, loaded into a sheet's tree, shows its views
    // numbered in the order of its panes and titled by their kinds, each with its left and
    // bottom rulers, the B-scan and the C-scan with their colour scales at the right.
    void standardLayoutShowsItsViews()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        hmi::layout::LayoutItemRegistry::create();
        hmi::layout::LayoutItemRegistry::registerCreator(
            QStringLiteral("HViewFrame"), &hmi::layout::createItemOf<ViewLayoutItem>);
        hmi::layout::HLayoutDoc doc;
        for (const hmi::layout::StandardLayout& layout : hmi::layout::standardLayouts())
            if (layout.resourcePath == QLatin1String("layouts/ascanbscancscan.xml"))
                doc = layout.document;
        QCOMPARE(doc.windows.size(), 1);
        StLayoutContext context = sheetContext();
        context.fileId = file->objectName();
        QStringList titles;
        {
            QWidget sheet;
            sheet.resize(800, 600);
            Tree tree(&sheet);
            tree.loadSheet(doc, doc.windows[0][0], context);
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            for (Tree::LeafIterator leaf(&tree.root()); !leaf.atEnd(); ++leaf) {
                auto* item = dynamic_cast<ViewLayoutItem*>((*leaf)->content());
                QVERIFY(item && item->view());
                titles << nodeTitle(*item);
                QCOMPARE(int(item->layoutFlags()), ViewLayoutItem::LeftRulerBit | ViewLayoutItem::BottomRulerBit);
                QVERIFY(item->ruler(ViewLayoutItem::LeftRuler)->isVisible());
                QVERIFY(item->ruler(ViewLayoutItem::BottomRuler)->isVisible());
                QVERIFY(!item->ruler(ViewLayoutItem::TopRuler)->isVisible());
                const bool scaled = item->view()->typeCode() != 1;
                QTRY_COMPARE(item->colourScale()->isVisible(), scaled);
                if (scaled)
                    QCOMPARE(cellOf(*item, item->colourScale()), qMakePair(3, 5));
            }
        }
        const QString scan = scanText(file);
        QCOMPARE(titles, QStringList({QStringLiteral("1: %1 - A-Scan").arg(scan), QStringLiteral("2: %1 - B-Scan").arg(scan),
                                      QStringLiteral("3: %1 - C-Scan").arg(scan)}));
    }

    // Relayout needs two pixels each way and leaves the item's updates on.
    void relayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("done");
        QTest::newRow("width 1") << 1 << 100 << false;
        QTest::newRow("height 1") << 100 << 1 << false;
        QTest::newRow("2 x 2") << 2 << 2 << true;
    }
    void relayout()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, done);
        ViewLayoutItem item(nullptr);
        QCOMPARE(item.relayout(width, height), done);
        QVERIFY(item.updatesEnabled());
    }

    // The item's one-pixel frame takes the views' foreground colour of the background
    // preference.
    void frameColour_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("light background") << 0 << QRgb(0xff000000);
        QTest::newRow("dark background") << 1 << QRgb(0xffffffff);
    }
    void frameColour()
    {
        QFETCH(int, mode);
        QFETCH(QRgb, colour);
        {
            ParamSysLocker locker(false);
            hmi::model::rootSectionNode()->uiPalette()->setValue(hmi::param::BackgroundMode(mode));
        }
        ViewLayoutItem item(nullptr);
        item.resize(40, 30);
        const QImage image = item.grab().toImage();
        QCOMPARE(image.pixel(0, 0), colour);
        QCOMPARE(image.pixel(39, 29), colour);
        QCOMPARE(image.pixel(20, 0), colour);
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};

QTEST_MAIN(TestViewLayoutItem)
#include "tst_viewlayoutitem.moc"

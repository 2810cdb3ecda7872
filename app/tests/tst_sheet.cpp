// One sheet: the 24-pane limit of the split commands and of a dropped layout, clearing,
// maximising and restoring a pane, dragging the maximised image, loading a whole sheet
// without the limit, and a load whose pane or file went before it ran.

#include "apptestsupport.h"

#include "app/layoutitemlists.h"
#include "app/sheet.h"
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutpayloads.h"

#include <QDrag>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace hmi;
using namespace hmi::app;
using hmi::layout::HLayoutDoc;
using hmi::layout::LayoutSheet;
using hmi::layout::LayoutSplitChild;
using hmi::layout::LayoutSplitNode;
using hmi::layout::StLayoutContext;

namespace {

// A chain of splits with count panes, each holding an empty item's record.
LayoutSplitNode chainOf(int count, LayoutSheet& sheet)
{
    LayoutSplitNode node;
    if (count == 1) {
        sheet.items.emplace_back(node.id);
        sheet.items.back().itemKind = QStringLiteral("LayoutItemDefault");
        return node;
    }
    node.orientation = 2;
    LayoutSplitChild first;
    first.size = 10;
    first.node = chainOf(1, sheet);
    LayoutSplitChild rest;
    rest.size = 10 * (count - 1);
    rest.node = chainOf(count - 1, sheet);
    node.children.push_back(first);
    node.children.push_back(rest);
    return node;
}

HLayoutDoc documentOfPanes(int count)
{
    HLayoutDoc doc;
    LayoutSheet sheet;
    sheet.name = QStringLiteral("S");
    sheet.root = chainOf(count, sheet);
    doc.windows.append({sheet});
    return doc;
}

QByteArray errorsOf(const std::function<void()>& action)
{
    setLogLevel(LogError);
    CaptureStream errors(stderr);
    action();
    const QByteArray text = errors.text();
    setLogLevel(LogCritical + 1);
    return text;
}

void splitTo(Sheet& sheet, int panes)
{
    while (sheet.paneCount() < panes)
        sheet.slotHorizontalSplitter();
}

// A sheet of four panes, shown in a window, with its second pane maximised.
struct MaximisedSheet
{
    QWidget window;
    Sheet* sheet = nullptr;
    layout::ChildSheet* pane = nullptr;

    MaximisedSheet()
    {
        auto* column = new QVBoxLayout(&window);
        sheet = new Sheet(&window, QStringLiteral("Sheet 1"));
        column->addWidget(sheet);
        splitTo(*sheet, 4);
        window.resize(400, 300);
        window.show();
        pane = sheet->tree().root().second();
        while (!pane->isLeaf())
            pane = pane->first();
        sheet->executeMinMax(pane);
        // The item is shown in its new place, and laid out, from the event loop.
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestSheet : public apptest::AppFixture
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString layoutFileOf(int panes)
    {
        const QString path = m_dir.filePath(QStringLiteral("layout%1.xml").arg(panes));
        HLayoutDoc doc = documentOfPanes(panes);
        doc.saveFile(path);
        return path;
    }

private slots:

    void splitsStopAt24()
    {
        Sheet sheet(nullptr, QStringLiteral("Sheet 1"));
        QCOMPARE(sheet.paneCount(), 1);
        splitTo(sheet, 23);
        sheet.slotVerticalSplitter();
        QCOMPARE(sheet.paneCount(), 24);
        sheet.slotVerticalSplitter();
        sheet.slotHorizontalSplitter();
        QCOMPARE(sheet.paneCount(), 24);
        QVERIFY(sheet.isEmpty());
        QCOMPARE(sheet.tree().objectName(), QStringLiteral("tree_Sheet 1"));
    }

    // Clearing closes pane after pane: one pane with the empty item stays, and the sheet
    // says it shows no annotations.
    void clearLeavesOneEmptyPane()
    {
        Sheet sheet(nullptr, QStringLiteral("Sheet 1"));
        splitTo(sheet, 7);
        for (layout::LayoutTree<VLChildSheet>::LeafIterator leaf(&sheet.tree().root()); !leaf.atEnd(); ++leaf)
            (*leaf)->setContent(new LayoutItemMeasurement(nullptr));
        QVERIFY(!sheet.isEmpty());
        QSignalSpy annotations(&sheet, &Sheet::signalAnnotationListChanged);
        sheet.clear();
        QCOMPARE(sheet.paneCount(), 1);
        QVERIFY(sheet.isEmpty());
        QCOMPARE(annotations.count(), 1);
        QCOMPARE(annotations.first().first().toStringList(), QStringList());
    }

    // Maximising shows one pane's item in the root's place; restoring puts the root back
    // at the same place, shown, and the item back into its pane.
    void maximiseAndRestore()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* sheet = new Sheet(&window, QStringLiteral("Sheet 1"));
        column->addWidget(sheet);
        splitTo(*sheet, 4);
        window.show();
        layout::ChildSheet* pane = sheet->tree().root().second();
        while (!pane->isLeaf())
            pane = pane->first();
        layout::LayoutItem* item = pane->content();
        const int index = sheet->boxLayout()->indexOf(&sheet->tree().root());
        sheet->executeMinMax(pane);
        QVERIFY(sheet->isMaximized());
        QVERIFY(sheet->tree().root().isHidden());
        QCOMPARE(sheet->boxLayout()->indexOf(item), index);
        sheet->slotUnmaximize(pane);
        QVERIFY(!sheet->isMaximized());
        QCOMPARE(sheet->boxLayout()->indexOf(&sheet->tree().root()), index);
        QVERIFY(!sheet->tree().root().isHidden());
        QCOMPARE(item->parentWidget(), pane);
        QCOMPARE(pane->content(), item);
    }

    // While a pane is maximised, a press and a move of at least the start-drag distance
    // drag the image of the maximised item, held where the move was; shorter moves and a
    // sheet that is not maximised drag nothing.
    void maximisedImageDrags_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("dragged");
        const int start = QApplication::startDragDistance();
        QTest::newRow("far enough") << true << start << true;
        QTest::newRow("too short") << true << start - 1 << false;
        QTest::newRow("not maximised") << false << start + 10 << false;
    }
    void maximisedImageDrags()
    {
        QFETCH(bool, maximised);
        QFETCH(int, distance);
        QFETCH(bool, dragged);
        MaximisedSheet shown;
        Sheet* sheet = shown.sheet;
        if (!maximised)
            sheet->slotUnmaximize(shown.pane);
        QCOMPARE(sheet->isMaximized(), maximised);
        const QPoint press(20, 20);
        const QPoint move = press + QPoint(distance, 0);
        QTest::mousePress(sheet, Qt::LeftButton, Qt::NoModifier, press);
        QMouseEvent moved(QEvent::MouseMove, move, sheet->mapToGlobal(move), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(sheet, &moved);
        QVERIFY(!sheet->isDragging());
        auto* drag = sheet->findChild<QDrag*>();
        QCOMPARE(drag != nullptr, dragged);
        if (!drag)
            return;
        QCOMPARE(drag->hotSpot(), move);
        QCOMPARE(drag->pixmap().size(), shown.pane->content()->size());
        QVERIFY(drag->mimeData()->hasFormat(QLatin1String(layout::itemMimeType)));
        // The drag does not restore the pane it shows.
        QVERIFY(sheet->isMaximized());
    }

    // A sheet that is hidden, as another tab comes to the front, shows its panes again;
    // a window that closes over a maximised pane leaves it as it is.
    void hidingRestores()
    {
        MaximisedSheet shown;
        layout::LayoutItem* item = shown.pane->content();
        QVERIFY(shown.sheet->isMaximized());
        shown.sheet->hide();
        QVERIFY(!shown.sheet->isMaximized());
        QCOMPARE(item->parentWidget(), shown.pane);
        QVERIFY(!shown.sheet->tree().root().isHidden());

        MaximisedSheet closing;
        closing.window.close();
        QVERIFY(closing.sheet->isMaximized());
    }

    // A dropped layout may bring the sheet to 24 panes, not more: the pane it lands on
    // gives way to the layout's panes.
    void droppedLayoutLimit_data()
    {
        QTest::addColumn<int>("panes");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("after");
        QTest::newRow("1 + 24") << 1 << 24 << 24;
        QTest::newRow("1 + 25") << 1 << 25 << 1;
        QTest::newRow("10 - 1 + 15") << 10 << 15 << 24;
        QTest::newRow("10 - 1 + 16") << 10 << 16 << 10;
    }
    void droppedLayoutLimit()
    {
        QFETCH(int, panes);
        QFETCH(int, items);
        QFETCH(int, after);
        Sheet sheet(nullptr, QStringLiteral("Sheet 1"));
        splitTo(sheet, panes);
        StLayoutContext context;
        // A scan named by the drop: the layout is taken as it is.
        context.scanMapping = QStringLiteral("scan1");
        sheet.slotLoadLayout(sheet.tree().currentPane()->uuid(), layoutFileOf(items), context);
        QCOMPARE(sheet.paneCount(), after);
        const QStringList boxes = shownBoxes();
        QCOMPARE(boxes.contains(QStringLiteral("Unable to load layout: Would create too many views.")),
                 after == panes);
    }

    // A drop asks for the load; it runs from the event loop, into the pane it landed on,
    // and not at all when that pane went meanwhile.
    void dropLoadsLater()
    {
        Sheet sheet(nullptr, QStringLiteral("Sheet 1"));
        splitTo(sheet, 2);
        auto* pane = static_cast<VLChildSheet*>(sheet.tree().root().second());
        StLayoutContext context;
        context.scanMapping = QStringLiteral("scan1");
        QMimeData mime;
        mime.setData(QLatin1String(layout::layoutMimeType),
                     layout::writeLayoutPayload({QString(), layoutFileOf(3), context}));
        QVERIFY(pane->dropMimeData(&mime));
        QCOMPARE(sheet.paneCount(), 2);
        QTRY_COMPARE(sheet.paneCount(), 4);

        auto* gone = static_cast<VLChildSheet*>(sheet.tree().root().first());
        QVERIFY(gone->isLeaf());
        QVERIFY(gone->dropMimeData(&mime));
        // The empty pane closes: it is removed from its split.
        gone->closeContent();
        QCoreApplication::processEvents();
        QCOMPARE(sheet.paneCount(), 3);
    }

    // Without a layout file the file's own layout text is read: a file that is not open
    // is logged and nothing changes; the updates are on again.
    void fileNotOpen()
    {
        Sheet sheet(nullptr, QStringLiteral("Sheet 1"));
        StLayoutContext context;
        context.fileId = QStringLiteral("nosuchfile");
        const QByteArray errors =
            errorsOf([&] { sheet.slotLoadLayout(sheet.tree().currentPane()->uuid(), QString(), context); });
        QVERIFY2(errors.contains("Sheet::slotLoadLayout: "), errors.constData());
        QCOMPARE(sheet.paneCount(), 1);
        QVERIFY(sheet.updatesEnabled());
    }

    // A whole sheet loads without the limit.
    void wholeSheetWithoutLimit()
    {
        Sheet sheet(nullptr, QStringLiteral("Sheet 1"));
        sheet.loadSheetEntry(documentOfPanes(30), 0);
        QCOMPARE(sheet.paneCount(), 30);
        QCOMPARE(int(sheet.describeLayout().items.size()), 30);
    }

    // A sheet whose record names an item this program cannot make (a layout of another
    // version, a damaged session) keeps its panes and what was made before that record; the
    // load is logged and told, and nothing is thrown at the session or file being opened.
    void wholeSheetWithAnItemOfUnknownKind()
    {
        HLayoutDoc doc = documentOfPanes(3);
        std::vector<hmi::layout::LayoutItemRecord>& items = doc.windows.first().first().items;
        items.at(0).itemKind = QStringLiteral("LayoutItemSummary");
        items.at(1).itemKind = QStringLiteral("NoSuchItem");
        Sheet sheet(nullptr, QStringLiteral("Sheet 1"));
        const QByteArray errors = errorsOf([&] { sheet.loadSheetEntry(doc, 0); });
        QVERIFY2(errors.contains("NoSuchItem"), errors.constData());
        const QStringList boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("NoSuchItem")), qPrintable(boxes.first()));
        QCOMPARE(sheet.paneCount(), 3);
        const std::vector<hmi::layout::LayoutItemRecord> shown = sheet.describeLayout().items;
        QCOMPARE(int(shown.size()), 3);
        QCOMPARE(shown.at(0).itemKind, QStringLiteral("LayoutItemSummary"));
        QCOMPARE(shown.at(1).itemKind, QStringLiteral("LayoutItemDefault"));
    }
};

QTEST_MAIN(TestSheet)
#include "tst_sheet.moc"

// The program's sheet pane: every item framed once, closing a view to the empty item and
// an empty pane away, a file's close, and the drops of layouts and new items with their
// payloads read by the layout library's codecs.

#include "apptestsupport.h"

#include "app/layoutframe.h"
#include "app/layoutitemlists.h"
#include "app/vlchildsheet.h"
#include "layout/layoutpayloads.h"
#include "layout/layouttree.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

using namespace hmi;
using namespace hmi::app;
using hmi::layout::LayoutItem;

namespace {

QByteArray newItemBytes(const QString& windowFileId, const QString& itemClass, const QString& contextFile)
{
    layout::NewItemPayload payload;
    payload.windowFileId = windowFileId;
    payload.itemClass = itemClass;
    payload.context.fileId = contextFile;
    return layout::writeNewItemPayload(payload);
}

QByteArray layoutBytes(const QString& windowFileId, const QString& path)
{
    layout::StLayoutContext context;
    context.scanMapping = QStringLiteral("scan1");
    return layout::writeLayoutPayload({windowFileId, path, context});
}

} // namespace

// Sees a drag start on the widget: the drag object becomes the widget's child.
class DragWatch : public QObject
{
public:
    explicit DragWatch(QWidget* widget)
    {
        widget->installEventFilter(this);
        QObject::connect(&m_timer, &QTimer::timeout, [widget] {
            if (widget->findChild<QDrag*>())
                QDrag::cancel();
        });
        m_timer.start(50);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Told while the child is being made, before it is a drag: it is looked at once made.
        if (event->type() == QEvent::ChildAdded) {
            QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
            QTimer::singleShot(0, this, [this, child] { started = started || qobject_cast<QDrag*>(child.data()); });
        }
        return QObject::eventFilter(watched, event);
    }
    bool started = false;

private:
    QTimer m_timer;
};

class TestVLChildSheet : public apptest::AppFixture
{
    Q_OBJECT

private slots:

    // Items come framed, and a frame is installed as it is; the pane is named after the
    // frame's frame kind and kind.
    void itemsAreFramedOnce()
    {
        VLChildSheet pane(nullptr, 5);
        auto* frame = dynamic_cast<LayoutFrame*>(pane.content());
        QVERIFY(frame);
        QVERIFY(dynamic_cast<LayoutItemDefault*>(frame->item()));
        QCOMPARE(pane.objectName(), QStringLiteral("ChildSheet_LayoutFrameBase_LayoutFrame"));
        auto* own = new LayoutFrame(nullptr);
        own->setItem(new LayoutItemMeasurement(nullptr));
        pane.setContent(own);
        QCOMPARE(pane.content(), own);
        QVERIFY(dynamic_cast<LayoutItemMeasurement*>(own->item()));
    }

    // Closing a view gives the pane the empty item; closing the empty item removes a pane
    // of a split and renews the root's. A file's close closes only its own items.
    void closing()
    {
        QWidget sheet;
        layout::LayoutTree<VLChildSheet> tree(&sheet);
        tree.root().split(Qt::Horizontal);
        auto* left = static_cast<VLChildSheet*>(tree.root().first());
        auto* list = new LayoutItemMeasurement(nullptr);
        list->setFileId(QStringLiteral("f1"));
        left->setContent(list);
        left->slotFileWillBeRemoved(QStringLiteral("f2"));
        QCOMPARE(left->innerItem(), list);
        QSignalSpy unmaximize(left, &layout::ChildSheet::signalUnmaximize);
        left->slotFileWillBeRemoved(QStringLiteral("f1"));
        QVERIFY(dynamic_cast<LayoutItemDefault*>(left->innerItem()));
        QCOMPARE(unmaximize.count(), 1);
        QVERIFY(!tree.root().isLeaf());
        left->closeContent();
        QVERIFY(tree.root().isLeaf());
        LayoutItem* former = static_cast<VLChildSheet&>(tree.root()).innerItem();
        QPointer<LayoutItem> guard(former);
        tree.root().closeContent();
        QVERIFY(!guard);
        QVERIFY(dynamic_cast<LayoutItemDefault*>(static_cast<VLChildSheet&>(tree.root()).innerItem()));
    }

    // Drops, the first of the pane's types deciding: a layout is loaded later (the pane's
    // id travels), a missing layout file is refused, an empty path names the file's own
    // layout; an item dragged from a pane is taken for the swap; a new item is made,
    // framed and restored for the context's file, or nothing for an empty class; what a
    // drop never makes, or data that does not read, is refused and the pane stays.
    void drops_data()
    {
        QTest::addColumn<QString>("types");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("itemClass");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("shown");
        QTest::newRow("layout, file's own") << "layout" << "" << "" << true << true << "LayoutItemDefault";
        QTest::newRow("layout file") << "layout" << "exists" << "" << true << true << "LayoutItemDefault";
        QTest::newRow("missing layout file") << "layout" << "/no/such.xml" << "" << false << false
                                             << "LayoutItemDefault";
        QTest::newRow("layout and new item: layout only")
            << "layout item-new" << "" << "LayoutItemMeasurement" << true << true << "LayoutItemDefault";
        QTest::newRow("pane's item") << "item" << "" << "" << true << false << "LayoutItemDefault";
        QTest::newRow("new measurement list")
            << "item-new" << "" << "LayoutItemMeasurement" << true << false << "LayoutItemMeasurement";
        QTest::newRow("new item, no class") << "item-new" << "" << "" << true << false << "LayoutItemDefault";
        QTest::newRow("new item of a frame kind")
            << "item-new" << "" << "LayoutFrame" << false << false << "LayoutItemDefault";
        QTest::newRow("new item cut short")
            << "item-new cut" << "" << "LayoutItemMeasurement" << false << false << "LayoutItemDefault";
        QTest::newRow("none of the types") << "text" << "" << "" << false << false << "LayoutItemDefault";
    }
    void drops()
    {
        QFETCH(QString, types);
        QFETCH(QString, path);
        QFETCH(QString, itemClass);
        QFETCH(bool, taken);
        QFETCH(bool, loads);
        QFETCH(QString, shown);
        QTemporaryFile layoutFile;
        if (path == QLatin1String("exists")) {
            QVERIFY(layoutFile.open());
            path = layoutFile.fileName();
        }
        QMimeData mime;
        const QStringList parts = types.split(QLatin1Char(' '));
        if (parts.contains(QStringLiteral("layout")))
            mime.setData(QLatin1String(layout::layoutMimeType), layoutBytes(QString(), path));
        if (parts.contains(QStringLiteral("item")))
            mime.setData(QLatin1String(layout::itemMimeType), layout::writeItemPayload(QString()));
        if (parts.contains(QStringLiteral("item-new"))) {
            QByteArray bytes = newItemBytes(QString(), itemClass, QStringLiteral("f7"));
            if (parts.contains(QStringLiteral("cut")))
                bytes.chop(2);
            mime.setData(QLatin1String(layout::newItemMimeType), bytes);
        }
        if (parts.contains(QStringLiteral("text")))
            mime.setText(QStringLiteral("text"));
        VLChildSheet pane(nullptr, 41);
        QSignalSpy loads_(&pane, &layout::ChildSheet::signalLoadLayout);
        QCOMPARE(pane.dropMimeData(&mime), taken);
        QCOMPARE(loads_.count(), loads ? 1 : 0);
        if (loads) {
            QCOMPARE(loads_.first().at(0).toInt(), 41);
            QCOMPARE(loads_.first().at(1).toString(), path);
            QCOMPARE(loads_.first().at(2).value<layout::StLayoutContext>().scanMapping, QStringLiteral("scan1"));
        }
        QCOMPARE(pane.innerItem()->kind(), shown);
        if (shown == QLatin1String("LayoutItemMeasurement")) {
            QCOMPARE(pane.innerItem()->fileId(), QStringLiteral("f7"));
            QVERIFY(dynamic_cast<LayoutFrame*>(pane.content()));
        }
    }

    // A drag enters only from the window of the same file, never from the pane itself.
    void dragEntry_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<bool>("accepted");
        for (const char* type : {"application/x-layout-new", "application/x-itemlayout",
                                 "application/x-itemlayout-new"}) {
            QTest::addRow("%s, same window", type) << type << "" << true;
            QTest::addRow("%s, other file", type) << type << "f2" << false;
        }
    }
    void dragEntry()
    {
        QFETCH(QString, type);
        QFETCH(QString, fileId);
        QFETCH(bool, accepted);
        QMimeData mime;
        if (type == QLatin1String(layout::layoutMimeType))
            mime.setData(type, layoutBytes(fileId, QString()));
        else if (type == QLatin1String(layout::itemMimeType))
            mime.setData(type, layout::writeItemPayload(fileId));
        else
            mime.setData(type, newItemBytes(fileId, QString(), QString()));
        VLChildSheet pane(nullptr, 3);
        QCOMPARE(pane.windowFileId(), QString());
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(&pane, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
    }

    // The pane's item is dragged by a left press on the pane itself and a move beyond the
    // start distance with the left button held. Moves that pass up from a view that took
    // the press itself (the 3D views turn their camera on a left drag), other buttons and
    // moves with no button held start nothing.
    void itemDragStartsFromTheOwnLeftPress_data()
    {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("held");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("left press, left held") << int(Qt::LeftButton) << int(Qt::LeftButton) << true;
        QTest::newRow("press taken inside, left held") << int(Qt::NoButton) << int(Qt::LeftButton) << false;
        QTest::newRow("right press, right held") << int(Qt::RightButton) << int(Qt::RightButton) << false;
        QTest::newRow("left press, no button held") << int(Qt::LeftButton) << int(Qt::NoButton) << false;
    }
    void itemDragStartsFromTheOwnLeftPress()
    {
        QFETCH(int, pressed);
        QFETCH(int, held);
        QFETCH(bool, dragged);
        VLChildSheet pane(nullptr, 3);
        pane.resize(200, 200);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QVERIFY(pane.content());
        // A drag is the pane's child from its start; where the platform runs its loop until
        // the pointer is let go, it is called off.
        DragWatch watch(&pane);
        const QPoint from(10, 10);
        if (pressed != Qt::NoButton) {
            QMouseEvent press(QEvent::MouseButtonPress, from, pane.mapToGlobal(from), Qt::MouseButton(pressed),
                              Qt::MouseButtons(pressed), Qt::NoModifier);
            QCoreApplication::sendEvent(&pane, &press);
        }
        const QPoint to = from + QPoint(3 * QApplication::startDragDistance(), 0);
        QMouseEvent move(QEvent::MouseMove, to, pane.mapToGlobal(to), Qt::NoButton, Qt::MouseButtons(held),
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&pane, &move);
        QTest::qWait(100);
        QCOMPARE(watch.started, dragged);
    }
};

QTEST_MAIN(TestVLChildSheet)
#include "tst_vlchildsheet.moc"

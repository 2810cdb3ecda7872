// The view widget hosting a real view of the test kind, offscreen: its key and pointer
// tables, focus, show and hide, resize and gestures, its closing mark, and a view or a
// widget that goes first; the view base's input defaults, painting, outline and palette.

#include "views2d/tests/viewtestsupport.h"
#include "views2d/viewbase_p.h"
#include "views2d/layers/imagelayers.h"
#include "tools/sampledata/platemodel.h"

#include "base/tests/capturestream.h"
#include "model/config/scannodecommon.h"
#include "model/palettes/palettestore.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/linkableleaf.h"
#include "model/state/stylecoordinates.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "param/xmlcontext.h"

#include <QGestureEvent>
#include <QPainter>
#include <QPanGesture>
#include <QPinchGesture>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <numeric>

using namespace viewtest;

namespace {

// The test kind with the input handlers a view kind overrides: each call is noted, with
// whether the view was in highlight mode, and the base's body runs.
class InputView : public TestView
{
public:
    InputView(const QString& fileId, const QString& scanId, int typeCode = 2, bool highlight = true)
        : TestView(fileId, scanId, QString(), typeCode)
    {
        setSupportsHighlightMode(highlight);
    }
    ~InputView() override { shutdown(); }

    QStringList calls;
    int paints = 0;
    // A key that enterKeyPressed sends to the widget while the widget handles its own.
    int nestedKey = 0;

    void note(const QString& text)
    {
        calls << (isHighlightMode() ? text + QStringLiteral(" in highlight") : text);
    }

    void plusMinusKeyPressed(bool plus) override
    {
        note(plus ? QStringLiteral("plus") : QStringLiteral("minus"));
        TestView::plusMinusKeyPressed(plus);
    }
    void arrowKeyPressed(int step, Qt::Orientation orientation) override
    {
        note(QStringLiteral("arrow %1 %2").arg(step).arg(orientation == Qt::Horizontal ? "horizontal" : "vertical"));
        TestView::arrowKeyPressed(step, orientation);
    }
    void enterKeyPressed() override
    {
        note(QStringLiteral("enter"));
        if (nestedKey) {
            QKeyEvent nested(QEvent::KeyPress, nestedKey, Qt::NoModifier);
            QApplication::sendEvent(&hostWidget, &nested);
        }
    }
    void highlightKeyHeld() override { note(QStringLiteral("held")); }
    void stepHorizontal(double amount) override { note(QStringLiteral("step horizontal %1").arg(amount)); }
    void stepVertical(double amount) override { note(QStringLiteral("step vertical %1").arg(amount)); }
    void wheelTurned(QWidget* host, QWheelEvent* event) override
    {
        note(QStringLiteral("wheel %1 at %2,%3 to %4")
                 .arg(event->angleDelta().y())
                 .arg(event->position().x())
                 .arg(event->position().y())
                 .arg(host == &hostWidget ? "widget" : "other"));
        TestView::wheelTurned(host, event);
    }
    void pointerPressed(QWidget* host, QMouseEvent* event) override
    {
        note(QStringLiteral("press"));
        TestView::pointerPressed(host, event);
    }
    void pointerMoved(QWidget* host, QMouseEvent* event) override
    {
        note(QStringLiteral("move"));
        TestView::pointerMoved(host, event);
    }
    void pointerReleased(QWidget* host, QMouseEvent* event) override
    {
        note(QStringLiteral("release"));
        TestView::pointerReleased(host, event);
    }
    void pointerDoubleClicked(QWidget* host, QMouseEvent* event) override
    {
        note(QStringLiteral("double click"));
        TestView::pointerDoubleClicked(host, event);
    }
    void pointerLeft(QWidget* host, QEvent* event) override
    {
        note(QStringLiteral("left"));
        TestView::pointerLeft(host, event);
    }
    void pinchGesture(QPinchGesture*) override { note(QStringLiteral("pinch")); }
    void panGesture(QPanGesture*) override { note(QStringLiteral("pan")); }
    void onHostEvent() override { note(QStringLiteral("shown %1").arg(hostWidget.isVisible())); }
    void onHostHidden() override { note(QStringLiteral("hidden %1").arg(hostWidget.isVisible())); }
    void onHostFocusOut() override { note(QStringLiteral("focus out")); }
    void resize(int width, int height, QWidget* owner) override
    {
        if (owner)
            note(QStringLiteral("resize %1x%2 resizing %3 locked %4")
                     .arg(width)
                     .arg(height)
                     .arg(isHostResizing())
                     .arg(lockDepth > 0));
        TestView::resize(width, height, owner);
    }
    void paintData() override { ++paints; }
    void paintOverlay(QPainter*) override { note(QStringLiteral("overlay")); }
    void paintHighlight(QPainter*) override { note(QStringLiteral("highlight painted")); }
};

// Counts the events of one type that reach an object; of key events, those of one key.
class EventCounter : public QObject
{
public:
    EventCounter(QObject* target, QEvent::Type type, int key = 0)
        : m_type(type)
        , m_key(key)
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type && (!m_key || static_cast<QKeyEvent*>(event)->key() == m_key))
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
    int m_key;
};

// A started view whose widget shows it in its layout item, exposed offscreen, with data
// loaded (state 3: no refresh of its own).
std::unique_ptr<InputView> shownView(FileNode* file, int typeCode = 2, bool highlight = true)
{
    auto view = makeView<InputView>(file, nullptr, typeCode, highlight);
    view->hostWidget.setView(view.get());
    view->hostItem.resize(100, 80);
    view->hostWidget.setGeometry(0, 0, 64, 48);
    view->hostItem.show();
    if (!QTest::qWaitForWindowExposed(&view->hostItem))
        return nullptr;
    view->setDataState(3);
    QTest::qWait(50);
    view->calls.clear();
    return view;
}

// Lets posted updates paint; the count of paint passes since the last call.
int paintsAfterEvents(InputView* view)
{
    const int before = view->paints;
    QTest::qWait(60);
    return view->paints - before;
}

QMouseEvent mouseEvent(QEvent::Type type, QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    return QMouseEvent(type, position, button, buttons, Qt::NoModifier);
}

} // namespace

// The hooks whose view-base bodies only log.
struct LoggedHook
{
    const char* name;
    void (ViewBase::*call)();
};
const LoggedHook loggedHooks[] = {
    {"onStartLayers", &ViewBase::onStartLayers},     {"onStartReady", &ViewBase::onStartReady},
    {"reloadKindSettings", &ViewBase::reloadKindSettings}, {"afterResize", &ViewBase::afterResize},
    {"imageBufferResized", &ViewBase::imageBufferResized}, {"displayFlagRaised", &ViewBase::displayFlagRaised},
    {"onHostHidden", &ViewBase::onHostHidden},       {"onHostFocusOut", &ViewBase::onHostFocusOut},
    {"paintData", &ViewBase::paintData},
};

class TestViewWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    FileNode* m_file = nullptr;
    RowFile m_rows;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("kdu")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        hmi::model::loadPaletteDirectory(QStringLiteral(":/palettes"), true);
        QVERIFY(hmi::model::paletteStore().contains(QLatin1String(ViewBase::defaultPaletteName)));
    }

    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
        QCOMPARE(ViewLocker::takenUnderTreeLock(), 0);
    }

    // The functions whose rows share one file: their views take input, paint and log,
    // and leave the file's configuration alone.
    static bool sharesRows()
    {
        static const QByteArrayList sharing{"hostItem",   "keyTable",       "pointerTable", "mouseMoves",
                                            "focusEvents", "paintSteps",    "loggedDefaults", "outlineModes",
                                            "palettes",   "paletteChanges"};
        return sharing.contains(QByteArray(QTest::currentTestFunction()));
    }

    void init()
    {
        m_rows.beginRow();
        const QString path = runFile("vlcfg");
        m_file = sharesRows() ? m_rows.open(path) : openFile(path);
    }

    void cleanup()
    {
        m_rows.endRow();
        QCoreApplication::processEvents();
    }

    // --- the widget --------------------------------------------------------------------

    void hostItem_data()
    {
        QTest::addColumn<int>("parentKind");  // 0 a layout item, 1 another widget, 2 none
        QTest::addColumn<bool>("closingAtFirst");
        QTest::addColumn<int>("number");
        QTest::newRow("in a layout item") << 0 << false << 7;
        QTest::newRow("in another widget") << 1 << true << -1;
        QTest::newRow("without parent") << 2 << true << -1;
    }

    // A widget outside a layout item reports closing from the start; in one, only once
    // the view shut down, and the mark sits on the item.
    void hostItem()
    {
        QFETCH(int, parentKind);
        QFETCH(bool, closingAtFirst);
        QFETCH(int, number);
        TestLayoutItem item;
        item.slot = 7;
        QWidget plain;
        auto* widget = new ViewWidget(parentKind == 0 ? static_cast<QWidget*>(&item)
                                                      : parentKind == 1 ? &plain : nullptr);
        std::unique_ptr<ViewWidget> orphan(parentKind == 2 ? widget : nullptr);
        QCOMPARE(widget->layoutItem(), parentKind == 0 ? static_cast<QWidget*>(&item) : nullptr);
        QCOMPARE(widget->isClosing(), closingAtFirst);
        QCOMPARE(widget->viewNumber(), number);

        auto view = std::make_unique<TestView>(m_file->objectName(), firstScanId(m_file));
        view->setHost(widget);
        QCOMPARE(view->hostIsClosing(), closingAtFirst);
        QCOMPARE(view->viewNumber(), number);
        view->shutdown();
        QVERIFY(widget->isClosing());
        QCOMPARE(item.property(ViewWidget::closingProperty).toBool(), parentKind == 0);
    }

    void keyTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("delivery");  // 0 QTest::keyClick, 1 one press event, 2 an auto-repeated one
        QTest::addColumn<bool>("highlightBefore");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<bool>("reachesItem");
        QTest::addColumn<bool>("highlightAfter");
        const int ctrl = int(Qt::ControlModifier);
        const int keypad = int(Qt::KeypadModifier);
        const QString wheelUp = QStringLiteral("; wheel 120 at 32,24 to widget in highlight");
        const QString wheelDown = QStringLiteral("; wheel -120 at 32,24 to widget in highlight");
        // Ctrl with plus steps as the highlight mode does, for the one key only.
        QTest::newRow("ctrl plus") << int(Qt::Key_Plus) << ctrl << 0 << false
                                   << "plus in highlight" + wheelUp << false << false;
        // A click sends Ctrl's own press first, which leaves the highlight mode; the
        // combined press alone keeps it.
        QTest::newRow("ctrl equal in highlight") << int(Qt::Key_Equal) << ctrl << 1 << true
                                                 << "plus in highlight" + wheelUp << false << true;
        QTest::newRow("ctrl click in highlight") << int(Qt::Key_Equal) << ctrl << 0 << true
                                                 << "plus in highlight" + wheelUp << false << false;
        QTest::newRow("plus") << int(Qt::Key_Plus) << 0 << 0 << false << "plus" << false << false;
        QTest::newRow("plus in highlight")
            << int(Qt::Key_Plus) << 0 << 0 << true << "plus in highlight" + wheelUp << false << true;
        QTest::newRow("ctrl minus") << int(Qt::Key_Minus) << ctrl << 0 << false
                                    << "minus in highlight" + wheelDown << false << false;
        QTest::newRow("underscore") << int(Qt::Key_Underscore) << 0 << 0 << false << "minus" << false << false;
        // The keypad's Up and Down are minus and plus; the main arrows step vertically.
        QTest::newRow("keypad down") << int(Qt::Key_Down) << keypad << 0 << false << "plus" << false << false;
        QTest::newRow("keypad up") << int(Qt::Key_Up) << keypad << 0 << false << "minus" << false << false;
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << 0 << false << "arrow -1 vertical" << false << false;
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << 0 << false << "arrow 1 vertical" << false << false;
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << 0 << false << "arrow 1 horizontal" << false << false;
        QTest::newRow("left in highlight")
            << int(Qt::Key_Left) << 0 << 0 << true
            << "arrow -1 horizontal in highlight; step horizontal -5 in highlight" << false << true;
        QTest::newRow("up in highlight") << int(Qt::Key_Up) << 0 << 0 << true
                                         << "arrow -1 vertical in highlight; step vertical -5 in highlight" << false
                                         << true;
        QTest::newRow("return") << int(Qt::Key_Return) << 0 << 0 << false << "enter" << false << false;
        QTest::newRow("enter in highlight")
            << int(Qt::Key_Enter) << keypad << 0 << true << "enter in highlight" << false << true;
        // A single Z toggles; holding it calls the held-key operation and leaves the mode.
        QTest::newRow("z on") << int(Qt::Key_Z) << 0 << 0 << false << "" << false << true;
        QTest::newRow("f17 off") << int(Qt::Key_F17) << 0 << 0 << true << "" << false << false;
        QTest::newRow("z held") << int(Qt::Key_Z) << 0 << 2 << true << "held in highlight" << false << false;
        // Every other key leaves the highlight mode before the cursor keys; without a
        // cursor only Delete is taken, the others travel on to the item.
        QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << 0 << true << "" << false << false;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << 0 << true << "" << true << false;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 0 << 0 << true << "" << true << false;
        QTest::newRow("c") << int(Qt::Key_C) << 0 << 0 << true << "" << true << false;
        QTest::newRow("f12") << int(Qt::Key_F12) << 0 << 0 << false << "" << true << false;
        QTest::newRow("a letter") << int(Qt::Key_A) << 0 << 0 << true << "" << true << false;
    }

    void keyTable()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, delivery);
        QFETCH(bool, highlightBefore);
        QFETCH(QString, calls);
        QFETCH(bool, reachesItem);
        QFETCH(bool, highlightAfter);
        auto view = shownView(m_file);
        QVERIFY(view);
        view->setHighlightMode(highlightBefore);
        QCOMPARE(view->isHighlightMode(), highlightBefore);
        EventCounter itemKeys(&view->hostItem, QEvent::KeyPress, key);
        view->calls.clear();
        if (delivery != 0) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), delivery == 2);
            QApplication::sendEvent(&view->hostWidget, &press);
        } else {
            QTest::keyClick(&view->hostWidget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        QCOMPARE(view->calls.join(QStringLiteral("; ")), calls);
        QCOMPARE(itemKeys.count > 0, reachesItem);
        QCOMPARE(view->isHighlightMode(), highlightAfter);
    }

    // A view without the highlight mode never enters it: Ctrl with plus is a plain plus.
    void ctrlPlusWithoutHighlightSupport()
    {
        auto view = shownView(m_file, 2, false);
        QVERIFY(view);
        QTest::keyClick(&view->hostWidget, Qt::Key_Z);
        QTest::keyClick(&view->hostWidget, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view->calls, QStringList{"plus"});
        QVERIFY(!view->isHighlightMode());
    }

    // A key that reaches the widget while it handles another is dropped.
    void keyDuringAKeyIsDropped()
    {
        auto view = shownView(m_file);
        QVERIFY(view);
        view->nestedKey = Qt::Key_Up;
        QTest::keyClick(&view->hostWidget, Qt::Key_Return);
        QCOMPARE(view->calls, QStringList{"enter"});
        view->nestedKey = 0;
        QTest::keyClick(&view->hostWidget, Qt::Key_Up);
        QCOMPARE(view->calls, (QStringList{"enter", "arrow -1 vertical"}));
    }

    void pointerTable_data()
    {
        QTest::addColumn<int>("action");  // 0 press, 1 press then release, 2 double click, 3 wheel, 4 leave
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPoint>("pressPosition");
        QTest::addColumn<bool>("highlightAfter");
        const QPoint none(-1, -1);
        QTest::newRow("left press") << 0 << int(Qt::LeftButton) << "press" << 1 << QPoint(10, 12) << false;
        QTest::newRow("middle press") << 0 << int(Qt::MiddleButton) << "press" << 1 << QPoint(10, 12) << false;
        QTest::newRow("right press") << 0 << int(Qt::RightButton) << "press" << 0 << none << false;
        QTest::newRow("left click") << 1 << int(Qt::LeftButton) << "press; release" << 0 << none << false;
        QTest::newRow("double click") << 2 << int(Qt::LeftButton) << "double click in highlight" << 0 << none
                                      << true;
        QTest::newRow("wheel") << 3 << 0 << "wheel -120 at 10,12 to widget" << 0 << none << false;
        QTest::newRow("leave") << 4 << 0 << "left in highlight" << 0 << none << true;
    }

    // Every press, release and wheel leaves the highlight mode before the view has it; a
    // press that no cursor takes pans, unless with the right button.
    void pointerTable()
    {
        QFETCH(int, action);
        QFETCH(int, button);
        QFETCH(QString, calls);
        QFETCH(int, mode);
        QFETCH(QPoint, pressPosition);
        QFETCH(bool, highlightAfter);
        auto view = shownView(m_file);
        QVERIFY(view);
        view->setHighlightMode(true);
        ViewWidget* widget = &view->hostWidget;
        const QPoint at(10, 12);
        switch (action) {
        case 0:
            QTest::mousePress(widget, Qt::MouseButton(button), Qt::NoModifier, at);
            break;
        case 1:
            QTest::mousePress(widget, Qt::MouseButton(button), Qt::NoModifier, at);
            QCOMPARE(view->interactionMode(), 1);
            QTest::mouseRelease(widget, Qt::MouseButton(button), Qt::NoModifier, at);
            break;
        case 2:
            QTest::mouseDClick(widget, Qt::MouseButton(button), Qt::NoModifier, at);
            break;
        case 3: {
            QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(widget, &wheel);
            QVERIFY(wheel.isAccepted());
            break;
        }
        case 4: {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(widget, &leave);
            break;
        }
        }
        QCOMPARE(view->calls.join(QStringLiteral("; ")), calls);
        QCOMPARE(view->interactionMode(), mode);
        QCOMPARE(view->pressPosition(), pressPosition);
        QCOMPARE(view->isHighlightMode(), highlightAfter);
    }

    void mouseMoves_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("repaints");
        QTest::newRow("no button") << int(Qt::NoButton) << false;
        QTest::newRow("left held") << int(Qt::LeftButton) << true;
        QTest::newRow("right held") << int(Qt::RightButton) << true;
    }

    // A move reaches the view in every case; only a held button repaints the widget.
    void mouseMoves()
    {
        QFETCH(int, buttons);
        QFETCH(bool, repaints);
        auto view = shownView(m_file);
        QVERIFY(view);
        paintsAfterEvents(view.get());
        QMouseEvent move = mouseEvent(QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::MouseButtons(buttons));
        QApplication::sendEvent(&view->hostWidget, &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(view->calls, QStringList{"move"});
        QCOMPARE(paintsAfterEvents(view.get()) > 0, repaints);
    }

    void focusEvents_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("itemRepaints");
        QTest::addColumn<bool>("widgetRepaints");
        QTest::addColumn<QString>("calls");
        QTest::newRow("in by tab") << int(QEvent::FocusIn) << int(Qt::TabFocusReason) << false << false << false
                                   << "";
        QTest::newRow("in by mouse") << int(QEvent::FocusIn) << int(Qt::MouseFocusReason) << true << true << true
                                     << "";
        QTest::newRow("in by activation")
            << int(QEvent::FocusIn) << ViewWidget::activationFocusReason << true << true << true << "";
        QTest::newRow("out") << int(QEvent::FocusOut) << int(Qt::TabFocusReason) << true << true << false
                             << "focus out";
    }

    void focusEvents()
    {
        QFETCH(int, type);
        QFETCH(int, reason);
        QFETCH(bool, accepted);
        QFETCH(bool, itemRepaints);
        QFETCH(bool, widgetRepaints);
        QFETCH(QString, calls);
        auto view = shownView(m_file);
        QVERIFY(view);
        // The focus widget is the view's, so that a focus out is one away from the item.
        QApplication::setActiveWindow(&view->hostItem);
        view->hostWidget.setFocus();
        QCOMPARE(QApplication::focusWidget(), &view->hostWidget);
        EventCounter itemPaints(&view->hostItem, QEvent::Paint);
        paintsAfterEvents(view.get());
        itemPaints.count = 0;
        QFocusEvent focus(static_cast<QEvent::Type>(type), static_cast<Qt::FocusReason>(reason));
        QApplication::sendEvent(&view->hostWidget, &focus);
        QCOMPARE(focus.isAccepted(), accepted);
        QCOMPARE(paintsAfterEvents(view.get()) > 0, widgetRepaints);
        QCOMPARE(itemPaints.count > 0, itemRepaints);
        QCOMPARE(view->calls.join(QStringLiteral("; ")), calls);
    }

    // Show and hide reach the view after the widget's own handling; a resize reaches it
    // with the host-resizing flag up and the view lock held.
    void showHideAndResize()
    {
        auto view = shownView(m_file);
        QVERIFY(view);
        view->hostWidget.hide();
        view->hostWidget.show();
        view->hostWidget.resize(40, 30);
        QCOMPARE(view->calls, (QStringList{"hidden 0", "shown 1", "resize 40x30 resizing 1 locked 1"}));
        QVERIFY(!view->isHostResizing());
        QCOMPARE(view->lockDepth, 0);
        QCOMPARE(view->image().width, 40);
        QCOMPARE(view->image().height, 30);
    }

    // A resize while the widget's updates are off waits; the first paint once they are
    // back on applies it, with no further resize (a pane split resizes with updates off).
    void resizeWithUpdatesOffAppliedAtThePaint()
    {
        auto view = shownView(m_file);
        QVERIFY(view);
        view->hostWidget.resize(40, 30);
        QCOMPARE(view->image().width, 40);
        view->hostWidget.setUpdatesEnabled(false);
        view->hostWidget.resize(56, 20);
        QCOMPARE(view->image().width, 40);
        QVERIFY(view->isRelayoutPending());
        view->hostWidget.setUpdatesEnabled(true);
        QTRY_COMPARE(view->image().width, 56);
        QCOMPARE(view->image().height, 20);
        QVERIFY(!view->isRelayoutPending());
        QCOMPARE(view->image().painter->size(), QSize(56, 20));
    }

    void gestures()
    {
        auto view = shownView(m_file);
        QVERIFY(view);
        QPinchGesture pinch;
        QPanGesture pan;
        QGestureEvent both({&pinch, &pan});
        QVERIFY(QApplication::sendEvent(&view->hostWidget, &both));
        QGestureEvent panOnly({&pan});
        QVERIFY(QApplication::sendEvent(&view->hostWidget, &panOnly));
        QCOMPARE(view->calls, (QStringList{"pinch", "pan", "pan"}));
    }

    // Events after the view went are the widget's alone: a press is ignored, keys travel
    // on, a paint draws nothing, and nothing reaches the view's remains.
    void viewDestroyedWhileItsWidgetLives()
    {
        TestLayoutItem item;
        auto* widget = new ViewWidget(&item);
        item.resize(100, 80);
        widget->setGeometry(0, 0, 64, 48);
        item.show();
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        auto view = std::make_unique<InputView>(m_file->objectName(), firstScanId(m_file));
        widget->setView(view.get());
        view->setHost(widget);
        view.reset();
        QCOMPARE(widget->view(), nullptr);
        EventCounter itemKeys(&item, QEvent::KeyPress);
        QMouseEvent press = mouseEvent(QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
        QApplication::sendEvent(widget, &press);
        QVERIFY(!press.isAccepted());
        QTest::keyClick(widget, Qt::Key_Up);
        QCOMPARE(itemKeys.count, 1);
        widget->resize(30, 20);
        widget->repaint();
        // The view marked the item closing as it went.
        QVERIFY(widget->isClosing());
    }

    // A view whose widget went answers closing, requests nothing of it and shuts down.
    void widgetClosedWhileItsViewLives()
    {
        auto view = makeView<InputView>(m_file);
        auto* item = new TestLayoutItem;
        auto* widget = new ViewWidget(item);
        widget->setView(view.get());
        view->setHost(widget);
        QVERIFY(!view->hostIsClosing());
        item->show();
        QVERIFY(QTest::qWaitForWindowExposed(item));
        view->calls.clear();
        widget->close();
        QCOMPARE(view->calls, (QStringList{"hidden 0"}));
        delete item;
        QVERIFY(view->hostIsClosing());
        QCOMPARE(view->viewWidget(), nullptr);
        view->requestRepaint();
        view->requestRefresh();
        view->setHighlightMode(true);
        QCoreApplication::processEvents();
        view.reset();
    }

    // --- cursors ------------------------------------------------------------------------

    void createCursorByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withSaved");
        QTest::addColumn<bool>("ownCursor");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("made");
        QTest::newRow("kind 17") << 17 << true << false << false << false << false;
        QTest::newRow("kind -1") << -1 << true << false << false << false << false;
        // A cursor of its own in the view's list; the view's own cursor is left alone.
        // Each code makes a cursor of that kind, as the layout names it.
        QTest::newRow("angular") << 3 << true << false << false << false << true;
        QTest::newRow("cartesian") << 1 << false << false << false << false << true;
        QTest::newRow("the view's own, nothing saved") << 0 << false << true << true << false << false;
        // The saved state is read after the number; the number the layout gives stays, as
        // the views bound to the cursor look for it.
        QTest::newRow("the view's own, saved") << 0 << true << true << true << true << false;
    }

    void createCursorByKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, withSaved);
        QFETCH(bool, ownCursor);
        QFETCH(bool, numbered);
        QFETCH(bool, restored);
        QFETCH(bool, made);
        TestView view(m_file->objectName(), firstScanId(m_file));
        // The saved element lives in the context's document.
        std::unique_ptr<hmi::param::XmlContext> context;
        QDomElement saved;
        int oldNumber = 0;
        {
            ParamSysLocker locker;
            hmi::model::CursorNode* cursor = view.boundCursorNode();
            oldNumber = cursor->cursorId.value();
            cursor->color.setValue(3);
            context = std::make_unique<hmi::param::XmlContext>(cursor, hmi::param::XmlContext::Plain);
            saved = cursor->toXml(*context);
            cursor->color.setValue(7);
        }
        const QString id = view.createCursorByKind(kind, withSaved ? saved : QDomElement(), 4242);
        if (made) {
            QVERIFY(!id.isEmpty());
            QVERIFY(id != view.boundCursorId());
            QVERIFY(view.cursors().indexOfId(id) >= 0);
        } else {
            QCOMPARE(id, ownCursor ? view.boundCursorId() : QString());
            QCOMPARE(id.isNull(), !ownCursor);
        }
        ParamSysLocker locker;
        hmi::model::CursorNode* cursor = view.boundCursorNode();
        QCOMPARE(cursor->cursorId.value(), numbered ? 4242 : oldNumber);
        QCOMPARE(cursor->color.value(), restored ? 3 : 7);
    }

    void unlinkCursor_data()
    {
        QTest::addColumn<int>("kind");  // -1: an id no cursor has
        QTest::addColumn<QString>("result");
        QTest::newRow("a gate") << 5 << QString();
        QTest::newRow("a view's point cursor (10)") << 10 << "The point cursor of a view cannot be unlinked from it.";
        QTest::newRow("a view's point cursor (11)") << 11 << "The point cursor of a view cannot be unlinked from it.";
        QTest::newRow("missing") << -1 << "The cursor could not be unlinked: There is no cursor unlinked";
    }

    // Unlinking takes the points out of their chains, except for a view's point cursor,
    // which keeps them; failures come back as text.
    void unlinkCursor()
    {
        QFETCH(int, kind);
        QFETCH(QString, result);
        auto first = std::make_unique<TestView>(m_file->objectName(), firstScanId(m_file));
        auto second = std::make_unique<TestView>(m_file->objectName(), firstScanId(m_file));
        const QString id = QStringLiteral("unlinked");
        hmi::param::Param* value = nullptr;
        if (kind >= 0) {
            ParamSysLocker locker;
            auto* list = m_file->worker()->itemsA;
            auto* cursor = new hmi::model::CursorNode(list, id, -1, kind, hmi::model::defaultStylePair(),
                                                      first->viewId());
            auto* partner = new hmi::model::CursorNode(list, QStringLiteral("partner"), -1, 0,
                                                       hmi::model::defaultStylePair(), second->viewId());
            cursor->points->resize(1);
            partner->points->resize(1);
            // The sound-path axis links the points' path distances.
            const hmi::model::StyleHandle linkStyle(hmi::model::StyleKind::MetalPathAxis);
            linkStyle.linkCursors(partner->point(0), cursor->point(0));
            value = dynamic_cast<const hmi::model::CoordinateStyle&>(linkStyle.style()).linkedValueOf(cursor->point(0));
        }
        auto chainLength = [&] {
            ParamSysLocker locker;
            if (auto* leaf = dynamic_cast<hmi::model::LinkableDoubleLeaf*>(value))
                return leaf->chain().size();
            return dynamic_cast<hmi::model::LinkableIntLeaf&>(*value).chain().size();
        };
        if (value)
            QCOMPARE(chainLength(), 2);
        QCOMPARE(first->unlinkCursor(id), result);
        if (value)
            QCOMPARE(chainLength(), result.isNull() ? 1 : 2);
        ParamSysLocker locker;
        auto* list = m_file->worker()->itemsA;
        for (const QString& name : {id, QStringLiteral("partner")})
            if (hmi::param::Param* cursor = list->tryChild(name))
                list->removeElement(cursor);
    }
    void linkOnePointCursors_data()
    {
        QTest::addColumn<bool>("sameView");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("linked");
        QTest::newRow("same view") << true << 0 << false;
        QTest::newRow("same view, point cursors") << true << 11 << true;
        QTest::newRow("two views") << false << 0 << true;
        QTest::newRow("two views, linked kind") << false << 3 << true;
    }

    // Two one-point cursors of one view stay apart, unless they are a view's point
    // cursors; of two views they are linked, at least along the kind-7 style.
    void linkOnePointCursors()
    {
        QFETCH(bool, sameView);
        QFETCH(int, kind);
        QFETCH(bool, linked);
        auto first = std::make_unique<TestView>(m_file->objectName(), firstScanId(m_file));
        auto second = std::make_unique<TestView>(m_file->objectName(), firstScanId(m_file));
        auto* list = m_file->worker()->itemsA;
        const hmi::model::StyleHandle pointLink(hmi::model::StyleKind::SecondXAxis);
        hmi::param::Param* value = nullptr;
        {
            ParamSysLocker locker;
            auto* a = new hmi::model::CursorNode(list, QStringLiteral("a"), -1, kind, hmi::model::defaultStylePair(),
                                                 first->viewId());
            auto* b = new hmi::model::CursorNode(list, QStringLiteral("b"), -1, kind, hmi::model::defaultStylePair(),
                                                 (sameView ? first : second)->viewId());
            a->points->resize(1);
            b->points->resize(1);
            value = dynamic_cast<const hmi::model::CoordinateStyle&>(pointLink.style()).linkedValueOf(b->point(0));
        }
        first->linkCursors(second.get(), QStringLiteral("a"), QStringLiteral("b"));
        {
            ParamSysLocker locker;
            int length = 0;
            if (auto* leaf = dynamic_cast<hmi::model::LinkableDoubleLeaf*>(value))
                length = leaf->chain().size();
            else
                length = dynamic_cast<hmi::model::LinkableIntLeaf&>(*value).chain().size();
            QCOMPARE(length, linked ? 2 : 1);
            list->removeElement(list->tryChild(QStringLiteral("a")));
            list->removeElement(list->tryChild(QStringLiteral("b")));
        }
    }

    // A gate and a box whose point lists do not fit their kinds come from a file: the
    // link is refused with an error, the process goes on.
    void linkRefusesMisshapenGateAndBox()
    {
        auto first = std::make_unique<TestView>(m_file->objectName(), firstScanId(m_file));
        auto second = std::make_unique<TestView>(m_file->objectName(), firstScanId(m_file));
        auto* list = m_file->worker()->itemsA;
        {
            ParamSysLocker locker;
            auto* gate = new hmi::model::CursorNode(list, QStringLiteral("gate"), -1, hmi::model::CursorNode::GateKind,
                                                    hmi::model::defaultStylePair(), first->viewId());
            auto* box = new hmi::model::CursorNode(list, QStringLiteral("box"), -1, hmi::model::CursorNode::RectBoxKind,
                                                   hmi::model::defaultStylePair(), second->viewId());
            gate->points->resize(3);
            box->points->resize(4);
        }
        CaptureStream capture(stderr);
        first->linkCursors(second.get(), QStringLiteral("box"), QStringLiteral("gate"));
        QVERIFY(capture.text().contains("gate gate (3 points) and box box (4 points) cannot be linked"));
        ParamSysLocker locker;
        list->removeElement(list->tryChild(QStringLiteral("gate")));
        list->removeElement(list->tryChild(QStringLiteral("box")));
    }

    // --- the view base ---------------------------------------------------------------

    // The keys in highlight mode without a widget: plus and minus become wheel events at
    // the image centre given to the host, arrows steps of five.
    void highlightKeysOfTheViewBase()
    {
        InputView view(m_file->objectName(), firstScanId(m_file));
        view.setHost(&view.hostWidget);
        // A view without data leaves its size pending.
        view.setDataState(2);
        view.resize(31, 17, nullptr);
        view.arrowKeyPressed(-1, Qt::Horizontal);
        view.toggleHighlightMode();
        QVERIFY(view.isHighlightMode());
        view.plusMinusKeyPressed(false);
        view.arrowKeyPressed(-1, Qt::Horizontal);
        view.arrowKeyPressed(2, Qt::Vertical);
        view.leaveHighlightOrToggleCursor();
        QVERIFY(!view.isHighlightMode());
        QCOMPARE(view.calls, (QStringList{"arrow -1 horizontal", "minus in highlight",
                                          "wheel -120 at 15,8 to widget in highlight",
                                          "arrow -1 horizontal in highlight", "step horizontal -5 in highlight",
                                          "arrow 2 vertical in highlight", "step vertical 10 in highlight"}));
        view.setPendingInput(true);
        view.setHighlightMode(true);
        view.leaveHighlightAndInput();
        QVERIFY(!view.hasPendingInput());
        QVERIFY(!view.isHighlightMode());
    }

    void paintSteps_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("dataState");
        QTest::addColumn<bool>("overlay");
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<int>("dataPaints");
        QTest::newRow("b-scan") << 2 << 3 << false << false << true << "" << 1;
        QTest::newRow("overlay and highlight")
            << 2 << 2 << true << true << true << "overlay in highlight; highlight painted in highlight" << 1;
        QTest::newRow("type 0") << 0 << 3 << true << false << false << "overlay" << 1;
        QTest::newRow("type 9") << 9 << 3 << false << false << false << "" << 1;
        QTest::newRow("no data yet") << 2 << 0 << true << true << false << "" << 0;
    }

    // The front image is drawn for the kinds that have a picture; overlay and highlight
    // only when their flags say so; nothing at all before data.
    void paintSteps()
    {
        QFETCH(int, typeCode);
        QFETCH(int, dataState);
        QFETCH(bool, overlay);
        QFETCH(bool, highlight);
        QFETCH(bool, picture);
        QFETCH(QString, calls);
        QFETCH(int, dataPaints);
        InputView view(m_file->objectName(), firstScanId(m_file), typeCode);
        view.setInitialising(true);
        // Hosted and sized with data, so that the painter context exists in every row.
        view.setHost(&view.hostWidget);
        view.setDataState(2);
        view.resize(8, 6, nullptr);
        view.setDataState(dataState);
        view.setInitialising(false);
        view.setOverlayPainting(overlay);
        view.setHighlightMode(highlight);
        view.image().painter->setBackground(qRgb(255, 0, 0));
        view.image().painter->clear();
        QImage target(8, 6, QImage::Format_RGB32);
        target.fill(Qt::white);
        {
            QPainter painter(&target);
            view.paint(&painter);
        }
        QCOMPARE(target.pixel(4, 3) == qRgb(255, 0, 0), picture);
        QCOMPARE(view.calls.join(QStringLiteral("; ")), calls);
        QCOMPARE(view.paints, dataPaints);
        QCOMPARE(view.lockDepth, 0);
    }

    void oneValueNotice_data()
    {
        QTest::addColumn<QVector<qint16>>("codes");  // repeated over the picture's pixels
        QTest::addColumn<QString>("notice");          // empty: none
        QTest::newRow("all zero") << QVector<qint16>{0} << "All samples are 0 %";
        QTest::newRow("a flat echo at half the full scale")
            << QVector<qint16>{qint16(16377 / 2)} << "All samples are 50 %";
        QTest::newRow("one negative value") << QVector<qint16>{-4094} << "All samples are -25 %";
        QTest::newRow("one value among no-data pixels") << QVector<qint16>{0, 32753} << "All samples are 0 %";
        QTest::newRow("two values") << QVector<qint16>{0, 1} << "";
        QTest::newRow("no data at all") << QVector<qint16>{32753} << "";
    }

    // A picture whose samples are all one amplitude says which one over its middle rather
    // than showing one palette colour as if it were data; the pass that colours the pixels
    // notices it.
    void oneValueNotice()
    {
        QFETCH(QVector<qint16>, codes);
        QFETCH(QString, notice);
        constexpr int width = 240;
        constexpr int height = 80;
        InputView view(m_file->objectName(), firstScanId(m_file), 2);
        view.setInitialising(true);
        view.setHost(&view.hostWidget);
        view.setDataState(2);
        view.resize(width, height, nullptr);
        view.setDataState(3);
        view.setInitialising(false);
        view.applyPalette(QStringLiteral("Grey"), 0.0, 10000.0, 0.0, true);
        QVector<qint16> frame(width * height);
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = codes.at(i % codes.size());
        {
            ViewLocker locker(&view);
            ViewImage& image = view.image();
            QCOMPARE(image.painter->frontImage()->size(), QSize(width, height));
            image.indexMap.resize(width * height);
            std::iota(image.indexMap.begin(), image.indexMap.end(), 0);
            const void* out = nullptr;
            int outCount = 0;
            QVERIFY(clearLayer(view.grid(), image, nullptr, 0, &out, &outCount, nullptr));
            QVERIFY(amplitudeImageLayer(view.grid(), image, frame.constData(), frame.size(), &out, &outCount, nullptr));
            QCOMPARE(image.uniformCode.has_value(), !notice.isEmpty());
            if (image.uniformCode)
                QCOMPARE(ViewBase::oneValueText(*image.uniformCode, view.grid().fullScaleCode), notice);
        }
        QImage plain(width, height, QImage::Format_RGB32);
        {
            ViewLocker locker(&view);
            view.image().painter->lock();
            plain = view.image().painter->frontImage()->convertToFormat(QImage::Format_RGB32);
            view.image().painter->unlock();
        }
        QImage target(width, height, QImage::Format_RGB32);
        target.fill(Qt::red);
        {
            QPainter painter(&target);
            view.paint(&painter);
        }
        // The notice covers the middle with a dark box and light text; the rest is the
        // picture as it was coloured.
        int changed = 0;
        int light = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (target.pixel(x, y) != plain.pixel(x, y)) {
                    ++changed;
                    light += qGray(target.pixel(x, y)) > 200 && qGray(plain.pixel(x, y)) < 200 ? 1 : 0;
                }
            }
        }
        QCOMPARE(target.pixel(0, 0), plain.pixel(0, 0));
        if (notice.isEmpty()) {
            QCOMPARE(changed, 0);
        } else {
            QVERIFY2(changed > width * height / 20, qPrintable(QString::number(changed)));
            QVERIFY2(light > 20, qPrintable(QString::number(light)));
        }
    }

    void outline()
    {
        TestView view(m_file->objectName(), firstScanId(m_file));
        view.setOutlineMode(0);
        QCOMPARE(view.image().overlayPolygons.size(), 1);
        QVERIFY(view.image().overlayPolygons.first().isEmpty());
        QCOMPARE(view.image().overlayColours.first(), QColor(0, 255, 0, 64));
        QVERIFY(!view.image().outlineFlag);
        view.setOutlineMode(2);
        QCOMPARE(view.outlineMode(), 2);
        QVERIFY(view.image().outlineFlag);
    }

    void loggedDefaults_data()
    {
        QTest::addColumn<int>("hook");
        for (int i = 0; i < int(std::size(loggedHooks)); ++i)
            QTest::newRow(loggedHooks[i].name) << i;
    }

    // The hooks a view kind is meant to fill in say so in a debug log, with the thread
    // and the view.
    void loggedDefaults()
    {
        QFETCH(int, hook);
        const LoggedHook& entry = loggedHooks[qBound(0, hook, int(std::size(loggedHooks)) - 1)];
        TestView view(m_file->objectName(), firstScanId(m_file));
        CaptureStream capture(stdout);
        std::invoke(entry.call, static_cast<ViewBase&>(view));
        const QByteArray log = capture.text();
        const QByteArray line = QByteArray("thread:\"") + hmi::currentThreadName() + "\" - view "
                                + view.viewId().toUtf8() + ": " + entry.name;
        QVERIFY2(log.contains(line), log.constData());
    }

    void outlineModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("group");  // the law range whose outline shows, -1 none
        QTest::newRow("none") << 0 << -1;
        QTest::newRow("the first law range") << 1 << 0;
        QTest::newRow("the second law range") << 2 << 1;
        QTest::newRow("the third law range") << 3 << 2;
        QTest::newRow("outside the modes") << 4 << -1;
    }

    // Modes 1 to 3 show the outline of the scan's law range of that mode, placed as any
    // outline points are; mode 0 an empty outline; another mode leaves the overlay.
    void outlineModes()
    {
        QFETCH(int, mode);
        QFETCH(int, group);
        TestView view(m_file->objectName(), firstScanId(m_file));
        view.setHost(&view.hostWidget);
        view.setDataState(2);
        view.resize(100, 50, nullptr);
        QPolygonF outline;
        {
            ParamSysLocker locker;
            auto* scan = dynamic_cast<hmi::model::ScanNodeCommon*>(view.viewNode()->scan());
            QVERIFY(scan);
            hmi::model::LawRangeGroup* groups[] = {&scan->rangeA, &scan->rangeB, &scan->rangeC};
            QCOMPARE(scanOutline(scan, mode), group < 0 ? nullptr : &groups[group]->outline);
            if (group >= 0)
                for (const hmi::Vector2& point : groups[group]->outline.outline())
                    outline.append(QPointF(point.x(), point.y()));
        }
        QPolygonF expected;
        if (!outline.isEmpty()) {
            view.setOutlinePoints(outline, Qt::red);
            expected = view.image().overlayPolygons.first();
        }
        const QPolygonF marker(QVector<QPointF>{QPointF(1.0, 2.0), QPointF(3.0, 4.0)});
        view.image().overlayPolygons = {marker};
        view.image().overlayColours = {QColor(Qt::red)};
        view.setOutlineMode(mode);
        QCOMPARE(view.image().overlayPolygons.size(), 1);
        if (mode > 3) {
            QCOMPARE(view.image().overlayPolygons.first(), marker);
            QCOMPARE(view.image().overlayColours.first(), QColor(Qt::red));
            return;
        }
        QCOMPARE(view.image().overlayPolygons.first(), expected);
        QCOMPARE(view.image().overlayColours.first(), QColor(0, 255, 0, 64));
    }

    // A change of the shown law range re-reads the outline through its collector.
    void outlineFollowsTheLawRange()
    {
        auto view = makeView(m_file);
        view->setOutlineMode(2);
        const QPolygonF marker(QVector<QPointF>{QPointF(1.0, 2.0), QPointF(3.0, 4.0)});
        {
            ViewLocker locker(view.get());
            view->image().overlayPolygons = {marker};
        }
        {
            ParamSysLocker locker;
            auto* scan = dynamic_cast<hmi::model::ScanNodeCommon*>(view->viewNode()->scan());
            QVERIFY(scan);
            scan->rangeB.first.setValue(scan->rangeB.first.value() + 1);
        }
        QTRY_VERIFY(view->image().overlayPolygons.first() != marker);
    }

    void palettes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("logged");
        QTest::newRow("a stored palette") << "Grey" << "Grey" << false;
        QTest::newRow("a missing palette") << "No such palette" << QString(ViewBase::defaultPaletteName) << true;
        // A fresh view node names none: the default is what it asks for.
        QTest::newRow("no palette named") << QString() << QString(ViewBase::defaultPaletteName) << false;
    }

    // Whatever the name, the table holds the gradient and the palette's three special
    // colours; a missing name is logged and shows the default palette, as no name does.
    void palettes()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, logged);
        TestView view(m_file->objectName(), firstScanId(m_file));
        QVERIFY(view.image().colourTable.isEmpty());
        CaptureStream capture(stderr);
        view.applyPalette(name, 0.0, 10000.0, 0.0, false);
        QCOMPARE(capture.text().contains("no palette"), logged);
        QCOMPARE(view.image().paletteName, shown);
        const QVector<QRgb>& table = view.image().colourTable;
        QCOMPARE(table.size(), ViewBase::colourTableSize);
        const hmi::model::Palette palette = hmi::model::paletteStore().value(shown);
        QCOMPARE(table[8190], palette.noDataColor.rgba());
        QCOMPARE(table[8191], palette.noIftColor.rgba());
        QCOMPARE(table[8192], palette.filteredColor.rgba());
        // The gradient was drawn into the row: it holds more than one colour.
        QVERIFY(std::any_of(table.begin(), table.begin() + ViewBase::paletteSteps,
                            [&](QRgb colour) { return colour != table[0]; }));
    }

    // A store without the default palette still gives a full table, and says so.
    void paletteWithoutTheDefault()
    {
        hmi::model::PaletteStore& store = hmi::model::paletteStore();
        const hmi::model::Palette fallback = store.take(QLatin1String(ViewBase::defaultPaletteName));
        TestView view(m_file->objectName(), firstScanId(m_file));
        CaptureStream capture(stderr);
        view.applyPalette(QStringLiteral("No such palette"), 0.0, 10000.0, 0.0, true);
        const QByteArray log = capture.text();
        store.insert(fallback.name, fallback);
        QVERIFY(log.contains("the default palette \"Rainbow\" is missing"));
        QCOMPARE(view.image().colourTable.size(), ViewBase::colourTableSize);
        QCOMPARE(view.image().paletteName, QString(ViewBase::defaultPaletteName));
    }

    void paletteChanges_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("applied");
        QTest::newRow("same, not forced") << "Grey" << 8000.0 << false << false;
        QTest::newRow("within the tolerance") << "Grey" << 8000.0 + 1e-12 << false << false;
        QTest::newRow("same, forced") << "Grey" << 8000.0 << true << true;
        QTest::newRow("another window") << "Grey" << 9000.0 << false << true;
        QTest::newRow("another palette") << "Depth" << 8000.0 << false << true;
    }

    void paletteChanges()
    {
        QFETCH(QString, name);
        QFETCH(double, high);
        QFETCH(bool, force);
        QFETCH(bool, applied);
        TestView view(m_file->objectName(), firstScanId(m_file));
        view.applyPalette(QStringLiteral("Grey"), 1000.0, 8000.0, 0.0, true);
        view.image().colourTable.clear();
        view.applyPalette(name, 1000.0, high, 0.0, force);
        QCOMPARE(view.image().colourTable.size(), applied ? ViewBase::colourTableSize : 0);
    }

    void paletteOfAFreshView_data()
    {
        QTest::addColumn<int>("signedFlag");
        QTest::addColumn<bool>("gatedImage");
        QTest::newRow("signed samples") << 0 << false;
        QTest::newRow("rectified samples") << 1 << false;
        QTest::newRow("signed peaks of a gated image") << 0 << true;
        QTest::newRow("rectified peaks of a gated image") << 1 << true;
    }

    // A view node as a standard layout or a new view leaves it (no palette window set) shows
    // the recording's noise in the lower third of the palette and its echoes in the upper
    // third, by magnitude: a negative code looks as its positive one. The grey palette's
    // brightness is the palette position's distance from its middle.
    void paletteOfAFreshView()
    {
        QFETCH(int, signedFlag);
        QFETCH(bool, gatedImage);
        auto view = makeView(m_file);
        {
            ParamSysLocker locker;
            hmi::model::ViewNode* node = view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            node->settings.paletteName.setValue(QStringLiteral("Grey"));
        }
        {
            ViewLocker locker(view.get());
            view->grid().signedAmplitude = signedFlag;
            view->image().displayModeC = gatedImage;
        }
        view->readPaletteSettings();
        const QVector<QRgb> table = view->image().colourTable;
        QCOMPARE(table.size(), ViewBase::colourTableSize);
        const auto share = [&table](double amplitude) {
            const int code = qRound(amplitude * sampledata::fullScaleCounts);
            return qGray(table.at(hmi::views2d::amplitudeColourIndex(qint16(code)))) / 255.0;
        };
        const double noise = sampledata::PlateSetup().noise;
        for (double sign : {1.0, -1.0}) {
            if (signedFlag != 0 && !gatedImage && sign < 0)
                continue;
            // Three standard deviations hold all but a few thousandths of the noise.
            const double noiseShare = share(sign * 3.0 * noise);
            QVERIFY2(noiseShare < 1.0 / 3.0, qPrintable(QStringLiteral("noise at %1 of the palette").arg(noiseShare)));
            // The plate's hole echoes reach a twentieth to a third of full scale.
            const double echoShare = share(sign * 0.1);
            QVERIFY2(echoShare > 2.0 / 3.0, qPrintable(QStringLiteral("an echo at %1 of the palette").arg(echoShare)));
        }
    }

    // A signed view's palette window is placed by the view node's reference value.
    void paletteReferenceFollowsTheViewNode()
    {
        auto view = makeView(m_file);
        TestView probe(m_file->objectName(), firstScanId(m_file));
        double low = 0.0;
        double high = 0.0;
        {
            ViewLocker locker(view.get());
            view->grid().signedAmplitude = 0;
            probe.grid().signedAmplitude = 0;
        }
        {
            // A window wide enough for the gradient to fill the table.
            ParamSysLocker locker;
            hmi::model::ViewNode* node = view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            node->settings.rangeHigh.setValue(8000.0);
            node->settings.rangeLow.setValue(1000.0);
            low = node->settings.rangeLow.value();
            high = node->settings.rangeHigh.value();
        }
        QVERIFY(high - low > 1000.0);
        probe.applyPalette(QStringLiteral("Grey"), low, high, 0.0, true);
        const QVector<QRgb> unmoved = probe.image().colourTable;
        probe.applyPalette(QStringLiteral("Grey"), low, high, 5000.0, true);
        const QVector<QRgb> moved = probe.image().colourTable;
        QVERIFY(moved != unmoved);
        {
            ParamSysLocker locker;
            hmi::model::ViewNode* node = view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            auto* reference = hmi::model::viewRoleSetting<hmi::model::SwitchableDoubleLeaf>(
                node->settings, hmi::model::ViewRoleDefinitions::PaletteReference);
            QVERIFY(reference);
            QCOMPARE(reference->value(), 0.0);
            node->settings.paletteName.setValue(QStringLiteral("Grey"));
            QVERIFY(reference->setValue(5000.0));
        }
        QTRY_VERIFY(view->image().paletteName == QStringLiteral("Grey") && view->image().colourTable == moved);
    }

    // A view started on a node reads the node's palette at once: the image layers have a
    // colour table before any palette setting changes.
    void aStartedViewShowsItsNodesPalette()
    {
        auto view = makeView(m_file);
        ViewLocker locker(view.get());
        QCOMPARE(view->image().colourTable.size(), ViewBase::colourTableSize);
        QCOMPARE(view->image().paletteName, QString(ViewBase::defaultPaletteName));
    }

    // The view node's palette settings reach the colour table through their collector.
    void paletteFollowsTheViewNode()
    {
        auto view = makeView(m_file);
        {
            ParamSysLocker locker;
            hmi::model::ViewNode* node = view->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            node->settings.paletteName.setValue(QStringLiteral("Depth"));
        }
        QTRY_COMPARE(view->image().paletteName, QStringLiteral("Depth"));
        QCOMPARE(view->image().colourTable.size(), ViewBase::colourTableSize);
    }
};

QTEST_MAIN(TestViewWidget)
#include "tst_viewwidget.moc"

// The program's frame around an item in a sheet and the analysis bars it carries: the
// title bar's buttons and title, the bridges that live only while the frame is active,
// where bars go, and the bars' ranges, replay and frame rates. A four-pane sheet of
// framed items is pictured into the test's folder.

#include "apptestsupport.h"
#include "model/state/tests/cursortestsupport.h"

#include "app/analysisbar.h"
#include "app/layoutframe.h"
#include "app/layoutframemenubar.h"
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "layout/layoutitemrecord.h"
#include "layout/layouttree.h"
#include "layout/stlayoutcontext.h"
#include "param/leafclasses.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace hmi;
using namespace hmi::app;
using hmi::layout::LayoutItem;

namespace {

// Renders an icon at a fixed 16 by 16 size so that two icons can be compared pixel by pixel. QIcon
// has no equality operator, and two icons built from the same resource are different objects.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage();
}

// Gives the picture a resource should show, rendered by the same route as a button's icon so that
// equal resources give equal images. A path that is not in the resources gives a null image. Two
// null images compare equal, so tests also check that the expected one is not null.
QImage resourceImage(const char* path)
{
    return iconImage(QIcon(QLatin1String(path)));
}

// A leaf of a real class, under the preferences section for the length of a test.
template <typename Leaf, typename T>
Leaf* addLeaf(const QString& name, T value)
{
    // The new node hangs itself under the root section while it is constructed, so the lock must
    // already be held here. The lock ends with the function, and a caller that later reads or
    // writes the leaf takes it again.
    param::ParamSysLocker locker;
    return new Leaf(model::rootSectionNode(), name, value);
}

// Holds the lock only for the read and hands back a string, so a bar can be built from the path
// with no lock held by the test.
QString nodePath(param::Param* node)
{
    param::ParamSysLocker locker;
    return node->path();
}

// Runs the action and returns what it wrote to stderr. The level is lowered to LogError first, or
// the expected message would not be written. The text is read while the capture still exists.
// Afterwards the level is LogCritical + 1, whatever it was before the call.
QByteArray errorsOf(const std::function<void()>& action)
{
    setLogLevel(LogError);
    CaptureStream errors(stderr);
    action();
    const QByteArray text = errors.text();
    setLogLevel(LogCritical + 1);
    return text;
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of the same name without that ending. Frames and bars are locals of the slots,
// so no widget passes from one test to the next.
class TestLayoutFrame : public apptest::AppFixture
{
    Q_OBJECT

private slots:
    // A frame that has been given no item already has a title bar with a placeholder title. The
    // two null checks on the resources show that the pictures are really built in; without the
    // first one, the icon comparison could pass with both images missing.
    void newFrame()
    {
        LayoutFrame frame(nullptr);
        QCOMPARE(frame.kind(), QStringLiteral("LayoutFrame"));
        QCOMPARE(frame.titleBar()->title(), QStringLiteral("No view"));
        QCOMPARE(frame.titleBar()->height(), 18);
        QCOMPARE(iconImage(frame.titleBar()->closeButton()->icon()), resourceImage(":/icons/windows/closeItem.png"));
        QVERIFY(!resourceImage(":/icons/windows/closeItem.png").isNull());
        QVERIFY(!QPixmap(QStringLiteral(":/images/undock.bmp")).isNull());
        frame.setTitle(QStringLiteral("B-scan"));
        QCOMPARE(frame.titleBar()->title(), QStringLiteral("B-scan"));
    }

    // A second click meets a disabled button until the frame enables it again; the
    // request reaches the frame's own close signal.
    void closeButtonClosesOnce()
    {
        LayoutFrame frame(nullptr);
        frame.resize(200, 120);
        frame.show();
        // The clicks below are sent to a window that is really on the screen, so wait for it
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QSignalSpy closing(&frame, &LayoutItem::signalCloseEvent);
        QPushButton* close = frame.titleBar()->closeButton();
        QTest::mouseClick(close, Qt::LeftButton);
        // This click lands on the button that the first click has disabled, so the spy below still
        // counts one request.
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(closing.count(), 1);
        // The close signal carries one flag, which is false when the request comes from the
        // button.
        QCOMPARE(closing.at(0).at(0).toBool(), false);
        frame.enableCloseButton();
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(closing.count(), 2);
    }

    // A double click on the title bar and a click on the maximise button end in the same signal of
    // the frame, and after the button's click the title bar holds the focus. The frame only asks:
    // its icon changes when setMaximized is called, not when the request is made.
    void maximiseRequests()
    {
        LayoutFrame frame(nullptr);
        frame.resize(200, 120);
        frame.show();
        // Keyboard focus needs an active window, and the focus check further down would not hold
        // without it.
        QApplication::setActiveWindow(&frame);
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QSignalSpy minMax(&frame, &LayoutItem::signalMinMaxEvent);
        QTest::mouseDClick(frame.titleBar(), Qt::LeftButton);
        QCOMPARE(minMax.count(), 1);
        QTest::mouseClick(frame.titleBar()->maximizeButton(), Qt::LeftButton);
        QCOMPARE(minMax.count(), 2);
        // Focus may arrive through the event loop after the click, so poll for it instead of
        // checking once.
        QTRY_VERIFY(frame.titleBar()->hasFocus());

        // The button shows what a click would do next: a maximised frame carries the unmaximise
        // picture, a normal one the maximise picture.
        frame.setMaximized(true);
        QCOMPARE(iconImage(frame.titleBar()->maximizeButton()->icon()),
                 resourceImage(":/icons/windows/unmaximizeItem.png"));
        frame.setMaximized(false);
        QCOMPARE(iconImage(frame.titleBar()->maximizeButton()->icon()),
                 resourceImage(":/icons/windows/maximizeItem.png"));
    }

    // A file with no name yet gives "New File"; a file that is not open leaves the tooltip.
    void restoredTooltip()
    {
        LayoutFrame frame(nullptr);
        auto* item = new LayoutItem(nullptr);
        frame.setItem(item);
        frame.titleBar()->setToolTip(QStringLiteral("before"));
        // No open file has this id. The record and the context stay as constructed for both
        // restores, so the item's file id is the only thing that differs between them.
        item->setFileId(QStringLiteral("closed"));
        layout::LayoutItemRecord record;
        layout::StLayoutContext context;
        frame.restore(record, context);
        QCOMPARE(frame.titleBar()->toolTip(), QStringLiteral("before"));
        QCOMPARE(frame.titleBar()->title(), LayoutItem::placeholderTitle());
        // The added file is open but has never been given a name, and the same restore now
        // replaces the tooltip set above.
        item->setFileId(documenttest::addFile()->objectName());
        frame.restore(record, context);
        QCOMPARE(frame.titleBar()->toolTip(), QStringLiteral("New File"));
    }

    // The bridges live while the frame is active: deactivation deletes them and a plain
    // frame's activation makes none.
    void bridgesEndWithDeactivation()
    {
        LayoutFrame frame(nullptr);
        // The actions have no parent and are declared after the frame, so they are destroyed
        // before it. By then the deactivation below has already deleted the bridges that refer to
        // them.
        QAction first(nullptr);
        QAction second(nullptr);
        frame.setActive(true);
        frame.bridge(apptest::preference(QStringLiteral("optionFlag1")), &first);
        frame.bridge(apptest::preference(QStringLiteral("optionFlag2")), &second);
        QCOMPARE(frame.bridgeCount(), 2);
        QVERIFY(frame.titleBar()->isActive());
        frame.setActive(false);
        QCOMPARE(frame.bridgeCount(), 0);
        QVERIFY(!frame.titleBar()->isActive());
        // Losing its bridge also leaves the action disabled, so an inactive frame's commands
        // cannot be triggered through it.
        QVERIFY(!first.isEnabled());
        // Bridges are not remembered across a deactivation. They have to be made again with
        // bridge() after each activation.
        frame.setActive(true);
        QCOMPARE(frame.bridgeCount(), 0);
    }

    // Each bar goes directly below the item, above those added before; bars follow the
    // frame's activity.
    void barsGoBelowTheItem()
    {
        LayoutFrame frame(nullptr);
        auto* item = new LayoutItem(nullptr);
        frame.setItem(item);
        // The path leads to no leaf, yet the bar is still made and placed, which keeps this test
        // free of any document.
        frame.addParamAnalysisBar(QStringLiteral("no/such/leaf"), false);
        frame.addCursorAnalysisBar(layout::AnalysisDescriptor{0, 3, QStringLiteral("f"), QStringLiteral("4"), 0, 0},
                                   false);
        QCOMPARE(frame.analysisBars().size(), 2);
        // The list keeps the order in which bars were added, while the layout shows the reverse:
        // entry 0 of the list stands at layout position 2, entry 1 at position 1, and the item
        // stays at position 0.
        AnalysisBar* older = frame.analysisBars().at(0);
        AnalysisBar* newer = frame.analysisBars().at(1);
        QCOMPARE(older->objectName(), QStringLiteral("analbar_2"));
        QCOMPARE(newer->objectName(), QStringLiteral("analbar_1"));
        QVBoxLayout* layout = frame.frameLayout();
        QCOMPARE(layout->indexOf(item), 0);
        QCOMPARE(layout->indexOf(newer), 1);
        QCOMPARE(layout->indexOf(older), 2);
        frame.setActive(true);
        QVERIFY(older->isActive() && newer->isActive());
        frame.clearAnalysisBars();
        QVERIFY(frame.analysisBars().isEmpty());
    }

    // The intervals of frame rates: 1000 / rate truncated, within 1 to 60 000 ms; no
    // rate that is not a positive number starts a replay.
    void replayIntervals_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("interval");
        // A row's interval of -1 stands for no replay at all. Here 1000 / 25 gives exactly 40 ms.
        QTest::newRow("25") << 25.0 << 40;
        QTest::newRow("30, truncated") << 30.0 << 33;
        // 1000 / 1e9 is far below one and truncates to 0, which is raised to the lower limit of 1
        // ms.
        QTest::newRow("very fast") << 1e9 << 1;
        // 1000 / 1e-9 is 1e12, more than an int can hold, so the limit of 60 000 has to be applied
        // before the conversion to int.
        QTest::newRow("very slow") << 1e-9 << 60000;
        QTest::newRow("zero") << 0.0 << -1;
        QTest::newRow("negative") << -5.0 << -1;
        QTest::newRow("not a number") << std::nan("") << -1;
        // Dividing by infinity gives 0, which the lower limit would turn into 1 ms. The rate
        // itself is therefore refused, not just the result.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << -1;
    }
    void replayIntervals()
    {
        QFETCH(double, rate);
        QFETCH(int, interval);
        // An absent result becomes -1, which cannot be mistaken for an interval because those
        // start at 1.
        QCOMPARE(replayInterval(rate).value_or(-1), interval);
    }

    // Limits beyond the int range stop at its ends instead of wrapping or overflowing;
    // the spin box keeps the leaf's own values, and a double shows rounded.
    void widgetRanges_data()
    {
        QTest::addColumn<QString>("leafClass");
        QTest::addColumn<int>("sliderMinimum");
        QTest::addColumn<int>("sliderMaximum");
        QTest::addColumn<int>("sliderValue");
        QTest::addColumn<double>("spinMaximum");
        QTest::addColumn<QString>("spinText");
        // QSlider works in int and QDoubleSpinBox in double, so a leaf's limits may fit the spin
        // box and not the slider. These two values are where the slider's limits must stop.
        const int top = std::numeric_limits<int>::max();
        const int bottom = std::numeric_limits<int>::min();
        // The leaf's maximum of 4294967295 is about twice the largest int, 2147483647. The slider
        // ends at the latter while the spin box still reaches the former.
        QTest::newRow("frame index up to 2^32 - 1") << "frame" << 0 << top << 7 << 4294967295.0 << "7";
        // The leaf holds 2.7. The slider truncates it to 2, the spin box rounds it to 3.
        QTest::newRow("length up to the float maximum")
            << "length" << 0 << top << 2 << double(std::numeric_limits<float>::max()) << "3";
        // Truncation goes towards zero, so -2.7 puts the slider at -2, while rounding makes the
        // spin box show -3.
        QTest::newRow("coordinate from the float minimum")
            << "coordinate" << bottom << top << -2 << double(std::numeric_limits<float>::max()) << "-3";
        // Limits that fit an int reach the slider unchanged, here -200 and 200.
        QTest::newRow("percent offset, 2.7") << "percent" << -200 << 200 << 2 << 200.0 << "3";
    }
    void widgetRanges()
    {
        QFETCH(QString, leafClass);
        QFETCH(int, sliderMinimum);
        QFETCH(int, sliderMaximum);
        QFETCH(int, sliderValue);
        QFETCH(double, spinMaximum);
        QFETCH(QString, spinText);
        param::Param* leaf = nullptr;
        if (leafClass == QLatin1String("frame"))
            leaf = addLeaf<param::FrameIndexLeaf>(QStringLiteral("testFrame"), quint32(7));
        else if (leafClass == QLatin1String("length"))
            leaf = addLeaf<param::LengthLeaf>(QStringLiteral("testLength"), 2.7);
        else if (leafClass == QLatin1String("coordinate"))
            leaf = addLeaf<param::CoordinateLeaf>(QStringLiteral("testCoordinate"), -2.7);
        else
            leaf = addLeaf<param::PercentOffsetLeaf>(QStringLiteral("testPercent"), 2.7);
        // The leaf is handed over by its path, and the bar finds it and takes range and value from
        // it during construction. No event loop runs before the checks, so all of them describe
        // the state the constructor leaves.
        AnalysisBarParam bar(nodePath(leaf), nullptr, QStringLiteral("analbar_2"), true);
        QCOMPARE(bar.slider()->minimum(), sliderMinimum);
        QCOMPARE(bar.slider()->maximum(), sliderMaximum);
        QCOMPARE(bar.slider()->value(), sliderValue);
        QCOMPARE(bar.spinBox()->maximum(), spinMaximum);
        // Showing no decimals is what turns 2.7 into the text 3.
        QCOMPARE(bar.spinBox()->decimals(), 0);
        // The spin box's text includes its prefix, so only the end is compared. The message prints
        // the whole text when the check fails.
        QVERIFY2(bar.spinBox()->text().endsWith(spinText), qPrintable(bar.spinBox()->text()));
        QVERIFY(bar.spinBox()->prefix().endsWith(QStringLiteral(" - ")));
        QVERIFY(!bar.isHidden());
    }

    // Moving the slider writes the leaf; the leaf's change comes back to the widgets.
    void sliderWritesLeaf()
    {
        auto* leaf = addLeaf<param::FrameIndexLeaf>(QStringLiteral("testFrame"), quint32(7));
        AnalysisBarParam bar(nodePath(leaf), nullptr, QStringLiteral("analbar_2"), true);
        // The slider writes straight through: the leaf is read on the next lines without waiting.
        bar.slider()->setValue(12);
        {
            // The block releases the lock before the wait below, so the lock is not held while
            // events are being processed.
            param::ParamSysLocker locker;
            QCOMPARE(leaf->value(), quint32(12));
            leaf->setValue(20);
        }
        // A change made on the leaf's side may reach the widgets only through the event loop, so
        // this polls. The spin box is then read at once, because it has to follow together with
        // the slider.
        QTRY_COMPARE(bar.slider()->value(), 20);
        QCOMPARE(bar.spinBox()->value(), 20.0);
    }

    // A leaf whose type the bar cannot show on a slider is reported as an error in the log, and
    // the bar is shown all the same.
    void stringLeafLogged()
    {
        // The bar lives only inside the lambda, so its state is carried out through this variable.
        bool visible = false;
        const QByteArray logged = errorsOf([&] {
            AnalysisBarParam bar(nodePath(apptest::preference(QStringLiteral("defaultPalette"))), nullptr,
                                 QStringLiteral("analbar_2"), true);
            visible = !bar.isHidden();
        });
        QVERIFY(logged.contains("Unsupported DataType in Analysis Bar"));
        QVERIFY(visible);
    }

    // A cursor bar follows the leaf its kind selects of the point the descriptor names:
    // 6 and 8 share one; another kind, cursor or point gives the bar no leaf. A path
    // index over one record ranges over 0..1 only, and the bar hides.
    void cursorBarFollowsPointLeaf_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("cursorId");
        QTest::addColumn<int>("pointIndex");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<bool>("visible");
        // The document's scene has three records here, so the path index ranges over 0..3 and the
        // bar stays in view. Rows with an empty leaf name expect a bar bound to nothing, which is
        // still shown.
        QTest::newRow("3: path index") << 3 << "951" << 1 << 3 << "pathIndex" << true;
        // One record leaves just the edges 0 and 1, so the slider's maximum is 1 and the bar hides
        // itself, although it did find its leaf.
        QTest::newRow("3 over one record: 0..1 hides") << 3 << "951" << 1 << 1 << "pathIndex" << false;
        QTest::newRow("5: step index") << 5 << "951" << 0 << 3 << "stepIndex" << true;
        QTest::newRow("7: x index") << 7 << "951" << 0 << 3 << "xIndex" << true;
        QTest::newRow("6: y index") << 6 << "951" << 0 << 3 << "yIndex" << true;
        QTest::newRow("8: the same y index") << 8 << "951" << 0 << 3 << "yIndex" << true;
        QTest::newRow("4: none") << 4 << "951" << 0 << 3 << "" << true;
        QTest::newRow("other cursor") << 3 << "952" << 0 << 3 << "" << true;
        // The id is text in the descriptor and must be a number as a whole; the digits after a
        // letter are not picked out.
        QTest::newRow("no number") << 3 << "c951" << 0 << 3 << "" << true;
        QTest::newRow("point beyond the list") << 3 << "951" << 2 << 3 << "" << true;
        QTest::newRow("negative point") << 3 << "951" << -1 << 3 << "" << true;
    }
    void cursorBarFollowsPointLeaf()
    {
        QFETCH(int, kind);
        QFETCH(QString, cursorId);
        QFETCH(int, pointIndex);
        QFETCH(int, records);
        QFETCH(QString, leaf);
        QFETCH(bool, visible);
        using namespace cursortest;
        Scene scene = makeScene();
        // There is one more edge than there are records: three records give the edges 0, 1, 2 and
        // 3.
        QVector<double> edges{0.0};
        for (int i = 1; i <= records; ++i)
            edges << double(i);
        setGeometry(scene, edges, false);
        // The id 951 is the one the rows' cursorId must match. The cursor has points 0 and 1, so
        // index 2 in the rows is the first one beyond the list.
        CursorNode* cursor = addCursor(scene, 1, 2, 951);
        layout::AnalysisDescriptor descriptor;
        descriptor.kind = kind;
        descriptor.fileId = scene.file->objectName();
        descriptor.cursorId = cursorId;
        descriptor.pointIndex = pointIndex;
        AnalysisBarCursor bar(descriptor, nullptr, QStringLiteral("analbar_2"), false);
        param::Param* expected = nullptr;
        {
            param::ParamSysLocker locker;
            // The rows with index -1 and 2 name no point, so the index is brought into 0..1 just
            // to have a point to read from. Those rows expect no leaf, and the choice does not
            // affect them.
            CursorMeasurements* point = cursor->point(pointIndex < 0 ? 0 : std::min(pointIndex, 1));
            const QHash<QString, param::Param*> leaves{{QStringLiteral("pathIndex"), point->pathIndex},
                                                       {QStringLiteral("stepIndex"), point->stepIndex},
                                                       {QStringLiteral("xIndex"), point->xIndex},
                                                       {QStringLiteral("yIndex"), point->yIndex}};
            // An empty name is not in the table, and QHash then returns a null pointer, which is
            // what an unbound bar must report.
            expected = leaves.value(leaf);
            QCOMPARE(bar.boundParam(), expected);
        }
        QCOMPARE(!bar.isHidden(), visible);
        if (leaf == QLatin1String("pathIndex"))
            QCOMPARE(bar.slider()->maximum(), records);
        // Only the replay kind offers the play button. isVisibleTo asks whether the button would
        // show if the bar did, so the row with a hidden bar is judged correctly too.
        QCOMPARE(bar.playButton()->isVisibleTo(&bar), kind == AnalysisBarCursor::replayKind);
    }

    // The replay steps the slider by its single step and wraps past the maximum; a second
    // press stops it. A rate change restarts a running replay, and only stores the rate
    // of a stopped one.
    void replay()
    {
        // The rate is set before the bar is built, because the bar reads it on construction.
        apptest::setPreference(QStringLiteral("analysisReplayFrameRate"), 25.0);
        // With no leaf behind it the bar still replays, so range and step can be set by hand and
        // no leaf's limits interfere.
        AnalysisBarParam bar(QStringLiteral("no/such/leaf"), nullptr, QStringLiteral("analbar_2"), true);
        QCOMPARE(bar.frameRate(), 25.0);
        bar.slider()->setRange(0, 10);
        bar.slider()->setSingleStep(3);
        bar.slider()->setValue(0);
        QVERIFY(!resourceImage(":/icons/menus/play.png").isNull());
        QVERIFY(!resourceImage(":/icons/menus/stop.png").isNull());
        // The spy starts after the slider has been set up, so the values it records come from the
        // replay.
        QSignalSpy moved(bar.slider(), &QSlider::valueChanged);
        bar.playButton()->click();
        QVERIFY(bar.timerId() != AnalysisBar::noTimer);
        QCOMPARE(bar.replayIntervalMs(), 40);
        QCOMPARE(iconImage(bar.playButton()->icon()), resourceImage(":/icons/menus/stop.png"));
        // Five steps at 40 ms need about 200 ms; the long timeout is for slow machines. More steps
        // may arrive meanwhile, so only the first five are read.
        QTRY_VERIFY_WITH_TIMEOUT(moved.count() >= 5, 5000);
        QList<int> values;
        for (int i = 0; i < 5; ++i)
            values << moved.at(i).at(0).toInt();
        // From 0 in steps of 3 the slider passes 3, 6 and 9. The next step would be 12, past the
        // maximum of 10, so it starts again at the minimum 0.
        QCOMPARE(values, (QList<int>{3, 6, 9, 0, 3}));

        // The bar learns of the new rate by itself: 1000 / 30 truncates to 33 ms, and the stop
        // picture shows that the replay is still running.
        apptest::setPreference(QStringLiteral("analysisReplayFrameRate"), 30.0);
        QTRY_COMPARE(bar.replayIntervalMs(), 33);
        QCOMPARE(iconImage(bar.playButton()->icon()), resourceImage(":/icons/menus/stop.png"));

        bar.playButton()->click();
        QCOMPARE(bar.timerId(), int(AnalysisBar::noTimer));
        QCOMPARE(bar.replayIntervalMs(), -1);
        QCOMPARE(iconImage(bar.playButton()->icon()), resourceImage(":/icons/menus/play.png"));
        // Wait until the stopped bar has taken over the rate, then check that this started no
        // timer. The next press uses the stored rate: 1000 / 50 is 20 ms.
        apptest::setPreference(QStringLiteral("analysisReplayFrameRate"), 50.0);
        QTRY_COMPARE(bar.frameRate(), 50.0);
        QCOMPARE(bar.timerId(), int(AnalysisBar::noTimer));
        bar.playButton()->click();
        QCOMPARE(bar.replayIntervalMs(), 20);
    }

    // What a person sees: four panes with title bars, the active one blue, and a bar with
    // its play button; the picture is kept beside the test.
    void fourPaneSheetPicture()
    {
        QWidget window;
        window.resize(640, 420);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout::LayoutTree<layout::ChildSheet> tree(&window);
        layout->addWidget(&tree.root());
        // One split of the root and one of each half gives the four leaves that the loop below
        // fills.
        tree.root().split(Qt::Horizontal);
        tree.root().first()->split(Qt::Vertical);
        tree.root().second()->split(Qt::Vertical);
        auto* leaf = addLeaf<param::FrameIndexLeaf>(QStringLiteral("testFrame"), quint32(3));
        int number = 0;
        LayoutFrame* active = nullptr;
        for (layout::LayoutTree<layout::ChildSheet>::LeafIterator pane(&tree.root()); !pane.atEnd(); ++pane) {
            auto* frame = new LayoutFrame(nullptr);
            frame->setItem(new LayoutItem(nullptr));
            frame->setTitle(QStringLiteral("Pane %1").arg(++number));
            // Only the second pane gets a bar. It is also the pane made active later, so the
            // picture shows the blue title bar and the bar together.
            if (number == 2)
                frame->addParamAnalysisBar(nodePath(leaf), true);
            (*pane)->setContent(frame);
            if (number == 2)
                active = frame;
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Let pending layout and paint events finish, so that the sizes are settled before the
        // picture is taken.
        QCoreApplication::processEvents();
        // Making the frame current in the tree is what activates it; the test does not call
        // setActive itself.
        tree.setCurrentItem(active);
        QVERIFY(active->titleBar()->isActive());
        QVERIFY(active->analysisBars().at(0)->playButton()->isVisible());
        const QPixmap picture = tree.grab();
        QCOMPARE(picture.size(), tree.root().size());
        // Beside the test program, in the build tree.
        QVERIFY(picture.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("foursheet.png"))));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestLayoutFrame)
#include "tst_layoutframe.moc"

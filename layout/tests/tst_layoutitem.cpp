// The base of what panes show and the library frame around it, and the two registries
// that make them by kind name: defaults, palettes that follow the background preference
// and the focus, saving into and restoring from a layout record, titles, the frame's
// relaying of its item, and the registries' failures.

#include "model/document/tests/documentfixture.h"

#include "base/palettetheme.h"
#include "layout/layoutitem.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "layout/layoutregistry.h"
#include "layout/stlayoutcontext.h"
#include "model/document/rootsection.h"
#include "param/prefsleaves.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace hmi;
using namespace hmi::layout;

// Lets a QVariant hold the pointer, which is how QSignalSpy stores signal arguments and the tests
// read them back. The macro must stand outside any namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(hmi::layout::LayoutItem*)

namespace {

// Reads the text colour of the Active group explicitly, so the result does not depend on whether
// the widget's window is active at that moment.
QColor windowColour(const QWidget& widget)
{
    return widget.palette().color(QPalette::Active, QPalette::WindowText);
}

// The locker lives until the function returns, so the toggle runs within its scope and the caller
// processes events only after it is gone.
void toggleBackground()
{
    param::ParamSysLocker locker;
    model::rootSectionNode()->uiPalette()->toggle();
}

// The code of the exception the action raises; 0 when it raises none.
int codeOf(const std::function<void()>& action)
{
    // Only Exception is turned into a code. Anything else thrown passes through and fails the
    // test.
    try {
        action();
    } catch (const Exception& e) {
        return e.code();
    }
    return 0;
}

} // namespace

class TestLayoutItem : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The root section comes first because toggleBackground reaches the palette setting
        // through it. This slot hides the fixture's slot of the same name, so that one has to be
        // called explicitly, as in cleanup.
        model::installRootSection();
        documenttest::Fixture::initTestCase();
        buildPalettes();
        // Needed at run time so that QSignalSpy can record a LayoutItem pointer passed by a
        // signal.
        qRegisterMetaType<LayoutItem*>();
    }
    // Runs after every test function, even one that failed halfway, so a leftover registry cannot
    // make the next create() throw. Most tests never make the registries, so destroying an absent
    // one must do nothing.
    void cleanup()
    {
        LayoutFrameRegistry::destroy();
        LayoutItemRegistry::destroy();
        documenttest::Fixture::cleanup();
    }

    void plainItemDefaults()
    {
        LayoutItem item(nullptr);
        QCOMPARE(item.kind(), QStringLiteral("LayoutItem"));
        QCOMPARE(item.frameKind(), layoutKindName(LayoutKind::FrameBase));
        // A frame kind name may have at most 15 characters.
        QVERIFY(item.frameKind().size() <= 15);
        QCOMPARE(item.contentId(), -1);
        QCOMPARE(item.viewNumber(), 0);
        QVERIFY(!item.isActive());
        QVERIFY(!item.isFrame());
        QCOMPARE(windowColour(item), lightPalette.color(QPalette::Active, QPalette::WindowText));
        LayoutFrameBase frame(nullptr);
        QCOMPARE(frame.kind(), layoutKindName(LayoutKind::FrameBase));
        QVERIFY(frame.isFrame());
    }

    // Focus chooses the focused palette; a change of the background recolours every item
    // with its normal palette, also the focused one.
    void palettesFollowBackgroundAndFocus()
    {
        LayoutItem focused(nullptr);
        LayoutItem other(nullptr);
        focused.gotFocus();
        // The focus handlers are called directly, so no window has to be shown or activated for
        // the palette to change.
        QCOMPARE(windowColour(focused), lightActivePalette.color(QPalette::Active, QPalette::WindowText));
        toggleBackground();
        // Lets a queued recolouring run before the colours are read. The background is not
        // switched back in this function; plainItemDefaults, which expects the light palette, is
        // declared earlier and so runs before it.
        QCoreApplication::processEvents();
        QCOMPARE(windowColour(focused), darkPalette.color(QPalette::Active, QPalette::WindowText));
        QCOMPARE(windowColour(other), darkPalette.color(QPalette::Active, QPalette::WindowText));
        other.gotFocus();
        QCOMPARE(windowColour(other), darkActivePalette.color(QPalette::Active, QPalette::WindowText));
        other.lostFocus();
        QCOMPARE(windowColour(other), darkPalette.color(QPalette::Active, QPalette::WindowText));
    }

    // A press in a widget the item filters makes the item current; the widget still gets it.
    void clickInFilteredWidget()
    {
        LayoutItem item(nullptr);
        auto* button = new QPushButton(QStringLiteral("b"), &item);
        button->installEventFilter(&item);
        item.resize(100, 60);
        item.show();
        // The item is shown first so that the simulated click reaches a button that is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&item));
        QSignalSpy current(&item, &LayoutItem::signalGotFocus);
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        // One focus signal and one click together show that the filter reacts to the press and
        // lets it through. A swallowed press would leave the click count at 0.
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.at(0).at(0).value<LayoutItem*>(), &item);
        QCOMPARE(clicked.count(), 1);
    }

    // Saving sets the item's fields and leaves the caller's; restoring takes the content
    // id and drops the cursor, whatever the context holds.
    void saveAndRestore()
    {
        LayoutItem item(nullptr);
        // The fields start with values that differ from what an item writes, so a field that was
        // set can be told from one that was left alone: scanIndex goes from 4 to -1, and
        // standalone from false to true.
        LayoutItemRecord record(44);
        record.scanIndex = 4;
        record.fileId = QStringLiteral("f");
        record.standalone = false;
        record.boundCursorId = 8;
        record.state.setContent(QByteArrayLiteral("<options a=\"1\"/>"));
        item.save(record);
        QCOMPARE(record.scanIndex, -1);
        QCOMPARE(record.itemKind, QStringLiteral("LayoutItem"));
        QVERIFY(record.standalone);
        QCOMPARE(record.contentId, -1);
        // The options stored earlier are cleared: a plain item has no settings, and old ones must
        // not stay in the record.
        QVERIFY(record.state.documentElement().isNull());
        QCOMPARE(record.paneId, 44);
        QCOMPARE(record.fileId, QStringLiteral("f"));
        QCOMPARE(record.boundCursorId, 8);

        // A cursor is set first, so that the empty id after restoring shows it was dropped rather
        // than never there.
        item.slotCursorGotFocus(QStringLiteral("c1"));
        QCOMPARE(item.cursorId(), QStringLiteral("c1"));
        LayoutItemRecord stored;
        stored.contentId = 3;
        StLayoutContext context;
        // The context names a file, yet the item's file id stays empty after restoring.
        context.fileId = QStringLiteral("other");
        context.number = 2;
        item.restore(stored, context);
        QCOMPARE(item.contentId(), 3);
        QVERIFY(item.cursorId().isEmpty());
        QVERIFY(item.fileId().isEmpty());
    }

    void grabbedImageHasItemSize()
    {
        LayoutItem item(nullptr);
        item.resize(123, 45);
        // The item was never shown, so the image must come out in the right size for a hidden
        // widget too.
        QCOMPARE(item.grabImage().size(), QSize(123, 45));
        LayoutFrameBase frame(nullptr);
        frame.setItem(new LayoutItem(nullptr));
        frame.resize(80, 50);
        QCOMPARE(frame.grabImage().size(), QSize(80, 50));
    }

    void displayTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("openFile");
        QTest::addColumn<QString>("expected");
        // A given title wins although the file is not open.
        QTest::newRow("given title") << QStringLiteral("Mine") << false << QStringLiteral("Mine");
        QTest::newRow("file closed") << QString() << false << LayoutItem::placeholderTitle();
        // The file is open here but has no view9, so the lookup gets past the file and still ends
        // at the placeholder.
        QTest::newRow("view gone") << QString() << true << LayoutItem::placeholderTitle();
    }
    void displayTitle()
    {
        QFETCH(QString, title);
        QFETCH(bool, openFile);
        QFETCH(QString, expected);
        LayoutItem item(nullptr);
        item.setTitle(title);
        item.setFileId(openFile ? documenttest::addFile()->objectName() : QStringLiteral("closed"));
        item.setViewId(QStringLiteral("view9"));
        QCOMPARE(item.displayTitle(), expected);
        QVERIFY(LayoutItem::placeholderTitle().size() <= 7);
    }

    // Without an item the frame answers for itself; with one it relays the item's ids,
    // activity and requests, and a new item replaces (deletes) the former.
    void frameAndItsItem()
    {
        LayoutFrameBase frame(nullptr);
        frame.setFileId(QStringLiteral("own"));
        QCOMPARE(frame.fileId(), QStringLiteral("own"));
        LayoutItemRecord record(9);
        // An empty frame has no item kind to write, so the text already in the record must survive
        // saving.
        record.itemKind = QStringLiteral("kept");
        frame.save(record);
        QCOMPARE(record.itemKind, QStringLiteral("kept"));
        QCOMPARE(record.scanIndex, -1);

        // The QPointer becomes null when the item is deleted, which is how the replacement further
        // down is checked.
        QPointer<LayoutItem> first = new LayoutItem(nullptr);
        first->setFileId(QStringLiteral("inner"));
        frame.setItem(first);
        QCOMPARE(first->parentWidget(), &frame);
        // Once an item is set, its file id hides the one given to the frame.
        QCOMPARE(frame.fileId(), QStringLiteral("inner"));
        frame.setActive(true);
        QVERIFY(first->isActive());
        QSignalSpy minMax(&frame, &LayoutItem::signalMinMaxEvent);
        QSignalSpy close(&frame, &LayoutItem::signalCloseEvent);
        QSignalSpy focus(&frame, &LayoutItem::signalGotFocus);
        // The signals are emitted by the inner item while the spies listen on the frame, so each
        // count of 1 is a signal passed on exactly once.
        emit first->signalMinMaxEvent();
        emit first->signalCloseEvent(true);
        first->gotFocus();
        QCOMPARE(minMax.count(), 1);
        QCOMPARE(close.count(), 1);
        QCOMPARE(close.at(0).at(0).toBool(), true);
        QCOMPARE(focus.count(), 1);
        // The frame passes itself as the argument, not the inner item that got the focus.
        QCOMPARE(focus.at(0).at(0).value<LayoutItem*>(), &frame);

        LayoutItem* second = new LayoutItem(nullptr);
        frame.setItem(second);
        // No events run between setItem and this check, so the former item must be deleted at once
        // and not through deleteLater.
        QVERIFY(!first);
        QCOMPARE(frame.item(), second);
        QCOMPARE(frame.frameLayout()->indexOf(second), 0);
        // The record's 6 must be replaced by the inner item's 2, which shows that saving goes
        // through to the item.
        record.contentId = 6;
        second->setContentId(2);
        frame.save(record);
        QCOMPARE(record.contentId, 2);
    }

    // The active item drops the focus before it goes: its pane hears it lose the focus.
    void deletingActiveItemDropsFocus()
    {
        QWidget window;
        auto* item = new LayoutItem(&window);
        item->setFocusPolicy(Qt::StrongFocus);
        window.show();
        QApplication::setActiveWindow(&window);
        // A widget can hold the keyboard focus only in the active window, so the test waits for
        // activation before setting it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        item->setFocus();
        QTRY_VERIFY(item->hasFocus());
        item->setActive(true);
        int lost = 0;
        QObject::connect(item, &LayoutItem::signalFocusOut, &window, [&lost] { ++lost; });
        delete item;
        // The signal must come while the object is still a LayoutItem, that is, from its own
        // destructor. Once the QWidget part is being destroyed, the item's own handlers are no
        // longer reached. It must also come only once.
        QCOMPARE(lost, 1);
        QCOMPARE(QApplication::focusWidget(), nullptr);
    }

    // Items are made by exact kind name from their own registry only; a registry cannot be
    // made twice, a name not registered twice; asking before the registries exist fails
    // like an unknown kind.
    void registries()
    {
        const QString frameKind = layoutKindName(LayoutKind::FrameBase);
        QCOMPARE(codeOf([&] { createLayoutItem(QStringLiteral("LayoutItem")); }), int(InternalError));
        QCOMPARE(codeOf([&] { createLayoutFrame(frameKind); }), int(InternalError));

        LayoutItemRegistry::create();
        LayoutFrameRegistry::create();
        LayoutItemRegistry::registerCreator(QStringLiteral("LayoutItem"), &createItemOf<LayoutItem>);
        LayoutFrameRegistry::registerCreator(frameKind, &createItemOf<LayoutFrameBase>);
        QCOMPARE(codeOf([] { LayoutItemRegistry::create(); }), int(InternalError));

        // The item comes without a parent, so the caller owns it and has to delete it; here the
        // unique_ptr does.
        std::unique_ptr<LayoutItem> made(createLayoutItem(QStringLiteral("LayoutItem")));
        QCOMPARE(made->kind(), QStringLiteral("LayoutItem"));
        QCOMPARE(made->parent(), nullptr);
        std::unique_ptr<LayoutItem> frame(createLayoutFrame(frameKind));
        QVERIFY(frame->isFrame());

        // The three names cover a difference in case, an empty name and a kind that only the frame
        // registry knows. The message must quote the name asked for.
        for (const QString& unknown : {QStringLiteral("layoutitem"), QString(), frameKind}) {
            try {
                createLayoutItem(unknown);
                QFAIL("an unknown kind made an item");
            } catch (const Exception& e) {
                QCOMPARE(e.code(), int(InternalError));
                QVERIFY(e.message().contains(QStringLiteral("\"%1\"").arg(unknown)));
            }
        }
        QCOMPARE(codeOf([] { createLayoutFrame(QStringLiteral("LayoutItem")); }), int(InternalError));

        try {
            // A different creator is offered under the taken name, so the item made afterwards
            // shows which one is in place: it is not a frame, so the first creator stayed.
            LayoutItemRegistry::registerCreator(QStringLiteral("LayoutItem"), &createItemOf<LayoutFrameBase>);
            QFAIL("a kind was registered twice");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), int(ValueError));
            QVERIFY(e.message().contains(QStringLiteral("LayoutItem")));
        }
        made.reset(createLayoutItem(QStringLiteral("LayoutItem")));
        QVERIFY(!made->isFrame());

        LayoutItemRegistry::destroy();
        // A second destroy must be harmless, and the frame registry must not go down with the item
        // registry.
        LayoutItemRegistry::destroy();
        QVERIFY(!LayoutItemRegistry::exists());
        QVERIFY(LayoutFrameRegistry::exists());
        QCOMPARE(codeOf([] { createLayoutItem(QStringLiteral("LayoutItem")); }), int(InternalError));
    }
};

// The tests create widgets and read palettes, so a full QApplication is needed.
QTEST_MAIN(TestLayoutItem)
#include "tst_layoutitem.moc"

// An inspector extracts a view from the sample's sector view onto a new cursor, as the
// view's context menu offers it, and places it in another pane. Closing the sector view
// asks first; a Yes closes the extracted view with it, a No keeps both. A session saved
// with the extraction opens again with the extracted view on its cursor.

#include "wholeprogram.h"

#include "app/layoutframemenubar.h"
#include "model/state/cursornode.h"

#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>

using namespace wholeprogram;

namespace {

constexpr int sectorType = 0;
constexpr int aScanType = 1;
constexpr int sheetViews = 4;

// The first view of the type among the frames; an empty one when there is none.
ViewFrame viewOfType(const QList<ViewFrame>& frames, int typeCode)
{
    for (const ViewFrame& frame : frames)
        if (frame.typeCode == typeCode)
            return frame;
    return ViewFrame{};
}

// The pane that shows the frame.
hmi::app::VLChildSheet* paneOf(QWidget* frame)
{
    for (QWidget* w = frame; w; w = w->parentWidget())
        if (auto* pane = qobject_cast<hmi::app::VLChildSheet*>(w))
            return pane;
    return nullptr;
}

// What the pane shows: the type of its 2D view, or -1 for anything else (the empty item).
int shownType(hmi::app::VLChildSheet* pane)
{
    auto* frame = pane ? qobject_cast<LayoutContainerViewData2D*>(pane->content()) : nullptr;
    ViewBase* view = frame ? frame->view() : nullptr;
    return view ? view->typeCode() : -1;
}

// The kind of the cursor the view follows, as its node holds it; -1 without one.
int followedCursorKind(ViewBase* view)
{
    hmi::param::ParamSysLocker locker;
    hmi::model::CursorNode* cursor = view ? view->boundCursorNode() : nullptr;
    return cursor ? cursor->kindValue() : -1;
}

} // namespace

class TestInspectorExtractions : public WholeProgramTest
{
    Q_OBJECT

    // Right-clicks the view where it has no cursor, picks the entry of its "Extract From --
    // new cursor" menu and clicks into the target pane, as a user places an extraction.
    // False when the menu had no such entry.
    static bool extractOntoNewCursor(const ViewFrame& source, const QString& entryText, hmi::app::VLChildSheet* target)
    {
        QPoint free(-1, -1);
        const QSize size = source.widget->size();
        for (int y = size.height() / 8; y < size.height() && free.x() < 0; y += size.height() / 8)
            for (int x = size.width() / 8; x < size.width() && free.x() < 0; x += size.width() / 8)
                if (source.view->cursors().cursorIdAt(QPoint(x, y)).isEmpty())
                    free = QPoint(x, y);
        if (free.x() < 0) {
            qWarning("the view has a cursor everywhere");
            return false;
        }
        bool picked = false;
        QTimer::singleShot(0, [&picked, entryText] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* entry : menu->actions()) {
                QMenu* submenu = entry->menu();
                if (!submenu || entry->text() != QLatin1String("Extract From -- new cursor"))
                    continue;
                for (QAction* kind : submenu->actions())
                    if (kind->text() == entryText && !picked) {
                        kind->trigger();
                        picked = true;
                    }
            }
            menu->close();
        });
        const QPoint global = source.widget->mapToGlobal(free);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, source.frame->mapFromGlobal(global), global);
        QApplication::sendEvent(source.frame, &menuEvent);
        QCoreApplication::processEvents();
        if (!picked) {
            qWarning("the view's menu has no \"%s\" entry to extract onto a new cursor", qPrintable(entryText));
            return false;
        }
        // The frame holds the pointer until the click that places the view.
        const QPoint at = shownPart(target).center();
        QMouseEvent release(QEvent::MouseButtonRelease, source.frame->mapFromGlobal(at), at, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(source.frame, &release);
        QCoreApplication::processEvents();
        return true;
    }

    // The click that places a view finds its pane on the screen.
    static void fitToScreen(VorlanMainWindow* window)
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        window->move(screen.topLeft());
        window->resize(screen.size());
        QCoreApplication::processEvents();
    }

    // The part of the pane's item the screen shows, in global coordinates.
    static QRect shownPart(hmi::app::VLChildSheet* pane)
    {
        QWidget* item = pane->content();
        return item ? QRect(item->mapToGlobal(QPoint(0, 0)), item->size()) & QGuiApplication::primaryScreen()->geometry()
                    : QRect();
    }

    // The sample's sheet with an A-scan extracted from the sector view onto a new cursor
    // in another pane the screen shows: the sector's and the extraction's panes.
    QPair<hmi::app::VLChildSheet*, hmi::app::VLChildSheet*> sheetWithExtraction(VorlanMainWindow* window)
    {
        fitToScreen(window);
        const QList<ViewFrame> frames = waitForViews(window, sheetViews);
        const ViewFrame sector = viewOfType(frames, sectorType);
        if (!sector.frame)
            return {};
        hmi::app::VLChildSheet* target = nullptr;
        for (hmi::app::VLChildSheet* pane : panes(window))
            if (!target && pane != paneOf(sector.frame) && !shownPart(pane).isEmpty()) {
                // A view that others follow asks before it goes: the drop would wait for it.
                auto* frame = qobject_cast<LayoutContainerViewData2D*>(pane->content());
                if (frame && frame->extractedViewCount() == 0)
                    target = pane;
            }
        if (!target) {
            qWarning("no other pane is on the screen");
            return {};
        }
        const int cursorsBefore = sector.view->cursors().count();
        QPointer<QObject> replaced = target->content();
        if (!extractOntoNewCursor(sector, QStringLiteral("A-Scan"), target))
            return {};
        QDeadlineTimer deadline(stepTimeoutMs);
        while ((replaced || shownType(target) != aScanType) && !deadline.hasExpired())
            QTest::qWait(50);
        waitForViews(window, sheetViews);
        // The extraction stands on a cursor of its own, added to the sector view.
        if (sector.view->cursors().count() != cursorsBefore + 1 || shownType(target) != aScanType) {
            qWarning("the sector view holds %d cursors (%d before), the pane shows type %d", sector.view->cursors().count(),
                     cursorsBefore, shownType(target));
            return {};
        }
        return {paneOf(sector.frame), target};
    }

private slots:
    void initTestCase() { WholeProgramTest::initTestCase(); }
    void cleanupTestCase() { WholeProgramTest::cleanupTestCase(); }

    // The ways the sector view goes away: its close button, the delete-area command on
    // its pane, a view dropped onto its pane. Each asks about the one extracted view; Yes
    // takes the extraction away with the source, No keeps both as they were.
    void closingTheSourceClosesItsExtraction_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::newRow("close button, yes") << QStringLiteral("close") << int(QMessageBox::Yes);
        QTest::newRow("close button, no") << QStringLiteral("close") << int(QMessageBox::No);
        QTest::newRow("delete area, yes") << QStringLiteral("delete") << int(QMessageBox::Yes);
        QTest::newRow("delete area, no") << QStringLiteral("delete") << int(QMessageBox::No);
        QTest::newRow("drop onto its pane, yes") << QStringLiteral("drop") << int(QMessageBox::Yes);
        QTest::newRow("drop onto its pane, no") << QStringLiteral("drop") << int(QMessageBox::No);
    }
    void closingTheSourceClosesItsExtraction()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        const auto closing = qScopeGuard([this] {
            setAnswer(QMessageBox::Ok);
            closeAllWindows();
        });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        const auto [sourcePane, extractionPane] = sheetWithExtraction(window);
        QVERIFY2(sourcePane && extractionPane, "no view was extracted onto a new cursor");
        // The panes that have nothing to do with the extraction, and what they show.
        QMap<hmi::app::VLChildSheet*, QPointer<QObject>> others;
        for (hmi::app::VLChildSheet* pane : panes(window))
            if (pane != sourcePane && pane != extractionPane)
                others.insert(pane, QPointer<QObject>(pane->content()));
        QCOMPARE(others.size(), sheetViews - 2);

        setAnswer(answer);
        forgetBoxes();
        auto* sourceFrame = qobject_cast<LayoutContainerViewData2D*>(sourcePane->content());
        QVERIFY(sourceFrame);
        if (how == QLatin1String("close")) {
            QTest::mouseClick(sourceFrame->titleBar()->closeButton(), Qt::LeftButton);
        } else if (how == QLatin1String("delete")) {
            // The command works on the pane the user last clicked into.
            QTest::mouseClick(sourceFrame->viewItem()->viewWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            QCoreApplication::processEvents();
            QAction* deleteArea = command(window, "layout_deleteArea");
            QVERIFY(deleteArea && deleteArea->isEnabled());
            deleteArea->trigger();
        } else {
            QVERIFY(dropFromTree(window, QStringLiteral("A-Scan"), sourcePane) || answer == QMessageBox::No);
        }
        QTest::qWait(200);
        QCoreApplication::processEvents();

        const QStringList asked = boxes().filter(QStringLiteral("extracted from this view"));
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().startsWith(QStringLiteral("? 1 ")), qPrintable(asked.first()));
        if (answer == QMessageBox::Yes) {
            QTRY_COMPARE_WITH_TIMEOUT(shownType(extractionPane), -1, stepTimeoutMs);
            QTRY_COMPARE_WITH_TIMEOUT(shownType(sourcePane), how == QLatin1String("drop") ? aScanType : -1, stepTimeoutMs);
        } else {
            QCOMPARE(shownType(sourcePane), sectorType);
            QCOMPARE(shownType(extractionPane), aScanType);
            QCOMPARE(qobject_cast<LayoutContainerViewData2D*>(sourcePane->content()), sourceFrame);
            QVERIFY(sourceFrame->titleBar()->closeButton()->isEnabled());
        }
        for (auto it = others.cbegin(); it != others.cend(); ++it)
            QVERIFY2(it.value() && it.key()->content() == it.value(), "a pane beside the extraction changed");
        keepPicture(window->grab().toImage(), QStringLiteral("closed-%1-%2").arg(how, answer == QMessageBox::Yes ? "yes" : "no"));
    }

    // A session saved with the extraction opens with the extracted view in its pane, on
    // a cursor of the kind it was saved with that the sector view holds.
    void extractionComesBackWithTheSession()
    {
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = copyOfRun(QStringLiteral("sectorial"), folder.path());
        QVERIFY(!copy.isEmpty());
        VorlanMainWindow* window = openRecording(copy);
        QVERIFY(window);
        const auto [sourcePane, extractionPane] = sheetWithExtraction(window);
        QVERIFY2(sourcePane && extractionPane, "no view was extracted onto a new cursor");
        const int extractionIndex = panes(window).indexOf(extractionPane);
        const int followed = followedCursorKind(qobject_cast<LayoutContainerViewData2D*>(extractionPane->content())->view());
        QVERIFY(followed >= 0);
        ViewFrame before{qobject_cast<LayoutContainerViewData2D*>(extractionPane->content()), nullptr, nullptr, aScanType};
        before.view = before.frame->view();
        before.widget = before.view->viewWidget();
        const QImage picture = settledPicture(before);

        VorlanMainWindow* shown = roundTripSession(window, folder.filePath(QStringLiteral("extraction.vlsession")), sheetViews);
        QVERIFY2(shown, qPrintable(boxes().join(QLatin1Char('\n'))));
        fitToScreen(shown);
        const QList<ViewFrame> reopened = waitForViews(shown, sheetViews);
        QCOMPARE(reopened.size(), sheetViews);
        hmi::app::VLChildSheet* again = panes(shown).value(extractionIndex);
        QCOMPARE(shownType(again), aScanType);
        auto* frame = qobject_cast<LayoutContainerViewData2D*>(again->content());
        ViewBase* view = frame->view();
        QCOMPARE(followedCursorKind(view), followed);
        // The cursor it stands on is the sector view's.
        const ViewFrame sector = viewOfType(reopened, sectorType);
        QVERIFY(sector.view);
        QString cursorName;
        {
            hmi::param::ParamSysLocker locker;
            hmi::model::CursorNode* cursor = view->boundCursorNode();
            QVERIFY(cursor);
            cursorName = cursor->objectName();
        }
        QVERIFY2(sector.view->cursors().indexOfId(cursorName) >= 0, qPrintable(cursorName));
        keepPicture(picture, QStringLiteral("extraction-saved"));
        keepPicture(settledPicture(ViewFrame{frame, view, view->viewWidget(), aScanType}), QStringLiteral("extraction-reopened"));
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorExtractions)
#include "tst_inspectorextractions.moc"

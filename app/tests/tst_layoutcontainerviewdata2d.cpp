// The 2D view frame over views of the sample recording of a sectorial plate, inside a
// main window whose shared actions it binds while it is active: the actions each view
// type offers, the bridges to the view node, the cursor actions, linking and its
// cancelling, zoom, the question before a view with extracted views goes, and the
// context menu with its "Extract From" entries.

#include "windowtesting.h"

#include "app/commandtable.h"
#include "app/layoutcontainerviewdata2d.h"
#include "app/layoutframemenubar.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutregistry.h"
#include "layout/stlayoutcontext.h"
#include "layout/viewlayoutitem.h"
#include "model/document/fileworkernode.h"
#include "model/palettes/palettestore.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/linkableleaf.h"
#include "model/state/viewnode.h"
#include "ui/actionregistry.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/viewbase.h"
#include "views2d/viewwidget.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

using namespace windowtest;
using hmi::app::LayoutContainerViewData2D;
using hmi::layout::ViewLayoutItem;
using hmi::model::CursorNode;
using hmi::model::ViewNode;
using hmi::views2d::ViewBase;
using Frame = LayoutContainerViewData2D;

namespace {

QString recordingPath()
{
    return QStringLiteral(SAMPLE_DATA_DIR "/sectorial/plate-sdh.vldata");
}

FileNode* openRecording()
{
    FileNode* file = nullptr;
    {
        ParamSysLocker locker(false);
        file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
    }
    file->load(recordingPath(), false);
    return file;
}

// The shared actions the type tables switch; the bridged ones follow their leaves instead.
const QStringList switchedActions = {
    "cursor_cartesian", "view_rulers", "cursor_all", "cursor_angular", "cursor_frameextractor", "cursor_hyperbolic",
    "cursor_gate", "cursor_freehand", "cursor_rectbox", "cursor_angularbox", "cursor_delete", "cursor_link",
    "cursor_unlink", "annotation_rectbox", "annotation_delete", "view_zoomin", "view_zoomout", "view_exportToCSV",
    "view_saveReferenceAScan", "view_saveEnvelopeToRefAScan", "view_exportToPNG", "view_viewproperties",
    "view_cursorproperties", "view3d_options"};
// What deactivation disables.
const QStringList deactivatedActions = {
    "cursor_cartesian", "view_rulers", "cursor_all", "cursor_angular", "cursor_frameextractor", "cursor_hyperbolic",
    "cursor_gate", "cursor_freehand", "cursor_rectbox", "cursor_delete", "cursor_link", "cursor_unlink",
    "annotation_rectbox", "annotation_delete", "view_overlay", "view_fixedaspectratio", "view_nbSkips", "view_rotate",
    "view_zoomin", "view_zoomout", "view_exportToCSV", "view_saveReferenceAScan", "view_saveEnvelopeToRefAScan",
    "view_exportToPNG", "view_viewproperties", "view_cursorproperties"};

template <typename Leaf>
bool isChained(Leaf* leaf)
{
    return leaf && (leaf->previousLinked() || leaf->nextLinked());
}

// Whether any linkable value of the cursor's first point is chained to another.
bool hasLinkedValues(CursorNode* cursor)
{
    ParamSysLocker locker;
    const hmi::model::CursorMeasurements* point = cursor->point(0);
    return isChained(point->pathIndex) || isChained(point->stepIndex) || isChained(point->pointY)
        || isChained(point->xIndex) || isChained(point->yIndex) || isChained(point->pathDistance);
}

} // namespace

class TestLayoutContainerViewData2D : public WindowFixture
{
    Q_OBJECT

    VorlanMainWindow* m_window = nullptr;
    FileNode* m_file = nullptr;

    QAction* action(const QString& name) { return hmi::ui::actionInWindow(name, m_window); }

    // The registry name of a shared action; empty for an action of the menu's own.
    QString commandName(QAction* shared)
    {
        for (const hmi::app::CommandRow& row : hmi::app::commandRows())
            if (action(QLatin1String(row.name)) == shared)
                return QLatin1String(row.name);
        return QString();
    }

    // A frame inside the window around a view of the type over the recording's first scan,
    // following the cursor of that layout id when one is given.
    Frame* addFrame(int type, const QRect& geometry, int boundCursor = -1)
    {
        auto* frame = new Frame(m_window);
        frame->setItem(new ViewLayoutItem(nullptr));
        hmi::layout::LayoutItemRecord record;
        record.itemKind = QStringLiteral("HViewFrame");
        record.fileId = m_file->objectName();
        record.contentId = type;
        if (boundCursor != -1) {
            record.standalone = false;
            record.boundCursorId = boundCursor;
        }
        frame->restore(record, hmi::layout::StLayoutContext());
        frame->setGeometry(geometry);
        frame->show();
        // The view starts once its widget has a size.
        if (ViewBase* shown = frame->view())
            if (!QTest::qWaitFor([shown] { return shown->isStarted(); }, 20000))
                qWarning("view of type %d did not start", type);
        return frame;
    }

    CursorNode* cursorNode(const QString& id)
    {
        ParamSysLocker locker;
        return dynamic_cast<CursorNode*>(m_file->worker()->itemsA->tryChild(id));
    }
    int layoutIdOf(const QString& id)
    {
        ParamSysLocker locker;
        CursorNode* cursor = cursorNode(id);
        return cursor ? cursor->cursorId.value() : -1;
    }
    int annotationCount()
    {
        ParamSysLocker locker;
        return m_file->worker()->itemsB->children().size();
    }

    // A point of the view widget inside the cursor's hit region; (-1, -1) when none is.
    static QPoint pointOnCursor(Frame* frame, const QString& id)
    {
        QWidget* widget = frame->viewItem()->viewWidget();
        for (int y = 0; y < widget->height(); y += 2)
            for (int x = 0; x < widget->width(); x += 2)
                if (frame->view()->cursors().cursorIdAt(QPoint(x, y)) == id)
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }
    // A point of the view widget outside every cursor.
    static QPoint pointOffCursors(Frame* frame)
    {
        QWidget* widget = frame->viewItem()->viewWidget();
        for (int y = widget->height() - 1; y >= 0; y -= 3)
            for (int x = widget->width() - 1; x >= 0; x -= 3)
                if (frame->view()->cursors().cursorIdAt(QPoint(x, y)).isEmpty())
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }

    // The menu a right click at the point of the view widget shows, as names: the shared
    // actions by their command names, separators as "|", submenus as "<title>" followed by
    // their entries and ">"; handler, when given, runs while the menu is open.
    QStringList contextMenuAt(Frame* frame, const QPoint& inView, const std::function<void(QMenu*)>& handler = {})
    {
        QStringList shown;
        std::function<void(QMenu*)> read = [&](QMenu* menu) {
            for (QAction* entry : menu->actions()) {
                if (entry->isSeparator()) {
                    shown << QStringLiteral("|");
                    continue;
                }
                const QString name = commandName(entry);
                if (!name.isEmpty()) {
                    shown << name;
                } else if (entry->menu()) {
                    shown << QLatin1Char('<') + entry->text() + QLatin1Char('>');
                    read(entry->menu());
                    shown << QStringLiteral(">");
                } else {
                    shown << entry->text();
                }
            }
        };
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            read(menu);
            if (handler)
                handler(menu);
            menu->close();
        });
        QWidget* widget = frame->viewItem()->viewWidget();
        const QPoint global = widget->mapToGlobal(inView);
        QContextMenuEvent event(QContextMenuEvent::Mouse, frame->mapFromGlobal(global), global);
        QApplication::sendEvent(frame, &event);
        return opened ? shown : QStringList{QStringLiteral("no menu")};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(recordingPath()), "the SampleData fixture's recording is missing");
        WindowFixture::initTestCase();
    }
    void init()
    {
        WindowFixture::init();
        hmi::model::loadPaletteDirectory(QStringLiteral(":/palettes"), true);
        m_window = newWindow();
        m_window->resize(1000, 700);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_file = openRecording();
    }

    // A pane frames a 2D view item with this frame, made by name through the registry.
    void framesTheViewItem()
    {
        ViewLayoutItem item(nullptr);
        std::unique_ptr<hmi::layout::LayoutItem> made(hmi::layout::createLayoutFrame(item.frameKind()));
        auto* frame = qobject_cast<Frame*>(made.get());
        QVERIFY(frame);
        QCOMPARE(frame->kind(), QStringLiteral("LayoutContainerViewData2D"));
        QCOMPARE(frame->titleBar()->title(), QStringLiteral(" View Data 2D "));
    }

    // Activation enables what the view's type offers, the zoom where the view zooms and
    // what every view has; the reference A-scan commands only for the A-scan.
    // Deactivation disables the 26 and ends the bridges.
    void actionsByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("enabled");
        const QStringList every{"cursor_delete", "cursor_link", "cursor_unlink", "annotation_delete",
                                "view_exportToPNG", "view_rulers", "cursor_all", "view_viewproperties",
                                "view_cursorproperties"};
        const QStringList zoom{"view_zoomin", "view_zoomout"};
        QTest::newRow("true geometry")
            << 0
            << QStringList{"cursor_freehand", "cursor_cartesian", "cursor_angular", "cursor_rectbox",
                           "annotation_rectbox", "view_exportToCSV"} + every;
        QTest::newRow("A-scan") << 1
                                << QStringList{"cursor_cartesian", "cursor_gate", "view_exportToCSV",
                                               "view_saveReferenceAScan", "view_saveEnvelopeToRefAScan"} + every;
        QTest::newRow("B-scan") << 2 << QStringList{"annotation_rectbox", "cursor_cartesian", "cursor_freehand"} + zoom
                                            + every;
        QTest::newRow("C-scan") << 7
                                << QStringList{"view_exportToCSV", "annotation_rectbox", "cursor_cartesian",
                                               "cursor_freehand"} + zoom + every;
        QTest::newRow("top view") << 14
                                  << QStringList{"view_exportToCSV", "annotation_rectbox", "cursor_cartesian",
                                                 "cursor_freehand"} + zoom + every;
        // Nothing is touched: what was enabled stays so.
        QTest::newRow("no view of that type") << 3 << QStringList{"view3d_options"};
    }
    void actionsByType()
    {
        QFETCH(int, type);
        QFETCH(QStringList, enabled);
        Frame* frame = addFrame(type, QRect(0, 0, 400, 300));
        QCOMPARE(bool(frame->view()), type != 3);
        action(QStringLiteral("view3d_options"))->setEnabled(true);
        frame->setActive(true);
        for (const QString& name : switchedActions)
            QVERIFY2(action(name)->isEnabled() == enabled.contains(name), qPrintable(name));
        QCOMPARE(frame->bridgeCount() > 0, bool(frame->view()));

        frame->setActive(false);
        QCOMPARE(frame->bridgeCount(), 0);
        for (const QString& name : deactivatedActions)
            QVERIFY2(!action(name)->isEnabled(), qPrintable(name));
    }

    // A bridged action shows its leaf and writes it; a change of the leaf reaches the action.
    void bridgesKeepActionAndNodeInStep()
    {
        Frame* frame = addFrame(2, QRect(0, 0, 400, 300));
        QVERIFY(frame->view());
        frame->setActive(true);
        QAction* top = action(QStringLiteral("view_rulertop"));
        const auto topRuler = [frame] {
            ParamSysLocker locker;
            return frame->viewNode()->settings.selectorAFlag3.value();
        };
        QVERIFY(top->isEnabled());
        QCOMPARE(top->isChecked(), topRuler());
        const bool before = topRuler();
        top->trigger();
        QTRY_COMPARE(topRuler(), !before);
        QTRY_COMPARE(top->isChecked(), !before);
        {
            ParamSysLocker locker;
            ViewNode* node = frame->viewNode();
            hmi::model::ViewItemWriteLock write(node);
            node->settings.selectorAFlag3.setValue(before);
        }
        QTRY_COMPARE(top->isChecked(), before);
        frame->setActive(false);
        QVERIFY(!top->isEnabled());
    }

    // The cursor actions reach the active frame's view through the queued group
    // connection: a cursor or an annotation box is added; a kind the view does not offer
    // is refused with the warning and adds nothing.
    void cursorActions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("cursorsAdded");
        QTest::addColumn<int>("annotationsAdded");
        QTest::addColumn<bool>("refused");
        QTest::newRow("cartesian on a B-scan") << 2 << "cursor_cartesian" << 1 << 0 << false;
        QTest::newRow("annotation box on a B-scan") << 2 << "annotation_rectbox" << 1 << 1 << false;
        QTest::newRow("angular on the true geometry") << 0 << "cursor_angular" << 1 << 0 << false;
        QTest::newRow("hyperbolic on a B-scan") << 2 << "cursor_hyperbolic" << 0 << 0 << true;
    }
    void cursorActions()
    {
        QFETCH(int, type);
        QFETCH(QString, command);
        QFETCH(int, cursorsAdded);
        QFETCH(int, annotationsAdded);
        QFETCH(bool, refused);
        Frame* frame = addFrame(type, QRect(0, 0, 400, 300));
        QVERIFY(frame->view());
        frame->setActive(true);
        const int cursorsBefore = frame->view()->cursors().count();
        const int annotationsBefore = annotationCount();
        // A disabled action never triggers: the group's signal carries it as a menu would.
        QAction* shared = action(command);
        emit shared->actionGroup()->triggered(shared);
        QTRY_COMPARE(frame->view()->cursors().count(), cursorsBefore + cursorsAdded);
        QCOMPARE(annotationCount(), annotationsBefore + annotationsAdded);
        QCOMPARE(shownBoxes().contains(QStringLiteral("You have reached the maximum number of cursors.")), refused);
        if (refused)
            QCOMPARE(shownTitles(), QStringList{"Unable to add cursor"});
        frame->setActive(false);
        // Released: the group no longer reaches the frame.
        emit shared->actionGroup()->triggered(action(QStringLiteral("cursor_cartesian")));
        QCoreApplication::processEvents();
        QCOMPARE(frame->view()->cursors().count(), cursorsBefore + cursorsAdded);
    }

    void deleteRemovesTheCurrentCursor()
    {
        Frame* frame = addFrame(2, QRect(0, 0, 400, 300));
        QVERIFY(frame->view());
        const QString id = frame->view()->addCartesianCursor(-1);
        QVERIFY(!id.isEmpty());
        QCOMPARE(frame->view()->cursors().currentCursorId(), id);
        frame->setActive(true);
        action(QStringLiteral("cursor_delete"))->trigger();
        QTRY_VERIFY(frame->view()->cursors().indexOfId(id) < 0);
        QVERIFY(!cursorNode(id));
    }

    // "cursor_link" waits for the next release or key press; only a left release over a
    // cursor of another view links the two cursors; every ending leaves no mode pending.
    void linking_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("linked");
        QTest::newRow("left release on the other view's cursor") << "left" << true;
        QTest::newRow("right release on the other view's cursor") << "right" << false;
        QTest::newRow("left release on the other view, off its cursors") << "off" << false;
        QTest::newRow("any key") << "key" << false;
    }
    void linking()
    {
        QFETCH(QString, ending);
        QFETCH(bool, linked);
        Frame* source = addFrame(2, QRect(0, 0, 450, 350));
        Frame* target = addFrame(2, QRect(500, 0, 450, 350));
        QVERIFY(source->view() && target->view());
        const QString sourceCursor = source->view()->addCartesianCursor(-1);
        const QString targetCursor = target->view()->addCartesianCursor(-1);
        QVERIFY(!sourceCursor.isEmpty() && !targetCursor.isEmpty());
        target->view()->cursors().updateCursors();
        source->setActive(true);
        action(QStringLiteral("cursor_link"))->trigger();
        QTRY_VERIFY(source->isLinkPending());
        QCOMPARE(source->linkSourceCursorId(), sourceCursor);
        QCOMPARE(QWidget::mouseGrabber(), source);

        QWidget* targetWidget = target->viewItem()->viewWidget();
        QPoint inTarget = ending == QLatin1String("off") ? pointOffCursors(target) : pointOnCursor(target, targetCursor);
        QVERIFY(inTarget.x() >= 0);
        const QPoint global = targetWidget->mapToGlobal(inTarget);
        if (ending == QLatin1String("key")) {
            QTest::keyClick(source, Qt::Key_A);
        } else {
            const Qt::MouseButton button = ending == QLatin1String("right") ? Qt::RightButton : Qt::LeftButton;
            QMouseEvent release(QEvent::MouseButtonRelease, source->mapFromGlobal(global), global, button,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(source, &release);
        }
        QVERIFY(!source->isLinkPending());
        QVERIFY(QWidget::mouseGrabber() != source);
        QCOMPARE(hasLinkedValues(cursorNode(sourceCursor)), linked);
        QCOMPARE(hasLinkedValues(cursorNode(targetCursor)), linked);
    }

    // The zoom commands turn the wheel at the view's centre: the window of shown
    // positions narrows, then widens back.
    void zoomCommands()
    {
        Frame* frame = addFrame(2, QRect(0, 0, 400, 300));
        QVERIFY(frame->view());
        const auto zoom = [frame] {
            ParamSysLocker locker;
            return frame->viewNode()->settings.rangeInput.value();
        };
        frame->setActive(true);
        const double before = zoom();
        action(QStringLiteral("view_zoomin"))->trigger();
        QTRY_VERIFY(zoom() > before);
        action(QStringLiteral("view_zoomout"))->trigger();
        QTRY_COMPARE(zoom(), before);
    }

    // Two views follow a cursor of the source view: closing the source asks with n = 2;
    // No keeps the frame and its close button works again, Yes lets it go. The extracted
    // views close without a question.
    void closingWithExtractedViews()
    {
        Frame* source = addFrame(0, QRect(0, 0, 400, 300));
        QVERIFY(source->view());
        const QString cursor = source->view()->addAngularCursor(-1);
        QVERIFY(!cursor.isEmpty());
        Frame* first = addFrame(1, QRect(420, 0, 300, 200), layoutIdOf(cursor));
        Frame* second = addFrame(1, QRect(420, 220, 300, 200), layoutIdOf(cursor));
        QVERIFY(first->view() && second->view());
        QCOMPARE(source->extractedViewCount(), 2);
        QCOMPARE(first->extractedViewCount(), 0);

        QSignalSpy closing(source, &hmi::layout::LayoutItem::signalCloseEvent);
        QPushButton* close = source->titleBar()->closeButton();
        m_answer = QMessageBox::No;
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(m_questions.size(), 1);
        QVERIFY2(m_questions.first().startsWith(QLatin1String("2 views is/are extracted from this view.")),
                 qPrintable(m_questions.first()));
        QCOMPARE(closing.count(), 0);
        QVERIFY(close->isEnabled());

        m_answer = QMessageBox::Yes;
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(closing.count(), 1);
        QCOMPARE(closing.at(0).at(0).toBool(), false);

        QSignalSpy firstClosing(first, &hmi::layout::LayoutItem::signalCloseEvent);
        QTest::mouseClick(first->titleBar()->closeButton(), Qt::LeftButton);
        QCOMPARE(firstClosing.count(), 1);
        QCOMPARE(m_questions.size(), 2);
        // A forced close asks nothing.
        source->slotCloseEvent(true);
        QCOMPARE(closing.count(), 2);
        QCOMPARE(m_questions.size(), 2);
    }

    // Without a cursor under the pointer: the new-cursor entries of the true-geometry view
    // and the view menu with its quick properties.
    void contextMenuWithoutCursor()
    {
        Frame* frame = addFrame(0, QRect(0, 0, 500, 400));
        QVERIFY(frame->view());
        frame->setActive(true);
        int mode = 0;
        {
            ParamSysLocker locker;
            mode = int(m_file->config()->encoderSetup()->mode()->value());
        }
        QStringList entries{"A-Scan", "B-Scan", "Top View", "End View"};
        if (mode == 2)
            entries.insert(3, QStringLiteral("Merged Top View"));
        QHash<QString, QVariant> picked;
        const QStringList shown = contextMenuAt(frame, pointOffCursors(frame), [&picked](QMenu* menu) {
            QMenu* extract = menu->actions().first()->menu();
            picked = extract->actions().at(2)->data().toHash();
        });
        const QStringList expected =
                 QStringList{"<Extract From -- new cursor>"} + entries
                     + QStringList{">", "|", "cursor_all", "annotation_rectbox", "|", "view_exportToCSV",
                                   "view_exportToPNG", "view_saveReferenceAScan", "view_saveEnvelopeToRefAScan", "|",
                                   "layout_splitHor", "layout_splitVert", "layout_deleteArea", "|",
                                   "<&Quick Properties>", "view_rulers", "view_paletteposition", "view_palette",
                                   "view_depthAmpl", "|", "view_tag", "view_overlay", "view_fixedaspectratio", "|",
                                   "view_rotate", ">", "view_viewproperties"};
        QCOMPARE(shown, expected);
        QCOMPARE(picked.value("extract").toInt(), 14);
        QCOMPARE(picked.value("cursorId").toString(), QStringLiteral("New"));
        QCOMPARE(picked.value("cursorLayoutId").toInt(), -1);
        QCOMPARE(picked.value("cursorType").toInt(), 6);
        QCOMPARE(picked.value("layoutfile").toString(), QStringLiteral(":/default_view_layouts/1TOPH.xml"));
        QCOMPARE(picked.value("pixmap").toString(), QStringLiteral(":/icons/menus/scans/top.png"));
    }

    // Picking an entry waits for the placing click; a key press ends the wait.
    void pickedEntryWaitsForItsClick()
    {
        Frame* frame = addFrame(0, QRect(0, 0, 500, 400));
        QVERIFY(frame->view());
        contextMenuAt(frame, pointOffCursors(frame),
                      [](QMenu* menu) { menu->actions().first()->menu()->actions().first()->trigger(); });
        QVERIFY(frame->isExtractionPending());
        QCOMPARE(frame->extractionData().value("extract").toInt(), 1);
        QCOMPARE(QWidget::mouseGrabber(), frame);
        QTest::keyClick(frame, Qt::Key_Escape);
        QVERIFY(!frame->isExtractionPending());
        QVERIFY(QWidget::mouseGrabber() != frame);
    }

    // With a cursor under the pointer: the cursor menu; an annotation box offers its own
    // delete and no extraction; a disabled "cursorprop_triggeredby" is left out; a view of
    // a rule whose scan kind does not fit offers no extraction.
    void contextMenuOnCursor_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("extraction");
        QTest::addColumn<bool>("annotation");
        QTest::newRow("angular on the true geometry")
            << 0 << "cursor_angular"
            << QStringList{"<Extract From -- current cursor>", "A-Scan", "B-Scan", ">"} << false;
        QTest::newRow("box on the true geometry")
            << 0 << "cursor_rectbox" << QStringList{"<Extract From -- current cursor>", "Top View", "End View", ">"}
            << false;
        QTest::newRow("annotation box on the true geometry") << 0 << "annotation_rectbox" << QStringList() << true;
        QTest::newRow("cartesian on a B-scan of a phased-array scan") << 2 << "cursor_cartesian" << QStringList()
                                                                       << false;
    }
    void contextMenuOnCursor()
    {
        QFETCH(int, type);
        QFETCH(QString, command);
        QFETCH(QStringList, extraction);
        QFETCH(bool, annotation);
        Frame* frame = addFrame(type, QRect(0, 0, 500, 400));
        QVERIFY(frame->view());
        frame->setActive(true);
        hmi::views2d::CursorList& cursors = frame->view()->cursors();
        QStringList before;
        for (int i = 0; i < cursors.count(); ++i)
            before << cursors.at(i)->id();
        QAction* shared = action(command);
        emit shared->actionGroup()->triggered(shared);
        QTRY_COMPARE(cursors.count(), before.size() + 1);
        QString id;
        for (int i = 0; i < cursors.count(); ++i)
            if (!before.contains(cursors.at(i)->id()))
                id = cursors.at(i)->id();
        cursors.updateCursors();
        const QPoint on = pointOnCursor(frame, id);
        QVERIFY(on.x() >= 0);
        QVERIFY(!action(QStringLiteral("cursorprop_triggeredby"))->isEnabled());
        QHash<QString, QVariant> picked;
        const QStringList shown = contextMenuAt(frame, on, [&picked, &extraction](QMenu* menu) {
            if (!extraction.isEmpty())
                picked = menu->actions().first()->menu()->actions().first()->data().toHash();
        });
        const QStringList cursorMenu =
            QStringList{"cursor_all", "annotation_rectbox", "|"}
            + (annotation ? QStringList{"annotation_delete"}
                          : QStringList{"cursor_link", "cursor_unlink", "|", "cursor_delete"})
            + QStringList{"|", "cursorprop_lock", "cursorprop_color", "|", "view_cursorproperties"};
        QCOMPARE(shown, extraction + cursorMenu);
        if (!extraction.isEmpty()) {
            QCOMPARE(picked.value("cursorId").toString(), id);
            QCOMPARE(picked.value("cursorLayoutId").toInt(), layoutIdOf(id));
            ParamSysLocker locker;
            QCOMPARE(picked.value("cursorType").toInt(), cursorNode(id)->kindValue());
        }
    }
};

QTEST_MAIN(TestLayoutContainerViewData2D)
#include "tst_layoutcontainerviewdata2d.moc"

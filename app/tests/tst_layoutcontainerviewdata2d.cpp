// The 2D view frame over views of the sample recording of a sectorial plate, inside a
// main window whose shared actions it binds while it is active: the actions each view
// type offers, the bridges to the view node, the cursor actions, linking and its
// cancelling, zoom, the question before a view with extracted views goes, and the
// context menu with its "Extract From" entries.

#include "windowtesting.h"
#include "ui/tests/uitestsupport.h"

#include "app/commandtable.h"
#include "app/analysisbar.h"
#include "base/logger.h"
#include "app/layoutcontainerviewdata2d.h"
#include "app/layoutframemenubar.h"
#include "app/viewframe2dexports.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutregistry.h"
#include "layout/stlayoutcontext.h"
#include "layout/viewlayoutitem.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scanvarianta.h"
#include "model/document/confignode.h"
#include "model/document/fileworkernode.h"
#include "model/palettes/palettestore.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/linkableleaf.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"
#include "model/state/viewsettingsnode.h"
#include "param/xmlcontext.h"
#include "base/tests/capturestream.h"
#include "ui/actionregistry.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/scalebar.h"
#include "views2d/scanimageview.h"
#include "base/unitlabels.h"
#include "model/document/valuerecord.h"
#include "views2d/viewbase.h"
#include "views2d/viewwidget.h"
#include "widgets/rangebarwidget.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QVBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QSlider>

#include <algorithm>
#include <cmath>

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

QString recordingPath(const QString& run = QStringLiteral("sectorial"))
{
    return QStringLiteral(SAMPLE_DATA_DIR "/%1/plate-sdh.vldata").arg(run);
}

// The sectorial run's scan is of kind 0, the linear run's of kind 1 (steered at no angle).
FileNode* openRecording(const QString& run = QStringLiteral("sectorial"))
{
    FileNode* file = nullptr;
    {
        ParamSysLocker locker(false);
        file = dynamic_cast<FileNode*>(FilesSection::instance()->appendElement(QString()));
    }
    file->load(recordingPath(run), false);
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
    "cursor_gate", "cursor_freehand", "cursor_rectbox", "cursor_angularbox", "cursor_delete", "cursor_link",
    "cursor_unlink", "annotation_rectbox", "annotation_delete", "view_overlay", "view_fixedaspectratio", "view_nbSkips", "view_rotate",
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
    QString commandName(QAction* shared) { return commandNameOf(shared, m_window); }

    // A frame inside the window around a view of the type over the recording's first scan,
    // following the cursor of that layout id when one is given.
    Frame* addFrame(int type, const QRect& geometry, int boundCursor = -1,
                    const hmi::layout::StLayoutContext& context = hmi::layout::StLayoutContext(),
                    const QDomDocument& savedSettings = QDomDocument())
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
        record.state = savedSettings;
        frame->restore(record, context);
        frame->setGeometry(geometry);
        frame->show();
        // The view starts once its widget has a size.
        if (ViewBase* shown = frame->view())
            if (!QTest::qWaitFor([shown] { return shown->isStarted(); }, 20000))
                qWarning("view of type %d did not start", type);
        return frame;
    }

    // Plays the view kind whose node asks for a range bar: each view node the file's view
    // list gains asks for one as soon as the list reports the change, before its frame reads it.
    QMetaObject::Connection requestRangeBars()
    {
        hmi::param::Param* views = m_file->worker()->itemsC;
        return connect(views, &hmi::param::Param::signalSubtreeChanged, views, [views] {
            ParamSysLocker locker;
            for (QObject* child : views->children())
                if (auto* node = dynamic_cast<ViewNode*>(child))
                    node->rangeBarRequested = true;
        });
    }

    // The mouse cursor a pending mode shows, against the image it should be made of.
    static void verifyPendingCursor(const QString& image, const QPoint& hotSpot)
    {
        const QCursor* shown = QGuiApplication::overrideCursor();
        QVERIFY(shown);
        QCOMPARE(shown->shape(), Qt::BitmapCursor);
        const QImage expected = QImage(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!expected.isNull());
        QCOMPARE(shown->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
        QCOMPARE(shown->hotSpot(), hotSpot);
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

    // A frame is titled by its view's number, the scan as the user knows it (the
    // recording's only scan, the first of its list) and the kind of the view.
    void titleNamesNumberScanAndKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("csvKind");
        QTest::newRow("true geometry") << 0 << QStringLiteral("True Geometry") << QStringLiteral("TrueGeometryView");
        QTest::newRow("A-scan") << 1 << QStringLiteral("A-Scan") << QStringLiteral("AScanView");
        QTest::newRow("B-scan") << 2 << QStringLiteral("B-Scan") << QStringLiteral("BScanView");
    }
    void titleNamesNumberScanAndKind()
    {
        QFETCH(int, type);
        QFETCH(QString, kind);
        QFETCH(QString, csvKind);
        {
            ParamSysLocker locker;
            QCOMPARE(m_file->config()->scans()->children().size(), 1);
        }
        Frame* frame = addFrame(type, QRect(0, 0, 500, 400));
        QVERIFY(frame->view());
        const QString expected = QStringLiteral("%1: Scan 1 - %2").arg(frame->viewItem()->viewNumber()).arg(kind);
        QCOMPARE(frame->titleBar()->title(), expected);
        QCOMPARE(frame->viewItem()->displayTitle(), expected);
        // The CSV export proposes a file named with the same scan name.
        const QString csv = QStringLiteral("%1_%2_Scan 1_%3.csv")
                                .arg(frame->view()->viewNumber() + 1)
                                .arg(QFileInfo(recordingPath()).completeBaseName(), csvKind);
        QCOMPARE(hmi::app::proposedViewCsvFileName(*frame->view()), csv);
    }

    // Saved settings with values the settings refuse (a leg count far above its limit, a
    // colour range whose low end lies above its high end) still give the view with its
    // rulers and colour scale; the refused values keep the view's own and are named in
    // the log, and the other saved settings are taken.
    void refusedSavedSettingsLeaveTheRest()
    {
        Frame* first = addFrame(0, QRect(0, 0, 500, 400));
        QVERIFY(first->view());
        QDomDocument saved;
        QString legName;
        int legBefore = 0;
        double lowBefore = 0.0;
        double highBefore = 0.0;
        int headerBefore = 0;
        {
            hmi::model::ViewItemWriteLock write(first->view()->viewNode());
            hmi::model::ViewSettingsNode& settings = first->view()->viewNode()->settings;
            auto* legs = hmi::model::viewRoleSetting<hmi::param::Param>(settings,
                                                                       hmi::model::ViewRoleDefinitions::LegCount);
            QVERIFY(legs);
            legName = legs->objectName();
            legBefore = legs->toVariant().toInt();
            lowBefore = settings.rangeLow.value();
            highBefore = settings.rangeHigh.value();
            headerBefore = int(settings.option9.value());
            QVERIFY(highBefore > lowBefore);
            // The settings as a layout saves them, with the bad values and one good change.
            settings.option9.setValue(!settings.option9.value());
            QVERIFY(saved.setContent(
                hmi::param::XmlContext(&settings, hmi::param::XmlContext::Plain).bytes(-1)));
            settings.option9.setValue(bool(headerBefore));
            // The leaf's element along its path below the settings, made where the save left
            // it out at its default.
            QStringList path;
            for (hmi::param::Param* node = legs; node && node != &settings; node = node->parentAs<hmi::param::Param>())
                path.prepend(node->objectName());
            QDomElement element = saved.documentElement();
            for (const QString& name : path) {
                QDomElement next = element.firstChildElement(name);
                if (next.isNull())
                    next = element.appendChild(saved.createElement(name)).toElement();
                element = next;
            }
            element.setAttribute(QStringLiteral("value"), QStringLiteral("2000000000"));
            const auto setEnd = [&saved](const QString& name, double value) {
                QDomElement end = saved.documentElement().firstChildElement(name);
                if (end.isNull())
                    end = saved.documentElement().appendChild(saved.createElement(name)).toElement();
                end.setAttribute(QStringLiteral("value"), QString::number(value));
            };
            // Low above high: the saved high end lies below the low end either way round.
            setEnd(settings.rangeLow.objectName(), highBefore);
            setEnd(settings.rangeHigh.objectName(), lowBefore);
        }
        const int level = hmi::logLevel();
        hmi::setLogLevel(hmi::LogWarning);
        CaptureStream errors(stderr);
        Frame* frame = addFrame(0, QRect(0, 400, 500, 300), -1, hmi::layout::StLayoutContext(), saved);
        const QString log = QString::fromLocal8Bit(errors.text());
        hmi::setLogLevel(level);
        QVERIFY(frame->view());
        ViewLayoutItem* item = frame->viewItem();
        for (ViewLayoutItem::Ruler which : {ViewLayoutItem::TopRuler, ViewLayoutItem::BottomRuler,
                                            ViewLayoutItem::LeftRuler, ViewLayoutItem::RightRuler})
            QVERIFY(item->ruler(which));
        QVERIFY(item->colourScale());
        {
            ParamSysLocker locker;
            hmi::model::ViewSettingsNode& settings = frame->view()->viewNode()->settings;
            auto* legs = hmi::model::viewRoleSetting<hmi::param::Param>(settings,
                                                                       hmi::model::ViewRoleDefinitions::LegCount);
            QCOMPARE(legs->toVariant().toInt(), legBefore);
            QVERIFY(settings.rangeLow.value() < settings.rangeHigh.value());
            // The good change of the same layout is taken.
            QCOMPARE(int(settings.option9.value()), 1 - headerBefore);
        }
        const QString refused = item->refusedSettings().join(QLatin1Char('\n'));
        QVERIFY2(refused.contains(legName) && refused.contains(QStringLiteral("2000000000")), qPrintable(refused));
        QVERIFY2(log.contains(legName) && log.contains(QStringLiteral("2000000000")), qPrintable(log + refused));
        QVERIFY2(item->refusedSettings().size() >= 2, qPrintable(refused));
        QCOMPARE(frame->titleBar()->title(),
                 QStringLiteral("%1: Scan 1 - True Geometry").arg(item->viewNumber()));
    }

    // Activation enables what the view's type offers, the zoom where the view zooms and
    // what every view has; the reference A-scan commands only for the A-scan.
    // Deactivation disables the 27 and ends the bridges.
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
            << QStringList{"cursor_freehand", "cursor_cartesian", "cursor_angular", "cursor_angularbox",
                           "cursor_rectbox", "annotation_rectbox", "view_exportToCSV"} + every;
        QTest::newRow("A-scan") << 1
                                << QStringList{"cursor_cartesian", "cursor_gate", "view_exportToCSV",
                                               "view_saveReferenceAScan", "view_saveEnvelopeToRefAScan"} + every;
        QTest::newRow("B-scan") << 2 << QStringList{"annotation_rectbox", "cursor_cartesian", "cursor_freehand"} + zoom
                                            + every;
        QTest::newRow("C-scan") << 7
                                << QStringList{"view_exportToCSV", "annotation_rectbox", "cursor_cartesian",
                                               "cursor_freehand", "cursor_frameextractor"} + zoom + every;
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

    // A restore gives the view the range bar its node asks for, right below the title and
    // bound to the view; an extraction's context without acquisition data (the flag) adds
    // no bar at all. The A-scan's one analysis bar (its cursor's law) follows the same rule.
    void restoreAddsTheRequestedRangeBar_data()
    {
        QTest::addColumn<bool>("requested");
        QTest::addColumn<bool>("contextFlag");
        QTest::addColumn<bool>("rangeBar");
        QTest::newRow("requested") << true << false << true;
        QTest::newRow("requested, context flag set") << true << true << false;
        QTest::newRow("not requested") << false << false << false;
    }
    void restoreAddsTheRequestedRangeBar()
    {
        QFETCH(bool, requested);
        QFETCH(bool, contextFlag);
        QFETCH(bool, rangeBar);
        QMetaObject::Connection requesting;
        if (requested)
            requesting = requestRangeBars();
        hmi::layout::StLayoutContext context;
        context.flag = contextFlag;
        Frame* frame = addFrame(1, QRect(0, 0, 500, 400), -1, context);
        disconnect(requesting);
        QVERIFY(frame->view());
        {
            ParamSysLocker locker;
            QCOMPARE(frame->viewNode()->rangeBarRequested, requested);
        }
        QCOMPARE(frame->analysisBars().size(), contextFlag ? 0 : 1);
        hmi::widgets::RangeBarWidget* bar = frame->rangeBar();
        QCOMPARE(bar != nullptr, rangeBar);
        QCOMPARE(frame->findChildren<hmi::widgets::RangeBarWidget*>().size(), rangeBar ? 1 : 0);
        if (!bar)
            return;
        QCOMPARE(frame->frameLayout()->indexOf(bar), 1);
        QCOMPARE(frame->frameLayout()->indexOf(frame->item()), 0);
        QCOMPARE(bar->parentWidget(), frame);
        QCOMPARE(bar->fileId(), m_file->objectName());
        QCOMPARE(bar->viewId(), frame->view()->viewId());
        QVERIFY(!bar->isActive());
    }

    // Each view kind's own requests, with no help from the test: the views whose picture is
    // a window of scan positions get the range bar; the views that show one frame of their
    // cursor get a bar over that frame (the A-scan, whose state flag is off, only the one
    // over the cursor's law), each bound to the cursor the view follows.
    void viewKindsAskForTheirBars_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("rangeBar");
        QTest::addColumn<QList<int>>("kinds");
        QTest::newRow("sector") << 0 << false << QList<int>{6};
        QTest::newRow("A-scan") << 1 << false << QList<int>{3};
        QTest::newRow("B-scan") << 2 << false << QList<int>{6};
        QTest::newRow("C-scan") << 7 << true << QList<int>{};
    }
    void viewKindsAskForTheirBars()
    {
        QFETCH(int, type);
        QFETCH(bool, rangeBar);
        QFETCH(QList<int>, kinds);
        Frame* frame = addFrame(type, QRect(0, 0, 500, 400));
        QVERIFY(frame->view());
        QCOMPARE(frame->rangeBar() != nullptr, rangeBar);
        const QString layoutId = QString::number(layoutIdOf(frame->view()->boundCursorId()));
        QList<int> shown;
        for (hmi::app::AnalysisBar* bar : frame->analysisBars()) {
            auto* cursorBar = qobject_cast<hmi::app::AnalysisBarCursor*>(bar);
            QVERIFY(cursorBar);
            QCOMPARE(cursorBar->descriptor().fileId, m_file->objectName());
            QCOMPARE(cursorBar->descriptor().cursorId, layoutId);
            QVERIFY(cursorBar->boundParam());
            shown << cursorBar->descriptor().kind;
        }
        QCOMPARE(shown, kinds);
    }

    // The B-scan's bar steps its cursor through the recording's frames: the slider's range
    // is the recording's positions, and a value set on it is the cursor's frame.
    void analysisBarMovesTheCursorFrame()
    {
        Frame* frame = addFrame(2, QRect(0, 0, 500, 400));
        QCOMPARE(frame->analysisBars().size(), 1);
        hmi::app::AnalysisBar* bar = frame->analysisBars().first();
        CursorNode* cursor = cursorNode(frame->view()->boundCursorId());
        QVERIFY(cursor);
        // The small recording: 80 positions of 1 mm.
        const int positions = 80;
        QVERIFY(bar->slider()->maximum() >= positions - 1);
        const int wanted = positions / 2 + 3;
        bar->slider()->setValue(wanted);
        QTRY_COMPARE(([cursor] {
                         ParamSysLocker locker;
                         return cursor->point(0)->yIndex->value();
                     }()),
                     wanted);
    }

    // The cursor's frame moved from elsewhere (the C-scan's arrows): the bar's slider and
    // spin box take the new value, and the bar lays nothing out again, which would lay out
    // the window around it on every step.
    void analysisBarFollowsTheCursorWithoutALayout()
    {
        Frame* frame = addFrame(2, QRect(0, 0, 500, 400));
        QCOMPARE(frame->analysisBars().size(), 1);
        hmi::app::AnalysisBar* bar = frame->analysisBars().first();
        CursorNode* cursor = cursorNode(frame->view()->boundCursorId());
        QVERIFY(cursor);
        QTest::qWait(50);
        uitest::EventCounter requests(bar, QEvent::LayoutRequest);
        // The small recording: 80 positions.
        for (const int frameIndex : {10, 11, 12, 40}) {
            {
                ParamSysLocker locker(false);
                cursor->point(0)->yIndex->setFromVariant(QVariant(frameIndex));
            }
            QTRY_COMPARE(bar->slider()->value(), frameIndex);
            QCOMPARE(int(bar->spinBox()->value()), frameIndex);
        }
        QCoreApplication::processEvents();
        QCOMPARE(requests.count, 0);
    }

    // The values a ruler gives the picture's two edges, the lower first; none without a range.
    static QPair<double, double> rulerSpan(Frame* frame, ViewLayoutItem::Ruler which)
    {
        hmi::views2d::ScaleBar* ruler = frame->viewItem()->ruler(which);
        const hmi::model::ValueRecordPtr record = ruler ? ruler->valueRecord() : nullptr;
        if (!record || record->isEmpty())
            return {qQNaN(), qQNaN()};
        const double a = record->valueAt(0.0);
        const double b = record->valueAt(1.0);
        return {std::min(a, b), std::max(a, b)};
    }
    static bool spans(const QPair<double, double>& span, double low, double high, double tolerance)
    {
        return std::abs(span.first - low) <= tolerance && std::abs(span.second - high) <= tolerance;
    }

    // Each ruler shows its axis's unit and spans its values, from the recordings'
    // description: the sectorial run samples 2200 times at 100 MHz from its laws' entry into
    // the part with 7 laws from 40° to 70°, the linear run 1024 times from 0 with 9 numbered
    // laws; both scan 80 positions of 1 mm, each position a cell of one step.
    void rulersReadTheirAxes_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("ruler");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("tolerance");
        const QString sectorial = QStringLiteral("sectorial");
        const QString linear = QStringLiteral("linear");
        const int top = ViewLayoutItem::TopRuler;
        const int left = ViewLayoutItem::LeftRuler;
        const double unchecked = qQNaN();
        // The last sample's time: (samples - 1) periods of the sampling rate, in µs.
        const double sectorialEnd = (2200 - 1) / 100.0;
        const double linearEnd = (1024 - 1) / 100.0;
        // One sample period either way: the axis starts its first sample in.
        const double sampleTolerance = 1.0 / 100.0 + 1e-6;
        QTest::newRow("A-scan time") << sectorial << 1 << top << "µs" << 0.0 << sectorialEnd << sampleTolerance;
        QTest::newRow("A-scan time, linear") << linear << 1 << top << "µs" << 0.0 << linearEnd << sampleTolerance;
        // The laws lie in bands of equal width: the ruler's ends half a law's step beyond
        // the first and last, which stand at their bands' middles.
        const double halfAngle = (70.0 - 40.0) / (7 - 1) / 2.0;
        const double halfLaw = 0.5;
        QTest::newRow("B-scan angles") << sectorial << 2 << top << "°" << 40.0 - halfAngle << 70.0 + halfAngle << 1e-3;
        QTest::newRow("B-scan law numbers") << linear << 2 << top << "laws" << 1.0 - halfLaw << 9.0 + halfLaw << 1e-3;
        QTest::newRow("B-scan time") << sectorial << 2 << left << "µs" << 0.0 << sectorialEnd << sampleTolerance;
        QTest::newRow("C-scan positions") << sectorial << 7 << top << "mm" << unchecked << unchecked << 0.0;
        QTest::newRow("C-scan angles") << sectorial << 7 << left << "°" << 40.0 - halfAngle << 70.0 + halfAngle << 1e-3;
        QTest::newRow("C-scan law numbers") << linear << 7 << left << "laws" << 1.0 - halfLaw << 9.0 + halfLaw << 1e-3;
    }
    void rulersReadTheirAxes()
    {
        QFETCH(QString, run);
        QFETCH(int, type);
        QFETCH(int, ruler);
        QFETCH(QString, unit);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, tolerance);
        m_file = openRecording(run);
        Frame* frame = addFrame(type, QRect(0, 0, 600, 450));
        QVERIFY(frame->view());
        const auto which = ViewLayoutItem::Ruler(ruler);
        QTRY_COMPARE(hmi::labelTableText(frame->viewItem()->ruler(which)->unit(), false), unit);
        // No number: the span is not checked (see the rows).
        if (std::isnan(low))
            return;
        QTRY_VERIFY2(spans(rulerSpan(frame, which), low, high, tolerance),
                     qPrintable(QStringLiteral("%1 .. %2").arg(rulerSpan(frame, which).first).arg(rulerSpan(frame, which).second)));
    }

    // After a zoom in and a scroll the C-scan's ruler spans the positions the picture shows:
    // all positions over the zoom, from the window's first on.
    void rulerFollowsZoomAndScroll()
    {
        Frame* frame = addFrame(7, QRect(0, 0, 600, 450));
        auto* view = dynamic_cast<hmi::views2d::ScanImageView*>(frame->view());
        QVERIFY(view);
        const auto top = ViewLayoutItem::TopRuler;
        // Before the zoom the ruler spans every position: one cell each, from the first's.
        const auto width = [&] { return rulerSpan(frame, top).second - rulerSpan(frame, top).first; };
        QTRY_VERIFY(rulerSpan(frame, top).first == -0.5 && width() >= 80.0);
        const int all = int(std::lround(width()));
        frame->slotZoomInView();
        double zoom = 0.0;
        int first = 0;
        const auto readWindow = [&] {
            ParamSysLocker locker;
            zoom = frame->viewNode()->settings.rangeInput.value();
            first = frame->viewNode()->settings.rangeInputRef.value();
        };
        readWindow();
        QVERIFY(zoom > hmi::model::rangeUnitMinimum);
        const int shown = int(std::floor(all * hmi::model::rangeUnitMinimum / zoom + 0.5));
        QVERIFY(shown < all);
        QTRY_VERIFY2(spans(rulerSpan(frame, top), first - 0.5, first + shown - 0.5, 1e-3),
                     qPrintable(QStringLiteral("%1 .. %2, first %3 shown %4")
                                    .arg(rulerSpan(frame, top).first)
                                    .arg(rulerSpan(frame, top).second)
                                    .arg(first)
                                    .arg(shown)));
        const int before = first;
        view->scrollBy(-2 * 80);
        readWindow();
        QCOMPARE(first, 0);
        QVERIFY(before > 0 || first == before);
        QTRY_VERIFY(spans(rulerSpan(frame, top), -0.5, shown - 0.5, 1e-3));
        view->scrollBy(5);
        QTRY_VERIFY(spans(rulerSpan(frame, top), 4.5, 5 + shown - 0.5, 1e-3));
        // A picture of the zoomed and scrolled C-scan with its rulers, to look at.
        frame->viewItem()->applyLayoutFlags(ViewLayoutItem::TopRulerBit | ViewLayoutItem::LeftRulerBit);
        QTRY_VERIFY(frame->viewItem()->ruler(top)->isVisible());
        QTest::qWait(500);
        const QString folder = QStringLiteral(SAMPLE_DATA_DIR "/../test-output/rulers");
        QDir().mkpath(folder);
        frame->grab().save(folder + QStringLiteral("/cscan-zoomed.png"));
    }

    // The range bar is highlighted while its frame is the active one.
    void rangeBarFollowsActivation()
    {
        const QMetaObject::Connection requesting = requestRangeBars();
        Frame* frame = addFrame(2, QRect(0, 0, 500, 400));
        disconnect(requesting);
        hmi::widgets::RangeBarWidget* bar = frame->rangeBar();
        QVERIFY(bar);
        frame->setActive(true);
        QVERIFY(bar->isActive());
        frame->setActive(false);
        QVERIFY(!bar->isActive());
    }

    // "Thickness B-Scan" is offered on an A-scan exactly while a scan of the file allows a
    // thickness view: the linear run's scan, steered at no angle, does until it is steered.
    void thicknessEntryFollowsTheScans()
    {
        m_file = openRecording(QStringLiteral("linear"));
        Frame* frame = addFrame(1, QRect(0, 0, 500, 400));
        QVERIFY(frame->view());
        hmi::model::ScanNodeVariantA* scan = nullptr;
        int mode = 0;
        {
            ParamSysLocker locker;
            scan = dynamic_cast<hmi::model::ScanNodeVariantA*>(
                hmi::model::scanOf(m_file->config()->scans()->childAt(0)));
            QVERIFY(scan);
            QVERIFY(scan->allowsThicknessView());
            mode = int(m_file->config()->encoderSetup()->mode()->value());
        }
        const QStringList merged = mode == 2 ? QStringList{"Merged C-Scan"} : QStringList();
        const auto extraction = [this, frame] {
            QStringList shown = contextMenuAt(frame, pointOffCursors(frame));
            return shown.mid(0, shown.indexOf(QStringLiteral(">")) + 1);
        };
        const QStringList allowed =
            QStringList{"<Extract From -- new cursor>", "C-Scan", "Thickness B-Scan"} + merged + QStringList{">"};
        QCOMPARE(extraction(), allowed);
        {
            ParamSysLocker locker(false);
            QVERIFY(scan->countedValue.setValue(10.0));
            ParamSys::commitPending();
        }
        QVERIFY(!scan->allowsThicknessView());
        const QStringList refused = QStringList{"<Extract From -- new cursor>", "C-Scan"} + merged + QStringList{">"};
        QCOMPARE(extraction(), refused);
    }

    // A pending link shows the link arrows with the hot spot at their tip; a picked entry
    // shows its own picture, centred on the pointer, until its click.
    void pendingModesShowTheirIcons()
    {
        Frame* frame = addFrame(0, QRect(0, 0, 500, 400));
        QVERIFY(frame->view());
        frame->setActive(true);
        QVERIFY(!frame->view()->addCartesianCursor(-1).isEmpty());
        action(QStringLiteral("cursor_link"))->trigger();
        QTRY_VERIFY(frame->isLinkPending());
        verifyPendingCursor(QLatin1String(Frame::linkCursorImage), QPoint(0, 0));
        QTest::keyClick(frame, Qt::Key_Escape);
        QVERIFY(!QGuiApplication::overrideCursor());

        contextMenuAt(frame, pointOffCursors(frame),
                      [](QMenu* menu) { menu->actions().first()->menu()->actions().first()->trigger(); });
        QVERIFY(frame->isExtractionPending());
        const QString picture = frame->extractionData().value("pixmap").toString();
        QCOMPARE(picture, QStringLiteral(":/icons/menus/scans/A_scan.png"));
        const QSize size = QImage(picture).size();
        verifyPendingCursor(picture, QPoint(size.width() / 2, size.height() / 2));
        QTest::keyClick(frame, Qt::Key_Escape);
        QVERIFY(!QGuiApplication::overrideCursor());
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

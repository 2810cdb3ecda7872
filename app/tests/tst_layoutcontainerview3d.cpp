// The 3D view frame around real 3D model items in the panes of a main window's sheet: the
// pane frames the item with it, the sheet's current item is the active frame, whose
// bindings tie the window's shared 3D actions to its item's view node; the scan view's
// analysis bar, the title that follows the view type, and the context menu.

#include "windowtesting.h"
#include "contextmenutesting.h"

#include "app/analysisbar.h"
#include "app/commandtable.h"
#include "app/layoutcontainerview3d.h"
#include "app/layoutframemenubar.h"
#include "app/maintabwidget.h"
#include "app/sheet.h"
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "layout/layoutitemrecord.h"
#include "layout/stlayoutcontext.h"
#include "model/document/fileworkernode.h"
#include "model/state/view3dnode.h"
#include "model/state/viewnode.h"
#include "ui/actionchoicelist.h"
#include "ui/actionregistry.h"
#include "ui/actionspinbox.h"
#include "view3d/layoutitemmodel3d.h"

#include <functional>

using namespace windowtest;
using hmi::app::LayoutContainerView3D;
using hmi::layout::ChildSheet;
using hmi::model::View3DMember;
using hmi::model::View3DNode;
using hmi::view3d::LayoutItemModel3D;
using Frame = LayoutContainerView3D;

Q_DECLARE_METATYPE(View3DMember)

namespace {

constexpr char enableActionWarning[] = "Exception received in LayoutContainerView3D::enableAction : ";

// What the frame logs as warnings while action runs.
QByteArray warningsOf(const std::function<void()>& action)
{
    hmi::setLogLevel(hmi::LogWarning);
    CaptureStream errors(stderr);
    action();
    const QByteArray text = errors.text();
    hmi::setLogLevel(hmi::LogCritical + 1);
    return text;
}

// Counts the frame's title refreshes: before each queued call reaches the frame, and when
// asked, a title other than the marker counts one and the marker is put back.
class TitleRefreshCounter : public QObject
{
public:
    static constexpr char marker[] = "stale";

    explicit TitleRefreshCounter(LayoutContainerView3D* frame)
        : m_frame(frame)
    {
        m_frame->setTitle(QLatin1String(marker));
        m_frame->installEventFilter(this);
    }
    int count()
    {
        tally();
        return m_count;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall)
            tally();
        return QObject::eventFilter(watched, event);
    }

private:
    void tally()
    {
        if (m_frame->titleBar()->title() == QLatin1String(marker))
            return;
        ++m_count;
        m_frame->setTitle(QLatin1String(marker));
    }

    LayoutContainerView3D* m_frame;
    int m_count = 0;
};

// The value an action shows: checked state, the marked choice's value or the spin box's.
int shownValue(QAction* action)
{
    if (auto* spin = qobject_cast<hmi::ui::ActionSpinBox*>(action))
        return spin->value();
    if (qobject_cast<hmi::ui::ActionChoiceList*>(action)) {
        if (!action->menu())
            return -1;
        for (QAction* entry : action->menu()->actions())
            if (!entry->icon().isNull())
                return entry->data().toInt();
        return -1;
    }
    return action->isChecked() ? 1 : 0;
}

// Uses the action as a person would to make it show value.
void drive(QAction* action, int value)
{
    if (auto* spin = qobject_cast<hmi::ui::ActionSpinBox*>(action)) {
        spin->slotActionValueChanged(value);
    } else if (auto* choices = qobject_cast<hmi::ui::ActionChoiceList*>(action)) {
        for (QAction* entry : action->menu()->actions())
            if (entry->data().toInt() == value)
                choices->menuItemTriggered(entry);
    } else if (action->isChecked() != bool(value)) {
        action->trigger();
    }
}

} // namespace

class TestLayoutContainerView3D : public WindowFixture
{
    Q_OBJECT

    VorlanMainWindow* m_window = nullptr;
    FileNode* m_file = nullptr;

    QAction* action(const QString& name) { return hmi::ui::actionInWindow(name, m_window); }
    hmi::app::Sheet* sheet() { return m_window->tabWidget()->sheet(0); }
    QList<ChildSheet*> panes()
    {
        QList<ChildSheet*> leaves;
        for (hmi::layout::LayoutTree<hmi::app::VLChildSheet>::LeafIterator leaf(&sheet()->tree().root());
             !leaf.atEnd(); ++leaf)
            leaves << *leaf;
        return leaves;
    }
    // Makes the pane's frame the sheet's current item, as a click into it does.
    void makeCurrent(Frame* frame) { sheet()->tree().setCurrentItem(frame); }

    // A 3D model item of the view type in the pane, bound to the file when bound is set.
    Frame* showModel(ChildSheet* pane, int type, bool bound = true)
    {
        auto* item = new LayoutItemModel3D(nullptr);
        item->setViewType(type);
        if (bound)
            item->setFileId(m_file->objectName());
        pane->setContent(item);
        return qobject_cast<Frame*>(pane->content());
    }
    // A pane's content restored from a layout record of the 3D view type for the file, as
    // a dropped or loaded layout is.
    Frame* restoreModel(ChildSheet* pane, int type, const QString& fileId)
    {
        pane->setContent(new LayoutItemModel3D(nullptr));
        auto* frame = qobject_cast<Frame*>(pane->content());
        hmi::layout::LayoutItemRecord record;
        record.itemKind = QStringLiteral("LayoutItemModel3D");
        record.fileId = fileId;
        record.contentId = type;
        frame->restore(record, hmi::layout::StLayoutContext());
        return frame;
    }
    static View3DNode* nodeOf(Frame* frame)
    {
        ParamSysLocker locker;
        return frame->view3DNode();
    }
    static int settingOf(Frame* frame, View3DMember member)
    {
        ParamSysLocker locker;
        return frame->view3DNode()->settings.intValue(member);
    }
    static void writeSetting(Frame* frame, View3DMember member, int value)
    {
        View3DNode* node = nodeOf(frame);
        hmi::model::ViewItemWriteLock write(node);
        if (member == View3DMember::ViewType)
            node->settings.viewType()->setValue(hmi::param::ViewSettingsEnumA(value));
        else
            node->settings.member(member)->setFromVariant(value);
    }
    // The registry name of a shared action; empty for any other.
    QString commandName(QAction* shared) { return commandNameOf(shared, m_window); }

private slots:
    void init()
    {
        WindowFixture::init();
        m_window = newWindow();
        m_window->resize(1000, 700);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_file = addFile();
    }

    // A pane frames the 3D model item with this frame, made by name through the registry.
    void framesTheModelItem()
    {
        Frame* frame = showModel(panes().first(), 0, false);
        QVERIFY(frame);
        QCOMPARE(frame->kind(), QStringLiteral("LayoutContainerView3D"));
        QCOMPARE(frame->titleBar()->title(), QStringLiteral(" View 3D "));
        QVERIFY(qobject_cast<LayoutItemModel3D*>(frame->item()));
    }

    // Before the item is bound there is no node to bind to: nothing is bridged, the two
    // actions keep their states and the look-up's failure is logged. Once bound, the next
    // activation makes the eleven bindings and enables both; deactivation undoes it.
    void activationBeforeAndAfterBinding()
    {
        Frame* frame = showModel(panes().first(), 0, false);
        QAction* options = action(QStringLiteral("view3d_options"));
        QAction* properties = action(QStringLiteral("view_viewproperties"));
        options->setEnabled(true);
        properties->setEnabled(false);
        const QByteArray warnings = warningsOf([&] { makeCurrent(frame); });
        QCOMPARE(frame->bridgeCount(), 0);
        QVERIFY(options->isEnabled());
        QVERIFY(!properties->isEnabled());
        QVERIFY2(warnings.contains(enableActionWarning), warnings.constData());

        makeCurrent(nullptr);
        qobject_cast<LayoutItemModel3D*>(frame->item())->setFileId(m_file->objectName());
        QVERIFY(nodeOf(frame));
        makeCurrent(frame);
        QCOMPARE(frame->bridgeCount(), 11);
        QVERIFY(options->isEnabled());
        QVERIFY(properties->isEnabled());

        makeCurrent(nullptr);
        QCOMPARE(frame->bridgeCount(), 0);
        QVERIFY(!options->isEnabled());
        QVERIFY(!properties->isEnabled());
    }

    // An item whose view id names a 2D view's node: nothing is bridged, the actions keep
    // their states, and that is no failure to log.
    void nodeOfAnotherClassIsLeftAlone()
    {
        QString otherView;
        {
            ParamSysLocker locker;
            otherView = m_file->worker()->itemsC->appendElement(QLatin1String(hmi::model::ViewNode::storedClassName))
                            ->objectName();
        }
        auto* item = new LayoutItemModel3D(nullptr);
        item->setViewId(otherView);
        item->setFileId(m_file->objectName());
        panes().first()->setContent(item);
        auto* frame = qobject_cast<Frame*>(panes().first()->content());
        QVERIFY(frame);
        {
            ParamSysLocker locker;
            QVERIFY(m_file->worker()->itemsC->tryChild(otherView));
        }
        QVERIFY(!nodeOf(frame));
        QAction* options = action(QStringLiteral("view3d_options"));
        QAction* properties = action(QStringLiteral("view_viewproperties"));
        options->setEnabled(false);
        properties->setEnabled(true);
        const QByteArray warnings = warningsOf([&] { makeCurrent(frame); });
        QCOMPARE(frame->bridgeCount(), 0);
        QVERIFY(!options->isEnabled());
        QVERIFY(properties->isEnabled());
        QVERIFY2(!warnings.contains(enableActionWarning), warnings.constData());
    }

    // Each of the eleven actions shows its setting, writes it when used and follows it
    // when the model changes it.
    void bindingsFollowTheirSettings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<View3DMember>("member");
        QTest::addColumn<int>("other");
        QTest::newRow("type") << "view3d_type" << View3DMember::ViewType << 5;
        QTest::newRow("axes") << "view3d_showAxis" << View3DMember::ShowAxis << -1;
        QTest::newRow("wire mode") << "view3d_wireMode" << View3DMember::WireMode << -1;
        QTest::newRow("dimensions") << "view3d_showDim" << View3DMember::ShowDim << -1;
        QTest::newRow("elements") << "view3d_showElements" << View3DMember::ShowElements << -1;
        QTest::newRow("exit point") << "view3d_showExitPoint" << View3DMember::ShowExitPoint << -1;
        QTest::newRow("scan area") << "view3d_showScanArea" << View3DMember::ShowScanArea << -1;
        QTest::newRow("wedge") << "view3d_showWedge" << View3DMember::ShowWedge << -1;
        QTest::newRow("part") << "view3d_showPart" << View3DMember::ShowPart << -1;
        QTest::newRow("scan axis") << "view3d_showScanAxis" << View3DMember::ShowScanAxis << -1;
        QTest::newRow("skips") << "view3d_nbSkips" << View3DMember::Skips << 4;
    }
    void bindingsFollowTheirSettings()
    {
        QFETCH(QString, name);
        QFETCH(View3DMember, member);
        QFETCH(int, other);
        Frame* frame = showModel(panes().first(), 3);
        {
            // Offered whatever the type's preset says, so the action can be used; the scan
            // window shown, as its area's switch asks.
            View3DNode* node = nodeOf(frame);
            hmi::model::ViewItemWriteLock write(node);
            node->settings.setSwitchedOn(member, true);
            node->settings.windowMode()->setValue(hmi::param::ViewSettingsEnumD(1));
        }
        makeCurrent(frame);
        QAction* shared = action(name);
        QTRY_VERIFY(shared->isEnabled());
        const int before = settingOf(frame, member);
        QTRY_COMPARE(shownValue(shared), before);
        // A flag goes to its opposite.
        const int wanted = other == -1 ? 1 - before : other;
        QVERIFY(wanted != before);
        drive(shared, wanted);
        QTRY_COMPARE(settingOf(frame, member), wanted);
        QTRY_COMPARE(shownValue(shared), wanted);
        writeSetting(frame, member, before);
        QTRY_COMPARE(shownValue(shared), before);
    }

    // Activating a second frame deactivates the first: its bindings are gone and the
    // shared actions reach the second frame's node alone.
    void secondFrameTakesTheBindings()
    {
        panes().first()->split(Qt::Horizontal);
        Frame* first = showModel(panes().at(0), 3);
        Frame* second = showModel(panes().at(1), 3);
        QVERIFY(nodeOf(first) != nodeOf(second));
        makeCurrent(first);
        QCOMPARE(first->bridgeCount(), 11);
        makeCurrent(second);
        QCOMPARE(first->bridgeCount(), 0);
        QCOMPARE(second->bridgeCount(), 11);

        QAction* wire = action(QStringLiteral("view3d_wireMode"));
        QTRY_VERIFY(wire->isEnabled());
        const int firstBefore = settingOf(first, View3DMember::WireMode);
        const int secondBefore = settingOf(second, View3DMember::WireMode);
        wire->trigger();
        QTRY_COMPARE(settingOf(second, View3DMember::WireMode), 1 - secondBefore);
        QCOMPARE(settingOf(first, View3DMember::WireMode), firstBefore);
    }

    // Only a restored scan view (type 3) gets the parameter bar, bound to the law it marks.
    void analysisBarForTheScanViewOnly_data()
    {
        QTest::addColumn<int>("type");
        for (int type = 0; type < 8; ++type)
            QTest::addRow("type %d", type) << type;
    }
    void analysisBarForTheScanViewOnly()
    {
        QFETCH(int, type);
        Frame* frame = restoreModel(panes().first(), type, m_file->objectName());
        QVERIFY(nodeOf(frame));
        if (type != 3) {
            QVERIFY(frame->analysisBars().isEmpty());
            return;
        }
        QCOMPARE(frame->analysisBars().size(), 1);
        auto* bar = qobject_cast<hmi::app::AnalysisBarParam*>(frame->analysisBars().first());
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), QStringLiteral("analbar_2"));
        ParamSysLocker locker;
        QCOMPARE(bar->boundParam(), frame->view3DNode()->settings.member(View3DMember::LawIndex));
    }

    // A scan view whose file is not open has no node: no bar, and the warning alone.
    void noAnalysisBarWithoutTheNode()
    {
        Frame* frame = nullptr;
        const QByteArray warnings = warningsOf([&] { frame = restoreModel(panes().first(), 3, "noSuchFile"); });
        QVERIFY(frame->analysisBars().isEmpty());
        QVERIFY2(warnings.contains(QByteArray(enableActionWarning) + '\n'), warnings.constData());
    }

    // Once the frame has been active, each change of the view type refreshes the title
    // from the item, once however often the frame was activated; before, it is left alone.
    void titleFollowsTheViewType()
    {
        Frame* frame = showModel(panes().first(), 0);
        auto* item = qobject_cast<LayoutItemModel3D*>(frame->item());
        TitleRefreshCounter refreshes(frame);
        item->setViewType(5);
        QTest::qWait(100);
        QCOMPARE(refreshes.count(), 0);

        for (int i = 0; i < 3; ++i) {
            makeCurrent(frame);
            makeCurrent(nullptr);
        }
        makeCurrent(frame);
        int changes = 0;
        for (int type : {6, 2, 3}) {
            item->setViewType(type);
            ++changes;
            QTRY_COMPARE(refreshes.count(), changes);
            QTest::qWait(100);
            QCOMPARE(refreshes.count(), changes);
        }
        // What a refresh shows is the item's title.
        frame->slotWindowTitleChanged();
        QCOMPARE(frame->titleBar()->title(), item->displayTitle());
        QVERIFY(item->displayTitle() != QLatin1String(TitleRefreshCounter::marker));
    }

    // The pane commands around the 3D options, the shared actions themselves.
    void contextMenu()
    {
        Frame* frame = showModel(panes().first(), 0);
        QStringList shown;
        contextmenutest::handleContextMenu(frame, [&](QMenu* menu) {
            for (QAction* entry : menu->actions())
                shown << (entry->isSeparator() ? QStringLiteral("|") : commandName(entry));
            menu->close();
        });
        QCOMPARE(shown, (QStringList{"view3d_options", "|", "layout_splitHor", "layout_splitVert", "layout_deleteArea",
                                     "|", "view_viewproperties"}));
    }
};

QTEST_MAIN(TestLayoutContainerView3D)
#include "tst_layoutcontainerview3d.moc"

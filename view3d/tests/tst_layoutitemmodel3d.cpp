// The 3D sheet item on a real display over the sample recording's configuration: the view
// node it makes in the file's view list, the view of each type and the picture it grabs,
// the presets of a type change, the camera keys, the node going with the item, the
// report's pictures and a layout record that restores the settings it saved.

#include "view3d/layoutitemmodel3d.h"
#include "view3d/presetview3dwidget.h"
#include "view3d/setupview3dwidget.h"
#include "view3d/tests/viewwidgettestsupport.h"

#include "layout/itemstatemerge.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "layout/stlayoutcontext.h"
#include "model/config/scanlistnode.h"
#include "model/document/fileworkernode.h"
#include "model/document/rootsection.h"
#include "model/state/statemodeltypes.h"
#include "model/state/view3dnode.h"
#include "model/document/tests/documentfixture.h"

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSurfaceFormat>
#include <QtTest>

#include <memory>

using namespace hmi;
using hmi::model::View3DMember;
using hmi::model::View3DNode;
using hmi::view3d::LayoutItemModel3D;
using hmi::view3d::PresetView3DWidget;

namespace {

QString sampleConfiguration()
{
    return QStringLiteral(SAMPLE_DATA_DIR "/sectorial/plate-sdh.vlcfg");
}

QString loadSample()
{
    model::FileNode* file = documenttest::addFile();
    file->load(sampleConfiguration(), false);
    param::ParamSys::commitPending();
    return file->objectName();
}

param::ListParam* viewListOf(const QString& fileId)
{
    param::ParamSysLocker locker;
    return model::FilesSection::openFile(fileId)->worker()->itemsC;
}

QList<View3DNode*> view3DNodes(const QString& fileId)
{
    param::ParamSysLocker locker;
    QList<View3DNode*> nodes;
    for (param::Param* child : viewListOf(fileId)->children())
        if (auto* node = dynamic_cast<View3DNode*>(child))
            nodes << node;
    return nodes;
}

int memberValue(LayoutItemModel3D& item, View3DMember member)
{
    param::ParamSysLocker locker;
    return item.viewNode()->settings.intValue(member);
}

bool isSwitchedOn(LayoutItemModel3D& item, View3DMember member)
{
    param::ParamSysLocker locker;
    return item.viewNode()->settings.isSwitchedOn(member);
}

QString caption(LayoutItemModel3D& item)
{
    param::ParamSysLocker locker;
    return item.viewNode()->settings.caption()->value();
}

// An item in a shown host window, bound to the file.
struct ShownItem
{
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    LayoutItemModel3D* item = nullptr;

    explicit ShownItem(const QString& fileId, int type = 0)
    {
        host->resize(300, 300);
        item = new LayoutItemModel3D(host.get());
        item->setGeometry(0, 0, 300, 300);
        item->setViewType(type);
        item->setFileId(fileId);
        host->show();
    }

    bool exposed() { return QTest::qWaitForWindowExposed(host.get()); }
};

bool sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255;
}

} // namespace

class TestLayoutItemModel3D : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The preferences hold the background mode and the number of skips.
        model::installRootSection();
        documenttest::startModel();
        model::registerStateModelTypes();
        QVERIFY(QFile::exists(sampleConfiguration()));
    }

    // The type of an unbound item is only kept; binding makes one node named by the list,
    // gives it that type and finds it again on the next refresh.
    void bindingMakesOneNodeWithThePendingType()
    {
        const QString fileId = loadSample();
        LayoutItemModel3D item;
        QCOMPARE(item.kind(), QStringLiteral("LayoutItemModel3D"));
        QCOMPARE(item.frameKind(), QStringLiteral("LayoutContainerView3D"));
        item.setViewType(6);
        QCOMPARE(item.pendingType(), 6);
        QVERIFY(item.viewId().isEmpty());
        QVERIFY(view3DNodes(fileId).isEmpty());

        item.setFileId(fileId);
        const QList<View3DNode*> nodes = view3DNodes(fileId);
        QCOMPARE(nodes.size(), 1);
        QCOMPARE(item.viewId(), nodes.first()->objectName());
        QVERIFY(item.viewId().startsWith(QLatin1String("model")));
        QCOMPARE(memberValue(item, View3DMember::ViewType), 6);
        QCOMPARE(memberValue(item, View3DMember::DisplayMode), 3);
        // The binding preset of the overall view: wires on, no dimensions.
        QCOMPARE(memberValue(item, View3DMember::WireMode), 1);
        QCOMPARE(memberValue(item, View3DMember::ShowDim), 0);

        item.slotRefresh();
        settle();
        QCOMPARE(view3DNodes(fileId), nodes);
        QCOMPARE(item.viewId(), nodes.first()->objectName());
    }

    // Types 0, 1, 2 and 4 show the preset view in its mode, 3, 5, 6 and 7 the set-up
    // view; the grabbed picture is the shown view's frame, centred.
    void viewByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("setup");
        QTest::addColumn<int>("presetMode");
        QTest::newRow("0 wedge") << 0 << false << int(PresetView3DWidget::ProbeView);
        QTest::newRow("1 probe") << 1 << false << int(PresetView3DWidget::ElementsView);
        QTest::newRow("2 plan") << 2 << false << int(PresetView3DWidget::PlanView);
        QTest::newRow("3 scan") << 3 << true << -1;
        QTest::newRow("4 part") << 4 << false << int(PresetView3DWidget::PartView);
        QTest::newRow("5 geometry") << 5 << true << -1;
        QTest::newRow("6 overall") << 6 << true << -1;
        QTest::newRow("7 placement") << 7 << true << -1;
    }
    void viewByType()
    {
        QFETCH(int, type);
        QFETCH(bool, setup);
        QFETCH(int, presetMode);
        ShownItem shown(loadSample(), type);
        QVERIFY(shown.exposed());
        settle();
        LayoutItemModel3D& item = *shown.item;
        QCOMPARE(LayoutItemModel3D::showsSetupView(type), setup);
        QCOMPARE(item.setupView()->isVisible(), setup);
        QCOMPARE(item.presetView()->isVisible(), !setup);
        if (!setup)
            QCOMPARE(item.presetView()->displayMode(), presetMode);

        hmi::view3d::VtkView3DWidget* view = setup ? static_cast<hmi::view3d::VtkView3DWidget*>(item.setupView())
                                                   : static_cast<hmi::view3d::VtkView3DWidget*>(item.presetView());
        const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
        const QImage picture = item.grabImage().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(picture.size(), item.size());
        QVERIFY(!frame.isNull());
        const QPoint offset((item.width() - frame.width()) / 2, (item.height() - frame.height()) / 2);
        for (int x = 0; x < frame.width(); ++x)
            QCOMPARE(picture.pixel(offset.x() + x, offset.y() + frame.height() / 2), frame.pixel(x, frame.height() / 2));
        // The white preference background shows round the view.
        QVERIFY(isWhite(picture.pixel(0, 0)));
    }

    // A type change switches the dimensions off, leaves the display mode at 3, names the
    // type in the caption and gives the type its values.
    void typeChangeAppliesThePresets()
    {
        ShownItem shown(loadSample(), 3);
        LayoutItemModel3D& item = *shown.item;
        settle();
        QVERIFY(isSwitchedOn(item, View3DMember::ShowDim));
        QCOMPARE(memberValue(item, View3DMember::ShowDim), 1);
        {
            param::ParamSysLocker locker;
            model::ViewItemWriteLock write(item.viewNode());
            item.viewNode()->settings.displayMode()->setValue(param::ViewSettingsEnumB(1));
        }
        item.setViewType(2);
        settle();
        QCOMPARE(item.pendingType(), 2);
        QCOMPARE(item.appliedType(), 2);
        QVERIFY(!isSwitchedOn(item, View3DMember::ShowDim));
        QCOMPARE(memberValue(item, View3DMember::DisplayMode), 3);
        QCOMPARE(memberValue(item, View3DMember::ShowScanAxis), 1);
        QVERIFY(isSwitchedOn(item, View3DMember::ShowScanAxis));
        QVERIFY(!isSwitchedOn(item, View3DMember::ShowWedge));
        QCOMPARE(caption(item), LayoutItemModel3D::viewTypeText(2));
        QVERIFY(item.presetView()->isVisible());
        QCOMPARE(item.presetView()->displayMode(), int(PresetView3DWidget::PlanView));

        item.setViewType(6);
        settle();
        QVERIFY(item.setupView()->isVisible());
        QCOMPARE(memberValue(item, View3DMember::WireMode), 1);
        QCOMPARE(memberValue(item, View3DMember::ShowDim), 0);
        QCOMPARE(item.setupView()->wireMode(), true);
        QCOMPARE(caption(item), LayoutItemModel3D::viewTypeText(6));
    }

    // The item forced on type 2 binds on it, and its node's type cannot be changed from
    // the frame.
    void forcedTypeTwoLocksThePlan()
    {
        const QString fileId = loadSample();
        LayoutItemModel3D item;
        item.setForcedTypeTwo(true);
        QCOMPARE(item.pendingType(), 2);
        item.setFileId(fileId);
        QCOMPARE(memberValue(item, View3DMember::ViewType), 2);
        QVERIFY(!isSwitchedOn(item, View3DMember::ViewType));
    }

    // Return switches the arrows between zooming and moving the preset view's camera; a
    // second Return switches back. A letter is left to others.
    void returnTogglesTheCameraMode()
    {
        ShownItem shown(loadSample(), 2);
        QVERIFY(shown.exposed());
        settle();
        LayoutItemModel3D& item = *shown.item;
        vtkCamera* camera = item.presetView()->currentRenderer()->GetActiveCamera();
        auto scale = [&] { return camera->GetParallelScale(); };
        auto height = [&] { return camera->GetPosition()[2]; };

        double before = scale();
        QVERIFY(sendKey(&item, Qt::Key_Up));
        QVERIFY(scale() != before);

        QVERIFY(sendKey(&item, Qt::Key_Return));
        QVERIFY(item.cameraMode());
        before = scale();
        double place = height();
        QVERIFY(sendKey(&item, Qt::Key_Up));
        QCOMPARE(scale(), before);
        QVERIFY(height() != place);

        QVERIFY(sendKey(&item, Qt::Key_Enter, Qt::KeypadModifier));
        QVERIFY(!item.cameraMode());
        before = scale();
        place = height();
        QVERIFY(sendKey(&item, Qt::Key_Down));
        QVERIFY(scale() != before);
        QCOMPARE(height(), place);

        before = scale();
        QVERIFY(!sendKey(&item, Qt::Key_A));
        QVERIFY(!item.cameraMode());
        QCOMPARE(scale(), before);
    }

    // The item's node goes with it; a node already gone, or a file closed first, does
    // not stop the deletion.
    void deletionRemovesTheNode()
    {
        const QString fileId = loadSample();
        auto item = std::make_unique<LayoutItemModel3D>();
        item->setFileId(fileId);
        QCOMPARE(view3DNodes(fileId).size(), 1);
        item.reset();
        QVERIFY(view3DNodes(fileId).isEmpty());

        item = std::make_unique<LayoutItemModel3D>();
        item->setFileId(fileId);
        {
            param::ParamSysLocker locker;
            viewListOf(fileId)->removeElement(view3DNodes(fileId).first());
        }
        settle();
        item->slotUpdateViews();
        item.reset();
        QVERIFY(view3DNodes(fileId).isEmpty());

        item = std::make_unique<LayoutItemModel3D>();
        item->setFileId(fileId);
        model::closeAllFiles();
        settle();
        item.reset();
    }

    // The report's pictures: 400 x 400, the view centred on white, the model drawn in it;
    // the item and its node are gone afterwards.
    void reportPictures_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("plan") << 2;
        QTest::newRow("overall") << 6;
    }
    void reportPictures()
    {
        QFETCH(int, type);
        const QString fileId = loadSample();
        {
            // Black preferences: the report's pictures stay white.
            param::ParamSysLocker locker;
            model::rootSectionNode()->uiPalette()->setValue(param::BackgroundMode(1));
        }
        QWidget host;
        host.resize(500, 500);
        const QImage picture = hmi::view3d::renderModel3DImage(fileId, QString(), type, &host).toImage();
        QVERIFY(host.isVisible());
        QCOMPARE(picture.size(), QSize(400, 400));
        picture.save(QStringLiteral("tst_layoutitemmodel3d_report%1.png").arg(type));
        QVERIFY(isWhite(picture.pixel(0, 0)));
        QVERIFY(isWhite(picture.pixel(399, 399)));
        // Inside the 395 x 395 view: white where nothing is drawn, and the model drawn.
        int white = 0;
        int drawn = 0;
        for (int y = 2; y < 397; ++y)
            for (int x = 2; x < 397; ++x)
                (isWhite(picture.pixel(x, y)) ? white : drawn) += 1;
        QVERIFY2(white > 200 && drawn > 200, qPrintable(QStringLiteral("%1 %2").arg(white).arg(drawn)));
        QVERIFY(host.findChildren<LayoutItemModel3D*>().isEmpty());
        settle();
        QVERIFY(view3DNodes(fileId).isEmpty());

        // A label is written in black in the top-left corner; the rest stays as it was.
        const QImage labelled =
            hmi::view3d::renderModel3DImage(fileId, QStringLiteral("Plate WWWW"), type, &host).toImage();
        labelled.save(QStringLiteral("tst_layoutitemmodel3d_report%1_label.png").arg(type));
        int darkened = 0;
        int elsewhere = 0;
        for (int y = 2; y < 397; ++y) {
            for (int x = 2; x < 397; ++x) {
                if (labelled.pixel(x, y) == picture.pixel(x, y))
                    continue;
                const bool corner = x < 200 && y < 40;
                if (corner && qGray(labelled.pixel(x, y)) < qGray(picture.pixel(x, y)) - 64)
                    ++darkened;
                else if (!corner)
                    ++elsewhere;
            }
        }
        QVERIFY2(darkened > 20 && elsewhere == 0, qPrintable(QStringLiteral("%1 %2").arg(darkened).arg(elsewhere)));
    }

    // The record holds the settings as they were; a new item restored from it reads them
    // back equal, names its caption by the type and points its scan as the context asks.
    void savedSettingsRestoreEqual()
    {
        const QString fileId = loadSample();
        QString scanName;
        {
            param::ParamSysLocker locker;
            scanName = model::FilesSection::openFile(fileId)->config()->scans()->childAt(0)->objectName();
        }
        layout::LayoutItemRecord record;
        std::array<int, model::view3DMemberCount> saved{};
        {
            LayoutItemModel3D item;
            item.setViewType(3);
            item.setFileId(fileId);
            settle();
            {
                param::ParamSysLocker locker;
                model::ViewItemWriteLock write(item.viewNode());
                model::View3DSettings& settings = item.viewNode()->settings;
                settings.flag(View3DMember::ShowAxis)->setValue(true);
                settings.flag(View3DMember::ShowWedge)->setValue(false);
                settings.skips()->setValue(4);
            }
            settle();
            item.save(record);
            for (int i = 0; i < model::view3DMemberCount; ++i)
                saved[size_t(i)] = memberValue(item, View3DMember(i));
        }
        QCOMPARE(record.itemKind, QStringLiteral("LayoutItemModel3D"));
        QCOMPARE(record.contentId, 3);
        QCOMPARE(record.fileId, fileId);
        QCOMPARE(record.scanIndex, 0);
        QVERIFY(record.standalone);
        QVERIFY(!record.state.documentElement().isNull());
        QVERIFY(view3DNodes(fileId).isEmpty());

        // The settings another view changed in between do not leak into the restore.
        {
            param::ParamSysLocker locker;
            model::rootSectionNode()->childAs<param::IntLeaf>(model::view3dmembers::skipsPreferenceName)->setValue(1);
        }
        layout::StLayoutContext context;
        context.fileId = fileId;
        context.scanMapping = scanName;
        LayoutItemModel3D restored;
        restored.restore(record, context);
        settle();
        QCOMPARE(view3DNodes(fileId).size(), 1);
        for (int i = 0; i < model::view3DMemberCount; ++i)
            QCOMPARE(memberValue(restored, View3DMember(i)), saved[size_t(i)]);
        QCOMPARE(caption(restored), scanName + QLatin1String(LayoutItemModel3D::captionSeparator)
                                        + LayoutItemModel3D::viewTypeText(3));
        {
            param::ParamSysLocker locker;
            QCOMPARE(restored.viewNode()->settings.scan()->value(), scanName);
        }

        // Without any file the item stays unbound.
        record.fileId.clear();
        LayoutItemModel3D unbound;
        unbound.restore(record, layout::StLayoutContext());
        QVERIFY(unbound.viewId().isEmpty());
        QCOMPARE(view3DNodes(fileId).size(), 1);
    }

    // A record whose content the layout did not name (-1) binds with the node's own type.
    // Writing -1 would be refused, and the refusal takes back everything changed under the
    // same lock: a sheet's load would lose the view nodes of the panes before it.
    void recordWithoutContentKeepsTheNodesOfItsLoad()
    {
        const QString fileId = loadSample();
        layout::LayoutItemRecord record;
        record.itemKind = QStringLiteral("LayoutItemModel3D");
        record.contentId = -1;
        layout::StLayoutContext context;
        context.fileId = fileId;
        LayoutItemModel3D before;
        LayoutItemModel3D unknown;
        {
            param::ParamSysLocker locker; // one load, as a sheet's
            before.setViewType(6);
            before.setFileId(fileId);
            unknown.restore(record, context);
        }
        settle();
        QCOMPARE(view3DNodes(fileId).size(), 2);
        QVERIFY(before.viewNode());
        QVERIFY(unknown.viewNode());
        QCOMPARE(memberValue(before, View3DMember::ViewType), 6);
    }

private:
    static void settle() { viewtest::settle(); }
};

int main(int argc, char** argv)
{
    // The offscreen platform has no OpenGL context: this test draws on the X display it
    // is given, whatever the caller's environment asks for.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    TestLayoutItemModel3D test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_layoutitemmodel3d.moc"

// The 3D view widget base without a display: the tie to one open file and the flags its
// changes raise, the legend image and its place, the unit row, a change of language,
// pinch zoom and the presses it swallows.

#include "view3d/legend.h"
#include "view3d/vtkview3dwidget.h"

#include "model/config/encodersetupnode.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/document/tests/documentfixture.h"
#include "param/displayunits.h"
#include "param/prefssection.h"

#include <vtkActor2D.h>

#include <QGestureEvent>
#include <QLabel>
#include <QPinchGesture>
#include <QTranslator>

using namespace hmi;
using namespace hmi::model;
using hmi::view3d::View3DLegend;
using hmi::view3d::VtkView3DWidget;

namespace {

// Keeps the base's behaviour but swaps out its zoom step, so a test can read which factors a
// gesture asked for without a camera.
class RecordingView : public VtkView3DWidget
{
public:
    using VtkView3DWidget::VtkView3DWidget;
    void zoomBy(double factor) override { zooms.append(factor); }
    QList<double> zooms;
};

// Records the presses that reach it.
class Parent : public QWidget
{
public:
    // Qt hands a mouse or wheel event that a child widget ignores on to its parent. An entry here,
    // or a count below, therefore means the view let that event through.
    QList<Qt::MouseButton> presses;
    int moves = 0;
    int wheels = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override { presses.append(event->button()); }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
};

// Stands in for a loaded language: the upper-case text is easy to tell from the source text and
// needs no translation file.
class UpperCaseTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QLatin1String(context) == QLatin1String("hmi::view3d::View3DLegend"))
            return QString::fromUtf8(source).toUpper();
        // A null string tells Qt that this translator has no answer, so texts of other contexts
        // fall back to their source.
        return QString();
    }
    // A QTranslator with nothing loaded reports itself empty, and installTranslator() then
    // announces no language change.
    bool isEmpty() const override { return false; }
};

// The fileId must name an open file. The lock covers only the lookup, so a caller takes its own
// before changing the returned node.
ConfigNode* configOf(const QString& fileId)
{
    param::ParamSysLocker locker;
    return FilesSection::openFile(fileId)->config();
}

void commit()
{
    param::ParamSys::commitPending();
    // Runs queued slots and posted events, so whatever the commit passes on through the event loop
    // has arrived before the flags are compared.
    QCoreApplication::processEvents();
}

} // namespace

class TestVtkView3DWidget : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void attachesOnce()
    {
        const QString first = documenttest::addFile()->objectName();
        const QString second = documenttest::addFile()->objectName();
        VtkView3DWidget view;
        QVERIFY(!view.isAttached());
        QVERIFY(view.fileId().isEmpty());
        view.attachToFile(first);
        QVERIFY(view.isAttached());
        QCOMPARE(view.fileId(), first);
        // Both files are open, so the second attach is turned down because the view already has a
        // file, not because the lookup fails.
        view.attachToFile(second);
        QCOMPARE(view.fileId(), first);
    }

    void aFailedAttachLeavesNoFile()
    {
        VtkView3DWidget view;
        view.attachToFile(QStringLiteral("no such file"));
        QVERIFY(!view.isAttached());
        QVERIFY(view.fileId().isEmpty());
        // The file may still come.
        const QString fileId = documenttest::addFile()->objectName();
        view.attachToFile(fileId);
        QCOMPARE(view.fileId(), fileId);
    }

    void treeChangesRaiseTheirFlags_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("scene");
        QTest::addColumn<bool>("items");
        QTest::addColumn<bool>("legend");
        // The number picks the branch of the switch in the test; the three booleans are the flags
        // expected afterwards. A thickness change touches only the items, while a new shape raises
        // the scene flag as well.
        QTest::newRow("part thickness") << 0 << false << true << false;
        QTest::newRow("part shape") << 1 << true << true << false;
        QTest::newRow("scan axis length") << 2 << false << true << false;
        QTest::newRow("index axis start") << 3 << false << true << false;
        QTest::newRow("a probe added") << 4 << true << false << false;
        QTest::newRow("unit system") << 5 << false << false << true;
    }

    void treeChangesRaiseTheirFlags()
    {
        QFETCH(int, change);
        QFETCH(bool, scene);
        QFETCH(bool, items);
        QFETCH(bool, legend);
        const QString fileId = documenttest::addFile()->objectName();
        VtkView3DWidget view;
        view.attachToFile(fileId);
        ConfigNode* config = configOf(fileId);
        {
            // The lock ends with this block, so it is released before commit() runs.
            param::ParamSysLocker locker;
            switch (change) {
            case 0:
                // Stepping from the current value makes a real change whatever the default is.
                config->part()->thickness()->setValue(config->part()->thickness()->value() + 1.0);
                break;
            case 1:
                config->part()->shape()->setValue(param::PartEnum(1));
                break;
            case 2:
                config->encoderSetup()->scanAxis()->length()->setValue(config->encoderSetup()->scanAxis()->length()->value() + 5.0);
                break;
            case 3:
                config->encoderSetup()->indexAxis()->start()->setValue(config->encoderSetup()->indexAxis()->start()->value() + 1.0);
                break;
            case 4:
                config->probes()->appendElement(QString());
                break;
            default:
                param::unitSystemLeaf(config)->setFromVariant(1);
                break;
            }
        }
        commit();
        // The false columns count too: a change that raises one flag too many, or an attach that
        // leaves one raised, fails its row.
        QCOMPARE(view.sceneDirty(), scene);
        QCOMPARE(view.itemsDirty(), items);
        QCOMPARE(view.legendDirty(), legend);
    }

    void legendSitsInTheTopRightCorner()
    {
        VtkView3DWidget view;
        // A position that placing would not give by chance, so an unwanted move shows up.
        view.legendActor()->SetPosition(7.0, 9.0);
        // Before the first image there is nothing to place.
        view.placeLegend(320, 240);
        QCOMPARE(view.legendActor()->GetPosition()[0], 7.0);
        QCOMPARE(view.legendActor()->GetPosition()[1], 9.0);

        view.legend()->addEntry(QStringLiteral("Plan"), QString());
        // Raised by hand, so that the cleared flag below is the work of updateLegendImage().
        view.markLegendDirty();
        view.updateLegendImage();
        QVERIFY(!view.legendDirty());
        QVERIFY(view.legendImage());
        const QSize size = view.legendImage()->size();
        QCOMPARE(size, view.legend()->size());
        QVERIFY(size.width() > 0 && size.height() > 0);
        view.placeLegend(320, 240);
        // VTK counts viewport positions from the bottom left, and the actor's position is the
        // image's lower left corner. An image of 80 by 30 in a 320 by 240 view would go to (240,
        // 210).
        QCOMPARE(view.legendActor()->GetPosition()[0], double(320 - size.width()));
        QCOMPARE(view.legendActor()->GetPosition()[1], double(240 - size.height()));
        // Outside the text the image stays see-through.
        QCOMPARE(qAlpha(view.legendImage()->pixel(0, 0)), 0);
    }

    void unitRowFollowsThePreference_data()
    {
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("text");
        QTest::newRow("base") << 0 << QString::fromLatin1(VtkView3DWidget::unitTexts[0]);
        QTest::newRow("alternative") << 1 << QString::fromLatin1(VtkView3DWidget::unitTexts[1]);
        // System 2 shares the text of system 0; among these rows only 1 selects the other text.
        QTest::newRow("third") << 2 << QString::fromLatin1(VtkView3DWidget::unitTexts[0]);
    }

    void unitRowFollowsThePreference()
    {
        QFETCH(int, system);
        QFETCH(QString, text);
        {
            param::ParamSysLocker locker;
            param::unitSystemLeaf(locker.root())->setFromVariant(system);
        }
        // Committed before the view exists, so refreshLegend() has to read the current preference
        // and cannot rely on a change notice.
        param::ParamSys::commitPending();
        VtkView3DWidget view;
        view.legend()->addEntry(QStringLiteral("Part"), QString());
        view.refreshLegend();
        // The unit row comes after the entries, and the comparison also fails if it is added
        // twice.
        QCOMPARE(view.legend()->sourceTexts(), (QStringList{QStringLiteral("Part"), text}));
        QVERIFY(view.legendImage());
    }

    void languageChangeRendersTheLegendAgain()
    {
        VtkView3DWidget view;
        view.legend()->addEntry(QStringLiteral("Plan"), QString());
        view.updateLegendImage();
        // A copy by value, which a later redraw of the view's image does not alter.
        const QImage before = *view.legendImage();
        UpperCaseTranslator translator;
        QCoreApplication::installTranslator(&translator);
        QEvent change(QEvent::LanguageChange);
        // Sent straight to the view, because the events Qt posts to top-level widgets wait for an
        // event loop that this test does not run.
        QCoreApplication::sendEvent(&view, &change);
        // Taken out before the checks, since a failing check returns from the function at once.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(view.legend()->textLabels().first()->text(), QStringLiteral("PLAN"));
        QVERIFY(*view.legendImage() != before);
    }

    void pinchZoomsAndSwallowsPresses()
    {
        Parent parent;
        // Created on the heap because the parent deletes its child widgets.
        auto* view = new RecordingView(&parent);
        parent.resize(200, 100);
        view->setGeometry(0, 0, 200, 100);
        auto* pinch = new QPinchGesture(view);
        // The flag marks the scale as changed in this step; the idle pinch further down lacks it
        // and must not zoom.
        pinch->setChangeFlags(QPinchGesture::ScaleFactorChanged);
        pinch->setScaleFactor(1.25);
        QGestureEvent gesture({pinch});
        QCoreApplication::sendEvent(view, &gesture);
        QCOMPARE(view->zooms, QList<double>{1.25});
        // No end of the gesture is sent, so the pinch is still active when the presses follow.
        QVERIFY(view->isBusy());
        QVERIFY(view->isPinchActive());
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(parent.presses.isEmpty());
        // The right button still goes to the enclosing widget.
        QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
        // Exactly one entry also shows that the left press did not arrive late.
        QCOMPARE(parent.presses, QList<Qt::MouseButton>{Qt::RightButton});

        // A pinch that changes no scale starts nothing.
        RecordingView still;
        // A new pinch gesture has a scale factor of 1 and no change flags.
        auto* idle = new QPinchGesture(&still);
        QGestureEvent idleEvent({idle});
        QCoreApplication::sendEvent(&still, &idleEvent);
        QVERIFY(still.zooms.isEmpty());
        QVERIFY(!still.isBusy());
        QVERIFY(!still.isPinchActive());
    }

    // The moves of a drag and the wheel's notches work the camera and stop at the view: the
    // enclosing pane would take the moves for a drag of its item.
    void dragMovesAndWheelStopAtTheView()
    {
        Parent parent;
        auto* view = new RecordingView(&parent);
        parent.resize(200, 100);
        view->setGeometry(0, 0, 200, 100);
        for (const Qt::MouseButtons held : {Qt::MouseButtons(Qt::LeftButton), Qt::MouseButtons(Qt::MiddleButton),
                                            Qt::MouseButtons(Qt::NoButton)}) {
            // A move names no button of its own; the buttons held during it go in the next
            // argument, and the last round has none.
            QMouseEvent move(QEvent::MouseMove, QPointF(80, 50), QPointF(80, 50), Qt::NoButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &move);
        }
        QCOMPARE(parent.moves, 0);
        // Qt gives wheel angles in eighths of a degree, so 120 is one usual step of 15 degrees.
        QWheelEvent notch(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &notch);
        QCOMPARE(parent.wheels, 0);
    }
};

// Widgets need the QApplication that this macro creates.
QTEST_MAIN(TestVtkView3DWidget)
#include "tst_vtkview3dwidget.moc"

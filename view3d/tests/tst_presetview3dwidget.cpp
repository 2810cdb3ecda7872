// The preset 3D view without a display: the renderers each display mode puts in the
// window, the legend's rows, the setters' flags, the part objects a part shape makes,
// the camera fit's prop filter and box, the labels' colours and scale, zoom and pans,
// and the probe assemblies each display mode builds, their signals and subscriptions.

#include "view3d/elementarray.h"
#include "view3d/legend.h"
#include "view3d/partobject.h"
#include "view3d/probeassembly.h"
#include "view3d/presetview3dwidget.h"
#include "view3d/scanaxisobject.h"
#include "view3d/scenemarkers.h"
#include "view3d/tests/probefilesupport.h"
#include "view3d/tests/viewwidgettestsupport.h"
#include "view3d/beampathobject.h"
#include "view3d/scanassembly.h"
#include "view3d/wedgeshape.h"
#include "model/config/tests/commonscantestsupport.h"

#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partnode.h"
#include "model/document/tests/documentfixture.h"
#include "param/displayunits.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCubeSource.h>
#include <vtkFollower.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRendererCollection.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <QSignalSpy>

#include <cmath>

using namespace hmi;
using namespace hmi::model;
using hmi::view3d::PresetView3DWidget;

namespace {

using View = PresetView3DWidget;
using viewtest::renderersIn;
using viewtest::rendererHoldsAll;
using viewtest::rendererHoldsAny;

// A box actor from lo to hi on every axis, optionally carrying a marker power.
vtkSmartPointer<vtkActor> boxActor(double lo, double hi, double power = 1.0, bool follower = false)
{
    // The same two limits serve x, y and z, so the box is a cube centred at (lo + hi) / 2 on each
    // axis.
    auto cube = vtkSmartPointer<vtkCubeSource>::New();
    cube->SetBounds(lo, hi, lo, hi, lo, hi);
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputConnection(cube->GetOutputPort());
    vtkSmartPointer<vtkActor> actor;
    // Labels have to be followers, since the label test reads back the camera they are turned to;
    // a plain vtkActor has none.
    if (follower)
        actor = vtkSmartPointer<vtkFollower>::New();
    else
        actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    // The specular power doubles as the marker that tells label and grey actors from ordinary
    // ones. The default of 1.0 leaves an actor unmarked.
    actor->GetProperty()->SetSpecularPower(power);
    return actor;
}

ConfigNode* configOf(const QString& fileId)
{
    // The lock ends when this returns, so callers hold a lock of their own while they read or
    // write through the node.
    param::ParamSysLocker locker;
    return FilesSection::openFile(fileId)->config();
}

void setShape(const QString& fileId, int shape)
{
    {
        param::ParamSysLocker locker;
        configOf(fileId)->part()->shape()->setValue(param::PartEnum(shape));
    }
    // Committed after the inner block has released the lock. The tests rely on the new shape being
    // in force once this returns.
    param::ParamSys::commitPending();
}

} // namespace

// Setters and file changes only raise flags on the view; the work is done by updateLegend,
// rebuildItems, rebuildScene and applyScanFilter. In a shown view a render pass does this, but
// here the tests call the steps themselves, so that the flags can be checked before and after each
// one.
class TestPresetView3DWidget : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    // Before a file is shown the mode is -1 and no scene renderer is current. The overlay is then
    // alone in the window, and the legend falls back on the last caption, number 3.
    void aNewViewShowsTheLegendOnly()
    {
        View view;
        QCOMPARE(view.displayMode(), -1);
        QCOMPARE(view.currentRenderer(), static_cast<vtkRenderer*>(nullptr));
        QCOMPARE(renderersIn(view.renderWindow()), QList<vtkRenderer*>{view.overlayRenderer()});
        QCOMPARE(view.legend()->sourceTexts().first(), QString::fromLatin1(View::captions[3]));
        QVERIFY(view.legendImage());
    }

    // The first file puts the view in probe mode and raises the item, scene and camera flags. A
    // second showFile() is ignored: the view stays with its first file and keeps whatever mode was
    // chosen since.
    void showFileOpensTheProbeViewOnce()
    {
        const QString first = documenttest::addFile()->objectName();
        const QString second = documenttest::addFile()->objectName();
        View view;
        view.showFile(first);
        QCOMPARE(view.displayMode(), int(View::ProbeView));
        QCOMPARE(view.currentRenderer(), view.rendererOf(View::ProbeView));
        QVERIFY(view.itemsDirty());
        QVERIFY(view.sceneDirty());
        QVERIFY(view.cameraDirty());
        QCOMPARE(view.scanAxis()->fileId(), first);
        view.setDisplayMode(View::PlanView);
        view.showFile(second);
        QCOMPARE(view.fileId(), first);
        QCOMPARE(view.displayMode(), int(View::PlanView));
    }

    void displayModesChooseTheirRenderer_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("caption");
        QTest::newRow("probe") << 0 << 0;
        QTest::newRow("elements") << 1 << 1;
        QTest::newRow("part") << 3 << 2;
        QTest::newRow("plan") << 4 << 3;
        // Mode 2 has no renderer, so the window keeps the overlay alone and the caption is number
        // 3, as in the plan view.
        QTest::newRow("no such mode") << 2 << 3;
    }

    void displayModesChooseTheirRenderer()
    {
        QFETCH(int, mode);
        QFETCH(int, caption);
        View view;
        // Starting from the plan makes the next call a real change of mode for the other rows. In
        // the plan row this first call is the one that raises the flags.
        view.setDisplayMode(View::PlanView);
        view.setDisplayMode(mode);
        QCOMPARE(view.currentRenderer(), view.rendererOf(mode));
        // The order counts in this comparison: the overlay comes first, then the mode's own
        // renderer if it has one.
        QList<vtkRenderer*> expected{view.overlayRenderer()};
        if (view.rendererOf(mode))
            expected.append(view.rendererOf(mode));
        QCOMPARE(renderersIn(view.renderWindow()), expected);
        QVERIFY(view.legendDirty());
        QVERIFY(view.sceneDirty());
        view.updateLegend();
        QCOMPARE(view.legend()->sourceTexts(),
                 (QStringList{QString::fromLatin1(View::captions[caption]),
                              QString::fromLatin1(hmi::view3d::VtkView3DWidget::unitTexts[0])}));
        // The same mode again changes nothing.
        view.clearSceneDirty();
        view.setDisplayMode(mode);
        QVERIFY(!view.sceneDirty());
    }

    void diameterRowOfThePartView_data()
    {
        QTest::addColumn<bool>("curved");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("row");
        QTest::newRow("curved part, millimetres") << true << 3 << 0 << "Diameter: 250";
        // The expected text is formatted by the same arg() as a plain number, so 250 / 25.4 reads
        // 9.84252, with six significant digits.
        QTest::newRow("curved part, inches") << true << 3 << 1 << QStringLiteral("Diameter: %1").arg(250.0 / 25.4);
        QTest::newRow("flat part") << false << 3 << 0 << "";
        QTest::newRow("plan view") << true << 4 << 0 << "";
    }

    void diameterRowOfThePartView()
    {
        QFETCH(bool, curved);
        QFETCH(int, mode);
        QFETCH(int, units);
        QFETCH(QString, row);
        {
            param::ParamSysLocker locker;
            param::unitSystemLeaf(locker.root())->setFromVariant(units);
        }
        param::ParamSys::commitPending();
        View view;
        view.setDisplayMode(mode);
        // The view is given the radius and the row shows twice that: 125 becomes 250. Only the
        // part view of a curved part has the row.
        view.setDiameterLegend(curved, 125.0);
        view.updateLegend();
        const QStringList rows = view.legend()->sourceTexts();
        // The caption and the unit are there in each case. The diameter goes between them, at
        // index 1, which makes three rows.
        QCOMPARE(rows.size(), row.isEmpty() ? 2 : 3);
        if (!row.isEmpty())
            QCOMPARE(rows[1], row);
    }

    void settersRaiseTheirFlags()
    {
        View view;
        // These are the values a new view already holds, so nothing is marked.
        view.setDiameterLegend(false, 0.0);
        QVERIFY(!view.legendDirty());
        const double nan = std::numeric_limits<double>::quiet_NaN();
        view.setDiameterLegend(true, nan);
        view.updateLegend();
        // NaN never equals itself, so repeating the same call still counts as a change.
        // updateLegend() ran in between, so the flag seen here was raised by this call.
        view.setDiameterLegend(true, nan);
        QVERIFY(view.legendDirty());

        QVERIFY(!view.filterDirty());
        // An empty name with law 0 is the starting filter and leaves the flag down. The next call
        // changes only the law, which is enough to raise it.
        view.setScanFilter(QString(), 0);
        QVERIFY(!view.filterDirty());
        view.setScanFilter(QString(), 2);
        QVERIFY(view.filterDirty());
        QCOMPARE(view.filterLaw(), 2);
    }

    void backgroundsSetTheLegendStyle_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("light");
        QTest::newRow("white") << QColor(Qt::white) << true;
        QTest::newRow("pure red") << QColor(255, 0, 0) << true;
        QTest::newRow("black") << QColor(Qt::black) << false;
        // One step below full red is already dark. Together with pure red, which is light though
        // its green and blue are zero, this pins the rule at a red of 255 and not at overall
        // brightness.
        QTest::newRow("nearly red") << QColor(254, 0, 0) << false;
    }

    void backgroundsSetTheLegendStyle()
    {
        QFETCH(QColor, background);
        QFETCH(bool, light);
        View view;
        view.setDisplayMode(View::PartView);
        view.setBackgroundColors(background, Qt::black);
        QCOMPARE(view.legendStyleAlternate(), light);
        // The camera flag goes up only when the legend style flips. A view starts with the dark
        // style, so a dark background leaves the flag down.
        QCOMPARE(view.cameraDirty(), light);
        double rgb[3];
        // GetBackground() returns the renderer's first colour, which is the first argument above;
        // the black passed second plays no part here.
        view.currentRenderer()->GetBackground(rgb);
        QCOMPARE(rgb[0], background.redF());
        QCOMPARE(rgb[2], background.blueF());
    }

    void partShapesMakeTheirPartObjects_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("curved");
        QTest::newRow("flat") << 0 << false;
        QTest::newRow("curved, scanned outside") << 1 << true;
        QTest::newRow("curved, scanned inside") << 2 << true;
    }

    void partShapesMakeTheirPartObjects()
    {
        QFETCH(int, shape);
        QFETCH(bool, curved);
        const QString fileId = documenttest::addFile()->objectName();
        setShape(fileId, shape);
        View view;
        view.showFile(fileId);
        // Set before the parts are built. The section part comes out with a count of 2, while the
        // plan part stays at 1 whatever the view is told.
        view.setSkipCount(2);
        view.rebuildItems();
        QVERIFY(!view.itemsDirty());
        // Only the curved kind is tested for, so a null result from the cast stands for a flat
        // part.
        QCOMPARE(dynamic_cast<hmi::view3d::CurvedPartObject*>(view.sectionPart()) != nullptr, curved);
        QCOMPARE(dynamic_cast<hmi::view3d::CurvedPartObject*>(view.planPart()) != nullptr, curved);
        QCOMPARE(view.sectionPart()->skipCount(), 2);
        QCOMPARE(view.planPart()->skipCount(), 1);
        for (vtkActor* actor : view.sectionPart()->actors())
            QVERIFY(view.rendererOf(View::PartView)->HasViewProp(actor));
        for (vtkActor* actor : view.planPart()->actors()) {
            QVERIFY(view.rendererOf(View::PlanView)->HasViewProp(actor));
            QVERIFY(!view.rendererOf(View::PartView)->HasViewProp(actor));
        }
        // The plan spans the encoder's reach; the section its fixed length.
        double reach = 0.0;
        {
            param::ParamSysLocker locker;
            EncoderSetupNode* encoder = configOf(fileId)->encoderSetup();
            // The reach of an axis is where its scan ends, start plus length, and the longer of
            // the two counts. An axis starting at 10 with a length of 300 reaches 310, which
            // becomes the plan's backZ unless minimumHalfLength is larger.
            for (EncoderAxisNode* axis : {encoder->scanAxis(), encoder->indexAxis()})
                reach = std::max(reach, axis->start()->value() + axis->length()->value());
        }
        QCOMPARE(view.planPart()->partDims().backZ, std::max(reach, hmi::view3d::PartObject::minimumHalfLength));
        QCOMPARE(view.sectionPart()->partDims().backZ, View::sectionLength / 2.0);
    }

    // A shape change in the file makes the next pass build the other kind.
    void aShapeChangeRebuildsTheParts()
    {
        const QString fileId = documenttest::addFile()->objectName();
        View view;
        view.showFile(fileId);
        view.rebuildItems();
        QVERIFY(!dynamic_cast<hmi::view3d::CurvedPartObject*>(view.sectionPart()));
        setShape(fileId, 1);
        // Pending events are delivered before the flag is read. The part objects themselves are
        // replaced only by the rebuildItems() call that follows.
        QCoreApplication::processEvents();
        QVERIFY(view.itemsDirty());
        view.rebuildItems();
        QVERIFY(dynamic_cast<hmi::view3d::CurvedPartObject*>(view.sectionPart()));
    }

    // Which assemblies a mode builds, for which probes, and where their actors go.
    void probeAssembliesOfEachMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("selected"); // index into the file's probes, -1 for none
        QTest::addColumn<int>("built");
        QTest::addColumn<bool>("filterDirty");
        QTest::newRow("probe view, a probe selected") << 0 << 1 << 1 << true;
        QTest::newRow("probe view, none selected") << 0 << -1 << 0 << true;
        QTest::newRow("elements view, a probe selected") << 1 << 0 << 1 << true;
        QTest::newRow("elements view, none selected") << 1 << -1 << 0 << true;
        // The part view builds no assembly even with a probe selected, and so has nothing to
        // filter.
        QTest::newRow("part view") << 3 << 0 << 0 << false;
        // The plan builds both probes without needing a selection.
        QTest::newRow("plan view") << 4 << -1 << 2 << true;
    }

    void probeAssembliesOfEachMode()
    {
        QFETCH(int, mode);
        QFETCH(int, selected);
        QFETCH(int, built);
        QFETCH(bool, filterDirty);
        QStringList names;
        const QString fileId = probefiletest::fileWithTwoProbes(&names);
        View view;
        view.showFile(fileId);
        view.setDisplayMode(mode);
        // A name that matches no probe stands for having none selected.
        view.selectProbeByName(selected < 0 ? QStringLiteral("no such probe") : names.at(selected));
        view.rebuildScene();
        QVERIFY(!view.sceneDirty());
        QCOMPARE(view.filterDirty(), filterDirty);
        const QList<hmi::view3d::ProbeAssembly*> probes = view.probeAssemblies();
        QCOMPARE(probes.size(), built);
        // The turn comes from the selected probe and not from what was built: in the part view row
        // it is -36 although there are no assemblies.
        QCOMPARE(view.selectedWedgeTurn(), selected >= 0 ? -36.0 : 0.0);
        for (int i = 0; i < probes.size(); ++i) {
            hmi::view3d::ProbeAssembly* probe = probes.at(i);
            // The plan lists its assemblies in the order of the file's probes. In the other modes
            // the one assembly is the selected probe.
            QCOMPARE(probe->probeName(), mode == View::PlanView ? names.at(i) : names.at(selected));
            QCOMPARE(probe->isStandalone(), mode != View::PlanView);
            // The elements view puts in only the element actors, so asking for the whole assembly
            // there would fail.
            const QList<vtkActor*> shown =
                mode == View::ElementsView ? probe->elements()->actors() : probe->actors();
            QVERIFY(rendererHoldsAll(view.rendererOf(mode), shown));
            // Mode 2 is left out because it has no renderer to look in.
            for (int other : {0, 1, 3, 4})
                if (other != mode)
                    QVERIFY(!rendererHoldsAny(view.rendererOf(other), probe->actors()));
            if (mode == View::ElementsView) {
                // Only the elements, turned back by the wedge's angle.
                QVERIFY(!rendererHoldsAny(view.rendererOf(mode), probe->DimensionedSceneObject::actors()));
                // The same angle as selectedWedgeTurn(), here applied to the assembly itself; the
                // probe and plan views leave it unturned.
                QCOMPARE(probe->rotation().x(), -36.0f);
                QCOMPARE(probe->dimensionMode(), 2);
            } else {
                QCOMPARE(probe->rotation().x(), 0.0f);
                // The dimension mode is 1 in the probe view, 2 in the elements view and 3 in the
                // plan.
                QCOMPARE(probe->dimensionMode(), mode == View::PlanView ? 3 : 1);
            }
        }
    }

    // A scan filter shows, of the probes that carry the named scan, the wedge, the elements
    // and that scan at the filter's law, and hides the other probes whole; an empty filter
    // shows every probe and every scan again.
    void scanFilterShowsTheNamedScan()
    {
        QStringList names;
        const QString fileId = probefiletest::fileWithTwoProbes(&names);
        QString scanName;
        {
            param::ParamSysLocker locker(false);
            ScanNode* scan = commonscantest::addCommonScan(configOf(fileId), 0);
            QVERIFY(scan);
            // Ties the scan to the first probe by name, so that exactly one of the two assemblies
            // carries it.
            scan->probeRef().setChildName(names.at(0));
            // The filter goes by the object name of the scan's entry, so that is the name to keep.
            scanName = scan->entry()->objectName();
        }
        param::ParamSys::commitPending();
        View view;
        view.showFile(fileId);
        view.setDisplayMode(View::PlanView);
        view.rebuildScene();
        QCOMPARE(view.probeAssemblies().size(), 2);
        hmi::view3d::ProbeAssembly* carrying = view.probeAssemblies().at(0);
        hmi::view3d::ProbeAssembly* other = view.probeAssemblies().at(1);
        // One named scan may answer to several indexes in an assembly, so the checks below go
        // through the whole list.
        const QList<int> indexes = carrying->scanIndexes(scanName);
        QVERIFY(!indexes.isEmpty());
        QVERIFY(other->scanIndexes(scanName).isEmpty());
        const auto selectedBeam = [&](int index) {
            // The cast is unchecked: it relies on the path item of a scan being a BeamPathObject.
            return static_cast<hmi::view3d::BeamPathObject*>(
                       carrying->scanItem(index, hmi::view3d::ScanAssembly::PathItem))
                ->selectedBeam;
        };

        // Setting the filter only raises the flag; nothing is shown or hidden until
        // applyScanFilter(), which lowers it again.
        view.setScanFilter(scanName, 1);
        QVERIFY(view.filterDirty());
        view.applyScanFilter();
        QVERIFY(!view.filterDirty());
        QVERIFY(!other->anyVisible());
        QVERIFY(carrying->wedgeShape() && carrying->wedgeShape()->isVisible());
        QVERIFY(carrying->elements()->isVisible());
        for (int index : indexes) {
            QVERIFY(carrying->isScanActive(index));
            QVERIFY(carrying->scanAt(index)->assemblyVisible());
            QCOMPARE(selectedBeam(index), 1);
        }

        // With no name the law still applies: the beam moves from 1 to 2 on the scans while every
        // probe comes back into view.
        view.setScanFilter(QString(), 2);
        view.applyScanFilter();
        QVERIFY(other->anyVisible());
        QVERIFY(other->elements()->isVisible());
        for (int index : indexes) {
            QVERIFY(carrying->scanAt(index)->assemblyVisible());
            QCOMPARE(selectedBeam(index), 2);
        }
    }

    // A new scene takes the old assemblies out of every renderer before it builds.
    void aModeSwitchTakesDownTheOldAssemblies()
    {
        QStringList names;
        const QString fileId = probefiletest::fileWithTwoProbes(&names);
        View view;
        view.showFile(fileId);
        view.setDisplayMode(View::PlanView);
        view.rebuildScene();
        QCOMPARE(view.probeAssemblies().size(), 2);
        // After the rebuild only the length of this list is used. The pointers in it are not
        // followed, as the assemblies they came from have been taken down by then.
        QList<vtkActor*> planActors;
        for (hmi::view3d::ProbeAssembly* probe : view.probeAssemblies())
            planActors += probe->actors();
        // The plan renderer holds other props besides the probes, so the check is on the
        // difference: exactly the probes' actors have to go and the rest has to stay.
        const int planProps = view.rendererOf(View::PlanView)->GetViewProps()->GetNumberOfItems();
        view.setDisplayMode(View::ProbeView);
        view.selectProbeByName(names.at(0));
        view.rebuildScene();
        QCOMPARE(view.probeAssemblies().size(), 1);
        QVERIFY(view.probeAssemblies().first()->isStandalone());
        QCOMPARE(view.rendererOf(View::PlanView)->GetViewProps()->GetNumberOfItems(),
                 planProps - int(planActors.size()));
        // Rebuilding the same scene leaves one assembly, not two.
        view.rebuildScene();
        QCOMPARE(view.probeAssemblies().size(), 1);
        // The probe view's renderer holds nothing but the assembly, so the total gives away an
        // actor left behind by the earlier build.
        QCOMPARE(view.rendererOf(View::ProbeView)->GetViewProps()->GetNumberOfItems(),
                 int(view.probeAssemblies().first()->actors().size()));
    }

    // The skip count marks every assembly and tells the view even when it is dirty already.
    void skipCountMarksEveryAssembly()
    {
        QStringList names;
        const QString fileId = probefiletest::fileWithTwoProbes(&names);
        View view;
        view.showFile(fileId);
        view.setDisplayMode(View::PlanView);
        view.rebuildItems();
        view.rebuildScene();
        QList<QSignalSpy*> spies;
        for (hmi::view3d::ProbeAssembly* probe : view.probeAssemblies()) {
            // Each assembly is brought up to date first, so that the dirty flag and the signals
            // seen later come from the skip count alone.
            probe->rebuildIfDirty();
            QVERIFY(!probe->isDirty());
            spies.append(new QSignalSpy(probe, &hmi::view3d::SceneItem::changed));
        }
        // From clean, 3 marks the assemblies and signals once. Then 4 signals again although they
        // are already dirty, and the repeated 4 is no change, which gives two signals for three
        // calls.
        view.setSkipCount(3);
        view.setSkipCount(4);
        view.setSkipCount(4);
        for (int i = 0; i < spies.size(); ++i) {
            QVERIFY(view.probeAssemblies().at(i)->isDirty());
            QCOMPARE(spies.at(i)->count(), 2);
        }
        qDeleteAll(spies);
        // The plan part keeps its single skip even though its probes take the new count.
        QCOMPARE(view.planPart()->skipCount(), 1);
    }

    // The encoder's offsets and skew mark the assemblies; a structure change the scene.
    void assembliesFollowTheEncoderAndTheirStructure()
    {
        QStringList names;
        const QString fileId = probefiletest::fileWithTwoProbes(&names);
        View view;
        view.showFile(fileId);
        view.setDisplayMode(View::PlanView);
        view.rebuildScene();
        // One leaf is changed per round: 0 is the x offset, 1 the y offset and 2 the rotation. The
        // assemblies are cleaned at the start of each round, since a flag left from the previous
        // one would hide a leaf that is not followed.
        for (int leaf = 0; leaf < 3; ++leaf) {
            for (hmi::view3d::ProbeAssembly* probe : view.probeAssemblies())
                probe->rebuildIfDirty();
            {
                param::ParamSysLocker locker(false);
                EncoderSetupNode* encoder = configOf(fileId)->encoderSetup();
                auto* changed = leaf == 0 ? encoder->offsetX() : leaf == 1 ? encoder->offsetY() : encoder->rotation();
                // Adding to the present value makes sure that it really changes, whatever the file
                // starts with.
                changed->setValue(changed->value() + (leaf == 2 ? 90.0 : 5.0));
            }
            param::ParamSys::commitPending();
            QCoreApplication::processEvents();
            for (hmi::view3d::ProbeAssembly* probe : view.probeAssemblies())
                QVERIFY2(probe->isDirty(), qPrintable(QString::number(leaf)));
        }
        // Three encoder changes have marked the assemblies without asking for a new scene.
        QVERIFY(!view.sceneDirty());
        // The last assembly is used to show that the view listens to more than the first. An
        // ordinary change leaves the scene flag down, while a structure change raises it.
        emit view.probeAssemblies().last()->changed();
        QVERIFY(!view.sceneDirty());
        emit view.probeAssemblies().last()->structureChanged();
        QVERIFY(view.sceneDirty());
    }

    // With no file shown, rebuildItems() leaves the section part object in place instead of
    // replacing it, and rebuildScene() raises no filter flag.
    void aMissingFileKeepsTheParts()
    {
        View view;
        hmi::view3d::PartObject* section = view.sectionPart();
        view.rebuildItems();
        QCOMPARE(view.sectionPart(), section);
        view.rebuildScene();
        QVERIFY(!view.filterDirty());
    }

    void fitFramesThePropsWithinTheSceneLimit()
    {
        View view;
        view.setDisplayMode(View::PartView);
        vtkRenderer* renderer = view.rendererOf(View::PartView);
        // The view's own props are removed so that only the boxes added below decide the fit.
        renderer->RemoveAllViewProps();
        vtkCamera* camera = view.cameraOf(View::PartView);
        camera->SetPosition(0.0, 0.0, 500.0);
        camera->SetFocalPoint(0.0, 0.0, 0.0);
        camera->SetParallelScale(1.0);

        // Nothing to fit: the camera stays.
        view.fitCamera(camera, renderer);
        QCOMPARE(camera->GetParallelScale(), 1.0);

        auto inside = boxActor(-10.0, 30.0);
        // Reaches to twice the scene limit. If it were counted, the fitted scale would be far
        // larger than the one expected below.
        auto beyond = boxActor(0.0, 2.0 * View::sceneLimit);
        auto hidden = boxActor(-500.0, 500.0);
        // Hidden props are passed over as well, but unlike the box beyond the limit this one keeps
        // its use of bounds.
        hidden->VisibilityOff();
        renderer->AddActor(inside);
        renderer->AddActor(beyond);
        renderer->AddActor(hidden);
        view.fitCamera(camera, renderer);
        // Half the diagonal of the box that counts: it runs from -10 to 30, a side of 40, so the
        // diagonal is about 69.28 and the scale about 34.64. Its centre, 10 on each axis, becomes
        // the focal point.
        const double radius = std::sqrt(3.0 * 40.0 * 40.0) / 2.0;
        QVERIFY(qFuzzyCompare(camera->GetParallelScale(), radius));
        double focal[3];
        camera->GetFocalPoint(focal);
        QVERIFY(qFuzzyCompare(focal[0], 10.0) && qFuzzyCompare(focal[2], 10.0));
        // The prop beyond the limit counts in no bounds from now on, yet stays shown.
        QCOMPARE(beyond->GetUseBounds(), false);
        QCOMPARE(beyond->GetVisibility(), 1);
        QCOMPARE(hidden->GetUseBounds(), true);
        // The view direction is kept.
        double normal[3];
        camera->GetViewPlaneNormal(normal);
        QVERIFY(qFuzzyCompare(normal[2], 1.0));
    }

    void labelsFollowTheBackground_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<double>("labelLevel");
        QTest::addColumn<double>("greyLevel");
        // Label levels are grey values from 0 to 1: white labels on a dark background and black on
        // a light one. The grey kind has its own level on dark and turns black on light.
        QTest::newRow("dark background") << false << 1.0 << View::greyLabelLevel;
        QTest::newRow("light background") << true << 0.0 << 0.0;
    }

    void labelsFollowTheBackground()
    {
        QFETCH(bool, light);
        QFETCH(double, labelLevel);
        QFETCH(double, greyLevel);
        View view;
        view.setDisplayMode(View::PlanView);
        vtkRenderer* renderer = view.currentRenderer();
        auto label = boxActor(0.0, 1.0, hmi::view3d::labelMarker, true);
        auto grey = boxActor(0.0, 1.0, hmi::view3d::greyMarker);
        auto plain = boxActor(0.0, 1.0);
        // An unmarked actor with a colour of its own, to show that neither colour nor scale is
        // touched without a marker.
        plain->GetProperty()->SetColor(0.2, 0.3, 0.4);
        for (vtkActor* actor : {label.Get(), grey.Get(), plain.Get()})
            renderer->AddActor(actor);
        view.setLegendStyleAlternate(light);
        renderer->GetActiveCamera()->SetParallelScale(5.0);
        view.updateFollowerLabels(true);
        QCOMPARE(label->GetProperty()->GetColor()[0], labelLevel);
        QCOMPARE(grey->GetProperty()->GetColor()[0], greyLevel);
        QCOMPARE(plain->GetProperty()->GetColor()[0], 0.2);
        QCOMPARE(vtkFollower::SafeDownCast(label)->GetCamera(), renderer->GetActiveCamera());
        // Between the limits the size grows in a straight line with the camera's parallel scale,
        // here 5, plus a fixed offset.
        const double scale = 5.0 / View::labelScaleDivisor * View::labelScaleMaximum + View::labelScaleOffset;
        QCOMPARE(label->GetScale()[0], scale);
        QCOMPARE(plain->GetScale()[0], 1.0);
        // Far out the labels keep their largest size.
        renderer->GetActiveCamera()->SetParallelScale(1000.0);
        // With false the label keeps its size although the camera has moved far out. Only the call
        // with true recomputes it, and then it stops at the maximum.
        view.updateFollowerLabels(false);
        QCOMPARE(label->GetScale()[0], scale);
        view.updateFollowerLabels(true);
        QCOMPARE(label->GetScale()[0], View::labelScaleMaximum);
    }

    void zoomAndPansMoveTheCurrentCamera_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("verticalAxis");
        QTest::addColumn<double>("verticalSign");
        // The plan and elements cameras look along y, so up on the screen is along z and a
        // vertical pan of 5 moves the camera by -5 there. The part and probe views move along y
        // with the sign kept.
        QTest::newRow("plan") << 4 << 2 << -1.0;
        QTest::newRow("elements") << 1 << 2 << -1.0;
        QTest::newRow("part") << 3 << 1 << 1.0;
        QTest::newRow("probe") << 0 << 1 << 1.0;
    }

    void zoomAndPansMoveTheCurrentCamera()
    {
        QFETCH(int, mode);
        QFETCH(int, verticalAxis);
        QFETCH(double, verticalSign);
        View view;
        view.setDisplayMode(mode);
        vtkCamera* camera = view.currentRenderer()->GetActiveCamera();
        camera->SetParallelScale(10.0);
        double before[3];
        camera->GetPosition(before);
        // Hidden, nothing moves.
        view.zoomBy(2.0);
        // The position read above is also the base for the final check, so a pan that took effect
        // while hidden would show up there.
        view.panVertically(5.0, true);
        QCOMPARE(camera->GetParallelScale(), 10.0);
        view.resize(200, 100);
        view.show();
        // Zooming by a factor divides the parallel scale, so 2 takes it from 10 to 5.
        view.zoomBy(2.0);
        QCOMPARE(camera->GetParallelScale(), 5.0);
        view.panHorizontally(3.0, true);
        // The last argument differs between the two pans, yet each moves the camera by the full
        // distance it is given.
        view.panVertically(5.0, false);
        double after[3];
        camera->GetPosition(after);
        QCOMPARE(after[0] - before[0], 3.0);
        QCOMPARE(after[verticalAxis] - before[verticalAxis], verticalSign * 5.0);
    }
};

// The views are widgets and need an application object, which this main creates before the tests
// run.
QTEST_MAIN(TestPresetView3DWidget)
#include "tst_presetview3dwidget.moc"

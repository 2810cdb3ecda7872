// A probe in the 3D scene: its wedge's reference point placed where the configuration
// puts the probe, turned by the encoder's skew, guides that keep one skew over
// rebuilds, the dimensions of its placement, the scans that use it, a wedge that
// changes its kind, and a probe without a wedge shape; the scans that draw on the probe,
// the aperture of their selected law on its elements, and the distance to the wedge's
// reference line.

#include "view3d/beampathobject.h"
#include "view3d/dimensionlineobject.h"
#include "view3d/elementarray.h"
#include "view3d/probeassembly.h"
#include "view3d/scanassembly.h"
#include "view3d/wedgeshape.h"

#include "view3d/tests/scenetestsupport.h"
#include "view3d/tests/sweepsupport.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partnode.h"
#include "model/config/probeplacementnode.h"
#include "model/config/probetypes.h"
#include "model/config/scanvariantb.h"
#include "model/config/tests/arrayscansupport.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/config/tests/scantestsupport.h"
#include "model/config/wedgenode.h"
#include "model/document/tests/documentfixture.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkTransform.h>

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace documenttest;
using namespace scenetest;
using namespace hmi::view3d;

Q_DECLARE_METATYPE(Vector3f)

namespace {

Vector3f through(vtkTransform* transform, const Vector3f& p)
{
    double in[3] = {double(p.x()), double(p.y()), double(p.z())};
    double out[3];
    transform->TransformPoint(in, out);
    return Vector3f(float(out[0]), float(out[1]), float(out[2]));
}

// A turn about the scene's second axis by the angle in degrees, as VTK turns.
Vector3f turnedAboutUp(const Vector3f& p, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return Vector3f(float(p.x() * std::cos(a) + p.z() * std::sin(a)), p.y(),
                    float(-p.x() * std::sin(a) + p.z() * std::cos(a)));
}

} // namespace

class tst_ProbeAssembly : public documenttest::Fixture
{
    Q_OBJECT

    QString m_fileId;
    ConfigNode* m_config = nullptr;

    // A linear array on a rotated wedge over a plate, placed by the offsets and skew.
    ProbeNode* openProbe(double scanOffset = 0.0, double indexOffset = 0.0, double skew = 90.0)
    {
        FileNode* file = addFile();
        m_fileId = file->objectName();
        m_config = file->config();
        ParamSysLocker locker(false);
        ProbeNode* probe = arrayscantest::replaceWithLinearArray(m_config);
        arrayscantest::putOnRotatedWedge(probe, 2330.0, 40.0, 20.0, 5.0);
        probe->beam()->scanOffset.setValue(scanOffset);
        probe->beam()->indexOffset.setValue(indexOffset);
        probe->beam()->skew.setValue(skew);
        ParamSys::commitPending();
        return probe;
    }

    void setEncoder(double offsetX, double offsetY, double rotation)
    {
        ParamSysLocker locker(false);
        m_config->encoderSetup()->offsetX()->setValue(offsetX);
        m_config->encoderSetup()->offsetY()->setValue(offsetY);
        m_config->encoderSetup()->rotation()->setValue(rotation);
        ParamSys::commitPending();
        QCOMPARE(m_config->encoderSetup()->rotation()->value(), rotation);
    }

    // A sectorial sweep of the probe, 40 to 70 degrees by 5, elements first..last firing.
    ScanNode* addSweep(ProbeNode* probe, int first, int last)
    {
        ParamSysLocker locker(false);
        sweeptest::setSteelPlate(m_config, 25.0);
        ScanNode* scan = sweeptest::addSectorialSweep(m_config, probe, first, last);
        if (!scan)
            return nullptr;
        ParamSys::commitPending();
        return scan;
    }

    static void deliverChanges()
    {
        ParamSys::commitPending();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private slots:
    // The wedge's reference point lands on the probe's configuration position (X, Y, Z)
    // as the scene point (X, -Z, -Y); the encoder's skew turns it about the scene's
    // second axis, its offsets move it.
    void placement_data()
    {
        QTest::addColumn<double>("scanOffset");
        QTest::addColumn<double>("indexOffset");
        QTest::addColumn<double>("encoderX");
        QTest::addColumn<double>("encoderY");
        QTest::addColumn<double>("skew");
        QTest::newRow("at the origin") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("offsets") << 25.0 << -12.5 << 0.0 << 0.0 << 0.0;
        QTest::newRow("encoder offsets") << 25.0 << -12.5 << 7.0 << 3.0 << 0.0;
        QTest::newRow("encoder skew") << 25.0 << -12.5 << 0.0 << 0.0 << 30.0;
    }
    void placement()
    {
        QFETCH(double, scanOffset);
        QFETCH(double, indexOffset);
        QFETCH(double, encoderX);
        QFETCH(double, encoderY);
        QFETCH(double, skew);
        ProbeNode* probe = openProbe(scanOffset, indexOffset);
        setEncoder(encoderX, encoderY, skew);
        Vector3f configured;
        Vector3f reference;
        {
            ParamSysLocker locker;
            ProbePlacementNode* beam = probe->beam();
            configured = Vector3f(float(beam->positionX.value()), float(-beam->positionZ.value()),
                                  float(-beam->positionY.value()));
            const hmi::param::Point3 w = probe->wedge()->referencePoint.value();
            reference = Vector3f(float(w.x), float(-w.z), float(-w.y));
        }
        ProbeAssembly assembly(probe->objectName(), m_fileId, false);
        QVERIFY(assembly.wedgeShape());
        QVERIFY(assembly.updateIfDirty());
        const Vector3f expected =
            turnedAboutUp(configured, -skew) + Vector3f(float(encoderX), 0.0f, float(-encoderY));
        for (SceneObject* object : {static_cast<SceneObject*>(assembly.wedgeShape()),
                                    static_cast<SceneObject*>(assembly.elements())}) {
            const Vector3f placed = through(object->transformAt(0), reference);
            QVERIFY2((placed - expected).norm() < 1e-4f,
                     qPrintable(QStringLiteral("%1 instead of %2").arg(text(placed), text(expected))));
        }
        // The number stands above the placed reference point.
        const double* at = assembly.vtkObjectAt(ProbeAssembly::NumberProp)->GetPosition();
        const Vector3f label{float(at[0]), float(at[1]), float(at[2])};
        QVERIFY2((label - expected - Vector3f(0.0f, ProbeAssembly::labelLift, 0.0f)).norm() < 1e-4f,
                 qPrintable(text(label)));
        QVERIFY(!assembly.isDirty());
    }

    // Rebuilding again with the same skew leaves one skew on the guides, and a new skew
    // replaces the old one.
    void guidesKeepOneSkew()
    {
        ProbeNode* probe = openProbe(20.0, 10.0);
        setEncoder(0.0, 0.0, 30.0);
        ProbeAssembly assembly(probe->objectName(), m_fileId, false);
        for (int round = 0; round < 2; ++round) {
            QVERIFY(assembly.rebuild());
            for (int prop : {int(ProbeAssembly::GuideProp), int(ProbeAssembly::ArcGuideProp)})
                QCOMPARE(assembly.vtkObjectAt(prop)->GetOrientation()[1], -30.0);
        }
        setEncoder(0.0, 0.0, 45.0);
        QVERIFY(assembly.rebuild());
        QCOMPARE(assembly.vtkObjectAt(ProbeAssembly::GuideProp)->GetOrientation()[1], -45.0);
        QCOMPARE(assembly.guideAngle(), -45.0);
        // The guides run from the part's origin to the probe's position.
        Vector3f configured;
        {
            ParamSysLocker locker;
            ProbePlacementNode* beam = probe->beam();
            configured = Vector3f(float(beam->positionX.value()), float(-beam->positionZ.value()),
                                  float(-beam->positionY.value()));
        }
        double end[3];
        assembly.guidePoints()->GetPoint(3, end);
        QVERIFY((Vector3f(float(end[0]), float(end[1]), float(end[2])) - configured).norm() < 1e-4f);
    }

    // The placement's dimensions: the first leg and the height in mode 3, the first leg
    // alone in mode 5; a probe on the origin shows none.
    void dimensions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("scanOffset");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::newRow("mode 3") << 3 << 30.0 << true << true;
        QTest::newRow("mode 3 on the origin") << 3 << 0.0 << false << false;
        QTest::newRow("mode 5") << 5 << 30.0 << true << false;
        QTest::newRow("mode 0") << 0 << 30.0 << false << false;
    }
    void dimensions()
    {
        QFETCH(int, mode);
        QFETCH(double, scanOffset);
        QFETCH(bool, first);
        QFETCH(bool, second);
        ProbeNode* probe = openProbe(scanOffset, scanOffset == 0.0 ? 0.0 : 15.0);
        ProbeAssembly assembly(probe->objectName(), m_fileId, false);
        assembly.setDimensionMode(mode);
        QVERIFY(assembly.rebuild());
        DimensionSet* set = assembly.dimensionSet();
        // On the origin the wedge's reference point may still stand off it: only a
        // probe placed right on the origin has no first leg.
        Vector3f reference;
        {
            ParamSysLocker locker;
            ProbePlacementNode* beam = probe->beam();
            reference = Vector3f(float(beam->positionX.value()), float(-beam->positionZ.value()),
                                 float(-beam->positionY.value()));
        }
        if (scanOffset == 0.0 && reference.norm() > 1e-3f)
            QSKIP("the model places the probe off the origin");
        QCOMPARE(shown(set, 0), first);
        QCOMPARE(shown(set, 1), second);
    }

    // A wedge of kind 0 has no wedge shape: every operation that reaches the wedge shape
    // runs without it; a probe that cannot be found leaves the assembly without one too.
    void withoutAWedgeShape_data()
    {
        QTest::addColumn<bool>("missingProbe");
        QTest::newRow("wedge of kind 0") << false;
        QTest::newRow("missing probe") << true;
    }
    void withoutAWedgeShape()
    {
        QFETCH(bool, missingProbe);
        ProbeNode* probe = openProbe(10.0, 5.0);
        if (!missingProbe) {
            ParamSysLocker locker(false);
            probe->wedgeList()->changeElementType(probe->wedgeList()->first(), ProbeSizedWedge::staticClassName());
            ParamSys::commitPending();
        }
        ProbeAssembly assembly(missingProbe ? QStringLiteral("no such probe") : probe->objectName(), m_fileId, false);
        QVERIFY(!assembly.wedgeShape());
        assembly.setDisplayFlags(true, true, true, false, false, false, false);
        assembly.setVisible(false);
        assembly.setVisible(true);
        assembly.setDimensionMode(1);
        QCOMPARE(assembly.updateIfDirty(), true);
        QVERIFY(!assembly.updateIfDirty());
        QCOMPARE(assembly.rebuild(), true);
        QVERIFY(!assembly.actors().isEmpty());
        QCOMPARE(assembly.elements()->elements().isEmpty(), missingProbe);
    }

    // A wedge whose kind changes asks for the assembly to be made again and leaves the
    // placement as it was.
    void changedWedgeKind()
    {
        ProbeNode* probe = openProbe(10.0, 5.0);
        ProbeAssembly assembly(probe->objectName(), m_fileId, false);
        QVERIFY(assembly.rebuild());
        vtkTransform* wedge = assembly.wedgeShape()->transformAt(0);
        double before[16];
        vtkMatrix4x4::DeepCopy(before, wedge->GetMatrix());
        {
            ParamSysLocker locker(false);
            probe->wedgeList()->changeElementType(probe->wedgeList()->first(), ZeroAngleWedge::staticClassName());
            ParamSys::commitPending();
        }
        QSignalSpy recreate(&assembly, &SceneItem::structureChanged);
        assembly.update(probe->objectName());
        QCOMPARE(recreate.count(), 1);
        QCOMPARE(assembly.wedgeKind(), 1);
        double after[16];
        vtkMatrix4x4::DeepCopy(after, wedge->GetMatrix());
        QVERIFY(std::equal(before, before + 16, after));
    }

    // The scans that use the probe, in their roles; a standalone probe has none and shows
    // neither wedge line nor guides.
    void scanRoles()
    {
        ProbeNode* probe = openProbe();
        ProbeNode* other = nullptr;
        {
            ParamSysLocker locker(false);
            ScanNode* own = commonscantest::addCommonScan(m_config, 1);
            ScanNode* pair = commonscantest::addCommonScan(m_config, 1);
            other = scantest::addProbe(m_config, LinearArrayProbe::storedClassName);
            own->probeRef().setChildName(probe->objectName());
            pair->probeRef().setChildName(other->objectName());
            pair->secondProbeRef().setChildName(probe->objectName());
            ParamSys::commitPending();
        }
        const QList<ScanRole> roles = scanRolesOf(probe->objectName(), m_fileId);
        QCOMPARE(roles.size(), 2);
        QVERIFY(!roles[0].secondProbe);
        QVERIFY(roles[1].secondProbe);
        QVERIFY(roles[0].scanName != roles[1].scanName);
        ProbeAssembly assembly(probe->objectName(), m_fileId, false);
        QCOMPARE(assembly.scanRoles(), roles);

        ProbeAssembly alone(probe->objectName(), m_fileId, true);
        QVERIFY(alone.scanRoles().isEmpty());
        QVERIFY(alone.rebuild());
        for (int prop : {int(ProbeAssembly::WedgeLineProp), int(ProbeAssembly::GuideProp),
                         int(ProbeAssembly::ArcGuideProp)})
            QCOMPARE(alone.vtkObjectAt(prop)->GetVisibility(), 0);
    }

    // One scan entry for each scan and role, in the order of the scans: the entries'
    // assemblies draw that scan from this probe; a standalone probe has none.
    void scanEntries()
    {
        ProbeNode* probe = openProbe(20.0, 10.0);
        ScanNode* sweep = addSweep(probe, 0, 15);
        QVERIFY(sweep);
        QString pairName;
        {
            ParamSysLocker locker(false);
            ScanNode* pair = commonscantest::addCommonScan(m_config, 1);
            ProbeNode* other = scantest::addProbe(m_config, LinearArrayProbe::storedClassName);
            pair->probeRef().setChildName(other->objectName());
            pair->secondProbeRef().setChildName(probe->objectName());
            pairName = pair->entry()->objectName();
            ParamSys::commitPending();
        }
        const QString sweepName = sweep->entry()->objectName();
        ProbeAssembly assembly(probe->objectName(), m_fileId, false);
        QCOMPARE(assembly.scanCount(), 2);
        const QList<QPair<QString, bool>> expected{{sweepName, false}, {pairName, true}};
        for (int i = 0; i < assembly.scanCount(); ++i) {
            ScanAssembly* scan = assembly.scanAt(i);
            QVERIFY(scan);
            QCOMPARE(scan->scanName(), expected[i].first);
            QCOMPARE(scan->probeName(), probe->objectName());
            QCOMPARE(scan->secondProbe(), expected[i].second);
            QCOMPARE(assembly.isSecondProbeScan(i), expected[i].second);
            QVERIFY(assembly.isScanActive(i));
            QCOMPARE(assembly.scanIndexes(expected[i].first), QList<int>{i});
            for (int slot = 0; slot < ScanAssembly::ItemCount; ++slot)
                QCOMPARE(assembly.scanItem(i, slot), scan->item(slot));
        }
        QCOMPARE(assembly.firstActiveIndex(), 0);
        QVERIFY(!assembly.scanAt(2));
        QVERIFY(!assembly.scanItem(0, ScanAssembly::ItemCount));
        QVERIFY(assembly.scanIndexes(QStringLiteral("no such scan")).isEmpty());
        // The scans' drawing objects go to the renderer with the probe.
        const QList<vtkActor*> actors = assembly.actors();
        for (vtkActor* actor : assembly.scanItem(0, ScanAssembly::PathItem)->actors())
            QVERIFY(actors.contains(actor));
        // A change of a scan's laws reaches the probe.
        QSignalSpy changed(&assembly, &SceneItem::changed);
        assembly.scanAt(0)->markDirty();
        QVERIFY(!changed.isEmpty());

        ProbeAssembly alone(probe->objectName(), m_fileId, true);
        QCOMPARE(alone.scanCount(), 0);
        QCOMPARE(alone.firstActiveIndex(), -1);
        QVERIFY(alone.scanIndexes(sweepName).isEmpty());
    }

    // The selected law of the scan marks its firing elements on the probe, with the
    // law's delays when asked for them and zeros otherwise; the scan is placed with the
    // probe.
    void lawAperture_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("lawValues");
        QTest::newRow("every element, delays") << 0 << 15 << true;
        QTest::newRow("part of the array, zeros") << 2 << 9 << false;
    }
    void lawAperture()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, lawValues);
        ProbeNode* probe = openProbe(20.0, 10.0);
        QVERIFY(addSweep(probe, first, last));
        setEncoder(5.0, 2.0, 30.0);
        deliverChanges();
        ProbeAssembly assembly(probe->objectName(), m_fileId, false);
        assembly.setUseLawValues(lawValues);
        QCOMPARE(assembly.scanCount(), 1);
        ScanAssembly* scan = assembly.scanAt(0);
        QVERIFY(assembly.updateIfDirty());
        QVERIFY(scan->lawCount() > 1);
        QCOMPARE(scan->lawFirstActive(0), first);
        QCOMPARE(scan->lawLastActive(0), last);
        const QVector<ElementArrayObject::ElementRecord>& elements = assembly.elements()->elements();
        QCOMPARE(elements.size(), 16);
        bool anyDelay = false;
        for (int i = 0; i < elements.size(); ++i) {
            const bool inside = i >= first && i <= last;
            QVERIFY2(elements[i].inAperture == inside, qPrintable(QString::number(i)));
            QCOMPARE(elements[i].transmits, inside);
            const double value = lawValues ? scan->lawElementDelay(0, i) : 0.0;
            QCOMPARE(elements[i].transmitValue, value);
            anyDelay = anyDelay || value != 0.0;
        }
        QCOMPARE(anyDelay, lawValues);
        // A second placement keeps the aperture.
        QVERIFY(assembly.rebuild());
        QVERIFY(assembly.elements()->elements()[first].inAperture);

        // The scan's paths stand where the elements stand.
        double elementMatrix[16];
        double pathMatrix[16];
        vtkMatrix4x4::DeepCopy(elementMatrix, assembly.elements()->transformAt(0)->GetMatrix());
        vtkMatrix4x4::DeepCopy(pathMatrix,
                               assembly.scanItem(0, ScanAssembly::PathItem)->transformAt(0)->GetMatrix());
        for (int k = 0; k < 16; ++k)
            QVERIFY2(std::abs(elementMatrix[k] - pathMatrix[k]) < 1e-9, qPrintable(QString::number(k)));
    }

    // The display switches, the law and the dimension mode reach the scans.
    void scanSwitches()
    {
        ProbeNode* probe = openProbe(20.0, 10.0);
        QVERIFY(addSweep(probe, 0, 15));
        ProbeAssembly assembly(probe->objectName(), m_fileId, false);
        QVERIFY(assembly.updateIfDirty());
        ScanAssembly* scan = assembly.scanAt(0);
        QVERIFY(scan);
        assembly.setDisplayFlags(true, true, false, true, true, true, true);
        QVERIFY(!scan->assemblyVisible());
        assembly.setDisplayFlags(true, true, true, false, true, false, true);
        QVERIFY(scan->assemblyVisible());
        QVERIFY(!scan->itemVisible(ScanAssembly::SurfaceItem));
        QVERIFY(scan->itemVisible(ScanAssembly::PointItem));
        QVERIFY(!scan->itemVisible(ScanAssembly::PathItem));
        QVERIFY(scan->itemVisible(ScanAssembly::GateItem));
        assembly.setFirstPartVisible(false);
        QVERIFY(!scan->itemVisible(ScanAssembly::CoverageItem));
        assembly.hideAllScans();
        QVERIFY(!scan->assemblyVisible());
        assembly.showAllScans();
        QVERIFY(scan->assemblyVisible());
        assembly.setVisible(false);
        QVERIFY(!scan->assemblyVisible());

        assembly.activateScan(0, 3);
        QVERIFY(scan->assemblyVisible());
        QVERIFY(assembly.wedgeShape()->isVisible());
        QVERIFY(assembly.elements()->isVisible());
        auto* paths = static_cast<BeamPathObject*>(assembly.scanItem(0, ScanAssembly::PathItem));
        QCOMPARE(paths->selectedBeam, 3);
        assembly.setCurrentLaw(1);
        QCOMPARE(paths->selectedBeam, 1);
        // The selected law's paths; with the beam fan, those of every law at once.
        QVERIFY(scan->lawCount() > 1);
        vtkIdType eachLaw = 0;
        for (int law = 0; law < scan->lawCount(); ++law) {
            assembly.setCurrentLaw(law);
            paths->rebuild();
            QVERIFY(paths->lines()->GetNumberOfCells() > 0);
            eachLaw += paths->lines()->GetNumberOfCells();
        }
        assembly.setCurrentLaw(1);
        assembly.setUseLawValues(true);
        QVERIFY(paths->showAllBeams);
        paths->rebuild();
        QCOMPARE(paths->lines()->GetNumberOfCells(), eachLaw);
        assembly.setUseLawValues(false);
        QVERIFY(!paths->showAllBeams);
        assembly.setDimensionMode(3);
        QCOMPARE(scan->dimensionMode(), 3);
        assembly.setScanParameter(2);
        QCOMPARE(scan->coverageIndex(), 2);
    }

    // Mode 1 measures from the probe to its wedge's reference line on the part's surface,
    // and follows the wedge's width.
    void referenceDistance()
    {
        ProbeNode* probe = openProbe(30.0, 10.0);
        ProbeAssembly assembly(probe->objectName(), m_fileId, false);
        assembly.setDimensionMode(1);
        QVERIFY(assembly.updateIfDirty());
        DimensionSet* set = assembly.dimensionSet();
        const auto expectedEnds = [&] {
            ParamSysLocker locker;
            ProbePlacementNode* beam = probe->beam();
            const double x = beam->positionX.value();
            const double y = beam->positionY.value();
            const double w = probe->wedge()->referencePoint.value().x;
            return QPair<Vector3f, Vector3f>(Vector3f(float(x), 0.0f, float(-y)), Vector3f(float(w), 0.0f, float(-y)));
        };
        const auto checkEnds = [&] {
            const QPair<Vector3f, Vector3f> ends = expectedEnds();
            QVERIFY((ends.first - ends.second).norm() > 1.0f);
            QVERIFY(shown(set, 0));
            QVERIFY(!shown(set, 1));
            Vector3f p;
            Vector3f q;
            set->lineObject(0)->linePoints(DimensionLineObject::DimensionLine, p, q);
            QVERIFY2((p - ends.first).norm() < 1e-3f && (q - ends.second).norm() < 1e-3f,
                     qPrintable(text(p) + QLatin1Char(' ') + text(q)));
        };
        checkEnds();

        // A wedge without width has no line to measure from.
        {
            ParamSysLocker locker(false);
            probe->wedge()->width.setValue(0.0);
        }
        deliverChanges();
        QVERIFY(assembly.isDirty());
        QVERIFY(assembly.updateIfDirty());
        QVERIFY(!shown(set, 0));
        QVERIFY(!shown(set, 1));
    }

    // A wedge of another kind has no reference line: mode 1 shows nothing.
    void noReferenceLine()
    {
        ProbeNode* probe = openProbe(30.0, 10.0);
        {
            ParamSysLocker locker(false);
            probe->wedgeList()->changeElementType(probe->wedgeList()->first(), ZeroAngleWedge::staticClassName());
            ParamSys::commitPending();
        }
        ProbeAssembly assembly(probe->objectName(), m_fileId, false);
        assembly.setDimensionMode(1);
        QVERIFY(assembly.rebuild());
        QVERIFY(!shown(assembly.dimensionSet(), 0));
        QVERIFY(!shown(assembly.dimensionSet(), 1));
    }

    // The display switches reach the wedge and the elements.
    void displayFlags()
    {
        ProbeNode* probe = openProbe();
        ProbeAssembly assembly(probe->objectName(), m_fileId, false);
        assembly.setDisplayFlags(false, false, false, false, false, false, false);
        QVERIFY(!assembly.anyVisible());
        QVERIFY(!assembly.wedgeShape()->isVisible());
        QVERIFY(!assembly.elements()->isVisible());
        assembly.setVisible(true);
        QVERIFY(assembly.anyVisible());
        QVERIFY(assembly.wedgeShape()->isVisible());
        QVERIFY(assembly.elements()->isVisible());
    }
};

QTEST_GUILESS_MAIN(tst_ProbeAssembly)
#include "tst_probeassembly.moc"

// A scan assembly over configurations the model builds: a sectorial sweep on a wedge over
// a plate, and a pair scan of two probes on wedges of their own. What it answers as the
// drawing objects' beam source against the scan's own law table, the caches following
// changes of the tree, the coverage paths, and a probe that loses its wedge.

#include "view3d/scanassembly.h"

#include "base/exception.h"
#include "geometry/raytracer.h"
#include "model/config/partnode.h"
#include "model/config/pathgeometrynode.h"
#include "model/config/probeplacementnode.h"
#include "model/config/probetypes.h"
#include "model/config/scanbeamtables.h"
#include "model/config/scanvariantb.h"
#include "model/config/tests/arrayscansupport.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/config/tests/scantestsupport.h"
#include "model/document/tests/documentfixture.h"
#include "view3d/beamframes.h"
#include "view3d/beampathobject.h"
#include "view3d/lawgeometry.h"
#include "view3d/probereferenceline.h"
#include "view3d/tests/sweepsupport.h"

#include <QtTest>

#include <vtkActor.h>

using namespace documenttest;
using hmi::view3d::BeamFrames;
using hmi::view3d::BeamLawGeometry;
using hmi::view3d::PathPolyline;
using hmi::view3d::ScanAssembly;

namespace {

constexpr double plateThickness = 25.0;

bool finitePath(const PathPolyline& path)
{
    for (const auto& point : path)
        if (!point.point.allFinite() || !std::isfinite(point.cumulativeLength) || !std::isfinite(point.segmentLength))
            return false;
    return true;
}

QString text(const Vector3f& p)
{
    return QStringLiteral("(%1, %2, %3)").arg(double(p.x())).arg(double(p.y())).arg(double(p.z()));
}

bool near(const Vector3f& a, const Vector3f& b, float tolerance)
{
    return (a - b).norm() <= tolerance;
}

// A sectorial sweep of a 16-element array on a 36 degree wedge over a 25 mm steel plate,
// elements 0 to 15 firing, 40 to 70 degrees by 5.
ScanNode* addPlateScan(ConfigNode* config)
{
    ParamSysLocker locker(false);
    sweeptest::setSteelPlate(config, plateThickness);
    ProbeNode* probe = arrayscantest::replaceWithLinearArray(config);
    if (!probe)
        return nullptr;
    arrayscantest::putOnRotatedWedge(probe, 2330.0, 24.0, 14.0, 4.62);
    ScanNode* scan = sweeptest::addSectorialSweep(config, probe, 0, 15);
    if (!scan)
        return nullptr;
    ParamSys::commitPending();
    return scan;
}

// The queued change connections deliver.
void deliverChanges()
{
    ParamSys::commitPending();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class tst_ScanAssembly : public documenttest::Fixture
{
    Q_OBJECT

    QString m_fileId;
    ScanNode* m_scan = nullptr;
    ProbeNode* m_probe = nullptr;

    void makePlate()
    {
        FileNode* file = addFile();
        m_fileId = file->objectName();
        m_scan = addPlateScan(file->config());
        QVERIFY(m_scan);
        ParamSysLocker locker;
        m_probe = m_scan->probeRef().typedTarget();
        QVERIFY(m_probe);
        deliverChanges();
    }

    std::unique_ptr<ScanAssembly> plateAssembly()
    {
        return std::make_unique<ScanAssembly>(m_probe->objectName(), m_scan->entry()->objectName(), m_fileId, false);
    }

    focal::LawTable pathLaws() const
    {
        ParamSysLocker locker;
        hmi::model::WedgeContactGeometry* geometry = hmi::model::pathGeometryOf(*m_scan);
        geometry->refresh();
        return geometry->record()->laws;
    }

private slots:
    // The laws are the scan's own, side by side with its law table: exit points, path
    // lengths, unit directions, every element firing and traced into the part, one
    // element ray per law, and every path the drawing reads finite.
    void lawsOfThePlate()
    {
        makePlate();
        auto assembly = plateAssembly();
        const focal::LawTable laws = pathLaws();
        QCOMPARE(laws.size(), 7);
        QCOMPARE(assembly->lawCount(), laws.size());
        QCOMPARE(assembly->rayCount(), laws.size());
        QVERIFY(!assembly->lawsStale());
        QVERIFY(!assembly->raysStale());
        QCOMPARE(assembly->scanKind(), 0);
        // The stretch cut off the rays' starts: the first law's source to its exit.
        const focal::LawSide& first = laws[0].sides[0];
        QVERIFY(qAbs(assembly->scanValueB() - (first.exitPoint - first.apertureCentre).norm()) < 1e-9);
        // A rotated wedge refracts the beam's edges.
        QVERIFY(!assembly->wedgeFlag());
        for (int i = 0; i < laws.size(); ++i) {
            const BeamLawGeometry law = assembly->lawAt(i);
            const focal::LawSide& side = laws[i].sides[0];
            QCOMPARE(law.exitPoint, hmi::view3d::scenePointOf({side.exitPoint.x(), side.exitPoint.y(), side.exitPoint.z()}));
            QCOMPARE(assembly->lawPathLength(i), side.partPath);
            QVERIFY(qAbs(double(law.direction.norm()) - 1.0) < 1e-6);
            QCOMPARE(law.elements.size(), 16);
            QCOMPARE(assembly->lawFirstActive(i), 0);
            QCOMPARE(assembly->lawLastActive(i), 15);
            QVERIFY(law.focused);
            for (const auto& element : law.elements) {
                QVERIFY(element.active);
                QVERIFY(finitePath(element.ray));
                // From the element through the wedge to its point on the part's surface, and
                // on into the part down to the back wall (no skip layers drawn).
                QVERIFY(element.ray.size() >= 3);
                QVERIFY2(near(element.ray.first().point, element.position, 1e-3f), qPrintable(text(element.ray.first().point)));
                QVERIFY2(near(element.ray[1].point, element.pointA, 1e-3f), qPrintable(text(element.ray[1].point)));
                const Vector3f end = assembly->mapFromWedge(element.ray.last().point, false);
                QVERIFY2(qAbs(double(end.y()) + plateThickness) < 1e-3, qPrintable(text(end)));
                const double run = double((element.ray.last().point - element.ray.first().point).norm());
                QVERIFY(element.ray.last().cumulativeLength >= run - 1e-3);
            }
            QVERIFY(finitePath(assembly->rayAt(i)));
            QVERIFY(assembly->rayAt(i).size() >= 2);
        }
        QCOMPARE(assembly->edgePathCount(), 2);
        QCOMPARE(assembly->fanPathCount(), ScanAssembly::fanRayCount);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(finitePath(assembly->edgePathAt(i)));
            QVERIFY(finitePath(assembly->windowPath(i)));
        }
        for (int i = 0; i < assembly->fanPathCount(); ++i)
            QVERIFY(finitePath(assembly->fanPathAt(i)));
        for (const Vector3f& corner : assembly->coverageCorners())
            QVERIFY(corner.allFinite());
    }

    // An index outside the laws answers 0 for the active range and the delays.
    void outsideTheLaws_data()
    {
        QTest::addColumn<int>("law");
        QTest::addColumn<int>("element");
        QTest::newRow("law -1") << -1 << 0;
        QTest::newRow("law past the end") << 7 << 0;
        QTest::newRow("element -1") << 0 << -1;
        QTest::newRow("element past the end") << 0 << 16;
    }
    void outsideTheLaws()
    {
        makePlate();
        auto assembly = plateAssembly();
        QFETCH(int, law);
        QFETCH(int, element);
        QCOMPARE(assembly->lawCount(), 7);
        if (element == 0) {
            QCOMPARE(assembly->lawFirstActive(law), 0);
            QCOMPARE(assembly->lawLastActive(law), 0);
        }
        QCOMPARE(assembly->lawElementDelay(law, element), 0.0);
    }

    // A change of the tree marks the caches it feeds stale through the queued connections;
    // the next getter reads the change, and a getter without a change rebuilds nothing.
    void cachesFollowTheTree_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("last element") << 0;
        QTest::newRow("wedge velocity") << 1;
    }
    void cachesFollowTheTree()
    {
        makePlate();
        auto assembly = plateAssembly();
        QFETCH(int, change);
        QCOMPARE(assembly->lawLastActive(0), 15);
        QCOMPARE(assembly->lawPathLength(0), pathLaws()[0].sides[0].partPath);
        QVERIFY(!assembly->parametersStale());
        QVERIFY(!assembly->lawsStale());
        deliverChanges();
        QVERIFY(!assembly->lawsStale());
        {
            ParamSysLocker locker(false);
            if (change == 0)
                m_scan->ScanNode::child(53)->setFromVariant(9);
            else
                m_probe->wedge()->velocity.setFromVariant(2700.0);
        }
        deliverChanges();
        QVERIFY(assembly->lawsStale());
        QVERIFY(assembly->parametersStale());
        const focal::LawTable laws = pathLaws();
        QCOMPARE(assembly->lawLastActive(0), change == 0 ? 9 : 15);
        QCOMPARE(assembly->lawPathLength(0), laws[0].sides[0].partPath);
        QCOMPARE(assembly->lawAt(0).exitPoint,
                 hmi::view3d::scenePointOf({laws[0].sides[0].exitPoint.x(), laws[0].sides[0].exitPoint.y(),
                                            laws[0].sides[0].exitPoint.z()}));
    }

    // Reading the probe's values again leaves the laws' element rays to be traced again,
    // not empty.
    void parametersKeepTheRays()
    {
        makePlate();
        auto assembly = plateAssembly();
        QVERIFY(!assembly->lawAt(0).elements.first().ray.isEmpty());
        assembly->invalidateParameters();
        QCOMPARE(assembly->lawPathLength(0), pathLaws()[0].sides[0].partPath);
        QVERIFY(!assembly->lawAt(0).elements.first().ray.isEmpty());
    }

    // The coverage index: the same value keeps the coverage, another makes it again.
    void coverageIndex()
    {
        makePlate();
        auto assembly = plateAssembly();
        assembly->coverageCorners();
        QVERIFY(!assembly->coverageStale());
        assembly->setCoverageIndex(0);
        QVERIFY(!assembly->coverageStale());
        assembly->setCoverageIndex(3);
        QVERIFY(assembly->coverageStale());
        const auto corners = assembly->coverageCorners();
        QVERIFY(!assembly->coverageStale());
        // A spread widens the far edge beyond the aperture.
        QVERIFY((corners[3] - corners[2]).norm() > 0.0f);
    }

    // The fan's rays start along the aperture, the first and the last at its ends, and
    // each edge path starts at law 0's origin; the fan's ends run along the edges.
    void fanAndEdges()
    {
        makePlate();
        auto assembly = plateAssembly();
        assembly->setCoverageIndex(3);
        const BeamLawGeometry law = assembly->lawAt(0);
        QCOMPARE(assembly->fanPathCount(), ScanAssembly::fanRayCount);
        // On a wedge that refracts, every ray of the fan leaves from law 0's origin.
        for (int k = 0; k < ScanAssembly::fanRayCount; ++k)
            QCOMPARE(assembly->fanPathAt(k).first().point, law.origin);
        QCOMPARE(assembly->edgePathCount(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(assembly->edgePathAt(i).first().point, law.origin);
        const auto corners = assembly->coverageCorners();
        // The first fan ray leaves from the far-start corner, the last from the far end.
        QVERIFY2(near(assembly->fanPathAt(0)[1].point, corners[2], 1e-3f), qPrintable(text(corners[2])));
        QVERIFY(near(assembly->fanPathAt(ScanAssembly::fanRayCount - 1)[1].point, corners[3], 1e-3f));
        QVERIFY(near(assembly->edgePathAt(0)[1].point, corners[3], 1e-3f));
        QVERIFY(near(assembly->edgePathAt(1)[1].point, corners[2], 1e-3f));
    }

    // A probe that loses its wedge makes the frame mappings and the dimensions' lookups
    // throw: the update cycle and the visibility log it, hide the dimensions and go on;
    // the caches stay stale to be tried again.
    void probeLosesItsWedge()
    {
        makePlate();
        auto assembly = plateAssembly();
        assembly->setDimensionMode(4);
        assembly->setVisible(true);
        assembly->rebuild();
        QVERIFY(assembly->dimensionSet()->labelActor(0)->GetVisibility());
        {
            ParamSysLocker locker(false);
            m_probe->wedgeList()->removeElement(nullptr);
        }
        deliverChanges();
        assembly->invalidateLaws();
        assembly->invalidateParameters();
        assembly->setVisible(true);
        for (int i = 0; i < ScanAssembly::dimensionCount; ++i)
            QVERIFY(!assembly->dimensionSet()->labelActor(i)->GetVisibility());
        QVERIFY(assembly->rebuild());
        // The probe's values need the wedge: they are read again at the next call.
        QVERIFY(assembly->parametersStale());
        assembly->coverageCorners();
        QVERIFY(assembly->parametersStale());
        for (int i = 0; i < ScanAssembly::dimensionCount; ++i)
            QVERIFY(!assembly->dimensionSet()->labelActor(i)->GetVisibility());
    }

    // A probe the file no longer holds under the assembly's name: the laws of the scan are
    // drawn, the dimensions' lookup fails, is logged and leaves them hidden.
    void probeGone()
    {
        makePlate();
        auto assembly = std::make_unique<ScanAssembly>(QStringLiteral("no-such-probe"), m_scan->entry()->objectName(),
                                                       m_fileId, false);
        assembly->setDimensionMode(4);
        QVERIFY(assembly->rebuild());
        assembly->setVisible(true);
        QVERIFY(assembly->rebuild());
        QCOMPARE(assembly->lawCount(), 7);
        QVERIFY(assembly->parametersStale());
        for (int i = 0; i < ScanAssembly::dimensionCount; ++i)
            QVERIFY(!assembly->dimensionSet()->labelActor(i)->GetVisibility());
    }

    // The sample recording's sectorial scan: its laws, each element's ray and every path
    // the drawing reads, for the scan's probe.
    void sampleConfiguration()
    {
        const QString path = QStringLiteral(SAMPLE_DATA_DIR "/sectorial/plate-sdh.vlcfg");
        QVERIFY2(QFile::exists(path), qPrintable(path));
        FileNode* file = addFile();
        file->load(path, false);
        QString scanName;
        QString probeName;
        focal::LawTable laws;
        {
            ParamSysLocker locker;
            QVERIFY(file->config());
            const QList<Param*> scans = file->config()->scans()->children();
            QVERIFY(!scans.isEmpty());
            ScanNode* scan = scanOf(scans.first());
            QVERIFY(scan);
            scanName = scan->entry()->objectName();
            probeName = scan->probeRef().target()->objectName();
            hmi::model::WedgeContactGeometry* geometry = hmi::model::pathGeometryOf(*scan);
            geometry->refresh();
            laws = geometry->record()->laws;
        }
        QVERIFY(!laws.isEmpty());
        ScanAssembly assembly(probeName, scanName, file->objectName(), false);
        QCOMPARE(assembly.lawCount(), laws.size());
        QCOMPARE(assembly.rayCount(), laws.size());
        for (int i = 0; i < laws.size(); ++i) {
            const BeamLawGeometry law = assembly.lawAt(i);
            QCOMPARE(law.elements.size(), laws[i].sides[0].elements.size());
            QVERIFY(law.exitPoint.allFinite() && law.direction.allFinite());
            for (const auto& element : law.elements) {
                QVERIFY(element.active);
                QVERIFY(element.ray.size() >= 2);
                QVERIFY(finitePath(element.ray));
            }
            QVERIFY(finitePath(assembly.rayAt(i)));
        }
        QCOMPARE(assembly.edgePathCount(), 2);
        QCOMPARE(assembly.fanPathCount(), ScanAssembly::fanRayCount);
        for (int i = 0; i < 2; ++i)
            QVERIFY(finitePath(assembly.edgePathAt(i)) && finitePath(assembly.windowPath(i)));
        for (int i = 0; i < ScanAssembly::fanRayCount; ++i)
            QVERIFY(finitePath(assembly.fanPathAt(i)));
        QVERIFY(finitePath(assembly.normalPath()));
        QVERIFY(assembly.isValid());
    }

    // Without its scan the assembly draws nothing and asks again at every call.
    void scanWithoutLaws()
    {
        makePlate();
        auto assembly = std::make_unique<ScanAssembly>(m_probe->objectName(), QStringLiteral("no-such-scan"), m_fileId, false);
        QCOMPARE(assembly->lawCount(), 0);
        QVERIFY(assembly->lawsStale());
        QCOMPARE(assembly->edgePathCount(), 0);
        QCOMPARE(assembly->fanPathCount(), 0);
        QVERIFY(!assembly->isValid());
        QVERIFY(assembly->rebuild());
    }

    // A pair scan: the second probe's assembly gives the law origins and element positions
    // in its own wedge's frame, the first probe's in the first wedge's.
    void secondProbeFrames()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        ScanNode* scan = nullptr;
        ProbeNode* first = nullptr;
        ProbeNode* second = nullptr;
        {
            ParamSysLocker locker(false);
            scan = scantest::onlyScanOfKind(config, 2);
            QVERIFY(scan);
            first = scantest::addProbe(config, SingleElementProbe::storedClassName);
            second = scantest::addProbe(config, EqualSidedElementProbe::storedClassName);
            scan->modeFlag().setValue(true);
            scan->probeRef().setChildName(first->objectName());
            scan->secondProbeRef().setChildName(second->objectName());
            ParamSys::commitPending();
            for (ProbeNode* probe : {first, second})
                probe->wedge()->velocity.setValue(2700.0);
            second->wedge()->wedgeAngle.setValue(20.0);
            second->beam()->scanOffset.setValue(-30.0);
            ParamSys::commitPending();
        }
        deliverChanges();
        const QString scanName = scan->entry()->objectName();
        ScanAssembly firstRole(first->objectName(), scanName, file->objectName(), false);
        ScanAssembly secondRole(second->objectName(), scanName, file->objectName(), true);
        const BeamFrames frames(file->objectName(), scanName);
        QVERIFY(firstRole.lawCount() > 0);
        QCOMPARE(secondRole.lawCount(), firstRole.lawCount());
        bool moved = false;
        for (int i = 0; i < firstRole.lawCount(); ++i) {
            const Vector3f origin = firstRole.lawAt(i).origin;
            QCOMPARE(firstRole.lawOrigin(i), origin);
            const Vector3f inSecond = frames.mapFirstToSecond(secondRole.lawAt(i).origin);
            QVERIFY2(near(secondRole.lawOrigin(i), inSecond, 1e-4f), qPrintable(text(inSecond)));
            moved = moved || !near(inSecond, secondRole.lawAt(i).origin, 1.0f);
        }
        QVERIFY(moved);
        // A pair with its second probe in use draws the path at normal incidence from law
        // 0's exit, however its parameters were read first.
        QCOMPARE(secondRole.scanKind(), 5);
        for (ScanAssembly* assembly : {&firstRole, &secondRole}) {
            const PathPolyline normal = assembly->normalPath();
            QVERIFY(normal.size() >= 2);
            QVERIFY(finitePath(normal));
            QVERIFY2(near(normal.first().point, assembly->lawAt(0).exitPoint, 1e-3f), qPrintable(text(normal.first().point)));
        }
        for (ScanAssembly* assembly : {&firstRole, &secondRole}) {
            for (int i = 0; i < assembly->lawCount(); ++i)
                QVERIFY(finitePath(assembly->rayAt(i)));
            for (int i = 0; i < assembly->edgePathCount(); ++i)
                QVERIFY(finitePath(assembly->edgePathAt(i)));
            for (int i = 0; i < assembly->fanPathCount(); ++i)
                QVERIFY(finitePath(assembly->fanPathAt(i)));
            QVERIFY(finitePath(assembly->windowPath(0)) && finitePath(assembly->windowPath(1)));
        }
    }

    // A rotated wedge's reference line runs across its width through its reference point;
    // the point of it nearest to an element lies on it, and a wedge without width gives
    // its one end. The other wedge kinds have no line.
    void referenceLine_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("40 wide") << 40.0;
        QTest::newRow("no width") << 0.0;
    }
    void referenceLine()
    {
        QFETCH(double, width);
        makePlate();
        ParamSysLocker locker(false);
        WedgeNode* wedge = m_probe->wedge();
        wedge->width.setValue(width);
        ParamSys::commitPending();
        QCOMPARE(wedge->width.value(), width);
        const auto line = hmi::view3d::probeReferenceLine(*m_probe);
        QVERIFY(line);
        const hmi::param::Point3 w = wedge->referencePoint.value();
        const Vector3f centre = hmi::view3d::scenePointOf({w.x, w.y, w.z});
        QVERIFY(near((line->first + line->second) / 2.0f, centre, 1e-4f));
        QVERIFY(qAbs(double((line->second - line->first).norm()) - width) < 1e-4);
        // Across the width: the scene's third axis.
        QVERIFY(qAbs(double(line->second.z() - line->first.z())) == width);
        const Vector3f element(3.0f, 5.0f, centre.z() + 7.5f);
        const Vector3f foot = hmi::view3d::closestPointOnReferenceLine(element, *line);
        QVERIFY(foot.allFinite());
        if (width == 0.0)
            QCOMPARE(foot, line->first);
        else
            QVERIFY2(near(foot, Vector3f(centre.x(), centre.y(), centre.z() + 7.5f), 1e-4f), qPrintable(text(foot)));
        m_probe->wedgeList()->changeElementType(m_probe->wedgeList()->first(), ZeroAngleWedge::staticClassName());
        ParamSys::commitPending();
        QVERIFY(!hmi::view3d::probeReferenceLine(*m_probe));
    }

    // The selected element's dimensions by the dimension mode on the plate (a linear array
    // on a rotated wedge, a sweep of kind 0): mode 4 measures it to the wedge's reference
    // line and to its point A and labels its ray's end with its path and depth line; the
    // other modes draw none of them. The separations of a pair are never shown here.
    void dimensions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QVector<int>>("shown");
        for (int mode = 0; mode <= 3; ++mode)
            QTest::addRow("mode %d", mode) << mode << QVector<int>();
        QTest::newRow("mode 4") << 4 << QVector<int>{0, 1, 2, 4};
        QTest::newRow("mode 5, no sweep") << 5 << QVector<int>();
    }
    void dimensions()
    {
        QFETCH(int, mode);
        QFETCH(QVector<int>, shown);
        makePlate();
        auto assembly = plateAssembly();
        assembly->setDimensionMode(mode);
        assembly->setVisible(true);
        assembly->rebuild();
        auto* paths = static_cast<hmi::view3d::BeamPathObject*>(assembly->item(ScanAssembly::PathItem));
        QCOMPARE(paths->currentElement(), 7);
        for (int i = 0; i < ScanAssembly::dimensionCount; ++i)
            QVERIFY2(bool(assembly->dimensionSet()->labelActor(i)->GetVisibility()) == shown.contains(i),
                     qPrintable(QString::number(i)));
        if (shown.isEmpty())
            return;
        const BeamLawGeometry law = assembly->lawAt(paths->selectedBeam);
        const auto& element = law.elements[paths->currentElement()];
        QVERIFY2(assembly->dimensionSet()->entryText(1).startsWith(
                     QStringLiteral("Path %1").arg(element.ray.last().cumulativeLength, 0, 'f', 1)),
                 qPrintable(assembly->dimensionSet()->entryText(1)));
        // Element to point A.
        QCOMPARE(assembly->dimensionSet()->entryText(2),
                 QString::number((element.position - element.pointA).norm(), 'f', 2));
    }

    // The objects get their visibility as they apply it, in their slots.
    void visibility()
    {
        makePlate();
        auto assembly = plateAssembly();
        assembly->rebuild();
        assembly->setVisibility(false, true, false, true);
        QVERIFY(assembly->assemblyVisible());
        QVERIFY(!assembly->itemVisible(ScanAssembly::CoverageItem));
        QVERIFY(assembly->itemVisible(ScanAssembly::SurfaceItem));
        QVERIFY(!assembly->itemVisible(ScanAssembly::PointItem));
        QVERIFY(assembly->itemVisible(ScanAssembly::PathItem));
        assembly->setVisibility(false, false, false, false);
        QVERIFY(!assembly->assemblyVisible());
    }

    // The pose goes to every object.
    void poseReachesTheObjects()
    {
        makePlate();
        auto assembly = plateAssembly();
        const Vector3f offset(5.0f, -2.0f, 1.5f);
        const Vector3f angles(0.0f, 30.0f, 0.0f);
        assembly->translateBy(offset);
        assembly->rotateBy(angles);
        QCOMPARE(assembly->position(), offset);
        for (int slot = 0; slot < ScanAssembly::ItemCount; ++slot) {
            QCOMPARE(assembly->item(slot)->position(), offset);
            QCOMPARE(assembly->item(slot)->rotation(), angles);
        }
    }
};

QTEST_GUILESS_MAIN(tst_ScanAssembly)
#include "tst_scanassembly.moc"

// The frames of a scan's beam geometry on configurations the model builds: points placed
// through a rotated, offset wedge and back, the pair scan's second wedge, the frames
// resolved once for a pass against the per-point lookups, a scan or file that is not
// there, a probe without its wedge, and the axis of a curved part.

#include "view3d/beamframes.h"

#include "base/exception.h"
#include "model/config/partnode.h"
#include "model/config/probeplacementnode.h"
#include "model/config/tests/arrayscansupport.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/config/tests/scantestsupport.h"
#include "model/document/tests/documentfixture.h"

#include <QtTest>

using namespace documenttest;
using hmi::view3d::BeamFrames;
using hmi::view3d::ResolvedBeamFrames;

Q_DECLARE_METATYPE(Vector3f)

namespace {

bool near(const Vector3f& a, const Vector3f& b, float tolerance)
{
    return (a - b).norm() <= tolerance;
}

QString text(const Vector3f& p)
{
    return QStringLiteral("(%1, %2, %3)").arg(double(p.x())).arg(double(p.y())).arg(double(p.z()));
}

const QVector<Vector3f> somePoints = {
    {0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}, {-40.0f, 12.5f, -7.25f}, {250.0f, -60.0f, 33.0f}};

} // namespace

class tst_BeamFrames : public documenttest::Fixture
{
    Q_OBJECT

    // A pair scan: a linear array on a rotated wedge placed off the origin and turned,
    // and a second array on a wedge of its own elsewhere.
    ConfigNode* m_config = nullptr;
    ScanNode* m_scan = nullptr;
    QString m_fileId;

    static void placeProbe(ProbeNode* probe, double scanOffset, double indexOffset, double skew)
    {
        ProbePlacementNode* beam = probe->beam();
        beam->scanOffset.setValue(scanOffset);
        beam->indexOffset.setValue(indexOffset);
        beam->skew.setValue(skew);
    }

    void makePairScan()
    {
        FileNode* file = addFile();
        m_fileId = file->objectName();
        m_config = file->config();
        ParamSysLocker locker(false);
        ProbeNode* first = arrayscantest::replaceWithLinearArray(m_config);
        QVERIFY(first);
        arrayscantest::putOnRotatedWedge(first, 2330.0, 40.0, 20.0, 5.0);
        m_scan = commonscantest::addCommonScan(m_config, 1);
        QVERIFY(m_scan);
        ProbeNode* second = scantest::addProbe(m_config, LinearArrayProbe::storedClassName);
        arrayscantest::putOnRotatedWedge(second, 2330.0, 30.0, 15.0, 4.0);
        m_scan->probeRef().setChildName(first->objectName());
        m_scan->secondProbeRef().setChildName(second->objectName());
        placeProbe(first, 12.5, -7.0, 90.0);
        placeProbe(second, -30.0, 4.0, 270.0);
        ParamSys::commitPending();
        QCOMPARE(m_scan->secondProbeRef().target(), second);
    }

private slots:
    // Into the scene and back again, for either probe; the placement really moves points.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("secondProbe");
        QTest::newRow("first probe") << false;
        QTest::newRow("second probe") << true;
    }
    void roundTrip()
    {
        makePairScan();
        QFETCH(bool, secondProbe);
        const BeamFrames frames(m_fileId, m_scan->entry()->objectName());
        bool moved = false;
        for (const Vector3f& p : somePoints) {
            const Vector3f placed = frames.mapFromWedge(p, secondProbe);
            QVERIFY(placed.allFinite());
            moved = moved || !near(placed, p, 1.0f);
            const Vector3f back = frames.mapToWedge(placed, secondProbe);
            QVERIFY2(near(back, p, 1e-4f), qPrintable(text(p) + QStringLiteral(" came back as ") + text(back)));
        }
        QVERIFY2(moved, "the wedge's placement left every point where it was");
    }

    // From the first wedge into the second is the scene point seen from the second wedge.
    void firstToSecond()
    {
        makePairScan();
        const BeamFrames frames(m_fileId, m_scan->entry()->objectName());
        for (const Vector3f& p : somePoints) {
            const Vector3f inSecond = frames.mapFirstToSecond(p);
            QVERIFY(!near(inSecond, p, 1.0f));
            QVERIFY2(near(frames.mapFromWedge(inSecond, true), frames.mapFromWedge(p, false), 1e-4f),
                     qPrintable(text(p)));
            QVERIFY(near(frames.mapToWedge(frames.mapFromWedge(p, false), true), inSecond, 1e-4f));
        }
    }

    // The frames resolved once give what the lookups per point give, bit for bit.
    void resolvedOnceAsPerPoint()
    {
        makePairScan();
        const BeamFrames frames(m_fileId, m_scan->entry()->objectName());
        ParamSysLocker locker;
        ResolvedBeamFrames resolved = frames.resolve();
        QVERIFY(resolved.isBound());
        for (const Vector3f& p : somePoints) {
            for (const bool role : {false, true}) {
                QCOMPARE(resolved.mapFromWedge(p, role), frames.mapFromWedge(p, role));
                QCOMPARE(resolved.mapToWedge(p, role), frames.mapToWedge(p, role));
            }
            QCOMPARE(resolved.mapFirstToSecond(p), frames.mapFirstToSecond(p));
        }
    }

    // Without the file or the scan every mapping gives its input back.
    void nothingToPlace_data()
    {
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<QString>("scanName");
        QTest::newRow("no file") << QStringLiteral("no-such-file") << QString();
        QTest::newRow("no scan") << QString() << QStringLiteral("no-such-scan");
    }
    void nothingToPlace()
    {
        makePairScan();
        QFETCH(QString, fileId);
        QFETCH(QString, scanName);
        const BeamFrames frames(fileId.isEmpty() ? m_fileId : fileId,
                                scanName.isEmpty() ? m_scan->entry()->objectName() : scanName);
        const Vector3f p(1.0f, 2.0f, 3.0f);
        for (const bool role : {false, true}) {
            QCOMPARE(frames.mapFromWedge(p, role), p);
            QCOMPARE(frames.mapToWedge(p, role), p);
        }
        QCOMPARE(frames.mapFirstToSecond(p), p);
        ParamSysLocker locker;
        QVERIFY(!frames.resolve().isBound());
        QCOMPARE(frames.resolve().mapFromWedge(p, true), p);
    }

    // A scan whose probe has lost its wedge: every form throws the no-wedge error, the
    // frames resolved once included.
    void probeWithoutWedge()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        ScanNode* scan = nullptr;
        {
            ParamSysLocker locker(false);
            ProbeNode* probe = arrayscantest::replaceWithLinearArray(config);
            scan = commonscantest::addCommonScan(config, 1);
            scan->probeRef().setChildName(probe->objectName());
            probe->wedgeList()->removeElement(nullptr);
            ParamSys::commitPending();
            QCOMPARE(scan->probeRef().target(), probe);
            QCOMPARE(probe->wedgeList()->elementCount(), 0);
        }
        const BeamFrames frames(file->objectName(), scan->entry()->objectName());
        const Vector3f p(1.0f, 2.0f, 3.0f);
        const auto codeOf = [](const auto& call) {
            try {
                call();
            } catch (const Exception& e) {
                return e.code();
            }
            return -1;
        };
        QCOMPARE(codeOf([&] { frames.mapFromWedge(p, false); }), int(FileError));
        QCOMPARE(codeOf([&] { frames.mapToWedge(p, false); }), int(FileError));
        QCOMPARE(codeOf([&] { frames.mapFirstToSecond(p); }), int(FileError));
        ParamSysLocker locker;
        ResolvedBeamFrames resolved = frames.resolve();
        QVERIFY(resolved.isBound());
        QCOMPARE(codeOf([&] { resolved.mapFromWedge(p, false); }), int(FileError));
        QCOMPARE(codeOf([&] { resolved.mapToWedge(p, false); }), int(FileError));
    }

    void partAxis()
    {
        makePairScan();
        QCOMPARE(hmi::view3d::partAxisDirection(), Vector3f(0.0f, 0.0f, 1.0f));
        QCOMPARE(hmi::view3d::partAxisPoint(m_config->part()), Vector3f(0.0f, -50.0f, 0.0f));
    }
};

QTEST_GUILESS_MAIN(tst_BeamFrames)
#include "tst_beamframes.moc"

// The scan's wave mode (child 13): longitudinal or shear, labelled with the part's
// velocities; shear needs angled wedges, and scans of kinds 2 and 3 keep their wedges
// below the critical angle; its state copy leaves it out.
#include "model/config/probenode.h"
#include "model/config/scancomputeddefinitions.h"
#include "model/config/wedgenode.h"
#include "param/xmlcontext.h"
#include "scantestsupport.h"

using namespace documenttest;
using namespace scantest;

namespace {

ScanNode* firstScan(ConfigNode* config)
{
    return scanOf(config->scans()->children().first());
}

// Gives both probes of the scan a wedge of the class named.
void setWedges(ScanNode* scan, const QString& className)
{
    ParamSysLocker locker(false);
    for (ProbeRef* reference : {static_cast<ProbeRef*>(&scan->probeRef()), static_cast<ProbeRef*>(&scan->secondProbeRef())}) {
        WedgeList* wedges = static_cast<ProbeNode*>(reference->target())->wedgeList();
        wedges->changeElementType(wedges->first(), className);
    }
}

} // namespace

class TestScanWaveMode : public Fixture
{
    Q_OBJECT

private slots:
    // The wave mode (child 13) offers longitudinal and shear waves, labelled with the
    // part's velocities; shear needs wedges with an angle, a missing wedge is no objection.
    void waveModeNeedsAngledWedges_data()
    {
        QTest::addColumn<bool>("withWedges");
        QTest::addColumn<bool>("shearAccepted");
        QTest::newRow("wedges without an angle") << true << false;
        QTest::newRow("no wedges") << false << true;
    }
    void waveModeNeedsAngledWedges()
    {
        QFETCH(bool, withWedges);
        QFETCH(bool, shearAccepted);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = firstScan(config);
        setWedges(scan, ProbeSizedWedge::staticClassName());
        ParamSysLocker locker(false);
        auto* mode = static_cast<WedgeChoiceDefinition*>(scan->child(13));
        if (!withWedges)
            for (ProbeRef* reference : {static_cast<ProbeRef*>(&scan->probeRef()), static_cast<ProbeRef*>(&scan->secondProbeRef())})
                static_cast<ProbeNode*>(reference->target())->wedgeList()->clearElements();
        QVERIFY(mode->accepts(0));
        QCOMPARE(mode->accepts(1), shearAccepted);
        QVERIFY(!mode->accepts(2));
        const NamedValueList values = mode->values(false);
        QCOMPARE(values.size(), 2);
        const auto velocityText = [config](PartDefinitions::Row row) {
            return static_cast<Leaf*>(config->part()->definition(row))->toString();
        };
        QCOMPARE(values.at(0).second.toInt(), 0);
        QVERIFY(values.at(0).first.contains(velocityText(PartDefinitions::LongitudinalVelocity)));
        QCOMPARE(values.at(1).second.toInt(), 1);
        QVERIFY(values.at(1).first.contains(velocityText(PartDefinitions::ShearVelocity)));
        ParamSys::discardPending();
    }

    // Kinds 2 and 3 refuse a wedge whose incidence angle reaches the critical angle of the
    // wave mode (at it within the tolerance as well as above it); kinds 0 and 1 never look.
    // The refracted beam may lie far past the critical angle: shear beams of 45° to 70°
    // through a 2330 m/s wedge into steel all pass. A beam row gives the refracted angle,
    // from which the wedge derives its incidence; an incidence row gives the incidence as
    // an offset from the critical angle.
    void waveModeCriticalAngle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("waveMode");
        QTest::addColumn<bool>("byBeam");
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("verdict");
        const double tolerance = ScanComputedDefinitions::angleTolerance;
        QTest::newRow("45° shear beam") << 2 << 1 << true << 45.0 << 2;
        QTest::newRow("60° shear beam") << 2 << 1 << true << 60.0 << 2;
        QTest::newRow("70° shear beam") << 2 << 1 << true << 70.0 << 2;
        QTest::newRow("70° shear beam, kind 3") << 3 << 1 << true << 70.0 << 2;
        QTest::newRow("shear incidence below") << 2 << 1 << false << -5.0 << 2;
        QTest::newRow("shear incidence at the limit") << 2 << 1 << false << tolerance / 2 << 0;
        QTest::newRow("shear incidence above") << 2 << 1 << false << 5.0 << 0;
        QTest::newRow("longitudinal incidence below") << 2 << 0 << false << -5.0 << 2;
        QTest::newRow("longitudinal incidence above") << 2 << 0 << false << 5.0 << 0;
        QTest::newRow("kind 0, incidence above") << 0 << 1 << false << 5.0 << 2;
    }
    void waveModeCriticalAngle()
    {
        QFETCH(int, kind);
        QFETCH(int, waveMode);
        QFETCH(bool, byBeam);
        QFETCH(double, angle);
        QFETCH(int, verdict);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = kind == 0 ? firstScan(config) : addScan(config, kind);
        ParamSysLocker locker(false);
        // The configuration holds no conventional probe: the scan is pointed at the one it has.
        const QString only = config->probes()->children().first()->objectName();
        scan->probeRef().setChildName(only);
        scan->secondProbeRef().setChildName(only);
        static_cast<Leaf*>(config->part()->definition(PartDefinitions::LongitudinalVelocity))->setFromVariant(5920.0);
        static_cast<Leaf*>(config->part()->definition(PartDefinitions::ShearVelocity))->setFromVariant(3240.0);
        auto* mode = static_cast<WedgeChoiceDefinition*>(scan->child(13));
        auto* wedge = static_cast<ProbeNode*>(scan->probeRef().target())->wedge();
        wedge->velocity.setValue(2330.0);
        wedge->waveMode.setValue(waveMode);
        QVERIFY(mode->setValue(waveMode) || mode->value() == waveMode);
        const double limit = waveMode == 0 ? wedge->criticalAngleL.value() : wedge->criticalAngleS.value();
        if (byBeam) {
            QVERIFY(wedge->refractedAngle.setValue(angle));
            QVERIFY(wedge->wedgeAngle.value() > 0.0 && wedge->wedgeAngle.value() < limit);
        } else {
            wedge->wedgeAngle.setValue(limit + angle);
            QCOMPARE(wedge->wedgeAngle.value(), limit + angle);
        }
        QString message = QStringLiteral("");
        QCOMPARE(mode->checkRange(message), verdict);
        QCOMPARE(message.isEmpty(), verdict != 0);
        QString none;
        QCOMPARE(mode->checkRange(none), verdict);
        QVERIFY(none.isNull());
        ParamSys::discardPending();
    }

    // For a scan of kind 2 whose probe reference has no target, the range check is the
    // leaf's own.
    void waveModeRangeWithoutProbe()
    {
        ConfigNode* config = addFile()->config();
        ScanNode* scan = addScan(config, 2);
        ParamSysLocker locker(false);
        auto* mode = static_cast<WedgeChoiceDefinition*>(scan->child(13));
        scan->probeRef().setValue(QStringLiteral("noSuchProbe"));
        QString message = QStringLiteral("");
        QCOMPARE(mode->checkRange(message), 2);
        QVERIFY(message.isEmpty());
        ParamSys::discardPending();
    }

    // The stored forms keep the wave mode; a copy of the scan's state leaves it out.
    void waveModeXmlLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("withValue");
        QTest::newRow("plain") << int(XmlContext::Plain) << true;
        QTest::newRow("persistent") << int(XmlContext::Persistent) << true;
        QTest::newRow("state copy") << int(XmlContext::StateCopy) << false;
    }
    void waveModeXmlLevels()
    {
        QFETCH(int, level);
        QFETCH(bool, withValue);
        ConfigNode* config = addFile()->config();
        ScanNode* scan = firstScan(config);
        ParamSysLocker locker(false);
        Param* mode = scan->child(13);
        XmlContext context(mode, level);
        const QDomElement element = mode->toXml(context);
        QCOMPARE(element.hasAttribute(QLatin1String(xml::valueAttribute)), withValue);
    }
};

QTEST_GUILESS_MAIN(TestScanWaveMode)
#include "tst_scanwavemode.moc"

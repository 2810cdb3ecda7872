// What a probe's placement and wedge follow: the sources the placement's leaves take and
// let go as the part and the wedge change, the marker the placement carries while it
// rewires, its questions to the encoder setup, and the probe geometry's computed values
// that follow the wedge's contact face.

#include "model/config/encodersetupnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probeplacementnode.h"
#include "model/config/probetypes.h"
#include "model/config/wedgenode.h"
#include "model/document/tests/documentfixture.h"

#include "base/logger.h"

#include <QDomDocument>

#include <cmath>

using namespace documenttest;

namespace {

ConfigNode* newConfig(int shape)
{
    FileNode* file = addFile();
    ParamSysLocker locker(false);
    file->config()->validationMode()->setValue(ConfigStateEnum(0));
    file->config()->part()->shape()->setValue(PartEnum(shape));
    return file->config();
}

ProbeNode* arrayProbe(ConfigNode* config)
{
    ParamSysLocker locker(false);
    auto* probe = dynamic_cast<ProbeNode*>(config->probes()->addElement("pa", LinearArrayProbe::staticClassName()));
    probe->wedgeList()->changeElementType(probe->wedge(), ZeroAngleWedge::staticClassName());
    return probe;
}

void setChildValue(QDomElement& element, const QString& name, double value)
{
    QDomElement child = element.firstChildElement(name);
    if (child.isNull()) {
        child = element.ownerDocument().createElement(name);
        element.appendChild(child);
    }
    child.setAttribute(QStringLiteral("value"), value);
}

// Records, on each change of the leaf it follows, whether the placement carried its
// rewiring marker then and how many children it had.
class MarkerWatch : public Param
{
public:
    MarkerWatch(Param* followed, const ProbePlacementNode* placement)
        : Param(nullptr, QStringLiteral("watch"))
        , m_placement(placement)
    {
        addDependency(followed);
    }
    void dependencyChanged(Param* source) override
    {
        seen << m_placement->isRewiring();
        childCounts << m_placement->childCount();
        Param::dependencyChanged(source);
    }
    const ProbePlacementNode* placement() const { return m_placement; }
    QVector<bool> seen;
    QVector<int> childCounts;

private:
    const ProbePlacementNode* m_placement;
};

} // namespace

class TestPlacementWiring : public Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        Fixture::initTestCase();
    }

    // The offsets follow what their limits read on a curved part: the scan offset the
    // probe's number, elements, wedge and the part's radius; the index offset the part item
    // always, and the radius and contact while it runs along the part. A flat part lets
    // every source of the table go again, the positions' included.
    void offsetsFollowTheirLimits()
    {
        ConfigNode* config = newConfig(1);
        ProbeNode* probe = arrayProbe(config);
        ParamSysLocker locker(false);
        PartNode* part = config->part();
        PartFeature* item = part->currentItem();
        WedgeNode* wedge = probe->wedge();
        ProbePlacementNode* beam = probe->beam();
        item->side.setValue(0);
        const QList<Param*> scanSources{probe->probeNumber(), part->radius(), probe->geometry(), &wedge->length,
                                        &wedge->contactShape};
        for (Param* source : scanSources)
            QVERIFY(beam->scanOffset.dependencies().contains(source));
        for (Param* source : {static_cast<Param*>(&item->kind), static_cast<Param*>(part->radius()),
                              static_cast<Param*>(&wedge->contactShape)})
            QVERIFY(beam->indexOffset.dependencies().contains(source));
        QVERIFY(beam->positionY.stamp().dependencies().contains(part->radius()));

        // Around the part the index offset keeps only the item.
        item->side.setValue(1);
        QVERIFY(beam->indexOffset.dependencies().contains(&item->kind));
        QVERIFY(!beam->indexOffset.dependencies().contains(part->radius()));
        QVERIFY(beam->positionX.stamp().dependencies().contains(part->radius()));

        part->shape()->setValue(PartEnum(0));
        QVERIFY(!beam->positionX.stamp().dependencies().contains(part->radius()));
        QVERIFY(!beam->separation.dependencies().contains(&wedge->contactShape));
        for (Param* source : scanSources)
            QVERIFY(!beam->scanOffset.dependencies().contains(source));
        QVERIFY(!beam->indexOffset.dependencies().contains(&item->kind));
    }

    // While the placement rewires it carries its marker, and only then; a rewiring asked
    // while the placement reads its children waits until the read is over, so the read
    // walks an unchanged list.
    void markerOnlyWhileRewiring()
    {
        ConfigNode* config = newConfig(1);
        ProbeNode* probe = arrayProbe(config);
        ParamSysLocker locker(false);
        ProbePlacementNode* beam = probe->beam();
        config->part()->currentItem()->side.setValue(0);
        const int children = beam->childCount();
        QVERIFY(!beam->isRewiring());
        for (const Param* child : beam->children())
            QVERIFY(child->objectName() != QLatin1String(ProbePlacementNode::rewiringMarkerName));

        // A rewiring that takes a new source invalidates the position it belongs to: along
        // the part the first coordinate is the offset, around it a point of the circle.
        const double r = config->part()->radius()->value();
        beam->scanOffset.setValue(0.25 * r);
        QCOMPARE(beam->positionX.value(), 0.25 * r);
        MarkerWatch positionWatch(&beam->positionX, beam);
        config->part()->currentItem()->side.setValue(1);
        QVERIFY(std::abs(beam->positionX.value() - r * std::sin(0.25)) < 1e-9 * r);
        QVERIFY(positionWatch.seen.contains(true));
        QVERIFY(positionWatch.childCounts.contains(children + 1));
        QVERIFY(!beam->isRewiring());
        QCOMPARE(beam->childCount(), children);

        // The relative mode changes while it is read, so the separation asks for a
        // rewiring; the position has lost a source, so the rewiring has work to do. It
        // runs once every child is read: the skew, read after the mode, already holds
        // its new value then.
        XmlContext context(beam, XmlContext::Persistent);
        QDomElement element = beam->toXml(context);
        setChildValue(element, QStringLiteral("relativeMode"), 1);
        setChildValue(element, QStringLiteral("skew"), 270);
        beam->positionX.stamp().removeDependency(config->part()->radius());
        struct SkewWatch : MarkerWatch
        {
            using MarkerWatch::MarkerWatch;
            void dependencyChanged(Param* source) override
            {
                if (placement()->isRewiring())
                    skews << placement()->skew.value();
                MarkerWatch::dependencyChanged(source);
            }
            QVector<double> skews;
        };
        SkewWatch readWatch(&beam->positionX, beam);
        beam->fromXml(element);
        QCOMPARE(beam->relativeMode.value(), 1);
        QCOMPARE(beam->skew.value(), 270.0);
        QVERIFY(!readWatch.skews.isEmpty());
        for (const double skew : readWatch.skews)
            QCOMPARE(skew, 270.0);
        QVERIFY(beam->positionX.stamp().dependencies().contains(config->part()->radius()));
        QVERIFY(!beam->isRewiring());
        QCOMPARE(beam->childCount(), children);
    }

    // The placement asks the configuration's encoder setup by key.
    void encoderQuestions_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("expected");
        QTest::newRow("mode 2") << int(EncoderSetupDefinitions::Mode) << 2 << false << 2;
        QTest::newRow("mode 0") << int(EncoderSetupDefinitions::Mode) << 0 << false << 0;
        QTest::newRow("auxiliary flag") << int(EncoderSetupDefinitions::AuxiliaryFlag) << 2 << true << 1;
        QTest::newRow("unencoded option") << int(EncoderSetupDefinitions::UnencodedOption) << 0 << false << 0;
        QTest::newRow("a text") << int(EncoderSetupDefinitions::Label) << 1 << false << -1;
        QTest::newRow("beyond the rows") << int(EncoderSetupDefinitions::RowCount) << 1 << false << -1;
        QTest::newRow("negative") << -1 << 1 << false << -1;
    }
    void encoderQuestions()
    {
        QFETCH(int, key);
        QFETCH(int, mode);
        QFETCH(bool, flag);
        QFETCH(int, expected);
        ConfigNode* config = newConfig(0);
        ProbeNode* probe = config->probes()->probe(0);
        ParamSysLocker locker(false);
        EncoderSetupNode* setup = config->encoderSetup();
        setup->mode()->setValue(EncoderModeEnum(mode));
        setup->auxiliaryFlag()->setValue(flag);
        QCOMPARE(probe->beam()->encoderValue(key), expected);
        QCOMPARE(setup->keyedValue(key), expected);
        QCOMPARE(probe->beam()->encoderValue(EncoderSetupDefinitions::FrameCount), setup->frameCount()->value());
    }

    // The six computed element values of the probe's geometry follow the wedge's contact
    // face, also after the wedge was replaced by another kind.
    void geometryFollowsTheContact()
    {
        ConfigNode* config = newConfig(0);
        ProbeNode* probe = arrayProbe(config);
        ParamSysLocker locker(false);
        using G = ProbeGeometryDefinitions;
        const QList<G::Row> rows{G::CentreX, G::CentreY, G::CentreZ, G::SpanPrimary, G::SpanSecondary, G::HasElements};
        for (const G::Row row : rows)
            QVERIFY(probe->geometry()->definition(row)->dependencies().contains(&probe->wedge()->contactShape));
        QVERIFY(!probe->geometry()->definition(G::ElementHeight)->dependencies().contains(&probe->wedge()->contactShape));

        auto* centre = static_cast<DerivedLeaf<double>*>(probe->geometry()->definition(G::CentreX));
        centre->value();
        QVERIFY(!centre->isDirty());
        probe->wedge()->contactShape.setValue(1);
        QVERIFY(centre->isDirty());

        probe->wedgeList()->changeElementType(probe->wedge(), RotatedWedge::staticClassName());
        for (const G::Row row : rows)
            QVERIFY(probe->geometry()->definition(row)->dependencies().contains(&probe->wedge()->contactShape));
    }
};

QTEST_GUILESS_MAIN(TestPlacementWiring)
#include "tst_placementwiring.moc"

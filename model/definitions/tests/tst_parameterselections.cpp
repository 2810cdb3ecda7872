// Parameter classes that read the configuration: the measurement nodes a selection
// offers by the encoder's mode, and the title of a scan's probe use.

#include "model/config/encodersetupnode.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/definitions/parameterclasses.h"
#include "model/document/tests/documentfixture.h"
#include "param/paramref.h"

using namespace documenttest;
using namespace commonscantest;

namespace {

// A measurement node of three groups; each group holds a node of the accepted name
// between two others, so that order and filtering both show.
Param* makeMeasurementNode(Param* parent, const QString& name)
{
    auto* measurement = new Param(parent, name);
    for (const char* group : {"first", "second", "third"}) {
        auto* node = new Param(measurement, QLatin1String(group));
        new Param(node, QStringLiteral("before"));
        new Param(node, QLatin1String(MeasureItemSelection::acceptedName));
        new Param(node, QStringLiteral("after"));
    }
    return measurement;
}

QStringList groupsOf(const QList<Param*>& items)
{
    QStringList groups;
    for (const Param* item : items) {
        if (item->objectName() != QLatin1String(MeasureItemSelection::acceptedName))
            return {QStringLiteral("not accepted: ") + item->objectName()};
        groups << item->parentParam()->objectName();
    }
    return groups;
}

} // namespace

class TestParameterSelections : public Fixture
{
    Q_OBJECT

private slots:
    void measurementItemsByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("mode 0") << 0 << QStringList{"first", "second", "third"};
        QTest::newRow("mode 1") << 1 << QStringList{"first", "second"};
        QTest::newRow("mode 2") << 2 << QStringList{"first", "third"};
    }
    void measurementItemsByMode()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, groups);
        ParamSysLocker locker;
        std::unique_ptr<Param> measurement(makeMeasurementNode(nullptr, QStringLiteral("measurement")));
        QCOMPARE(groupsOf(measurementItems(measurement.get(), mode)), groups);
        QVERIFY(measurementItems(nullptr, mode).isEmpty());
    }

    // Inside a file: the node the parent reference designates and the encoder's mode;
    // no reference above it, no items but an error.
    void selectionFollowsTheEncoderMode()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        auto* holder = new Param(config, QStringLiteral("measurements"));
        makeMeasurementNode(holder, QStringLiteral("results"));
        auto* reference = new ParamRef(holder, QStringLiteral("selected"), holder, false, false);
        reference->setChildName(QStringLiteral("results"));
        QCOMPARE(reference->target()->objectName(), QStringLiteral("results"));
        auto* selection = new MeasureItemSelection(reference, QStringLiteral("selection"));
        QCOMPARE(selection->label(), QStringLiteral("Measurement Selection"));
        QCOMPARE(selection->className(), QStringLiteral("Parameter::MeasureItemSelection"));
        config->encoderSetup()->mode()->setValue(EncoderModeEnum(0));
        QCOMPARE(groupsOf(selection->items()), (QStringList{"first", "second", "third"}));
        config->encoderSetup()->mode()->setValue(EncoderModeEnum(2));
        QCOMPARE(groupsOf(selection->items()), (QStringList{"first", "third"}));
        MeasureItemSelection loose(holder, QStringLiteral("loose"));
        QVERIFY_EXCEPTION_THROWN(loose.items(), ParamNotFoundException);
        ParamSys::discardPending();
    }

    // Pitch-catch while the scan uses its second probe, pulse-echo otherwise.
    void stateTitleFollowsTheSecondProbe()
    {
        ConfigNode* config = addFile()->config();
        ScanNodeCommon* scan = addCommonScan(config, 0);
        ParamSysLocker locker(false);
        ScanProbeUseState state(nullptr, QStringLiteral("probeUse"), scan);
        QCOMPARE(state.className(), QStringLiteral("Parameter::ProbeUseState"));
        scan->modeFlag().setValue(false);
        QCOMPARE(state.stateTitle(), QStringLiteral("Pulse-echo"));
        scan->modeFlag().setValue(true);
        QCOMPARE(state.stateTitle(), QStringLiteral("Pitch-catch"));
        QCOMPARE(ScanProbeUseState::stateTitle(false), QStringLiteral("Pulse-echo"));
        ParamSys::discardPending();
    }
};

QTEST_MAIN(TestParameterSelections)
#include "tst_parameterselections.moc"

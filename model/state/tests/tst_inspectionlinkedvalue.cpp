// The values a view follows from its file's inspection: the chosen end of the probe
// range with its limits, computed again after the end changed; the labelled twin's texts
// and stored value; and a value whose inspection is gone.

#include "model/config/inspectionnode.h"
#include "model/config/probelist.h"
#include "model/config/probetypes.h"
#include "model/document/tests/documentfixture.h"
#include "model/state/inspectionlinkedvalue.h"

#include <limits>

using namespace documenttest;

class TestInspectionLinkedValue : public Fixture
{
    Q_OBJECT

private slots:
    void followsTheChosenEnd_data()
    {
        QTest::addColumn<bool>("useFirstSource");
        QTest::newRow("lower end") << true;
        QTest::newRow("upper end") << false;
    }
    void followsTheChosenEnd()
    {
        QFETCH(bool, useFirstSource);
        FileNode* file = addFile();
        ParamSysLocker locker(false);
        ConfigNode* config = file->config();
        InspectionNode* inspection = config->inspection();
        DerivedLeaf<double>* chosen = useFirstSource ? inspection->probeRangeLow() : inspection->probeRangeHigh();
        auto* linked = new InspectionLinkedValue(config, QStringLiteral("linked"), inspection, useFirstSource);
        auto* labelled = new InspectionLinkedLabelledValue(config, QStringLiteral("labelled"), inspection, useFirstSource);
        QCOMPARE(linked->value(), chosen->value());
        QCOMPARE(linked->minimum(), chosen->minimum());
        QCOMPARE(linked->maximum(), chosen->maximum());
        QCOMPARE(linked->flags(), Param::Flags(0x77));
        QCOMPARE(*labelled->valuePointer(), labelled->value());

        // A single-element probe moves the upper end only.
        const double before = chosen->value();
        auto* single = dynamic_cast<ProbeNode*>(
            config->probes()->addElement(QStringLiteral("single"), SingleElementProbe::staticClassName()));
        QVERIFY(single);
        QCOMPARE(linked->isDirty(), chosen->isDirty());
        QCOMPARE(linked->value(), chosen->value());
        QCOMPARE(labelled->value(), chosen->value());
        QCOMPARE(*labelled->valuePointer(), chosen->value());
        QCOMPARE(chosen->value() != before, !useFirstSource);
        ParamSys::discardPending();
    }

    // The twins and the labelled value have type paths of their own, on the computed
    // double leaf's; the labelled value names the end it follows.
    void namesAndTexts()
    {
        QCOMPARE(InspectionLinkedValue::staticTypeName(),
                 DerivedLeaf<double>::staticTypeName() + QStringLiteral("[model::InspectionLinkedValue]"));
        QCOMPARE(InspectionLinkedValueB::staticTypeName(),
                 DerivedLeaf<double>::staticTypeName() + QStringLiteral("[model::InspectionLinkedValueB]"));
        QCOMPARE(InspectionLinkedLabelledValue::staticTypeName(),
                 InspectionLinkedValueB::staticTypeName() + QStringLiteral("[model::InspectionLinkedLabelledValue]"));
        FileNode* file = addFile();
        ParamSysLocker locker(false);
        InspectionNode* inspection = file->config()->inspection();
        InspectionLinkedLabelledValue low(file->config(), QStringLiteral("low"), inspection, true);
        InspectionLinkedLabelledValue high(file->config(), QStringLiteral("high"), inspection, false);
        QCOMPARE(low.label(), QStringLiteral("Probe range low"));
        QCOMPARE(high.label(), QStringLiteral("Probe range high"));
        QVERIFY(low.infoText() != high.infoText());
        QCOMPARE(parameterUnitText(&low), QStringLiteral("elements"));
        QCOMPARE(low.className(), QStringLiteral("model::InspectionLinkedLabelledValue"));
        ParamSys::discardPending();
    }

    // Once its inspection is gone a value is no longer computed: it keeps its last value,
    // stays due, and its limits are the leaf's own.
    void sourceGone()
    {
        FileNode* file = addFile();
        Param outside(nullptr, QStringLiteral("outside"));
        InspectionLinkedValue* linked = nullptr;
        double last = 0.0;
        {
            ParamSysLocker locker(false);
            InspectionNode* inspection = file->config()->inspection();
            linked = new InspectionLinkedValue(&outside, QStringLiteral("linked"), inspection, true);
            last = linked->value();
            QVERIFY(last > 0.0);
        }
        closeAllFiles();
        ParamSysLocker locker(false);
        QVERIFY(!linked->source());
        linked->invalidate();
        QCOMPARE(linked->value(), last);
        QVERIFY(linked->isDirty());
        QCOMPARE(linked->minimum(), -std::numeric_limits<double>::max());
        QCOMPARE(linked->maximum(), std::numeric_limits<double>::max());
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestInspectionLinkedValue)
#include "tst_inspectionlinkedvalue.moc"

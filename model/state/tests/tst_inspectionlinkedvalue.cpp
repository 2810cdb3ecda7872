// The values a view follows from its file's inspection: the chosen end of the probe
// range with its limits, computed again after the end changed; the labelled twin's texts
// and stored value; and a value whose inspection is gone.

#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/config/inspectionnode.h"
#include "model/config/probelist.h"
#include "model/config/probetypes.h"
#include "model/document/tests/documentfixture.h"
#include "model/state/inspectionlinkedvalue.h"
#include "param/listparam.h"
#include "param/noderef.h"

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

    // A published reference is one read-only element of the file's reference list, named
    // prefix, index and the value's name, that reads the value and goes with it.
    void publishReference()
    {
        FileNode* file = addFile();
        ParamSysLocker locker(false);
        ConfigNode* config = file->config();
        auto* views = new ListParam(config, QStringLiteral("views"));
        auto* linked = new InspectionLinkedValueB(views, QStringLiteral("lowEnd"), config->inspection(), true);
        auto* list = dynamic_cast<ListParam*>(file->child(QLatin1String(FileNode::Names::listChild)));
        QVERIFY(list);
        const int before = list->elementCount();
        const quint64 serial = list->serial();
        const bool published = linked->publishReference(3);
        QCOMPARE(list->elementCount(), before + 1);
        QVERIFY(list->serial() != serial);
        auto* reference = dynamic_cast<NodeRef<double>*>(list->elementNamed(QStringLiteral("reference3lowEnd")));
        QVERIFY(reference);
        QCOMPARE(reference->source(), static_cast<Param*>(linked));
        QCOMPARE(reference->value(), linked->value());
        QVERIFY(!reference->setValue(linked->value() + 1.0));
        QVERIFY(published);
        QVERIFY(!linked->setFromVariant(QVariant(1.0)));
        ParamSys::commitPending();

        views->removeElement(linked);
        ParamSys::commitPending();
        QVERIFY(!list->elementNamed(QStringLiteral("reference3lowEnd")));
    }

    // A file node that is no open file of the files section gets nothing.
    void publishOutsideTheFilesSection()
    {
        Param holder(nullptr, QStringLiteral("holder"));
        ParamSysLocker locker(false);
        auto* file = new FileNode(&holder, QStringLiteral("loose"), QString());
        auto* linked = new InspectionLinkedValueB(file->config(), QStringLiteral("lowEnd"), file->config()->inspection(),
                                                  true);
        auto* list = dynamic_cast<ListParam*>(file->child(QLatin1String(FileNode::Names::listChild)));
        QVERIFY(list);
        const int before = list->elementCount();
        QVERIFY(!linked->publishReference(0));
        QCOMPARE(list->elementCount(), before);
        ParamSys::discardPending();
    }

    // A reference the list refuses (its name is taken, by an earlier publication of the
    // same value and index or by another element) is reported: false and one error line,
    // and the list keeps what it had, unchanged and unstamped, the earlier element
    // still reading its source.
    void refusedReference_data()
    {
        QTest::addColumn<bool>("takenByThisValue");
        QTest::newRow("published twice") << true;
        QTest::newRow("name taken by another element") << false;
    }
    void refusedReference()
    {
        QFETCH(bool, takenByThisValue);
        FileNode* file = addFile();
        ParamSysLocker locker(false);
        ConfigNode* config = file->config();
        auto* linked = new InspectionLinkedValue(config, QStringLiteral("lowEnd"), config->inspection(), true);
        auto* list = dynamic_cast<ListParam*>(file->child(QLatin1String(FileNode::Names::listChild)));
        QVERIFY(list);
        const QString name = QStringLiteral("reference3lowEnd");
        if (takenByThisValue) {
            QVERIFY(linked->publishReference(3));
        } else {
            list->snapshotElements();
            new NodeRef<double>(list, name, config->inspection()->probeRangeHigh(), QString(), true, true);
            list->commitElements();
        }
        ParamSys::commitPending();
        auto* earlier = dynamic_cast<NodeRef<double>*>(list->elementNamed(name));
        QVERIFY(earlier);
        const QList<Param*> elements = list->children();
        const quint64 serial = list->serial();

        setLogLevel(LogError);
        CaptureStream errors(stderr);
        bool published = true;
        try {
            published = linked->publishReference(3);
        } catch (const std::exception&) {
            QFAIL("the refusal left the call");
        }
        const QByteArray log = errors.text();
        setLogLevel(LogCritical);
        QVERIFY(!published);
        QCOMPARE(log.count("ERROR"), 1);
        QCOMPARE(list->children(), elements);
        QCOMPARE(list->serial(), serial);
        QCOMPARE(list->elementNamed(name), static_cast<Param*>(earlier));
        QCOMPARE(earlier->source(),
                 takenByThisValue ? static_cast<Param*>(linked) : config->inspection()->probeRangeHigh());
        ParamSys::discardPending();
        QCOMPARE(list->children(), elements);
    }

    // Offered for editing while active: write protection, which stops the other leaves
    // of its owner, does not stop it.
    void editableWhileActive_data()
    {
        QTest::addColumn<bool>("protectedOwner");
        QTest::newRow("plain") << false;
        QTest::newRow("write-protected") << true;
    }
    void editableWhileActive()
    {
        QFETCH(bool, protectedOwner);
        FileNode* file = addFile();
        ParamSysLocker locker(false);
        ConfigNode* config = file->config();
        auto* owner = new Param(config, QStringLiteral("owner"));
        auto* linked = new InspectionLinkedValue(owner, QStringLiteral("linked"), config->inspection(), false);
        auto* plain = new DoubleLeaf(owner, QStringLiteral("plain"), 1.0);
        ParamSys::commitPending();
        if (protectedOwner)
            owner->setProtectionMode(Param::Protected);
        QVERIFY(linked->isChildActive(nullptr));
        QCOMPARE(plain->isEditable(), !protectedOwner);
        QVERIFY(linked->isEditable());
        ParamSys::discardPending();
    }
};

QTEST_GUILESS_MAIN(TestInspectionLinkedValue)
#include "tst_inspectionlinkedvalue.moc"

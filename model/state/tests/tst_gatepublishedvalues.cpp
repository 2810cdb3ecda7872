// What a gate publishes in its file's measurement pool: the names layouts keep and the
// path texts, the values beside the eighteen (the beam value, the two differences), the
// sources each value follows, a failure that keeps what was made, and the values' going
// with their sources.

#include "cursortestsupport.h"

#include "model/config/probenode.h"
#include "model/config/probetypes.h"
#include "model/document/confignode.h"
#include "model/config/wedgenode.h"
#include "model/definitions/cursordefinitions.h"
#include "model/state/cursorvariants.h"
#include "model/state/gatepublishedvalues.h"
#include "param/noderef.h"

#include "base/exception.h"
#include "base/logger.h"

#include <QtTest>

using namespace cursortest;

namespace {

using Difference = ForwardedDifferenceLeaf<hmi::param::DerivedLeaf<double>>;

const QString gateName = QStringLiteral("Gate7");

ExtendedCursorNode* addGate(Scene& scene, int points = 2, int kind = CursorNode::GateKind)
{
    static int number = 0;
    ParamSysLocker locker;
    auto* gate = new ExtendedCursorNode(scene.worker->itemsA, QStringLiteral("gate%1").arg(++number), -1, kind,
                                        defaultStylePair(), QStringLiteral("view1"));
    gate->pointCount.setCount(uint(points));
    gate->primaryTextLeaf.setValue(gateName);
    return gate;
}

Param* byName(FileNode* file, const QString& name)
{
    ParamSysLocker locker;
    return file->measurementPool()->elementNamed(name);
}

// The source a reference value stands for; null for any other class.
Param* referenced(Param* value)
{
    if (auto* number = dynamic_cast<NodeRef<double>*>(value))
        return number->source();
    if (auto* text = dynamic_cast<NodeRef<QString>*>(value))
        return text->source();
    return nullptr;
}

void moveTo(ExtendedCursorNode* gate, int index, double x, double z)
{
    ParamSysLocker locker;
    CursorUpdateScope scope(*gate, index);
    gate->point(index)->setPosition(x, 0.0, z);
}

ProbeNode* probeOf(Scene& scene)
{
    return static_cast<ProbeNode*>(scene.file->config()->probes()->children().first());
}

} // namespace

class TestGatePublishedValues : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    // Layouts name the values by these suffixes, and tables show the paths: each pinned,
    // with the source each value copies.
    void rows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("source");
        const QString depth = QString(QChar(0x21D3));
        const QString text = depth + QChar(0x22BB);
        const QString along = QString(QChar(0x21D8));
        const QString lateral = QString(QChar(0x21D2));
        QTest::newRow("record depth") << 0 << "_G_Z" << "[G]" + depth << "measurementA/scanZ";
        QTest::newRow("record text") << 1 << "_G_T" << "[G]" + text << "measurementA/legText";
        QTest::newRow("record path") << 2 << "_G_S" << "[G]" + along << "measurementA/pathDistance";
        QTest::newRow("record lateral") << 3 << "_G_X" << "[G]" + lateral << "measurementA/scanX";
        QTest::newRow("level") << 4 << "_L" << " level" << "0/extractionLevel";
        QTest::newRow("start depth") << 5 << "_P0_Z" << ":" + depth + " start" << "0/scanZ";
        QTest::newRow("start text") << 6 << "_P0_T" << ":" + text + " start" << "0/legText";
        QTest::newRow("start path") << 7 << "_P0_S" << ":" + along + " start" << "0/pathDistance";
        QTest::newRow("start lateral") << 8 << "_P0_X" << ":" + lateral + " start" << "0/scanX";
        QTest::newRow("end depth") << 9 << "_P1_Z" << ":" + depth + " end" << "1/scanZ";
        QTest::newRow("end text") << 10 << "_P1_T" << ":" + text + " end" << "1/legText";
        QTest::newRow("end path") << 11 << "_P1_S" << ":" + along + " end" << "1/pathDistance";
        QTest::newRow("end lateral") << 12 << "_P1_X" << ":" + lateral + " end" << "1/scanX";
        QTest::newRow("width") << 13 << "_W" << ":" + along + "width" << "width";
        QTest::newRow("term 1") << 14 << "_T1" << " ratio dB" << "auxiliaryPointA/levelTerms/r";
        QTest::newRow("term 2") << 15 << "_T2" << " scan term" << "auxiliaryPointA/levelTerms/s";
        QTest::newRow("term 3") << 16 << "_T3" << " path count" << "auxiliaryPointA/levelTerms/p";
        QTest::newRow("term 4") << 17 << "_T4" << " term balance" << "auxiliaryPointA/levelTerms/t";
        QTest::newRow("beam value") << 18 << "_B" << " beam value" << "auxiliaryPointA/beamLookupValue";
    }
    void rows()
    {
        QFETCH(int, row);
        QFETCH(QString, suffix);
        QFETCH(QString, path);
        QFETCH(QString, source);
        const GateValueRows rows = gateValueRows();
        QCOMPARE(rows.count, gateValueAlwaysCount + 1);
        QCOMPARE(QString::fromUtf8(rows.rows[row].suffix), suffix);
        Scene scene = makeScene();
        ExtendedCursorNode* gate = addGate(scene);
        PublishedValues values;
        publishGateValues(values, *gate, {false, true});
        Param* value = byName(scene.file, gateName + suffix);
        QVERIFY2(value, qPrintable(poolNames(scene.file).join(QLatin1Char(','))));
        ParamSysLocker locker;
        QCOMPARE(value->label(), gateName + path);
        Param* expected = gate;
        for (const QString& step : source.split(QLatin1Char('/'))) {
            bool index = false;
            const int point = step.toInt(&index);
            expected = index ? gate->point(point) : expected->tryChild(step);
            QVERIFY2(expected, qPrintable(step));
        }
        QCOMPARE(referenced(value), expected);
        QVERIFY(!value->isEditable());
    }

    // Eighteen values, the beam value while the scan's level settings are on, two
    // differences more in a configuration of kind 2: all named after the gate, none twice,
    // the pool sorted by name, each kept in values.
    void counts_data()
    {
        QTest::addColumn<bool>("differences");
        QTest::addColumn<bool>("beamValue");
        QTest::addColumn<int>("count");
        QTest::newRow("plain") << false << false << 18;
        QTest::newRow("beam value") << false << true << 19;
        QTest::newRow("differences") << true << false << 20;
        QTest::newRow("both") << true << true << 21;
    }
    void counts()
    {
        QFETCH(bool, differences);
        QFETCH(bool, beamValue);
        QFETCH(int, count);
        Scene scene = makeScene();
        ExtendedCursorNode* gate = addGate(scene);
        PublishedValues values;
        publishGateValues(values, *gate, {differences, beamValue});
        QCOMPARE(values.size(), count);
        const QStringList names = poolNames(scene.file);
        QCOMPARE(names.size(), count);
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), count);
        for (const QString& name : names)
            QVERIFY2(name.startsWith(gateName), qPrintable(name));
        QCOMPARE(names.contains(gateName + QStringLiteral("_B")), beamValue);
        // Each difference is named as the lateral value it starts from, with the suffix.
        QCOMPARE(names.contains(gateName + QStringLiteral("_P0_X_D")), differences);
        QCOMPARE(names.contains(gateName + QStringLiteral("_G_X_D")), differences);
    }

    // The beam value follows the scan's level settings; the differences come with a
    // configuration of kind 2 (its probes and scans all of the second side).
    void choice()
    {
        Scene scene = makeScene();
        ExtendedCursorNode* gate = addGate(scene);
        ParamSysLocker locker;
        QCOMPARE(gateValueChoice(*gate).beamValue, false);
        scene.values->intMember(ScanValuesRecord::LevelSwitch).setValue(1);
        QCOMPARE(gateValueChoice(*gate).beamValue, true);
        ConfigNode* config = scene.file->config();
        QVERIFY(int(config->configurationKind()->value()) != 2);
        QCOMPARE(gateValueChoice(*gate).differences, false);
        ProbeNode* firstSide = probeOf(scene);
        ProbeNode* secondSide = scantest::addProbe(config, SingleElementProbe::storedClassName);
        scene.scan->probeRef().setChildName(secondSide->objectName());
        config->probes()->snapshotElements();
        config->probes()->removeElement(firstSide);
        config->probes()->commitElements();
        config->scans()->snapshotElements();
        for (Param* element : config->scans()->children()) {
            if (scanOf(element) != scene.scan)
                config->scans()->removeElement(element);
        }
        config->scans()->commitElements();
        ParamSys::commitPending();
        QCOMPARE(int(config->configurationKind()->value()), 2);
        QCOMPARE(gateValueChoice(*gate).differences, true);
    }

    // A difference is its first source less the node's length, and changes with either.
    // The model computes the length of freehand nodes only (a gate's stays 0): the node
    // here is of the freehand kind, so that the second source moves.
    void differencesFollowBothSources()
    {
        Scene scene = makeScene();
        ExtendedCursorNode* gate = addGate(scene, 2, CursorNode::FreehandKind);
        PublishedValues values;
        publishGateValues(values, *gate, {true, false});
        auto* wedge = dynamic_cast<Difference*>(byName(scene.file, gateName + QStringLiteral("_P0_X_D")));
        auto* record = dynamic_cast<Difference*>(byName(scene.file, gateName + QStringLiteral("_G_X_D")));
        QVERIFY(wedge && record);
        ParamSysLocker locker;
        QCOMPARE(wedge->label(), gateWedgeDifferencePath(gateName));
        QCOMPARE(record->label(), gateRecordDifferencePath(gateName));
        WedgeNode* fitted = probeOf(scene)->wedge();
        QCOMPARE(wedge->sourceA(), static_cast<Param*>(&fitted->primaryOffset));
        QCOMPARE(record->sourceB(), static_cast<Param*>(&gate->length));
        Param* lateral = gate->measurementA.scanPoint->source(0);
        QCOMPARE(record->sourceA(), lateral);
        moveTo(gate, 0, 0.5, 1.0);
        moveTo(gate, 1, 0.5, 4.0);
        double before = record->value();
        const double length = gate->length.value();
        QVERIFY(length > 0.0);
        QCOMPARE(wedge->value(), fitted->primaryOffset.value() - length);
        QCOMPARE(before, lateral->toVariant().toDouble() - length);
        // The second source changes.
        moveTo(gate, 1, 0.5, 7.0);
        QVERIFY(gate->length.value() != length);
        QVERIFY(record->value() != before);
        QCOMPARE(record->value(), lateral->toVariant().toDouble() - gate->length.value());
        QCOMPARE(wedge->value(), fitted->primaryOffset.value() - gate->length.value());
        // The first.
        before = record->value();
        gate->measurementA.setPosition(2.5, 0.0, 1.0);
        QVERIFY(record->value() != before);
        QCOMPARE(record->value(), lateral->toVariant().toDouble() - gate->length.value());
    }

    // Removing the wedge takes the wedge's difference out of the pool and nothing else;
    // removing the gate's node takes every value.
    void valuesGoWithTheirSources()
    {
        Scene scene = makeScene();
        ExtendedCursorNode* gate = addGate(scene);
        PublishedValues values;
        publishGateValues(values, *gate, {true, true});
        QCOMPARE(poolNames(scene.file).size(), 21);
        {
            ParamSysLocker locker;
            ProbeNode* probe = probeOf(scene);
            probe->wedgeList()->snapshotElements();
            probe->wedgeList()->removeElement(probe->wedge());
            probe->wedgeList()->commitElements();
        }
        ParamSys::commitPending();
        QStringList names = poolNames(scene.file);
        QCOMPARE(names.size(), 20);
        QVERIFY(!names.contains(gateName + QStringLiteral("_P0_X_D")));
        QVERIFY(names.contains(gateName + QStringLiteral("_G_X_D")));
        QVERIFY(removeCursorNode(scene.worker->itemsA, gate->objectName()));
        ParamSys::commitPending();
        QCOMPARE(poolNames(scene.file), QStringList());
        for (const QPointer<Param>& value : values)
            QVERIFY(!value);
    }

    // A failure ends the making: what was made stays in the pool (committed, in the order
    // made) and in values, and the exception passes on. A gate with one point fails at the
    // end's first value; a scan without a probe fails at the wedge's difference.
    void failureKeepsWhatWasMade_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("differences");
        QTest::addColumn<bool>("withProbe");
        QTest::addColumn<QStringList>("made");
        const QStringList firstNine = {"_G_Z", "_G_T", "_G_S", "_G_X", "_L", "_P0_Z", "_P0_T", "_P0_S", "_P0_X"};
        QTest::newRow("no end") << 1 << false << true << firstNine;
        QTest::newRow("no end, differences") << 1 << true << true << (QStringList{"_P0_X_D", "_G_X_D"} + firstNine);
        QTest::newRow("no probe") << 2 << true << false << QStringList();
    }
    void failureKeepsWhatWasMade()
    {
        QFETCH(int, points);
        QFETCH(bool, differences);
        QFETCH(bool, withProbe);
        QFETCH(QStringList, made);
        Scene scene = makeScene();
        ExtendedCursorNode* gate = addGate(scene, points);
        if (!withProbe) {
            ParamSysLocker locker;
            scene.scan->probeRef().setChildName(QStringLiteral("noSuchProbe"));
        }
        PublishedValues values;
        bool thrown = false;
        try {
            publishGateValues(values, *gate, {differences, false});
        } catch (const Exception&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QStringList expected;
        for (const QString& suffix : made)
            expected << gateName + suffix;
        QCOMPARE(poolNames(scene.file), expected);
        QCOMPARE(values.size(), made.size());
    }
};

QTEST_MAIN(TestGatePublishedValues)
#include "tst_gatepublishedvalues.moc"

// The configuration's kind: what its probes and scans are (0 both sides, 1 the first only,
// 2 the second only), what it keeps without either, and the values it admits.

#include "model/config/tests/scantestsupport.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"

#include "base/logger.h"

#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// Empties the configuration's probe and scan lists, then adds a probe of each given type
// (3 is the single-element probe, whose kind test holds) and a scan of each given kind.
void rebuild(ConfigNode* config, const QVector<int>& probeTypes, const QVector<int>& scanKinds)
{
    // Scans leave before probes, so a configuration being emptied passes through a state with
    // probes only; emptyConfigurationKeepsItsKind() relies on this order.
    for (Param* scan : config->scans()->children())
        config->scans()->removeElement(scan);
    for (Param* probe : config->probes()->children())
        config->probes()->removeElement(probe);
    // Elements are appended in the order given: {3, 1} puts the single-element probe ahead of the
    // other one.
    for (int type : probeTypes)
        config->probes()->appendElement(QLatin1String(scantest::probeClassOfType(type)));
    for (int kind : scanKinds)
        config->scans()->appendElement(scanClassNameForKind(ScanKind(kind)));
}

} // namespace

// Qt Test runs a test slot once for each row of the slot with the same name plus _data. Each row
// adds a file of its own and works on that file's configuration, so lists built for one row do not
// carry over into the next.
class TestConfigurationKind : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set before the model starts, so that the start itself already runs at this log level.
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    void kindOfProbesAndScans_data()
    {
        QTest::addColumn<QVector<int>>("probeTypes");
        QTest::addColumn<QVector<int>>("scanKinds");
        QTest::addColumn<int>("kind");
        QTest::newRow("array probe, array scan") << QVector<int>{1} << QVector<int>{0} << 1;
        QTest::newRow("single-element probe, time-of-flight scan") << QVector<int>{3} << QVector<int>{2} << 2;
        QTest::newRow("single-element probe, pitch-catch scan") << QVector<int>{3} << QVector<int>{3} << 2;
        // With one of the lists empty, the other decides alone: here the probe gives 2, and in the
        // next row the scan gives 1.
        QTest::newRow("single-element probe only") << QVector<int>{3} << QVector<int>{} << 2;
        QTest::newRow("array scan only") << QVector<int>{} << QVector<int>{1} << 1;
        QTest::newRow("second-side probe, first-side scan") << QVector<int>{3} << QVector<int>{0} << 0;
        QTest::newRow("first-side probe, second-side scan") << QVector<int>{1} << QVector<int>{2} << 0;
        // The first probe and the scan agree on the second side; only the later probe of type 1
        // brings in the first. Looking at the first probe alone would give 2 instead of 0.
        QTest::newRow("one of each probe, second-side scan") << QVector<int>{3, 1} << QVector<int>{2} << 0;
        // The counterpart for scans: only the scan of kind 0 is on the first side, so letting the
        // last scan decide would give 2.
        QTest::newRow("second-side scans after a first-side one") << QVector<int>{3} << QVector<int>{0, 2, 3} << 0;
    }
    void kindOfProbesAndScans()
    {
        QFETCH(QVector<int>, probeTypes);
        QFETCH(QVector<int>, scanKinds);
        QFETCH(int, kind);
        ConfigNode* config = documenttest::addFile()->config();
        ParamSysLocker locker(false);
        rebuild(config, probeTypes, scanKinds);
        // Read with no commit after the rebuild, so the kind has to follow the lists while the
        // locker is still held.
        QCOMPARE(int(config->configurationKind()->value()), kind);
    }

    // Without probes and scans there is nothing to classify: the kind stays what it was.
    void emptyConfigurationKeepsItsKind_data()
    {
        QTest::addColumn<QVector<int>>("probeTypes");
        QTest::addColumn<QVector<int>>("scanKinds");
        QTest::addColumn<int>("kind");
        // The kind starts at 0 because probe and scan are on different sides. Once the scan is
        // gone only the first-side probe counts, so what the empty configuration keeps is not this
        // 0.
        QTest::newRow("was 0") << QVector<int>{1} << QVector<int>{2} << 0;
        QTest::newRow("was 1") << QVector<int>{1} << QVector<int>{0} << 1;
        QTest::newRow("was 2") << QVector<int>{3} << QVector<int>{2} << 2;
    }
    void emptyConfigurationKeepsItsKind()
    {
        QFETCH(QVector<int>, probeTypes);
        QFETCH(QVector<int>, scanKinds);
        QFETCH(int, kind);
        ConfigNode* config = documenttest::addFile()->config();
        ParamSysLocker locker(false);
        rebuild(config, probeTypes, scanKinds);
        QCOMPARE(int(config->configurationKind()->value()), kind);
        // The scans go first: what the probes alone make of the kind is what stays.
        rebuild(config, probeTypes, {});
        // Taken from the configuration instead of from the row, because removing the scans may
        // already have changed the kind.
        const int probesAlone = int(config->configurationKind()->value());
        rebuild(config, {}, {});
        // The kind must survive being invalidated with both lists empty, not just the removals.
        config->configurationKind()->invalidate();
        QCOMPARE(int(config->configurationKind()->value()), probesAlone);
    }

    void admitsItsRange_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("admitted");
        // The rows step over both ends of the range 0 to 2: -1 and 3 are the nearest values
        // outside it.
        QTest::newRow("below the minimum") << -1 << false;
        QTest::newRow("minimum") << 0 << true;
        QTest::newRow("inside") << 1 << true;
        QTest::newRow("maximum") << 2 << true;
        QTest::newRow("above the maximum") << 3 << false;
        QTest::newRow("far above") << 1000 << false;
    }
    void admitsItsRange()
    {
        QFETCH(int, value);
        QFETCH(bool, admitted);
        ConfigNode* config = documenttest::addFile()->config();
        ParamSysLocker locker;
        ConfigurationKindLeaf* leaf = config->configurationKind();
        QCOMPARE(leaf->accepts(ConfigFamilyEnum(value)), admitted);
        QString message = QStringLiteral("");
        // checkRange() is not given the row's value. It looks at the leaf of a newly added file,
        // so the result is 2 whether or not the row's value is admitted.
        QCOMPARE(leaf->checkRange(message), 2);
        // This string differs from the C++ type name ConfigurationKindLeaf, so renaming the type
        // must not change it.
        QCOMPARE(leaf->className(), QStringLiteral("ConfigNode::ConfigEnumParam"));
        QCOMPARE(leaf->label(), QStringLiteral("Configuration kind"));
    }
};

QTEST_GUILESS_MAIN(TestConfigurationKind)
#include "tst_configurationkind.moc"

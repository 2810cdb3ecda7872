// The records a run hands the unit, byte by byte: a scan's settings record (plain and in
// a paced run of one scan), the acquisition record the scans fill in turn (a field a scan
// leaves keeps the previous scan's value), and the law records with their channel tables.

#include "model/config/probenode.h"
#include "model/config/scankinds.h"
#include "model/config/tests/commonscantestsupport.h"
#include "model/config/scannode.h"
#include "model/document/tests/documentfixture.h"
#include "model/worker/scanrecords.h"
#include "model/worker/tests/workertestsupport.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace documenttest;
using namespace workertest;

namespace {

// The expected bytes, written field by field at their offsets.
class ExpectedBytes
{
public:
    explicit ExpectedBytes(int size) : m_bytes(size, '\0') {}
    template <typename T>
    ExpectedBytes& at(int offset, T value)
    {
        qToLittleEndian<T>(value, reinterpret_cast<uchar*>(m_bytes.data()) + offset);
        return *this;
    }
    ExpectedBytes& real(int offset, double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, 8);
        return at<quint64>(offset, bits);
    }
    ExpectedBytes& real32(int offset, float value)
    {
        quint32 bits = 0;
        std::memcpy(&bits, &value, 4);
        return at<quint32>(offset, bits);
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The first byte where two records differ, for the failure message; empty when equal.
QString firstDifference(const QByteArray& actual, const QByteArray& expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("%1 bytes, expected %2").arg(actual.size()).arg(expected.size());
    for (int k = 0; k < actual.size(); ++k) {
        if (actual[k] != expected[k])
            return QStringLiteral("byte %1: %2, expected %3; actual %4")
                .arg(k)
                .arg(quint8(actual[k]))
                .arg(quint8(expected[k]))
                .arg(QString::fromLatin1(actual.toHex(' ')));
    }
    return QString();
}

void setChild(const ScanNode* scan, int number, const QVariant& value)
{
    ParamSysLocker locker(false);
    QVERIFY2(scan->child(number)->setFromVariant(value) || scan->child(number)->toVariant() == value,
             qPrintable(scan->child(number)->objectName()));
}

double childNumber(const ScanNode* scan, int number)
{
    ParamSysLocker locker;
    return scan->child(number)->toVariant().toDouble();
}

// A conventional scan added to a new file, its settings chosen to show each field.
ScanNode* conventionalScan(FileNode* file)
{
    ParamSysLocker locker(false);
    ScanListNode* scans = file->config()->scans();
    scans->appendElement(scanClassNameForKind(ScanKind(2)));
    ScanNode* scan = scanOf(scans->children().last());
    // The configuration holds no conventional probe: the scan is pointed at the one it has.
    scan->probeRef().setChildName(file->config()->probes()->children().first()->objectName());
    return scan;
}

FocalLawInput::Element on(double delay)
{
    return {delay, true};
}

FocalLawInput::Element off()
{
    return {0.0, false};
}

quint16 entry(int delay, int bank, bool used)
{
    return quint16(delay | (bank << 12) | (used ? 0x8000 : 0));
}

} // namespace

class TestScanRecords : public Fixture
{
    Q_OBJECT

private slots:
    void settingsRecordOfAScan()
    {
        FileNode* file = addFile();
        const ScanNode* scan = conventionalScan(file);
        const int index = file->config()->scans()->children().size() - 1;
        setChild(scan, 15, 4);
        setChild(scan, 16, 2);
        setChild(scan, 17, 1);
        setChild(scan, 24, -12.125); // a half: upwards, also below zero
        setChild(scan, 25, 2);
        setChild(scan, 28, 0.0625);
        setChild(scan, 29, true);
        setChild(scan, 30, 2.5);
        setChild(scan, 31, false);
        setChild(scan, 34, 40.0);
        setChild(scan, 36, -0.01); // the delay is never above zero
        setChild(scan, 68, 250.0);
        setChild(scan, 69, 125.0);

        // The scan's probe: its pulse width counts in its conventional modes.
        double frequency = 0.0;
        double pulse = 0.0;
        {
            ParamSysLocker locker(false);
            ProbeNode* probe = scan->probeRef().typedTarget();
            QVERIFY(probe);
            probe->definition(ProbeDefinitions::PulseWidth)->setFromVariant(250.0);
            probe->childAs<ValueLeaf<hmi::param::ProbeSettingEnum>>(ProbeDefinitions::ConventionalMode)
                ->setValue(hmi::param::ProbeSettingEnum(1));
            if (probe->intValue(ProbeDefinitions::ConventionalMode) != 0)
                pulse = probe->doubleValue(ProbeDefinitions::PulseWidth) / 1000.0;
            frequency = probe->doubleValue(ProbeDefinitions::Frequency);
            QVERIFY(pulse > 0.0 && frequency > 0.0);
        }
        const double r = childNumber(scan, 12);
        const double c = childNumber(scan, 14);
        const double t = childNumber(scan, 80);
        QVERIFY(r > 0.0 && c > 0.0);
        // The delay (at most zero) lengthens the recorded time.
        const qint32 samples = qint32(((2.0 * 40.0 / c + 0.01) / 0.001) * r + 0.5);
        QVERIFY(samples > 0);
        QCOMPARE(scanSampleCount(*scan), samples);
        const qint32 first = qint32(250.0 / 1000.0 * r + 0.5);
        ExpectedBytes expected(80);
        expected.at<qint32>(0, samples)
            .at<quint32>(4, quint32(index + 1))
            .at<qint32>(8, 4)
            .at<qint32>(12, 2)
            .at<qint32>(16, 1)
            .at<qint32>(20, 2)
            .at<qint32>(24, -1212)
            .at<quint8>(28, 1)
            .at<quint8>(29, 1)
            .at<quint8>(30, 0)
            .at<qint32>(31, 250)
            .at<qint32>(35, 63)
            .real(39, pulse)
            .real(47, t != 0.0 ? (1000.0 / t) / 1000.0 : 0.0)
            .at<qint32>(55, first)
            .at<qint32>(59, first + qint32(125.0 / 1000.0 * r + 0.5))
            .real(63, childNumber(scan, 44) / 1000.0)
            .at<quint8>(71, quint8(qint32(childNumber(scan, 39))))
            .real(72, frequency);
        ScanSettingsRecord record;
        ScanTiming timing;
        timing.mode = 1;
        timing.scanCount = 2;
        QCOMPARE(fillScanSettingsRecord(record, *scan, index, timing), 1.0);
        QCOMPARE(firstDifference(record.toByteArray(), expected.bytes()), QString());
        removeFile(file);
    }

    // A scan that runs alone in a paced run (mode 5): the timing field is the period,
    // the second setting 1, the third the rate divisor, which scales the measured rate
    // when the scan is the only one.
    // The delay (at most zero) starts the recording before the range: the count grows
    // with it and stays positive when the delay exceeds the range's time.
    void sampleCountFollowsTheDelay()
    {
        FileNode* file = addFile();
        const ScanNode* scan = conventionalScan(file);
        setChild(scan, 34, 1.0);
        setChild(scan, 36, 0.0);
        const double r = childNumber(scan, 12);
        const double c = childNumber(scan, 14);
        QVERIFY(r > 0.0 && c > 0.0);
        const qint32 undelayed = scanSampleCount(*scan);
        QCOMPARE(undelayed, qint32((2.0 / c / 0.001) * r + 0.5));
        const double delay = -1.5;
        QVERIFY(-delay > 2.0 / c);
        setChild(scan, 36, delay);
        QCOMPARE(childNumber(scan, 36), delay);
        const qint32 delayed = scanSampleCount(*scan);
        QCOMPARE(delayed, qint32(((2.0 / c + 1.5) / 0.001) * r + 0.5));
        QVERIFY(delayed > undelayed);
    }

    void pacedSingleScan_data()
    {
        QTest::addColumn<double>("period");
        QTest::addColumn<double>("listedLast");
        QTest::addColumn<int>("scanCount");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<double>("rateFactor");
        const double none = std::numeric_limits<double>::quiet_NaN();
        // q = 1000 / 10 = 100 from the scans step, or 1000 / 5 = 200 from the list.
        QTest::newRow("period below q") << 40.0 << none << 1 << 2 << 2.0;
        QTest::newRow("the list's value counts") << 40.0 << 5.0 << 1 << 5 << 5.0;
        QTest::newRow("period above q") << 150.0 << none << 1 << 1 << 1.0;
        QTest::newRow("no period") << -1.0 << none << 1 << 1 << 1.0;
        QTest::newRow("more scans keep the rate") << 40.0 << none << 2 << 2 << 1.0;
    }
    void pacedSingleScan()
    {
        QFETCH(double, period);
        QFETCH(double, listedLast);
        QFETCH(int, scanCount);
        QFETCH(int, divisor);
        QFETCH(double, rateFactor);
        FileNode* file = addFile();
        const ScanNode* scan = conventionalScan(file);
        setChild(scan, 16, 0);
        {
            ParamSysLocker locker(false);
            scan->countSelector().setValue(hmi::param::ScanPresetEnum(0));
        }
        QVERIFY(passesSingleScanTest(*scan));
        ScanTiming timing;
        timing.mode = 5;
        timing.period = period;
        timing.scanCount = scanCount;
        timing.listedLast = listedLast;
        timing.stepValue = 10.0;
        ScanSettingsRecord record;
        QCOMPARE(fillScanSettingsRecord(record, *scan, 0, timing), rateFactor);
        QCOMPARE(record.getReal<double>(47), period / 1000.0);
        QCOMPARE(record.get<qint32>(12), 1);
        QCOMPARE(record.get<qint32>(16), divisor);
        // Not paced: the scan's own timing and settings.
        timing.mode = 1;
        QCOMPARE(fillScanSettingsRecord(record, *scan, 0, timing), 1.0);
        QCOMPARE(record.get<qint32>(12), 0);
        removeFile(file);
    }

    void acquisitionRecordOverTwoScans()
    {
        ScanAcquisitionRecord record = initialAcquisitionRecord();
        QCOMPARE(record.toByteArray(), ExpectedBytes(30).at<qint32>(0, 3).real32(14, 30.0f).real32(18, 0.5f).bytes());

        FileNode* file = addFile();
        const ScanNode* first = conventionalScan(file);
        setChild(first, 17, 2);
        setChild(first, 25, 2);
        const ScanNode* second = conventionalScan(file);
        setChild(second, 17, 1);
        setChild(second, 25, 3);
        fillScanAcquisitionRecord(record, *first, 3, 12.75);
        const qint32 count = qint32(childNumber(first, 43));
        const qint32 points = qint32(childNumber(first, 49));
        QCOMPARE(record.toByteArray(), ExpectedBytes(30)
                                           .at<qint32>(0, 0) // setting 2's code
                                           .at<quint8>(4, 0) // not phased array
                                           .at<qint32>(5, 2)
                                           .at<quint8>(9, quint8(count - 1))
                                           .at<qint32>(10, points)
                                           .real32(14, 30.0f) // kept: no phased-array group
                                           .real32(18, 0.5f)
                                           .at<quint32>(22, 4)
                                           .at<qint32>(26, 12)
                                           .bytes());
        fillScanAcquisitionRecord(record, *second, 4, 12.75);
        QCOMPARE(record.get<qint32>(0), 3);
        QCOMPARE(record.get<qint32>(5), 3);
        QCOMPARE(record.get<quint32>(22), quint32(5));

        // A setting outside its range leaves the field as the scan before set it.
        ScanAcquisitionRecord kept = record;
        {
            ParamSysLocker locker(false);
            second->child(17)->setFromVariant(9);
            second->child(25)->setFromVariant(7);
        }
        if (childNumber(second, 17) == 9.0) {
            fillScanAcquisitionRecord(kept, *second, 4, 12.75);
            QCOMPARE(kept.get<qint32>(0), 3);
        }
        if (childNumber(second, 25) == 7.0) {
            fillScanAcquisitionRecord(kept, *second, 4, 12.75);
            QCOMPARE(kept.get<qint32>(5), 3);
        }
        removeFile(file);
    }

    // Four channels: element numbers wrap on the channels and count the bank; delays in
    // counts (clamped to 4095); a channel used twice takes the later element; a channel
    // that sends and receives on different banks does not send unless banks are checked;
    // one that only sends gives its bank to reception.
    void lawRecords()
    {
        FocalLawInput first;
        first.hasDelay = true;
        first.delay = -26.0;
        first.timingA = 10;
        first.timingB = 20;
        first.timingC = 30.0;
        first.timingD = 40.0;
        first.firstTransmit = 5;
        first.transmit = {on(2000.0), off(), on(50000.0)};
        first.firstReceive = 4;
        first.receive = {on(1000.0), on(1000.0)};
        FocalLawInput second;
        second.transmit = {on(1000.0)};
        second.firstReceive = 4;
        second.receive = {on(1000.0), off(), off(), off(), on(500.0)};

        const QVector<LawChannelRecord> laws = buildLawRecords({first, second}, 4, false, 50.0);
        QCOMPARE(laws.size(), 2);
        LawChannelRecord a;
        a.delay = -3;
        a.sampleOffset = 5;
        a.transmit[1] = entry(200, 1, true);
        a.transmit[3] = entry(4095, 1, true);
        a.receive[0] = entry(50, 1, true);
        a.receive[1] = entry(50, 1, true);
        a.receive[3] = entry(0, 1, false);
        a.activeCount = 2;
        QVERIFY(laws[0] == a);
        LawChannelRecord b;
        b.transmit[0] = entry(100, 0, false);
        b.receive[0] = entry(25, 2, true);
        b.activeCount = 2;
        QVERIFY(laws[1] == b);

        const QVector<LawChannelRecord> checked = buildLawRecords({first, second}, 4, true, 50.0);
        QCOMPARE(checked[1].transmit[0], entry(100, 0, true));
        QCOMPARE(checked[0].receive[3], quint16(0));

        // The unit's form: 140 bytes a law.
        const QByteArray bytes = lawRecordBytes(laws);
        QCOMPARE(bytes.size(), 280);
        ExpectedBytes expected(140);
        expected.at<qint32>(0, -3).at<qint32>(4, 5);
        expected.at<quint16>(8 + 2, entry(200, 1, true)).at<quint16>(8 + 6, entry(4095, 1, true));
        expected.at<quint16>(72, entry(50, 1, true)).at<quint16>(74, entry(50, 1, true));
        expected.at<quint16>(78, entry(0, 1, false)).at<qint32>(136, 2);
        QCOMPARE(bytes.left(140), expected.bytes());

        QVERIFY(buildLawRecords({first}, 0, false, 50.0).isEmpty());
        QVERIFY(buildLawRecords({first}, 33, false, 50.0).isEmpty());
    }

    void singleElementLaw_data()
    {
        QTest::addColumn<bool>("delaySwitch");
        QTest::addColumn<bool>("bankTwo");
        QTest::addColumn<bool>("modeOne");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("bank");
        QTest::newRow("plain") << false << false << false << 0 << 0;
        QTest::newRow("delayed") << true << false << false << 123 << 0;
        QTest::newRow("second bank") << false << true << false << 0 << 2;
        QTest::newRow("mode one") << false << false << true << 0 << 1;
        QTest::newRow("both") << true << true << true << 123 << 3;
    }
    void singleElementLaw()
    {
        QFETCH(bool, delaySwitch);
        QFETCH(bool, bankTwo);
        QFETCH(bool, modeOne);
        QFETCH(int, delay);
        QFETCH(int, bank);
        const LawChannelRecord law = singleElementLawRecord(delaySwitch, 1.234, bankTwo, modeOne);
        LawChannelRecord expected;
        expected.delay = delay;
        expected.transmit[0] = entry(0, 0, true);
        expected.receive[0] = entry(0, bank, true);
        expected.activeCount = 1;
        QVERIFY(law == expected);
    }

    // A conventional scan's law list: its one record, sized to the scan's law count.
    void lawsOfAConventionalScan()
    {
        FileNode* file = addFile();
        ScanNode* scan = conventionalScan(file);
        setChild(scan, 29, true);
        setChild(scan, 30, 2.5);
        const QVector<LawChannelRecord> laws = scanLawRecords(*scan, 16, false);
        QCOMPARE(laws.size(), qint32(childNumber(scan, 61)));
        QVERIFY(!laws.isEmpty());
        QVERIFY(laws[0] == singleElementLawRecord(true, 2.5, false, false));
        removeFile(file);
    }

    // A phased-array scan's laws are delayed by its law corrections, one per law, in
    // steps of the unit; corrections that do not match the laws delay none.
    void lawDelaysFollowTheCorrections_data()
    {
        QTest::addColumn<int>("laws");
        QTest::addColumn<QVector<qint32>>("delays");
        QTest::newRow("one correction per law") << 3 << QVector<qint32>{0, -2, 3};
        QTest::newRow("a law more than corrections") << 4 << QVector<qint32>{0, 0, 0, 0};
    }
    void lawDelaysFollowTheCorrections()
    {
        QFETCH(int, laws);
        QFETCH(QVector<qint32>, delays);
        FileNode* file = addFile();
        auto* scan = commonscantest::addTestScan<0>(file->config(), laws);
        {
            ParamSysLocker locker(false);
            scan->rangeModeB.setValue(hmi::param::ScanCommonEnum(1));
            scan->sampleCount.setValue(100);
            scan->fitScale.setValue(scan->scaleValue().value());
            scan->positionReference.setValue(5.0);
            // Every path is 10 long: the reference maps to sample 50 of 100, so a record
            // k samples away is corrected by k / 100: 0, -20 and 30.
            LawRecordVector list = commonscantest::records(3, 0.0, 10.0);
            const int samples[3] = {50, 50 - 2000, 50 + 3000};
            for (int i = 0; i < list.size(); ++i)
                list[i].intField = samples[i];
            scan->positionRecords.replaceRecords(list);
        }
        QCOMPARE(scanLawDelays(*scan).size(), laws == 3 ? 3 : 0);
        const QVector<LawChannelRecord> records = scanLawRecords(*scan, 16, false);
        QCOMPARE(records.size(), delays.size());
        for (int i = 0; i < records.size(); ++i)
            QCOMPARE(records[i].delay, delays[i]);
        {
            ParamSysLocker locker(false);
            scan->positionRecords.clear();
        }
        removeFile(file);
    }
};

QTEST_GUILESS_MAIN(TestScanRecords)
#include "tst_scanrecords.moc"

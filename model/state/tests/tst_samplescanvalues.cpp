// The values record of the sample recording's scan, loaded from disk as the program opens
// it: the record count, the sample axis and the depth source follow the scan's recorded
// window, and a sample's sound path finds its point on its law's path in the part.

#include "tools/sampledata/platemodel.h"

#include "model/config/partnode.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/valuerecord.h"
#include "model/state/scanvaluesrecord.h"
#include "model/document/tests/documentfixture.h"

#include <cmath>

using namespace documenttest;

namespace {

constexpr double degrees = M_PI / 180.0;

QString sampleFile(const char* suffix)
{
    return QStringLiteral(SAMPLE_DATA_DIR "/sectorial/plate-sdh.") + QLatin1String(suffix);
}

sampledata::PlateSetup plate()
{
    return sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
}

// The sample of the echo of a hole at that depth on the law's own ray.
double echoSample(const sampledata::PlateSetup& setup, const sampledata::FocalLaw& law, double depth)
{
    const sampledata::LawRay ray = sampledata::lawRay(setup, law);
    const double path = depth / std::cos(law.angle * degrees) - setup.holeDiameter / 2.0;
    const double time = 2.0 * (ray.wedgeTime + path / setup.shearVelocity);
    return (time - sampledata::lawWindowStart(setup, law)) * setup.samplingRate;
}

ScanNode* firstScan(FileNode* file)
{
    ParamSysLocker locker;
    return scanOf(file->config()->scans()->children().first());
}

} // namespace

class TestSampleScanValues : public Fixture
{
    Q_OBJECT

private slots:
    // Opened as recording or as configuration, the scan's record holds a record per law,
    // a step per sample period and the recorded window in sound path (half the time of
    // flight at the part's shear velocity); the file's value source maps the trace's
    // ends to the window's ends and back.
    void timingFollowsTheRecordedWindow_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withData");
        QTest::newRow("recording") << sampleFile("vldata") << true;
        QTest::newRow("configuration") << sampleFile("vlcfg") << false;
    }
    void timingFollowsTheRecordedWindow()
    {
        QFETCH(QString, path);
        QFETCH(bool, withData);
        const sampledata::PlateSetup setup = plate();
        FileNode* file = addFile();
        file->load(path, withData);
        ScanNode* scan = firstScan(file);
        ParamSysLocker locker(false);
        ScanValuesRecord* values = ScanValuesRecord::of(scan);
        const auto member = [values](ScanValuesRecord::DoubleMember m) { return values->doubleMember(m).value(); };
        const double c = setup.shearVelocity;
        const double windowTime = (setup.samples - 1) / setup.samplingRate;
        QCOMPARE(values->intMember(ScanValuesRecord::RecordCount).value(), int(sampledata::focalLaws(setup).size()));
        QCOMPARE(values->intMember(ScanValuesRecord::StepCount).value(), setup.samples - 1);
        QVERIFY(qAbs(member(ScanValuesRecord::PathOrigin) - setup.windowStart * c / 2.0) < 1e-9);
        // The range is kept in single precision.
        QVERIFY(qAbs(values->sampleEnd() - (setup.windowStart + windowTime) * c / 2.0) < 1e-4);
        QVERIFY(qAbs(member(ScanValuesRecord::SampleStep) - c / (2.0 * setup.samplingRate)) < 1e-9);
        QVERIFY(qAbs(member(ScanValuesRecord::SamplePeriod) - windowTime) < 1e-5);
        QVERIFY(qAbs(member(ScanValuesRecord::TimeOffset) - setup.windowStart) < 1e-9);
        QVERIFY(qAbs(member(ScanValuesRecord::Velocity) - c) < 1e-12);

        ValueRecordPtr source = makeValueRecord();
        try {
            makeFileValueSource2(source, file->objectName(), scan->entry()->objectName(), false);
        } catch (const Exception& e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY(!source->isEmpty());
        QVERIFY(qAbs(source->valueAt(0.0) - member(ScanValuesRecord::PathOrigin)) < 1e-9);
        QVERIFY(qAbs(source->valueAt(1.0) - values->sampleEnd()) < 1e-9);
        QVERIFY(qAbs(source->valueAt3(30.0) - (30.0 - member(ScanValuesRecord::PathOrigin)) / member(ScanValuesRecord::PathStep))
                < 1e-9);
    }

    // A hole whose centre lies on a law's own ray echoes at 2·(tw + (d / cos β − r) / c):
    // that time's sample, read along the sample axis onto the law's path, is the hole's
    // near side, r before its centre on the ray below the law's exit point.
    void echoSampleLiesOnItsPath_data()
    {
        QTest::addColumn<int>("law");
        QTest::addColumn<double>("depth");
        const sampledata::PlateSetup setup = plate();
        const std::vector<sampledata::FocalLaw> laws = sampledata::focalLaws(setup);
        for (int law : {0, 3, int(laws.size()) - 1})
            for (const double depth : {5.0, 10.0, 15.0, 20.0})
                if (echoSample(setup, laws[size_t(law)], depth) < setup.samples - 1)
                    QTest::addRow("law %d, depth %g", law, depth) << law << depth;
    }
    void echoSampleLiesOnItsPath()
    {
        QFETCH(int, law);
        QFETCH(double, depth);
        const sampledata::PlateSetup setup = plate();
        const sampledata::FocalLaw focal = sampledata::focalLaws(setup).at(size_t(law));
        const double beta = focal.angle * degrees;
        const double radius = setup.holeDiameter / 2.0;
        const double sample = echoSample(setup, focal, depth);
        QVERIFY(sample > 0.0);

        FileNode* file = addFile();
        file->load(sampleFile("vldata"), true);
        ScanNode* scan = firstScan(file);
        ParamSysLocker locker(false);
        ScanValuesRecord* values = ScanValuesRecord::of(scan);
        const QVector<PathPolyline> paths = values->pathList().records();
        const QVector<LawRecord> laws = scan->lawTable().records();
        QCOMPARE(paths.size(), laws.size());
        const PathPolyline& path = paths.at(law);
        // Not a point: the path runs from the exit point down to the back wall.
        QVERIFY(path.size() >= 2);
        QVERIFY(path.last().cumulativeLength - path.first().cumulativeLength > setup.thickness);

        const double distance = values->doubleMember(ScanValuesRecord::PathOrigin).value()
                                + sample * values->doubleMember(ScanValuesRecord::SampleStep).value();
        const std::array<double, 3> point = swapAxes(pointAt(path, distance));
        const double nearSide = depth - radius * std::cos(beta);
        const LawRecord& record = laws.at(law);
        const QString where = QStringLiteral("at (%1, %2), the near side at (%3, %4)")
                                  .arg(point[0])
                                  .arg(point[2])
                                  .arg(record.exitPoint[0] + nearSide * std::tan(beta))
                                  .arg(nearSide);
        // Within a tenth of a millimetre: the sample period is 0.016 mm of sound path.
        QVERIFY2(qAbs(point[2] - nearSide) < 0.1, qPrintable(where));
        QVERIFY2(qAbs(point[0] - (record.exitPoint[0] + nearSide * std::tan(beta))) < 0.1, qPrintable(where));
    }

    // The members follow the scan's settings: a later window, and a slower part.
    void timingFollowsChangesOfTheScan()
    {
        FileNode* file = addFile();
        file->load(sampleFile("vlcfg"), false);
        ScanNode* scan = firstScan(file);
        ParamSysLocker locker(false);
        ScanValuesRecord* values = ScanValuesRecord::of(scan);
        QVERIFY(scan->rangeStart().setValue(12.0));
        QVERIFY(scan->range().setValue(20.0));
        ParamSys::commitPending();
        QCOMPARE(values->doubleMember(ScanValuesRecord::PathOrigin).value(), 12.0);
        QCOMPARE(values->doubleMember(ScanValuesRecord::PathStep).value(), 20.0);
        const int steps = values->intMember(ScanValuesRecord::StepCount).value();
        QVERIFY(steps > 0);
        QVERIFY(qAbs(values->doubleMember(ScanValuesRecord::SampleStep).value() - 20.0 / steps) < 1e-12);
        QVERIFY(qAbs(values->doubleMember(ScanValuesRecord::TimeOffset).value() - 2.0 * 12.0 / 3.24) < 1e-9);

        // A slower part: the laws refract otherwise, and each path still starts at its
        // law's exit point, moved by as much as the closed form of the refraction says.
        const std::vector<sampledata::FocalLaw> laws = sampledata::focalLaws(plate());
        const QVector<LawRecord> before = scan->lawTable().records();
        QCOMPARE(before.size(), int(laws.size()));
        sampledata::PlateSetup slower = plate();
        slower.shearVelocity *= 0.9;
        PartNode* part = file->config()->part();
        QVERIFY(part->childAs<hmi::param::DoubleLeaf>(PartDefinitions::ShearVelocity)->setValue(slower.shearVelocity * 1000.0));
        ParamSys::commitPending();
        QVERIFY(qAbs(values->doubleMember(ScanValuesRecord::Velocity).value() - slower.shearVelocity) < 1e-12);
        const QVector<PathPolyline> paths = values->pathList().records();
        const QVector<LawRecord> after = scan->lawTable().records();
        QCOMPARE(paths.size(), int(laws.size()));
        QCOMPARE(after.size(), int(laws.size()));
        for (int law = 0; law < paths.size(); ++law) {
            QVERIFY(!paths[law].isEmpty());
            const std::array<double, 3> start = swapAxes(pointAt(paths[law], 0.0));
            const double moved = sampledata::lawRay(slower, laws[size_t(law)]).entryX
                                 - sampledata::lawRay(plate(), laws[size_t(law)]).entryX;
            const QString where = QStringLiteral("law %1 starts at %2 mm along, x %3, moved %4 (closed form %5)")
                                      .arg(law)
                                      .arg(paths[law].first().cumulativeLength)
                                      .arg(start[0])
                                      .arg(after[law].exitPoint[0] - before[law].exitPoint[0])
                                      .arg(moved);
            QVERIFY2(paths[law].first().cumulativeLength == 0.0, qPrintable(where));
            QVERIFY2(qAbs(start[0] - after[law].exitPoint[0]) < 1e-3 && qAbs(start[2] - after[law].exitPoint[2]) < 1e-3,
                     qPrintable(where));
            QVERIFY2(qAbs(after[law].exitPoint[0] - before[law].exitPoint[0] - moved) < 1e-3, qPrintable(where));
        }
    }
};

QTEST_GUILESS_MAIN(TestSampleScanValues)
#include "tst_samplescanvalues.moc"

// The A-scan's surface and back-wall lines over the sample recording, opened from disk:
// for the followed cursor's law they stand where the recording's closed forms put the
// wedge interface and the back-wall echo, and a back wall beyond the trace draws no line.

#include "viewtestsupport.h"

#include "views2d/ascanview.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"

#include <QtTest>

#include <cmath>

using namespace viewtest;

namespace {

constexpr double degrees = M_PI / 180.0;

// The trace position (0 the first sample, 1 the last) of a time of flight on a law's
// trace, whose window the recording delays by the law's wedge round trip.
double tracePosition(const sampledata::PlateSetup& setup, const sampledata::FocalLaw& law, double time)
{
    return (time - sampledata::lawWindowStart(setup, law)) * setup.samplingRate / (setup.samples - 1);
}

} // namespace

class TestAScanLines : public QObject
{
    Q_OBJECT

    std::unique_ptr<hmi::model::ReplayUnit> m_unit;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("kdu")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
    }

    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }

    void cleanup() { hmi::model::closeAllFiles(); }

    // The surface at the law's round trip in the wedge, 2·tw (the trace's first sample: the
    // window starts at the exit point); the back wall one leg t / cos β later,
    // 2·(tw + T / (c·cos β)); beyond the trace's end for the steeper laws.
    void linesFollowTheLaw_data()
    {
        QTest::addColumn<int>("law");
        const int laws = int(sampledata::focalLaws(plate()).size());
        for (int law : {0, 1, 3, laws - 1})
            QTest::addRow("law %d", law) << law;
    }
    void linesFollowTheLaw()
    {
        QFETCH(int, law);
        const sampledata::PlateSetup setup = plate();
        const sampledata::FocalLaw focal = sampledata::focalLaws(setup).at(size_t(law));
        const double wedgeTime = sampledata::lawRay(setup, focal).wedgeTime;
        const double surface = tracePosition(setup, focal, 2.0 * wedgeTime);
        const double backWall = tracePosition(
            setup, focal, 2.0 * (wedgeTime + setup.thickness / (setup.shearVelocity * std::cos(focal.angle * degrees))));

        FileNode* file = openFile(runFile("vldata"));
        HostedView hosted(file, hmi::views2d::AScanView::typeCode);
        auto* ascan = static_cast<hmi::views2d::AScanView*>(hosted.view.get());
        QVERIFY(ascan);
        {
            ParamSysLocker locker(false);
            hmi::model::CursorMeasurements* point = ascan->boundCursorNode()->point(0);
            point->setPositionFromView(0, 0);
            point->pathIndex->setValue(law);
        }
        // The cursor's data asked for again, as a move of the cursor asks.
        ascan->requestCursorData();
        ViewLocker locker(ascan);
        const hmi::views2d::AScanState& state = ascan->state();
        const QString where = QStringLiteral("surface %1 (expected %2), back wall %3 (expected %4)")
                                  .arg(state.surfacePosition)
                                  .arg(surface)
                                  .arg(state.backWallPosition)
                                  .arg(backWall);
        QVERIFY2(state.rangeValid, qPrintable(where));
        // Within two samples: the model's wedge times are the recording's to a sample.
        const double tolerance = 2.0 / (setup.samples - 1);
        QVERIFY2(std::abs(state.surfacePosition - surface) < tolerance, qPrintable(where));
        QVERIFY2(std::abs(state.backWallPosition - backWall) < tolerance, qPrintable(where));
        QVERIFY(surface >= 0.0 && surface < 1.0);
    }
};

QTEST_MAIN(TestAScanLines)
#include "tst_ascanlines.moc"

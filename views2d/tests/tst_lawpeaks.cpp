// The strongest sample of each law inside a window of depth: worked cases over three
// small laws (windows inside, across, touching and outside the laws, ties, a window
// turned round, no samples per law, a short buffer), then the scan's own laws, and the
// refusals of a scan without a law list that fits its law count.

#include "../../model/state/tests/cursortestsupport.h"
#include "views2d/lawpeaks.h"

#include <QtTest>

#include <limits>

using namespace cursortest;
using hmi::views2d::LawDepthSpan;
using hmi::views2d::LawPeak;
using hmi::views2d::LawPeaks;

namespace {

// Three laws of five samples: law 0 from depth 0 to 10, law 1 from 5 to 15, law 2 from 20
// to 30. Law 0's largest magnitude comes twice (-7, 7), law 1's too (-9, 9), law 2 is flat.
const QVector<LawDepthSpan> threeLaws{{0, 10}, {5, 15}, {20, 30}};
const QVector<qint16> threeLawSamples{1, -7, 3, 7, 2, 0, 4, -9, 9, 1, 5, 5, 5, 5, 5};

using Expected = QVector<QVector<int>>; // {law, sample, magnitude}

Expected sorted(const LawPeaks& peaks)
{
    Expected rows;
    for (auto it = peaks.cbegin(); it != peaks.cend(); ++it)
        rows.append({it.key(), it->sample, it->magnitude});
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(hmi::views2d::LawDepthSpan)

class TestLawPeaks : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    void workedCases_data()
    {
        constexpr double noNumber = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<QVector<LawDepthSpan>>("laws");
        QTest::addColumn<int>("samplesPerLaw");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<Expected>("peaks");
        const int all = int(threeLawSamples.size());
        QTest::newRow("every law whole, first of equal magnitudes")
            << threeLaws << 5 << all << 0.0 << 30.0 << Expected{{0, 1, 7}, {1, 2, 9}, {2, 0, 5}};
        // Law 0: samples 2 to 3 (4 * 5 / 10, 5 * 6 / 10); law 1: sample 0 to 5 * 1 / 10.
        QTest::newRow("window inside law 0") << threeLaws << 5 << all << 4.0 << 6.0 << Expected{{0, 3, 7}, {1, 0, 0}};
        QTest::newRow("window ending at a law's start, starting at another's end")
            << threeLaws << 5 << all << 10.0 << 20.0 << Expected{{1, 2, 9}};
        QTest::newRow("window below every law") << threeLaws << 5 << all << 31.0 << 40.0 << Expected{};
        QTest::newRow("law of no depth") << QVector<LawDepthSpan>{{7, 7}} << 5 << all << 0.0 << 30.0
                                         << Expected{{0, 1, 7}};
        QTest::newRow("buffer ending inside law 2") << threeLaws << 5 << 12 << 0.0 << 30.0
                                                    << Expected{{0, 1, 7}, {1, 2, 9}, {2, 0, 5}};
        QTest::newRow("buffer ending before law 2") << threeLaws << 5 << 10 << 0.0 << 30.0
                                                    << Expected{{0, 1, 7}, {1, 2, 9}};
        QTest::newRow("start above end") << threeLaws << 5 << all << 6.0 << 4.0 << Expected{};
        QTest::newRow("no samples per law") << threeLaws << 0 << all << 0.0 << 30.0 << Expected{};
        QTest::newRow("window of no number") << threeLaws << 5 << all << noNumber << 30.0 << Expected{};
        QTest::newRow("law of no number") << QVector<LawDepthSpan>{{noNumber, 10}, {5, 15}} << 5 << all << 0.0 << 30.0
                                          << Expected{{1, 2, 9}};
    }

    void workedCases()
    {
        QFETCH(QVector<LawDepthSpan>, laws);
        QFETCH(int, samplesPerLaw);
        QFETCH(int, count);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(Expected, peaks);
        // A copy of only the samples the buffer holds, so that a read past it is caught.
        const QVector<qint16> buffer = threeLawSamples.mid(0, count);
        QCOMPARE(sorted(hmi::views2d::peakPerLaw(laws, samplesPerLaw, buffer.constData(), buffer.size(), start, end)),
                 peaks);
    }

    // The scan's laws and samples per trace: over a window holding every law, each law's
    // peak is the one sample set in its row.
    void theScansLaws()
    {
        Scene scene = makeScene(true, 0);
        int laws = 0;
        int samples = 0;
        {
            ParamSysLocker locker;
            laws = scene.scan->lawTable().recordCount();
            samples = scene.scan->childAs<hmi::model::PointCountLeaf>(40)->value();
        }
        QVERIFY(laws > 1);
        QVERIFY(samples > laws);
        QVector<qint16> buffer(laws * samples, 1);
        for (int k = 0; k < laws; ++k)
            buffer[k * samples + k] = qint16(-100 - k);
        const LawPeaks peaks = hmi::views2d::peakPerLaw(scene.scan, buffer.constData(), buffer.size(), -1e9, 1e9);
        QCOMPARE(peaks.size(), laws);
        for (int k = 0; k < laws; ++k) {
            QCOMPARE(peaks.value(k).sample, k);
            QCOMPARE(peaks.value(k).magnitude, 100 + k);
        }
    }

    // No scan, a scan without laws, and one whose law list is not one record per law.
    void refusesALawListThatDoesNotFit_data()
    {
        QTest::addColumn<int>("scanKind");
        QTest::newRow("no scan") << -1;
        QTest::newRow("scan of kind 2") << 2;
    }

    void refusesALawListThatDoesNotFit()
    {
        QFETCH(int, scanKind);
        Scene scene = makeScene(scanKind >= 0, qMax(scanKind, 0));
        const QVector<qint16> buffer(64, 1);
        try {
            hmi::views2d::peakPerLaw(scene.scan, buffer.constData(), buffer.size(), 0.0, 10.0);
            QFAIL("a law list that does not fit was searched");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 5);
        }
    }
};

QTEST_MAIN(TestLawPeaks)
#include "tst_lawpeaks.moc"

// The gates a plan view takes from the gate cursors of the sample recording's A-scan: the
// record's two gate slots by reference, detection mode, followed-gate switch, level and
// absolute flag; the C-scan's gate follows its gate cursor, and an edit of the gate or a new
// followed gate redraws the view from the event loop; the slice C-scan's picture is the
// recorded frames' peaks inside its gate. Pictures are saved to GRAB_DIR.

#include "gatetestsupport.h"

#include "views2d/ascanview.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/gatecursor.h"
#include "views2d/layers/imagelayers.h"
#include "views2d/linelayouthelper.h"
#include "views2d/slicecscanview.h"
#include "views2d/topendviews.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursorvariants.h"
#include "model/state/viewnode.h"
#include "model/state/viewrolesettings.h"

#include <QImage>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

using namespace viewtest;
using hmi::model::ExtendedCursorNode;

namespace {

void setGateEnds(ExtendedCursorNode* gate, int start, int end)
{
    ParamSysLocker locker(false);
    gate->point(0)->stepIndex->setValue(start);
    gate->point(1)->stepIndex->setValue(end);
}

// Per shown position and law, the strongest magnitude of the recorded frame's samples from
// first to last (both included), as the picture's lines lay them out; the extreme code
// -32768 has no magnitude of its own. Empty when a frame is missing.
QVector<int> gatePeaks(FileNode* file, int positions, int first, int last)
{
    const int laws = lawCount();
    const int samples = plate().samples;
    QVector<int> peaks;
    for (int k = 0; k < positions; ++k) {
        const QVector<qint16> frame = storedFrame(file, k);
        if (frame.size() != laws * samples)
            return {};
        for (int law = 0; law < laws; ++law) {
            int best = 0;
            for (int s = first; s <= last; ++s) {
                const qint16 v = frame[law * samples + s];
                if (v != -32768)
                    best = std::max(best, std::abs(int(v)));
            }
            peaks << best;
        }
    }
    return peaks;
}

QVector<int> magnitudes(const QVector<qint16>& values)
{
    QVector<int> out;
    out.reserve(values.size());
    for (qint16 v : values)
        out << std::abs(int(v));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(viewtest::GateSetting)
Q_DECLARE_METATYPE(hmi::views2d::GateSlot)

class TestLineLayoutHelper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
    }
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void init() { m_rows.beginRow(); }
    void cleanup()
    {
        m_rows.endRow();
        QCoreApplication::processEvents();
    }

    // The first gate is the second reference's, the second gate the followed cursor's; a
    // reference without a gate gives start, end, level 0, flag off and first crossing, and
    // only the first gate's present flag is written. Levels are percent of full scale,
    // rounded half up. Both view kinds that follow gates take them the same way.
    void gatesOfTheRecord_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("withSecondary");
        QTest::addColumn<GateSetting>("secondary");
        QTest::addColumn<bool>("withFollowed");
        QTest::addColumn<GateSetting>("followed");
        QTest::addColumn<bool>("followedGateMode");
        QTest::addColumn<GateSlot>("first");
        QTest::addColumn<GateSlot>("second");
        auto slot = [](bool present, int start, int end, int level, int mode, bool absolute) {
            GateSlot s;
            s.present = present;
            s.start = start;
            s.end = end;
            s.level = qint16(level);
            s.mode = mode;
            s.absolute = absolute;
            return s;
        };
        const GateSetting none;
        const GateSlot absentFirst = slot(false, 0, 0, 0, 1, false);
        // The record's second slot is marked present before the step: the step leaves it.
        const GateSlot absentSecond = slot(true, 0, 0, 0, 1, false);
        for (int code : {7, 19, 25}) {
            const QByteArray kind = code == 7 ? "C-scan: " : code == 19 ? "line C-scan: " : "slice C-scan: ";
            QTest::newRow(kind + "no gates") << code << false << none << false << none << true << absentFirst
                                             << absentSecond;
            QTest::newRow(kind + "followed gate, peak")
                << code << false << none << true << GateSetting{100, 220, 50.0, 0, false} << true << absentFirst
                << slot(true, 100, 220, 8189, 0, false);
            QTest::newRow(kind + "both gates")
                << code << true << GateSetting{12, 40, 20.0, 1, true} << true << GateSetting{100, 220, 50.0, 0, false}
                << true << slot(true, 12, 40, 3275, 1, true) << slot(true, 100, 220, 8189, 0, false);
        }
        QTest::newRow("second reference only") << 7 << true << GateSetting{12, 40, -50.0, 0, false} << false << none
                                               << true << slot(true, 12, 40, -8188, 0, false) << absentSecond;
        QTest::newRow("followed crossing gate, switch on")
            << 7 << false << none << true << GateSetting{5, 9, 30.0, 1, true} << true << absentFirst
            << slot(true, 5, 9, 4913, 1, true);
        QTest::newRow("followed crossing gate, switch off: peak")
            << 7 << false << none << true << GateSetting{5, 9, 30.0, 1, true} << false << absentFirst
            << slot(true, 5, 9, 4913, 0, true);
        QTest::newRow("switch off leaves the second reference's crossing")
            << 7 << true << GateSetting{5, 9, 30.0, 1, false} << true << GateSetting{100, 220, 50.0, 1, false}
            << false << slot(true, 5, 9, 4913, 1, false) << slot(true, 100, 220, 8189, 0, false);
        QTest::newRow("negative half rounds up") << 7 << true << GateSetting{1, 2, -50.0, 0, false} << true
                                                 << GateSetting{3, 4, 50.0, 0, false} << true
                                                 << slot(true, 1, 2, -8188, 0, false) << slot(true, 3, 4, 8189, 0, false);
    }
    void gatesOfTheRecord()
    {
        QFETCH(int, code);
        QFETCH(bool, withSecondary);
        QFETCH(GateSetting, secondary);
        QFETCH(bool, withFollowed);
        QFETCH(GateSetting, followed);
        QFETCH(bool, followedGateMode);
        QFETCH(GateSlot, first);
        QFETCH(GateSlot, second);

        FileNode* file = m_rows.open(runFile("vldata"));
        HostedView ascan(file, AScanView::typeCode, QSize(400, 200), 0);
        HostedView view(file, code, QSize(200, 100));
        QVERIFY(ascan.view && view.view);
        ExtendedCursorNode* secondaryGate = withSecondary ? addGate(*ascan.view, secondary) : nullptr;
        ExtendedCursorNode* followedGate = withFollowed ? addGate(*ascan.view, followed) : nullptr;
        QVERIFY(!withSecondary || secondaryGate);
        QVERIFY(!withFollowed || followedGate);
        refer(*view.view, secondaryGate, followedGate, followedGateMode);
        if (QTest::currentTestFailed())
            return;

        DataLayoutRecord record;
        // What the step must overwrite, and the second gate's present flag it must keep.
        record.firstGate = {true, 7, 7, 7, 7, 7, true};
        record.secondGate = {true, 7, 7, 7, 7, 7, true};
        view.view->readDataLayout(record);
        QCOMPARE(record.firstGate.present, first.present);
        QCOMPARE(record.firstGate.start, first.start);
        QCOMPARE(record.firstGate.end, first.end);
        QCOMPARE(record.firstGate.level, first.level);
        QCOMPARE(record.firstGate.mode, first.mode);
        QCOMPARE(record.firstGate.absolute, first.absolute);
        QCOMPARE(record.secondGate.present, second.present);
        QCOMPARE(record.secondGate.start, second.start);
        QCOMPARE(record.secondGate.end, second.end);
        QCOMPARE(record.secondGate.level, second.level);
        QCOMPARE(record.secondGate.mode, second.mode);
        QCOMPARE(record.secondGate.absolute, second.absolute);
        // The centres stay the caller's.
        QCOMPARE(record.firstGate.centre, 7);
        QCOMPARE(record.secondGate.centre, 7);
    }

    // The C-scan gates each law over its followed gate cursor's samples (ends included). An
    // edit of the gate reaches the view from the event loop, not from inside the edit; so
    // does a newly followed gate, whose edits are then followed instead of the old one's.
    void cScanFollowsItsGate()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        HostedView ascan(file, AScanView::typeCode, QSize(400, 200), 0);
        HostedView view(file, CScanView::typeCode, QSize(200, 100));
        auto* cscan = dynamic_cast<CScanView*>(view.view.get());
        QVERIFY(ascan.view && cscan);
        const int samples = plate().samples;
        ExtendedCursorNode* gate = addGate(*ascan.view, GateSetting{100, 219, 40.0, 0, false});
        ExtendedCursorNode* other = addGate(*ascan.view, GateSetting{300, 349, 40.0, 0, false});
        QVERIFY(gate && other);
        // Without a followed gate: the scan's data window or the whole trace.
        cscan->refresh();
        QVERIFY(cscan->gateEnd() - cscan->gateFirst() > 120);

        refer(*cscan, nullptr, gate, true);
        QTRY_COMPARE(cscan->gateFirst(), 100);
        QCOMPARE(cscan->gateEnd(), 220);

        setGateEnds(gate, 150, 199);
        QCOMPARE(cscan->gateFirst(), 100); // queued: nothing yet
        QTRY_COMPARE(cscan->gateFirst(), 150);
        QCOMPARE(cscan->gateEnd(), 200);

        refer(*cscan, nullptr, other, true);
        QTRY_COMPARE(cscan->gateFirst(), 300);
        QCOMPARE(cscan->gateEnd(), 350);
        setGateEnds(other, 310, 359);
        QTRY_COMPARE(cscan->gateFirst(), 310);
        QCOMPARE(cscan->gateEnd(), 360);
        // The gate no longer followed moves nothing.
        setGateEnds(gate, 20, 29);
        QTest::qWait(50);
        QCOMPARE(cscan->gateFirst(), 310);
        // A gate past the trace is held to it.
        setGateEnds(other, samples - 10, samples + 40);
        QTRY_COMPARE(cscan->gateFirst(), samples - 10);
        QCOMPARE(cscan->gateEnd(), samples);
    }

    // The slice C-scan shows, for each shown position of its cursor's row and each law, the
    // strongest sample of the recorded frame inside its followed gate (ends included), in
    // the palette colour of that value; a gate moved redraws it over the new samples.
    void sliceCScanShowsTheGatePeaks()
    {
        FileNode* file = m_rows.open(runFile("vldata"));
        const int laws = lawCount();
        const int positions = plate().positions;
        const int samples = plate().samples;
        HostedView ascan(file, AScanView::typeCode, QSize(400, 200), 0);
        DrawnView slice(file, SliceCScanView::typeCode, 2 * positions, 4 * laws);
        auto* view = dynamic_cast<SliceCScanView*>(slice.view.get());
        QVERIFY(ascan.view && view);
        QVERIFY(slice.showWindow(0, positions));
        const int first = samples / 4;
        const int last = 3 * samples / 4;
        ExtendedCursorNode* gate = addGate(*ascan.view, GateSetting{first, last, 40.0, 0, false});
        QVERIFY(gate);
        refer(*view, nullptr, gate, true);

        const QVector<int> expected = gatePeaks(file, positions, first, last);
        QCOMPARE(expected.size(), positions * laws);
        const QVector<qint16> plan = slice.draw(positions * laws);
        slice.saveGrab(QStringLiteral("slice-cscan-gated"));
        QCOMPARE(view->usedGate().first, first);
        QCOMPARE(view->usedGate().end, last + 1);
        QCOMPARE(magnitudes(plan), expected);
        // The gate spans the holes' echoes: the picture is not noise alone.
        const int noise = int(10 * plate().noise * 32767);
        QVERIFY(std::count_if(expected.begin(), expected.end(), [&](int v) { return v > noise; }) > laws);

        // Each pixel shows its position's and law's value in the palette's colour.
        const QVector<int> pixels = slice.pixelValues();
        const int width = 2 * positions;
        QCOMPARE(pixels.size(), width * 4 * laws);
        {
            ViewLocker locker(view);
            ViewImage& image = view->image();
            image.painter->lock();
            const QImage picture = image.painter->frontImage()->copy();
            image.painter->unlock();
            for (int law = 0; law < laws; ++law) {
                for (int k = 0; k < positions; k += 5) {
                    const QPoint at = laidOutAt(*view, 2 * k + 1, 4 * law + 2, laws);
                    QCOMPARE(at, QPoint(k, law));
                    const int value = plan[k * laws + law];
                    QCOMPARE(pixels[(4 * law + 2) * width + 2 * k + 1], value);
                    QCOMPARE(picture.pixel(2 * k + 1, 4 * law + 2) | 0xff000000u,
                             image.colourTable[amplitudeColourIndex(qint16(value))] | 0xff000000u);
                }
            }
        }

        // A narrower gate: the next picture comes from the event loop over its samples.
        setGateEnds(gate, first + 10, first + 40);
        const QVector<int> narrower = gatePeaks(file, positions, first + 10, first + 40);
        QVERIFY(narrower != expected);
        QVERIFY(QTest::qWaitFor([&] { return magnitudes(slice.held()) == narrower; }, flowTimeoutMs));
        QCOMPARE(view->usedGate().end, first + 41);
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};

QTEST_MAIN(TestLineLayoutHelper)
#include "tst_linelayouthelper.moc"

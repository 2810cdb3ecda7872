// The law charts on the sample recording of a sectorial plate, made by their codes as the
// view factory makes them: per law, the strongest sample of the law's samples in the
// interval of the scan's law-range group the chart follows (a path or a depth) and where it
// lies, read apart from the views from the stored frame; the trace and the position curve
// through those points; the markers of the group's window; the metal-path record and
// rulers in each geometry mode; nothing but the background across the laws' other
// orientations. Each picture is saved to GRAB_DIR.

#include "viewtestsupport.h"

#include "views2d/lawamplitudeviews.h"
#include "views2d/lawmetalpathview.h"

#include "base/unitlabels.h"
#include "model/config/scannode.h"
#include "model/config/scannodecommon.h"
#include "model/palettes/palettestore.h"
#include "model/state/viewnode.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace viewtest;

namespace {

// The data window the rows turn on: a third of the A-scan from its third, detection level
// 3000 counts.
struct Window
{
    bool on = false;
    int start = 0;
    int width = 0;
    int level = 3000;
};

Window windowOf(bool on)
{
    const int n = plate().samples;
    return Window{on, n / 3, n / 3, 3000};
}

// The scan's data window as given; false when the scan took another.
bool setDataWindow(FileNode* file, const Window& window)
{
    ParamSysLocker locker;
    auto* scan = dynamic_cast<hmi::model::ScanNode*>(file->config()->scans()->children().first());
    if (!scan)
        return false;
    scan->dataWindowStart().setValue(window.start);
    scan->dataWindowWidth().setValue(window.width);
    scan->dataWindowCentre().setValue(window.start + window.width / 2);
    scan->dataWindowLevel().setValue(window.level);
    scan->dataWindowFlag().setValue(window.on);
    return scan->dataWindowStart().value() == window.start && scan->dataWindowWidth().value() == window.width
        && scan->dataWindowCentre().value() == window.start + window.width / 2
        && scan->dataWindowLevel().value() == window.level && scan->dataWindowFlag().value() == window.on;
}

// What the charts follow of the scan: a law-range group's geometry mode, interval and laws,
// and the window drawn over it (the position window's centre and half width in mm, the
// level window's in per cent of full screen, the third range's half width and level).
struct Group
{
    int mode = 1;
    double start = 0.0;
    double width = 0.0;
    int firstLaw = 0;
    int count = 0;
    double centre = 0.0;
    double halfWidth = 0.0;
    double levelCentre = 50.0;
    double levelHalfWidth = 10.0;
    double level = 60.0;
};

// The shared path's origin the fixture gives the scan (mode 1 counts from its whole part).
constexpr double modeValue = 0.0;

hmi::model::ScanNodeCommon* commonScan(FileNode* file)
{
    return dynamic_cast<hmi::model::ScanNodeCommon*>(file->config()->scans()->children().first());
}

// The group on each of the scan's three law-range groups (the third over the same
// interval); false when a value did not read back. In the depth modes a group holds its
// interval between the depths its laws' paths reach: held (when asked) says what the
// group took.
bool setGroups(FileNode* file, const Group& group, Group* held = nullptr)
{
    ParamSysLocker locker;
    hmi::model::ScanNodeCommon* scan = commonScan(file);
    if (!scan)
        return false;
    using Enum = hmi::param::ScanCommonEnum;
    scan->pathOffset.setValue(modeValue);
    scan->rangeModeA.setValue(Enum(group.mode));
    scan->rangeModeB.setValue(Enum(group.mode));
    scan->thirdRange().rangeCMode.setValue(group.mode);
    bool same = scan->rangeModeA.modeValue() == group.mode && scan->rangeModeB.modeValue() == group.mode
        && scan->thirdRange().rangeCMode.value() == group.mode && scan->pathOffset.value() == modeValue;
    for (hmi::model::LawRangeGroup* range : {&scan->rangeA, &scan->rangeB, &scan->rangeC}) {
        range->start.setValue(group.start);
        range->length.setValue(group.width);
        range->first.setValue(group.firstLaw);
        range->count.setValue(group.count);
        same = same && range->first.value() == group.firstLaw && range->count.value() == group.count
            && range->start.value() == group.start && range->length.value() == group.width;
    }
    if (held) {
        *held = group;
        held->start = scan->rangeB.start.value();
        held->width = scan->rangeB.length.value();
    }
    scan->positionReference.setValue(group.centre);
    scan->positionTolerance.setValue(group.halfWidth);
    scan->referenceLevel().setValue(group.levelCentre);
    scan->levelTolerance.setValue(group.levelHalfWidth * 0.75);
    scan->thirdRange().levelA.setValue(group.levelHalfWidth);
    scan->thirdRange().levelB.setValue(group.level);
    return same && scan->positionReference.value() == group.centre
        && scan->positionTolerance.value() == group.halfWidth && scan->referenceLevel().value() == group.levelCentre
        && scan->levelTolerance.value() == group.levelHalfWidth * 0.75
        && scan->thirdRange().levelA.value() == group.levelHalfWidth && scan->thirdRange().levelB.value() == group.level;
}

QVector<hmi::model::BeamOutlineRecord> beamTable(FileNode* file)
{
    ParamSysLocker locker;
    hmi::model::ScanNodeCommon* scan = commonScan(file);
    scan->beamTable().refresh();
    return scan->beamTable().first();
}

// The value-axis rows the amplitude charts' markers may cover.
QSet<int> markerRowsOf(const LawAmplitudeRecord& record)
{
    QSet<int> rows;
    for (const ChartMarkerLine& line : windowMarkerLines(record.valuePixels, record.windowCentre, record.windowHalfWidth)
             + levelMarkerLines(record.valuePixels, record.level, false))
        rows << line.position;
    return rows;
}

struct Chart : HostedView
{
    Chart(FileNode* file, int code, int orientation = -1)
        : HostedView(file, code, QSize(8 * lawCount() + 1, 121), orientation)
    {
    }
    LineChartViewBase* chart() const { return dynamic_cast<LineChartViewBase*>(view.get()); }

    // Asks for the picture and waits until a result of one value per law was drawn.
    bool drawn()
    {
        view->refresh();
        return QTest::qWaitFor(
            [&] {
                ViewLocker locker(view.get());
                const LineChartLayout* layout = chart()->chartLayout();
                return layout && layout->values.size() == lawCount() && !view->worker()->heldResults().isEmpty();
            },
            flowTimeoutMs);
    }
    LineChartLayout layout()
    {
        ViewLocker locker(view.get());
        return *chart()->chartLayout();
    }
    QImage picture()
    {
        ViewLocker locker(view.get());
        PainterContext* context = view->image().painter.get();
        context->lock();
        const QImage front = context->frontImage()->copy();
        context->unlock();
        return front;
    }
    void saveGrab(const QString& name)
    {
        QVERIFY(QDir().mkpath(QStringLiteral(GRAB_DIR)));
        QVERIFY(picture().save(QStringLiteral(GRAB_DIR "/%1.png").arg(name)));
    }
};

QRgb opaque(QRgb colour)
{
    return colour | 0xff000000u;
}

} // namespace

class TestLawCharts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        hmi::model::loadPaletteDirectory(QStringLiteral(":/palettes"), true);
    }
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void init() { m_file.beginRow(); }
    void cleanup()
    {
        m_file.endRow();
        QCoreApplication::processEvents();
    }

    // Per law, the samples of the followed group's interval (a path in geometry mode 1, a
    // depth in mode 0) over the group's laws (every law for the type-44 chart): the ends of
    // each law's list lie within a sample step of the interval's ends along the law's path
    // in the beam table; a law outside the laws charted has none. Each law's value is the
    // strongest sample of its list in the stored frame (by magnitude), at the position the
    // chart keeps; the amplitude charts draw their trace through each law's value, the
    // metal-path charts their curve through each position.
    void peaksOfTheFrame_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("mode");
        for (int code : {43, 44, 45, 46})
            QTest::addRow("%d, geometry mode 1", code) << code << 1;
    }
    void peaksOfTheFrame()
    {
        QFETCH(int, code);
        QFETCH(int, mode);
        FileNode* file = m_file.open(runFile("vldata"));
        QVERIFY(setDataWindow(file, windowOf(false)));
        const int laws = lawCount();
        // Laws 1 to 4; path 10 to 20 mm.
        const Group group{mode, 10.0, 10.0, 1, 4};
        QVERIFY(setGroups(file, group));
        Chart hosted(file, code);
        QVERIFY(hosted.chart());
        QVERIFY(hosted.drawn());
        hosted.saveGrab(QStringLiteral("lawchart-%1-mode-%2").arg(code).arg(mode));

        const int n = plate().samples;
        const QVector<hmi::model::BeamOutlineRecord> beams = beamTable(file);
        QCOMPARE(beams.size(), laws);
        DataLayoutRecord layout;
        hosted.view->readDataLayout(layout);
        QCOMPARE(layout.gateTables.size(), laws);
        const QVector<qint16> frame = storedFrame(file, 0);
        QCOMPARE(frame.size(), laws * n);
        const LineChartLayout chart = hosted.layout();
        QCOMPARE(chart.positions.size(), laws);
        const bool everyLaw = code == LawAmplitudeViewB::typeCode;
        for (int law = 0; law < laws; ++law) {
            const QVector<int>& list = layout.gateTables[law];
            const bool charted = everyLaw || (law >= group.firstLaw && law < group.firstLaw + group.count);
            QCOMPARE(list.isEmpty(), !charted);
            if (!charted)
                continue;
            // Where sample s of the law lies along the group's axis.
            const double* near = &beams[law].values[hmi::model::BeamOutlineRecord::NearZ - 2];
            const double* far = &beams[law].values[hmi::model::BeamOutlineRecord::FarZ - 2];
            const double length = std::hypot(far[0] - near[0], far[2] - near[2]);
            const double step = mode == 1 ? length / n : std::abs(far[2] - near[2]) / n;
            auto along = [&](int sample) {
                const double share = double(sample - law * n) / n;
                return mode == 1 ? share * length : near[2] + share * (far[2] - near[2]);
            };
            const QString where = QStringLiteral("law %1: samples %2 to %3").arg(law).arg(list.first() - law * n).arg(
                list.last() - law * n);
            QVERIFY2(std::abs(along(list.first()) - group.start) <= step, qPrintable(where));
            QVERIFY2(std::abs(along(list.last()) - (group.start + group.width)) <= step, qPrintable(where));

            int strongest = 0;
            for (int index : list)
                if (frame[index] != -32768)
                    strongest = std::max(strongest, std::abs(int(frame[index])));
            const int value = chart.values[law];
            const int position = chart.positions[law];
            const QString peak = where + QStringLiteral(", %1 at %2, strongest %3").arg(value).arg(position).arg(strongest);
            QVERIFY2(position >= list.first() && position <= list.last(), qPrintable(peak));
            QVERIFY2(frame[position] == value && std::abs(value) == strongest, qPrintable(peak));
        }

        const QImage picture = hosted.picture();
        ViewImage& image = hosted.view->image();
        if (auto* amplitude = dynamic_cast<LawAmplitudeView*>(hosted.view.get())) {
            const LawAmplitudeRecord record = amplitude->record();
            QCOMPARE(record.valuePixels.size(), image.lastCode - image.firstCode + 1);
            const QSet<int> markerRows = markerRowsOf(record);
            for (int law = 0; law < laws; ++law) {
                if (layout.gateTables[law].isEmpty())
                    continue;
                const int row = record.valuePixels[record.stepOf(chart.values[law])];
                // The markers are drawn over the trace.
                if (markerRows.contains(row))
                    continue;
                QCOMPARE(opaque(picture.pixel(chart.lawColumn(law), row)), opaque(image.aScanColour));
            }
        } else {
            auto* path = dynamic_cast<LawMetalPathView*>(hosted.view.get());
            QVERIFY(path);
            const LawPathRecord record = path->record();
            QCOMPARE(record.firstSamples.size(), laws);
            for (int law = 0; law < laws; ++law) {
                const QVector<int>& list = layout.gateTables[law];
                QCOMPARE(record.firstSamples[law], list.isEmpty() ? -1 : list.first() - law * n);
                QCOMPARE(record.lastSamples[law], list.isEmpty() ? -1 : list.last() - law * n);
            }
            const QList<QPolygon> curves =
                lawPositionCurves(chart, record.firstSamples, record.lastSamples, picture.height());
            QCOMPARE(curves.size(), 1);
            QCOMPARE(curves.first().size(), group.count);
            for (const QPoint& point : curves.first())
                QCOMPARE(opaque(picture.pixel(point)), opaque(image.envelopeColour));
        }
    }

    // The depth modes on the laws of the sample's scan (its beam table), through the view
    // base: depths 5 to 10 mm meet each law at its own samples, each end within a sample
    // step of that depth along the law's path. Every law stops short of 30 mm: with the
    // intersection (option 0) no law has samples to 30, with the union (option 1) each
    // runs to its last sample.
    void depthIntervalOnTheLaws_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<double>("end");
        QTest::newRow("intersection, 5 to 10") << 0 << 10.0;
        QTest::newRow("union, 5 to 10") << 1 << 10.0;
        QTest::newRow("intersection, 5 to 30") << 0 << 30.0;
        QTest::newRow("union, 5 to 30") << 1 << 30.0;
    }
    void depthIntervalOnTheLaws()
    {
        QFETCH(int, option);
        QFETCH(double, end);
        FileNode* file = m_file.open(runFile("vldata"));
        const int laws = lawCount();
        const int n = plate().samples;
        hmi::model::LawChartSettings settings;
        {
            ParamSysLocker locker;
            QVERIFY(hmi::model::readLawChartSettings(*commonScan(file), hmi::model::LawChartGroup::Position, settings));
        }
        QCOMPARE(settings.laws.size(), laws);
        settings.geometryMode = 0;
        settings.option = option;
        settings.intervalStart = 5.0;
        settings.intervalWidth = end - 5.0;
        DataLayoutRecord record;
        record.lineCount = laws;
        record.stride = n;
        LineChartViewBase::lawSampleIndices(record, settings, 0, laws - 1);
        QCOMPARE(record.gateTables.size(), laws);
        const QVector<hmi::model::BeamOutlineRecord> beams = beamTable(file);
        for (int law = 0; law < laws; ++law) {
            const double* near = &beams[law].values[hmi::model::BeamOutlineRecord::NearZ - 2];
            const double* far = &beams[law].values[hmi::model::BeamOutlineRecord::FarZ - 2];
            const double step = std::abs(far[2] - near[2]) / n;
            const auto depth = [&](int index) { return near[2] + double(index - law * n) / n * (far[2] - near[2]); };
            const QVector<int>& list = record.gateTables[law];
            const bool reaches = far[2] >= end;
            const QString where = QStringLiteral("law %1 to depth %2").arg(law).arg(far[2]);
            QVERIFY2(list.isEmpty() == (!reaches && option == 0), qPrintable(where));
            if (list.isEmpty())
                continue;
            QVERIFY2(std::abs(depth(list.first()) - 5.0) <= step, qPrintable(where));
            if (reaches)
                QVERIFY2(std::abs(depth(list.last()) - end) <= step, qPrintable(where));
            else
                QCOMPARE(list.last(), law * n + n - 1);
        }
    }

    // The metal-path record by the geometry mode: the interval in the path pair in mode 1,
    // else in the depth pair with the law window in the other; the window around its
    // centre; the rulers' metal-path axis a depth axis outside mode 1. In the depth modes
    // the group keeps the depths asked for, which the sample's laws reach, and the laws
    // have samples there. A change of the group reaches the record without another view.
    void pathRecordModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("orientation");
        for (int mode : {0, 1, 2})
            for (int orientation : {0, 2})
                QTest::addRow("mode %d, orientation %d", mode, orientation) << mode << orientation;
    }
    void pathRecordModes()
    {
        QFETCH(int, mode);
        QFETCH(int, orientation);
        FileNode* file = m_file.open(runFile("vldata"));
        Group group;
        QVERIFY(setGroups(file, Group{mode, 6.0, 4.0, 2, 5, 8.0, 1.5}, &group));
        const double s = group.start;
        const double e = group.start + group.width;
        Chart hosted(file, LawMetalPathView::typeCode, orientation);
        auto* path = dynamic_cast<LawMetalPathView*>(hosted.view.get());
        QVERIFY(path);
        LawPathRecord record = path->record();
        QCOMPARE(record.geometryMode, mode);
        QCOMPARE(record.lawOrPathLow, mode == 1 ? s : 2.0);
        QCOMPARE(record.lawOrPathHigh, mode == 1 ? e : 5.0);
        QCOMPARE(record.pathLow, mode == 1 ? 0.0 : s);
        QCOMPARE(record.pathHigh, mode == 1 ? 0.0 : e);
        QCOMPARE(record.intervalLow(), s);
        QCOMPARE(record.intervalHigh(), e);
        QCOMPARE(record.windowStart, 6.5);
        QCOMPARE(record.windowCentre, 8.0);
        QCOMPARE(record.windowEnd, 9.5);
        QCOMPARE(s, 6.0);
        QCOMPARE(e, 10.0);
        if (mode != 1) {
            QVERIFY(hosted.drawn());
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const QList<int> firsts = path->record().firstSamples;
                    return std::any_of(firsts.cbegin(), firsts.cend(), [](int sample) { return sample >= 0; });
                },
                flowTimeoutMs));
        }

        const int pathAxis = orientation == 0 ? hosted.view->verticalAxisStyle().kind()
                                              : hosted.view->horizontalAxisStyle().kind();
        const int lawAxis = orientation == 0 ? hosted.view->horizontalAxisStyle().kind()
                                             : hosted.view->verticalAxisStyle().kind();
        QCOMPARE(pathAxis, int(mode == 1 ? hmi::model::StyleKind::MetalPathAxis : hmi::model::StyleKind::ZAxis));
        QCOMPARE(lawAxis, int(hmi::model::StyleKind::FocalLawAxis));
        // The sample's laws are beam angles: their ruler shows degrees.
        const int lawUnit = orientation == 0 ? hosted.view->horizontalAxisUnit() : hosted.view->verticalAxisUnit();
        QCOMPARE(lawUnit, int(hmi::Degrees));

        // Another window reaches the record without another view.
        Group moved = group;
        moved.centre = 9.0;
        QVERIFY(setGroups(file, moved));
        QVERIFY(QTest::qWaitFor([&] { return path->record().windowCentre == 9.0; }, flowTimeoutMs));
    }

    // The markers of the followed group's window: the amplitude charts' level window (and
    // the level line of the type-44 chart) on the value axis, the metal-path chart's start,
    // end and centre over the interval; none for the type-46 chart.
    void windowMarkers_data()
    {
        QTest::addColumn<int>("code");
        for (int code : {43, 44, 45, 46})
            QTest::addRow("%d", code) << code;
    }
    void windowMarkers()
    {
        QFETCH(int, code);
        FileNode* file = m_file.open(runFile("vldata"));
        // Path 10 to 20 mm, window 13 to 17 around 15; levels 20 % around 50 %, level 65 %.
        const Group group{1, 10.0, 10.0, 0, 4, 15.0, 2.0, 50.0, 20.0, 65.0};
        QVERIFY(setGroups(file, group));
        Chart hosted(file, code);
        QVERIFY(hosted.drawn());
        const QImage picture = hosted.picture();
        const LineChartLayout layout = hosted.layout();
        const int right = layout.lawColumn(lawCount() - 1);
        // A marker row: every column from the left edge to the last law's in its colour,
        // dashes leaving gaps.
        auto marked = [&](int row, QRgb colour) {
            int hits = 0;
            for (int x = 0; x <= right; ++x)
                hits += opaque(picture.pixel(x, row)) == opaque(colour);
            return hits > (right + 1) / 3;
        };
        ViewImage& image = hosted.view->image();
        if (auto* amplitude = dynamic_cast<LawAmplitudeView*>(hosted.view.get())) {
            const LawAmplitudeRecord record = amplitude->record();
            QVERIFY(record.windowPresent);
            // Levels in steps of the value axis: a tenth of a per cent a code.
            QCOMPARE(record.windowCentre, 5000 - image.firstCode);
            QCOMPARE(record.windowHalfWidth, code == LawAmplitudeViewB::typeCode ? 2000 : 1500);
            const int h = record.windowHalfWidth;
            for (int step : {record.windowCentre - h, record.windowCentre, record.windowCentre + h})
                QVERIFY2(marked(record.valuePixels[step], chartWindowColour), qPrintable(QString::number(step)));
            if (code == LawAmplitudeViewB::typeCode) {
                QCOMPARE(record.level, float(6500 - image.firstCode));
                const bool onBlack = (image.background & 0x00FFFFFFu) == 0;
                QVERIFY(marked(record.valuePixels[int(record.level)],
                               onBlack ? chartLevelColourOnBlack : chartLevelColour));
            }
        } else {
            const int h = picture.height() - 1;
            // 13, 15 and 17 over 10 to 20.
            for (int row : {int(std::lround(0.3 * h)), int(std::lround(0.5 * h)), int(std::lround(0.7 * h))})
                QCOMPARE(marked(row, chartWindowColour), code == LawMetalPathView::typeCode);
        }
        hosted.saveGrab(QStringLiteral("lawchart-%1-markers").arg(code));
    }

    // The per-law segments of the scan's laws, half a sample step short at each end of
    // the beam table's path, valued by the law's beam angle in mode 0 and by the mode value
    // in mode 1; none in mode 2.
    void lawGeometryOfTheScan_data()
    {
        QTest::addColumn<int>("mode");
        for (int mode : {0, 1, 2})
            QTest::addRow("mode %d", mode) << mode;
    }
    void lawGeometryOfTheScan()
    {
        QFETCH(int, mode);
        FileNode* file = m_file.open(runFile("vldata"));
        QVERIFY(setGroups(file, Group{mode, 6.0, 4.0, 0, 3}));
        Chart hosted(file, LawMetalPathView::typeCode);
        const QList<hmi::model::StVectorPair> pairs = hosted.chart()->lawGeometry();
        if (mode == 2) {
            QVERIFY(pairs.isEmpty());
            return;
        }
        const QVector<hmi::model::BeamOutlineRecord> beams = beamTable(file);
        QCOMPARE(pairs.size(), lawCount());
        const int n = plate().samples;
        for (int law = 0; law < lawCount(); ++law) {
            const double* near = &beams[law].values[hmi::model::BeamOutlineRecord::NearZ - 2];
            const double* far = &beams[law].values[hmi::model::BeamOutlineRecord::FarZ - 2];
            const hmi::model::StVectorPair& pair = pairs[law];
            QCOMPARE(pair.scalar, mode == 0 ? beams[law].values[18] : modeValue);
            const double fullLength = std::hypot(far[0] - near[0], far[2] - near[2]);
            const double trimmed = std::hypot(pair.second.x - pair.first.x, pair.second.z - pair.first.z);
            QVERIFY(std::abs(trimmed - fullLength * (n - 1.0) / n) < 1e-9);
            QVERIFY(std::abs(pair.first.x - (near[0] + (far[0] - near[0]) * 0.5 / n)) < 1e-9);
            QCOMPARE(pair.first.y, near[1]);
            QCOMPARE(pair.second.y, far[1]);
        }
    }

    // With the envelope on, a picture's values and positions are held where they are not
    // below the held ones (0 at first); switched off, the held ones start again.
    void envelopeHoldsThePeaks_data()
    {
        QTest::addColumn<int>("code");
        for (int code : {43, 45})
            QTest::addRow("%d", code) << code;
    }
    void envelopeHoldsThePeaks()
    {
        QFETCH(int, code);
        FileNode* file = m_file.open(runFile("vldata"));
        QVERIFY(setDataWindow(file, windowOf(false)));
        Chart hosted(file, code);
        hosted.chart()->setEnvelope(true);
        QVERIFY(hosted.chart()->isEnvelopeOn());
        QVERIFY(hosted.drawn());
        QVERIFY(QTest::qWaitFor([&] { return hosted.layout().heldMaxima != QVector<qint16>(lawCount(), 0); },
                                flowTimeoutMs));
        const LineChartLayout layout = hosted.layout();
        for (int law = 0; law < lawCount(); ++law) {
            const bool held = layout.values[law] >= 0;
            QCOMPARE(layout.heldMaxima[law], held ? layout.values[law] : qint16(0));
            QCOMPARE(layout.heldPositions[law], held ? layout.positions[law] : 0);
        }
        hosted.saveGrab(QStringLiteral("lawchart-%1-envelope").arg(code));
        hosted.chart()->setEnvelope(false);
        QVERIFY(!hosted.chart()->isEnvelopeOn());
        QCOMPARE(hosted.layout().heldMaxima, QVector<qint16>(lawCount(), 0));
    }

    // With the laws along y the charts draw their background only.
    void otherOrientationsShowTheBackground_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("orientation");
        for (int code : {43, 45})
            for (int orientation : {2, 3})
                QTest::addRow("%d, orientation %d", code, orientation) << code << orientation;
    }
    void otherOrientationsShowTheBackground()
    {
        QFETCH(int, code);
        QFETCH(int, orientation);
        FileNode* file = m_file.open(runFile("vldata"));
        QVERIFY(setDataWindow(file, windowOf(true)));
        Chart hosted(file, code, orientation);
        QVERIFY(hosted.drawn());
        const QImage picture = hosted.picture();
        const QRgb background = opaque(picture.pixel(0, 0));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(opaque(picture.pixel(x, y)), background);
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_file;
};

QTEST_MAIN(TestLawCharts)
#include "tst_lawcharts.moc"

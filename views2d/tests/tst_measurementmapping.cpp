// The routines that place a measured point in a view's image, over plain records: every
// routine in the four orientations and one it does not know, the A-scan's maps, and the
// inputs that give no pixel (zero-length intervals and scales, an unset sector, a line
// without an angle, values that are no number or no int), which must leave the caller's
// x and y as they were. The expected pixels are worked out by hand from the fixture below.

#include "views2d/measurementmapping.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

using namespace hmi::views2d;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double noNumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// What the caller passed in: a routine that places nothing leaves these.
constexpr int keptX = -7;
constexpr int keptY = -9;

// A 200 x 100 image; lines 4 pixels wide every 4 lines (the scales need not agree, so that
// each formula shows which scale it takes), samples 2 per pixel from sample 10.
struct Fixture
{
    MeasurementValues m;
    DataGrid grid;
    ViewImage image;
    LineScales scales;
    ValueInterval sector{-20.0, 60.0};
    ValueInterval span{10.0, 30.0};
    ValueInterval extent{0.0, 40.0};
    double scanLength = 80.0;

    Fixture()
    {
        m.line = 7;
        m.sample = 30;
        m.sampleFlag = true;
        m.scanIndex = 12;
        m.first = 131.0;
        m.second = 10.06;
        m.firstOffset = 5.0;
        m.axis0Position = 19.0;
        m.soundPath = 20.0;
        grid.scanKind = 0;
        grid.lineCount = 8;
        grid.lineAngles = QVector<float>(8, 0.0f);
        grid.lineAngles[7] = float(pi / 3.0);
        grid.samplesPerLine = 400;
        grid.sampleStart = 10.0f;
        grid.sampleEnd = 50.0f;
        grid.lineAxisPixelOffset = 4;
        grid.axisMode = 1;
        grid.modeFlag = 0;
        grid.first0 = 10.0;
        grid.last0 = 48.0;
        grid.step0 = 2.0;
        image.width = 200;
        image.height = 100;
        image.firstSample = 6;
        scales.firstLine = 2.0;
        scales.firstSample = 10.0;
        scales.samplesPerPixel = 2.0;
        scales.linesPerPixel = 0.25;
        scales.pixelsPerLine = 2.0;
    }
};

using Routine = std::function<bool(Fixture& f, int& x, int& y)>;

// The routines by name, each with the fixture's inputs; the span and extent routines take
// the lateral coordinate of the point (first, and first plus offset).
Routine routineNamed(const QString& name)
{
    if (name == QLatin1String("line sample"))
        return [](Fixture& f, int& x, int& y) { return pixelOfLineSample(f.m, f.image, f.scales, x, y); };
    if (name == QLatin1String("path scan sample"))
        return [](Fixture& f, int& x, int& y) {
            f.grid.first0 = 92.0;
            return pixelOfPathScanSample(f.m, f.grid, f.image, f.scales, x, y);
        };
    if (name == QLatin1String("scan sample"))
        return [](Fixture& f, int& x, int& y) {
            return pixelOfScanSample(f.m, f.grid, f.image, f.scales, f.scanLength, x, y);
        };
    if (name == QLatin1String("scan sample by length"))
        return [](Fixture& f, int& x, int& y) {
            f.grid.positionFromLength = true;
            f.m.second = 25.0;
            return pixelOfScanSample(f.m, f.grid, f.image, f.scales, f.scanLength, x, y);
        };
    if (name == QLatin1String("scan depth"))
        return [](Fixture& f, int& x, int& y) { return pixelOfScanDepth(f.m, f.grid, f.image, f.scales, x, y); };
    if (name == QLatin1String("sector scan"))
        return [](Fixture& f, int& x, int& y) {
            f.m.first = 20.0;
            return pixelOfSectorScan(f.m, f.grid, f.image, f.sector, x, y);
        };
    if (name == QLatin1String("scan cursor span"))
        return [](Fixture& f, int& x, int& y) {
            return pixelOfScanCursorSpan(f.m, 15.0, f.grid, f.image, f.scales, f.span, x, y);
        };
    if (name == QLatin1String("raw scan shifted sample"))
        return [](Fixture& f, int& x, int& y) { return pixelOfRawScanShiftedSample(f.m, f.image, f.scales, x, y); };
    if (name == QLatin1String("raw scan cursor span"))
        return [](Fixture& f, int& x, int& y) { return pixelOfRawScanCursorSpan(f.m, 15.0, f.image, f.span, x, y); };
    if (name == QLatin1String("raw scan sector"))
        return [](Fixture& f, int& x, int& y) {
            f.m.first = 20.0;
            return pixelOfRawScanSector(f.m, f.image, f.sector, x, y);
        };
    if (name == QLatin1String("scan extent"))
        return [](Fixture& f, int& x, int& y) {
            f.m.first = 15.0;
            return pixelOfScanExtent(f.m, f.grid, f.image, f.scales, f.extent, x, y);
        };
    return {};
}

// Inputs that give no pixel: the routine, and the change to the fixture.
struct NoPixelRow
{
    const char* name;
    const char* routine;
    void (*change)(Fixture& f);
};

const NoPixelRow noPixelRows[] = {
    {"zero samples per pixel", "line sample", [](Fixture& f) { f.scales.samplesPerPixel = 0.0; }},
    {"zero lines per pixel", "scan sample", [](Fixture& f) { f.scales.linesPerPixel = 0.0; }},
    {"zero samples per pixel, raw", "raw scan shifted sample", [](Fixture& f) { f.scales.samplesPerPixel = 0.0; }},
    {"zero grid step", "path scan sample", [](Fixture& f) { f.grid.step0 = 0.0; }},
    {"grid step no number", "path scan sample", [](Fixture& f) { f.grid.step0 = noNumber; }},
    {"line past the angles", "path scan sample", [](Fixture& f) { f.m.line = 8; }},
    {"line before the angles", "scan depth", [](Fixture& f) { f.m.line = -1; }},
    {"sound path no number", "path scan sample", [](Fixture& f) { f.m.soundPath = noNumber; }},
    {"scan length 0", "scan sample by length", [](Fixture& f) { f.scanLength = 0.0; }},
    {"scan length no number", "scan sample by length", [](Fixture& f) { f.scanLength = noNumber; }},
    {"sample axis of no length", "scan depth", [](Fixture& f) { f.grid.sampleEnd = f.grid.sampleStart; }},
    {"sector unset", "sector scan", [](Fixture& f) { f.sector = ValueInterval(); }},
    {"sector unset, raw", "raw scan sector", [](Fixture& f) { f.sector = ValueInterval(); }},
    {"sector of no width", "sector scan", [](Fixture& f) { f.sector = ValueInterval{3.0, 3.0}; }},
    {"one cell of no step", "sector scan",
     [](Fixture& f) {
         f.grid.first0 = f.grid.last0 = 10.0;
         f.grid.step0 = 0.0;
     }},
    {"position no number", "sector scan", [](Fixture& f) { f.m.axis0Position = noNumber; }},
    {"sector infinite", "sector scan", [](Fixture& f) { f.sector.high = infinite; }},
    {"cursor points together", "scan cursor span", [](Fixture& f) { f.span = ValueInterval{4.0, 4.0}; }},
    {"cursor points together, raw", "raw scan cursor span", [](Fixture& f) { f.span = ValueInterval{4.0, 4.0}; }},
    {"extent of no width", "scan extent", [](Fixture& f) { f.extent = ValueInterval{1.0, 1.0}; }},
    {"pixel beyond the ints", "line sample", [](Fixture& f) { f.scales.samplesPerPixel = 1e-300; }},
    {"share beyond the ints", "raw scan sector", [](Fixture& f) { f.sector = ValueInterval{0.0, 1e-300}; }},
};

} // namespace

class TestMeasurementMapping : public QObject
{
    Q_OBJECT
private slots:
    // Each routine in orientations 0 to 3 and in 5, which none lays out but the raw
    // shifted sample (it takes every orientation but 0 and 1 as 2 and 3).
    void routinesByOrientation_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        struct Row
        {
            const char* routine;
            int x01, y01, x23, y23;
        };
        // u = u(30) = 10, v = v(7) = 21; vd(12 - 4) = 33, vm(8) = 17; raw sample 17.
        const Row rows[] = {
            {"line sample", 10, 21, 21, 10},
            {"scan sample", 33, 10, 10, 33},
            // 25 of 80 over 100 rows or 200 columns.
            {"scan sample by length", 33, 31, 62, 33},
            // Depth 10.06 along the 60° line is 20.12 of 10..50: sample 101, pixel 46; the
            // scan index as a line, v(12 - 4) = 25.
            {"scan depth", 25, 46, 46, 25},
            // Half the sector, a quarter of the cells [9, 49]: rounded.
            {"sector scan", 50, 50, 100, 25},
            // A quarter of the span.
            {"scan cursor span", 17, 25, 50, 17},
            {"raw scan shifted sample", 12, 17, 17, 12},
            {"raw scan cursor span", 12, 25, 50, 12},
            {"raw scan sector", 12, 50, 100, 12},
            // 5 + 15 halfway over [0, 40].
            {"scan extent", 17, 50, 100, 17},
        };
        for (const Row& row : rows) {
            const QString name = QLatin1String(row.routine);
            for (int orientation : {0, 1, 2, 3, 5}) {
                const bool along = orientation < 2;
                const bool placed = orientation <= 3 || name == QLatin1String("raw scan shifted sample");
                QTest::addRow("%s, %d", row.routine, orientation)
                    << name << orientation << placed << (!placed ? keptX : along ? row.x01 : row.x23)
                    << (!placed ? keptY : along ? row.y01 : row.y23);
            }
        }
        // The path scan mirrors by itself: the line passed the point at 131 - sin 60° x 20,
        // grid point 10 from 92 in steps of 2, line pixel v(10 - 4) = 17.
        QTest::newRow("path scan sample, 0") << QStringLiteral("path scan sample") << 0 << true << 17 << 10;
        QTest::newRow("path scan sample, 1") << QStringLiteral("path scan sample") << 1 << true << 183 << 90;
        QTest::newRow("path scan sample, 2") << QStringLiteral("path scan sample") << 2 << true << 190 << 17;
        QTest::newRow("path scan sample, 3") << QStringLiteral("path scan sample") << 3 << true << 10 << 83;
        QTest::newRow("path scan sample, 5") << QStringLiteral("path scan sample") << 5 << false << keptX << keptY;
    }
    void routinesByOrientation()
    {
        QFETCH(QString, routine);
        QFETCH(int, orientation);
        QFETCH(bool, placed);
        QFETCH(int, x);
        QFETCH(int, y);
        Fixture f;
        f.image.orientation = orientation;
        const Routine place = routineNamed(routine);
        QVERIFY(place);
        int px = keptX;
        int py = keptY;
        QCOMPARE(place(f, px, py), placed);
        QCOMPARE(QPoint(px, py), QPoint(x, y));
    }

    // Where the inputs give no pixel, x and y stay as the caller passed them: no division
    // by a zero-length interval or a zero scale reaches an int, nor does a value that is no
    // number or lies beyond the int range.
    void noPixelLeavesTheCaller_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(noPixelRows)); ++row)
            QTest::newRow(noPixelRows[row].name) << row;
    }
    void noPixelLeavesTheCaller()
    {
        QFETCH(int, row);
        const NoPixelRow& case_ = noPixelRows[row];
        const Routine place = routineNamed(QLatin1String(case_.routine));
        QVERIFY(place);
        for (int orientation = 0; orientation <= 3; ++orientation) {
            const QString where = QStringLiteral("orientation %1").arg(orientation);
            Fixture before;
            before.image.orientation = orientation;
            int x = keptX;
            int y = keptY;
            QVERIFY2(place(before, x, y), qPrintable(where + QStringLiteral(": no pixel without the change")));
            Fixture f;
            f.image.orientation = orientation;
            case_.change(f);
            x = keptX;
            y = keptY;
            QVERIFY2(!place(f, x, y), qPrintable(where));
            QCOMPARE(QPoint(x, y), QPoint(keptX, keptY));
        }
    }

    // qRound's halves: upward, also below zero.
    void sectorRoundsHalvesUp_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("expected");
        // Cells [0, 10] over 5 pixels: 5 is 2.5 pixels, -5 is -2.5.
        QTest::newRow("2.5") << 5.0 << 3;
        QTest::newRow("-2.5") << -5.0 << -2;
        QTest::newRow("2.4") << 4.8 << 2;
    }
    void sectorRoundsHalvesUp()
    {
        QFETCH(double, position);
        QFETCH(int, expected);
        int pixel = keptX;
        QVERIFY(fractionPixelRounded(5, position, ValueInterval{0.0, 10.0}, pixel));
        QCOMPARE(pixel, expected);
    }

    // The A-scan reads the sample through indexMap and the amplitude's code through
    // coordMap, whatever the orientation.
    void aScanPoint_data()
    {
        QTest::addColumn<bool>("turned");
        QTest::addColumn<int>("sample");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<bool>("withoutExtra");
        QTest::addColumn<QPoint>("expected");
        // indexMap[k] = 3k over 10 entries; offsets 2 and extra 1; code c maps to c / 640,
        // amplitude a % is code a / 100 times the samples' full scale (1280 here; the unit
        // factor is 1). The image is 40 x 20.
        QTest::newRow("sample and amplitude") << false << 4 << true << 1000.0 << false << QPoint(21, 20 - 1);
        QTest::newRow("without the extra offset") << false << 4 << true << 500.0 << true << QPoint(18, 10);
        QTest::newRow("flag clear: sample 0") << false << 4 << false << 500.0 << true << QPoint(6, 10);
        QTest::newRow("past the map: the last pixel") << false << 20 << true << 500.0 << true << QPoint(39, 10);
        QTest::newRow("before the map: pixel 0") << false << -5 << true << 500.0 << true << QPoint(0, 10);
        QTest::newRow("below row 0: clamped") << false << 4 << true << -300.0 << true << QPoint(18, 0);
        QTest::newRow("turned") << true << 4 << true << 500.0 << true << QPoint(10, 18);
        QTest::newRow("turned past the map") << true << 20 << true << 500.0 << true << QPoint(10, 19);
        QTest::newRow("turned, amplitude clamped") << true << 4 << true << 2000.0 << true << QPoint(39, 18);
    }
    void aScanPoint()
    {
        QFETCH(bool, turned);
        QFETCH(int, sample);
        QFETCH(bool, flag);
        QFETCH(double, amplitude);
        QFETCH(bool, withoutExtra);
        QFETCH(QPoint, expected);
        DataGrid grid;
        grid.fullScaleCode = 1280;
        ViewImage image;
        image.width = 40;
        image.height = 20;
        auto layout = std::make_unique<AScanLayout>();
        layout->sampleOffset = 2;
        layout->extraSampleOffset = 1;
        image.layout = std::move(layout);
        for (int k = 0; k < 10; ++k)
            image.indexMap << 3 * k;
        image.coordMap.resize(65536);
        for (int code = -32768; code < 32768; ++code)
            image.coordMap[quint16(qint16(code))] = code / 640;
        MeasurementValues m;
        m.sample = sample;
        m.sampleFlag = flag;
        m.amplitude = amplitude;
        int x = keptX;
        int y = keptY;
        QVERIFY(turned ? pixelOfAScanPointTurned(m, grid, image, withoutExtra, x, y)
                       : pixelOfAScanPoint(m, grid, image, withoutExtra, x, y));
        QCOMPARE(QPoint(x, y), expected);
    }

    // The caller's coordinate stays where coordMap has no entry for the code, clamped into
    // the image; an amplitude that gives no code leaves both.
    void aScanAmplitudeOutsideTheMap()
    {
        DataGrid grid;
        ViewImage image;
        image.width = 40;
        image.height = 20;
        image.indexMap = {0, 5, 10};
        image.coordMap = QVector<int>(100, 7);
        MeasurementValues m;
        m.sample = 1;
        m.sampleFlag = true;
        m.amplitude = 100.0; // full scale, past the map
        int x = keptX;
        int y = 12;
        QVERIFY(pixelOfAScanPoint(m, grid, image, true, x, y));
        QCOMPARE(QPoint(x, y), QPoint(5, 12));
        y = 55;
        QVERIFY(pixelOfAScanPoint(m, grid, image, true, x, y));
        QCOMPARE(y, 19);
        for (double amplitude : {noNumber, infinite, 1e300}) {
            m.amplitude = amplitude;
            x = keptX;
            y = keptY;
            QVERIFY(!pixelOfAScanPoint(m, grid, image, true, x, y));
            QVERIFY(!pixelOfAScanPointTurned(m, grid, image, true, x, y));
            QCOMPARE(QPoint(x, y), QPoint(keptX, keptY));
        }
    }
};

QTEST_GUILESS_MAIN(TestMeasurementMapping)
#include "tst_measurementmapping.moc"
